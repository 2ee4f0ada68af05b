#include "engine/sql/SQLMemExprNodeArithmetic.h"

#include <cmath>
#include <limits>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/sql/SQLMemIntegerResult.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/Exceptions.h"

namespace {

// A NULL date, time or time stamp: arithmetic over it is NULL whatever the other side is (a NULL
// number or text counts as nothing on the left of "+" instead).
bool IsNullDateTime(const TSQLMemVariant& v) { return v.IsNull() && v.IsDateTime(); }

// The kind of the difference of two values of these data types: INTEGER days between two dates,
// LARGEINT milliseconds between two times, or between dates and time stamps of which one at least is
// a time stamp; 0 when the pair has no difference of its own (a number is subtracted as a number).
Integer DifferenceType(Integer left, Integer right) {
  const auto onDays = [](Integer t) { return t == edtDate || t == edtTimeStamp; };
  if (left == edtDate && right == edtDate) return edtInteger;
  if ((left == edtTime && right == edtTime) || (onDays(left) && onDays(right))) return edtLargeInt;
  return 0;
}

// The milliseconds of a time of day; a date without a time (NullTime, -1) is at midnight.
Int64 TimeOfDay(const TSQLMemTimeStamp& t) { return t.time == NullTime ? 0 : t.time; }

// a - b for two dates, times or time stamps of a DifferenceType, into v.
void StoreDifference(TSQLMemVariant& v, const TSQLMemVariant& a, const TSQLMemVariant& b, Integer type) {
  const TSQLMemTimeStamp x = a.GetAsTimeStampValue();
  const TSQLMemTimeStamp y = b.GetAsTimeStampValue();
  const Int64 days = Int64{x.date} - Int64{y.date};
  if (type == edtInteger) {
    v.Clear(edtInteger);
    v.SetAsInteger(static_cast<Integer>(days));
    return;
  }
  StoreLargeInt(v, days * MSecsPerDay + (TimeOfDay(x) - TimeOfDay(y)));
}

// Unary "-": integers of every width in 64 bits, whose minimum has no negative.
void NegateValue(TSQLMemVariant& v) {
  WidenToLargeInt(v);
  if (v.DataType() == edtLargeInt && !v.IsNull() && v.GetAsLargeInt() == std::numeric_limits<Int64>::min())
    RaiseIntegerResultOverflow(SQLMemCode::ExprNodeArithmeticIntegerOverflow, "-");
  v.Negate();
}

// The 64-bit integer a float becomes by whole (ceil, floor, nearbyint, trunc), checked before it is made.
template <class F>
Int64 WholeOf(long double x, F whole, const char* operatorName) {
  const long double r = whole(x);
  if (std::isnan(r))
    SQLMemError(SQLMemCode::ExprNodeArithmeticInvalidOperation, "Invalid floating point operation in '%s'",
                {operatorName});
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
    RaiseIntegerResultOverflow(SQLMemCode::ExprNodeArithmeticIntegerOverflow, operatorName);
  return static_cast<Int64>(r);
}

// CEIL and FLOOR: an integer stays (in 64 bits), a float becomes the 64-bit integer it rounds to.
template <class F>
void ToWhole(TSQLMemVariant& v, F whole, const char* operatorName) {
  if (v.IsNull() || !v.IsNumeric()) {
    v.SetNull();
    return;
  }
  if (v.IsInteger()) {
    WidenToLargeInt(v);
    return;
  }
  StoreLargeInt(v, WholeOf(v.GetAsExtended(), whole, operatorName));
}

// The operator's name in its errors: the function's for the functions.
const char* ErrorName(Byte op) {
  switch (op) {
    case opAbs: return "ABS";
    case opCeil: return "CEIL";
    case opFloor: return "FLOOR";
    case opMod: return "MOD";
    case opPower: return "POWER";
    case opRound: return "ROUND";
    case opTrunc: return "TRUNC";
    default: return nullptr;
  }
}

}  // namespace

TSQLMemExprNodeArithmetic::TSQLMemExprNodeArithmetic(Byte op, std::unique_ptr<TSQLMemExprNode> first)
    : TSQLMemExprNode(op, true, false) {
  if (first != nullptr) AddChild(std::move(first));
}

void TSQLMemExprNodeArithmetic::TakeChild(Integer index) { value_.Assign(Child(index).Evaluate(), false); }

TSQLMemExprNode* TSQLMemExprNodeArithmetic::SubtractedOperand(std::size_t index) const {
  if (operator_ != opPlus || index == 0) return nullptr;
  const TSQLMemExprNode& child = *children_[index];
  if (child.Operator() != opNegate || child.ChildCount() != 1 ||
      dynamic_cast<const TSQLMemExprNodeArithmetic*>(&child) == nullptr)
    return nullptr;
  return &child.Child(0);
}

TSQLMemVariant& TSQLMemExprNodeArithmetic::Evaluate() {
  try {
    return EvaluateOperator();
  } catch (const EIntError& e) {
    // EIntOverflow and ERangeError: an integer result its type cannot hold; EDivByZero: MOD by zero.
    if (dynamic_cast<const EDivByZero*>(&e) != nullptr)
      SQLMemError(SQLMemCode::VariantDivideDivisionError, SQLMemDivisionError, {e.Message()});
    const char* name = ErrorName(operator_);
    RaiseIntegerResultOverflow(SQLMemCode::ExprNodeArithmeticIntegerOverflow,
                               name != nullptr ? AnsiString(name) : OperatorName(operator_));
  } catch (const EZeroDivide& e) {
    SQLMemError(SQLMemCode::VariantDivideDivisionError, SQLMemDivisionError, {e.Message()});
  } catch (const EOverflow&) {
    const char* name = ErrorName(operator_);
    RaiseFloatResultOverflow(name != nullptr ? AnsiString(name) : OperatorName(operator_));
  } catch (const EInvalidOp&) {
    const char* name = ErrorName(operator_);
    SQLMemError(SQLMemCode::ExprNodeArithmeticInvalidOperation, "Invalid floating point operation in '%s'",
                {name != nullptr ? AnsiString(name) : OperatorName(operator_)});
  }
}

TSQLMemVariant& TSQLMemExprNodeArithmetic::EvaluateOperator() {
  switch (operator_) {
    case opPlus:
    case opMultiply: {
      const bool multiply = operator_ == opMultiply;
      TakeChild(0);
      WidenToLargeInt(value_);
      for (std::size_t i = 1; i < children_.size(); ++i) {
        // A difference is a sum with a negated operand (the parser's form of "-"); it is computed as a
        // difference of the operand itself, so that nothing is negated that need not be.
        TSQLMemExprNode* subtracted = SubtractedOperand(i);
        const TSQLMemVariant& operand = subtracted != nullptr ? subtracted->Evaluate() : children_[i]->Evaluate();
        if (IsNullDateTime(value_) || IsNullDateTime(operand)) {
          if (!value_.IsDateTime()) value_.Clear(operand.DataType());
          value_.SetNull();
        } else if (AreIntegers(value_, operand)) {
          const Int64 a = value_.GetAsLargeInt(), b = operand.GetAsLargeInt();
          Int64 r = 0;
          if (subtracted != nullptr) {
            if (__builtin_sub_overflow(a, b, &r))
              RaiseIntegerResultOverflow(SQLMemCode::ExprNodeArithmeticIntegerOverflow, "-");
          } else {
            r = IntegerResult(a, b, multiply, SQLMemCode::ExprNodeArithmeticIntegerOverflow, OperatorName(operator_));
          }
          StoreLargeInt(value_, r);
        } else if (const Integer difference = subtracted != nullptr && !value_.IsNull() && !operand.IsNull()
                                                  ? DifferenceType(value_.DataType(), operand.DataType())
                                                  : 0) {
          StoreDifference(value_, value_, operand, difference);
        } else if (multiply) {
          value_.Multiply(operand);
          WidenToLargeInt(value_);
        } else {
          if (subtracted != nullptr) {
            negated_.Assign(operand, true);
            NegateValue(negated_);
            value_.Add(negated_);
          } else {
            value_.Add(operand);
          }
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
        case opNegate: NegateValue(value_); break;
        case opDivide: value_.Divide(second()); break;
        case opAbs:
          // Carried in 64 bits as unary "-" is.
          if (!value_.IsNull() && value_.IsInteger() && value_.GetAsLargeInt() < 0) {
            NegateValue(value_);
          } else {
            WidenToLargeInt(value_);
            value_.Abs();
          }
          break;
        case opCeil: ToWhole(value_, [](long double x) { return std::ceil(x); }, "CEIL"); break;
        case opFloor: ToWhole(value_, [](long double x) { return std::floor(x); }, "FLOOR"); break;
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
          if (operator_ == opMod) {
            value_.Modulo(*right);
          } else if (operator_ == opPower) {
            value_.Power(*right);
          } else if (right == nullptr && value_.IsNumeric() && !value_.IsInteger()) {
            // The whole number: its range is checked before the integer is made.
            const long double x = value_.GetAsExtended();
            StoreLargeInt(value_, operator_ == opRound ? WholeOf(x, [](long double y) { return std::nearbyint(y); }, "ROUND")
                                                       : WholeOf(x, [](long double y) { return std::trunc(y); }, "TRUNC"));
          } else if (operator_ == opRound) {
            value_.Round(right);
          } else {
            value_.Truncate(right);
          }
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
  // little beside it. A value beyond the Double range is the engine's overflow, as for "*".
  if (value_.DataType() != edtExtended || value_.IsNull()) return;
  const long double x = value_.GetAsExtended();
  if (std::isnan(x)) return;
  if (std::fabs(x) > static_cast<long double>(std::numeric_limits<double>::max()))
    RaiseFloatResultOverflow(ErrorName(operator_));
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
  auto childDataTypeOf = [](const TSQLMemExprNode& node) { return FieldTypeToDataType(node.GetResultType()); };
  switch (operator_) {
    case opCeil:
    case opFloor:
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
    case opPlus: {
      // Folded operand by operand as Evaluate computes: a difference of two dates or times is a number.
      Integer type = Child(0).GetResultType();
      bool days = false;  // the days between two dates, an INTEGER as it is
      for (std::size_t i = 1; i < children_.size(); ++i) {
        const TSQLMemExprNode* subtracted = SubtractedOperand(i);
        const Integer difference =
            subtracted != nullptr ? DifferenceType(FieldTypeToDataType(type), childDataTypeOf(*subtracted)) : 0;
        days = difference == edtInteger;
        type = difference != 0 ? DataTypeToFieldType(difference) : CommonFieldType(type, Child(i).GetResultType());
        if (type == 0)
          SQLMemError(SQLMemCode::ExprNodeGetResultTypeCannotDetermineExpressionType, SQLMemCannotDetermineExpressionType);
      }
      return IsIntegerDataType(FieldTypeToDataType(type)) && !days ? sftLargeInt : type;
    }
    case opAbs:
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
