// The arithmetic node: "+" over two or more operands, unary "-", "*", "/", the numeric functions
// (ABS, CEIL, FLOOR, MOD, POWER, RANDOM, ROUND, SIGN, TRUNC), the bit operators, HEX and the running
// CUMSUM and CUMPROD. The arithmetic is the value type's, done in place on the node's value, except
// that integers of every width are carried in 64 bits by "+", "-", "*" and the running sums and
// products (SQLMemIntegerResult.h), and that arithmetic over a NULL date, time or time stamp is NULL.
#pragma once
#include "engine/sql/SQLMemExprNode.h"

class TSQLMemExprNodeArithmetic : public TSQLMemExprNode {
 public:
  // Further operands are appended with AddChild; RANDOM() passes no operand (nullptr).
  TSQLMemExprNodeArithmetic(Byte op, std::unique_ptr<TSQLMemExprNode> first);

  // Another code raises SQLMemCode::ExprNodeArithmeticEvaluateUnknownOperator. CUMSUM and CUMPROD
  // without operand raise SQLMemCode::ExprNodeArithmeticEvaluateRunningInvalidOperandCountCumSum /
  // SQLMemCode::ExprNodeArithmeticEvaluateRunningInvalidOperandCountOther, over a value
  // that is not a number SQLMemCode::ExprNodeArithmeticEvaluateRunningNotNumericArgumentCumSum /
  // SQLMemCode::ExprNodeArithmeticEvaluateRunningNotNumericArgumentOther.
  TSQLMemVariant& Evaluate() override;
  // CEIL, FLOOR and MOD LargeInt; POWER LargeInt of two integers, else Extended; RANDOM
  // Extended, Integer with a range; ROUND and TRUNC LargeInt, Extended with digits; HEX Char; CUMSUM
  // and CUMPROD their operand's float or Currency type, else LargeInt; "+", "*", unary "-" and ABS
  // LargeInt where the operands' common type is an integer, except that the difference of two dates is
  // INTEGER days and of two times or time stamps LARGEINT milliseconds; the others the operands'
  // common type. Every error of a value is the engine's: an integer result beyond 64 bits
  // SQLMemCode::ExprNodeArithmeticIntegerOverflow, MOD by zero SQLMemCode::VariantDivideDivisionError, a
  // DOUBLE overflow SQLMemCode::ExprNodeArithmeticFloatOverflow and an invalid operation
  // SQLMemCode::ExprNodeArithmeticInvalidOperation.
  Integer GetResultType() const override;
  // CUMSUM and CUMPROD carry their running value from row to row.
  bool KeepsRunState() const override;
  // The running value starts again with the next run's first row.
  void EndRun() noexcept override;

 protected:
  // For CopyNode: what the node was made with, none of a run's state.
  TSQLMemExprNodeArithmetic(const TSQLMemExprNodeArithmetic& other);
  std::unique_ptr<TSQLMemExprNode> CopyNode() const override;

 private:
  // The running CUMSUM or CUMPROD: the first row starts it (a NULL first row gives 0 or 1), later
  // rows add or multiply, NULL rows leave it. It lives as long as the node, which lives for one
  // execution of its statement.
  void EvaluateRunning();
  void TakeAsDouble();  // an Extended result of ROUND, TRUNC or POWER becomes the Double it shows as
  void TakeChild(Integer index);  // borrows child index's value
  // Evaluate without its translation of the value type's platform errors into the engine's.
  TSQLMemVariant& EvaluateOperator();
  // The operand a "+" subtracts at index (the operand of the negation the parser made of "-"), else nullptr.
  TSQLMemExprNode* SubtractedOperand(std::size_t index) const;

  bool running_ = false;
  TSQLMemVariant negated_;  // a subtracted operand that is not an integer, negated for the sum
};
