// Statements that ran, reported success and answered or stored the wrong thing, through the query
// component on "MEMORY" as the diary runs them: memo values read by conditions and UPDATE, a memo
// stored into a text column, rounded numbers compared with the number they show, a select-list alias
// named like a source column, constants in the one row of an aggregate over no rows, integer sums and
// differences that wrapped around, date arithmetic over a NULL date, and the errors that named
// internals or the wrong place.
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
      // HAVING reads the source column, not the grouped column the alias names (a group shows its
      // first row's value of a column neither grouped nor aggregated), whichever comes first in the table.
      {"select city as id from people group by city having id > 3 order by 1", {"", "3", "4"}},
      {"select name as city from people where id < 5 group by name having city = 1 order by 1", {"ann", "cid"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Select(c.sql), c.rows);
  }
  // DELETE and UPDATE conditions have no aliases at all: the column.
  EXPECT_EQ(Change("update people set note = 'moved' where city = 4"), 1);
}

// Integer sums, differences, products and running sums are carried in 64 bits, as SQLite carries
// them: none wraps around, and a SMALLINT sum is no range error. A result beyond 64 bits is the
// engine's overflow error, with its code, instead of a wrapped number.
TEST_F(StatementAnswerTest, IntegerResultsNeverWrapAround) {
  memory_sql::RunText("create table x (k integer, i integer, s smallint, b largeint, c word)");
  memory_sql::RunText("insert into x values (1, 2147483647, 32767, 9223372036854775807, 65535)");
  memory_sql::RunText("insert into x values (1, 2147483647, 32767, 1, 65535)");
  memory_sql::RunText("insert into x values (2, -2147483648, -32768, -9223372036854775807, 1)");
  const struct {
    const char* sql;
    SQLRows rows;
  } cases[] = {
      {"select k, sum(i) from x group by k", {"1|4294967294", "2|-2147483648"}},
      {"select k, avg(i), sum(distinct i), count(*) from x group by k", {"1|2147483647|2147483647|2", "2|-2147483648|-2147483648|1"}},
      {"select sum(distinct i), sum(s), sum(c), avg(s) from x where k = 1 or i > 0", {"2147483647|65534|131070|32767"}},
      {"select sum(distinct i) from x where i > 0 or k = 2", {"-1"}},
      {"select sum(i), sum(distinct s) from x where k = 2 or s < 0", {"-2147483648|-32768"}},
      {"select i + i, i - k, s + s, c + c, i * i, s * s from x where k = 1 and b = 1",
       {"4294967294|2147483646|65534|131070|4611686014132420609|1073676289"}},
      {"select i - 1, -i, 0 - i, i - i - i, s - 1 - s - s from x where k = 2",
       {"-2147483649|2147483648|2147483648|2147483648|32767"}},
      {"select k, cumsum(i) from x", {"1|2147483647", "1|4294967294", "2|2147483646"}},
      {"select b + 0, b - 1 from x where k = 1 order by b", {"1|0", "9223372036854775807|9223372036854775806"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Select(c.sql), c.rows);
  }
  // A sum of 0..99 999 over many rows.
  memory_sql::RunText("create table n (id integer)");
  memory_sql::RunText("insert into n values (0)");
  for (int step = 1; step < 100000; step *= 2)
    Change("insert into n select id + " + std::to_string(step) + " from n where id + " + std::to_string(step) + " < 100000");
  EXPECT_EQ(Select("select count(*), sum(id), avg(id) from n"), SQLRows{"100000|4999950000|49999.5"});

  EXPECT_EQ(Select("select i + i as w from x where k = 2"), SQLRows{"-4294967296"});

  // Beyond 64 bits: refused with the overflow code, in every place the sum is taken.
  const struct {
    const char* sql;
    TSQLMemErrorCode code;
  } overflows[] = {
      {"select b + 1 from x where b > 1", SQLMemCode::ExprNodeArithmeticIntegerOverflow},
      {"select b - 2 from x where b < 0", SQLMemCode::ExprNodeArithmeticIntegerOverflow},
      {"select -b - 2 from x where b > 1", SQLMemCode::ExprNodeArithmeticIntegerOverflow},
      {"select b * 2 from x where b > 1", SQLMemCode::ExprNodeArithmeticIntegerOverflow},
      {"select sum(b) from x where k = 1", SQLMemCode::ExprNodeAggregatedAccumulateIntegerOverflow},
      {"select sum(distinct b + 0) from x where k = 1", SQLMemCode::ExprNodeAggregatedAccumulateIntegerOverflow},
      {"select cumsum(b) from x where k = 1", SQLMemCode::ExprNodeArithmeticEvaluateRunningIntegerOverflow},
  };
  for (const auto& o : overflows) {
    SCOPED_TRACE(o.sql);
    const auto refused = Refusal(o.sql);
    EXPECT_EQ(refused.first, o.code);
    EXPECT_NE(refused.second.find("Integer overflow"), std::string::npos) << refused.second;
  }
  // The mean is no sum that 64 bits must hold.
  EXPECT_EQ(Select("select avg(b) from x where k = 1"), SQLRows{"4.61168601842739E18"});
}

// Date and time arithmetic over a NULL date, time or time stamp is NULL, in a select list and in an
// UPDATE, which changes every row; a NULL number on the left of "+" still takes the other side.
TEST_F(StatementAnswerTest, DateArithmeticOverANullDateIsNull) {
  EXPECT_EQ(Select("select id, born - 1 as e from people where id in (2, 3) order by id"),
            (SQLRows{"2|6/30/1985", "3|"}));
  memory_sql::RunText("create table ty (id integer, d date, t time, s timestamp, n integer)");
  memory_sql::RunText("insert into ty values (1, todate('2024.03.01', 'yyyy.mm.dd'), null, null, 5)");
  memory_sql::RunText("insert into ty values (2, null, null, null, null)");
  memory_sql::RunText("insert into ty values (3, todate('2024.01.01', 'yyyy.mm.dd'), null, null, 7)");
  EXPECT_EQ(Select("select id, d + 1, 1 + d, d - 1 - 1, t - 1, s + 1, s - 1 from ty where id = 2"),
            SQLRows{"2||||||"});
  EXPECT_EQ(Change("update ty set d = d - 366, s = s - 1, t = t + 1"), 3);
  EXPECT_EQ(Select("select id, d, s, t from ty order by id"), (SQLRows{"1|3/1/2023||", "2|||", "3|12/31/2022||"}));
  // Numbers keep the left-NULL rule.
  EXPECT_EQ(Select("select n + 5, 5 + n from ty where id = 2"), SQLRows{"5|"});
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
