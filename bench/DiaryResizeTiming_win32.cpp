// One size step of the diary's main window in the system's sizing loop, as a drag of its bottom-right
// corner gives it: the window takes a size a few pixels away, its drawing comes (the form's draw timer,
// sent here at once instead of waited for), and everything left to paint is painted. Printed: the
// median step (wall and CPU time) over `rounds` steps of a drag that grows and shrinks the window, a
// grow-only and a shrink-only drag, the step of a window of one unchanged size (the floor: drawing
// with nothing new to lay out), the paints each window class received per step, and where a step's
// time goes (the messages sent to each window class, timed less those sent within them). The aim: a step
// well within one frame of a moving pointer (16 ms). A program, not a test.
//
//   build/win64/wine-run build/win64/bench/diary_resize_timing.exe [rounds] [days]
//
// The diary's window is made as the program makes it (skin library, definitions, a Data folder made
// and removed again, nothing saved); its table is filled with `days` days (default 400) in memory.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DiaryTiming_win32.h"
#include "GuiTiming.h"
#include "PaintCount_win32.h"
#include "PlainWindow_win32.h"
#include "app/DiaryProgram.h"
#include "app/uMain.h"
#include "app/uNew.h"
#include "skin/forms/sLiveSizing.h"
#include "vcl/db/Fields.h"
#include "vcl/gui/Application.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/TextConv.h"

namespace {

// Where a step's time goes: each message sent to a window of this thread, timed from its arrival at
// the window to its answer, less the messages sent within it, summed per window class and message.
class TSentMessageTimes {
 public:
  void Start() {
    active_ = this;
    before_ = SetWindowsHookExW(WH_CALLWNDPROC, Before, nullptr, GetCurrentThreadId());
    after_ = SetWindowsHookExW(WH_CALLWNDPROCRET, After, nullptr, GetCurrentThreadId());
  }
  void Stop() {
    UnhookWindowsHookEx(after_);
    UnhookWindowsHookEx(before_);
    active_ = nullptr;
    open_.clear();
  }
  // " CLASS 0xMSG N.N ms (N.N);" per `per` steps, for those that took at least `floorMs` a step.
  void Print(int per, double floorMs) const {
    for (const auto& [key, total] : totals_)
      if (total.ms / per >= floorMs)
        std::printf("   %ls 0x%04X %.2f ms (%.1f a step)\n", key.first.c_str(), key.second, total.ms / per,
                    double(total.count) / per);
  }

 private:
  struct TOpen {
    double start;
    double inner = 0;  // the time of the messages sent within this one
  };
  struct TTotal {
    double ms = 0;
    int count = 0;
  };
  static LRESULT CALLBACK Before(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && active_ != nullptr) active_->open_.push_back(TOpen{bench::WallMs()});
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK After(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && active_ != nullptr && !active_->open_.empty()) {
      const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
      const TOpen open = active_->open_.back();
      active_->open_.pop_back();
      const double whole = bench::WallMs() - open.start;
      if (!active_->open_.empty()) active_->open_.back().inner += whole;
      wchar_t name[64] = {};
      GetClassNameW(sent->hwnd, name, 64);
      TTotal& total = active_->totals_[{name, sent->message}];
      total.ms += whole - open.inner;
      ++total.count;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline TSentMessageTimes* active_ = nullptr;
  HHOOK before_ = nullptr;
  HHOOK after_ = nullptr;
  std::vector<TOpen> open_;
  std::map<std::pair<std::wstring, UINT>, TTotal> totals_;
};

// One step of the sizing loop: the size, the form's drawing of it, and whatever is left to paint.
void SizeStep(HWND window, int width, int height) {
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  SendMessageW(window, WM_TIMER, TskLiveSizing::kDrawTimer, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  Application->ProcessMessages();
}

struct TStepTimes {
  double wallMs = 0;
  double cpuMs = 0;  // the mean CPU time of a step (the process's clock is too coarse for a median)
};

// `rounds` steps whose sizes come from size(i), inside one sizing loop; the loop's end is not timed.
template <class SizeFn>
TStepTimes TimeDrag(HWND window, int rounds, SizeFn size) {
  SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
  int i = 0;
  const double cpu0 = bench::CpuMs();
  const double wall = MedianMs(rounds, [&] {
    const SIZE s = size(i++);
    SizeStep(window, s.cx, s.cy);
  });
  const double cpu = (bench::CpuMs() - cpu0) / (rounds + 1);
  SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
  Application->ProcessMessages();
  return TStepTimes{wall, cpu};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 3) : 40;
  const int days = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 400;
  RunDiaryTiming("diary_resize_timing", [rounds, days] {
    FillDiaryDays(days);
    // Within the screen of Wine's headless driver (1024 x 768), so that no size is cut by the system.
    constexpr int kWidth = 760, kHeight = 560, kStep = 6;
    frmMain->SetBounds(20, 20, kWidth, kHeight);
    frmMain->Show();
    Application->ProcessMessages();
    const HWND window = frmMain->Handle();
    const int span = rounds + 2;  // the steps of a one-way drag, with MedianMs's warm-up
    const TStepTimes both = TimeDrag(window, rounds, [](int i) {
      return SIZE{kWidth + (i % 2) * kStep, kHeight + (i % 2) * kStep};
    });
    const TStepTimes grow = TimeDrag(window, rounds, [](int i) { return SIZE{kWidth + i * 3, kHeight + i * 3}; });
    const TStepTimes shrink = TimeDrag(window, rounds, [span](int i) {
      return SIZE{kWidth + (span - i) * 3, kHeight + (span - i) * 3};
    });
    const TStepTimes same = TimeDrag(window, rounds, [](int) { return SIZE{kWidth, kHeight}; });
    bench::PaintCount paints;
    TSentMessageTimes messages;
    paints.Start();
    messages.Start();
    TimeDrag(window, rounds, [](int i) { return SIZE{kWidth + (i % 2) * kStep, kHeight + (i % 2) * kStep}; });
    messages.Stop();
    paints.Stop();
    std::printf("a size step of the diary's %dx%d main window (%d days), median of %d:\n", kWidth, kHeight, days,
                rounds);
    std::printf("  out and back by %d px:  %8.2f ms wall  %8.2f ms CPU\n", kStep, both.wallMs, both.cpuMs);
    std::printf("  growing by 3 px:        %8.2f ms wall  %8.2f ms CPU\n", grow.wallMs, grow.cpuMs);
    std::printf("  shrinking by 3 px:      %8.2f ms wall  %8.2f ms CPU\n", shrink.wallMs, shrink.cpuMs);
    std::printf("  the same size (floor):  %8.2f ms wall  %8.2f ms CPU\n", same.wallMs, same.cpuMs);
    std::printf("  target: a step <= 16 ms\n  paints of %d out-and-back steps:", rounds + 1);
    paints.Print("step", rounds + 1);
    std::printf("  the messages that took 0.5 ms or more a step, each less those sent within it:\n");
    messages.Print(rounds + 1, 0.5);
  });
}
