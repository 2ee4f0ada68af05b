/*
 * Holds the base expression node's shared machinery: the printed operator names, the text sizes
 * that HEX results need, and the default of each tree operation. Most virtual operations only walk
 * the children in order and combine their answers. Boolean questions use all_of or any_of, so a
 * node without children answers true or false respectively. Derived nodes override the operations
 * for their own operator and call back into these defaults for the rest of the tree. Clone is the
 * one operation that is not virtual; it pairs each node's CopyNode with a recursive copy of the
 * children.
 */
#include "engine/sql/SQLMemExprNode.h"

#include <algorithm>
#include <array>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "vcl/rtl/CheckedInt.h"

namespace {

// One slot for each code from 0 to 78 (opGroupConcat). Every slot that is not set below keeps
// "unknown", including 0, the code that leaves carry.
constexpr std::array<const char*, 79> MakeOperatorNames() {
  std::array<const char*, 79> names{};
  names.fill("unknown");
  names[opEqual] = "=";
  names[opNotEqual] = "<>";
  names[opGreater] = ">";
  names[opLess] = "<";
  names[opGreaterOrEqual] = ">=";
  names[opLessOrEqual] = "<=";
  names[opNot] = "NOT";
  names[opAnd] = "AND";
  names[opOr] = "OR";
  names[opLike] = "LIKE";
  names[opNotLike] = "NOT LIKE";
  names[opIsNullFunction] = "ISNULL";
  names[opIsNull] = "IS NULL";
  names[opIsNotNull] = "IS NOT NULL";
  names[opPlus] = "+";
  names[opNegate] = "-";
  names[opMultiply] = "*";
  names[opDivide] = "/";
  names[opConcat] = "||";
  names[opUpper] = "UPPER";
  names[opLower] = "LOWER";
  names[opTrim] = "TRIM";
  names[opLTrim] = "LTRIM";
  names[opRTrim] = "RTRIM";
  names[opSum] = "SUM";
  names[opAvg] = "AVG";
  names[opMin] = "MIN";
  names[opMax] = "MAX";
  names[opCount] = "COUNT";
  names[opCountAll] = "COUNT(*)";
  names[opCumSum] = "CUMSUM";
  names[opCumProd] = "CUMPROD";
  names[opGroupConcat] = "GROUP_CONCAT";
  return names;
}

constexpr std::array<const char*, 79> kOperatorNames = MakeOperatorNames();

// Characters of the text HEX makes of an integer of the type, plus one: two digits per byte.
Integer HexTextSizeOfInteger(Integer fieldType) {
  switch (FieldTypeToDataType(fieldType)) {
    case edtShortInt:
    case edtByte: return 3;
    case edtSmallInt:
    case edtWord: return 5;
    case edtInteger:
    case edtCardinal: return 9;
    case edtLargeInt: return 17;
    default: return 0;
  }
}

// The size of the text that HEX produces from child 0. An optional style in child 1 adds room for
// a prefix.
Integer HexResultSize(const TSQLMemExprNode& node) {
  const TSQLMemExprNode& source = node.Child(0);
  const Integer sourceType = source.GetResultType() & 0x7F;
  Integer size = 0;
  switch (sourceType) {
    case sftChar:
    case sftVarchar:
    case sftWideVarchar:
    case sftMemo:
    case sftFormattedMemo:
    case sftWideMemo: {
      // Two hexadecimal digits per byte of the text.
      const Integer sourceSize = source.GetResultSize();
      // A text of size 10 needs 10 * 2 + 2 = 22. A source whose size is not known (0 or less) is
      // given 1024.
      size = sourceSize > 0 ? CheckedAdd(CheckedMul(sourceSize, 2), 2) : 1024;
      break;
    }
    // Any other source type is treated as an integer. A type the table does not know gives 0
    // before any prefix is added.
    default: size = HexTextSizeOfInteger(sourceType); break;
  }
  // Reads the value that child 1 already holds and does not evaluate it. When child 1 is absent or
  // NULL, no prefix is counted.
  if (node.ChildCount() > 1 && !node.Child(1).Value().IsNull()) {
    const Integer style = node.Child(1).Value().GetAsInteger();
    if (style == 1) size = CheckedAdd(size, 1);  // "$"
    if (style == 2) size = CheckedAdd(size, 2);  // "0x"
  }
  return size;
}

}  // namespace

bool IsFloatOrCurrencyFieldType(Integer fieldType) {
  return fieldType == sftSingle || fieldType == sftDouble || fieldType == sftExtended || fieldType == sftCurrency;
}

const char* OperatorName(Integer op) {
  // Codes outside the table, negative ones included, also give "unknown".
  return op >= 0 && op < static_cast<Integer>(kOperatorNames.size()) ? kOperatorNames[static_cast<std::size_t>(op)]
                                                                     : "unknown";
}

TSQLMemExprNode::TSQLMemExprNode(Byte op, bool caseInsensitive, bool partialCompare)
    : CaseInsensitive(caseInsensitive), PartialCompare(partialCompare), operator_(op) {}

TSQLMemExprNode::TSQLMemExprNode(Byte op, bool caseInsensitive, bool partialCompare,
                                 std::unique_ptr<TSQLMemExprNode> child0)
    : TSQLMemExprNode(op, caseInsensitive, partialCompare) {
  AddChild(std::move(child0));
}

TSQLMemExprNode::TSQLMemExprNode(Byte op, bool caseInsensitive, bool partialCompare,
                                 std::unique_ptr<TSQLMemExprNode> child0, std::unique_ptr<TSQLMemExprNode> child1)
    : TSQLMemExprNode(op, caseInsensitive, partialCompare, std::move(child0)) {
  AddChild(std::move(child1));
}

TSQLMemExprNode::TSQLMemExprNode(Byte op, bool caseInsensitive, bool partialCompare,
                                 std::unique_ptr<TSQLMemExprNode> child0, std::unique_ptr<TSQLMemExprNode> child1,
                                 std::unique_ptr<TSQLMemExprNode> child2)
    : TSQLMemExprNode(op, caseInsensitive, partialCompare, std::move(child0), std::move(child1)) {
  AddChild(std::move(child2));
}

// Copies no children; Clone adds them afterwards. The value is copied only when copyValue is set.
TSQLMemExprNode::TSQLMemExprNode(const TSQLMemExprNode& other, bool copyValue)
    : CaseInsensitive(other.CaseInsensitive), PartialCompare(other.PartialCompare), operator_(other.operator_) {
  if (copyValue) value_.Assign(other.value_, true);
}

bool TSQLMemExprNode::IsCopyable() const {
  return std::all_of(children_.begin(), children_.end(), [](const auto& c) { return c->IsCopyable(); });
}

bool TSQLMemExprNode::KeepsRunState() const {
  return std::any_of(children_.begin(), children_.end(), [](const auto& c) { return c->KeepsRunState(); });
}

bool TSQLMemExprNode::EndsRunInPlace() const {
  return std::all_of(children_.begin(), children_.end(), [](const auto& c) { return c->EndsRunInPlace(); });
}

void TSQLMemExprNode::EndRun() noexcept {
  for (auto& child : children_) child->EndRun();
}

void TSQLMemExprNode::StartRun() {
  for (auto& child : children_) child->StartRun();
}

// Copies the node through CopyNode, then copies each child recursively in the same order. Any node
// in the subtree without a CopyNode raises SQLMemCode::ArraysNotImplementedYet, and that error
// propagates out of the whole Clone.
std::unique_ptr<TSQLMemExprNode> TSQLMemExprNode::Clone() const {
  std::unique_ptr<TSQLMemExprNode> copy = CopyNode();
  if (copy == nullptr) SQLMemError(SQLMemCode::ArraysNotImplementedYet, SQLMemNotImplementedYet);
  for (const auto& child : children_) copy->AddChild(child->Clone());
  return copy;
}

void TSQLMemExprNode::Reset() {
  for (auto& child : children_) child->Reset();
}

bool TSQLMemExprNode::RefersOnlyToTable(TSQLMemColumnSource* table) const {
  return std::all_of(children_.begin(), children_.end(), [table](const auto& c) { return c->RefersOnlyToTable(table); });
}

bool TSQLMemExprNode::UsesOperator(TSQLMemColumnSource* source) const {
  return std::any_of(children_.begin(), children_.end(), [source](const auto& c) { return c->UsesOperator(source); });
}

bool TSQLMemExprNode::IsAggregated() const {
  return std::any_of(children_.begin(), children_.end(), [](const auto& c) { return c->IsAggregated(); });
}

bool TSQLMemExprNode::HasCountAll() const {
  return std::any_of(children_.begin(), children_.end(), [](const auto& c) { return c->HasCountAll(); });
}

void TSQLMemExprNode::StartAggregation() {
  for (auto& child : children_) child->StartAggregation();
}

void TSQLMemExprNode::Accumulate(Integer weight) {
  for (auto& child : children_) child->Accumulate(weight);
}

void TSQLMemExprNode::BindToOperator(TSQLMemColumnSource* source) {
  for (auto& child : children_) child->BindToOperator(source);
}

void TSQLMemExprNode::BindCursor(TSQLMemCursor* cursor) {
  for (auto& child : children_) child->BindCursor(cursor);
}

void TSQLMemExprNode::SetRecordBuffer(Byte* recordBuffer) {
  for (auto& child : children_) child->SetRecordBuffer(recordBuffer);
}

// Folds the child types from left to right. With children of types a, b and c the result is
// CommonFieldType(CommonFieldType(a, b), c). A single child passes its own type through.
Integer TSQLMemExprNode::GetResultType() const {
  Integer type = 0;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const Integer childType = children_[i]->GetResultType();
    type = i == 0 ? childType : CommonFieldType(type, childType);
  }
  if (type == 0)
    SQLMemError(SQLMemCode::ExprNodeGetResultTypeCannotDetermineExpressionType, SQLMemCannotDetermineExpressionType);
  return type;
}

// Text results only. GROUP_CONCAT has a fixed size; "+" and "||" hold their operands side by side,
// MIN, MAX and CAST one of them; an operand of unknown size (not a text) counts 1024. HEX takes two
// digits per byte of its operand. The sizes are those of the columns that hold such results (sort
// keys among them), so they are no larger than the values need.
Integer TSQLMemExprNode::GetResultSize() const {
  const Integer dataType = FieldTypeToDataType(GetResultType());
  // Non-text results end here with 0, so the rules per operator below are reached only for text.
  if (!IsTextDataType(dataType)) return 0;
  // A child that reports 0 (an unknown size, or a result that is not text) counts as 1024.
  const auto operandSize = [](const TSQLMemExprNode& child) {
    const Integer size = child.GetResultSize();
    return size > 0 ? size : 1024;
  };
  switch (operator_) {
    case opGroupConcat: return 1024;
    case opPlus:
    // The operands sit side by side, so their sizes add up. For example, texts of size 10 and of
    // unknown size give 10 + 1024 = 1034.
    case opConcat: {
      Integer size = 0;
      for (const auto& child : children_) size = CheckedAdd(size, operandSize(*child));
      return size;
    }
    case opMin:
    case opMax:
    // The result is one of the operands, so the largest one decides. Sizes 10 and 20 give 20.
    case opCast: {
      Integer size = 0;
      for (const auto& child : children_) size = std::max(size, operandSize(*child));
      return size;
    }
    case opHex: return HexResultSize(*this);
    default: return 0;
  }
}

bool TSQLMemExprNode::IsAvailableIn(TSQLMemColumnSource* source) const {
  return std::all_of(children_.begin(), children_.end(), [source](const auto& c) { return c->IsAvailableIn(source); });
}

bool TSQLMemExprNode::IsJoinCondition(TSQLMemColumnSource*, TSQLMemColumnSource*) const { return false; }

void TSQLMemExprNode::ResolveAliases(std::span<const TSQLMemSelectListItem> items,
                                     const TSQLMemSourceColumnTest& isSourceColumn) {
  for (auto& child : children_) child->ResolveAliases(items, isSourceColumn);
}

// Each child overwrites the previous answer, so only the last child's answer survives.
Integer TSQLMemExprNode::FindInFieldList(const TStrings& list) const {
  Integer found = -1;
  for (const auto& child : children_) found = child->FindInFieldList(list);
  return found;
}

void TSQLMemExprNode::CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  for (auto& child : children_) child->CollectParameters(list);
}

void TSQLMemExprNode::RaiseUnresolvedField() const {
  for (const auto& child : children_) child->RaiseUnresolvedField();
}

// A NULL result stays NULL but takes dataType. Any other result is converted in place.
void TSQLMemExprNode::TakeConverted(Integer index, Integer dataType) {
  value_.Assign(Child(index).Evaluate(), false);
  if (value_.IsNull())
    value_.Clear(dataType);
  else
    value_.ConvertTo(dataType);
}

// CheckIndex raises for an index outside 0..ChildCount - 1 before the vector is touched.
TSQLMemExprNode& TSQLMemExprNode::Child(Integer index) const {
  CheckIndex(index, children_.size());
  return *children_[static_cast<std::size_t>(index)];
}

void TSQLMemExprNode::AddChild(std::unique_ptr<TSQLMemExprNode> child) { children_.push_back(std::move(child)); }

// Matches by address, not by content. The remaining children keep their order, so the indices
// after the released child move down by one.
std::unique_ptr<TSQLMemExprNode> TSQLMemExprNode::ReleaseChild(const TSQLMemExprNode* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<TSQLMemExprNode> released = std::move(*it);
  children_.erase(it);
  return released;
}
