/*
 * Evaluate compares two children by the value type's Compare under RawNull, PartialCompare and
 * CaseInsensitive, always leaving a true or false Boolean in value_; IS NULL and IS NOT NULL read
 * child 0 only. The other methods inspect operands without evaluating them: FieldOperand and
 * ConstOperand pick the first field and constant child for Reset and the index and length tests,
 * and IsJoinCondition looks field names up in two column sources.
 */
#include "engine/sql/SQLMemExprNodeComparison.h"

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/sql/SQLMemColumnSource.h"
#include "engine/sql/SQLMemKeyHoldsValue.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/rtl/AnsiStrings.h"

TSQLMemExprNodeComparison::TSQLMemExprNodeComparison(Byte op, std::unique_ptr<TSQLMemExprNode> left,
                                                     std::unique_ptr<TSQLMemExprNode> right, bool rawNull,
                                                     bool caseInsensitive, bool partialCompare)
    : TSQLMemExprNode(op, caseInsensitive, partialCompare), RawNull(rawNull) {
  value_.Clear(edtBoolean);
  AddChild(std::move(left));
  // A null right leaves one child, the form IS NULL and IS NOT NULL use.
  if (right != nullptr) AddChild(std::move(right));
}

TSQLMemExprNodeField* TSQLMemExprNodeComparison::FieldOperand() const {
  // Children are searched in order, so for a = b with two fields this is a.
  for (const auto& child : children_)
    if (auto* field = dynamic_cast<TSQLMemExprNodeField*>(child.get())) return field;
  return nullptr;
}

TSQLMemExprNodeConst* TSQLMemExprNodeComparison::ConstOperand() const {
  for (const auto& child : children_)
    if (auto* constant = dynamic_cast<TSQLMemExprNodeConst*>(child.get())) return constant;
  return nullptr;
}

void TSQLMemExprNodeComparison::Reset() {
  TSQLMemExprNode::Reset();
  TSQLMemExprNodeField* field = FieldOperand();
  TSQLMemExprNodeConst* constant = ConstOperand();
  if (field == nullptr || constant == nullptr) return;
  // A wide constant against an 8-bit text field becomes Varchar on each reset, and the constant
  // node itself is changed, not a copy.
  if ((field->DataType() == edtChar || field->DataType() == edtVarchar) && constant->Value().IsWide()) {
    TSQLMemVariant narrow(edtVarchar);
    narrow.Assign(constant->Value(), true);
    narrow.ConvertTo(edtVarchar);
    constant->SetValue(narrow);
  }
}

TSQLMemVariant& TSQLMemExprNodeComparison::Evaluate() {
  if (operator_ == opIsNull || operator_ == opIsNotNull) {
    const bool isNull = Child(0).Evaluate().IsNull();
    value_.Clear(edtBoolean);
    value_.SetAsBoolean(isNull == (operator_ == opIsNull));
    return value_;
  }
  // A code inside this range that the switch does not name falls to its default and is treated as
  // <=.
  if (operator_ < opEqual || operator_ > opLessOrEqual)
    SQLMemError(SQLMemCode::ExprNodeComparisonEvaluateUnknownOperator, SQLMemUnknownOperator,
                {OperatorName(operator_)});
  TSQLMemVariant& left = Child(0).Evaluate();
  TSQLMemVariant& right = Child(1).Evaluate();
  // A NULL operand still yields true or false: what Compare returns for it, steered by RawNull,
  // decides the result.
  const Integer r = left.Compare(right, RawNull, PartialCompare, CaseInsensitive);
  bool result = false;
  switch (operator_) {
    case opEqual: result = r == ccEqual; break;
    case opNotEqual: result = r != ccEqual; break;
    case opGreater: result = r == ccGreater; break;
    case opLess: result = r == ccLess; break;
    case opGreaterOrEqual: result = r == ccEqual || r == ccGreater; break;
    default: result = r == ccEqual || r == ccLess; break;
  }
  value_.Clear(edtBoolean);
  value_.SetAsBoolean(result);
  return value_;
}

bool TSQLMemExprNodeComparison::IsJoinCondition(TSQLMemColumnSource* left, TSQLMemColumnSource* right) const {
  // Only an equality of exactly two fields qualifies; for a.x = b.y with a on the left and b on
  // the right the lookups give {1,0} and {0,1}, so it is a join condition, while a.x = a.z gives
  // {1,0} twice and is not.
  if (operator_ != opEqual || ChildCount() != 2) return false;
  const auto* first = dynamic_cast<const TSQLMemExprNodeField*>(&Child(0));
  const auto* second = dynamic_cast<const TSQLMemExprNodeField*>(&Child(1));
  if (first == nullptr || second == nullptr) return false;
  struct Found {
    Integer inLeft, inRight;
  };
  auto find = [left, right](const TSQLMemExprNodeField& field, TSQLMemErrorCode ambiguityCode) {
    auto count = [&field](TSQLMemColumnSource* source) {
      if (source == nullptr) return 0;
      TSQLMemIntegerArray matches(0, 4, 64);
      return source->FindColumns(field.FieldName(), field.TableName(), matches, false);
    };
    const Found found{count(left), count(right)};
    // A name found twice across both sources raises the ambiguity error with the operand's own
    // code instead of returning false.
    if (found.inLeft + found.inRight > 1)
      SQLMemError(ambiguityCode, SQLMemAmbiguousFieldReference, {field.FieldName()});
    return found;
  };
  const Found a = find(*first, SQLMemCode::ExprNodeComparisonIsJoinConditionFindFirstOperand);
  const Found b = find(*second, SQLMemCode::ExprNodeComparisonIsJoinConditionFindSecondOperand);
  // A field found in neither source is not a join condition.
  if (a.inLeft + a.inRight != 1 || b.inLeft + b.inRight != 1) return false;
  return a.inLeft != b.inLeft;
}

bool TSQLMemExprNodeComparison::IsIndexUsableForComparison(const TSQLMemIndexDef& indexDef) const {
  const TSQLMemExprNodeField* field = FieldOperand();
  const TSQLMemExprNodeConst* constant = ConstOperand();
  if (field == nullptr || constant == nullptr || indexDef.GetColumnCount() == 0) return false;
  // A value the key does not hold exactly would be compared by the index otherwise than by the filter.
  if (!KeyHoldsExactly(field->DataType(), field->DeclaredSize(), constant->Value())) return false;
  // Only the index's first column is matched, so an index whose first column is another field is
  // refused.
  const TSQLMemIndexColumn& column = indexDef.GetColumn(0);
  // Names spelt alike (the usual case) need no case mapping.
  if (field->FieldName() != column.Name && AnsiUpperCase(field->FieldName()) != AnsiUpperCase(column.Name)) return false;
  // A text field needs the index's case rule to equal the node's, so a case-insensitive index
  // under a case-sensitive comparison is refused.
  if (IsTextDataType(field->DataType()) && (column.CaseInsensitive != 0) != CaseInsensitive) return false;
  if (PartialCompare) return false;
  return operator_ == opEqual || (operator_ >= opGreater && operator_ <= opLessOrEqual);
}

bool TSQLMemExprNodeComparison::IsConstantLongerThanField() const {
  const TSQLMemExprNodeField* field = FieldOperand();
  const TSQLMemExprNodeConst* constant = ConstOperand();
  if (operator_ != opEqual || field == nullptr || constant == nullptr) return false;
  // BLOB text has no declared size to exceed.
  if (!IsTextDataType(field->DataType()) || IsBLOBDataType(field->DataType())) return false;
  // A NULL constant has no length to compare; for 'abcdef' against a field declared 5 the result
  // is true.
  if (constant->Value().IsNull()) return false;
  return constant->Value().GetTextLength() > field->DeclaredSize();
}

TSQLMemExprNodeComparison::TSQLMemExprNodeComparison(const TSQLMemExprNodeComparison& other)
    : TSQLMemExprNode(other, false), RawNull(other.RawNull) {
  value_.Clear(edtBoolean);
}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeComparison::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeComparison(*this));
}
