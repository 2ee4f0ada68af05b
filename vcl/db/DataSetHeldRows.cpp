#include "vcl/db/DataSetHeldRows.h"

#include <algorithm>
#include <cstring>

void TDataSetHeldRows::Start(const Byte* posted, int bookmarkSize) {
  rows_.clear();
  bookmarks_.clear();
  posted_ = posted;
  bookmarkSize_ = bookmarkSize;
  between_ = kUnknown;
  lastFound_ = 0;
}

void TDataSetHeldRows::Add(Byte* buffer, const Byte* bookmark) {
  rows_.push_back({buffer, true});
  bookmarks_.insert(bookmarks_.end(), bookmark, bookmark + bookmarkSize_);
}

int TDataSetHeldRows::RowOf(const Byte* buffer) {
  const int count = Count();
  for (int near : {lastFound_, lastFound_ - 1, lastFound_ + 1})
    if (near >= 0 && near < count && rows_[static_cast<std::size_t>(near)].buffer == buffer) return lastFound_ = near;
  for (int i = 0; i < count; ++i)
    if (rows_[static_cast<std::size_t>(i)].buffer == buffer) return lastFound_ = i;
  return -1;
}

int TDataSetHeldRows::RowOfBookmark(const Byte* bookmark) const {
  const auto size = static_cast<std::size_t>(bookmarkSize_);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (std::memcmp(bookmarks_.data() + i * size, bookmark, size) == 0) return static_cast<int>(i);
  return -1;
}

int TDataSetHeldRows::Neighbour(const Byte* from, bool forward) {
  if (between_ == kUnknown) return -1;
  int row;
  if (from == posted_) {
    if (between_ == kApart) return -1;
    row = forward ? between_ + 1 : between_;
  } else {
    const int at = RowOf(from);
    if (at < 0) return -1;
    row = forward ? at + 1 : at - 1;
    // The new record stands between these two: the engine answers it, not the held row.
    if (std::min(at, row) == between_) return -1;
  }
  if (row < 0 || row >= Count() || !rows_[static_cast<std::size_t>(row)].aside) return -1;
  return row;
}

void TDataSetHeldRows::Taken(int row) {
  rows_[static_cast<std::size_t>(row)].aside = false;
  lastFound_ = row;
}

bool TDataSetHeldRows::Read(const Byte* from, bool forward, Byte* buffer, const Byte* bookmark) {
  const int row = bookmark != nullptr ? RowOfBookmark(bookmark) : -1;
  const int last = Count() - 1;
  const bool fromHeld = from != posted_ && RowOf(from) >= 0;
  if (row >= 0) {
    // A held record met twice means the window was not one run of records.
    Row& met = rows_[static_cast<std::size_t>(row)];
    if (!met.aside) return false;
    met.buffer = buffer;  // the read copy stands for it; the copy set aside is left unused
    Taken(row);
  }
  if (from == posted_) {
    if (between_ == kUnknown) {
      between_ = row < 0 ? kApart : forward ? row - 1 : row;
      return true;
    }
    // Read because the held rows did not say: only the first or the last held row may follow.
    return row < 0 || (between_ == kApart && row == (forward ? 0 : last));
  }
  if (row < 0) return true;
  // From a record the held rows did not hold, the run of held rows can only be met at its near end,
  // and the new record then lies beyond it.
  return !fromHeld && between_ == kApart && row == (forward ? 0 : last);
}
