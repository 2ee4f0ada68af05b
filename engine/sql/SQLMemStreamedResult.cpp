#include "engine/sql/SQLMemStreamedResult.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/sql/SQLMemRelationalAlgebra.h"
#include "engine/storage/SQLMemScratchRecordBuffer.h"

namespace {

// Copies the definitions a record layout is read by: the list, then each field's place in the record
// and its table field number (which a list's copy does not carry).
void CopyFieldDefs(TSQLMemFieldDefs& target, const TSQLMemFieldDefs& source) {
  target.Assign(source);
  for (Integer i = 0; i < target.GetCount(); ++i) {
    target.GetFieldDef(i).TableFieldNo = source.GetFieldDef(i).TableFieldNo;
    target.GetFieldDef(i).RecordOffset = source.GetFieldDef(i).RecordOffset;
  }
}

void CollectTablesReadInPlace(const TSQLMemAO& op, std::vector<TSQLMemDataSet*>& tables) {
  for (const TSQLMemAO* input : {op.Left(), op.Right()}) {
    if (input == nullptr) continue;
    switch (input->Rows()) {
      case TSQLMemAORows::kSource:
        if (std::find(tables.begin(), tables.end(), input->ResultDataSet()) == tables.end())
          tables.push_back(input->ResultDataSet());
        break;
      case TSQLMemAORows::kStreamed:
        CollectTablesReadInPlace(*input, tables);
        break;
      default:
        break;  // a written input reads its own copy
    }
  }
}

// Stamps of their own, apart from the tables' (which count up from 1): a stream's stamps never equal
// a table's.
std::uint64_t NextStreamStamp() noexcept {
  static std::atomic<std::uint64_t> last{0};
  return (std::uint64_t{1} << 63) | (last.fetch_add(1, std::memory_order_relaxed) + 1);
}

}  // namespace

TSQLMemStreamedCursor::TSQLMemStreamedCursor(TSQLMemAO& op) : op_(op) {
  ReadOnly = 1;
  Open = 1;
}

TSQLMemStreamedCursor::~TSQLMemStreamedCursor() = default;

void TSQLMemStreamedCursor::TakeShape(const TSQLMemCursor& written) {
  CopyFieldDefs(*FieldDefs, *written.FieldDefs);
  CopyFieldDefs(ProjectedFieldDefs(), written.ProjectedFieldDefs());
  TableName = written.TableName;
  InMemory = written.InMemory;
  Temporary = written.Temporary;
  RecordBufferSize = written.RecordBufferSize;
  KeyBufferSize = written.KeyBufferSize;
  RecordDataSize = written.RecordDataSize;
  FirstFieldOffset = written.FirstFieldOffset;
  TrailerOffset = written.TrailerOffset;
  structureStamp_ = NextStreamStamp();
}

void TSQLMemStreamedCursor::StartRun() noexcept {
  row_ = -1;
  ended_ = false;
  running_ = true;
  written_ = nullptr;
  writtenPositions_.clear();
  reader_ = nullptr;
  recordsStamp_ = NextStreamStamp();
  OwnerDataSet = nullptr;
  CurrentRecordBuffer = nullptr;
  MoveStartRecord = nullptr;
  PageNo = 0;
  ItemNo = 0;
  SetBeginOfData();
}

void TSQLMemStreamedCursor::EndRun() noexcept {
  running_ = false;
  written_ = nullptr;
  writtenPositions_.clear();
  reader_ = nullptr;
}

void TSQLMemStreamedCursor::TablesReadInPlace(std::vector<TSQLMemDataSet*>& tables) const {
  tables.clear();
  if (running_ && written_ == nullptr) CollectTablesReadInPlace(op_, tables);
}

// ---- the stream ----

void TSQLMemStreamedCursor::ReadRow() {
  Byte* buffer = CurrentRecordBuffer;
  InitRecordBuffer(buffer);
  const std::vector<Integer>& output = op_.Output();
  for (std::size_t i = 0; i < output.size(); ++i) {
    op_.GetColumnValue(value_, output[i], true, 0);
    SetFieldValue(buffer, value_, static_cast<Integer>(i), false);
  }
  PageNo = row_;
  ItemNo = 0;
  SetTrailerPosition(buffer, TSQLMemRecordID{row_, 0});
  keptRow_.assign(buffer, buffer + TrailerOffset + TSQLMemRecordID::kSize);
}

Byte TSQLMemStreamedCursor::GetRecord(Byte mode) {
  constexpr Byte kCurrent = 0, kNext = 1, kPrior = 2;
  if (written_ == nullptr && running_ && !NeedsRecordFiltering()) {
    if (mode == kNext && Eof != 0) return 2;
    if (mode == kNext && Bof != 0) {
      // The first row again (a reader that fills its buffers from the start once more): the row kept.
      if (row_ == 0) return ShowKeptRow();
      if (row_ < 0 && ended_) {
        SetEndOfData();
        return 2;
      }
      // From the start again after more rows: the operator walks anew.
      op_.First();
      row_ = 0;
      ended_ = false;
      return Arrive();
    }
    if (mode == kNext && OnStreamedRow()) {
      if (ended_) {
        SetEndOfData();
        return 2;
      }
      op_.Next();
      ++row_;
      return Arrive();
    }
    if (mode == kCurrent && OnStreamedRow()) return ShowKeptRow();
    if (mode == kPrior && Bof != 0) return 1;
    // Back from the end (Last): the stream walks on to its last row, which it keeps.
    if (mode == kPrior && Eof != 0) {
      while (!ended_) {
        if (row_ < 0) {
          op_.First();
        } else {
          op_.Next();
        }
        ++row_;
        Arrive();
      }
      if (row_ < 0) {
        SetBeginOfData();
        return 1;
      }
      return ShowKeptRow();
    }
  }
  TSQLMemCursor& written = HandOver();
  const Byte result = written.GetRecord(mode);
  TakeBack(written);
  return result;
}

Byte TSQLMemStreamedCursor::Arrive() {
  if (op_.Eof()) {
    ended_ = true;
    --row_;
    SetEndOfData();
    return 2;
  }
  Bof = Eof = 0;
  ReadRow();
  return 0;
}

Byte TSQLMemStreamedCursor::ShowKeptRow() {
  Byte* buffer = CurrentRecordBuffer;
  std::memcpy(buffer, keptRow_.data(), keptRow_.size());
  PageNo = row_;
  ItemNo = 0;
  Bof = Eof = 0;
  return 0;
}

Int64 TSQLMemStreamedCursor::GetRecNo() {
  // A row's number in the stream is its record number (no filter ever streams).
  if (written_ == nullptr && Bof == 0 && Eof == 0) return static_cast<Int64>(PageNo) + 1;
  TSQLMemCursor& written = HandOver();
  const Int64 result = written.GetRecNo();
  TakeBack(written);
  return result;
}

// ---- beyond the stream: answered by the written result ----

TSQLMemCursor& TSQLMemStreamedCursor::WriteRows() {
  if (written_ != nullptr) return *written_;
  if (!running_) NotSupported();
  try {
    op_.WriteStreamed();
  } catch (...) {
    // The write walked the operator from its first row: back to the row the stream stands on, so that
    // it streams on as before (the rows are the same: nothing changed the tables meanwhile).
    WalkBackToRow();
    throw;
  }
  TSQLMemDataSet* result = op_.ResultDataSet();
  if (result == nullptr || result->Cursor() == nullptr) NotSupported();
  TSQLMemCursor& written = *result->Cursor();
  // Each row's place there, in the order the stream showed them (the order the rows were written).
  {
    const TSQLMemScratchRecordBuffer read(written);
    Byte* const buffer = written.CurrentRecordBuffer;
    const Byte* const moveStart = written.MoveStartRecord;
    written.CurrentRecordBuffer = read.Get();
    written.MoveStartRecord = nullptr;
    written.InitRecordBuffer(read.Get());
    written.SetBeginOfData();
    try {
      for (Byte r = written.GetRecord(1); r == 0; r = written.GetRecord(1))
        writtenPositions_.push_back(TSQLMemRecordID{written.PageNo, static_cast<Word>(written.ItemNo)});
    } catch (...) {
      written.CurrentRecordBuffer = buffer;
      written.MoveStartRecord = moveStart;
      writtenPositions_.clear();
      throw;
    }
    written.CurrentRecordBuffer = buffer;
    written.MoveStartRecord = moveStart;
    written.SetBeginOfData();
  }
  written.ReadOnly = 1;
  written_ = &written;
  return written;
}

void TSQLMemStreamedCursor::WalkBackToRow() {
  op_.First();
  for (Integer r = 0; r < row_ && !op_.Eof(); ++r) op_.Next();
  if (ended_)
    while (!op_.Eof()) op_.Next();
}

bool TSQLMemStreamedCursor::PositionOf(const TSQLMemRecordID& position, TSQLMemRecordID& written) const {
  if (position.ItemNo != 0 || position.RecordNo < 0 ||
      static_cast<std::size_t>(position.RecordNo) >= writtenPositions_.size())
    return false;
  written = writtenPositions_[static_cast<std::size_t>(position.RecordNo)];
  return true;
}

TSQLMemCursor& TSQLMemStreamedCursor::HandOver() {
  if (written_ == nullptr) {
    if (reader_ == nullptr) NotSupported();
    reader_->PutWrittenBeneath(*this);
    if (written_ == nullptr) NotSupported();
  }
  TSQLMemCursor& written = *written_;
  written.CurrentRecordBuffer = CurrentRecordBuffer;
  written.MoveStartRecord = MoveStartRecord;
  written.RecordFilter = RecordFilter;
  return written;
}

void TSQLMemStreamedCursor::TakeBack(const TSQLMemCursor& written) {
  PageNo = written.PageNo;
  ItemNo = written.ItemNo;
  Bof = written.Bof;
  Eof = written.Eof;
}

Int64 TSQLMemStreamedCursor::GetRecordCount() {
  TSQLMemCursor& written = HandOver();
  const Int64 result = written.GetRecordCount();
  TakeBack(written);
  return result;
}

void TSQLMemStreamedCursor::SetRecNo(Int64 recordNo) {
  if (written_ == nullptr && running_ && !ended_ && recordNo == static_cast<Int64>(row_) + 1 && row_ >= 0) {
    PageNo = row_;
    ItemNo = 0;
    Bof = Eof = 0;
    return;
  }
  TSQLMemCursor& written = HandOver();
  written.SetRecNo(recordNo);
  TakeBack(written);
}

bool TSQLMemStreamedCursor::RecordExists() {
  TSQLMemCursor& written = HandOver();
  const bool result = written.RecordExists();
  TakeBack(written);
  return result;
}

bool TSQLMemStreamedCursor::ReadRecordAsStored() {
  TSQLMemCursor& written = HandOver();
  const bool result = written.ReadRecordAsStored();
  TakeBack(written);
  return result;
}

bool TSQLMemStreamedCursor::Locate(const AnsiString& fieldNames, const Variant& keyValues, bool caseInsensitive,
                                   bool partialKey) {
  TSQLMemCursor& written = HandOver();
  const bool result = written.Locate(fieldNames, keyValues, caseInsensitive, partialKey);
  TakeBack(written);
  return result;
}

bool TSQLMemStreamedCursor::GotoKey(Byte kind) {
  TSQLMemCursor& written = HandOver();
  const bool result = written.GotoKey(kind);
  TakeBack(written);
  return result;
}

void TSQLMemStreamedCursor::SetRange(Byte* startKeyBuffer, Byte* endKeyBuffer, Integer startKeyFieldCount,
                                     Integer endKeyFieldCount, bool startExclusive, bool endExclusive) {
  TSQLMemCursor& written = HandOver();
  written.SetRange(startKeyBuffer, endKeyBuffer, startKeyFieldCount, endKeyFieldCount, startExclusive, endExclusive);
  TakeBack(written);
}

void TSQLMemStreamedCursor::CancelRange() {
  // No range was ever set on the stream.
  if (written_ == nullptr) return;
  written_->CancelRange();
}

void TSQLMemStreamedCursor::SetFilterText(const AnsiString& text, TSQLMemFilterOptions options) {
  TSQLMemCursor& written = HandOver();
  written.SetFilterText(text, options);
  TakeBack(written);
}

void TSQLMemStreamedCursor::ClearFilterText() {
  if (written_ == nullptr) return;
  written_->ClearFilterText();
}

void TSQLMemStreamedCursor::SetFilterExpression(std::unique_ptr<TSQLMemRowCondition> expression) {
  if (expression == nullptr && written_ == nullptr) return;
  TSQLMemCursor& written = HandOver();
  written.SetFilterExpression(std::move(expression));
  TakeBack(written);
}

void TSQLMemStreamedCursor::ResetFilterBitmap() {
  // The stream has no view to build again. A reader that went over to the written result within the
  // same step (its text filter) set its record filter here: the written result takes it.
  if (written_ == nullptr) return;
  written_->RecordFilter = RecordFilter;
  written_->ResetFilterBitmap();
}

void TSQLMemStreamedCursor::SetProjection(const std::vector<AnsiString>& fieldNames,
                                          const std::vector<AnsiString>& aliases) {
  TSQLMemCursor& written = HandOver();
  written.SetProjection(fieldNames, aliases);
  TakeBack(written);
}

void TSQLMemStreamedCursor::ClearRecordBuffer(Byte* recordBuffer, bool /*applyDefaults*/) {
  // Every field null (a result has no defaults).
  std::memset(recordBuffer, 0xFF, static_cast<std::size_t>(FieldDefs->NullBitmapSize()));
}

// A streamed result holds no BLOB field (an operator with one writes its result).
TStream* TSQLMemStreamedCursor::OpenBLOB(Integer /*fieldNo*/, Byte /*mode*/) { return nullptr; }

void TSQLMemStreamedCursor::CloseBLOB(Integer /*fieldNo*/) {}
