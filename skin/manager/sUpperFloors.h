// What the manager floor asks of the two floors above it: the skinned forms (their providers: the
// look of a form during a skin change, the main form's minimise, restore and previews) and the window
// adapters (the menu engine, the skinned MDI client window, the menus' process-wide records). The
// manager includes neither floor; each floor hands in its services at start-up (RegisterSkinFloors,
// skin/adapters/skSkinFloors.h), before the first skin manager is made. Asking for a service that was
// never registered raises: a program that forgot the registration stops at its first manager instead
// of running unskinned.
#pragma once
#include <memory>
#include "vcl/gui/Messages.h"
#include "vcl/gui/Win.h"

class IskMenuEngine;
class TControl;
class TCustomForm;
class TComponent;
class TForm;
class TObject;
class TWinControl;
class TskSkinChanging;
class TsSkinManager;

class IskFormServices {
 public:
  virtual ~IskFormServices() = default;

  // ---- controls ----
  // The message to the control's child controls (skinned windowed ones pass it on to their own).
  virtual void BroadcastToChildControls(TWinControl* control, const TMessage& message) = 0;
  // The skinned control says the mouse is inside it.
  virtual bool MouseInside(TControl* control) = 0;
  // The provider (a form's skin provider component) paints its form with an active skin.
  virtual bool ProviderSkinsForm(TComponent* provider) = 0;

  // ---- a form's look while the skin changes (the forms of sStyleSimply's lists) ----
  // The form's border window keeps the old look as a cover while the form takes the new skin.
  virtual void CoverWithOldLook(TForm* form) = 0;
  // The frozen form's border window shows that cover, with the form's region.
  virtual void ShowOldLook(TForm* form) = 0;
  // The form shows the new skin: through the re-skin effect when it is active; the cover goes.
  virtual void ShowNewLook(TForm* form, const TskSkinChanging& changing) = 0;
  virtual void DropOldLook(TForm* form) = 0;

  // ---- the application's main form (a skinned one; false where its provider does nothing) ----
  // Fades the form out as the application ends; true when the fade started.
  virtual bool HideMainFormAtExit(TCustomForm* main) = 0;
  // The application minimises the form: with the Minimizing effect (animated) the provider's animation
  // starts first; true when the form was minimised here.
  virtual bool MinimizeMainForm(TCustomForm* main, bool animated) = 0;
  // The application restores the minimised form.
  virtual void RestoreMainForm(TCustomForm* main) = 0;
  // The form's provider answers the system's requests for its iconic pictures (only with composition).
  virtual bool AnswersIconicRequests(TCustomForm* main) = 0;
  // The form's picture to the system, at most maxWidth x maxHeight, or as a live preview; true when sent.
  virtual bool SendIconicThumbnail(TCustomForm* main, Integer maxWidth, Integer maxHeight) = 0;
  virtual bool SendIconicLivePreview(TCustomForm* main) = 0;
};

class IskAdapterServices {
 public:
  virtual ~IskAdapterServices() = default;
  // The menu engine a new manager owns.
  virtual std::unique_ptr<IskMenuEngine> MakeMenuEngine(TsSkinManager* manager) = 0;
  // Frees the records (and bitmaps) of the open popups.
  virtual void ClearPopupRecords() = 0;
  // Frees everything the menus keep process-wide (the library's stop).
  virtual void ReleaseMenus() = 0;
  // The adapter of a skinned MDI frame's client window (provider: the frame's skin provider), and its
  // release (adapter becomes nil). This floor keeps the adapter as an object it only hands back.
  virtual TObject* MakeMDIClientAdapter(HWND client, TComponent* provider) = 0;
  virtual void FreeMDIClientAdapter(TObject*& adapter) = 0;
};

// Install the floors' services and return the ones in place before (nil removes them).
IskFormServices* SetSkinFormServices(IskFormServices* services) noexcept;
IskAdapterServices* SetSkinAdapterServices(IskAdapterServices* services) noexcept;
// The registered services; raise when none is registered.
IskFormServices& SkinFormServices();
IskAdapterServices& SkinAdapterServices();
// The registered adapter services, or nil: for release steps, which have nothing to release when no
// manager could ever be made.
IskAdapterServices* RegisteredSkinAdapterServices() noexcept;
