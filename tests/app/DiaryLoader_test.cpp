// The read that starts as the program starts, before the main window exists: the window takes it over
// only when it was started for the window's own table and file; any other is ended, and the table it
// loaded goes with it, as it does when no window takes it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/DiaryLoader.h"
#include "bench/DiaryBenchTable.h"
#include "engine/dataset/SQLMemTable.h"

namespace {

constexpr char kDatabase[] = "EARLYLOAD";

// A data file of `days` days in the temporary folder; removed with the object.
struct DiaryFile {
  explicit DiaryFile(int days) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    path = std::wstring(temp) + L"qn-early-load-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    bench::InMemoryDatabase memory("EARLYLOADSOURCE");
    bench::WriteDiaryDays(memory.session, "fans", days);
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("EARLYLOADSOURCE");
    table.SetTableName("fans");
    table.SaveToFile(AnsiString(), 1, 9, 2097152, WideString(path.begin(), path.end()));
  }
  ~DiaryFile() { DeleteFileW(path.c_str()); }
  AnsiString Name() const { return AnsiString(path.begin(), path.end()); }
  std::wstring path;
};

}  // namespace

TEST(DiaryLoader, AReadStartedEarlyGoesOnlyToTheWindowOfItsTableAndFile) {
  const DiaryFile file(300);
  bench::InMemoryDatabase memory(kDatabase);
  TSQLMemTable diary(nullptr);  // the main window's table, closed until the read is over
  diary.SetDatabaseName(kDatabase);
  diary.SetTableName("fans");

  // Its own table and file: the window takes the read and finds the days in its table.
  StartEarlyDiaryLoad(kDatabase, "fans", file.Name());
  std::unique_ptr<TDiaryLoader> taken = TakeEarlyDiaryLoad(diary, file.Name());
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(TakeEarlyDiaryLoad(diary, file.Name()), nullptr) << "taken once";
  ASSERT_TRUE(taken->Finish().Loaded());
  taken.reset();
  diary.Open();
  EXPECT_EQ(diary.RecordCount(), 300);
  diary.Close();
  diary.DeleteTable(false);

  // Another file, another table, or no window at all: the read ends and leaves no table behind.
  const struct {
    const char* name;
    const char* table;
    AnsiString fileName;
  } others[] = {
      {"another file", "fans", file.Name() + ".other"},
      {"another table", "days", file.Name()},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.name);
    StartEarlyDiaryLoad(kDatabase, other.table, file.Name());
    EXPECT_EQ(TakeEarlyDiaryLoad(diary, other.fileName), nullptr);
    EXPECT_FALSE(diary.Exists());
    diary.SetTableName("days");
    EXPECT_FALSE(diary.Exists());
    diary.SetTableName("fans");
  }
  StartEarlyDiaryLoad(kDatabase, "fans", file.Name());
  DropEarlyDiaryLoad();
  EXPECT_FALSE(diary.Exists());
  EXPECT_EQ(TakeEarlyDiaryLoad(diary, file.Name()), nullptr);
}
