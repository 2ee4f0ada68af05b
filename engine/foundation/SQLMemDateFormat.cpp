/*
 * Compiles a date pattern once into a list of items, each a pattern word or a run of literal text,
 * found by matching the longest word first. Formatting, parsing and length sizing each walk that
 * list in order and switch on the token, so they stay in step with one another. Parsing keeps its
 * position in a TDateParser that advances as each item consumes text, and its fields default to
 * zero. The value-buffer routines size a value by base data type, fill a TSQLMemBlock and hand it
 * to the caller through Release. Compiling reads the look-ahead that StartDateFormatUnit fixes,
 * and computes it itself before that step has run.
 */
#include "engine/foundation/SQLMemDateFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemDecUtil.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumConv.h"

namespace {

// The pattern words in token order.
constexpr std::array<std::string_view, 28> kTokenWords = {
    "YYYY", "YY",   "YEAR", "Q",  "MONTH", "MON", "MM", "M",   "RM", "DDD", "DD",  "DAY", "DY",  "DW",
    "D",    "HH12", "HH24", "HH", "H12",   "H24", "H",  "NN",  "N",  "SS",  "S",   "ZZZ", "Z",   "AMPM"};

// Index is month minus one. RM writes these numerals, and parsing accepts only an exact match of
// one of them.
constexpr std::array<std::string_view, 12> kRomanMonths = {"I",   "II", "III", "IV", "V",  "VI",
                                                           "VII", "VIII", "IX", "X", "XI", "XII"};

// Scans the whole table, so adding a longer word widens the compiler's look-ahead with no other
// change. With the current table the result is 5 ("MONTH").
Integer ComputeMaxTokenLength() {
  std::size_t longest = 0;
  for (std::string_view w : kTokenWords) longest = std::max(longest, w.size());
  return static_cast<Integer>(longest);
}

// Zero means the start-up step has not run yet; DateFormatMaxTokenLength then computes the value
// instead of returning 0, which would make every character a literal.
Integer maxTokenLength = 0;  // set by the start-up step; computed on demand before it

[[noreturn]] void UnknownDateFormatType() { throw Exception("Unknown DateFormatType"); }

[[noreturn]] void NotAnInteger(std::string_view text) {
  throw EConvertError("'" + AnsiString(text) + "' is not a valid integer value");
}

[[noreturn]] void NotADate(std::string_view text) {
  throw EConvertError("'" + AnsiString(text) + "' is not a valid date");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Strict decimal digits: the pattern's number fields take no sign, blank or hex prefix.
Integer DecimalValue(std::string_view digits) {
  // An empty run, such as a field that starts at the end of the text, is refused like any other
  // non-number.
  if (digits.empty()) NotAnInteger(digits);
  Integer v = 0;
  for (char c : digits) {
    if (!IsDigit(c)) NotAnInteger(digits);
    v = v * 10 + (c - '0');  // at most four digits are ever taken
  }
  return v;
}

// Maps 0..23 to 0..11, e.g. 12 gives 0 and 23 gives 11.
Word Hour12(Word hour) { return static_cast<Word>(hour % 12); }

// Adds the lengths of the earlier months of the same year to the day, e.g. 1 March 2024 gives 31 +
// 29 + 1 = 61.
Integer DayOfYear(TDateTime value) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  Integer n = day;
  for (Word m = 1; m < month; ++m) n += DaysInAMonth(year, m);
  return n;
}

// Monday = 1 .. Sunday = 7, counted from 1 January of year 1 (a Monday, day number 1).
// Worked in floating point, so that no date-time overflows an integer on the way.
Integer WeekDay(TDateTime value) {
  // NaN or infinity would make fmod meaningless, so such values are refused before the arithmetic.
  if (!std::isfinite(value)) throw EConvertError("Invalid argument to date encode");
  // trunc drops the time of day, DateDelta moves the TDateTime day number onto the count from year
  // 1, and the minus one makes that day 1 leave remainder 0, which is Monday.
  double r = std::fmod(std::trunc(value) + DateDelta - 1, 7.0);
  // fmod keeps the sign of its dividend, so days before year 1 give a negative remainder that is
  // wrapped into 0..6.
  if (r < 0) r += 7;
  return static_cast<Integer>(r) + 1;
}

// Number fields whose text has no fixed width.
bool IsVariableWidth(TDateFormatToken t) {
  // These tokens write text whose length depends on the value, e.g. M writes "1" or "11".
  // Fixed-width fields such as MM or YYYY always end where the parser expects them.
  switch (t) {
    case dftM:
    case dftD:
    case dftDDD:
    case dftH12:
    case dftH24:
    case dftH:
    case dftN:
    case dftS:
    case dftZ:
    case dftRM: return true;
    default: return false;
  }
}

// Whether the text an item writes may start with a character that would continue the field before it.
bool ContinuesField(TDateFormatToken before, const TDateFormater::TItem& item) {
  // Only I, V and X can extend a Roman numeral, so digits after RM are harmless. A following RM
  // counts as continuing it, because every numeral starts with one of those letters.
  if (before == dftRM) {
    const char first = item.token == dftLiteral ? item.text[0] : item.token == dftRM ? 'I' : '\0';
    return first == 'I' || first == 'V' || first == 'X';
  }
  // Literal items are never empty, because the compiler does not push empty ones, so text[0] is
  // always a real character. "M-D" stays readable, while "M1" is refused.
  if (item.token == dftLiteral) return IsDigit(item.text[0]);
  // Every token not listed here writes digits, which would extend a preceding number.
  switch (item.token) {
    case dftMONTH:
    case dftMON:
    case dftRM:
    case dftDAY:
    case dftDY:
    case dftAMPM: return false;
    default: return true;
  }
}

// Measures bytes, and gives 0 for an empty list, so the callers' minimum applies.
std::size_t LongestName(std::span<const AnsiString> names) {
  std::size_t n = 0;
  for (const AnsiString& s : names) n = std::max(n, s.size());
  return n;
}

// The parse state of one StrToDateTime call.
class TDateParser {
 public:
  // Keeps references to the text and to the settings, so the parser must not outlive either of
  // them.
  TDateParser(std::string_view text, const TFormatSettings& settings) : text_(text), fs_(settings) {}

  // The text of exactly n characters (fewer at the end of the text).
  std::string_view Take(std::size_t n) {
    // pos_ may already lie past the end after Skip; clamping makes substr return an empty view
    // instead of throwing. A short result then fails in DecimalValue.
    const std::string_view s = text_.substr(std::min(pos_, text_.size()), n);
    pos_ += s.size();
    return s;
  }

  // The character at the position, then following digits, to n characters in all.
  Integer ReadDigits(std::size_t n) {
    // The first character is taken even when it is not a digit, so DecimalValue refuses it. After
    // that, digits are read up to n characters: with n = 2, "7/4" reads "7" and "123" reads "12".
    const std::size_t start = std::min(pos_, text_.size());
    std::size_t end = start;
    if (end < text_.size()) ++end;
    while (end < text_.size() && end - start < n && IsDigit(text_[end])) ++end;
    pos_ = end;
    return DecimalValue(text_.substr(start, end - start));
  }

  // Takes up to four characters, the length of "VIII", and looks the upper-cased run up in the
  // table. "XII" gives 12, while a run such as "IIII" matches nothing and raises NotADate.
  Integer ReadRoman() {
    const std::size_t start = std::min(pos_, text_.size());
    std::size_t end = start;
    if (end < text_.size()) ++end;
    while (end < text_.size() && end - start < 4 && (text_[end] == 'I' || text_[end] == 'V' || text_[end] == 'X')) ++end;
    pos_ = end;
    const AnsiString numeral = UpperCase(text_.substr(start, end - start));
    for (std::size_t i = 0; i < kRomanMonths.size(); ++i) {
      if (numeral == kRomanMonths[i]) return static_cast<Integer>(i + 1);
    }
    NotADate(text_);
  }

  // The longest name of the lists that the text continues with, compared by the locale with case
  // ignored; returns its index within its list.
  std::size_t ReadName(std::span<const AnsiString> first, std::span<const AnsiString> second) {
    // Searches both lists. Because a name must be strictly longer than the best so far, the
    // longest match wins, and on equal length the earlier one found, from the first list, is kept.
    const std::string_view rest = text_.substr(std::min(pos_, text_.size()));
    std::size_t bestLength = 0, bestIndex = 0;
    for (std::span<const AnsiString> names : {first, second}) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        const AnsiString& name = names[i];
        // Empty names would match any text and are skipped, as are names longer than the text
        // still to read.
        if (name.empty() || name.size() <= bestLength || name.size() > rest.size()) continue;
        if (AnsiSameText(rest.substr(0, name.size()), name)) {
          bestLength = name.size();
          bestIndex = i;
        }
      }
    }
    if (bestLength == 0) NotADate(text_);
    pos_ += bestLength;
    return bestIndex;
  }

  // Advances by the literal's length without comparing characters; a position past the end is
  // clamped by the later reads.
  void Skip(std::size_t n) { pos_ += n; }

  const TFormatSettings& Settings() const { return fs_; }

 private:
  std::string_view text_;
  const TFormatSettings& fs_;
  std::size_t pos_ = 0;
};

// Checks the range before narrowing to Word, so a value such as 70000 raises instead of wrapping
// to 4464.
Word ToDateField(Integer v) {
  if (v < 0 || v > 0xFFFF) throw EConvertError("Invalid argument to date encode");
  return static_cast<Word>(v);
}

Word ToTimeField(Integer v) {
  if (v < 0 || v > 0xFFFF) throw EConvertError("Invalid argument to time encode");
  return static_cast<Word>(v);
}

}  // namespace

// ---- compiling ----

Integer DateFormatMaxTokenLength() { return maxTokenLength > 0 ? maxTokenLength : ComputeMaxTokenLength(); }

// Must run before patterns are compiled on several threads, since DateFormatMaxTokenLength only
// reads the plain global.
void StartDateFormatUnit() { maxTokenLength = ComputeMaxTokenLength(); }

// Makes one pass over the pattern, collecting quoted text, pattern words and other characters. It
// then checks each adjacent pair of items, so that parsing can be refused later instead of
// misreading text.
TDateFormater::TDateFormater(std::string_view pattern) {
  const std::size_t longest = static_cast<std::size_t>(DateFormatMaxTokenLength());
  AnsiString literal;
  // Moving and then clearing leaves the accumulator empty and reusable. Because empty runs are
  // never pushed, every literal item has at least one character.
  auto flushLiteral = [&] {
    if (!literal.empty()) items_.push_back({dftLiteral, std::move(literal)});
    literal.clear();
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
      flushLiteral();
      // A quote with no closing partner makes the rest of the pattern literal. An empty pair such
      // as '' adds nothing.
      std::size_t end = pattern.find(c, i + 1);
      if (end == std::string_view::npos) end = pattern.size();
      AnsiString quoted(pattern.substr(i + 1, end - i - 1));
      if (!quoted.empty()) items_.push_back({dftLiteral, std::move(quoted)});
      i = end < pattern.size() ? end + 1 : end;
      continue;
    }
    bool matched = false;
    // Tries the longest length first, so "MONTH" becomes one item rather than MON followed by
    // "TH", and "hh24" upper-cases to HH24 before HH is tried. The token number is the word's
    // index in kTokenWords, so that table must keep the enum's order.
    for (std::size_t len = std::min(longest, pattern.size() - i); len > 0 && !matched; --len) {
      const AnsiString candidate = UpperCase(pattern.substr(i, len));
      for (std::size_t t = 0; t < kTokenWords.size(); ++t) {
        if (candidate == kTokenWords[t]) {
          flushLiteral();
          items_.push_back({static_cast<TDateFormatToken>(t), AnsiString()});
          i += len;
          matched = true;
          break;
        }
      }
    }
    // Characters that start no pattern word, such as '-' or ':', are appended to the pending
    // literal one at a time.
    if (!matched) literal += pattern[i++];
  }
  flushLiteral();
  // Records only the first conflict. For "YYYY MD", M is followed by the number field D, so
  // unreadable_ becomes "the text of M runs into that of D".
  for (std::size_t k = 0; k + 1 < items_.size() && unreadable_.empty(); ++k) {
    if (IsVariableWidth(items_[k].token) && ContinuesField(items_[k].token, items_[k + 1])) {
      const TItem& next = items_[k + 1];
      unreadable_ = "the text of " + AnsiString(kTokenWords[items_[k].token]) + " runs into that of " +
                    (next.token == dftLiteral ? "'" + next.text + "'" : AnsiString(kTokenWords[next.token]));
    }
  }
}

// ---- formatting ----

AnsiString TDateFormater::DateTimeToStr(TDateTime value) const { return DateTimeToStr(value, FormatSettings()); }

// Decodes the time once for the hour tokens. Most other tokens are handed to FormatDateTime with
// the equivalent runtime format, so names, digits and separators follow fs.
AnsiString TDateFormater::DateTimeToStr(TDateTime value, const TFormatSettings& fs) const {
  AnsiString out;
  Word hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(value, hour, minute, second, msec);
  auto runtime = [&](std::string_view format) { out += FormatDateTime(format, value, fs); };
  // Pads to two digits; it is only used for hour-mod-12 values 0..11.
  auto twoDigits = [&](Integer v) {
    if (v < 10) out += '0';
    out += IntToStr(v);
  };
  for (const TItem& item : items_) {
    switch (item.token) {
      case dftYYYY:
      case dftYEAR: runtime("yyyy"); break;
      case dftYY: runtime("yy"); break;
      case dftQ: {
        Word year = 0, month = 0, day = 0;
        DecodeDate(value, year, month, day);
        // Months 1..3 give quarter 1, 4..6 give 2, and so on; May gives (5 - 1) / 3 + 1 = 2.
        out += IntToStr((month - 1) / 3 + 1);
        break;
      }
      case dftMONTH: runtime("mmmm"); break;
      case dftMON: runtime("mmm"); break;
      case dftMM: runtime("mm"); break;
      case dftM: runtime("m"); break;
      case dftRM: {
        Word year = 0, month = 0, day = 0;
        DecodeDate(value, year, month, day);
        if (month >= 1 && month <= 12) out += kRomanMonths[month - 1];
        break;
      }
      case dftDDD: out += IntToStr(DayOfYear(value)); break;
      case dftDD: runtime("dd"); break;
      case dftDAY: runtime("dddd"); break;
      case dftDY: runtime("ddd"); break;
      case dftDW: out += IntToStr(WeekDay(value)); break;
      case dftD: runtime("d"); break;
      case dftHH12:
      case dftHH: twoDigits(Hour12(hour)); break;
      case dftH12:
      case dftH: out += IntToStr(Hour12(hour)); break;
      case dftHH24: runtime("hh"); break;
      case dftH24: runtime("h"); break;
      case dftNN: runtime("nn"); break;
      case dftN: runtime("n"); break;
      case dftSS: runtime("ss"); break;
      case dftS: runtime("s"); break;
      case dftZZZ: runtime("zzz"); break;
      case dftZ: runtime("z"); break;
      case dftAMPM: out += hour > 11 ? "PM" : "AM"; break;
      case dftLiteral: out += item.text; break;
      default: UnknownDateFormatType();
    }
  }
  return out;
}

// ---- parsing ----

TDateTime TDateFormater::StrToDateTime(std::string_view text) const { return StrToDateTime(text, FormatSettings()); }

// Each item overwrites its field, so when a pattern has two month tokens the last one read wins.
// Fields the pattern never sets stay 0.
TDateTime TDateFormater::StrToDateTime(std::string_view text, const TFormatSettings& fs) const {
  if (!unreadable_.empty()) {
    throw EConvertError("'" + AnsiString(text) + "' cannot be read with this date pattern: " + unreadable_);
  }
  TDateParser p(text, fs);
  Integer year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0, dayOfYear = 0;
  for (const TItem& item : items_) {
    switch (item.token) {
      case dftYYYY:
      case dftYEAR: year = DecimalValue(p.Take(4)); break;
      case dftYY: {
        Integer yy = DecimalValue(p.Take(2));
        // Years 00..29 read as 2000..2029 and 30..99 as 1930..1999; "24" gives 124 + 1900 = 2024.
        if (yy < 30) yy += 100;
        year = yy + 1900;
        break;
      }
      // Sets the first month of the quarter, e.g. 2 gives 4. No day is set, so a date still needs
      // a day field.
      case dftQ: month = 3 * (DecimalValue(p.Take(1)) - 1) + 1; break;
      case dftMONTH:
      case dftMON: {
        // The longest match across both lists wins; which list comes first only matters when names
        // have equal length. The index within the list plus one gives the month.
        const bool longFirst = item.token == dftMONTH;
        month = static_cast<Integer>(p.ReadName(longFirst ? fs.LongMonthNames : fs.ShortMonthNames,
                                                longFirst ? fs.ShortMonthNames : fs.LongMonthNames)) +
                1;
        break;
      }
      case dftMM:
      case dftM: month = p.ReadDigits(2); break;
      case dftRM: month = p.ReadRoman(); break;
      case dftDDD: dayOfYear = p.ReadDigits(3); break;
      case dftDD:
      case dftD: day = p.ReadDigits(2); break;
      case dftDAY:
      // Day names and the weekday digit are consumed and then discarded; the date comes from the
      // other fields.
      case dftDY: p.ReadName(fs.LongDayNames, fs.ShortDayNames); break;
      case dftDW: p.ReadDigits(1); break;
      case dftHH12:
      case dftHH24:
      case dftHH:
      case dftH12:
      case dftH24:
      // Adding 12 for PM only takes effect when the hour field comes before AM/PM in the pattern,
      // because a later hour item overwrites it.
      case dftH: hour = p.ReadDigits(2); break;
      case dftNN:
      case dftN: minute = p.ReadDigits(2); break;
      case dftSS:
      case dftS: second = p.ReadDigits(2); break;
      case dftZZZ:
      case dftZ: msec = p.ReadDigits(3); break;
      case dftAMPM: {
        // Upper-casing lets "pm" and "am" match as well.
        const AnsiString word = UpperCase(p.Take(2));
        if (word == "PM") {
          hour += 12;
        } else if (word != "AM") {
          SQLMemError(SQLMemCode::DateFormaterStrToDateTimeAMPMWordExpected, SQLMemAMPMWordExpected, {word});
        }
        break;
      }
      case dftLiteral: p.Skip(item.text.size()); break;
      default: UnknownDateFormatType();
    }
  }
  // A day of the year stands in for month and day when the pattern gave neither.
  if (dayOfYear > 0 && month == 0 && day == 0 && year > 0) {
    Integer left = dayOfYear;
    for (Word m = 1; m <= 12; ++m) {
      const Integer days = DaysInAMonth(ToDateField(year), m);
      if (left <= days) {
        month = m;
        day = left;
        break;
      }
      left -= days;
    }
    if (month == 0) NotADate(text);
  }
  // Any missing date part gives 0.0, the zero date. EncodeDate raises for impossible values such
  // as 30 February.
  const TDateTime date =
      (year == 0 || month == 0 || day == 0) ? 0.0 : EncodeDate(ToDateField(year), ToDateField(month), ToDateField(day));
  const TDateTime time = EncodeTime(ToTimeField(hour), ToTimeField(minute), ToTimeField(second), ToTimeField(msec));
  // Before the zero date, TDateTime stores the time of day as a fraction counted away from zero,
  // so the time is subtracted there.
  return date >= 0 ? date + time : date - time;
}

// Depends on enum order: every token up to dftD is a date field, minus the three that parsing
// reads over. dftLiteral lies above dftD and is never counted.
bool TDateFormater::ReadsDate() const noexcept {
  return std::any_of(items_.begin(), items_.end(), [](const TItem& item) {
    return item.token <= dftD && item.token != dftDAY && item.token != dftDY && item.token != dftDW;
  });
}

// The time tokens are the contiguous range HH12..AMPM (15..27).
bool TDateFormater::ReadsTime() const noexcept {
  return std::any_of(items_.begin(), items_.end(),
                     [](const TItem& item) { return item.token >= dftHH12 && item.token <= dftAMPM; });
}

// ---- result length ----

Integer TDateFormater::GetResultLength() const { return GetResultLength(FormatSettings()); }

// Adds each item's widest output, e.g. "YYYY-MM-DD" gives 4 + 1 + 2 + 1 + 2 = 10. Name fields take
// the larger of a fixed minimum and the settings' longest name, and CheckedAdd raises rather than
// wrapping on overflow.
Integer TDateFormater::GetResultLength(const TFormatSettings& fs) const {
  Integer total = 0;
  for (const TItem& item : items_) {
    std::size_t n = 2;
    switch (item.token) {
      case dftYYYY:
      case dftYEAR: n = 4; break;
      case dftQ: n = 1; break;
      case dftMONTH: n = std::max<std::size_t>(9, LongestName(fs.LongMonthNames)); break;
      case dftMON: n = std::max<std::size_t>(3, LongestName(fs.ShortMonthNames)); break;
      case dftDAY: n = std::max<std::size_t>(12, LongestName(fs.LongDayNames)); break;
      case dftDY: n = std::max<std::size_t>(3, LongestName(fs.ShortDayNames)); break;
      case dftDDD:
      case dftZZZ:
      case dftZ: n = 3; break;
      case dftRM: n = 4; break;  // "VIII"
      case dftLiteral: n = item.text.size(); break;
      case dftYY:
      case dftMM:
      case dftM:
      case dftDD:
      case dftD:
      case dftDW:  // one digit written, two counted as the engine always has
      case dftHH12:
      case dftHH24:
      case dftHH:
      case dftH12:
      case dftH24:
      case dftH:
      case dftNN:
      case dftN:
      case dftSS:
      case dftS:
      case dftAMPM: n = 2; break;
      default: UnknownDateFormatType();
    }
    total = CheckedAdd(total, CheckedCast<Integer>(n));
  }
  return total;
}

// ---- value buffers ----

Integer ValueBufferSize(Integer dataType, Integer length) {
  // Only the types that use length check it, so other types accept any length and ignore it.
  switch (dataType) {
    case edtChar:
    case edtVarchar:
    case edtWideChar:
    case edtWideVarchar:
    case edtBytes:
    case edtVarBytes:
      if (length < 0) RaiseRangeError();
      break;
    default: break;
  }
  switch (dataType) {
    case edtChar:
    // Adds a terminator: Varchar of 10 characters needs 11 bytes, and WideChar of 10 needs (10 +
    // 1) * 2 = 22.
    case edtVarchar: return CheckedAdd(length, 1);
    case edtWideChar:
    case edtWideVarchar: return CheckedMul(CheckedAdd(length, 1), 2);
    case edtShortInt:
    case edtByte: return 1;
    case edtSmallInt:
    case edtWord:
    case edtBoolean: return 2;
    case edtInteger:
    case edtCardinal:
    case edtSingle:
    case edtDate:
    case edtTime: return 4;
    case edtLargeInt:
    case edtDouble:
    case edtTimeStamp:
    case edtBLOB:
    case edtMemo:
    case edtWideMemo:
    case edtCurrency: return 8;
    case edtExtended: return kExtendedBytes;
    case edtBytes:
    case edtVarBytes: return length;
    default:
      SQLMemError(SQLMemCode::ValueBufferSizeUnknownDataType, SQLMemUnknownDataType, {EngineDataTypeName(dataType)});
  }
}

namespace {

// Reads byte pairs, so the source need not be aligned for char16_t. It counts units up to the
// first unit whose two bytes are both zero, so the source must contain that terminator.
std::size_t WideLength(const void* source) {
  const auto* p = static_cast<const unsigned char*>(source);
  std::size_t n = 0;
  while (p[2 * n] != 0 || p[2 * n + 1] != 0) ++n;
  return n;
}

}  // namespace

// Clears the outputs first, so every early return leaves nullptr and 0.
void CopyValueToBuffer(Integer dataType, const void* source, void*& buffer, Integer& size, Integer length) {
  buffer = nullptr;
  size = 0;
  Integer n = 0;
  bool zeroFill = false;
  switch (dataType) {
    case edtChar:
    case edtVarchar: {
      const std::size_t chars = std::strlen(static_cast<const char*>(source));
      if (chars == 0) return;
      n = ValueBufferSize(dataType, CheckedCast<Integer>(chars));
      zeroFill = true;
      break;
    }
    case edtWideChar:
    case edtWideVarchar: {
      const std::size_t units = WideLength(source);
      if (units == 0) return;
      n = ValueBufferSize(dataType, CheckedCast<Integer>(units));
      zeroFill = true;
      break;
    }
    case edtBLOB:
    case edtMemo:
    case edtWideMemo:
    case edtBytes:
    case edtVarBytes:
      if (length < 0) RaiseRangeError();
      if (length == 0) return;
      n = length;
      break;
    // Fixed-size types copy their full width, e.g. 4 bytes for edtInteger.
    default: n = ValueBufferSize(dataType, 0); break;
  }
  // The text types copy their characters into a zeroed block, so the terminator is the block's last
  // byte or unit; everything else copies exactly n bytes.
  TSQLMemBlock block = TSQLMemBlock::Allocate(n, zeroFill);
  // Leaves the terminator room zeroed. Varchar "abc" gives n = 4 with 3 bytes copied, and a 3-unit
  // wide text gives n = 8 with 6 bytes copied.
  const Integer copied = zeroFill ? n - (IsWideDataType(dataType) ? 2 : 1) : n;
  std::memcpy(block.Data(), source, static_cast<std::size_t>(copied));
  size = block.Size();
  // Release passes ownership to the caller; the block is not freed when it goes out of scope.
  buffer = block.Release();
}

namespace {

// Decodes into a string first, so the block can be allocated at exactly the decoded length; an
// empty decoding allocates nothing.
void* DecodeToBlock(std::string_view text, Integer formatId, Integer& size) {
  size = 0;
  const AnsiString bytes = DecodeStringFormat(text, formatId);
  if (bytes.empty()) return nullptr;
  TSQLMemBlock block = TSQLMemBlock::Allocate(CheckedCast<Integer>(bytes.size()), false);
  std::memcpy(block.Data(), bytes.data(), bytes.size());
  size = block.Size();
  return block.Release();
}

}  // namespace

// HEX and MIME64 differ only in the format id passed to the shared decoder.
void* HexToBinaryBuffer(std::string_view text, Integer& size) { return DecodeToBlock(text, StringFormatHEX, size); }

void* Mime64ToBinaryBuffer(std::string_view text, Integer& size) {
  return DecodeToBlock(text, StringFormatMIME64, size);
}

// ---- wide text ----

WideString UpperCaseWide(std::u16string_view text) { return WideUpperCase(text); }

// Delegates to WideLowerCase, the counterpart of UpperCaseWide.
WideString LowerCaseWide(std::u16string_view text) { return WideLowerCase(text); }
