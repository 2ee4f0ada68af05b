// Waits until every window of a running program has painted: tools/run takes its screenshot after
// it, so that a window shown late (a dialog over the main window) is in the picture. The program is
// found by the title of one of its top-level windows; its visible windows, top-level and child, are
// settled when none has an update region left and their number has stayed the same over a few looks.
//
//   wait_painted TITLE [SECONDS]   (exit 0: settled; 1: no such window or not settled in time)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct TLook {
  DWORD process = 0;
  int windows = 0;
  int unpainted = 0;
};

void LookAt(HWND window, TLook& look) {
  ++look.windows;
  if (GetUpdateRect(window, nullptr, FALSE)) ++look.unpainted;
}

BOOL CALLBACK LookAtChild(HWND child, LPARAM lParam) {
  if (IsWindowVisible(child)) LookAt(child, *reinterpret_cast<TLook*>(lParam));
  return TRUE;
}

BOOL CALLBACK LookAtTopLevel(HWND window, LPARAM lParam) {
  auto& look = *reinterpret_cast<TLook*>(lParam);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != look.process || !IsWindowVisible(window)) return TRUE;
  LookAt(window, look);
  EnumChildWindows(window, LookAtChild, lParam);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wait_painted TITLE [SECONDS]\n");
    return 2;
  }
  const std::string title = argv[1];
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, title.c_str(), -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, title.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  const int tenths = (argc > 2 ? std::max(std::atoi(argv[2]), 1) : 30) * 10;
  constexpr int kQuietLooks = 5;  // half a second without a change
  int quiet = 0, lastCount = -1;
  for (int i = 0; i < tenths; ++i) {
    TLook look;
    if (HWND window = FindWindowW(nullptr, wide.c_str())) GetWindowThreadProcessId(window, &look.process);
    if (look.process != 0) EnumWindows(LookAtTopLevel, reinterpret_cast<LPARAM>(&look));
    const bool settled = look.windows > 0 && look.unpainted == 0 && look.windows == lastCount;
    quiet = settled ? quiet + 1 : 0;
    lastCount = look.windows;
    if (quiet >= kQuietLooks) return 0;
    Sleep(100);
  }
  std::fprintf(stderr, "wait_painted: the windows of \"%s\" did not settle\n", title.c_str());
  return 1;
}
