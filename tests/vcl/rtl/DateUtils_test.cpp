/*
 * Tests the date and time routines. Dates encode as a day count with 1899-12-30 as day 0, and the
 * time of day is the fraction of a day. The tests cover decoding, day of week, timestamps and the
 * clock hook, then FormatDateTime tokens and StrToDate, StrToTime and StrToDateTime under the
 * English and Hungarian settings profiles. FixedClock replaces the clock hook until it is
 * destroyed, so parsing that fills in the current year or reads two-digit years gives the same
 * result on every run. At builds values through EncodeDateTime, and Cp turns UTF-8 expectations
 * into the Windows-1250 text that formatting produces.
 */
#include "vcl/rtl/DateUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/RaisedMessage.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/TextConv.h"

namespace {

// Fixes the clock for the lifetime of the object.
class FixedClock {
 public:
  // SetClockHook's result is kept so the destructor can hand it back, and the lambda captures now
  // by value, so the hook does not depend on the constructor's frame.
  explicit FixedClock(TDateTime now) : previous_(SetClockHook([now] { return now; })) {}
  // Runs on every exit from the scope, including an early return from a failed ASSERT, so later
  // tests see the earlier hook again.
  ~FixedClock() { SetClockHook(std::move(previous_)); }

 private:
  TClockHook previous_;
};

// Time fields default to zero, so At(y, m, d) is midnight; At(2024, 3, 5, 14, 7, 9, 45) is 45356
// plus 14:07:09.045 as a fraction of a day.
TDateTime At(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0, Word ms = 0) {
  return EncodeDateTime(y, m, d, h, n, s, ms);
}

// Expected strings with accented letters are written in UTF-8 here and must be converted before
// they can equal FormatDateTime's Windows-1250 output.
AnsiString Cp(const char* utf8) { return Utf8ToCp1250(utf8); }

}  // namespace

// Day 0 is 1899-12-30, so 1900-01-01 is 2 and 2000-01-01 is 36526; earlier dates are negative,
// down to -693593 for 0001-01-01, and the last day 9999-12-31 is 2958465.
TEST(DateUtils, EncodeDateGivesTheDayNumber) {
  struct Case {
    Word y, m, d;
    double expected;
  } cases[] = {
      {1899, 12, 30, 0},   {1900, 1, 1, 2},        {2000, 1, 1, 36526},   {2000, 2, 29, 36585},
      {2024, 1, 15, 45306}, {2024, 3, 5, 45356},    {1, 1, 1, -693593},    {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.expected);
  }
}

// Every calendar day from 0001-01-01 to 9999-12-31 encodes to the day after its predecessor and
// decodes back to itself; this covers every leap rule and century boundary.
TEST(DateUtils, EveryDayEncodesConsecutivelyAndDecodesBack) {
  // The walk starts at the day number of 0001-01-01 and expects exactly one more for each
  // following day.
  double expected = EncodeDate(1, 1, 1);
  int mismatches = 0;
  for (Word y = 1; y <= 9999; ++y) {
    for (Word m = 1; m <= 12; ++m) {
      // Month lengths come from DaysInAMonth, so a wrong leap February shows up here as a failed
      // TryEncodeDate or a shifted count.
      for (Word d = 1; d <= DaysInAMonth(y, m); ++d) {
        TDateTime v;
        ASSERT_TRUE(TryEncodeDate(y, m, d, v));
        Word yy, mm, dd;
        DecodeDate(v, yy, mm, dd);
        if (v != expected || yy != y || mm != m || dd != d) {
          // Only the first four mismatches are printed; a systematic error over millions of days
          // would otherwise flood the log.
          if (++mismatches < 5) ADD_FAILURE() << y << "-" << m << "-" << d << " -> " << v;
        }
        expected += 1;
      }
    }
  }
  // expected has been advanced once past the last day, hence the minus one; this ties the walk to
  // the table's end value.
  EXPECT_EQ(expected - 1, 2958465);
}

// A year is leap when divisible by 4, except for centuries that are not divisible by 400: 2000 and
// 2400 are leap, 1900 and 2100 are not.
TEST(DateUtils, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_TRUE(IsLeapYear(2400));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(At(2024, 12, 3)), 31);
  // An out-of-range month raises instead of returning a length.
  EXPECT_THROW(DaysInAMonth(2024, 13), EConvertError);
}

TEST(DateUtils, InvalidFieldsRaise) {
  struct Case {
    Word y, m, d;
  } badDates[] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2024, 13, 1},
                  {2024, 0, 1},  {2024, 4, 31}, {2024, 1, 0}};
  for (const auto& c : badDates) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    // TryEncodeDate must leave the output untouched on failure, so v must still hold 123
    // afterwards; years 0 and 10000 fall outside 1..9999.
    TDateTime v = 123;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, v));
    EXPECT_EQ(v, 123);
    EXPECT_EQ(MessageOf<EConvertError>([&] { EncodeDate(c.y, c.m, c.d); }), "Invalid argument to date encode");
  }
  // Hours run 0..23, minutes and seconds 0..59 and milliseconds 0..999; each case is one past a
  // bound.
  EXPECT_EQ(MessageOf<EConvertError>([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateUtils, TimeEncodesAsFractionAndDecodesToTheMillisecond) {
  // Twelve hours is half a day and six hours a quarter; both are exact in binary, so they compare
  // with ==.
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  Word h, n, s, ms;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
  EXPECT_EQ((std::array<Word, 4>{h, n, s, ms}), (std::array<Word, 4>{23, 59, 59, 999}));
  // The date part does not disturb the time, before or after 1899-12-30.
  DecodeTime(At(2024, 3, 5, 14, 7, 9, 45), h, n, s, ms);
  EXPECT_EQ((std::array<Word, 4>{h, n, s, ms}), (std::array<Word, 4>{14, 7, 9, 45}));
  // 1800 lies before day 0, so the value is negative and the time must come from the magnitude of
  // its fraction.
  DecodeTime(At(1800, 6, 1, 6, 30, 0, 0), h, n, s, ms);
  EXPECT_EQ((std::array<Word, 4>{h, n, s, ms}), (std::array<Word, 4>{6, 30, 0, 0}));
  // A hair before midnight rounds to the next day, not to 24:00.
  Word y, m, d;
  // The shortfall from midnight is 1e-11 of a day, which is 0.000864 ms, well under half a
  // millisecond. Rounding to milliseconds therefore carries into the next day, and DecodeDate and
  // DecodeTime must both apply that carry.
  TDateTime almost = EncodeDate(2024, 12, 31) + 0.99999999999;
  DecodeDate(almost, y, m, d);
  DecodeTime(almost, h, n, s, ms);
  EXPECT_EQ((std::array<Word, 7>{y, m, d, h, n, s, ms}), (std::array<Word, 7>{2025, 1, 1, 0, 0, 0, 0}));
}

// The integer part picks the day and the fraction's magnitude the time, so -1.25 is day -1
// (1899-12-29) at 06:00, not day -2 at 18:00.
TEST(DateUtils, DatesBeforeTheEpochKeepAPositiveTime) {
  // -1.25 is 1899-12-29 06:00.
  EXPECT_EQ(At(1899, 12, 29, 6), -1.25);
  Word y, m, d, dow;
  // The return is false for 1899 here and true for 2024 below, matching whether the year is a leap
  // year; dow 6 is Friday.
  EXPECT_FALSE(DecodeDateFully(-1.25, y, m, d, dow));
  EXPECT_EQ((std::array<Word, 4>{y, m, d, dow}), (std::array<Word, 4>{1899, 12, 29, 6}));
  // Before 0001-01-01 there is no date.
  DecodeDate(-693594, y, m, d);
  // -693594 is one day before 0001-01-01 (-693593), so every field comes back 0.
  EXPECT_EQ((std::array<Word, 3>{y, m, d}), (std::array<Word, 3>{0, 0, 0}));
}

// Sunday is 1 and Saturday 7: day 0 (1899-12-30) is a Saturday, and 23:59 on Monday 2024-01-15 is
// still 2.
TEST(DateUtils, DayOfWeekStartsOnSunday) {
  struct Case {
    TDateTime date;
    Word expected;
  } cases[] = {{At(2024, 3, 3), 1},   {At(2024, 1, 15, 23, 59), 2}, {At(2024, 3, 5), 3},
               {At(1899, 12, 30), 7}, {At(1, 1, 1), 2},             {At(9999, 12, 31), 6},
               {At(1899, 12, 29, 6), 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(DayOfWeek(c.date), c.expected);
  }
  Word y, m, d, dow;
  EXPECT_TRUE(DecodeDateFully(At(2024, 2, 29), y, m, d, dow));
  EXPECT_EQ(dow, 5);
}

// Date counts days with 0001-01-01 as 1, so TDateTime 0 is 693594; Time is milliseconds since
// midnight, e.g. 13:45:30.250 is (13*3600+45*60+30)*1000+250 = 49530250, and -1.25 gives 21600000,
// six hours.
TEST(DateUtils, TimeStampsCountDaysFromYearOneAndMillisecondsOfTheDay) {
  struct Case {
    TDateTime value;
    Integer date, time;
  } cases[] = {
      {0, 693594, 0},
      {At(1, 1, 1), 1, 0},
      {At(2024, 1, 15, 13, 45, 30, 250), 693594 + 45306, 49530250},
      {-1.25, 693593, 21600000},
      {At(9999, 12, 31, 23, 59, 59, 999), 693594 + 2958465, 86399999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TTimeStamp ts = DateTimeToTimeStamp(c.value);
    EXPECT_EQ(ts.Date, c.date);
    EXPECT_EQ(ts.Time, c.time);
    EXPECT_EQ(TimeStampToDateTime(ts), c.value);
    Int64 ms = TimeStampToMSecs(ts);
    // Widening to Int64 first matters because the last day, 693594 + 2958465 = 3652059 days, times
    // 86400000 ms overflows a 32-bit Integer.
    EXPECT_EQ(ms, Int64{c.date} * 86400000 + c.time);
    TTimeStamp back = MSecsToTimeStamp(ms);
    EXPECT_EQ(back.Date, c.date);
    EXPECT_EQ(back.Time, c.time);
  }
}

TEST(DateUtils, InvalidTimeStampsAndValuesRaise) {
  EXPECT_EQ(MessageOf<EConvertError>([] { TimeStampToDateTime(TTimeStamp{0, 0}); }), "'0.0' is not a valid timestamp");
  EXPECT_EQ(MessageOf<EConvertError>([] { TimeStampToDateTime(TTimeStamp{-5, 10}); }), "'10.-5' is not a valid timestamp");
  // 86400000 ms is a whole day, one past the last valid time of day.
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{86400000, 10}), EConvertError);
  // Values that cannot be turned into a day count raise EInvalidOp, not EConvertError; 2^62 ms is
  // far past 9999-12-31, about 3.16e14 ms, so MSecsToTimeStamp raises ERangeError.
  EXPECT_THROW(DateTimeToTimeStamp(1e300), EInvalidOp);
  EXPECT_THROW(DateTimeToTimeStamp(std::nan("")), EInvalidOp);
  EXPECT_THROW(MSecsToTimeStamp(Int64{1} << 62), ERangeError);
}

TEST(DateUtils, ClockHookFixesNowDateAndTime) {
  TDateTime fixed = At(2024, 3, 5, 14, 7, 9, 45);
  {
    FixedClock clock(fixed);
    EXPECT_EQ(Now(), fixed);
    // Date and Time are the whole-day and fractional parts of the hooked Now.
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(Time(), EncodeTime(14, 7, 9, 45));
  }
  // Back on the system clock.
  double difference = std::fabs(Now() - SystemClockNow()) * SecsPerDay;
  // The day difference is converted to seconds; the five-second allowance covers the time between
  // the two reads.
  EXPECT_LT(difference, 5.0);
  EXPECT_GT(Now(), At(2020, 1, 1));
}

namespace {

struct FormatCase {
  const char* format;
  const char* expected;  // UTF-8; compared after conversion to Windows-1250
};

// Each format is traced, so a failing expectation names the token under test.
void CheckFormats(const TFormatSettings& fs, TDateTime value, std::initializer_list<FormatCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDateTime(c.format, value, fs), Cp(c.expected));
  }
}

}  // namespace

TEST(FormatDateTime, TokensUnderTheEnglishProfile) {
  TFormatSettings en = EnglishFormatSettings();
  // Among the later cases, c and the empty format give the short date and long time, ddddd and
  // dddddd the short and long date, and t and tt the short and long time; aaaa and aaa print day
  // names as dddd and ddd do.
  CheckFormats(en, At(2024, 3, 5, 14, 7, 9, 45),
               {
                   {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
                   {"yyyy.mm.dd", "2024.03.05"},
                   {"d/m/yy", "5/3/24"},
                   {"y", "24"},
                   {"dd mmm yyyy", "05 Mar 2024"},
                   {"dddd, mmmm d", "Tuesday, March 5"},
                   {"ddd", "Tue"},
                   {"hh:mm", "14:07"},           // m right after h is minutes
                   {"hh 'at' mm", "14 at 07"},   // quoted text does not break that
                   {"mm/dd hh", "03/05 14"},
                   {"hh nn mm", "14 07 03"},     // minutes already taken: month
                   {"h:nn am/pm", "2:07 pm"},
                   {"h:nn AM/PM", "2:07 PM"},
                   {"h a/p", "2 p"},
                   {"hh ampm", "02 PM"},
                   {"z|zz|zzz|s|ss|n", "45|45|045|9|09|7"},
                   {"c", "3/5/2024 2:07:09 PM"},
                   {"", "3/5/2024 2:07:09 PM"},
                   {"ddddd", "3/5/2024"},
                   {"dddddd", "Tuesday, March 5, 2024"},
                   {"t", "2:07 PM"},
                   {"tt", "2:07:09 PM"},
                   {"'Date:' yyyy \"mm\" x", "Date: 2024 mm x"},
                   {"aaaa aaa", "Tuesday Tue"},
               });
  // At midnight c leaves out the time, and a 12-hour clock writes hour 0 as 12.
  CheckFormats(en, At(2024, 3, 5), {{"c", "3/5/2024"}, {"h:nn am/pm", "12:00 am"}});
  CheckFormats(en, At(2024, 3, 5, 0, 30), {{"h:nn ampm", "12:30 AM"}});
  // Noon is 12 PM under ampm, while hh without a designator keeps the 24-hour form.
  CheckFormats(en, At(2024, 3, 5, 12, 0), {{"h:nn ampm", "12:00 PM"}, {"hh:nn", "12:00"}});
  // yyyy pads year 7 to four digits and yy to two.
  CheckFormats(en, At(7, 1, 2), {{"yyyy yy", "0007 07"}});
}

TEST(FormatDateTime, TokensUnderTheHungarianProfile) {
  TFormatSettings hu = HungarianFormatSettings();
  // The Hungarian date separator is a period, so a / in a format prints as a period, and ampm
  // prints the profile's own designators.
  CheckFormats(hu, At(2024, 3, 5, 14, 7, 9, 45),
               {
                   {"c", "2024. 03. 05. 14:07:09"},
                   {"ddddd", "2024. 03. 05."},
                   {"dddddd", "2024. március 5., kedd"},
                   {"dddd", "kedd"},
                   {"ddd", "K"},
                   {"mmmm", "március"},
                   {"mmm", "márc."},
                   {"yyyy/mm/dd", "2024.03.05"},
                   {"h:nn ampm", "2:07 du."},
                   {"t", "14:07"},
               });
  CheckFormats(hu, At(2024, 9, 1), {{"c", "2024. 09. 01."}, {"mmmm dddd", "szeptember vasárnap"}});
  CheckFormats(hu, At(2024, 9, 2, 9, 5), {{"ampm hh:nn", "de. 09:05"}, {"dddd", "hétfő"}});
}

TEST(FormatDateTime, SelfReferringFormatsStop) {
  TFormatSettings fs = EnglishFormatSettings();
  fs.ShortDateFormat = "ddddd|yyyy";  // names itself
  // ShortDateFormat names ddddd itself; the inner ddddd expands to nothing instead of recursing
  // forever, which leaves only |2024.
  EXPECT_EQ(FormatDateTime("ddddd", At(2024, 3, 5), fs), "|2024");
}

// Dates and date-times written with a profile's own formats read back under that profile.
TEST(StrToDate, RoundTripsUnderBothProfiles) {
  // Values from year 1 to 9999 must survive DateToStr and StrToDate, so four-digit years have to
  // be written and read as written.
  FixedClock clock(At(2026, 6, 15));
  const TDateTime dates[] = {At(1, 1, 1),   At(1899, 12, 30), At(1999, 12, 31), At(2000, 2, 29),
                             At(2024, 3, 5), At(2049, 7, 4),   At(9999, 12, 31)};
  const TDateTime times[] = {0, EncodeTime(0, 30, 15, 0), EncodeTime(12, 0, 0, 0), EncodeTime(23, 59, 59, 0),
                             EncodeTime(9, 5, 1, 0)};
  for (const TFormatSettings& fs : {EnglishFormatSettings(), HungarianFormatSettings()}) {
    for (TDateTime d : dates) {
      AnsiString text = DateToStr(d, fs);
      SCOPED_TRACE(text);
      EXPECT_EQ(StrToDate(text, fs), d);
      for (TDateTime t : times) {
        // For negative dates the time is subtracted, because the fraction's magnitude counts
        // forward from midnight (see the -1.25 case above).
        TDateTime value = d >= 0 ? d + t : d - t;
        AnsiString full = DateTimeToStr(value, fs);
        SCOPED_TRACE(full);
        EXPECT_EQ(StrToDateTime(full, fs), value);
        // TimeToStr does not depend on the date, so its round trip is checked once per profile, on
        // the first date only.
        if (d == dates[0]) {
          EXPECT_EQ(StrToTime(TimeToStr(t, fs), fs), t);
        }
      }
    }
  }
}

TEST(StrToDate, ReadsTheProfilesOrderAndShortForms) {
  FixedClock clock(At(2026, 6, 15));
  TFormatSettings en = EnglishFormatSettings();
  TFormatSettings hu = HungarianFormatSettings();
  struct Case {
    const TFormatSettings* fs;
    const char* text;
    // With the clock at 2026, the two-digit window maps 24 to 2024, 75 to 2075 and 76 to 1976.
    TDateTime expected;
  } cases[] = {
      {&en, "3/5/2024", At(2024, 3, 5)},
      {&en, " 3 / 5 / 2024 ", At(2024, 3, 5)},
      {&en, "3/5", At(2026, 3, 5)},       // the current year
      {&en, "3/5/", At(2026, 3, 5)},
      {&en, "3/5/24", At(2024, 3, 5)},    // two-digit years: 1976..2075 around 2026
      {&en, "3/5/75", At(2075, 3, 5)},
      {&en, "3/5/76", At(1976, 3, 5)},
      {&en, "3/5/0024", At(24, 3, 5)},    // four digits are taken as written
      {&hu, "2024.03.05.", At(2024, 3, 5)},
      {&hu, "2024.3.5", At(2024, 3, 5)},
      {&hu, "2024. 03. 05.", At(2024, 3, 5)},
      {&hu, "03.05.", At(2026, 3, 5)},    // month and day, in the year-month-day order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToDate(c.text, *c.fs), c.expected);
  }
  TFormatSettings dmy = EnglishFormatSettings();
  // The field order comes from ShortDateFormat, so with day first, 5/3/2024 is 5 March.
  dmy.ShortDateFormat = "dd/MM/yyyy";
  EXPECT_EQ(StrToDate("5/3/2024", dmy), At(2024, 3, 5));
  EXPECT_EQ(StrToDate("5/3", dmy), At(2026, 3, 5));
}

TEST(StrToDate, GarbageRaisesWithTheText) {
  FixedClock clock(At(2026, 6, 15));
  TFormatSettings en = EnglishFormatSettings();
  for (const char* text : {"", "13/1/2024", "2/30/2024", "3-5-2024", "3/5/2024x", "abc", "3/", "3/5//", "3/5/20245", "2024.03.05."}) {
    SCOPED_TRACE(text);
    // The output keeps 7 on failure. The inputs are a month of 13, a 30 February, the wrong
    // separator, trailing text, missing fields, a five-digit year and the Hungarian form.
    TDateTime v = 7;
    EXPECT_FALSE(TryStrToDate(text, v, en));
    EXPECT_EQ(v, 7);
    EXPECT_EQ(MessageOf<EConvertError>([&] { StrToDate(text, en); }), "'" + AnsiString(text) + "' is not a valid date");
  }
  // The Hungarian profile wants year first and periods, so the English text fails.
  EXPECT_THROW(StrToDate("3/5/2024", HungarianFormatSettings()), EConvertError);
}

TEST(StrToTime, ReadsHoursMinutesSecondsAndDesignators) {
  TFormatSettings en = EnglishFormatSettings();
  TFormatSettings hu = HungarianFormatSettings();
  struct Case {
    const TFormatSettings* fs;
    const char* text;
    // A designator may come before or after the time, in either case; 12 AM is midnight and 12 PM
    // noon. Under the Hungarian profile a comma separates the milliseconds.
    TDateTime expected;
  } cases[] = {
      {&en, "14:07", EncodeTime(14, 7, 0, 0)},
      {&en, "14", EncodeTime(14, 0, 0, 0)},
      {&en, "2:07 PM", EncodeTime(14, 7, 0, 0)},
      {&en, "2:07 pm", EncodeTime(14, 7, 0, 0)},
      {&en, "12:00 AM", 0},
      {&en, "12:30 PM", EncodeTime(12, 30, 0, 0)},
      {&en, "AM 9:15", EncodeTime(9, 15, 0, 0)},
      {&en, "14:07:09.045", EncodeTime(14, 7, 9, 45)},
      {&hu, "14:07:09,045", EncodeTime(14, 7, 9, 45)},
      {&hu, "du. 2:07", EncodeTime(14, 7, 0, 0)},
      {&hu, "2:07 de.", EncodeTime(2, 7, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToTime(c.text, *c.fs), c.expected);
  }
  // With a designator the hour must be 1..12, so 13:00 PM and 0:30 AM fail; 25:00, 14:60 and a
  // dangling colon fail too.
  for (const char* bad : {"25:00", "13:00 PM", "0:30 AM", "14:60", "14:07:", "", "x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(MessageOf<EConvertError>([&] { StrToTime(bad, en); }), "'" + AnsiString(bad) + "' is not a valid time");
  }
}

TEST(StrToDateTime, DateThenOptionalTimeOrTimeAlone) {
  FixedClock clock(At(2026, 6, 15));
  TFormatSettings en = EnglishFormatSettings();
  EXPECT_EQ(StrToDateTime("3/5/2024 2:07:09 PM", en), At(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(StrToDateTime("3/5/2024", en), At(2024, 3, 5));
  // A time alone gives date 0, leaving only the fraction.
  EXPECT_EQ(StrToDateTime("14:07", en), EncodeTime(14, 7, 0, 0));
  EXPECT_EQ(StrToDateTime("2024.03.05. 14:07", HungarianFormatSettings()), At(2024, 3, 5, 14, 7));
  // Trailing text after a valid date and time fails the whole string with the combined message.
  EXPECT_EQ(MessageOf<EConvertError>([&] { StrToDateTime("3/5/2024 14:07 x", en); }),
            "'3/5/2024 14:07 x' is not a valid date and time");
  EXPECT_THROW(StrToDateTime("3/5/2024 25:00", en), EConvertError);
}

TEST(StrToDate, UsesTheProcessWideSettings) {
  FixedClock clock(At(2026, 6, 15));
  // The scope makes the Hungarian profile the default for calls without a settings argument until
  // it is destroyed.
  TFormatSettingsScope hungarian(HungarianFormatSettings());
  EXPECT_EQ(DateToStr(At(2024, 3, 5)), "2024. 03. 05.");
  EXPECT_EQ(StrToDate("2024.03.05."), At(2024, 3, 5));
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd", At(2024, 3, 5)), "2024.03.05");
}
