// The engine dataset's editing: insert, edit, cancel, post, add record and delete over the cursor's
// write protocol, with the database's record events around them.
//
// The cursor's record operations never raise for a failure of the table; they leave a result code
// and a text. The codes each step expects are handled here by name; any other nonzero code is raised
// as a database error with the cursor's text, so that no failure of the table passes as success.
#include <cstring>
#include <exception>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemCursorResults.h"
#include "engine/storage/SQLMemRecordBitmap.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/DBConsts.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/StrUtils.h"

namespace {

// The cursor's own text; when it has none, what was being done and the code, so that the message
// never comes out empty. With engineErrors, a refusal the table raised as the engine's exception (a
// broken key, a constraint) is raised again as it came, with its code; the memory error (a copy an open
// result could not take before the change) always is.
[[noreturn]] void RaiseCursorFailure(const TSQLMemCursor& cursor, const AnsiString& action, bool engineErrors = false) {
  if (cursor.Failure != nullptr) {
    try {
      std::rethrow_exception(cursor.Failure);
    } catch (const ESQLMemException& e) {
      if (engineErrors || e.NativeError() == SQLMemCode::MemoryManagerRefill.Value()) throw;
    } catch (...) {
      // Any other failure is reported by its text below.
    }
  }
  if (!cursor.ErrorText.empty()) DatabaseError(cursor.ErrorText);
  DatabaseError(action + "result code " + IntToStr(cursor.ResultCode));
}

// Runs one record operation of the cursor; an exception it raises is reported as a database error
// whose text is action followed by the exception's. With engineErrors, the engine's own exception (a
// broken key, a constraint) passes on as it came, with its code; the memory error always does. The
// text is made only on an error: posts and appended rows pass here once each.
template <class Operation>
void ReportingErrors(const char* action, Operation operation, bool engineErrors = false) {
  try {
    operation();
  } catch (const Exception& e) {
    const auto* engineError = dynamic_cast<const ESQLMemException*>(&e);
    if (engineError != nullptr && (engineErrors || engineError->NativeError() == SQLMemCode::MemoryManagerRefill.Value()))
      throw;
    DatabaseError(AnsiString(action) + e.Message());
  }
}

// Whether the database is there and has the handler.
template <class Handler>
bool HasHandler(const TSQLMemDatabase* database, Handler TSQLMemDatabase::*handler) {
  return database != nullptr && static_cast<bool>(database->*handler);
}

// Clears the value arrays a step filled, on every way out of it.
class TValueArraysGuard {
 public:
  TValueArraysGuard() = default;
  TValueArraysGuard(const TValueArraysGuard&) = delete;
  TValueArraysGuard& operator=(const TValueArraysGuard&) = delete;
  ~TValueArraysGuard() {
    for (TSQLMemArrayOfTSQLMemVariant* values : arrays_)
      for (auto& value : *values)
        if (value != nullptr) value->Clear();
  }
  void Add(TSQLMemArrayOfTSQLMemVariant& values) { arrays_.push_back(&values); }

 private:
  std::vector<TSQLMemArrayOfTSQLMemVariant*> arrays_;
};

// The values as handed to a record event: every slot holds a value, empty where nothing was read.
TSQLMemArrayOfTSQLMemVariant& Filled(TSQLMemArrayOfTSQLMemVariant& values) {
  for (auto& value : values)
    if (value == nullptr) value = std::make_unique<TSQLMemVariant>();
  return values;
}

}  // namespace

// ---- the record events ----

AnsiString TSQLMemDataSet::EventTableName() const {
  if (cursor_ != nullptr && !cursor_->TableName.empty()) return cursor_->TableName;
  return "Unknown table";
}

bool TSQLMemDataSet::HasBeforeInsertRecordEvent() const { return HasHandler(database_, &TSQLMemDatabase::BeforeInsertRecord); }
bool TSQLMemDataSet::HasAfterInsertRecordEvent() const { return HasHandler(database_, &TSQLMemDatabase::AfterInsertRecord); }
bool TSQLMemDataSet::HasBeforeUpdateRecordEvent() const { return HasHandler(database_, &TSQLMemDatabase::BeforeUpdateRecord); }
bool TSQLMemDataSet::HasAfterUpdateRecordEvent() const { return HasHandler(database_, &TSQLMemDatabase::AfterUpdateRecord); }
bool TSQLMemDataSet::HasBeforeDeleteRecordEvent() const { return HasHandler(database_, &TSQLMemDatabase::BeforeDeleteRecord); }
bool TSQLMemDataSet::HasAfterDeleteRecordEvent() const { return HasHandler(database_, &TSQLMemDatabase::AfterDeleteRecord); }
bool TSQLMemDataSet::HasBeforeExecuteSQLEvent() const { return HasHandler(database_, &TSQLMemDatabase::BeforeExecuteSQL); }
bool TSQLMemDataSet::HasAfterExecuteSQLEvent() const { return HasHandler(database_, &TSQLMemDatabase::AfterExecuteSQL); }

void TSQLMemDataSet::ReadFieldValues(TSQLMemArrayOfTSQLMemVariant& values) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetReadFieldNilPointer);
  const Integer count = std::min<Integer>(static_cast<Integer>(values.size()), cursor.ProjectedFieldDefs().GetCount());
  for (Integer i = 0; i < count; ++i) {
    if (values[static_cast<std::size_t>(i)] == nullptr) values[static_cast<std::size_t>(i)] = std::make_unique<TSQLMemVariant>();
    ReadCursorField(*values[static_cast<std::size_t>(i)], i);
  }
  fieldChanged_ = false;
}

void TSQLMemDataSet::ClearFieldValues(TSQLMemArrayOfTSQLMemVariant& values) noexcept {
  for (auto& value : values)
    if (value != nullptr) value->Clear();
}

// ---- insert, edit, cancel ----

void TSQLMemDataSet::InternalInsert() {
  if (ReadOnly()) return;
  // The engine keeps no state for a record being inserted: the framework's InitRecord has already
  // cleared the new buffer with the table's defaults, and the post writes it.
  CheckCursor(SQLMemCode::DataSetInternalInsertCheckCursor);
}

void TSQLMemDataSet::InternalEdit() {
  if (ReadOnly()) return;
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetInternalEditCheckCursor);
  Byte* active = ActiveBuffer();
  if (active == nullptr) SQLMemError(SQLMemCode::DataSetInternalEditNilPointer, SQLMemNilPointer);
  cursor.CurrentRecordBuffer = active;
  // The memory tables take no record locks; the call tells whether the table can be edited at all.
  ReportingErrors(SQLMemErrorEditingRecord, [&cursor] { cursor.CancelRecord(); });
  switch (cursor.ResultCode) {
    case SQLMemCursorResult::Ok:
      break;
    case SQLMemCursorResult::TemporaryNoEdit:
      DatabaseError(SQLMemCannotUpdateRecordTemporaryMode);
    default:
      RaiseCursorFailure(cursor, SQLMemErrorEditingRecord);
  }
  // The edit starts from the record as the table holds it now: a record read before another writer's
  // change is read again, and one that writer deleted is not edited at all.
  StartFromStoredRecord(cursor, SQLMemUpdateRecordDeletedByOther);
  const Integer size = GetRecordSize();
  TSQLMemBlockHolder copy(static_cast<Byte*>(MemoryManager().GetMem(size)));
  std::memcpy(copy.Get(), active, static_cast<std::size_t>(size));
  editCopy_.FreeChecked();
  editCopy_ = std::move(copy);
  if (HasUpdateHandler()) ReadFieldValues(oldValues_);
}

void TSQLMemDataSet::InternalCancel() { DiscardEdit(true); }

void TSQLMemDataSet::DiscardEdit(bool viewFollows) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetInternalCancelCheckCursor);
  const bool inserting = State() == dsInsert;
  if (State() == dsEdit && HasUpdateHandler()) ClearFieldValues(oldValues_);
  // The refresh that follows reads the view as the table is now, whoever wrote it.
  if (viewFollows) BringViewInStep(cursor);
  Byte* active = ActiveBuffer();
  if (active != nullptr) cursor.CurrentRecordBuffer = active;
  cursor.DiscardRecordChanges();
  // The record as it was read is where the refresh finds its place, should another writer have taken
  // it away meanwhile: not the key the edit typed.
  if (State() == dsEdit && active != nullptr && editCopy_)
    std::memcpy(active, editCopy_.Get(), static_cast<std::size_t>(GetRecordSize()));
  // A new record stood before the record the dataset stood on, whose position it carries: that record
  // as read (moved one place on by the insert) is where the refresh finds its place, should another
  // writer have taken it away meanwhile, not the values typed into the new one.
  if (inserting && active != nullptr) StandOnRecordBeforeInsert(active);
  editCopy_.FreeChecked();
  // A temporary table keeps nothing to discard: cancelling there is done when the buffer is dropped.
  if (cursor.ResultCode != SQLMemCursorResult::Ok && cursor.ResultCode != SQLMemCursorResult::TemporaryDiscard)
    RaiseCursorFailure(cursor, inserting ? SQLMemErrorInsertingRecord : SQLMemErrorUpdatingRecord);
}

void TSQLMemDataSet::StandOnRecordBeforeInsert(Byte* active) {
  if (GetBookmarkFlag(active) != bfInserted || ActiveRecord() + 1 > BufferCount()) return;
  const Byte* before = Buffers(ActiveRecord() + 1);
  const Integer offset = BookmarkOffset();
  if (GetBookmarkFlag(before) != bfCurrent ||
      std::memcmp(before + offset, active + offset, static_cast<std::size_t>(kSQLMemPositionSize)) != 0)
    return;
  std::memcpy(active, before, static_cast<std::size_t>(GetRecordSize()));
  SetBookmarkFlag(active, bfCurrent);
}

// ---- post ----

void TSQLMemDataSet::InternalPost() {
  if (!Active()) SQLMemError(SQLMemCode::DataSetInternalPostDatasetNotOpened, SQLMemDatasetNotOpened);
  const bool inserting = State() == dsInsert;
  const bool editing = State() == dsEdit;
  if (!inserting && !editing)
    SQLMemError(SQLMemCode::DataSetInternalPostDatasetNotInInsertOrEdit, SQLMemDatasetNotInInsertOrEdit);
  if (ReadOnly()) SQLMemError(SQLMemCode::DataSetDatasetReadOnly, SQLMemDatasetReadOnly);
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetFirstOrPostCheckCursor);

  TValueArraysGuard cleared;
  cursor.CurrentRecordBuffer = ActiveBuffer();
  // The edit copy is the old image for this post only; the cursor never keeps a pointer to it.
  struct TOldImage {
    TSQLMemCursor& cursor;
    ~TOldImage() { cursor.PreviousRecordBuffer = nullptr; }
  } oldImage{cursor};
  if (editing) cursor.PreviousRecordBuffer = editCopy_.Get();
  const AnsiString tableName = EventTableName();
  if ((inserting && HasInsertHandler()) || (editing && HasUpdateHandler())) {
    cleared.Add(newValues_);
    ReadFieldValues(newValues_);
  }
  if (inserting && HasBeforeInsertRecordEvent() &&
      database_->DoBeforeInsertRecord(this, tableName, Filled(newValues_)))
    DatabaseError(SQLMemInsertBlockedByEvent);
  if (editing && HasBeforeUpdateRecordEvent() &&
      database_->DoBeforeUpdateRecord(this, tableName, Filled(oldValues_), Filled(newValues_)))
    DatabaseError(SQLMemUpdateBlockedByEvent);

  BringViewInStep(cursor);
  const Int64 shownBefore = ViewCount(cursor);
  const TSQLMemRecordID postedId = cursor.GetTrailerPosition(ActiveBuffer());
  const std::uint64_t stampBefore = cursor.TableRecordsStamp();
  ReportingErrors(inserting ? SQLMemErrorInsertingRecord : SQLMemErrorUpdatingRecord,
                  [&cursor, inserting] { cursor.PostRecord(inserting); }, raisesEngineErrors_);
  cursor.PreviousRecordBuffer = nullptr;
  if (cursor.ResultCode != SQLMemCursorResult::Ok)
    RaiseCursorFailure(cursor, inserting ? SQLMemErrorInsertingRecord : SQLMemErrorUpdatingRecord,
                       raisesEngineErrors_);
  if (editing) {
    // The edit is over: its copy and the old values go with it. After a failed post both stay, so
    // that the next attempt hands the handlers the record as it was.
    editCopy_.FreeChecked();
    cleared.Add(oldValues_);
  }
  // The cursor has written its position into the buffer, which therefore names a stored record.
  SetBookmarkFlag(ActiveBuffer(), bfCurrent);
  NoteWritten(cursor, inserting, shownBefore, postedId, stampBefore);

  if (inserting && HasAfterInsertRecordEvent()) {
    if (fieldChanged_) ReadFieldValues(newValues_);
    database_->DoAfterInsertRecord(this, tableName, Filled(newValues_));
  } else if (editing && HasAfterUpdateRecordEvent()) {
    if (fieldChanged_) ReadFieldValues(newValues_);
    database_->DoAfterUpdateRecord(this, tableName, Filled(oldValues_), Filled(newValues_));
  }
}

void TSQLMemDataSet::AppendRecordDirect(const TSQLMemVariant* const* values, Integer count, const Integer* fieldNos) {
  if (AppendStoredRecord(values, count, nullptr, fieldNos)) return;
  Append();
  for (Integer i = 0; i < count; ++i) SetFieldValue(*values[i], fieldNos != nullptr ? fieldNos[i] : i);
  Post();
}

bool TSQLMemDataSet::AppendsDirect() { return !HasInsertHandler() && State() == dsBrowse; }

bool TSQLMemDataSet::StoresAsIs(Integer fieldIndex, const TSQLMemFieldDef& source) const {
  if (cursor_ == nullptr || fieldIndex < 0 || fieldIndex >= cursor_->ProjectedFieldDefs().GetCount()) return false;
  const TSQLMemFieldDef& projected = cursor_->ProjectedFieldDefs().GetFieldDef(fieldIndex);
  const TSQLMemFieldDef& field = cursor_->FieldDefs->GetFieldDef(projected.TableFieldNo);
  return field.DataType == source.DataType && field.DataSize == source.DataSize && !IsBLOBDataType(field.DataType);
}

bool TSQLMemDataSet::AppendStoredRecord(const TSQLMemVariant* const* values, Integer count,
                                        const TSQLMemStoredField* stored, const Integer* fieldNos) {
  if (!AppendsDirect()) return false;
  if (ReadOnly()) SQLMemError(SQLMemCode::DataSetDatasetReadOnly, SQLMemDatasetReadOnly);
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetFirstOrPostCheckCursor);
  // The cursor's buffer is the dataset's between calls: it is given back on every way out.
  struct TRecord {
    TSQLMemCursor& cursor;
    Byte* const kept;
    Byte* buffer;
    ~TRecord() {
      cursor.CurrentRecordBuffer = kept;
      cursor.FreeRecordBuffer(buffer);
    }
  } record{cursor, cursor.CurrentRecordBuffer, cursor.AllocRecordBuffer()};
  std::memset(record.buffer, 0, static_cast<std::size_t>(cursor.RecordBufferSize));
  cursor.ClearRecordBuffer(record.buffer, true);
  cursor.CurrentRecordBuffer = record.buffer;
  for (Integer i = 0; i < count; ++i) {
    const Integer fieldIndex = fieldNos != nullptr ? fieldNos[i] : i;
    if (stored == nullptr || stored[i].record == nullptr) {
      WriteCursorField(cursor, *values[i], fieldIndex);
      continue;
    }
    // The caller made sure the field stores the source's bytes as they are (StoresAsIs).
    const TSQLMemStoredField& source = stored[i];
    const Integer tableFieldNo = cursor.ProjectedFieldDefs().GetFieldDef(fieldIndex).TableFieldNo;
    const bool isNull = IsRecordFieldNull(source.tableFieldNo, source.record);
    if (!isNull) {
      const TSQLMemFieldDef& field = cursor.FieldDefs->GetFieldDef(tableFieldNo);
      std::memcpy(record.buffer + field.RecordOffset, source.record + source.field->RecordOffset,
                  static_cast<std::size_t>(field.DataSize));
    }
    SetRecordFieldNull(tableFieldNo, isNull, record.buffer);
  }
  // The cursor places the new record in its filtered view: a view another writer left behind may hold
  // a record that is gone, whose slot the new record can take, and would then hold that slot twice.
  BringViewInStep(cursor);
  const std::uint64_t stampBefore = cursor.TableRecordsStamp();
  ReportingErrors(SQLMemErrorInsertingRecord, [&cursor] { cursor.PostRecord(true); }, raisesEngineErrors_);
  if (cursor.ResultCode != SQLMemCursorResult::Ok)
    RaiseCursorFailure(cursor, SQLMemErrorInsertingRecord, raisesEngineErrors_);
  KeepViewInStep(cursor, stampBefore);
  return true;
}

void TSQLMemDataSet::InternalAddRecord(Byte* buffer, bool /*append*/) {
  if (!Active()) SQLMemError(SQLMemCode::DataSetInternalAddRecordDatasetNotOpened, SQLMemDatasetNotOpened);
  if (State() != dsInsert)
    SQLMemError(SQLMemCode::DataSetInternalAddRecordDatasetNotInInsertOrEdit, SQLMemDatasetNotInInsertOrEdit);
  if (ReadOnly()) SQLMemError(SQLMemCode::DataSetInternalAddRecordDatasetReadOnly, SQLMemDatasetReadOnly);
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetInternalAddRecordNilPointer);
  if (buffer == nullptr) SQLMemError(SQLMemCode::DataSetInternalAddRecordNilPointer, SQLMemNilPointer);

  TValueArraysGuard cleared;
  cursor.CurrentRecordBuffer = buffer;
  const AnsiString tableName = EventTableName();
  if (HasInsertHandler()) {
    cleared.Add(newValues_);
    ReadFieldValues(newValues_);
  }
  if (HasBeforeInsertRecordEvent() && database_->DoBeforeInsertRecord(this, tableName, Filled(newValues_)))
    DatabaseError(SQLMemInsertBlockedByEvent);
  BringViewInStep(cursor);
  const Int64 shownBefore = ViewCount(cursor);
  const std::uint64_t stampBefore = cursor.TableRecordsStamp();
  cursor.PostRecord(true);
  switch (cursor.ResultCode) {
    case SQLMemCursorResult::Ok:
      break;
    case SQLMemCursorResult::InsertRefused:
      DatabaseErrorFmt(SQLMemErrorAddingRecord,
                       {cursor.TableName, BoolToStr(cursor.InMemory != 0, true), BoolToStr(cursor.Temporary != 0, true)});
    default:
      RaiseCursorFailure(cursor, SQLMemErrorInsertingRecord);
  }
  SetBookmarkFlag(buffer, bfCurrent);
  NoteWritten(cursor, true, shownBefore, TSQLMemRecordID{}, stampBefore);
  if (HasAfterInsertRecordEvent()) {
    if (fieldChanged_) ReadFieldValues(newValues_);
    database_->DoAfterInsertRecord(this, tableName, Filled(newValues_));
  }
}

// ---- delete ----

void TSQLMemDataSet::InternalDelete() {
  if (!Active()) SQLMemError(SQLMemCode::DataSetInternalDeleteDatasetNotOpened, SQLMemDatasetNotOpened);
  if (ReadOnly()) SQLMemError(SQLMemCode::DataSetInternalDeleteDatasetReadOnly, SQLMemDatasetReadOnly);
  CheckCursor(SQLMemCode::DataSetInternalDeleteCheckCursor);
  if (ActiveBuffer() == nullptr || IsEmpty())
    SQLMemError(SQLMemCode::DataSetInternalDeleteNilPointer, SQLMemNilPointer);
  // The old values and the position come from the record as stored, not as edited.
  if (State() == dsEdit || State() == dsInsert) Cancel();
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetInternalDeleteCheckCursor);
  Byte* active = ActiveBuffer();
  if (active == nullptr || IsEmpty()) SQLMemError(SQLMemCode::DataSetInternalDeleteNilPointer, SQLMemNilPointer);

  TValueArraysGuard cleared;
  cursor.CurrentRecordBuffer = active;
  StartFromStoredRecord(cursor, SQLMemDeleteRecordDeletedByOther);
  const AnsiString tableName = EventTableName();
  if (HasDeleteHandler()) {
    cleared.Add(oldValues_);
    ReadFieldValues(oldValues_);
  }
  if (HasBeforeDeleteRecordEvent() && database_->DoBeforeDeleteRecord(this, tableName, Filled(oldValues_)))
    DatabaseError(SQLMemDeleteBlockedByEvent);
  BringViewInStep(cursor);
  const std::uint64_t stampBefore = cursor.TableRecordsStamp();
  ReportingErrors(SQLMemErrorDeletingRecord, [&cursor] { cursor.DeleteRecord(); });
  switch (cursor.ResultCode) {
    case SQLMemCursorResult::Ok:
      break;
    case SQLMemCursorResult::TemporaryDelete:
      DatabaseError(SQLMemCannotDeleteRecordTemporaryMode);
    case SQLMemCursorResult::DeleteFailed:
      DatabaseError(AnsiString(SQLMemErrorDeletingRecord) + cursor.ErrorText);
    case SQLMemCursorResult::ModifiedByOther:
      DatabaseError(SQLMemDeleteRecordModifiedByOther);
    case SQLMemCursorResult::DeletedByOther:
      RefuseAsGone(SQLMemDeleteRecordDeletedByOther);
    default:
      RaiseCursorFailure(cursor, SQLMemErrorDeletingRecord);
  }
  // The cursor's own delete drops the record from its view, which stays in step.
  KeepViewInStep(cursor, stampBefore);
  repositioned_ = true;
  if (HasAfterDeleteRecordEvent()) database_->DoAfterDeleteRecord(this, tableName, Filled(oldValues_));
}

// ---- a record another writer changed or deleted ----

void TSQLMemDataSet::StartFromStoredRecord(TSQLMemCursor& cursor, const char* goneText) {
  // A window read under the table's present state holds the records as stored.
  if (WindowInStep()) return;
  if (!cursor.ReadRecordAsStored()) RefuseAsGone(goneText);
}

void TSQLMemDataSet::RefuseAsGone(const char* text) {
  // The dataset stands where a fresh one would: on the record shown after the gone one's place.
  if (State() == dsBrowse) FollowRecords(0);
  DatabaseError(text);
}

// ---- the filtered view around the dataset's own writes ----

Int64 TSQLMemDataSet::ViewCount(const TSQLMemCursor& cursor) {
  return cursor.View.Built() != nullptr ? cursor.View.Built()->GetCount() : -1;
}

void TSQLMemDataSet::BringViewInStep(TSQLMemCursor& cursor) {
  if (!cursor.NeedsRecordFiltering()) return;
  // The view follows this cursor's writes only: another writer's records stamp means it may hold
  // records that are gone (a read of one fails) and miss records that came.
  const std::uint64_t stamp = cursor.TableRecordsStamp();
  if (stamp != 0 && stamp == viewStamp_ && ViewCount(cursor) >= 0) return;
  cursor.ResetFilterBitmap();
  cursor.GetRecordCount();  // builds the view, the cursor staying where it stands
  viewStamp_ = stamp;
}

void TSQLMemDataSet::KeepViewInStep(TSQLMemCursor& cursor, std::uint64_t stampBefore) {
  // The cursor's own write keeps its view in step: a view in step before is in step after.
  if (stampBefore != 0 && stampBefore == viewStamp_) viewStamp_ = cursor.TableRecordsStamp();
}

void TSQLMemDataSet::NoteWritten(TSQLMemCursor& cursor, bool inserting, Int64 shownBefore,
                                 const TSQLMemRecordID& postedId, std::uint64_t stampBefore) {
  KeepViewInStep(cursor, stampBefore);
  const Int64 shown = ViewCount(cursor);
  postedShown_ = shown < 0 || (inserting ? shown > shownBefore : cursor.View.Bitmap->CheckRecord(postedId));
  // The refresh reads the written record from the cursor's buffer, where the dataset shows it.
  recordWritten_ = postedShown_;
  if (postedShown_) return;
  // A record the view leaves out: the table has put the cursor on the record shown after an edited
  // record's place (else the one before), and after a new record's on the one before it, from which
  // the next one shown is taken. The record is stored whatever this move meets.
  repositioned_ = true;
  if (!inserting) return;
  try {
    // From a record the view does not hold the move finds nothing: the refresh then starts at the first.
    if (cursor.GetRecord(ndNext) == nrNotFound) cursor.SetBeginOfData();
  } catch (const Exception&) {
    cursor.SetBeginOfData();
  }
}
