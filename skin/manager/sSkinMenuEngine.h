// IskMenuEngine: what the skin manager asks of the menu engine it owns (the skinned menus live a floor
// above the manager, in the window adapters; the manager makes its engine through the factory that
// floor registers at start-up, sUpperFloors.h).
#pragma once
#include "vcl/gui/Messages.h"
#include "vcl/rtl/Types.h"

class TControl;
class TMenuItem;
class TPopupMenu;
class TsSkinManager;

class IskMenuEngine {
 public:
  virtual ~IskMenuEngine() = default;

  // ---- the engine's state: whether its handlers paint the menus ----
  virtual bool Active() const = 0;
  // Takes the manager's skin state as the engine's active flag.
  virtual void SyncActive() = 0;
  // The manager goes away before its engine does.
  virtual void ForgetManager() = 0;

  // ---- hooking and painting ----
  // Hooks (active) or unhooks every menu component the application owns.
  virtual void UpdateMenus(bool active) = 0;
  // The popup's items get the engine's handlers (enable) or lose them.
  virtual void HookPopupMenu(TPopupMenu* menu, bool enable) = 0;
  // One item: a main menu's top item gets the bar handlers, any other the popup handlers (only with
  // SkinnedPopups); disabling takes out whichever of the engine's handlers it holds.
  virtual void HookItem(TMenuItem* item, bool enable) = 0;
  virtual void HookSubItems(TMenuItem* item, bool enable) = 0;
  // The bar item last drawn hot onto the system's bar, and its rectangle (window coordinates); the
  // engine forgets it. Nil when none is left hot.
  virtual TMenuItem* TakePendingBarItem(TRect& rect) = 0;
  // Forgets the main-menu border width cached for the skin before a new one loads.
  virtual void ResetSkinBorderWidth() = 0;
  // The engine's posted application messages; true when the message was one of them.
  virtual bool HandleApplicationMessage(TMessage& message) = 0;
};

// A control's context menu is about to show: its popup menu (when it has one) is hooked by the
// manager's menu engine, with the manager's Active.
void HookContextMenu(TControl* control, TsSkinManager* manager);

// Messages the popup item painter posts to the application window (answered by the manager).
inline constexpr UINT WM_SKINMENUITEMBORDER = 48307;    // 0xBCB3
inline constexpr UINT WM_SKINMENUWINDOWBORDER = 48308;  // 0xBCB4
