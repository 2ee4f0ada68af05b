// GROUP BY run each way it can go: in one pass over the unsorted rows, in a walk over the rows sorted
// by the key (forced by a DISTINCT aggregate in HAVING that keeps every group), and in the order of an
// index that serves the key; and the comparison of the three over random tables and statements.
#pragma once
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/sql/MemoryQueryTest.h"

class GroupingWaysTest : public MemoryQueryTest {
 protected:
  // The Hungarian collation ignores the soft hyphen (0xAD in Windows-1250): the text with one after
  // its first character is equal to it in other bytes.
  static std::string Hyphened(const std::string& text) { return text.substr(0, 1) + '\xAD' + text.substr(1); }

  // head: the statement up to its GROUP BY list; having: its HAVING condition or empty.
  static std::string Statement(const std::string& head, const std::string& having) {
    return having.empty() ? head : head + " having " + having;
  }
  // The statement with a term that forces the sorted walk.
  static std::string SortedWalk(const std::string& head, const std::string& having) {
    return head + " having " + (having.empty() ? "" : "(" + having + ") and ") + "count(distinct 1) >= 0";
  }

  // A random table r (seeded): keys that compare equal in other bytes (case aside, a soft hyphen) and
  // NULL keys, rows deleted now and then so that the table's order is not a run of ids; then random
  // statements over r or a derived table of it that show columns neither grouped nor aggregated, test
  // them in HAVING and take MIN and MAX of equal texts. Each gives the same rows by the one pass and
  // by the sorted walk, and again both ways once indexes on every key list exist.
  void ExpectEveryWayAlikeOverRandomStatements(unsigned seed, int rowCount, int statementCount) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto pick = [&](const std::vector<std::string>& values) { return values[random() % values.size()]; };
    const std::vector<std::string> keys = {"'ab'", "'" + Hyphened("ab") + "'", "'Ab'", "'" + Hyphened("cd") + "'",
                                           "'cd'", "null"};
    const std::vector<std::string> texts = {"'xy'", "'" + Hyphened("xy") + "'", "'XY'", "'z'", "'Z'", "null"};
    const std::vector<std::string> smalls = {"1", "2", "3", "null"};
    Change("create table r (id integer, k varchar(10), n integer, t varchar(10))");
    int id = 0;
    for (int i = 0; i < rowCount; ++i) {
      Change("insert into r values (" + std::to_string(id++) + ", " + pick(keys) + ", " + pick(smalls) + ", " +
             pick(texts) + ")");
      if (i % 10 == 9) Change("delete from r where id = " + std::to_string(random() % id));
    }
    const std::vector<std::string> sources = {"r", "r", "(select id, k, n, t from r where id >= 0) d"};
    const std::vector<std::string> keyLists = {"k", "n", "k, n", "t", "n, k"};
    const std::vector<std::string> shown = {"id * 10 + 1", "t || ''", "length(k)", "k || '.'", "id + 0",
                                            "min(t)",      "max(t)",  "count(*)",  "sum(id)",  "max(id) - min(id)"};
    const std::string middle = std::to_string(rowCount / 3);
    const std::vector<std::string> havings = {"",          "id > " + middle, "count(*) > 1",
                                              "length(t) = 2", "t = 'xy'",  "min(t) = 'XY'",
                                              "id < " + middle + " or count(*) > 3"};
    struct Query {
      std::string head, having;
      SQLRows onePass;
    };
    std::vector<Query> queries;
    for (int s = 0; s < statementCount; ++s) {
      const std::string keyList = pick(keyLists);
      std::string head = "select " + keyList;
      for (int c = 1 + static_cast<int>(random() % 3); c > 0; --c) head += ", " + pick(shown);
      head += " from " + pick(sources);
      if (random() % 3 == 0) head += " where id % 4 <> " + std::to_string(random() % 4);
      head += " group by " + keyList;
      queries.push_back({head, pick(havings), {}});
    }
    for (Query& query : queries) {
      SCOPED_TRACE(Statement(query.head, query.having));
      query.onePass = Select(Statement(query.head, query.having));
      EXPECT_EQ(Select(SortedWalk(query.head, query.having)), query.onePass) << "sorted walk";
    }
    for (const char* index : {"create index rk on r (k)", "create index rn on r (n)", "create index rkn on r (k, n)",
                              "create index rt on r (t)", "create index rnk on r (n, k)"})
      Change(index);
    for (const Query& query : queries) {
      SCOPED_TRACE(Statement(query.head, query.having));
      EXPECT_EQ(Select(Statement(query.head, query.having)), query.onePass) << "serving index";
      EXPECT_EQ(Select(SortedWalk(query.head, query.having)), query.onePass) << "serving index, sorted walk";
    }
  }
};
