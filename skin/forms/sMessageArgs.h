// The window messages that the skinned forms' and the window adapters' tables route, decoded once into
// typed arguments: one struct and one Unpack function per family, so that no handler reads WParam or
// LParam itself. The families the manager reads too are decoded on its floor (sWindowMessageArgs.h).
// TskMessageReply is the other half of a handler's view of its message: the answer, and the call of
// the procedure the window had before, for the handlers that run it in the middle.
#pragma once
#include "skin/forms/sTitleModel.h"
#include "skin/manager/sWindowMessageArgs.h"
#include "vcl/gui/Messages.h"
#include "vcl/rtl/Types.h"

class TControl;

// What a handler answers and how it reaches the window's previous procedure. A table's rows reach their
// message through it: a row decodes Message() once; Message() gives it whole otherwise only to be
// handed on (a broadcast, a follow-up).
class TskMessageReply {
 public:
  // callDefault(message) runs the previous procedure; it must outlive the reply.
  template <class CallDefault>
  TskMessageReply(TMessage& message, CallDefault& callDefault)
      : message_(message), target_(&callDefault), call_([](void* target, TMessage& m) {
          (*static_cast<CallDefault*>(target))(m);
        }) {}
  // The previous procedure gets the message as it came; its answer stands until Answer changes it.
  void CallDefault() { call_(target_, message_); }
  void Answer(LRESULT result) { message_.Result = result; }
  // The answer for a sender that reads it back from the message's LParam as well (scParentBgNeeded).
  void AnswerInArgumentToo(LRESULT result) {
    message_.LParam = static_cast<LPARAM>(result);
    message_.Result = result;
  }
  LRESULT Result() const { return message_.Result; }
  const TMessage& Message() const { return message_; }
  // A reply to the same message whose default is callDefault (which must outlive it).
  template <class CallDefault>
  TskMessageReply WithDefault(CallDefault& callDefault) const {
    return TskMessageReply(message_, callDefault);
  }

 private:
  TMessage& message_;
  void* target_;
  void (*call_)(void*, TMessage&);
};

// WM_NCHITTEST, WM_CONTEXTMENU's place, the task bar's system-menu request: a signed screen point.
TPoint UnpackScreenPoint(const TMessage& message);
// The other way: a point packed as a mouse message's LParam, for a message sent on.
LPARAM PackScreenPoint(TPoint screen);

// WM_SETCURSOR: the window under the cursor, the hit-test code there (signed: HTERROR is -2) and the
// mouse message that asks (0 while a menu is up).
struct TskSetCursor {
  HWND Window = nullptr;
  SmallInt HitCode = 0;
  Word MouseMessage = 0;
};
TskSetCursor UnpackSetCursor(const TMessage& message);

// WM_NC*BUTTON* (the place's hit-test code and the screen point; the border window's messages carry its
// own hit test's) and the client's WM_LBUTTONUP (key flags, not a code: HTNOWHERE).
struct TskFrameMouse {
  TskHitCode Code;
  TPoint Screen;
};
TskFrameMouse UnpackFrameMouse(const TMessage& message);

// WM_MOUSEMOVE and the client's buttons: the keys held and the client point.
struct TskClientMouse {
  WPARAM Keys = 0;
  TPoint Client;
};
TskClientMouse UnpackClientMouse(const TMessage& message);

// WM_SIZE: SIZE_RESTORED, SIZE_MINIMIZED...; the client's new size.
struct TskSize {
  WPARAM Kind = 0;
  Integer Width = 0, Height = 0;
};
TskSize UnpackSize(const TMessage& message);

// WM_ACTIVATE: WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE; minimized; the window on the other side.
struct TskActivate {
  Word State = 0;
  bool Minimized = false;
  HWND Other = nullptr;
};
TskActivate UnpackActivate(const TMessage& message);

// WM_NCACTIVATE (active), WM_SETREDRAW (redraw on), WM_ACTIVATEAPP (active), CM_VISIBLECHANGED (visible),
// WM_SHOWWINDOW's first half: a switch in WParam.
bool UnpackSwitch(const TMessage& message);

// WM_SHOWWINDOW: shown or hidden, and why (0 by a call, SW_PARENTCLOSING, SW_PARENTOPENING...).
struct TskShowWindow {
  bool Show = false;
  LPARAM Status = 0;
};
TskShowWindow UnpackShowWindow(const TMessage& message);

// A DC in WParam (WM_PAINT's, 0 for the window's own; WM_ERASEBKGND; WM_PRINT, WM_PRINTCLIENT;
// WM_CTLCOLOR*) and what LParam says beside it (WM_PRINT's flags; WM_CTLCOLOR*'s control).
struct TskDCArgs {
  HDC DC = nullptr;
  LPARAM Detail = 0;
  // WM_ERASEBKGND as a skinned child sends it to ask for its background: the DC in both parameters.
  bool AskedByChild() const { return Detail == reinterpret_cast<LPARAM>(DC); }
};
TskDCArgs UnpackDC(const TMessage& message);

// WM_CTLCOLOR*: the control's DC and the control.
struct TskCtlColor {
  HDC DC = nullptr;
  HWND Control = nullptr;
};
TskCtlColor UnpackCtlColor(const TMessage& message);

// WM_GETMINMAXINFO.
MINMAXINFO* UnpackMinMaxInfo(const TMessage& message);

// WM_NCCALCSIZE: the valid-rects form (NCCALCSIZE_PARAMS) or the plain rectangle.
struct TskNCCalcSize {
  bool ValidRects = false;
  RECT* Rect = nullptr;  // the first rectangle of either form
};
TskNCCalcSize UnpackNCCalcSize(const TMessage& message);

// WM_SETICON: ICON_SMALL or ICON_BIG and the icon (nil to take it away).
struct TskSetIcon {
  WPARAM Kind = 0;
  HICON Icon = nullptr;
};
TskSetIcon UnpackSetIcon(const TMessage& message);

// WM_SETTINGCHANGE: the SPI_ code (0 for a section's change).
UINT UnpackSettingChange(const TMessage& message);

// WM_STYLECHANGED: GWL_STYLE or GWL_EXSTYLE, and the old and new styles.
struct TskStyleChange {
  int Which = 0;
  const STYLESTRUCT* Styles = nullptr;
};
TskStyleChange UnpackStyleChange(const TMessage& message);

// WM_SIZING: the edge dragged (WMSZ_) and the rectangle the window takes.
struct TskSizing {
  WPARAM Edge = 0;
  RECT* Rect = nullptr;
};
TskSizing UnpackSizing(const TMessage& message);

// CM_MOUSEENTER and CM_MOUSELEAVE: the control the mouse came to or left (nil: the form itself).
TControl* UnpackMouseControl(const TMessage& message);
// CM_CONTROLLISTCHANGE: the control inserted or removed.
struct TskControlListChange {
  TControl* Control = nullptr;
  bool Inserting = false;
};
TskControlListChange UnpackControlListChange(const TMessage& message);

// WM_INITMENUPOPUP: the popup, its place in its menu, and whether it is the system menu.
struct TskInitMenuPopup {
  HMENU Menu = nullptr;
  Word Position = 0;
  bool SystemMenu = false;
};
TskInitMenuPopup UnpackInitMenuPopup(const TMessage& message);

// The skinned menus' requests for a popup's border. WParam names what the border is for: an item's
// command (WM_SKINMENUITEMBORDER, the item's menu in LParam) or the popup window
// (WM_SKINMENUWINDOWBORDER).
struct TskMenuBorder {
  WPARAM Subject = 0;
  HMENU Menu = nullptr;
  UINT Command() const { return static_cast<UINT>(Subject); }
  HWND Window() const { return reinterpret_cast<HWND>(Subject); }
};
TskMenuBorder UnpackMenuBorder(const TMessage& message);

// WM_MEASUREITEM: the item to be measured (nil only in a broken message).
MEASUREITEMSTRUCT* UnpackMeasureItem(const TMessage& message);
// WM_DRAWITEM.
const DRAWITEMSTRUCT* UnpackDrawItem(const TMessage& message);
// WM_NOTIFY: the header of the notification.
const NMHDR* UnpackNotify(const TMessage& message);

// WM_PARENTNOTIFY: the event (WM_CREATE, WM_DESTROY, a button press...), the child's id, and for
// WM_CREATE and WM_DESTROY the child's window.
struct TskParentNotify {
  Word Event = 0;
  Word ChildId = 0;
  HWND Child = nullptr;
};
TskParentNotify UnpackParentNotify(const TMessage& message);

// WM_COMMAND: the id, the notification code, and the control (nil from a menu or an accelerator).
struct TskCommand {
  Word Id = 0;
  Word Code = 0;
  HWND Control = nullptr;
};
TskCommand UnpackCommand(const TMessage& message);

// WM_HSCROLL and WM_VSCROLL: the SB_ code, the position of SB_THUMBTRACK and SB_THUMBPOSITION (16 bits),
// and LParam: the bar control, or the full position where the skinned bars send it to a window that
// asked for it (skin command 51).
struct TskScroll {
  Word Code = 0;
  Word Position = 0;
  LPARAM Detail = 0;
  // The position of a thumb message: the full one where the skinned bar sent it, else the 16-bit one.
  Integer FullPosition() const { return Detail != 0 ? static_cast<Integer>(Detail) : Position; }
};
TskScroll UnpackScroll(const TMessage& message);
// The other way, for a scroll message sent on: the code and the 16-bit position as WParam.
WPARAM PackScroll(const TskScroll& scroll);

// SBM_SETSCROLLINFO: the new scroll data (nil only in a broken message).
const SCROLLINFO* UnpackSetScrollInfo(const TMessage& message);

// WM_TIMER: the timer's id.
UINT_PTR UnpackTimer(const TMessage& message);

// WM_KEYDOWN, WM_KEYUP (and the system keys): the virtual key; LParam's repeat count and scan code are
// not read.
WPARAM UnpackVirtualKey(const TMessage& message);

// The skin editor's request number (its message's WParam).
WPARAM UnpackRequest(const TMessage& message);
