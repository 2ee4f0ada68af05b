/*
 * Converts between text and Integer, Int64, double and Currency values. Integer text goes through
 * ParseInteger, which checks the target's width digit by digit. Decimal text goes through
 * ParseDecimal, which splits it into a sign, a digit string and a power of ten; DecimalToDouble
 * hands these to std::from_chars, and TryStrToCurr rounds them exactly in 128-bit arithmetic.
 * Formatting first builds a TFloatRec holding the value 0.Digits × 10^Exponent, rounded by
 * RoundDigits inside FloatToDecimal or CurrencyToDecimal; RecordText then lays it out per
 * TFloatFormat, while FormatFloat picks a picture section and ApplySection places the digits. The
 * raising and ...Def forms wrap the Try... forms through ConvertedOrRaise and ConvertedOrDefault.
 */
#include "vcl/rtl/NumConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/FormatSettings.h"

namespace {

using Int128 = __int128;

// Also the upper clamp for precision and digits in FloatToStrF and CurrToStrF, and the precision
// used for non-scientific picture sections.
constexpr int kMaxDigits = 18;  // significant digits a value is first rounded to

[[noreturn]] void RaiseInvalidInteger(std::string_view text) {
  throw EConvertError("'" + AnsiString(text) + "' is not a valid integer value");
}

// StrToCurr raises through this too, so bad currency text is reported as a floating point value.
[[noreturn]] void RaiseInvalidFloat(std::string_view text) {
  throw EConvertError("'" + AnsiString(text) + "' is not a valid floating point value");
}

// The raising and the defaulting forms of a Try... conversion; tryConvert(value) says whether the text
// held a value.
template <typename T, typename Try>
T ConvertedOrRaise(std::string_view text, Try tryConvert, void (&raise)(std::string_view)) {
  T value{};
  if (!tryConvert(value)) raise(text);
  return value;
}

// Any failure gives the default, so StrToIntDef("abc", 7) and StrToIntDef("", 7) both return 7.
template <typename T, typename Try>
T ConvertedOrDefault(Try tryConvert, T defaultValue) {
  T value{};
  return tryConvert(value) ? value : defaultValue;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 for a non-hex character is what makes ParseInteger reject the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The integer syntax shared by the Integer and Int64 forms. `bits` is the width of the target.
bool ParseInteger(std::string_view s, int bits, Int64& out) {
  // Only leading spaces are skipped. A trailing space fails the digit loop, so "12 " is rejected,
  // and so is a tab anywhere.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before any hex prefix, as in "-$FF".
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Empty text, all spaces, a lone sign or a bare prefix such as "$" has no digits and fails here.
  if (i >= s.size()) return false;
  // Hex text may use the full unsigned range of the width: 0xFFFFFFFF for 32 bits.
  UInt64 limit = bits == 64 ? std::numeric_limits<UInt64>::max() : (UInt64{1} << bits) - 1;
  UInt64 v = 0;
  if (hex) {
    for (; i < s.size(); ++i) {
      int d = HexDigit(s[i]);
      // Testing v against limit >> 4 before shifting keeps v from overflowing. Leading zeros keep
      // v at 0, so "$000000000FF" still passes for 32 bits.
      if (d < 0 || v > (limit >> 4)) return false;
      v = (v << 4) | static_cast<UInt64>(d);
    }
    // Hex text gives the bit pattern of the target type; a sign negates that pattern.
    UInt64 pattern = negative ? UInt64{0} - v : v;
    // For 32 bits the pattern is cut to 32 bits and read as signed: "$FFFFFFFF" gives -1,
    // "$80000000" gives -2147483648, and "-$1" also gives -1.
    out = bits == 64 ? static_cast<Int64>(pattern) : static_cast<Int64>(static_cast<Integer>(static_cast<Cardinal>(pattern)));
    return true;
  }
  // The negative range is one larger: for 32 bits the limit is 2147483647, or 2147483648 after a
  // '-'. So "-2147483648" parses and "2147483648" fails.
  UInt64 maxMagnitude = (UInt64{1} << (bits - 1)) - (negative ? 0 : 1);
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    UInt64 d = static_cast<UInt64>(s[i] - '0');
    // With integer division this is exactly v * 10 + d > maxMagnitude, tested without overflow. At
    // v = 214748364 it rejects d = 8 and accepts d = 7 for a 32-bit positive value.
    if (v > (maxMagnitude - d) / 10) return false;
    v = v * 10 + d;
  }
  // Negating in unsigned arithmetic lets a magnitude of 2^63 become the Int64 minimum without
  // signed overflow.
  out = negative ? static_cast<Int64>(UInt64{0} - v) : static_cast<Int64>(v);
  return true;
}

// The decimal syntax of floating and currency text, split into its parts.
struct DecimalText {
  // ParseDecimal only appends to digits and sets negative when it reads a sign, so each parse
  // needs a fresh DecimalText.
  bool negative = false;
  std::string digits;  // mantissa digits, the decimal separator removed
  Int64 exponent = 0;  // value = digits * 10^exponent
};

// Unlike ParseInteger, this trims both leading and trailing spaces. It accepts a sign, then digits
// with at most one separator, then an optional exponent, and the text must end there. "12.50e1"
// gives digits "1250", two fraction digits and exponent 1, so out.exponent is -1 (value 125).
bool ParseDecimal(std::string_view s, char decimalSeparator, DecimalText& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t end = s.size();
  while (end > i && s[end - 1] == ' ') --end;
  if (i < end && (s[i] == '+' || s[i] == '-')) {
    out.negative = s[i] == '-';
    ++i;
  }
  size_t mantissaDigits = 0;
  Int64 fractionDigits = 0;
  bool seenSeparator = false;
  for (; i < end; ++i) {
    char c = s[i];
    if (IsDigit(c)) {
      out.digits += c;
      ++mantissaDigits;
      if (seenSeparator) ++fractionDigits;
    } else if (c == decimalSeparator && !seenSeparator) {
      seenSeparator = true;
    } else {
      break;
    }
  }
  // A lone separator or "e5" has no mantissa digits.
  if (mantissaDigits == 0) return false;
  Int64 exponent = 0;
  if (i < end && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) {
      expNegative = s[i] == '-';
      ++i;
    }
    // "1e" and "1e+" fail: an exponent needs at least one digit.
    if (i >= end || !IsDigit(s[i])) return false;
    for (; i < end && IsDigit(s[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');  // far beyond any double
    if (expNegative) exponent = -exponent;
  }
  if (i != end) return false;
  // Fraction digits shift the exponent down, so the separator's position is carried by the
  // exponent alone.
  out.exponent = exponent - fractionDigits;
  return true;
}

bool DecimalToDouble(const DecimalText& d, double& value) {
  // Leading zeros carry no value; an all-zero mantissa is zero whatever the exponent.
  size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    value = d.negative ? -0.0 : 0.0;
    return true;
  }
  // "0125" with exponent -1 becomes "125e-1". from_chars reads the '-' that to_string writes for a
  // negative exponent.
  std::string text = d.digits.substr(first) + "e" + std::to_string(d.exponent);
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small underflows to zero; too large is not a value.
    Int64 magnitude = static_cast<Int64>(d.digits.size() - first) + d.exponent;
    if (magnitude > 0) return false;
    v = 0;
  } else if (r.ec != std::errc() || !std::isfinite(v)) {
    return false;
  }
  value = d.negative ? -v : v;
  return true;
}

// ---- decimal digit records ----

// Rounds rec.Digits to `n` digits, half away from zero.
void RoundDigits(TFloatRec& rec, int n) {
  // A negative n means the value is below half of the last kept place, so the record becomes zero.
  if (n < 0) {
    rec.Digits.clear();
  } else if (static_cast<size_t>(n) < rec.Digits.size()) {
    // Digits hold the magnitude, so rounding up on the next digit rounds half away from zero; the
    // digits after it cannot change that choice.
    bool up = rec.Digits[static_cast<size_t>(n)] >= '5';
    rec.Digits.resize(static_cast<size_t>(n));
    if (up) {
      int k = n - 1;
      // A carry turns trailing nines into zeros. "999" kept to 2 digits becomes "100" with
      // Exponent one higher, so 9.99 rounds to 10.
      while (k >= 0 && rec.Digits[static_cast<size_t>(k)] == '9') {
        rec.Digits[static_cast<size_t>(k)] = '0';
        --k;
      }
      if (k >= 0) {
        ++rec.Digits[static_cast<size_t>(k)];
      } else {
        rec.Digits.insert(rec.Digits.begin(), '1');
        ++rec.Exponent;
      }
    }
  }
  while (!rec.Digits.empty() && rec.Digits.back() == '0') rec.Digits.pop_back();
  // Zero always ends as no digits, Exponent 0 and not negative, so -0.001 rounded to two decimals
  // prints no minus sign.
  if (rec.Digits.empty()) {
    rec.Exponent = 0;
    rec.Negative = false;
  }
}

TFloatRec CurrencyToDecimal(Currency value, int decimals) {
  TFloatRec rec;
  Int64 raw = value.Raw();
  rec.Negative = raw < 0;
  // Unsigned negation keeps the Int64 minimum from overflowing.
  UInt64 magnitude = raw < 0 ? UInt64{0} - static_cast<UInt64>(raw) : static_cast<UInt64>(raw);
  if (magnitude == 0) return rec;
  rec.Digits = std::to_string(magnitude);
  rec.Exponent = static_cast<int>(rec.Digits.size()) - 4;  // raw 5 is 0.0005: "5", Exponent -3
  // Keeps the digits up to `decimals` places: raw 123456 (12.3456) with decimals 2 keeps 4 digits,
  // "1235", which is 12.35.
  RoundDigits(rec, rec.Exponent + decimals);
  return rec;
}

// Indexes before the first digit or past the last one read as "0". This pads trimmed zeros back in
// and gives the leading zeros of values below 1.
AnsiString DigitAt(const AnsiString& digits, int index) {
  return (index >= 0 && static_cast<size_t>(index) < digits.size()) ? AnsiString(1, digits[static_cast<size_t>(index)])
                                                                      : AnsiString("0");
}

// "-ddd.ddd" from a record, with `decimals` digits after the separator.
AnsiString FixedText(const TFloatRec& rec, int decimals, char thousand, char decimalSeparator) {
  AnsiString integer;
  // A record below 1, or zero, has "0" as its integer part.
  if (rec.Exponent <= 0) {
    integer = "0";
  } else {
    for (int k = 0; k < rec.Exponent; ++k) {
      integer += DigitAt(rec.Digits, k);
      int remaining = rec.Exponent - k - 1;
      // A separator follows each digit that has a positive multiple of three digits after it:
      // Exponent 7 with "1234567" gives "1,234,567". A thousand value of 0 turns grouping off.
      if (thousand != 0 && remaining > 0 && remaining % 3 == 0) integer += thousand;
    }
  }
  AnsiString out = integer;
  if (decimals > 0) {
    out += decimalSeparator;
    // A negative Exponent reads leading zeros: digits "5" with Exponent -1 and two decimals gives
    // "0.05". The sign is left to the caller.
    for (int k = 0; k < decimals; ++k) out += DigitAt(rec.Digits, rec.Exponent + k);
  }
  return out;
}

// The absolute value is padded to minDigits. A negative exponent always gets '-', and a positive
// one gets '+' only with alwaysSign: (5, 2, true) gives "+05".
AnsiString ExponentText(int exponent, int minDigits, bool alwaysSign) {
  AnsiString digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
  if (exponent < 0) return "-" + digits;
  return alwaysSign ? "+" + digits : digits;
}

AnsiString GeneralText(const TFloatRec& rec, int precision, int expDigits, char decimalSeparator) {
  if (rec.Digits.empty()) return "0";
  AnsiString body;
  // Scientific only when there are more integer digits than precision, or more than three zeros
  // after the point. 0.0001 (Exponent -3) prints as "0.0001", 0.00001 as "1E-5", and 1e15 at
  // precision 15 as "1E15".
  if (rec.Exponent > precision || rec.Exponent < -3) {
    body = rec.Digits.substr(0, 1);
    if (rec.Digits.size() > 1) body += decimalSeparator + rec.Digits.substr(1);
    // Exponent - 1 is the power of ten of the leading digit. FloatToStr passes expDigits 0, so
    // there is no padding.
    body += "E" + ExponentText(rec.Exponent - 1, std::min(expDigits, 4), false);
  } else if (rec.Exponent <= 0) {
    body = "0";
    body += decimalSeparator;
    body += AnsiString(static_cast<size_t>(-rec.Exponent), '0') + rec.Digits;
  } else {
    // DigitAt pads the integer part: digits "12" with Exponent 4 give "1200".
    int intDigits = rec.Exponent;
    for (int k = 0; k < intDigits; ++k) body += DigitAt(rec.Digits, k);
    if (static_cast<int>(rec.Digits.size()) > intDigits)
      body += decimalSeparator + rec.Digits.substr(static_cast<size_t>(intDigits));
  }
  return rec.Negative ? "-" + body : body;
}

// Positive values follow CurrencyFormat 0 to 3, and any other value falls to the form of 0.
// Negative values follow NegCurrFormat 0 to 15, with 15 and any other value taking the last form.
// The sign or parentheses come from these layouts, not from a leading '-'.
AnsiString CurrencyLayout(const AnsiString& body, bool negative, const TFormatSettings& fs) {
  const AnsiString& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return body + c;
      case 2: return c + " " + body;
      case 3: return body + " " + c;
      default: return c + body;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return "(" + c + body + ")";
    case 1: return "-" + c + body;
    case 2: return c + "-" + body;
    case 3: return c + body + "-";
    case 4: return "(" + body + c + ")";
    case 5: return "-" + body + c;
    case 6: return body + "-" + c;
    case 7: return body + c + "-";
    case 8: return "-" + body + " " + c;
    case 9: return "-" + c + " " + body;
    case 10: return body + " " + c + "-";
    case 11: return c + " " + body + "-";
    case 12: return c + " -" + body;
    case 13: return body + "- " + c;
    case 14: return "(" + c + " " + body + ")";
    default: return "(" + body + " " + c + ")";
  }
}

// Lays out a record already rounded for the format.
AnsiString RecordText(const TFloatRec& rec, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs) {
  switch (format) {
    case ffExponent: {
      // Zero prints precision - 1 zeros after the separator and a "+" exponent of 0: precision 3
      // with digits 2 gives "0.00E+00".
      if (rec.Digits.empty() && rec.Exponent == 0) {
        AnsiString zero = "0";
        if (precision > 1) zero += fs.DecimalSeparator + AnsiString(static_cast<size_t>(precision - 1), '0');
        return zero + "E+" + ExponentText(0, std::min(digits, 4), false);
      }
      // The record was rounded to precision digits, and DigitAt pads it back. 1234.5 at precision
      // 3 with digits 2 gives "123", Exponent 4, so "1.23E+03".
      AnsiString body = DigitAt(rec.Digits, 0);
      if (precision > 1) {
        body += fs.DecimalSeparator;
        for (int k = 1; k < precision; ++k) body += DigitAt(rec.Digits, k);
      }
      body += "E" + ExponentText(rec.Exponent - 1, std::min(digits, 4), true);
      return rec.Negative ? "-" + body : body;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      // A value with more integer digits than precision falls back to general text: 1e20 as
      // ffFixed at precision 15 gives "1E20".
      if (rec.Exponent > precision) return GeneralText(rec, precision, 0, fs.DecimalSeparator);
      // Only ffNumber and ffCurrency group thousands.
      char thousand = format == ffFixed ? 0 : fs.ThousandSeparator;
      AnsiString body = FixedText(rec, digits, thousand, fs.DecimalSeparator);
      if (format == ffCurrency) return CurrencyLayout(body, rec.Negative, fs);
      return rec.Negative ? "-" + body : body;
    }
    default:
      return GeneralText(rec, precision, digits, fs.DecimalSeparator);
  }
}

AnsiString SpecialText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// ---- picture formats ----

struct Section {
  // Borrowed from the format string, which must outlive the Section.
  std::string_view text;
  int intPlaceholders = 0;
  int firstIntZero = -1;      // index of the first '0' before the point, -1 if none
  int fracPlaceholders = 0;
  int lastFracZero = 0;       // how many fraction digits are always shown
  // A ',' anywhere in the section turns grouping on; its position does not matter.
  bool thousands = false;
  bool scientific = false;
};

// Splits on ';' outside quotes into at most three sections: "a;b;c;d" gives "a", "b" and "c;d". An
// unclosed quote runs to the end and stops further splitting.
std::vector<std::string_view> SplitSections(std::string_view format) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';' && sections.size() < 2) {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(format.substr(start));
  return sections;
}

// A plain 'E' is literal text; only 'E' or 'e' followed directly by '+' or '-' starts an exponent.
// i must be inside f.
bool IsExponentAt(std::string_view f, size_t i) {
  return (f[i] == 'E' || f[i] == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-');
}

// "#,##0.00" gives 4 integer placeholders, firstIntZero 3, 2 fraction placeholders, lastFracZero 2
// and grouping on. "0.#0" gives lastFracZero 2, because a later '0' forces the '#' before it to
// show as well.
Section ScanSection(std::string_view text) {
  Section s;
  s.text = text;
  bool afterPoint = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'' || c == '"') {
      size_t end = text.find(c, i + 1);
      // An unclosed quote ends the scan.
      i = end == std::string_view::npos ? text.size() : end;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++s.fracPlaceholders;
        if (c == '0') s.lastFracZero = s.fracPlaceholders;
      } else {
        if (c == '0' && s.firstIntZero < 0) s.firstIntZero = s.intPlaceholders;
        ++s.intPlaceholders;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      s.thousands = true;
    } else if (IsExponentAt(text, i)) {
      s.scientific = true;
      break;  // the exponent's zeros are not mantissa digits; what follows is literal
    }
  }
  return s;
}

// The caller has already rounded rec for the section. In scientific sections, the first
// intPlaceholders digits form the integer part and `exponent` is the power to print. Otherwise the
// first Exponent digits do, and a negative Exponent puts zeros before the fraction: digits "5"
// with Exponent -1 give fraction "05".
AnsiString ApplySection(const Section& s, const TFloatRec& rec, bool writeSign, int exponent,
                        const TFormatSettings& fs) {
  // Integer and fraction digits to place.
  AnsiString intDigits, fracDigits;
  if (s.scientific) {
    for (int k = 0; k < s.intPlaceholders; ++k) intDigits += DigitAt(rec.Digits, k);
    if (static_cast<int>(rec.Digits.size()) > s.intPlaceholders)
      fracDigits = rec.Digits.substr(static_cast<size_t>(s.intPlaceholders));
    size_t firstNonZero = intDigits.find_first_not_of('0');
    // Strips leading zeros so that they come back only through '0' placeholders; a zero record
    // leaves no integer digits.
    intDigits.erase(0, firstNonZero == AnsiString::npos ? intDigits.size() : firstNonZero);
  } else {
    for (int k = 0; k < rec.Exponent; ++k) intDigits += DigitAt(rec.Digits, k);
    if (rec.Exponent >= 0) {
      if (static_cast<int>(rec.Digits.size()) > rec.Exponent) fracDigits = rec.Digits.substr(static_cast<size_t>(rec.Exponent));
    } else {
      fracDigits = AnsiString(static_cast<size_t>(-rec.Exponent), '0') + rec.Digits;
    }
  }
  const int intCount = static_cast<int>(intDigits.size());
  // The fraction is already rounded to fracPlaceholders digits with trailing zeros trimmed, so '#'
  // positions past the last nonzero digit print nothing unless a later '0' forces them.
  const int fracShown = std::max(static_cast<int>(fracDigits.size()), s.lastFracZero);

  // The sign of a negative value in a section without its own goes before everything, literals
  // included ("-$5.00").
  AnsiString out = writeSign ? "-" : "";
  // Grouping goes after each digit at a positive multiple of three: 1234567 prints as "1,234,567".
  auto putDigit = [&](char d, int position) {  // position: power of ten of the digit
    out += d;
    if (s.thousands && position > 0 && position % 3 == 0 && fs.ThousandSeparator != 0) out += fs.ThousandSeparator;
  };

  int intIndex = 0;   // integer placeholders seen
  int fracIndex = 0;  // fraction placeholders seen
  bool afterPoint = false;
  bool afterExponent = false;  // the number is complete; what follows is copied
  std::string_view f = s.text;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '\'' || c == '"') {
      size_t end = f.find(c, i + 1);
      if (end == std::string_view::npos) end = f.size();
      out.append(f.substr(i + 1, end - i - 1));
      i = end;
    } else if (afterExponent) {
      out += c;
    } else if ((c == '0' || c == '#') && !afterPoint) {
      // This placeholder's power of ten; the rightmost integer placeholder is 0.
      int position = s.intPlaceholders - 1 - intIndex;
      if (intIndex == 0) {
        // At the first placeholder, integer digits beyond the placeholders print first so none are
        // lost: "#" with 1234 prints "123" here and the '4' below.
        for (int p = intCount - 1; p > position; --p) putDigit(intDigits[static_cast<size_t>(intCount - 1 - p)], p);
      }
      if (position < intCount)
        putDigit(intDigits[static_cast<size_t>(intCount - 1 - position)], position);
      else if (s.firstIntZero >= 0 && intIndex >= s.firstIntZero)
        putDigit('0', position);
      ++intIndex;
    } else if ((c == '0' || c == '#') && afterPoint) {
      ++fracIndex;
      // Fraction placeholders past fracShown print nothing.
      if (fracIndex <= fracShown) out += fracIndex <= static_cast<int>(fracDigits.size()) ? fracDigits[static_cast<size_t>(fracIndex - 1)] : '0';
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      // Without integer placeholders the integer digits still show, before the separator.
      if (s.intPlaceholders == 0)
        for (int p = intCount - 1; p >= 0; --p) putDigit(intDigits[static_cast<size_t>(intCount - 1 - p)], p);
      // The separator shows only when a fraction digit follows, so "0.##" with 5 gives "5". A
      // second '.' is copied as a literal.
      if (fracShown > 0) out += fs.DecimalSeparator;
    } else if (c == ',') {
      // thousand separators are placed with the digits
    } else if (s.scientific && IsExponentAt(f, i)) {
      // With "0.00E+00" and 1234.5, the record "123" has Exponent 4 and exponent is 3, giving
      // "1.23E+03". The '0's after the sign set the minimum exponent digits, and the E keeps its
      // own case.
      bool alwaysSign = f[i + 1] == '+';
      size_t j = i + 2;
      int expDigits = 0;
      while (j < f.size() && f[j] == '0') {
        ++expDigits;
        ++j;
      }
      out += c;
      out += ExponentText(exponent, expDigits, alwaysSign);
      i = j - 1;
      afterExponent = true;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// There is always at least one digit, and the text is padded to `digits` (capped at 32) but never
// cut: (255, 4) gives "00FF".
AnsiString UInt64ToHex(UInt64 bits, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  AnsiString s;
  do {
    s.insert(s.begin(), kHex[bits & 15]);
    bits >>= 4;
  } while (bits != 0);
  if (digits > 32) digits = 32;
  if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
  return s;
}

bool TryStrToInt(std::string_view text, Integer& value) {
  Int64 v;
  if (!ParseInteger(text, 32, v)) return false;
  // ParseInteger with 32 bits already kept v within Integer.
  value = static_cast<Integer>(v);
  return true;
}

Integer StrToInt(std::string_view text) {
  return ConvertedOrRaise<Integer>(text, [&](Integer& v) { return TryStrToInt(text, v); }, RaiseInvalidInteger);
}

Integer StrToIntDef(std::string_view text, Integer defaultValue) {
  return ConvertedOrDefault([&](Integer& v) { return TryStrToInt(text, v); }, defaultValue);
}

bool TryStrToInt64(std::string_view text, Int64& value) { return ParseInteger(text, 64, value); }

Int64 StrToInt64(std::string_view text) {
  return ConvertedOrRaise<Int64>(text, [&](Int64& v) { return TryStrToInt64(text, v); }, RaiseInvalidInteger);
}

Int64 StrToInt64Def(std::string_view text, Int64 defaultValue) {
  return ConvertedOrDefault([&](Int64& v) { return TryStrToInt64(text, v); }, defaultValue);
}

TFloatRec FloatToDecimal(double value, int precision, int decimals) {
  TFloatRec rec;
  if (std::isnan(value)) {
    // NaN and infinities get no digits and a marker Exponent; infinity keeps its sign.
    rec.Exponent = -0x8000;
    return rec;
  }
  rec.Negative = std::signbit(value);
  if (std::isinf(value)) {
    rec.Exponent = 0x7FFF;
    return rec;
  }
  if (value == 0) {
    // -0.0 loses its sign.
    rec.Negative = false;
    return rec;
  }
  // The first 18 significant digits, correctly rounded; the library works on that many.
  char buf[64];
  // Seventeen digits after the point in scientific form give 18 significant digits. 0.1 gives
  // "1.00000000000000006e-01", and rounding to 15 digits later leaves just "1".
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, kMaxDigits - 1);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (IsDigit(c)) rec.Digits += c;
  int exp10 = 0;
  // The '+' is skipped because from_chars does not accept a leading plus.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp10);
  // Exponent is one more than the power of ten of the leading digit, so the value is 0.Digits ×
  // 10^Exponent.
  rec.Exponent = exp10 + 1;
  precision = std::clamp(precision, 1, kMaxDigits);
  // Keeps at most precision significant digits and at most `decimals` after the point: 1234.5678
  // with decimals 2 keeps 6 digits, giving 1234.57. Using long long keeps Exponent + 9999 from
  // overflowing.
  long long keep = std::min<long long>(precision, static_cast<long long>(rec.Exponent) + decimals);
  // Anything below -1 behaves like -1 (round to zero) and fits the int parameter.
  RoundDigits(rec, static_cast<int>(std::max<long long>(keep, -1)));
  return rec;
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  if (!std::isfinite(value)) return SpecialText(value);
  precision = std::clamp(precision, 1, kMaxDigits);
  digits = std::clamp(digits, 0, kMaxDigits);
  bool fixedLike = format == ffFixed || format == ffNumber || format == ffCurrency;
  // Only the fixed-like formats limit decimal places; the other formats pass 9999 so that only
  // precision limits the digits.
  TFloatRec rec = FloatToDecimal(value, precision, fixedLike ? digits : 9999);
  return RecordText(rec, format, precision, digits, fs);
}

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}

AnsiString FloatToStr(double value, const TFormatSettings& settings) {
  // Fifteen significant digits, general layout: 0.1 prints as "0.1".
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

AnsiString FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

AnsiString FormatFloat(std::string_view format, double value, const TFormatSettings& fs) {
  // An empty format falls back to FloatToStr.
  if (format.empty()) return FloatToStr(value, fs);
  if (!std::isfinite(value)) return SpecialText(value);
  std::vector<std::string_view> texts = SplitSections(format);
  auto sectionRecord = [&](const Section& s, int& exponent) {
    TFloatRec rec;
    if (s.scientific) {
      // Scientific sections round to their total number of placeholders, at least 1.
      rec = FloatToDecimal(value, std::max(s.intPlaceholders + s.fracPlaceholders, 1), 9999);
      // Shifts the printed exponent so that the first intPlaceholders digits form the integer
      // part.
      exponent = rec.Digits.empty() ? 0 : rec.Exponent - s.intPlaceholders;
    } else {
      rec = FloatToDecimal(value, kMaxDigits, s.fracPlaceholders);
      exponent = 0;
    }
    return rec;
  };
  size_t index = 0;
  // Negative values use a non-empty second section, and zero (including -0.0) uses a non-empty
  // third. These sections print no sign of their own, so "0;(0)" gives "(5)" for -5.
  if (value < 0 && texts.size() > 1 && !texts[1].empty()) index = 1;
  if (value == 0 && texts.size() > 2 && !texts[2].empty()) index = 2;
  Section section = ScanSection(texts[index]);
  int exponent = 0;
  TFloatRec rec = sectionRecord(section, exponent);
  // A value that rounds to zero takes the zero section when there is one.
  if (rec.Digits.empty() && index != 2 && texts.size() > 2 && !texts[2].empty()) {
    index = 2;
    section = ScanSection(texts[index]);
    rec = sectionRecord(section, exponent);
  }
  // Only section 0 writes the sign, and only for a value still nonzero after rounding, since
  // RoundDigits clears Negative on zero.
  bool writeSign = index == 0 && rec.Negative;
  return ApplySection(section, rec, writeSign, exponent, fs);
}

AnsiString FormatFloat(std::string_view format, double value) { return FormatFloat(format, value, FormatSettings()); }

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings) {
  DecimalText d;
  // Only the separator from settings is read; thousand separators fail, so "1,5" fails with a '.'
  // separator.
  if (!ParseDecimal(text, settings.DecimalSeparator, d)) return false;
  return DecimalToDouble(d, value);
}

bool TryStrToFloat(std::string_view text, double& value) { return TryStrToFloat(text, value, FormatSettings()); }

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  return ConvertedOrRaise<double>(text, [&](double& v) { return TryStrToFloat(text, v, settings); }, RaiseInvalidFloat);
}

double StrToFloat(std::string_view text) { return StrToFloat(text, FormatSettings()); }

double StrToFloatDef(std::string_view text, double defaultValue) {
  return ConvertedOrDefault([&](double& v) { return TryStrToFloat(text, v); }, defaultValue);
}

AnsiString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs) {
  digits = std::clamp(digits, 0, kMaxDigits);
  // ffExponent is laid out the same way as ffGeneral, with up to four decimals: raw 123400 gives
  // "12.34".
  if (format == ffGeneral || format == ffExponent) {
    TFloatRec rec = CurrencyToDecimal(value, 4);
    return GeneralText(rec, 19, 0, fs.DecimalSeparator);
  }
  TFloatRec rec = CurrencyToDecimal(value, digits);
  // Precision 19 is above the at most 15 integer digits a Currency can have, so the general
  // fallback in RecordText is never taken.
  return RecordText(rec, format, 19, digits, fs);
}

AnsiString CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, FormatSettings());
}

AnsiString CurrToStr(Currency value, const TFormatSettings& settings) {
  return CurrToStrF(value, ffGeneral, 0, settings);
}

AnsiString CurrToStr(Currency value) { return CurrToStr(value, FormatSettings()); }

bool TryStrToCurr(std::string_view text, Currency& value, const TFormatSettings& settings) {
  DecimalText d;
  if (!ParseDecimal(text, settings.DecimalSeparator, d)) return false;
  // Significant digits beyond the 30th cannot matter after rounding to four decimals, except as a
  // sticky bit that breaks a tie.
  size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    value = Currency();
    return true;
  }
  std::string digits = d.digits.substr(first);
  Int64 exponent = d.exponent + 4;  // raw = digits * 10^exponent
  bool sticky = false;
  if (digits.size() > 30) {
    // Any nonzero dropped digit sets sticky, so a tie in the kept digits counts as above half.
    sticky = digits.find_first_not_of('0', 30) != std::string::npos;
    exponent += static_cast<Int64>(digits.size() - 30);
    digits.resize(30);
  }
  Int128 mantissa = 0;
  for (char c : digits) mantissa = mantissa * 10 + (c - '0');
  // The negative side allows a magnitude of 2^63, so the Int64 minimum parses.
  const Int128 limit = static_cast<Int128>(std::numeric_limits<Int64>::max()) + (d.negative ? 1 : 0);
  Int128 raw;
  if (exponent >= 0) {
    // With a mantissa of at least 1, an exponent above 19 already exceeds the limit. Because each
    // multiplication starts at or below the limit, it stays well within Int128.
    if (exponent > 19) return false;
    raw = mantissa;
    for (Int64 k = 0; k < exponent; ++k) {
      raw *= 10;
      if (raw > limit) return false;
    }
  } else if (exponent < -31) {
    raw = 0;  // below half of the smallest step
  } else {
    Int128 divisor = 1;
    // The divisor is at most 10^31, which fits Int128.
    for (Int64 k = 0; k < -exponent; ++k) divisor *= 10;
    raw = mantissa / divisor;
    Int128 rest = mantissa % divisor;
    Int128 twice = rest * 2;
    // Ties go to the even raw value: "0.00005" gives 0, and "0.00015" gives 2 (0.0002).
    if (twice > divisor || (twice == divisor && (sticky || raw % 2 != 0))) ++raw;
  }
  if (raw > limit) return false;
  // Negation happens after rounding, so ties resolve the same way for both signs.
  value = Currency::FromRaw(static_cast<Int64>(d.negative ? -raw : raw));
  return true;
}

bool TryStrToCurr(std::string_view text, Currency& value) { return TryStrToCurr(text, value, FormatSettings()); }

Currency StrToCurr(std::string_view text, const TFormatSettings& settings) {
  return ConvertedOrRaise<Currency>(text, [&](Currency& v) { return TryStrToCurr(text, v, settings); }, RaiseInvalidFloat);
}

Currency StrToCurr(std::string_view text) { return StrToCurr(text, FormatSettings()); }

Currency StrToCurrDef(std::string_view text, Currency defaultValue) {
  return ConvertedOrDefault([&](Currency& v) { return TryStrToCurr(text, v); }, defaultValue);
}
