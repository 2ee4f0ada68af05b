// The operators of TSQLMemVariant, one case table per operator: operand types and values in, the
// result's type and value (or the error) out. Every failing case also checks that the value is left as
// it was, and every case that the right operand is only read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/foundation/SQLMemVariant.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/OsSeam.h"

namespace {

// Checks TSQLMemVariant's arithmetic, bitwise, rounding and HEX operators against tables of
// expected results. Each operand is written as a V (a type, a null flag, and a number, timestamp
// or text payload). Fill loads a V into a real variant through the setter of that type, and Holds
// reads it back through the matching getter. Check runs one operator in a try block, maps each
// caught exception class to an Err tag, and compares the tag, native code and message with an
// Outcome. RunBinary, RunUnary and RunDigits push whole tables through Check, and the standalone
// tests cover properties that no single row shows.
constexpr Integer kInt32Min = std::numeric_limits<Integer>::min();
constexpr Integer kInt32Max = std::numeric_limits<Integer>::max();
constexpr Int64 kInt64Min = std::numeric_limits<Int64>::min();
constexpr Int64 kInt64Max = std::numeric_limits<Int64>::max();

// Adds nothing to EnglishEngineBlocksTest; all setup the tests rely on comes from that base.
class SQLMemVariantOpsTest : public EnglishEngineBlocksTest {};

// ---- values as the tables write them ----

struct V {
  // Engine data type code. edtNone combined with null=true is the typeless null that Null() builds
  // by default.
  Integer type = edtNone;
  // Defaults to null, but every helper below sets it explicitly.
  bool null = true;
  long double number = 0;  // integers (exact in 64 bits of mantissa), floats, Currency, Date, Time, Boolean
  // Read only for edtTimeStamp, where it holds the day part (.date) and the millisecond part
  // (.time).
  TSQLMemTimeStamp ts{};
  std::string text;        // 8-bit text; ASCII for the wide types
};

// A null of the given type. Null() with no argument is typeless; as a right operand it still nulls
// the value but keeps the left's type, e.g. S32(4) + Null() is Null(edtInteger).
V Null(Integer type = edtNone) { return V{type, true, 0, {}, {}}; }
V Num(Integer type, long double n) { return V{type, false, n, {}, {}}; }
// The integer shorthands take Int64 so that every table value, including kInt64Min and 4294967295,
// reaches the long double unnarrowed. Fill later narrows with a static_cast to the type's width.
V S8(Int64 n) { return Num(edtShortInt, n); }
V S16(Int64 n) { return Num(edtSmallInt, n); }
V S32(Int64 n) { return Num(edtInteger, n); }
V S64(Int64 n) { return Num(edtLargeInt, n); }
V U8(Int64 n) { return Num(edtByte, n); }
V U16(Int64 n) { return Num(edtWord, n); }
V U32(Int64 n) { return Num(edtCardinal, n); }
// The float shorthands keep the long double as written. Fill narrows it to float or double, so
// F32(3e38) becomes the float nearest 3e38.
V F32(long double x) { return Num(edtSingle, x); }
V F64(long double x) { return Num(edtDouble, x); }
V F80(long double x) { return Num(edtExtended, x); }
// Currency is written as a decimal number. Fill and Holds both pass it through double, so the
// stored and compared values use the same rounding.
V Cur(long double x) { return Num(edtCurrency, x); }
// Date and Time carry the engine's raw integers, a day number and milliseconds. For example,
// Tm(3600000) is one hour and Tm(86399000) is one second before midnight.
V Dt(Int64 day) { return Num(edtDate, day); }
V Tm(Int64 ms) { return Num(edtTime, ms); }
// Boolean is kept as 1 or 0 here; Fill hands SetAsBoolean the test n() != 0.
V B(bool b) { return Num(edtBoolean, b ? 1 : 0); }
// TimeStamp leaves number at 0 and keeps both of its parts in ts.
V Ts(Integer day, Integer ms) { return V{edtTimeStamp, false, 0, {day, ms}, {}}; }
// Text kinds differ only in type: Str is Varchar, Chr is Char, and WStr is WideVarchar, which Fill
// widens.
V Str(std::string s) { return V{edtVarchar, false, 0, {}, std::move(s)}; }
V Chr(std::string s) { return V{edtChar, false, 0, {}, std::move(s)}; }
V WStr(std::string s) { return V{edtWideVarchar, false, 0, {}, std::move(s)}; }

// Converts each char to one char16_t by integer conversion, so ASCII text keeps its characters
// unchanged.
WideString Widen(const std::string& ascii) { return WideString(ascii.begin(), ascii.end()); }

// Inverse of Widen: it keeps only the low byte of each UTF-16 unit, which reproduces the ASCII
// text the tables write.
std::string Narrow(const WideString& w) {
  std::string s;
  for (char16_t c : w) s += static_cast<char>(c);
  return s;
}

// Loads v into x in two steps. Clear sets the type, then the setter for that type writes the
// payload. A type with no setter here fails the test instead of silently leaving x empty.
void Fill(TSQLMemVariant& x, const V& v) {
  x.Clear(v.type);
  // A null V needs no setter, and on this path the closing type check is skipped.
  if (v.null) return;
  // Only the whole-number types read the number as an integer: a float's (1e308) has none.
  const auto n = [&v] { return static_cast<Int64>(v.number); };
  switch (v.type) {
    // Each narrowing cast wraps an out-of-range number to the type's width. The tables only write
    // values that fit, e.g. U32(4294967295) stays Cardinal 4294967295.
    case edtShortInt: x.SetAsShortInt(static_cast<ShortInt>(n())); break;
    case edtSmallInt: x.SetAsSmallInt(static_cast<SmallInt>(n())); break;
    case edtInteger: x.SetAsInteger(static_cast<Integer>(n())); break;
    case edtLargeInt: x.SetAsLargeInt(n()); break;
    case edtByte: x.SetAsByte(static_cast<Byte>(n())); break;
    case edtWord: x.SetAsWord(static_cast<Word>(n())); break;
    case edtCardinal: x.SetAsCardinal(static_cast<Cardinal>(n())); break;
    case edtSingle: x.SetAsSingle(static_cast<float>(v.number)); break;
    case edtDouble: x.SetAsDouble(static_cast<double>(v.number)); break;
    case edtExtended: x.SetAsExtended(v.number); break;
    case edtCurrency: x.SetAsCurrency(static_cast<double>(v.number)); break;
    // Date and Time setters take an Integer, so Dt(700000) and Tm(86399000) pass through the cast
    // unchanged.
    case edtDate: x.SetAsDateValue(static_cast<Integer>(n())); break;
    case edtTime: x.SetAsTimeValue(static_cast<Integer>(n())); break;
    case edtTimeStamp: x.SetAsTimeStampValue(v.ts); break;
    case edtBoolean: x.SetAsBoolean(n() != 0); break;
    case edtChar:
    case edtVarchar: x.SetAsString(v.text); break;
    case edtWideChar:
    case edtWideVarchar: x.SetAsWideString(Widen(v.text)); break;
    // FAIL() returns from this void function, so after a fatal failure here x holds only what
    // Clear set.
    default: FAIL() << "no test setter for type " << v.type;
  }
  // Confirms the setter kept the type that Clear set, e.g. SetAsString on an edtChar variant must
  // leave it edtChar.
  ASSERT_EQ(x.DataType(), v.type);
}

// Builds the readable text used in SCOPED_TRACE labels and failure messages: the type name,
// followed by 'null', the (date, time) pair, the quoted text or the number.
std::string Describe(const V& v) {
  std::ostringstream s;
  s << EngineDataTypeName(v.type);
  if (v.null) return s.str() + " null";
  s << ' ';
  if (v.type == edtTimeStamp) {
    s << '(' << v.ts.date << ", " << v.ts.time << ')';
  } else if (IsTextDataType(v.type)) {
    s << '\'' << v.text << '\'';
  } else {
    // Uses 21 significant digits so payloads such as 2.567 or 1e4931 print in full instead of at
    // the default six digits.
    s.precision(21);
    s << v.number;
  }
  return s.str();
}

// Dumps the type, null mark and raw data bytes in decimal. The Subtract test compares these
// strings, so two results agree only if their type, null mark and every byte match.
std::string RawBytes(const TSQLMemVariant& x) {
  std::ostringstream s;
  s << EngineDataTypeName(x.DataType()) << (x.IsNull() ? " null" : "") << " [";
  const auto* p = static_cast<const Byte*>(x.Data());
  // Testing p in the loop condition means a variant with no data block prints an empty byte list
  // instead of being dereferenced.
  for (Integer i = 0; p != nullptr && i < x.DataSize(); ++i) s << (i ? " " : "") << static_cast<int>(p[i]);
  return s.str() + "]";
}

// Whether x holds exactly the value v: same type, null mark and value.
::testing::AssertionResult Holds(const TSQLMemVariant& x, const V& v) {
  // On any mismatch, the failure shows the variant's actual bytes next to the expected V.
  const auto fail = [&] { return ::testing::AssertionFailure() << RawBytes(x) << ", expected " << Describe(v); };
  // Type and null mark are compared first, so the right number in the wrong type (S32(3) where
  // S64(3) is expected) fails here.
  if (x.DataType() != v.type || x.IsNull() != v.null) return fail();
  if (v.null) return ::testing::AssertionSuccess();
  bool same = false;
  switch (v.type) {
    case edtShortInt:
    case edtSmallInt:
    case edtInteger:
    case edtLargeInt:
    case edtByte:
    case edtWord:
    // Every integer type is compared through GetAsLargeInt, so Cardinal 4294967295 is compared as
    // a 64-bit number without losing its sign.
    case edtCardinal: same = x.GetAsLargeInt() == static_cast<Int64>(v.number); break;
    // Single and Double are compared at the variant's own precision, so F64(2.57) is matched
    // against the double nearest 2.57.
    case edtSingle: same = x.GetAsSingle() == static_cast<float>(v.number); break;
    case edtDouble: same = x.GetAsDouble() == static_cast<double>(v.number); break;
    case edtCurrency: same = x.GetAsCurrency() == static_cast<double>(v.number); break;
    // Extended is compared as the full long double, so F80(2.57L) must equal the engine's result
    // in every bit.
    case edtExtended: same = x.GetAsExtended() == v.number; break;
    case edtDate: same = x.GetAsDateValue() == static_cast<Integer>(v.number); break;
    case edtTime: same = x.GetAsTimeValue() == static_cast<Integer>(v.number); break;
    case edtTimeStamp: {
      const TSQLMemTimeStamp ts = x.GetAsTimeStampValue();
      same = ts.date == v.ts.date && ts.time == v.ts.time;
      break;
    }
    // Boolean is compared by truth only, so a true stored as -1 (checked after the BitXor table)
    // still matches B(true).
    case edtBoolean: same = x.GetAsBoolean() == (v.number != 0); break;
    case edtChar:
    case edtVarchar: same = x.GetAsString() == v.text; break;
    case edtWideChar:
    // Wide text is compared after Narrow, against the ASCII that the tables write.
    case edtWideVarchar: same = Narrow(x.GetAsWideString()) == v.text; break;
    // A type without a case here leaves same false, so Holds fails for it.
    default: break;
  }
  return same ? ::testing::AssertionSuccess() : fail();
}

// ---- outcomes ----

enum class Err { None, Engine, Range, IntOverflow, DivByZero, ZeroDivide, Overflow, InvalidOp };

// Gives each Err a name, so Check compares outcomes as strings and a mismatch prints which
// exception actually arrived.
const char* ErrName(Err e) {
  switch (e) {
    case Err::None: return "no error";
    case Err::Engine: return "ESQLMemException";
    case Err::Range: return "ERangeError";
    case Err::IntOverflow: return "EIntOverflow";
    case Err::DivByZero: return "EDivByZero";
    case Err::ZeroDivide: return "EZeroDivide";
    case Err::Overflow: return "EOverflow";
    case Err::InvalidOp: return "EInvalidOp";
  }
  // Not reached for any listed enumerator; it keeps a return on every path.
  return "?";
}

// The expected result of one case: either a value (err None) or an error. For an error, value is
// ignored, because a failing case is checked against its unchanged input instead.
struct Outcome {
  V value;
  Err err = Err::None;
  Integer code = 0;     // native code of an ESQLMemException
  std::string message;  // its whole message, when the case gives one
};

// Success: the variant must end up holding exactly v.
Outcome Is(V v) { return Outcome{std::move(v), Err::None, 0, {}}; }
// Engine error: an empty message means only the native code is compared.
Outcome Raises(TSQLMemErrorCode code, std::string message = {}) {
  return Outcome{{}, Err::Engine, code.Value(), std::move(message)};
}
// An error from the library's exception classes; no code or message is recorded or compared for
// these.
Outcome Fails(Err e) { return Outcome{{}, e, 0, {}}; }

// Runs op on a value filled from `value` and checks the outcome. A failing operator must leave the
// value as it was.
template <class Op>
void Check(const std::string& label, const V& value, Op op, const Outcome& expected) {
  // Every expectation below, including those inside Fill and Holds, reports this label.
  SCOPED_TRACE(label);
  TSQLMemVariant x;
  // Fill runs outside the try block, so an exception from a setter is not caught here and cannot
  // be mistaken for the operator's error.
  Fill(x, value);
  Err got = Err::None;
  Integer code = 0;
  std::string message;
  try {
    // Only the listed exception types are caught. Any other type escapes the test body, and gtest
    // reports it as a failure.
    op(x);
  } catch (const ESQLMemException& e) {
    got = Err::Engine;
    code = e.NativeError();
    message = e.Message();
  } catch (const ERangeError&) {
    got = Err::Range;
  } catch (const EIntOverflow&) {
    got = Err::IntOverflow;
  } catch (const EDivByZero&) {
    got = Err::DivByZero;
  } catch (const EZeroDivide&) {
    got = Err::ZeroDivide;
  } catch (const EOverflow&) {
    got = Err::Overflow;
  } catch (const EInvalidOp&) {
    got = Err::InvalidOp;
  }
  // The caught message is printed on a mismatch, so an unexpected engine error shows its text.
  EXPECT_EQ(ErrName(got), std::string(ErrName(expected.err))) << message;
  // Code and message are compared only when both sides are engine errors. In any other mismatch,
  // the name check above has already failed.
  if (got == Err::Engine && expected.err == Err::Engine) {
    EXPECT_EQ(code, expected.code) << message;
    // Rows that give no message only pin the code, e.g. Cur(1) + Dt(1) raising
    // ValueConvertCannotCast.
    if (!expected.message.empty()) {
      EXPECT_EQ(message, expected.message);
    }
  }
  // A success checks the new value. A failure checks that x still holds exactly the input it was
  // filled with.
  if (expected.err == Err::None) {
    EXPECT_TRUE(Holds(x, expected.value));
  } else {
    EXPECT_TRUE(Holds(x, value)) << "a failing operator changed the value";
  }
}

// One table row: left is filled into the variant the operator runs on, and right is passed as its
// argument.
struct BinaryCase {
  V left;
  V right;
  Outcome expected;
};

using BinaryOp = void (TSQLMemVariant::*)(const TSQLMemVariant&);

// Each row gets a fresh right operand. After the operator runs, right must still hold c.right, so
// an operator that converts or writes into its argument fails here.
void RunBinary(const char* op, BinaryOp method, const std::vector<BinaryCase>& cases) {
  for (const BinaryCase& c : cases) {
    TSQLMemVariant right;
    Fill(right, c.right);
    // The label is the left and right descriptions joined by the operator symbol.
    Check(Describe(c.left) + " " + op + " " + Describe(c.right), c.left, [&](TSQLMemVariant& x) { (x.*method)(right); },
          c.expected);
    EXPECT_TRUE(Holds(right, c.right)) << "the right operand changed";
  }
}

struct UnaryCase {
  V value;
  Outcome expected;
};

// Unary tables go through the same Check, labelled with the operator followed by the value.
void RunUnary(const char* op, void (TSQLMemVariant::*method)(), const std::vector<UnaryCase>& cases) {
  for (const UnaryCase& c : cases) {
    Check(std::string(op) + " " + Describe(c.value), c.value, [&](TSQLMemVariant& x) { (x.*method)(); }, c.expected);
  }
}

// ---- Add ----

TEST_F(SQLMemVariantOpsTest, AddCases) {
  // In the text rows, S32(1) + Str("2") concatenates to '12' and converts back to the value's
  // Integer type, giving 12. With Str("x") the conversion fails, so that row raises and the value
  // stays S32(1). The Currency rows are not symmetric: Integer 2 + Currency 1.5 is Currency 3.5,
  // but Currency 1.5 + Integer 2 is Integer 3. TimeStamp + Double 0.5 adds half a day, 43200000
  // ms.
  RunBinary(
      "+", &TSQLMemVariant::Add,
      {
          // integers: the result type of the pair; 8/16-bit results checked, wider ones wrap
          {S32(2), S32(3), Is(S32(5))},
          {S32(2), F64(0.5), Is(F64(2.5))},
          {S8(100), S8(100), Fails(Err::Range)},
          {S8(-100), S8(-28), Is(S8(-128))},
          {U8(200), U8(55), Is(U8(255))},
          {U8(200), U8(56), Fails(Err::Range)},
          {U16(65535), U16(1), Fails(Err::Range)},
          {S16(32767), S16(1), Fails(Err::Range)},
          {S32(kInt32Max), S32(1), Is(S32(kInt32Min))},
          {S32(kInt32Min), S32(-1), Is(S32(kInt32Max))},
          {U32(4294967295), U32(1), Is(U32(0))},
          {S64(kInt64Max), S64(1), Is(S64(kInt64Min))},
          {S8(-1), U16(5), Is(S32(4))},  // signed with unsigned: the next wider signed type
          {S32(-1), U32(5), Is(S64(4))},
          {U8(5), S8(-1), Is(S16(4))},
          {U8(250), U16(10), Is(U16(260))},  // Byte with Word gives Word
          {S32(2), Cur(1.5), Is(Cur(3.5))},  // a number with Currency gives Currency ...
          {Cur(1.5), S32(2), Is(S32(3))},    // ... Currency with a number the number
          {Cur(1.5), Cur(2.25), Is(Cur(3.75))},
          {F80(1), F32(0.5), Is(F80(1.5))},
          {F64(1e308), F64(1e308), Fails(Err::Overflow)},
          {F32(3e38), F32(3e38), Fails(Err::Overflow)},
          {B(true), B(false), Is(B(true))},
          {B(false), B(false), Is(B(false))},
          {B(true), S32(2), Is(S32(3))},
          // nulls: a null right side makes the value null, a null value takes the right side
          {Null(edtInteger), S32(4), Is(S32(4))},
          {Null(edtNone), F64(2.5), Is(F64(2.5))},
          {S32(4), Null(edtInteger), Is(Null(edtInteger))},
          {S32(4), Null(edtNone), Is(Null(edtInteger))},
          // text concatenates, in the value's own type
          {Str("ab"), Null(edtVarchar), Is(Str("ab"))},
          {Str("ab"), S32(3), Is(Str("ab3"))},
          {Null(edtNone), Str("x"), Is(Str("x"))},
          {S32(1), Str("2"), Is(S32(12))},
          {S32(1), Str("x"),
           Raises(SQLMemCode::ConvertValueCannotCast, "Cannot cast from 'STRING' to 'INTEGER' - Native error: 30051")},
          {WStr("ab"), S32(1), Is(WStr("ab1"))},
          {Str("ab"), WStr("c"), Is(Str("abc"))},
          // dates and times
          {Dt(700000), S32(3), Is(Dt(700003))},
          {Dt(700000), F64(1.75), Is(Dt(700001))},
          {Dt(700000), Tm(3600000), Is(Ts(700000, 3600000))},  // Date with Time gives TimeStamp
          {Tm(3600000), Dt(700000), Is(Ts(700000, 3600000))},
          {Ts(10, 1000), Dt(5), Is(Dt(15))},                 // TimeStamp with Date gives Date
          {Tm(82800000), Tm(7200000), Is(Tm(90000000))},     // 23:00 + 02:00 is 25:00, not 01:00
          {Tm(2147483647), Tm(1), Is(Tm(-2147483647 - 1))},  // wraps only modulo 2^32
          {Ts(10, 86399000), Ts(0, 2000), Is(Ts(11, 1000))},
          {Ts(10, 1000), S32(3), Is(Ts(13, 1000))},
          {Ts(10, 1000), F64(0.5), Is(Ts(10, 43201000))},
          {Ts(10, NullTime), Ts(5, NullTime), Is(Ts(15, NullTime))},
          // pairs without a common type or without a sum
          {Dt(1), B(true),
           Raises(SQLMemCode::ValueConvertCannotCast, "Cannot cast from 'DATE' to 'Unknown' - Native error: 30052")},
          {Cur(1), Dt(1), Raises(SQLMemCode::ValueConvertCannotCast)},
      });
}

// Every pair of the numeric, date and Boolean types adds in the type OperationResultType gives it.
TEST_F(SQLMemVariantOpsTest, AddAndMultiplyMeetInTheResultTypeOfEveryPair) {
  // Fifteen non-text types; every ordered pair is tried with both Add and Multiply.
  const std::vector<Integer> types = {edtShortInt, edtSmallInt, edtInteger, edtLargeInt, edtByte,
                                      edtWord,     edtCardinal, edtSingle,  edtDouble,   edtExtended,
                                      edtDate,     edtTime,     edtTimeStamp, edtBoolean, edtCurrency};
  for (const Integer l : types) {
    for (const Integer r : types) {
      SCOPED_TRACE(std::string(EngineDataTypeName(l)) + " with " + EngineDataTypeName(r));
      // OperationResultType returns 0 for a pair with no common type. Exactly those pairs must
      // throw ValueConvertCannotCast and leave the left type unchanged.
      const Integer t = OperationResultType(l, r);
      for (const bool multiply : {false, true}) {
        // Both sides are constructed with a type and then given a value through SetAsInteger, so
        // the test needs SetAsInteger to store 1 and 2 into whatever type the variant already has.
        TSQLMemVariant value(l), right(r);
        value.SetAsInteger(1);
        right.SetAsInteger(2);
        try {
          multiply ? value.Multiply(right) : value.Add(right);
          EXPECT_NE(t, 0);
          EXPECT_EQ(value.DataType(), t);
          if (IsNumericDataType(t)) {
            // Worked example: Integer 1 + Boolean 2 is 1 + 1 = 2, and Integer 1 * Boolean 2 is 1.
            const Int64 two = r == edtBoolean ? 1 : 2;  // a Boolean 2 is true, 1 as a number
            // The left side is always 1, so the sum is 1 + two and the product is two.
            EXPECT_EQ(value.GetAsLargeInt(), multiply ? two : 1 + two);
          }
          // A Boolean result must be true for every pair, since neither operand is zero.
          if (t == edtBoolean) {
            EXPECT_TRUE(value.GetAsBoolean());
          }
        } catch (const ESQLMemException& e) {
          // Reaching the catch means the pair must be one that OperationResultType gives no type
          // for, and the failed operator must leave the left type as it was.
          EXPECT_EQ(t, 0) << e.Message();
          EXPECT_EQ(e.NativeError(), SQLMemCode::ValueConvertCannotCast);
          EXPECT_EQ(value.DataType(), l);
        }
      }
    }
  }
}

// ---- Subtract ----

TEST_F(SQLMemVariantOpsTest, SubtractCases) {
  // TimeStamp differences borrow a day when the millisecond part goes negative. Ts(10, 1000) -
  // Ts(9, 2000) is 1 day and -1000 ms, which becomes 0 days and 86399000 ms. Ts(5, 0) - Ts(5, 1)
  // is 0 days and -1 ms, which becomes -1 day and 86399999 ms. Time minus Time also wraps into the
  // day: 1000 - 2000 gives 86399000.
  RunBinary("-", &TSQLMemVariant::Subtract,
            {
                {S32(5), S32(7), Is(S32(-2))},
                {U8(10), U8(5), Is(U8(5))},  // 10 + (-5 as a Byte, 251) would leave the Byte's range
                {U8(5), U8(10), Fails(Err::Range)},
                {S8(-1), S8(-128), Is(S8(127))},
                {U32(5), U32(10), Is(U32(4294967291))},
                {S32(kInt32Min), S32(1), Is(S32(kInt32Max))},
                {S64(kInt64Min), S64(1), Is(S64(kInt64Max))},
                {S32(1), U32(1), Is(S64(0))},  // 1 + (-1 as a Cardinal) would be 4294967296
                {F64(2.5), S32(1), Is(F64(1.5))},
                {Cur(1), Cur(0.25), Is(Cur(0.75))},
                {B(false), B(false), Is(B(true))},  // false OR NOT false, as the sum with the negation gives
                // date +/- number, and differences
                {Dt(700010), Dt(700003), Is(Dt(7))},
                {Dt(700010), S32(3), Is(Dt(700007))},
                {Tm(1000), Tm(2000), Is(Tm(86399000))},
                {Ts(700010, 3600000), S32(1), Is(Ts(700009, 3600000))},
                {Ts(700010, 3600000), F64(0.5), Is(Ts(700009, 46800000))},
                {Ts(10, 1000), Ts(9, 2000), Is(Ts(0, 86399000))},
                {Ts(738000, 3600000), Ts(737990, 7200000), Is(Ts(9, 82800000))},
                {Ts(5, 0), Ts(5, 1), Is(Ts(-1, 86399999))},
                {Dt(700000), Tm(1000), Is(Ts(699999, 86399000))},  // midnight minus a second
                // nulls and text: as Add of the negated right side
                {Null(edtInteger), S32(4), Is(S32(-4))},
                {S32(4), Null(edtInteger), Is(Null(edtInteger))},
                {Str("ab"), S32(3), Is(Str("ab-3"))},
                {S32(1), Str("x"),
                 Raises(SQLMemCode::VariantNegateCannotInvertNotNumeric,
                        "Cannot invert value with not numeric type 'STRING' - Native error: 30123")},
                {Dt(1), B(true), Raises(SQLMemCode::ValueConvertCannotCast)},
            });
}

// Where the engine's other spelling of a difference (the sum with the negated right side) is defined,
// Subtract gives the same bytes: checked on every pair of one type over its edge values. (Not for Time:
// a sum of times is a duration, a difference a time of day.)
TEST_F(SQLMemVariantOpsTest, SubtractAgreesWithAddingTheNegationOfOneType) {
  // Each family holds values of one type, so both operands share it and no conversion enters
  // either side of the comparison.
  const std::vector<std::vector<V>> families = {
      {S8(0), S8(1), S8(-1), S8(127), S8(-128), S8(-50)},
      {S16(0), S16(7), S16(-32768), S16(32767), S16(-300)},
      {S32(0), S32(1), S32(-1), S32(kInt32Max), S32(kInt32Min), S32(123456789)},
      {S64(0), S64(-1), S64(kInt64Max), S64(kInt64Min), S64(5000000000)},
      {U32(0), U32(1), U32(2147483648), U32(4294967295), U32(77)},
      {F64(0), F64(-0.0), F64(1.5), F64(-2.25), F64(1e300), F64(-1e300)},
      {F32(0), F32(3.5f), F32(-1e38f), F32(1e38f)},
      {F80(1), F80(-7.25)},
      {Cur(0), Cur(12.5), Cur(-3.25)},
      {Dt(0), Dt(1), Dt(-5), Dt(700000), Dt(NullDate)},
      {Ts(10, 1000), Ts(0, 0), Ts(-3, 86399999), Ts(7, NullTime), Ts(700000, 43200000)},
      {B(true), B(false)},
  };
  for (const auto& family : families) {
    for (const V& a : family) {
      for (const V& b : family) {
        SCOPED_TRACE(Describe(a) + " - " + Describe(b));
        TSQLMemVariant left, right, viaSum, negated;
        Fill(left, a);
        Fill(right, b);
        Fill(viaSum, a);
        // Assign with true gives negated its own copy, so Negate changes the copy and right
        // reaches Subtract unchanged.
        negated.Assign(right, true);
        // Any exception from negating or adding skips the pair. For example, Negate of S8(-128)
        // raises ERangeError, so every pair with that right side tests nothing.
        try {
          negated.Negate();
          viaSum.Add(negated);
        } catch (const Exception&) {
          continue;  // not defined that way
        }
        // Subtract runs only for pairs whose sum form succeeded; if it throws here, the test
        // fails.
        left.Subtract(right);
        // Comparing bytes also catches results with equal values but a different type or null
        // mark.
        EXPECT_EQ(RawBytes(left), RawBytes(viaSum));
      }
    }
  }
}

// ---- Multiply ----

TEST_F(SQLMemVariantOpsTest, MultiplyCases) {
  // Integer and wider products keep only their low bits: 65536 * 65536 is 2^32, whose low 32 bits
  // are 0, and kInt32Max * 2 is 0xFFFFFFFE, which reads as -2. ShortInt and Word raise instead: 16
  // * 8 = 128 exceeds ShortInt, while -16 * 8 = -128 fits.
  RunBinary("*", &TSQLMemVariant::Multiply,
            {
                {S32(6), S32(7), Is(S32(42))},
                {S32(65536), S32(65536), Is(S32(0))},
                {S32(kInt32Max), S32(2), Is(S32(-2))},
                {U32(4294967295), U32(4294967295), Is(U32(1))},
                {S64(kInt64Max), S64(2), Is(S64(-2))},
                {S64(kInt64Min), S64(-1), Is(S64(kInt64Min))},
                {S8(16), S8(8), Fails(Err::Range)},
                {S8(-16), S8(8), Is(S8(-128))},
                {U16(256), U16(256), Fails(Err::Range)},
                {F64(1.5), S32(2), Is(F64(3))},
                {F64(1e200), F64(1e200), Fails(Err::Overflow)},
                {Cur(2.5), Cur(4), Is(Cur(10))},
                {B(true), B(false), Is(B(true))},
                {Dt(3), S32(2), Is(Dt(6))},
                {Tm(50000000), S32(2), Is(Tm(100000000))},  // the raw milliseconds, not taken into the day
                {Ts(2, 43200000), Ts(3, 2), Is(Ts(7, 0))},
                {Null(edtInteger), S32(4), Is(Null(edtInteger))},
                {S32(4), Null(edtDouble), Is(Null(edtInteger))},
                {Str("2"), S32(3),
                 Raises(SQLMemCode::VariantOpsNotNumericCodeMultiply,
                        "Not numeric argument in numeric operator '*' - Native error: 30126")},
                {Dt(1), B(true), Raises(SQLMemCode::ValueConvertCannotCast)},
            });
}

// ---- Divide ----

TEST_F(SQLMemVariantOpsTest, DivideCases) {
  // Integer division truncates, so -7 / 2 is -3. Every division fault, integer or float, surfaces
  // as VariantDivideDivisionError, with the underlying error's text after 'Division error: '.
  // kInt32Min / -1 and ShortInt -128 / -1 both overflow their type, but -127 / -1 = 127 still
  // fits.
  RunBinary(
      "/", &TSQLMemVariant::Divide,
      {
          {S32(7), S32(2), Is(S32(3))},
          {S32(-7), S32(2), Is(S32(-3))},
          {U8(200), U8(7), Is(U8(28))},
          {S32(7), F64(2), Is(F64(3.5))},
          {F64(1), F64(4), Is(F64(0.25))},
          {S32(10), Cur(4), Is(Cur(2.5))},
          {Cur(10), S32(4), Is(S32(2))},  // Currency with a number meets as the number
          {Dt(10), S32(3), Is(Dt(3))},
          {Tm(90000000), Tm(2), Is(Tm(45000000))},
          {B(true), B(false), Is(B(true))},
          {S32(1), S32(0),
           Raises(SQLMemCode::VariantDivideDivisionError, "Division error: Division by zero - Native error: 30128")},
          {F64(1), F64(0),
           Raises(SQLMemCode::VariantDivideDivisionError,
                  "Division error: Floating point division by zero - Native error: 30128")},
          {F64(0), F64(0),
           Raises(SQLMemCode::VariantDivideDivisionError,
                  "Division error: Invalid floating point operation - Native error: 30128")},
          {F64(1e300), F64(1e-300),
           Raises(SQLMemCode::VariantDivideDivisionError,
                  "Division error: Floating point overflow - Native error: 30128")},
          {S32(kInt32Min), S32(-1),
           Raises(SQLMemCode::VariantDivideDivisionError, "Division error: Integer overflow - Native error: 30128")},
          {S64(kInt64Min), S64(-1), Raises(SQLMemCode::VariantDivideDivisionError)},
          {S8(-128), S8(-1),
           Raises(SQLMemCode::VariantDivideDivisionError, "Division error: Range check error - Native error: 30128")},
          {S16(-32768), S16(-1), Raises(SQLMemCode::VariantDivideDivisionError)},
          {S8(-127), S8(-1), Is(S8(127))},
          {Dt(10), S32(0), Raises(SQLMemCode::VariantDivideDivisionError)},
          {Ts(10, 1000), Ts(0, 1000), Raises(SQLMemCode::VariantDivideDivisionError)},
          {Null(edtInteger), S32(0), Is(Null(edtInteger))},
          {S32(1), Null(edtInteger), Is(Null(edtInteger))},
          // the engine's own errors keep their codes
          {Str("a"), S32(2),
           Raises(SQLMemCode::VariantOpsNotNumericCodeDivide,
                  "Not numeric argument in numeric operator '/' - Native error: 30127")},
          {Dt(10), Str("x"), Raises(SQLMemCode::ConvertValueCannotCast)},
      });
}

// ---- unary operators ----

TEST_F(SQLMemVariantOpsTest, NegateCases) {
  // Unsigned types negate modulo their width: Byte 5 gives 256 - 5 = 251 and Byte 128 stays 128.
  // Byte 129, Word 32769 and Cardinal 2147483649 raise ERangeError. Time negates within the day,
  // so 1000 gives 86400000 - 1000. TimeStamp (10, 1000) becomes -11 days plus 86399000 ms.
  RunUnary("-", &TSQLMemVariant::Negate,
           {
               {S8(5), Is(S8(-5))},
               {S32(7), Is(S32(-7))},
               {S8(-128), Fails(Err::Range)},
               {S16(-32768), Fails(Err::Range)},
               {S32(kInt32Min), Fails(Err::IntOverflow)},
               {S64(kInt64Min), Fails(Err::IntOverflow)},
               {U8(5), Is(U8(251))},
               {U8(128), Is(U8(128))},
               {U8(129), Fails(Err::Range)},
               {U16(1), Is(U16(65535))},
               {U16(32769), Fails(Err::Range)},
               {U32(2147483648), Is(U32(2147483648))},
               {U32(2147483649), Fails(Err::Range)},
               {U32(0), Is(U32(0))},
               {F64(2.5), Is(F64(-2.5))},
               {Cur(1.25), Is(Cur(-1.25))},
               {Dt(700000), Is(Dt(-700000))},
               {Dt(NullDate), Is(Dt(NullDate))},
               {Tm(1000), Is(Tm(86399000))},
               {Tm(0), Is(Tm(0))},  // not 86400000, which is no time of day
               {Ts(10, 1000), Is(Ts(-11, 86399000))},
               {Ts(10, 0), Is(Ts(-10, 0))},
               {Ts(10, NullTime), Is(Ts(-10, NullTime))},
               {B(true), Is(B(false))},
               {B(false), Is(B(true))},
               {Null(edtInteger), Is(Null(edtInteger))},
               {Str("1"), Raises(SQLMemCode::VariantNegateCannotInvertNotNumeric,
                                 "Cannot invert value with not numeric type 'STRING' - Native error: 30123")},
           });
}

// ABS works only on integer, float and Currency values. Boolean, Date and text raise
// VariantAbsRaiseNotNumeric, while a null of any type, even Varchar, stays null. The most negative
// ShortInt, Integer and LargeInt have no absolute value in their own type, so they raise.
TEST_F(SQLMemVariantOpsTest, AbsCases) {
  RunUnary("ABS", &TSQLMemVariant::Abs,
           {
               {S8(-5), Is(S8(5))},
               {S64(-9), Is(S64(9))},
               {S32(9), Is(S32(9))},
               {S8(-128), Fails(Err::Range)},
               {S32(kInt32Min), Fails(Err::IntOverflow)},
               {S64(kInt64Min), Fails(Err::IntOverflow)},
               {U8(200), Is(U8(200))},
               {F64(-2.5), Is(F64(2.5))},
               {Cur(-3), Is(Cur(3))},
               {Null(edtVarchar), Is(Null(edtVarchar))},
               {Str("1"), Raises(SQLMemCode::VariantAbsRaiseNotNumeric,
                                 "Not numeric argument in numeric operator 'ABS' - Native error: 11651")},
               {B(true), Raises(SQLMemCode::VariantAbsRaiseNotNumeric)},
               {Dt(5), Raises(SQLMemCode::VariantAbsRaiseNotNumeric)},
           });
}

// The result keeps the value's type and is -1, 0 or 1 in it: F64(-0.5) becomes F64(-1) and Byte
// 200 becomes Byte 1. Boolean is rejected, although Add accepts it.
TEST_F(SQLMemVariantOpsTest, SignCases) {
  RunUnary("SIGN", &TSQLMemVariant::Sign,
           {
               {S32(-7), Is(S32(-1))},
               {S32(0), Is(S32(0))},
               {S64(5), Is(S64(1))},
               {S8(-128), Is(S8(-1))},
               {U8(200), Is(U8(1))},
               {U32(0), Is(U32(0))},
               {F64(-0.5), Is(F64(-1))},
               {F32(0), Is(F32(0))},
               {Cur(2), Is(Cur(1))},
               {Null(edtInteger), Is(Null(edtInteger))},
               {B(true), Raises(SQLMemCode::VariantSignRaiseNotNumeric,
                                "Not numeric argument in numeric operator 'SIGN' - Native error: 11652")},
           });
}

// Every numeric row expects an Integer (S32) result, so anything beyond Integer's range raises
// EIntOverflow. For example, 2147483647.5 floors to kInt32Max but ceils to 2^31. Integer inputs
// take the same path, so LargeInt 5000000000 and Cardinal 3000000000 overflow instead of wrapping.
TEST_F(SQLMemVariantOpsTest, CeilingAndFloorCases) {
  // Each row pairs one input with the outcomes of both operators.
  struct Case {
    V value;
    Outcome ceiling;
    Outcome floor;
  };
  const std::vector<Case> cases = {
      {F64(2.1), Is(S32(3)), Is(S32(2))},
      {F64(-2.1), Is(S32(-2)), Is(S32(-3))},
      {F64(5), Is(S32(5)), Is(S32(5))},
      {Cur(1.5), Is(S32(2)), Is(S32(1))},
      {F80(2147483647.5L), Fails(Err::IntOverflow), Is(S32(kInt32Max))},
      {F64(-3e9), Fails(Err::IntOverflow), Fails(Err::IntOverflow)},
      // integers keep their number (as an Integer) or overflow, never a cut-off one
      {S64(-7), Is(S32(-7)), Is(S32(-7))},
      {U8(200), Is(S32(200)), Is(S32(200))},
      {S64(5000000000), Fails(Err::IntOverflow), Fails(Err::IntOverflow)},
      {U32(3000000000), Fails(Err::IntOverflow), Fails(Err::IntOverflow)},
      // null and non-numeric values become null
      {Str("2.5"), Is(Null(edtVarchar)), Is(Null(edtVarchar))},
      {B(true), Is(Null(edtBoolean)), Is(Null(edtBoolean))},
      {Dt(3), Is(Null(edtDate)), Is(Null(edtDate))},
      {Null(edtDouble), Is(Null(edtDouble)), Is(Null(edtDouble))},
  };
  // Ceiling and Floor each get a fresh variant from Check, so Floor never sees Ceiling's result.
  for (const Case& c : cases) {
    Check("CEILING " + Describe(c.value), c.value, [](TSQLMemVariant& x) { x.Ceiling(); }, c.ceiling);
    Check("FLOOR " + Describe(c.value), c.value, [](TSQLMemVariant& x) { x.Floor(); }, c.floor);
  }
}

// ---- MOD and POWER ----

TEST_F(SQLMemVariantOpsTest, ModuloCases) {
  // Every numeric row gives a LargeInt whose remainder takes the dividend's sign: -7 MOD 3 is -1
  // and 7 MOD -3 is 1. Both 7.9 MOD 2 and Currency 7.5 MOD 2 give 1. Text and Boolean operands,
  // and a typeless null divisor, give a null of the left type. A typed null divisor with a
  // non-null dividend raises VariantCheckNotNullValueIsNull.
  RunBinary("MOD", &TSQLMemVariant::Modulo,
            {
                {S32(7), S32(3), Is(S64(1))},
                {S32(-7), S32(3), Is(S64(-1))},
                {S32(7), S32(-3), Is(S64(1))},
                {F64(7.9), S32(2), Is(S64(1))},
                {Cur(7.5), S32(2), Is(S64(1))},
                {U32(4294967295), U8(10), Is(S64(5))},
                {S64(kInt64Min), S64(-1), Is(S64(0))},
                {S64(kInt64Min), S64(kInt64Max), Is(S64(-1))},
                {S32(1), S32(0), Fails(Err::DivByZero)},
                {Str("7"), S32(3), Is(Null(edtVarchar))},
                {S32(7), Str("3"), Is(Null(edtInteger))},
                {S32(7), B(true), Is(Null(edtInteger))},
                {S32(7), Null(edtNone), Is(Null(edtInteger))},
                {Null(edtInteger), S32(3), Is(Null(edtInteger))},
                {Null(edtInteger), Null(edtInteger), Is(Null(edtInteger))},
                {S32(7), Null(edtInteger),
                 Raises(SQLMemCode::VariantCheckNotNullValueIsNull, "Value is Null - Native error: 30016")},
            });
}

// Integer powers are exact in LargeInt. 3^39 = 4052555153018976267 fits, while 3^40 and 2^63 raise
// EIntOverflow, and (-2)^63 is exactly kInt64Min. With a negative exponent, 2^-1 gives 0 and
// (-1)^-3 gives -1, but 0 to a negative power raises EZeroDivide. Every row with a Double or
// Currency base gives an Extended.
TEST_F(SQLMemVariantOpsTest, PowerCases) {
  RunBinary("POWER", &TSQLMemVariant::Power,
            {
                {S32(2), S32(10), Is(S64(1024))},
                {S32(3), S32(16), Is(S64(43046721))},  // exact, where a 32-bit float gives 43046720
                {U32(16777217), S32(1), Is(S64(16777217))},
                {S32(3), S32(39), Is(S64(4052555153018976267))},
                {S32(3), S32(40), Fails(Err::IntOverflow)},
                {S32(-2), S32(63), Is(S64(kInt64Min))},
                {S32(2), S32(63), Fails(Err::IntOverflow)},
                {S32(2), S32(-1), Is(S64(0))},
                {S32(-1), S32(-3), Is(S64(-1))},
                {S32(1), S64(kInt64Max), Is(S64(1))},
                {S32(0), S32(0), Is(S64(1))},
                {S32(0), S32(-1), Fails(Err::ZeroDivide)},
                {F64(4), F64(0.5), Is(F80(2))},
                {F64(2), S32(-2), Is(F80(0.25))},
                {Cur(1.5), S32(2), Is(F80(2.25))},
                {F64(-8), F64(1.0 / 3), Fails(Err::InvalidOp)},
                {F64(0), F64(-1), Fails(Err::ZeroDivide)},
                {F80(10), S32(5000), Fails(Err::Overflow)},
                {Str("2"), S32(2), Is(Null(edtVarchar))},
                {S32(2), Null(edtInteger), Raises(SQLMemCode::VariantCheckNotNullValueIsNull)},
                {Null(edtInteger), S32(2), Is(Null(edtInteger))},
            });
}

// ---- ROUND and TRUNCATE ----

struct DigitsCase {
  V value;
  std::vector<V> digits;  // empty: no digits argument
  Outcome expected;
};

// The vector acts as an optional argument: an empty one passes nullptr, otherwise its first
// element is filled into a local variant and that variant's address is passed. digits outlives the
// Check call, so the pointer stays valid while the operator runs.
void RunDigits(const char* op, void (TSQLMemVariant::*method)(const TSQLMemVariant*), const std::vector<DigitsCase>& cases) {
  for (const DigitsCase& c : cases) {
    TSQLMemVariant digits;
    // Only the first element is read; no row gives more than one.
    if (!c.digits.empty()) Fill(digits, c.digits.front());
    const std::string label =
        std::string(op) + "(" + Describe(c.value) + (c.digits.empty() ? "" : ", " + Describe(c.digits.front())) + ")";
    Check(label, c.value, [&](TSQLMemVariant& x) { (x.*method)(c.digits.empty() ? nullptr : &digits); }, c.expected);
  }
}

TEST_F(SQLMemVariantOpsTest, RoundCases) {
  RunDigits("ROUND", &TSQLMemVariant::Round,
            {
                {F64(2.5), {}, Is(S64(2))},  // halves to even without digits
                {F64(3.5), {}, Is(S64(4))},
                {F64(-2.5), {}, Is(S64(-2))},
                {F64(-2.6), {}, Is(S64(-3))},
                {Str("2.5"), {}, Is(S64(2))},
                {F64(2.567), {S32(2)}, Is(F80(2.57L))},
                {F64(-2.567), {S32(2)}, Is(F80(-2.57L))},  // symmetric: not -2.56
                {F64(2.5), {S32(0)}, Is(F80(3))},
                {F64(-2.5), {S32(0)}, Is(F80(-3))},
                {S32(7), {S32(1)}, Is(F80(7))},
                {F64(1250), {S32(-2)}, Is(F80(1300))},
                {F64(-1250), {S32(-2)}, Is(F80(-1300))},
                {F64(1249), {S32(-2)}, Is(F80(1200))},
                {F80(1e4931L), {S32(9)}, Is(F80(1e4931L))},  // no digits left to round
                {F64(1), {S32(10)}, Fails(Err::IntOverflow)},
                {F64(1), {S64(5000000000)}, Fails(Err::Range)},
                {F64(1e300), {}, Fails(Err::InvalidOp)},
                {Null(edtDouble),
                 {},
                 Raises(SQLMemCode::VariantCheckNotNullValueIsNull, "Value is Null - Native error: 30016")},
                {F64(1), {Null(edtInteger)}, Raises(SQLMemCode::VariantCheckNotNullValueIsNull)},
            });
}

// Cuts toward zero in both forms. Without digits it gives a LargeInt (-2.7 becomes -2). With
// digits it gives an Extended (-2.567 at 2 digits is -2.56, and -1299 at -2 is -1200). 1e19 does
// not fit a LargeInt and raises EInvalidOp.
TEST_F(SQLMemVariantOpsTest, TruncateCases) {
  RunDigits("TRUNC", &TSQLMemVariant::Truncate,
            {
                {F64(2.567), {}, Is(S64(2))},
                {F64(-2.7), {}, Is(S64(-2))},
                {F64(2.567), {S32(2)}, Is(F80(2.56L))},
                {F64(-2.567), {S32(2)}, Is(F80(-2.56L))},
                {F64(1299), {S32(-2)}, Is(F80(1200))},
                {F64(-1299), {S32(-2)}, Is(F80(-1200))},
                {F64(1e19), {}, Fails(Err::InvalidOp)},
                {Null(edtDouble), {S32(1)}, Raises(SQLMemCode::VariantCheckNotNullValueIsNull)},
            });
}

// ---- bitwise operators ----

TEST_F(SQLMemVariantOpsTest, BitAndOrXorCases) {
  // Operands must be integer or Boolean; a Double raises VariantBitAndBitOperation. Byte 0xF0 &
  // Word 0xFF meets as Word 0xF0, and Boolean true & Integer 6 gives Integer 0.
  RunBinary("&", &TSQLMemVariant::BitAnd,
            {
                {S32(12), S32(10), Is(S32(8))},
                {S8(-1), S8(15), Is(S8(15))},
                {U8(0xF0), U16(0xFF), Is(U16(0xF0))},
                {S64(-1), S64(kInt64Min), Is(S64(kInt64Min))},
                {B(true), B(false), Is(B(false))},
                {B(true), S32(6), Is(S32(0))},
                {S32(5), Null(edtInteger), Is(Null(edtInteger))},
                {Null(edtInteger), S32(1), Is(Null(edtInteger))},
                {F64(1), S32(1),
                 Raises(SQLMemCode::VariantBitAndBitOperation,
                        "Not numeric argument in numeric operator '&' - Native error: 11645")},
                {Dt(1), B(true), Raises(SQLMemCode::ValueConvertCannotCast)},
            });
  // A Cardinal keeps its high bit, so 0x80000000 | 1 stays unsigned. A text operand raises even
  // when it spells a number.
  RunBinary("|", &TSQLMemVariant::BitOr,
            {
                {S32(12), S32(3), Is(S32(15))},
                {U32(0x80000000), U32(1), Is(U32(0x80000001))},
                {B(false), B(true), Is(B(true))},
                {B(false), B(false), Is(B(false))},
                {Str("1"), S32(1), Raises(SQLMemCode::VariantBitOrBitOperation)},
            });
  // Two trues XOR to false, and a Double operand raises VariantBitXorBitOperation.
  RunBinary("^", &TSQLMemVariant::BitXor,
            {
                {S32(12), S32(10), Is(S32(6))},
                {B(true), B(true), Is(B(false))},
                {B(true), B(false), Is(B(true))},
                {F64(1), S32(1), Raises(SQLMemCode::VariantBitXorBitOperation)},
            });
  // A true result of the logical operators is stored as -1.
  TSQLMemVariant x, y;
  // Reads the stored bytes instead of GetAsBoolean, because Holds compares only truth. Copying
  // into a SmallInt means two bytes are read.
  x.SetAsBoolean(false);
  y.SetAsBoolean(true);
  x.BitXor(y);
  SmallInt raw = 0;
  // The copy must succeed before raw is compared.
  ASSERT_TRUE(x.CopyDataTo(&raw, sizeof raw));
  EXPECT_EQ(raw, -1);
}

TEST_F(SQLMemVariantOpsTest, BitNotCases) {
  // Flips every bit within the value's own width: Byte 5 becomes 255 - 5 = 250, ShortInt 5 becomes
  // -6, and Word 0 becomes 65535. Boolean true flips to false, and a Double raises.
  RunUnary("~", &TSQLMemVariant::BitNot,
           {
               {S32(0), Is(S32(-1))},
               {S8(5), Is(S8(-6))},
               {U8(5), Is(U8(250))},
               {U16(0), Is(U16(65535))},
               {U32(0), Is(U32(4294967295))},
               {S64(0), Is(S64(-1))},
               {B(true), Is(B(false))},
               {Null(edtInteger), Is(Null(edtInteger))},
               {F64(1), Raises(SQLMemCode::VariantBitNotRaiseNotNumeric,
                               "Not numeric argument in numeric operator '~' - Native error: 11647")},
           });
}

// A negative count acts through its low bits: -1 modulo 32 is 31, so 1 << -1 is kInt32Min.
// kInt32Min modulo 32 is 0, so 3 << kInt32Min leaves 3. ShortInt and Byte results outside their
// range raise ERangeError instead of wrapping, e.g. 64 << 1 is 128. Boolean operands raise as
// well.
TEST_F(SQLMemVariantOpsTest, ShiftCases) {
  RunBinary("<<", &TSQLMemVariant::ShiftLeft,
            {
                {S32(1), S32(4), Is(S32(16))},
                {S32(1), S32(31), Is(S32(kInt32Min))},
                {S32(1), S32(32), Is(S32(1))},  // counts are taken modulo 32 ...
                {S32(1), S32(33), Is(S32(2))},
                {S32(1), S32(-1), Is(S32(kInt32Min))},
                {S32(3), S32(kInt32Min), Is(S32(3))},
                {S64(1), S64(63), Is(S64(kInt64Min))},
                {S64(1), S64(64), Is(S64(1))},  // ... and modulo 64 for LargeInt
                {S64(3), S64(-1), Is(S64(kInt64Min))},
                {S64(1), S64(kInt64Min), Is(S64(1))},
                {U32(0x80000000), U32(1), Is(U32(0))},
                {U16(1), U16(15), Is(U16(32768))},
                {S8(-1), S8(1), Is(S8(-2))},
                {S8(64), S8(1), Fails(Err::Range)},
                {U8(128), U8(1), Fails(Err::Range)},
                {U8(1), S32(8), Is(S32(256))},  // Byte with Integer meets as Integer
                {S32(1), Null(edtInteger), Is(Null(edtInteger))},
                {B(true), B(true),
                 Raises(SQLMemCode::VariantShiftLeftBitOperation,
                        "Not numeric argument in numeric operator '<<' - Native error: 11648")},
                {F64(1), S32(1), Raises(SQLMemCode::VariantShiftLeftBitOperation)},
            });
  // Right shifts fill with zeros: -1 >> 28 on 32 bits is 0xFFFFFFFF >> 28 = 15, and -1 >> 60 on 64
  // bits is also 15. ShortInt -2 is shifted as 0xFFFFFFFE, so -2 >> 1 is 0x7FFFFFFF.
  RunBinary(">>", &TSQLMemVariant::ShiftRight,
            {
                {S32(256), S32(4), Is(S32(16))},
                {S32(-1), S32(28), Is(S32(15))},  // logical
                {S32(-1), S32(32), Is(S32(-1))},
                {S64(-1), S64(60), Is(S64(15))},
                {S64(-1), S64(64), Is(S64(-1))},
                {U32(0x80000000), U32(31), Is(U32(1))},
                {S8(-2), S8(0), Is(S8(-2))},
                {S8(-2), S8(1), Fails(Err::Range)},  // the 32-bit pattern shifted no longer fits a ShortInt
                {Null(edtInteger), S32(1), Is(Null(edtInteger))},
                {F64(1), S32(1), Raises(SQLMemCode::VariantShiftRightBitOperation)},
            });
}

// ---- HEX ----

TEST_F(SQLMemVariantOpsTest, ToHexStringCases) {
  // style selects the prefix and the letter case of the digits.
  struct Case {
    V value;
    Integer style;
    Outcome expected;
  };
  // Style 1 gives a '$' prefix with upper-case digits, style 2 a '0x' prefix with lower case, and
  // 0 or any other value (7 here) plain upper case. Integers print two digits per byte of their
  // width in two's complement, so ShortInt -1 is FF and LargeInt -2 has sixteen digits. Text
  // prints its stored bytes. The result is always a Char, and Double, Boolean and null inputs give
  // a Char null.
  const std::vector<Case> cases = {
      {S32(255), 1, Is(Chr("$000000FF"))},
      {S32(255), 2, Is(Chr("0x000000ff"))},
      {S32(255), 0, Is(Chr("000000FF"))},
      {S32(255), 7, Is(Chr("000000FF"))},
      {S8(-1), 0, Is(Chr("FF"))},
      {U8(171), 2, Is(Chr("0xab"))},
      {U16(10), 0, Is(Chr("000A"))},
      {S16(-2), 0, Is(Chr("FFFE"))},
      {U32(4294967295), 1, Is(Chr("$FFFFFFFF"))},
      {S64(-2), 0, Is(Chr("FFFFFFFFFFFFFFFE"))},
      {S64(4096), 0, Is(Chr("0000000000001000"))},
      {Str("AB"), 0, Is(Chr("4142"))},
      {Str("AB"), 2, Is(Chr("0x4142"))},
      {Str("\xF5"), 1, Is(Chr("$F5"))},  // the 8-bit bytes of the text
      {WStr("A"), 0, Is(Chr("4100"))},   // UTF-16 little-endian
      {F64(1), 1, Is(Null(edtChar))},
      {B(true), 0, Is(Null(edtChar))},
      {Null(edtInteger), 1, Is(Null(edtChar))},
  };
  // The lambda captures the row by reference to read its style.
  for (const Case& c : cases) {
    Check("HEX(" + Describe(c.value) + ", " + std::to_string(c.style) + ")", c.value,
          [&](TSQLMemVariant& x) { x.ToHexString(c.style); }, c.expected);
  }
}

// ---- RANDOM ----

TEST_F(SQLMemVariantOpsTest, RandomDrawsFloatsOrIntegersInRange) {
  // Seeding makes every run draw the same sequence, so the coverage check below is repeatable.
  os::RandSeed(20240601);
  // ten is the usual bound. nullRange is a typed null bound, zero is a bound of 0, and text is a
  // non-numeric bound.
  TSQLMemVariant ten, nullRange(edtInteger), zero, text;
  ten.SetAsInteger(10);
  zero.SetAsInteger(0);
  text.SetAsString("x");
  std::set<Integer> seen;
  for (int i = 0; i < 300; ++i) {
    TSQLMemVariant v;
    // An Integer bound of 10 must yield an Integer in [0, 10).
    v.Random(&ten);
    ASSERT_EQ(v.DataType(), edtInteger);
    const Integer n = v.GetAsInteger();
    ASSERT_TRUE(n >= 0 && n < 10) << n;
    seen.insert(n);

    TSQLMemVariant f;
    // Odd draws pass no bound and even draws pass a typed null. Both must yield an Extended in [0,
    // 1).
    f.Random(i % 2 ? nullptr : &nullRange);
    ASSERT_EQ(f.DataType(), edtExtended);
    const long double x = f.GetAsExtended();
    ASSERT_TRUE(x >= 0 && x < 1) << static_cast<double>(x);
  }
  // All ten values 0 to 9 must appear across the 300 bounded draws with this seed.
  EXPECT_EQ(seen.size(), 10u);

  TSQLMemVariant z;
  // A bound of 0 must give 0, not raise.
  z.Random(&zero);
  EXPECT_EQ(z.GetAsInteger(), 0);
  TSQLMemVariant kept;
  kept.SetAsDouble(1.5);
  // A text bound raises, and the value keeps its earlier Double 1.5.
  EXPECT_THROW(kept.Random(&text), ESQLMemException);
  EXPECT_EQ(kept.GetAsDouble(), 1.5);

  // The same seed draws the same numbers.
  auto draws = [&] {
    // Reseeding inside the lambda makes both calls start from the same state.
    os::RandSeed(77);
    std::vector<Integer> r;
    for (int i = 0; i < 5; ++i) {
      TSQLMemVariant v;
      v.Random(&ten);
      r.push_back(v.GetAsInteger());
    }
    return r;
  };
  // Both calls must draw the same five Integers in the same order.
  EXPECT_EQ(draws(), draws());
}

// ---- values shared with other owners ----

// The expression evaluator runs operators on borrowed values (Assign without copy); the owner's block
// is never written, whatever the operator.
TEST_F(SQLMemVariantOpsTest, OperatorsNeverWriteIntoABorrowedBlock) {
  // owner holds the block that each borrowed value points at; three is the right operand for the
  // binary operators.
  TSQLMemVariant owner, three;
  owner.SetAsInteger(5);
  three.SetAsInteger(3);
  // Ten operators, the binary ones taking three as their right side.
  const std::vector<std::function<void(TSQLMemVariant&)>> ops = {
      [&](TSQLMemVariant& v) { v.Add(three); },      [&](TSQLMemVariant& v) { v.Subtract(three); },
      [&](TSQLMemVariant& v) { v.Multiply(three); }, [&](TSQLMemVariant& v) { v.Divide(three); },
      [](TSQLMemVariant& v) { v.Negate(); },         [](TSQLMemVariant& v) { v.Sign(); },
      [](TSQLMemVariant& v) { v.BitNot(); },         [&](TSQLMemVariant& v) { v.ShiftLeft(three); },
      [&](TSQLMemVariant& v) { v.BitXor(three); },   [](TSQLMemVariant& v) { v.Ceiling(); },
  };
  for (const auto& op : ops) {
    TSQLMemVariant borrowed;
    // Assign with false shares owner's block instead of copying it, so a write in place would
    // change owner.
    borrowed.Assign(owner, false);
    op(borrowed);
    // After any operator, the borrowed value must own a block of its own, and owner must still
    // read 5.
    EXPECT_TRUE(borrowed.OwnsData());
    EXPECT_EQ(owner.GetAsInteger(), 5);
  }
}

TEST_F(SQLMemVariantOpsTest, AValueMayBeItsOwnRightOperand) {
  TSQLMemVariant n, s;
  n.SetAsInteger(21);
  // The right operand aliases the value, so 21 + 21 must read 21 as the right side, not a
  // half-written result.
  n.Add(n);
  EXPECT_EQ(n.GetAsInteger(), 42);
  // n - n must be 0, which shows the right side was read as 42 and did not change during the
  // operation.
  n.Subtract(n);
  EXPECT_EQ(n.GetAsInteger(), 0);
  s.SetAsString("ab");
  // Text concatenation with itself: 'ab' + 'ab' must give 'abab'.
  s.Add(s);
  EXPECT_EQ(s.GetAsString(), "abab");
}

// A running SUM adds into one value: null rows are skipped by the caller, the first non-null row
// starts the sum, and Integer overflow wraps.
TEST_F(SQLMemVariantOpsTest, RunningSumAccumulatesInPlace) {
  // sum is default-constructed, so the first Add gives it the row's type, Integer.
  TSQLMemVariant sum, row;
  for (Integer i = 0; i < 1000; ++i) {
    // kInt32Max / 500 is 4294967 (integer division), so 1000 rows total 4294967000, about twice
    // Integer's range.
    row.SetAsInteger(kInt32Max / 500);
    sum.Add(row);
  }
  EXPECT_EQ(sum.DataType(), edtInteger);
  // The exact sum in 64 bits, cast through Cardinal to Integer to keep its low 32 bits: 4294967000
  // - 2^32 = -296.
  const Int64 exact = Int64{kInt32Max / 500} * 1000;
  EXPECT_EQ(sum.GetAsInteger(), static_cast<Integer>(static_cast<Cardinal>(exact)));
}

}  // namespace
