// TsSkinSession: the skin's process-wide state in one object. The managers, painters, providers and
// window adapters of a process share these marks (a skin change under way, a press inside a dialog, the
// skinned MDI frame); they read and write them through SkinSession(). The default skin manager's unit
// owns the session (sSkinManager.cpp); a TsFreshSkinSession puts a new one in its place for a scope,
// which is how test fixtures start from a clean state.
#pragma once
#include <memory>
#include "vcl/rtl/SysTypes.h"

class TsSkinProvider;

struct TsSkinSession {
  // Set while a skin is being loaded; painters read it to hold back.
  bool SkinIsChanging = false;
  // Set while every window takes a new skin, and while every window drops it (painters hold back).
  bool SkinUpdating = false;
  bool SkinRemoving = false;
  // Set for good by the first skin transfer: a folder of the skin's name then wins over a pack.
  bool SkinTransferred = false;
  // Set while forms are captured for an animated skin change of the default manager; painters read it.
  bool SkinChangeAnimating = false;
  // Switches off unless a program turns them on: captions drawn in the default character set instead
  // of the form font's; maximised forms shown without the extended border window.
  bool UseDefaultCharset = false;
  bool NoMaxExtBorders = false;

  // True while a show or hide animation runs; EndChildrenUpdate then sends nothing.
  bool InAnimationProcess = false;
  // Set once the system asked a skinned form whether the session may end.
  bool SessionEnding = false;
  // Whether the program runs as the skin editor's preview ("/skpreview" as its first parameter); every
  // provider's construction writes it.
  bool PreviewFlag = false;
  // The provider of the skinned MDI frame (set when it makes its MDI companion; nil when none).
  TsSkinProvider* MDIFrameProvider = nullptr;
  // The provider of the MDI child activated (or maximized) last; nil when none.
  TsSkinProvider* ActiveMDIChildProvider = nullptr;

  // Set while a title button is pressed inside a dialog (by SetPressedTitleButton, cleared by
  // SetHotTitleButton): only then does a release act on a button.
  bool DialogPressedMark = false;
  // Set while a dialog's region is being set, so that the frame painting it causes does not set it again.
  bool RegionUpdating = false;
  // The style of the dialog being taken over (InitDialog sets it before its adapters are made).
  Integer CurrentWindowStyle = 0;
  // Set while a combo box's list is open (between CBN_DROPDOWN and CBN_CLOSEUP).
  bool ComboListDropped = false;
  // Set by the skinned menus whenever they paint a popup item; cleared when the last popup goes.
  bool SkinnedMenuPainted = false;
  // Set by the skinned menus whenever they measure a popup item; cleared when the last popup goes.
  bool PopupMeasured = false;
  // Set while a dialog-mode combo box makes the adapter of its drop-down list: adapters made meanwhile
  // take dialog mode.
  bool AdaptingDialogChildren = false;
  // Set by the control adapter while it frees all its adapters at once (their windows go away with the
  // form): the adapters then do not unhook.
  bool CtrlAdapterFreeingAll = false;
};

// The process's current session.
TsSkinSession& SkinSession();

// Puts a fresh session in place of the current one for its scope and gives the previous one back at
// its end. Scopes nest in reverse order of their starts.
class [[nodiscard]] TsFreshSkinSession {
 public:
  TsFreshSkinSession();
  ~TsFreshSkinSession();
  TsFreshSkinSession(const TsFreshSkinSession&) = delete;
  TsFreshSkinSession& operator=(const TsFreshSkinSession&) = delete;

 private:
  std::unique_ptr<TsSkinSession> previous_;
};
