// The diary program started over a large data file, driven from outside while it reads the file: the
// window answers, the status bar tells how far the read has got, and a close or the end of the Windows
// session ends the program at once, writing nothing. And while a close writes the file back: the window
// answers, the status bar tells how far the save has got, and a second close or the end of the session
// waits for the save, which loses nothing. Where a test needs the read or the save to be still running,
// it holds the program's work there (WorkHolds) instead of counting on the file to take long enough.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DiaryDriver.h"
#include "WorkHolds.h"
#include "bench/DiaryBenchTable.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemSettings.h"

using namespace diarytest;
using apptest::WorkHolds;

namespace {

constexpr char kDatabase[] = "LARGEDIARY";
constexpr int kDays = 50000;
constexpr DWORD kLargeLoadMs = 240000;  // a large diary's read under Wine on a busy machine

// A data file of `days` days with texts of 256 bytes to 2 kB, saved as the diary saves it (coded in
// pieces on several threads), or with `oneStream` coded as one stream as every earlier file was (read
// whole, then decoded whole): large enough that its read and its save take several seconds under Wine.
std::string LargeDiaryFile(int days, bool oneStream = false) {
  static std::map<std::pair<int, bool>, std::string> bytes;
  std::string& cached = bytes[{days, oneStream}];
  if (!cached.empty()) return cached;
  bench::InMemoryDatabase memory(kDatabase);
  bench::WriteDiaryDays(memory.session, "fans", days);
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"qn-large-diary-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
  {
    const Integer threads = CompressionThreads;
    if (oneStream) CompressionThreads = 1;
    TSQLMemTable table(nullptr);
    table.SetDatabaseName(kDatabase);
    table.SetTableName("fans");
    table.SaveToFile(AnsiString(), 1, 9, 2097152, WideString(file.begin(), file.end()));
    CompressionThreads = threads;
  }
  cached = Diary::ReadFile(file);
  DeleteFileW(file.c_str());
  return cached;
}

// The data file of the diary in the folder.
void PutDataFile(const DiaryFolder& folder, const std::string& bytes) {
  CreateDirectoryW(folder.DataFolder().c_str(), nullptr);
  Diary::WriteFile(folder.DataFile(), bytes);
}

// The days a data file holds, loaded here as the diary loads it; -1 when it does not load.
int DaysInFile(const std::wstring& file) {
  bench::InMemoryDatabase memory("LARGECHECK");
  try {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("LARGECHECK");
    table.LoadFromFile(AnsiString(), WideString(file.begin(), file.end()));
    table.Open();
    const int days = table.RecordCount();
    table.Close();
    table.DeleteTable();
    return days;
  } catch (const Exception&) {
    return -1;
  }
}

// The percentage at the end of a status text that begins with `prefix`; -1 for any other text.
int PercentIn(const std::wstring& status, const std::wstring& prefix) {
  if (status.rfind(prefix, 0) != 0 || status.size() <= prefix.size() || status.back() != L'%') return -1;
  return std::stoi(status.substr(prefix.size(), status.size() - prefix.size() - 1));
}

// Whether the window answers a message within kAnswerMs: far longer than a busy machine makes a
// window that answers wait, while a window whose thread is held by the work never answers.
constexpr DWORD kAnswerMs = 10000;
bool Answers(HWND window) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &answer) != 0;
}

// Asks the window (WM_NULL) every 50 ms until `until` holds or `ms` have passed, each question with
// kAnswerMs to be answered: the questions the window left unanswered (0 when it answered all; a window
// that is gone, its program ended, asks nothing more).
int UnansweredUntil(HWND window, const std::function<bool()>& until, DWORD ms) {
  int unanswered = 0;
  const ULONGLONG deadline = GetTickCount64() + ms;
  while (!until() && GetTickCount64() < deadline && IsWindow(window)) {
    if (!Answers(window) && IsWindow(window)) ++unanswered;
    apptest::WaitUntil([] { return false; }, 50);
  }
  return unanswered;
}

// The questions the window left unanswered through a second (of a work held meanwhile).
int UnansweredForASecond(HWND window) {
  return UnansweredUntil(window, [] { return false; }, 1000);
}

}  // namespace

// The read is held before it starts, until the program ends: the close and the end of the session
// come while it surely runs, whatever the machine's speed.
TEST(DiaryLargeLoad, WhileTheFileIsReadTheWindowAnswersAndEndingItWritesNothing) {
  const std::string file = LargeDiaryFile(kDays, true);
  ASSERT_GT(file.size(), 100000u);
  struct Case {
    const char* name;
    std::function<void(HWND main)> end;
  };
  const Case cases[] = {
      {"a close", [](HWND main) { PostMessageW(main, WM_CLOSE, 0, 0); }},
      {"the end of the Windows session",
       [](HWND main) {
         DWORD_PTR answer = 0;
         EXPECT_NE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, kAnswerMs, &answer), 0)
             << "no answer to the session's end";
         EXPECT_NE(answer, 0u) << "the session may end";
         PostMessageW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiaryFolder folder;
    PutDataFile(folder, file);
    WorkHolds holds;
    holds.Hold("load", TWorkHoldPoint::Begin);
    Diary diary(folder, false);
    ASSERT_TRUE(diary.WaitForShown());
    const HWND main = diary.Main();
    // While the file is read: the status bar shows the read's progress, and messages are answered.
    std::wstring status;
    ASSERT_TRUE(diary.WaitFor([&] {
      status = diary.Status();
      return PercentIn(status, W("A napló betöltése... ")) >= 0;
    })) << U8(status);
    EXPECT_EQ(UnansweredForASecond(main), 0) << "questions left unanswered while loading";
    EXPECT_FALSE(IsWindowEnabled(diary.ToolBar())) << "the diary is open while its file is read";
    c.end(main);
    DWORD code = 99;
    ASSERT_TRUE(diary.Process().WaitForExit(kWaitMs, code)) << "the program waits for the read";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Diary::ReadFile(folder.DataFile()), file) << "written over";
    EXPECT_EQ(folder.DataFiles(), std::vector<std::wstring>{L"qnt.dat"});
  }
}

// The percentage follows the whole read, the decoding of the file and the making of the days included,
// not only the bytes read from the disk: it reaches 100% when the diary is about ready, so that it
// stands there for a small part of the load only (measured as a share of the load's own time, which a
// slow machine stretches alike). A file coded as one stream is read whole before anything is decoded.
TEST(DiaryLargeLoad, ThePercentageFollowsTheWholeReadUpToTheReadyDiary) {
  // The status bar shows the percentage ten times a second: the read must last long enough on a fast
  // machine to show several of them.
  const std::string file = LargeDiaryFile(4 * kDays, true);
  DiaryFolder folder;
  PutDataFile(folder, file);
  Diary diary(folder, false);
  ASSERT_TRUE(diary.WaitForShown());
  struct Sample {
    ULONGLONG at;
    int percent;
  };
  std::vector<Sample> samples;
  ULONGLONG ready = 0;
  const std::wstring loading = W("A napló betöltése... ");
  ASSERT_TRUE(diary.WaitFor(
      [&] {
        if (IsWindowEnabled(diary.ToolBar())) {
          ready = GetTickCount64();
          return true;
        }
        const int percent = PercentIn(diary.Status(), loading);
        if (percent >= 0) samples.push_back({GetTickCount64(), percent});
        return false;
      },
      kLargeLoadMs));
  ASSERT_GE(samples.size(), 10u) << "the read is over too soon to be followed";
  std::set<int> seen;
  for (size_t i = 0; i < samples.size(); ++i) {
    seen.insert(samples[i].percent);
    if (i > 0) {
      EXPECT_GE(samples[i].percent, samples[i - 1].percent) << "the percentage went back";
    }
  }
  EXPECT_GE(seen.size(), 5u) << "the percentage moves along";
  EXPECT_GE(samples.back().percent, 80) << "shortly before the diary is ready";
  ULONGLONG full = ready;
  for (const Sample& s : samples) {
    if (s.percent >= 100) {
      full = s.at;
      break;
    }
  }
  const double atFull = static_cast<double>(ready - full) / static_cast<double>(ready - samples.front().at);
  RecordProperty("msAtFull", std::to_string(ready - full));
  RecordProperty("msFollowed", std::to_string(ready - samples.front().at));
  EXPECT_LT(atFull, 0.25) << "100% shown for " << (ready - full) << " of " << (ready - samples.front().at) << " ms";
}

namespace {

// The last time the file was written; 0 when there is no such file.
ULONGLONG LastWriteOf(const std::wstring& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Waits until a save has put its file in the place of the data file written at `before` (the work
// then holds at its end, when the test holds it there); the window is asked all along, and the
// questions it left unanswered are added to `unanswered`.
bool WaitForTheSavedFile(Diary& diary, const DiaryFolder& folder, ULONGLONG before, int& unanswered) {
  bool saved = false;
  unanswered += UnansweredUntil(
      diary.Main(),
      [&] {
        saved = LastWriteOf(folder.DataFile()) != before &&
                folder.DataFiles() == std::vector<std::wstring>{L"qnt.dat"};
        return saved;
      },
      kLargeLoadMs);
  return saved;
}

}  // namespace

// A close after an edit writes the large diary back with the window answering and the save's progress
// in the status bar; a second close, the help, or the end of the Windows session while it writes waits
// for it: the file then holds every day, the new one too, and nothing else is left in the folder. The
// save is held before it starts, so that all of them come while it surely runs.
TEST(DiaryLargeLoad, TheClosesSaveAnswersShowsItsProgressAndLosesNothing) {
  const std::string file = LargeDiaryFile(kDays);
  const std::wstring saving = W("A napló mentése... ");
  struct Case {
    const char* name;
    // Done while the save is held before it starts (the hold is let go after it, if it did not let it
    // go itself); true when the program is to end by itself afterwards.
    std::function<bool(Diary& diary, const DiaryFolder& folder, WorkHolds& holds)> during;
  };
  const Case cases[] = {
      {"the close alone", [](Diary&, const DiaryFolder&, WorkHolds&) { return true; }},
      {"a second close",
       [](Diary& diary, const DiaryFolder&, WorkHolds&) {
         PostMessageW(diary.Main(), WM_CLOSE, 0, 0);
         return true;
       }},
      {"the help asked for: it waits, and the program ends as the close asked",
       [&saving](Diary& diary, const DiaryFolder& folder, WorkHolds& holds) {
         const ULONGLONG before = LastWriteOf(folder.DataFile());
         holds.Hold("save", TWorkHoldPoint::End);
         EXPECT_TRUE(diary.Activate());
         PressKey('R', {VK_CONTROL, VK_MENU});
         bool helpShown = false;
         const auto help = [&] {
           helpShown = helpShown || apptest::FindProcessWindow(diary.Process().Id(), L"TfrmReadme") != nullptr;
           return helpShown;
         };
         EXPECT_EQ(UnansweredUntil(diary.Main(), help, 1000), 0) << "questions left unanswered while saving";
         // The whole file written, the save held before it says so: the help still waits, and the
         // progress went on meanwhile.
         holds.Release("save", TWorkHoldPoint::Begin);
         int unanswered = 0;
         EXPECT_TRUE(WaitForTheSavedFile(diary, folder, before, unanswered)) << "the save did not end";
         EXPECT_EQ(unanswered, 0) << "questions left unanswered while saving";
         EXPECT_FALSE(help()) << "the help showed during the save";
         EXPECT_TRUE(diary.WaitFor([&] { return PercentIn(diary.Status(), saving) > 0; }))
             << "the progress stood still: " << U8(diary.Status());
         holds.Release("save", TWorkHoldPoint::End);
         diary.WaitFor([&] { return help() || !diary.Process().Running(); }, kLargeLoadMs);
         EXPECT_FALSE(helpShown) << "the help showed after the close's save";
         return true;
       }},
      {"the end of the Windows session",
       [](Diary& diary, const DiaryFolder&, WorkHolds& holds) {
         DWORD_PTR answer = 0;
         EXPECT_NE(SendMessageTimeoutW(diary.Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, kAnswerMs,
                                       &answer),
                   0)
             << "no answer to the session's end";
         EXPECT_NE(answer, 0u) << "the session may end";
         // The system ends the program once it has answered WM_ENDSESSION, which comes while the save
         // is held: a question sent after it is answered only once WM_ENDSESSION has been.
         SendNotifyMessageW(diary.Main(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
         holds.Release("save", TWorkHoldPoint::Begin);
         EXPECT_NE(SendMessageTimeoutW(diary.Main(), WM_NULL, 0, 0, SMTO_NORMAL, kLargeLoadMs, &answer), 0);
         diary.Kill();
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiaryFolder folder;
    PutDataFile(folder, file);
    WorkHolds holds;
    holds.Hold("save", TWorkHoldPoint::Begin);
    Diary diary(folder, false);
    ASSERT_TRUE(diary.WaitForShown());
    ASSERT_TRUE(diary.WaitFor([&] { return IsWindowEnabled(diary.ToolBar()) != FALSE; }, kLargeLoadMs));
    const std::wstring added = diary.AddDay(2999, 12, 31);
    ASSERT_EQ(added, ExpectedTitle(2999, 12, 31));
    ASSERT_TRUE(diary.WaitFor([&] { return diary.Status() == added; }));
    PostMessageW(diary.Main(), WM_CLOSE, 0, 0);
    // While the file is written: the status bar shows the save's progress, and messages are answered.
    std::wstring status;
    ASSERT_TRUE(diary.WaitFor([&] {
      status = diary.Status();
      return PercentIn(status, saving) >= 0;
    })) << "status: " << U8(status);
    EXPECT_EQ(UnansweredForASecond(diary.Main()), 0) << "questions left unanswered while saving";
    ASSERT_TRUE(diary.Process().Running()) << "the close did not wait for its save";
    const bool ends = c.during(diary, folder, holds);
    holds.Release("save", TWorkHoldPoint::Begin);
    if (ends) {
      EXPECT_EQ(UnansweredUntil(diary.Main(), [&] { return !diary.Process().Running(); }, kLargeLoadMs), 0)
          << "questions left unanswered while saving";
      DWORD code = 99;
      ASSERT_TRUE(diary.Process().WaitForExit(kWaitMs, code)) << "the program ends once the file is written";
      EXPECT_EQ(code, 0u);
    }
    EXPECT_EQ(folder.DataFiles(), std::vector<std::wstring>{L"qnt.dat"});
    EXPECT_EQ(DaysInFile(folder.DataFile()), kDays + 1);
  }
}

// The tool bar's save of a large diary writes with the window answering and its progress in the status
// bar, the memo showing the day's text and taking no typing; a close during it waits for it, a close
// after it writes nothing again (the diary is not changed): the file holds every day, written once.
// The save is held before it starts while the test clicks, types and closes, and once its file is
// written before it says so, to see that the close that waited writes nothing more.
TEST(DiaryLargeLoad, TheToolBarsSaveAnswersAndTheCloseDoesNotWriteAgain) {
  const std::string file = LargeDiaryFile(kDays);
  const std::wstring text = W("Nagy napló, kis nap.");
  const std::wstring saving = W("A napló mentése... ");
  for (const bool closeDuring : {true, false}) {
    SCOPED_TRACE(closeDuring ? "a close during the save" : "a close after it");
    DiaryFolder folder;
    PutDataFile(folder, file);
    WorkHolds holds;
    holds.Hold("save", TWorkHoldPoint::Begin);
    holds.Hold("save", TWorkHoldPoint::End);
    Diary diary(folder, false);
    ASSERT_TRUE(diary.WaitForShown());
    ASSERT_TRUE(diary.WaitFor([&] { return IsWindowEnabled(diary.ToolBar()) != FALSE; }, kLargeLoadMs));
    const std::wstring added = diary.AddDay(2999, 12, 31);
    ASSERT_EQ(added, ExpectedTitle(2999, 12, 31));
    ASSERT_TRUE(diary.WaitFor([&] { return diary.Status() == added; }));
    TypeText(text);
    ASSERT_TRUE(diary.WaitFor([&] { return diary.MemoText() == text; })) << U8(diary.MemoText());
    PressKey('P', {VK_CONTROL, VK_MENU});
    ASSERT_TRUE(diary.WaitFor([&] { return diary.Status() == added; })) << U8(diary.Status());
    const ULONGLONG before = LastWriteOf(folder.DataFile());
    ASSERT_TRUE(diary.Activate());
    PressKey('S', {VK_CONTROL, VK_MENU});
    std::wstring status;
    ASSERT_TRUE(diary.WaitFor([&] {
      status = diary.Status();
      return PercentIn(status, saving) >= 0;
    })) << "status: " << U8(status);
    // While it writes: the window answers, the memo shows the day's text and takes no typing.
    diary.ClickOn(diary.Memo());
    TypeText(L"x");
    EXPECT_EQ(UnansweredForASecond(diary.Main()), 0) << "questions left unanswered while saving";
    EXPECT_EQ(diary.MemoText(), text);
    EXPECT_GE(PercentIn(diary.Status(), saving), 0) << "the status no longer shows the save";
    if (closeDuring) PostMessageW(diary.Main(), WM_CLOSE, 0, 0);
    holds.Release("save", TWorkHoldPoint::Begin);
    int unanswered = 0;
    ASSERT_TRUE(WaitForTheSavedFile(diary, folder, before, unanswered)) << "the save did not end";
    EXPECT_EQ(unanswered, 0) << "questions left unanswered while saving";
    const ULONGLONG written = LastWriteOf(folder.DataFile());
    ASSERT_TRUE(diary.Process().Running()) << "the close did not wait for the save";
    holds.Release("save", TWorkHoldPoint::End);
    DWORD code = 99;
    if (closeDuring) {
      // The close waits for the save, then ends the program without a second save.
      EXPECT_EQ(UnansweredUntil(diary.Main(), [&] { return !diary.Process().Running(); }, kLargeLoadMs), 0)
          << "questions left unanswered after the save";
      ASSERT_TRUE(diary.Process().WaitForExit(kWaitMs, code)) << "the program did not end after the save";
    } else {
      ASSERT_TRUE(diary.WaitFor([&] { return diary.Status() == added; }, kLargeLoadMs)) << U8(diary.Status());
      EXPECT_EQ(diary.MemoText(), text);
      EXPECT_TRUE(IsWindowEnabled(diary.ToolBar()));
      ASSERT_TRUE(diary.Close(code)) << "the close after the save did not end the program";
    }
    EXPECT_EQ(LastWriteOf(folder.DataFile()), written) << "the close wrote the unchanged diary again";
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(folder.DataFiles(), std::vector<std::wstring>{L"qnt.dat"});
    EXPECT_EQ(DaysInFile(folder.DataFile()), kDays + 1);
  }
}
