/*
 * Converts between calendar dates, times of day and TDateTime values, formats values through
 * format strings, and parses date and time text. A TDateTime holds a day number shifted by
 * DateDelta, with the time of day as its fraction. Encoding counts days from 1 January of year 1.
 * Decoding first splits a value in DateTimeToTimeStamp into a day number and a millisecond count,
 * then peels off the 400, 100, 4 and 1-year cycles. FormatDateTime runs a DateTimeFormatter, which
 * scans format tokens and decodes the value at most once. The Str* parsers run a Scanner that
 * reads numbers in the order the short date format shows. Now reads a replaceable clock hook under
 * a mutex; Date, Time and two-digit-year parsing all depend on it.
 */
#include "vcl/rtl/DateUtils.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/FormatSettings.h"

namespace {

// Row 0 holds month lengths for common years and row 1 for leap years, so callers index it with
// IsLeapYear(year) and then month - 1.
constexpr Word kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// A function-local static, created on first use; it guards every read and write of the hook slot.
std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}

// An empty hook here makes Now fall back to SystemClockNow.
TClockHook& ClockHookSlot() {
  static TClockHook hook;
  return hook;
}

[[noreturn]] void RaiseConvert(const char* what, std::string_view text) {
  throw EConvertError("'" + AnsiString(text) + "' is not a valid " + what);
}

// Only the ASCII letters a to z are changed, so bytes outside ASCII never match
// case-insensitively.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Pads on the left with zeros and never truncates: (5, 2) gives "05", but (123, 2) gives "123".
AnsiString PaddedNumber(unsigned value, int digits) {
  AnsiString s = std::to_string(value);
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return s;
}

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
  // A word that would run past the end of the text never matches, so the loop below never indexes
  // out of range.
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiUpper(text[pos + i]) != AsciiUpper(word[i])) return false;
  return true;
}

// ---- FormatDateTime ----

class DateTimeFormatter {
 public:
  // Keeps a reference to the settings, so the formatter must not outlive them.
  DateTimeFormatter(TDateTime value, const TFormatSettings& fs) : value_(value), fs_(fs) {}

  // An empty format acts like "C". Run moves the output out, so each formatter serves a single
  // call.
  AnsiString Run(std::string_view format) {
    Append(format.empty() ? std::string_view("C") : format);
    return std::move(out_);
  }

 private:
  // Decoding is lazy and cached, so a format that uses only time tokens never decodes the date,
  // and repeated tokens decode once.
  void GetDate() {
    if (!haveDate_) {
      DecodeDateFully(value_, year_, month_, day_, dayOfWeek_);
      haveDate_ = true;
    }
  }
  void GetTime() {
    if (!haveTime_) {
      DecodeTime(value_, hour_, min_, sec_, msec_);
      haveTime_ = true;
    }
  }
  void Number(unsigned value, int digits) { out_ += PaddedNumber(value, digits); }
  // A part of the time (minutes, seconds, milliseconds) padded to the token's length, at most maxDigits.
  void TimeNumber(Word DateTimeFormatter::*part, int tokenLength, int maxDigits) {
    GetTime();
    Number(this->*part, std::min(tokenLength, maxDigits));
  }
  void MonthName(const std::array<AnsiString, 12>& names) {
    GetDate();
    // A value on or before day 0 decodes to month 0, so no name is written for it.
    if (month_ >= 1 && month_ <= 12) out_ += names[month_ - 1];
  }
  void DayName(const std::array<AnsiString, 7>& names) {
    GetDate();
    if (dayOfWeek_ >= 1 && dayOfWeek_ <= 7) out_ += names[dayOfWeek_ - 1];
  }

  // Whether an am/pm token follows an hour token (quoted text skipped). The search stops at the
  // first 'a' or the next hour token, as the first letter of the designator has to be the next 'a'.
  static bool AmPmFollows(std::string_view f, size_t pos) {
    bool quoted = false;
    for (size_t p = pos; p < f.size(); ++p) {
      char c = f[p];
      if (c == '\'' || c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == 'a' || c == 'A')) {
        return StartsWithNoCase(f, p, "AM/PM") || StartsWithNoCase(f, p, "A/P") || StartsWithNoCase(f, p, "AMPM");
      } else if (!quoted && (c == 'h' || c == 'H')) {
        return false;
      }
    }
    return false;
  }

  // Nested formats (c, ddddd, dddddd, t, tt) expand two levels deep at most, so a format that names
  // itself cannot recurse forever.
  void Append(std::string_view f) {
    if (level_ >= 2) return;
    ++level_;
    // Each format, outer or nested, starts with no previous letter, so an "m" at its start means
    // the month.
    lastToken_ = ' ';
    size_t i = 0;
    while (i < f.size()) {
      // The lambda below consumes the following repeats of exactly this character, with case
      // counting. "mm" is one two-letter token, but "mM" is two one-letter tokens.
      char starter = f[i++];
      auto count = [&]() {
        int n = 1;
        while (i < f.size() && f[i] == starter) {
          ++i;
          ++n;
        }
        return n;
      };
      char token = AsciiUpper(starter);
      if (token >= 'A' && token <= 'Z') {
        // An M whose last preceding letter was H means minutes. Non-letters such as ':' do not
        // reset this, so "h:m" prints minutes, while in "hh dd mm" the D comes between and the M
        // stays the month.
        if (token == 'M' && lastToken_ == 'H') token = 'N';
        lastToken_ = token;
      }
      switch (token) {
        case 'Y': {
          int n = count();
          GetDate();
          // "y" and "yy" give the year modulo 100 in two digits, and three or more letters give
          // four digits. For 2024 these print "24" and "2024".
          if (n <= 2)
            Number(year_ % 100, 2);
          else
            Number(year_, 4);
          break;
        }
        case 'M': {
          int n = count();
          GetDate();
          // "m" prints the month unpadded, "mm" pads it to two digits, "mmm" prints the short name
          // and four or more letters print the long name.
          if (n <= 2)
            Number(month_, n);
          else if (n == 3)
            MonthName(fs_.ShortMonthNames);
          else
            MonthName(fs_.LongMonthNames);
          break;
        }
        case 'D': {
          int n = count();
          // "d" and "dd" print the day number, 3 and 4 letters print the day names, 5 letters
          // expand the short date format, and 6 or more expand the long date format.
          switch (n) {
            case 1:
            case 2:
              GetDate();
              Number(day_, n);
              break;
            case 3: DayName(fs_.ShortDayNames); break;
            case 4: DayName(fs_.LongDayNames); break;
            case 5: Append(fs_.ShortDateFormat); break;
            default: Append(fs_.LongDateFormat); break;
          }
          break;
        }
        case 'H': {
          int n = count();
          GetTime();
          // Once an am/pm token follows, use12Hour_ stays set for the rest of the run, including
          // later hour tokens. Hours 0, 12 and 13 then print as 12, 12 and 1.
          if (AmPmFollows(f, i)) use12Hour_ = true;
          unsigned h = hour_;
          if (use12Hour_) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
          Number(h, std::min(n, 2));
          break;
        }
        case 'N': TimeNumber(&DateTimeFormatter::min_, count(), 2); break;
        case 'S': TimeNumber(&DateTimeFormatter::sec_, count(), 2); break;
        case 'Z': TimeNumber(&DateTimeFormatter::msec_, count(), 3); break;
        case 'T': {
          int n = count();
          // "t" expands the short time format, and "tt" or longer expands the long time format.
          Append(n == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat);
          break;
        }
        case 'A': {
          GetTime();
          // i already points past the 'a', so p is the position of the 'a' itself. This case moves
          // i by hand rather than calling count().
          size_t p = i - 1;
          bool pm = hour_ >= 12;
          if (StartsWithNoCase(f, p, "AM/PM")) {
            // The designator is copied from the format text with its own case, so "am/pm" prints
            // "am" or "pm". p + 3 is the start of the second half.
            out_.append(f.substr(pm ? p + 3 : p, 2));
            i = p + 5;
            use12Hour_ = true;
          } else if (StartsWithNoCase(f, p, "A/P")) {
            // The single letter before or after the slash is printed as written in the format.
            out_ += f[pm ? p + 2 : p];
            i = p + 3;
            use12Hour_ = true;
          } else if (StartsWithNoCase(f, p, "AMPM")) {
            out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
            i = p + 4;
            use12Hour_ = true;
          } else if (StartsWithNoCase(f, p, "AAAA")) {
            DayName(fs_.LongDayNames);
            i = p + 4;
          } else if (StartsWithNoCase(f, p, "AAA")) {
            DayName(fs_.ShortDayNames);
            i = p + 3;
          } else {
            // A lone 'a' that starts none of these tokens is printed as a literal.
            out_ += starter;
          }
          break;
        }
        case 'C': {
          // Repeated c letters are consumed and ignored. The time part is added only when the
          // hour, minute or second is non-zero, so exact midnight prints the date alone, and
          // milliseconds do not count.
          count();
          Append(fs_.ShortDateFormat);
          GetTime();
          if (hour_ != 0 || min_ != 0 || sec_ != 0) {
            out_ += ' ';
            Append(fs_.LongTimeFormat);
          }
          break;
        }
        case '/':
          // A separator of 0 means none, and the character prints nothing.
          if (fs_.DateSeparator != 0) out_ += fs_.DateSeparator;
          break;
        case ':':
          if (fs_.TimeSeparator != 0) out_ += fs_.TimeSeparator;
          break;
        case '\'':
        case '"': {
          // Text up to the next quote of the same kind is copied unchanged, and an unmatched quote
          // runs to the end. A doubled quote ('') prints nothing.
          size_t end = f.find(starter, i);
          if (end == std::string_view::npos) end = f.size();
          out_.append(f.substr(i, end - i));
          i = end < f.size() ? end + 1 : end;
          break;
        }
        default:
          out_ += starter;
          break;
      }
    }
    // The nesting depth is restored, so a sibling token at the same level can expand its own
    // nested format.
    --level_;
  }

  TDateTime value_;
  const TFormatSettings& fs_;
  AnsiString out_;
  int level_ = 0;
  char lastToken_ = ' ';
  bool use12Hour_ = false;
  bool haveDate_ = false;
  bool haveTime_ = false;
  Word year_ = 0, month_ = 0, day_ = 0, dayOfWeek_ = 0;
  Word hour_ = 0, min_ = 0, sec_ = 0, msec_ = 0;
};

// ---- parsing ----

enum class DateOrder { MDY, DMY, YMD };

// The first of the letters d, m, y (or an era e) in the short date format decides the order.
DateOrder GetDateOrder(std::string_view format) {
  for (char c : format) {
    switch (AsciiUpper(c)) {
      case 'E':
      case 'Y': return DateOrder::YMD;
      case 'M': return DateOrder::MDY;
      case 'D': return DateOrder::DMY;
      default: break;
    }
  }
  // A format with none of these letters falls back to month-day-year.
  return DateOrder::MDY;
}

// Reads date and time parts from text, skipping spaces before each item. pos_ moves past an item
// only when it matches, so a failed optional match leaves only the skipped spaces consumed.
class Scanner {
 public:
  Scanner(std::string_view text, const TFormatSettings& fs) : s_(text), fs_(fs) {}

  bool AtEnd() const { return pos_ >= s_.size(); }
  void Blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  // Up to the first four significant digits of a number (leading zeros do not count).
  bool Number(Word& value, int& length) {
    Blanks();
    size_t i = pos_;
    unsigned n = 0;
    // Reading stops once the value reaches four significant digits. "12345" reads 1234 and leaves
    // "5" unread, which then fails the whole-text check. length counts every digit read, so "0024"
    // has length 4 and is taken as the year 24, not as a two-digit year.
    while (i < s_.size() && s_[i] >= '0' && s_[i] <= '9' && n < 1000) {
      n = n * 10 + static_cast<unsigned>(s_[i] - '0');
      ++i;
    }
    // When no digit is found the call fails, though the spaces before it stay skipped.
    if (i == pos_) return false;
    length = static_cast<int>(i - pos_);
    pos_ = i;
    value = static_cast<Word>(n);
    return true;
  }
  bool Char(char c) {
    Blanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool String(std::string_view symbol) {
    // An empty symbol never matches, so empty am/pm settings fall through to the literal "AM" and
    // "PM".
    if (symbol.empty()) return false;
    Blanks();
    if (!StartsWithNoCase(s_, pos_, symbol)) return false;
    pos_ += symbol.size();
    return true;
  }

  bool Date(TDateTime& date) {
    DateOrder order = GetDateOrder(fs_.ShortDateFormat);
    Word n1 = 0, n2 = 0, n3 = 0;
    int l1 = 0, l2 = 0, l3 = 0;
    // A date needs at least a number, the separator and a second number; "5" alone or "5/" fails.
    if (!(Number(n1, l1) && Char(fs_.DateSeparator) && Number(n2, l2))) return false;
    unsigned y, m, d;
    // A separator not followed by a number ends a two-number date ("03.05." in year-month-day
    // order): it is the trailing separator, not the one before the year.
    bool third = false;
    bool trailing = false;
    if (Char(fs_.DateSeparator)) {
      third = Number(n3, l3);
      trailing = !third;
    }
    if (third) {
      int yearLength;
      switch (order) {
        case DateOrder::MDY: y = n3; yearLength = l3; m = n1; d = n2; break;
        case DateOrder::DMY: y = n3; yearLength = l3; m = n2; d = n1; break;
        default: y = n1; yearLength = l1; m = n2; d = n3; break;
      }
      // A one- or two-digit year is placed relative to the current year minus the window. For
      // example, in 2024 with a window of 50, the base is 1974 and its century is 1900: "80"
      // becomes 1980, and "30" becomes 1930, which is below 1974, so it becomes 2030. With a
      // window of 0 the century of the current year is used.
      if (yearLength <= 2) {
        Word currentYear, junkMonth, junkDay;
        DecodeDate(::Date(), currentYear, junkMonth, junkDay);
        int centuryBase = currentYear - fs_.TwoDigitYearCenturyWindow;
        y += static_cast<unsigned>(centuryBase / 100 * 100);
        if (fs_.TwoDigitYearCenturyWindow > 0 && static_cast<int>(y) < centuryBase) y += 100;
      }
    } else {
      // Without a year the two numbers keep the order they have in the short date format.
      Word currentYear, junkMonth, junkDay;
      DecodeDate(::Date(), currentYear, junkMonth, junkDay);
      y = currentYear;
      if (order == DateOrder::DMY) {
        d = n1;
        m = n2;
      } else {
        m = n1;
        d = n2;
      }
    }
    if (!trailing) Char(fs_.DateSeparator);  // the trailing separator of formats such as "yyyy.MM.dd."
    Blanks();
    // Adding the century can push y past the Word range, so it is checked before narrowing.
    if (y > 0xFFFF || m > 0xFFFF || d > 0xFFFF) return false;
    // Impossible dates such as 31 February fail here rather than rolling over.
    return TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), date);
  }

  int Designator() {  // 0 am, 12 pm, -1 none
    // The settings' designators are tried before the plain English ones, and both comparisons
    // ignore ASCII case.
    if (String(fs_.TimeAMString) || String("AM")) return 0;
    if (String(fs_.TimePMString) || String("PM")) return 12;
    return -1;
  }

  bool Time(TDateTime& time) {
    // A designator may come before or after the numbers, so "PM 3:05" and "3:05 pm" both read as
    // 15:05. Seconds are read only after minutes, and milliseconds only after the seconds and a
    // decimal separator.
    int baseHour = Designator();
    Word hour = 0, min = 0, sec = 0, msec = 0;
    int junk;
    if (!Number(hour, junk)) return false;
    if (Char(fs_.TimeSeparator)) {
      if (!Number(min, junk)) return false;
      if (Char(fs_.TimeSeparator)) {
        if (!Number(sec, junk)) return false;
        if (Char(fs_.DecimalSeparator) && !Number(msec, junk)) return false;
      }
    }
    // The designator is looked for after the numbers only when none came before them.
    if (baseHour < 0) baseHour = Designator();
    if (baseHour >= 0) {
      // With a designator the hour must be 1 to 12. 12 am becomes 0, 12 pm stays 12, and "0 PM" or
      // "13 AM" fail.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour = static_cast<Word>(hour + baseHour);
    }
    Blanks();
    // Minutes, seconds or milliseconds out of range make the parse fail here.
    return TryEncodeTime(hour, min, sec, msec, time);
  }

 private:
  std::string_view s_;
  const TFormatSettings& fs_;
  size_t pos_ = 0;
};

}  // namespace

// Gregorian rule: 1900 is not a leap year, but 2000 is.
bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
  // Throws for a month outside 1 to 12, even though the month table would otherwise be indexed out
  // of range.
  if (month < 1 || month > 12) throw EConvertError("Invalid argument to date encode");
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

Word DaysInMonth(TDateTime date) {
  Word y, m, d;
  DecodeDate(date, y, m, d);
  return DaysInAMonth(y, m);
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  // Years are limited to 1 to 9999, and days are checked against the month's real length.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  const Word* table = kMonthDays[IsLeapYear(year) ? 1 : 0];
  if (day < 1 || day > table[month - 1]) return false;
  Integer days = day;
  // days becomes the day of the year, counting from 1 on 1 January, by adding the lengths of the
  // months before.
  for (int i = 0; i < month - 1; ++i) days += table[i];
  Integer y = year - 1;
  // Adds the days of all earlier years, with their leap days counted by the Gregorian rule, then
  // shifts by DateDelta. 1 January of year 1 becomes 1 - DateDelta.
  date = static_cast<TDateTime>(y * 365 + y / 4 - y / 100 + y / 400 + days - DateDelta);
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= HoursPerDay || min >= MinsPerHour || sec >= SecsPerMin || msec >= MSecsPerSec) return false;
  // Milliseconds since midnight, which become a fraction of the day once divided by MSecsPerDay.
  Integer ms = ((hour * MinsPerHour + min) * SecsPerMin + sec) * MSecsPerSec + msec;
  time = static_cast<TDateTime>(ms) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec) {
  TDateTime d = EncodeDate(year, month, day);
  TDateTime t = EncodeTime(hour, min, sec, msec);
  // For dates before the epoch the time is subtracted, so the magnitude grows with the time of
  // day: day -2 with a fraction of 0.25 gives -2.25. DateTimeToTimeStamp reads this back through
  // the absolute fractional part.
  return d >= 0 ? d + t : d - t;
}

bool DecodeDateFully(TDateTime date, Word& year, Word& month, Word& day, Word& dayOfWeek) {
  // These are the days in 1, 4, 100 and 400 years: 365, 1461, 36524 and 146097, where a century
  // lacks one leap day and every fourth century regains it.
  constexpr Integer D1 = 365;
  constexpr Integer D4 = D1 * 4 + 1;
  constexpr Integer D100 = D4 * 25 - 1;
  constexpr Integer D400 = D100 * 4 + 1;
  Integer t = DateTimeToTimeStamp(date).Date;
  // Day numbers at or before 0 lie before year 1. All outputs are zeroed, and the result is false,
  // as for a common year.
  if (t <= 0) {
    year = month = day = dayOfWeek = 0;
    return false;
  }
  // The day of the week, 1 to 7, is taken before the day number becomes zero-based. The function's
  // return value is the leap-year flag, not success.
  dayOfWeek = static_cast<Word>(t % 7 + 1);
  --t;
  Integer y = 1;
  y += t / D400 * 400;
  t %= D400;
  Integer i = t / D100;
  Integer d = t % D100;
  // t % D400 can reach 4 * D100 on the last day, which would give i == 4. That day is folded back
  // into the fourth century instead.
  if (i == 4) {  // the last day of a 400-year cycle
    --i;
    d += D100;
  }
  y += i * 100;
  y += d / D4 * 4;
  d %= D4;
  i = d / D1;
  d %= D1;
  // In the same way, the last day of a four-year cycle is day 365 of its fourth year.
  if (i == 4) {  // the last day of a leap cycle
    --i;
    d += D1;
  }
  y += i;
  bool leap = IsLeapYear(static_cast<Word>(y));
  const Word* table = kMonthDays[leap ? 1 : 0];
  Integer m = 1;
  // Month lengths are subtracted until d fits inside the current month; d stays zero-based, hence
  // d + 1 below.
  while (d >= table[m - 1]) {
    d -= table[m - 1];
    ++m;
  }
  year = static_cast<Word>(y);
  month = static_cast<Word>(m);
  day = static_cast<Word>(d + 1);
  return leap;
}

void DecodeDate(TDateTime date, Word& year, Word& month, Word& day) {
  Word dow;
  DecodeDateFully(date, year, month, day, dow);
}

void DecodeTime(TDateTime time, Word& hour, Word& min, Word& sec, Word& msec) {
  // Uses the same rounded millisecond count as DecodeDate, so 23:59:59.9996 decodes as 00:00 of
  // the next day, not as a late time.
  Integer ms = DateTimeToTimeStamp(time).Time;
  msec = static_cast<Word>(ms % MSecsPerSec);
  ms /= MSecsPerSec;
  sec = static_cast<Word>(ms % SecsPerMin);
  ms /= SecsPerMin;
  min = static_cast<Word>(ms % MinsPerHour);
  hour = static_cast<Word>(ms / MinsPerHour);
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                    Word& msec) {
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

Word DayOfWeek(TDateTime date) {
  Integer t = DateTimeToTimeStamp(date).Date;
  // The extra + 7 keeps the remainder non-negative for day numbers before year 1, so the result is
  // always 1 to 7. DecodeDateFully gives 0 for those days instead.
  return static_cast<Word>((t % 7 + 7) % 7 + 1);
}

// Swaps the hook under the mutex and returns the one it replaced, so a caller can restore it
// later; passing an empty hook goes back to the system clock.
TClockHook SetClockHook(TClockHook hook) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  TClockHook previous = std::move(ClockHookSlot());
  ClockHookSlot() = std::move(hook);
  return previous;
}

TDateTime Now() {
  TClockHook hook;
  {
    std::lock_guard<std::mutex> lock(ClockMutex());
    // The hook is copied under the lock and called after the lock is released. A hook that calls
    // SetClockHook therefore does not deadlock, and a slow hook does not block other callers.
    hook = ClockHookSlot();
  }
  return hook ? hook() : SystemClockNow();
}

// Date keeps only the day of Now, and Time keeps only its fraction. Both go through
// DateTimeToTimeStamp, so the rounding near midnight applies to them too.
TDateTime Date() { return static_cast<TDateTime>(DateTimeToTimeStamp(Now()).Date - DateDelta); }

TDateTime Time() { return static_cast<TDateTime>(DateTimeToTimeStamp(Now()).Time) / MSecsPerDay; }

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // The day number must stay an Integer after DateDelta is added.
  constexpr double kLimit = 2147483647.0 - DateDelta - 1;
  // Written as a negated less-than so that NaN fails the test as well.
  if (!(std::fabs(value) < kLimit)) throw EInvalidOp("Invalid floating point operation");
  double days = std::trunc(value);
  // Round half to even, as the FPU's default mode does.
  auto ms = static_cast<Integer>(std::nearbyint(std::fabs(value - days) * MSecsPerDay));
  auto date = static_cast<Integer>(days) + DateDelta;
  if (ms >= MSecsPerDay) {  // 23:59:59.9996 and later belong to the next day
    ms = 0;
    ++date;
  }
  return TTimeStamp{ms, date};
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  // Rejects days at or before 0 and times outside one day. A day before the epoch is then combined
  // with the same sign rule as EncodeDateTime.
  if (stamp.Date <= 0 || stamp.Time < 0 || stamp.Time >= MSecsPerDay)
    throw EConvertError("'" + std::to_string(stamp.Date) + "." + std::to_string(stamp.Time) +
                        "' is not a valid timestamp");
  auto day = static_cast<TDateTime>(stamp.Date - DateDelta);
  TDateTime time = static_cast<TDateTime>(stamp.Time) / MSecsPerDay;
  return day < 0 ? day - time : day + time;
}

Int64 TimeStampToMSecs(const TTimeStamp& stamp) {
  // Computed in Int64, because the day number times MSecsPerDay overflows Integer.
  return static_cast<Int64>(stamp.Date) * MSecsPerDay + stamp.Time;
}

TTimeStamp MSecsToTimeStamp(Int64 msecs) {
  // C++ division truncates toward zero, so a negative remainder is moved up into range with the
  // day moved down: -1 ms becomes the last millisecond of day -1. CheckedCast guards the narrowing
  // of the day.
  Int64 date = msecs / MSecsPerDay;
  Int64 time = msecs % MSecsPerDay;
  if (time < 0) {
    time += MSecsPerDay;
    --date;
  }
  return TTimeStamp{static_cast<Integer>(time), CheckedCast<Integer>(date)};
}

AnsiString FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings) {
  return DateTimeFormatter(value, settings).Run(format);
}

AnsiString FormatDateTime(std::string_view format, TDateTime value) {
  // Uses the settings object that FormatSettings() returns; the same holds for every overload
  // below that has no settings parameter.
  return FormatDateTime(format, value, FormatSettings());
}

AnsiString DateToStr(TDateTime value, const TFormatSettings& settings) {
  // "ddddd" expands the short date format; "tt" below expands the long time format, and "c" gives
  // the short date plus the long time when the time is not midnight.
  return FormatDateTime("ddddd", value, settings);
}
AnsiString DateToStr(TDateTime value) { return DateToStr(value, FormatSettings()); }

AnsiString TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("tt", value, settings);
}
AnsiString TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings()); }

AnsiString DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}
AnsiString DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }

namespace {

// The whole text read by one part of the scanner (a date or a time); value is left alone on failure.
bool TryScanWhole(std::string_view text, TDateTime& value, const TFormatSettings& settings,
                  bool (Scanner::*part)(TDateTime&)) {
  Scanner scan(text, settings);
  TDateTime read;
  // Text left unread after the part fails the parse, so "5/3/2024x" is rejected.
  if (!(scan.*part)(read) || !scan.AtEnd()) return false;
  value = read;
  return true;
}

using TTryStrToDateTime = bool (*)(std::string_view, TDateTime&, const TFormatSettings&);

// The value tryParse reads from the text; EConvertError "'<text>' is not a valid <what>" when it fails.
TDateTime ParseOrRaise(std::string_view text, const TFormatSettings& settings, TTryStrToDateTime tryParse,
                       const char* what) {
  TDateTime value;
  if (!tryParse(text, value, settings)) RaiseConvert(what, text);
  return value;
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  return TryScanWhole(text, value, settings, &Scanner::Date);
}
bool TryStrToDate(std::string_view text, TDateTime& value) { return TryStrToDate(text, value, FormatSettings()); }

TDateTime StrToDate(std::string_view text, const TFormatSettings& settings) {
  return ParseOrRaise(text, settings, TryStrToDate, "date");
}
TDateTime StrToDate(std::string_view text) { return StrToDate(text, FormatSettings()); }

bool TryStrToTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  return TryScanWhole(text, value, settings, &Scanner::Time);
}
bool TryStrToTime(std::string_view text, TDateTime& value) { return TryStrToTime(text, value, FormatSettings()); }

TDateTime StrToTime(std::string_view text, const TFormatSettings& settings) {
  return ParseOrRaise(text, settings, TryStrToTime, "time");
}
TDateTime StrToTime(std::string_view text) { return StrToTime(text, FormatSettings()); }

bool TryStrToDateTime(std::string_view text, TDateTime& value, const TFormatSettings& settings) {
  Scanner scan(text, settings);
  TDateTime d, t = 0;
  // Reads a date, then either the end of the text or a time followed by the end; a date alone gets
  // midnight. The sign rule matches EncodeDateTime.
  if (scan.Date(d) && (scan.AtEnd() || (scan.Time(t) && scan.AtEnd()))) {
    value = d >= 0 ? d + t : d - t;
    return true;
  }
  // A fresh scan of the whole text reads a time alone: "14:30" fails as a date at the missing date
  // separator and is read here.
  return TryStrToTime(text, value, settings);  // a time alone
}
bool TryStrToDateTime(std::string_view text, TDateTime& value) {
  return TryStrToDateTime(text, value, FormatSettings());
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& settings) {
  return ParseOrRaise(text, settings, TryStrToDateTime, "date and time");
}
TDateTime StrToDateTime(std::string_view text) { return StrToDateTime(text, FormatSettings()); }
