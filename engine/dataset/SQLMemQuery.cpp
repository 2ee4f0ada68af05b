#include "engine/dataset/SQLMemQuery.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/dataset/SQLMemFieldTypeNames.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemLexer.h"
#include "engine/sql/SQLMemLocalSQLProcessor.h"
#include "engine/sql/SQLMemStreamedResult.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemTableWriteWatcher.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemResultCopy.h"
#include "engine/storage/SQLMemTableData.h"
#include "vcl/db/DBConsts.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Reader.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Writer.h"

namespace {

// The text without the line break that ends its last line.
AnsiString TextOf(const TStrings& lines) {
  AnsiString text = lines.Text();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool IsBlobParamType(TFieldType type) { return type >= ftBlob && type <= ftFmtMemo; }

}  // namespace

// One cursor through which a read-only result reads a table in place, watched for it: before the table
// changes, the result takes its copy or has its rows written (BeforeWatchedTableChange). A save of the
// table, which changes nothing, runs beside it.
class TSQLMemQuery::TTableWatch final : public TSQLMemTableWriteWatcher {
 public:
  explicit TTableWatch(TSQLMemQuery& query) : query_(query) {}
  ~TTableWatch() { Stop(); }
  TTableWatch(const TTableWatch&) = delete;
  TTableWatch& operator=(const TTableWatch&) = delete;

  void Watch(TSQLMemTableData& table, const TSQLMemCursor& reading) {
    table.AddWriteWatcher(*this);
    table_ = &table;
    reading_ = &reading;
  }
  void Stop() noexcept {
    reading_ = nullptr;
    if (table_ != nullptr) std::exchange(table_, nullptr)->RemoveWriteWatcher(*this);
  }
  void BeforeRecordsChange() override { query_.BeforeWatchedTableChange(reading_); }
  void TableGone() noexcept override {
    table_ = nullptr;
    reading_ = nullptr;
  }
  const TSQLMemCursor* ReadingCursor() const noexcept override { return reading_; }

 private:
  TSQLMemQuery& query_;
  TSQLMemTableData* table_ = nullptr;
  const TSQLMemCursor* reading_ = nullptr;
};

TDataSet* TSQLMemQueryDataLink::GetDetailDataSet() { return &query_; }

void TSQLMemQueryDataLink::ActiveChanged() {
  if (query_.Active()) query_.RefreshFromMaster();
}

void TSQLMemQueryDataLink::RecordChanged(TField* field) {
  if (field == nullptr && query_.Active()) query_.RefreshFromMaster();
}

void TSQLMemQueryDataLink::CheckBrowseMode() {
  if (query_.Active()) query_.CheckBrowseMode();
}

TSQLMemQuery::TSQLMemQuery(TComponent* owner)
    : TSQLMemDataSet(owner),
      sql_(std::make_unique<TStringList>()),
      params_(std::make_unique<TParams>(this)),
      dataLink_(std::make_unique<TSQLMemQueryDataLink>(*this)) {
  sql_->OnChange = [this](TObject*) { SQLChanged(); };
  // A query runs again and again, usually giving the same columns.
  SetKeepFieldsAcrossOpens(true);
}

TSQLMemQuery::~TSQLMemQuery() {
  try {
    CloseDataSet();
  } catch (...) {
    // A destructor never raises; the processor goes with the query either way.
  }
  StopWatching();
  sql_->OnChange = nullptr;
  dataLink_->SetDataSource(nullptr);
}

void TSQLMemQuery::SetDataSource(TDataSource* value) {
  if (value != nullptr && IsLinkedTo(value)) DatabaseError(SCircularDataLink, this);
  dataLink_->SetDataSource(value);
}

void TSQLMemQuery::GetDetailLinkFields(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) {
  masterFields.clear();
  detailFields.clear();
  TDataSet* master = dataLink_->DataSet();
  if (master == nullptr) return;
  for (int i = 0; i < params_->Count(); ++i) {
    TField* masterField = master->FindField(params_->Items(i)->Name());
    if (masterField == nullptr) continue;
    masterFields.push_back(masterField);
    if (TField* own = FindField(params_->Items(i)->Name())) detailFields.push_back(own);
  }
}

void TSQLMemQuery::RefreshFromMaster() {
  DisableControls();
  try {
    TDataSet* master = dataLink_->DataSet();
    if (master != nullptr && master->Active() && master->State() != dsSetKey) {
      Close();
      Open();
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TSQLMemQuery::BindMasterValues() {
  TDataSet* master = dataLink_->DataSet();
  if (master == nullptr) return;
  master->FieldDefs().Update();
  for (int i = 0; i < params_->Count(); ++i) {
    TParam& param = *params_->Items(i);
    if (param.Bound()) continue;
    param.AssignField(*master->FieldByName(param.Name()));
    // Unbound again, so that the next run takes the master's values of that moment.
    param.SetBound(false);
  }
}

void TSQLMemQuery::SetSQL(const TStrings& value) {
  if (value.Text() == sql_->Text()) return;
  CloseDataSet();
  sql_->BeginUpdate();
  try {
    sql_->Assign(&value);
  } catch (...) {
    sql_->EndUpdate();
    throw;
  }
  sql_->EndUpdate();
}

void TSQLMemQuery::ConvertMarkers() {
  const AnsiString text = sql_->Text();
  if (text.find('?') == AnsiString::npos) return;
  AnsiString converted;
  ConvertParamMarkers(text, converted);
  if (converted == text) return;
  converting_ = true;
  try {
    sql_->SetText(converted);
  } catch (...) {
    converting_ = false;
    throw;
  }
  converting_ = false;
}

void TSQLMemQuery::SQLChanged() {
  if (ComponentState().Contains(csReading)) {
    ConvertMarkers();
    parsedText_ = params_->ParseSQL(sql_->Text(), false);
    return;
  }
  CloseDataSet();
  storedData_.clear();
  // The nested change that the conversion makes finishes the work; this run only has to stop.
  if (!converting_) {
    const AnsiString before = sql_->Text();
    ConvertMarkers();
    if (sql_->Text() != before) return;
  }
  if (paramCheck_ || ComponentState().Contains(csDesigning)) {
    TParams fresh(this);
    parsedText_ = fresh.ParseSQL(sql_->Text(), true);
    fresh.AssignValues(*params_);
    params_->Assign(&fresh);
  } else {
    parsedText_ = sql_->Text();
  }
  DataEvent(dePropertyChange, 0);
}

void TSQLMemQuery::SetPrepared(bool value) {
  if (value && cursor_ != nullptr) SQLMemError(SQLMemCode::QuerySetPreparedNotOnOpenDataset, SQLMemNotOnOpenDataset);
  if (value == prepared_) return;
  if (value) {
    rowsAffected_ = -1;
    rowsPending_ = true;
    ran_ = false;
    if (TextOf(*sql_).size() < 2)
      SQLMemError(SQLMemCode::QuerySetPreparedNoSQLStatementAvailable, SQLMemNoSQLStatementAvailable);
    PrepareSQL(sql_->Text());
  } else {
    // The processor owns the result: a dataset still reading it closes before it goes.
    if (cursor_ != nullptr) Close();
    if (rowsPending_ && processor_ != nullptr) rowsAffected_ = RowsAffected();
    StopWatching();
    ReleaseRetiredSource();
    resultCopy_.reset();
    processor_.reset();
    keptCursor_ = nullptr;
  }
  prepared_ = value;
}

void TSQLMemQuery::PrepareSQL(const AnsiString& text) {
  TSQLMemSQLContext context;
  context.DatabaseName = DatabaseName();
  context.SessionName = SessionName();
  context.InMemory = InMemory();
  context.RequestLive = requestLive_;
  processor_ = std::make_unique<TSQLMemLocalSQLProcessor>(context);
  processor_->Query = this;
  processor_->RequestLive = requestLive_;
  processor_->ResultMayBeSource = resultMayBeSource_;
  processor_->KeepStatements = keepStatements_;
  // The processor reads the named markers; ":name" stays in the text it receives.
  processor_->SetSQLText(text.c_str());
}

void TSQLMemQuery::Prepare() {
  HoldDatabase(hrPrepared, true);
  SetPrepared(true);
}

void TSQLMemQuery::Unprepare() {
  SetPrepared(false);
  HoldDatabase(hrPrepared, false);
}

void TSQLMemQuery::CloseDataSet() {
  TSQLMemDataSet::CloseDataSet();
  Unprepare();
}

void TSQLMemQuery::HoldDatabase(Byte reason, bool hold) {
  if (!hold && reason < 16) {
    const std::uint16_t others = HoldSet() & static_cast<std::uint16_t>(~(1u << reason));
    if (others == 0) SetPrepared(false);
  }
  TSQLMemDataSet::HoldDatabase(reason, hold);
}

void TSQLMemQuery::ExecuteSQL() {
  CheckInactive();
  HoldDatabase(hrExecuting, true);
  try {
    ExecuteQuery(false);
  } catch (...) {
    HoldDatabase(hrExecuting, false);
    throw;
  }
  HoldDatabase(hrExecuting, false);
}

Integer TSQLMemQuery::RowsAffected() const {
  if (!prepared_ || processor_ == nullptr || !ran_) return rowsAffected_;
  return CheckedCast<Integer>(processor_->RowsTotal);
}

TSQLMemCursor* TSQLMemQuery::CreateCursorHandle() {
  if (keptCursor_ != nullptr) return keptCursor_;
  TSQLMemCursor* cursor = ExecuteQuery(true);
  WatchResultTable();
  return cursor;
}

void TSQLMemQuery::DestroyCursorHandle() {
  // The result cursor belongs to the processor: the dataset lets go of it without freeing it.
  TSQLMemCursor* const kept = keptCursor_;
  keptCursor_ = cursor_;
  TSQLMemDataSet::DestroyCursorHandle();
  keptCursor_ = kept;
  // A close that keeps the cursor (the dataset reopens on it, as a new projection does) keeps the
  // processor that owns it. A processor kept for its parameters lets its result go: a live result is
  // the table itself, which a closed query must not hold open.
  if (kept != nullptr) return;
  StopWatching();
  ReleaseRetiredSource();
  resultCopy_.reset();
  if (params_->Count() == 0 && !keepStatements_)
    SetPrepared(false);
  else if (processor_ != nullptr)
    processor_->SetResultAside();
}

TSQLMemCursor* TSQLMemQuery::ExecuteQuery(bool wantCursor) {
  if (sql_->Count() == 0) SQLMemError(SQLMemCode::QueryNoSQLStatementAvailable, SQLMemNoSQLStatementAvailable);
  if (database_ != nullptr && database_->DoBeforeExecuteSQL(this))
    DatabaseError(SQLMemExecuteScriptBlockedByEvent, this);
  SetPrepared(true);
  BindMasterValues();
  HandOverParams();
  ran_ = false;
  processor_->Prepare();
  ran_ = true;
  TSQLMemCursor* cursor = nullptr;
  if (wantCursor) {
    cursor = processor_->ResultCursor();
    SetReadOnly(processor_->ResultIsReadOnly);
  }
  if (database_ != nullptr) database_->DoAfterExecuteSQL(this);
  rowsPending_ = processor_->ResultCursor() == nullptr;
  return cursor;
}

// ---- a read-only result in place ----

void TSQLMemQuery::WatchResultTable() {
  StopWatching();
  if (requestLive_ || processor_ == nullptr || !processor_->ResultIsReadOnly) return;
  TSQLMemDataSet* result = processor_->ResultDataSet();
  // A result without a dataset of its own is streamed.
  if (result == nullptr) {
    if (auto* stream = dynamic_cast<TSQLMemStreamedCursor*>(processor_->ResultCursor())) WatchStreamedTables(*stream);
    return;
  }
  auto* table = dynamic_cast<TSQLMemTable*>(result);
  if (table == nullptr || table->Temporary()) return;
  WatchTableOf(processor_->ResultCursor());
}

void TSQLMemQuery::WatchTableOf(TSQLMemCursor* reading) {
  auto* cursor = dynamic_cast<TSQLMemLocalCursor*>(reading);
  TSQLMemTableData* data = cursor != nullptr ? cursor->TableData() : nullptr;
  if (data == nullptr) return;
  // The watches of the last runs are taken again (one run after another of a kept statement).
  if (watchesUsed_ == watches_.size()) watches_.push_back(std::make_unique<TTableWatch>(*this));
  watches_[watchesUsed_++]->Watch(*data, *cursor);
}

void TSQLMemQuery::WatchStreamedTables(TSQLMemStreamedCursor& stream) {
  stream.SetReader(this);
  streamedCursor_ = &stream;
  stream.TablesReadInPlace(streamedTables_);
  for (TSQLMemDataSet* table : streamedTables_) WatchTableOf(table->Cursor());
}

void TSQLMemQuery::BeforeWatchedTableChange(const TSQLMemCursor* reading) {
  // A streamed result has its rows written; the table itself read in place, its copy taken. Either
  // raises, changing nothing and still watching, when it cannot.
  if (cursor_ != nullptr && streamedCursor_ != nullptr && cursor_ == streamedCursor_)
    PutWrittenBeneath(*streamedCursor_);
  else if (cursor_ != nullptr && cursor_ == reading)
    TakeCopyBeneath();
  StopWatching();
}

void TSQLMemQuery::StopWatching() noexcept {
  if (streamedCursor_ != nullptr) streamedCursor_->SetReader(nullptr);
  streamedCursor_ = nullptr;
  // Taken off their tables; the watch objects stay for the next watching (one of them may be telling
  // its table's change right now).
  for (const auto& watch : watches_) watch->Stop();
  watchesUsed_ = 0;
}

void TSQLMemQuery::TakeCopyBeneath() {
  auto* source = dynamic_cast<TSQLMemLocalCursor*>(cursor_);
  if (source == nullptr) return;
  auto copy = std::make_unique<TSQLMemResultCopy>(*source);
  const TSQLMemResultCopy& positions = *copy;
  PutCursorBeneath(*source, copy->Cursor(), [&](const TSQLMemRecordID& from, TSQLMemRecordID& to) {
    return positions.PositionOf(from, to);
  });
  resultCopy_ = std::move(copy);
  // The statement's result (the table's cursor) is not needed any more; inside a read of the dataset's
  // own, the read still stands on it, and it goes when the query closes.
  retiredSource_ = source;
  if (State() == dsBrowse) ReleaseRetiredSource();
}

void TSQLMemQuery::PutWrittenBeneath(TSQLMemStreamedCursor& stream) {
  if (cursor_ != &stream) return;
  // Writing reads the tables the stream read: still as they were at open (a writer waits for this).
  // A write that fails leaves the stream as it was, still watching its tables: the change that asked
  // for it is refused, and the next one asks again.
  TSQLMemCursor& written = stream.WriteRows();
  // The written result reads nothing in place: no table is watched from now on.
  StopWatching();
  PutCursorBeneath(stream, written, [&](const TSQLMemRecordID& from, TSQLMemRecordID& to) {
    return stream.PositionOf(from, to);
  });
  // The stream stays with its operator until the run ends; nothing reads it any more.
  stream.SetReader(nullptr);
}

void TSQLMemQuery::PutCursorBeneath(
    TSQLMemCursor& source, TSQLMemCursor& target,
    const std::function<bool(const TSQLMemRecordID&, TSQLMemRecordID&)>& positionOf) {
  const bool windowInStep = WindowInStep();
  TSQLMemFieldPlaces places;
  places.Renew(target, Fields());
  // Nothing below raises: the dataset goes over to the target whole.
  const Integer offset = BookmarkOffset();
  const auto movePosition = [&](Byte* buffer) {
    if (buffer == nullptr || buffer[offset + kSQLMemPositionSize] != bfCurrent) return;
    TSQLMemRecordID moved;
    if (positionOf(LoadRecordID(buffer + offset), moved)) StoreRecordID(buffer + offset, moved);
  };
  // The window's buffers and the spare one after them.
  for (int i = 0; i <= BufferCount(); ++i) {
    try {
      movePosition(Buffers(i));
    } catch (...) {
      break;  // fewer buffers made so far
    }
  }
  movePosition(cursorBuffer_.Get());
  TSQLMemRecordID moved;
  if (source.Bof == 0 && source.Eof == 0 &&
      positionOf(TSQLMemRecordID{source.PageNo, static_cast<Word>(source.ItemNo)}, moved)) {
    target.PageNo = moved.RecordNo;
    target.ItemNo = static_cast<SmallInt>(moved.ItemNo);
    target.Bof = target.Eof = 0;
  } else {
    target.Bof = source.Bof;
    target.Eof = source.Eof;
  }
  // The dataset's buffers are the source's size (its calculated fields behind the record).
  target.RecordBufferSize = source.RecordBufferSize;
  target.CurrentRecordBuffer = source.CurrentRecordBuffer;
  target.OwnerDataSet = source.OwnerDataSet;
  cursor_ = &target;
  fieldPlaces_ = std::move(places);
  viewStamp_ = 0;
  if (windowInStep) WindowReadUnderPresentRecords();
}

void TSQLMemQuery::ReleaseRetiredSource() noexcept {
  if (retiredSource_ == nullptr) return;
  // Let go of as a close lets go of its result cursor.
  retiredSource_->OwnerDataSet = nullptr;
  retiredSource_->CurrentRecordBuffer = nullptr;
  retiredSource_ = nullptr;
  if (processor_ != nullptr) processor_->ReleaseResult();
}

void TSQLMemQuery::HandOverParams() {
  if (params_->Count() == 0) return;
  TSQLMemSQLParams& target = processor_->Params;
  // The processor's list from the last run is taken as it is while it names the same parameters in the
  // same order (every run of a kept text); each value is set anew below.
  bool sameNames = target.GetCount() == params_->Count();
  for (int i = 0; sameNames && i < params_->Count(); ++i)
    sameNames = target.GetItem(i).Name == params_->Items(i)->Name();
  if (!sameNames) {
    target.Clear();
    for (int i = 0; i < params_->Count(); ++i) target.Add(params_->Items(i)->Name());
  }
  for (int i = 0; i < params_->Count(); ++i) {
    const TParam& param = *params_->Items(i);
    TSQLMemVariant& value = target.GetItem(i).Value;
    if (param.IsNull()) {
      value.Clear(edtNone);
      continue;
    }
    if (IsBlobParamType(param.DataType())) {
      // Every BLOB kind travels as raw bytes; an empty one stays a null BLOB.
      value.Clear(edtBLOB);
      AnsiString bytes = param.AsString();
      if (!bytes.empty())
        value.SetData(bytes.data(), CheckedCast<Integer>(bytes.size()), edtBLOB, true, false);
      continue;
    }
    value.Clear(FieldTypeToDataType(VCLFieldTypeToFieldType(param.DataType())));
    if (param.DataType() == ftWideString) {
      value.SetAsWideString(param.AsWideString());
    } else {
      value.SetAsVariant(param.Value());
    }
  }
}

// ---- form definitions ----

namespace {

const TIdents<TParamType> kParamTypes = {
    {"ptUnknown", ptUnknown}, {"ptInput", ptInput}, {"ptOutput", ptOutput}, {"ptInputOutput", ptInputOutput},
    {"ptResult", ptResult}};

template <class E>
const char* IdentOf(const TIdents<E>& idents, E value) {
  for (const auto& [name, v] : idents)
    if (v == value) return name;
  return idents.front().first;
}

// A parameter's value as a definition holds it: text, a whole number, a float (dates and money too),
// True/False or Null; an unassigned value is not written.
void WriteParamValue(TWriter& writer, const Variant& value) {
  switch (value.VarType()) {
    case varEmpty: return;
    case varNull: writer.WriteIdent("Value", "Null"); return;
    case varBoolean: writer.WriteBoolean("Value", value.AsBoolean()); return;
    case varShortInt: case varByte: case varSmallint: case varWord: case varInteger: case varLongWord:
    case varInt64: writer.WriteInteger("Value", value.AsInt64()); return;
    case varSingle: case varDouble: case varCurrency: case varDate:
      writer.WriteFloat("Value", value.AsDouble());
      return;
    default: writer.WriteString("Value", value.AsString()); return;
  }
}

// The value read back; the parameter's type, when it has one, gives it its variant kind again.
void ReadParamValue(TParam& param, const TDefValue& value, TReader& reader) {
  Variant v;
  switch (value.kind) {
    case TDefValueKind::Integer: v = Variant(value.integer); break;
    case TDefValueKind::Float: v = Variant(value.real); break;
    case TDefValueKind::String: v = Variant(value.text); break;
    case TDefValueKind::Identifier:
      if (SameDefName(value.text, "Null")) {
        v = Null();
      } else {
        v = Variant(detail::DefToBoolean(value, reader, "Value"));
      }
      break;
    default: detail::RequireKind(value, TDefValueKind::String, reader, "Value");
  }
  const TFieldType type = param.DataType();
  param.SetValue(v);
  if (type != ftUnknown) param.SetDataType(type);
}

}  // namespace

void TSQLMemQuery::DefineProperties(TFiler& filer) {
  TSQLMemDataSet::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "Data",
      [this](TStream& stream) {
        storedData_.resize(CheckedCast<std::size_t>(stream.GetSize()));
        if (!storedData_.empty()) stream.ReadBuffer(storedData_.data(), CheckedCast<Integer>(storedData_.size()));
      },
      [this](TStream& stream) {
        if (!storedData_.empty()) stream.WriteBuffer(storedData_.data(), CheckedCast<Integer>(storedData_.size()));
      },
      !storedData_.empty());
  filer.DefineProperty(
      "ParamData", [this](TReader& reader) { reader.ReadCollection(*params_); },
      [this](TWriter& writer) {
        writer.BeginCollection(writer.DefinedName());
        for (int i = 0; i < params_->Count(); ++i) {
          const TParam& param = *params_->Items(i);
          writer.BeginItem();
          writer.WriteIdent("DataType", IdentOf(FieldTypeIdents(), param.DataType()));
          writer.WriteString("Name", param.Name());
          writer.WriteIdent("ParamType", IdentOf(kParamTypes, param.ParamType()));
          if (param.Size() != 0) writer.WriteInteger("Size", param.Size());
          if (param.Precision() != 0) writer.WriteInteger("Precision", param.Precision());
          if (param.NumericScale() != 0) writer.WriteInteger("NumericScale", param.NumericScale());
          WriteParamValue(writer, param.Value());
          writer.EndItem();
        }
        writer.EndCollection();
      },
      params_->Count() > 0);
}

void RegisterSQLMemQuery() {
  if (FindPropertyTable(typeid(TSQLMemDataSet)) == nullptr) RegisterSQLMemDataSet();
  RegisterStreamedClass<TParam>("TParam", [](TPropertyTableOf<TParam>& p) {
    p.EnumProp("DataType", &TParam::SetDataType, FieldTypeIdents());
    p.StringProp("Name", &TParam::SetName);
    p.EnumProp("ParamType", &TParam::SetParamType, kParamTypes);
    p.IntegerProp("Size", &TParam::SetSize);
    p.IntegerProp("Precision", &TParam::SetPrecision);
    p.IntegerProp("NumericScale", &TParam::SetNumericScale);
    p.CustomProp("Value", ReadParamValue);
  });
  RegisterStreamedClass<TSQLMemQuery, TSQLMemDataSet>("TSQLMemQuery", [](TPropertyTableOf<TSQLMemQuery>& p) {
    p.ComponentProp("DataSource", &TSQLMemQuery::SetDataSource);
    p.BoolProp("ParamCheck", &TSQLMemQuery::SetParamCheck);
    p.BoolProp("RequestLive", &TSQLMemQuery::SetRequestLive);
    p.StringsProp("SQL", [](TSQLMemQuery& q) -> TStrings& { return q.SQL(); });
  });
}
