// The one conversion of a value into a column's type: CAST gives it, and INSERT VALUES, INSERT ...
// SELECT and UPDATE store what it gives, so that a value lands in a column the same way whichever
// statement writes it.
#pragma once
#include "vcl/rtl/SysTypes.h"

class TSQLMemVariant;

// Converts value in place into dataType (a base data type; NULL stays NULL of that type). On top of
// the engine's type conversion:
//  - an integer outside the target integer type's range is refused, never wrapped;
//  - a fraction into an integer type rounds half to even;
//  - numbers, Booleans, dates and times go into MEMO and WIDEMEMO as the text a text cast gives;
//  - text goes into BOOLEAN as true/false (any case) or as a number (non-zero is true), else refused;
//  - a Boolean goes into CURRENCY as 1 or 0, as into DOUBLE;
//  - a date outside 1 January 1 .. 31 December 9999, or a time outside the day, is refused.
// A refused value raises SQLMemCode::ConvertValueCannotCast (or SQLMemCode::ValueConvertCannotCast
// for a pair without a conversion) "Cannot cast from '%s' to '%s'" and is left unchanged.
void ConvertForColumn(TSQLMemVariant& value, Integer dataType);

// ConvertForColumn for a write into the column columnName: a refused value raises SQLMemCode::DataChange
// "Cannot store the value in field '%s': %s", naming the column and the conversion's reason.
void ConvertForColumnNamed(TSQLMemVariant& value, Integer dataType, const AnsiString& columnName);
