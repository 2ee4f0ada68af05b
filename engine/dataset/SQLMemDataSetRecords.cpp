// The engine dataset's records: buffers and their bookmark area, navigation through the cursor,
// bookmarks, record numbers and the record count.
#include <cstring>
#include <limits>
#include <new>

#include "engine/dataset/SQLMemDataSet.h"

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemRecordBitmap.h"

namespace {

constexpr Integer kFlagOffset = kSQLMemPositionSize;  // the flag byte follows the 6 position bytes

Integer NarrowCount(Int64 value) {
  if (value > std::numeric_limits<Integer>::max()) return std::numeric_limits<Integer>::max();
  if (value < std::numeric_limits<Integer>::min()) return -1;
  return static_cast<Integer>(value);
}

}  // namespace

// ---- layout ----

Integer TSQLMemDataSet::BookmarkOffset() const {
  return CheckCursor(SQLMemCode::DataSetBookmarkOffsetCheckCursor).TrailerOffset;
}

Integer TSQLMemDataSet::CalcFieldsOffset() const { return BookmarkOffset() + kSQLMemBookmarkSize; }

void TSQLMemDataSet::ReadCursorPosition(Byte* bookmark) const {
  const TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetReadCursorPositionCheckCursor);
  const Integer pageNo = cursor.PageNo;
  const SmallInt itemNo = cursor.ItemNo;
  std::memcpy(bookmark, &pageNo, 4);
  std::memcpy(bookmark + 4, &itemNo, 2);
}

void TSQLMemDataSet::PositionCursorAt(const Byte* bookmark) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetPositionCursorAtCheckCursor);
  if (bookmark == nullptr) SQLMemError(SQLMemCode::DataSetPositionCursorAtNilPointer, SQLMemNilPointer);
  Integer pageNo;
  SmallInt itemNo;
  std::memcpy(&pageNo, bookmark, 4);
  std::memcpy(&itemNo, bookmark + 4, 2);
  cursor.PageNo = pageNo;
  cursor.ItemNo = itemNo;
  cursor.Bof = cursor.Eof = 0;
}

// ---- buffers ----

Byte* TSQLMemDataSet::AllocRecordBuffer() {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetAllocRecordBufferCheckCursor);
  Byte* buffer = nullptr;
  if (!spareRecordBuffers_.empty() && cursor.RecordBufferSize == ownBufferSize_) {
    buffer = spareRecordBuffers_.back().Release();
    spareRecordBuffers_.pop_back();
  } else {
    buffer = cursor.AllocRecordBuffer();
  }
  cursor.InitRecordBuffer(buffer);
  return buffer;
}

void TSQLMemDataSet::FreeRecordBuffer(Byte*& buffer) {
  if (buffer == nullptr) return;
  // The cursor must never be left reading into a buffer the framework has given back.
  if (cursor_ != nullptr && cursor_->CurrentRecordBuffer == buffer) cursor_->CurrentRecordBuffer = cursorBuffer_.Get();
  if (cursor_ != nullptr && KeepsOwnBuffers() && ownBufferSize_ != 0 && cursor_->RecordBufferSize == ownBufferSize_) {
    try {
      spareRecordBuffers_.emplace_back(buffer);
      buffer = nullptr;
      return;
    } catch (const std::bad_alloc&) {
      // Freed below instead.
    }
  }
  if (cursor_ != nullptr) {
    cursor_->FreeRecordBuffer(buffer);
  } else {
    void* p = buffer;
    buffer = nullptr;
    MemoryManager().FreeMem(p);
  }
}

Word TSQLMemDataSet::GetRecordSize() {
  const Integer size = CheckCursor(SQLMemCode::DataSetGetRecordSizeCheckCursor).RecordBufferSize;
  if (size < 0 || size > std::numeric_limits<Word>::max()) RaiseRangeError();
  return static_cast<Word>(size);
}

void TSQLMemDataSet::InitRecord(Byte* buffer) {
  TDataSet::InitRecord(buffer);
  SetBookmarkFlag(buffer, bfInserted);
  const Integer pageNo = -1;
  const SmallInt itemNo = -1;
  Byte* area = buffer + BookmarkOffset();
  std::memcpy(area, &pageNo, 4);
  std::memcpy(area + 4, &itemNo, 2);
}

void TSQLMemDataSet::InternalInitRecord(Byte* buffer) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetInternalInitRecordCheckCursor);
  std::memset(buffer, 0, static_cast<std::size_t>(cursor.RecordBufferSize));
  cursor.ClearRecordBuffer(buffer, true);
}

void TSQLMemDataSet::ClearCalcFields(Byte* buffer) {
  if (buffer == nullptr || CalcFieldsSize() <= 0) return;
  std::memset(buffer + CalcFieldsOffset(), 0, static_cast<std::size_t>(CalcFieldsSize()));
}

void TSQLMemDataSet::GetBookmarkData(const Byte* buffer, Byte* data) {
  if (buffer == nullptr || data == nullptr) SQLMemError(SQLMemCode::DataSetGetBookmarkDataNilPointer, SQLMemNilPointer);
  std::memcpy(data, buffer + BookmarkOffset(), kSQLMemPositionSize);
  data[kFlagOffset] = buffer[BookmarkOffset() + kFlagOffset];
}

void TSQLMemDataSet::SetBookmarkData(Byte* buffer, const Byte* data) {
  if (buffer == nullptr || data == nullptr) SQLMemError(SQLMemCode::DataSetSetBookmarkDataNilPointer, SQLMemNilPointer);
  std::memcpy(buffer + BookmarkOffset(), data, kSQLMemPositionSize);
}

TBookmarkFlag TSQLMemDataSet::GetBookmarkFlag(const Byte* buffer) {
  if (buffer == nullptr) SQLMemError(SQLMemCode::DataSetGetBookmarkFlagNilPointer, SQLMemNilPointer);
  const Byte flag = buffer[BookmarkOffset() + kFlagOffset];
  return flag <= bfInserted ? static_cast<TBookmarkFlag>(flag) : bfCurrent;
}

void TSQLMemDataSet::SetBookmarkFlag(Byte* buffer, TBookmarkFlag value) {
  if (buffer == nullptr) SQLMemError(SQLMemCode::DataSetSetBookmarkFlagNilPointer, SQLMemNilPointer);
  buffer[BookmarkOffset() + kFlagOffset] = value;
}

std::uint64_t TSQLMemDataSet::RecordsVersion() {
  if (cursor_ == nullptr) return 0;
  const std::uint64_t stamp = cursor_->TableRecordsStamp();
  // Records read through a filtered view are vouched for only while the view is in step with the table.
  return cursor_->NeedsRecordFiltering() && stamp != viewStamp_ ? 0 : stamp;
}

int TSQLMemDataSet::FollowRecords(int towards) {
  if (cursor_ == nullptr || !Active()) return 0;
  TSQLMemCursor& cursor = *cursor_;
  BringViewInStep(cursor);
  if (State() != dsBrowse) return 0;
  if (!IsEmpty()) {
    if (GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return 0;
    // The cursor on the active record, the moves from it starting from the record as read.
    CursorPosChanged();
    UpdateCursorPos();
  }
  repositioned_ = false;
  return ResyncAround(towards);
}

// ---- navigation ----

void TSQLMemDataSet::InternalFirst() { CheckCursor(SQLMemCode::DataSetFirstOrPostCheckCursor).SetBeginOfData(); }

void TSQLMemDataSet::InternalLast() { CheckCursor(SQLMemCode::DataSetInternalLastCheckCursor).SetEndOfData(); }

TGetResult TSQLMemDataSet::GetRecord(Byte* buffer, TGetMode getMode, bool doCheck) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetUseCountOrGetRecordCheckCursor);
  if (recordWritten_ && getMode == gmCurrent && cursor.CurrentRecordBuffer != nullptr) {
    // Just posted: the cursor's buffer holds the record as written.
    if (cursor.CurrentRecordBuffer != buffer)
      std::memcpy(buffer, cursor.CurrentRecordBuffer, static_cast<std::size_t>(cursor.RecordBufferSize));
    recordWritten_ = false;
    repositioned_ = false;
    return grOK;
  }
  const bool freshStart = cursor.Bof != 0 || cursor.Eof != 0;
  // The record a next or prior move starts from, as this dataset read it: the move still finds its
  // place in an index after another writer deleted it.
  const Byte* start = nullptr;
  // Next and prior move from the framework's current record (the edge of the ring it is filling),
  // not from wherever another operation left the cursor.
  // With one buffer the cursor stands there already.
  if (!repositioned_ && !freshStart && CurrentRecord() >= 0) {
    const Byte* current = Buffers(CurrentRecord());
    if (current != buffer && GetBookmarkFlag(current) == bfCurrent) {
      if (BufferCount() > 1) PositionCursorAt(current + BookmarkOffset());
      start = current;
    }
  }
  cursor.CurrentRecordBuffer = buffer;
  cursor.MoveStartRecord = getMode != gmCurrent ? start : nullptr;
  // A move from either end needs no record of the view: one that another writer may have left behind
  // is built again, and a view this move builds holds the table's records as they are now.
  // A view that another reader of the cursor (the table component a statement read its result through)
  // built over the table's records as they are now is in step and is not built twice.
  if (freshStart && getMode != gmCurrent && cursor.NeedsRecordFiltering() && ViewCount(cursor) >= 0 &&
      cursor.TableRecordsStamp() != viewStamp_) {
    if (cursor.View.BuiltStamp() != 0 && cursor.View.BuiltStamp() == cursor.TableRecordsStamp())
      viewStamp_ = cursor.View.BuiltStamp();
    else
      cursor.ResetFilterBitmap();
  }
  const bool buildsView = cursor.NeedsRecordFiltering() && ViewCount(cursor) < 0;
  const std::uint64_t stamp = buildsView ? cursor.TableRecordsStamp() : 0;
  TGetResult result = grError;
  try {
    switch (cursor.GetRecord(static_cast<Byte>(getMode))) {
      case 0:
        result = grOK;
        break;
      case 1:
        result = grBOF;
        break;
      case 2:
        result = grEOF;
        break;
      default:
        result = grError;
        break;
    }
  } catch (const Exception&) {
    // A checked read reports the cause itself (a filter's failed CAST, a sub-query's error) rather
    // than 10026, which would hide what went wrong.
    if (doCheck) {
      cursor.MoveStartRecord = nullptr;
      recordWritten_ = false;
      repositioned_ = false;
      throw;
    }
    result = grError;
  }
  cursor.MoveStartRecord = nullptr;
  recordWritten_ = false;
  repositioned_ = false;
  // A move that streamed its records from an index read the table as it is: no view to fall behind.
  if (buildsView && (ViewCount(cursor) >= 0 || result != grError)) viewStamp_ = stamp;
  if (result == grOK) {
    ClearCalcFields(buffer);
    GetCalcFields(buffer);
    ReadCursorPosition(buffer + BookmarkOffset());
    SetBookmarkFlag(buffer, bfCurrent);
  } else if (result == grError && doCheck) {
    SQLMemError(SQLMemCode::DataSetGetRecordCannotRetrieveRecord, SQLMemCannotRetrieveRecord);
  }
  return result;
}

void TSQLMemDataSet::InternalSetToRecord(Byte* buffer) {
  if (buffer == nullptr) SQLMemError(SQLMemCode::DataSetInternalSetToRecordNilPointer, SQLMemNilPointer);
  InternalGotoBookmark(buffer + BookmarkOffset());
}

void TSQLMemDataSet::InternalGotoBookmark(const Byte* bookmark) { PositionCursorAt(bookmark); }

// ---- record numbers and count ----

Integer TSQLMemDataSet::GetRecNo() {
  if (State() == dsInsert || cursor_ == nullptr) return -1;
  const Byte* active = ActiveBuffer();
  if (active == nullptr || IsEmpty()) return -1;
  try {
    PositionCursorAt(active + BookmarkOffset());
    const Int64 recNo = cursor_->GetRecNo();
    return recNo < 0 ? -1 : NarrowCount(recNo);
  } catch (const Exception&) {
    return -1;
  }
}

void TSQLMemDataSet::SetRecNo(Integer value) {
  if (value <= 0) SQLMemError(SQLMemCode::DataSetSetRecNoInvalidSetRecNoValue, SQLMemInvalidSetRecNoValue, {value});
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetSetRecNoCheckCursor);
  CheckBrowseMode();
  DoBeforeScroll();
  cursor.SetRecNo(value);
  repositioned_ = true;
  Resync(TResyncMode{rmCenter});
  DoAfterScroll();
}

Integer TSQLMemDataSet::GetRecordCount() {
  if (!Active()) return 0;
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetGetRecordCountCheckCursor);
  FollowTable();
  try {
    return NarrowCount(cursor.GetRecordCount());
  } catch (const Exception&) {
    return 0;
  }
}

// ---- bookmarks ----

bool TSQLMemDataSet::BookmarkValid(const Byte* bookmark) {
  if (bookmark == nullptr || cursor_ == nullptr || !cursorBuffer_) return false;
  TSQLMemCursor& cursor = *cursor_;
  const Integer pageNo = cursor.PageNo;
  const SmallInt itemNo = cursor.ItemNo;
  const Byte bof = cursor.Bof, eof = cursor.Eof;
  Byte* savedBuffer = cursor.CurrentRecordBuffer;
  // The cursor checks the record the trailer of its current buffer names.
  cursor.CurrentRecordBuffer = cursorBuffer_.Get();
  std::memcpy(cursorBuffer_.Get() + BookmarkOffset(), bookmark, kSQLMemPositionSize);
  bool valid = false;
  try {
    valid = cursor.RecordExists();
  } catch (const Exception&) {
    valid = false;
  }
  cursor.CurrentRecordBuffer = savedBuffer;
  cursor.PageNo = pageNo;
  cursor.ItemNo = itemNo;
  cursor.Bof = bof;
  cursor.Eof = eof;
  return valid;
}

Integer TSQLMemDataSet::CompareBookmarks(const Byte* bookmark1, const Byte* bookmark2) {
  if (bookmark1 == nullptr && bookmark2 == nullptr) return 0;
  if (bookmark1 == nullptr) return 1;
  if (bookmark2 == nullptr) return -1;
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetCompareBookmarksCheckCursor);
  const Integer pageNo = cursor.PageNo;
  const SmallInt itemNo = cursor.ItemNo;
  const Byte bof = cursor.Bof, eof = cursor.Eof;
  Byte* savedBuffer = cursor.CurrentRecordBuffer;
  auto recordNumber = [&](const Byte* bookmark) -> Int64 {
    if (!BookmarkValid(bookmark)) return -1;
    try {
      PositionCursorAt(bookmark);
      return cursor.GetRecNo();
    } catch (const Exception&) {
      return -1;
    }
  };
  const Int64 first = recordNumber(bookmark1);
  const Int64 second = recordNumber(bookmark2);
  cursor.CurrentRecordBuffer = savedBuffer;
  cursor.PageNo = pageNo;
  cursor.ItemNo = itemNo;
  cursor.Bof = bof;
  cursor.Eof = eof;
  if (first == second) return 0;
  return first > second ? 1 : -1;
}

bool TSQLMemDataSet::GetCurrentRecord(Byte* buffer) {
  if (cursor_ == nullptr || buffer == nullptr || IsEmpty()) return false;
  const Byte* active = ActiveBuffer();
  if (active == nullptr || GetBookmarkFlag(active) != bfCurrent) return false;
  UpdateCursorPos();
  Byte* savedBuffer = cursor_->CurrentRecordBuffer;
  cursor_->CurrentRecordBuffer = buffer;
  bool found = false;
  try {
    found = cursor_->GetRecord(0) == 0;
  } catch (const Exception&) {
    found = false;
  }
  cursor_->CurrentRecordBuffer = savedBuffer;
  return found;
}
