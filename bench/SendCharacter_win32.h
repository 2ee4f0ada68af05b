// A character typed as the keyboard sends it for a layout that has it: a key down and a key up
// carrying it (the program's message loop translates them into the character), into the input of the
// foreground window's thread.
#pragma once
#include <windows.h>

namespace bench {

// The number of input events the system took (2 when the key went in).
inline UINT SendCharacter(wchar_t c) {
  INPUT input[2] = {};
  for (INPUT& i : input) {
    i.type = INPUT_KEYBOARD;
    i.ki.wScan = c;
    i.ki.dwFlags = KEYEVENTF_UNICODE;
  }
  input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  return SendInput(2, input, sizeof(INPUT));
}

}  // namespace bench
