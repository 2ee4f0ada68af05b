// The decoders of the routed message families: each reads its message's parameters the one way the
// system packs them (points signed, words unsigned, pointers whole).
#include "skin/forms/sMessageArgs.h"

#include <windowsx.h>

namespace {

// GET_X_LPARAM and GET_Y_LPARAM sign-extend each 16-bit half, so 0xFFF6 reads as -10 and points
// left of or above the primary monitor stay negative.
TPoint SignedPoint(LPARAM value) { return TPoint{GET_X_LPARAM(value), GET_Y_LPARAM(value)}; }

template <class T>
T* PointerIn(LPARAM value) {
  // Nothing is checked: an LParam of 0 gives a null pointer.
  return reinterpret_cast<T*>(value);
}

}  // namespace

TPoint UnpackScreenPoint(const TMessage& message) { return SignedPoint(message.LParam); }

// Each coordinate is cut to 16 bits; -10 becomes 0xFFF6, which SignedPoint reads back as -10, but
// values beyond 16 bits do not come back.
LPARAM PackScreenPoint(TPoint screen) { return MAKELPARAM(static_cast<WORD>(screen.X), static_cast<WORD>(screen.Y)); }

TskSetCursor UnpackSetCursor(const TMessage& message) {
  // The hit code goes through SmallInt, so HTERROR reads as -2 and not as 65534.
  return {reinterpret_cast<HWND>(message.WParam), static_cast<SmallInt>(LOWORD(message.LParam)), HIWORD(message.LParam)};
}

TskFrameMouse UnpackFrameMouse(const TMessage& message) {
  // WM_LBUTTONUP's WParam holds key flags, so its code is HTNOWHERE; the cast through LONG_PTR
  // keeps negative hit codes negative.
  const int code = message.Msg == WM_LBUTTONUP ? HTNOWHERE : static_cast<int>(static_cast<LONG_PTR>(message.WParam));
  return {TskHitCode(code), SignedPoint(message.LParam)};
}

TskClientMouse UnpackClientMouse(const TMessage& message) { return {message.WParam, SignedPoint(message.LParam)}; }

TskSize UnpackSize(const TMessage& message) {
  // Both sides are unsigned 16-bit words, from 0 to 65535.
  return {message.WParam, LOWORD(message.LParam), HIWORD(message.LParam)};
}

TskActivate UnpackActivate(const TMessage& message) {
  // Any nonzero high word counts as minimized.
  return {LOWORD(message.WParam), HIWORD(message.WParam) != 0, reinterpret_cast<HWND>(message.LParam)};
}

bool UnpackSwitch(const TMessage& message) { return message.WParam != 0; }

TskShowWindow UnpackShowWindow(const TMessage& message) { return {message.WParam != 0, message.LParam}; }

TskDCArgs UnpackDC(const TMessage& message) { return {reinterpret_cast<HDC>(message.WParam), message.LParam}; }

TskCtlColor UnpackCtlColor(const TMessage& message) {
  return {reinterpret_cast<HDC>(message.WParam), reinterpret_cast<HWND>(message.LParam)};
}

MINMAXINFO* UnpackMinMaxInfo(const TMessage& message) { return PointerIn<MINMAXINFO>(message.LParam); }

TskNCCalcSize UnpackNCCalcSize(const TMessage& message) {
  // Both forms begin with the rectangle the window proposes.
  return {message.WParam != 0, PointerIn<RECT>(message.LParam)};
}

TskSetIcon UnpackSetIcon(const TMessage& message) { return {message.WParam, reinterpret_cast<HICON>(message.LParam)}; }

UINT UnpackSettingChange(const TMessage& message) { return static_cast<UINT>(message.WParam); }

TskStyleChange UnpackStyleChange(const TMessage& message) {
  // Read as a signed int, because GWL_STYLE and GWL_EXSTYLE are negative (-16 and -20).
  return {static_cast<int>(static_cast<LONG_PTR>(message.WParam)), PointerIn<const STYLESTRUCT>(message.LParam)};
}

TskSizing UnpackSizing(const TMessage& message) { return {message.WParam, PointerIn<RECT>(message.LParam)}; }

TControl* UnpackMouseControl(const TMessage& message) { return PointerIn<TControl>(message.LParam); }

TskControlListChange UnpackControlListChange(const TMessage& message) {
  // Any nonzero LParam means the control is being inserted.
  return {reinterpret_cast<TControl*>(message.WParam), message.LParam != 0};
}

TskInitMenuPopup UnpackInitMenuPopup(const TMessage& message) {
  return {reinterpret_cast<HMENU>(message.WParam), LOWORD(message.LParam), HIWORD(message.LParam) != 0};
}

TskMenuBorder UnpackMenuBorder(const TMessage& message) {
  return {message.WParam, reinterpret_cast<HMENU>(message.LParam)};
}

MEASUREITEMSTRUCT* UnpackMeasureItem(const TMessage& message) { return PointerIn<MEASUREITEMSTRUCT>(message.LParam); }

const DRAWITEMSTRUCT* UnpackDrawItem(const TMessage& message) { return PointerIn<const DRAWITEMSTRUCT>(message.LParam); }

const NMHDR* UnpackNotify(const TMessage& message) { return PointerIn<const NMHDR>(message.LParam); }

TskParentNotify UnpackParentNotify(const TMessage& message) {
  const Word event = LOWORD(message.WParam);
  // Only WM_CREATE and WM_DESTROY carry the child's window in LParam; other events put a point
  // there, so Child stays nil for them.
  const bool childEvent = event == WM_CREATE || event == WM_DESTROY;
  return {event, HIWORD(message.WParam), childEvent ? reinterpret_cast<HWND>(message.LParam) : nullptr};
}

TskCommand UnpackCommand(const TMessage& message) {
  return {LOWORD(message.WParam), HIWORD(message.WParam), reinterpret_cast<HWND>(message.LParam)};
}

TskScroll UnpackScroll(const TMessage& message) {
  // LParam is kept whole as Detail so that FullPosition can prefer a full position a skinned bar
  // sent.
  return {LOWORD(message.WParam), HIWORD(message.WParam), message.LParam};
}

// Detail is not packed, so the receiver gets only the 16-bit position.
WPARAM PackScroll(const TskScroll& scroll) { return MAKEWPARAM(scroll.Code, scroll.Position); }

const SCROLLINFO* UnpackSetScrollInfo(const TMessage& message) { return PointerIn<const SCROLLINFO>(message.LParam); }

UINT_PTR UnpackTimer(const TMessage& message) { return static_cast<UINT_PTR>(message.WParam); }

WPARAM UnpackVirtualKey(const TMessage& message) { return message.WParam; }

WPARAM UnpackRequest(const TMessage& message) { return message.WParam; }
