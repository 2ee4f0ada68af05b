// Keyboard input as a user gives it, through SendInput: a virtual key going down or up (with its scan
// code), and a character typed as itself whatever the keyboard layout. The search tool and the diary's
// program tests drive the running diary with these.
#pragma once
#include <windows.h>

// The event of the virtual key going down or up; the right-hand Alt and Ctrl are extended keys.
inline INPUT KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  if (vk == VK_RMENU || vk == VK_RCONTROL) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  return in;
}

// Types c (down, then up) as a Unicode key event.
inline void TypeCharacter(wchar_t c) {
  INPUT in[2]{};
  for (int i = 0; i < 2; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wScan = c;
    in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
  }
  SendInput(2, in, sizeof(INPUT));
}
