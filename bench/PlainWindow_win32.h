// What the Windows timing programs share when they set the diary beside the system's plainest
// equivalent: the wall clock and the process's CPU in milliseconds, a message pump without the component layer, and a plain
// top-level window (button-face background) to hold the system's own controls.
#pragma once
#include <windows.h>

namespace bench {

inline double WallMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The CPU this process has used (user and kernel, all its threads), in milliseconds.
inline double CpuMs() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto ms = [](const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return static_cast<double>(v.QuadPart) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

// Handles one message of the queue; false when it is empty.
inline bool PumpOnePlain() {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return true;
}

inline void PumpPlain() {
  while (PumpOnePlain()) {
  }
}

// A visible overlapped window of a class registered here with `proc`, at `bounds` (screen).
inline HWND MakePlainWindow(const wchar_t* className, WNDPROC proc, const RECT& bounds) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowExW(0, className, L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, bounds.left, bounds.top,
                         bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

}  // namespace bench
