// TOBLOB('text', format): a BLOB literal written as MIME base 64 (format 0) or hexadecimal (format 1)
// text, decoded once when the node is made.
#pragma once
#include "engine/sql/SQLMemExprNode.h"

class TSQLMemExprNodeBLOBFunction : public TSQLMemExprNode {
 public:
  // Text the format does not accept raises
  // SQLMemCode::ExprNodeBLOBFunctionCreateCannotConvertBLOBValue with the text and the format.
  TSQLMemExprNodeBLOBFunction(Byte op, Integer format, const AnsiString& literal);
  // The decoded bytes; another code raises SQLMemCode::ExprNodeBLOBFunctionEvaluateUnknownOperator.
  TSQLMemVariant& Evaluate() override;
  Integer GetResultType() const override { return sftBLOB; }
  Integer GetResultSize() const override { return 0; }

 protected:
  // For CopyNode: what the node was made with, none of a run's state.
  TSQLMemExprNodeBLOBFunction(const TSQLMemExprNodeBLOBFunction& other);
  std::unique_ptr<TSQLMemExprNode> CopyNode() const override;
};
