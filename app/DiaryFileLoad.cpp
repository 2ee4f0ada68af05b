#include "app/DiaryFileLoad.h"

#include "app/uMain.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemStreams.h"
#include "vcl/rtl/FileUtils.h"

namespace {

// Reading, others may read but not write: the file cannot change under the load.
constexpr Word kLoadMode = 0x20;

// Loads one file into the table; a failure is recorded and leaves no table behind.
TLoadAttempt LoadOne(TSQLMemTable& table, const AnsiString& fileName, const AnsiString& tableName,
                     TLoadProgress* progress) {
  TLoadAttempt attempt;
  attempt.tried = true;
  if (progress != nullptr) progress->store(0);
  try {
    if (table.Exists()) table.DeleteTable(false);
    TSQLMemFileStream file(fileName, kLoadMode);
    // The engine tells how far it has read, decoded and made the records, which is nearly all of the
    // load's time: the percentage reaches its end as the diary is about ready.
    if (progress != nullptr)
      table.OnStreamProgress = [progress](double fraction) { progress->store(static_cast<int>(fraction * 1000)); };
    table.LoadFromStream(file);
    table.OnStreamProgress = nullptr;
    attempt.loaded = true;
    return attempt;
  } catch (const Exception& e) {
    table.OnStreamProgress = nullptr;
    attempt.error = e.Message();
    if (const auto* engineError = dynamic_cast<const ESQLMemException*>(&e)) attempt.nativeError = engineError->NativeError();
  }
  // A load takes the table name stored in the file; a file that cannot be used must not leave its
  // table (or its name) behind.
  try {
    if (table.Exists()) table.DeleteTable(false);
  } catch (const Exception&) {
    // What the failed load left is unusable either way; the diary makes its own table later.
  }
  table.SetTableName(tableName);
  return attempt;
}

}  // namespace

TDiaryFilesLoad LoadDiaryFiles(TSQLMemTable& table, const AnsiString& dataFileName, TLoadProgress* progress) {
  const AnsiString tableName = table.TableName();
  TDiaryFilesLoad load;
  if (FileExists(dataFileName)) load.data = LoadOne(table, dataFileName, tableName, progress);
  if (load.data.loaded) return load;
  const AnsiString saveFile = SaveFileOf(dataFileName);
  if (FileExists(saveFile)) load.save = LoadOne(table, saveFile, tableName, progress);
  return load;
}
