// The table's schema side: building it from definitions, its guards, cursors and indexes, and the BLOB
// marks of its records. The record operations are in SQLMemTableRecords.cpp.
#include "engine/storage/SQLMemTableData.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <utility>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemBTreeKey.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemSequenceManager.h"
#include "engine/storage/SQLMemSession.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

namespace {


// The table's records in natural order, one at a time: what an index is built over.
class TTableRecordSource : public TSQLMemIndexRecordSource {
 public:
  // Borrows the record manager by reference, so it must not outlive it. The session id goes into
  // every request, so the walk sees the records as that session sees them.
  TTableRecordSource(TSQLMemBaseRecordManager& records, Integer sessionId) : records_(records), sessionId_(sessionId) {}
  // Each call builds a fresh ndNext request. The first call sets First so the walk starts at the
  // beginning; later calls step on from the id last returned. Any result other than nrFound ends
  // the walk with false.
  bool NextRecord(Byte* recordBuffer, TSQLMemRecordID& recordId) override {
    TSQLMemNavigationRequest request;
    request.SessionId = sessionId_;
    request.Direction = ndNext;
    request.First = first_ ? 1 : 0;
    request.RecordId = last_;
    request.RecordBuffer = recordBuffer;
    records_.NavigateRecord(request);
    if (request.Result != nrFound) return false;
    // first_ and last_ change only after a record is found. An empty table therefore keeps asking
    // from the start, and a finished walk asks again from the last record found.
    first_ = false;
    last_ = recordId = request.RecordId;
    return true;
  }

 private:
  TSQLMemBaseRecordManager& records_;
  Integer sessionId_;
  bool first_ = true;
  TSQLMemRecordID last_;
};

// Upper-cased names already met; answers whether name is new (and remembers it).
class TNameSet {
 public:
  // Names are compared upper-cased, so "Id" and "ID" collide: the second Add answers false. The
  // insert's second member tells whether the name was new.
  bool Add(const AnsiString& name) { return names_.insert(AnsiUpperCase(name)).second; }

 private:
  std::set<AnsiString> names_;
};

}  // namespace

// A new table takes a fresh stamp from the process-wide counter at once, which also bumps the
// records stamp. Its name stays empty until SetTableName.
TSQLMemTableData::TSQLMemTableData(TSQLMemDatabaseData& database) : database_(database) {
  RaiseStructureStamp();
  tableLock_.SetOwner(this, "TSQLMemTableData");
  cursorListLock_.SetOwner(this, "TSQLMemTableData");
  useCountLock_.SetOwner(this, "TSQLMemTableData");
}

// Order matters here. Exchanging the resting list empties it before any SentAway call, so a cursor
// that calls back into the table no longer finds itself resting. Watchers hear TableGone before
// the managers they might read are freed.
TSQLMemTableData::~TSQLMemTableData() {
  // A resting cursor finds the table gone at its next run, as a parked one does.
  for (TSQLMemCursor* cursor : std::exchange(restingCursors_, {})) cursor->SentAway();
  for (TSQLMemTableWriteWatcher* watcher : writeWatchers_) watcher->TableGone();
  FreeManagers();
}

// The count is stored under the lock, after the push, with release ordering. SendReadersAway and
// RaiseRecordsStamp read it with acquire and without the lock, so they see the watcher once it is
// listed.
void TSQLMemTableData::AddWriteWatcher(TSQLMemTableWriteWatcher& watcher) {
  TSQLMemLockHold hold(cursorListLock_, true);
  writeWatchers_.push_back(&watcher);
  writeWatcherCount_.store(static_cast<int>(writeWatchers_.size()), std::memory_order_release);
}

// Erase-remove drops every entry of this pointer; a watcher that is not listed leaves the list
// unchanged. The count is stored again, so a zero count lets the lock-free checks skip
// TellWriteWatchers.
void TSQLMemTableData::RemoveWriteWatcher(TSQLMemTableWriteWatcher& watcher) noexcept {
  try {
    TSQLMemLockHold hold(cursorListLock_, true);
    writeWatchers_.erase(std::remove(writeWatchers_.begin(), writeWatchers_.end(), &watcher), writeWatchers_.end());
    writeWatcherCount_.store(static_cast<int>(writeWatchers_.size()), std::memory_order_release);
  } catch (...) {
    // Taking the lock does not fail on the holder's own thread.
  }
}

// Takes one watcher at a time, from the back of the list, under the lock. The lock is released
// before the call, so the watcher may call back into the table (for example RemoveWriteWatcher)
// without holding it. The loop ends when the list is empty.
void TSQLMemTableData::TellWriteWatchers() {
  for (;;) {
    TSQLMemTableWriteWatcher* watcher = nullptr;
    {
      TSQLMemLockHold hold(cursorListLock_, true);
      if (writeWatchers_.empty()) return;
      watcher = writeWatchers_.back();
    }
    // One that raises still reads the table in place: it stays on the list, and the change does not run.
    watcher->BeforeRecordsChange();
    // Runs only when BeforeRecordsChange returned. If the watcher already took itself off the list
    // during its call, this removal does nothing.
    RemoveWriteWatcher(*watcher);
  }
}

// Checks every attached cursor against the resting list and against each watcher's reading cursor.
// Example: with three cursors, one resting and one read in place by a watcher, the third makes the
// answer true.
bool TSQLMemTableData::IsOpenBesideReadersInPlace() {
  TSQLMemLockHold hold(cursorListLock_, true);
  for (const TSQLMemCursor* cursor : cursors_) {
    const bool resting = std::find(restingCursors_.begin(), restingCursors_.end(), cursor) != restingCursors_.end();
    const bool readsInPlace =
        std::any_of(writeWatchers_.begin(), writeWatchers_.end(),
                    [cursor](const TSQLMemTableWriteWatcher* w) { return w->ReadingCursor() == cursor; });
    if (!resting && !readsInPlace) return true;
  }
  return false;
}

// The field manager was handed the sequence manager's pointer when it was made, so the sequence
// manager is freed last. The buffer cache goes first.
void TSQLMemTableData::FreeManagers() noexcept {
  bufferCache_.reset();
  indexManager_.reset();
  fieldManager_.reset();
  constraintManager_.reset();
  recordManager_.reset();
  sequenceManager_.reset();
}

// -2 (kNoSessionId) covers both a null cursor and a cursor without a session. It differs from -1,
// the id of a session that no database has registered yet.
Integer TSQLMemTableData::SessionIdOf(const TSQLMemCursor* cursor) {
  const TSQLMemBaseSession* session = cursor != nullptr ? cursor->StorageSession() : nullptr;
  return session != nullptr ? session->SessionId : kNoSessionId;
}

// ---------------------------------------------------------------------------------------------
// Building a table

void TSQLMemTableData::SetTableName(const AnsiString& name) {
  // Every cursor that attaches names the table again: only a new name is a change.
  if (name == tableName_) return;
  // The hash is computed again with every new name, so GetNameHash always matches GetTableName.
  tableName_ = name;
  nameHash_ = NameHash(name, true);
  RaiseStructureStamp();
}

// The counter is shared by all tables. fetch_add returns the value before the add, so the first
// stamp handed out is 1 and never the field's initial 0. Relaxed ordering is enough because only
// uniqueness is needed.
void TSQLMemTableData::RaiseStructureStamp() noexcept {
  static std::atomic<std::uint64_t> lastStamp{0};
  structureStamp_ = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
  // A structure change also invalidates anything read from the records under the old stamp.
  BumpRecordsStamp();
}

// Any ids the definitions already carried are overwritten by fresh ones from the database.
void TSQLMemTableData::AssignObjectIds(TSQLMemMetaObjectDefs& defs) {
  for (Integer i = 0; i < defs.GetCount(); ++i) defs.GetDef(i).ObjectId = database_.NextObjectId();
}

// The checks run over the incoming definitions, before anything of the table is replaced, and the
// first failure raises.
void TSQLMemTableData::ValidateFieldDefs(const TSQLMemFieldDefs& fieldDefs) const {
  if (fieldDefs.GetCount() == 0)
    SQLMemError(SQLMemCode::TableDataValidateFieldDefsCreateTableNoFields, SQLMemCreateTableNoFields, {tableName_});
  TNameSet names;
  for (Integer i = 0; i < fieldDefs.GetCount(); ++i) {
    const AnsiString& name = fieldDefs.GetFieldDef(i).Name;
    // The empty-name check comes before Add, so an unnamed field is never reported as a duplicate.
    if (name.empty())
      SQLMemError(SQLMemCode::TableDataValidateFieldDefsCreateTableUnnamedFields, SQLMemCreateTableUnnamedFields,
                  {tableName_});
    if (!names.Add(name))
      SQLMemError(SQLMemCode::TableDataValidateFieldDefsCreateTableDuplicateField, SQLMemCreateTableDuplicateField,
                  {tableName_, name});
  }
}

// Each index is checked in this order: its name, its column count, its column types, a duplicate
// name, then a second primary. Columns that name no field are not looked up further here.
void TSQLMemTableData::ValidateIndexDefs(const TSQLMemIndexDefs& indexDefs, const TSQLMemFieldDefs& fieldDefs) const {
  TNameSet names;
  Integer primaries = 0;
  for (Integer i = 0; i < indexDefs.GetCount(); ++i) {
    const TSQLMemIndexDef& index = indexDefs.GetItem(i);
    if (index.Name.empty())
      SQLMemError(SQLMemCode::TableDataValidateIndexDefsCreateTableUnnamedIndexes, SQLMemCreateTableUnnamedIndexes,
                  {tableName_});
    if (index.GetColumnCount() == 0)
      SQLMemError(SQLMemCode::TableDataValidateIndexDefsCreateTableNoIndexFields, SQLMemCreateTableNoIndexFields,
                  {tableName_, index.Name});
    for (Integer c = 0; c < index.GetColumnCount(); ++c)
      if (const TSQLMemFieldDef* field = fieldDefs.FindByName(index.GetColumn(c).Name))
        CheckIndexColumnField(index, *field);
    if (!names.Add(index.Name))
      SQLMemError(SQLMemCode::TableDataValidateIndexDefsCreateTableDuplicateIndex, SQLMemCreateTableDuplicateIndex,
                  {tableName_, index.Name});
    // Short-circuiting means only primary indexes increment the counter. The second primary
    // raises.
    if (index.Primary != 0 && ++primaries > 1)
      SQLMemError(SQLMemCode::TableDataValidateIndexDefsCreateTableMultiplePrimaryIndexes,
                  SQLMemCreateTableMultiplePrimaryIndexes, {tableName_});
  }
}

// Unnamed constraints may repeat: an empty name is never added to the set or compared.
void TSQLMemTableData::ValidateConstraintDefs(const TSQLMemConstraintDefs& constraintDefs) const {
  TNameSet names;
  for (Integer i = 0; i < constraintDefs.GetCount(); ++i) {
    const AnsiString& name = constraintDefs.GetConstraintDef(i).Name;
    if (!name.empty() && !names.Add(name))
      SQLMemError(SQLMemCode::TableDataValidateConstraintDefsCreateTableDuplicateConstraint,
                  SQLMemCreateTableDuplicateConstraint, {tableName_, name});
  }
}

void TSQLMemTableData::CreateSequenceManager() {
  sequenceManager_ = std::make_unique<TSQLMemBaseSequenceManager>(&database_);
}

// The block-size check runs before the old manager is touched, so a failure leaves the table's
// fields as they were.
void TSQLMemTableData::CreateFieldManager(const TSQLMemFieldDefs& fieldDefs) {
  for (Integer i = 0; i < fieldDefs.GetCount(); ++i) {
    const TSQLMemFieldDef& field = fieldDefs.GetFieldDef(i);
    if (IsBLOBDataType(field.DataType) && field.BLOBBlockSize == 0)
      SQLMemError(SQLMemCode::TableDataCreateFieldManagerBLOBBlockSizeNotPositive, SQLMemBLOBBlockSizeNotPositive,
                  {field.Name});
  }
  // The new manager is handed the sequence manager that exists at this point, so
  // CreateSequenceManager belongs before this call.
  auto manager = std::make_unique<TSQLMemBaseFieldManager>(this, sequenceManager_.get());
  manager->FieldDefs.Assign(fieldDefs);
  AssignObjectIds(manager->FieldDefs);
  manager->FieldDefs.UpdateLayout();
  hasBLOBFields_ = false;
  // Recomputed from the installed copy, so a rebuild without BLOB fields clears the flag.
  for (Integer i = 0; i < manager->FieldDefs.GetCount(); ++i)
    if (IsBLOBDataType(manager->FieldDefs.GetFieldDef(i).DataType)) hasBLOBFields_ = true;
  // This frees the previous field manager. recordBLOBs_ may still point at its FieldDefs until the
  // repointing below. RaiseStructureStamp cannot raise, so nothing runs in between.
  fieldManager_ = std::move(manager);
  RaiseStructureStamp();
  // The blocks of values already stored stay with the table when its definitions are replaced.
  if (recordBLOBs_ == nullptr)
    recordBLOBs_ = std::make_unique<TSQLMemRecordBLOBs>(&fieldManager_->FieldDefs);
  else
    recordBLOBs_->SetFieldDefs(&fieldManager_->FieldDefs);
}

void TSQLMemTableData::CreateIndexManager(const TSQLMemIndexDefs& indexDefs) {
  // The old manager is freed before the new one is built. If AssignDefs raises, the table is left
  // without an index manager, and TableIndexManager then raises.
  indexManager_.reset();
  auto manager = std::make_unique<TSQLMemBaseIndexManager>(*this);
  manager->AssignDefs(indexDefs);
  AssignObjectIds(manager->IndexDefs);
  indexManager_ = std::move(manager);
  RaiseStructureStamp();
}

void TSQLMemTableData::CreateConstraintManager(const TSQLMemConstraintDefs& constraintDefs) {
  // Every kind is checked before the manager is built. A kind past ckForeignKeyAction stops the
  // call before anything is replaced.
  for (Integer i = 0; i < constraintDefs.GetCount(); ++i)
    if (constraintDefs.GetConstraintDef(i).Kind > ckForeignKeyAction)
      SQLMemError(SQLMemCode::TableDataCreateConstraintManagerNotImplementedYet, SQLMemNotImplementedYet);
  auto manager = std::make_unique<TSQLMemBaseConstraintManager>(this);
  manager->ConstraintDefs.Assign(constraintDefs);
  for (Integer i = 0; i < manager->ConstraintDefs.GetCount(); ++i) {
    TSQLMemConstraintDef& constraint = manager->ConstraintDefs.GetConstraintDef(i);
    // Named constraints record the owning table's name, cut to 255 characters.
    if (auto* named = dynamic_cast<TSQLMemConstraintDefNamed*>(&constraint)) named->Name2 = tableName_.substr(0, 255);
  }
  AssignObjectIds(manager->ConstraintDefs);
  constraintManager_ = std::move(manager);
  // ResolveAll runs only once the manager is installed, because the manager reaches the table
  // through the this pointer it was given.
  constraintManager_->ResolveAll();
  RaiseStructureStamp();
}

namespace {

// The integer an auto-increment slot holds: its bytes in little-endian order, sign-extended for the
// signed data types.
Int64 AutoincSlotValue(const TSQLMemFieldDef& field, const Byte* slot) {
  // The byte count is clamped to 0..8. Example: an edtSmallInt slot holding bytes FE FF gives bits
  // 0xFFFE; its top bit is set, so sign extension yields -2. An unsigned type of the same size
  // yields 65534. A size of 0 yields 0.
  const std::size_t size = static_cast<std::size_t>(std::clamp<Integer>(field.DataSize, 0, sizeof(Int64)));
  UInt64 bits = 0;
  for (std::size_t i = 0; i < size; ++i) bits |= static_cast<UInt64>(slot[i]) << (8 * i);
  const bool isSigned = field.DataType == edtShortInt || field.DataType == edtSmallInt ||
                        field.DataType == edtInteger || field.DataType == edtLargeInt;
  // A full 8-byte slot needs no extension: the cast already gives its sign.
  if (isSigned && size > 0 && size < sizeof(Int64) && (bits >> (8 * size - 1)) != 0) bits |= ~UInt64{0} << (8 * size);
  return static_cast<Int64>(bits);
}

}  // namespace

// Nothing is done without both managers or without any auto-increment field. Null fields, and
// fields whose SequenceId names no sequence, are skipped.
void TSQLMemTableData::KeepSequencesPast(const Byte* recordBuffer) {
  if (fieldManager_ == nullptr || sequenceManager_ == nullptr || !fieldManager_->FieldDefs.HasAutoInc) return;
  const TSQLMemFieldDefs& fields = fieldManager_->FieldDefs;
  for (Integer fieldNo = 0; fieldNo < fields.GetCount(); ++fieldNo) {
    const TSQLMemFieldDef& field = fields.GetFieldDef(fieldNo);
    if (!IsAutoIncFieldType(field.FieldType) || IsRecordFieldNull(fieldNo, recordBuffer)) continue;
    auto* sequence = dynamic_cast<TSQLMemSequenceDef*>(sequenceManager_->SequenceDefs.FindByObjectID(field.SequenceId));
    if (sequence == nullptr) continue;
    const Int64 value = AutoincSlotValue(field, recordBuffer + field.RecordOffset);
    // The direction follows the increment's sign. Example: increment 1 and current value 10; a
    // stored 15 moves current to 15, while a stored 7 leaves it at 10. With increment -1 and
    // current -5, a stored -9 moves it to -9.
    if (sequence->Increment >= 0 ? value > sequence->CurrentValue : value < sequence->CurrentValue)
      sequence->CurrentValue = value;
  }
}

// Dereferences both managers, so CreateFieldManager and CreateSequenceManager must have run first.
// Each auto-increment field gets one new sequence, started at the field's InitialValue.
void TSQLMemTableData::CreateAutoincSequences() {
  TSQLMemFieldDefs& fields = fieldManager_->FieldDefs;
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    TSQLMemFieldDef& field = fields.GetFieldDef(i);
    if (!IsAutoIncFieldType(field.FieldType)) continue;
    const AnsiString name = sequenceManager_->MakeSequenceName(true, field.Name, tableName_);
    TSQLMemSequenceDef& sequence = sequenceManager_->SequenceDefs.AddSequenceDef();
    sequence.Name = name.substr(0, 255);
    sequence.ObjectId = database_.NextObjectId();
    sequence.DataType = field.DataType;
    sequence.Increment = field.Increment;
    sequence.CurrentValue = field.InitialValue;
    sequence.MinValue = field.MinValue;
    sequence.MaxValue = field.MaxValue;
    sequence.Cycle = field.Cycle;
    // This link is the object id that KeepSequencesPast later resolves through FindByObjectID.
    field.SequenceId = sequence.ObjectId;
  }
}

// A table without a constraint manager has no foreign keys in either direction.
bool TSQLMemTableData::HasForeignKeys() const {
  if (constraintManager_ == nullptr) return false;
  const TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
  return constraints.HasForeignKeys || constraints.HasForeignKeyActions;
}

void TSQLMemTableData::SetCursorBufferSizes(TSQLMemCursor& cursor) {
  // RecordSize raises when there are no fields, so GetFieldDef(0) below always has a field to
  // read.
  const Integer dataSize = RecordSize();
  cursor.RecordDataSize = dataSize;
  cursor.TrailerOffset = dataSize;
  cursor.FirstFieldOffset = fieldManager_->FieldDefs.GetFieldDef(0).RecordOffset;
  // The key buffer adds 6 bytes past the data, and the record buffer adds 7 past the trailer
  // offset. Example: a 100-byte record gives 106 and 107. CheckedAdd raises instead of wrapping.
  cursor.KeyBufferSize = CheckedAdd<Integer>(dataSize, 6);
  cursor.RecordBufferSize = CheckedAdd<Integer>(dataSize, 7);
}

Integer TSQLMemTableData::RecordSize() const {
  if (fieldManager_ == nullptr || fieldManager_->FieldDefs.GetCount() == 0)
    SQLMemError(SQLMemCode::SchemaCreateTableNoFieldsSpecified, SQLMemCreateTableNoFieldsSpecified);
  return fieldManager_->FieldDefs.RecordSize();
}

// ---------------------------------------------------------------------------------------------
// Managers as the index and the other managers see them

const TSQLMemFieldDefs& TSQLMemTableData::TableFieldDefs() const {
  // Unlike KeyFieldDefs, this raises without a field manager rather than answering nullptr.
  if (fieldManager_ == nullptr) SQLMemError(SQLMemCode::MemoryTableNilFieldManagerOrArgument, SQLMemNilPointer);
  return fieldManager_->FieldDefs;
}

const TSQLMemFieldDefs* TSQLMemTableData::KeyFieldDefs() const {
  return fieldManager_ != nullptr ? &fieldManager_->FieldDefs : nullptr;
}

TSQLMemBaseIndexManager& TSQLMemTableData::TableIndexManager() {
  if (indexManager_ == nullptr) SQLMemError(SQLMemCode::TableDataNilIndexManager, SQLMemNilPointer);
  return *indexManager_;
}

TSQLMemBaseRecordManager& TSQLMemTableData::TableRecordManager() {
  if (recordManager_ == nullptr) SQLMemError(SQLMemCode::TableDataNilRecordManager, SQLMemNilPointer);
  return *recordManager_;
}

// Forcing ndCurrent with both end flags cleared makes the record manager read the record at
// request.RecordId without moving.
void TSQLMemTableData::ReadIndexedRecord(TSQLMemNavigationRequest& request) {
  request.Direction = ndCurrent;
  request.First = request.Last = 0;
  TableRecordManager().NavigateRecord(request);
}

bool TSQLMemTableData::HasIndexes() const {
  return indexManager_ != nullptr && indexManager_->IndexDefs.GetCount() > 0;
}

// ---------------------------------------------------------------------------------------------
// Locks, cursors and guards

void TSQLMemTableData::Lock(bool write) { tableLock_.BeginLock(write); }

void TSQLMemTableData::Unlock() { tableLock_.EndLock(); }

void TSQLMemTableData::AttachCursor(TSQLMemCursor& cursor) {
  // The cache is made lazily at the first attach, with the current record size. It raises before
  // the cursor is listed when the table has no fields.
  if (bufferCache_ == nullptr) bufferCache_ = std::make_unique<TSQLMemRecordBufferCache>(RecordSize());
  cursors_.push_back(&cursor);
  cursor.RefreshDefs();
}

// Copies the list under the shared lock and removes the resting ones; std::erase removes every
// occurrence of each.
std::vector<TSQLMemCursor*> TSQLMemTableData::AttachedCursors() {
  TSQLMemLockHold hold(cursorListLock_, false);
  std::vector<TSQLMemCursor*> reading = cursors_;
  for (const TSQLMemCursor* resting : restingCursors_) std::erase(reading, resting);
  return reading;
}

// A resting cursor stays in cursors_ as well. IsOpen and CursorCount count the difference between
// the two lists.
void TSQLMemTableData::AddRestingCursor(TSQLMemCursor& cursor) {
  TSQLMemLockHold hold(cursorListLock_, true);
  restingCursors_.push_back(&cursor);
}

// false means SendRestingCursorsAway already took the cursor off the list and detached it.
bool TSQLMemTableData::TakeBackRestingCursor(TSQLMemCursor& cursor) {
  TSQLMemLockHold hold(cursorListLock_, true);
  const auto found = std::find(restingCursors_.begin(), restingCursors_.end(), &cursor);
  if (found == restingCursors_.end()) return false;
  restingCursors_.erase(found);
  return true;
}

void TSQLMemTableData::SendRestingCursorsAway() noexcept {
  try {
    // Under the list's lock throughout, so that a cursor's wake finds it either resting or gone.
    TSQLMemLockHold hold(cursorListLock_, true);
    // The list is emptied before the loop, so DetachCursor's erase from restingCursors_ finds
    // nothing.
    for (TSQLMemCursor* cursor : std::exchange(restingCursors_, {})) {
      try {
        DetachCursor(*cursor);
      } catch (...) {
        // DetachCursor raises before changing anything only for a cursor without a session. Such a
        // cursor is still taken off cursors_, so every cursor sent away leaves the table.
        std::erase(cursors_, cursor);
      }
      cursor->SentAway();
    }
  } catch (...) {
    // Taking the lock does not fail on the holder's own thread.
  }
}

void TSQLMemTableData::DetachCursor(TSQLMemCursor& cursor) {
  // The session is checked first, so a raise leaves both lists untouched.
  const TSQLMemBaseSession* session = cursor.StorageSession();
  if (session == nullptr) SQLMemError(SQLMemCode::TableDataDetachCursorNilPointer, SQLMemNilPointer);
  std::erase(cursors_, &cursor);
  std::erase(restingCursors_, &cursor);
  // Index caches are kept per session. They are released only when no remaining cursor runs under
  // the leaving cursor's session id.
  if (HasIndexes()) {
    bool sessionStays = false;
    for (const TSQLMemCursor* other : cursors_)
      if (SessionIdOf(other) == session->SessionId) sessionStays = true;
    if (!sessionStays) indexManager_->ReleaseIndexCaches(session->SessionId);
  }
  // The next AttachCursor builds the cache again with the record size current at that time.
  if (cursors_.empty()) bufferCache_.reset();
}

// CheckedAdd raises on overflow instead of wrapping; DecUseCount's CheckedSub likewise raises
// instead of wrapping.
void TSQLMemTableData::IncUseCount() { useCount_ = CheckedAdd(useCount_, 1); }

void TSQLMemTableData::DecUseCount() { useCount_ = CheckedSub(useCount_, 1); }

void TSQLMemTableData::CheckCanLoad(TStream& /*stream*/) {
  // Readers are sent away first, so a table held only by resting cursors or by results reading in
  // place can still be loaded.
  SendReadersAway();
  if (IsOpen())
    SQLMemError(SQLMemCode::TableDataCheckCanLoadCannotLoadOpenTable, SQLMemCannotLoadOpenTable, {tableName_});
}

void TSQLMemTableData::CheckCanSave(TStream& /*stream*/, Byte /*algorithm*/, Byte /*level*/, Int64 /*headerSizeValue*/,
                                    bool ignoreOpenCursors) {
  // No readers are sent away: a save changes nothing, so cursors that rest, and cursors through
  // which a result reads in place, do not block it.
  if (!ignoreOpenCursors && IsOpenBesideReadersInPlace())
    SQLMemError(SQLMemCode::TableDataCheckCanSaveCannotSaveOpenTable, SQLMemCannotSaveOpenTable, {tableName_});
}

void TSQLMemTableData::EmptyTable(TSQLMemCursor* cursor, bool /*force*/) {
  SendReadersAway();
  if (IsOpen())
    SQLMemError(SQLMemCode::TableDataEmptyTableCannotDeleteOpenTable, SQLMemCannotDeleteOpenTable, {tableName_});
  // In this base only the index storage is dropped, under the cursor's session id, or -2 without a
  // cursor.
  DropAllIndexStorage(SessionIdOf(cursor));
}



void TSQLMemTableData::CheckCanDelete(bool dropForeignKeys, bool force) {
  // force skips only the open-table check; the foreign-key check below runs either way.
  if (!force) {
    SendReadersAway();
    if (IsOpen())
      SQLMemError(SQLMemCode::TableDataDeleteTableCannotDeleteOpenTable, SQLMemCannotDeleteOpenTable, {tableName_});
  }
  if (!dropForeignKeys && HasForeignKeys())
    SQLMemError(SQLMemCode::TableDataDeleteTableDeleteTableViolatesForeignKeys, SQLMemDeleteTableViolatesForeignKeys,
                {tableName_});
}

bool TSQLMemTableData::DeleteTable(TSQLMemBaseSession* session, bool dropForeignKeys, bool force) {
  CheckCanDelete(dropForeignKeys, force);
  // Counterparts in other tables are removed only when a session is given. The flags below are
  // cleared in both cases, so HasForeignKeys answers false afterwards.
  if (session != nullptr && HasForeignKeys()) DropForeignKeyCounterparts(session);
  if (constraintManager_ != nullptr) {
    constraintManager_->ConstraintDefs.HasForeignKeys = false;
    constraintManager_->ConstraintDefs.HasForeignKeyActions = false;
  }
  // Without force, CheckCanDelete has already ensured no cursor reads the table, so the answer is
  // true. With force, cursors may still read it, and the answer is false while any does.
  if (!force) return true;
  SendReadersAway();
  return !IsOpen();
}

void TSQLMemTableDrop::operator()(TSQLMemTableData* table) const noexcept {
  // The database frees the table; a null pointer is ignored.
  if (table != nullptr) table->Database().DropTable(table);
}

void DropTableData(TSQLMemTableData*& table, TSQLMemBaseSession* session, bool dropForeignKeys, bool force) {
  if (table == nullptr) return;
  if (!table->DeleteTable(session, dropForeignKeys, force)) return;
  // The caller's pointer is set to nil before the drop, so it never points at a freed table. When
  // the guards raise, or the answer is false, both the table and the pointer stay.
  TSQLMemTableDrop()(std::exchange(table, nullptr));
}

void DetachTableCursor(TSQLMemTableData*& table, TSQLMemCursor& cursor) {
  if (table == nullptr) return;
  // The pointer is cleared before the detach, so the caller's pointer is nil even when
  // DetachCursor raises. In that case the table is not dropped.
  TSQLMemTableData* detaching = std::exchange(table, nullptr);
  detaching->DetachCursor(cursor);
  if (detaching->FreeAfterDetach()) TSQLMemTableDrop()(detaching);
}

void TSQLMemTableData::RenameField(const AnsiString& oldName, const AnsiString& newName) {
  TSQLMemFieldDefs& fields = fieldManager_->FieldDefs;
  // The field is found, and the new name is checked, before any index or constraint is read. The
  // first failing check raises with nothing changed.
  TSQLMemFieldDef* field = fields.FindByName(oldName);
  if (field == nullptr) SQLMemError(SQLMemCode::TableDataRenameFieldFieldNotFound, SQLMemFieldNotFound, {oldName});
  if (fields.FindByName(newName) != nullptr)
    SQLMemError(SQLMemCode::TableDataRenameFieldCannotRenameFieldNameExists, SQLMemCannotRenameFieldNameExists,
                {oldName, newName});
  // TableIndexManager raises when the table has no index manager, so a rename needs one even for a
  // table without indexes.
  const TSQLMemIndexDefs& indexes = TableIndexManager().IndexDefs;
  for (Integer i = 0; i < indexes.GetCount(); ++i) {
    const TSQLMemIndexDef& index = indexes.GetItem(i);
    for (Integer c = 0; c < index.GetColumnCount(); ++c)
      if (AnsiUpperCase(index.GetColumn(c).Name) == AnsiUpperCase(oldName))
        SQLMemError(SQLMemCode::TableDataRenameFieldCannotRenameIndexField, SQLMemCannotRenameIndexField,
                    {oldName, tableName_, index.Name});
  }
  if (constraintManager_ != nullptr && constraintManager_->ConstraintDefs.HasForeignKeys) {
    const TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
    for (Integer i = 0; i < constraints.GetCount(); ++i) {
      const auto* foreignKey = dynamic_cast<const TSQLMemConstraintDefForeignKey*>(&constraints.GetConstraintDef(i));
      if (foreignKey == nullptr) continue;
      for (const TSQLMemConstraintColumn& column : foreignKey->Columns)
        if (column.ObjectId == field->ObjectId)
          SQLMemError(SQLMemCode::TableDataRenameFieldCannotRenameForeignKeyField, SQLMemCannotRenameForeignKeyField,
                      {oldName, tableName_, foreignKey->Name});
    }
  }
  // The new name is cut to 255 characters.
  field->Name = newName.substr(0, 255);
  RaiseStructureStamp();
}

// ---------------------------------------------------------------------------------------------
// Indexes

namespace {

// Every attached cursor takes the table's index definitions again and finds its current index anew.
void RefreshCursors(const std::vector<TSQLMemCursor*>& cursors) {
  for (TSQLMemCursor* cursor : cursors) {
    // Setting the cursor's own index name again makes it look its index up anew in the refreshed
    // definitions.
    cursor->RefreshDefs();
    cursor->SetIndexName(cursor->IndexName());
  }
}

}  // namespace

void TSQLMemTableData::AddIndex(TSQLMemIndexDef& indexDef, TSQLMemCursor& cursor) {
  // The tree is built under the cursor's session, reading the records through TTableRecordSource
  // in natural order.
  const Integer sessionId = SessionIdOf(&cursor);
  TTableRecordSource records(TableRecordManager(), sessionId);
  try {
    TableIndexManager().AddIndex(sessionId, records, indexDef);
  } catch (...) {
    // The pages of the tree that could not be built went back to the session's changes; nothing
    // else applies them after a failed statement, so they are released here.
    try {
      // Any error from ApplyChanges is swallowed, so the caller sees the error of the failed
      // build.
      GetPageManager().ApplyChanges(sessionId);
    } catch (...) {
    }
    throw;
  }
  // A key constraint is added only when neither the index nor the cursor is temporary and a
  // constraint manager exists.
  if (indexDef.Temporary == 0 && cursor.Temporary == 0 && constraintManager_ != nullptr)
    constraintManager_->AddFromIndexDef(indexDef);
  RaiseStructureStamp();
  // Resting cursors are included, since they stay in cursors_.
  RefreshCursors(cursors_);
}

void TSQLMemTableData::RebuildIndex(Integer sessionId, Integer indexId) {
  TTableRecordSource records(TableRecordManager(), sessionId);
  TableIndexManager().RebuildIndex(sessionId, indexId, records);
}

void TSQLMemTableData::DeleteIndex(Integer indexId, TSQLMemCursor* cursor) {
  TSQLMemBaseIndexManager& indexes = TableIndexManager();
  // An unknown id raises before anything is removed.
  const TSQLMemIndexDef* index = indexes.IndexDefs.FindByObjectID(indexId) != nullptr
                                     ? &static_cast<const TSQLMemIndexDef&>(*indexes.IndexDefs.FindByObjectID(indexId))
                                     : nullptr;
  if (index == nullptr) SQLMemError(SQLMemCode::TableDataIndexNotFound, SQLMemIndexNotFound);
  const Integer sessionId = SessionIdOf(cursor);
  // The constraint is removed only with a cursor that is not temporary, for an index that is not
  // temporary. Without a cursor, pages are freed under -2.
  if (cursor != nullptr && index->Temporary == 0 && cursor->Temporary == 0 && constraintManager_ != nullptr)
    constraintManager_->RemoveByIndexId(indexId);
  indexes.DeleteIndex(sessionId, indexId);
  GetPageManager().ApplyChanges(sessionId);
  RaiseStructureStamp();
  RefreshCursors(cursors_);
}

void TSQLMemTableData::DropIndexStorage(Integer sessionId, Integer indexId) {
  TableIndexManager().DropIndexPages(sessionId, indexId);
}

void TSQLMemTableData::DeleteAllIndexes(TSQLMemCursor* cursor) {
  // Each pass deletes item 0, so each DeleteIndex must take its definition off the list for the
  // loop to end.
  if (indexManager_ == nullptr) return;
  while (indexManager_->IndexDefs.GetCount() > 0) DeleteIndex(indexManager_->IndexDefs.GetItem(0).ObjectId, cursor);
}

void TSQLMemTableData::DropAllIndexStorage(Integer sessionId) {
  if (indexManager_ == nullptr) return;
  indexManager_->DropAllIndexPages(sessionId);
}

AnsiString TSQLMemTableData::FindIndexForSort(const std::vector<AnsiString>& fieldNames,
                                              const std::vector<AnsiString>& descending,
                                              const std::vector<AnsiString>& caseInsensitive) const {
  if (indexManager_ == nullptr) return {};
  const Integer id = indexManager_->FindMatchingIndex(&fieldNames, &descending, &caseInsensitive);
  // -1 from FindMatchingIndex means no index serves the sort. An id whose definition cannot be
  // found raises instead.
  if (id == -1) return {};
  const TSQLMemMetaObjectDef* index = indexManager_->IndexDefs.FindByObjectID(id);
  if (index == nullptr)
    SQLMemError(SQLMemCode::TableDataFindIndexForSortCannotFindIndexByID, SQLMemCannotFindIndexByID, {id});
  return index->Name;
}

// ---------------------------------------------------------------------------------------------
// BLOB values of records

void TSQLMemTableData::MarkBLOBs(Byte* recordBuffer, bool ownedByEdit) {
  // A table without BLOB fields never touches the BLOB store, which may then not exist.
  if (hasBLOBFields_) RecordBLOBs().MarkBLOBs(ownedByEdit, recordBuffer);
}

bool TSQLMemTableData::IsEditBLOB(const Byte* recordBuffer, Integer fieldNo) const {
  return RecordBLOBs().IsEditBLOB(recordBuffer, fieldNo);
}

void TSQLMemTableData::FreeBLOB(Byte* recordBuffer, Integer fieldNo) {
  // hasBLOBFields_ is set only by CreateFieldManager, which also makes recordBLOBs_, so the direct
  // dereference below has a store. A null field has no block and is skipped.
  if (!hasBLOBFields_ || IsRecordFieldNull(fieldNo, recordBuffer)) return;
  recordBLOBs_->FreeBLOB(recordBuffer, fieldNo);
}

std::unique_ptr<TSQLMemLocalBLOBStream> TSQLMemTableData::OpenBLOB(TSQLMemCursor& cursor, Byte mode, Integer fieldNo) {
  // Works on the cursor's current record buffer, so the cursor must be positioned on the record
  // first.
  return RecordBLOBs().OpenBLOB(cursor.CurrentRecordBuffer, mode, fieldNo, &cursor);
}

bool TSQLMemTableData::StoredBLOBBytes(TSQLMemCursor& cursor, Integer fieldNo, const Byte*& data, Int64& size) {
  return RecordBLOBs().StoredBytes(cursor.CurrentRecordBuffer, fieldNo, data, size);
}

void TSQLMemTableData::StoreBLOB(TSQLMemCursor& cursor, Integer fieldNo, TSQLMemLocalBLOBStream& stream) {
  // A null buffer raises before the store is asked.
  if (cursor.CurrentRecordBuffer == nullptr) SQLMemError(SQLMemCode::TableDataStoreBLOBNilPointer, SQLMemNilPointer);
  RecordBLOBs().StoreBLOB(cursor.CurrentRecordBuffer, fieldNo, stream);
}

// The store exists once CreateFieldManager has run, and later rebuilds keep it.
TSQLMemRecordBLOBs& TSQLMemTableData::RecordBLOBs() const {
  if (recordBLOBs_ == nullptr) SQLMemError(SQLMemCode::TableDataNilBLOBStore, SQLMemNilPointer);
  return *recordBLOBs_;
}

void TSQLMemTableData::FreeRecordBLOBs(Byte* recordBuffer) {
  if (hasBLOBFields_) RecordBLOBs().FreeRecordBLOBs(recordBuffer);
}

void TSQLMemTableData::DiscardNewBLOBs(Byte* recordBuffer) {
  if (hasBLOBFields_) RecordBLOBs().DiscardNewBLOBs(recordBuffer);
}

void TSQLMemTableData::ReserveRecords(Int64 count) noexcept {
  // Without a record manager the hint is ignored.
  if (recordManager_ != nullptr) recordManager_->ReserveRecords(count);
}
