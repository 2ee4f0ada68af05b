/*
 * Checks TSQLMemExprNodeDateFunction. For each test the fixture pins the clock hook to one fixed
 * Sunday afternoon and restores the previous hook afterwards; Fn builds a date node from an
 * operator code, an optional argument and a pattern. The tests read date and time parts and names
 * together with their result types and sizes, and they check the clock functions. They also check
 * text-to-date and date-to-text conversion by pattern, NULL arguments that give a typed NULL, and
 * the error codes for a missing argument and for operators that Evaluate or GetResultType does not
 * handle.
 */
#include "engine/sql/SQLMemExprNodeDate.h"

#include <gtest/gtest.h>

#include <functional>

#include "ExprTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "vcl/rtl/DateUtils.h"

namespace {

using Node = std::unique_ptr<TSQLMemExprNode>;

// 14 January 2024 was a Sunday; 15:04:05.250 in the afternoon.
class DateFunctionTest : public OneTableTest {
 protected:
  // The hook is swapped after the base SetUp, and the previous hook is kept so TearDown can
  // restore it before the base teardown; later tests then see the clock they expect.
  void SetUp() override {
    OneTableTest::SetUp();
    previous_ = SetClockHook([] { return EncodeDateTime(2024, 1, 14, 15, 4, 5, 250); });
  }
  void TearDown() override {
    SetClockHook(previous_);
    OneTableTest::TearDown();
  }
  // Part functions pass no pattern and use the empty default; only the conversion cases pass one.
  static Node Fn(Byte op, Node argument = nullptr, const char* pattern = "") {
    return std::make_unique<TSQLMemExprNodeDateFunction>(op, pattern, std::move(argument));
  }
  // The same instant the clock hook returns, as a datetime constant, so parts and clock results
  // are checked against one set of numbers.
  static Node Sunday() {
    TSQLMemVariant value;
    value.SetAsDateTime(EncodeDateTime(2024, 1, 14, 15, 4, 5, 250));
    return std::make_unique<TSQLMemExprNodeConst>(value);
  }

  TClockHook previous_;
};

TEST_F(DateFunctionTest, PartsAndNamesOfADateTime) {
  // Each case gives the value as text, the result field type and the result size. The two name
  // functions give varchar of size 9, and every part function gives a word of size 0. For this
  // Sunday, opWeekDay gives 1 and opDayOfWeek gives 7.
  const struct {
    Byte op;
    const char* value;
    Integer type, size;
  } cases[] = {
      {opYear, "2024", sftWord, 0},       {opQuarter, "1", sftWord, 0},     {opMonth, "1", sftWord, 0},
      {opDay, "14", sftWord, 0},          {opWeekDay, "1", sftWord, 0},     {opDayOfWeek, "7", sftWord, 0},
      {opDayName, "Sunday", sftVarchar, 9}, {opMonthName, "January", sftVarchar, 9},
      {opHour, "15", sftWord, 0},         {opMinute, "4", sftWord, 0},      {opSecond, "5", sftWord, 0},
      {opMSecond, "250", sftWord, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.op));
    Node node = Fn(c.op, Sunday());
    EXPECT_EQ(TextOf(node->Evaluate()), c.value);
    EXPECT_EQ(node->GetResultType(), c.type);
    EXPECT_EQ(node->GetResultSize(), c.size);
    // A NULL time stamp gives a NULL whose data type still follows the function's result type, for
    // example a varchar NULL for the day name.
    Node ofNull = Fn(c.op, NullOf(edtTimeStamp));
    EXPECT_TRUE(ofNull->Evaluate().IsNull());
    EXPECT_EQ(ofNull->Evaluate().DataType(), FieldTypeToDataType(c.type));
  }
  // Months to quarters and names.
  for (Word month = 1; month <= 12; ++month) {
    TSQLMemVariant v;
    v.SetAsDate(EncodeDate(2023, month, 1));
    EXPECT_EQ(Fn(opQuarter, std::make_unique<TSQLMemExprNodeConst>(v))->Evaluate().GetAsInteger(), (month + 2) / 3);
  }
  TSQLMemVariant december;
  december.SetAsDate(EncodeDate(2023, 12, 6));  // a Wednesday
  EXPECT_EQ(TextOf(Fn(opMonthName, std::make_unique<TSQLMemExprNodeConst>(december))->Evaluate()), "December");
  EXPECT_EQ(TextOf(Fn(opDayName, std::make_unique<TSQLMemExprNodeConst>(december))->Evaluate()), "Wednesday");
  // Wednesday gives 3, so opDayOfWeek counts Monday as 1, while opWeekDay gave 1 for Sunday.
  EXPECT_EQ(TextOf(Fn(opDayOfWeek, std::make_unique<TSQLMemExprNodeConst>(december))->Evaluate()), "3");
}

TEST_F(DateFunctionTest, TheClockAndConversionsByPattern) {
  const TDateTime now = EncodeDateTime(2024, 1, 14, 15, 4, 5, 250);
  // opSysDate returns the whole hooked instant, opCurrentDate returns only its date part with data
  // type edtDate, and opCurrentTime returns a time value whose result type is still sftDateTime.
  EXPECT_DOUBLE_EQ(Fn(opSysDate)->Evaluate().GetAsDateTime(), now);
  EXPECT_EQ(Fn(opCurrentDate)->Evaluate().DataType(), edtDate);
  EXPECT_DOUBLE_EQ(Fn(opCurrentDate)->Evaluate().GetAsDateTime(), EncodeDate(2024, 1, 14));
  EXPECT_EQ(Fn(opCurrentTime)->Evaluate().DataType(), edtTime);
  EXPECT_EQ(Fn(opCurrentTime)->GetResultType(), sftDateTime);

  // One type for one pattern, whatever the text holds: a date, a time, or a time stamp of both.
  const struct {
    const char* text;
    const char* pattern;
    Byte dataType;
    Integer resultType;
    TDateTime value;
  } toDate[] = {
      {"2024-01-14 15:04:05", "YYYY-MM-DD HH24:NN:SS", edtTimeStamp, sftDateTime, EncodeDateTime(2024, 1, 14, 15, 4, 5, 0)},
      {"2024-01-14 00:00:00", "YYYY-MM-DD HH24:NN:SS", edtTimeStamp, sftDateTime, EncodeDate(2024, 1, 14)},
      {"2024-01-14", "YYYY-MM-DD", edtDate, sftDate, EncodeDate(2024, 1, 14)},
      {"Sunday 2024-01-14", "DAY YYYY-MM-DD", edtDate, sftDate, EncodeDate(2024, 1, 14)},
      {"15:04", "HH24:NN", edtTime, sftTime, EncodeTime(15, 4, 0, 0)},
      {"00:00", "HH24:NN", edtTime, sftTime, 0},
  };
  // The data type follows the pattern, not the value. A midnight time stamp stays edtTimeStamp,
  // 00:00 read through HH24:NN stays a time with value 0, and a DAY token followed by the day name
  // is accepted before the date.
  for (const auto& c : toDate) {
    SCOPED_TRACE(c.text);
    Node node = Fn(opToDate, Text(c.text), c.pattern);
    const TSQLMemVariant& value = node->Evaluate();
    EXPECT_EQ(value.DataType(), c.dataType);
    EXPECT_DOUBLE_EQ(value.GetAsDateTime(), c.value);
    EXPECT_EQ(node->GetResultType(), c.resultType);
  }
  // A varchar NULL converts to a date NULL, even with a pattern that holds only a year.
  Node nullDate = Fn(opToDate, NullOf(edtVarchar), "YYYY");
  EXPECT_TRUE(nullDate->Evaluate().IsNull());
  EXPECT_EQ(nullDate->Evaluate().DataType(), edtDate);

  // The result size is 16, which is the length of the formatted text 14.01.2024 15:04 for this
  // pattern.
  Node text = Fn(opToString, Sunday(), "DD.MM.YYYY HH24:NN");
  EXPECT_EQ(TextOf(text->Evaluate()), "14.01.2024 15:04");
  EXPECT_EQ(text->GetResultType(), sftVarchar);
  EXPECT_EQ(text->GetResultSize(), 16);
  EXPECT_TRUE(Fn(opToString, NullOf(edtDate), "YYYY")->Evaluate().IsNull());
}

// A part function without an argument raises 11606. An operator that Evaluate does not handle
// raises 30130, reported as 'unknown' for the hex operator, and one that GetResultType does not
// handle raises 30287, which names UPPER.
TEST_F(DateFunctionTest, ErrorsOfTheDateNode) {
  ExpectEngineError([] { Fn(opYear)->Evaluate(); }, SQLMemCode::ExprNodeDateFunctionEvaluatePartFunctionArgumentMissing,
                    "Argument expected in SQL function unknown - Native error: 11606");
  ExpectEngineError([] { Fn(opHex, Int(1))->Evaluate(); }, SQLMemCode::ExprNodeDateFunctionEvaluateUnknownOperator,
                    "Unknown operator: 'unknown' - Native error: 30130");
  ExpectEngineError([] { (void)Fn(opUpper, Int(1))->GetResultType(); },
                    SQLMemCode::ExprNodeDateFunctionGetResultTypeUnknownOperator,
                    "Unknown operator: 'UPPER' - Native error: 30287");
}

}  // namespace
