// Errors reach the caller as the engine's exceptions with their codes, whichever path a statement takes:
// broken keys from INSERT VALUES and from one-row and multi-row UPDATEs alike, by constants or by values
// computed per row; and a NULL parameter in a select list is a NULL column, not an unsupported type.
#include <gtest/gtest.h>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "vcl/db/Params.h"

namespace {

using WriteErrorsTest = MemoryQueryTest;

TEST_F(WriteErrorsTest, BrokenKeysRaiseTheEnginesCodeFromEveryWrite) {
  memory_sql::RunText("create table k (a integer, b varchar(5), c integer, primary key (a))");
  memory_sql::RunText("create unique index kb on k (b)");
  for (const char* row : {"(1, 'x', 1)", "(2, 'y', 2)", "(3, 'z', 3)"}) Change(std::string("insert into k values ") + row);
  const Integer primary = SQLMemCode::BTreeIndexPrimaryKeyDuplicate.Value();
  const Integer unique = SQLMemCode::BTreeIndexUniqueDuplicate.Value();
  const struct {
    const char* sql;
    Integer code;
  } cases[] = {
      {"insert into k values (1, 'q', 9)", primary},
      {"insert into k values (9, 'y', 9)", unique},
      {"insert into k (b, a) values ('n', 2)", primary},
      {"insert into k (a, b) values (1 + 2, 'w')", primary},
      {"insert into k (a, b) values (8, 'x' || '')", unique},
      {"update k set a = 1 where a = 2", primary},
      {"update k set b = 'x' where a = 2", unique},
      {"update k set a = 5 where a > 1", primary},
      {"update k set b = 'w' where a > 1", unique},
      {"update k set a = c + 2 where a < 3", primary},
      {"update k set b = 'v' || b where a > 0", 0},  // no two rows meet: no error
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    if (c.code == 0) {
      EXPECT_NO_THROW(Change(c.sql));
      continue;
    }
    try {
      Change(c.sql);
      ADD_FAILURE() << "not refused";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), c.code) << e.Message();
    } catch (const Exception& e) {
      ADD_FAILURE() << "not the engine's error: " << e.Message();
    }
  }
  // A refused insert leaves nothing behind; a multi-row UPDATE keeps the rows it wrote before the refusal.
  EXPECT_EQ(Select("select a, b from k order by a"), (SQLRows{"1|vx", "3|vz", "5|vw"}));
}

// A value the column refuses refuses its whole row in every write: INSERT ... SELECT keeps the rows
// before it (a statement is not atomic), stores nothing of it, stops there and names the row and the
// field; INSERT VALUES and UPDATE store nothing of theirs.
TEST_F(WriteErrorsTest, ARefusedValueRefusesItsWholeRowInEveryWrite) {
  memory_sql::RunText("create table src (id integer, i integer)");
  for (const char* row : {"(1, 5)", "(2, 70000)", "(3, 7)"}) Change(std::string("insert into src values ") + row);
  memory_sql::RunText("create table w (id integer, s smallint)");
  const auto [code, message] = Refusal("insert into w (id, s) select id, i from src");
  EXPECT_EQ(code, SQLMemCode::SQLInsertExecuteInsertFromSelectFailed.Value());
  EXPECT_NE(message.find("#2"), std::string::npos) << message;
  EXPECT_NE(message.find("'s'"), std::string::npos) << message;
  EXPECT_EQ(Select("select id, s from w"), SQLRows{"1|5"});
  EXPECT_EQ(Refusal("insert into w values (4, 70000)").first, SQLMemCode::DataChange.Value());
  EXPECT_EQ(Refusal("update w set id = 9, s = 70000").first, SQLMemCode::DataChange.Value());
  EXPECT_EQ(Select("select id, s from w"), SQLRows{"1|5"});
  // A 64-bit sum that an INTEGER column cannot hold, the only row of its query.
  memory_sql::RunText("create table y (n integer, m integer)");
  Change("update src set i = 2147483647");
  EXPECT_EQ(Refusal("insert into y (m, n) select 1, sum(i) from src").first,
            SQLMemCode::SQLInsertExecuteInsertFromSelectFailed.Value());
  EXPECT_EQ(Select("select count(*) from y"), SQLRows{"0"});
  EXPECT_EQ(Change("insert into y (m, n) select 1, sum(i) - 4294967294 from src"), 1);
  EXPECT_EQ(Select("select m, n from y"), SQLRows{"1|2147483647"});
}

// A row a key leaves out is reported at the end; when a later row's value is refused, the error the
// statement stops with reports both, the left-out row first, each in its own form.
TEST_F(WriteErrorsTest, AnInsertFromSelectReportsEveryRowLeftOut) {
  memory_sql::RunText("create table src (id integer, i integer)");
  for (const char* row : {"(1, 5)", "(2, 6)", "(3, 70000)", "(4, 8)"}) Change(std::string("insert into src values ") + row);
  memory_sql::RunText("create table w (id integer, s smallint, primary key (id))");
  Change("insert into w values (1, 0)");
  const auto [code, message] = Refusal("insert into w (id, s) select id, i from src");
  EXPECT_EQ(code, SQLMemCode::SQLInsertExecuteInsertFromSelectFailed.Value());
  const std::size_t first = message.find("Record #1 was not imported due to error: ");
  const std::size_t third = message.find("Record #3, field 's' was not stored: ");
  EXPECT_NE(first, std::string::npos) << message;
  EXPECT_NE(third, std::string::npos) << message;
  EXPECT_LT(first, third) << message;
  EXPECT_EQ(message.find("Record #2"), std::string::npos) << message;
  EXPECT_EQ(message.find("Record #4"), std::string::npos) << message;
  EXPECT_EQ(Select("select id, s from w order by id"), (SQLRows{"1|0", "2|6"}));
  // The refused value alone: the log is its one line.
  Change("delete from w");
  const std::string alone = Refusal("insert into w (id, s) select id, i from src").second;
  EXPECT_EQ(alone.substr(0, alone.find(": Record #")), "Error - INSERT from SELECT failed, table name = w, error log");
  EXPECT_EQ(alone.find("not imported"), std::string::npos) << alone;
}

TEST_F(WriteErrorsTest, ANullParameterInTheSelectListIsANullColumn) {
  memory_sql::RunText("create table pk (a integer)");
  Change("insert into pk values (7)");
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName("MEMORY");
  query.SQL().SetText("select :p as v, a from pk");
  query.Params().FindParam("p")->Clear();
  query.Open();
  EXPECT_EQ(RowsOf(query), SQLRows{"|7"});
  EXPECT_TRUE(query.FieldByName("v")->IsNull());
  query.Close();
}

}  // namespace
