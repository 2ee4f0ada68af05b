/*
 * Binds user32's layered-window entries by name during static initialisation, and switches a
 * window into or out of the layered style. The lookup goes through the user32 module already in
 * the process, so no library reference is taken or released. A missing entry leaves its pointer
 * nil, and MakeWindowTransparent then takes its "off" path even when asked to turn transparency
 * on.
 */
#include "skin/manager/sLayeredWindows.h"

namespace {

template <class T>
T BindUser32(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 == nullptr ? nullptr : reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

TUpdateLayeredWindow UpdateLayeredWindowProc = BindUser32<TUpdateLayeredWindow>("UpdateLayeredWindow");
TSetLayeredWindowAttributes SetLayeredWindowAttributesProc =
    BindUser32<TSetLayeredWindowAttributes>("SetLayeredWindowAttributes");

bool LayeredWindowsAvailable() { return UpdateLayeredWindowProc != nullptr; }

bool MakeWindowTransparent(HWND window, bool on) {
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (on && LayeredWindowsAvailable()) {
    // A window that is already layered is left as it is, so its current alpha is not reset to 1.
    if ((exStyle & WS_EX_LAYERED) != 0) return false;
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    if (SetLayeredWindowAttributesProc != nullptr) SetLayeredWindowAttributesProc(window, 0, 1, LWA_ALPHA);
    return true;
  }
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  if ((style & WS_VISIBLE) != 0) SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VISIBLE));
  if ((exStyle & WS_EX_LAYERED) != 0) SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
  return false;
}
