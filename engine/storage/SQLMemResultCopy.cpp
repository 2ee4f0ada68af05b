#include "engine/storage/SQLMemResultCopy.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemSchema.h"
#include "engine/storage/SQLMemScratchRecordBuffer.h"

namespace {

bool PositionBefore(const TSQLMemRecordID& a, const TSQLMemRecordID& b) {
  return a.RecordNo != b.RecordNo ? a.RecordNo < b.RecordNo : a.ItemNo < b.ItemNo;
}

TSQLMemRecordID PositionOfCursor(const TSQLMemCursor& cursor) {
  return TSQLMemRecordID{cursor.PageNo, static_cast<Word>(cursor.ItemNo)};
}

// Where a cursor stands and the buffer it reads into: taken back whatever a walk over its rows did.
class TCursorPlace {
 public:
  explicit TCursorPlace(TSQLMemCursor& cursor)
      : cursor_(cursor),
        buffer_(cursor.CurrentRecordBuffer),
        moveStart_(cursor.MoveStartRecord),
        pageNo_(cursor.PageNo),
        itemNo_(cursor.ItemNo),
        bof_(cursor.Bof),
        eof_(cursor.Eof),
        walk_(cursor.View.Place()) {}
  ~TCursorPlace() {
    cursor_.CurrentRecordBuffer = buffer_;
    cursor_.MoveStartRecord = moveStart_;
    cursor_.PageNo = pageNo_;
    cursor_.ItemNo = itemNo_;
    cursor_.Bof = bof_;
    cursor_.Eof = eof_;
    cursor_.View.PutBack(walk_);
  }
  TCursorPlace(const TCursorPlace&) = delete;
  TCursorPlace& operator=(const TCursorPlace&) = delete;

 private:
  TSQLMemCursor& cursor_;
  Byte* buffer_;
  const Byte* moveStart_;
  Integer pageNo_;
  SmallInt itemNo_;
  Byte bof_, eof_;
  TSQLMemCursorView::TWalkPlace walk_;
};

}  // namespace

TSQLMemResultCopy::TSQLMemResultCopy(TSQLMemLocalCursor& source) {
  CreateTable(source);
  try {
    CopyRows(source);
    ReadCopyPositions();
  } catch (...) {
    try {
      cursor_.CloseTable();
    } catch (...) {
      // The temporary table goes with its last cursor; the copy's own error is the one to report.
    }
    throw;
  }
}

TSQLMemResultCopy::~TSQLMemResultCopy() = default;  // the cursor closes, and its temporary table goes

void TSQLMemResultCopy::CreateTable(TSQLMemLocalCursor& source) {
  cursor_.Session = source.Session;
  cursor_.Temporary = 1;
  cursor_.InMemory = 1;
  cursor_.Exclusive = 1;
  cursor_.TableName = MakeUniqueName("TEMPORARY_TABLE_");
  const TSQLMemIndexDefs noIndexes;
  const TSQLMemConstraintDefs noConstraints;
  cursor_.CreateTable(*source.FieldDefs, noIndexes, noConstraints);
  try {
    cursor_.OpenTable(nullptr, nullptr, nullptr);
    cursor_.ReadTableDefs();
  } catch (...) {
    try {
      cursor_.CloseTable();
      cursor_.DeleteTable(false);
    } catch (...) {
      // Left to the temporary database; the open's error is the one to report.
    }
    throw;
  }
  // Made from the source's field definitions, the copy's records have the source's layout: they are
  // copied byte for byte, and show the same fields under the same names, at the same places of the record.
  TSQLMemFieldDefs& shown = cursor_.ProjectedFieldDefs();
  const TSQLMemFieldDefs& sourceShown = source.ProjectedFieldDefs();
  shown.Assign(sourceShown);
  for (Integer i = 0; i < shown.GetCount(); ++i) {
    shown.GetFieldDef(i).TableFieldNo = sourceShown.GetFieldDef(i).TableFieldNo;
    shown.GetFieldDef(i).RecordOffset = sourceShown.GetFieldDef(i).RecordOffset;
  }
}

void TSQLMemResultCopy::CopyRows(TSQLMemLocalCursor& source) {
  const TCursorPlace place(source);
  const TSQLMemScratchRecordBuffer read(source);
  const TSQLMemScratchRecordBuffer write(cursor_);
  source.InitRecordBuffer(read.Get());
  cursor_.InitRecordBuffer(write.Get());
  // The record and its trailer's place; a dataset may keep more of its own behind them.
  const std::size_t size = static_cast<std::size_t>(source.TrailerOffset);
  source.MoveStartRecord = nullptr;
  source.SetBeginOfData();
  for (Byte result = source.GetRecord(1); result == 0; result = source.GetRecord(1)) {
    positions_.emplace_back(PositionOfCursor(source), TSQLMemRecordID{});
    std::memcpy(write.Get(), read.Get(), size);
    cursor_.PostRecord(true);
    if (cursor_.ResultCode != 0) {
      if (cursor_.Failure != nullptr) std::rethrow_exception(cursor_.Failure);
      SQLMemError(SQLMemCode::MemoryManagerRefill, cursor_.ErrorText);
    }
  }
}

void TSQLMemResultCopy::ReadCopyPositions() {
  {
    const TSQLMemScratchRecordBuffer read(cursor_);
    cursor_.InitRecordBuffer(read.Get());
    cursor_.SetBeginOfData();
    std::size_t row = 0;
    for (Byte result = cursor_.GetRecord(1); result == 0 && row < positions_.size(); result = cursor_.GetRecord(1))
      positions_[row++].second = PositionOfCursor(cursor_);
  }
  cursor_.SetBeginOfData();
  std::sort(positions_.begin(), positions_.end(),
            [](const auto& a, const auto& b) { return PositionBefore(a.first, b.first); });
}

bool TSQLMemResultCopy::PositionOf(const TSQLMemRecordID& sourcePosition, TSQLMemRecordID& copyPosition) const {
  const auto it = std::lower_bound(positions_.begin(), positions_.end(), sourcePosition,
                                   [](const auto& entry, const TSQLMemRecordID& p) { return PositionBefore(entry.first, p); });
  if (it == positions_.end() || !(it->first == sourcePosition)) return false;
  copyPosition = it->second;
  return true;
}
