// ORDER BY without an index to follow: the rows go through a sort of their own, in the text locale's
// collation (Hungarian here: accents and case, the double letters cs, dz, dzs, sz, zs), NULL first in an
// ascending column and last in a descending one, ties among several columns, and rows that tie on every
// sort column in the order the engine has always given them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/sql/MemoryQueryTest.h"
#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/TextConv.h"

namespace {

class OrderByTest : public MemoryQueryTest {
 protected:
  void SetUp() override {
    MemoryQueryTest::SetUp();
    ASSERT_TRUE(os::SetTextLocale("hu-HU"));
  }
  void TearDown() override {
    os::SetTextLocale("");
    MemoryQueryTest::TearDown();
  }

  // The first column of each row, joined by ",".
  static std::string Ids(const std::string& sql) {
    std::string ids;
    for (const std::string& row : Select(sql)) {
      if (!ids.empty()) ids += ',';
      ids += row.substr(0, row.find('|'));
    }
    return ids;
  }
};

// Words whose order the collation decides (accents, case, the double letters), three that tie on the
// name, two NULL names, and a second column that breaks some of the ties.
TEST_F(OrderByTest, SortsTextsInTheCollationWithNullsTiesAndDirections) {
  memory_sql::RunText("create table words (id integer, name varchar(20), n integer)");
  const char* rows[] = {
      "1, 'alma', 3",  "2, 'Alma', 1",      "3, 'álom', 2",  "4, 'alma', 2",  "5, null, 1",     "6, 'csillag', 3",
      "7, 'cukor', 1", "8, 'dzsungel', 2",  "9, 'dob', 3",   "10, 'szó', 1",  "11, 'sör', 2",   "12, 'zsák', 1",
      "13, 'zab', 3",  "14, 'őz', 2",       "15, 'űr', 1",   "16, 'ok', 2",   "17, 'alma', 1",  "18, null, 3",
      "19, 'Éva', 2",  "20, 'eper', 1",     "21, 'ürge', 3", "22, 'öt', 2",   "23, 'dzéta', 1", "24, 'cékla', 2",
  };
  for (const char* row : rows) memory_sql::RunText(Utf8ToCp1250(std::string("insert into words values (") + row + ")"));

  const struct {
    const char* order;
    const char* ids;
  } cases[] = {
      {"name", "18,5,17,4,1,2,3,24,7,6,9,23,8,20,19,16,22,14,11,10,15,21,13,12"},
      {"name desc", "12,13,21,15,10,11,14,22,16,19,20,8,23,9,6,7,24,3,2,17,4,1,18,5"},
      {"name, n", "5,18,17,4,1,2,3,24,7,6,9,23,8,20,19,16,22,14,11,10,15,21,13,12"},
      {"name desc, n desc", "12,13,21,15,10,11,14,22,16,19,20,8,23,9,6,7,24,3,2,1,4,17,18,5"},
      {"n, name", "5,17,2,7,23,20,10,15,12,4,3,24,8,19,16,22,14,11,18,1,6,9,21,13"},
      {"n desc, name desc", "13,21,9,6,1,18,11,14,22,16,19,8,24,3,4,12,15,10,20,23,7,2,17,5"},
      {"n", "7,10,15,17,23,20,12,5,2,11,19,24,22,16,14,8,4,3,9,18,21,13,6,1"},
      {"n desc", "6,9,13,18,21,1,4,11,14,19,22,24,16,8,3,10,17,23,20,15,12,7,5,2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(Ids(std::string("select id, name, n from words order by ") + c.order), c.ids);
  }
  // A condition before the sort, and a sort column that the select list does not show.
  EXPECT_EQ(Ids("select id from words where n < 3 order by name desc"), "12,15,10,11,14,22,16,19,20,8,23,7,24,3,2,17,4,5");
  EXPECT_EQ(Ids(Utf8ToCp1250("select id, n from words where name >= 'd' order by name")), "9,23,8,20,19,16,22,14,11,10,15,21,13,12");
}

// Many rows in random order, with names drawn from a few hundred so that most of them tie: every row
// comes out once, each name orders after the one before in the collation, and the rows of a tie come in
// the order they always came in (the checksum of the whole sequence).
TEST_F(OrderByTest, ManyRowsInRandomOrderWithTiesComeOutSortedAndInTheirOrder) {
  memory_sql::RunText("create table many (id integer, name varchar(20))");
  const char* stems[] = {"cs", "c", "dz", "dzs", "d", "sz", "s", "zs", "z", "á", "a", "é", "e", "ő", "ö", "ű", "ü", "o", "u"};
  std::mt19937 random(5);
  constexpr int kRows = 3000;
  for (int id = 1; id <= kRows; ++id) {
    std::string name;
    for (int part = 0; part < 2; ++part) name += stems[random() % std::size(stems)];
    if (random() % 4 == 0) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    memory_sql::RunText(Utf8ToCp1250("insert into many values (" + std::to_string(id) + ", '" + name + "')"));
  }
  const SQLRows rows = Select("select id, name from many order by name");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  std::vector<bool> seen(kRows + 1, false);
  std::uint64_t checksum = 1469598103934665603ULL;
  std::u16string before;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t bar = rows[i].find('|');
    const int id = std::stoi(rows[i].substr(0, bar));
    ASSERT_FALSE(seen[static_cast<std::size_t>(id)]) << id;
    seen[static_cast<std::size_t>(id)] = true;
    checksum = (checksum ^ static_cast<std::uint64_t>(id)) * 1099511628211ULL;
    const std::u16string name = Cp1250ToUtf16(rows[i].substr(bar + 1));
    if (i > 0) {
      ASSERT_LE(os::CompareText(before, name, false), 0) << rows[i - 1] << " before " << rows[i];
    }
    before = name;
  }
  // The platform's collation decides which names tie (the OS's on Win32, ICU's elsewhere).
#ifdef _WIN32
  EXPECT_EQ(checksum, 3631850636746442707ULL);
#else
  EXPECT_EQ(checksum, 18260926427789951373ULL);
#endif
}

}  // namespace
