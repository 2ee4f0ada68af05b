// The local cursor's table-level work: opening and closing, the table's definitions, creating,
// deleting, emptying and renaming tables, indexes, loading and saving the table stream, and the
// positions the table's own machinery saves and restores.
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemRowCondition.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemLocalEngine.h"

#include "engine/foundation/SQLMemWorkCounters.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "engine/storage/SQLMemTableData.h"
#include "engine/storage/SQLMemTableStream.h"
#include "vcl/rtl/FlagHold.h"
#include "vcl/rtl/TextConv.h"

namespace {

// A temporary table goes with the last cursor that detaches from it, unless that cursor is loading it
// (its loading flag). The cursor's own short detaches take the same exemption: the close that starts a
// table-level operation (which names the table it is about to work on), a transient attach (renaming
// a field), and a failed open, which leaves the table as it found it.
class TKeepTemporaryTable {
 public:
  explicit TKeepTemporaryTable(TSQLMemCursor& cursor) : flag_(cursor.Loading), saved_(cursor.Loading) { flag_ = 1; }
  ~TKeepTemporaryTable() { flag_ = saved_; }
  TKeepTemporaryTable(const TKeepTemporaryTable&) = delete;
  TKeepTemporaryTable& operator=(const TKeepTemporaryTable&) = delete;

 private:
  Byte& flag_;
  Byte saved_;
};

}  // namespace

TSQLMemLocalCursor::TSQLMemLocalCursor() = default;

TSQLMemLocalCursor::~TSQLMemLocalCursor() {
  try {
    CloseTable();
  } catch (...) {  // a destructor never raises; the table forgets the cursor when it goes
  }
  FreeSavedPosition();
}

TSQLMemBaseSession* TSQLMemLocalCursor::StorageSession() const { return Session; }

TSQLMemDatabaseData& TSQLMemLocalCursor::SessionDatabase(TSQLMemErrorCode code) {
  TSQLMemDatabaseData* database = Session != nullptr ? Session->DatabaseData() : nullptr;
  if (database == nullptr) SQLMemError(code, SQLMemNilPointer);
  return *database;
}

TSQLMemTableData& TSQLMemLocalCursor::OpenTableData(TSQLMemErrorCode code) const {
  if (table_ == nullptr) SQLMemError(code, SQLMemTableNotFound, {TableName});
  return *table_;
}

// ---- definitions ----

void TSQLMemLocalCursor::ReadTableDefs() {
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  FieldDefs = std::make_unique<TSQLMemFieldDefs>();
  FieldDefs->Assign(table.TableFieldDefs());
  FieldDefs->UpdateLayout();
  ComputeBufferGeometry();
  if (!ProjectionSupplied()) ProjectAllFields();
  ConstraintDefs = std::make_unique<TSQLMemConstraintDefs>();
  if (table.ConstraintManager() != nullptr) ConstraintDefs->Assign(table.ConstraintManager()->ConstraintDefs);
}

void TSQLMemLocalCursor::RefreshIndexAndConstraintDefs() {
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  IndexDefs = std::make_unique<TSQLMemIndexDefs>();
  if (table.IndexManager() != nullptr) IndexDefs->Assign(table.IndexManager()->IndexDefs);
  ConstraintDefs = std::make_unique<TSQLMemConstraintDefs>();
  if (table.ConstraintManager() != nullptr) ConstraintDefs->Assign(table.ConstraintManager()->ConstraintDefs);
  // Object ids change when the table is rebuilt: find the current index again by name.
  SetIndexName(IndexName());
}

void TSQLMemLocalCursor::RefreshDefs() {
  // The table calls this while it attaches the cursor, before the cursor counts as open.
  if (table_ == nullptr || reattaching_) return;
  RefreshIndexAndConstraintDefs();
  ReadTableDefs();
}

TSQLMemIndexDefs& TSQLMemLocalCursor::GetIndexDefs() {
  if (table_ != nullptr && table_->IndexManager() != nullptr) IndexDefs->Assign(table_->IndexManager()->IndexDefs);
  return *IndexDefs;
}

bool TSQLMemLocalCursor::DefinitionsDiffer(const TSQLMemFieldDefs& fieldDefs, const TSQLMemIndexDefs* indexDefs,
                                           const TSQLMemConstraintDefs* constraintDefs) const {
  const auto differ = [](const AnsiString& a, const AnsiString& b) { return !SameNameText(a, b); };
  const TSQLMemFieldDefs& fields = table_->TableFieldDefs();
  if (fields.GetCount() != fieldDefs.GetCount()) return true;
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    const TSQLMemFieldDef& a = fields.GetFieldDef(i);
    const TSQLMemFieldDef& b = fieldDefs.GetFieldDef(i);
    if (differ(a.Name, b.Name) || a.FieldType != b.FieldType || a.Size != b.Size) return true;
  }
  const TSQLMemIndexDefs empty;
  const TSQLMemIndexDefs& indexes = table_->IndexManager() != nullptr ? table_->IndexManager()->IndexDefs : empty;
  const TSQLMemIndexDefs& given = indexDefs != nullptr ? *indexDefs : empty;
  if (indexes.GetCount() != given.GetCount()) return true;
  for (Integer i = 0; i < indexes.GetCount(); ++i) {
    const TSQLMemIndexDef& a = indexes.GetItem(i);
    const TSQLMemIndexDef& b = given.GetItem(i);
    if (differ(a.Name, b.Name) || a.GetColumnCount() != b.GetColumnCount() || a.IndexKind != b.IndexKind ||
        a.Primary != b.Primary || a.Unique != b.Unique)
      return true;
  }
  const TSQLMemConstraintDefs noConstraints;
  const TSQLMemConstraintDefs& constraints =
      table_->ConstraintManager() != nullptr ? table_->ConstraintManager()->ConstraintDefs : noConstraints;
  const TSQLMemConstraintDefs& givenConstraints = constraintDefs != nullptr ? *constraintDefs : noConstraints;
  if (constraints.GetCount() != givenConstraints.GetCount()) return true;
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    const TSQLMemConstraintDef& a = constraints.GetConstraintDef(i);
    const TSQLMemConstraintDef& b = givenConstraints.GetConstraintDef(i);
    if (differ(a.Name, b.Name) || a.Kind != b.Kind) return true;
  }
  return false;
}

// ---- open and close ----

void TSQLMemLocalCursor::StartRecordState(bool sameTable) {
  SetBeginOfData();
  CloseBLOBStreams(false);
  blobListOpen_ = true;
  // A bitmap kept through a park serves the same table object again, emptied.
  if (sameTable && View.Bitmap != nullptr && View.Bitmap->ServesTable(table_))
    View.Forget();
  else
    View.Bitmap = std::make_unique<TSQLMemRecordBitmap>(table_);
}

void TSQLMemLocalCursor::OpenTable(const TSQLMemFieldDefs* fieldDefs, const TSQLMemIndexDefs* indexDefs,
                                   const TSQLMemConstraintDefs* constraintDefs) {
  FreeSavedPosition();
  if (Open != 0) return;
  TSQLMemDatabaseData& database = SessionDatabase(SQLMemCode::LocalCursorNilSessionDatabase);
  auto* table = static_cast<TSQLMemTableData*>(InMemoryOrTemporary() ? database.FindTableData(*this)
                                                                     : database.GetTableData(*this));
  // Only an in-memory cursor given field definitions builds the table: a new one, or an existing one
  // that is to be rebuilt on open.
  bool build = InMemory != 0 && fieldDefs != nullptr && (table == nullptr || RebuildOnOpen != 0);
  const TSQLMemIndexDefs noIndexes;
  const TSQLMemConstraintDefs noConstraints;
  const auto buildTable = [&](TSQLMemTableData& target) {
    TSQLMemIndexDefs indexes;
    indexes.Assign(indexDefs != nullptr ? *indexDefs : noIndexes);
    for (Integer i = 0; i < indexes.GetCount(); ++i) indexes.GetItem(i).RootPageNo = -1;
    target.CreateTable(*this, *fieldDefs, constraintDefs != nullptr ? *constraintDefs : noConstraints, indexes);
  };
  // A table made here goes again when anything fails before the cursor is open, so that no table
  // without a schema stays behind in the database. The temporary database names the tables it makes
  // itself: the cursor then gets its own name back.
  TSQLMemTableToDrop made;
  const AnsiString requestedName = TableName;
  try {
    if (table == nullptr) {
      table = static_cast<TSQLMemTableData*>(database.CreateTableData(*this));
      if (table == nullptr) SQLMemError(SQLMemCode::LocalCursorCreateTableNilPointer, SQLMemNilPointer);
      made.reset(table);
      if (build) {
        buildTable(*table);
        build = false;
      }
    }
    table_ = table;
    table->AttachCursor(*this);
    if (build && DefinitionsDiffer(*fieldDefs, indexDefs, constraintDefs) && table->GetCursorRecordCount(*this) == 0) {
      // An empty table whose definitions changed is rebuilt; one holding records is kept as it is.
      {
        TKeepTemporaryTable keep(*this);
        table->DetachCursor(*this);
      }
      // Only a table found here is rebuilt (one made here was built above): it goes too if that fails.
      made.reset(table);
      buildTable(*table);
      table->AttachCursor(*this);
    }
  } catch (...) {
    if (table != nullptr && table_ == table) {
      TKeepTemporaryTable keep(*this);
      try {
        table->DetachCursor(*this);
      } catch (...) {  // the cursor goes with the table
      }
    }
    table_ = nullptr;
    if (made != nullptr) {
      made.reset();
      TableName = requestedName;
    }
    throw;
  }
  static_cast<void>(made.release());  // the cursor is open on it: the table stays in its database
  StartRecordState();
  Open = 1;
  borrowedTable_ = false;
}

void TSQLMemLocalCursor::CloseTable() {
  idle_ = {};
  FreeSavedPosition();
  FreeSpareRecordBuffer();
  TSQLMemTableData* table = table_;
  table_ = nullptr;
  const bool attachedItself = table != nullptr && !borrowedTable_;
  // A temporary table that this was the last cursor of is freed here, after the detach.
  if (attachedItself) DetachTableCursor(table, *this);
  borrowedTable_ = false;
  View.Clear();
  TextFilter.reset();
  FilterExpression.reset();
  KeyConditions.clear();
  FieldDefs = std::make_unique<TSQLMemFieldDefs>();
  if (!ProjectionSupplied()) ProjectedFieldDefs().Clear();
  IndexDefs = std::make_unique<TSQLMemIndexDefs>();
  ConstraintDefs = std::make_unique<TSQLMemConstraintDefs>();
  CloseBLOBStreams(false);
  blobListOpen_ = false;
  if (OwnsSession != 0 && Temporary != 0 && attachedItself) {
    delete Session;
    Session = nullptr;
    OwnsSession = 0;
  }
  Open = 0;
}

bool TSQLMemLocalCursor::Rest() { return LeaveRun(TIdle::Resting); }

bool TSQLMemLocalCursor::Park() { return LeaveRun(TIdle::Parked); }

bool TSQLMemLocalCursor::LeaveRun(TIdle how) {
  if (idle_.Kind != TIdle::No || table_ == nullptr || Open == 0 || borrowedTable_ || InMemory == 0 || Temporary != 0 ||
      !blobStreams_.empty() || HasSavedPosition() || ProjectionSupplied() || !ShowsAllFieldsAsTheyAre() ||
      TextFilter != nullptr || RecordFilter != nullptr || IsRanged())
    return false;
  idle_ = {how, table_->StructureStamp(), table_->RecordsStamp()};
  if (how == TIdle::Resting) {
    table_->AddRestingCursor(*this);
  } else {
    // An in-memory table never goes with its last cursor: the detach leaves it where it is.
    TSQLMemTableData* table = table_;
    DetachTableCursor(table, *this);
    table_ = nullptr;
  }
  FilterExpression.reset();
  KeyConditions.clear();
  // The view's bitmap stays for the same table object, which the resume finds again.
  View.Forget();
  FreeSpareRecordBuffer();
  SetBeginOfData();
  return true;
}

void TSQLMemLocalCursor::SentAway() noexcept {
  // The table took the cursor off its lists: it is parked now, as Park leaves it.
  table_ = nullptr;
  idle_.Kind = TIdle::Parked;
}

bool TSQLMemLocalCursor::Resume() {
  if (idle_.Kind == TIdle::No) return false;
  if (idle_.Kind == TIdle::Parked || table_ == nullptr || !table_->TakeBackRestingCursor(*this)) {
    idle_.Kind = TIdle::Parked;  // sent away meanwhile
    return Reattach();
  }
  idle_.Kind = TIdle::No;
  // Attached, it would read the definitions it has, which are no longer the table's.
  if (table_->StructureStamp() != idle_.StructureStamp) return false;
  if (table_->RecordsStamp() != idle_.RecordsStamp) {
    // Another writer changed the records: the cursor leaves and attaches again, as a parked one does.
    DetachTableCursor(table_, *this);
    idle_.Kind = TIdle::Parked;
    return Reattach();
  }
  StartRecordState(true);
  return true;
}

bool TSQLMemLocalCursor::Reattach() {
  if (table_ != nullptr) return false;
  TSQLMemDatabaseData* database = Session != nullptr ? Session->DatabaseData() : nullptr;
  auto* table = database != nullptr ? static_cast<TSQLMemTableData*>(database->FindTableData(*this)) : nullptr;
  // Stamps are never given twice: the same stamp is the same table object with the same definitions.
  if (table == nullptr || table->StructureStamp() != idle_.StructureStamp) return false;
  table_ = table;
  {
    const TFlagHold quiet(reattaching_);
    try {
      table->AttachCursor(*this);
    } catch (...) {
      table_ = nullptr;
      throw;
    }
  }
  idle_.Kind = TIdle::No;
  StartRecordState(true);
  ++WorkCounters().SourcesReattached;
  return true;
}

void TSQLMemLocalCursor::AttachToTableData(TSQLMemTableData& table) {
  FreeSavedPosition();
  table_ = &table;
  SetBeginOfData();
  RefreshIndexAndConstraintDefs();
  StartRecordState();
  ReadTableDefs();
  Open = 1;
  borrowedTable_ = true;
}

// ---- table resolution ----

TSQLMemTableData& TSQLMemLocalCursor::ResolveTable(TSQLMemErrorCode notFoundCode,
                                                   std::optional<TSQLMemErrorCode> transactionCode, bool findOrCreate,
                                                   TSQLMemTableToDrop& forTheCall) {
  {
    // The table the operation names stays, also when this cursor was the last one on it.
    TKeepTemporaryTable keep(*this);
    CloseTable();
  }
  TSQLMemDatabaseData& database = SessionDatabase(notFoundCode);
  TSQLMemDatabaseTable* table = nullptr;
  if (InMemoryOrTemporary()) {
    table = database.FindTableData(*this);
  } else {
    if (transactionCode && Session->InTransaction()) SQLMemError(*transactionCode, SQLMemNotInsideTransaction);
    // A cursor of neither kind keeps no table between calls: the table is made (or found) for this
    // call and goes when it ends.
    table = findOrCreate ? database.GetTableData(*this) : database.CreateTableData(*this);
    forTheCall.reset(static_cast<TSQLMemTableData*>(table));
  }
  if (table == nullptr) SQLMemError(notFoundCode, SQLMemTableNotFound, {TableName});
  return *static_cast<TSQLMemTableData*>(table);
}

void TSQLMemLocalCursor::CreateTable(const TSQLMemFieldDefs& fieldDefs, const TSQLMemIndexDefs& indexDefs,
                                     const TSQLMemConstraintDefs& constraintDefs) {
  CloseTable();
  TSQLMemDatabaseData& database = SessionDatabase(SQLMemCode::LocalCursorCreateTableNilPointer);
  if (InMemoryOrTemporary() && database.FindTableData(*this) != nullptr) DeleteTable(false);
  auto* table = static_cast<TSQLMemTableData*>(database.GetTableData(*this));
  if (table == nullptr) SQLMemError(SQLMemCode::LocalCursorCreateTableNilPointer, SQLMemNilPointer);
  TSQLMemIndexDefs indexes;
  indexes.Assign(indexDefs);
  for (Integer i = 0; i < indexes.GetCount(); ++i) indexes.GetItem(i).RootPageNo = -1;
  // Refused definitions leave no table without a schema behind in the database.
  TSQLMemTableToDrop unbuilt(table);
  table->CreateTable(*this, fieldDefs, constraintDefs, indexes);
  static_cast<void>(unbuilt.release());
}

void TSQLMemLocalCursor::DeleteTable(bool dropForeignKeys) {
  TSQLMemTableToDrop forTheCall;
  TSQLMemTableData* table = &ResolveTable(SQLMemCode::LocalCursorResolveTableDelete,
                                          SQLMemCode::LocalCursorDeleteTableInsideTransaction, false, forTheCall);
  // A table that answers it is to go is dropped here, after the call; then nothing is left to drop.
  DropTableData(table, Session, dropForeignKeys, false);
  if (table == nullptr) static_cast<void>(forTheCall.release());
}

void TSQLMemLocalCursor::EmptyTable() {
  TSQLMemTableToDrop forTheCall;
  ResolveTable(SQLMemCode::LocalCursorEmptyTableResolveTable, std::nullopt, true, forTheCall).EmptyTable(this, false);
}

bool TSQLMemLocalCursor::EmptyOpenTable() {
  if (Open == 0 || table_ == nullptr || borrowedTable_ || !blobStreams_.empty()) return false;
  if (!table_->EmptyUnderOwnCursor(*this)) return false;
  // The position, the stream list and the filter bitmap named records that are gone.
  StartRecordState(true);
  return true;
}

void TSQLMemLocalCursor::ReserveRecords(Int64 count) noexcept {
  if (Open != 0 && table_ != nullptr) table_->ReserveRecords(count);
}

void TSQLMemLocalCursor::RenameTable(const AnsiString& newName) {
  TSQLMemTableToDrop forTheCall;
  ResolveTable(SQLMemCode::LocalCursorResolveTableRename, SQLMemCode::LocalCursorRenameTableInsideTransaction, false,
               forTheCall)
      .RenameTable(newName);
  TableName = newName;
}

void TSQLMemLocalCursor::RenameField(const AnsiString& oldName, const AnsiString& newName) {
  TSQLMemTableToDrop forTheCall;
  TSQLMemTableData& table = ResolveTable(SQLMemCode::LocalCursorRenameFieldResolveTable,
                                         SQLMemCode::LocalCursorTableNotExclusive, false, forTheCall);
  // A short attach, undone in reverse order before a table made for the call goes: a temporary table
  // without other cursors stays when it ends.
  const TValueHold<TSQLMemTableData*> borrow(table_, &table);  // nil again after: ResolveTable closed the cursor
  TKeepTemporaryTable keep(*this);
  table.AttachCursor(*this);
  struct Detach {
    TSQLMemTableData& table;
    TSQLMemLocalCursor& cursor;
    ~Detach() {
      try {
        table.DetachCursor(cursor);
      } catch (...) {  // the rename's own error, if any, is the one to report
      }
    }
  } detach{table, *this};
  table.RenameField(oldName, newName);
}

// ---- indexes ----

void TSQLMemLocalCursor::AddIndex(const TSQLMemIndexDef& indexDef) {
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  if (IndexDefs->FindByName(indexDef.Name) != nullptr)
    SQLMemError(SQLMemCode::LocalCursorAddIndexCannotCreateExistingIndex, SQLMemCannotCreateExistingIndex,
                {indexDef.Name});
  TSQLMemIndexDef copy;
  copy.Assign(indexDef);
  table.AddIndex(copy, *this);
  RefreshIndexAndConstraintDefs();
  NotifyIndexDefsChanged();
}

void TSQLMemLocalCursor::DeleteIndex(const AnsiString& indexName) {
  TSQLMemTableData& table = OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  const TSQLMemIndexDef* index = IndexDefs->FindByName(indexName);
  if (index == nullptr)
    SQLMemError(SQLMemCode::LocalCursorDeleteIndexCannotDeleteMissingIndex, SQLMemCannotDeleteMissingIndex,
                {indexName});
  table.DeleteIndex(index->ObjectId, this);
  RefreshIndexAndConstraintDefs();
  NotifyIndexDefsChanged();
}

void TSQLMemLocalCursor::DeleteAllIndexes() {
  OpenTableData(SQLMemCode::LocalCursorTableNotFound).DeleteAllIndexes(this);
  RefreshIndexAndConstraintDefs();
  NotifyIndexDefsChanged();
}

AnsiString TSQLMemLocalCursor::FindIndexForSort(const std::vector<AnsiString>& fieldNames,
                                                const std::vector<AnsiString>& descending,
                                                const std::vector<AnsiString>& caseInsensitive) {
  return OpenTableData(SQLMemCode::LocalCursorTableNotFound).FindIndexForSort(fieldNames, descending, caseInsensitive);
}

bool TSQLMemLocalCursor::IsTemporaryTable() { return table_ != nullptr && table_->IsTemporary(); }

bool TSQLMemLocalCursor::IsInMemoryTable() { return table_ != nullptr && table_->IsInMemory(); }

// ---- the table stream ----

void TSQLMemLocalCursor::LoadTableFromStream(TStream& stream) {
  struct LoadingFlag {
    Byte& flag;
    explicit LoadingFlag(Byte& f) : flag(f) { flag = 1; }
    ~LoadingFlag() { flag = 0; }
  } loading{Loading};
  TSQLMemDatabaseData& database = SessionDatabase(SQLMemCode::LocalCursorTableNotFound);
  TSQLMemTableData* table = nullptr;
  TSQLMemTableData* replaced = nullptr;
  if (database.Temporary() != 0) {
    // A temporary table's stream has no header and names no table: the load always makes a new table,
    // so that a stream loaded twice gives two tables and no other table is replaced.
    table = static_cast<TSQLMemTableData*>(database.CreateTableData(*this));
  } else {
    // The header is checked before anything is replaced: a foreign or damaged stream leaves the table
    // of that name alone. So does a body that fails anywhere: the stream loads into a new table beside
    // the one of its name (which lookups by name still find first), and that one is dropped only once
    // the whole stream has loaded. Its guards run before the load, so a table that cannot go is not
    // loaded for nothing.
    TableName = CheckTableStreamHeader(stream).TableName;
    replaced = static_cast<TSQLMemTableData*>(database.FindTableData(*this));
    if (replaced != nullptr) {
      CloseTable();
      replaced->CheckCanDelete(true, false);
    }
    table = static_cast<TSQLMemTableData*>(database.CreateTableData(*this));
  }
  if (table == nullptr) SQLMemError(SQLMemCode::LocalCursorTableNotFound, SQLMemTableNotFound, {TableName});
  // The load never drops the table itself: a half-loaded table goes here, once.
  TSQLMemTableToDrop halfLoaded(table);
  try {
    // The memory table reads the table stream; the other kinds fill their load slot (the temporary
    // table reads its own stream form there).
    RebuiltIndexes.clear();
    if (auto* memoryTable = dynamic_cast<TSQLMemMemoryTableData*>(table)) {
      memoryTable->LoadFromStream(stream, StreamProgress, LoadMemory);
      RebuiltIndexes = memoryTable->RebuiltIndexes();
    } else {
      table->CheckCanLoad(stream);
    }
    // The old table goes with the foreign keys that tie it, as a delete of it does; should it refuse
    // now, the loaded table goes instead.
    DropTableData(replaced, Session, true, false);
  } catch (...) {
    halfLoaded.reset();
    table_ = nullptr;
    throw;
  }
  static_cast<void>(halfLoaded.release());
  TableName = table->GetTableName();
  table_ = nullptr;
}

void TSQLMemLocalCursor::SaveTableToStream(TStream& stream, Byte algorithm, Byte level, Int64 headerSizeValue,
                                           bool ignoreOpenCursors, bool keepAttached) {
  if (Session == nullptr) SQLMemError(SQLMemCode::LocalCursorNilSessionDatabase, SQLMemNilPointer);
  TSQLMemDatabaseData* database = Session->DatabaseData();
  if (database == nullptr) {
    const auto flag = [](Byte value) { return AnsiString(value != 0 ? "True" : "False"); };
    SQLMemError(SQLMemCode::LocalCursorSaveTableToStreamDatabaseDataNotFound, SQLMemDatabaseDataNotFound,
                {Session->DatabaseName, Session->DatabaseFileName, Utf16ToCp1250(Session->DatabaseFileNameUnicode),
                 flag(Session->InMemory), flag(Session->Temporary)});
  }
  auto* table = static_cast<TSQLMemTableData*>(database->FindTableData(*this));
  if (table == nullptr) SQLMemError(SQLMemCode::LocalCursorTableNotFound, SQLMemTableNotFound, {TableName});
  // As for the load: the memory table writes the table stream, the other kinds their save slot.
  if (auto* memoryTable = dynamic_cast<TSQLMemMemoryTableData*>(table))
    memoryTable->SaveToStream(stream, algorithm, level, headerSizeValue, ignoreOpenCursors, StreamProgress);
  else
    table->CheckCanSave(stream, algorithm, level, headerSizeValue, ignoreOpenCursors);
  // Only a cursor that is open on the table has anything to detach.
  if (!keepAttached && table_ == table && !borrowedTable_) CloseTable();
}

// ---- saved positions ----

void TSQLMemLocalCursor::SavePosition() {
  FreeSavedPosition();
  if (CurrentRecordBuffer != nullptr) {
    savedRecordBuffer_ = AllocRecordBuffer();
    std::memcpy(savedRecordBuffer_, CurrentRecordBuffer, static_cast<std::size_t>(RecordBufferSize));
  }
  savedBookmark_ = GetBookmark();
}

void TSQLMemLocalCursor::RestorePosition() {
  if (savedBookmark_ == nullptr) return;
  SetBookmark(savedBookmark_);
  if (savedRecordBuffer_ == nullptr)
    CurrentRecordBuffer = nullptr;
  else if (CurrentRecordBuffer != nullptr)
    std::memcpy(CurrentRecordBuffer, savedRecordBuffer_, static_cast<std::size_t>(RecordBufferSize));
  FreeSavedPosition();
}

void TSQLMemLocalCursor::FreeSavedPosition() {
  FreeBookmark(savedBookmark_);
  if (savedRecordBuffer_ != nullptr) FreeRecordBuffer(savedRecordBuffer_);
}
