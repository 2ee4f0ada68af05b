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
#include "engine/sql/SQLMemRelationalAlgebraSortLists.h"
#include "vcl/db/IndexDefs.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/NumConv.h"

TSQLMemAO::TSQLMemAO(std::unique_ptr<TSQLMemAO> left, std::unique_ptr<TSQLMemAO> right, const AnsiString& tableAlias,
                     const AnsiString& tableName)
    : tableName_(tableName), tableAlias_(tableAlias), left_(std::move(left)), right_(std::move(right)) {}

TSQLMemAO::~TSQLMemAO() { DropOwnedResult(); }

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

std::vector<Integer>& TSQLMemAO::OwnOutput() {
  if (outputFromPlan_) {
    ownOutput_ = plan_->OutputColumns;
    outputFromPlan_ = false;
  }
  return ownOutput_;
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
  keeper_ = &keeper;
  keptEntry_ = entry;
}

void TSQLMemAO::EndRun() noexcept {
  // Between runs a kept operator is held; one built for one run only ends it.
  static_cast<void>(Step(life_ == TLife::kRerun || life_ == TLife::kHeldAgain ? TLife::kHeldAgain : TLife::kHeld));
  ResetRunState();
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
  ResetRunState();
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
  if ((life_ == TLife::kOneRun && !hasInputs) || plan_ != nullptr || materialized_) return false;
  // Sub-queries, running sums, system functions and a group operator's aggregates stay with the plan
  // (their run's state ends in place: EndRun, StartRun).
  const auto keepable = [](const TSQLMemExpression& e) { return e.EndsRunInPlace(); };
  if (condition_ != nullptr && (!condition_->IsCopyable() || !keepable(*condition_))) return false;
  for (const auto& expression : ownedExpressions_)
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
  if (condition_ != nullptr) {
    plan->Condition = condition_->Clone();
    // Only its copies run; the kept one holds no source between runs.
    plan->Condition->EndRun();
  }
  plan->Links = columns_;
  plan->OutputColumns = std::move(ownOutput_);
  ownOutput_.clear();
  plan->VisibleCount = visibleCount_;
  // The run's columns point into these; the plan owns them from now on, across runs.
  plan->Expressions = std::move(ownedExpressions_);
  ownedExpressions_.clear();
  plan_ = std::move(plan);
  outputFromPlan_ = true;
  SaveOwnPlan();
}

void TSQLMemAO::StartRunFromPlan() {
  condition_ = plan_->Condition != nullptr && !WithholdsPlannedCondition() ? plan_->Condition->Clone() : nullptr;
  columns_ = plan_->Links;
  for (const auto& expression : plan_->Expressions) {
    expression->EndRun();
    expression->StartRun();
    expression->Reset();
  }
  // A parameter's value may have another length this run: its column takes the size it has now.
  for (TSQLMemFieldLink& link : columns_)
    if (link.Expression != nullptr) TakeTypeOfExpression(link, *link.Expression);
  outputFromPlan_ = true;
  visibleCount_ = plan_->VisibleCount;
  RestoreOwnPlan();
}

bool TSQLMemAO::HasSubQueries() const {
  const auto has = [](const std::unique_ptr<TSQLMemExpression>& e) { return e != nullptr && e->HasSubQueries(); };
  if (has(condition_) || std::any_of(ownedExpressions_.begin(), ownedExpressions_.end(), has)) return true;
  if (plan_ != nullptr &&
      (has(plan_->Condition) || std::any_of(plan_->Expressions.begin(), plan_->Expressions.end(), has)))
    return true;
  return (left_ != nullptr && left_->HasSubQueries()) || (right_ != nullptr && right_->HasSubQueries());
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
  if (op->keeper_ != nullptr) {
    op->keeper_->Hold(std::move(op));
    return;
  }
  // A streamed input never let go of its own inputs: they go now as they would have.
  if (op->streamed_) {
    LetGo(std::move(op->left_));
    LetGo(std::move(op->right_));
  }
}

void TSQLMemAO::ResetRunState() noexcept {
  DropOwnedResult();
  result_ = nullptr;
  isTopLevel_ = false;
  // An operator not held planned is built anew for its next run (on its restored columns); its columns
  // stay named until then.
  if (plan_ == nullptr) {
    std::vector<TSQLMemPlannedColumn> planned = std::move(building_.Columns);
    building_ = TPlan{};
    building_.Columns = std::move(planned);
  }
  distinctThisRun_ = false;
  readFromFirst_ = false;
  atFirst_ = false;
  streamed_ = false;
  sortedBySource_ = false;
  materialized_ = false;
  hasTop_ = false;
  topDuringScan_ = false;
  copyIntoResult_ = false;
  resultInMemory_ = false;
  resultTableName_.clear();
  resultDatabaseName_.clear();
  condition_.reset();
  ownOutput_.clear();
  outputFromPlan_ = false;
  visibleCount_ = 0;
  resultFieldNames_.clear();
  resultReadOnly_ = false;
  ownedExpressions_.clear();
  recordComparison_.reset();
  rowValues_.clear();
  rowPointers_.clear();
  storesRows_ = false;
  rowSource_ = nullptr;
  rowRecord_ = nullptr;
  storedPlans_.clear();
  storedFields_.clear();
}

void TSQLMemAO::SetCondition(std::unique_ptr<TSQLMemExpression> condition) { condition_ = std::move(condition); }

std::unique_ptr<TSQLMemExpression> TSQLMemAO::ReleaseCondition() { return std::move(condition_); }

void TSQLMemAO::SetResultTable(bool inMemory, const AnsiString& tableName, const AnsiString& databaseName) {
  resultInMemory_ = inMemory;
  resultTableName_ = tableName;
  resultDatabaseName_ = databaseName;
}

void TSQLMemAO::SetTop(Integer firstRow, Integer rowCount) {
  building_.TopCount = rowCount;
  building_.TopFirstRow = firstRow < 0 ? 1 : firstRow;
}

void TSQLMemAO::SetDistinctFlag() {
  if (plan_ != nullptr)
    distinctThisRun_ = true;
  else
    building_.Distinct = true;
}

bool TSQLMemAO::PassesConditionsTo(const TSQLMemAO&) const { return true; }

// ---- reading ----

Integer TSQLMemAO::DoGetRecordCount() { return materialized_ && result_ != nullptr ? result_->RecordCount() : 0; }

void TSQLMemAO::First() {
  if (atFirst_)
    atFirst_ = false;
  else if (materialized_)
    result_->First();
  else if (!streamed_)
    DoFirst();
  else
    FirstOwnRow();
}

void TSQLMemAO::Next() {
  // A reader moves from the first row of a result that opened there only after its First.
  if (materialized_)
    result_->Next();
  else if (!streamed_)
    DoNext();
  else
    NextOwnRow();
}

void TSQLMemAO::FirstOwnRow() {
  DoFirst();
  SkipRejected();
}

void TSQLMemAO::NextOwnRow() {
  DoNext();
  SkipRejected();
}

void TSQLMemAO::SkipRejected() {
  if (condition_ == nullptr || condition_->IsEmpty()) return;
  while (!DoEof() && !RecordMatches()) DoNext();
}

bool TSQLMemAO::Eof() { return materialized_ ? result_->Eof() : DoEof(); }

Integer TSQLMemAO::RecordCount() { return materialized_ ? result_->RecordCount() : DoGetRecordCount(); }

bool TSQLMemAO::RecordMatches() { return condition_ == nullptr || condition_->GetBooleanValue(); }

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
  isTopLevel_ = topLevel;
  if (condition_ != nullptr && !condition_->IsEmpty()) condition_->BindToOperator(this);
  if (left_ != nullptr) left_->Execute(false);
  if (right_ != nullptr) right_->Execute(false);
  Materialize();
}

void TSQLMemAO::PrepareExecution() {
  if (visibleCount_ == 0) {
    std::vector<Integer>& output = OwnOutput();
    output.clear();
    for (Integer c = 0; c < ColumnCount(); ++c)
      if (!columns_[static_cast<std::size_t>(c)].Hidden) output.push_back(c);
  }
  if (IsDistinct()) {
    rowValues_.clear();
    for (std::size_t i = 0; i < Output().size(); ++i) rowValues_.push_back(std::make_unique<TSQLMemVariant>());
    recordComparison_ = std::make_unique<TSQLMemRecordComparison>(static_cast<Integer>(Output().size()),
                                                                  DoGetRecordCount());
  }
  hasTop_ = HasLimit();
  topDuringScan_ = hasTop_ && !HasSort();
  copyIntoResult_ = !resultTableName_.empty() && ((hasTop_ && !topDuringScan_) || HasSort());
}

std::unique_ptr<TSQLMemTable> TSQLMemAO::NewResultTable(bool intoTarget) const {
  std::unique_ptr<TSQLMemTable> table(New<TSQLMemTable>(nullptr));
  if (intoTarget) {
    table->SetInMemory(resultInMemory_);
    table->SetDatabaseName(resultDatabaseName_);
    table->SetTableName(resultTableName_);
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

void TSQLMemAO::SetResult(std::unique_ptr<TSQLMemDataSet> result) {
  DropOwnedResult();
  ownedResult_ = std::move(result);
  result_ = ownedResult_.get();
}

void TSQLMemAO::UseResultTables(TSQLMemResultTables* tables) {
  resultTables_ = tables;
  if (left_ != nullptr) left_->UseResultTables(tables);
  if (right_ != nullptr) right_->UseResultTables(tables);
}

void TSQLMemAO::DropOwnedResult() noexcept {
  if (ownedResult_ == nullptr) return;
  if (result_ == ownedResult_.get()) result_ = nullptr;
  const AnsiString layout = std::exchange(resultLayout_, AnsiString());
  auto* table = dynamic_cast<TSQLMemTable*>(ownedResult_.get());
  if (table == nullptr) {
    ownedResult_.reset();
    return;
  }
  static_cast<void>(ownedResult_.release());
  std::unique_ptr<TSQLMemTable> owned(table);
  // A kept statement's temporary result goes back for its next run; else a result of "TEMP" goes with
  // the operator and an INTO table stays.
  if (!layout.empty() && resultTables_ != nullptr) {
    resultTables_->Give(this, layout, std::move(owned), resultReadOnly_);
  } else {
    DropTemporaryTable(owned);
  }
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

}  // namespace

const AnsiString& TSQLMemAO::KeptResultLayout() {
  static const AnsiString none;
  // Only a plain temporary result is kept: an INTO table is the application's, a sorted one has an
  // index, and a projected or copied one is not the table the operator filled.
  const auto outputCount = static_cast<Integer>(Output().size());
  if (resultTables_ == nullptr || !resultTableName_.empty() || HasSort() || (hasTop_ && !topDuringScan_) ||
      (visibleCount_ > 0 && visibleCount_ < outputCount) || Output().empty())
    return none;
  const auto shapeOf = [this](std::size_t i) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(Output()[i])];
    const TSQLMemPlannedColumn& planned = PlannedColumn(Output()[i]);
    return TResultColumnShape{resultFieldNames_[i],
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
    same = last.Name == resultFieldNames_[i] && last.FieldType == ResultFieldType(link) &&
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
  resultFieldNames_.clear();
  for (Integer column : Output()) {
    const TSQLMemPlannedColumn& planned = PlannedColumn(column);
    const AnsiString base = planned.DisplayName.empty() ? planned.Name : planned.DisplayName;
    AnsiString name = base;
    const auto taken = [this](const AnsiString& candidate) {
      for (const AnsiString& other : resultFieldNames_)
        if (SameNameText(other, candidate)) return true;
      return false;
    };
    for (Integer n = 1; taken(name); ++n) name = base + "_" + IntToStr(n);
    resultFieldNames_.push_back(name);
  }
  ++WorkCounters().ResultTables;
  const AnsiString& layout = KeptResultLayout();
  if (!layout.empty()) {
    if (std::unique_ptr<TSQLMemTable> kept = resultTables_->Take(layout)) {
      const bool readOnly = kept->Cursor()->ReadOnly != 0;
      SetResult(std::move(kept));
      resultLayout_ = layout;
      resultReadOnly_ = readOnly;
      return;
    }
  }
  std::unique_ptr<TSQLMemTable> table = NewResultTable(!resultTableName_.empty() && !copyIntoResult_);
  for (std::size_t i = 0; i < Output().size(); ++i)
    DefineField(*table, resultFieldNames_[i], PlannedColumn(Output()[i]),
                columns_[static_cast<std::size_t>(Output()[i])]);
  if (HasSort()) {
    // The index names the result's own fields, which carry the aliases.
    std::vector<AnsiString> fields, directions, cases;
    const TSortPlan& sort = Plan().Sort;
    for (std::size_t k = 0; k < sort.Columns.size(); ++k) {
      std::size_t position = 0;
      while (Output()[position] != sort.Columns[k]) ++position;
      fields.push_back(resultFieldNames_[position]);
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
  SetResult(std::move(table));
  resultLayout_ = layout;
  resultReadOnly_ = readOnly;
}

void TSQLMemAO::AppendRow(const std::vector<std::unique_ptr<TSQLMemVariant>>& values) {
  if (!resultTableName_.empty() && !copyIntoResult_) {
    // An INTO table filled here is the application's: its rows are posted as any other's.
    result_->Append();
    for (std::size_t i = 0; i < values.size(); ++i) result_->SetFieldValue(*values[i], static_cast<Integer>(i));
    result_->Post();
    return;
  }
  // The operator's own table: the record goes straight through its cursor (read from First later).
  rowPointers_.clear();
  for (const auto& value : values) rowPointers_.push_back(value.get());
  const auto count = static_cast<Integer>(rowPointers_.size());
  // Never under DISTINCT, which compares the values (Materialize).
  if (storesRows_) {
    if (result_->AppendStoredRecord(rowPointers_.data(), count, storedFields_.data())) return;
    // Values after all: the stored fields are read as any other.
    for (std::size_t i = 0; i < storedFields_.size(); ++i)
      if (storedFields_[i].record != nullptr) GetColumnValue(*values[i], Output()[i], true, 0);
  }
  result_->AppendRecordDirect(rowPointers_.data(), count);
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
  if (link.Owner == nullptr || link.Owner == this || (!link.Owner->IsMaterialized() && !link.Owner->IsStreamed()))
    return false;
  return link.Owner->StoredSource(link.SourceIndex, dataSet, field);
}

const Byte* TSQLMemAO::StoredRecord(TSQLMemDataSet& source) { return source.RecordForRead(); }

bool TSQLMemAO::TakeStoredField(std::size_t position) {
  TSQLMemStoredField& stored = storedFields_[position];
  stored.record = nullptr;
  const Integer column = Output()[position];
  if (MakesValue(column)) return false;
  TStoredPlan& plan = storedPlans_[position];
  const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(column)];
  if (!plan.resolved || plan.linkDataSet != link.DataSet || plan.linkOwner != link.Owner ||
      plan.linkIndex != link.SourceIndex) {
    plan = TStoredPlan{};
    plan.resolved = true;
    plan.linkDataSet = link.DataSet;
    plan.linkOwner = link.Owner;
    plan.linkIndex = link.SourceIndex;
    Integer field = -1;
    if (StoredSource(column, plan.source, field)) {
      plan.fieldDef = plan.source->StoredFieldDef(field, plan.tableFieldNo);
      plan.asIs = plan.fieldDef != nullptr && result_->StoresAsIs(static_cast<Integer>(position), *plan.fieldDef);
    }
  }
  if (!plan.asIs) return false;
  if (plan.source != rowSource_) {
    rowSource_ = plan.source;
    rowRecord_ = StoredRecord(*plan.source);
  }
  stored = {rowRecord_, plan.fieldDef, plan.tableFieldNo};
  return stored.record != nullptr;
}

void TSQLMemAO::InsertResultRecord(Int64& qualifying, Int64& written) {
  const std::vector<Integer>& output = Output();
  const Integer visible = visibleCount_ > 0 ? visibleCount_ : static_cast<Integer>(output.size());
  // DISTINCT: PrepareExecution made the run's comparison.
  if (recordComparison_ != nullptr) {
    for (std::size_t i = 0; i < output.size(); ++i) {
      GetColumnValue(*rowValues_[i], output[i], true, 0);
      if (static_cast<Integer>(i) < visible) recordComparison_->SetItem(*rowValues_[i], static_cast<Integer>(i));
    }
    recordComparison_->CombineHashes();
    if (!recordComparison_->IsNew()) return;
  } else {
    rowValues_.resize(output.size());
    rowSource_ = nullptr;
    for (std::size_t i = 0; i < output.size(); ++i) {
      if (rowValues_[i] == nullptr) rowValues_[i] = std::make_unique<TSQLMemVariant>();
      // A field that the result stores as its source does is copied as stored when the row goes in.
      if (storesRows_ && TakeStoredField(i)) continue;
      GetColumnValue(*rowValues_[i], output[i], true, 0);
    }
  }
  // TOP n, m during the scan: the first m - 1 qualifying rows are skipped, and only appended rows count.
  if (topDuringScan_ && Plan().TopFirstRow >= 0 && ++qualifying < Plan().TopFirstRow) return;
  AppendRow(rowValues_);
  ++written;
}

void TSQLMemAO::ReserveResultRows() {
  // A sort writes as many rows as its input counts, a join as many as it expects: its own table makes
  // room for them at once instead of growing step by step.
  const bool join = left_ != nullptr && right_ != nullptr;
  if (!resultTableName_.empty() || (!HasSort() && !join)) return;
  auto* table = dynamic_cast<TSQLMemTable*>(result_);
  if (table == nullptr || table->Cursor() == nullptr) return;
  Int64 expected = 0;
  try {
    expected = ExpectedResultRows();
  } catch (const Exception&) {
    return;  // a count past the integer range: no room is made ahead
  }
  const Int64 topCount = Plan().TopCount;
  if (topDuringScan_ && topCount >= 0 && topCount < expected) expected = topCount;
  table->Cursor()->ReserveRecords(expected);
}

void TSQLMemAO::Materialize() {
  if (materialized_) return;
  try {
    PrepareExecution();
    CreateResultTable();
    ReserveResultRows();
    // Fields are copied as stored only into the operator's own table, and never for DISTINCT, which
    // compares the values.
    storesRows_ = (resultTableName_.empty() || copyIntoResult_) && !IsDistinct() && result_->AppendsDirect();
    storedPlans_.assign(Output().size(), TStoredPlan{});
    storedFields_.assign(Output().size(), TSQLMemStoredField{});
    Int64 qualifying = 0;
    Int64 written = 0;
    const Int64 topCount = Plan().TopCount;
    for (First(); !Eof(); Next()) {
      if (topDuringScan_ && topCount >= 0 && written >= topCount) break;
      if (RecordMatches()) InsertResultRecord(qualifying, written);
    }
    WorkCounters().RowsCopied += written;
    // The rows went in past the dataset: it reads them from the start.
    if (written > 0) result_->First();
    auto* table = dynamic_cast<TSQLMemTable*>(result_);
    if (HasSort() && table != nullptr) {
      if (table->IndexDefs().Count() != 1)
        SQLMemError(SQLMemCode::AOMaterialize, "Invalid index count = %d", {table->IndexDefs().Count()});
      table->SetIndexName(table->IndexDefs().Items(0)->Name());
    }
    const auto outputCount = static_cast<Integer>(Output().size());
    if (visibleCount_ > 0 && visibleCount_ < outputCount) {
      const std::vector<AnsiString> shown(resultFieldNames_.begin(), resultFieldNames_.begin() + visibleCount_);
      result_->SetProjection(shown, shown);
    }
    if (copyIntoResult_ && !hasTop_) {
      CopyWithLimit(1, -1);
    } else if (hasTop_ && !topDuringScan_) {
      CopyWithLimit(Plan().TopFirstRow, Plan().TopCount);
    }
    materialized_ = true;
    ReleaseInputs();
  } catch (...) {
    FinishExecution();
    throw;
  }
  FinishExecution();
}

void TSQLMemAO::FinishExecution() noexcept {
  rowValues_.clear();
  recordComparison_.reset();
  storesRows_ = false;
  storedPlans_.clear();
  storedFields_.clear();
}

void TSQLMemAO::CopyWithLimit(Int64 firstRow, Int64 count) {
  std::unique_ptr<TSQLMemTable> copy = NewResultTable(copyIntoResult_);
  const auto outputCount = static_cast<Integer>(Output().size());
  const Integer shown = visibleCount_ > 0 && visibleCount_ < outputCount ? visibleCount_ : outputCount;
  for (Integer i = 0; i < shown; ++i) {
    const Integer column = Output()[static_cast<std::size_t>(i)];
    DefineField(*copy, resultFieldNames_[static_cast<std::size_t>(i)], PlannedColumn(column),
                columns_[static_cast<std::size_t>(column)]);
  }
  bool created = false;
  try {
    copy->CreateTable();
    created = true;
    copy->Open();
    TSQLMemVariant value;
    Int64 row = 0;
    Int64 copied = 0;
    for (result_->First(); !result_->Eof(); result_->Next()) {
      if (count >= 0 && copied >= count) break;
      if (++row < firstRow) continue;
      copy->Append();
      for (Integer i = 0; i < shown; ++i) {
        result_->GetFieldValue(value, i);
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
  SetResult(std::move(copy));
  // Every output column is a shown field of the copy now.
  if (Output().size() > static_cast<std::size_t>(shown)) OwnOutput().resize(static_cast<std::size_t>(shown));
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
  const auto shownFields = static_cast<Integer>(result_ != nullptr ? result_->FieldCount() : 0);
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
    link.DataSet = result_;
    link.SourceIndex = static_cast<Integer>(p);
  }
  condition_.reset();
  ownedExpressions_.clear();
  // An operator held planned keeps its inputs for the next run; their sources close now all the same.
  if (plan_ != nullptr) {
    for (TSQLMemAO* input : {left_.get(), right_.get()})
      if (input != nullptr) input->EndRun();
    return;
  }
  LetGo(std::move(left_));
  LetGo(std::move(right_));
}
