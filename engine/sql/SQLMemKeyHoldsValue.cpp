#include "engine/sql/SQLMemKeyHoldsValue.h"

#include <cmath>
#include <limits>

#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemVariant.h"

namespace {

// Whether an integer value lies within what a column of the integer type holds.
bool IntegerFits(Byte dataType, Int64 value) {
  const auto within = [value](auto low, auto high) {
    return value >= static_cast<Int64>(low) && value <= static_cast<Int64>(high);
  };
  switch (dataType) {
    case edtShortInt: return within(std::numeric_limits<signed char>::min(), std::numeric_limits<signed char>::max());
    case edtSmallInt: return within(std::numeric_limits<short>::min(), std::numeric_limits<short>::max());
    case edtInteger: return within(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    case edtLargeInt: return true;
    case edtByte: return within(0, std::numeric_limits<unsigned char>::max());
    case edtWord: return within(0, std::numeric_limits<unsigned short>::max());
    case edtCardinal: return within(0, std::numeric_limits<unsigned int>::max());
    default: return false;
  }
}

// The largest magnitude up to which a double holds every integer.
constexpr Int64 kDoubleExactIntegers = Int64{1} << std::numeric_limits<double>::digits;

// A whole number of a float type that an integer column holds. The comparison meets in the float type,
// so the column's keys must all be exact as floats too, which a 64-bit column's are not.
bool WholeFloatFits(Byte keyType, const TSQLMemVariant& value) {
  if (keyType == edtLargeInt || (value.DataType() != edtSingle && value.DataType() != edtDouble)) return false;
  const double number = value.DataType() == edtSingle ? value.GetAsSingle() : value.GetAsDouble();
  if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 4294967296.0) return false;
  return IntegerFits(keyType, static_cast<Int64>(number));
}

bool IsNarrowText(Byte type) { return type == edtChar || type == edtVarchar; }
bool IsWideText(Byte type) { return type == edtWideChar || type == edtWideVarchar; }

}  // namespace

bool KeyHoldsExactly(Byte keyType, Integer keySize, const TSQLMemVariant& value) {
  if (value.IsNull()) return false;
  const Byte type = value.DataType();
  if (IsIntegerDataType(keyType))
    return IsIntegerDataType(type) ? IntegerFits(keyType, value.GetAsLargeInt()) : WholeFloatFits(keyType, value);
  if (IsNarrowText(keyType) || IsWideText(keyType)) {
    const bool sameWidth = IsNarrowText(keyType) ? IsNarrowText(type) : IsWideText(type);
    return sameWidth && value.GetTextLength() <= keySize;
  }
  if ((keyType == edtDouble || keyType == edtExtended) && IsIntegerDataType(type)) {
    const Int64 number = value.GetAsLargeInt();
    return number >= -kDoubleExactIntegers && number <= kDoubleExactIntegers;
  }
  // Memos and byte strings have no keys to hold a value in.
  return type == keyType && !IsBLOBDataType(keyType) && keyType != edtBytes && keyType != edtVarBytes;
}
