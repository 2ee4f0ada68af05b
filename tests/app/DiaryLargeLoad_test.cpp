// The diary program started over a large data file, driven from outside while it reads the file: the
// window answers, the status bar tells how far the read has got, and a close or the end of the Windows
// session ends the program at once, writing nothing. And while a close writes the file back: the window
// answers, the status bar tells how far the save has got, and a second close or the end of the session
// waits for the save, which loses nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DiaryDriver.h"
#include "bench/DiaryBenchTable.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemSettings.h"

using namespace diarytest;

namespace {

constexpr char kDatabase[] = "LARGEDIARY";
constexpr int kDays = 50000;
constexpr DWORD kLargeLoadMs = 240000;  // a large diary's read under Wine on a busy machine

// A data file of `days` days with texts of 256 bytes to 2 kB, saved as the diary saves it (coded in
// pieces on several threads), or with `oneStream` coded as one stream as every earlier file was (read
// whole, then decoded whole): large enough that its read and its save take several seconds under Wine.
std::string LargeDiaryFile(int days, bool oneStream = false) {
  static std::string bytes[2];
  std::string& cached = bytes[oneStream ? 1 : 0];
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

// Whether the window answers a message within a second.
bool Answers(HWND window) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer) != 0;
}

}  // namespace

// The file is coded as one stream: read whole, then decoded on one thread, it is the slowest file to
// load by far, so that the read still runs seconds after the window shows, however fast the machine.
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
         SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 2000, &answer);
         EXPECT_NE(answer, 0u) << "the session may end";
         PostMessageW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiaryFolder folder;
    PutDataFile(folder, file);
    Diary diary(folder, false);
    ASSERT_TRUE(diary.WaitForShown());
    const HWND main = diary.Main();
    // While the file is read: the status bar shows the read's progress, and messages are answered.
    std::wstring status;
    ASSERT_TRUE(diary.WaitFor([&] {
      status = diary.Status();
      return status.rfind(W("A napló betöltése... "), 0) == 0 && status.back() == L'%';
    })) << U8(status);
    for (int i = 0; i < 2; ++i) {
      DWORD_PTR answer = 0;
      ASSERT_NE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &answer), 0) << "no answer while loading";
    }
    ASSERT_FALSE(IsWindowEnabled(diary.ToolBar())) << "the read is over: the file is too small to test";
    c.end(main);
    DWORD code = 99;
    ASSERT_TRUE(diary.Process().WaitForExit(3000, code)) << "the program ends only once the file is read";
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
  const std::string file = LargeDiaryFile(kDays, true);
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

// A close after an edit writes the large diary back with the window answering and the save's progress
// in the status bar; a second close, or the end of the Windows session, while it writes waits for it:
// the file then holds every day, the new one too, and nothing else is left in the folder.
TEST(DiaryLargeLoad, TheClosesSaveAnswersShowsItsProgressAndLosesNothing) {
  const std::string file = LargeDiaryFile(kDays);
  struct Case {
    const char* name;
    // Done while the save runs; true when the program is to end by itself afterwards.
    std::function<bool(Diary& diary)> during;
  };
  const Case cases[] = {
      {"the close alone", [](Diary&) { return true; }},
      {"a second close",
       [](Diary& diary) {
         PostMessageW(diary.Main(), WM_CLOSE, 0, 0);
         return true;
       }},
      {"the help asked for: it waits, and the program ends as the close asked",
       [](Diary& diary) {
         EXPECT_TRUE(diary.Activate());
         PressKey('R', {VK_CONTROL, VK_MENU});
         const std::wstring saving = W("A napló mentése... ");
         int last = -1, moves = 0;
         bool helpShown = false;
         ULONGLONG moved = GetTickCount64();
         // Until the program ends, or its progress stands still for a minute (a help over the save holds it).
         diary.WaitFor(
             [&] {
               if (apptest::FindProcessWindow(diary.Process().Id(), L"TfrmReadme") != nullptr) helpShown = true;
               if (!diary.Process().Running()) return true;
               const int percent = PercentIn(diary.Status(), saving);
               if (percent > last) {
                 if (last >= 0) ++moves;
                 last = percent;
                 moved = GetTickCount64();
               }
               return GetTickCount64() - moved > 60000;
             },
             kLargeLoadMs);
         EXPECT_FALSE(helpShown) << "the help showed during the save";
         EXPECT_FALSE(diary.Process().Running()) << "the program did not end; the status stood at " << last << "%";
         EXPECT_GE(moves, 1) << "the progress stood still";
         diary.Process().Kill();  // one that did not end
         return true;
       }},
      {"the end of the Windows session",
       [](Diary& diary) {
         DWORD_PTR answer = 0;
         EXPECT_NE(SendMessageTimeoutW(diary.Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 2000, &answer), 0)
             << "no answer to the session's end";
         EXPECT_NE(answer, 0u) << "the session may end";
         // The system ends the program once it has answered WM_ENDSESSION.
         EXPECT_NE(SendMessageTimeoutW(diary.Main(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, kLargeLoadMs,
                                       &answer),
                   0);
         diary.Kill();
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiaryFolder folder;
    PutDataFile(folder, file);
    Diary diary(folder, false);
    ASSERT_TRUE(diary.WaitForShown());
    ASSERT_TRUE(diary.WaitFor([&] { return IsWindowEnabled(diary.ToolBar()) != FALSE; }, kLargeLoadMs));
    const std::wstring added = diary.AddDay(2999, 12, 31);
    ASSERT_EQ(added, ExpectedTitle(2999, 12, 31));
    ASSERT_TRUE(diary.WaitFor([&] { return diary.Status() == added; }));
    PostMessageW(diary.Main(), WM_CLOSE, 0, 0);
    // While the file is written: the status bar shows the save's progress, and messages are answered.
    const std::wstring saving = W("A napló mentése... ");
    std::wstring status;
    ASSERT_TRUE(diary.WaitFor([&] {
      if (!Answers(diary.Main())) return false;
      status = diary.Status();
      return PercentIn(status, saving) >= 0;
    })) << "status: " << U8(status);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Answers(diary.Main())) << "no answer while saving";
    ASSERT_TRUE(diary.Process().Running()) << "the save is over: the file is too small to test";
    if (c.during(diary)) {
      DWORD code = 99;
      ASSERT_TRUE(diary.Process().WaitForExit(kLargeLoadMs, code)) << "the program ends once the file is written";
      EXPECT_EQ(code, 0u);
    }
    EXPECT_EQ(folder.DataFiles(), std::vector<std::wstring>{L"qnt.dat"});
    EXPECT_EQ(DaysInFile(folder.DataFile()), kDays + 1);
  }
}

namespace {

// The last time the file was written; 0 when there is no such file.
ULONGLONG LastWriteOf(const std::wstring& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

}  // namespace

// The tool bar's save of a large diary writes with the window answering and its progress in the status
// bar, the memo showing the day's text and taking no typing; a close during it waits for it, a close
// after it writes nothing again (the diary is not changed): the file holds every day, written once.
TEST(DiaryLargeLoad, TheToolBarsSaveAnswersAndTheCloseDoesNotWriteAgain) {
  const std::string file = LargeDiaryFile(kDays);
  const std::wstring text = W("Nagy napló, kis nap.");
  const std::wstring saving = W("A napló mentése... ");
  for (const bool closeDuring : {true, false}) {
    SCOPED_TRACE(closeDuring ? "a close during the save" : "a close after it");
    DiaryFolder folder;
    PutDataFile(folder, file);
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
    ASSERT_TRUE(diary.Activate());
    PressKey('S', {VK_CONTROL, VK_MENU});
    std::wstring status;
    ASSERT_TRUE(diary.WaitFor([&] {
      if (!Answers(diary.Main())) return false;
      status = diary.Status();
      return PercentIn(status, saving) >= 0;
    })) << "status: " << U8(status);
    // While it writes: the window answers, the memo shows the day's text and takes no typing.
    diary.ClickOn(diary.Memo());
    TypeText(L"x");
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Answers(diary.Main())) << "no answer while saving";
    EXPECT_EQ(diary.MemoText(), text);
    ASSERT_GE(PercentIn(diary.Status(), saving), 0) << "the save is over: the file is too small to test";
    DWORD code = 99;
    if (closeDuring) {
      // The close waits for the save, then ends the program without a second save (whose progress
      // would start again from the beginning).
      PostMessageW(diary.Main(), WM_CLOSE, 0, 0);
      int last = -1;
      bool restarted = false;
      ASSERT_TRUE(diary.WaitFor(
          [&] {
            if (!diary.Process().Running()) return true;
            const int percent = PercentIn(diary.Status(), saving);
            if (percent >= 0 && percent < last) restarted = true;
            if (percent >= 0) last = percent;
            return false;
          },
          kLargeLoadMs))
          << "the program did not end after the save";
      EXPECT_FALSE(restarted) << "the close saved again";
      ASSERT_TRUE(diary.Process().WaitForExit(1000, code));
    } else {
      ASSERT_TRUE(diary.WaitFor([&] { return diary.Status() == added; }, kLargeLoadMs)) << U8(diary.Status());
      EXPECT_EQ(diary.MemoText(), text);
      EXPECT_TRUE(IsWindowEnabled(diary.ToolBar()));
      const ULONGLONG written = LastWriteOf(folder.DataFile());
      ASSERT_NE(written, 0u);
      ASSERT_TRUE(diary.Close(code)) << "the close after the save did not end the program";
      EXPECT_EQ(LastWriteOf(folder.DataFile()), written) << "the close wrote the unchanged diary again";
    }
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(folder.DataFiles(), std::vector<std::wstring>{L"qnt.dat"});
    EXPECT_EQ(DaysInFile(folder.DataFile()), kDays + 1);
  }
}
