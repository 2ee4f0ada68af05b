// The one conversion of a value into a column's type: CAST gives it, and INSERT VALUES, INSERT ...
// SELECT, UPDATE and the cursor's writes store what it gives, so that a value lands in a column the same
// way whichever statement writes it. The one difference: CAST truncates a fraction into an integer type,
// a write rounds it.
#pragma once
#include "vcl/rtl/SysTypes.h"

class TSQLMemVariant;

// How a fraction becomes an integer: CAST truncates it toward zero, a write into a column rounds it
// half to even (3.5 stores 4, 2.5 stores 2).
enum class TFractionToInteger { Truncate, RoundHalfToEven };

// Converts value in place into dataType (a base data type; NULL stays NULL of that type) by the
// engine's type conversion, mended where that would corrupt the value:
//  - an integer outside the target integer type's range is refused, never cut to its low bytes; an
//    integer becomes a day number or milliseconds only when its whole value is one;
//  - a fraction into an integer type as fractions says, range-checked;
//  - numbers, Booleans, dates and times go into MEMO and WIDEMEMO as the text a text cast gives;
//  - a DATE into TIME is midnight (a date has no time of day);
//  - a date outside 1 January 1 .. 31 December 9999, or a time outside the day, is refused, also when
//    the value already has the type.
// Everything else is the conversion's own: text into BOOLEAN is true only for '1' and 'TRUE' (any
// case), a Boolean has no CURRENCY, DATE, TIME or TIMESTAMP, a TIME into TIMESTAMP is the null date
// with the time, a float into TIME is its milliseconds modulo a day.
// A refused value raises SQLMemCode::ConvertValueCannotCast (or SQLMemCode::ValueConvertCannotCast
// for a pair without a conversion) "Cannot cast from '%s' to '%s'" and is left unchanged.
void ConvertForColumn(TSQLMemVariant& value, Integer dataType, TFractionToInteger fractions);

// Whether value is one a column of its own type holds: a date from 1 January 1 to 31 December 9999, a
// time within the day, a timestamp of such a date and time (or the null date with a time, or such a
// date with the null time). Values of other types always are.
bool HoldsShownDateTime(const TSQLMemVariant& value);

// The conversion of every write into the column columnName (INSERT VALUES, UPDATE, INSERT ... SELECT,
// the cursor's writes): ConvertForColumn rounding fractions half to even. A refused value raises
// SQLMemCode::DataChange "Cannot store the value in field '%s': %s", naming the column and the
// conversion's reason.
void ConvertForColumnNamed(TSQLMemVariant& value, Integer dataType, const AnsiString& columnName);
