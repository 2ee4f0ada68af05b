#include "engine/foundation/SQLMemColumnConvert.h"

#include <cmath>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemVariant.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumConv.h"
#include "vcl/rtl/StrUtils.h"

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
    default: return v >= -9223372036854775808.0L && v < 9223372036854775808.0L;  // LargeInt
  }
}

bool IsFloatOrCurrency(Integer t) { return t == edtSingle || t == edtDouble || t == edtExtended || t == edtCurrency; }

// The integer a number gives: integers as they are, fractions rounded half to even.
long double IntegralValue(const TSQLMemVariant& value) {
  if (value.DataType() == edtCurrency) return std::nearbyint(static_cast<long double>(value.GetAsCurrency()));
  if (IsFloatOrCurrency(value.DataType())) return std::nearbyint(value.GetAsExtended());
  if (value.DataType() == edtCardinal) return static_cast<long double>(value.GetAsCardinal());
  return static_cast<long double>(value.GetAsLargeInt());
}

// true/false in any case, or a number (non-zero is true); nothing else is a Boolean.
bool TextToBoolean(const TSQLMemVariant& value, bool& result) {
  const AnsiString text = UpperCase(Trim(value.GetAsString()));
  if (text == "TRUE" || text == "FALSE") {
    result = text == "TRUE";
    return true;
  }
  TFormatSettings dot = FormatSettings();
  dot.DecimalSeparator = '.';
  double number = 0;
  if (!TryStrToFloat(text, number, dot)) return false;
  result = number != 0;
  return true;
}

bool ShowsAsDateTime(const TSQLMemVariant& value) {
  switch (value.DataType()) {
    case edtDate: {
      const Integer day = value.GetAsDateValue();
      return day >= kFirstDay && day <= kLastDay;
    }
    case edtTime: {
      const Integer ms = value.GetAsTimeValue();
      return ms >= 0 && ms < kMSecsPerDay;
    }
    case edtTimeStamp: {
      const TSQLMemTimeStamp ts = value.GetAsTimeStampValue();
      return ts.date >= kFirstDay && ts.date <= kLastDay && (ts.time == NullTime || (ts.time >= 0 && ts.time < kMSecsPerDay));
    }
    default: return true;
  }
}

}  // namespace

void ConvertForColumn(TSQLMemVariant& value, Integer dataType) {
  const Integer source = value.DataType();
  if (value.IsNull()) {
    value.Clear(dataType);
    return;
  }
  if (source == dataType) return;
  const bool textSource = IsTextDataType(source);
  if ((dataType == edtMemo || dataType == edtWideMemo) && !textSource) {
    value.ConvertTo(dataType == edtMemo ? edtVarchar : edtWideVarchar);
    value.ConvertTo(dataType);
    return;
  }
  if (IsIntegerDataType(dataType) && (IsIntegerDataType(source) || IsFloatOrCurrency(source))) {
    const long double integral = IntegralValue(value);
    if (!std::isfinite(integral) || !FitsIntegerType(integral, dataType)) Refuse(source, dataType);
    value.Clear(edtLargeInt);
    value.SetAsLargeInt(static_cast<Int64>(integral));
    value.ConvertTo(dataType);
    return;
  }
  if (dataType == edtBoolean && textSource) {
    bool b = false;
    if (!TextToBoolean(value, b)) Refuse(source, dataType);
    value.Clear(edtBoolean);
    value.SetAsBoolean(b);
    return;
  }
  if (dataType == edtCurrency && source == edtBoolean) {
    const bool b = value.GetAsBoolean();
    value.Clear(edtCurrency);
    value.SetAsCurrency(b ? 1 : 0);
    return;
  }
  value.ConvertTo(dataType);
  if (!ShowsAsDateTime(value)) Refuse(source, dataType);
}

void ConvertForColumnNamed(TSQLMemVariant& value, Integer dataType, const AnsiString& columnName) {
  try {
    ConvertForColumn(value, dataType);
  } catch (const ESQLMemException& e) {
    if (e.NativeError() != SQLMemCode::ConvertValueCannotCast.Value() &&
        e.NativeError() != SQLMemCode::ValueConvertCannotCast.Value())
      throw;
    SQLMemError(SQLMemCode::DataChange, "Cannot store the value in field '%s': %s", {columnName, e.Message()});
  }
}
