// The local engine: the session that connects to a database of the process-wide list, and the cursor
// through which everything above storage reaches a table. A cursor names a table of its session's
// database, attaches itself to that table's data while it is open, and holds its position, its
// current record buffer, a projection of the table's fields, its filters and range and the BLOB
// streams open on its current record. Table-level work (create, delete, empty, rename, load, save,
// indexes) goes through a cursor that carries the table name; the table data does the work.
//
// Record operations (cancel, discard, post, delete) report through ResultCode and ErrorText and never
// raise for a failure of the table: 0 success, -1 insert refused, -2 update refused or failed, -3
// delete refused or failed, -8 constraint check failed, -9/-10/-11 not available on temporary tables.
//
// Temporary tables (the "TEMP" database) are opened, filled and read through the same operations;
// they are append-only (cancel, discard and delete answer -9, -11 and -10), their stream form is the
// temporary table's own (no header: every load makes a new table with a name of its own), and a
// temporary table goes when the last cursor that opened it closes.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/foundation/SQLMemErrorCode.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemLoadMemory.h"
#include "engine/storage/SQLMemLocalSession.h"
#include "engine/storage/SQLMemStreamProgress.h"
#include "engine/storage/SQLMemTableToDrop.h"

class TStream;
class TSQLMemDatabaseData;
class TSQLMemTableData;
class TSQLMemLocalBLOBStream;

class TSQLMemLocalCursor : public TSQLMemCursor {
 public:
  TSQLMemLocalCursor();
  // CloseTable, errors swallowed. Never raises.
  ~TSQLMemLocalCursor() override;

  TSQLMemBaseSession* StorageSession() const override;

  // ---- table-level operations ----
  // Closes the cursor; an existing table of the name is deleted first; then the table is built (every
  // index's root page reset). SQLMemCode::LocalCursorCreateTableNilPointer when the database cannot
  // make the table.
  void CreateTable(const TSQLMemFieldDefs& fieldDefs, const TSQLMemIndexDefs& indexDefs,
                   const TSQLMemConstraintDefs& constraintDefs) override;
  // SQLMemCode::LocalCursorResolveTableDelete table not found;
  // SQLMemCode::LocalCursorDeleteTableInsideTransaction inside a transaction (disk tables).
  void DeleteTable(bool dropForeignKeys) override;
  void EmptyTable() override;                                   // SQLMemCode::LocalCursorEmptyTableResolveTable
  // Not for a cursor on a borrowed table or with BLOB streams open.
  bool EmptyOpenTable() override;
  void ReserveRecords(Int64 count) noexcept override;
  // SQLMemCode::LocalCursorResolveTableRename, SQLMemCode::LocalCursorRenameTableInsideTransaction.
  void RenameTable(const AnsiString& newName) override;
  // SQLMemCode::LocalCursorRenameFieldResolveTable, SQLMemCode::LocalCursorTableNotExclusive.
  void RenameField(const AnsiString& oldName, const AnsiString& newName) override;
  // On the open (SQLMemCode::LocalCursorConstraintsOpenTableDataAddForeignKey /
  // SQLMemCode::LocalCursorConstraintsOpenTableDataDropConstraint) and exclusive
  // (SQLMemCode::LocalCursorAddForeignKeyTableNotExclusive /
  // SQLMemCode::LocalCursorDropConstraintTableNotExclusive) cursor's table; the cursor then rereads
  // its constraint definitions.
  void AddForeignKey(const TSQLMemConstraintDefForeignKey& foreignKey) override;
  void DropConstraint(const AnsiString& name, bool keepCounterpart, bool force) override;
  // Loads the table named in the stream's header, replacing a table of that name once the header has
  // been checked. On failure the new table is gone and the old one stays when the header was bad.
  // In the temporary database the stream is a temporary table's and the load makes a new table,
  // whose generated name becomes the cursor's table name.
  void LoadTableFromStream(TStream& stream) override;
  // Hears how far LoadTableFromStream and SaveTableToStream have got through a memory table's stream
  // (TSQLMemStreamProgress), on the thread that runs them; empty: nobody listens.
  TSQLMemStreamProgress StreamProgress;
  // Where LoadTableFromStream decodes a memory table's body saved in pieces (SQLMemLoadMemory.h); tests
  // and the fuzz target fix it, everyone else leaves it Auto.
  TSQLMemLoadMemory LoadMemory = TSQLMemLoadMemory::Auto;
  // The indexes the last load built again from the records because the stream's index pages
  // disagreed with them (see TSQLMemMemoryTableData::RebuiltIndexes); empty after a clean load.
  std::vector<AnsiString> RebuiltIndexes;
  // Writes the table stream (SQLMemCode::LocalCursorNilSessionDatabase no session,
  // SQLMemCode::LocalCursorSaveTableToStreamDatabaseDataNotFound no database,
  // SQLMemCode::LocalCursorTableNotFound no table); unless keepAttached,
  // the cursor ends detached from the table (a temporary table then goes with its last cursor). A
  // temporary table writes its own stream form, open cursors or not; the compression arguments are
  // for the table stream only.
  void SaveTableToStream(TStream& stream, Byte algorithm, Byte level, Int64 headerSizeValue, bool ignoreOpenCursors,
                         bool keepAttached) override;
  // Field and constraint definitions from the table's managers, the buffer geometry and, unless it is
  // supplied, the projection of every field.
  void ReadTableDefs() override;
  // Opens the table by name (see the .cpp for the build and rebuild-on-open rules); an open cursor
  // returns at once. The definitions may be nil.
  void OpenTable(const TSQLMemFieldDefs* fieldDefs, const TSQLMemIndexDefs* indexDefs,
                 const TSQLMemConstraintDefs* constraintDefs) override;
  void RefreshDefs() override;
  // Between two runs of a kept statement the cursor is idle: it reads nothing, blocks nothing another
  // statement does to its in-memory table, and keeps what it read of it (definitions, projection,
  // buffer geometry, current index), so that the next run needs none of it again. It is idle in one of
  // two ways:
  // - resting: still attached to the table (TSQLMemTableData::AddRestingCursor). The table sends it
  //   away (SentAway: it is parked then) before anything that needs the table without cursors, and
  //   when the table goes;
  // - parked: detached from the table.
  enum class TIdle { No, Resting, Parked };
  // Both end the run the same way and answer false, doing nothing, for a cursor that is idle already
  // or cannot be (not open by name on an in-memory table, BLOB streams or a saved position held, a
  // projection other than all fields as they are, a text filter, record filter or range set).
  bool Rest();
  bool Park();
  // Starts the next run from either way of being idle. A resting cursor goes on at no cost while
  // nothing changed the table; after another writer's change of the records, and from parked, it
  // attaches again to the table of its name when that is the table it left with the same structure
  // stamp, without reading the definitions again. false where the table went or changed its
  // definitions (the caller then closes the cursor), or the cursor was not idle.
  bool Resume();
  TIdle Idle() const { return idle_.Kind; }
  void SentAway() noexcept override;
  // Detaches from the table (a temporary table goes when this was its last cursor) and frees the
  // cursor's definitions, filters and BLOB streams.
  void CloseTable() override;
  void ClearRecordBuffer(Byte* recordBuffer, bool applyDefaults) override;
  TSQLMemIndexDefs& GetIndexDefs() override;
  void AddIndex(const TSQLMemIndexDef& indexDef) override;  // SQLMemCode::LocalCursorAddIndexCannotCreateExistingIndex
  // SQLMemCode::LocalCursorDeleteIndexCannotDeleteMissingIndex.
  void DeleteIndex(const AnsiString& indexName) override;
  void DeleteAllIndexes() override;
  AnsiString FindIndexForSort(const std::vector<AnsiString>& fieldNames, const std::vector<AnsiString>& descending,
                              const std::vector<AnsiString>& caseInsensitive) override;
  bool IsTemporaryTable() override;
  bool IsInMemoryTable() override;

  // ---- records ----
  bool RecordExists() override;
  bool ReadRecordAsStored() override;
  Int64 GetRecordCount() override;
  Byte GetRecord(Byte mode) override;  // 0 current, 1 next, 2 prior -> 0 ok, 1 BOF, 2 EOF, 3 error
  void SetRecNo(Int64 recordNo) override;
  Int64 GetRecNo() override;
  void CancelRecord() override;
  void DiscardRecordChanges() override;
  void PostRecord(bool insert) override;
  void DeleteRecord() override;
  void DeleteAllRecords() override;
  void UpdateAllRecords(const std::vector<AnsiString>& fieldNames, const std::vector<TSQLMemVariant>& values,
                        bool skipForeignKeys, const TSQLMemRecordValuesHook& perRecord = {}) override;

  // ---- projection, filters, ranges, search ----
  void ResetFilterBitmap() override;
  void SetProjection(const std::vector<AnsiString>& fieldNames, const std::vector<AnsiString>& aliases) override;
  void SetFilterText(const AnsiString& text, TSQLMemFilterOptions options) override;
  void ClearFilterText() override;
  bool Locate(const AnsiString& fieldNames, const Variant& keyValues, bool caseInsensitive, bool partialKey) override;
  bool GotoKey(Byte kind) override;
  void CancelRange() override;
  void SetRange(Byte* startKeyBuffer, Byte* endKeyBuffer, Integer startKeyFieldCount, Integer endKeyFieldCount,
                bool startExclusive, bool endExclusive) override;
  // Takes the expression over (the cursor is its only owner) and binds it to this cursor; nullptr
  // removes the bound filter. The filter bitmap is left as it is.
  void SetFilterExpression(std::unique_ptr<TSQLMemRowCondition> expression) override;
  // Hands the bound filter expression back to the caller, who owns it from then on.
  std::unique_ptr<TSQLMemRowCondition> TakeFilterExpression();

  // ---- BLOB streams on the current record ----
  // SQLMemCode::LocalCursorOpenBLOBInvalidFieldNumber, SQLMemCode::LocalCursorOpenBLOBNoStreamList,
  // SQLMemCode::LocalCursorOpenBLOBNilStream, SQLMemCode::LocalBLOBFieldAlreadyOpened.
  TStream* OpenBLOB(Integer fieldNo, Byte mode) override;
  bool StoredBLOBBytes(Integer fieldNo, const Byte*& data, Int64& size) override;
  // False also while a writer of the field is open (OpenBLOB then raises as it would).
  bool StoreBLOBBytes(Integer fieldNo, const Byte* data, Int64 size) override;
  // SQLMemCode::LocalCursorRecordsProjectedField, SQLMemCode::LocalCursorCloseBLOBNoStreamList,
  // SQLMemCode::LocalCursorCloseBLOBNilStream.
  void CloseBLOB(Integer fieldNo) override;
  void CloseBLOBStreams(bool writersOnly) override;         // SQLMemCode::LocalCursorCloseBLOBStreamsNilPointer
  Integer OpenBLOBCount() const { return static_cast<Integer>(blobStreams_.size()); }
  // Reads the field from the table by its number, through a reader of its own that no list holds.
  void ReadUnprojectedBLOBValue(TSQLMemVariant& value, Integer tableFieldNo, const TSQLMemFieldDef& field) override;

  // ---- sequences and use counts ----
  Int64 GetLastAutoincValue(Integer tableFieldNo) override;
  void SetLastAutoincValue(Integer tableFieldNo, Int64 value) override;
  void IncTableUseCount() override;
  void DecTableUseCount() override;
  std::uint64_t TableStructureStamp() const override;
  std::uint64_t TableRecordsStamp() const override;

  // ---- SQL script and repair (SQLMemLocalCursorScript.cpp, SQLMemLocalCursorRepair.cpp) ----
  // What a table's script holds: DROP TABLE (only with CreateTable), CREATE TABLE, DROP INDEX IF
  // EXISTS (only with Indexes), CREATE INDEX for the indexes that are not primary, INSERT statements
  // with or without the BLOB fields' values, and every name in brackets.
  struct ScriptOptions {
    bool CreateTable = true, DropTable = false, Indexes = true, DropIndexes = false, Data = true,
         IncludeBLOBs = true, BracketNames = false;
  };
  // Replaces text with the table's script. The cursor must be open
  // (SQLMemCode::LocalCursorTableNotFound); its position and current
  // buffer are kept, also when reading a record fails.
  void ExportTableToSQL(const ScriptOptions& options, AnsiString& text);
  // Rebuilds a damaged table from the records that can still be read, appending lines to log; true
  // at once for in-memory and temporary tables (see the .cpp). Only a cursor without exclusive access
  // raises (SQLMemCode::LocalCursorTableNotExclusive).
  bool RepairTable(AnsiString& log, TSQLMemLocalSession* session);
  // The rebuild itself, whatever database the table lives in; the new table is made where the
  // source's is. An error the copy does not log drops the new table, keeps the source and propagates.
  bool RebuildTable(AnsiString& log, TSQLMemLocalSession* session);

  // ---- the table's own machinery ----
  // Puts the cursor onto table without opening it by name; such a cursor never detaches or frees it.
  void AttachToTableData(TSQLMemTableData& table);
  void SavePosition();
  void RestorePosition();
  void FreeSavedPosition();
  bool HasSavedPosition() const { return savedBookmark_ != nullptr; }

  TSQLMemTableData* TableData() const { return table_; }
  bool BorrowedTable() const { return borrowedTable_; }

 private:
  TSQLMemDatabaseData& SessionDatabase(TSQLMemErrorCode code);
  bool InMemoryOrTemporary() const { return InMemory != 0 || Temporary != 0; }
  // The table of a table-level operation, after the cursor has closed (see the .cpp); none raises
  // "Table not found" with notFoundCode. A disk table raises transactionCode, when there is one,
  // inside a transaction. A table made for this call alone is handed to forTheCall, which
  // drops it when the caller is done.
  TSQLMemTableData& ResolveTable(TSQLMemErrorCode notFoundCode, std::optional<TSQLMemErrorCode> transactionCode,
                                 bool findOrCreate, TSQLMemTableToDrop& forTheCall);
  TSQLMemTableData& OpenTableData(TSQLMemErrorCode code) const;  // the attached table, else code "Table not found"
  void RefreshIndexAndConstraintDefs();
  // Before an edit's post, with the table's write lock held: whether the table still holds the record
  // the buffer's trailer names as PreviousRecordBuffer (where set) read it. Otherwise sets ResultCode
  // and ErrorText to the refusal (another writer deleted or changed it) and answers false.
  bool UpdatesRecordAsRead(TSQLMemTableData& table);
  // BOF, a fresh stream list and an empty filter bitmap; sameTable: the cursor's table is the object its
  // bitmap was made for (a resume after a park), whose bitmap is emptied instead of made anew.
  void StartRecordState(bool sameTable = false);
  // Whether the table's definitions differ from the given ones, position by position.
  bool DefinitionsDiffer(const TSQLMemFieldDefs& fieldDefs, const TSQLMemIndexDefs* indexDefs,
                         const TSQLMemConstraintDefs* constraintDefs) const;
  // Releases one stream entry (through its outer stream when it has one) and takes it off the list.
  void ReleaseBLOBStream(std::size_t index);
  // The one way out of a run into idleness (Rest, Park).
  bool LeaveRun(TIdle how);
  // A parked cursor's resume: attaches to the table it left, unchanged in structure.
  bool Reattach();

  TSQLMemTableData* table_ = nullptr;  // borrowed while open
  void* savedBookmark_ = nullptr;      // engine block
  Byte* savedRecordBuffer_ = nullptr;  // engine block
  bool borrowedTable_ = false;
  bool blobListOpen_ = false;
  // How the cursor is idle, and its table's structure and records stamps as it left the run.
  struct TIdleState {
    TIdle Kind = TIdle::No;
    std::uint64_t StructureStamp = 0;
    std::uint64_t RecordsStamp = 0;
  };
  TIdleState idle_;
  bool reattaching_ = false;  // the attach of a parked cursor's resume reads no definitions
  std::vector<std::unique_ptr<TSQLMemLocalBLOBStream>> blobStreams_;
};
