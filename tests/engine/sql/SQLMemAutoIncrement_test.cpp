// A generated auto-increment value never repeats one its column holds or held: a value written
// explicitly, by INSERT VALUES, INSERT ... SELECT or UPDATE, at or past the counter moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/engine/sql/MemoryQueryTest.h"

namespace {

using AutoIncrementTest = MemoryQueryTest;

TEST_F(AutoIncrementTest, GeneratedValuesFollowEveryValueWrittenExplicitly) {
  memory_sql::RunText("create table an (id autoinc, v varchar(5))");
  // Each step, then the generated row (v = 'g'), whose id must pass every id the column held.
  const char* steps[] = {
      "insert into an values (3, 'e3')",
      "insert into an values (2, 'e2')",  // below the counter: it stays
      "insert into an (id, v) select 20, v from an where id = 3",
      "update an set id = 30 where v = 'e2'",
      "insert into an values (40, 'e40'); delete from an where id = 40",
  };
  int held = 0;
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    memory_sql::RunText(step);
    held = std::max(held, std::stoi(Select("select max(id) from an")[0]));
    Change("insert into an (v) values ('g')");
    const int generated = std::stoi(Select("select id from an where v = 'g'")[0]);
    EXPECT_GT(generated, held);
    held = generated;
    Change("delete from an where v = 'g'");
  }
  EXPECT_EQ(Select("select id, v from an order by id"), (SQLRows{"3|e3", "20|e3", "30|e2"}));
}

TEST_F(AutoIncrementTest, AnExplicitValueNeverMakesAGeneratedOneCollideWithAKey) {
  memory_sql::RunText("create table ak (id autoinc, v varchar(5), primary key (id))");
  Change("insert into ak (v) values ('a')");
  Change("insert into ak values (2, 'b')");
  EXPECT_EQ(Change("insert into ak (v) values ('c')"), 1);
  EXPECT_EQ(Select("select id, v from ak order by id"), (SQLRows{"1|a", "2|b", "3|c"}));
}

// A counter moved to the end of its column's range by an explicit value: the next generated INSERT
// is refused with the engine's error, which names the column; explicit values still go in, and
// so does every generated value of a wider column.
TEST_F(AutoIncrementTest, AGeneratedValuePastTheColumnsRangeIsRefusedByName) {
  const struct {
    const char* type;
    const char* last;  // the largest value the column holds
  } cases[] = {
      {"autoinc", "2147483647"},
      {"autoinc(smallint)", "32767"},
      {"autoinc(byte)", "255"},
      {"autoinc(largeint)", "9223372036854775807"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    memory_sql::RunText(std::string("create table ar (id ") + c.type + ", v varchar(5))");
    Change("insert into ar values (" + std::to_string(std::stoll(c.last) - 1) + ", 'e')");
    EXPECT_EQ(Change("insert into ar (v) values ('g')"), 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
      const auto refused = Refusal("insert into ar (v) values ('h')");
      EXPECT_EQ(refused.first, SQLMemCode::FieldManagerCheckAutoincFilledOutOfRange);
      EXPECT_NE(refused.second.find("'id'"), std::string::npos) << refused.second;
    }
    EXPECT_EQ(Change("insert into ar values (7, 'x')"), 1);
    EXPECT_EQ(Select("select id, v from ar order by id"),
              (SQLRows{"7|x", std::to_string(std::stoll(c.last) - 1) + "|e", std::string(c.last) + "|g"}));
    memory_sql::RunText("drop table ar");
  }
  memory_sql::RunText("create table aw (id autoinc(largeint), v varchar(5))");
  Change("insert into aw values (2147483646, 'e')");
  Change("insert into aw (v) values ('g')");
  Change("insert into aw (v) values ('h')");
  EXPECT_EQ(Select("select id from aw order by id"), (SQLRows{"2147483646", "2147483647", "2147483648"}));
}

// A counter that steps past the 64-bit maximum: reached by an increment of 2 from an even value, the
// next generated value would leave the range, so it is refused by name while explicit ids go in.
TEST_F(AutoIncrementTest, ALargeIntCounterSteppingPastTheMaximumRefusesOnlyGeneratedValues) {
  memory_sql::RunText("create table ai (id autoinc(largeint, increment 2), v varchar(5))");
  Change("insert into ai values (9223372036854775804, 'e')");
  Change("insert into ai (v) values ('g')");
  const auto refused = Refusal("insert into ai (v) values ('h')");
  EXPECT_EQ(refused.first, SQLMemCode::FieldManagerCheckAutoincFilledOutOfRange);
  EXPECT_NE(refused.second.find("'id'"), std::string::npos) << refused.second;
  EXPECT_EQ(Change("insert into ai values (9223372036854775807, 'm')"), 1);
  EXPECT_EQ(Change("insert into ai values (-4, 'x')"), 1);
  EXPECT_EQ(Refusal("insert into ai (v) values ('k')").first, SQLMemCode::FieldManagerCheckAutoincFilledOutOfRange);
  EXPECT_EQ(Select("select id, v from ai order by id"),
            (SQLRows{"-4|x", "9223372036854775804|e", "9223372036854775806|g", "9223372036854775807|m"}));
}

}  // namespace
