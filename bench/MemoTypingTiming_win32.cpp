// Typing into the diary's memo against typing into a plain multi-line EDIT, in one program under the
// same Windows (or Wine): each key of a Hungarian text (accented letters among them) is sent as the
// keyboard sends it (SendInput, a key down and up with the character), and timed from its arrival in
// the queue until its character is in the window and painted. The program prints the median and the
// worst wall time and the CPU time per key, their ratio (the target: the memo within 1.5x of the
// EDIT), and whether every character arrived. Then a table puts the first key (in the diary it starts
// the day's edit) and the later keys (median and worst) of both side by side, each timed three ways:
// until its character went into the window (the key's own handling), until that character was on
// screen, and until everything the key brought was painted. A program, not a test.
//
//   build/win64/wine-run build/win64/bench/memo_typing_timing.exe [keys]
//
// Under X (the window driver the typing check runs with), inside a virtual X server:
//   WINEPREFIX=$PWD/build/win64/wineprefix-x11 QUILLNOTE_WINE_DISPLAY=1 xvfb-run -a
//     build/win64/wine-run build/win64/bench/memo_typing_timing.exe [keys]      (one line)
//
// A key that takes long keeps the next ones waiting in the queue; under X a typing tool that maps each
// accented letter to a spare key code only while it types it loses the letters read after their
// mapping is gone. The diary's window is made as the program makes it (skin library, definitions, a
// Data folder beside this program, made and removed again, nothing saved), with one day to type into.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DiaryTiming_win32.h"
#include "PaintCount_win32.h"
#include "PlainWindow_win32.h"
#include "ProcessCpuTime.h"
#include "SendCharacter_win32.h"
#include "app/DiaryProgram.h"
#include "app/uMain.h"
#include "app/uNew.h"
#include "vcl/gui/Application.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/TextConv.h"

namespace {

// Hungarian text with every accented letter of the alphabet; typed over and over up to the key count.
const std::wstring kText = L"Első nap: árvíztűrő tükörfúrógép. Második: ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP öüóőúéáűí ";

// One key's times from its arrival in the queue, in ms: until its character went into the window
// (the key's own handling: key down, translation, the character), until that character was on screen
// (the window holding it with nothing left to paint) and until everything the key brought was painted.
struct KeyTimes {
  double inText = 0;
  double shown = 0;
  double all = 0;
};

// The median and the worst of each time over some keys.
struct KeySpread {
  KeyTimes median;
  KeyTimes worst;
};

KeySpread SpreadOf(std::vector<KeyTimes> keys) {
  KeySpread out;
  if (keys.empty()) return out;
  const auto spread = [&](double KeyTimes::*time, double& median, double& worst) {
    std::sort(keys.begin(), keys.end(), [time](const KeyTimes& a, const KeyTimes& b) { return a.*time < b.*time; });
    median = keys[keys.size() / 2].*time;
    worst = keys.back().*time;
  };
  spread(&KeyTimes::inText, out.median.inText, out.worst.inText);
  spread(&KeyTimes::shown, out.median.shown, out.worst.shown);
  spread(&KeyTimes::all, out.median.all, out.worst.all);
  return out;
}

struct Timing {
  double medianMs = 0;
  double worstMs = 0;
  double firstMs = 0;       // the first key (in the diary it starts the edit), until all is painted
  double firstShownMs = 0;  // the first key until its character is in the window and painted
  double cpuMs = 0;    // per key
  bool allArrived = false;
  KeyTimes first;     // the first key (in the diary the one that starts the edit)
  KeySpread later;    // the keys after it (in the diary typed into the day being edited)
};

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Types `keys` characters into `target` (which has the focus in the foreground window `top`). Each key
// is timed until its character is in the window, until it is on screen, and until the queue is empty
// and `top` with its children has painted; `pumpOne` handles one message of the queue into the MSG
// given (false when the queue is empty). The paints of the first key and of the others are counted
// apart (the first one of an edit starts it).
template <class PumpOneFn>
Timing Type(HWND target, HWND top, int keys, PumpOneFn pumpOne, bench::PaintCount* firstKey = nullptr,
            bench::PaintCount* laterKeys = nullptr) {
  MSG msg;
  while (pumpOne(msg)) {
  }
  RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const std::wstring before = WindowText(target);
  std::wstring typed;
  std::vector<double> times;
  std::vector<KeyTimes> laterTimes;
  KeyTimes firstTimes;
  const double cpu0 = bench::ProcessCpuSeconds();
  for (int i = 0; i < keys; ++i) {
    const wchar_t c = kText[static_cast<size_t>(i) % kText.size()];
    typed += c;
    bench::PaintCount* paints = i == 0 ? firstKey : laterKeys;
    if (paints != nullptr) paints->Start();
    const double start = bench::WallMs();
    bench::SendCharacter(c);
    // The character is in the window once its WM_CHAR was handled, and on screen once the window has
    // nothing left to paint after that (no message is sent to the window to find out: the counts of
    // messages per key stay the key's own).
    KeyTimes key{-1, -1, 0};
    while (pumpOne(msg)) {
      if (key.inText < 0 && msg.message == WM_CHAR && msg.hwnd == target) key.inText = bench::WallMs() - start;
      if (key.inText >= 0 && key.shown < 0 && !GetUpdateRect(target, nullptr, FALSE)) key.shown = bench::WallMs() - start;
    }
    RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    key.all = bench::WallMs() - start;
    if (key.inText < 0) key.inText = key.all;
    if (key.shown < 0) key.shown = key.all;
    times.push_back(key.all);
    (i == 0 ? firstTimes : laterTimes.emplace_back()) = key;
    if (paints != nullptr) paints->Stop();
  }
  Timing t;
  t.cpuMs = (bench::ProcessCpuSeconds() - cpu0) * 1000.0 / keys;
  t.firstMs = times.front();
  t.firstShownMs = firstTimes.shown;
  t.first = firstTimes;
  t.later = SpreadOf(laterTimes);
  std::sort(times.begin(), times.end());
  t.medianMs = times[times.size() / 2];
  t.worstMs = times.back();
  t.allArrived = WindowText(target) == before + typed;
  return t;
}

Timing TypePlainEdit(int keys, const RECT& bounds, bench::PaintCount& allKeys) {
  HWND top = bench::MakePlainWindow(L"QnPlainTypingWindow", DefWindowProcW, bounds);
  RECT client;
  GetClientRect(top, &client);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr,
                              WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, client.right / 3, 0,
                              client.right - client.right / 3, client.bottom, top, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(top);
  SetFocus(edit);
  const Timing t = Type(
      edit, top, keys,
      [](MSG& msg) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return true;
      },
      &allKeys, &allKeys);
  DestroyWindow(top);
  return t;
}

Timing TypeDiaryMemo(int keys, RECT& bounds, bench::PaintCount& firstKey, bench::PaintCount& laterKeys) {
  TDataSet* table = frmMain->Table();
  SelectOrInsertDay(*table, DayTitle(EncodeDate(2020, 1, 1)));
  frmMain->SetBounds(40, 40, 800, 600);
  frmMain->Show();
  SetForegroundWindow(frmMain->Handle());
  frmMain->Memo1->SetFocus();
  GetWindowRect(frmMain->Handle(), &bounds);
  return Type(
      frmMain->Memo1->Handle(), frmMain->Handle(), keys,
      [](MSG& msg) { return Application->ProcessMessage(msg); },
      &firstKey, &laterKeys);
}

void Print(const char* name, const Timing& t) {
  std::printf("  %-18s %7.2f ms median  %7.2f ms worst  %7.2f ms first (its character %7.2f ms)  "
              "%7.2f ms CPU per key  %s\n",
              name, t.medianMs, t.worstMs, t.firstMs, t.firstShownMs, t.cpuMs,
              t.allArrived ? "every character arrived" : "CHARACTERS LOST");
}

void PrintKeyTimes(const char* name, const KeyTimes& t) {
  std::printf("  %-36s %9.2f %9.2f %11.2f\n", name, t.inText, t.shown, t.all);
}

// The first key and the later ones of both, side by side.
void PrintKeyTable(const Timing& memo, const Timing& plain) {
  std::printf("  ms from a key's arrival:             in the text  on screen  all painted\n");
  PrintKeyTimes("diary memo, first key (starts edit)", memo.first);
  PrintKeyTimes("diary memo, later keys, median", memo.later.median);
  PrintKeyTimes("diary memo, later keys, worst", memo.later.worst);
  PrintKeyTimes("plain EDIT, first key", plain.first);
  PrintKeyTimes("plain EDIT, later keys, median", plain.later.median);
  PrintKeyTimes("plain EDIT, later keys, worst", plain.later.worst);
  std::printf("  later keys, diary memo / plain EDIT (medians): %.2f in the text, %.2f on screen\n",
              memo.later.median.inText / plain.later.median.inText, memo.later.median.shown / plain.later.median.shown);
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 200;
  RunDiaryTiming("memo_typing_timing", [keys] {
    RECT bounds{};
    bench::PaintCount firstKey, laterKeys, plainKeys;
    const Timing memo = TypeDiaryMemo(keys, bounds, firstKey, laterKeys);
    const Timing plain = TypePlainEdit(keys, bounds, plainKeys);
    std::printf("%d keys typed, a key timed from its arrival to its character painted\n", keys);
    Print("diary memo:", memo);
    Print("plain EDIT:", plain);
    std::printf("  ratio (target <= 1.5): %.2f median, %.2f CPU\n", memo.medianMs / plain.medianMs,
                memo.cpuMs / plain.cpuMs);
    PrintKeyTable(memo, plain);
    std::printf("  the diary's paints for the first key (it starts the edit):");
    firstKey.Print("first key", 1);
    std::printf("  the diary's paints for the %d later keys:", keys - 1);
    laterKeys.Print("later key", std::max(keys - 1, 1));
    std::printf("  messages per later key in the diary:");
    laterKeys.PrintMessages(std::max(keys - 1, 1));
    std::printf("  messages per key in the plain EDIT:");
    plainKeys.PrintMessages(keys);
    // The memo's edit is still open: it is dropped before the table goes.
    frmMain->SQLMemTable1->Cancel();
  });
}
