#include "engine/sql/SQLMemRelationalAlgebraUnion.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/sql/SQLMemRelationalAlgebraTable.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/AnsiStrings.h"

namespace {

constexpr char kBLOBInSetSearchText[] = "INTERSECT and EXCEPT cannot compare the memo or BLOB column '%s'";

// The link of an input's output column at position (the input's result field of that number).
const TSQLMemFieldLink& OutputLink(const TSQLMemAO& input, Integer position) {
  return input.Column(input.OutputColumns().at(static_cast<std::size_t>(position)));
}

const TSQLMemPlannedColumn& OutputPlannedColumn(const TSQLMemAO& input, Integer position) {
  return input.PlannedColumn(input.OutputColumns().at(static_cast<std::size_t>(position)));
}

Integer OutputCount(const TSQLMemAO& input) {
  return input.VisibleCount() > 0 ? input.VisibleCount() : static_cast<Integer>(input.OutputColumns().size());
}

const AnsiString& OutputName(const TSQLMemAO& input, Integer position) {
  const TSQLMemPlannedColumn& column = OutputPlannedColumn(input, position);
  return column.DisplayName.empty() ? column.Name : column.DisplayName;
}

// The position of the output column named name (upper-cased comparison), -1 when there is none.
Integer FindOutput(const TSQLMemAO& input, const AnsiString& name) {
  const AnsiString wanted = AnsiUpperCase(name);
  for (Integer i = 0; i < OutputCount(input); ++i)
    if (AnsiUpperCase(OutputName(input, i)) == wanted) return i;
  return -1;
}

}  // namespace

TSQLMemAOUnion::TSQLMemAOUnion(std::unique_ptr<TSQLMemAO> left, std::unique_ptr<TSQLMemAO> right, Byte operation,
                               bool corresponding, bool distinct, const std::vector<AnsiString>& correspondingNames)
    : TSQLMemAO(std::move(left), std::move(right), AnsiString(), AnsiString()),
      operation_(operation),
      corresponding_(corresponding),
      correspondingNames_(correspondingNames) {
  // Its first run is the one it is built for.
  unionRun_.emplace();
  if (operation_ != kUnion)
    searchedIsLeft_ = operation_ == kIntersect && dynamic_cast<TSQLMemAOTable*>(left_.get()) == nullptr;
  PrepareAndRunInputs();
  if (distinct) SetDistinctFlag();
}

void TSQLMemAOUnion::PrepareAndRunInputs() {
  // A table operator may hand its table itself over as its result; the search needs a copy of the
  // rows it indexes. Duplicates of the searched input change no answer of a key search.
  if (operation_ != kUnion && dynamic_cast<TSQLMemAOTable*>(&Searched()) != nullptr) Searched().SetDistinctFlag();
  RunInputs();
  try {
    PairColumns(corresponding_, correspondingNames_);
    if (operation_ != kUnion) IndexSearchedResult();
  } catch (...) {
    UnlockTables();
    throw;
  }
  // Every column is an output, in its order: held planned, as the plan has them.
  if (!PlanSaved()) {
    std::vector<Integer>& output = OwnOutput();
    output.clear();
    for (Integer c = 0; c < ColumnCount(); ++c) output.push_back(c);
  }
  run_->VisibleCount = ColumnCount();
}

bool TSQLMemAOUnion::CanKeepOwnPlan() const {
  return left_ != nullptr && right_ != nullptr && left_->PlanSaved() && right_->PlanSaved();
}

void TSQLMemAOUnion::RestoreOwnPlan() {
  unionRun_.emplace();
  // The run's columns are the pairs it makes.
  columns_.clear();
  PrepareAndRunInputs();
  if (columns_.size() != Plan().Columns.size()) {
    UnlockTables();
    RaiseNotAsPlanned(ColumnCount());
  }
}

void TSQLMemAOUnion::RaiseNotAsPlanned(Integer count) const {
  SQLMemError(SQLMemCode::AOUnionPairColumnsDifferentListsLength, "Error - different lists length. L1 = %d, L2 = %d",
              {count, static_cast<Integer>(Plan().Columns.size())});
}

void TSQLMemAOUnion::EndRun() noexcept {
  unionRun_.reset();
  TSQLMemAO::EndRun();
}

TSQLMemAOUnion::~TSQLMemAOUnion() = default;

TSQLMemAOUnion::TRun::TRun() = default;

void TSQLMemAOUnion::RunInputs() {
  try {
    left_->LockTables();
    right_->LockTables();
    left_->Execute(false);
    right_->Execute(false);
  } catch (...) {
    UnlockTables();
    throw;
  }
}

void TSQLMemAOUnion::PairColumns(bool corresponding, const std::vector<AnsiString>& correspondingNames) {
  std::vector<std::pair<Integer, Integer>> pairs;
  if (!correspondingNames.empty()) {
    // Names missing on either side are skipped.
    for (const AnsiString& name : correspondingNames) {
      const Integer l = FindOutput(*left_, name);
      const Integer r = FindOutput(*right_, name);
      if (l >= 0 && r >= 0) pairs.emplace_back(l, r);
    }
  } else {
    for (Integer l = 0; l < OutputCount(*left_); ++l) {
      const Integer r =
          corresponding ? FindOutput(*right_, OutputName(*left_, l)) : (l < OutputCount(*right_) ? l : -1);
      if (r >= 0) pairs.emplace_back(l, r);
    }
  }
  for (const auto& [l, r] : pairs) AddPair(l, r);
  const TRun& run = *unionRun_;
  if (run.LeftNumbers.size() != run.RightNumbers.size())
    SQLMemError(SQLMemCode::AOUnionPairColumnsDifferentListsLength, "Error - different lists length. L1 = %d, L2 = %d",
                {static_cast<Integer>(run.LeftNumbers.size()), static_cast<Integer>(run.RightNumbers.size())});
  if (run.LeftNumbers.empty())
    SQLMemError(SQLMemCode::AOUnionPairColumnsEmptyFieldList, "Empty field list, item count = %d",
                {static_cast<Integer>(run.LeftNumbers.size())});
}

namespace {

// The values an integer data type holds.
std::pair<Int64, Int64> IntegerRange(Integer dataType) {
  switch (dataType) {
    case edtShortInt: return {-128, 127};
    case edtSmallInt: return {-32768, 32767};
    case edtInteger: return {-2147483648LL, 2147483647LL};
    case edtByte: return {0, 255};
    case edtWord: return {0, 65535};
    case edtCardinal: return {0, 4294967295LL};
    default: return {std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max()};
  }
}

// A set operation's column type: the left block's, unless both blocks give integers and the right
// one's reach past it; then the narrowest of the two that holds both, else LARGEINT.
Integer WidestColumnType(Integer left, Integer right) {
  const Integer l = FieldTypeToDataType(left), r = FieldTypeToDataType(right);
  if (l == r || !IsIntegerDataType(l) || !IsIntegerDataType(r)) return left;
  const auto [lMin, lMax] = IntegerRange(l);
  const auto [rMin, rMax] = IntegerRange(r);
  if (lMin <= rMin && rMax <= lMax) return left;
  if (rMin <= lMin && lMax <= rMax) return DataTypeToFieldType(r);
  return sftLargeInt;
}

// Whether a column of the field type can hold the value: false only for an integer outside an
// integer type's range (70000 against SMALLINT), which therefore equals none of the column's values.
bool IntegerFits(Integer fieldType, const TSQLMemVariant& value) {
  const Integer type = FieldTypeToDataType(fieldType);
  if (!value.IsInteger() || !IsIntegerDataType(type)) return true;
  const auto [low, high] = IntegerRange(type);
  const Int64 v = value.GetAsLargeInt();
  return low <= v && v <= high;
}

}  // namespace

void TSQLMemAOUnion::AddPair(Integer leftField, Integer rightField) {
  const TSQLMemFieldLink& l = OutputLink(*left_, leftField);
  const TSQLMemFieldLink& r = OutputLink(*right_, rightField);
  // A pair without a common type is left out. UNION keeps memo and BLOB pairs (its duplicate check
  // compares their values); INTERSECT and EXCEPT look rows up through an index, which cannot hold them,
  // and refuse them rather than compare the rows without them.
  if (CommonFieldType(l.FieldType, r.FieldType) == 0) return;
  if ((!IsScalarFieldType(l.FieldType) || !IsScalarFieldType(r.FieldType)) && operation_ != kUnion)
    SQLMemError(SQLMemCode::BLOBInSetSearch, kBLOBInSetSearchText,
                {IsScalarFieldType(l.FieldType) ? OutputName(*right_, rightField) : OutputName(*left_, leftField)});
  TSQLMemFieldLink link;
  link.FieldType = WidestColumnType(l.FieldType, r.FieldType);
  link.Precision = l.Precision;
  link.Size = std::max(l.Size, r.Size);
  link.BlobBlockSize = std::max(l.BlobBlockSize, r.BlobBlockSize);
  link.Hidden = false;
  link.DataSet = left_->ResultDataSet();
  link.SourceIndex = leftField;
  const AnsiString& name = OutputName(*left_, leftField);
  if (PlanSaved()) {
    // The run's pairs link the plan's columns, which keep their names.
    const Integer column = ColumnCount();
    if (column >= static_cast<Integer>(Plan().Columns.size()) || PlannedColumn(column).Name != name)
      RaiseNotAsPlanned(column + 1);
    columns_.push_back(link);
  } else {
    const TSQLMemPlannedColumn& left = OutputPlannedColumn(*left_, leftField);
    TSQLMemPlannedColumn planned;
    planned.Name = name;
    planned.DisplayName = name;
    planned.BaseName = name;
    planned.TableName = left.TableName;
    planned.TableAlias = left.TableAlias;
    planned.BlobCompressionAlgorithm = left.BlobCompressionAlgorithm;
    planned.BlobCompressionMode = left.BlobCompressionMode;
    AddColumn({std::move(planned), link});
  }
  unionRun_->LeftNumbers.push_back(leftField);
  unionRun_->RightNumbers.push_back(rightField);
}

void TSQLMemAOUnion::Execute(bool topLevel) {
  run_->TopLevel = topLevel;
  Materialize();
}

void TSQLMemAOUnion::ReadFrom(bool left) {
  TRun& run = *unionRun_;
  run.ReadingLeft = left;
  TSQLMemDataSet* source = (left ? left_ : right_)->ResultDataSet();
  const std::vector<Integer>& numbers = left ? run.LeftNumbers : run.RightNumbers;
  for (std::size_t c = 0; c < numbers.size(); ++c) {
    columns_[c].DataSet = source;
    columns_[c].SourceIndex = numbers[c];
  }
}

void TSQLMemAOUnion::IndexSearchedResult() {
  TSQLMemDataSet& result = *Searched().ResultDataSet();
  auto* table = dynamic_cast<TSQLMemTable*>(&result);
  if (table == nullptr)
    SQLMemError(SQLMemCode::AOUnionIndexSearchedResult, "Dataset is not TSQLMemTable. ClassName = %s",
                {result.ClassName()});
  // Only the paired fields: a field without a partner would hold no key value and match nothing.
  AnsiString fields;
  std::vector<Integer> indexed;
  for (Integer number : searchedIsLeft_ ? unionRun_->LeftNumbers : unionRun_->RightNumbers) {
    if (std::find(indexed.begin(), indexed.end(), number) != indexed.end()) continue;
    indexed.push_back(number);
    if (!fields.empty()) fields += ';';
    fields += table->Fields()[number]->FieldName();
  }
  const AnsiString name = MakeUniqueName("TEMPORARY_TABLE_INDEX_");
  table->AddIndex(name, fields, {});
  table->SetIndexName(name);
}

void TSQLMemAOUnion::DoFirst() {
  TSQLMemDataSet& l = *left_->ResultDataSet();
  TSQLMemDataSet& r = *right_->ResultDataSet();
  l.First();
  r.First();
  ReadFrom(true);
  if (operation_ == kUnion) {
    if (l.Eof()) ReadFrom(false);
    return;
  }
  unionRun_->SearchedEmpty = Searched().ResultDataSet()->RecordCount() == 0;
  SkipToQualifying();
}

void TSQLMemAOUnion::DoNext() {
  if (operation_ != kUnion) {
    Scanned().ResultDataSet()->Next();
    SkipToQualifying();
    return;
  }
  TSQLMemDataSet& l = *left_->ResultDataSet();
  TSQLMemDataSet& r = *right_->ResultDataSet();
  if (unionRun_->ReadingLeft) {
    l.Next();
    if (l.Eof()) ReadFrom(false);
  } else {
    r.Next();
  }
}

bool TSQLMemAOUnion::DoEof() {
  if (operation_ != kUnion) return Scanned().ResultDataSet()->Eof();
  return left_->ResultDataSet()->Eof() && right_->ResultDataSet()->Eof();
}

Integer TSQLMemAOUnion::DoGetRecordCount() {
  if (HasResult(run_->Rows)) return run_->Result->RecordCount();
  return left_ != nullptr && right_ != nullptr ? left_->RecordCount() + right_->RecordCount() : 0;
}

void TSQLMemAOUnion::SkipToQualifying() {
  TSQLMemDataSet& scanned = *Scanned().ResultDataSet();
  const bool wanted = operation_ == kIntersect;
  for (; !scanned.Eof(); scanned.Next())
    if (FoundInSearched() == wanted) return;
}

bool TSQLMemAOUnion::FoundInSearched() {
  TRun& run = *unionRun_;
  if (run.SearchedEmpty) return false;
  TSQLMemDataSet& scanned = *Scanned().ResultDataSet();
  auto& searched = static_cast<TSQLMemTable&>(*Searched().ResultDataSet());
  const std::vector<Integer>& scannedNumbers = searchedIsLeft_ ? run.RightNumbers : run.LeftNumbers;
  const std::vector<Integer>& searchedNumbers = searchedIsLeft_ ? run.LeftNumbers : run.RightNumbers;
  TSQLMemVariant& keyValue = run.KeyValue;
  TSQLMemVariant& storedKey = run.StoredKey;
  searched.SetKey();
  try {
    // A NULL stays out of the key, whose cleared field then matches a NULL.
    for (std::size_t c = 0; c < scannedNumbers.size(); ++c) {
      scanned.GetFieldValue(keyValue, scannedNumbers[c]);
      if (keyValue.IsNull()) continue;
      if (!IntegerFits(OutputLink(Searched(), searchedNumbers[c]).FieldType, keyValue)) {
        searched.Cancel();
        return false;
      }
      searched.SetFieldValue(keyValue, searchedNumbers[c]);
      // A value that the searched field's type cannot hold (1.5 in an Integer column) equals none of
      // its values; as the key would hold it converted, it must not be looked up.
      searched.GetFieldValue(storedKey, searchedNumbers[c]);
      if (storedKey.Compare(keyValue, false, false, false) != 0) {
        searched.Cancel();
        return false;
      }
    }
  } catch (...) {
    searched.Cancel();
    throw;
  }
  return searched.GotoKey();
}
