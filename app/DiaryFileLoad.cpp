#include "app/DiaryFileLoad.h"

#include <algorithm>

#include "app/uMain.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemStreams.h"
#include "vcl/rtl/FileUtils.h"

namespace {

// Reading, others may read but not write: the file cannot change under the load.
constexpr Word kLoadMode = 0x20;

// The file as the load reads it, in pieces, telling how far it has got after each one: a compressed
// table is read in one call, the longest part of a large diary's load.
class TProgressReadStream : public TStream {
 public:
  TProgressReadStream(TStream& file, TLoadProgress* progress) : file_(file), progress_(progress), size_(file.Size()) {}

  Integer Read(void* buffer, Integer count) override {
    constexpr Integer kPiece = 1 << 20;
    auto* out = static_cast<char*>(buffer);
    Integer done = 0;
    while (done < count) {
      const Integer n = file_.Read(out + done, std::min(kPiece, count - done));
      if (n <= 0) break;
      done += n;
      Report();
    }
    return done;
  }
  Integer Write(const void*, Integer) override { return 0; }
  using TStream::Seek;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override { return file_.Seek(offset, origin); }

 private:
  void Report() {
    if (progress_ == nullptr || size_ <= 0) return;
    progress_->store(static_cast<int>(std::min<Int64>(1000, file_.Position() * 1000 / size_)));
  }
  TStream& file_;
  TLoadProgress* progress_;
  Int64 size_;
};

// Loads one file into the table; a failure is recorded and leaves no table behind.
TLoadAttempt LoadOne(TSQLMemTable& table, const AnsiString& fileName, const AnsiString& tableName,
                     TLoadProgress* progress) {
  TLoadAttempt attempt;
  attempt.tried = true;
  if (progress != nullptr) progress->store(0);
  try {
    if (table.Exists()) table.DeleteTable(false);
    TSQLMemFileStream file(fileName, kLoadMode);
    TProgressReadStream reader(file, progress);
    table.LoadFromStream(reader);
    attempt.loaded = true;
    return attempt;
  } catch (const Exception& e) {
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
