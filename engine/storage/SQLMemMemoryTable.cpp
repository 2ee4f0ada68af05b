/*
 * Runs the in-memory table's operations and the database that makes such tables. Most table calls
 * take the table lock (cursor lists and the use count have their own locks), hand the work to the
 * base table and then apply or flush the page store's changes for the session, so index pages
 * follow each change. Records live in the memory record store, and a record's id is its slot
 * number with item number 0. Insert, update and delete order their steps so that a failure undoes
 * the earlier ones: the store before the keys for an insert, the keys before the store for an
 * update or a delete. FastClear walks the store in slot order to free BLOB blocks before emptying
 * it.
 */
#include "engine/storage/SQLMemMemoryTable.h"

#include <vector>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemCursorPosition.h"
#include "engine/storage/SQLMemSession.h"
#include "vcl/rtl/CheckedInt.h"

// ---------------------------------------------------------------------------------------------
// TSQLMemMemoryTableData

TSQLMemMemoryTableData::TSQLMemMemoryTableData(TSQLMemDatabaseData& database, const AnsiString& tableName,
                                               Integer allocBy)
    : TSQLMemTableData(database), pageManager_(std::make_unique<TSQLMemMemoryPageManager>()), allocBy_(allocBy) {
  inMemory_ = 1;
  temporary_ = 0;
  SetTableName(tableName);
}

TSQLMemMemoryTableData::~TSQLMemMemoryTableData() {
  try {
    // BLOB blocks are freed only when the table has BLOB fields and records; FastClear reads every
    // record to find them.
    if (recordManager_ != nullptr && HasBLOBFields() && recordManager_->GetRecordCount() > 0) FastClear();
  } catch (...) {  // a destructor never raises; what could not be freed stays allocated
  }
  // Every index gives its pages back, so that the store can tell whether any page is left in use: such
  // a page belongs to no index.
  bool indexPagesDropped = false;
  // indexPagesDropped turns true only when both the drop and the apply succeed, so Close below
  // runs only after every index gave its pages back.
  try {
    DropAllIndexStorage(kNoSessionId);
    pageManager_->ApplyChanges(kNoSessionId);
    indexPagesDropped = true;
  } catch (...) {
  }
  // The managers go first: the open indexes hold the page store.
  FreeManagers();
  // A Close that raises is reported as a page leak and not rethrown, because a destructor never
  // raises.
  if (indexPagesDropped) {
    try {
      pageManager_->Close();
    } catch (...) {
      ReportPageLeak();
    }
  }
}

// CreateRecordManager is where recordManager_ gets a TSQLMemMemoryRecordManager, and this cast
// relies on that.
TSQLMemMemoryRecordManager* TSQLMemMemoryTableData::MemoryRecordManager() const {
  return static_cast<TSQLMemMemoryRecordManager*>(recordManager_.get());
}

void TSQLMemMemoryTableData::CreateRecordManager() {
  // The old store is released before the new one is built, so the two never hold memory at once;
  // this passes itself as the store's table, which answers its BLOB callbacks.
  RaiseRecordsStamp();
  recordManager_.reset();
  recordManager_ = std::make_unique<TSQLMemMemoryRecordManager>(this, allocBy_, RecordSize());
}

void TSQLMemMemoryTableData::CreateTable(TSQLMemCursor& cursor, const TSQLMemFieldDefs& fieldDefs,
                                         const TSQLMemConstraintDefs& constraintDefs,
                                         const TSQLMemIndexDefs& indexDefs) {
  if (fieldDefs.GetCount() == 0)
    SQLMemError(SQLMemCode::MemoryTableDataCreateTableCreateTableNoFieldsSpecified, SQLMemCreateTableNoFieldsSpecified);
  SetTableName(cursor.TableName);
  // Every validation runs before any manager is made, so a rejected definition leaves none of this
  // call's managers built.
  ValidateFieldDefs(fieldDefs);
  ValidateIndexDefs(indexDefs, fieldDefs);
  ValidateConstraintDefs(constraintDefs);
  // Sequences come before the autoincrement sequences that use them, and foreign keys are resolved
  // only once the constraint manager exists.
  CreateSequenceManager();
  CreateFieldManager(fieldDefs);
  CreateIndexManager(indexDefs);
  CreateConstraintManager(constraintDefs);
  CreateAutoincSequences();
  if (constraintManager_->ConstraintDefs.HasForeignKeys) ResolveForeignKeys(cursor);
  CreateRecordManager();
  SetCursorBufferSizes(cursor);
}

bool TSQLMemMemoryTableData::DeleteTable(TSQLMemBaseSession* session, bool dropForeignKeys, bool force) {
  // The base result tells the caller whether to free the table; index pages are discarded only
  // when there are indexes, with a nil session counting as kNoSessionId.
  const bool toFree = TSQLMemTableData::DeleteTable(session, dropForeignKeys, force);
  if (HasIndexes()) {
    const Integer sessionId = session != nullptr ? session->SessionId : kNoSessionId;
    TTableLockHold hold(*this);
    DropAllIndexStorage(sessionId);
    pageManager_->ApplyChanges(sessionId);
  }
  return toFree;
}

void TSQLMemMemoryTableData::EmptyTable(TSQLMemCursor* cursor, bool force) {
  // The referenced-table check runs before the lock is taken, so a refused empty changes nothing.
  if (!force && constraintManager_ != nullptr && constraintManager_->ConstraintDefs.HasDeleteActions())
    SQLMemError(SQLMemCode::MemoryTableDataEmptyTableCannotEmptyReferencedTable, SQLMemCannotEmptyReferencedTable,
                {tableName_});
  TTableLockHold hold(*this);
  TSQLMemTableData::EmptyTable(cursor, force);
  FastClear();
  pageManager_->ApplyChanges(SessionIdOf(cursor));
}

void TSQLMemMemoryTableData::FastClear() {
  if (recordManager_ == nullptr) return;
  if (HasBLOBFields() && recordManager_->GetRecordCount() > 0) {
    // With records A, B and C in slots 0, 2 and 5, the walk starting before the first record
    // (First = 1, ndNext) copies each into buffer in turn and stops when the fourth call finds
    // nothing.
    std::vector<Byte> buffer(static_cast<std::size_t>(RecordSize()));
    TSQLMemNavigationRequest request;
    request.Direction = ndNext;
    request.First = 1;
    request.RecordBuffer = buffer.data();
    for (recordManager_->NavigateRecord(request); request.Result == nrFound; recordManager_->NavigateRecord(request))
      FreeRecordBLOBs(buffer.data());
  }
  // The stamp rises before the store is emptied; EmptyRecords numbers slots from 0 again.
  RaiseRecordsStamp();
  recordManager_->EmptyRecords(kNoSessionId);
  pageManager_->ApplyChanges(kNoSessionId);
}

void TSQLMemMemoryTableData::RenameTable(const AnsiString& newName) {
  // The database-wide name check comes before the base rename.
  if (database_.TableExists(newName))
    SQLMemError(SQLMemCode::MemoryTableDataRenameTableCannotRenameTableNameExists, SQLMemCannotRenameTableNameExists,
                {tableName_, newName});
  TSQLMemTableData::RenameTable(newName);
}

// ---- locked calls ----

void TSQLMemMemoryTableData::AttachCursor(TSQLMemCursor& cursor) {
  SetTableName(cursor.TableName);
  // The cursor list lock guards the attach; the table lock is not taken.
  TSQLMemLockHold hold(cursorListLock_, true);
  TSQLMemTableData::AttachCursor(cursor);
}

void TSQLMemMemoryTableData::DetachCursor(TSQLMemCursor& cursor) {
  TSQLMemLockHold hold(cursorListLock_, true);
  TSQLMemTableData::DetachCursor(cursor);
}

void TSQLMemMemoryTableData::AddIndex(TSQLMemIndexDef& indexDef, TSQLMemCursor& cursor) {
  TTableLockHold hold(*this);
  try {
    // The cursor list lock ends with the try block, so ApplyChanges runs under the table lock
    // alone on both paths.
    TSQLMemLockHold cursors(cursorListLock_, true);
    TSQLMemTableData::AddIndex(indexDef, cursor);
  } catch (...) {
    // A refused index gave its pages back within the session's changes, which are applied as well.
    pageManager_->ApplyChanges(SessionIdOf(&cursor));
    throw;
  }
  pageManager_->ApplyChanges(SessionIdOf(&cursor));
}

void TSQLMemMemoryTableData::DeleteIndex(Integer indexId, TSQLMemCursor* cursor) {
  TTableLockHold hold(*this);
  TSQLMemLockHold cursors(cursorListLock_, true);
  TSQLMemTableData::DeleteIndex(indexId, cursor);
}

void TSQLMemMemoryTableData::DropConstraint(TSQLMemCursor& cursor, const AnsiString& name, bool keepCounterpart,
                                            bool force) {
  {
    // The inner block releases the table lock before the page changes are applied.
    TTableLockHold hold(*this);
    TSQLMemTableData::DropConstraint(cursor, name, keepCounterpart, force);
  }
  pageManager_->ApplyChanges(SessionIdOf(&cursor));
}

void TSQLMemMemoryTableData::DropIndexStorage(Integer sessionId, Integer indexId) {
  TTableLockHold hold(*this);
  TSQLMemTableData::DropIndexStorage(sessionId, indexId);
}

void TSQLMemMemoryTableData::DeleteAllIndexes(TSQLMemCursor* cursor) {
  TTableLockHold hold(*this);
  TSQLMemTableData::DeleteAllIndexes(cursor);
}

void TSQLMemMemoryTableData::DropAllIndexStorage(Integer sessionId) {
  TTableLockHold hold(*this);
  TSQLMemTableData::DropAllIndexStorage(sessionId);
}

Byte TSQLMemMemoryTableData::MoveCursor(TSQLMemCursor& cursor, Byte direction) {
  // Navigation and the reads below take the table lock because an insert may move the store's
  // block.
  TTableLockHold hold(*this);
  return TSQLMemTableData::MoveCursor(cursor, direction);
}

bool TSQLMemMemoryTableData::RecordExists(TSQLMemCursor& cursor) {
  TTableLockHold hold(*this);
  return TSQLMemTableData::RecordExists(cursor);
}

void TSQLMemMemoryTableData::CheckConstraints(TSQLMemCursor& cursor, Integer sessionId, bool skipForeignKeys,
                                              const TSQLMemRecordID& recordId, bool insert,
                                              const Byte* oldRecordBuffer, const Byte* newRecordBuffer) {
  TTableLockHold hold(*this);
  TSQLMemTableData::CheckConstraints(cursor, sessionId, skipForeignKeys, recordId, insert, oldRecordBuffer,
                                     newRecordBuffer);
}

void TSQLMemMemoryTableData::InitNewRecord(TSQLMemCursor& cursor, Byte* recordBuffer, bool withAutoinc) {
  TTableLockHold hold(*this);
  TSQLMemTableData::InitNewRecord(cursor, recordBuffer, withAutoinc);
}

void TSQLMemMemoryTableData::IncUseCount() {
  // The use count has its own lock, apart from the table lock.
  TSQLMemLockHold hold(useCountLock_, true);
  TSQLMemTableData::IncUseCount();
}

void TSQLMemMemoryTableData::DecUseCount() {
  TSQLMemLockHold hold(useCountLock_, true);
  TSQLMemTableData::DecUseCount();
}

// ---- record ids ----

TSQLMemRecordID TSQLMemMemoryTableData::NumberToRecordId(Int64 number) const {
  // CheckedCast raises for a number outside the Integer range; slot 5 gives {5, 0}.
  return TSQLMemRecordID{CheckedCast<Integer>(number), 0};
}

int TSQLMemMemoryTableData::CompareSlots(const TSQLMemRecordID& a, const TSQLMemRecordID& b) noexcept {
  // Comparing instead of subtracting keeps slot numbers at both ends of the range from
  // overflowing.
  return a.RecordNo < b.RecordNo ? -1 : a.RecordNo > b.RecordNo ? 1 : 0;
}

// ---- records ----

void TSQLMemMemoryTableData::ReserveRecords(Int64 count) noexcept {
  // Being noexcept, any failure is swallowed.
  try {
    TTableLockHold hold(*this);
    TSQLMemTableData::ReserveRecords(count);
  } catch (...) {
    // A hint: the inserts grow the store as they go.
  }
}

bool TSQLMemMemoryTableData::InsertRecord(TSQLMemCursor& cursor) {
  TTableLockHold hold(*this);
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableDataInsertRecordNilRecordManager, SQLMemNilPointer);
  Byte* buffer = cursor.CurrentRecordBuffer;
  if (buffer == nullptr) SQLMemError(SQLMemCode::MemoryTableDataInsertRecordNilRecordBuffer, SQLMemNilPointer);
  const Integer sessionId = SessionIdOf(&cursor);
  if (hasBLOBFields_) RecordBLOBs().DropForeignBLOBs(buffer);
  // The stored copy must carry the stored record's marks; until the record is stored with all its
  // keys, the blocks remain the edit's, so that a cancel or a second post still finds them.
  MarkBLOBs(buffer, false);
  TSQLMemRecordID recordId;
  // The stamp rises before the append, also when the append then fails.
  RaiseRecordsStamp();
  // False means the store could not grow: nothing was stored, and the blocks go back to the edit.
  if (!recordManager_->AppendRecord(buffer, recordId, sessionId)) {
    MarkBLOBs(buffer, true);
    return false;
  }
  if (indexManager_ != nullptr) {
    try {
      indexManager_->InsertRecordKeys({sessionId, buffer, nullptr, recordId});
    } catch (...) {
      // A refused key takes the record out again; its slot stays free and its number is not given
      // again, so a failed insert uses up a slot number.
      recordManager_->DeleteRecord(recordId, sessionId);
      MarkBLOBs(buffer, true);
      FlushPages(sessionId);
      throw;
    }
  }
  // Sequences are kept past the record's values only once every key is in.
  KeepSequencesPast(buffer);
  // The cursor is placed before the bitmap is kept, which looks the record up through the indexes.
  PlaceCursor(cursor, recordId);
  FlushPages(sessionId);
  // The bitmap's place for the record is found through the indexes, so they hold it first.
  KeepFilterBitmapAfterInsert(cursor, recordId);
  return true;
}

bool TSQLMemMemoryTableData::UpdateRecord(TSQLMemCursor& cursor) {
  TTableLockHold hold(*this);
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableDataUpdateRecordNilRecordManager, SQLMemNilPointer);
  Byte* buffer = cursor.CurrentRecordBuffer;
  if (buffer == nullptr) SQLMemError(SQLMemCode::MemoryTableDataUpdateRecordNilRecordBuffer, SQLMemNilPointer);
  const Integer sessionId = SessionIdOf(&cursor);
  const TSQLMemRecordID recordId = CursorRecordId(cursor);
  // The stored record is the old key of every index and of the referential actions; a record that is
  // gone has none, and its slot must not be written (the store answers false for it as well).
  std::vector<Byte> old(static_cast<std::size_t>(RecordSize()));
  // A gone record returns false before the stamp is raised or anything is written.
  if (!ReadStoredRecord(sessionId, recordId, old.data())) return false;
  RaiseRecordsStamp();
  // BLOB values the edit did not write are the stored record's, whatever the buffer still says.
  if (hasBLOBFields_) RecordBLOBs().KeepStoredBLOBs(old.data(), buffer);
  // Referential actions see the old record and the new buffer before any key changes.
  if (constraintManager_ != nullptr && constraintManager_->ConstraintDefs.HasUpdateActions())
    RunReferentialActions(cursor, false, recordId, old.data(), buffer);
  // Every index step is taken back when one fails, and the record is written only after all of them,
  // so a failed update leaves the record as it was.
  if (indexManager_ != nullptr) {
    try {
      indexManager_->UpdateRecordKeys({sessionId, buffer, old.data(), recordId});
    } catch (...) {
      // The index manager has taken its steps back; the pages it touched are flushed before the
      // error goes on.
      FlushPages(sessionId);
      throw;
    }
  }
  if (!recordManager_->UpdateRecord(buffer, recordId, sessionId)) {
    // The store refused the write, so the keys go back by swapping the new and old records.
    if (indexManager_ != nullptr) indexManager_->UpdateRecordKeys({sessionId, old.data(), buffer, recordId});
    FlushPages(sessionId);
    return false;
  }
  // Only after the slot holds the record do the buffer's BLOB blocks carry stored marks.
  MarkBLOBs(buffer, false);
  KeepSequencesPast(buffer);
  FlushPages(sessionId);
  KeepFilterBitmapAfterUpdate(cursor, recordId);
  return true;
}

bool TSQLMemMemoryTableData::DeleteRecord(TSQLMemCursor& cursor) {
  TTableLockHold hold(*this);
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableDataDeleteRecordNilPointer, SQLMemNilPointer);
  const Integer sessionId = SessionIdOf(&cursor);
  const TSQLMemRecordID recordId = CursorRecordId(cursor);
  std::vector<Byte> record(static_cast<std::size_t>(RecordSize()));
  if (!ReadStoredRecord(sessionId, recordId, record.data())) return false;
  RaiseRecordsStamp();
  // The actions never select the record itself again, so it is as it was read.
  if (constraintManager_ != nullptr && constraintManager_->ConstraintDefs.HasDeleteActions())
    RunReferentialActions(cursor, true, recordId, record.data(), nullptr);
  // Where the cursor goes afterwards: the next record, else the prior one, found from the record
  // while it still exists (in the cursor's index order), with a scratch buffer in the cursor's place.
  TSQLMemRecordID next;
  bool hasNext = false;
  {
    std::vector<Byte> scratch(record.size());
    TCursorPositionKeeper keeper(cursor);
    // Next is tried first, then prior; Restore and PlaceCursor put the cursor back on the record
    // before each try, and the scratch buffer keeps the cursor's own buffer unwritten. With A, B,
    // C in the cursor's order, deleting C finds no next and lands on B; deleting the only record
    // finds neither.
    for (Byte direction : {ndNext, ndPrior}) {
      keeper.Restore();
      PlaceCursor(cursor, recordId);
      cursor.CurrentRecordBuffer = scratch.data();
      if (TSQLMemTableData::MoveCursor(cursor, direction) == nrFound) {
        next = CursorRecordId(cursor);
        hasNext = true;
        break;
      }
    }
  }
  // The keys go first, all or none; the record and its BLOB values only once they are gone, so a
  // failed step leaves the record whole.
  if (indexManager_ != nullptr) {
    try {
      indexManager_->DeleteRecordKeys(sessionId, recordId, record.data());
    } catch (...) {
      FlushPages(sessionId);
      throw;
    }
  }
  if (!recordManager_->DeleteRecord(recordId, sessionId)) {
    // The store refused, so the keys are put back from the record as read.
    if (indexManager_ != nullptr) indexManager_->InsertRecordKeys({sessionId, record.data(), nullptr, recordId});
    FlushPages(sessionId);
    return false;
  }
  // BLOB blocks are freed only once the slot is gone, so a failed step never leaves a record
  // pointing at freed blocks.
  FreeRecordBLOBs(record.data());
  // The view's bitmap loses the record only when it holds it.
  if (TSQLMemRecordBitmap* view = cursor.View.Built(); view != nullptr && view->CheckRecord(recordId))
    view->RemoveRecord(recordId);
  if (hasNext)
    PlaceCursor(cursor, next);
  else
    cursor.SetBeginOfData();
  FlushPages(sessionId);
  return true;
}

void TSQLMemMemoryTableData::DeleteRecords(TSQLMemCursor& cursor) {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableDataDeleteRecordsNilPointer, SQLMemNilPointer);
  TTableLockHold hold(*this);
  const Int64 seen = RecordsSeenBy(cursor);
  const Int64 count = recordManager_->GetRecordCount();
  if (seen > 0) {
    // A cursor seeing 12 records in a store of 10 raises; seeing 10 of 10 with no delete actions
    // takes the fast clear, while 3 of 10 deletes them one by one through the base.
    if (count < seen)
      SQLMemError(SQLMemCode::MemoryTableDataDeleteRecordsInvalidRecordCount, SQLMemInvalidRecordCount, {seen, count});
    const bool deleteActions =
        constraintManager_ != nullptr && constraintManager_->ConstraintDefs.HasDeleteActions();
    if (seen == count && !deleteActions) {
      recordCountSnapshot_ = count;
      FastClear();
      const Integer sessionId = SessionIdOf(&cursor);
      // FastClear applies its page changes with kNoSessionId, so the index storage is dropped and
      // applied again for the cursor's session.
      DropAllIndexStorage(sessionId);
      pageManager_->ApplyChanges(sessionId);
    } else {
      TSQLMemTableData::DeleteRecords(cursor);
      FlushPages(SessionIdOf(&cursor));
    }
  }
  // The cursor ends before the first record on every path, also when it saw none.
  cursor.SetBeginOfData();
}

void TSQLMemMemoryTableData::UpdateRecords(TSQLMemCursor& cursor, const std::vector<AnsiString>& fieldNames,
                                           const std::vector<const TSQLMemVariant*>& values, bool skipForeignKeys,
                                           const TSQLMemRecordValuesHook& perRecord) {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableDataUpdateRecordsNilPointer, SQLMemNilPointer);
  TTableLockHold hold(*this);
  try {
    // Pages are flushed whether the base update finishes or raises.
    TSQLMemTableData::UpdateRecords(cursor, fieldNames, values, skipForeignKeys, perRecord);
  } catch (...) {
    // The records changed before the failing one stay changed, their index pages with them.
    FlushPages(SessionIdOf(&cursor));
    throw;
  }
  FlushPages(SessionIdOf(&cursor));
}

void TSQLMemMemoryTableData::FreeReplacedBLOBs(Byte* storedRecord, const Byte* newRecord) {
  // Tables without BLOB fields have no blocks to free.
  if (hasBLOBFields_) RecordBLOBs().FreeReplacedBLOBs(storedRecord, newRecord);
}

// ---- numbers and counts in slot order ----

void TSQLMemMemoryTableData::SetRecNoNatural(TSQLMemCursor& cursor, Int64 recordNo) {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableDataSetRecNoNaturalNilPointer, SQLMemNilPointer);
  // Only numbers of records place the cursor: the slot after the last record holds none.
  if (recordNo < 1 || recordNo > recordManager_->GetRecordCount()) return;
  // With records in slots 0, 2 and 5, number 2 becomes n = 1 and slot 2, placing the cursor on {2,
  // 0}.
  const Int64 slot = MemoryRecordManager()->RecordNoToSlot(recordNo - 1);
  if (slot == -1) return;
  PlaceCursor(cursor, NumberToRecordId(slot));
}

Int64 TSQLMemMemoryTableData::GetRecNoNatural(TSQLMemCursor& cursor) {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableDataGetRecNoNaturalNilPointer, SQLMemNilPointer);
  // The cursor's PageNo is taken as its slot: with records in slots 0, 2 and 5, slot 5 answers 3.
  return MemoryRecordManager()->SlotToRecordNo(cursor.PageNo);
}

Int64 TSQLMemMemoryTableData::GetRecordCount() {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableNilRecordManager, SQLMemNilPointer);
  return recordManager_->GetRecordCount();
}

const TSQLMemFieldDef& TSQLMemMemoryTableData::AutoincField(Integer fieldNo, TSQLMemErrorCode code) const {
  const TSQLMemFieldDefs& fields = TableFieldDefs();
  // Each caller passes the error code to raise for a field number below 0 or at or past the field
  // count.
  if (fieldNo < 0 || fieldNo >= fields.GetCount()) SQLMemError(code, SQLMemFieldNoNotFound, {fieldNo});
  return fields.GetFieldDef(fieldNo);
}

Int64 TSQLMemMemoryTableData::GetLastAutoincValue(Integer fieldNo, TSQLMemBaseSession* session) {
  TTableLockHold hold(*this);
  return sequenceManager_->GetCurrentValue(session,
                                           AutoincField(fieldNo, SQLMemCode::MemoryTableDataAutoincField).SequenceId);
}

void TSQLMemMemoryTableData::SetLastAutoincValue(Integer fieldNo, TSQLMemBaseSession* session, Int64 value) {
  TTableLockHold hold(*this);
  const Integer sequenceId = AutoincField(fieldNo, SQLMemCode::MemoryTableDataAutoincField).SequenceId;
  // The field is checked before the session, so an unknown field is reported even without a
  // session.
  if (session == nullptr) SQLMemError(SQLMemCode::MemoryTableNilFieldManagerOrArgument, SQLMemNilPointer);
  sequenceManager_->SetCurrentValue(*session, sequenceId, value);
}

Int64 TSQLMemMemoryTableData::GetFieldSequenceValue(Integer fieldNo, TSQLMemBaseSession* session) {
  TTableLockHold hold(*this);
  return sequenceManager_->GetNextValue(session,
                                        AutoincField(fieldNo, SQLMemCode::MemoryTableDataAutoincField).SequenceId);
}

void TSQLMemMemoryTableData::SetFieldSequenceValue(Integer fieldNo, Int64 value) {
  TTableLockHold hold(*this);
  // The sequence's CurrentValue is written directly, with no session involved.
  sequenceManager_
      ->GetSequenceDef(AutoincField(fieldNo, SQLMemCode::MemoryTableDataSetFieldSequenceValueAutoincField).SequenceId)
      .CurrentValue = value;
}

// ---------------------------------------------------------------------------------------------
// TSQLMemMemoryDatabaseData

TSQLMemMemoryDatabaseData::TSQLMemMemoryDatabaseData(const AnsiString& name) : TSQLMemDatabaseData(name, true, false) {}

void TSQLMemMemoryDatabaseData::AddSession(TSQLMemBaseSession* session) {
  // All tables are locked while the session is added and unlocked on both paths.
  LockTables(true);
  try {
    // The first session gets 0 (lastSessionId_ starts at -1), each later one the last id plus 1;
    // CheckedAdd raises at the Integer maximum.
    const Integer id = lastSessionId_ < 0 ? 0 : CheckedAdd(lastSessionId_, 1);
    TSQLMemDatabaseData::AddSession(session);
    session->SessionId = id;
    // lastSessionId_ moves only after the base add succeeds, so a failed add uses up no id.
    lastSessionId_ = id;
  } catch (...) {
    UnlockTables();
    throw;
  }
  UnlockTables();
}

TSQLMemDatabaseTable* TSQLMemMemoryDatabaseData::CreateTableData(TSQLMemCursor& cursor) {
  auto table = std::make_unique<TSQLMemMemoryTableData>(*this, cursor.TableName, cursor.AllocationStep);
  // The raw pointer is taken before the move, after which the database's list owns the table.
  TSQLMemMemoryTableData* made = table.get();
  AddTable(std::move(table));
  return made;
}
