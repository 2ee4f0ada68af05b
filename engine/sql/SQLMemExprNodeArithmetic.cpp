#include "engine/sql/SQLMemExprNodeArithmetic.h"

#include <cmath>
#include <limits>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemIntegerResult.h"

namespace {

// A NULL date, time or time stamp: arithmetic over it is NULL whatever the other side is (a NULL
// number or text counts as nothing on the left of "+" instead).
bool IsNullDateTime(const TSQLMemVariant& v) { return v.IsNull() && v.IsDateTime(); }

}  // namespace

TSQLMemExprNodeArithmetic::TSQLMemExprNodeArithmetic(Byte op, std::unique_ptr<TSQLMemExprNode> first)
    : TSQLMemExprNode(op, true, false) {
  if (first != nullptr) AddChild(std::move(first));
}

void TSQLMemExprNodeArithmetic::TakeChild(Integer index) { value_.Assign(Child(index).Evaluate(), false); }

TSQLMemVariant& TSQLMemExprNodeArithmetic::Evaluate() {
  switch (operator_) {
    case opPlus:
    case opMultiply: {
      // A difference is a sum with a negated operand (the parser's form of "-").
      const bool multiply = operator_ == opMultiply;
      TakeChild(0);
      WidenToLargeInt(value_);
      for (std::size_t i = 1; i < children_.size(); ++i) {
        const TSQLMemVariant& operand = children_[i]->Evaluate();
        if (IsNullDateTime(value_) || IsNullDateTime(operand)) {
          if (!value_.IsDateTime()) value_.Clear(operand.DataType());
          value_.SetNull();
        } else if (AreIntegers(value_, operand)) {
          StoreLargeInt(value_, IntegerResult(value_.GetAsLargeInt(), operand.GetAsLargeInt(), multiply,
                                              SQLMemCode::ExprNodeArithmeticIntegerOverflow, OperatorName(operator_)));
        } else {
          if (multiply)
            value_.Multiply(operand);
          else
            value_.Add(operand);
          WidenToLargeInt(value_);
        }
      }
      break;
    }
    case opRandom:
      value_.Clear();
      value_.Random(children_.size() == 1 ? &Child(0).Evaluate() : nullptr);
      break;
    case opCumSum:
    case opCumProd: EvaluateRunning(); break;
    default: {
      if (operator_ < opNegate || (operator_ > opDivide && operator_ < opAbs) || operator_ > opHex)
        SQLMemError(SQLMemCode::ExprNodeArithmeticEvaluateUnknownOperator, SQLMemUnknownOperator,
                    {OperatorName(operator_)});
      TakeChild(0);
      // The second operand, when the operator has one.
      auto second = [this]() -> const TSQLMemVariant& { return Child(1).Evaluate(); };
      auto optional = [this]() -> const TSQLMemVariant* { return children_.size() > 1 ? &Child(1).Evaluate() : nullptr; };
      switch (operator_) {
        case opNegate:
          WidenToLargeInt(value_);
          if (value_.DataType() == edtLargeInt && !value_.IsNull() &&
              value_.GetAsLargeInt() == std::numeric_limits<Int64>::min())
            RaiseIntegerResultOverflow(SQLMemCode::ExprNodeArithmeticIntegerOverflow, "-");
          value_.Negate();
          break;
        case opDivide: value_.Divide(second()); break;
        case opAbs: value_.Abs(); break;
        case opCeil: value_.Ceiling(); break;
        case opFloor: value_.Floor(); break;
        case opMod:
        case opPower:
        case opRound:
        case opTrunc: {
          // A NULL operand (the digits of ROUND and TRUNC too) gives NULL, as for every other operator.
          const TSQLMemVariant* right = operator_ == opMod || operator_ == opPower ? &second() : optional();
          if (value_.IsNull()) break;
          if (right != nullptr && right->IsNull()) {
            value_.SetNull();
            break;
          }
          if (operator_ == opMod)
            value_.Modulo(*right);
          else if (operator_ == opPower)
            value_.Power(*right);
          else if (operator_ == opRound)
            value_.Round(right);
          else
            value_.Truncate(right);
          if (operator_ != opMod) TakeAsDouble();
          break;
        }
        case opSign: value_.Sign(); break;
        case opBitNot: value_.BitNot(); break;
        case opBitAnd: value_.BitAnd(second()); break;
        case opBitOr: value_.BitOr(second()); break;
        case opShiftLeft: value_.ShiftLeft(second()); break;
        case opShiftRight: value_.ShiftRight(second()); break;
        case opXor: value_.BitXor(second()); break;
        default: {  // opHex; a NULL style counts as none
          const TSQLMemVariant* style = optional();
          value_.ToHexString(style != nullptr && !style->IsNull() ? style->GetAsInteger() : 0);
          break;
        }
      }
      break;
    }
  }
  return value_;
}

void TSQLMemExprNodeArithmetic::TakeAsDouble() {
  // The value computed wider (Extended) is cut to the Double the result column holds, so that a
  // comparison sees what the select list shows: round(1.234, 2) is the Double 1.23, not an Extended a
  // little beside it. A value beyond the Double range stays as it is and fails where it is stored.
  if (value_.DataType() != edtExtended || value_.IsNull()) return;
  const long double x = value_.GetAsExtended();
  if (!std::isfinite(x) || std::fabs(x) > static_cast<long double>(std::numeric_limits<double>::max())) return;
  value_.Clear(edtDouble);
  value_.SetAsDouble(static_cast<double>(x));
}

bool TSQLMemExprNodeArithmetic::KeepsRunState() const {
  return operator_ == opCumSum || operator_ == opCumProd || TSQLMemExprNode::KeepsRunState();
}

void TSQLMemExprNodeArithmetic::EndRun() noexcept {
  running_ = false;
  TSQLMemExprNode::EndRun();
}

void TSQLMemExprNodeArithmetic::EvaluateRunning() {
  const bool sum = operator_ == opCumSum;
  if (children_.empty())
    SQLMemError(sum ? SQLMemCode::ExprNodeArithmeticEvaluateRunningInvalidOperandCountCumSum
                    : SQLMemCode::ExprNodeArithmeticEvaluateRunningInvalidOperandCountOther,
                SQLMemInvalidOperandCount, {OperatorName(operator_), 0, 1});
  const TSQLMemVariant& x = Child(0).Evaluate();
  if (!x.IsNull() && !x.IsNumeric())
    SQLMemError(sum ? SQLMemCode::ExprNodeArithmeticEvaluateRunningNotNumericArgumentCumSum
                    : SQLMemCode::ExprNodeArithmeticEvaluateRunningNotNumericArgumentOther,
                SQLMemNotNumericArgument, {OperatorName(operator_)});
  if (!running_) {
    running_ = true;
    if (!x.IsNull()) {
      value_.Assign(x, true);
      WidenToLargeInt(value_);
    } else if (x.IsInteger()) {
      value_.Clear(edtLargeInt);
      value_.SetAsLargeInt(sum ? 0 : 1);
    } else {
      value_.Clear(edtExtended);
      value_.SetAsExtended(sum ? 0.0L : 1.0L);
    }
    return;
  }
  if (x.IsNull()) return;
  if (AreIntegers(value_, x))
    StoreLargeInt(value_, IntegerResult(value_.GetAsLargeInt(), x.GetAsLargeInt(), !sum,
                                        SQLMemCode::ExprNodeArithmeticEvaluateRunningIntegerOverflow,
                                        OperatorName(operator_)));
  else if (sum)
    value_.Add(x);
  else
    value_.Multiply(x);
}

Integer TSQLMemExprNodeArithmetic::GetResultType() const {
  auto childDataType = [this](Integer i) { return FieldTypeToDataType(Child(i).GetResultType()); };
  switch (operator_) {
    case opCeil:
    case opFloor: return sftInteger;
    case opMod: return sftLargeInt;
    case opPower:
      // Two integers give the exact integer power; anything else is a Double.
      return IsIntegerDataType(childDataType(0)) && IsIntegerDataType(childDataType(1)) ? sftLargeInt : sftDouble;
    case opRandom: return children_.size() == 1 ? sftInteger : sftExtended;
    case opRound:
    case opTrunc: return children_.size() > 1 ? sftDouble : sftLargeInt;
    case opHex: return sftChar;
    case opCumSum:
    case opCumProd: {
      if (children_.empty()) return 0;
      const Integer type = Child(0).GetResultType();
      return IsFloatOrCurrencyFieldType(type) ? type : sftLargeInt;
    }
    case opPlus:
    case opMultiply:
    case opNegate: {
      // Integers of every width are carried in 64 bits.
      const Integer type = TSQLMemExprNode::GetResultType();
      return IsIntegerDataType(FieldTypeToDataType(type)) ? sftLargeInt : type;
    }
    default: return TSQLMemExprNode::GetResultType();
  }
}

TSQLMemExprNodeArithmetic::TSQLMemExprNodeArithmetic(const TSQLMemExprNodeArithmetic& other)
    : TSQLMemExprNode(other, false) {}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeArithmetic::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeArithmetic(*this));
}
