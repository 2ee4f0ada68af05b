// A value goes into a column by one conversion, whichever statement writes it: the values that were
// stored differently by INSERT ... SELECT, INSERT VALUES and UPDATE, checked against the cast into every
// column kind, and what they store. The check over every sample of every kind is the slow variant.
#include <gtest/gtest.h>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "tests/engine/sql/WriteConversionCheck.h"

namespace {

using namespace write_conversion;
using WriteConversionTest = MemoryQueryTest;

TEST_F(WriteConversionTest, NumbersDatesBooleansAndMemosGoInAsTheCastGivesThemEveryWay) {
  const std::vector<ColumnKind> sources = {
      {"integer", "integer", {"null", "5", "1", "70000"}},
      {"double", "double", {"3.5", "2.5", "-2.5"}},
      {"memo", "varchar", {"null", kAccented, "'abc'"}, true},
      {"widememo", "widevarchar", Casts("widevarchar", {kAccented, "'abc'"}), true},
      {"date", "date", Casts("date", {"todate('2026.01.02', 'yyyy.mm.dd')"})},
      {"boolean", "boolean", {"true"}},
      {"varchar(20)", "varchar", {"'12'", "'42'", "'abc'"}},
  };
  const std::vector<std::string> differences = WriteDifferences(sources);
  EXPECT_TRUE(differences.empty()) << differences.size() << " writes differ from the cast:\n" << Report(differences);
}

// The slow variant's two cheap halves run here too: dates, times and time stamps their own kind cannot
// hold are refused by CAST and by every write, changing no row, and the conversion's edge answers
// (300 into BYTE refused, 'yes' FALSE, a Boolean no amount) keep their pinned results.
TEST_F(WriteConversionTest, OutOfRangeDatesAndTimesAreRefusedEveryWayAndEdgeCastsKeepTheirAnswers) {
  const std::vector<std::string> outOfRange = OutOfRangeDifferences();
  EXPECT_TRUE(outOfRange.empty()) << outOfRange.size() << " out-of-range values not refused:\n" << Report(outOfRange);
  const std::vector<std::string> pinned = PinnedCastDifferences();
  EXPECT_TRUE(pinned.empty()) << pinned.size() << " casts differ from their pinned answers:\n" << Report(pinned);
}

// What the one conversion stores, whichever way: numbers as their text in memos, fractions rounded
// half to even in every integer kind, memo text by its characters in the other width.
TEST_F(WriteConversionTest, StoresNumbersAsTextRoundsHalvesToEvenAndKeepsMemoCharacters) {
  memory_sql::RunText("create table m (id integer, t memo, w widememo, l largeint, s smallint)");
  Change("insert into m values (1, 5, 'abc', 3.5, 2.5)");
  Change("insert into m (id, t) values (2, " + kAccented + ")");
  Change("insert into m (id, t, w, l, s) select 3, w, t, l + 0.5, s - 5 from m where id = 1");
  Change("insert into m (id, w) select 4, t from m where id = 2");
  Change("update m set t = id * 10, l = -2.5 where id = 2");
  EXPECT_EQ(Select("select id, t, length(t), w, length(w), l, s from m where id <> 4"),
            (SQLRows{"1|5|1|abc|3|4|2", "2|20|2||0|-2|", "3|abc|3|5|1|4|-3"}));
  EXPECT_EQ(Select("select count(*) from m where w = " + kAccented), SQLRows{"1"});
}

TEST_F(WriteConversionTest, LengthCountsCharactersInEveryTextKind) {
  memory_sql::RunText("create table lt (id integer, v varchar(10), w widevarchar(10), t memo, x widememo)");
  Change("insert into lt values (1, 'abc', 'abc', 'abc', 'abc')");
  Change("insert into lt values (2, " + kAccented + ", " + kAccented + ", " + kAccented + ", " + kAccented + ")");
  EXPECT_EQ(Select("select id, length(v), length(w), length(t), length(x) from lt"), (SQLRows{"1|3|3|3|3", "2|9|9|9|9"}));
  EXPECT_EQ(Select("select id from lt where length(x) = 3"), SQLRows{"1"});
}

TEST_F(WriteConversionTest, RefusesWhatTheCastRefusesEveryWay) {
  memory_sql::RunText("create table r (id integer, s smallint, d date, b boolean)");
  Change("insert into r (id) values (1)");
  struct Case {
    const char* cast;
    const char* insert;
    const char* update;
  } cases[] = {
      {"select cast(70000 as smallint) from r", "insert into r (id, s) values (2, 70000)", "update r set s = 70000"},
      {"select cast(true as date) from r", "insert into r (id, d) values (2, true)", "update r set d = true"},
      {"select cast(4294967297 as date) from r", "insert into r (id, d) values (2, 4294967297)",
       "update r set d = 4294967297"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cast);
    const Integer code = Refusal(c.cast).first;
    EXPECT_TRUE(code == SQLMemCode::ConvertValueCannotCast.Value() || code == SQLMemCode::ValueConvertCannotCast.Value())
        << code;
    // A write names the column it refused the value for.
    for (const char* write : {c.insert, c.update}) {
      const auto [writeCode, message] = Refusal(write);
      EXPECT_EQ(writeCode, SQLMemCode::DataChange.Value()) << write;
      EXPECT_NE(message.find("Cannot cast"), std::string::npos) << message;
    }
  }
  EXPECT_EQ(Select("select id, s, d, b from r"), SQLRows{"1|||"});
}

// The one difference between CAST and a write: CAST truncates a fraction toward zero, a write rounds
// half to even; both refuse what the integer kind cannot hold.
TEST_F(WriteConversionTest, CastTruncatesFractionsWhileWritesRoundHalfToEven) {
  EXPECT_EQ(Select("select cast(2.9 as integer), cast(-2.9 as integer), cast(2.5 as smallint), cast(-0.5 as largeint),"
                   " cast(cast(3.99 as currency) as byte), cast(cast(-7.5 as currency) as integer) from people where id = 1"),
            SQLRows{"2|-2|2|0|3|-7"});
  EXPECT_EQ(Select("select cast(255.9 as byte), cast(-0.9 as word) from people where id = 1"), SQLRows{"255|0"});
  for (const char* cast : {"cast(256.5 as byte)", "cast(-1.5 as word)", "cast(1e19 as largeint)"})
    EXPECT_EQ(Refusal(std::string("select ") + cast + " from people where id = 1").first,
              SQLMemCode::ConvertValueCannotCast.Value())
        << cast;
  EXPECT_EQ(Refusal("select cast(32767.9 + 1 as smallint) from people where id = 1").first,
            SQLMemCode::ConvertValueCannotCast.Value());
  memory_sql::RunText("create table w (id integer, i integer, b byte, c currency)");
  Change("insert into w values (1, 2.9, 2.5, 3.7)");
  Change("insert into w (id, i, b) select 2, -2.9, cast(3.5 as currency) from people where id = 1");
  Change("insert into w (id, c) values (3, -2.5)");
  Change("update w set i = c where id = 3");
  EXPECT_EQ(Select("select id, i, b from w"), (SQLRows{"1|3|2", "2|-3|4", "3|-2|"}));
}

// Text into BOOLEAN is true only for '1' and 'TRUE' in any case; every other text is false. A Boolean
// has no amount, date or time: CAST and every write refuse it there.
TEST_F(WriteConversionTest, TextIsTrueOnlyForOneAndTrueAndBooleansHaveNoAmountOrDate) {
  EXPECT_EQ(Select("select cast('1' as boolean), cast('TRUE' as boolean), cast('tRuE' as boolean), cast('yes' as boolean),"
                   " cast('2' as boolean), cast('0' as boolean), cast(' true' as boolean)"
                   " from people where id = 1"),
            SQLRows{"True|True|True|False|False|False|False"});
  memory_sql::RunText("create table tb (id integer, b boolean, c currency, d date, t time, s timestamp)");
  Change("insert into tb (id, b) values (1, 'yes')");
  Change("insert into tb (id, b) values (2, 'True')");
  Change("insert into tb (id, b) select 3, '2' from people where id = 1");
  Change("update tb set b = 'maybe' where id = 2");
  EXPECT_EQ(Select("select id, b from tb"), (SQLRows{"1|False", "2|False", "3|False"}));
  for (const char* type : {"currency", "date", "time", "timestamp"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Refusal(std::string("select cast(true as ") + type + ") from people where id = 1").first,
              SQLMemCode::ValueConvertCannotCast.Value());
  }
  for (const char* column : {"c", "d", "t", "s"}) {
    SCOPED_TRACE(column);
    const auto [code, message] = Refusal(std::string("insert into tb (id, ") + column + ") values (4, true)");
    EXPECT_EQ(code, SQLMemCode::DataChange.Value());
    EXPECT_NE(message.find("Cannot cast from 'LOGICAL'"), std::string::npos) << message;
    const auto [updateCode, updateMessage] = Refusal(std::string("update tb set ") + column + " = b");
    EXPECT_EQ(updateCode, SQLMemCode::DataChange.Value()) << updateMessage;
  }
  EXPECT_EQ(Select("select count(*) from tb where c is not null or d is not null or t is not null or s is not null"),
            SQLRows{"0"});
}

// A time into a timestamp is the null date with the time (shown on the date-time's day 0); a date into
// a time is midnight; a double into
// a time is its milliseconds, rounded, modulo a day.
TEST_F(WriteConversionTest, TimesDatesAndDoublesMeetTimeKindsAsTheirTimeOfDay) {
  memory_sql::RunText("create table dt (id integer, tm time, ts timestamp)");
  Change("insert into dt (id) values (1)");
  EXPECT_EQ(Select("select todate('13:45:30', 'HH24:NN:SS') as b, cast(todate('13:45:30', 'HH24:NN:SS') as timestamp)"
                   " from dt"),
            SQLRows{"1:45:30 PM|12/30/1899 1:45:30 PM"});
  Change("update dt set ts = cast('13:45:30' as time)");
  EXPECT_EQ(Select("select ts, cast(ts as time), cast(cast('13:45:30' as time) as timestamp) from dt"),
            SQLRows{"12/30/1899 1:45:30 PM|1:45:30 PM|12/30/1899 1:45:30 PM"});
  Change("update dt set tm = current_date");
  EXPECT_EQ(Select("select tm from dt"), SQLRows{"12:00:00 AM"});
  Change("update dt set tm = todate('00:00:00', 'HH24:NN:SS')");
  EXPECT_EQ(Select("select tm, cast(todate('2026.01.02', 'yyyy.mm.dd') as time) from dt"), SQLRows{"12:00:00 AM|12:00:00 AM"});
  // Milliseconds are shown by their number.
  EXPECT_EQ(Select("select cast(cast(90000000.0 as time) as integer), cast(cast(1.5 as time) as integer),"
                   " cast(cast(86399999.5 as time) as integer), cast(cast(172800000.0 + 2.5 as time) as integer) from dt"),
            SQLRows{"3600000|2|0|2"});
  Change("update dt set tm = 86400000.0 + 3723000.4");
  EXPECT_EQ(Select("select cast(tm as integer) from dt"), SQLRows{"3723000"});
}

// An integer of 64 bits is checked before it becomes a day number or milliseconds, and a value of the
// column's own kind outside 0001-01-01..9999-12-31 or outside the day is refused: the row keeps its value.
TEST_F(WriteConversionTest, DaysAndTimesOutsideTheirRangeAreRefusedEvenInTheirOwnKind) {
  for (const char* type : {"date", "time", "timestamp"}) {
    SCOPED_TRACE(type);
    for (const char* value : {"4294967297", "-4294967295", "cast(4294967297 as largeint)"})
      EXPECT_EQ(Refusal(std::string("select cast(") + value + " as " + type + ") from people where id = 1").first,
                SQLMemCode::ConvertValueCannotCast.Value())
          << value;
  }
  memory_sql::RunText("create table d (id integer, dt date, tm time, ts timestamp)");
  Change("insert into d values (1, todate('2026.01.02', 'yyyy.mm.dd'), cast('12:00:00' as time),"
         " todate('2026.01.02 12:34:56', 'yyyy.mm.dd hh:nn:ss'))");
  const SQLRows before = Select("select dt, tm, ts from d");
  for (const char* write : {"insert into d (id, dt) values (2, 4294967297)", "insert into d (id, tm) values (2, 4294967297)",
                            "insert into d (id, ts) values (2, 4294967297)",
                            "update d set dt = dt + 3000000", "update d set ts = ts + 4000000",
                            "update d set tm = tm + 90000000", "update d set dt = dt - 800000",
                            "update d set ts = 4294967297 where id = 1"}) {
    SCOPED_TRACE(write);
    EXPECT_EQ(Refusal(write).first, SQLMemCode::DataChange.Value());
  }
  EXPECT_EQ(Select("select dt, tm, ts from d"), before);
  // INSERT ... SELECT names the refusal and stores nothing of the row.
  const auto [code, message] = Refusal("insert into d (id, dt) select 2, cast(4294967297 as largeint) from d");
  EXPECT_EQ(code, SQLMemCode::SQLInsertExecuteInsertFromSelectFailed.Value());
  EXPECT_NE(message.find("Cannot cast from 'SIGNEDINT64' to 'DATE'"), std::string::npos) << message;
  EXPECT_EQ(Select("select id, dt from d where id = 2"), SQLRows{});
  Change("update d set dt = dt + 10");
  EXPECT_EQ(Select("select dt from d"), SQLRows{"1/12/2026"});
}

// A number, Boolean, date or time has no bytes a BLOB column takes: every write refuses it as CAST does,
// and the row keeps what it held; text goes in as its bytes.
TEST_F(WriteConversionTest, NumbersBooleansDatesAndTimesAreRefusedByABlobColumnEveryWay) {
  memory_sql::RunText("create table b (id integer, c blob)");
  memory_sql::RunText("create table bs (id integer, n integer, f boolean, d date, t time)");
  Change("insert into bs values (1, 5, true, todate('2026.01.02', 'yyyy.mm.dd'), cast('12:00:00' as time))");
  Change("insert into b values (1, 'abc')");
  for (const char* value : {"5", "true", "2.5", "todate('2026.01.02', 'yyyy.mm.dd')", "cast('12:00:00' as time)"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Refusal(std::string("select cast(") + value + " as blob) from b").first,
              SQLMemCode::CastCannotConvertExpression.Value());
    EXPECT_EQ(Refusal(std::string("insert into b values (2, ") + value + ")").first, SQLMemCode::DataChange.Value());
    EXPECT_EQ(Refusal(std::string("update b set c = ") + value).first, SQLMemCode::DataChange.Value());
  }
  for (const char* column : {"n", "f", "d", "t"}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(Refusal(std::string("insert into b select id + 1, ") + column + " from bs").first,
              SQLMemCode::SQLInsertExecuteInsertFromSelectFailed.Value());
  }
  EXPECT_EQ(Select("select id, c from b"), SQLRows{"1|abc"});
}

// The cursor's writes (an edited row of a live result) refuse a date past 9999 as the statements do.
TEST_F(WriteConversionTest, ALiveResultRefusesADateItsColumnCannotHold) {
  memory_sql::RunText("create table d (id integer, dt date)");
  Change("insert into d values (1, todate('2026.01.02', 'yyyy.mm.dd'))");
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName("MEMORY");
  query.SetRequestLive(true);
  query.SQL().SetText("select id, dt from d");
  query.Open();
  query.Edit();
  EXPECT_THROW(query.FieldByName("dt")->SetAsDateTime(EncodeDate(9999, 12, 31) + 400), ESQLMemException);
  query.FieldByName("dt")->SetAsDateTime(EncodeDate(2026, 1, 3));
  query.Post();
  query.Edit();
  EXPECT_THROW(query.FieldByName("dt")->SetAsDateTime(EncodeDate(1, 1, 1) - 1), ESQLMemException);
  query.Cancel();
  query.Close();
  EXPECT_EQ(Select("select dt from d"), SQLRows{"1/3/2026"});
}

}  // namespace
