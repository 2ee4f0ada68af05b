#include "app/DiaryLoader.h"

namespace {

// The loader's hold on its database for the whole read: a reason beside the one each table operation
// takes and lets go (hrTableOperation), so that an operation ending on the loader's thread never lets
// the database go there.
constexpr Byte kWholeReadHold = hrTableOperation + 1;

}  // namespace

TDiaryLoader::TDiaryLoader(const TSQLMemTable& diary, const AnsiString& dataFileName)
    : table_(New<TSQLMemTable>(nullptr)) {
  table_->SetDatabaseName(diary.DatabaseName());
  table_->SetTableName(diary.TableName());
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
