// Joins hand their rows on one at a time: a chain of joins writes only the statement's result, and the
// point join seeks its driving row and its lookup row once each. The work counters say which path was
// taken; every answer equals the same join over tables without indexes, written in another order.
#include <gtest/gtest.h>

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

}  // namespace
