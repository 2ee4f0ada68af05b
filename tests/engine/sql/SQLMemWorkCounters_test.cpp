// The work counters say which path a statement took: a result that must be sorted without an index is
// one result table holding every row, a TOP of it a second table holding the rows it keeps, and a
// filter answered by a visit of the records builds one view of the records it holds.
#include <gtest/gtest.h>

#include <string>

#include "engine/dataset/SQLMemQuery.h"

#include "engine/foundation/SQLMemWorkCounters.h"
#include "tests/engine/sql/NumberedTableTest.h"

namespace {

class WorkCountersTest : public NumberedTableTest {
 protected:
  void SetUp() override {
    NumberedTableTest::SetUp();
    MakeNumberedTable("w", "id integer, grp integer, name varchar(10)", 20, [](int id) {
      return std::to_string(id) + ", " + std::to_string(id % 4) + ", 'n" + std::to_string(21 - id) + "'";
    });
  }

  // The counters' growth while sql's result is read whole, and the rows it read.
  static TSQLMemWorkCounters Growth(const std::string& sql, std::size_t& rows) {
    const TSQLMemWorkCounters before = WorkCounters();
    rows = Select(sql).size();
    const TSQLMemWorkCounters& after = WorkCounters();
    return {after.ResultTables - before.ResultTables, after.RowsCopied - before.RowsCopied,
            after.FilterViewsBuilt - before.FilterViewsBuilt, after.RecordsInViews - before.RecordsInViews};
  }
};

TEST_F(WorkCountersTest, CountTheTablesRowsAndViewsAStatementMakes) {
  const struct {
    const char* sql;
    std::size_t rows;
    Int64 tables, copied, views, inViews;
  } cases[] = {
      {"select id, name from w order by name", 20, 1, 20, 0, 0},
      {"select top 3 id, name from w order by name", 3, 2, 23, 0, 0},
      {"select id, name from w where grp = 1 order by name", 5, 1, 5, 1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::size_t rows = 0;
    const TSQLMemWorkCounters grown = Growth(c.sql, rows);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(grown.ResultTables, c.tables);
    EXPECT_EQ(grown.RowsCopied, c.copied);
    EXPECT_EQ(grown.FilterViewsBuilt, c.views);
    EXPECT_EQ(grown.RecordsInViews, c.inViews);
  }
}

// A kept GROUP BY without an index that serves its grouping gathers its groups in one pass over its
// input as it comes, at its first run and at every run of its held plan, as a fresh statement does: the
// input is read where it lies or streamed (no sorted copy of it), and the groups are written. The
// kept runs make the tables and copy the rows that the fresh statement does, and answer as it does.
TEST_F(WorkCountersTest, AKeptOnePassGroupByReadsItsInputWithoutASortedCopyAtEveryRun) {
  MakeNumberedTable("u", "id integer, tag integer", 6, [](int id) { return std::to_string(id) + ", " + std::to_string(id % 2); });
  const struct {
    const char* kept;  // :v, written into fresh at {v}
    const char* fresh;
    Int64 tables;  // per run
  } cases[] = {
      {"select grp, count(*), sum(id) from w where id > :v group by grp",
       "select grp, count(*), sum(id) from w where id > {v} group by grp", 1},
      {"select w.grp, count(*), max(u.tag) from w join u on w.id = u.id where w.id > :v group by w.grp",
       "select w.grp, count(*), max(u.tag) from w join u on w.id = u.id where w.id > {v} group by w.grp", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    auto query = NewQuery(c.kept);
    query->Prepare();
    for (const int v : {0, 4, 17, 2, 20}) {
      std::string fresh = c.fresh;
      fresh.replace(fresh.find("{v}"), 3, std::to_string(v));
      SCOPED_TRACE(fresh);
      query->Params().Items(0)->SetAsInteger(v);
      const TSQLMemWorkCounters before = WorkCounters();
      query->Open();
      const SQLRows rows = RowsOf(*query);
      query->Close();
      const Int64 tables = WorkCounters().ResultTables - before.ResultTables;
      const Int64 copied = WorkCounters().RowsCopied - before.RowsCopied;
      std::size_t freshRows = 0;
      const TSQLMemWorkCounters freshGrowth = Growth(fresh, freshRows);
      EXPECT_EQ(tables, freshGrowth.ResultTables);
      EXPECT_EQ(copied, freshGrowth.RowsCopied);
      if (c.tables >= 0) {
        EXPECT_EQ(tables, c.tables);
      }
      EXPECT_EQ(rows, Select(fresh));
    }
  }
}

}  // namespace
