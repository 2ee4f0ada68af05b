/*
 * Evaluates the string functions (concatenation, case mapping, trimming, length, position and
 * substring) into the node's value_. TakeText reads an argument into a work variant, converting
 * non-text to Varchar. The helpers then work either on 8-bit bytes up to the first zero or on a
 * wide string, keeping their intermediate strings in members. EvaluateCaseOperand and
 * MapCaseOperand split UPPER and LOWER for callers that apply a byte table themselves;
 * MapCaseOperand reads the work_ that EvaluateCaseOperand filled, so it must come after it.
 */
#include "engine/sql/SQLMemExprNodeString.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemDateFormat.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "vcl/rtl/AnsiCaseMap.h"
#include "vcl/rtl/AnsiStrings.h"

namespace {

// Blanks and control characters.
template <typename Ch>
bool IsTrimmed(Ch c) {
  // The cast to unsigned keeps bytes of 0x80 and above from reading as negative, so only codes up
  // to 0x20 are cut.
  return static_cast<std::make_unsigned_t<Ch>>(c) <= 0x20;
}

template <typename S>
void TrimEnds(S& text, bool left, bool right) {
  std::size_t begin = 0, end = text.size();
  if (left)
    while (begin < end && IsTrimmed(text[begin])) ++begin;
  if (right)
    while (end > begin && IsTrimmed(text[end - 1])) --end;
  // Example: "  ab\t" becomes "ab"; an all-blank text ends with begin equal to end and becomes
  // empty.
  text = text.substr(begin, end - begin);
}

// The text of a value without terminator: 8-bit text up to its first zero byte.
std::string_view BytesOf(const TSQLMemVariant& value) {
  const auto* data = static_cast<const char*>(value.Data());
  // A NULL reads as empty, and the scan stops at the first zero, so any bytes after an embedded
  // zero are left out.
  const std::size_t size = value.IsNull() ? 0 : static_cast<std::size_t>(value.DataSize());
  const void* nul = std::memchr(data, 0, size);
  return {data, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : size};
}

bool IsEightBitText(Byte dataType) { return dataType == edtChar || dataType == edtVarchar || dataType == edtMemo; }

}  // namespace

const TSQLMemVariant& TSQLMemExprNodeStringFunction::TakeText(Integer index, TSQLMemVariant& work) {
  work.Assign(Child(index).Evaluate(), false);
  // Non-text arguments become Varchar, so every string function accepts any argument type.
  if (!work.IsNull() && !work.IsText()) work.ConvertTo(edtVarchar);
  return work;
}

TSQLMemVariant& TSQLMemExprNodeStringFunction::Evaluate() {
  switch (operator_) {
    case opConcat:
      value_.Assign(Child(0).Evaluate(), false);
      // Each further argument is added onto the first one's value, in order.
      for (std::size_t i = 1; i < children_.size(); ++i) value_.Add(children_[i]->Evaluate());
      break;
    case opUpper:
    case opLower: MapCase(operator_ == opUpper); break;
    case opTrim:
    case opLTrim:
    case opRTrim: TrimText(); break;
    case opLength: {
      const TSQLMemVariant& text = TakeText(0, work_);
      value_.Clear(edtInteger);
      // Characters in every text kind: a wide memo's length is its bytes over two.
      const Integer length = text.IsNull() ? 0 : std::max(text.GetTextLength(), 0);
      value_.SetAsInteger(text.IsBLOB() && text.IsWide() ? length / 2 : length);
      break;
    }
    case opPos: Position(); break;
    case opSubstring: Substring(); break;
    default:
      SQLMemError(SQLMemCode::ExprNodeStringFunctionEvaluateUnknownOperator, SQLMemUnknownOperator,
                  {OperatorName(operator_)});
  }
  return value_;
}

void TSQLMemExprNodeStringFunction::MapCase(bool upper) { MapCaseOf(TakeText(0, work_), upper); }

// Case is mapped here, with value_ returned and map left null, only for NULL, wide text, or when
// CaseMapKeepsEnd is false; otherwise the unmapped text comes back with the table in map for the
// caller to apply.
const TSQLMemVariant& TSQLMemExprNodeStringFunction::EvaluateCaseOperand(const std::array<char, 256>*& map) {
  if (operator_ != opLower && operator_ != opUpper)
    SQLMemError(SQLMemCode::ExprNodeStringFunctionEvaluateUnknownOperator, SQLMemUnknownOperator,
                {OperatorName(operator_)});
  const bool upper = operator_ == opUpper;
  const TSQLMemVariant& text = TakeText(0, work_);
  map = nullptr;
  if (text.IsNull() || text.IsWide() || !CaseMapKeepsEnd(upper)) {
    MapCaseOf(text, upper);
    return value_;
  }
  map = &CaseMapTable(upper);
  return text;
}

const TSQLMemVariant& TSQLMemExprNodeStringFunction::MapCaseOperand() {
  // work_ still holds the text EvaluateCaseOperand read, so the child is not evaluated again.
  MapCaseOf(work_, operator_ == opUpper);
  return value_;
}

void TSQLMemExprNodeStringFunction::MapCaseOf(const TSQLMemVariant& text, bool upper) {
  if (text.IsNull() || text.IsWide()) {
    // A NULL is passed through as it came; a wide value is then replaced by its mapped text.
    value_.Assign(text, false);
    if (text.IsNull()) return;
    wide_ = text.GetAsWideString();
    value_.SetAsWideString(upper ? UpperCaseWide(wide_) : LowerCaseWide(wide_));
    return;
  }
  // The bytes themselves, terminator included, copied once into a block of the value's own and
  // mapped there through the table (a memo's text is long, and this runs for every record).
  value_.SetData(text.Data(), text.DataSize(), text.DataType(), true, false);
  auto* bytes = static_cast<char*>(value_.Data());
  const auto n = static_cast<std::size_t>(value_.DataSize());
  if (upper)
    UpperCaseBytes(bytes, n);
  else
    LowerCaseBytes(bytes, n);
}

void TSQLMemExprNodeStringFunction::TrimText() {
  const TSQLMemVariant& text = TakeText(0, work_);
  value_.Assign(text, false);
  if (text.IsNull()) return;
  // TRIM cuts both ends, LTRIM only the left, RTRIM only the right.
  const bool left = operator_ != opRTrim, right = operator_ != opLTrim;
  if (text.IsWide()) {
    wide_ = text.GetAsWideString();
    TrimEnds(wide_, left, right);
    value_.SetAsWideString(wide_);
  } else {
    // 8-bit text is trimmed only up to its first zero byte; wide text is trimmed as a whole wide
    // string.
    text_ = BytesOf(text);
    TrimEnds(text_, left, right);
    value_.SetAsString(text_);
  }
}

void TSQLMemExprNodeStringFunction::Position() {
  const TSQLMemVariant& needle = TakeText(0, work_);
  const TSQLMemVariant& haystack = TakeText(1, second_);
  value_.Clear(edtInteger);
  std::size_t found = std::string::npos;
  if (!needle.IsNull() && !haystack.IsNull()) {
    // Two 8-bit texts are searched as bytes; if either side is wide, both are read as wide
    // strings.
    if (IsEightBitText(needle.DataType()) && IsEightBitText(haystack.DataType())) {
      found = BytesOf(haystack).find(BytesOf(needle));
    } else {
      wide_ = needle.GetAsWideString();
      wideSecond_ = haystack.GetAsWideString();
      found = wideSecond_.find(wide_);
    }
  }
  // The position is 1-based, and 0 means no match or a NULL side: POS('b', 'abc') finds offset 1
  // and returns 2, and an empty needle returns 1.
  value_.SetAsInteger(found == std::string::npos ? 0 : static_cast<Integer>(found) + 1);
}

void TSQLMemExprNodeStringFunction::Substring() {
  // Start and length are read first, as numbers.
  const Integer start = Child(1).Evaluate().GetAsInteger();
  const bool hasLength = children_.size() > 2;
  const Integer length = hasLength ? Child(2).Evaluate().GetAsInteger() : 0;
  const TSQLMemVariant& text = TakeText(0, work_);
  value_.Assign(text, false);
  if (text.IsNull()) return;
  auto cut = [&](auto& s) {
    // A start below 1 counts as 1: SUBSTRING('hello', 2, 3) gives from 1, count 3, "ell". A
    // negative length gives empty, no length runs to the end, and a start past the end gives
    // empty. Counts are bytes for 8-bit text and wide characters for wide text.
    const std::size_t from = static_cast<std::size_t>(std::max(start, 1) - 1);
    const std::size_t count = hasLength ? static_cast<std::size_t>(std::max(length, 0)) : s.size();
    s = from < s.size() ? s.substr(from, count) : s.substr(0, 0);
  };
  if (text.IsWide()) {
    wide_ = text.GetAsWideString();
    cut(wide_);
    value_.SetAsWideString(wide_);
  } else {
    text_ = BytesOf(text);
    cut(text_);
    value_.SetAsString(text_);
  }
}

Integer TSQLMemExprNodeStringFunction::GetResultType() const {
  switch (operator_) {
    // CONCAT uses the base node's result type.
    case opConcat: return TSQLMemExprNode::GetResultType();
    case opLength:
    case opPos: return sftInteger;
    // The case, trim and substring functions keep their first argument's type.
    default: return Child(0).GetResultType();
  }
}

Integer TSQLMemExprNodeStringFunction::GetResultSize() const {
  switch (operator_) {
    case opConcat: return TSQLMemExprNode::GetResultSize();
    case opUpper:
    case opLower:
    case opTrim:
    case opLTrim:
    case opRTrim:
    // These report the first argument's size as their own.
    case opSubstring: return Child(0).GetResultSize();
    // LENGTH and POS report no size.
    default: return 0;
  }
}

TSQLMemExprNodeStringFunction::TSQLMemExprNodeStringFunction(const TSQLMemExprNodeStringFunction& other)
    : TSQLMemExprNode(other, false) {}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeStringFunction::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeStringFunction(*this));
}
