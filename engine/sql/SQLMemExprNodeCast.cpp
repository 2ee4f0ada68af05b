/*
 * Evaluate takes the single child's value into value_ and converts value_ in place, so each call
 * gives the child's current value in the target type.
 */
#include "engine/sql/SQLMemExprNodeCast.h"

#include "engine/foundation/SQLMemColumnConvert.h"
#include "engine/foundation/SQLMemTypes.h"

TSQLMemExprNodeCast::TSQLMemExprNodeCast(std::unique_ptr<TSQLMemExprNode> argument, Integer targetFieldType)
    : TSQLMemExprNode(opCast, true, false, std::move(argument)), targetType_(targetFieldType) {}

TSQLMemVariant& TSQLMemExprNodeCast::Evaluate() {
  value_.Assign(Child(0).Evaluate(), false);
  // Truncate here turns 2.9 into 2 and -2.9 into -2.
  ConvertForColumn(value_, FieldTypeToDataType(targetType_), TFractionToInteger::Truncate);
  return value_;
}

TSQLMemExprNodeCast::TSQLMemExprNodeCast(const TSQLMemExprNodeCast& other)
    : TSQLMemExprNode(other, false), targetType_(other.targetType_) {}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeCast::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeCast(*this));
}
