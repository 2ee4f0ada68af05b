// The diary's start-up with a full data file against its start-up with none, under the same Windows
// (or Wine): the program is copied into two folders, one of which gets a data file of N days with 2 KB
// Hungarian memos (zlib 9, as the diary saves it); each round starts both copies in turn and times the
// way from CreateProcess to the main window shown, and on to the diary ready for use (its data file read,
// the tool bar on), then ends the program without saving. It prints the median of each, their ratios and
// the targets (the full diary's window shown within 1.15x of the empty one's, ready within 1.5x). A
// program, not a test.
//
//   build/win64/wine-run build/win64/bench/diary_startup_timing.exe [days] [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DiaryBenchTable.h"
#include "RealText.h"
#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "tests/app/ProcessSupport.h"
#include "vcl/rtl/TextConv.h"

namespace {

constexpr char kDatabase[] = "STARTUPTIMING";
constexpr double kTarget = 1.15;
constexpr double kReadyTarget = 1.5;

// A folder with a copy of the program; removed with everything in it at the end.
struct ProgramFolder {
  explicit ProgramFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"qnt-startup-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW(Data().c_str(), nullptr);
    std::string program = QN_PROGRAM_EXE;
    std::wstring source(program.begin(), program.end());
    std::replace(source.begin(), source.end(), L'/', L'\\');
    CopyFileW(source.c_str(), Exe().c_str(), FALSE);
  }
  ~ProgramFolder() {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((Data() + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileW((Data() + L"\\" + found.cFileName).c_str());
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
    RemoveDirectoryW(Data().c_str());
    DeleteFileW(Exe().c_str());
    RemoveDirectoryW(folder.c_str());
  }
  std::wstring Exe() const { return folder + L"\\qnt.exe"; }
  std::wstring Data() const { return folder + L"\\Data"; }
  std::wstring folder;
};

// Writes the diary's data file of `days` days (shuffled, as a diary written over years is).
void WriteDataFile(const std::wstring& path, int days) {
  InitializeEngineFoundation();
  TSQLMemMemoryDatabaseData database(kDatabase);
  TSQLMemLocalSession session;
  bench::ConnectInMemory(session, kDatabase);
  bench::WriteDiaryDays(session, "fans", days);
  TComponent owner(nullptr);
  TSQLMemTable* table = New<TSQLMemTable>(&owner);  // the owner frees it
  table->SetDatabaseName(kDatabase);
  table->SetTableName("fans");
  table->SaveToFile(AnsiString(), 1, 9, 2097152, WideString(path.begin(), path.end()));
}

// The tool bar of the main window: off until the data file is read.
BOOL CALLBACK FindToolBar(HWND window, LPARAM found) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (lstrcmpW(name, L"TToolBar") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

struct Startup {
  double shownMs = -1;  // to the main window shown
  double readyMs = -1;  // to the diary ready for use
};

// The times from the start of the program in `folder` to its main window shown and to the diary ready;
// -1 where that did not come within a minute. The program is then ended without saving.
Startup StartupMs(const ProgramFolder& folder) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  Startup times;
  apptest::Process process(folder.Exe());
  if (!process.Started()) return times;
  HWND main = nullptr;
  for (;;) {
    QueryPerformanceCounter(&now);
    const double elapsed = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    if (main == nullptr && (main = apptest::FindProcessWindow(process.Id(), L"TfrmMain")) != nullptr) times.shownMs = elapsed;
    if (main != nullptr) {
      HWND bar = nullptr;
      EnumChildWindows(main, FindToolBar, reinterpret_cast<LPARAM>(&bar));
      if (bar != nullptr && IsWindowEnabled(bar)) {
        times.readyMs = elapsed;
        break;
      }
    }
    if (elapsed > 60000 || !process.Running()) break;
    Sleep(1);
  }
  process.Kill();
  return times;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int days = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  ProgramFolder empty(L"empty"), full(L"full");
  WriteDataFile(full.Data() + L"\\qnt.dat", days);
  // A first start warms the system's caches for both (the program's file, fonts, the Wine server).
  StartupMs(empty);
  std::vector<double> emptyMs, fullMs, emptyReadyMs, fullReadyMs;
  for (int round = 0; round < rounds; ++round) {
    const Startup e = StartupMs(empty), f = StartupMs(full);
    if (e.readyMs < 0 || f.readyMs < 0) {
      std::fprintf(stderr, "the diary's main window did not show, or the diary did not get ready\n");
      return 1;
    }
    emptyMs.push_back(e.shownMs);
    fullMs.push_back(f.shownMs);
    emptyReadyMs.push_back(e.readyMs);
    fullReadyMs.push_back(f.readyMs);
  }
  const double e = Median(emptyMs), f = Median(fullMs);
  std::printf("start-up to the main window shown (and to the diary ready), median of %d rounds:\n", rounds);
  std::printf("  empty diary:        %8.1f ms (%8.1f ms)\n", e, Median(emptyReadyMs));
  std::printf("  diary of %6d days: %8.1f ms (%8.1f ms)\n", days, f, Median(fullReadyMs));
  const double ready = Median(fullReadyMs) / Median(emptyReadyMs);
  std::printf("  window shown: ratio %.2fx, target <= %.2fx: %s\n", f / e, kTarget, f / e <= kTarget ? "ok" : "MISS");
  std::printf("  ready:        ratio %.2fx, target <= %.2fx: %s\n", ready, kReadyTarget, ready <= kReadyTarget ? "ok" : "MISS");
  return 0;
}
