// The work counters say which path a statement took: a result that must be sorted without an index is
// one result table holding every row, a TOP of it a second table holding the rows it keeps, and a
// filter answered by a visit of the records builds one view of the records it holds.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
