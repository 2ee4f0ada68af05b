#include "app/DiaryTableWork.h"

#include "app/WorkHold.h"

namespace {

// The work's hold on its database for its whole time: a reason beside the one each table operation
// takes and lets go (hrTableOperation), so that an operation ending on the work's thread never lets
// the database go there.
constexpr Byte kWholeWorkHold = hrTableOperation + 1;

}  // namespace

TDiaryTableWork::TDiaryTableWork(const TSQLMemTable& diary, const char* name, TWork work)
    : name_(name), table_(New<TSQLMemTable>(nullptr)) {
  table_->SetDatabaseName(diary.DatabaseName());
  table_->SetTableName(diary.TableName());
  table_->HoldDatabase(kWholeWorkHold, true);
  thread_ = os::Thread([this, work = std::move(work)] { Run(work); });
}

TDiaryTableWork::~TDiaryTableWork() {
  thread_.Join();
  try {
    table_->HoldDatabase(kWholeWorkHold, false);
  } catch (...) {
    // Letting the database go cannot fail in a way that matters at the end.
  }
}

void TDiaryTableWork::Run(const TWork& work) noexcept {
  WaitWhileWorkHeld(name_, TWorkHoldPoint::Begin);
  try {
    work(*table_, progress_);
  } catch (...) {
    failure_ = std::current_exception();
  }
  WaitWhileWorkHeld(name_, TWorkHoldPoint::End);
  done_.store(true);
  const HWND window = window_.load();
  if (window != nullptr) PostMessageW(window, message_.load(), 0, 0);
}

void TDiaryTableWork::NotifyWhenDone(HWND window, UINT message) {
  message_.store(message);
  window_.store(window);
}

void TDiaryTableWork::Finish() {
  thread_.Join();
  if (failure_) std::rethrow_exception(failure_);
}
