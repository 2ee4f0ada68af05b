#include "vcl/gui/ScrollLoopEnd.h"

namespace {

BOOL CALLBACK RedrawBarsOf(HWND window, LPARAM scrolled) {
  if (window == reinterpret_cast<HWND>(scrolled) || IsWindowVisible(window) == FALSE) return TRUE;
  // The frame alone, drawn now (1: the whole of it); the client keeps what it shows.
  if ((GetWindowLongPtrW(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)) != 0) SendMessageW(window, WM_NCPAINT, 1, 0);
  return TRUE;
}

}  // namespace

void RedrawOtherScrollBars(HWND scrolled) noexcept {
  const HWND root = GetAncestor(scrolled, GA_ROOT);
  if (root == nullptr) return;
  RedrawBarsOf(root, reinterpret_cast<LPARAM>(scrolled));
  EnumChildWindows(root, RedrawBarsOf, reinterpret_cast<LPARAM>(scrolled));
}
