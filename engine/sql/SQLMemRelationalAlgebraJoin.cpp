#include "engine/sql/SQLMemRelationalAlgebraJoin.h"

#include <algorithm>
#include <cstdint>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemExprNodeBoolean.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/storage/SQLMemCursor.h"
#include "vcl/db/IndexDefs.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/StrUtils.h"

namespace {

constexpr char kDifferentLengths[] = "Error - different lists length. L1 = %d, L2 = %d";

Int64 RecordPosition(const TSQLMemDataSet& dataSet) {
  Integer recordNo = 0;
  SmallInt itemNo = 0;
  dataSet.GetRecordPosition(recordNo, itemNo);
  return static_cast<Int64>(static_cast<std::uint64_t>(static_cast<Int64>(recordNo)) << 16 |
                            static_cast<std::uint16_t>(itemNo));
}

}  // namespace

TSQLMemAOJoin::TSQLMemAOJoin(std::unique_ptr<TSQLMemAO> left, std::unique_ptr<TSQLMemAO> right, Byte joinType,
                             bool natural, const TSQLMemFields& firstFields, const TSQLMemFields& secondFields)
    : TSQLMemAO(std::move(left), std::move(right), AnsiString(), AnsiString()), joinType_(joinType), natural_(natural) {
  joinRun_.emplace();
  const bool cross = joinType_ == kCross;
  if (!cross && !natural_ && firstFields.Count() != secondFields.Count())
    SQLMemError(SQLMemCode::AOJoinCreateDifferentFieldCounts, kDifferentLengths,
                {firstFields.Count(), secondFields.Count()});
  for (TSQLMemAO* input : {left_.get(), right_.get()})
    for (Integer i = 0; i < input->ColumnCount(); ++i) AddColumn(ColumnOfInput(*input, i));
  const Integer leftCount = left_->ColumnCount();
  if (natural_ && !cross) {
    for (Integer r = leftCount; r < ColumnCount(); ++r)
      for (Integer l = 0; l < leftCount; ++l) {
        if (!SameNameText(GetColumnName(l, false), GetColumnName(r, false))) continue;
        leftJoinColumns_.push_back(l);
        rightJoinColumns_.push_back(r);
        columns_[static_cast<std::size_t>(l)].Hidden = false;
        columns_[static_cast<std::size_t>(r)].Hidden = false;
        TSQLMemIntegerArray used(0, 4, 64);
        left_->FindColumns(GetColumnName(l, false), AnsiString(), used, true);
        right_->FindColumns(GetColumnName(r, false), AnsiString(), used, true);
      }
  } else if (!cross) {
    for (Integer i = 0; i < firstFields.Count(); ++i)
      AddPairColumn(firstFields.Item(i), leftJoinColumns_, i, SQLMemCode::AOJoinCreateAddPairColumnLeft);
    for (Integer i = 0; i < secondFields.Count(); ++i)
      AddPairColumn(secondFields.Item(i), rightJoinColumns_, i, SQLMemCode::AOJoinCreateAddPairColumnRight);
    const auto count = static_cast<Integer>(leftJoinColumns_.size());
    if (count != static_cast<Integer>(rightJoinColumns_.size()))
      SQLMemError(SQLMemCode::AOJoinCreateAddPairColumnRight, kDifferentLengths,
                  {count, static_cast<Integer>(rightJoinColumns_.size())});
    // An outer join whose ON pairs no columns tests its ON on every pair of rows.
    if (count == 0 && joinType_ == kInner)
      SQLMemError(SQLMemCode::AOJoinCreateEmptyFieldList, "Empty field list, item count = %d", {count});
    for (std::size_t i = 0; i < leftJoinColumns_.size(); ++i) {
      Integer& a = leftJoinColumns_[i];
      Integer& b = rightJoinColumns_[i];
      if (columns_[static_cast<std::size_t>(a)].Owner == columns_[static_cast<std::size_t>(b)].Owner)
        SQLMemError(SQLMemCode::AOJoinCreateFieldsFromSameTable,
                    "Both join fields are from the same table. Field1 = '%s', Field2 = '%s', No1 = %d, No2 = %d.",
                    {PlannedColumn(a).Name, PlannedColumn(b).Name, a, b});
      if (a >= leftCount) std::swap(a, b);
    }
  }
  MakeColumnNamesUnique();
}

TSQLMemAOJoin::~TSQLMemAOJoin() = default;

void TSQLMemAOJoin::AddPairColumn(const TSQLMemSelectListItem& field, std::vector<Integer>& target, Integer index,
                                  TSQLMemErrorCode code) {
  TSQLMemIntegerArray matches(0, 4, 64);
  const Integer found = FindColumns(field.FieldName, field.TableName, matches, true);
  if (found != 1)
    SQLMemError(code, "Invalid field for join operation. Table name = '%s', FieldName = '%s', i = %d, FieldExists = %d",
                {field.TableName, field.FieldName, index, found});
  target.push_back(matches.GetItem(0));
}

void TSQLMemAOJoin::SetMatchCondition(std::unique_ptr<TSQLMemExpression> condition) {
  joinRun_->MatchCondition = std::move(condition);
}

void TSQLMemAOJoin::Execute(bool topLevel) {
  StartRun(topLevel);
  WriteResult();
}

void TSQLMemAOJoin::WriteResult() {
  Materialize();
  joinRun_->MatchCondition.reset();
  // The inputs are gone: the columns read the result from now on, also after a scan that TOP ended;
  // the hash and its cells go.
  joinRun_->Hash = TLookupHash{};
}

void TSQLMemAOJoin::StartRun(bool topLevel) {
  run_->TopLevel = topLevel;
  if (joinRun_->MatchCondition != nullptr && !joinRun_->MatchCondition->IsEmpty()) joinRun_->MatchCondition->BindToOperator(this);
  if (run_->Condition != nullptr && !run_->Condition->IsEmpty()) run_->Condition->BindToOperator(this);
  // Every column of an input is an output of that input, under its own name: the join reads its
  // keys, its shown columns and the fields of its conditions from them.
  for (TSQLMemAO* input : {left_.get(), right_.get()}) {
    if (input->VisibleCount() == 0) input->ShowAllColumns();
    // The join moves each input to its first row before it reads one.
    input->SetReadFromFirst();
  }
  // A join below hands its rows up one at a time, written only where this join must search it.
  joinRun_->StreamsInput = false;
  for (TSQLMemAO* input : {left_.get(), right_.get()}) {
    if (input->RunStreamed())
      joinRun_->StreamsInput = true;
    else
      input->Execute(false);
  }
}

bool TSQLMemAOJoin::MayStream() const {
  const TPlan& plan = Plan();
  return !IsDistinct() && !plan.HasLimit() && plan.Sort.Columns.empty() && plan.Sort.IndexName.empty() &&
         run_->IntoTable.empty() && !plan.HasExpressionColumns && !HasResult(run_->Rows);
}

bool TSQLMemAOJoin::RunStreamed() {
  if (!MayStream()) return false;
  StartRun(false);
  joinRun_->StreamedCount.reset();
  run_->Rows = TSQLMemAORows::kStreamed;
  return true;
}

void TSQLMemAOJoin::WriteStreamed() {
  if (run_->Rows != TSQLMemAORows::kStreamed) return;
  run_->Rows = TSQLMemAORows::kNone;
  try {
    WriteResult();
  } catch (...) {
    // The inputs are still there (they go only once the result is whole): the rows stream on from
    // them, and a later write starts again from the first row.
    run_->Rows = TSQLMemAORows::kStreamed;
    throw;
  }
}

TSQLMemCursor* TSQLMemAOJoin::RunStreamedToReader() {
  run_->TopLevel = true;
  if (!MayStream() || requestLive_ || run_->VisibleCount <= 0 ||
      static_cast<std::size_t>(run_->VisibleCount) != Output().size())
    return nullptr;
  for (const Integer column : Output())
    if (IsBLOBFieldType(Column(column).FieldType)) return nullptr;
  if (PlanHasSubQueries()) return nullptr;
  StartRun(true);
  // Over a streamed join each value would be read down the chain: the written result copies the
  // stored fields of the rows below as they are, which costs less. Written here, as Execute would.
  if (joinRun_->StreamsInput) {
    WriteResult();
    return nullptr;
  }
  // A held plan's output keeps its layout for the join's life (it shows no expression column): the
  // cursor is shaped at its first run.
  if (readerCursor_ == nullptr || !PlanSaved() || readerLayout_.empty()) {
    if (readerCursor_ == nullptr) readerCursor_ = std::make_unique<TSQLMemStreamedCursor>(*this);
    ShapeStreamedCursor(*readerCursor_, readerLayout_);
  }
  joinRun_->StreamedCount.reset();
  run_->Rows = TSQLMemAORows::kStreamed;
  readerCursor_->StartRun();
  return readerCursor_.get();
}

bool TSQLMemAOJoin::StreamsInPlace() const {
  return PlanSaved() && run_.has_value() && run_->TopLevel && run_->Rows == TSQLMemAORows::kStreamed &&
         readerCursor_ != nullptr && joinRun_.has_value() && !joinRun_->StreamsInput &&
         (joinType_ == kInner || joinType_ == kLeft || joinType_ == kRight) && plannedMatchCondition_ == nullptr &&
         (run_->Condition == nullptr || run_->Condition->IsEmpty());
}

bool TSQLMemAOJoin::SeeksInPlace() const {
  return StreamsInPlace() && left_->SeeksInPlace() && right_->SeeksInPlace();
}

bool TSQLMemAOJoin::PauseInPlace() noexcept {
  if (!StreamsInPlace()) return false;
  try {
    // The lookup side's cursor gets its own filter back (the next run's first row sets the lookups
    // again); then both inputs are asked before either rests.
    ClearLookupFilter();
    if (!left_->SeeksInPlace() || !right_->SeeksInPlace()) return false;
  } catch (...) {
    return false;
  }
  readerCursor_->EndRun();
  if (!left_->PauseInPlace()) return false;
  if (right_->PauseInPlace()) return true;
  // The left table rests already: awake again, it ends its run as an input of any other run does
  // (resting for the next run, not closed).
  try {
    static_cast<void>(left_->ReseekInPlace());
  } catch (...) {
    // Its end of run closes it instead.
  }
  return false;
}

bool TSQLMemAOJoin::ReseekInPlace() {
  if (!SeeksInPlace() || !left_->ReseekInPlace() || !right_->ReseekInPlace()) return false;
  // The join's own run starts afresh, as a restored one does (no match condition to copy): the first
  // row chooses the driving side and sets the lookups again.
  joinRun_.emplace();
  readerCursor_->StartRun();
  return true;
}

void TSQLMemAOJoin::EndRun() noexcept {
  if (readerCursor_ != nullptr) readerCursor_->EndRun();
  // The join's own run ends with the operator's: the lookup condition lives in the lookup cursor,
  // which parks or closes with its input; the hash and the marks of matched rows go.
  joinRun_.reset();
  TSQLMemAO::EndRun();
}

bool TSQLMemAOJoin::CanKeepOwnPlan() const {
  return joinRun_->MatchCondition == nullptr || (joinRun_->MatchCondition->IsCopyable() && joinRun_->MatchCondition->EndsRunInPlace());
}

void TSQLMemAOJoin::SaveOwnPlan() {
  plannedMatchCondition_ = joinRun_->MatchCondition != nullptr ? joinRun_->MatchCondition->Clone() : nullptr;
}

void TSQLMemAOJoin::RestoreOwnPlan() {
  joinRun_.emplace();
  joinRun_->MatchCondition = plannedMatchCondition_ != nullptr ? plannedMatchCondition_->Clone() : nullptr;
}

void TSQLMemAOJoin::CollectOwnPlanParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  if (plannedMatchCondition_ != nullptr) plannedMatchCondition_->CollectParameters(list);
}

bool TSQLMemAOJoin::PassesConditionsTo(const TSQLMemAO& input) const {
  // A condition on the null-supplying side of an outer join would remove the rows that make the
  // preserved ones null-extended.
  switch (joinType_) {
    case kLeft:
      return &input == left_.get();
    case kRight:
      return &input == right_.get();
    case kFull:
      return false;
    default:
      return true;
  }
}

void TSQLMemAOJoin::GetColumnValue(TSQLMemVariant& value, Integer columnIndex, bool allowHidden, Integer option) {
  if (columnIndex >= 0 && columnIndex < ColumnCount() && (joinRun_->DrivingNull || joinRun_->LookupNull)) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(columnIndex)];
    const bool leftNull = joinRun_->LeftDrives ? joinRun_->DrivingNull : joinRun_->LookupNull;
    const bool rightNull = joinRun_->LeftDrives ? joinRun_->LookupNull : joinRun_->DrivingNull;
    if (link.Owner != nullptr &&
        ((leftNull && link.Owner == left_.get()) || (rightNull && link.Owner == right_.get()))) {
      value.Clear(FieldTypeToDataType(link.FieldType));
      return;
    }
  }
  if (joinRun_->Hash.Row >= 0 && !HasResult(run_->Rows) && columnIndex >= 0 && columnIndex < ColumnCount()) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(columnIndex)];
    if (link.Owner == &Lookup() && link.Expression == nullptr && link.DataSet == nullptr &&
        (allowHidden || !link.Hidden) && link.SourceIndex >= 0 && link.SourceIndex < joinRun_->LookupWidth) {
      ReadHashedValue(value, joinRun_->Hash.Row, link.SourceIndex);
      return;
    }
  }
  TSQLMemAO::GetColumnValue(value, columnIndex, allowHidden, option);
}

void TSQLMemAOJoin::ReadHashedValue(TSQLMemVariant& value, Integer row, Integer column) {
  const THashedColumn& held = joinRun_->Hash.Columns[static_cast<std::size_t>(column)];
  // Borrowed, from a cell or a record: they outlive every read of the run.
  if (held.field < 0) {
    const TLookupCell& cell = joinRun_->Hash.Cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(joinRun_->Hash.CellsPerRow) +
                                          static_cast<std::size_t>(held.cell)];
    if (cell.null)
      value.Clear(cell.type);
    else
      value.SetData(joinRun_->Hash.Bytes.data() + cell.offset, cell.size, cell.type, false, false);
    return;
  }
  // The source's cursor reads the copy as its own record for the moment of the read.
  TSQLMemCursor& cursor = *joinRun_->Hash.RecordSource->Cursor();
  Byte* const current = cursor.CurrentRecordBuffer;
  cursor.CurrentRecordBuffer = joinRun_->Hash.Records.data() + static_cast<std::size_t>(row) * joinRun_->Hash.RecordBytes;
  try {
    cursor.GetFieldValue(value, held.field, false, false);
  } catch (...) {
    cursor.CurrentRecordBuffer = current;
    throw;
  }
  cursor.CurrentRecordBuffer = current;
}

// Out of line: the run's members have default initializers, which the enclosing class must be
// complete to use.
TSQLMemAOJoin::TRun::TRun() = default;

bool TSQLMemAOJoin::MakesValue(Integer column) {
  // Asked for every field of every row written: most rows have both sides, no cells and no input
  // that makes values.
  const TRun& run = *joinRun_;
  if (!(run.DrivingNull | run.LookupNull | run.InputMakesValues) && (run.Hash.Row < 0 || run.Hash.CellsPerRow == 0))
    return false;
  if (column < 0 || column >= ColumnCount()) return false;
  const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(column)];
  if (joinRun_->InputMakesValues && InputMakesValue(link)) return true;
  // As GetColumnValue decides: the NULLs of a side without a match, the hashed cells (a field of the
  // hashed records is stored: HeldRecord hands out its record).
  if (link.Owner != nullptr && (joinRun_->DrivingNull || joinRun_->LookupNull)) return true;
  if (joinRun_->Hash.Row < 0 || HasResult(run_->Rows) || link.Owner != &Lookup()) return false;
  return link.SourceIndex < 0 || link.SourceIndex >= joinRun_->LookupWidth ||
         joinRun_->Hash.Columns[static_cast<std::size_t>(link.SourceIndex)].field < 0;
}

bool TSQLMemAOJoin::InputMakesValue(const TSQLMemFieldLink& link) {
  return !HasResult(run_->Rows) && link.Owner != nullptr && link.Owner->Rows() == TSQLMemAORows::kStreamed &&
         link.Owner->MakesValue(link.SourceIndex);
}

const Byte* TSQLMemAOJoin::HeldRecord(const TSQLMemDataSet& source) const {
  // Once the result exists the columns read it: nothing is held apart.
  if (HasResult(run_->Rows)) return nullptr;
  const TRun& run = *joinRun_;
  if (run.Hash.Row >= 0 && &source == run.Hash.RecordSource)
    return run.Hash.Records.data() + static_cast<std::size_t>(run.Hash.Row) * run.Hash.RecordBytes;
  if (!run.StreamsInput) return nullptr;
  // Only a streamed input may hold a record apart.
  for (const TSQLMemAO* input : {left_.get(), right_.get()})
    if (input != nullptr && input->Rows() == TSQLMemAORows::kStreamed)
      if (const Byte* held = input->HeldRecord(source)) return held;
  return nullptr;
}

// ---- running ----

AnsiString TSQLMemAOJoin::ResultFieldName(const TSQLMemAO& input, Integer joinColumn) const {
  const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(joinColumn)];
  const TSQLMemDataSet* result = input.ResultDataSet();
  if (result == nullptr || result->Cursor() == nullptr || link.Owner != &input || link.SourceIndex < 0 ||
      link.SourceIndex >= input.ColumnCount())
    return AnsiString();
  const TSQLMemFieldLink& inner = input.Column(link.SourceIndex);
  if (inner.DataSet != result || inner.Expression != nullptr) return AnsiString();
  const TSQLMemCursor& cursor = *result->Cursor();
  const TSQLMemFieldDefs& shown = cursor.ProjectedFieldDefs();
  if (inner.SourceIndex < 0 || inner.SourceIndex >= shown.GetCount()) return AnsiString();
  const Integer tableField = shown.GetFieldDef(inner.SourceIndex).TableFieldNo;
  if (tableField < 0 || tableField >= cursor.FieldDefs->GetCount()) return AnsiString();
  return cursor.FieldDefs->GetFieldDef(tableField).Name;
}

bool TSQLMemAOJoin::HasUsableIndex(const TSQLMemAO& input, const std::vector<Integer>& joinColumns) const {
  const TSQLMemDataSet* result = input.ResultDataSet();
  if (result == nullptr) return false;
  const auto firstName = [](const AnsiString& list) {
    return AnsiUpperCase(Trim(list.substr(0, list.find_first_of(";,"))));
  };
  const TIndexDefs& indexes = result->IndexDefs();
  for (Integer column : joinColumns) {
    const AnsiString name = AnsiUpperCase(ResultFieldName(input, column));
    if (name.empty()) continue;
    // Text compares by case in a join: an index that ignores case cannot find its matches.
    const bool text = IsStringFieldType(columns_[static_cast<std::size_t>(column)].FieldType);
    for (Integer i = 0; i < indexes.Count(); ++i) {
      const TIndexDef& index = *indexes.Items(i);
      if (firstName(index.Fields()) != name) continue;
      if (text && index.Options().Contains(ixCaseInsensitive)) continue;
      bool caseInsensitive = false;
      for (AnsiString rest = index.CaseInsFields(); !rest.empty();) {
        const std::size_t end = rest.find_first_of(";,");
        caseInsensitive = caseInsensitive || firstName(rest) == name;
        rest = end == AnsiString::npos ? AnsiString() : rest.substr(end + 1);
      }
      if (text && caseInsensitive) continue;
      return true;
    }
  }
  return false;
}

bool TSQLMemAOJoin::HasUniqueKey(const TSQLMemAO& input) {
  std::optional<bool>& known = uniqueKeyed_[&input == left_.get() ? 0 : 1];
  if (known.has_value()) return *known;
  known = false;
  const TSQLMemDataSet* result = input.ResultDataSet();
  if (result == nullptr) return false;
  const TIndexDefs& indexes = result->IndexDefs();
  for (Integer column : &input == left_.get() ? leftJoinColumns_ : rightJoinColumns_) {
    const AnsiString name = AnsiUpperCase(ResultFieldName(input, column));
    if (name.empty()) continue;
    for (Integer i = 0; i < indexes.Count(); ++i) {
      const TIndexDef& index = *indexes.Items(i);
      const bool unique = index.Options().Contains(ixUnique) || index.Options().Contains(ixPrimary);
      if (unique && AnsiUpperCase(Trim(index.Fields())) == name) known = true;
    }
  }
  return *known;
}

bool TSQLMemAOJoin::IsIndexed(const TSQLMemAO& input) {
  const bool left = &input == left_.get();
  std::optional<bool>& known = indexed_[left ? 0 : 1];
  if (!known.has_value()) known = HasUsableIndex(input, left ? leftJoinColumns_ : rightJoinColumns_);
  return *known;
}

Int64 TSQLMemAOJoin::InputCount(TSQLMemAO& input) {
  TRun::TInputCount& known = joinRun_->InputCounts[&input == left_.get() ? 0 : 1];
  const TSQLMemAORows rows = input.Rows();
  if (rows == TSQLMemAORows::kNone || known.Rows != rows) {
    known.Count = input.RecordCount();
    known.Rows = rows;
  }
  return known.Count;
}

Int64 TSQLMemAOJoin::WeightedCount(TSQLMemAO& input) {
  const Int64 count = InputCount(input);
  const TSQLMemDataSet* result = input.ResultDataSet();
  if (result == nullptr || result->Cursor() == nullptr || result->InMemory()) return count;
  // Records of a table on disk with wide text cost more to read.
  const TSQLMemFieldDefs& fields = *result->Cursor()->FieldDefs;
  for (Integer i = 0; i < fields.GetCount(); ++i)
    if (IsWideStringDataType(fields.GetFieldDef(i).DataType)) return count * 5;
  return count;
}

void TSQLMemAOJoin::ChooseDrivingSide() {
  if (joinType_ == kLeft) {
    joinRun_->LeftDrives = true;
  } else if (joinType_ == kRight) {
    joinRun_->LeftDrives = false;
  } else {
    // The side an index serves is searched; otherwise each driving row costs a pass over the lookup
    // side, and the smaller side drives.
    const bool leftIndexed = IsIndexed(*left_);
    const bool rightIndexed = IsIndexed(*right_);
    joinRun_->LeftDrives = leftIndexed != rightIndexed ? rightIndexed : WeightedCount(*left_) <= WeightedCount(*right_);
  }
}

bool TSQLMemAOJoin::SetLookupFilter() {
  TSQLMemAO& lookup = Lookup();
  TSQLMemDataSet* dataSet = lookup.ResultDataSet();
  if (LookupColumns().empty() || dataSet == nullptr || dataSet->Cursor() == nullptr) return false;
  std::vector<AnsiString> names;
  for (Integer column : LookupColumns()) {
    names.push_back(ResultFieldName(lookup, column));
    if (names.back().empty()) return false;
  }
  TSQLMemCursor& cursor = *dataSet->Cursor();
  // One "=" per join pair between the lookup field and a constant, without null semantics: a null
  // join value matches a null.
  auto root = std::make_unique<TSQLMemExprNodeBoolean>(opAnd, false, false);
  std::vector<TSQLMemExprNodeConst*> constants;
  std::vector<TSQLMemExprNodeComparison*> comparisons;
  for (const AnsiString& name : names) {
    auto constant = std::make_unique<TSQLMemExprNodeConst>(TSQLMemVariant());
    constants.push_back(constant.get());
    auto comparison = std::make_unique<TSQLMemExprNodeComparison>(
        opEqual, std::make_unique<TSQLMemExprNodeField>(&cursor, AnsiString(), name), std::move(constant), false,
        false, false);
    comparisons.push_back(comparison.get());
    root->AddChild(std::move(comparison));
  }
  // The lookup input's own filter (the conditions pushed down into it) keeps filtering as the last
  // operand; it goes back to the cursor when the lookups end.
  std::unique_ptr<TSQLMemExpression> own = ExpressionOf(std::move(cursor.FilterExpression));
  TSQLMemExprNode* ownRoot = own != nullptr ? own->Root() : nullptr;
  if (ownRoot != nullptr) root->AddChild(own->ReleaseRoot());
  joinRun_->LookupRoot = root.get();
  joinRun_->OwnFilter = std::move(own);
  joinRun_->OwnFilterRoot = ownRoot;
  auto condition = std::make_unique<TSQLMemExpression>();
  condition->NullSemantics = false;
  condition->SetRoot(std::move(root));
  dataSet->SetFilterExpression(std::move(condition));
  joinRun_->LookupConstants = std::move(constants);
  joinRun_->LookupComparisons = std::move(comparisons);
  joinRun_->LookupFiltered = true;
  return true;
}

bool TSQLMemAOJoin::UseLookupKeySeek() {
  if (LookupColumns().size() != 1 || joinType_ == kFull) return false;
  TSQLMemAO& lookup = Lookup();
  TSQLMemDataSet* dataSet = lookup.ResultDataSet();
  if (dataSet == nullptr || dataSet->Cursor() == nullptr || !dataSet->Cursor()->KeyConditions.empty()) return false;
  if (!IsIndexed(lookup)) return false;
  // The field sought is the same for every run on the same lookup result of the same structure.
  TKeyField& known = lookupKeyField_[&lookup == left_.get() ? 0 : 1];
  const std::uint64_t stamp = dataSet->Cursor()->TableStructureStamp();
  if (stamp == 0 || known.Stamp != stamp || known.Result != dataSet) {
    const AnsiString name = ResultFieldName(lookup, LookupColumns()[0]);
    known = {dataSet, stamp, name.empty() ? -1 : dataSet->Cursor()->FieldDefs->IndexOfName(name)};
  }
  joinRun_->LookupKeyFieldNo = known.FieldNo;
  joinRun_->LookupKeyed = joinRun_->LookupKeyFieldNo >= 0;
  joinRun_->LookupUnique = joinRun_->LookupKeyed && HasUniqueKey(lookup);
  return joinRun_->LookupKeyed;
}

void TSQLMemAOJoin::SeekLookupKey() {
  TSQLMemAO::GetColumnValue(joinRun_->LeftKey, DrivingColumns()[0], true, 1);
  // Where the key does not hold the value the lookup side is walked and compared row by row (a NULL
  // matches a NULL there, under the join's rule).
  joinRun_->LookupSought = lookupSeek_.SeekEqual(*Lookup().ResultDataSet()->Cursor(), joinRun_->LookupKeyFieldNo, joinRun_->LeftKey);
}

void TSQLMemAOJoin::ClearLookupFilter() {
  if (joinRun_->LookupKeyed) {
    joinRun_->LookupKeyed = false;
    joinRun_->LookupUnique = false;
    joinRun_->LookupSought = false;
    Lookup().ResultDataSet()->Cursor()->SetKeyConditions({});
  }
  if (!joinRun_->LookupFiltered) return;
  joinRun_->LookupFiltered = false;
  joinRun_->LookupConstants.clear();
  joinRun_->LookupComparisons.clear();
  std::unique_ptr<TSQLMemExpression> own = std::move(joinRun_->OwnFilter);
  if (joinRun_->OwnFilterRoot != nullptr) own->SetRoot(joinRun_->LookupRoot->ReleaseChild(joinRun_->OwnFilterRoot));
  joinRun_->OwnFilterRoot = nullptr;
  joinRun_->LookupRoot = nullptr;
  if (own != nullptr && own->IsEmpty()) own.reset();
  Lookup().ResultDataSet()->SetFilterExpression(std::move(own));
}

bool TSQLMemAOJoin::UseLookupHash() {
  TSQLMemAO& lookup = Lookup();
  if (!Hashable(lookup)) return false;
  // An index finds a few driving rows' matches cheaper than a read of the whole lookup side.
  if (!IsIndexed(lookup)) return true;
  return CheckedMul<Int64>(WeightedCount(Driving()), 4) >= WeightedCount(lookup);
}

bool TSQLMemAOJoin::Hashable(const TSQLMemAO& lookup) {
  // The columns' types are the plan's: a held plan asks once.
  std::optional<bool>& known = hashable_[&lookup == left_.get() ? 0 : 1];
  if (PlanSaved() && known.has_value()) return *known;
  known = [&] {
    // Without join columns every lookup row is a candidate and the lookup side is walked; past 63 the
    // null mask has no bits left.
    if (leftJoinColumns_.empty() || leftJoinColumns_.size() > 63) return false;
    for (std::size_t i = 0; i < leftJoinColumns_.size(); ++i)
      for (Integer column : {leftJoinColumns_[i], rightJoinColumns_[i]})
        if (!IsIntegerDataType(FieldTypeToDataType(columns_[static_cast<std::size_t>(column)].FieldType)))
          return false;
    for (Integer c = 0; c < lookup.ColumnCount(); ++c)
      if (IsBLOBFieldType(lookup.Column(c).FieldType)) return false;
    return true;
  }();
  return *known;
}

void TSQLMemAOJoin::HashKey(const std::vector<Integer>& columns) {
  joinRun_->Probe.assign(columns.size() + 1, 0);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TSQLMemAO::GetColumnValue(joinRun_->LeftKey, columns[i], true, 1);
    // A null is a value of its own: null join values match each other.
    if (joinRun_->LeftKey.IsNull())
      joinRun_->Probe[0] |= Int64{1} << i;
    else
      joinRun_->Probe[i + 1] = joinRun_->LeftKey.GetAsLargeInt();
  }
}

void TSQLMemAOJoin::BuildLookupHash() {
  joinRun_->LookupWidth = Lookup().ColumnCount();
  // A streamed lookup side's records may be its own hash's or null-extended: its values are read.
  ChooseLookupRecordSource(Lookup().Rows() != TSQLMemAORows::kStreamed);
  if (!FillLookupHash()) {
    // A row without a record: every column is read into the cells.
    ChooseLookupRecordSource(false);
    FillLookupHash();
  }
  joinRun_->Hash.On = true;
}

void TSQLMemAOJoin::ChooseLookupRecordSource(bool copyRecords) {
  TSQLMemAO& lookup = Lookup();
  joinRun_->Hash.Columns.assign(static_cast<std::size_t>(joinRun_->LookupWidth), THashedColumn{});
  joinRun_->Hash.RecordSource = nullptr;
  std::vector<TSQLMemDataSet*> drivingSources;
  for (Integer c = 0; copyRecords && c < ColumnCount(); ++c) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(c)];
    TSQLMemDataSet* dataSet = nullptr;
    Integer field = -1;
    if (!StoredSource(c, dataSet, field)) continue;
    if (link.Owner != &lookup) {
      drivingSources.push_back(dataSet);
      continue;
    }
    if (link.SourceIndex < 0 || link.SourceIndex >= joinRun_->LookupWidth || dataSet->Cursor() == nullptr) continue;
    if (joinRun_->Hash.RecordSource == nullptr) joinRun_->Hash.RecordSource = dataSet;
    if (dataSet == joinRun_->Hash.RecordSource) joinRun_->Hash.Columns[static_cast<std::size_t>(link.SourceIndex)].field = field;
  }
  // A driving row's fields read from the same dataset would take the hashed record for theirs.
  if (std::find(drivingSources.begin(), drivingSources.end(), joinRun_->Hash.RecordSource) != drivingSources.end())
    joinRun_->Hash.RecordSource = nullptr;
  joinRun_->Hash.RecordBytes = joinRun_->Hash.RecordSource != nullptr ? static_cast<std::size_t>(joinRun_->Hash.RecordSource->Cursor()->RecordDataSize) : 0;
  joinRun_->Hash.CellsPerRow = 0;
  for (THashedColumn& held : joinRun_->Hash.Columns) {
    if (joinRun_->Hash.RecordSource == nullptr) held.field = -1;
    if (held.field < 0) held.cell = joinRun_->Hash.CellsPerRow++;
  }
}

bool TSQLMemAOJoin::FillLookupHash() {
  TSQLMemAO& lookup = Lookup();
  const auto count = static_cast<std::size_t>(lookup.RecordCount());
  joinRun_->Hash.Keys.Reset(static_cast<Integer>(LookupColumns().size()), count);
  joinRun_->Hash.Cells.clear();
  joinRun_->Hash.Bytes.clear();
  joinRun_->Hash.Positions.clear();
  joinRun_->Hash.Records.clear();
  if (joinRun_->Hash.RecordSource != nullptr) joinRun_->Hash.Records.reserve(count * joinRun_->Hash.RecordBytes);
  for (lookup.First(); !lookup.Eof(); lookup.Next()) {
    if (joinRun_->Hash.RecordSource != nullptr) {
      const Byte* record = joinRun_->Hash.RecordSource->RecordForRead();
      if (record == nullptr) return false;
      joinRun_->Hash.Records.insert(joinRun_->Hash.Records.end(), record, record + joinRun_->Hash.RecordBytes);
    }
    for (Integer c = 0; c < joinRun_->LookupWidth; ++c) {
      if (joinRun_->Hash.Columns[static_cast<std::size_t>(c)].field >= 0) continue;
      lookup.GetColumnValue(joinRun_->RightKey, c, true, 0);
      TLookupCell& cell = joinRun_->Hash.Cells.emplace_back();
      cell.type = joinRun_->RightKey.DataType();
      cell.null = joinRun_->RightKey.IsNull();
      if (cell.null) continue;
      cell.offset = joinRun_->Hash.Bytes.size();
      cell.size = joinRun_->RightKey.DataSize();
      const auto* data = static_cast<const Byte*>(joinRun_->RightKey.Data());
      joinRun_->Hash.Bytes.insert(joinRun_->Hash.Bytes.end(), data, data + cell.size);
    }
    if (joinType_ == kFull) joinRun_->Hash.Positions.push_back(RecordPosition(*lookup.ResultDataSet()));
    HashKey(LookupColumns());
    joinRun_->Hash.Keys.Add(joinRun_->Probe.data());
  }
  return true;
}

bool TSQLMemAOJoin::PairMatches() {
  // The filter, the hash and a key that holds the driving value exactly find equal keys only.
  if (!joinRun_->LookupFiltered && !joinRun_->Hash.On && !joinRun_->LookupSought) {
    for (std::size_t i = 0; i < leftJoinColumns_.size(); ++i) {
      TSQLMemAO::GetColumnValue(joinRun_->LeftKey, leftJoinColumns_[i], true, 1);
      TSQLMemAO::GetColumnValue(joinRun_->RightKey, rightJoinColumns_[i], true, 1);
      // Join columns that are both null match each other.
      if (joinRun_->LeftKey.IsNull() || joinRun_->RightKey.IsNull()) {
        if (joinRun_->LeftKey.IsNull() != joinRun_->RightKey.IsNull()) return false;
        continue;
      }
      if (joinRun_->LeftKey.Compare(joinRun_->RightKey, false, false, false) != 0) return false;
    }
  }
  return joinRun_->MatchCondition == nullptr || joinRun_->MatchCondition->IsEmpty() || joinRun_->MatchCondition->GetBooleanValue();
}

bool TSQLMemAOJoin::SeekMatch(bool fromStart) {
  if (joinRun_->Hash.On) {
    if (fromStart) {
      HashKey(DrivingColumns());
      joinRun_->Hash.Row = joinRun_->Hash.Keys.Find(joinRun_->Probe.data());
    } else if (joinRun_->Hash.Row >= 0) {
      joinRun_->Hash.Row = joinRun_->Hash.Keys.Next(joinRun_->Hash.Row);
    }
    for (; joinRun_->Hash.Row >= 0; joinRun_->Hash.Row = joinRun_->Hash.Keys.Next(joinRun_->Hash.Row)) {
      if (!PairMatches()) continue;
      if (joinType_ == kFull) joinRun_->MatchedLookupRows.push_back(joinRun_->Hash.Positions[static_cast<std::size_t>(joinRun_->Hash.Row)]);
      return true;
    }
    joinRun_->Hash.Row = -1;
    return false;
  }
  TSQLMemAO& lookup = Lookup();
  // A key sought in a unique column has no row after its first.
  if (!fromStart && joinRun_->LookupSought && joinRun_->LookupUnique) return false;
  if (fromStart) {
    if (joinRun_->LookupKeyed) SeekLookupKey();
    if (joinRun_->LookupFiltered) {
      // The driving row's keys become the lookup condition's constants; the cursor's filtered view is
      // built anew from them at the first record.
      const std::vector<Integer>& keys = DrivingColumns();
      for (std::size_t i = 0; i < keys.size(); ++i) {
        TSQLMemAO::GetColumnValue(joinRun_->LeftKey, keys[i], true, 1);
        joinRun_->LookupConstants[i]->SetValue(joinRun_->LeftKey);
        joinRun_->LookupComparisons[i]->Reset();  // a wide key meets an 8-bit text field as 8-bit text
      }
      lookup.ResultDataSet()->Cursor()->ResetFilterBitmap();
    }
    lookup.First();
  } else {
    lookup.Next();
  }
  for (; !lookup.Eof(); lookup.Next()) {
    if (PairMatches()) {
      if (joinType_ == kFull) joinRun_->MatchedLookupRows.push_back(RecordPosition(*lookup.ResultDataSet()));
      return true;
    }
    if (joinRun_->LookupSought && joinRun_->LookupUnique) return false;
  }
  return false;
}

bool TSQLMemAOJoin::StartDrivingRow() {
  joinRun_->LookupNull = false;
  if (!joinRun_->LookupEmpty && SeekMatch(true)) {
    joinRun_->InMatches = true;
    return true;
  }
  joinRun_->InMatches = false;
  if (joinType_ == kInner) return false;
  joinRun_->LookupNull = true;
  return true;
}

void TSQLMemAOJoin::AdvanceDriving() {
  TSQLMemAO& driving = Driving();
  for (; !driving.Eof(); driving.Next())
    if (StartDrivingRow()) return;
  joinRun_->LookupNull = false;
  if (joinType_ == kFull) StartUnmatchedPass();
}

void TSQLMemAOJoin::StartUnmatchedPass() {
  joinRun_->UnmatchedPass = true;
  joinRun_->Hash.Row = -1;
  joinRun_->DrivingNull = true;
  joinRun_->LookupNull = false;
  ClearLookupFilter();
  std::sort(joinRun_->MatchedLookupRows.begin(), joinRun_->MatchedLookupRows.end());
  joinRun_->MatchedLookupRows.erase(std::unique(joinRun_->MatchedLookupRows.begin(), joinRun_->MatchedLookupRows.end()), joinRun_->MatchedLookupRows.end());
  Lookup().First();
  SkipMatched();
}

void TSQLMemAOJoin::SkipMatched() {
  TSQLMemAO& lookup = Lookup();
  const std::vector<Int64>& matched = joinRun_->MatchedLookupRows;
  while (!lookup.Eof() && std::binary_search(matched.begin(), matched.end(), RecordPosition(*lookup.ResultDataSet())))
    lookup.Next();
}

void TSQLMemAOJoin::DoFirst() {
  joinRun_->DrivingNull = false;
  joinRun_->LookupNull = false;
  joinRun_->InMatches = false;
  joinRun_->UnmatchedPass = false;
  if (joinType_ == kCross) {
    // The right side is walked again for every left row.
    right_->WriteStreamed();
    left_->First();
    right_->First();
    joinRun_->InputMakesValues = left_->Rows() == TSQLMemAORows::kStreamed && left_->MayMakeValues();
    return;
  }
  ClearLookupFilter();
  ChooseDrivingSide();
  joinRun_->MatchedLookupRows.clear();
  joinRun_->Hash.On = false;
  joinRun_->Hash.Row = -1;
  // A streamed lookup side is read once into the hash; one that must be searched by filter or key,
  // or whose rows a full join marks by their records, writes its result first.
  if (Lookup().Rows() == TSQLMemAORows::kStreamed && (joinType_ == kFull || !UseLookupHash())) Lookup().WriteStreamed();
  // A streamed side's count is an estimate: it may hold rows where its count says none.
  joinRun_->LookupEmpty = Lookup().Rows() != TSQLMemAORows::kStreamed && InputCount(Lookup()) <= 0;
  // A lookup side searched by key or filter is read from its first row anew for every driving row.
  if (!joinRun_->LookupEmpty) {
    if (UseLookupHash()) {
      BuildLookupHash();
    } else {
      Lookup().ForgetPosition();
      if (!UseLookupKeySeek()) SetLookupFilter();
    }
  }
  Driving().First();
  joinRun_->InputMakesValues = false;
  for (TSQLMemAO* input : {left_.get(), right_.get()})
    if (input->Rows() == TSQLMemAORows::kStreamed && input->MayMakeValues()) joinRun_->InputMakesValues = true;
  AdvanceDriving();
}

bool TSQLMemAOJoin::MayMakeValues() const {
  return (joinType_ != kInner && joinType_ != kCross) || (joinRun_->Hash.On && joinRun_->Hash.CellsPerRow > 0) || joinRun_->InputMakesValues;
}

void TSQLMemAOJoin::DoNext() {
  if (joinType_ == kCross) {
    right_->Next();
    if (!right_->Eof()) return;
    left_->Next();
    if (!left_->Eof()) right_->First();
    return;
  }
  if (joinRun_->UnmatchedPass) {
    Lookup().Next();
    SkipMatched();
    return;
  }
  if (joinRun_->InMatches && SeekMatch(false)) return;
  joinRun_->InMatches = false;
  joinRun_->LookupNull = false;
  Driving().Next();
  AdvanceDriving();
}

bool TSQLMemAOJoin::DoEof() {
  if (joinType_ == kCross) return left_->Eof() || right_->Eof();
  if (joinRun_->UnmatchedPass) return Lookup().Eof();
  if (joinType_ == kInner && joinRun_->LookupEmpty) return true;
  return Driving().Eof();
}

Integer TSQLMemAOJoin::DoGetRecordCount() {
  if (HasResult(run_->Rows)) return TSQLMemAO::DoGetRecordCount();
  // A streamed join's reader asks it several times, each asking its inputs: once a run is enough.
  if (run_->Rows == TSQLMemAORows::kStreamed) {
    if (!joinRun_->StreamedCount.has_value()) joinRun_->StreamedCount = EstimateRecordCount();
    return *joinRun_->StreamedCount;
  }
  return EstimateRecordCount();
}

Integer TSQLMemAOJoin::EstimateRecordCount() {
  const Int64 leftCount = left_ != nullptr ? left_->RecordCount() : 0;
  const Int64 rightCount = right_ != nullptr ? right_->RecordCount() : 0;
  if (joinType_ == kCross) {
    return CheckedMul(static_cast<Integer>(leftCount), static_cast<Integer>(rightCount));
  }
  if (joinType_ != kInner) return static_cast<Integer>(leftCount == 0 ? rightCount : rightCount == 0 ? leftCount : 0);
  return leftCount > 0 && rightCount > 0 ? static_cast<Integer>(std::max(leftCount, rightCount)) : 0;
}

Int64 TSQLMemAOJoin::ExpectedResultRows() {
  // Rows beyond what is known are not made room for ahead: a kept join holds its table between runs.
  constexpr Int64 kUnforeseenRows = 4096;
  const Int64 leftCount = InputCount(*left_);
  const Int64 rightCount = InputCount(*right_);
  const bool keepsLeft = joinType_ == kLeft || joinType_ == kFull;
  const bool keepsRight = joinType_ == kRight || joinType_ == kFull;
  Int64 known = -1;
  if (joinType_ != kCross && HasUniqueKey(*right_)) known = leftCount + (keepsRight ? rightCount : 0);
  if (joinType_ != kCross && HasUniqueKey(*left_)) {
    const Int64 bound = rightCount + (keepsLeft ? leftCount : 0);
    known = known < 0 ? bound : std::min(known, bound);
  }
  if (known >= 0) return known;
  const Int64 product =
      rightCount > 0 && leftCount > kUnforeseenRows / rightCount ? kUnforeseenRows : leftCount * rightCount;
  const Int64 outer = std::max(keepsLeft ? leftCount : 0, keepsRight ? rightCount : 0);
  return std::max(outer, std::min(product, kUnforeseenRows));
}
