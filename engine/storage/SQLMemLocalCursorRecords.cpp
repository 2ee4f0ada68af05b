// The local cursor's record work: navigation, the record operations that report through result codes,
// the projection, filters, ranges and Locate, the BLOB streams of the current record, and the table's
// sequences and use counts.
#include <cstring>
#include <optional>
#include <vector>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/storage/SQLMemRowCondition.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemCursorResults.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemTableData.h"

namespace {

// Renders a flag byte as "-1" when it is nonzero and "0" when it is zero; PostRecord uses it to
// put InMemory and Temporary into the insert error text.
AnsiString FlagText(Byte flag) { return flag != 0 ? "-1" : "0"; }

// Whether the stored record holds the values of the record as read: the same NULL fields and, in each
// other field, the same bytes (a BLOB field's: the same value block).
bool SameStoredValues(const TSQLMemFieldDefs& fields, const Byte* stored, const Byte* read) {
  // Stops at the first field that differs. A field that is NULL in both records counts as equal
  // whatever bytes it holds.
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    const bool isNull = IsRecordFieldNull(i, stored);
    if (isNull != IsRecordFieldNull(i, read)) return false;
    if (isNull) continue;
    const TSQLMemFieldDef& field = fields.GetFieldDef(i);
    // BLOB fields are compared by slot handle only, so their contents are never read. Two records
    // that point at the same value block count as equal.
    if (IsBLOBDataType(field.DataType)) {
      if (GetBLOBSlotHandle(stored, field) != GetBLOBSlotHandle(read, field)) return false;
    } else if (std::memcmp(stored + field.RecordOffset, read + field.RecordOffset,
                           static_cast<std::size_t>(field.DataSize)) != 0) {
      return false;
    }
  }
  return true;
}

// Write and read-write streams both count as writers. OpenBLOB allows at most one writer per table
// field, while any number of readers may be open beside it.
bool IsWriter(const TSQLMemLocalBLOBStream& stream) { return stream.Mode() == bomWrite || stream.Mode() == bomReadWrite; }

}  // namespace

// ---- navigation ----

void TSQLMemLocalCursor::ClearRecordBuffer(Byte* recordBuffer, bool applyDefaults) {
  // Only the null bitmap is filled with 0xFF bytes; the field bytes after it keep whatever they
  // held. Defaults come from the table only for a cursor that is not temporary, and only when the
  // caller asks for them.
  std::memset(recordBuffer, 0xFF, static_cast<std::size_t>(FieldDefs->NullBitmapSize()));
  if (Temporary == 0 && applyDefaults)
    OpenTableData(SQLMemCode::LocalCursorTableNotFound).InitNewRecord(*this, recordBuffer, true);
}

// Re-reads the record named by the buffer trailer while holding the table lock. It reads into a
// separate vector first, so a failed read returns false and leaves the buffer untouched. The
// buffer must hold at least RecordSize bytes.
bool TSQLMemLocalCursor::ReadRecordAsStored() {
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  if (CurrentRecordBuffer == nullptr) SQLMemError(SQLMemCode::ExprNodeFieldNilPointer, SQLMemNilPointer);
  TSQLMemTableData::TTableLockHold hold(table);
  const TSQLMemRecordID id = GetTrailerPosition(CurrentRecordBuffer);
  std::vector<Byte> stored(static_cast<std::size_t>(table.RecordSize()));
  if (!table.ReadStoredRecord(TSQLMemTableData::SessionIdOf(this), id, stored.data())) return false;
  std::memcpy(CurrentRecordBuffer, stored.data(), stored.size());
  return true;
}

// The table checks the cursor's own PageNo and ItemNo, so the trailer's position is swapped in for
// the call. The cursor's position is restored on both the normal and the exceptional exit.
// Example: a cursor at page 5, item 2 with a trailer of page 9, item 0 checks 9/0 and is left at
// 5/2.
bool TSQLMemLocalCursor::RecordExists() {
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  if (CurrentRecordBuffer == nullptr) SQLMemError(SQLMemCode::ExprNodeFieldNilPointer, SQLMemNilPointer);
  // The dataset puts the bookmark of the record in question into the buffer's trailer.
  const Integer pageNo = PageNo;
  const SmallInt itemNo = ItemNo;
  const TSQLMemRecordID id = GetTrailerPosition(CurrentRecordBuffer);
  PageNo = id.RecordNo;
  ItemNo = static_cast<SmallInt>(id.ItemNo);
  bool exists = false;
  try {
    exists = table.RecordExists(*this);
  } catch (...) {
    PageNo = pageNo, ItemNo = itemNo;
    throw;
  }
  PageNo = pageNo, ItemNo = itemNo;
  return exists;
}

Int64 TSQLMemLocalCursor::GetRecordCount() {
  return OpenTableData(SQLMemCode::LocalCursorTableNotFound).GetCursorRecordCount(*this);
}

// The table data moves this cursor's own position; the mode and the returned byte are passed
// through unchanged.
Byte TSQLMemLocalCursor::GetRecord(Byte mode) {
  return OpenTableData(SQLMemCode::LocalCursorTableNotFound).MoveCursor(*this, mode);
}

void TSQLMemLocalCursor::SetRecNo(Int64 recordNo) {
  OpenTableData(SQLMemCode::LocalCursorTableNotFound).SetRecNo(*this, recordNo);
}

Int64 TSQLMemLocalCursor::GetRecNo() { return OpenTableData(SQLMemCode::LocalCursorTableNotFound).GetRecNo(*this); }

// ---- record operations ----

void TSQLMemLocalCursor::CancelRecord() {
  // A temporary cursor reports the refusal through ResultCode and does not raise.
  ResultCode = 0;
  if (Temporary != 0) {
    ResultCode = SQLMemCursorResult::TemporaryNoEdit;
    return;
  }
  OpenTableData(SQLMemCode::LocalCursorTableNotFound).CancelRecord(*this);
}

void TSQLMemLocalCursor::DiscardRecordChanges() {
  ResultCode = 0;
  if (Temporary != 0) {
    ResultCode = SQLMemCursorResult::TemporaryDiscard;
    return;
  }
  // Writer streams are released before the new BLOBs that the current buffer refers to are
  // discarded.
  CloseBLOBStreams(true);
  OpenTableData(SQLMemCode::LocalCursorTableNotFound).DiscardNewBLOBs(CurrentRecordBuffer);
}

// Constraint, insert and update failures are reported through ResultCode, ErrorText and Failure
// instead of being raised. Failure keeps the caught exception so that a caller can rethrow it.
void TSQLMemLocalCursor::PostRecord(bool insert) {
  ErrorText.clear();
  Failure = nullptr;
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  // An edit writes over the record it read only while the table holds that record as it was read:
  // another writer's delete or change since is refused, never overwritten unseen.
  std::optional<TSQLMemTableData::TTableLockHold> hold;
  if (!insert) {
    hold.emplace(table);
    // UpdatesRecordAsRead has already set ResultCode and ErrorText.
    if (!UpdatesRecordAsRead(table)) return;
  }
  const TSQLMemRecordID position{PageNo, static_cast<Word>(ItemNo)};
  try {
    table.CheckConstraints(*this, TSQLMemTableData::SessionIdOf(this), false, position, insert, PreviousRecordBuffer,
                           CurrentRecordBuffer);
  } catch (const Exception& e) {
    // Returns before any BLOB stream is released or the record is written.
    ResultCode = SQLMemCursorResult::ConstraintFailed;
    ErrorText = e.Message();
    Failure = std::current_exception();
    return;
  }
  // Open writer streams are released before the record is written.
  CloseBLOBStreams(true);
  if (insert) {
    // A refusal that comes as an exception is reported like one that comes as an answer.
    bool inserted = false;
    AnsiString reason;
    try {
      inserted = table.InsertRecord(*this);
    } catch (const Exception& e) {
      reason = e.Message();
      Failure = std::current_exception();
    }
    // ResultCode is 0 only when InsertRecord returned true. A false answer and an exception both
    // give InsertRefused.
    ResultCode = inserted ? 0 : SQLMemCursorResult::InsertRefused;
    if (!inserted) {
      // The text names the table and its InMemory and Temporary flags. An exception's message is
      // appended after a space.
      ErrorText = Format(SQLMemErrorAddingRecord, {TableName, FlagText(InMemory), FlagText(Temporary)});
      if (!reason.empty()) ErrorText += " " + reason;
    }
    // The cursor's position after the insert becomes the buffer's bookmark, marked as inserted.
    // This happens even when the insert was refused.
    SetTrailerPosition(CurrentRecordBuffer, TSQLMemRecordID{PageNo, static_cast<Word>(ItemNo)});
    SetTrailerFlag(CurrentRecordBuffer, kBookmarkFlagInserted);
    return;
  }
  // An edit writes to the record the buffer was read from, not to wherever the cursor last stood.
  const TSQLMemRecordID id = GetTrailerPosition(CurrentRecordBuffer);
  PageNo = id.RecordNo;
  ItemNo = static_cast<SmallInt>(id.ItemNo);
  ResultCode = 0;
  try {
    if (!table.UpdateRecord(*this)) {
      ResultCode = SQLMemCursorResult::UpdateFailed;
      ErrorText = SQLMemErrorUpdatingRecord;
    }
  } catch (const Exception& e) {
    ResultCode = SQLMemCursorResult::UpdateFailed;
    // Only the exception path carries a message and a Failure. Its message is appended to the
    // error text with no separator.
    ErrorText = AnsiString(SQLMemErrorUpdatingRecord) + e.Message();
    Failure = std::current_exception();
  }
}

// The caller must hold the table lock. A record that can no longer be read is reported as deleted
// by another writer. Without a PreviousRecordBuffer only the record's existence is checked.
bool TSQLMemLocalCursor::UpdatesRecordAsRead(TSQLMemTableData& table) {
  const TSQLMemRecordID id = GetTrailerPosition(CurrentRecordBuffer);
  std::vector<Byte> stored(static_cast<std::size_t>(table.RecordSize()));
  if (!table.ReadStoredRecord(TSQLMemTableData::SessionIdOf(this), id, stored.data())) {
    ResultCode = SQLMemCursorResult::DeletedByOther;
    ErrorText = SQLMemUpdateRecordDeletedByOther;
    return false;
  }
  if (PreviousRecordBuffer != nullptr && !SameStoredValues(*FieldDefs, stored.data(), PreviousRecordBuffer)) {
    ResultCode = SQLMemCursorResult::ModifiedByOther;
    ErrorText = SQLMemUpdateRecordModifiedByOther;
    return false;
  }
  return true;
}

// Existence is checked and the record deleted under one lock hold. A failed delete sets no Failure
// here.
void TSQLMemLocalCursor::DeleteRecord() {
  ErrorText.clear();
  if (Temporary != 0) {
    ResultCode = SQLMemCursorResult::TemporaryDelete;
    return;
  }
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  const TSQLMemRecordID id = GetTrailerPosition(CurrentRecordBuffer);
  PageNo = id.RecordNo;
  ItemNo = static_cast<SmallInt>(id.ItemNo);
  ResultCode = 0;
  TSQLMemTableData::TTableLockHold hold(table);
  if (!table.RecordExists(*this)) {
    ResultCode = SQLMemCursorResult::DeletedByOther;
    ErrorText = SQLMemDeleteRecordDeletedByOther;
    return;
  }
  try {
    if (!table.DeleteRecord(*this)) ResultCode = SQLMemCursorResult::DeleteFailed;
  } catch (const Exception& e) {
    ResultCode = SQLMemCursorResult::DeleteFailed;
    ErrorText = e.Message();
  }
}

void TSQLMemLocalCursor::DeleteAllRecords() {
  OpenTableData(SQLMemCode::LocalCursorTableNotFound).DeleteRecords(*this);
}

void TSQLMemLocalCursor::UpdateAllRecords(const std::vector<AnsiString>& fieldNames,
                                          const std::vector<TSQLMemVariant>& values, bool skipForeignKeys,
                                          const TSQLMemRecordValuesHook& perRecord) {
  // Pointers into values, in the order of fieldNames. They stay valid only for the duration of
  // this call.
  std::vector<const TSQLMemVariant*> pointers;
  pointers.reserve(values.size());
  for (const TSQLMemVariant& value : values) pointers.push_back(&value);
  OpenTableData(SQLMemCode::LocalCursorTableNotFound)
      .UpdateRecords(*this, fieldNames, pointers, skipForeignKeys, perRecord);
}

// ---- projection, filters, ranges, search ----

void TSQLMemLocalCursor::ResetFilterBitmap() {
  // Forgets which records the current filters and range chose. Every filter or range change calls
  // it.
  View.Forget();
}

// Both lists must have the same, nonzero length. Each projected field copies the table field's
// definition, keeps its RecordOffset so that it reads the same record bytes, and remembers its
// TableFieldNo.
void TSQLMemLocalCursor::SetProjection(const std::vector<AnsiString>& fieldNames,
                                       const std::vector<AnsiString>& aliases) {
  if (fieldNames.size() != aliases.size())
    SQLMemError(SQLMemCode::LocalCursorSetProjectionDifferentListsLength, SQLMemDifferentListsLength,
                {static_cast<Integer>(fieldNames.size()), static_cast<Integer>(aliases.size())});
  if (fieldNames.empty()) SQLMemError(SQLMemCode::LocalCursorSetProjectionNoProjectionFields, SQLMemNoProjectionFields);
  // Built aside, so that an unknown name leaves the projection as it was.
  TSQLMemFieldDefs projection;
  for (std::size_t i = 0; i < fieldNames.size(); ++i) {
    const Integer tableFieldNo = FieldDefs->IndexOfName(fieldNames[i]);
    if (tableFieldNo < 0)
      SQLMemError(SQLMemCode::LocalCursorSetProjectionCannotFindField, SQLMemCannotFindField, {fieldNames[i]});
    TSQLMemFieldDef& field = projection.AddFieldDef();
    field.Assign(FieldDefs->GetFieldDef(tableFieldNo));
    field.RecordOffset = FieldDefs->GetFieldDef(tableFieldNo).RecordOffset;
    field.TableFieldNo = tableFieldNo;
    // An empty alias keeps the table field's name; a longer alias is cut to 255 characters.
    // Example: names {"A","B"} with aliases {"","X"} project A and X, where X reads B's bytes.
    if (!aliases[i].empty()) field.Name = aliases[i].substr(0, 255);
  }
  ProjectedFieldDefs().Assign(projection);
}

void TSQLMemLocalCursor::SetFilterText(const AnsiString& text, TSQLMemFilterOptions options) {
  // The old text filter and the chosen records go first, whatever the parse does.
  TextFilter.reset();
  ResetFilterBitmap();
  // Parsed aside, so that a text that does not parse leaves the cursor unfiltered.
  std::unique_ptr<TSQLMemRowCondition> filter = NewRowCondition();
  filter->ParseText(this, text, options);
  TextFilter = std::move(filter);
}

void TSQLMemLocalCursor::ClearFilterText() {
  // While a filter expression is set, this does nothing: the text filter and the chosen records
  // both stay.
  if (FilterExpression != nullptr) return;
  TextFilter.reset();
  ResetFilterBitmap();
}

bool TSQLMemLocalCursor::Locate(const AnsiString& fieldNames, const Variant& keyValues, bool caseInsensitive,
                                bool partialKey) {
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  // The condition lives only for this one search and is freed on return.
  std::unique_ptr<TSQLMemRowCondition> condition = NewRowCondition();
  condition->BuildLocateCondition(this, fieldNames, keyValues, caseInsensitive, partialKey);
  return table.LocateByExpression(*this, condition.get());
}

bool TSQLMemLocalCursor::GotoKey(Byte kind) {
  return OpenTableData(SQLMemCode::LocalCursorTableNotFound).LocateByCondition(*this, kind);
}

void TSQLMemLocalCursor::CancelRange() {
  // The range's field counts and exclusive flags are left as they were. Only the null start and
  // end buffers end the range.
  RangeStartKeyBuffer = nullptr;
  RangeEndKeyBuffer = nullptr;
  ResetFilterBitmap();
}

void TSQLMemLocalCursor::SetRange(Byte* startKeyBuffer, Byte* endKeyBuffer, Integer startKeyFieldCount,
                                  Integer endKeyFieldCount, bool startExclusive, bool endExclusive) {
  // The key buffers are kept by pointer, not copied.
  RangeStartKeyBuffer = startKeyBuffer;
  RangeEndKeyBuffer = endKeyBuffer;
  RangeStartKeyFieldCount = startKeyFieldCount;
  RangeEndKeyFieldCount = endKeyFieldCount;
  RangeStartExclusive = startExclusive ? 1 : 0;
  RangeEndExclusive = endExclusive ? 1 : 0;
  ResetFilterBitmap();
}

void TSQLMemLocalCursor::SetFilterExpression(std::unique_ptr<TSQLMemRowCondition> expression) {
  // The records the previous filter chose are forgotten, as a new text filter or range forgets them.
  ResetFilterBitmap();
  // Takes ownership of the expression and binds it to this cursor; a null expression just clears
  // the filter.
  FilterExpression = std::move(expression);
  if (FilterExpression != nullptr) FilterExpression->BindCursor(this);
}

std::unique_ptr<TSQLMemRowCondition> TSQLMemLocalCursor::TakeFilterExpression() {
  ResetFilterBitmap();
  // Gives ownership back and leaves FilterExpression empty, after which ClearFilterText works
  // again.
  return std::move(FilterExpression);
}

// ---- BLOB streams ----

TStream* TSQLMemLocalCursor::OpenBLOB(Integer fieldNo, Byte mode) {
  Integer tableFieldNo = -1;
  // fieldNo numbers the projection. The duplicate-writer check below compares table field numbers,
  // so two aliases of one field still share the limit of one writer.
  const TSQLMemFieldDef& field = ProjectedField(fieldNo, SQLMemCode::LocalCursorOpenBLOBInvalidFieldNumber, tableFieldNo);
  if (!blobListOpen_) SQLMemError(SQLMemCode::LocalCursorOpenBLOBNoStreamList, SQLMemNilPointer);
  if (mode == bomWrite || mode == bomReadWrite) {
    for (const auto& entry : blobStreams_) {
      if (entry == nullptr) SQLMemError(SQLMemCode::LocalCursorOpenBLOBNilStream, SQLMemNilPointer);
      if (entry->FieldNo() == tableFieldNo && IsWriter(*entry))
        SQLMemError(SQLMemCode::LocalBLOBFieldAlreadyOpened, SQLMemBLOBFieldAlreadyOpened, {fieldNo, field.Name});
    }
  }
  std::unique_ptr<TSQLMemLocalBLOBStream> stream =
      OpenTableData(SQLMemCode::LocalCursorTableNotFound).OpenBLOB(*this, mode, tableFieldNo);
  // A stream the table does not give adds no list entry. A returned stream belongs to blobStreams_
  // until it is closed or released.
  if (stream == nullptr) return nullptr;
  blobStreams_.push_back(std::move(stream));
  return blobStreams_.back().get();
}

bool TSQLMemLocalCursor::StoredBLOBBytes(Integer fieldNo, const Byte*& data, Int64& size) {
  Integer tableFieldNo = -1;
  ProjectedField(fieldNo, SQLMemCode::LocalCursorOpenBLOBInvalidFieldNumber, tableFieldNo);
  // Without the stream list OpenBLOB raises; it is left to do so.
  if (!blobListOpen_) return false;
  // A false answer lets the caller fall back to reading through a stream.
  return OpenTableData(SQLMemCode::LocalCursorTableNotFound).StoredBLOBBytes(*this, tableFieldNo, data, size);
}

void TSQLMemLocalCursor::ReadUnprojectedBLOBValue(TSQLMemVariant& value, Integer tableFieldNo,
                                                  const TSQLMemFieldDef& field) {
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  const Byte* stored = nullptr;
  Int64 storedSize = 0;
  // Stored bytes are taken directly only when there are some; an empty value goes through the
  // stream path.
  if (table.StoredBLOBBytes(*this, tableFieldNo, stored, storedSize) && storedSize > 0) {
    TakeBLOBBytes(value, field, stored, storedSize);
    return;
  }
  // Nothing can write the field through this cursor (OpenBLOB numbers the projection): a reader
  // released right after the read stores nothing.
  const std::unique_ptr<TSQLMemLocalBLOBStream> stream = table.OpenBLOB(*this, bomRead, tableFieldNo);
  if (stream == nullptr) SQLMemError(SQLMemCode::ExprNodeFieldNilPointer, SQLMemNilPointer);
  ReadBLOBStream(value, field, *stream);
}

bool TSQLMemLocalCursor::StoreBLOBBytes(Integer fieldNo, const Byte* data, Int64 size) {
  Integer tableFieldNo = -1;
  ProjectedField(fieldNo, SQLMemCode::LocalCursorOpenBLOBInvalidFieldNumber, tableFieldNo);
  // Returns false, storing nothing, when the stream list is closed, there is no current record, or
  // a writer is open on the field, so an open writer is never bypassed.
  if (!blobListOpen_ || CurrentRecordBuffer == nullptr) return false;
  for (const auto& entry : blobStreams_)
    if (entry != nullptr && entry->FieldNo() == tableFieldNo && IsWriter(*entry)) return false;
  return OpenTableData(SQLMemCode::LocalCursorTableNotFound).StoreBLOBBytes(*this, tableFieldNo, data, size);
}

void TSQLMemLocalCursor::CloseBLOB(Integer fieldNo) {
  Integer tableFieldNo = -1;
  ProjectedField(fieldNo, SQLMemCode::LocalCursorRecordsProjectedField, tableFieldNo);
  if (!blobListOpen_) SQLMemError(SQLMemCode::LocalCursorCloseBLOBNoStreamList, SQLMemNilPointer);
  // Writers are stored first; a failure leaves every stream open.
  for (const auto& entry : blobStreams_) {
    // A null entry raises before any writer is stored.
    if (entry == nullptr) SQLMemError(SQLMemCode::LocalCursorCloseBLOBNilStream, SQLMemNilPointer);
    if (entry->FieldNo() == tableFieldNo && IsWriter(*entry))
      OpenTableData(SQLMemCode::LocalCursorTableNotFound).StoreBLOB(*this, tableFieldNo, *entry);
  }
  // Then the field's entries leave the list, and only then are their outer streams freed: an outer
  // stream's destruction closes the field again through its dataset, which then finds nothing left.
  std::vector<std::unique_ptr<TSQLMemLocalBLOBStream>> closing;
  for (auto it = blobStreams_.begin(); it != blobStreams_.end();) {
    if ((*it)->FieldNo() == tableFieldNo) {
      closing.push_back(std::move(*it));
      it = blobStreams_.erase(it);
    } else {
      ++it;
    }
  }
  // Only the outer streams are deleted here. The entries themselves are freed when closing goes
  // out of scope, after every outer stream is gone.
  for (auto& entry : closing) delete entry->OuterStream;
}

void TSQLMemLocalCursor::ReleaseBLOBStream(std::size_t index) {
  TSQLMemLocalBLOBStream* entry = blobStreams_[index].get();
  // An unwrapped entry is freed simply by leaving the list.
  if (entry->OuterStream == nullptr) {
    blobStreams_.erase(blobStreams_.begin() + static_cast<std::ptrdiff_t>(index));
    return;
  }
  // An entry wrapped by a dataset stream is released through that stream, whose destruction closes
  // the field through the dataset; whatever it leaves in the list goes here.
  delete entry->OuterStream;
  // The dataset's close may already have removed the entry and shifted the list. The entry is
  // therefore found again by address, not by the old index, and erased only if it is still there.
  for (auto it = blobStreams_.begin(); it != blobStreams_.end(); ++it)
    if (it->get() == entry) {
      blobStreams_.erase(it);
      break;
    }
}

void TSQLMemLocalCursor::CloseBLOBStreams(bool writersOnly) {
  // Walks from the end, so removing entry i never shifts an entry that has not been visited yet.
  for (std::size_t i = blobStreams_.size(); i-- > 0;) {
    if (i >= blobStreams_.size()) continue;  // a dataset's close took more than one entry
    if (blobStreams_[i] == nullptr) SQLMemError(SQLMemCode::LocalCursorCloseBLOBStreamsNilPointer, SQLMemNilPointer);
    // With writersOnly, readers stay open.
    if (writersOnly && !IsWriter(*blobStreams_[i])) continue;
    ReleaseBLOBStream(i);
  }
}

// ---- sequences and use counts ----

Int64 TSQLMemLocalCursor::GetLastAutoincValue(Integer tableFieldNo) {
  // The last value is kept per table field and per session.
  return OpenTableData(SQLMemCode::LocalCursorTableNotFound).GetLastAutoincValue(tableFieldNo, Session);
}

void TSQLMemLocalCursor::SetLastAutoincValue(Integer tableFieldNo, Int64 value) {
  OpenTableData(SQLMemCode::LocalCursorTableNotFound).SetLastAutoincValue(tableFieldNo, Session, value);
}

void TSQLMemLocalCursor::IncTableUseCount() { OpenTableData(SQLMemCode::LocalCursorTableNotFound).IncUseCount(); }

void TSQLMemLocalCursor::DecTableUseCount() { OpenTableData(SQLMemCode::LocalCursorTableNotFound).DecUseCount(); }

// Without an open table the answer is 0.
std::uint64_t TSQLMemLocalCursor::TableStructureStamp() const { return table_ != nullptr ? table_->StructureStamp() : 0; }

std::uint64_t TSQLMemLocalCursor::TableRecordsStamp() const {
  // Offset by one so that a table's first stamp is never the "cannot tell" answer.
  return table_ != nullptr ? table_->RecordsStamp() + 1 : 0;
}
