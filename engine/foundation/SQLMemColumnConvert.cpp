/*
 * Converts a value in place into a column's type, checking ranges that the variant's ConvertTo
 * alone does not. NULL only takes the new type, and a value already of the type is only checked as
 * a shown date or time. Non-text values going into MEMO pass through the matching varchar type,
 * and numbers going into integer types pass through a range-checked LargeInt. Everything else goes
 * through ConvertTo and is checked afterwards. ConvertForColumnNamed turns the two cannot-cast
 * errors into one that names the column.
 */
#include "engine/foundation/SQLMemColumnConvert.h"

#include <cmath>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemVariant.h"
#include "vcl/rtl/AnsiStrings.h"

namespace {

// 1 January 1 and 31 December 9999 as day numbers: the dates a date-time can show.
constexpr Integer kFirstDay = 1;
constexpr Integer kLastDay = 3652059;
constexpr Integer kMSecsPerDay = 86400000;

[[noreturn]] void Refuse(Integer source, Integer target) {
  SQLMemError(SQLMemCode::ConvertValueCannotCast, SQLMemCannotCast,
              {EngineDataTypeName(source), EngineDataTypeName(target)});
}

bool FitsIntegerType(long double v, Integer target) {
  switch (target) {
    case edtShortInt: return v >= -128 && v <= 127;
    case edtSmallInt: return v >= -32768 && v <= 32767;
    case edtInteger: return v >= -2147483648.0L && v <= 2147483647.0L;
    case edtByte: return v >= 0 && v <= 255;
    case edtWord: return v >= 0 && v <= 65535;
    case edtCardinal: return v >= 0 && v <= 4294967295.0L;
    // The upper bound is strict at 2^63 because 2^63 itself does not fit in Int64, while -2^63
    // does.
    default: return v >= -9223372036854775808.0L && v < 9223372036854775808.0L;  // LargeInt
  }
}

bool IsFloatOrCurrency(Integer t) { return t == edtSingle || t == edtDouble || t == edtExtended || t == edtCurrency; }

// The integer a number gives: integers as they are, fractions truncated toward zero or rounded half to
// even.
long double IntegralValue(const TSQLMemVariant& value, TFractionToInteger fractions) {
  // Truncate drops the fraction, so -3.7 gives -3. The other mode uses nearbyint, which under the
  // default rounding mode rounds half to even: 2.5 gives 2 and 3.5 gives 4.
  const auto whole = [fractions](long double x) {
    return fractions == TFractionToInteger::Truncate ? std::trunc(x) : std::nearbyint(x);
  };
  if (value.DataType() == edtCurrency) return whole(static_cast<long double>(value.GetAsCurrency()));
  if (IsFloatOrCurrency(value.DataType())) return whole(value.GetAsExtended());
  // Integer sources need no rounding. A Cardinal is read through its own getter, and every other
  // integer type is read as LargeInt.
  if (value.DataType() == edtCardinal) return static_cast<long double>(value.GetAsCardinal());
  return static_cast<long double>(value.GetAsLargeInt());
}

bool IsDayNumber(Int64 day) { return day >= kFirstDay && day <= kLastDay; }
bool IsTimeOfDay(Int64 ms) { return ms >= 0 && ms < kMSecsPerDay; }

// An integer as a day number (DATE, TIMESTAMP) or milliseconds (TIME): its whole 64-bit value must be
// one, before the conversion keeps only its low 32 bits.
bool IsDayOrTimeNumber(const TSQLMemVariant& value, Integer target) {
  // The check is made on the 64-bit value. Otherwise 2^32 + 1 as a DATE would keep only its low 32
  // bits and land on day 1.
  const Int64 v = value.DataType() == edtCardinal ? value.GetAsCardinal() : value.GetAsLargeInt();
  return target == edtTime ? IsTimeOfDay(v) : IsDayNumber(v);
}

}  // namespace

bool HoldsShownDateTime(const TSQLMemVariant& value) {
  if (value.IsNull()) return true;
  switch (value.DataType()) {
    case edtDate: return IsDayNumber(value.GetAsDateValue());
    case edtTime: return IsTimeOfDay(value.GetAsTimeValue());
    case edtTimeStamp: {
      // A time alone has the null date; a date alone the null time.
      const TSQLMemTimeStamp ts = value.GetAsTimeStampValue();
      if (ts.date == NullDate) return IsTimeOfDay(ts.time);
      return IsDayNumber(ts.date) && (ts.time == NullTime || IsTimeOfDay(ts.time));
    }
    default: return true;
  }
}

void ConvertForColumn(TSQLMemVariant& value, Integer dataType, TFractionToInteger fractions) {
  const Integer source = value.DataType();
  if (value.IsNull()) {
    value.Clear(dataType);
    return;
  }
  // The same type needs no conversion, but a stored date or time outside the shown range is still
  // refused.
  if (source == dataType) {
    if (!HoldsShownDateTime(value)) Refuse(source, dataType);
    return;
  }
  if ((dataType == edtMemo || dataType == edtWideMemo) && !IsTextDataType(source)) {
    // Going through the varchar type gives the text that a text cast produces, before the value
    // becomes a memo.
    value.ConvertTo(dataType == edtMemo ? edtVarchar : edtWideVarchar);
    value.ConvertTo(dataType);
    return;
  }
  if (IsIntegerDataType(dataType) && (IsIntegerDataType(source) || IsFloatOrCurrency(source))) {
    const long double integral = IntegralValue(value, fractions);
    // NaN and infinities are refused before the range check. Example: 128.4 rounds to 128 and is
    // refused for a ShortInt, while 127.4 rounds to 127 and is kept.
    if (!std::isfinite(integral) || !FitsIntegerType(integral, dataType)) Refuse(source, dataType);
    // The value is stored as LargeInt first, so the final ConvertTo only narrows a value already
    // known to fit.
    value.Clear(edtLargeInt);
    value.SetAsLargeInt(static_cast<Int64>(integral));
    value.ConvertTo(dataType);
    return;
  }
  // Unlike the integer path, this one does not return: an integer that passes still goes through
  // ConvertTo below.
  if (IsIntegerDataType(source) && (dataType == edtDate || dataType == edtTime || dataType == edtTimeStamp) &&
      !IsDayOrTimeNumber(value, dataType))
    Refuse(source, dataType);
  if (source == edtDate && dataType == edtTime) {
    // A date has no time of day: midnight, not its day number read as milliseconds.
    value.Clear(edtTime);
    value.SetAsTimeValue(0);
    return;
  }
  value.ConvertTo(dataType);
  // The result of ConvertTo is checked again, so any source that ends up as an out-of-range date
  // or time is refused.
  if (!HoldsShownDateTime(value)) Refuse(source, dataType);
}

void ConvertForColumnNamed(TSQLMemVariant& value, Integer dataType, const AnsiString& columnName) {
  try {
    ConvertForColumn(value, dataType, TFractionToInteger::RoundHalfToEven);
  } catch (const ESQLMemException& e) {
    // Only the two cannot-cast codes get the column name; any other engine error propagates
    // unchanged.
    if (e.NativeError() != SQLMemCode::ConvertValueCannotCast.Value() &&
        e.NativeError() != SQLMemCode::ValueConvertCannotCast.Value())
      throw;
    SQLMemError(SQLMemCode::DataChange, "Cannot store the value in field '%s': %s", {columnName, e.Message()});
  }
}
