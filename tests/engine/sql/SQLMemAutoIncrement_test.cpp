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

}  // namespace
