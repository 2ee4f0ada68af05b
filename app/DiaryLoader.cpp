#include "app/DiaryLoader.h"

namespace {

// The loader's hold on its database for the whole read: a reason beside the one each table operation
// takes and lets go (hrTableOperation), so that an operation ending on the loader's thread never lets
// the database go there.
constexpr Byte kWholeReadHold = hrTableOperation + 1;

}  // namespace

TDiaryLoader::TDiaryLoader(const TSQLMemTable& diary, const AnsiString& dataFileName)
    : TDiaryLoader(diary.DatabaseName(), diary.TableName(), dataFileName) {}

TDiaryLoader::TDiaryLoader(const AnsiString& databaseName, const AnsiString& tableName, const AnsiString& dataFileName)
    : table_(New<TSQLMemTable>(nullptr)), tableName_(tableName), dataFileName_(dataFileName) {
  table_->SetDatabaseName(databaseName);
  table_->SetTableName(tableName);
  table_->HoldDatabase(kWholeReadHold, true);
  thread_ = os::Thread([this, dataFileName] { Run(dataFileName); });
}

TDiaryLoader::~TDiaryLoader() {
  thread_.Join();
  try {
    table_->HoldDatabase(kWholeReadHold, false);
  } catch (...) {
    // Letting the database go cannot fail in a way that matters at the end.
  }
}

void TDiaryLoader::Run(const AnsiString& dataFileName) noexcept {
  try {
    load_ = LoadDiaryFiles(*table_, dataFileName, &progress_);
  } catch (...) {
    failure_ = std::current_exception();
  }
  done_.store(true);
  const HWND window = window_.load();
  if (window != nullptr) PostMessageW(window, message_.load(), 0, 0);
}

void TDiaryLoader::NotifyWhenDone(HWND window, UINT message) {
  message_.store(message);
  window_.store(window);
}

TDiaryFilesLoad TDiaryLoader::Finish() {
  thread_.Join();
  if (failure_) std::rethrow_exception(failure_);
  return load_;
}

const AnsiString& TDiaryLoader::LoadedTableName() const { return table_->TableName(); }

const AnsiString& TDiaryLoader::DatabaseName() const { return table_->DatabaseName(); }

void TDiaryLoader::Discard() noexcept {
  try {
    if (Finish().Loaded() && table_->Exists()) table_->DeleteTable(false);
  } catch (...) {
    // A read that failed left no table behind.
  }
}

namespace {

std::unique_ptr<TDiaryLoader> earlyLoad;

}  // namespace

void StartEarlyDiaryLoad(const AnsiString& databaseName, const AnsiString& tableName, const AnsiString& dataFileName) {
  DropEarlyDiaryLoad();
  earlyLoad = std::make_unique<TDiaryLoader>(databaseName, tableName, dataFileName);
}

std::unique_ptr<TDiaryLoader> TakeEarlyDiaryLoad(const TSQLMemTable& diary, const AnsiString& dataFileName) {
  if (earlyLoad == nullptr) return nullptr;
  if (earlyLoad->DatabaseName() != diary.DatabaseName() || earlyLoad->DiaryTableName() != diary.TableName() ||
      earlyLoad->DataFileName() != dataFileName) {
    DropEarlyDiaryLoad();
    return nullptr;
  }
  return std::move(earlyLoad);
}

void DropEarlyDiaryLoad() noexcept {
  if (earlyLoad == nullptr) return;
  std::unique_ptr<TDiaryLoader> load = std::move(earlyLoad);
  load->Discard();
}
