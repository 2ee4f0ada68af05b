// Values at the edges of their kinds: every error of a value is the engine's, with its code (never the
// platform's), an integer result that fits 64 bits is answered, a difference is computed without
// negating its right side, the difference of two dates or times is a number, and a set operation's
// column holds its widest block's integers. Through the query component on "MEMORY".
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/sql/MemoryQueryTest.h"

namespace {

using ValueEdgesTest = MemoryQueryTest;

// The error a select list item raises over the one row of ar; any platform error fails the test.
Integer CodeOf(const std::string& item) {
  try {
    memory_sql::RunText("select " + item + " from ar");
  } catch (const ESQLMemException& e) {
    return e.NativeError();
  } catch (const Exception& e) {
    ADD_FAILURE() << item << ": not the engine's error: " << e.Message();
    return -1;
  }
  ADD_FAILURE() << item << ": not refused";
  return 0;
}

class ArithmeticEdgesTest : public ValueEdgesTest {
 protected:
  void SetUp() override {
    ValueEdgesTest::SetUp();
    memory_sql::RunText("create table ar (id integer, i integer, s smallint, l largeint, d double)");
    Change("insert into ar values (1, -2147483648, -32768, -9223372036854775807 - 1, 1e308)");
  }
};

TEST_F(ArithmeticEdgesTest, FunctionsAnswerWhatFitsSixtyFourBitsAndRaiseEngineCodesBeyond) {
  EXPECT_EQ(Select("select abs(i), abs(s), -i, -s, ceil(1e10), floor(-1e10), round(1e18), trunc(-2.5e18),"
                   " power(2, 62), ceil(2.5), floor(-2.5) from ar"),
            SQLRows{"2147483648|32768|2147483648|32768|10000000000|-10000000000|1000000000000000000|"
                    "-2500000000000000000|4611686018427387904|3|-3"});
  const Integer overflow = SQLMemCode::ExprNodeArithmeticIntegerOverflow.Value();
  const struct {
    const char* item;
    Integer code;
  } cases[] = {
      {"abs(l)", overflow},
      {"round(1e19)", overflow},
      {"trunc(-1e19)", overflow},
      {"ceil(1e19)", overflow},
      {"floor(-1e19)", overflow},
      {"power(10, 19)", overflow},
      {"power(-8, 0.5)", SQLMemCode::ExprNodeArithmeticInvalidOperation.Value()},
      {"mod(7, 0)", SQLMemCode::VariantDivideDivisionError.Value()},
      {"7 / 0", SQLMemCode::VariantDivideDivisionError.Value()},
      {"1e308 * 10", SQLMemCode::ExprNodeArithmeticFloatOverflow.Value()},
      {"d * 10", SQLMemCode::ExprNodeArithmeticFloatOverflow.Value()},
      {"d + d", SQLMemCode::ExprNodeArithmeticFloatOverflow.Value()},
      {"-d - d", SQLMemCode::ExprNodeArithmeticFloatOverflow.Value()},
      {"power(d, 2)", SQLMemCode::ExprNodeArithmeticFloatOverflow.Value()},
      {"power(-d, 3)", SQLMemCode::ExprNodeArithmeticFloatOverflow.Value()},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf(c.item), c.code) << c.item;
}

// SUM and AVG over floats past the Double range raise the engine's overflow error, as "+" does, from
// every form of the aggregate; within the range they answer.
TEST_F(ValueEdgesTest, AFloatSumPastTheRangeRaisesTheEnginesOverflow) {
  memory_sql::RunText("create table fl (id integer, d double, c currency, g integer)");
  Change("insert into fl values (1, 1e308, 1e308, 1)");
  Change("insert into fl values (2, 1.5e308, 1.5e308, 1)");
  Change("insert into fl values (3, -1.5e308, 2, 2)");
  EXPECT_EQ(Select("select sum(d), avg(d) from fl where id <> 2"), SQLRows{"-5E307|-2.5E307"});
  const Integer overflow = SQLMemCode::ExprNodeArithmeticFloatOverflow.Value();
  for (const char* sql : {"select sum(d) from fl", "select avg(d) from fl where id < 3", "select sum(c) from fl",
                          "select avg(c) from fl", "select sum(distinct d) from fl where id < 3",
                          "select g, sum(d) from fl group by g", "select g, avg(c) from fl group by g",
                          "select id from fl where id = 1 union select sum(c) from fl"}) {
    const auto [code, message] = Refusal(sql);
    EXPECT_EQ(code, overflow) << sql << ": " << message;
  }
}

// A difference is checked as a difference: the 64-bit minimum less itself is 0, while one less than
// it, or the minimum negated, leaves the range.
TEST_F(ArithmeticEdgesTest, ADifferenceAtTheMinimumIsCheckedWithoutNegatingItsRightSide) {
  EXPECT_EQ(Select("select l - l, l - (l + 1), i - i, 0 - (l + 1), 5 - 7 - 1, 1.5 - 0.25 from ar"),
            SQLRows{"0|-1|0|9223372036854775807|-3|1.25"});
  for (const char* item : {"l - 1", "0 - l", "-l", "1 - l"})
    EXPECT_EQ(CodeOf(item), SQLMemCode::ExprNodeArithmeticIntegerOverflow.Value()) << item;
  EXPECT_EQ(Select("select id from ar where l - l = 0 and l - (l + 1) < 0"), SQLRows{"1"});
}

// The difference of two dates is the signed number of days; of two times or two time stamps the
// signed number of milliseconds. A date, time or time stamp plus or minus a number keeps its kind.
TEST_F(ValueEdgesTest, TheDifferenceOfTwoDatesOrTimesIsASignedNumber) {
  memory_sql::RunText("create table dt (id integer, d date, t time, ts timestamp)");
  Change("insert into dt values (1, todate('2026.01.02', 'yyyy.mm.dd'), cast('04:00:00' as time),"
         " todate('2026.01.02 12:00:00', 'yyyy.mm.dd hh:nn:ss'))");
  Change("insert into dt values (2, todate('2026.03.01', 'yyyy.mm.dd'), cast('02:00:00' as time),"
         " todate('2026.01.01 11:00:00', 'yyyy.mm.dd hh:nn:ss'))");
  EXPECT_EQ(Select("select b.d - a.d, a.d - b.d, b.t - a.t, a.t - b.t, b.ts - a.ts, a.ts - a.ts, a.t - a.t,"
                   " cast(a.d - b.d as integer), cast(b.t - a.t as integer)"
                   " from dt a, dt b where a.id = 1 and b.id = 2"),
            SQLRows{"58|-58|-7200000|7200000|-90000000|0|0|-58|-7200000"});
  EXPECT_EQ(Select("select cast('12:00:00' as time) - cast('10:00:00' as time) from dt where id = 1"),
            SQLRows{"7200000"});
  EXPECT_EQ(Select("select a.id from dt a, dt b where b.id = 2 and b.t - a.t > 3600000"), SQLRows{});
  EXPECT_EQ(Select("select a.id from dt a, dt b where b.id = 1 and b.t - a.t >= 7200000 order by a.id"), SQLRows{"2"});
  EXPECT_EQ(Select("select d + 1, d - 1, t - 1000, t + 1000 from dt where id = 1"),
            SQLRows{"1/3/2026|1/1/2026|3:59:59 AM|4:00:01 AM"});
  // Their columns: INTEGER days, LARGEINT milliseconds.
  memory_sql::RunText("select b.d - a.d as dd, b.t - a.t as tt, b.ts - a.ts as ss into diff"
                      " from dt a, dt b where a.id = 1 and b.id = 2");
  EXPECT_EQ(Select("select dd, tt, ss from diff"), SQLRows{"58|-7200000|-90000000"});
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName("MEMORY");
  query.SQL().SetText("select b.d - a.d as dd, b.t - a.t as tt from dt a, dt b where a.id = 1 and b.id = 2");
  query.Open();
  EXPECT_EQ(query.FieldByName("dd")->DataType(), ftInteger);
  EXPECT_EQ(query.FieldByName("tt")->DataType(), ftLargeint);
  query.Close();
}

// A set operation's column takes the widest integer type of its blocks: a 64-bit sum beside an
// INTEGER column stays whole, whichever block comes first.
TEST_F(ValueEdgesTest, ASetOperationsColumnTakesItsWidestBlocksIntegers) {
  memory_sql::RunText("create table bg (id integer, i integer)");
  Change("insert into bg values (1, 2147483647)");
  Change("insert into bg values (2, 2147483647)");
  EXPECT_EQ(Select("select i from bg where id = 2 union select sum(i) from bg where id = 1 or id = 2"),
            (SQLRows{"2147483647", "4294967294"}));
  EXPECT_EQ(Select("select sum(i) from bg union all select i from bg where id = 1"),
            (SQLRows{"4294967294", "2147483647"}));
  EXPECT_EQ(Select("select i from bg where id = 1 except select sum(i) from bg"), SQLRows{"2147483647"});
}

// EXCEPT and INTERSECT pair values as UNION does, whichever block holds the wider integers: a value the
// other block's type cannot hold matches none of its values instead of being refused.
TEST_F(ValueEdgesTest, ExceptAndIntersectWidenIntegersAsUnionDoes) {
  memory_sql::RunText("create table wt (id integer, v largeint, s smallint, c cardinal, i integer, b byte, h shortint)");
  Change("insert into wt values (1, 5, 5, 5, 5, 5, 5)");
  Change("insert into wt values (2, 70000, 7, 4000000000, -1, 200, -100)");
  const struct {
    const char* sql;
    SQLRows rows;
  } cases[] = {
      {"select v from wt except select s from wt", {"70000"}},
      {"select v from wt intersect select s from wt", {"5"}},
      {"select s from wt except select v from wt", {"7"}},
      {"select s from wt intersect select v from wt", {"5"}},
      {"select c from wt except select i from wt", {"4000000000"}},
      {"select i from wt except select c from wt", {"-1"}},
      {"select c from wt intersect select i from wt", {"5"}},
      {"select b from wt except select h from wt", {"200"}},
      {"select h from wt except select b from wt", {"-100"}},
      {"select h from wt intersect select b from wt", {"5"}},
      {"select id, v from wt except select id, s from wt", {"2|70000"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Select(c.sql), c.rows) << c.sql;
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName("MEMORY");
  query.SQL().SetText("select s from wt intersect select v from wt");
  query.Open();
  EXPECT_EQ(query.Fields()[0]->DataType(), ftLargeint);
  query.Close();
}

}  // namespace
