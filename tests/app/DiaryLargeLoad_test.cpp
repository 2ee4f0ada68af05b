// The diary program started over a large data file, driven from outside while it reads the file: the
// window answers, the status bar tells how far the read has got, and a close or the end of the Windows
// session ends the program at once, writing nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DiaryDriver.h"
#include "bench/DiaryBenchTable.h"
#include "engine/dataset/SQLMemTable.h"

using namespace diarytest;

namespace {

constexpr char kDatabase[] = "LARGEDIARY";

// A data file of `days` days with short texts, saved as the diary saves it: large enough that its
// read takes several seconds under Wine.
std::string LargeDiaryFile(int days) {
  static std::string bytes;
  if (!bytes.empty()) return bytes;
  bench::InMemoryDatabase memory(kDatabase);
  TSQLMemLocalCursor cursor;
  bench::OpenNewDiaryTable(cursor, memory.session, "fans");
  for (int n = 0; n < days; ++n) bench::PostDiaryDay(cursor, bench::DiaryDay(n), bench::DiaryDay(n) + " - nap", "Egy nap.");
  cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
  cursor.CloseTable();
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"qn-large-diary-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
  {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName(kDatabase);
    table.SetTableName("fans");
    table.SaveToFile(AnsiString(), 1, 9, 2097152, WideString(file.begin(), file.end()));
  }
  bytes = Diary::ReadFile(file);
  DeleteFileW(file.c_str());
  return bytes;
}

}  // namespace

TEST(DiaryLargeLoad, WhileTheFileIsReadTheWindowAnswersAndEndingItWritesNothing) {
  const std::string file = LargeDiaryFile(250000);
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
    CreateDirectoryW(folder.DataFolder().c_str(), nullptr);
    Diary::WriteFile(folder.DataFile(), file);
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
