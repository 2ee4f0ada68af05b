/*
 * Implements ISNULL in two forms, chosen by the number of children. With one argument it yields a
 * Boolean that tells whether the argument is NULL; with two it yields the first value, or the
 * second converted to the first's type when the first is NULL. The two argument types for the
 * mismatch check are read at the first NULL and kept in the node.
 */
#include "engine/sql/SQLMemExprNodeIsNull.h"

#include <algorithm>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueConvert.h"

TSQLMemExprNodeIsNullFunction::TSQLMemExprNodeIsNullFunction(std::unique_ptr<TSQLMemExprNode> first,
                                                             std::unique_ptr<TSQLMemExprNode> second)
    : TSQLMemExprNode(opIsNullFunction, true, false) {
  AddChild(std::move(first));
  if (second != nullptr) AddChild(std::move(second));
}

TSQLMemVariant& TSQLMemExprNodeIsNullFunction::Evaluate() {
  if (children_.size() == 1) {
    const bool isNull = Child(0).Evaluate().IsNull();
    value_.Clear(edtBoolean);
    value_.SetAsBoolean(isNull);
  } else if (children_.size() == 2) {
    // The first value is copied into value_ and returned at once when it is not NULL, so the
    // second argument is evaluated only when the first is NULL.
    value_.Assign(Child(0).Evaluate(), true);
    if (!value_.IsNull()) return value_;
    if (firstType_ == 0 && secondType_ == 0) {
      firstType_ = Child(0).GetResultType();
      secondType_ = Child(1).GetResultType();
    }
    // Two different types pass only when both are scalar; every other differing pair raises before
    // any conversion.
    if (firstType_ != secondType_ && !(IsScalarFieldType(firstType_) && IsScalarFieldType(secondType_)))
      SQLMemError(SQLMemCode::ExprNodeIsNullFunctionEvaluateFunctionTypesMismatch, SQLMemFunctionTypesMismatch,
                  {"ISNULL", firstType_, secondType_});
    // The result takes the first argument's data type, whatever type the second had.
    TakeConverted(1, FieldTypeToDataType(firstType_));
  }
  return value_;
}

Integer TSQLMemExprNodeIsNullFunction::GetResultType() const {
  if (children_.size() == 1) return sftBoolean;
  if (children_.size() == 2) return CommonFieldType(Child(0).GetResultType(), Child(1).GetResultType());
  // No children, or more than two, give no type.
  return 0;
}

Integer TSQLMemExprNodeIsNullFunction::GetResultSize() const {
  Integer size = 0;
  for (const auto& child : children_) size = std::max(size, child->GetResultSize());
  return size;
}

TSQLMemExprNodeIsNullFunction::TSQLMemExprNodeIsNullFunction(const TSQLMemExprNodeIsNullFunction& other)
    : TSQLMemExprNode(other, false) {}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeIsNullFunction::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeIsNullFunction(*this));
}
