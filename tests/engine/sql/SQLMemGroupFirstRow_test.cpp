// GROUP BY gives one answer whichever way it runs (GroupingWays.h). A group is shown on its first
// row: over one table the first in the table's own order, whatever reads it; over a join or a derived
// table the first the join yields. MIN and MAX over texts that compare equal give the first such
// row's text. 'ab' and 'a', soft hyphen, 'b' are one key in two byte images: the group shows the
// image of its first row.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "tests/engine/sql/GroupingWays.h"

namespace {

class GroupFirstRowTest : public GroupingWaysTest {
 protected:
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

// HAVING reads a column that is neither grouped nor selected on the group's first row, however the
// statement names it: plainly, by its table's name or alias, beside a select-list alias, without any
// aggregate, or through a derived table.
TEST_F(GroupFirstRowTest, HavingReadsAnyColumnOfTheSourceOnTheFirstRow) {
  MakeTwoKeyTable();
  const Case cases[] = {
      {"select k, count(*) from g group by k", "t = 'x3'", {"a|3"}},
      {"select g.k, count(*) from g group by g.k", "g.t > 'x2'", {"a|3"}},
      {"select q.k from g q group by q.k", "q.t < 'x2'", {"b"}},
      {"select k as kk, count(*) as c from g group by k", "t = 'x1' and c > 1", {"b|2"}},
      {"select k, count(*) from (select k, t from g) d group by k", "d.t = 'x3'", {"a|3"}},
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
  // Indexes may change the order a join yields its rows in, never the agreement of the two ways.
  for (const bool indexed : {false, true}) {
    if (indexed) {
      Change("create index gk on g (k)");
      Change("create index wid on w (id)");
    }
    for (const char* head : heads) {
      SCOPED_TRACE(std::string(head) + (indexed ? " / indexed" : ""));
      const SQLRows rows = Select(head);
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(Select(SortedWalk(head, "")), rows) << "sorted walk";
    }
    // The derived table reads g in its own order: row 3 is a's first row.
    EXPECT_EQ(Select(heads[2]), (SQLRows{"a|300|3", "b|100|2"}));
  }
}

// The three ways over random tables and statements; a longer run is among the slow tests.
TEST_F(GroupFirstRowTest, OnePassSortedWalkAndServingIndexGiveTheSameRows) {
  ExpectEveryWayAlikeOverRandomStatements(20261213, 90, 30);
}

// One statement, one answer, whichever index form the table has: a few hundred random statements.
TEST_F(GroupFirstRowTest, EveryIndexFormGivesTheSameRows) {
  ExpectOneAnswerOverEveryIndexForm(20261214, 100, 200);
}

}  // namespace
