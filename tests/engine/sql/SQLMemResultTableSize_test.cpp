// What a query's result tables hold: a result of a few wide rows holds about what its rows need, not
// room for a thousand of them, whichever operator made it.
#include <gtest/gtest.h>

#include <string>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemMemory.h"
#include "tests/engine/sql/MemoryQueryTest.h"

namespace {

constexpr int kTextLength = 2000;

class ResultTableSizeTest : public MemoryQueryTest {
 protected:
  void SetUp() override {
    MemoryQueryTest::SetUp();
    Change("create table wide (id integer, body varchar(2000), primary key (id))");
    const std::string body(kTextLength, 'w');
    Change("insert into wide values (1, '" + body + "')");
  }

  // The engine bytes a query holds while it is open, over those before it opened; its rows are read.
  static Int64 BytesHeldOpen(const std::string& sql, int expectedRows) {
    const Int64 before = MemoryManager().Allocated();
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText(sql);
    query.Open();
    const Int64 held = MemoryManager().Allocated() - before;
    int rows = 0;
    for (query.First(); !query.Eof(); query.Next()) ++rows;
    EXPECT_EQ(rows, expectedRows) << sql;
    query.Close();
    return held;
  }
};

// Each result table used to start with room for a thousand records: 2 MB for one row of 2 000
// characters, 6 MB for the derived table's two tables. What a result holds besides its records (the
// cursors' record buffers, a sort's index pages) stays within the bound.
TEST_F(ResultTableSizeTest, AOneRowResultOfAWideColumnHoldsAboutItsRow) {
  constexpr Int64 kBound = 160 * kTextLength;
  const char* const queries[] = {
      "select body || '' as b from wide where id = 1",                           // an expression: a copy
      "select body from wide order by body",                                     // a sort
      "select a.body from wide a join wide b on a.id = b.id",                    // a join
      "select distinct body from wide",                                          // DISTINCT
      "select body, count(*) from wide group by body",                           // GROUP BY
      "select body from wide union all select body from wide where id = 2",      // UNION
      "select x.b from (select body || '' as b from wide) x",                    // a derived table
  };
  for (const char* sql : queries) EXPECT_LE(BytesHeldOpen(sql, 1), kBound) << sql;
}

// A kept join that answers one row through a unique key holds about that row between runs, not room
// for as many records as its larger side has (2 048 wide records here, about 4 MB).
TEST_F(ResultTableSizeTest, AKeptPointJoinHoldsAboutItsRowBetweenRuns) {
  constexpr Int64 kBound = 160 * kTextLength;
  constexpr int kRows = 2048;
  Change("create table many (id integer, code integer, body varchar(2000), primary key (id))");
  Change("insert into many values (1, 2, '" + std::string(kTextLength, 'm') + "')");
  for (int count = 1; count < kRows; count *= 2) {
    const std::string shift = std::to_string(count);
    Change("insert into many select id + " + shift + ", code + " + shift + ", body from many");
  }
  const Int64 before = MemoryManager().Allocated();
  {
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText("select a.id, b.id, b.body from many a join many b on b.id = a.code where a.id = :id");
    query.Prepare();
    for (const int id : {5, 700, kRows, 9}) {
      SCOPED_TRACE(id);
      query.ParamByName("id")->SetAsInteger(id);
      query.Open();
      SQLRows expected;
      if (id < kRows) expected.push_back(std::to_string(id) + "|" + std::to_string(id + 1) + "|" + std::string(kTextLength, 'm'));
      EXPECT_EQ(RowsOf(query), expected);
      query.Close();
      EXPECT_LE(MemoryManager().Allocated() - before, kBound) << "held between runs";
    }
  }
}

// A join's result table of a few thousand rows is a large block. A query reopened, and a kept one run
// again with a new parameter, that has its rows written (it counts them) writes them into blocks it had at its first run: after that run
// nothing more of that size is asked of the system, whose heap would map fresh pages for each run.
TEST_F(ResultTableSizeTest, ARepeatedChainJoinAsksTheSystemForNoNewLargeBlocks) {
  constexpr int kTables = 10;
  constexpr int kRows = 2048;
  for (int t = 0; t < kTables; ++t) {
    const std::string name = "c" + std::to_string(t);
    Change("create table " + name + " (id integer, code integer, name varchar(20), primary key (id))");
    Change("insert into " + name + " values (1, 1, 'name of row one')");
    for (int count = 1; count < kRows; count *= 2)
      Change("insert into " + name + " select id + " + std::to_string(count) + ", code + " + std::to_string(count) +
             ", name from " + name);
  }
  std::string chain = "select * from c0";
  for (int t = 1; t < kTables; ++t) chain += ", c" + std::to_string(t);
  chain += " where c0.code = c1.id";
  for (int t = 1; t + 1 < kTables; ++t)
    chain += " and c" + std::to_string(t) + ".code = c" + std::to_string(t + 1) + ".id";
  const struct {
    const char* what;
    std::string sql;
    int rows;
  } cases[] = {
      {"reopened", chain, kRows},
      {"kept, run with a new parameter", chain + " and c0.id > :from", kRows - 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText(c.sql);
    const bool kept = c.sql.find(':') != std::string::npos;
    Int64 afterFirst = 0;
    for (int run = 0; run < 4; ++run) {
      if (kept) query.ParamByName("from")->SetAsInteger(2 - run % 2);
      const Int64 closed = MemoryManager().Allocated();
      query.Open();
      // A join streams its rows to the query until the query asks what a stream cannot answer, as a
      // count: then it writes them. The last join's table holds a record of every row: the fixture's
      // results are large blocks.
      const int expectedRows = c.rows + (kept && run % 2 == 1 ? 1 : 0);
      EXPECT_EQ(query.RecordCount(), expectedRows);
      if (run == 0) {
        EXPECT_GT(MemoryManager().Allocated() - closed, 4 * kLargeBlockBytes);
      }
      int rows = 0;
      for (query.First(); !query.Eof(); query.Next()) ++rows;
      EXPECT_EQ(rows, expectedRows);
      query.Close();
      const Int64 asked = MemoryManager().CallCounters().systemLargeBytes;
      if (run == 0)
        afterFirst = asked;
      else
        EXPECT_EQ(asked - afterFirst, 0) << "run " << run;
    }
  }
}

}  // namespace
