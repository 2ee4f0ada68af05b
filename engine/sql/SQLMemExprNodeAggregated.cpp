/*
 * Implements an aggregate node that computes one result per group. StartAggregation resets the
 * running state, Accumulate adds each row, and Evaluate turns the state into the result. The
 * running state is reached through state_, which points at ownState_ unless SelectGroup has
 * switched it to a per-group state in groups_. DISTINCT and GROUP_CONCAT keep the values seen
 * either in a temporary table indexed on the value or, for BLOB arguments, in memory; Remember is
 * the one path into both stores. EndRun clears all of it, including the separators, so the next
 * run reads the separator again.
 */
#include "engine/sql/SQLMemExprNodeAggregated.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/dataset/SQLMemDefinitions.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/sql/SQLMemIntegerResult.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Exceptions.h"

// COUNT(*) takes no argument child; each row counts by its weight alone.
TSQLMemExprNodeAggregated::TSQLMemExprNodeAggregated(Byte op) : TSQLMemExprNode(op, true, false) {}

TSQLMemExprNodeAggregated::TSQLMemExprNodeAggregated(Byte op, bool descending, std::unique_ptr<TSQLMemExprNode> argument,
                                                     bool distinct, std::unique_ptr<TSQLMemExprNode> separator)
    : TSQLMemExprNode(op, true, false), distinct_(distinct), descending_(descending) {
  // The order matters: the rest of the node reads Child(0) as the argument and Child(1) as the
  // separator.
  if (argument != nullptr) AddChild(std::move(argument));
  if (separator != nullptr) AddChild(std::move(separator));
}

TSQLMemExprNodeAggregated::~TSQLMemExprNodeAggregated() { DropTemporaryTable(); }

// This is noexcept so that the destructor and EndRun can call it; table_ is reset even when
// closing or deleting the table throws.
void TSQLMemExprNodeAggregated::DropTemporaryTable() noexcept {
  if (table_ == nullptr) return;
  try {
    if (table_->Active()) table_->Close();
    table_->DeleteTable(true);
  } catch (...) {
    // A table that cannot be dropped now goes with the temporary database.
  }
  table_.reset();
}

// Requires an argument child, because the one column takes that child's type and size. Any earlier
// table is dropped first. The single index on that column gives DISTINCT its FindKey lookup and
// GROUP_CONCAT its order.
void TSQLMemExprNodeAggregated::MakeTemporaryTable() {
  if (children_.empty())
    SQLMemError(SQLMemCode::ExprNodeAggregatedMakeTemporaryTableNoChildrenInNode, SQLMemNoChildrenInNode);
  DropTemporaryTable();
  table_.reset(New<TSQLMemTable>(nullptr));
  table_->SetTemporary(true);
  // Generates names until one is not already taken by an existing table.
  do table_->SetTableName(MakeUniqueName("TEMPORARY_TABLE_"));
  while (table_->Exists());
  temporaryTableName_ = table_->TableName();
  table_->FieldDefs().Clear();
  table_->AdvFieldDefs().Clear();
  table_->IndexDefs().Clear();
  TSQLMemAdvFieldDef* field = table_->AdvFieldDefs().Add();
  field->Name = "Expr";
  field->FieldType = static_cast<Byte>(Child(0).GetResultType());
  field->Size = Child(0).GetResultSize();
  // A text of unknown length (an expression) gets the size an expression column gets.
  if (IsStringFieldType(field->FieldType) && field->Size <= 0) field->Size = 1024;
  table_->IndexDefs().Add("Index", "Expr", descending_ ? TIndexOptions{ixDescending} : TIndexOptions{});
  table_->CreateTable();
  table_->SetIndexName("Index");
  table_->Open();
}

// ClearGroups runs first so that state_ points back at ownState_ before ownState_ is reset.
void TSQLMemExprNodeAggregated::EndRun() noexcept {
  ClearGroups();
  ownState_.count = 0;
  ownState_.value.Clear();
  ownState_.sum.Clear();
  ownState_.place = 0;
  rowPlace_ = 0;
  work_.Clear();
  value_.Clear();
  DropTemporaryTable();
  blobArgument_ = false;
  seenBLOBs_.clear();
  concatenatedBLOBs_.clear();
  separator_.clear();
  wideSeparator_.clear();
  TSQLMemExprNode::EndRun();
}

// Grows the list up to group. For example, SelectGroup(3) on an empty list creates states 0 to 3.
// Each state is held by a unique_ptr, so state_ stays valid when the vector reallocates.
void TSQLMemExprNodeAggregated::SelectGroup(std::size_t group) {
  while (groups_.size() <= group) groups_.push_back(std::make_unique<TGroupState>());
  state_ = groups_[group].get();
}

void TSQLMemExprNodeAggregated::ClearGroups() noexcept {
  state_ = &ownState_;
  groups_.clear();
}

// Returns false only for a DISTINCT duplicate. BLOB values are keyed by their raw bytes, and a
// value with no data becomes an empty key. A non-BLOB value goes to table_, so StartAggregation
// must already have made the table.
bool TSQLMemExprNodeAggregated::Remember(const TSQLMemVariant& value) {
  if (blobArgument_) {
    const auto* bytes = static_cast<const char*>(value.Data());
    if (distinct_ && !seenBLOBs_.emplace(bytes, bytes + (bytes != nullptr ? value.DataSize() : 0)).second)
      return false;
    if (operator_ == opGroupConcat) {
      concatenatedBLOBs_.push_back(std::make_unique<TSQLMemVariant>());
      concatenatedBLOBs_.back()->Assign(value, true);
    }
    return true;
  }
  // The RecordCount test skips the index lookup while the table is still empty.
  if (distinct_ && table_->RecordCount() > 0 && table_->FindKey({value.GetAsVariant()})) return false;
  table_->Append();
  table_->SetFieldValue(value, 0);
  table_->Post();
  return true;
}

void TSQLMemExprNodeAggregated::StartAggregation() {
  state_->count = 0;
  state_->value.Clear();
  // Only AVG uses sum; SUM keeps its total in value.
  if (operator_ == opAvg) state_->sum.Clear();
  // The separator is read once per run, at the first group, because EndRun is what empties both
  // strings. Without a separator child it stays ",".
  if (operator_ == opGroupConcat && separator_.empty() && wideSeparator_.empty()) {
    separator_ = ",";
    wideSeparator_ = u",";
    if (children_.size() > 1) {
      const TSQLMemVariant& separator = Child(1).Evaluate();
      separator_ = separator.GetAsString();
      wideSeparator_ = separator.GetAsWideString();
    }
  }
  // This is decided again at every start, from the argument's declared type.
  blobArgument_ = (distinct_ || operator_ == opGroupConcat) && !children_.empty() &&
                  IsBLOBFieldType(Child(0).GetResultType());
  seenBLOBs_.clear();
  concatenatedBLOBs_.clear();
  if (blobArgument_) return;
  // Each group gets a fresh table, so values seen in one group do not suppress values in the next.
  if (distinct_ || operator_ == opGroupConcat) MakeTemporaryTable();
}

void TSQLMemExprNodeAggregated::Accumulate(Integer weight) {
  if (!children_.empty()) {
    // A NULL argument is cleared to the argument's data type so that IsInteger below still tells
    // integer arguments from float ones. COUNT(*) has no child and never reads work_.
    work_.Assign(Child(0).Evaluate(), false);
    if (work_.IsNull()) work_.Clear(FieldTypeToDataType(Child(0).GetResultType()));
  }
  switch (operator_) {
    case opSum:
    case opAvg: {
      const bool sum = operator_ == opSum;
      if (!work_.IsNull() && !work_.IsNumeric())
        SQLMemError(sum ? SQLMemCode::ExprNodeAggregatedAccumulateNotNumericArgumentSum
                        : SQLMemCode::ExprNodeAggregatedAccumulateNotNumericArgumentAvg,
                    SQLMemNotNumericArgument, {OperatorName(operator_)});
      // For SUM, a NULL first sets the total to 0 of the argument's kind, which makes SUM over
      // only NULLs equal 0. AVG leaves sum NULL, so Evaluate returns NULL for it.
      if (work_.IsNull()) {
        if (sum && state_->value.IsNull()) {
          state_->value.Clear(work_.IsInteger() ? edtLargeInt : edtExtended);
          if (work_.IsInteger())
            state_->value.SetAsLargeInt(0);
          else
            state_->value.SetAsExtended(0.0L);
        }
        break;
      }
      // A DISTINCT duplicate is neither added nor counted.
      if (distinct_ && !Remember(work_)) break;
      if (!work_.IsInteger()) {
        AddFloat(sum ? state_->value : state_->sum);
      } else if (sum) {
        // Integers of every width are summed in 64 bits.
        const Int64 before = state_->value.IsNull() ? 0 : state_->value.GetAsLargeInt();
        StoreLargeInt(state_->value, IntegerResult(before, work_.GetAsLargeInt(), false,
                                                   SQLMemCode::ExprNodeAggregatedAccumulateIntegerOverflow,
                                                   OperatorName(operator_)));
      } else {
        // The mean needs no sum that 64 bits hold: Extended keeps every integer sum below 2^64 exact.
        const long double before = state_->sum.IsNull() ? 0.0L : state_->sum.GetAsExtended();
        if (state_->sum.DataType() != edtExtended) state_->sum.Clear(edtExtended);
        state_->sum.SetAsExtended(before + static_cast<long double>(work_.GetAsLargeInt()));
      }
      // AVG counts only the rows that reached the total, integer or float, times weight. A
      // DISTINCT duplicate breaks out before this line.
      if (!sum) state_->count = CheckedAdd(state_->count, weight);
      break;
    }
    case opMin:
    case opMax: {
      // A NULL first value is stored, and the next row replaces it, because the test here still
      // sees NULL.
      if (state_->value.IsNull()) {
        state_->value.Assign(work_, true);
        state_->place = rowPlace_;
        break;
      }
      if (work_.IsNull()) break;
      const Integer r = work_.Compare(state_->value, false, false, CaseInsensitive);
      // Of values that compare equal, the one of the row placed first.
      if (r == (operator_ == opMin ? ccLess : ccGreater) || (r == ccEqual && rowPlace_ < state_->place)) {
        state_->value.Assign(work_, true);
        state_->place = rowPlace_;
      }
      break;
    }
    case opCount:
      if (work_.IsNull() || (distinct_ && !Remember(work_))) break;
      state_->count = CheckedAdd(state_->count, weight);
      break;
    case opCountAll: state_->count = CheckedAdd(state_->count, weight); break;
    case opGroupConcat:
      // The result of Remember is ignored: under DISTINCT a duplicate is simply not stored, and
      // nothing is counted here.
      if (!work_.IsNull()) Remember(work_);
      break;
    default:
      SQLMemError(SQLMemCode::ExprNodeAggregatedAccumulateUnknownOperator, SQLMemUnknownOperator,
                  {OperatorName(operator_)});
  }
}

// An Extended overflow during Add becomes the engine's float overflow. The range test then uses
// FLT_MAX for a Single result and DBL_MAX for any other type.
void TSQLMemExprNodeAggregated::AddFloat(TSQLMemVariant& total) const {
  try {
    total.Add(work_);
  } catch (const EOverflow&) {
    RaiseFloatResultOverflow(OperatorName(operator_));
  }
  // A total carried wider than its column (Extended after a NULL first value) is held to the column's range.
  const long double limit = FieldTypeToDataType(GetResultType()) == edtSingle ? FLT_MAX : DBL_MAX;
  if (!total.IsNull() && total.IsNumeric() && !total.IsInteger() && std::fabs(total.GetAsExtended()) > limit)
    RaiseFloatResultOverflow(OperatorName(operator_));
}

// Walks the table in index order and puts the separator between values, never before the first.
// With no table or no records, value_ stays as it was cleared at the top.
void TSQLMemExprNodeAggregated::BuildConcatenation() {
  const Byte type = FieldTypeToDataType(GetResultType());
  value_.Clear(type);
  if (blobArgument_) {
    BuildConcatenationOfBLOBs();
    return;
  }
  if (table_ == nullptr || table_->RecordCount() == 0) return;
  TSQLMemVariant stored;
  AnsiString text;
  WideString wide;
  // A wide result type joins WideStrings with wideSeparator_; any other type joins AnsiStrings
  // with separator_.
  const bool isWide = IsWideDataType(type);
  bool first = true;
  for (table_->First(); !table_->Eof(); table_->Next()) {
    table_->GetFieldValue(stored, 0);
    if (isWide) {
      if (!first) wide += wideSeparator_;
      wide += stored.GetAsWideString();
    } else {
      if (!first) text += separator_;
      text += stored.GetAsString();
    }
    first = false;
  }
  if (isWide)
    value_.SetAsWideString(wide);
  else
    value_.SetAsString(text);
}

void TSQLMemExprNodeAggregated::BuildConcatenationOfBLOBs() {
  if (concatenatedBLOBs_.empty()) return;
  // In the order a table's index on the values would give: by value, equal values in arrival order.
  std::stable_sort(concatenatedBLOBs_.begin(), concatenatedBLOBs_.end(), [this](const auto& a, const auto& b) {
    // For a descending order the operands are swapped, so the test becomes b < a. stable_sort
    // keeps equal values in the order they were appended.
    return (descending_ ? b : a)->Compare(*(descending_ ? a : b), false, false, false) == ccLess;
  });
  AnsiString text;
  for (std::size_t i = 0; i < concatenatedBLOBs_.size(); ++i) {
    if (i > 0) text += separator_;
    text += concatenatedBLOBs_[i]->GetAsString();
  }
  value_.SetAsString(text);
}

// AVG divides sum by count as a Double. For example, integer sum 7 and count 2 give 3.5. With no
// counted row, the result is value_ as cleared to Double.
TSQLMemVariant& TSQLMemExprNodeAggregated::Evaluate() {
  switch (operator_) {
    case opAvg: {
      value_.Clear(edtDouble);
      if (state_->sum.IsNull() || state_->count == 0) break;
      // The mean of integers is a fraction too: divide as Double, not as the sum's integer type.
      value_.Assign(state_->sum, true);
      value_.ConvertTo(edtDouble);
      TSQLMemVariant count;
      count.SetAsInteger(state_->count);
      value_.Divide(count);
      break;
    }
    case opCount:
    case opCountAll:
      value_.Clear(edtInteger);
      value_.SetAsInteger(state_->count);
      break;
    case opGroupConcat: BuildConcatenation(); break;
    // SUM, MIN and MAX: the running value itself.
    default: value_.Assign(state_->value, true); break;
  }
  return value_;
}

Integer TSQLMemExprNodeAggregated::GetResultType() const {
  const Integer argumentType = children_.empty() ? 0 : Child(0).GetResultType();
  switch (operator_) {
    // SUM keeps a float or currency argument's type and carries every integer type as LargeInt.
    // Without an argument the type is 0.
    case opSum: return children_.empty() ? 0 : IsFloatOrCurrencyFieldType(argumentType) ? argumentType : sftLargeInt;
    case opAvg: return sftDouble;
    case opMin:
    case opMax: return argumentType;
    case opCount:
    case opCountAll: return sftInteger;
    // GROUP_CONCAT of a non-string argument yields Varchar.
    case opGroupConcat: return children_.empty() ? 0 : IsStringFieldType(argumentType) ? argumentType : sftVarchar;
    default: return TSQLMemExprNode::GetResultType();
  }
}

// Copies only the flags fixed at construction; children, table, groups and separators start empty
// in the copy.
TSQLMemExprNodeAggregated::TSQLMemExprNodeAggregated(const TSQLMemExprNodeAggregated& other)
    : TSQLMemExprNode(other, false), distinct_(other.distinct_), descending_(other.descending_) {}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeAggregated::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeAggregated(*this));
}
