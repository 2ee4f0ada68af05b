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
      {"select cast('maybe' as boolean) from r", "insert into r (id, b) values (2, 'maybe')", "update r set b = 'maybe'"},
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

}  // namespace
