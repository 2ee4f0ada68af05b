/*
 * The constructor does all the work: it decodes the literal into value_ once, and Evaluate then
 * returns that same value_ for every row without evaluating any child.
 */
#include "engine/sql/SQLMemExprNodeBLOB.h"

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemDateFormat.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "vcl/rtl/Exceptions.h"

TSQLMemExprNodeBLOBFunction::TSQLMemExprNodeBLOBFunction(Byte op, Integer format, const AnsiString& literal)
    : TSQLMemExprNode(op, true, false) {
  // The value is cleared to an empty BLOB before the operator test, so a node made with another
  // operator still holds a typed value.
  value_.Clear(edtBLOB);
  if (op != opToBlob) return;
  Integer size = 0;
  void* bytes = nullptr;
  try {
    // Any format but 1 is read as base 64, so format 2 decodes like format 0.
    bytes = format == 1 ? HexToBinaryBuffer(literal, size) : Mime64ToBinaryBuffer(literal, size);
  } catch (const ESQLMemException&) {
    throw;
  } catch (const Exception&) {
    SQLMemError(SQLMemCode::ExprNodeBLOBFunctionCreateCannotConvertBLOBValue, SQLMemCannotConvertBLOBValue,
                {literal, format});
  }
  value_.AttachData(bytes, size);
}

TSQLMemVariant& TSQLMemExprNodeBLOBFunction::Evaluate() {
  if (operator_ != opToBlob)
    SQLMemError(SQLMemCode::ExprNodeBLOBFunctionEvaluateUnknownOperator, SQLMemUnknownOperator,
                {OperatorName(operator_)});
  return value_;
}

TSQLMemExprNodeBLOBFunction::TSQLMemExprNodeBLOBFunction(const TSQLMemExprNodeBLOBFunction& other)
    : TSQLMemExprNode(other, true) {}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeBLOBFunction::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeBLOBFunction(*this));
}
