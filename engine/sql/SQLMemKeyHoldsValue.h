// Whether an index key of a column holds a comparison's value exactly: the value, written into the key,
// compares with every key as the comparison compares it with the column's values. Only then may an index
// answer the comparison (a lookup or a range of keys); any other value leaves it to the filter, which
// reads every row, so that a statement answers alike with and without an index.
//
// Held exactly: an integer within the range of an integer column, or a whole number of a float type
// there (but not in a 64-bit column, whose keys the comparison rounds to floats); a text no longer than
// a text column of the same width; an integer that a Double or Extended column holds without rounding;
// any other value of the column's own type. Never NULL, a fraction against an integer column, a text
// against a number or a date, or a number out of the column's range.
#pragma once
#include "vcl/rtl/SysTypes.h"

class TSQLMemVariant;

bool KeyHoldsExactly(Byte keyType, Integer keySize, const TSQLMemVariant& value);
