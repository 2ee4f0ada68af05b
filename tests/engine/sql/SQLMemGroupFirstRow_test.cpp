// GROUP BY gives one answer whichever way it runs: in one pass over the unsorted rows, in a walk over
// the rows sorted by the key (forced here by a DISTINCT aggregate in HAVING that keeps every group),
// or in the order of an index that serves the key. A group is shown on its first row: over one table
// the first in the table's own order, whatever reads it; over a join or a derived table the first
// the join yields. MIN and MAX over texts that compare equal give the first such row's text. The
// Hungarian collation ignores the soft hyphen (0xAD in Windows-1250): 'ab' and 'a-b' with it are one
// key in two byte images, and the group shows the image of its first row.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/sql/MemoryQueryTest.h"

namespace {

constexpr char kSoftHyphen = '\xAD';

// 'a' soft-hyphen 'b' and the like: the text with a soft hyphen after its first character.
std::string Hyphened(const std::string& text) { return text.substr(0, 1) + kSoftHyphen + text.substr(1); }

class GroupFirstRowTest : public MemoryQueryTest {
 protected:
  // The statement with a term that forces the sorted walk: a DISTINCT aggregate in its HAVING that
  // every group passes. head: up to the GROUP BY list; having: the HAVING condition or empty.
  static std::string SortedWalk(const std::string& head, const std::string& having) {
    return head + " having " + (having.empty() ? "" : "(" + having + ") and ") + "count(distinct 1) >= 0";
  }
  static std::string Statement(const std::string& head, const std::string& having) {
    return having.empty() ? head : head + " having " + having;
  }

  struct Case {
    const char* head;    // the statement up to its GROUP BY list
    const char* having;  // "" for none
    SQLRows rows;
  };

  // Each case by the one pass and by the sorted walk, then the same again once the index statement
  // has run (an index that serves the grouping, or one that another part of the statement may use).
  void ExpectSameRowsEveryWay(std::span<const Case> cases, const char* createIndex) {
    for (const bool indexed : {false, true}) {
      if (indexed) Change(createIndex);
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.head) + " / " + c.having + (indexed ? " / indexed" : ""));
        EXPECT_EQ(Select(Statement(c.head, c.having)), c.rows);
        EXPECT_EQ(Select(SortedWalk(c.head, c.having)), c.rows) << "sorted walk";
      }
    }
  }

  // Five rows of two keys whose first rows are neither their smallest nor their largest id.
  static void MakeTwoKeyTable() {
    Change("create table g (id integer, k varchar(10), t varchar(10))");
    Change("insert into g values (3, 'a', 'x3')");
    Change("insert into g values (1, 'b', 'x1')");
    Change("insert into g values (0, 'a', 'x0')");
    Change("insert into g values (4, 'b', 'x4')");
    Change("insert into g values (2, 'a', 'x2')");
  }
};

TEST_F(GroupFirstRowTest, AGroupShowsItsFirstRowWhateverTheIndexes) {
  MakeTwoKeyTable();
  const Case cases[] = {
      {"select k, id * 100 as e, count(*) as c from g group by k", "", {"a|300|3", "b|100|2"}},
      {"select k, t || '' as t, sum(id) from g group by k", "", {"a|x3|5", "b|x1|5"}},
      // HAVING over a column that is not grouped tests the first row too.
      {"select k, id * 100 as e from g group by k", "id > 2", {"a|300"}},
      {"select k, id * 100 as e from g group by k", "id < 2", {"b|100"}},
      // A filter leaves out the first row of a: the next one stands for the group.
      {"select k, id * 100 as e, count(*) from g where id <> 3 group by k", "", {"a|0|2", "b|100|2"}},
      // Without GROUP BY the whole input is the group.
      {"select id * 100 as e, count(*) from g", "", {"300|5"}},
      {"select id * 100 as e, count(*) from g where id <> 3", "", {"100|4"}},
  };
  ExpectSameRowsEveryWay(cases, "create index gk on g (k)");
}

TEST_F(GroupFirstRowTest, AnIndexThatTheFilterUsesDoesNotChooseTheFirstRow) {
  MakeTwoKeyTable();
  const Case cases[] = {
      {"select k, id * 100 as e, count(*) from g where id >= 0 group by k", "", {"a|300|3", "b|100|2"}},
      {"select k, t || '' as t from g where id > 0 group by k", "", {"a|x3", "b|x1"}},
  };
  ExpectSameRowsEveryWay(cases, "create index gid on g (id desc)");
}

TEST_F(GroupFirstRowTest, KeysEqualInDifferentBytesShowTheFirstRowsText) {
  Change("create table h (id integer, k varchar(10), t varchar(10))");
  const std::string ab = Hyphened("ab"), cd = Hyphened("cd");
  Change("insert into h values (0, 'ab', 'Q')");
  Change("insert into h values (1, '" + ab + "', 'q')");
  Change("insert into h values (2, '" + cd + "', '" + Hyphened("pq") + "')");
  Change("insert into h values (3, 'cd', 'pq')");
  Change("insert into h values (4, 'ab', '" + Hyphened("q") + "')");
  Change("insert into h values (5, '" + cd + "', 'PQ')");
  const Case cases[] = {
      // 'ab' of rows 0 and 4 and 'a-b' of row 1: one group, shown as row 0 wrote it.
      {"select k, length(k), count(*) from h group by k", "", {"ab|2|3", cd + "|3|3"}},
      {"select k, count(*) from h where id > 0 group by k", "", {ab + "|2", cd + "|3"}},
      {"select k, count(*) from h where id <> 2 group by k", "", {"ab|3", "cd|2"}},
      // MIN and MAX over texts equal to the collation (and to MIN and MAX, which ignore case): the first.
      {"select k, min(t), max(t) from h group by k", "", {"ab|Q|Q", cd + "|" + Hyphened("pq") + "|" + Hyphened("pq")}},
      {"select k, min(t), max(t) from h where id <> 2 group by k", "", {"ab|Q|Q", "cd|pq|pq"}},
  };
  ExpectSameRowsEveryWay(cases, "create index hk on h (k)");
  // Without GROUP BY the whole table is the group: 'pq' of row 3 before 'PQ' of row 5.
  EXPECT_EQ(Select("select min(t), max(t) from h where id > 2"), (SQLRows{"pq|" + Hyphened("q")}));
}

TEST_F(GroupFirstRowTest, OverAJoinOrADerivedTableTheFirstRowIsTheFirstTheJoinYields) {
  MakeTwoKeyTable();
  Change("create table w (id integer, v integer)");
  for (const char* row : {"(0, 10)", "(1, 11)", "(2, 12)", "(3, 13)", "(4, 14)"})
    Change(std::string("insert into w values ") + row);
  // Which row a join yields first is its own affair: each statement's answer is the one its one pass
  // gives, and every other way must agree.
  const char* heads[] = {
      "select g.k, g.id * 100 + w.v as e, count(*) from g join w on g.id = w.id group by g.k",
      "select g.k, w.v + 0, g.t || '' from g, w where g.id = w.id group by g.k",
      "select k, e + 0, count(*) from (select k, id * 100 as e from g) d group by k",
      "select d.k, d.e + w.v from (select k, id, id * 100 as e from g where id > 0) d join w on d.id = w.id group by d.k",
  };
  for (const char* head : heads) {
    SCOPED_TRACE(head);
    const SQLRows rows = Select(head);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Select(SortedWalk(head, "")), rows) << "sorted walk";
  }
  // The derived table reads g in its own order: row 3 is a's first row.
  EXPECT_EQ(Select(heads[2]), (SQLRows{"a|300|3", "b|100|2"}));
  Change("create index gk on g (k)");
  Change("create index wid on w (id)");
  EXPECT_EQ(Select(heads[2]), (SQLRows{"a|300|3", "b|100|2"}));
  EXPECT_EQ(Select(SortedWalk(heads[2], "")), (SQLRows{"a|300|3", "b|100|2"}));
}

// Random tables and statements (fixed seed, printed on failure): keys that compare equal in other
// bytes (case aside, a soft hyphen) and NULL keys, rows deleted and added again so that the table's
// order is not the order of insertion, and statements that show columns neither grouped nor
// aggregated, test them in HAVING and take MIN and MAX of equal texts. Each statement gives the same
// rows by the one pass, by the sorted walk and by the walk of an index on its keys.
TEST_F(GroupFirstRowTest, OnePassSortedWalkAndServingIndexGiveTheSameRows) {
  constexpr unsigned kSeed = 20261213;
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  std::mt19937 random(kSeed);
  const auto pick = [&](const std::vector<std::string>& values) { return values[random() % values.size()]; };
  const std::vector<std::string> keys = {"'ab'", "'" + Hyphened("ab") + "'", "'Ab'", "'" + Hyphened("cd") + "'",
                                         "'cd'", "null"};
  const std::vector<std::string> texts = {"'xy'", "'" + Hyphened("xy") + "'", "'XY'", "'z'", "'Z'", "null"};
  const std::vector<std::string> smalls = {"1", "2", "3", "null"};
  Change("create table r (id integer, k varchar(10), n integer, t varchar(10))");
  std::vector<std::string> statements;
  int id = 0;
  for (int i = 0; i < 120; ++i) {
    Change("insert into r values (" + std::to_string(id++) + ", " + pick(keys) + ", " + pick(smalls) + ", " +
           pick(texts) + ")");
    if (i % 10 == 9) Change("delete from r where id = " + std::to_string(random() % id));
  }
  const std::vector<std::string> keyLists = {"k", "n", "k, n", "t", "n, k"};
  const std::vector<std::string> shown = {"id * 10 + 1", "t || ''", "length(k)", "k || '.'", "id + 0", "min(t)",
                                          "max(t)",       "count(*)", "sum(id)", "max(id) - min(id)"};
  const std::vector<std::string> havings = {"", "id > 40", "count(*) > 1", "length(t) = 2", "t = 'xy'",
                                            "min(t) = 'XY'", "id < 60 or count(*) > 3"};
  for (int s = 0; s < 40; ++s) {
    const std::string keyList = pick(keyLists);
    std::string head = "select " + keyList;
    for (int c = 1 + static_cast<int>(random() % 3); c > 0; --c) head += ", " + pick(shown);
    head += " from r";
    if (random() % 3 == 0) head += " where id % 4 <> " + std::to_string(random() % 4);
    head += " group by " + keyList;
    statements.push_back(head + "\x1f" + pick(havings));
  }
  std::vector<SQLRows> onePass;
  for (const std::string& statement : statements) {
    const std::size_t split = statement.find('\x1f');
    const std::string head = statement.substr(0, split), having = statement.substr(split + 1);
    SCOPED_TRACE(Statement(head, having));
    onePass.push_back(Select(Statement(head, having)));
    EXPECT_EQ(Select(SortedWalk(head, having)), onePass.back()) << "sorted walk";
  }
  for (const char* index : {"create index rk on r (k)", "create index rn on r (n)", "create index rkn on r (k, n)",
                            "create index rt on r (t)", "create index rnk on r (n, k)"})
    Change(index);
  for (std::size_t s = 0; s < statements.size(); ++s) {
    const std::size_t split = statements[s].find('\x1f');
    const std::string head = statements[s].substr(0, split), having = statements[s].substr(split + 1);
    SCOPED_TRACE(Statement(head, having));
    EXPECT_EQ(Select(Statement(head, having)), onePass[s]) << "serving index";
    EXPECT_EQ(Select(SortedWalk(head, having)), onePass[s]) << "serving index, sorted walk";
  }
}

}  // namespace
