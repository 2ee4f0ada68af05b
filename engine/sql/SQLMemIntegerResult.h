// Integer results of the SQL operators and aggregates: `+`, `-`, `*`, SUM and the running sums carry
// integers of every width in 64 bits and never wrap. A result that 64 bits cannot hold is the engine's
// overflow error, "Integer overflow in '<operator>'", with the code of the place that computed it.
#pragma once
#include "engine/foundation/SQLMemErrorCode.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemVariant.h"

[[noreturn]] inline void RaiseIntegerResultOverflow(TSQLMemErrorCode code, const AnsiString& operatorName) {
  SQLMemError(code, "Integer overflow in '%s'", {operatorName});
}

// A float result past its type's range (DOUBLE's for the operators and aggregates) is the engine's
// overflow too, with the one code of float overflow.
[[noreturn]] inline void RaiseFloatResultOverflow(const AnsiString& operatorName) {
  SQLMemError(SQLMemCode::ExprNodeArithmeticFloatOverflow, "Floating point overflow in '%s'", {operatorName});
}

// a + b, or a * b when multiply.
inline Int64 IntegerResult(Int64 a, Int64 b, bool multiply, TSQLMemErrorCode code, const AnsiString& operatorName) {
  Int64 r = 0;
  if (multiply ? __builtin_mul_overflow(a, b, &r) : __builtin_add_overflow(a, b, &r))
    RaiseIntegerResultOverflow(code, operatorName);
  return r;
}

// Whether both values are non-null integers (of any width): their sum or product is an IntegerResult.
inline bool AreIntegers(const TSQLMemVariant& a, const TSQLMemVariant& b) {
  return !a.IsNull() && !b.IsNull() && a.IsInteger() && b.IsInteger();
}

// A non-null integer of any width becomes the LargeInt of the same number; other values stay.
inline void WidenToLargeInt(TSQLMemVariant& v) {
  if (v.IsNull() || !v.IsInteger() || v.DataType() == edtLargeInt) return;
  const Int64 x = v.GetAsLargeInt();
  v.Clear(edtLargeInt);
  v.SetAsLargeInt(x);
}

// The value becomes the LargeInt r (it may hold another type, or be null, before).
inline void StoreLargeInt(TSQLMemVariant& v, Int64 r) {
  if (v.DataType() != edtLargeInt) v.Clear(edtLargeInt);
  v.SetAsLargeInt(r);
}
