// The table component: properties, the operation cursor, the open, the whole-table operations other
// than files and restructuring, sequences and registration.
#include "engine/dataset/SQLMemTable.h"

#include "engine/dataset/SQLMemFieldTypeNames.h"
#include "engine/dataset/SQLMemMain.h"
#include "engine/dataset/SQLMemTableHold.h"
#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/DBConsts.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/PropertyTable.h"

namespace {

constexpr char kCannotCreateCursor[] = "Error - cannot create cursor";
constexpr char kDatabaseReadOnly[] = "Error - database is in read only mode";
constexpr char kTableDoesNotExist[] = "Table '%s' does not exist";

}  // namespace

// Each definition list has a copy beside it; InternalInitFieldDefs fills both.
TSQLMemTable::TSQLMemTable(TComponent* owner)
    : TSQLMemDataSet(owner),
      masterLink_(std::make_unique<TMasterDataLink>(this)),
      tableName_(MakeUniqueName("Table")),
      advFieldDefs_(std::make_unique<TSQLMemAdvFieldDefs>()),
      foreignKeyDefs_(std::make_unique<TSQLMemForeignKeyDefs>()),
      advFieldDefsCopy_(std::make_unique<TSQLMemAdvFieldDefs>()),
      foreignKeyDefsCopy_(std::make_unique<TSQLMemForeignKeyDefs>()) {}

// The dataset's destructor closes the table; the master link goes after it.
TSQLMemTable::~TSQLMemTable() = default;

// ---- properties ----

void TSQLMemTable::SetTableName(const AnsiString& value) {
  // While the component is read from a stream or designed, the name is taken as is, with no
  // inactive check and no event.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csDesigning)) {
    tableName_ = value;
    return;
  }
  // The same name changes nothing; any other name needs a closed table and sends a property-change
  // event.
  if (tableName_ == value) return;
  CheckInactive();
  tableName_ = value;
  DataEvent(dePropertyChange, 0);
}

void TSQLMemTable::SetTemporary(bool value) {
  CheckInactive();
  temporary_ = value;
  // Turning Temporary on also points the table at the "TEMP" database; turning it off leaves
  // DatabaseName as it is.
  if (value) SetDatabaseName("TEMP");
}

bool TSQLMemTable::Exists() {
  if (Cursor() != nullptr) return true;
  if (tableName_.empty()) return false;
  // With a database already held, it is asked directly; otherwise a hold is taken just for the
  // check.
  if (Database() != nullptr) return Database()->TableExists(tableName_);
  try {
    TSQLMemTableHold hold(*this, hrTableOperation);
    return Database() != nullptr && Database()->TableExists(tableName_);
  } catch (const ESQLMemException& e) {
    // A database name that cannot be opened reports no table rather than raising; any other
    // failure still raises.
    if (e.NativeError() == SQLMemCode::DataSetHoldDatabaseCannotOpenDatabase) return false;  // no database of that name
    throw;
  }
}

// ---- cursors ----

bool TSQLMemTable::RestAttachedForNextRun() {
  auto* cursor = dynamic_cast<TSQLMemLocalCursor*>(Cursor());
  // A cursor that a query read as its result and let go of comes back to this component as it was.
  if (Active() && cursor != nullptr && cursor->OwnerDataSet == nullptr && cursor->CurrentRecordBuffer == nullptr &&
      cursorBuffer_) {
    // The cursor gets back its owner and this component's record buffer. The buffer size is the
    // trailer offset plus the bookmark size plus the size of the calculated fields, summed with
    // CheckedAdd.
    cursor->OwnerDataSet = this;
    cursor->RecordBufferSize = CheckedAdd<Integer>(cursor->TrailerOffset + kSQLMemBookmarkSize, CalcFieldsSize());
    cursor->CurrentRecordBuffer = cursorBuffer_.Get();
  }
  // A cursor that a query read as its live result and let go of is the query's no more, nor this one's.
  if (!Active() || State() != dsBrowse || cursor == nullptr || Filtered() || cursor->OwnerDataSet != this ||
      cursor->CurrentRecordBuffer == nullptr)
    return false;
  // The next run finds the table in its own order, as an open does.
  if (!indexSelection_.empty()) SelectIndex(AnsiString(), false);
  return cursor->Rest();
}

bool TSQLMemTable::ResumeRun() {
  auto* cursor = dynamic_cast<TSQLMemLocalCursor*>(Cursor());
  return Active() && cursor != nullptr && cursor->Resume();
}

std::unique_ptr<TSQLMemLocalCursor> TSQLMemTable::CreateOperationCursor() {
  if (Database() == nullptr) {
    // While the owner is being read, a missing database gives no cursor and no error.
    if (OwnerBeingRead()) return nullptr;
    SQLMemError(SQLMemCode::TableCreateOperationCursorNilPointer, SQLMemNilPointer);
  }
  // The cursor comes back unconfigured; callers set its session, name and flags.
  return std::make_unique<TSQLMemLocalCursor>();
}

void TSQLMemTable::ApplyOperationSettings(TSQLMemLocalCursor& cursor) const {
  cursor.Session = Database()->Connection();
  cursor.TableName = tableName_;
  cursor.Temporary = temporary_ ? 1 : 0;
  cursor.InMemory = InMemory() ? 1 : 0;
  // Whole-table operations always use a cursor that is exclusive and not read-only, whatever the
  // component's Exclusive and ReadOnly say.
  cursor.ReadOnly = 0;
  cursor.Exclusive = 1;
}

void TSQLMemTable::CheckTableName() {
  // A temporary table may have an empty name; CreateTable takes back the name the engine chose.
  if (!temporary_ && tableName_.empty()) DatabaseError(SNoTableName, this);
}

void TSQLMemTable::AddMissingFieldDefs() {
  for (int i = 0; i < Fields().Count(); ++i) {
    const TField* field = Fields()[i];
    // Only data fields that have no definition of the same name are added, so fields given at
    // design time become definitions.
    if (field->FieldKind() != fkData || FieldDefExists(FieldDefs(), field->FieldName())) continue;
    FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
  }
}

std::unique_ptr<TSQLMemLocalCursor> TSQLMemTable::OpenEngineCursor() {
  std::unique_ptr<TSQLMemLocalCursor> cursor = CreateOperationCursor();
  // CreateOperationCursor returns nullptr without raising only while the owner is being read, and
  // in that case the open also returns nullptr.
  if (cursor == nullptr) {
    if (OwnerBeingRead()) return nullptr;
    SQLMemError(SQLMemCode::TableCannotCreateCursor, kCannotCreateCursor);
  }
  cursor->Session = Database()->Connection();
  cursor->TableName = tableName_;
  // Unlike ApplyOperationSettings, the open takes the component's own Exclusive and ReadOnly.
  cursor->Exclusive = exclusive_ ? 1 : 0;
  cursor->ReadOnly = ReadOnly() ? 1 : 0;
  cursor->InMemory = InMemory() ? 1 : 0;
  cursor->AllocationStep = memoryTableAllocBy_;
  cursor->Temporary = temporary_ ? 1 : 0;
  ApplyDataSetCursorOptions(*cursor);
  // Definitions kept from an earlier open describe what the table was then: the table is opened as it
  // is now, never made or rebuilt from them.
  if (!KeepDefinitions()) AddMissingFieldDefs();
  const bool haveFields = !KeepDefinitions() && FieldDefs().Count() > 0;
  if (haveFields) {
    EngineFieldDefs().Clear();
    FieldDefsToEngineFieldDefs(FieldDefs(), EngineFieldDefs());
  }
  // Index definitions name their fields among the field definitions; without those the existing
  // table's own indexes serve.
  if (haveFields && IndexDefs().Count() > 0) {
    EngineIndexDefs().Clear();
    IndexDefsToEngineIndexDefs(IndexDefs(), FieldDefs(), *advFieldDefs_, EngineIndexDefs());
    // The index definitions are copied at the time they were handed to the engine.
    IndexDefsCopy().Assign(&IndexDefs());
  }
  // Without field definitions the table must exist: nothing is built from an empty list.
  cursor->OpenTable(haveFields ? &EngineFieldDefs() : nullptr, &EngineIndexDefs(), &ConstraintDefs());
  // The engine may open the table read-only even when it was not asked to; the component's
  // ReadOnly follows what the cursor reports.
  SetReadOnly(cursor->ReadOnly != 0);
  return cursor;
}

AnsiString TSQLMemTable::ResolveIndexName(const AnsiString& text, bool byFields) {
  if (text.empty()) return {};
  if (!byFields) return text;
  // Marking the index list as not updated makes the lookup read the definitions afresh.
  IndexDefs().SetUpdated(false);
  return IndexDefs().FindIndexForFields(text)->Name();
}

TSQLMemCursor* TSQLMemTable::CreateCursorHandle() {
  CheckTableName();
  // A kept cursor is returned as it is, with no new index selection applied.
  if (keptCursor_ != nullptr) return keptCursor_;
  std::unique_ptr<TSQLMemLocalCursor> cursor = OpenEngineCursor();
  if (cursor == nullptr) return nullptr;
  const AnsiString indexName = ResolveIndexName(indexSelection_, indexByFields_);
  if (!indexName.empty()) cursor->SetIndexName(indexName);
  // Ownership passes to the caller as a raw pointer.
  return cursor.release();
}

void TSQLMemTable::InternalInitFieldDefs() {
  TSQLMemDataSet::InternalInitFieldDefs();
  advFieldDefs_->Clear();
  foreignKeyDefs_->Clear();
  // Without a cursor the advanced and foreign-key definitions stay empty, and so do their copies
  // taken below.
  if (Cursor() != nullptr) {
    // NOT NULL and CHECK constraints name their column by its place among all fields of the table.
    const TSQLMemFieldDefs& tableFields = Cursor()->FieldDefs != nullptr ? *Cursor()->FieldDefs : EngineFieldDefs();
    EngineDefsToAdvFieldDefs(EngineFieldDefs(), tableFields, ConstraintDefs(), *advFieldDefs_);
    ConstraintDefsToForeignKeyDefs(ConstraintDefs(), *foreignKeyDefs_);
  }
  advFieldDefsCopy_->Assign(*advFieldDefs_);
  foreignKeyDefsCopy_->Assign(foreignKeyDefs_.get());
}

void TSQLMemTable::CloseCursor() {
  TSQLMemDataSet::CloseCursor();
  // With KeepDefinitions on, the advanced definitions stay after close, together with the other
  // kept definitions.
  if (!KeepDefinitions()) advFieldDefs_->Clear();
}

// ---- the frame of the whole-table operations ----

void TSQLMemTable::RunTableOperation(TSQLMemErrorCode noCursorCode, bool checkName, bool refuseReadOnly, bool mustExist,
                                     const std::function<void(TSQLMemLocalCursor& cursor)>& operation) {
  CheckInactive();
  if (checkName) CheckTableName();
  // The database hold lasts until the operation returns. The read-only and existence checks come
  // after it, because they need the database.
  TSQLMemTableHold hold(*this, hrTableOperation);
  if (refuseReadOnly && Database() != nullptr && Database()->ReadOnly()) DatabaseError(kDatabaseReadOnly);
  if (mustExist && !Exists()) DatabaseErrorFmt(kTableDoesNotExist, {tableName_});
  std::unique_ptr<TSQLMemLocalCursor> cursor = CreateOperationCursor();
  if (cursor == nullptr) SQLMemError(noCursorCode, kCannotCreateCursor);
  ApplyOperationSettings(*cursor);
  operation(*cursor);
}

void TSQLMemTable::PrepareCreateDefinitions() {
  AddMissingFieldDefs();
  // Advanced definitions, when there are any, are the source: FieldDefs are rewritten from them.
  // Otherwise they are built from FieldDefs.
  if (advFieldDefs_->Count() == 0)
    FieldDefsToAdvFieldDefs(FieldDefs(), *advFieldDefs_);
  else
    AdvFieldDefsToFieldDefs(*advFieldDefs_, FieldDefs());
  if (IndexDefs().Count() > 0) {
    EngineIndexDefs().Clear();
    IndexDefsToEngineIndexDefs(IndexDefs(), FieldDefs(), *advFieldDefs_, EngineIndexDefs());
  }
  // The engine's field definitions and constraints come from the advanced and foreign-key
  // definitions, last of all.
  AdvFieldDefsToEngineDefs(*advFieldDefs_, EngineFieldDefs(), EngineIndexDefs(), temporary_, ConstraintDefs());
  ForeignKeyDefsToConstraintDefs(*foreignKeyDefs_, ConstraintDefs());
}

void TSQLMemTable::CreateTable() {
  RunTableOperation(SQLMemCode::TableCreateTableRunTableOperation, true, true, false,
                    [this](TSQLMemLocalCursor& cursor) {
                      cursor.AllocationStep = memoryTableAllocBy_;
                      PrepareCreateDefinitions();
                      cursor.CreateTable(EngineFieldDefs(), EngineIndexDefs(), ConstraintDefs());
                      // A temporary table takes the name the engine gave it.
                      if (temporary_) SetTableName(cursor.TableName);
                    });
}

void TSQLMemTable::DeleteTable(bool force) {
  RunTableOperation(SQLMemCode::TableDeleteTableRunTableOperation, true, true, false,
                    [force](TSQLMemLocalCursor& cursor) { cursor.DeleteTable(force); });
}

void TSQLMemTable::EmptyTable() {
  RunTableOperation(SQLMemCode::TableEmptyTableRunTableOperation, true, true, false,
                    [](TSQLMemLocalCursor& cursor) { cursor.EmptyTable(); });
}

void TSQLMemTable::RenameTable(const AnsiString& newName) {
  RunTableOperation(SQLMemCode::TableRenameTableRunTableOperation, false, true, false,
                    [this, &newName](TSQLMemLocalCursor& cursor) {
                      cursor.RenameTable(newName);
                      // The component's name follows only after the engine rename succeeded.
                      SetTableName(newName);
                    });
}

void TSQLMemTable::RenameField(const AnsiString& oldName, const AnsiString& newName) {
  RunTableOperation(SQLMemCode::TableRenameFieldRunTableOperation, false, false, false,
                    [&](TSQLMemLocalCursor& cursor) { cursor.RenameField(oldName, newName); });
}

void TSQLMemTable::AddForeignKey(const TSQLMemForeignKeyDef& def) {
  RunTableOperation(SQLMemCode::TableAddForeignKeyRunTableOperation, false, false, true,
                    [&def](TSQLMemLocalCursor& cursor) {
                      TSQLMemConstraintDefForeignKey constraint;
                      ForeignKeyDefToConstraintDef(def, constraint);
                      // The existing table is opened with no definitions before the constraint is
                      // added.
                      cursor.OpenTable(nullptr, nullptr, nullptr);
                      cursor.AddForeignKey(constraint);
                    });
}

void TSQLMemTable::DropConstraint(const AnsiString& name, bool force) {
  RunTableOperation(SQLMemCode::TableDropConstraintRunTableOperation, false, false, true,
                    [&name, force](TSQLMemLocalCursor& cursor) {
                      // The existing table is opened with no definitions, then the constraint is
                      // dropped with force as given.
                      cursor.OpenTable(nullptr, nullptr, nullptr);
                      cursor.DropConstraint(name, false, force);
                    });
}

// ---- sequences and progress ----

namespace {

// The table field behind Fields()[fieldIndex] of an open table.
Integer TableFieldNoOf(TSQLMemTable& table, TSQLMemCursor& cursor, Integer fieldIndex) {
  const TField* field = table.Fields()[fieldIndex];
  const Integer fieldNo = field->FieldNo();
  const TSQLMemFieldDefs& projected = cursor.ProjectedFieldDefs();
  // FieldNo counts from 1 among the projected fields and must lie within them.
  if (fieldNo < 1 || fieldNo > projected.GetCount())
    SQLMemError(SQLMemCode::BlobStreamInvalidFieldNumber, SQLMemInvalidFieldNumber, {fieldNo, projected.GetCount()});
  const Integer tableFieldNo = projected.GetFieldDef(fieldNo - 1).TableFieldNo;
  // A negative TableFieldNo falls back to the projected position: a field with FieldNo 3 maps to
  // table field 5 when its definition says 5, and to 2 when it says -1.
  return tableFieldNo >= 0 ? tableFieldNo : fieldNo - 1;
}

}  // namespace

TSQLMemCursor& TSQLMemTable::OpenCursorFor(TSQLMemErrorCode code) const {
  // A closed table, or one with no cursor, raises the code the caller gives.
  if (!Active() || Cursor() == nullptr) SQLMemError(code, SQLMemDatasetNotOpened);
  return *Cursor();
}

Int64 TSQLMemTable::GetLastAutoincValue(Integer fieldIndex) {
  TSQLMemCursor& cursor = OpenCursorFor(SQLMemCode::TableGetLastAutoincValueOpenCursorFor);
  return cursor.GetLastAutoincValue(TableFieldNoOf(*this, cursor, fieldIndex));
}

Int64 TSQLMemTable::GetLastAutoincValueByName(std::string_view fieldName) {
  const TField* field = Fields().FieldByName(fieldName);
  return GetLastAutoincValue(Fields().IndexOf(field));
}

void TSQLMemTable::SetLastAutoincValue(Integer fieldIndex, Int64 value) {
  TSQLMemCursor& cursor = OpenCursorFor(SQLMemCode::TableSetLastAutoincValueOpenCursorFor);
  cursor.SetLastAutoincValue(TableFieldNoOf(*this, cursor, fieldIndex), value);
}

void TSQLMemTable::DoProgress(TSQLMemTableOperation operation, bool& abort, double progress) {
  // With no handler, nothing happens; a handler may set abort to stop the operation.
  if (OnProgress) OnProgress(this, progress, operation, abort);
}

// ---- registration ----

namespace {

// The names under which the index Options set is streamed.
const TIdents<TIndexOption> kIndexOptions = {{"ixPrimary", ixPrimary},
                                             {"ixUnique", ixUnique},
                                             {"ixDescending", ixDescending},
                                             {"ixCaseInsensitive", ixCaseInsensitive},
                                             {"ixExpression", ixExpression},
                                             {"ixNonMaintained", ixNonMaintained}};

}  // namespace

void RegisterSQLMemTable(const std::function<void(TPropertyTableOf<TSQLMemTable>& table)>& more) {
  // The dataset's property table is registered first, so the table's registration can build on it.
  if (FindPropertyTable(typeid(TSQLMemDataSet)) == nullptr) RegisterSQLMemDataSet();
  // The definition items are shared with other dataset components: registered once.
  if (FindPropertyTable(typeid(TFieldDef)) == nullptr) {
    RegisterStreamedClass<TFieldDef>("TFieldDef", [](TPropertyTableOf<TFieldDef>& p) {
      p.StringProp("Name", &TFieldDef::SetName);
      p.EnumProp("DataType", &TFieldDef::SetDataType, FieldTypeIdents());
      p.IntegerProp("Size", &TFieldDef::SetSize);
      p.BoolProp("Required", &TFieldDef::SetRequired);
    });
  }
  if (FindPropertyTable(typeid(TIndexDef)) == nullptr) {
    RegisterStreamedClass<TIndexDef>("TIndexDef", [](TPropertyTableOf<TIndexDef>& p) {
      p.StringProp("Name", &TIndexDef::SetName);
      p.StringProp("Fields", &TIndexDef::SetFields);
      p.SetProp<TIndexOptions>("Options", &TIndexDef::SetOptions, kIndexOptions);
      p.StringProp("DescFields", &TIndexDef::SetDescFields);
      p.StringProp("CaseInsFields", &TIndexDef::SetCaseInsFields);
    });
  }
  RegisterStreamedClass<TSQLMemTable, TSQLMemDataSet>("TSQLMemTable", [&more](TPropertyTableOf<TSQLMemTable>& p) {
    p.StringProp("SessionName", &TSQLMemTable::SetSessionName);
    p.CollectionProp("FieldDefs", [](TSQLMemTable& t) -> TFieldDefs& { return t.FieldDefs(); });
    p.CollectionProp("IndexDefs", [](TSQLMemTable& t) -> TIndexDefs& { return t.IndexDefs(); });
    p.StringProp("TableName", &TSQLMemTable::SetTableName);
    p.BoolProp("Exclusive", &TSQLMemTable::SetExclusive);
    p.IntegerProp("MemoryTableAllocBy", &TSQLMemTable::SetMemoryTableAllocBy);
    p.EventProp("OnProgress", &TSQLMemTable::OnProgress);
    TSQLMemTable::DefineIndexProperties(p);
    // more lets a caller add further properties to the same table before registration ends.
    if (more) more(p);
  });
}
