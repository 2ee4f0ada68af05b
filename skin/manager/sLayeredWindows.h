// The layered-window entries of user32 that glow, shadow, fading and animation windows use.
#pragma once
#include "vcl/gui/Win.h"

// user32's UpdateLayeredWindow and SetLayeredWindowAttributes, bound at start-up (nil where the
// system lacks one). Every glow, shadow, fading and animation window calls them through these two
// process-wide pointers, so a test may put recorders in their place (a headless system cannot read a
// layered window back).
using TUpdateLayeredWindow = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using TSetLayeredWindowAttributes = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
extern TUpdateLayeredWindow UpdateLayeredWindowProc;
extern TSetLayeredWindowAttributes SetLayeredWindowAttributesProc;
inline TUpdateLayeredWindow UpdateLayeredWindowFunction() { return UpdateLayeredWindowProc; }
// Whether UpdateLayeredWindow was found.
bool LayeredWindowsAvailable();
// On (with layered windows): the window becomes layered and all but invisible (alpha 1); true, or false
// when it was layered already. Off (or without layered windows): the window loses WS_VISIBLE and
// WS_EX_LAYERED (a hidden window that was faded out is plain again); false.
bool MakeWindowTransparent(HWND window, bool on);
