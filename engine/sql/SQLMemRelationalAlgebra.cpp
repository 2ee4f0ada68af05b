#include "engine/sql/SQLMemRelationalAlgebra.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/dataset/SQLMemDefinitions.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemHeldOperators.h"
#include "engine/sql/SQLMemRecordComparison.h"
#include "engine/sql/SQLMemResultTables.h"
#include "engine/sql/SQLMemStreamedResult.h"
#include "engine/sql/SQLMemRelationalAlgebraWrite.h"
#include "engine/sql/SQLMemRelationalAlgebraSortLists.h"
#include "vcl/db/IndexDefs.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/NumConv.h"
#include "vcl/rtl/TryFinally.h"

TSQLMemAO::TSQLMemAO(std::unique_ptr<TSQLMemAO> left, std::unique_ptr<TSQLMemAO> right, const AnsiString& tableAlias,
                     const AnsiString& tableName)
    : tableName_(tableName), tableAlias_(tableAlias), left_(std::move(left)), right_(std::move(right)) {
  // Its first run is the one it is built for.
  run_.emplace(*this, room_);
}

TSQLMemAO::~TSQLMemAO() = default;

void TSQLMemAORunRoom::Clear() noexcept {
  Output.clear();
  FieldNames.clear();
  Values.clear();
  Pointers.clear();
  StoredPlans.clear();
  StoredFields.clear();
}

TSQLMemAORun::TSQLMemAORun(const TSQLMemAO& owner, TSQLMemAORunRoom& room) : Room(room), Owned(owner) {}

TSQLMemAORun::~TSQLMemAORun() { Room.Clear(); }

TSQLMemAORunResult::TSQLMemAORunResult(const TSQLMemAO& owner) : owner_(&owner) {}

TSQLMemAORunResult::~TSQLMemAORunResult() { Drop(); }

void TSQLMemAORunResult::Own(std::unique_ptr<TSQLMemDataSet> table, TSQLMemResultTables* tables,
                             const AnsiString& layout, bool readOnly) {
  Drop();
  table_ = std::move(table);
  tables_ = tables;
  layout_ = layout;
  readOnly_ = readOnly;
}

void TSQLMemAORunResult::Drop() noexcept {
  if (table_ == nullptr) return;
  const AnsiString layout = std::exchange(layout_, AnsiString());
  auto* table = dynamic_cast<TSQLMemTable*>(table_.get());
  if (table == nullptr) {
    table_.reset();
    return;
  }
  static_cast<void>(table_.release());
  std::unique_ptr<TSQLMemTable> owned(table);
  // A kept statement's temporary result goes back for its next run; else a result of "TEMP" goes with
  // the run and an INTO table stays.
  if (!layout.empty() && tables_ != nullptr) {
    tables_->Give(owner_, layout, std::move(owned), readOnly_);
  } else {
    DropTemporaryTable(owned);
  }
}

namespace {

// The steps of an operator's life (TSQLMemAO::TLife): from, to.
constexpr std::pair<TSQLMemAO::TLife, TSQLMemAO::TLife> kLifeSteps[] = {
    {TSQLMemAO::TLife::kOneRun, TSQLMemAO::TLife::kFirstRun},     // SaveState, SavePlan
    {TSQLMemAO::TLife::kFirstRun, TSQLMemAO::TLife::kHeld},       // EndRun
    {TSQLMemAO::TLife::kHeld, TSQLMemAO::TLife::kHeld},           // EndRun again
    {TSQLMemAO::TLife::kHeld, TSQLMemAO::TLife::kRerun},          // RestoreState
    {TSQLMemAO::TLife::kRerun, TSQLMemAO::TLife::kHeldAgain},     // EndRun
    {TSQLMemAO::TLife::kHeldAgain, TSQLMemAO::TLife::kHeldAgain}, // EndRun again
    {TSQLMemAO::TLife::kHeldAgain, TSQLMemAO::TLife::kRerun},     // RestoreState
};

}  // namespace

bool TSQLMemAO::Step(TLife next) noexcept {
  for (const auto& [from, to] : kLifeSteps) {
    if (from != life_ || to != next) continue;
    life_ = next;
    return true;
  }
  return false;
}

void TSQLMemAO::SaveState() {
  if (!Step(TLife::kFirstRun)) return;
  savedColumns_ = columns_;
  savedPlannedColumns_ = building_.Columns;
}

const std::vector<Integer>& TSQLMemAO::OutputColumns() const {
  if (run_.has_value()) return Output();
  static const std::vector<Integer> none;
  return plan_ != nullptr ? plan_->OutputColumns : none;
}

std::vector<Integer>& TSQLMemAO::OwnOutput() {
  TSQLMemAORun& run = *run_;
  if (run.OutputFromPlan) {
    run.Room.Output = plan_->OutputColumns;
    run.OutputFromPlan = false;
  }
  return run.Room.Output;
}

void TSQLMemAO::AddColumn(TSQLMemColumn column) {
  // A held plan's columns are the same for every run.
  if (plan_ != nullptr)
    SQLMemError(SQLMemCode::AO, "Cannot add column '%s' to a planned operator", {column.Planned.Name});
  building_.Columns.push_back(std::move(column.Planned));
  columns_.push_back(column.Link);
}

void TSQLMemAO::HoldIn(TSQLMemHeldOperators& keeper, Integer entry) {
  if (life_ == TLife::kOneRun) return;
  keptIn_ = {&keeper, entry};
}

void TSQLMemAO::EndRun() noexcept {
  // Between runs a kept operator is held; one built for one run only ends it.
  static_cast<void>(Step(life_ == TLife::kRerun || life_ == TLife::kHeldAgain ? TLife::kHeldAgain : TLife::kHeld));
  // The run's end: its result goes back (or is dropped), and nothing it built or set stays.
  run_.reset();
  // An operator not held planned is built anew for its next run (on its restored columns); its columns
  // stay named until then.
  if (plan_ == nullptr) {
    std::vector<TSQLMemPlannedColumn> planned = std::move(building_.Columns);
    building_ = TPlan{};
    building_.Columns = std::move(planned);
  }
  if (left_ != nullptr) left_->EndRun();
  if (right_ != nullptr) right_->EndRun();
  // The kept plan's expressions let go of what the run left in them: sub-query answers and queries,
  // running sums, open system tables.
  if (plan_ != nullptr)
    for (const auto& expression : plan_->Expressions) expression->EndRun();
}

bool TSQLMemAO::RestoreState() {
  if (life_ != TLife::kHeld && life_ != TLife::kHeldAgain) return false;
  if (left_ != nullptr || right_ != nullptr) {
    if (plan_ == nullptr) return false;
    for (TSQLMemAO* input : {left_.get(), right_.get()})
      if (input != nullptr && !input->RestoreState()) return false;
  }
  // The next run starts here.
  run_.emplace(*this, room_);
  if (plan_ == nullptr) {
    columns_ = savedColumns_;
    building_.Columns = savedPlannedColumns_;
  } else {
    try {
      StartRunFromPlan();
    } catch (...) {
      // No room for the copy, or an expression that no longer types: a new operator built from the
      // statement raises what a fresh run would.
      return false;
    }
  }
  return Step(TLife::kRerun);
}

bool TSQLMemAO::CanSavePlan() const {
  const bool hasInputs = left_ != nullptr || right_ != nullptr;
  if ((life_ == TLife::kOneRun && !hasInputs) || plan_ != nullptr || HasResult(run_->Rows)) return false;
  // Sub-queries, running sums, system functions and a group operator's aggregates stay with the plan
  // (their run's state ends in place: EndRun, StartRun).
  const auto keepable = [](const TSQLMemExpression& e) { return e.EndsRunInPlace(); };
  if (run_->Condition != nullptr && (!run_->Condition->IsCopyable() || !keepable(*run_->Condition))) return false;
  for (const auto& expression : run_->OwnedExpressions)
    if (!keepable(*expression)) return false;
  if (!CanKeepOwnPlan()) return false;
  // An input held planned already (a set operation's block) stays as its own plan keeps it.
  for (const TSQLMemAO* input : {left_.get(), right_.get()})
    if (input != nullptr && !input->PlanSaved() && !input->CanSavePlan()) return false;
  return true;
}

bool TSQLMemAO::SavePlan() {
  if (!CanSavePlan()) return false;
  KeepPlanned();
  return true;
}

void TSQLMemAO::KeepPlanned() {
  SettleInputPlans();
  for (TSQLMemAO* input : {left_.get(), right_.get()})
    if (input != nullptr && !input->PlanSaved()) input->KeepPlanned();
  // An operator over inputs has nothing of a source to keep: its state is its plan.
  if (life_ == TLife::kOneRun) TSQLMemAO::SaveState();
  // A column without a name of its own to show under is shown under its name: a join shows every
  // column of an input at each run (ShowAllColumns), which then writes nothing into the held plan.
  for (TSQLMemPlannedColumn& column : building_.Columns)
    if (column.DisplayName.empty()) column.DisplayName = column.Name;
  // The plan as built goes to the held plan whole; from now on every run reads it there.
  auto plan = std::make_shared<TPlan>(std::exchange(building_, TPlan{}));
  if (run_->Condition != nullptr) {
    plan->Condition = run_->Condition->Clone();
    // Only its copies run; the kept one holds no source between runs.
    plan->Condition->EndRun();
  }
  plan->Links = columns_;
  plan->OutputColumns = std::move(run_->Room.Output);
  run_->Room.Output.clear();
  plan->VisibleCount = run_->VisibleCount;
  // The run's columns point into these; the plan owns them from now on, across runs.
  plan->Expressions = std::move(run_->OwnedExpressions);
  run_->OwnedExpressions.clear();
  plan_ = std::move(plan);
  run_->OutputFromPlan = true;
  SaveOwnPlan();
}

void TSQLMemAO::StartRunFromPlan() {
  run_->Condition = plan_->Condition != nullptr && !WithholdsPlannedCondition() ? plan_->Condition->Clone() : nullptr;
  columns_ = plan_->Links;
  for (const auto& expression : plan_->Expressions) {
    expression->EndRun();
    expression->StartRun();
    expression->Reset();
  }
  // A parameter's value may have another length this run: its column takes the size it has now.
  for (TSQLMemFieldLink& link : columns_)
    if (link.Expression != nullptr) TakeTypeOfExpression(link, *link.Expression);
  run_->OutputFromPlan = true;
  run_->VisibleCount = plan_->VisibleCount;
  RestoreOwnPlan();
}

bool TSQLMemAO::HasSubQueries() const {
  const auto has = [](const std::unique_ptr<TSQLMemExpression>& e) { return e != nullptr && e->HasSubQueries(); };
  if (run_.has_value() &&
      (has(run_->Condition) || std::any_of(run_->OwnedExpressions.begin(), run_->OwnedExpressions.end(), has)))
    return true;
  if (plan_ != nullptr &&
      (has(plan_->Condition) || std::any_of(plan_->Expressions.begin(), plan_->Expressions.end(), has)))
    return true;
  return (left_ != nullptr && left_->HasSubQueries()) || (right_ != nullptr && right_->HasSubQueries());
}

bool TSQLMemAO::PlanHasSubQueries() {
  if (plan_ == nullptr) return HasSubQueries();
  // The run's condition and expressions are copies of the held plan's, and the inputs are held planned
  // with it: the answer holds for every run of the plan.
  if (!planHasSubQueries_.has_value()) planHasSubQueries_ = HasSubQueries();
  return *planHasSubQueries_;
}

void TSQLMemAO::CollectPlanParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  if (plan_ == nullptr) return;
  for (TSQLMemAO* input : {left_.get(), right_.get()})
    if (input != nullptr) input->CollectPlanParameters(list);
  if (plan_->Condition != nullptr) plan_->Condition->CollectParameters(list);
  for (const auto& expression : plan_->Expressions) expression->CollectParameters(list);
  CollectOwnPlanParameters(list);
}

void TSQLMemAO::LetGo(std::unique_ptr<TSQLMemAO> op) noexcept {
  if (op == nullptr) return;
  if (op->keptIn_.Keeper != nullptr) {
    op->keptIn_.Keeper->Hold(std::move(op));
    return;
  }
  // A streamed input never let go of its own inputs: they go now as they would have.
  if (op->Rows() == TSQLMemAORows::kStreamed) {
    LetGo(std::move(op->left_));
    LetGo(std::move(op->right_));
  }
}

void TSQLMemAO::SetCondition(std::unique_ptr<TSQLMemExpression> condition) { run_->Condition = std::move(condition); }

void TSQLMemAO::SetResultTable(bool inMemory, const AnsiString& tableName, const AnsiString& databaseName) {
  run_->IntoInMemory = inMemory;
  run_->IntoTable = tableName;
  run_->IntoDatabase = databaseName;
}

void TSQLMemAO::SetTop(Integer firstRow, Integer rowCount) {
  building_.TopCount = rowCount;
  building_.TopFirstRow = firstRow < 0 ? 1 : firstRow;
}

void TSQLMemAO::SetDistinctFlag() {
  if (plan_ != nullptr)
    run_->DistinctThisRun = true;
  else
    building_.Distinct = true;
}

bool TSQLMemAO::PassesConditionsTo(const TSQLMemAO&) const { return true; }

// ---- reading ----

Integer TSQLMemAO::DoGetRecordCount() { return HasResult(run_->Rows) && run_->Result != nullptr ? run_->Result->RecordCount() : 0; }

void TSQLMemAO::First() {
  TSQLMemAORun& run = *run_;
  switch (run.Rows) {
    case TSQLMemAORows::kWritten:
      run.Result->First();
      return;
    case TSQLMemAORows::kSource:
      // A result that opened on its first row stays there for the reader's first First.
      if (run.AtFirst)
        run.AtFirst = false;
      else
        run.Result->First();
      return;
    case TSQLMemAORows::kNone:
      DoFirst();
      return;
    case TSQLMemAORows::kStreamed:
      DoFirst();
      SkipRejected();
      return;
  }
}

void TSQLMemAO::Next() {
  TSQLMemAORun& run = *run_;
  // (Tested in the order of the rows read most: a result, then an operator's own input.)
  if (HasResult(run.Rows)) {
    run.Result->Next();
    return;
  }
  DoNext();
  if (run.Rows == TSQLMemAORows::kStreamed) SkipRejected();
}

void TSQLMemAO::SkipRejected() {
  if (run_->Condition == nullptr || run_->Condition->IsEmpty()) return;
  while (!DoEof() && !RecordMatches()) DoNext();
}

bool TSQLMemAO::Eof() { return HasResult(run_->Rows) ? run_->Result->Eof() : DoEof(); }

Integer TSQLMemAO::RecordCount() { return HasResult(run_->Rows) ? run_->Result->RecordCount() : DoGetRecordCount(); }

bool TSQLMemAO::RecordMatches() { return run_->Condition == nullptr || run_->Condition->GetBooleanValue(); }

// ---- running ----

void TSQLMemAO::LockTables() {
  if (left_ != nullptr) left_->LockTables();
  if (right_ != nullptr) right_->LockTables();
}

void TSQLMemAO::UnlockTables() {
  if (left_ != nullptr) left_->UnlockTables();
  if (right_ != nullptr) right_->UnlockTables();
}

void TSQLMemAO::Execute(bool topLevel) {
  run_->TopLevel = topLevel;
  if (run_->Condition != nullptr && !run_->Condition->IsEmpty()) run_->Condition->BindToOperator(this);
  if (left_ != nullptr) left_->Execute(false);
  if (right_ != nullptr) right_->Execute(false);
  Materialize();
}

void TSQLMemAO::SetResult(std::unique_ptr<TSQLMemDataSet> table, const AnsiString& layout, bool readOnly) {
  run_->Result = nullptr;
  run_->Owned.Own(std::move(table), resultTables_, layout, readOnly);
  run_->Result = run_->Owned.Get();
}

void TSQLMemAO::UseResultTables(TSQLMemResultTables* tables) {
  resultTables_ = tables;
  if (left_ != nullptr) left_->UseResultTables(tables);
  if (right_ != nullptr) right_->UseResultTables(tables);
}

namespace {

// The type of a column's result field: an auto-increment type as the plain type of the same data.
Byte ResultFieldType(const TSQLMemFieldLink& link) {
  return IsAutoIncFieldType(link.FieldType) ? static_cast<Byte>(DataTypeToFieldType(FieldTypeToDataType(link.FieldType)))
                                            : link.FieldType;
}

// The size of a column's result field: a text of unknown length (an expression) gets the size an
// expression column gets.
Integer ResultFieldSize(const TSQLMemFieldLink& link) {
  return IsStringFieldType(ResultFieldType(link)) && link.Size <= 0 ? 1024 : link.Size;
}

// Defines one field per name with the column's result type, size and BLOB attributes.
void DefineField(TSQLMemTable& table, const AnsiString& name, const TSQLMemPlannedColumn& planned,
                 const TSQLMemFieldLink& link) {
  TSQLMemAdvFieldDef* field = table.AdvFieldDefs().Add();
  field->Name = name;
  field->FieldType = ResultFieldType(link);
  field->Size = ResultFieldSize(link);
  field->BlobCompressionAlgorithm = planned.BlobCompressionAlgorithm;
  field->BlobCompressionMode = planned.BlobCompressionMode;
  if (link.BlobBlockSize > 0) field->BlobBlockSize = link.BlobBlockSize;
}

// A new, empty result table for the run's target: its INTO table, else a temporary one of "TEMP".
std::unique_ptr<TSQLMemTable> NewResultTable(const TSQLMemAORun& run, bool intoTarget) {
  std::unique_ptr<TSQLMemTable> table(New<TSQLMemTable>(nullptr));
  if (intoTarget) {
    table->SetInMemory(run.IntoInMemory);
    table->SetDatabaseName(run.IntoDatabase);
    table->SetTableName(run.IntoTable);
  } else {
    table->SetTemporary(true);
    do table->SetTableName(MakeUniqueName("TEMPORARY_TABLE_"));
    while (table->Exists());
  }
  table->FieldDefs().Clear();
  table->IndexDefs().Clear();
  table->AdvFieldDefs().Clear();
  table->ForeignKeyDefs().Clear();
  return table;
}

}  // namespace

const AnsiString& TSQLMemAO::KeptResultLayout() {
  static const AnsiString none;
  // Only a plain temporary result is kept: an INTO table is the application's, a sorted one has an
  // index, and a projected or copied one is not the table the operator filled.
  const auto outputCount = static_cast<Integer>(Output().size());
  if (resultTables_ == nullptr || !run_->IntoTable.empty() || HasSort() || (run_->HasTop && !run_->TopDuringScan) ||
      (run_->VisibleCount > 0 && run_->VisibleCount < outputCount) || Output().empty())
    return none;
  const auto shapeOf = [this](std::size_t i) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(Output()[i])];
    const TSQLMemPlannedColumn& planned = PlannedColumn(Output()[i]);
    return TResultColumnShape{run_->Room.FieldNames[i],
                              ResultFieldType(link),
                              ResultFieldSize(link),
                              planned.BlobCompressionAlgorithm,
                              planned.BlobCompressionMode,
                              link.BlobBlockSize};
  };
  bool same = !layoutKey_.empty() && layoutShapes_.size() == Output().size();
  for (std::size_t i = 0; same && i < Output().size(); ++i) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(Output()[i])];
    const TSQLMemPlannedColumn& planned = PlannedColumn(Output()[i]);
    const TResultColumnShape& last = layoutShapes_[i];
    same = last.Name == run_->Room.FieldNames[i] && last.FieldType == ResultFieldType(link) &&
           last.Size == ResultFieldSize(link) && last.BlobCompressionAlgorithm == planned.BlobCompressionAlgorithm &&
           last.BlobCompressionMode == planned.BlobCompressionMode && last.BlobBlockSize == link.BlobBlockSize;
  }
  if (same) return layoutKey_;
  // Compared only for equality, at every run: each field's name after its length, then its attributes'
  // bytes, with no number written out as text.
  layoutShapes_.clear();
  layoutKey_.clear();
  for (std::size_t i = 0; i < Output().size(); ++i) {
    const TResultColumnShape& shape = layoutShapes_.emplace_back(shapeOf(i));
    const auto put = [this](auto value) { layoutKey_.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(static_cast<std::uint32_t>(shape.Name.size()));
    layoutKey_ += shape.Name;
    put(shape.FieldType);
    put(shape.Size);
    put(shape.BlobCompressionAlgorithm);
    put(shape.BlobCompressionMode);
    put(shape.BlobBlockSize);
  }
  return layoutKey_;
}

void TSQLMemAO::CreateResultTable() {
  ++WorkCounters().ResultTables;
  NameResultColumns();
  MakeResultTable();
}

void TSQLMemAO::NameResultColumns() {
  std::vector<AnsiString>& names = run_->Room.FieldNames;
  // A held plan names the same output columns alike at every run: their names are made once.
  if (PlanSaved() && namedOutput_ == Output()) {
    names = keptFieldNames_;
    return;
  }
  names.clear();
  const auto taken = [&names](const AnsiString& candidate) {
    for (const AnsiString& other : names)
      if (SameNameText(other, candidate)) return true;
    return false;
  };
  for (Integer column : Output()) {
    const TSQLMemPlannedColumn& planned = PlannedColumn(column);
    const AnsiString base = planned.DisplayName.empty() ? planned.Name : planned.DisplayName;
    AnsiString name = base;
    for (Integer n = 1; taken(name); ++n) name = base + "_" + IntToStr(n);
    names.push_back(name);
  }
  namedOutput_ = Output();
  keptFieldNames_ = names;
}

void TSQLMemAO::ShapeStreamedCursor(TSQLMemStreamedCursor& cursor, AnsiString& shapedLayout) {
  NameResultColumns();
  const AnsiString& layout = KeptResultLayout();
  if (!layout.empty() && layout == shapedLayout) return;
  // A result table of the layout, empty, lends its definitions; it goes back to the kept result
  // tables (or is dropped) at once.
  MakeResultTable();
  TryFinally([&] { cursor.TakeShape(*run_->Result->Cursor()); },
             [this] {
               run_->Result = nullptr;
               run_->Owned.Drop();
             });
  shapedLayout = layout;
}

void TSQLMemAO::MakeResultTable() {
  const AnsiString& layout = KeptResultLayout();
  if (!layout.empty()) {
    if (std::unique_ptr<TSQLMemTable> kept = resultTables_->Take(layout)) {
      const bool readOnly = kept->Cursor()->ReadOnly != 0;
      SetResult(std::move(kept), layout, readOnly);
      return;
    }
  }
  std::unique_ptr<TSQLMemTable> table = NewResultTable(*run_, !run_->IntoTable.empty() && !run_->CopyIntoResult);
  for (std::size_t i = 0; i < Output().size(); ++i)
    DefineField(*table, run_->Room.FieldNames[i], PlannedColumn(Output()[i]),
                columns_[static_cast<std::size_t>(Output()[i])]);
  if (HasSort()) {
    // The index names the result's own fields, which carry the aliases.
    std::vector<AnsiString> fields, directions, cases;
    const TSortPlan& sort = Plan().Sort;
    for (std::size_t k = 0; k < sort.Columns.size(); ++k) {
      std::size_t position = 0;
      while (Output()[position] != sort.Columns[k]) ++position;
      fields.push_back(run_->Room.FieldNames[position]);
      directions.push_back(sort.Descending[k] ? "DESC" : "ASC");
      cases.push_back(sort.CaseInsensitive[k] ? "NO_CASE" : "CASE");
    }
    AnsiString fieldsText, descText, caseInsText;
    JoinSortLists(fieldsText, descText, caseInsText, cases, directions, fields);
    TIndexDef* index = table->IndexDefs().Add(MakeUniqueName("TEMPORARY_TABLE_INDEX_"), fieldsText, {});
    index->SetDescFields(descText);
    index->SetCaseInsFields(caseInsText);
  }
  table->CreateTable();
  table->Open();
  const bool readOnly = table->Cursor() != nullptr && table->Cursor()->ReadOnly != 0;
  SetResult(std::move(table), layout, readOnly);
}

bool TSQLMemAO::StoredSource(Integer column, TSQLMemDataSet*& dataSet, Integer& field) {
  if (column < 0 || column >= ColumnCount()) return false;
  const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(column)];
  // As GetColumnValue reads it.
  if (link.Expression != nullptr) return false;
  if (link.DataSet != nullptr) {
    dataSet = link.DataSet;
    field = link.SourceIndex;
    return true;
  }
  // An input whose result exists reads its columns from there, whatever its GetColumnValue adds.
  if (link.Owner == nullptr || link.Owner == this || link.Owner->Rows() == TSQLMemAORows::kNone)
    return false;
  return link.Owner->StoredSource(link.SourceIndex, dataSet, field);
}

// The parts of the writing that make and fill tables, beside the result table's making.
TSQLMemAOWrite::TSQLMemAOWrite(TSQLMemAO& op)
    : op_(op),
      values_(op.run_->Room.Values),
      pointers_(op.run_->Room.Pointers),
      storedPlans_(op.run_->Room.StoredPlans),
      storedFields_(op.run_->Room.StoredFields) {
  TSQLMemAORun& run = *op.run_;
  values_.clear();
  if (run.VisibleCount == 0) {
    std::vector<Integer>& output = op.OwnOutput();
    output.clear();
    for (Integer c = 0; c < op.ColumnCount(); ++c)
      if (!op.columns_[static_cast<std::size_t>(c)].Hidden) output.push_back(c);
  }
  run.HasTop = op.Plan().HasLimit();
  run.TopDuringScan = run.HasTop && !op.HasSort();
  run.CopyIntoResult = !run.IntoTable.empty() && ((run.HasTop && !run.TopDuringScan) || op.HasSort());
  if (!op.IsDistinct()) return;
  const std::size_t width = op.Output().size();
  for (std::size_t i = 0; i < width; ++i) values_.push_back(std::make_unique<TSQLMemVariant>());
  comparison_ = std::make_unique<TSQLMemRecordComparison>(static_cast<Integer>(width), op.DoGetRecordCount());
}

void TSQLMemAOWrite::Reserve() {
  TSQLMemAO& op = op_;
  const TSQLMemAORun& run = *op.run_;
  // A sort writes as many rows as its input counts, a join as many as it expects: its own table makes
  // room for them at once instead of growing step by step.
  const bool join = op.left_ != nullptr && op.right_ != nullptr;
  if (!run.IntoTable.empty() || (!op.HasSort() && !join)) return;
  auto* table = dynamic_cast<TSQLMemTable*>(run.Result);
  if (table == nullptr || table->Cursor() == nullptr) return;
  Int64 expected = 0;
  try {
    expected = op.ExpectedResultRows();
  } catch (const Exception&) {
    return;  // a count past the integer range: no room is made ahead
  }
  const Int64 topCount = op.Plan().TopCount;
  if (run.TopDuringScan && topCount >= 0 && topCount < expected) expected = topCount;
  table->Cursor()->ReserveRecords(expected);
}

void TSQLMemAOWrite::CopyWithLimit(Int64 firstRow, Int64 count) {
  TSQLMemAO& op = op_;
  TSQLMemAORun& run = *op.run_;
  std::unique_ptr<TSQLMemTable> copy = NewResultTable(run, run.CopyIntoResult);
  const auto outputCount = static_cast<Integer>(op.Output().size());
  const Integer shown = run.VisibleCount > 0 && run.VisibleCount < outputCount ? run.VisibleCount : outputCount;
  for (Integer i = 0; i < shown; ++i) {
    const Integer column = op.Output()[static_cast<std::size_t>(i)];
    DefineField(*copy, run.Room.FieldNames[static_cast<std::size_t>(i)], op.PlannedColumn(column),
                op.columns_[static_cast<std::size_t>(column)]);
  }
  bool created = false;
  try {
    copy->CreateTable();
    created = true;
    copy->Open();
    TSQLMemVariant value;
    Int64 row = 0;
    Int64 copied = 0;
    for (run.Result->First(); !run.Result->Eof(); run.Result->Next()) {
      if (count >= 0 && copied >= count) break;
      if (++row < firstRow) continue;
      copy->Append();
      for (Integer i = 0; i < shown; ++i) {
        run.Result->GetFieldValue(value, i);
        copy->SetFieldValue(value, i);
      }
      copy->Post();
      ++copied;
    }
    TSQLMemWorkCounters& counters = WorkCounters();
    ++counters.ResultTables;
    counters.RowsCopied += copied;
  } catch (...) {
    if (created && copy->Temporary()) {
      try {
        if (copy->Active()) copy->Close();
        copy->DeleteTable(true);
      } catch (...) {
        // Left to the temporary database.
      }
    }
    throw;
  }
  op.SetResult(std::move(copy));
  // Every output column is a shown field of the copy now.
  if (op.Output().size() > static_cast<std::size_t>(shown)) op.OwnOutput().resize(static_cast<std::size_t>(shown));
}

void TSQLMemAO::Materialize() {
  if (HasResult(run_->Rows)) return;
  {
    TSQLMemAOWrite write(*this);
    CreateResultTable();
    write.Start();
    Int64 qualifying = 0;
    Int64 written = 0;
    const Int64 topCount = Plan().TopCount;
    for (First(); !Eof(); Next()) {
      if (run_->TopDuringScan && topCount >= 0 && written >= topCount) break;
      if (RecordMatches()) write.Row(qualifying, written);
    }
    WorkCounters().RowsCopied += written;
    // The rows went in past the dataset: it reads them from the start.
    if (written > 0) run_->Result->First();
    auto* table = dynamic_cast<TSQLMemTable*>(run_->Result);
    if (HasSort() && table != nullptr) {
      if (table->IndexDefs().Count() != 1)
        SQLMemError(SQLMemCode::AOMaterialize, "Invalid index count = %d", {table->IndexDefs().Count()});
      table->SetIndexName(table->IndexDefs().Items(0)->Name());
    }
    const auto outputCount = static_cast<Integer>(Output().size());
    if (run_->VisibleCount > 0 && run_->VisibleCount < outputCount) {
      const std::vector<AnsiString> shown(run_->Room.FieldNames.begin(), run_->Room.FieldNames.begin() + run_->VisibleCount);
      run_->Result->SetProjection(shown, shown);
    }
    if (run_->CopyIntoResult && !run_->HasTop) {
      write.CopyWithLimit(1, -1);
    } else if (run_->HasTop && !run_->TopDuringScan) {
      write.CopyWithLimit(Plan().TopFirstRow, Plan().TopCount);
    }
    run_->Rows = TSQLMemAORows::kWritten;
  }
  ReleaseInputs();
}

TSQLMemColumn ColumnOfInput(TSQLMemAO& input, Integer index) {
  TSQLMemColumn column{input.PlannedColumn(index), input.Column(index)};
  TSQLMemFieldLink& link = column.Link;
  link.Owner = &input;
  link.DataSet = nullptr;
  link.SourceIndex = index;
  link.Expression = nullptr;
  link.IsAggregate = false;
  return column;
}

void TSQLMemAO::ReleaseInputs() {
  const auto shownFields = static_cast<Integer>(run_->Result != nullptr ? run_->Result->FieldCount() : 0);
  for (Integer c = 0; c < ColumnCount(); ++c) {
    TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(c)];
    link.Owner = nullptr;
    link.DataSet = nullptr;
    link.Expression = nullptr;
    link.IsAggregate = false;
    link.SourceIndex = -1;
  }
  for (std::size_t p = 0; p < Output().size(); ++p) {
    if (static_cast<Integer>(p) >= shownFields) break;
    TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(Output()[p])];
    link.DataSet = run_->Result;
    link.SourceIndex = static_cast<Integer>(p);
  }
  run_->Condition.reset();
  run_->OwnedExpressions.clear();
  // An operator held planned keeps its inputs for the next run; their sources close now all the same.
  if (plan_ != nullptr) {
    for (TSQLMemAO* input : {left_.get(), right_.get()})
      if (input != nullptr) input->EndRun();
    return;
  }
  LetGo(std::move(left_));
  LetGo(std::move(right_));
}
