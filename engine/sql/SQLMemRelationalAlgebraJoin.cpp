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
  matchCondition_ = std::move(condition);
}

void TSQLMemAOJoin::Execute(bool topLevel) {
  StartRun(topLevel);
  Materialize();
  matchCondition_.reset();
  // The inputs are gone: the columns read the result from now on, also after a scan that TOP ended.
  DropLookupHash();
}

void TSQLMemAOJoin::StartRun(bool topLevel) {
  isTopLevel_ = topLevel;
  if (matchCondition_ != nullptr && !matchCondition_->IsEmpty()) matchCondition_->BindToOperator(this);
  if (condition_ != nullptr && !condition_->IsEmpty()) condition_->BindToOperator(this);
  // Every column of an input is an output of that input, under its own name: the join reads its
  // keys, its shown columns and the fields of its conditions from them.
  for (TSQLMemAO* input : {left_.get(), right_.get()}) {
    if (input->VisibleCount() == 0) input->ShowAllColumns();
    // The join moves each input to its first row before it reads one.
    input->SetReadFromFirst();
  }
  // A join below hands its rows up one at a time, written only where this join must search it.
  streamsInput_ = false;
  for (TSQLMemAO* input : {left_.get(), right_.get()}) {
    if (input->RunStreamed())
      streamsInput_ = true;
    else
      input->Execute(false);
  }
}

bool TSQLMemAOJoin::MayStream() const {
  const TPlan& plan = Plan();
  return !IsDistinct() && !HasLimit() && plan.Sort.Columns.empty() && plan.Sort.IndexName.empty() &&
         resultTableName_.empty() && !plan.HasExpressionColumns && !materialized_;
}

bool TSQLMemAOJoin::RunStreamed() {
  if (!MayStream()) return false;
  StartRun(false);
  streamedCount_.reset();
  streamed_ = true;
  return true;
}

void TSQLMemAOJoin::Write(TSQLMemAO& input) {
  if (!input.IsStreamed()) return;
  auto& join = static_cast<TSQLMemAOJoin&>(input);
  join.streamed_ = false;
  join.Materialize();
  join.matchCondition_.reset();
  join.DropLookupHash();
}

void TSQLMemAOJoin::DropLookupHash() noexcept {
  hashed_ = false;
  hashedRow_ = -1;
  lookupHash_.Reset(0, 0);
  hashedColumns_ = {};
  recordSource_ = nullptr;
  recordBytes_ = 0;
  lookupRecords_ = {};
  cellsPerRow_ = 0;
  lookupCells_ = {};
  lookupBytes_ = {};
  lookupPositions_ = {};
}

void TSQLMemAOJoin::EndRun() noexcept {
  // The lookup condition lives in the lookup cursor, which parks or closes with its input.
  lookupKeyed_ = false;
  lookupUnique_ = false;
  lookupSought_ = false;
  lookupFiltered_ = false;
  lookupConstants_.clear();
  lookupComparisons_.clear();
  lookupRoot_ = nullptr;
  ownFilter_.reset();
  ownFilterRoot_ = nullptr;
  matchCondition_.reset();
  matchedLookupRows_.clear();
  drivingNull_ = false;
  lookupNull_ = false;
  inMatches_ = false;
  unmatchedPass_ = false;
  lookupEmpty_ = false;
  streamsInput_ = false;
  inputMakesValues_ = false;
  streamedCount_.reset();
  DropLookupHash();
  TSQLMemAO::EndRun();
}

bool TSQLMemAOJoin::CanKeepOwnPlan() const {
  return matchCondition_ == nullptr || (matchCondition_->IsCopyable() && matchCondition_->EndsRunInPlace());
}

void TSQLMemAOJoin::SaveOwnPlan() {
  plannedMatchCondition_ = matchCondition_ != nullptr ? matchCondition_->Clone() : nullptr;
}

void TSQLMemAOJoin::RestoreOwnPlan() {
  matchCondition_ = plannedMatchCondition_ != nullptr ? plannedMatchCondition_->Clone() : nullptr;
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
  if (columnIndex >= 0 && columnIndex < ColumnCount() && (drivingNull_ || lookupNull_)) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(columnIndex)];
    const bool leftNull = leftDrives_ ? drivingNull_ : lookupNull_;
    const bool rightNull = leftDrives_ ? lookupNull_ : drivingNull_;
    if (link.Owner != nullptr &&
        ((leftNull && link.Owner == left_.get()) || (rightNull && link.Owner == right_.get()))) {
      value.Clear(FieldTypeToDataType(link.FieldType));
      return;
    }
  }
  if (hashedRow_ >= 0 && !materialized_ && columnIndex >= 0 && columnIndex < ColumnCount()) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(columnIndex)];
    if (link.Owner == &Lookup() && link.Expression == nullptr && link.DataSet == nullptr &&
        (allowHidden || !link.Hidden) && link.SourceIndex >= 0 && link.SourceIndex < lookupWidth_) {
      ReadHashedValue(value, hashedRow_, link.SourceIndex);
      return;
    }
  }
  TSQLMemAO::GetColumnValue(value, columnIndex, allowHidden, option);
}

void TSQLMemAOJoin::ReadHashedValue(TSQLMemVariant& value, Integer row, Integer column) {
  const HashedColumn& held = hashedColumns_[static_cast<std::size_t>(column)];
  // Borrowed, from a cell or a record: they outlive every read of the run.
  if (held.field < 0) {
    const LookupCell& cell = lookupCells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cellsPerRow_) +
                                          static_cast<std::size_t>(held.cell)];
    if (cell.null)
      value.Clear(cell.type);
    else
      value.SetData(lookupBytes_.data() + cell.offset, cell.size, cell.type, false, false);
    return;
  }
  // The source's cursor reads the copy as its own record for the moment of the read.
  TSQLMemCursor& cursor = *recordSource_->Cursor();
  Byte* const current = cursor.CurrentRecordBuffer;
  cursor.CurrentRecordBuffer = lookupRecords_.data() + static_cast<std::size_t>(row) * recordBytes_;
  try {
    cursor.GetFieldValue(value, held.field, false, false);
  } catch (...) {
    cursor.CurrentRecordBuffer = current;
    throw;
  }
  cursor.CurrentRecordBuffer = current;
}

bool TSQLMemAOJoin::MakesValue(Integer column) {
  // Asked for every field of every row written: most rows have both sides, no cells and no input
  // that makes values.
  if (!(drivingNull_ | lookupNull_ | inputMakesValues_) && (hashedRow_ < 0 || cellsPerRow_ == 0)) return false;
  if (column < 0 || column >= ColumnCount()) return false;
  const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(column)];
  if (inputMakesValues_ && InputMakesValue(link)) return true;
  // As GetColumnValue decides: the NULLs of a side without a match, the hashed cells (a field of the
  // hashed records is stored: StoredRecord hands out its record).
  if (link.Owner != nullptr && (drivingNull_ || lookupNull_)) return true;
  if (hashedRow_ < 0 || materialized_ || link.Owner != &Lookup()) return false;
  return link.SourceIndex < 0 || link.SourceIndex >= lookupWidth_ ||
         hashedColumns_[static_cast<std::size_t>(link.SourceIndex)].field < 0;
}

bool TSQLMemAOJoin::InputMakesValue(const TSQLMemFieldLink& link) {
  return !materialized_ && link.Owner != nullptr && link.Owner->IsStreamed() &&
         link.Owner->MakesValue(link.SourceIndex);
}

const Byte* TSQLMemAOJoin::HeldRecord(const TSQLMemDataSet& source) const {
  if (hashedRow_ >= 0 && !materialized_ && &source == recordSource_)
    return lookupRecords_.data() + static_cast<std::size_t>(hashedRow_) * recordBytes_;
  if (!streamsInput_ || materialized_) return nullptr;
  for (const TSQLMemAO* input : {left_.get(), right_.get()})
    if (input != nullptr && input->IsStreamed())
      if (const Byte* held = static_cast<const TSQLMemAOJoin*>(input)->HeldRecord(source)) return held;
  return nullptr;
}

const Byte* TSQLMemAOJoin::StoredRecord(TSQLMemDataSet& source) {
  if (const Byte* held = HeldRecord(source)) return held;
  return TSQLMemAO::StoredRecord(source);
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

Int64 TSQLMemAOJoin::WeightedCount(TSQLMemAO& input) const {
  const Int64 count = input.RecordCount();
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
    leftDrives_ = true;
  } else if (joinType_ == kRight) {
    leftDrives_ = false;
  } else {
    // The side an index serves is searched; otherwise each driving row costs a pass over the lookup
    // side, and the smaller side drives.
    const bool leftIndexed = IsIndexed(*left_);
    const bool rightIndexed = IsIndexed(*right_);
    leftDrives_ = leftIndexed != rightIndexed ? rightIndexed : WeightedCount(*left_) <= WeightedCount(*right_);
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
  lookupRoot_ = root.get();
  ownFilter_ = std::move(own);
  ownFilterRoot_ = ownRoot;
  auto condition = std::make_unique<TSQLMemExpression>();
  condition->NullSemantics = false;
  condition->SetRoot(std::move(root));
  dataSet->SetFilterExpression(std::move(condition));
  lookupConstants_ = std::move(constants);
  lookupComparisons_ = std::move(comparisons);
  lookupFiltered_ = true;
  return true;
}

bool TSQLMemAOJoin::UseLookupKeySeek() {
  if (LookupColumns().size() != 1 || joinType_ == kFull) return false;
  TSQLMemAO& lookup = Lookup();
  TSQLMemDataSet* dataSet = lookup.ResultDataSet();
  if (dataSet == nullptr || dataSet->Cursor() == nullptr || !dataSet->Cursor()->KeyConditions.empty()) return false;
  if (!IsIndexed(lookup)) return false;
  const AnsiString name = ResultFieldName(lookup, LookupColumns()[0]);
  lookupKeyFieldNo_ = name.empty() ? -1 : dataSet->Cursor()->FieldDefs->IndexOfName(name);
  lookupKeyed_ = lookupKeyFieldNo_ >= 0;
  lookupUnique_ = lookupKeyed_ && HasUniqueKey(lookup);
  return lookupKeyed_;
}

void TSQLMemAOJoin::SeekLookupKey() {
  TSQLMemAO::GetColumnValue(leftKey_, DrivingColumns()[0], true, 1);
  // Where the key does not hold the value the lookup side is walked and compared row by row (a NULL
  // matches a NULL there, under the join's rule).
  lookupSought_ = lookupSeek_.SeekEqual(*Lookup().ResultDataSet()->Cursor(), lookupKeyFieldNo_, leftKey_);
}

void TSQLMemAOJoin::ClearLookupFilter() {
  if (lookupKeyed_) {
    lookupKeyed_ = false;
    lookupUnique_ = false;
    lookupSought_ = false;
    Lookup().ResultDataSet()->Cursor()->SetKeyConditions({});
  }
  if (!lookupFiltered_) return;
  lookupFiltered_ = false;
  lookupConstants_.clear();
  lookupComparisons_.clear();
  std::unique_ptr<TSQLMemExpression> own = std::move(ownFilter_);
  if (ownFilterRoot_ != nullptr) own->SetRoot(lookupRoot_->ReleaseChild(ownFilterRoot_));
  ownFilterRoot_ = nullptr;
  lookupRoot_ = nullptr;
  if (own != nullptr && own->IsEmpty()) own.reset();
  Lookup().ResultDataSet()->SetFilterExpression(std::move(own));
}

bool TSQLMemAOJoin::UseLookupHash() {
  // Without join columns every lookup row is a candidate and the lookup side is walked; past 63 the
  // null mask has no bits left.
  if (leftJoinColumns_.empty() || leftJoinColumns_.size() > 63) return false;
  for (std::size_t i = 0; i < leftJoinColumns_.size(); ++i)
    for (Integer column : {leftJoinColumns_[i], rightJoinColumns_[i]})
      if (!IsIntegerDataType(FieldTypeToDataType(columns_[static_cast<std::size_t>(column)].FieldType))) return false;
  TSQLMemAO& lookup = Lookup();
  for (Integer c = 0; c < lookup.ColumnCount(); ++c)
    if (IsBLOBFieldType(lookup.Column(c).FieldType)) return false;
  // An index finds a few driving rows' matches cheaper than a read of the whole lookup side.
  if (!IsIndexed(lookup)) return true;
  return CheckedMul<Int64>(WeightedCount(Driving()), 4) >= WeightedCount(lookup);
}

void TSQLMemAOJoin::HashKey(const std::vector<Integer>& columns) {
  probe_.assign(columns.size() + 1, 0);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TSQLMemAO::GetColumnValue(leftKey_, columns[i], true, 1);
    // A null is a value of its own: null join values match each other.
    if (leftKey_.IsNull())
      probe_[0] |= Int64{1} << i;
    else
      probe_[i + 1] = leftKey_.GetAsLargeInt();
  }
}

void TSQLMemAOJoin::BuildLookupHash() {
  lookupWidth_ = Lookup().ColumnCount();
  // A streamed lookup side's records may be its own hash's or null-extended: its values are read.
  ChooseLookupRecordSource(!Lookup().IsStreamed());
  if (!FillLookupHash()) {
    // A row without a record: every column is read into the cells.
    ChooseLookupRecordSource(false);
    FillLookupHash();
  }
  hashed_ = true;
}

void TSQLMemAOJoin::ChooseLookupRecordSource(bool copyRecords) {
  TSQLMemAO& lookup = Lookup();
  hashedColumns_.assign(static_cast<std::size_t>(lookupWidth_), HashedColumn{});
  recordSource_ = nullptr;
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
    if (link.SourceIndex < 0 || link.SourceIndex >= lookupWidth_ || dataSet->Cursor() == nullptr) continue;
    if (recordSource_ == nullptr) recordSource_ = dataSet;
    if (dataSet == recordSource_) hashedColumns_[static_cast<std::size_t>(link.SourceIndex)].field = field;
  }
  // A driving row's fields read from the same dataset would take the hashed record for theirs.
  if (std::find(drivingSources.begin(), drivingSources.end(), recordSource_) != drivingSources.end())
    recordSource_ = nullptr;
  recordBytes_ = recordSource_ != nullptr ? static_cast<std::size_t>(recordSource_->Cursor()->RecordDataSize) : 0;
  cellsPerRow_ = 0;
  for (HashedColumn& held : hashedColumns_) {
    if (recordSource_ == nullptr) held.field = -1;
    if (held.field < 0) held.cell = cellsPerRow_++;
  }
}

bool TSQLMemAOJoin::FillLookupHash() {
  TSQLMemAO& lookup = Lookup();
  const auto count = static_cast<std::size_t>(lookup.RecordCount());
  lookupHash_.Reset(static_cast<Integer>(LookupColumns().size()), count);
  lookupCells_.clear();
  lookupBytes_.clear();
  lookupPositions_.clear();
  lookupRecords_.clear();
  if (recordSource_ != nullptr) lookupRecords_.reserve(count * recordBytes_);
  for (lookup.First(); !lookup.Eof(); lookup.Next()) {
    if (recordSource_ != nullptr) {
      const Byte* record = recordSource_->RecordForRead();
      if (record == nullptr) return false;
      lookupRecords_.insert(lookupRecords_.end(), record, record + recordBytes_);
    }
    for (Integer c = 0; c < lookupWidth_; ++c) {
      if (hashedColumns_[static_cast<std::size_t>(c)].field >= 0) continue;
      lookup.GetColumnValue(rightKey_, c, true, 0);
      LookupCell& cell = lookupCells_.emplace_back();
      cell.type = rightKey_.DataType();
      cell.null = rightKey_.IsNull();
      if (cell.null) continue;
      cell.offset = lookupBytes_.size();
      cell.size = rightKey_.DataSize();
      const auto* data = static_cast<const Byte*>(rightKey_.Data());
      lookupBytes_.insert(lookupBytes_.end(), data, data + cell.size);
    }
    if (joinType_ == kFull) lookupPositions_.push_back(RecordPosition(*lookup.ResultDataSet()));
    HashKey(LookupColumns());
    lookupHash_.Add(probe_.data());
  }
  return true;
}

bool TSQLMemAOJoin::PairMatches() {
  // The filter, the hash and a key that holds the driving value exactly find equal keys only.
  if (!lookupFiltered_ && !hashed_ && !lookupSought_) {
    for (std::size_t i = 0; i < leftJoinColumns_.size(); ++i) {
      TSQLMemAO::GetColumnValue(leftKey_, leftJoinColumns_[i], true, 1);
      TSQLMemAO::GetColumnValue(rightKey_, rightJoinColumns_[i], true, 1);
      // Join columns that are both null match each other.
      if (leftKey_.IsNull() || rightKey_.IsNull()) {
        if (leftKey_.IsNull() != rightKey_.IsNull()) return false;
        continue;
      }
      if (leftKey_.Compare(rightKey_, false, false, false) != 0) return false;
    }
  }
  return matchCondition_ == nullptr || matchCondition_->IsEmpty() || matchCondition_->GetBooleanValue();
}

bool TSQLMemAOJoin::SeekMatch(bool fromStart) {
  if (hashed_) {
    if (fromStart) {
      HashKey(DrivingColumns());
      hashedRow_ = lookupHash_.Find(probe_.data());
    } else if (hashedRow_ >= 0) {
      hashedRow_ = lookupHash_.Next(hashedRow_);
    }
    for (; hashedRow_ >= 0; hashedRow_ = lookupHash_.Next(hashedRow_)) {
      if (!PairMatches()) continue;
      if (joinType_ == kFull) matchedLookupRows_.push_back(lookupPositions_[static_cast<std::size_t>(hashedRow_)]);
      return true;
    }
    hashedRow_ = -1;
    return false;
  }
  TSQLMemAO& lookup = Lookup();
  // A key sought in a unique column has no row after its first.
  if (!fromStart && lookupSought_ && lookupUnique_) return false;
  if (fromStart) {
    if (lookupKeyed_) SeekLookupKey();
    if (lookupFiltered_) {
      // The driving row's keys become the lookup condition's constants; the cursor's filtered view is
      // built anew from them at the first record.
      const std::vector<Integer>& keys = DrivingColumns();
      for (std::size_t i = 0; i < keys.size(); ++i) {
        TSQLMemAO::GetColumnValue(leftKey_, keys[i], true, 1);
        lookupConstants_[i]->SetValue(leftKey_);
        lookupComparisons_[i]->Reset();  // a wide key meets an 8-bit text field as 8-bit text
      }
      lookup.ResultDataSet()->Cursor()->ResetFilterBitmap();
    }
    lookup.First();
  } else {
    lookup.Next();
  }
  for (; !lookup.Eof(); lookup.Next()) {
    if (PairMatches()) {
      if (joinType_ == kFull) RecordMatchedLookupRow();
      return true;
    }
    if (lookupSought_ && lookupUnique_) return false;
  }
  return false;
}

void TSQLMemAOJoin::RecordMatchedLookupRow() { matchedLookupRows_.push_back(RecordPosition(*Lookup().ResultDataSet())); }

bool TSQLMemAOJoin::LookupRowMatched() {
  return std::binary_search(matchedLookupRows_.begin(), matchedLookupRows_.end(),
                            RecordPosition(*Lookup().ResultDataSet()));
}

bool TSQLMemAOJoin::StartDrivingRow() {
  lookupNull_ = false;
  if (!lookupEmpty_ && SeekMatch(true)) {
    inMatches_ = true;
    return true;
  }
  inMatches_ = false;
  if (joinType_ == kInner) return false;
  lookupNull_ = true;
  return true;
}

void TSQLMemAOJoin::AdvanceDriving() {
  TSQLMemAO& driving = Driving();
  for (; !driving.Eof(); driving.Next())
    if (StartDrivingRow()) return;
  lookupNull_ = false;
  if (joinType_ == kFull) StartUnmatchedPass();
}

void TSQLMemAOJoin::StartUnmatchedPass() {
  unmatchedPass_ = true;
  hashedRow_ = -1;
  drivingNull_ = true;
  lookupNull_ = false;
  ClearLookupFilter();
  std::sort(matchedLookupRows_.begin(), matchedLookupRows_.end());
  matchedLookupRows_.erase(std::unique(matchedLookupRows_.begin(), matchedLookupRows_.end()), matchedLookupRows_.end());
  Lookup().First();
  SkipMatched();
}

void TSQLMemAOJoin::SkipMatched() {
  TSQLMemAO& lookup = Lookup();
  while (!lookup.Eof() && LookupRowMatched()) lookup.Next();
}

void TSQLMemAOJoin::DoFirst() {
  drivingNull_ = false;
  lookupNull_ = false;
  inMatches_ = false;
  unmatchedPass_ = false;
  if (joinType_ == kCross) {
    // The right side is walked again for every left row.
    Write(*right_);
    left_->First();
    right_->First();
    inputMakesValues_ = left_->IsStreamed() && static_cast<TSQLMemAOJoin&>(*left_).MayMakeValues();
    return;
  }
  ClearLookupFilter();
  ChooseDrivingSide();
  matchedLookupRows_.clear();
  hashed_ = false;
  hashedRow_ = -1;
  // A streamed lookup side is read once into the hash; one that must be searched by filter or key,
  // or whose rows a full join marks by their records, writes its result first.
  if (Lookup().IsStreamed() && (joinType_ == kFull || !UseLookupHash())) Write(Lookup());
  // A streamed side's count is an estimate: it may hold rows where its count says none.
  lookupEmpty_ = !Lookup().IsStreamed() && Lookup().RecordCount() <= 0;
  // A lookup side searched by key or filter is read from its first row anew for every driving row.
  if (!lookupEmpty_) {
    if (UseLookupHash()) {
      BuildLookupHash();
    } else {
      Lookup().ForgetPosition();
      if (!UseLookupKeySeek()) SetLookupFilter();
    }
  }
  Driving().First();
  inputMakesValues_ = false;
  for (TSQLMemAO* input : {left_.get(), right_.get()})
    if (input->IsStreamed() && static_cast<TSQLMemAOJoin*>(input)->MayMakeValues()) inputMakesValues_ = true;
  AdvanceDriving();
}

bool TSQLMemAOJoin::MayMakeValues() const {
  return (joinType_ != kInner && joinType_ != kCross) || (hashed_ && cellsPerRow_ > 0) || inputMakesValues_;
}

void TSQLMemAOJoin::DoNext() {
  if (joinType_ == kCross) {
    right_->Next();
    if (!right_->Eof()) return;
    left_->Next();
    if (!left_->Eof()) right_->First();
    return;
  }
  if (unmatchedPass_) {
    Lookup().Next();
    SkipMatched();
    return;
  }
  if (inMatches_ && SeekMatch(false)) return;
  inMatches_ = false;
  lookupNull_ = false;
  Driving().Next();
  AdvanceDriving();
}

bool TSQLMemAOJoin::DoEof() {
  if (joinType_ == kCross) return left_->Eof() || right_->Eof();
  if (unmatchedPass_) return Lookup().Eof();
  if (joinType_ == kInner && lookupEmpty_) return true;
  return Driving().Eof();
}

Integer TSQLMemAOJoin::DoGetRecordCount() {
  if (materialized_) return TSQLMemAO::DoGetRecordCount();
  // A streamed join's reader asks it several times, each asking its inputs: once a run is enough.
  if (streamed_) {
    if (!streamedCount_.has_value()) streamedCount_ = EstimateRecordCount();
    return *streamedCount_;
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
  const Int64 leftCount = left_->RecordCount();
  const Int64 rightCount = right_->RecordCount();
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
