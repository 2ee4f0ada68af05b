// The CAST node: a value converted to the data type of an SQL field type.
#pragma once
#include "engine/sql/SQLMemExprNode.h"

// CAST(x AS type): the conversion every write into a column of that type makes (ConvertForColumn),
// except that a fraction into an integer type is truncated toward zero.
class TSQLMemExprNodeCast : public TSQLMemExprNode {
 public:
  TSQLMemExprNodeCast(std::unique_ptr<TSQLMemExprNode> argument, Integer targetFieldType);
  // Failed conversions raise SQLMemCode::ConvertValueCannotCast / SQLMemCode::ValueConvertCannotCast.
  TSQLMemVariant& Evaluate() override;
  Integer GetResultType() const override { return targetType_; }

 protected:
  // For CopyNode: what the node was made with, none of a run's state.
  TSQLMemExprNodeCast(const TSQLMemExprNodeCast& other);
  std::unique_ptr<TSQLMemExprNode> CopyNode() const override;

 private:
  Integer targetType_;
};
