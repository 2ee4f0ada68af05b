// The engine dataset's life: construction, names, the database hold, opening and closing the cursor,
// field and index definitions from the cursor, and index switching.
#include "engine/dataset/SQLMemDataSet.h"

#include <cstring>
#include <utility>

#include "engine/dataset/SQLMemDefinitions.h"
#include "engine/dataset/SQLMemMain.h"
#include "engine/dataset/SQLMemSessionComponent.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemDatabaseData.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/DBConsts.h"
#include "vcl/db/FieldDefs.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/ExceptionHandler.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/TryFinally.h"

namespace {

bool EngineKnowsInMemoryDatabase(const AnsiString& name) {
  if (name == "MEMORY") return true;
  const TSQLMemDatabaseData* data = FindDatabaseData(name);
  return data != nullptr && data->InMemory() != 0;
}

// Copies index definitions item by item, then each one's CaseInsFields and DescFields.
void CopyIndexDefs(const TIndexDefs& source, TIndexDefs& dest) {
  dest.Clear();
  for (int i = 0; i < source.Count(); ++i) {
    const TIndexDef* from = source.Items(i);
    TIndexDef* to = dest.AddIndexDef();
    to->Assign(from);
    to->SetCaseInsFields(from->CaseInsFields());
    to->SetDescFields(from->DescFields());
  }
}

}  // namespace

// ---- construction ----

TSQLMemDataSet::TSQLMemDataSet(TComponent* owner)
    : TDataSet(owner),
      indexDefs_(std::make_unique<TIndexDefs>(this)),
      indexDefsCopy_(std::make_unique<TIndexDefs>(nullptr)),
      engineFieldDefs_(std::make_unique<TSQLMemFieldDefs>()),
      engineIndexDefs_(std::make_unique<TSQLMemIndexDefs>()),
      constraintDefs_(std::make_unique<TSQLMemConstraintDefs>()) {
  DataSetList().Add(this);
  inList_ = true;
  // Handed on to the cursors that tables and queries make.
  if (owner != nullptr && owner->ComponentState().Contains(csDesigning)) DataSetInDesignState = true;
}

void TSQLMemDataSet::DestroyOwned() {
  spareFields_.Drop();
  TDataSet::DestroyOwned();
}

TSQLMemDataSet::~TSQLMemDataSet() {
  FreeEditCopy();
  try {
    Close();
  } catch (...) {
  }
  // A close that failed half-way still lets the database go.
  try {
    if (cursor_ != nullptr) DestroyCursorHandle();
    while (holdSet_ != 0) {
      for (Byte reason = 0; reason < 16; ++reason)
        if (HoldsDatabase(reason)) HoldDatabase(reason, false);
    }
  } catch (...) {
  }
  FreeKeyBuffers();
  FreeCursorBuffer();
  FreeValueArrays();
  if (inList_ && DataSetUnitStarted()) DataSetList().Remove(this);
}

bool TSQLMemDataSet::OwnerBeingRead() const { return OwnerBeingCreated(this); }

// ---- names ----

void TSQLMemDataSet::SetDatabaseName(const AnsiString& value) {
  if (ComponentState().Contains(csReading)) {
    databaseName_ = value;
    inMemory_ = EngineKnowsInMemoryDatabase(value);
    return;
  }
  if (databaseName_ == value) return;
  CheckInactive();
  if (database_ != nullptr) DatabaseError(SDatabaseOpen, this);
  databaseName_ = value;
  inMemory_ = EngineKnowsInMemoryDatabase(value);
  DataEvent(dePropertyChange, 0);
}

void TSQLMemDataSet::SetSessionName(const AnsiString& value) {
  CheckInactive();
  sessionName_ = value;
  DataEvent(dePropertyChange, 0);
}

void TSQLMemDataSet::SetInMemory(bool value) {
  CheckInactive();
  inMemory_ = value;
  if (value) databaseName_ = "MEMORY";
}

void TSQLMemDataSet::CloseDataSet() { Close(); }

AnsiString TSQLMemDataSet::CurrentVersion() const { return ::CurrentVersion(); }

// ---- the database hold ----

void TSQLMemDataSet::HoldDatabase(Byte reason, bool hold) {
  if (reason >= 16) return;
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << reason);
  if (hold && (holdSet_ & bit) == 0) {
    if (holdSet_ == 0) {
      // A database component that names another session but still sits in the default one moves to
      // its session before the look-up, so that a dataset of that session finds it.
      if (!sessionName_.empty()) {
        TSQLMemSession* named = Sessions().FindSession(sessionName_);
        if (named != nullptr && !named->IsDefault() && named->FindDatabase(databaseName_) == nullptr) {
          TSQLMemDatabase* stray = DefaultSession().FindDatabase(databaseName_);
          if (stray != nullptr && !stray->SessionName().empty()) {
            TSQLMemSession* target = Sessions().FindSession(stray->SessionName());
            if (target != nullptr && target != stray->Session()) {
              stray->SetSession(target);
              target->SetActive(true);
            }
          }
        }
      }
      TSQLMemSession* session = Sessions().GetSession(sessionName_);
      TSQLMemDatabase* database = session->GetDatabase(databaseName_, Owner());
      if (database == nullptr) {
        if (OwnerBeingRead()) return;
        SQLMemError(SQLMemCode::DataSetHoldDatabaseCannotOpenDatabase, SQLMemCannotOpenDatabase, {databaseName_});
      }
      try {
        database->AddDataSet(this);
      } catch (...) {
        database->Session()->ReleaseDatabase(database);
        throw;
      }
      database_ = database;
    }
    holdSet_ |= bit;
  } else if (!hold && (holdSet_ & bit) != 0) {
    holdSet_ &= static_cast<std::uint16_t>(~bit);
    if (holdSet_ == 0 && database_ != nullptr) {
      TSQLMemDatabase* database = database_;
      database_ = nullptr;
      database->RemoveDataSet(this);
      if (database->Session() != nullptr) database->Session()->ReleaseDatabase(database);
    }
  }
}

// ---- opening and closing ----

TSQLMemCursor* TSQLMemDataSet::CreateCursorHandle() { return nullptr; }

void TSQLMemDataSet::DestroyCursorHandle() {
  TSQLMemCursor* cursor = cursor_;
  cursor_ = nullptr;
  fieldPlaces_.Clear();
  if (cursor == nullptr) return;
  cursor->OwnerDataSet = nullptr;
  cursor->CurrentRecordBuffer = nullptr;
  if (!KeepsOwnBuffers()) FreeCursorBuffer();
  if (cursor != keptCursor_) delete cursor;
}

void TSQLMemDataSet::OpenCursor(bool infoQuery) {
  repositioned_ = false;
  HoldDatabase(hrOpen, true);
  if (database_ != nullptr) {
    if (database_->ReadOnly()) readOnly_ = true;
    if (cursor_ == nullptr) cursor_ = keptCursor_ != nullptr ? keptCursor_ : CreateCursorHandle();
  }
  if (cursor_ != nullptr) {
    TDataSet::OpenCursor(infoQuery);
  } else if (!OwnerBeingRead()) {
    SQLMemError(SQLMemCode::DataSetOpenCursorErrorCreatingTableHandle, SQLMemErrorCreatingTableHandle);
  }
}

void TSQLMemDataSet::CloseCursor() {
  repositioned_ = false;
  TryFinally([&] { TDataSet::CloseCursor(); },
             [&] {
               TryFinally(
                   [&] {
                     if (cursor_ != nullptr) DestroyCursorHandle();
                   },
                   [&] {
                     if (keptCursor_ == nullptr) HoldDatabase(hrOpen, false);
                     // The shape an open compares with stays until then.
                     if (!keepDefinitions_ && !keepFields_) engineIndexDefs_->Clear();
                   });
             });
}

void TSQLMemDataSet::SetActive(bool value) {
  if (!value && Active() && (State() == dsEdit || State() == dsInsert)) DiscardEdit(false);
  TDataSet::SetActive(value);
}

void TSQLMemDataSet::InternalOpen() {
  if (cursor_ == nullptr) return;
  try {
    SetBookmarkSize(kSQLMemBookmarkSize);
    const bool newFields = ReadDefinitions();
    LoadKeyFieldData();
    FreeEditCopy();
    if (!DefaultFields()) spareFields_.Drop();
    // Field objects parked at the last close stay bound to the definitions read then: while the cursor
    // shows what that reading read (definitionsKept_), they come back bound.
    const bool parkedBound = std::exchange(spareFieldsBound_, false) && definitionsKept_ && !newFields;
    bool restored = false;
    if (newFields || (DefaultFields() && !(restored = spareFields_.Restore(*this, definitionsKept_)))) CreateFields();
    if (!restored || !parkedBound) {
      BindFields(true);
      ++WorkCounters().FieldsBound;
    }
    cursor_->OwnerDataSet = this;
    // The table may have changed its structure since the last open of a kept cursor or query.
    fieldPlaces_.Renew(*cursor_, Fields());
    // The calculated-fields area lies behind the trailer; the size is set, never added to, so that a
    // cursor kept across a close does not grow on every open.
    cursor_->RecordBufferSize = CheckedAdd<Integer>(cursor_->TrailerOffset + kSQLMemBookmarkSize, CalcFieldsSize());
    TakeOwnBuffers();
    if (cursor_->FilterExpression == nullptr) DropRange();
    // A set made Filtered before it opened (say, by its form definition) filters from its first record.
    if (Filtered()) ActivateFilters();
    AfterInternalOpen();
    recordWritten_ = false;
    // The first fetch starts from where the cursor stands, not from a buffer's bookmark.
    repositioned_ = true;
  } catch (...) {
    // What a failed open read is not kept.
    keptDefinitions_.clear();
    shapeRead_ = false;
    DestroyCursorHandle();
    throw;
  }
}

void TSQLMemDataSet::InternalClose() {
  fieldPlaces_.Clear();
  FreeValueArrays();
  FreeEditCopy();
  if (!KeepsOwnBuffers()) FreeKeyBuffers();
  filterBuffer_ = nullptr;
  setKeyBuffer_ = nullptr;
  const bool park = DefaultFields() && !keepDefinitions_ && keepFields_ && !ComponentState().Contains(csDestroying);
  if (park) {
    // Parked as they are bound (default fields are data fields, bound by their definitions' numbers):
    // the next open of the same shape takes them back without binding them again.
    spareFields_.Park(*this);
    spareFieldsBound_ = true;
  } else {
    BindFields(false);
    if (DefaultFields() && !keepDefinitions_) DestroyFields();
  }
  ClearKeyFieldData();
}

void TSQLMemDataSet::InternalHandleException() { TDataSet::InternalHandleException(); }

void TSQLMemDataSet::InternalRefresh() {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetInternalRefreshCheckCursor);
  // The cursor's view of a filtered or ranged table is rebuilt on the next move.
  cursor.ResetFilterBitmap();
  recordWritten_ = false;
}

// ---- definitions ----

void TSQLMemDataSet::InternalInitFieldDefs() {
  // Kept field objects belong to the definitions read before.
  shapeRead_ = false;
  FieldDefs().Clear();
  if (cursor_ != nullptr) {
    engineFieldDefs_->Assign(cursor_->ProjectedFieldDefs());
    constraintDefs_->Assign(*cursor_->ConstraintDefs);
    EngineDefsToFieldDefs();
    LoadIndexDefsFromCursor(*cursor_);
  }
  FieldDefs().SetUpdated(true);
  SizeValueArrays();
}

void TSQLMemDataSet::SizeValueArrays() {
  FreeValueArrays();
  // One slot per field; the values themselves are made when a record event first needs them, so that
  // a dataset no event handler watches (every table a statement opens) allocates none.
  const auto fieldCount = static_cast<std::size_t>(engineFieldDefs_->GetCount());
  oldValues_.resize(fieldCount);
  newValues_.resize(fieldCount);
}

namespace {

// The constraints and indexes as the cursor reports them now, in their stream form, then each field
// shown by its name and the table field it shows (the rest of it is that field's).
AnsiString StreamedDefinitions(TSQLMemCursor& cursor) {
  TStringStream stream;
  if (cursor.ConstraintDefs != nullptr) cursor.ConstraintDefs->SaveToStream(stream);
  cursor.GetIndexDefs().SaveToStream(stream);
  const TSQLMemFieldDefs& shown = cursor.ProjectedFieldDefs();
  for (Integer i = 0; i < shown.GetCount(); ++i) {
    const TSQLMemFieldDef& field = shown.GetFieldDef(i);
    const Integer numbers[] = {static_cast<Integer>(field.Name.size()), field.TableFieldNo};
    stream.WriteString(std::string_view(reinterpret_cast<const char*>(numbers), sizeof numbers));
    stream.WriteString(field.Name);
  }
  return stream.DataString();
}

AnsiString StreamedDefs(const TSQLMemMetaObjectDefs& defs) {
  TStringStream stream;
  defs.SaveToStream(stream);
  return stream.DataString();
}

AnsiString StreamedValue(const TSQLMemVariant& value) {
  TStringStream stream;
  value.SaveToStream(stream);
  return stream.DataString();
}

// Whether two table field lists define the same fields: everything a field's stream form holds.
bool SameFields(const TSQLMemFieldDefs& a, const TSQLMemFieldDefs& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (Integer i = 0; i < a.GetCount(); ++i) {
    const TSQLMemFieldDef& x = a.GetFieldDef(i);
    const TSQLMemFieldDef& y = b.GetFieldDef(i);
    if (x.Name != y.Name || x.ObjectId != y.ObjectId || x.DataType != y.DataType || x.FieldType != y.FieldType ||
        x.Size != y.Size || x.SequenceId != y.SequenceId || x.BLOBCompressionAlgorithm != y.BLOBCompressionAlgorithm ||
        x.BLOBCompressionLevel != y.BLOBCompressionLevel || x.BLOBBlockSize != y.BLOBBlockSize ||
        x.Increment != y.Increment || x.InitialValue != y.InitialValue || x.MinValue != y.MinValue ||
        x.MaxValue != y.MaxValue || x.Cycle != y.Cycle || x.DefaultValue.IsNull() != y.DefaultValue.IsNull())
      return false;
    if (!x.DefaultValue.IsNull() && StreamedValue(x.DefaultValue) != StreamedValue(y.DefaultValue)) return false;
  }
  return true;
}

}  // namespace

bool TSQLMemDataSet::ReadDefinitions() {
  definitionsKept_ = false;
  if (!keepDefinitions_) {
    definitionsKept_ = keepFields_ && ShowsLastReadShape(*cursor_);
    if (definitionsKept_) {
      SizeValueArrays();
      return false;
    }
    FieldDefs().SetUpdated(false);
    FieldDefs().Update();
    shapeRead_ = keepFields_;
    shapeStamp_ = cursor_->TableStructureStamp();
    return false;
  }
  // The table's stamp is raised by every change of what the definitions hold: while it stays, the kept
  // ones, read without a projection, need not be read to be compared. Those read under a projection show
  // other fields and carry no stamp.
  const std::uint64_t stamp = cursor_->ShowsAllFieldsAsTheyAre() ? cursor_->TableStructureStamp() : 0;
  if (!keptDefinitions_.empty() && stamp != 0 && stamp == keptStamp_) {
    SizeValueArrays();
    return false;
  }
  const TSQLMemFieldDefs noFields;
  const TSQLMemFieldDefs& tableFields = cursor_->FieldDefs != nullptr ? *cursor_->FieldDefs : noFields;
  AnsiString streamed = StreamedDefinitions(*cursor_);
  if (!keptDefinitions_.empty() && streamed == keptDefinitions_ && SameFields(tableFields, *keptTableFields_)) {
    keptStamp_ = stamp;
    SizeValueArrays();
    return false;
  }
  keptDefinitions_.clear();
  keptStamp_ = stamp;
  FieldDefs().SetUpdated(false);
  FieldDefs().Update();
  keptTableFields_->Assign(tableFields);
  keptDefinitions_ = std::move(streamed);
  // Field objects made for other definitions go; the open makes them anew.
  if (Fields().Count() == 0) return false;
  DestroyFields();
  return true;
}

bool TSQLMemDataSet::ShowsLastReadShape(TSQLMemCursor& cursor) const {
  if (!shapeRead_ || FieldDefs().Count() == 0 || !FieldDefs().Updated()) return false;
  // The fields as the dataset shows and reads them; a table made anew for the same columns (a result
  // table) numbers its objects afresh, which no field shows.
  const TSQLMemFieldDefs& shown = cursor.ProjectedFieldDefs();
  if (shown.GetCount() != engineFieldDefs_->GetCount()) return false;
  for (Integer i = 0; i < shown.GetCount(); ++i) {
    const TSQLMemFieldDef& x = shown.GetFieldDef(i);
    const TSQLMemFieldDef& y = engineFieldDefs_->GetFieldDef(i);
    if (x.Name != y.Name || x.FieldType != y.FieldType || x.DataType != y.DataType || x.Size != y.Size ||
        x.DataSize != y.DataSize || x.RecordOffset != y.RecordOffset || x.TableFieldNo != y.TableFieldNo ||
        x.BLOBCompressionAlgorithm != y.BLOBCompressionAlgorithm || x.BLOBCompressionLevel != y.BLOBCompressionLevel ||
        x.BLOBBlockSize != y.BLOBBlockSize)
      return false;
  }
  // Constraints and indexes are the table's own, whatever the cursor shows of its fields: the same
  // table at the same structure stamp has the ones read last. Otherwise a temporary result has none,
  // and for a table their stream forms decide.
  const std::uint64_t stamp = cursor.TableStructureStamp();
  if (stamp != 0 && stamp == shapeStamp_) return true;
  const TSQLMemConstraintDefs noConstraints;
  const TSQLMemConstraintDefs& constraints = cursor.ConstraintDefs != nullptr ? *cursor.ConstraintDefs : noConstraints;
  if (constraints.GetCount() != constraintDefs_->GetCount()) return false;
  if (constraints.GetCount() > 0 && StreamedDefs(constraints) != StreamedDefs(*constraintDefs_)) return false;
  const TSQLMemIndexDefs& indexes = cursor.GetIndexDefs();
  if (indexes.GetCount() != engineIndexDefs_->GetCount()) return false;
  return indexes.GetCount() == 0 || StreamedDefs(indexes) == StreamedDefs(*engineIndexDefs_);
}

void TSQLMemDataSet::SetKeepFieldsAcrossOpens(bool value) {
  if (value == keepFields_) return;
  CheckInactive();
  keepFields_ = value;
  shapeRead_ = false;
  spareFields_.Drop();
}

void TSQLMemDataSet::SetKeepDefinitions(bool value) {
  if (value == keepDefinitions_) return;
  CheckInactive();
  keepDefinitions_ = value;
  if (value) {
    keptTableFields_ = std::make_unique<TSQLMemFieldDefs>();
    return;
  }
  keptDefinitions_.clear();
  keptTableFields_.reset();
  DestroyFields();
  engineIndexDefs_->Clear();
}

void TSQLMemDataSet::EngineDefsToFieldDefs() {
  ::EngineDefsToFieldDefs(*engineFieldDefs_, *constraintDefs_, FieldDefs());
}

void TSQLMemDataSet::LoadIndexDefsFromCursor(TSQLMemCursor& cursor) {
  engineIndexDefs_->Assign(cursor.GetIndexDefs());
  TIndexDefs& defs = *indexDefs_;
  EngineIndexDefsToIndexDefs(*engineIndexDefs_, defs);
  CopyIndexDefs(defs, *indexDefsCopy_);
  defs.SetUpdated(true);
}

TIndexDef* TSQLMemDataSet::FindIndexDefByOption(TIndexOption option) {
  for (int i = 0; i < indexDefs_->Count(); ++i) {
    TIndexDef* def = indexDefs_->Items(i);
    if (!def->Options().Contains(option)) continue;
    std::vector<TField*> fields;
    try {
      GetFieldList(fields, def->Fields());
    } catch (const Exception&) {
      continue;  // an index on fields the dataset does not show is skipped
    }
    return def;
  }
  return nullptr;
}

// ---- key fields and index switching ----

void TSQLMemDataSet::ClearKeyFieldData() {
  keyFieldNos_.clear();
  keySize_ = 0;
}

void TSQLMemDataSet::LoadKeyFieldData() {
  ClearKeyFieldData();
  if (cursor_ == nullptr) return;
  const AnsiString& name = cursor_->IndexName();
  if (name.empty()) return;
  const TSQLMemIndexDef* index = cursor_->GetIndexDefs().FindByName(name);
  if (index == nullptr) SQLMemError(SQLMemCode::DataSetCannotFindIndex, SQLMemCannotFindIndex, {name});
  const TSQLMemFieldDefs& projected = cursor_->ProjectedFieldDefs();
  Integer size = 0;
  std::vector<Word> numbers;
  for (Integer i = 0; i < index->GetColumnCount(); ++i) {
    const Integer position = projected.IndexOfName(index->GetColumn(i).Name);
    if (position < 0) continue;  // a column the projection leaves out
    numbers.push_back(static_cast<Word>(position + 1));
    size = CheckedAdd<Integer>(size, projected.GetFieldDef(position).DataSize);
  }
  keyFieldNos_ = std::move(numbers);
  keySize_ = size;
}

void TSQLMemDataSet::DropRange() {
  if (cursor_ == nullptr) return;
  Byte* start = keyBuffers_[3].Get();
  Byte* end = keyBuffers_[4].Get();
  // The byte after a key buffer's record data marks it in use.
  const Integer mark = cursor_->RecordDataSize;
  const bool inUse = (start != nullptr && start[mark] != 0) || (end != nullptr && end[mark] != 0);
  if (inUse) {
    if (start != nullptr) cursor_->InitRecordBuffer(start);
    if (end != nullptr) cursor_->InitRecordBuffer(end);
  }
  if (cursor_->IsRanged()) cursor_->CancelRange();
}

void TSQLMemDataSet::SwitchCursorIndex(const AnsiString& indexName) {
  TSQLMemCursor& cursor = CheckCursor(SQLMemCode::DataSetSwitchCursorIndexCheckCursor);
  DropRange();
  UpdateCursorPos();
  if (cursor.View.Bitmap != nullptr) cursor.ResetFilterBitmap();
  if (!indexName.empty() && cursor.GetIndexDefs().FindByName(indexName) == nullptr)
    SQLMemError(SQLMemCode::DataSetCannotFindIndex, SQLMemCannotFindIndex, {indexName});
  cursor.SetIndexName(indexName);
  ClearKeyFieldData();
  LoadKeyFieldData();
}

// ---- owned blocks ----

bool TSQLMemDataSet::KeepsOwnBuffers() const { return keepFields_ && !ComponentState().Contains(csDestroying); }

void TSQLMemDataSet::TakeOwnBuffers() {
  const Integer size = cursor_->RecordBufferSize;
  if (size != ownBufferSize_ || !cursorBuffer_ || !keyBuffers_[0]) {
    FreeCursorBuffer();
    FreeKeyBuffers();
    cursorBuffer_.Reset(cursor_->AllocRecordBuffer());
    for (TSQLMemBlockHolder& buffer : keyBuffers_) buffer.Reset(cursor_->AllocRecordBuffer());
    ownBufferSize_ = size;
  }
  // Nothing of the last open's records or keys shows through.
  cursor_->InitRecordBuffer(cursorBuffer_.Get());
  for (TSQLMemBlockHolder& buffer : keyBuffers_) cursor_->InitRecordBuffer(buffer.Get());
  cursor_->CurrentRecordBuffer = cursorBuffer_.Get();
}

void TSQLMemDataSet::FreeKeyBuffers() noexcept {
  for (TSQLMemBlockHolder& buffer : keyBuffers_) buffer.Free();
  spareRecordBuffers_.clear();
  ownBufferSize_ = 0;
}

void TSQLMemDataSet::FreeValueArrays() noexcept {
  oldValues_.clear();
  newValues_.clear();
}

void TSQLMemDataSet::FreeCursorBuffer() noexcept {
  if (cursor_ != nullptr && cursor_->CurrentRecordBuffer == cursorBuffer_.Get()) cursor_->CurrentRecordBuffer = nullptr;
  cursorBuffer_.Free();
}

void TSQLMemDataSet::FreeEditCopy() noexcept { editCopy_.Free(); }

TSQLMemCursor& TSQLMemDataSet::CheckCursor(TSQLMemErrorCode code) const {
  if (cursor_ == nullptr) SQLMemError(code, SQLMemNilPointer);
  return *cursor_;
}

// ---- form definitions ----

void RegisterSQLMemDataSet() {
  if (FindPropertyTable(typeid(TComponent)) == nullptr) {
    RegisterStreamedClass<TComponent>("TComponent",
                                      [](TPropertyTableOf<TComponent>& p) { p.IntegerProp("Tag", &TComponent::SetTag); });
  }
  RegisterStreamedClass<TSQLMemDataSet, TComponent>("TSQLMemDataSet", [](TPropertyTableOf<TSQLMemDataSet>& p) {
    // Names first: Active is applied only once the whole definition is read.
    p.StringProp("CurrentVersion", &TSQLMemDataSet::SetCurrentVersion);
    p.BoolProp("StoreDefs", &TSQLMemDataSet::SetStoreDefs);
    p.StringProp("DatabaseName", &TSQLMemDataSet::SetDatabaseName);
    p.BoolProp("ReadOnly", &TSQLMemDataSet::SetReadOnly);
    p.BoolProp("Active", [](TSQLMemDataSet& d, bool v) { d.SetActive(v); });
    p.BoolProp("AutoCalcFields", [](TSQLMemDataSet& d, bool v) { d.SetAutoCalcFields(v); });
    p.StringProp("Filter", [](TSQLMemDataSet& d, const AnsiString& v) { d.SetFilter(v); });
    p.BoolProp("Filtered", [](TSQLMemDataSet& d, bool v) { d.SetFiltered(v); });
    p.SetProp<TFilterOptions>("FilterOptions", [](TSQLMemDataSet& d, TFilterOptions v) { d.SetFilterOptions(v); },
              TIdents<TFilterOption>{{"foCaseInsensitive", foCaseInsensitive}, {"foNoPartialCompare", foNoPartialCompare}});
    p.EventProp("BeforeOpen", &TDataSet::BeforeOpen);
    p.EventProp("AfterOpen", &TDataSet::AfterOpen);
    p.EventProp("BeforeClose", &TDataSet::BeforeClose);
    p.EventProp("AfterClose", &TDataSet::AfterClose);
    p.EventProp("BeforeInsert", &TDataSet::BeforeInsert);
    p.EventProp("AfterInsert", &TDataSet::AfterInsert);
    p.EventProp("BeforeEdit", &TDataSet::BeforeEdit);
    p.EventProp("AfterEdit", &TDataSet::AfterEdit);
    p.EventProp("BeforePost", &TDataSet::BeforePost);
    p.EventProp("AfterPost", &TDataSet::AfterPost);
    p.EventProp("BeforeCancel", &TDataSet::BeforeCancel);
    p.EventProp("AfterCancel", &TDataSet::AfterCancel);
    p.EventProp("BeforeDelete", &TDataSet::BeforeDelete);
    p.EventProp("AfterDelete", &TDataSet::AfterDelete);
    p.EventProp("BeforeScroll", &TDataSet::BeforeScroll);
    p.EventProp("AfterScroll", &TDataSet::AfterScroll);
    p.EventProp("BeforeRefresh", &TDataSet::BeforeRefresh);
    p.EventProp("AfterRefresh", &TDataSet::AfterRefresh);
    p.EventProp("OnCalcFields", &TDataSet::OnCalcFields);
    p.EventProp("OnDeleteError", &TDataSet::OnDeleteError);
    p.EventProp("OnEditError", &TDataSet::OnEditError);
    p.EventProp<TFilterRecordEvent>("OnFilterRecord", [](TSQLMemDataSet& d, TFilterRecordEvent v) { d.SetOnFilterRecord(v); });
    p.EventProp("OnNewRecord", &TDataSet::OnNewRecord);
    p.EventProp("OnPostError", &TDataSet::OnPostError);
  });
}
