/*
 * Evaluates the date functions: the clock readings, TODATE and TOSTRING through a formatter built
 * once from the pattern, and the parts of a date-time read from the single argument. Evaluate
 * handles the clock and the two conversions itself and passes the other codes of the date range to
 * EvaluatePart. GetResultType and GetResultSize answer from the same codes, TODATE's type
 * depending on which parts the pattern reads. Each call overwrites the node's value_ and returns
 * it.
 */
#include "engine/sql/SQLMemExprNodeDate.h"

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "vcl/rtl/DateUtils.h"

namespace {

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// The date codes are treated as one range; a code outside it is not a date function, and the
// switches below raise for it.
bool IsDateFunction(Byte op) { return op >= opSysDate && op <= opMSecond; }

}  // namespace

TSQLMemExprNodeDateFunction::TSQLMemExprNodeDateFunction(Byte op, const AnsiString& formatPattern,
                                                         std::unique_ptr<TSQLMemExprNode> argument)
    : TSQLMemExprNode(op, true, false) {
  if (argument != nullptr) AddChild(std::move(argument));
  // Only the two conversions get a formatter; GetResultType, GetResultSize and Evaluate
  // dereference it for those codes alone.
  if (op == opToDate || op == opToString) formatter_ = std::make_unique<TDateFormater>(formatPattern);
}

TSQLMemVariant& TSQLMemExprNodeDateFunction::Evaluate() {
  switch (operator_) {
    case opSysDate:
      value_.Clear();
      value_.SetAsDateTime(Now());
      break;
    case opCurrentDate:
      value_.Clear();
      value_.SetAsDate(Date());
      break;
    case opCurrentTime:
      value_.Clear();
      value_.SetAsTime(Time());
      break;
    case opToDate: {
      // Of the one type its pattern gives, whatever the text holds (a time stamp at midnight too).
      const Integer type = FieldTypeToDataType(GetResultType());
      // Cleared to the result type before the text is read, so a NULL text yields a NULL of the
      // pattern's type.
      value_.Clear(type);
      const TSQLMemVariant& text = Child(0).Evaluate();
      if (text.IsNull()) break;
      TSQLMemTimeStamp stamp;
      DateTimeToTimeStamp(formatter_->StrToDateTime(text.GetAsString()), stamp);
      // Midnight is kept as a date's time stamp is (no time), so that it meets stamps made from dates.
      if (stamp.time == 0) stamp.time = NullTime;
      // The value is built as a time stamp first and converted down only when the pattern reads
      // just a date or just a time.
      value_.Clear(edtTimeStamp);
      value_.SetAsTimeStampValue(stamp);
      if (type != edtTimeStamp) value_.ConvertTo(type);
      break;
    }
    case opToString: {
      const TSQLMemVariant& date = Child(0).Evaluate();
      // A NULL argument yields a NULL Varchar, the same type GetResultType reports.
      if (date.IsNull()) {
        value_.Clear(edtVarchar);
        break;
      }
      const TDateTime t = date.GetAsDateTime();
      value_.Clear(edtVarchar);
      value_.SetAsString(formatter_->DateTimeToStr(t));
      break;
    }
    default:
      // Codes of the date range not handled above are the parts; any other code raises here before
      // EvaluatePart runs.
      if (!IsDateFunction(operator_))
        SQLMemError(SQLMemCode::ExprNodeDateFunctionEvaluateUnknownOperator, SQLMemUnknownOperator,
                    {OperatorName(operator_)});
      EvaluatePart();
      break;
  }
  return value_;
}

void TSQLMemExprNodeDateFunction::EvaluatePart() {
  if (children_.empty())
    SQLMemError(SQLMemCode::ExprNodeDateFunctionEvaluatePartFunctionArgumentMissing, SQLMemFunctionArgumentMissing,
                {OperatorName(operator_)});
  const TSQLMemVariant& argument = Child(0).Evaluate();
  const Integer dataType = FieldTypeToDataType(GetResultType());
  // The value takes the part's type before the argument is checked, so a NULL argument returns a
  // NULL of that type.
  value_.Clear(dataType);
  if (argument.IsNull()) return;
  const TDateTime t = argument.GetAsDateTime();
  Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(t, year, month, day);
  DecodeTime(t, hour, minute, second, msec);
  // DayOfWeek counts Sunday as 1 through Saturday as 7, and WEEKDAY returns that number unchanged.
  const Word sundayFirst = DayOfWeek(t);
  switch (operator_) {
    case opYear: value_.SetAsWord(year); break;
    // Months 1 to 3 give 1; May gives (5 + 2) / 3 = 2; December gives 14 / 3 = 4.
    case opQuarter: value_.SetAsWord(static_cast<Word>((month + 2) / 3)); break;
    case opMonth: value_.SetAsWord(month); break;
    case opDay: value_.SetAsWord(day); break;
    case opWeekDay: value_.SetAsWord(sundayFirst); break;
    // Shifts to a Monday-first count: Sunday 1 becomes 7, Monday 2 becomes 1, Saturday 7 becomes
    // 6.
    case opDayOfWeek: value_.SetAsWord(static_cast<Word>(sundayFirst == 1 ? 7 : sundayFirst - 1)); break;
    // Sunday 1 gives (1 + 6) % 7 = 0, the table's first name; Saturday 7 gives 13 % 7 = 6, its
    // last.
    case opDayName: value_.SetAsString(kDayNames[(sundayFirst + 6) % 7]); break;
    case opMonthName:
      // A month outside 1..12 sets nothing, so the value stays the NULL Varchar it was cleared to.
      if (month >= 1 && month <= 12) value_.SetAsString(kMonthNames[month - 1]);
      break;
    case opHour: value_.SetAsWord(hour); break;
    case opMinute: value_.SetAsWord(minute); break;
    case opSecond: value_.SetAsWord(second); break;
    // Every other part code reaching here gets the milliseconds.
    default: value_.SetAsWord(msec); break;
  }
}

Integer TSQLMemExprNodeDateFunction::GetResultType() const {
  switch (operator_) {
    case opSysDate:
    case opCurrentDate:
    case opCurrentTime: return sftDateTime;
    // A date for a pattern of date parts only, a time for time parts only, else a time stamp.
    case opToDate:
      // ReadsDate and ReadsTime differ only when the pattern reads one kind of part: date parts
      // alone give sftDate, time parts alone sftTime, and both or neither give sftDateTime.
      if (formatter_->ReadsDate() != formatter_->ReadsTime()) return formatter_->ReadsDate() ? sftDate : sftTime;
      return sftDateTime;
    case opToString:
    case opDayName:
    case opMonthName: return sftVarchar;
    default:
      if (!IsDateFunction(operator_))
        SQLMemError(SQLMemCode::ExprNodeDateFunctionGetResultTypeUnknownOperator, SQLMemUnknownOperator,
                    {OperatorName(operator_)});
      return sftWord;
  }
}

Integer TSQLMemExprNodeDateFunction::GetResultSize() const {
  switch (operator_) {
    case opToString: return formatter_->GetResultLength();
    case opDayName:
    // Wednesday and September, the longest of the English names, have nine letters each.
    case opMonthName: return 9;
    default: return 0;
  }
}

TSQLMemExprNodeDateFunction::TSQLMemExprNodeDateFunction(const TSQLMemExprNodeDateFunction& other)
    : TSQLMemExprNode(other, false) {
  // The copy builds a formatter of its own, so two nodes never share one.
  if (other.formatter_ != nullptr) formatter_ = std::make_unique<TDateFormater>(*other.formatter_);
}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeDateFunction::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeDateFunction(*this));
}
