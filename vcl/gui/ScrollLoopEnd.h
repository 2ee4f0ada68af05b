// What follows the end of a scroll loop on a window's own scroll bar (SB_ENDSCROLL with no bar
// window). While one window's bar is held, another window's range may change: the day grid moves to
// a day whose text needs the memo's bar. Some systems (Wine) keep one tracking state for all standard
// bars and draw that other bar with the held bar's hot or pressed part; nothing draws it again, so it
// stays lit where the pointer is not. Once the loop ends, the other bars under the same top-level
// window are drawn again, each with only the parts the pointer is over.
#pragma once
#include <windows.h>

// Whether a WM_HSCROLL or WM_VSCROLL message ends a scroll loop of the window's own bar.
inline bool EndsOwnScrollLoop(UINT message, WPARAM wParam, LPARAM lParam) {
  return (message == WM_VSCROLL || message == WM_HSCROLL) && LOWORD(wParam) == SB_ENDSCROLL && lParam == 0;
}

// Draws again the frames (with their standard scroll bars) of the visible windows with a bar under
// scrolled's top-level window, other than scrolled itself; their clients are not painted again.
void RedrawOtherScrollBars(HWND scrolled) noexcept;
