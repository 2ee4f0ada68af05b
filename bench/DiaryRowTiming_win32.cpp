// The diary's row change against the system's plainest equivalent, in one program under the same
// Windows (or Wine): 100 presses of Down in the main window's grid (each moves to the next day and
// repaints what changed: grid rows, memo, status bar) beside 100 presses of Down in a LISTBOX whose
// selection change puts the item's text into an EDIT. Both are driven through the message queue and
// painted at once after each press; the program prints the CPU and wall time per change and their
// ratio (the target: the diary within 2x of the list box). A program, not a test.
//
//   build/win64/wine-run build/win64/bench/diary_row_timing.exe [days]
//
// The diary's window is made as the program makes it (skin library, definitions, data file beside
// this program: a Data folder is made and removed again, nothing is saved); its table is then filled
// with `days` consecutive days (default 200; with 100 or fewer, Down and Up take turns) in memory.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "DiaryTiming_win32.h"
#include "PaintCount_win32.h"
#include "PlainWindow_win32.h"
#include "app/DiaryProgram.h"
#include "app/uMain.h"
#include "app/uNew.h"
#include "vcl/db/Fields.h"
#include "vcl/gui/Application.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/TextConv.h"

namespace {

constexpr int kChanges = 100;

struct Times {
  double cpuMs = 0;   // user + kernel time of this process
  double wallMs = 0;
};

using bench::WallMs;

// Presses Down in `target` kChanges times (Down and Up by turns when there are not enough rows),
// handling the messages and painting after each press.
template <class PumpFn>
Times PressDown(HWND target, HWND top, int rows, PumpFn pump) {
  pump();
  RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const double cpu0 = bench::CpuMs(), wall0 = WallMs();
  for (int i = 0; i < kChanges; ++i) {
    const WPARAM key = rows > kChanges || i % 2 == 0 ? VK_DOWN : VK_UP;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    pump();
    RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  return Times{(bench::CpuMs() - cpu0) / kChanges, (WallMs() - wall0) / kChanges};
}

// ---- the plain window: a LISTBOX and an EDIT that shows the selected item ----

HWND g_list = nullptr;
HWND g_edit = nullptr;

LRESULT CALLBACK PlainProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && reinterpret_cast<HWND>(lParam) == g_list && HIWORD(wParam) == LBN_SELCHANGE) {
    const LRESULT index = SendMessageW(g_list, LB_GETCURSEL, 0, 0);
    wchar_t text[256] = {};
    SendMessageW(g_list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    SetWindowTextW(g_edit, text);
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

Times TimePlainWindow(int days, RECT bounds) {
  HWND top = bench::MakePlainWindow(L"QnPlainListWindow", PlainProc, bounds);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RECT client;
  GetClientRect(top, &client);
  const int listWidth = client.right / 3;
  g_list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, listWidth,
                           client.bottom, top, nullptr, instance, nullptr);
  g_edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr, WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL,
                           listWidth, 0, client.right - listWidth, client.bottom, top, nullptr, instance, nullptr);
  for (int i = 0; i < days; ++i) {
    const std::wstring item = L"2024.01." + std::to_wstring(i) + L" - nap: " + std::to_wstring(i);
    SendMessageW(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  SendMessageW(g_list, LB_SETCURSEL, 0, 0);
  SetFocus(g_list);
  const Times t = PressDown(g_list, top, days, bench::PumpPlain);
  if (SendMessageW(g_list, LB_GETCURSEL, 0, 0) != (days > kChanges ? kChanges : 0)) std::printf("  (the list box did not move %d items)\n", kChanges);
  DestroyWindow(top);
  return t;
}

// ---- the diary ----

Times TimeDiary(int days, RECT& bounds, bench::PaintCount& paints) {
  FillDiaryDays(days);
  frmMain->SetBounds(40, 40, 800, 600);
  frmMain->Show();
  frmMain->DBG1->SetFocus();
  GetWindowRect(frmMain->Handle(), &bounds);
  paints.Start();
  const Times t =
      PressDown(frmMain->DBG1->Handle(), frmMain->Handle(), days, [] { Application->ProcessMessages(); });
  paints.Stop();
  if (frmMain->Table()->RecNo() != (days > kChanges ? kChanges + 1 : 1)) std::printf("  (the diary did not move %d days)\n", kChanges);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int days = argc > 1 ? std::max(std::atoi(argv[1]), 2) : 200;
  RunDiaryTiming("diary_row_timing", [days] {
    RECT bounds{};
    bench::PaintCount paints;
    const Times diary = TimeDiary(days, bounds, paints);
    const Times plain = TimePlainWindow(days, bounds);
    std::printf("%d row changes, %d days\n", kChanges, days);
    std::printf("  diary grid + memo:  %8.2f ms CPU  %8.2f ms wall per change\n", diary.cpuMs, diary.wallMs);
    std::printf("  LISTBOX + EDIT:     %8.2f ms CPU  %8.2f ms wall per change\n", plain.cpuMs, plain.wallMs);
    std::printf("  ratio (target <= 2): %.2f CPU, %.2f wall\n", diary.cpuMs / plain.cpuMs, diary.wallMs / plain.wallMs);
    std::printf("  the diary's paints in %d changes:", kChanges);
    paints.Print("change", kChanges);
  });
}
