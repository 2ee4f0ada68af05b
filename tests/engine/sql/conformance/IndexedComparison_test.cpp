// A comparison of an indexed column answers what the same comparison answers over a copy of the table
// without indexes, which reads every row: for values of the column's own type and for values of other
// types (texts against numbers, fractions and out-of-range numbers against integers, NULL), on integer,
// 64-bit integer, float, date and text keys and on a text key whose index ignores case. Where this
// engine's comparison rules are SQLite's, SQLite's answer over the same rows is the reference as well.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemExcept.h"
#include "tests/engine/sql/conformance/Conformance.h"

namespace conformance {
namespace {

constexpr const char* kColumns =
    "(ID integer, Big largeint, F double, D date, T varchar(6), C varchar(6))";
// Keys around the values compared: 2^53 and 2^53 + 1 (equal as floats), a key at 1e15, texts of digits,
// a text of the full column length that a longer value would be cut to, NULLs.
constexpr const char* kRows[] = {
    "1, 9007199254740992, 1.5, '1/1/2024', 'ash', 'Ash'",
    "2, 9007199254740993, 2.0, '1/2/2024', 'birch', 'birch'",
    "13, -5, -0.25, '2/10/2024', 'Cedar', 'CEDAR'",
    "3, 1000000000000000, 1e15, '12/31/2023', 'elm', 'elm'",
    "-4, 0, 3.0, null, '13', '2'",
    "21, null, null, '1/2/2024', null, null",
    "100, 2147483648, 100.0, '6/1/2025', '2', 'ashes'",
    "7, 7, 7.0, '1/3/2024', 'ashwoo', 'ashwoo'",
};

struct WhereCase {
  const char* where;
  bool likeSQLite;  // this engine's rules and SQLite's agree on the comparison
};

const WhereCase kCases[] = {
    // Integer key: the primary key.
    {"ID = 3", true},
    {"ID >= 2 and ID < 13", true},
    {"ID between 2 and 13", true},
    {"ID <> 3", true},
    {"ID in (3, 13, 1.5)", true},
    {"ID = 1.5", true},
    {"ID > 1.5", true},
    {"1.5 < ID and ID <= 3.0", true},
    {"ID = 3.0", true},
    {"ID >= -2.5 and ID < 2.5", true},
    {"ID = 1e15", true},
    {"ID < 1e15", true},
    {"ID > -1e15 and ID < 5", true},
    {"ID = 3000000000", true},
    {"ID < 3000000000", true},
    {"ID >= -3000000000 and ID <= 2", true},
    // A number beside a text compares as text here; SQLite converts the text to the column's number.
    {"ID = '3'", false},
    {"ID >= '2' and ID < '13'", false},
    {"ID > '2'", false},
    {"ID between '1' and '3'", false},
    {"ID in ('3', 13)", false},
    {"ID = null", false},
    {"ID > null", false},
    // 64-bit integer key: a float beside it compares as floats, where 2^53 and 2^53 + 1 are equal.
    {"Big = 9007199254740993", true},
    {"Big >= 2147483648", true},
    {"Big > 1e15", true},
    {"Big < 1.5", true},
    {"Big = 9007199254740992.0", false},
    {"Big = '0'", false},
    {"Big < '5'", false},
    // Float key.
    {"F = 1.5", true},
    {"F = 2", true},
    {"F > 1", true},
    {"F >= 1000000000000000", true},
    {"F between -1 and 2", true},
    {"F < 9007199254740993", true},
    {"2 <= F and 1000000000000000 > F", true},
    {"F = '2'", false},
    {"F < '3'", false},
    // Date key: texts and numbers beside a date.
    {"D = '1/2/2024'", false},
    {"D > '1/1/2024'", false},
    {"D between '1/1/2024' and '1/31/2024'", false},
    {"D = 5", false},
    {"D < 2", false},
    // Text key: numbers beside a text, texts longer than the column.
    {"T = 'ash'", true},
    {"T < 'b'", true},
    {"T >= 'ashwood'", true},
    {"T > 'ashwoo' and T < 'c'", true},
    {"T = 'ashwood'", true},
    {"T = 13", false},
    {"T > 2", false},
    {"T = 1.5", false},
    {"T between 1 and 2", false},
    // Text key whose index ignores case, while the comparison does not.
    {"C = 'ash'", true},
    {"C >= 'b'", true},
    {"C < 'ashwood'", true},
    {"C = 2", false},
};

class IndexedComparisonTest : public ConformanceBase {
 protected:
  void SetUp() override {
    SetUpSides(true);
    std::string columns = kColumns;
    columns.insert(columns.size() - 1, ", primary key (ID)");
    std::string keyed = "create table keyed " + columns + ";" + "create index kbig on keyed (Big);" +
                        "create index kf on keyed (F);" + "create index kd on keyed (D);" +
                        "create index kt on keyed (T);" + "create index kc on keyed (C NOCASE);" +
                        "create table plain " + kColumns;
    std::string rows;
    for (const char* row : kRows)
      for (const char* table : {"keyed", "plain"}) rows += std::string("insert into ") + table + " values (" + row + ");";
    EngineRun(keyed + ";" + rows, false);
    std::string lite = std::string("create table plain ") + kColumns + ";";
    for (const char* row : kRows) lite += std::string("insert into plain values (") + row + ");";
    sqlite_->Execute(ForSQLite(lite));
  }

  // The IDs the query selects, sorted, or the error it raises.
  std::string EngineAnswer(const std::string& sql) {
    try {
      return Shown(Sorted(EngineRun(sql, true)));
    } catch (const ESQLMemException& e) {
      return "error " + std::to_string(e.NativeError());
    } catch (const Exception& e) {
      return "error " + e.Message();
    }
  }

  static Rows Sorted(Rows rows) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a[0].integer < b[0].integer; });
    return rows;
  }
};

TEST_F(IndexedComparisonTest, AnIndexedColumnAnswersAsAFullScanForValuesOfEveryType) {
  for (const WhereCase& c : kCases) {
    SCOPED_TRACE(c.where);
    const std::string plain = EngineAnswer(std::string("select ID from plain where ") + c.where);
    EXPECT_EQ(EngineAnswer(std::string("select ID from keyed where ") + c.where), plain);
    if (c.likeSQLite) {
      EXPECT_EQ(plain, Shown(Sorted(sqlite_->Query(std::string("select ID from plain where ") + c.where))));
    }
  }
}

}  // namespace
}  // namespace conformance
