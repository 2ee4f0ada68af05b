// Joins hand their rows on one at a time: a chain of joins writes only the statement's result, and the
// point join seeks its driving row and its lookup row once each. The work counters say which path was
// taken; every answer equals the same join over tables without indexes, written in another order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "tests/engine/sql/SQLTestSupport.h"

namespace {

class JoinPipelineTest : public SQLStatementTest {
 protected:
  // The counters' growth over what counted did.
  template <typename F>
  static TSQLMemWorkCounters Growth(F&& counted) {
    const TSQLMemWorkCounters before = WorkCounters();
    counted();
    const TSQLMemWorkCounters& after = WorkCounters();
    return {after.ResultTables - before.ResultTables, after.RowsCopied - before.RowsCopied,
            after.FilterViewsBuilt - before.FilterViewsBuilt, after.RecordsInViews - before.RecordsInViews,
            after.FilteredSeeks - before.FilteredSeeks};
  }
};

TEST_F(JoinPipelineTest, ThePointJoinSeeksItsDrivingRowAndItsLookupOnce) {
  // Enough rows that the lookup seeks its key rather than reading the table into a hash.
  std::vector<TextRow> rows;
  for (int id = 1; id <= 100; ++id)
    rows.push_back({std::to_string(id), std::to_string(id % 100 + 1), "n" + std::to_string(id), std::to_string(10 * id)});
  CreateTable("items", {{"ID", sftInteger}, {"Code", sftInteger}, {"Name", sftVarchar, 10}, {"Amount", sftInteger}},
              rows);
  Run("create unique index items_id on items (ID)");
  Run("create index items_code on items (Code)");
  TSQLMemQuery kept(nullptr);
  kept.SetDatabaseName(kDataSetTestDatabase);
  kept.SQL().SetText("select a.ID, a.Name, b.Amount from items a join items b on b.ID = a.Code where a.ID = :id");
  TParam* id = kept.ParamByName("id");
  kept.Prepare();
  const struct {
    int id;
    SQLRows rows;
  } runs[] = {{1, {"1|n1|20"}}, {100, {"100|n100|10"}}, {0, {}}, {37, {"37|n37|380"}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.id);
    id->SetAsInteger(run.id);
    SQLRows rows;
    const TSQLMemWorkCounters grown = Growth([&] {
      kept.Open();
      rows = RowsOf(kept);
      kept.Close();
    });
    EXPECT_EQ(rows, run.rows);
    // The driving row is sought once and its lookup once; a driving view that holds no row is looked
    // at from both of its ends, and nothing is looked up.
    EXPECT_EQ(grown.FilteredSeeks, 2);
  }
}

// A chain of joins hands its rows up one at a time: only the statement's result is written, and only
// its rows are copied; a group by above the joins reads them written once. The answers are the same
// chain's over tables without indexes, joined in another order.
TEST_F(JoinPipelineTest, AChainOfJoinsWritesOnlyTheStatementsResult) {
  const char* names[] = {"c0", "c1", "c2", "c3", "c4"};
  for (const char* name : names) {
    std::vector<TextRow> rows;
    for (int id = 1; id <= 40; ++id)
      rows.push_back({std::to_string(id), std::to_string((id * 7) % 45 + 1), std::to_string(id % 3)});
    const std::vector<Column> columns = {{"ID", sftInteger}, {"Code", sftInteger}, {"Grp", sftInteger}};
    CreateTable(name, columns, rows);
    CreateTable((std::string("p") + name).c_str(), columns, rows);
    Run(("create unique index " + std::string(name) + "_id on " + name + " (ID)").c_str());
  }
  const struct {
    const char* sql;    // over the indexed tables c0..c4
    const char* plain;  // the same over p0..p4, written in another order
    Int64 tables;       // result tables at most
  } cases[] = {
      {"select * from c0, c1, c2, c3, c4 where c0.Code = c1.ID and c1.Code = c2.ID and c2.Code = c3.ID and "
       "c3.Code = c4.ID",
       "select * from pc0 c0, pc1 c1, pc2 c2, pc3 c3, pc4 c4 where c3.Code = c4.ID and c2.Code = c3.ID and "
       "c1.Code = c2.ID and c0.Code = c1.ID",
       1},
      {"select c0.ID, c3.Grp from c0 join c1 on c1.ID = c0.Code join c2 on c2.ID = c1.Code join c3 on c3.ID = "
       "c2.Code order by c3.Grp, c0.ID",
       "select c0.ID, c3.Grp from pc3 c3 join pc2 c2 on c3.ID = c2.Code join pc1 c1 on c2.ID = c1.Code join pc0 c0 "
       "on c1.ID = c0.Code order by c3.Grp, c0.ID",
       1},
      {"select c0.ID, c2.Code from c0 left join c1 on c1.ID = c0.Code left join c2 on c2.ID = c1.Code where "
       "c0.Grp = 1",
       "select c0.ID, c2.Code from pc0 c0 left join pc1 c1 on c1.ID = c0.Code left join pc2 c2 on c2.ID = c1.Code "
       "where c0.Grp = 1",
       1},
      // The group by reads the joins' rows written once.
      {"select c2.Grp, count(*) from c0 join c1 on c1.ID = c0.Code join c2 on c2.ID = c1.Code group by c2.Grp",
       "select c2.Grp, count(*) from pc2 c2 join pc1 c1 on c2.ID = c1.Code join pc0 c0 on c1.ID = c0.Code group by "
       "c2.Grp",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    SQLRows rows;
    const TSQLMemWorkCounters grown = Growth([&] { rows = Run(c.sql); });
    std::sort(rows.begin(), rows.end());
    SQLRows expected = Run(c.plain);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(rows.empty());
    EXPECT_LE(grown.ResultTables, c.tables);
    if (c.tables == 1) {
      EXPECT_EQ(grown.RowsCopied, static_cast<Int64>(rows.size()));
    }
  }
}

}  // namespace
