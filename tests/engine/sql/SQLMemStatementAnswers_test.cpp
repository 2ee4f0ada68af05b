// Statements that ran, reported success and answered or stored the wrong thing, through the query
// component on "MEMORY" as the diary runs them: memo values read by conditions and UPDATE, a memo
// stored into a text column, rounded numbers compared with the number they show, a select-list alias
// named like a source column, constants in the one row of an aggregate over no rows, and the errors
// that named internals or the wrong place.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "tests/engine/sql/MemorySQLFixture.h"

namespace {

class StatementAnswerTest : public MemoryQueryTest {
 protected:
  // The memo table of the reports: one row (1, 'abc', 'UU', 'vv').
  static void MakeMemoTable() {
    memory_sql::RunText("create table mm (id integer, t memo, u memo, v varchar(20))");
    memory_sql::RunText("insert into mm values (1, 'abc', 'UU', 'vv')");
  }
};

// A memo read by a condition or by an UPDATE is its text, no byte more: each statement, run on a
// fresh row, leaves the row the select list shows (with the memo's length, which shows a stray NUL).
TEST_F(StatementAnswerTest, AMemoReadByUpdateOrConditionIsItsTextAlone) {
  const struct {
    const char* statement;
    int rows;
    const char* after;  // t | length(t) | u | v
  } cases[] = {
      {"update mm set t = t || 'def'", 1, "abcdef|6|UU|vv"},
      {"update mm set t = t", 1, "abc|3|UU|vv"},
      {"update mm set t = u", 1, "UU|2|UU|vv"},
      {"update mm set t = upper(t)", 1, "ABC|3|UU|vv"},
      {"update mm set v = t || 'q'", 1, "abc|3|UU|abcq"},
      {"update mm set t = t || '!' where t || 'x' = 'abcx'", 1, "abc!|4|UU|vv"},
      {"update mm set v = 'three' where length(t) = 3", 1, "abc|3|UU|three"},
      {"delete from mm where t || 'x' = 'abcx'", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    memory_sql::DropAllTables();
    MakeMemoTable();
    EXPECT_EQ(Change(c.statement), c.rows);
    EXPECT_EQ(Select("select t, length(t), u, v from mm"), c.after != nullptr ? SQLRows{c.after} : SQLRows{});
  }
  // Written back again and again, the memo stays as it was.
  memory_sql::DropAllTables();
  MakeMemoTable();
  for (int i = 0; i < 3; ++i) Change("update mm set t = t");
  EXPECT_EQ(Select("select t, length(t) from mm where t = 'abc' and length(t) = 3"), SQLRows{"abc|3"});
  EXPECT_EQ(Select("select id from mm where t || 'x' = 'abcx'"), SQLRows{"1"});
}

// The diary's own table: an entry's text grows by the sentence added to it.
TEST_F(StatementAnswerTest, TheDiarysTextGrowsByTheSentenceAdded) {
  memory_sql::RunText("create table fans (Nap integer, Title varchar(40), Text memo)");
  memory_sql::RunText("insert into fans values (1, 'Hétfő', 'Reggel eső.')");
  EXPECT_EQ(Change("update fans set Text = Text || ' Este: mozi.' where Nap = 1"), 1);
  EXPECT_EQ(Select("select Text from fans"), SQLRows{"Reggel eső. Este: mozi."});
}

// A memo goes into a VARCHAR column as its text, cut to the column's size as INSERT ... SELECT cuts it.
TEST_F(StatementAnswerTest, AMemoIsStoredIntoAVarcharAsInsertStoresIt) {
  MakeMemoTable();
  EXPECT_EQ(Change("update mm set v = t"), 1);
  EXPECT_EQ(Select("select v from mm"), SQLRows{"abc"});

  Change("update mm set t = 'a memo text that is longer than twenty'");
  Change("insert into mm (id, v) select 2, t from mm where id = 1");
  EXPECT_EQ(Change("update mm set v = t where id = 1"), 1);
  const SQLRows rows = Select("select id, v from mm order by id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(2), rows[1].substr(2)) << "UPDATE and INSERT ... SELECT store the same text";
  EXPECT_EQ(rows[0], "1|a memo text that is ");
}

// Text goes into a memo in the memo's width: 8-bit text into a WIDEMEMO was stored as its raw bytes,
// read back as other characters.
TEST_F(StatementAnswerTest, TextIntoAMemoOfTheOtherWidthKeepsItsCharacters) {
  memory_sql::RunText("create table wm (id integer, x widememo, t memo, w widevarchar(20))");
  memory_sql::RunText("insert into wm values (1, 'abc', 'def', 'ghi')");
  EXPECT_EQ(Select("select x, t from wm"), SQLRows{"abc|def"});
  EXPECT_EQ(Change("update wm set x = x || t, t = w || x"), 1);
  EXPECT_EQ(Select("select x, t from wm where x = 'abcdef' and t = 'ghiabc'"), SQLRows{"abcdef|ghiabc"});
}

// What a rounding or power shows is what WHERE compares: the Double it displays.
TEST_F(StatementAnswerTest, RoundedNumbersEqualTheDoubleTheyShow) {
  memory_sql::RunText("create table pr (id integer, price integer, x double)");
  for (const char* row : {"(1, 1250, 5.3)", "(2, 1251, 5.3)", "(3, 1252, 0.1)", "(4, 1249, 0.7)", "(5, 100, 2.5)"})
    memory_sql::RunText(std::string("insert into pr values ") + row);
  const struct {
    const char* where;
    SQLRows ids;
  } cases[] = {
      {"round(price / 300.0, 2) = 4.17", {"1", "2", "3"}},
      {"round(x, 1) = 5.3", {"1", "2"}},
      {"power(x, 2) = 28.09", {"1", "2"}},
      {"trunc(x * 10, 1) = 7", {"4"}},
      {"trunc(price / 300.0, 3) = 4.166", {"1"}},
      {"round(x, 1) = x", {"1", "2", "3", "4", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(Select(std::string("select id from pr where ") + c.where + " order by id"), c.ids);
  }
  EXPECT_EQ(Select("select round(1.234, 2) - 1.23 from pr where id = 1"), SQLRows{"0"});
  EXPECT_EQ(Select("select power(x, 2) - 28.09 from pr where id = 1"), SQLRows{"0"});
}

// In WHERE, ON and HAVING a source column wins over a select-list alias of its name; an alias no source
// column is named like still stands for its column.
TEST_F(StatementAnswerTest, ASourceColumnWinsOverAnAliasOfItsName) {
  const struct {
    const char* sql;
    SQLRows rows;
  } cases[] = {
      {"select name as city from people where city = 1 order by id", {"ann", "cid"}},
      {"select name as who from people where who = 'eve'", {"eve"}},
      {"select id as person, name from people where person = 2", {"2|Bob"}},
      {"select p.name as title, c.title as name from people p join cities c on c.id = p.city "
       "where title = 'Gyor'",
       {"Bob|Gyor"}},
      {"select p.name as remark from people p join visits v on v.person = p.id and remark = 'rain'", {"ann"}},
      {"select city as c, count(*) from people group by city having c = 1", {"1|2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Select(c.sql), c.rows);
  }
  // DELETE and UPDATE conditions have no aliases at all: the column.
  EXPECT_EQ(Change("update people set note = 'moved' where city = 4"), 1);
}

// The one row of an aggregate over no rows keeps the values of its items that read no column.
TEST_F(StatementAnswerTest, AnAggregateOverNoRowsKeepsItsConstants) {
  EXPECT_EQ(Select("select 'x' as k, count(*) as c from people where id > 100"), SQLRows{"x|0"});
  EXPECT_EQ(Select("select 1 + 2, name, max(id), 'y' || 'z' from people where id > 100"), SQLRows{"3|||yz"});
  EXPECT_EQ(Select("select 'x', sum(weight) from people where id < 0"), SQLRows{"x|"});
}

// The engine's errors name the user's columns and places, with the engine's codes.
TEST_F(StatementAnswerTest, ErrorsNameTheTargetColumnAndThePlace) {
  memory_sql::RunText("create table one (n integer)");
  memory_sql::RunText("insert into one values (1)");
  memory_sql::RunText("create table big (i integer, k integer)");
  memory_sql::RunText("insert into big values (1, 1)");
  memory_sql::RunText("insert into big values (2000000000, 5)");

  // INSERT ... SELECT whose value overflows the target: the target column is named.
  const auto insert = Refusal("insert into one (n) select i * 4 from big");
  EXPECT_EQ(insert.first, SQLMemCode::SQLInsertExecuteInsertFromSelectFailed);
  EXPECT_NE(insert.second.find("field 'n'"), std::string::npos) << insert.second;
  EXPECT_EQ(insert.second.find("Expr"), std::string::npos) << insert.second;

  // UPDATE overflowing an INTEGER: the engine's own error; the rows already written stay written.
  const auto update = Refusal("update big set i = i * 2 + k");
  EXPECT_EQ(update.first, SQLMemCode::DataChange);
  EXPECT_NE(update.second.find("'i'"), std::string::npos) << update.second;
  EXPECT_EQ(Select("select i from big where k = 1"), SQLRows{"3"});

  // GROUP BY a select-list alias: GROUP BY takes column names.
  const auto group = Refusal("select n as y, count(*) from one group by y");
  EXPECT_EQ(group.first, SQLMemCode::RelationalAlgebraGroupBy);
  EXPECT_NE(group.second.find("GROUP BY takes column names"), std::string::npos) << group.second;

  // A statement that ends where its condition should start: the last token's place.
  const struct {
    const char* sql;
    const char* place;
  } ends[] = {
      {"select n from one where", "line 1, column 19"},
      {"select n\nfrom one\n  where", "line 3, column 3"},
      {"update one set n = 2 where", "line 1, column 22"},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.sql);
    const auto refused = Refusal(end.sql);
    EXPECT_NE(refused.second.find(end.place), std::string::npos) << refused.second;
  }
}

}  // namespace
