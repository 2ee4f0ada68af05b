// The engine's table: one object per table of a database. It owns the table's schema through its four
// managers (fields, indexes, sequences, constraints), reaches the records through a record manager,
// keeps the cursors attached to it and the record buffers they borrow, and carries out every
// table-level operation: building the table from definitions, the guards before deleting, emptying,
// renaming, loading and saving, renaming fields, adding and dropping indexes, and the steps of record
// insertion, update and deletion with the index upkeep that goes with them. Where records and pages
// live is the business of the kinds of table (the memory table).
//
// A failed insert, update or delete leaves the records as they were: index steps already done are
// taken back, a record is changed or removed (and its BLOB values freed) only once every index step
// succeeded, and a new record whose keys cannot all be stored is removed again. Table-level steps are
// not rolled back: checks run before anything changes, and a step that fails leaves the steps before
// it in place.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/SQLMemCriticalSection.h"
#include "engine/foundation/SQLMemErrorCode.h"
#include "engine/foundation/SQLMemVariant.h"
#include "engine/storage/SQLMemConstraintManager.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemDatabaseData.h"
#include "engine/storage/SQLMemFieldManager.h"
#include "engine/storage/SQLMemIndexManager.h"
#include "engine/storage/SQLMemRecordBLOB.h"
#include "engine/storage/SQLMemRecordBitmap.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemSequenceManager.h"
#include "engine/storage/SQLMemTableServices.h"
#include "engine/storage/SQLMemTableToDrop.h"
#include "engine/storage/SQLMemTableWriteWatcher.h"

class TStream;
class TSQLMemBaseSession;

// The session id of table work outside any session.
inline constexpr Integer kNoSessionId = -2;

class TSQLMemTableData : public TSQLMemDatabaseTable, public TSQLMemTableServices, public TSQLMemRecordBitmapTable {
 public:
  // A table of the database, with no managers yet; it is not in the database's list until the database
  // adds it.
  explicit TSQLMemTableData(TSQLMemDatabaseData& database);
  // Frees the buffer cache and the managers. Never raises. Only the database's list frees a table, and
  // it has taken the table out before (TSQLMemDatabaseData::DropTable).
  ~TSQLMemTableData() override;

  // ---- storage, supplied by the kinds of table ----
  virtual TSQLMemPageManager& GetPageManager() = 0;
  virtual Integer GetHandle() const { return -1; }
  virtual void CreateRecordManager() = 0;
  // Replaces the index manager by one holding copies of the definitions, each with a fresh object id.
  virtual void CreateIndexManager(const TSQLMemIndexDefs& indexDefs);
  // Gives the cursor the table's record geometry (data size, first field offset, key and record
  // buffer sizes).
  virtual void SetCursorBufferSizes(TSQLMemCursor& cursor);
  // The table lock: write takes it exclusively, otherwise shared. Re-entrant on one thread.
  virtual void Lock(bool write);
  virtual void Unlock();
  // Holds the table lock for writing while it lives.
  class TTableLockHold {
   public:
    explicit TTableLockHold(TSQLMemTableData& table) : table_(table) { table_.Lock(true); }
    ~TTableLockHold() { table_.Unlock(); }
    TTableLockHold(const TTableLockHold&) = delete;
    TTableLockHold& operator=(const TTableLockHold&) = delete;

   private:
    TSQLMemTableData& table_;
  };

  // ---- table-level operations ----
  virtual void CreateTable(TSQLMemCursor& cursor, const TSQLMemFieldDefs& fieldDefs,
                           const TSQLMemConstraintDefs& constraintDefs, const TSQLMemIndexDefs& indexDefs) = 0;
  // Guards (SQLMemCode::TableDataDeleteTableCannotDeleteOpenTable while cursors are attached and force
  // is off; SQLMemCode::TableDataDeleteTableDeleteTableViolatesForeignKeys when foreign keys tie the
  // table
  // and dropForeignKeys is off), then the foreign-key clean-up. The answer says whether the table must
  // now be dropped; the table never drops itself: DropTableData does, after the call.
  virtual bool DeleteTable(TSQLMemBaseSession* session, bool dropForeignKeys, bool force);
  // DeleteTable's guards alone: raises as it would, and changes nothing beyond sending the readers away
  // without force (SendReadersAway), as the delete itself does first.
  void CheckCanDelete(bool dropForeignKeys, bool force);
  // SQLMemCode::TableDataEmptyTableCannotDeleteOpenTable while cursors are attached; then every
  // index's storage is discarded for the cursor's session (-2 without a cursor).
  virtual void EmptyTable(TSQLMemCursor* cursor, bool force);
  // Empties the table while cursor, its only attached cursor, stays open on it: for a result table that
  // a statement fills again at each run. false, having changed nothing, where the kind of table cannot
  // do so or the table is not the cursor's alone (see the temporary table).
  virtual bool EmptyUnderOwnCursor(TSQLMemCursor& /*cursor*/) { return false; }
  // Room for count more records ahead of a bulk append whose size is known (a hint, see
  // TSQLMemBaseRecordManager::ReserveRecords). Never raises.
  virtual void ReserveRecords(Int64 count) noexcept;
  // SQLMemCode::TableDataRenameTableCannotRenameOpenTable while cursors are attached; then the tables
  // tied to this one by foreign keys take the new
  // name in their constraints (RenameReferencedTable), and the table takes it.
  virtual void RenameTable(const AnsiString& newName);
  // ---- foreign keys (SQLMemTableForeignKeys.cpp) ----
  // Checks the definition against the referenced table and every record already stored, then binds
  // it: the referenced table gets the foreign-key action, this table the foreign key (with each
  // column's field object id and the counterpart's name and id).
  virtual void AddForeignKey(TSQLMemCursor& cursor, const TSQLMemConstraintDefForeignKey& foreignKey);
  // Removes the named constraint (SQLMemCode::TableDataDropConstraintConstraintDoesNotExist unknown).
  // A foreign key or foreign-key action takes its
  // counterpart in the other table with it unless keepCounterpart; a referenced primary key is refused
  // (SQLMemCode::TableDataDropConstraintCannotDeleteReferencedPrimaryKey) unless force, which drops
  // every foreign key referencing the table first.
  virtual void DropConstraint(TSQLMemCursor& cursor, const AnsiString& name, bool keepCounterpart, bool force);
  // Foreign keys and actions that name oldName as their other table take newName; every one loses
  // the temporary prefix from its own and its counterpart's name
  // (SQLMemCode::WithoutTemporaryPrefixInvalidForeignKeyTemporaryName for a name that is only it).
  virtual void RenameReferencedTable(const AnsiString& oldName, const AnsiString& newName);
  // SQLMemCode::TableDataCheckCanLoadCannotLoadOpenTable while cursors are attached.
  virtual void CheckCanLoad(TStream& stream);
  // SQLMemCode::TableDataCheckCanSaveCannotSaveOpenTable while cursors are attached, unless
  // ignoreOpenCursors.
  virtual void CheckCanSave(TStream& stream, Byte algorithm, Byte level, Int64 headerSizeValue, bool ignoreOpenCursors);
  // Appends the cursor (the first one makes the record buffer cache) and lets it read the table's
  // definitions.
  virtual void AttachCursor(TSQLMemCursor& cursor);
  // Removes the cursor (SQLMemCode::TableDataDetachCursorNilPointer for a cursor without a session):
  // the indexes forget the session's paths
  // when no other attached cursor shares it; the last cursor frees the buffer cache.
  virtual void DetachCursor(TSQLMemCursor& cursor);
  // Whether the last DetachCursor deleted the table, which its caller must now drop (a temporary
  // table goes with its last cursor). See DetachTableCursor.
  virtual bool FreeAfterDetach() const { return false; }
  // SQLMemCode::TableDataRenameFieldFieldNotFound unknown field,
  // SQLMemCode::TableDataRenameFieldCannotRenameFieldNameExists new name taken,
  // SQLMemCode::TableDataRenameFieldCannotRenameIndexField an index uses the field,
  // SQLMemCode::TableDataRenameFieldCannotRenameForeignKeyField a foreign key does.
  virtual void RenameField(const AnsiString& oldName, const AnsiString& newName);
  // Builds the index over the table's records, adds the key constraint a primary or unique index
  // implies (not for temporary indexes or temporary cursors) and lets every attached cursor reread
  // its definitions. indexDef receives the new object id and root page.
  virtual void AddIndex(TSQLMemIndexDef& indexDef, TSQLMemCursor& cursor);
  // Removes the index's key constraint (with a cursor that is not temporary, for a lasting index),
  // frees its pages for the cursor's session (-2 without one) and deletes its definition.
  virtual void DeleteIndex(Integer indexId, TSQLMemCursor* cursor);
  virtual void DropIndexStorage(Integer sessionId, Integer indexId);
  // DeleteIndex of the first index until none is left.
  virtual void DeleteAllIndexes(TSQLMemCursor* cursor);
  virtual void DropAllIndexStorage(Integer sessionId);
  // The name of the first index serving the sort (names, descending names, case-insensitive names);
  // empty when none does.
  AnsiString FindIndexForSort(const std::vector<AnsiString>& fieldNames, const std::vector<AnsiString>& descending,
                              const std::vector<AnsiString>& caseInsensitive) const;

  // ---- record ids ----
  virtual Int64 RecordIdToNumber(const TSQLMemRecordID& recordId) const = 0;
  virtual TSQLMemRecordID NumberToRecordId(Int64 number) const = 0;
  virtual int CompareRecordIds(const TSQLMemRecordID& a, const TSQLMemRecordID& b) const = 0;

  // ---- moving and fetching (the unfiltered paths; filtered cursors come with the record search) ----
  // Serves one request: through the index manager when it names an index and moves, else through the
  // record manager. SQLMemCode::TableDataNilRecordManager / SQLMemCode::TableDataNilIndexManager
  // without managers, SQLMemCode::TableDataFetchRecordNilPointer without a buffer.
  void FetchRecord(Integer sessionId, TSQLMemNavigationRequest& request);
  // Moves the cursor (ndCurrent, ndNext, ndPrior) from its position in its index's order (natural order
  // without one) and reads the record into its current buffer; the cursor takes the request's record
  // id and end flags. An empty table answers nrAfterLast.
  virtual Byte MoveCursor(TSQLMemCursor& cursor, Byte direction);
  // Whether the cursor's position holds a live record for its session.
  virtual bool RecordExists(TSQLMemCursor& cursor);
  // The record at recordId into buffer; false when it is gone.
  bool ReadStoredRecord(Integer sessionId, const TSQLMemRecordID& recordId, Byte* buffer);
  // Whether storing the record would duplicate a key of a unique index (see TSQLMemTableServices).
  bool HasDuplicateKey(Integer sessionId, Integer indexId, const TSQLMemRecordID& recordId, bool insert,
                       const Byte* oldRecordBuffer, const Byte* newRecordBuffer) override;

  // ---- record search: scans, filter bitmaps, counts, numbers and Locate (SQLMemTableSearch.cpp) ----
  // Whether the cursor's current buffer lies in its range and passes its filters and record callback.
  bool RecordAccepted(TSQLMemCursor& cursor);
  // The same test of the record in the buffer given.
  bool RecordAccepted(TSQLMemCursor& cursor, Byte* record);
  // Looks for records that pass the expression (may be nil), the extra condition (may be nil) and the
  // cursor's range and filters, walking from the cursor's current record (fromEnd: from the first or
  // the last) in the cursor's order, forward or backward. Without a bitmap the answer says whether a
  // record was found, and foundId (may be nil) receives it: the nearest in the walk's direction, or
  // with anyMatch simply the first one met. With a bitmap every passing record is added in the
  // cursor's order and the answer is false. lockHeld: the caller already holds the table lock.
  bool ScanRecords(TSQLMemCursor& cursor, TSQLMemRowCondition* expression, bool anyMatch, bool lockHeld,
                   TSQLMemRecordBitmap* bitmap, TSQLMemRecordID* foundId, bool forward, bool fromEnd,
                   const TSQLMemScanSearchCondition* extraCondition);
  // Fills the cursor's filter bitmap with the records it sees, in its order, and makes it active; the
  // cursor's position and buffer are kept.
  void BuildFilterBitmap(TSQLMemCursor& cursor);
  // The moves of a cursor that needs filtering: a cursor whose range is its key conditions on one index
  // streams its records from that index (MoveStreamedCursor) until something asks for their positions
  // (a count, a record number, a write through the cursor: the dataset brings its view in step first);
  // every other one moves over its filter bitmap, built on demand.
  Byte MoveFilteredCursor(TSQLMemCursor& cursor, Byte direction);
  // The index whose order a cursor's records stream in: a cursor filtered by key conditions on one
  // index (and a row condition or record callback tested on each record, without a range, a
  // text filter or a continuation key), in that index's order or in natural order where the index holds
  // its records in natural order. -1 where the cursor moves over a bitmap.
  Integer StreamedIndex(TSQLMemCursor& cursor);
  // A move of such a cursor: from either end it seeks the range's near bound in the index, from a
  // record it steps in the index, each record tested against the cursor's conditions, the walk ending
  // at the range's far bound; the record found is read into the cursor's buffer. kNotStreamed where the
  // move needs the cursor's view (a move from a record another writer deleted, a move off an end
  // towards it, ndCurrent at an end).
  static constexpr Byte kNotStreamed = 0xFF;
  Byte MoveStreamedCursor(TSQLMemCursor& cursor, Integer indexId, Byte direction);
  // The records the cursor sees: a filtered cursor's bitmap count, else the table's record count.
  Int64 GetCursorRecordCount(TSQLMemCursor& cursor);
  // Places the cursor on its n-th record (1-based; above the count the last, below 1 the first) and
  // clears its end flags; nothing when it sees no records. The record is not read.
  void SetRecNo(TSQLMemCursor& cursor, Int64 recordNo);
  // The cursor's 1-based record number in its order; -1 at either end, in an empty table or for a
  // record it does not see.
  Int64 GetRecNo(TSQLMemCursor& cursor);
  // The first record in the cursor's order that passes the expression and the cursor's filters
  // becomes current and is read (nil expression: SQLMemCode::TableDataLocateByExpressionNilPointer);
  // without one the cursor stays where it was.
  bool LocateByExpression(TSQLMemCursor& cursor, TSQLMemRowCondition* expression);
  // As LocateByExpression for the condition "key <kind> the cursor's search key" (KeyBuffer over
  // KeyFieldCount fields) on its current index; the record is not read.
  bool LocateByCondition(TSQLMemCursor& cursor, Byte kind);

  // ---- BLOB values of records ----
  // The mark of every non-null BLOB field of the buffer: owned by the edit or by the stored record.
  virtual void MarkBLOBs(Byte* recordBuffer, bool ownedByEdit);
  virtual bool IsEditBLOB(const Byte* recordBuffer, Integer fieldNo) const;
  // Frees the block of a non-null BLOB field and marks the field NULL.
  virtual void FreeBLOB(Byte* recordBuffer, Integer fieldNo);
  // A stream over BLOB field fieldNo (a table field) of the cursor's current record, and storing a
  // closed writer back into it (see TSQLMemRecordBLOBs).
  virtual std::unique_ptr<TSQLMemLocalBLOBStream> OpenBLOB(TSQLMemCursor& cursor, Byte mode, Integer fieldNo);
  virtual void StoreBLOB(TSQLMemCursor& cursor, Integer fieldNo, TSQLMemLocalBLOBStream& stream);
  // The uncompressed stored bytes of BLOB field fieldNo of the cursor's current record, borrowed (see
  // TSQLMemRecordBLOBs::StoredBytes); false where only OpenBLOB reads the value.
  virtual bool StoredBLOBBytes(TSQLMemCursor& cursor, Integer fieldNo, const Byte*& data, Int64& size);
  // Stores size bytes as the new value of BLOB field fieldNo of the cursor's current record straight
  // from memory, where the table can do so without a stream (what OpenBLOB, a write and StoreBLOB
  // would store); false, having done nothing, where it cannot.
  virtual bool StoreBLOBBytes(TSQLMemCursor& /*cursor*/, Integer /*fieldNo*/, const Byte* /*data*/, Int64 /*size*/) {
    return false;
  }
  // The blocks of the table's BLOB values (SQLMemCode::TableDataNilBLOBStore before the table has
  // fields).
  TSQLMemRecordBLOBs& RecordBLOBs() const;
  // FreeBLOB of every BLOB field (nothing for a table without any).
  virtual void FreeRecordBLOBs(Byte* recordBuffer);
  // FreeBLOB of every field whose block was made by the current edit.
  virtual void DiscardNewBLOBs(Byte* recordBuffer);
  bool HasBLOBFields() const { return hasBLOBFields_; }

  // ---- record operations ----
  // The constraint check of a record about to be stored (nothing for a table without constraints); a
  // new record also needs a value in each auto-increment field whose counter is past its type.
  virtual void CheckConstraints(TSQLMemCursor& cursor, Integer sessionId, bool skipForeignKeys,
                                const TSQLMemRecordID& recordId, bool insert, const Byte* oldRecordBuffer,
                                const Byte* newRecordBuffer);
  // Defaults, and with withAutoinc the next autoincrement values, into a new record buffer.
  virtual void InitNewRecord(TSQLMemCursor& cursor, Byte* recordBuffer, bool withAutoinc);
  // Stores the cursor's current buffer as a new record; the cursor is positioned on it. The record
  // manager's answer.
  virtual bool InsertRecord(TSQLMemCursor& cursor) = 0;
  // Stores the cursor's current buffer over the record at the cursor's position.
  virtual bool UpdateRecord(TSQLMemCursor& cursor) = 0;
  // Removes the record at the cursor's position; the cursor moves to the next record, else the prior
  // one, else before the first.
  virtual bool DeleteRecord(TSQLMemCursor& cursor) = 0;
  virtual void CancelRecord(TSQLMemCursor& /*cursor*/) {}
  // Deletes every record the cursor sees, one by one
  // (SQLMemCode::TableDataDeleteRecordsCannotLoadRecord for a record that cannot be read).
  virtual void DeleteRecords(TSQLMemCursor& cursor);
  // Sets the named fields of every record the cursor sees to the values
  // (SQLMemCode::TableDataUpdateRecordsInvalidItemNumber for lists of unequal
  // length, SQLMemCode::TableDataUpdateRecordsCannotFindFieldInTable for an unknown field,
  // SQLMemCode::TableDataUpdateRecordsCannotLoadRecord for a record that cannot be read), with the
  // constraint
  // check and the index upkeep of an update. perRecord, when set, is told each record first.
  virtual void UpdateRecords(TSQLMemCursor& cursor, const std::vector<AnsiString>& fieldNames,
                             const std::vector<const TSQLMemVariant*>& values, bool skipForeignKeys,
                             const TSQLMemRecordValuesHook& perRecord = {});

  // ---- counts and numbers in natural order ----
  virtual void SetRecNoNatural(TSQLMemCursor& cursor, Int64 recordNo) = 0;
  virtual Int64 GetRecNoNatural(TSQLMemCursor& cursor) = 0;
  Int64 GetRecordCount() override = 0;
  virtual Int64 GetLastAutoincValue(Integer /*fieldNo*/, TSQLMemBaseSession* /*session*/) { return 0; }
  virtual void SetLastAutoincValue(Integer /*fieldNo*/, TSQLMemBaseSession* /*session*/, Int64 /*value*/) {}
  virtual void IncUseCount();
  virtual void DecUseCount();

  // Whether the table references others or is referenced by foreign keys.
  bool HasForeignKeys() const;
  // The foreign-key check of a record (match type screening, then the parent look-up); errors of the
  // look-up raise SQLMemCode::TableDataForeignKeyHoldsFKCheckInvalidMatchType to
  // SQLMemCode::TableDataForeignKeyHoldsFKCheckPrimaryKeyColumnCount.
  bool ForeignKeyHolds(TSQLMemCursor* cursor, const TSQLMemConstraintDefForeignKey& foreignKey,
                       const Byte* recordBuffer) override;

  // ---- TSQLMemDatabaseTable ----
  const AnsiString& GetTableName() const override { return tableName_; }
  Cardinal GetNameHash() const override { return nameHash_; }

  // ---- TSQLMemTableServices ----
  const TSQLMemFieldDefs& TableFieldDefs() const override;
  TSQLMemBaseIndexManager& TableIndexManager() override;
  TSQLMemBaseRecordManager& TableRecordManager() override;
  Integer NextObjectId() override { return database_.NextObjectId(); }
  TSQLMemPageManager& IndexPageManager() override { return GetPageManager(); }
  TSQLMemTableData* IndexTableData() override { return this; }
  void ReadIndexedRecord(TSQLMemNavigationRequest& request) override;
  const TSQLMemFieldDefs* KeyFieldDefs() const override;

  // ---- TSQLMemRecordBitmapTable ----
  bool IsInMemory() const override { return inMemory_ != 0; }
  bool IsTemporary() const override { return temporary_ != 0; }

  // ---- state, for the owners and tests ----
  TSQLMemDatabaseData& Database() const { return database_; }
  TSQLMemBaseFieldManager* FieldManager() const { return fieldManager_.get(); }
  TSQLMemBaseIndexManager* IndexManager() const { return indexManager_.get(); }
  TSQLMemBaseConstraintManager* ConstraintManager() const { return constraintManager_.get(); }
  TSQLMemBaseSequenceManager* SequenceManager() const { return sequenceManager_.get(); }
  TSQLMemBaseRecordManager* RecordManager() const { return recordManager_.get(); }
  TSQLMemRecordBufferCache* RecordBufferCache() const { return bufferCache_.get(); }
  // The cursors that read the table (a resting one, see below, reads nothing and is not counted).
  Integer CursorCount() const { return static_cast<Integer>(cursors_.size() - restingCursors_.size()); }
  // A copy of the list of the cursors that read the table, taken under the cursor list lock.
  std::vector<TSQLMemCursor*> AttachedCursors();
  // Whether a cursor reads the table (a resting one, see below, reads nothing). Only answers: whatever
  // needs the table without readers sends them away first (SendReadersAway).
  bool IsOpen() const { return cursors_.size() > restingCursors_.size(); }
  // Before anything that needs the table without readers (a drop, rename, emptying, load or
  // restructure): the results that read it in place take their copies (TSQLMemTableWriteWatcher; one
  // that cannot raises and nothing changes), and the resting cursors are sent away.
  void SendReadersAway() {
    if (writeWatcherCount_.load(std::memory_order_acquire) != 0) TellWriteWatchers();
    if (!restingCursors_.empty()) SendRestingCursorsAway();
  }
  // Whether a cursor reads the table other than a resting one or one through which a result reads it in
  // place: what a save of the table, which changes nothing, must not run beside.
  bool IsOpenBesideReadersInPlace();
  // Kept statements' cursors that stay attached to the table between their runs
  // (TSQLMemLocalCursor::Rest): they read nothing and stand in no one's way, since whatever needs the
  // table without cursors (SendReadersAway), and the table's end, sends them away first: each leaves the
  // table (TSQLMemCursor::SentAway) and attaches again at its next run. A resting cursor is taken off the
  // list by its next run (TakeBackRestingCursor: true) or by a detach; false when it was sent away.
  void AddRestingCursor(TSQLMemCursor& cursor);
  bool TakeBackRestingCursor(TSQLMemCursor& cursor);
  void SendRestingCursorsAway() noexcept;
  bool HasIndexes() const;
  Integer UseCount() const { return useCount_; }
  // The stamp of the table's structure: raised by every change of its name, fields, indexes or
  // constraints (a foreign key's action in the table it references too). Stamps come from one counter
  // of the process, so a table made again under an old name never shows an old table's stamp: a
  // holder that kept what it read of a table under one stamp may use it while the stamp stays.
  std::uint64_t StructureStamp() const noexcept { return structureStamp_; }
  void RaiseStructureStamp() noexcept;
  // The stamp of the table's records: raised by every record stored, overwritten or removed, by
  // emptying and loading, and with the structure stamp. One change raises it by exactly one, so a
  // holder of records read under one value can tell its own single change from any other as well.
  std::uint64_t RecordsStamp() const noexcept { return recordsStamp_.load(std::memory_order_relaxed); }
  // Every change of the records raises it before it changes anything, and tells the write watchers
  // first: a watcher that cannot take its copy raises (SQLMemCode::MemoryManagerRefill past the memory
  // limit), the stamp stays, and the change must not run.
  void RaiseRecordsStamp() {
    if (writeWatcherCount_.load(std::memory_order_acquire) != 0) TellWriteWatchers();
    recordsStamp_.fetch_add(1, std::memory_order_relaxed);
  }
  // The stamp alone, where the watchers were told already (SendReadersAway's callers) or nothing of the records
  // that a reader shows changes (a new index, a structure stamp).
  void BumpRecordsStamp() noexcept { recordsStamp_.fetch_add(1, std::memory_order_relaxed); }
  // A watcher told once, before the next change of the table (TSQLMemTableWriteWatcher); removing one
  // that is not watching does nothing.
  void AddWriteWatcher(TSQLMemTableWriteWatcher& watcher);
  void RemoveWriteWatcher(TSQLMemTableWriteWatcher& watcher) noexcept;
  // The table's record size: the last field's offset plus its size
  // (SQLMemCode::SchemaCreateTableNoFieldsSpecified without fields).
  Integer RecordSize() const;
  Byte FetchMode = 0;  // handed to the record manager before each fetch in natural order

  // The session id the cursor's work runs under (-2 without a session).
  static Integer SessionIdOf(const TSQLMemCursor* cursor);

 protected:
  // ---- steps of building a table (each replaces what was there) ----
  void SetTableName(const AnsiString& name);
  void AssignObjectIds(TSQLMemMetaObjectDefs& defs);
  // SQLMemCode::TableDataValidateFieldDefsCreateTableNoFields no fields,
  // SQLMemCode::TableDataValidateFieldDefsCreateTableUnnamedFields an unnamed field,
  // SQLMemCode::TableDataValidateFieldDefsCreateTableDuplicateField a duplicate name.
  void ValidateFieldDefs(const TSQLMemFieldDefs& fieldDefs) const;
  // SQLMemCode::TableDataValidateIndexDefsCreateTableUnnamedIndexes an unnamed index,
  // SQLMemCode::TableDataValidateIndexDefsCreateTableNoIndexFields one without columns,
  // SQLMemCode::CheckIndexColumnField a BLOB column,
  // SQLMemCode::TableDataValidateIndexDefsCreateTableDuplicateIndex a duplicate name,
  // SQLMemCode::TableDataValidateIndexDefsCreateTableMultiplePrimaryIndexes two primaries.
  void ValidateIndexDefs(const TSQLMemIndexDefs& indexDefs, const TSQLMemFieldDefs& fieldDefs) const;
  // SQLMemCode::TableDataValidateConstraintDefsCreateTableDuplicateConstraint two constraints of one
  // non-empty name.
  void ValidateConstraintDefs(const TSQLMemConstraintDefs& constraintDefs) const;
  void CreateSequenceManager();
  // SQLMemCode::TableDataCreateFieldManagerBLOBBlockSizeNotPositive for a BLOB field with block size
  // 0.
  void CreateFieldManager(const TSQLMemFieldDefs& fieldDefs);
  // SQLMemCode::TableDataCreateConstraintManagerNotImplementedYet for a constraint kind above 5.
  void CreateConstraintManager(const TSQLMemConstraintDefs& constraintDefs);
  void CreateAutoincSequences();
  // A record written with its own auto-increment values moves each field's sequence past them, so
  // that a value drawn later never repeats one the column holds or held (below them for a negative
  // increment). The sequence's current value is what the table stream keeps.
  void KeepSequencesPast(const Byte* recordBuffer);
  // Binds the foreign keys of a table being created to the tables they reference: each is checked
  // against its parent, and the parent gets the foreign-key action. Existing records are not checked.
  virtual void ResolveForeignKeys(TSQLMemCursor& cursor);
  // The referential actions of the foreign keys referencing this table, for the record recordId about
  // to be deleted (oldRecord) or updated from oldRecord to newRecord: refuse, cascade, set null or set
  // default on the children, selected through cursors of the table's own (never the caller's).
  virtual void RunReferentialActions(TSQLMemCursor& cursor, bool onDelete, const TSQLMemRecordID& recordId,
                                     const Byte* oldRecord, const Byte* newRecord);
  // Keeping a built filter bitmap in step after an insert or an update; the record search fills in
  // the filtered cursor (until then an active bitmap raises SQLMemCode::ArraysNotImplementedYet). A
  // delete only takes the record out.
  virtual void KeepFilterBitmapAfterInsert(TSQLMemCursor& cursor, const TSQLMemRecordID& recordId);
  virtual void KeepFilterBitmapAfterUpdate(TSQLMemCursor& cursor, const TSQLMemRecordID& recordId);
  // Frees the managers (index manager first: its open indexes hold the page manager). Never raises.
  void FreeManagers() noexcept;
  // Writes the session's changed index pages to the page store (when the table has indexes).
  void FlushPages(Integer sessionId);
  // Builds the index's tree again over the table's records (see TSQLMemBaseIndexManager::RebuildIndex).
  void RebuildIndex(Integer sessionId, Integer indexId);
  // The steps of DeleteRecords and UpdateRecords for one record fetched into buffer.
  void DeleteOneRecord(TSQLMemCursor& cursor, Integer sessionId, const TSQLMemRecordID& recordId, Byte* buffer);
  // The number of records the cursor sees: its built bitmap's count, else the table's.
  Int64 RecordsSeenBy(TSQLMemCursor& cursor);
  // The id of the n-th (0-based) record of a bulk operation: the bitmap's, or the first remaining one.
  bool BulkRecordId(TSQLMemCursor& cursor, Integer sessionId, Int64 n, bool deleting, TSQLMemRecordID& recordId,
                    Byte* buffer);

  TSQLMemReadWriteThreadSyncBySingleCriticalSection tableLock_;
  TSQLMemReadWriteThreadSyncBySingleCriticalSection cursorListLock_;
  TSQLMemReadWriteThreadSyncBySingleCriticalSection useCountLock_;
  TSQLMemDatabaseData& database_;
  AnsiString tableName_;
  Cardinal nameHash_ = 0;
  std::unique_ptr<TSQLMemBaseSequenceManager> sequenceManager_;
  std::unique_ptr<TSQLMemBaseFieldManager> fieldManager_;
  std::unique_ptr<TSQLMemBaseConstraintManager> constraintManager_;
  std::unique_ptr<TSQLMemBaseIndexManager> indexManager_;
  std::unique_ptr<TSQLMemBaseRecordManager> recordManager_;
  std::vector<TSQLMemCursor*> cursors_;  // borrowed
  // The resting ones among them, under the cursor list's lock.
  std::vector<TSQLMemCursor*> restingCursors_;  // borrowed
  std::unique_ptr<TSQLMemRecordBufferCache> bufferCache_;
  std::unique_ptr<TSQLMemRecordBLOBs> recordBLOBs_;  // the blocks of BLOB values, kept over schema rebuilds
  bool hasBLOBFields_ = false;
  Byte inMemory_ = 0;
  Byte temporary_ = 0;
  Integer useCount_ = 0;
  std::uint64_t structureStamp_ = 0;
  std::atomic<std::uint64_t> recordsStamp_{0};
  // The write watchers, under the cursor list's lock, and their number for a check without it.
  std::vector<TSQLMemTableWriteWatcher*> writeWatchers_;  // borrowed
  std::atomic<int> writeWatcherCount_{0};
  Int64 recordCountSnapshot_ = 0;  // the record count as the last bulk delete read it
  // The records whose referential actions are running: a cycle of foreign keys that leads back to one
  // of them does not select it again.
  std::vector<TSQLMemRecordID> actionRecords_;

 private:
  // Hands the watchers their one call, each taken off the list once it answered; the first one that
  // raises stays on the list and stops the round with its error.
  void TellWriteWatchers();
  // The cursor's key condition that seeks one value on a unique index of one column, where nothing
  // else of the cursor bounds the search (no range, text filter or continuation key); nil otherwise.
  const TSQLMemScanSearchCondition* UniqueKeySeek(const TSQLMemCursor& cursor);
  // The record holding the seek's key, read into buffer, where the cursor sees it and it passes the
  // cursor's tests; false otherwise (buffer then holds whatever was read last).
  bool SeekUniqueKey(TSQLMemCursor& cursor, const TSQLMemScanSearchCondition& seek, Byte* buffer,
                     TSQLMemRecordID& found);
  // A move from an end of a cursor whose only bound is that seek and that holds no built bitmap: the
  // cursor goes straight to the one record the key finds (read into its buffer), or to an end, and
  // its bitmap holds that record (or none).
  Byte MoveSoughtCursor(TSQLMemCursor& cursor, const TSQLMemScanSearchCondition& seek, Byte direction);
  // Steps of the foreign-key machinery (SQLMemTableForeignKeys.cpp).
  TSQLMemTableData* FindRelatedTable(const AnsiString& name, TSQLMemErrorCode notFoundCode);
  void ValidateForeignKey(TSQLMemTableData& parent, const TSQLMemConstraintDefForeignKey& foreignKey) const;
  void BindForeignKey(TSQLMemTableData& parent, TSQLMemConstraintDefForeignKey& foreignKey);
  void RunReferentialAction(TSQLMemCursor& cursor, bool onDelete, const TSQLMemConstraintDefForeignKeyAction& action,
                            const Byte* oldRecord, const Byte* newRecord);
  void DropForeignKeyCounterparts(TSQLMemBaseSession* session);
  void RemoveConstraint(const AnsiString& name);
};

// Deletes the table (DeleteTable) and, when it answers that the table is to go, drops it from its
// database after the call has returned; table is then nil. Errors of the guards leave the table in place.
void DropTableData(TSQLMemTableData*& table, TSQLMemBaseSession* session, bool dropForeignKeys, bool force);

// Detaches the cursor from the table (DetachCursor) and drops the table from its database when the
// detach deleted it (FreeAfterDetach); table is nil afterwards either way.
void DetachTableCursor(TSQLMemTableData*& table, TSQLMemCursor& cursor);
