/*
 * Tests the engine's SQL type tables and helpers. It checks TypeMap and FieldTypeDescs row by row
 * against reference data files, then the lookups between field types, data types and dataset field
 * types, and the type-class predicates. It then covers conversions between TDateTime, day numbers,
 * milliseconds and time stamps, plus buffer text length, reserved words, base-64 and name hashing.
 * The LIKE section compares MatchLikePattern, MatchLikePatternW and the prepared
 * TSQLMemLikePattern classes with ReferenceLike, a recursive matcher defined here. Inputs are
 * fixed cases, seeded random strings, over-long views and a byte case mapping, and every random
 * failure prints its seed so it can be replayed.
 */
#include "engine/foundation/SQLMemTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "engine/foundation/DataFiles.h"
#include "engine/foundation/SQLMemDecUtil.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/TextConv.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// ---- type map ----

TEST(TypeMap, RowsMatchTheReferenceTable) {
  // The line count must equal TypeMap's size before any row is compared; ASSERT stops the test so
  // TypeMap[i] is never indexed past its end.
  const std::vector<std::string> lines = ReadDataLines("engine/TypeMap.txt");
  ASSERT_EQ(lines.size(), TypeMap.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    std::string name, vclName;
    int fieldType = 0, dataType = 0, vclFieldType = 0;
    // Each row holds five whitespace-separated fields: name, field type, data type, dataset field
    // type and dataset type name; vclName only labels a failure.
    row >> name >> fieldType >> dataType >> vclFieldType >> vclName;
    EXPECT_EQ(TypeMap[i].name, name) << "row " << i + 1;
    EXPECT_EQ(TypeMap[i].fieldType, fieldType) << "row " << i + 1;
    EXPECT_EQ(TypeMap[i].dataType, dataType) << "row " << i + 1;
    EXPECT_EQ(TypeMap[i].vclFieldType, vclFieldType) << "row " << i + 1 << " " << vclName;
  }
}

TEST(TypeMap, FieldTypesMapToTheirBaseDataTypeAndDisplayName) {
  const std::vector<std::string> lines = ReadDataLines("engine/FieldTypes.txt");
  // The data file describes 35 field types, one per line.
  ASSERT_EQ(lines.size(), 35u);
  std::set<int> described;
  for (const std::string& line : lines) {
    std::istringstream row(line);
    int code = 0, dataType = 0;
    std::string displayName;
    row >> code >> displayName >> dataType;
    EXPECT_EQ(FieldTypeToDataType(code), dataType) << displayName;
    // Every descriptor carrying the code is checked, so a repeated code would also need the same
    // display name.
    for (const TSQLMemFieldTypeDesc& d : FieldTypeDescs) {
      if (d.fieldType == code) {
        EXPECT_EQ(d.displayName, displayName);
      }
    }
  }
  // A set drops repeats, so reaching 35 proves the descriptors cover 35 distinct field types.
  for (const TSQLMemFieldTypeDesc& d : FieldTypeDescs) described.insert(d.fieldType);
  EXPECT_EQ(described.size(), 35u);
  // Because entry 28 holds sftMemo, callers cannot index FieldTypeDescs by field type and must
  // search it.
  EXPECT_EQ(FieldTypeDescs[28].fieldType, sftMemo);  // the list is not in code order
}

TEST(TypeMap, LookupsTakeTheFirstMatchingRow) {
  struct Case {
    const char* what;
    Integer got;
    Integer expected;
  };
  // Where several rows share a value, the first row wins: data type 17 maps back to 27 (DateTime),
  // not 28 (TimeStamp), and data type 7 to 7, not AutoInc 12. Four dataset blob kinds all map to
  // 31, and codes without a row give 0 or ftUnknown.
  const Case cases[] = {
      {"FieldTypeToDataType(AutoInc)", FieldTypeToDataType(12), 7},
      {"FieldTypeToDataType(DateTime)", FieldTypeToDataType(27), 17},
      {"FieldTypeToDataType(TimeStamp)", FieldTypeToDataType(28), 17},
      {"FieldTypeToDataType(0)", FieldTypeToDataType(0), 0},
      {"FieldTypeToDataType(36)", FieldTypeToDataType(36), 0},
      {"DataTypeToFieldType(3)", DataTypeToFieldType(3), 2},
      {"DataTypeToFieldType(7)", DataTypeToFieldType(7), 7},
      {"DataTypeToFieldType(13)", DataTypeToFieldType(13), 21},
      {"DataTypeToFieldType(17)", DataTypeToFieldType(17), 27},
      {"DataTypeToFieldType(18)", DataTypeToFieldType(18), 31},
      {"DataTypeToFieldType(19)", DataTypeToFieldType(19), 33},
      {"DataTypeToFieldType(25)", DataTypeToFieldType(25), 0},
      {"FieldTypeToVCLFieldType(27)", FieldTypeToVCLFieldType(27), ftDateTime},
      {"FieldTypeToVCLFieldType(28)", FieldTypeToVCLFieldType(28), ftTimeStamp},
      {"FieldTypeToVCLFieldType(31)", FieldTypeToVCLFieldType(31), ftBlob},
      {"FieldTypeToVCLFieldType(99)", FieldTypeToVCLFieldType(99), ftUnknown},
      {"VCLFieldTypeToFieldType(ftBlob)", VCLFieldTypeToFieldType(ftBlob), 31},
      {"VCLFieldTypeToFieldType(ftParadoxOle)", VCLFieldTypeToFieldType(ftParadoxOle), 31},
      {"VCLFieldTypeToFieldType(ftDBaseOle)", VCLFieldTypeToFieldType(ftDBaseOle), 31},
      {"VCLFieldTypeToFieldType(ftTypedBinary)", VCLFieldTypeToFieldType(ftTypedBinary), 31},
      {"VCLFieldTypeToFieldType(ftInteger)", VCLFieldTypeToFieldType(ftInteger), 7},
      {"VCLFieldTypeToFieldType(ftLargeint)", VCLFieldTypeToFieldType(ftLargeint), 8},
      {"VCLFieldTypeToFieldType(ftWideMemo)", VCLFieldTypeToFieldType(ftWideMemo), 35},
  };
  // The calls ran when the array was built; each result is compared and reported under its label.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  EXPECT_STREQ(FieldTypeName(2), "STRING");
  EXPECT_STREQ(FieldTypeName(21), "FLOAT");
  // Codes outside the table, such as 0 or 36, name themselves "Unknown" instead of failing.
  EXPECT_STREQ(FieldTypeName(0), "Unknown");
  EXPECT_STREQ(FieldTypeName(36), "Unknown");
}

TEST(TypeMap, DataTypeNamesAreTheFirstRowsNames) {
  const char* const expected[] = {"CHAR",         "WIDECHAR",      "STRING",        "WIDESTRING", "SIGNEDINT8",
                                  "SIGNEDINT16",  "INTEGER",       "SIGNEDINT64",   "UNSIGNEDINT8",
                                  "UNSIGNEDINT16", "UNSIGNEDINT32", "SINGLE",       "FLOAT",      "EXTENDED",
                                  "DATE",         "TIME",          "DATETIME",      "BLOB",       "MEMO",
                                  "WIDEMEMO",     "LOGICAL",       "CURRENCY",      "BYTES",      "VARBYTES"};
  // expected is indexed from 0, so data type n is checked against expected[n - 1] for n from 1 to
  // 24.
  for (Integer dataType = 1; dataType <= 24; ++dataType) {
    EXPECT_STREQ(EngineDataTypeName(dataType), expected[dataType - 1]) << dataType;
  }
  EXPECT_STREQ(EngineDataTypeName(0), "Unknown");
  EXPECT_STREQ(EngineDataTypeName(25), "Unknown");
}

TEST(TypeMap, UnmappedDatasetFieldTypeRaises30289) {
  // None of these four dataset types has a row, so each lookup must throw rather than return a
  // default.
  for (Integer vcl : {Integer(ftBCD), Integer(ftUnknown), Integer(ftGuid), 40}) {
    try {
      VCLFieldTypeToFieldType(vcl);
      // Reached only when the lookup returned normally, which counts as a failure.
      ADD_FAILURE() << vcl;
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), SQLMemCode::VCLFieldTypeToFieldTypeUnknownDataType);
      // The message embeds the unmapped code and the native error number 30289 in a fixed format.
      EXPECT_EQ(e.Message(), "Unknown DataType: '" + std::to_string(vcl) + "' - Native error: 30289");
    }
  }
}

// Each predicate is run on every code from -1 to 40 and must be true exactly for its listed set,
// which also covers negative codes and codes beyond the last field type.
TEST(TypeTests, AcceptExactlyTheirCodes) {
  struct Case {
    const char* name;
    std::function<bool(Integer)> test;
    std::set<Integer> codes;
  };
  const Case cases[] = {
      {"IsBLOBDataType", IsBLOBDataType, {18, 19, 20}},
      {"IsBLOBFieldType", IsBLOBFieldType, {31, 32, 33, 34, 35}},
      {"IsVarStringDataType", IsVarStringDataType, {3, 4}},
      {"IsWideStringDataType", IsWideStringDataType, {2, 4}},
      {"IsTextDataType", IsTextDataType, {1, 2, 3, 4, 19, 20}},
      {"IsStringFieldType", IsStringFieldType, {1, 2, 3, 4}},
      {"IsWideDataType", IsWideDataType, {2, 4, 20}},
      {"IsWideFieldType", IsWideFieldType, {3, 4, 35}},
      {"IsBytesFieldType", IsBytesFieldType, {29, 30}},
      {"IsAutoIncFieldType", IsAutoIncFieldType, {12, 13, 14, 15, 16, 17, 18, 19}},
      {"IsNumericDataType", IsNumericDataType, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 22}},
      {"IsIntegerDataType", IsIntegerDataType, {5, 6, 7, 8, 9, 10, 11}},
      {"IsDateTimeDataType", IsDateTimeDataType, {15, 16, 17}},
      {"IsScalarFieldType", IsScalarFieldType, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}},
  };
  for (const Case& c : cases) {
    for (Integer code = -1; code <= 40; ++code) {
      EXPECT_EQ(c.test(code), c.codes.count(code) == 1) << c.name << "(" << code << ")";
    }
  }
}

// ---- date and time forms ----

TEST(DateForms, ConvertDayNumbersAndMilliseconds) {
  // Day number 693594 is TDateTime zero, so day 1 gives 1 - 693594 = -693593.0; NullDate also
  // gives 0.0.
  EXPECT_EQ(DateToDateTime(NullDate), 0.0);
  EXPECT_EQ(DateToDateTime(693594), 0.0);
  EXPECT_EQ(DateToDateTime(1), -693593.0);  // 1 January of year 1
  EXPECT_EQ(DateTimeToDate(0.75), 693594);
  // -1.25 truncates to -1, and -1 + 693594 = 693593.
  EXPECT_EQ(DateTimeToDate(-1.25), 693593);  // truncated toward zero
  EXPECT_EQ(TimeToDateTime(NullTime), 0.0);
  // 43200000 ms is half of the 86400000 ms in a day, hence 0.5.
  EXPECT_EQ(TimeToDateTime(43200000), 0.5);
  EXPECT_EQ(DateTimeToTime(0.5), 43200000);
  // Only the fraction counts: 0.25 of a day is 21600000 ms, whatever the day part.
  EXPECT_EQ(DateTimeToTime(45000.25), 21600000);

  TSQLMemTimeStamp ts;
  // 45000.75 splits into day 45000 + 693594 and 0.75 × 86400000 = 64800000 ms.
  DateTimeToTimeStamp(45000.75, ts);
  EXPECT_EQ(ts.date, 45000 + 693594);
  EXPECT_EQ(ts.time, 64800000);
  EXPECT_EQ(TimeStampToDateTime(ts), 45000.75);
  // A NullTime in a stamp reads as midnight, so day 693595 alone gives 1.0.
  EXPECT_EQ(TimeStampToDateTime(TSQLMemTimeStamp{693595, NullTime}), 1.0);
  // The runtime's time stamp routines stay usable beside the engine's.
  EXPECT_EQ(DateTimeToTimeStamp(45000.75).Date, ts.date);
}

TEST(DateForms, OutOfRangeDatesRaise) {
  // Day counts far outside the integer range, NaN and infinity must raise ERangeError rather than
  // yield a garbage day or time.
  EXPECT_THROW(DateTimeToDate(3e9), ERangeError);
  EXPECT_THROW(DateTimeToDate(-3e9), ERangeError);
  EXPECT_THROW(DateTimeToDate(std::nan("")), ERangeError);
  EXPECT_THROW(DateTimeToTime(INFINITY), ERangeError);
}

TEST(DateForms, TimesBefore1899KeepTheirTimeOfDay) {
  // -1.25 is 29 December 1899, 06:00: the time of day is the fraction's absolute value, and it must
  // not come out negative (-1 would even read as the null time).
  EXPECT_EQ(DateTimeToTime(-1.25), 21600000);
  // The day is still truncated toward zero (693593), while the time is the positive 6 hours.
  TSQLMemTimeStamp ts;
  DateTimeToTimeStamp(-1.25, ts);
  EXPECT_EQ(ts.date, 693593);
  EXPECT_EQ(ts.time, 21600000);
  // Converting back must subtract the time for dates before day zero to give -1.25 again.
  EXPECT_EQ(TimeStampToDateTime(ts), -1.25);
}

TEST(DateForms, TimesThatRoundToMidnightStayValid) {
  // The fraction lies 0.2 ms short of a whole day, so rounding it to milliseconds would reach
  // 86400000, one past the last valid time.
  const double almostMidnight = 10.0 + (MSecsPerDay - 0.2) / MSecsPerDay;  // 0.2 ms before day 11
  // The bare time conversion returns the last millisecond of the day instead of a full day.
  EXPECT_EQ(DateTimeToTime(almostMidnight), MSecsPerDay - 1);
  TSQLMemTimeStamp ts;
  DateTimeToTimeStamp(almostMidnight, ts);
  // The stamp instead carries the rounding into the next day, day 11, with time 0.
  EXPECT_EQ(ts.date, 11 + DateDelta);
  EXPECT_EQ(ts.time, 0);
  EXPECT_EQ(TimeStampToDateTime(ts), 11.0);
}

TEST(DateForms, TimeStampsRoundTripToTheMillisecond) {
  std::mt19937 rng(4711);
  std::uniform_real_distribution<double> dist(-700000.0, 2958465.0);  // year 1 .. 9999
  for (int k = 0; k < 20000; ++k) {
    const double t = dist(rng);
    // Values between -1 and 0 are skipped because they cannot round-trip to themselves.
    if (t > -1 && t < 0) continue;  // the same moments as 0..1, with the same time stamps
    TSQLMemTimeStamp ts;
    DateTimeToTimeStamp(t, ts);
    const TDateTime back = TimeStampToDateTime(ts);
    // The tolerance is half a millisecond plus a relative term for double precision at large |t|;
    // at t = 2.9e6 the extra term is about 2.9e-9 days.
    ASSERT_NEAR(back, t, 0.51 / MSecsPerDay + std::fabs(t) * 1e-15) << "seed 4711, t = " << t;
  }
}

// ---- other routines ----

TEST(TypeRoutines, BufferTextLengthStopsAtTheTerminator) {
  // The s suffix keeps the embedded NUL, so the buffer is 7 bytes and the narrow count stops at
  // byte 3.
  const std::string narrow = "abc\0def"s;
  EXPECT_EQ(BufferTextLength(narrow.data(), 7, sftVarchar), 3);
  EXPECT_EQ(BufferTextLength("abc", 3, sftChar), 3);  // no terminator inside the buffer
  EXPECT_EQ(BufferTextLength(nullptr, 10, sftChar), 0);
  const std::string wide = "a\0\0b\0\0"s;  // "a", then U+6200, U+0000 (aligned pairs)
  // Wide types count bytes in 2-byte units up to the first all-zero unit: two units before it give
  // 4.
  EXPECT_EQ(BufferTextLength(wide.data(), 6, sftWideVarchar), 4);
  // The same bytes read as narrow text stop at the NUL in byte 1.
  EXPECT_EQ(BufferTextLength(wide.data(), 6, sftVarchar), 1);
  // With 3 bytes, one whole unit fits and the trailing byte is ignored, giving 2.
  EXPECT_EQ(BufferTextLength("ab\0", 3, sftWideChar), 2);  // odd size: whole units only
}

TEST(TypeRoutines, ReservedWordsAndMime64) {
  // Valid indexes run from 0 to 294; 295 raises ERangeError rather than reading past the list.
  EXPECT_STREQ(GetReservedWord(0), "ABSOLUTE");
  EXPECT_STREQ(GetReservedWord(294), "GROUP_CONCAT");
  EXPECT_THROW(GetReservedWord(295), ERangeError);
  // Two bytes encode to three characters plus one "=" of padding; an empty input yields an empty
  // string.
  EXPECT_EQ(BinaryToMime64("AB", 2), "QUI=");
  EXPECT_EQ(BinaryToMime64(nullptr, 0), "");
}

TEST(NameHash, IsTheCrcOfTheUpperCasedName) {
  // An empty name hashes to 0 whether or not case is folded.
  EXPECT_EQ(NameHash("", true), 0u);
  EXPECT_EQ(NameHash("", false), 0u);
  // With folding on, the name is upper-cased and then fed to a CRC-32 started at 0, so "abc" and
  // "ABC" agree; with folding off they differ.
  EXPECT_EQ(NameHash("abc", true), Crc32Update(0, "ABC"));
  EXPECT_EQ(NameHash("abc", true), NameHash("ABC", true));
  EXPECT_EQ(NameHash("abc", false), Crc32Update(0, "abc"));
  EXPECT_NE(NameHash("abc", false), NameHash("ABC", false));
  // Accented letters of the 8-bit code page fold as well.
  EXPECT_EQ(NameHash(Utf8ToCp1250("árvíztűrő tükörfúrógép"), true),
            NameHash(Utf8ToCp1250("ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP"), true));
}

// ---- LIKE ----

// The matcher as it is defined: recursive, exponential with several "%". The reference for the
// differential test.
template <typename Ch>
bool ReferenceLike(const Ch* t, const Ch* p, bool caseInsensitive) {
  // A remaining pattern of exactly "%" matches whatever text is left, including none; the wide
  // form also accepts a case-insensitive compare with "%".
  const std::basic_string_view<Ch> rest(p);
  if constexpr (std::is_same_v<Ch, char>) {
    if (rest == "%") return true;
  } else {
    if (rest == u"%" || os::CompareText(rest, u"%", true) == 0) return true;
  }
  // Once the text ends, only an exhausted pattern matches, so "" against "%%" is false because the
  // rest is not exactly "%".
  if (*t == 0) return *p == 0;
  if (*p == Ch('%')) {
    // The "%" tries to consume k characters for k from 0 to left - 1, never the whole rest; this
    // is why "abc" fails against "abc%%" but matches "abc%".
    const std::size_t left = std::basic_string_view<Ch>(t).size();
    for (std::size_t k = 0; k < left; ++k) {
      if (ReferenceLike(t + k, p + 1, caseInsensitive)) return true;
    }
    return false;
  }
  // The text is non-empty here (checked above), so "_" consumes exactly one character.
  if (*p == Ch('_')) return ReferenceLike(t + 1, p + 1, caseInsensitive);
  // The pattern is used up while text remains, so there is no match.
  if (*p == 0) return false;
  bool equal = *t == *p;
  // Case folding is asked of the OS compare on single UTF-16 characters; narrow characters are
  // first converted from code page 1250.
  if (!equal && caseInsensitive) {
    char16_t a, b;
    if constexpr (std::is_same_v<Ch, char>) {
      a = Cp1250CharToUtf16(static_cast<unsigned char>(*t));
      b = Cp1250CharToUtf16(static_cast<unsigned char>(*p));
    } else {
      a = *t;
      b = *p;
    }
    equal = os::CompareText(std::u16string_view(&a, 1), std::u16string_view(&b, 1), true) == 0;
  }
  // Each matched character recurses once; with several "%" the branching makes this exponential,
  // which is acceptable only for short random inputs.
  return equal && ReferenceLike(t + 1, p + 1, caseInsensitive);
}

// Both matchers, on the 8-bit text and on its UTF-16 form.
void ExpectLike(const std::string& textUtf8, const std::string& patternUtf8, bool caseInsensitive, bool expected) {
  // Fixtures are written in UTF-8 and converted to code page 1250 and to UTF-16, so both matchers
  // are checked on the same text.
  EXPECT_EQ(MatchLikePattern(Utf8ToCp1250(textUtf8), Utf8ToCp1250(patternUtf8), caseInsensitive), expected)
      << "'" << textUtf8 << "' LIKE '" << patternUtf8 << "' ci=" << caseInsensitive;
  EXPECT_EQ(MatchLikePatternW(Utf8ToUtf16(textUtf8), Utf8ToUtf16(patternUtf8), caseInsensitive), expected)
      << "wide: '" << textUtf8 << "' LIKE '" << patternUtf8 << "' ci=" << caseInsensitive;
}

TEST(Like, CaseTable) {
  struct Case {
    const char* text;
    const char* pattern;
    bool caseInsensitive;
    bool match;
  };
  // Expectations follow the definition: "%%" fails on empty text, "%" never stands for an escape,
  // and folding case keeps accents distinct.
  const Case cases[] = {
      {"", "", false, true},
      {"", "%", false, true},
      {"", "_", false, false},
      {"", "%%", false, false},
      {"", "a", false, false},
      {"a", "", false, false},
      {"abc", "abc", false, true},
      {"abc", "a%", false, true},
      {"abc", "%c", false, true},
      {"abc", "a_c", false, true},
      {"abc", "%b%", false, true},
      {"abc", "ab", false, false},
      {"abc", "abcd", false, false},
      {"abc", "_", false, false},
      {"abc", "___", false, true},
      {"abc", "%%", false, true},
      {"abc", "abc%", false, true},   // rest "%" matches the empty rest of the text
      {"abc", "abc%%", false, false}, // but "%" elsewhere never does
      {"ab", "a%b", false, true},
      {"ab", "a%%b", false, true},
      {"a", "a%", false, true},
      {"a", "a%%", false, false},
      {"a", "%a", false, true},
      {"a", "%%a", false, true},
      {"a%c", "a%c", false, true},     // no escape: "%" is always a wildcard
      {"ABC", "abc", false, false},
      {"ABC", "abc", true, true},
      {"ABC", "a_C%", true, true},
      {"Árvíztűrő tükörfúrógép", "%TŰRŐ%", true, true},
      {"Árvíztűrő tükörfúrógép", "%TŰRŐ%", false, false},
      {"Árvíztűrő tükörfúrógép", "árvíz%", true, true},
      {"Őz", "oz", true, false},  // accents are not ignored
  };
  for (const Case& c : cases) ExpectLike(c.text, c.pattern, c.caseInsensitive, c.match);
}

TEST(Like, TextAndPatternEndAtANul) {
  // A NUL ends the text or pattern whatever the string's size: "ab\0cd" acts as "ab" and "a_\0zz"
  // as "a_".
  EXPECT_TRUE(MatchLikePattern("ab\0cd"s, "ab", false));
  EXPECT_TRUE(MatchLikePattern("ab", "a_\0zz"s, false));
  EXPECT_TRUE(MatchLikePatternW(u"ab\0cd"s, u"ab", false));
}

// The matcher decides without measuring the text first: each text here is a short buffer seen through
// a view that claims a megabyte, and its answer is known before the buffer ends (at a fit, a mismatch
// or a NUL), so a pass for the length, or any read past the deciding character, runs off the buffer,
// which the sanitizer build reports.
TEST(Like, DecidesWithoutReadingPastTheAnswer) {
  struct Case {
    std::string_view text;  // the bytes that exist
    const char* pattern;
    bool caseInsensitive;
    bool match;
  };
  const Case cases[] = {
      {"b"sv, "a%", false, false},    {"a"sv, "a%", false, true},       {"A"sv, "a%", true, true},
      {"xb"sv, "_a%", true, false},   {"xyab"sv, "%ab%", false, true},  {"xyAB"sv, "%ab%", true, true},
      {"q\0"sv, "%ab%", true, false}, {"ab\0"sv, "a%b", false, true},  {"ab\0"sv, "a%", false, true},
  };
  // Each view claims 1 MiB over a buffer holding only the listed bytes.
  constexpr std::size_t kClaimed = std::size_t{1} << 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
    // The buffer holds exactly the bytes of c.text with no terminator after them, so any read past
    // the deciding character leaves the allocation.
    const auto bytes = std::make_unique<char[]>(c.text.size());
    std::memcpy(bytes.get(), c.text.data(), c.text.size());
    EXPECT_EQ(MatchLikePattern(std::string_view(bytes.get(), kClaimed), c.pattern, c.caseInsensitive), c.match);
    const auto wide = std::make_unique<char16_t[]>(c.text.size());
    // The fixtures are ASCII and NUL, so widening each byte to char16_t gives the same text in
    // UTF-16.
    std::copy(c.text.begin(), c.text.end(), wide.get());
    EXPECT_EQ(MatchLikePatternW(std::u16string_view(wide.get(), kClaimed), Utf8ToUtf16(c.pattern), c.caseInsensitive),
              c.match);
  }
}

std::string RandomString(std::mt19937& rng, const std::string& alphabet, int maxLength) {
  // The length is drawn from 0 to maxLength by modulo, then each character from the alphabet.
  std::string s(rng() % static_cast<unsigned>(maxLength + 1), ' ');
  for (char& c : s) c = alphabet[rng() % alphabet.size()];
  return s;
}

TEST(Like, AgreesWithTheRecursiveDefinitionOnRandomInputs) {
  const unsigned seed = 1234567;
  std::mt19937 rng(seed);
  // Small alphabets with both "a" and "A" make matches and case-folding cases frequent.
  const std::string textChars = "abA";
  const std::string patternChars = "abA%_";
  auto randomString = [&](const std::string& alphabet, int maxLength) { return RandomString(rng, alphabet, maxLength); };
  for (int k = 0; k < 20000; ++k) {
    std::string text = randomString(textChars, 7);
    // Now and then a NUL ends the text before its size does; the definition stops at it too.
    if (k % 4 == 2) text += '\0' + randomString(textChars, 3);
    const std::string pattern = randomString(patternChars, 6);
    // Odd iterations fold case, so both modes get half the inputs.
    const bool ci = (k & 1) != 0;
    // c_str makes the reference stop at an embedded NUL, which is the behaviour the matchers must
    // copy.
    const bool expected = ReferenceLike(text.c_str(), pattern.c_str(), ci);
    ASSERT_EQ(MatchLikePattern(text, pattern, ci), expected)
        << "seed " << seed << ": '" << text << "' LIKE '" << pattern << "' ci=" << ci;
    const std::u16string wideText = Utf8ToUtf16(text);
    const std::u16string widePattern = Utf8ToUtf16(pattern);
    ASSERT_EQ(MatchLikePatternW(wideText, widePattern, ci), ReferenceLike(wideText.c_str(), widePattern.c_str(), ci))
        << "seed " << seed << ": wide '" << text << "' LIKE '" << pattern << "' ci=" << ci;
  }
}

// The prepared pattern against the definition on accented letters, whose case pairs only the locale
// knows, with texts long enough for the back-tracking to move runs between "%" signs.
TEST(Like, PreparedPatternAgreesWithTheDefinitionOnAccentedLetters) {
  const unsigned seed = 7654321;
  std::mt19937 rng(seed);
  // Accented letters whose upper and lower forms differ only under the code page test locale-aware
  // folding.
  const std::string textChars = Utf8ToCp1250("aáÁőŐb");
  const std::string patternChars = Utf8ToCp1250("aÁőŐ%_");
  auto randomString = [&](const std::string& alphabet, int maxLength) { return RandomString(rng, alphabet, maxLength); };
  for (int k = 0; k < 3000; ++k) {
    const std::string pattern = randomString(patternChars, 6);
    const bool ci = (k & 1) != 0;
    // One prepared pattern per kind is reused for four texts, so a result must not depend on
    // earlier calls.
    const TSQLMemLikePattern prepared(pattern, ci);
    const TSQLMemLikePatternW preparedWide(Cp1250ToUtf16(pattern), ci);
    for (int t = 0; t < 4; ++t) {
      const std::string text = randomString(textChars, 10);
      ASSERT_EQ(prepared.Matches(text), ReferenceLike(text.c_str(), pattern.c_str(), ci))
          << "seed " << seed << ": '" << Cp1250ToUtf8(text) << "' LIKE '" << Cp1250ToUtf8(pattern) << "' ci=" << ci;
      const std::u16string wideText = Cp1250ToUtf16(text), widePattern = Cp1250ToUtf16(pattern);
      ASSERT_EQ(preparedWide.Matches(wideText), ReferenceLike(wideText.c_str(), widePattern.c_str(), ci))
          << "seed " << seed << ": wide '" << Cp1250ToUtf8(text) << "' LIKE '" << Cp1250ToUtf8(pattern) << "' ci=" << ci;
    }
  }
}

// Texts long enough for the seek to pass runs of bytes eight at a time; and the same patterns reading
// the text through a case mapping (MapTextBytes), against the definition over the mapped text.
TEST(Like, PreparedPatternOnLongTextsAndThroughACaseMapping) {
  const unsigned seed = 2468;
  std::mt19937 rng(seed);
  // lower maps each of the 256 byte values to its AnsiLowerCase form, built once from a string of
  // all bytes.
  std::array<char, 256> lower{};
  std::string bytes(256, '\0');
  for (int b = 0; b < 256; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
  const std::string lowered = AnsiLowerCase(bytes);
  std::copy(lowered.begin(), lowered.end(), lower.begin());
  const std::string textChars = Utf8ToCp1250("xyzxyzxyzhHőŐ ");
  const std::string patternChars = Utf8ToCp1250("hHőŐx%_");
  for (int k = 0; k < 3000; ++k) {
    const std::string pattern = RandomString(rng, patternChars, 5);
    // Every third case folds case, so most go through the exact-compare path.
    const bool ci = (k % 3) == 0;
    std::string text = RandomString(rng, textChars, 40);
    // Every fifth text gets a NUL followed by more characters that must be ignored.
    if (k % 5 == 4) text += '\0' + RandomString(rng, textChars, 10);
    std::string mapped = text;
    // mapped is the text as the mapped pattern should see it, and it is used as the reference's
    // input.
    for (char& c : mapped) c = lower[static_cast<unsigned char>(c)];
    const auto trace = [&] {
      return testing::Message() << "seed " << seed << ": '" << Cp1250ToUtf8(text) << "' LIKE '" << Cp1250ToUtf8(pattern)
                                << "' ci=" << ci;
    };
    const TSQLMemLikePattern plain(pattern, ci);
    ASSERT_EQ(plain.Matches(text), ReferenceLike(text.c_str(), pattern.c_str(), ci)) << trace();
    TSQLMemLikePattern throughLower(pattern, ci);
    // After MapTextBytes, Matches reads each text byte through the table while the pattern stays
    // unmapped.
    throughLower.MapTextBytes(lower);
    ASSERT_EQ(throughLower.Matches(text), ReferenceLike(mapped.c_str(), pattern.c_str(), ci)) << trace() << " lowered";
  }
  std::array<char, 256> endless = lower;
  // Mapping "a" to NUL would make mapped text end early, so the table is rejected with
  // ERangeError.
  endless['a'] = '\0';
  TSQLMemLikePattern refused("a%", false);
  EXPECT_THROW(refused.MapTextBytes(endless), ERangeError) << "a mapping to NUL would end the text early";
}

TEST(Like, ManyPercentSignsOnALongText) {
  // With 10000 "a" and five "%", the recursive definition would branch far too much; the matcher
  // must still answer, false without a "b" and true with one.
  const std::string text(10000, 'a');
  EXPECT_FALSE(MatchLikePattern(text, "%a%a%a%a%a%b", false));
  EXPECT_TRUE(MatchLikePattern(text + "b", "%a%a%a%a%a%b", false));
  EXPECT_FALSE(MatchLikePatternW(std::u16string(10000, u'a'), u"%a%a%a%a%a%b", true));
}

}  // namespace
