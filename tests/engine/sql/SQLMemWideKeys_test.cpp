// Keys wider than a page's share, as a user meets them through the query component in "MEMORY":
// sorts and DISTINCT over long text expressions and indexes on long text columns order, find,
// refuse duplicates and survive deletes and a save and load like any other index.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/storage/SQLMemPageManager.h"
#include "tests/engine/sql/SQLTestSupport.h"
#include "vcl/rtl/Stream.h"

namespace {

class WideKeyTest : public SQLStatementTest {
 protected:
  void TearDown() override {
    for (const char* name : {"wide", "parts"}) {
      try {
        Exec(std::string("DROP TABLE ") + name);
      } catch (...) {
      }
    }
    SQLStatementTest::TearDown();
  }

  static void Exec(const std::string& sql) {
    TSQLMemQuery query(nullptr);
    query.SQL().SetText(sql);
    query.ExecuteSQL();
  }

  static SQLRows Select(const std::string& sql) {
    TSQLMemQuery query(nullptr);
    query.SQL().SetText(sql);
    query.Open();
    SQLRows rows = RowsOf(query);
    query.Close();
    return rows;
  }

  // Appends rows to a table of "MEMORY", the values in field order.
  static void Append(const char* tableName, const std::vector<std::vector<std::string>>& rows) {
    TSQLMemTable table(nullptr);
    table.SetTableName(tableName);
    table.Open();
    for (const auto& row : rows) {
      table.Append();
      for (std::size_t i = 0; i < row.size(); ++i) table.Fields()[static_cast<int>(i)]->SetAsString(row[i]);
      table.Post();
    }
    table.Close();
  }

  // A text of `width` characters that differs from its neighbours only in its last four, so that a
  // comparison must reach the far end of a key.
  static std::string LongText(std::size_t width, int n) {
    std::string number = std::to_string(n);
    number.insert(0, 4 - number.size(), '0');
    return std::string(width - 4, 'k') + number;
  }

  // The statement fails with the engine's error of that code, as the query component reports it.
  static void ExpectRefused(const std::string& sql, TSQLMemErrorCode code) {
    try {
      Exec(sql);
      ADD_FAILURE() << "no error, expected " << code;
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("Native error: " + std::to_string(code.Value())), std::string::npos) << e.Message();
    }
  }

  static SQLRows Numbers(std::vector<int> ids) {
    SQLRows rows;
    for (int id : ids) rows.push_back(std::to_string(id));
    return rows;
  }
};

// Sorts, DISTINCT and grouping keep their values in a temporary index keyed by the expression; each
// of these made a key of 2 kB or more and overflowed the stack on the second distinct key.
TEST_F(WideKeyTest, SortsAndDistinctOverLongTextExpressionsAnswerCorrectly) {
  Exec("CREATE TABLE parts (id INTEGER, grp INTEGER, name VARCHAR(20), a VARCHAR(1500), b VARCHAR(1500))");
  std::vector<std::vector<std::string>> rows;
  const char* names[] = {"pear", "apple", "fig", "quince", "banana", "cherry", "date", "elder", "grape", "kiwi",
                         "lime", "mango"};
  for (int i = 0; i < 12; ++i)
    rows.push_back({std::to_string(i), std::to_string(i % 3), names[i], LongText(1500, i % 4), LongText(1500, i % 6)});
  Append("parts", rows);

  const struct {
    const char* sql;
    SQLRows expected;
  } cases[] = {
      {"SELECT name || '' AS n FROM parts ORDER BY n",
       {"apple", "banana", "cherry", "date", "elder", "fig", "grape", "kiwi", "lime", "mango", "pear", "quince"}},
      // (i % 4, i % 6) repeats every 12 rows: twelve pairs, and four values of a.
      {"SELECT COUNT(DISTINCT a || b) FROM parts", {"12"}},
      {"SELECT COUNT(DISTINCT a) FROM parts", {"4"}},
      {"SELECT grp, COUNT(DISTINCT a || '') FROM parts GROUP BY grp ORDER BY grp", {"0|4", "1|4", "2|4"}},
      {"SELECT grp, MAX(a || '') FROM parts GROUP BY grp ORDER BY grp",
       {"0|" + LongText(1500, 3), "1|" + LongText(1500, 3), "2|" + LongText(1500, 3)}},
      {"SELECT grp, MIN(b || name) FROM parts GROUP BY grp ORDER BY grp",
       {"0|" + LongText(1500, 0) + "date", "1|" + LongText(1500, 1) + "apple", "2|" + LongText(1500, 2) + "fig"}},
      {"SELECT DISTINCT a FROM parts ORDER BY a DESC",
       {LongText(1500, 3), LongText(1500, 2), LongText(1500, 1), LongText(1500, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Select(c.sql), c.expected);
  }
  // A sort on a 3 000-byte expression; its values end the rows.
  SQLRows sorted = Select("SELECT name, a || b AS x FROM parts ORDER BY x DESC");
  for (std::string& row : sorted) row = row.substr(0, row.find('|'));
  // By (i % 4, i % 6) descending: (3,5) 11, (3,3) 3, (3,1) 7, (2,4) 10, (2,2) 2, (2,0) 6, ...
  EXPECT_EQ(sorted, (SQLRows{"mango", "quince", "elder", "lime", "fig", "date", "cherry", "kiwi", "apple", "banana",
                           "grape", "pear"}));
}

// A primary key of 5 000 bytes (its key spans two pages) and an index on VARCHAR(2034), over enough
// rows that both trees split and merge: order, lookups, uniqueness, deletes and a save and load.
TEST_F(WideKeyTest, IndexesOnLongTextColumnsOrderFindAndStayUniqueThroughChanges) {
  Exec("CREATE TABLE wide (id INTEGER, k VARCHAR(5000), v VARCHAR(2034), PRIMARY KEY pk (k))");
  Exec("CREATE INDEX byV ON wide (v DESC)");
  constexpr int kRows = 900;
  std::vector<int> order(kRows);
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 rng(113);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<std::vector<std::string>> rows;
  // k ascends with the id; v descends with it, so byV lists the ids in ascending order as well.
  for (int id : order) rows.push_back({std::to_string(id), LongText(5000, id), LongText(2034, kRows - id)});
  Append("wide", rows);

  std::vector<int> all(kRows);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(Select("SELECT id FROM wide ORDER BY k"), Numbers(all));
  EXPECT_EQ(Select("SELECT id FROM wide ORDER BY v DESC"), Numbers(all));
  EXPECT_EQ(Select("SELECT id FROM wide WHERE k = '" + LongText(5000, 777) + "'"), Numbers({777}));
  EXPECT_EQ(Select("SELECT id FROM wide WHERE v = '" + LongText(2034, kRows - 5) + "'"), Numbers({5}));
  ExpectRefused("INSERT INTO wide (id, k) VALUES (-1, '" + LongText(5000, 12) + "')",
                SQLMemCode::BTreeIndexPrimaryKeyDuplicate);

  // Every other row goes, then a few come back: the trees merge and split again.
  Exec("DELETE FROM wide WHERE id >= 100 AND id < 800");
  Append("wide", {{"300", LongText(5000, 300), LongText(2034, kRows - 300)},
                  {"150", LongText(5000, 150), LongText(2034, kRows - 150)}});
  std::vector<int> left;
  for (int id = 0; id < kRows; ++id)
    if (id < 100 || id >= 800 || id == 150 || id == 300) left.push_back(id);
  EXPECT_EQ(Select("SELECT id FROM wide ORDER BY k"), Numbers(left));
  EXPECT_EQ(Select("SELECT id FROM wide ORDER BY v DESC"), Numbers(left));

  // The trees and their keys come back from the table's stored form.
  TSQLMemTable table(nullptr);
  table.SetTableName("wide");
  TMemoryStream stored;
  table.SaveToStream(stored, 0, 0, 0);
  Exec("DELETE FROM wide");
  stored.Seek(0, TSeekOrigin::soBeginning);
  table.LoadFromStream(stored);
  EXPECT_EQ(Select("SELECT id FROM wide ORDER BY k DESC").size(), left.size());
  EXPECT_EQ(Select("SELECT id FROM wide ORDER BY v DESC"), Numbers(left));
  EXPECT_EQ(Select("SELECT id FROM wide WHERE k = '" + LongText(5000, 850) + "'"), Numbers({850}));
  ExpectRefused("INSERT INTO wide (id, k) VALUES (-1, '" + LongText(5000, 300) + "')",
                SQLMemCode::BTreeIndexPrimaryKeyDuplicate);

  // Dropping the indexes and the table gives back every page, key chains included.
  const Integer leaks = PageLeakReports();
  Exec("DROP INDEX wide.byV");
  Exec("DROP TABLE wide");
  EXPECT_EQ(PageLeakReports(), leaks);
}

}  // namespace
