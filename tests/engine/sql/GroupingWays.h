// GROUP BY run each way it can go: in one pass over the unsorted rows, in a walk over the rows sorted
// by the key (forced by a DISTINCT aggregate in HAVING that keeps every group), and in the order of an
// index that serves the key; the comparison of the three over random tables and statements; and the
// comparison of one table's rows under each index form (none, primary keys, secondary indexes).
#pragma once
#include <gtest/gtest.h>

#include <iterator>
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

  struct Query {
    std::string head, having;
    SQLRows onePass;
  };

  // The statements that fill a random table r (kRandomColumns): keys that compare equal in other bytes
  // (case aside, a soft hyphen) and NULL keys, rows deleted now and then so that the table's order is
  // not a run of ids.
  static std::vector<std::string> RandomRows(std::mt19937& random, int rowCount) {
    const auto pick = [&](const std::vector<std::string>& values) { return values[random() % values.size()]; };
    const std::vector<std::string> keys = {"'ab'", "'" + Hyphened("ab") + "'", "'Ab'", "'" + Hyphened("cd") + "'",
                                           "'cd'", "null"};
    const std::vector<std::string> texts = {"'xy'", "'" + Hyphened("xy") + "'", "'XY'", "'z'", "'Z'", "null"};
    const std::vector<std::string> smalls = {"1", "2", "3", "null"};
    std::vector<std::string> statements;
    int id = 0;
    for (int i = 0; i < rowCount; ++i) {
      statements.push_back("insert into r values (" + std::to_string(id++) + ", " + pick(keys) + ", " +
                           pick(smalls) + ", " + pick(texts) + ")");
      if (i % 10 == 9) statements.push_back("delete from r where id = " + std::to_string(random() % id));
    }
    return statements;
  }

  // Random statements over r or a derived table of it that show columns neither grouped nor
  // aggregated, test them in HAVING and take MIN and MAX of equal texts.
  static std::vector<Query> RandomStatements(std::mt19937& random, int rowCount, int statementCount) {
    const auto pick = [&](const std::vector<std::string>& values) { return values[random() % values.size()]; };
    const std::vector<std::string> sources = {"r", "r", "(select id, k, n, t from r where id >= 0) d"};
    const std::vector<std::string> keyLists = {"k", "n", "k, n", "t", "n, k"};
    const std::vector<std::string> shown = {"id * 10 + 1", "t || ''", "length(k)", "k || '.'", "id + 0",
                                            "min(t)",      "max(t)",  "count(*)",  "sum(id)",  "max(id) - min(id)"};
    const std::string middle = std::to_string(rowCount / 3);
    const std::vector<std::string> havings = {"",          "id > " + middle, "count(*) > 1",
                                              "length(t) = 2", "t = 'xy'",  "min(t) = 'XY'",
                                              "id < " + middle + " or count(*) > 3"};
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
    return queries;
  }

  static constexpr const char* kRandomColumns = "id integer, k varchar(10), n integer, t varchar(10)";

  // Over a random table (seeded) and random statements, each gives the same rows by the one pass and
  // by the sorted walk, and again both ways once indexes on every key list exist.
  void ExpectEveryWayAlikeOverRandomStatements(unsigned seed, int rowCount, int statementCount) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Change(std::string("create table r (") + kRandomColumns + ")");
    for (const std::string& statement : RandomRows(random, rowCount)) Change(statement);
    std::vector<Query> queries = RandomStatements(random, rowCount, statementCount);
    for (Query& query : queries) {
      SCOPED_TRACE(Statement(query.head, query.having));
      query.onePass = Select(Statement(query.head, query.having));
      EXPECT_EQ(Select(SortedWalk(query.head, query.having)), query.onePass) << "sorted walk";
    }
    for (const char* index : kKeyListIndexes) Change(index);
    for (const Query& query : queries) {
      SCOPED_TRACE(Statement(query.head, query.having));
      EXPECT_EQ(Select(Statement(query.head, query.having)), query.onePass) << "serving index";
      EXPECT_EQ(Select(SortedWalk(query.head, query.having)), query.onePass) << "serving index, sorted walk";
    }
  }

  // The same random rows (seeded), written the same way, into a table of each index form in turn: no
  // index, a primary key on the row's id, the primary key beside unique indexes led by a grouped column
  // (a primary key takes no NULL, and every key column has NULLs), and indexes on every key list; the
  // indexes are made before the rows, so that they are kept through the inserts and deletes. Each
  // random statement gives the same rows over every form.
  void ExpectOneAnswerOverEveryIndexForm(unsigned seed, int rowCount, int statementCount) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<std::string> rows = RandomRows(random, rowCount);
    std::vector<Query> queries = RandomStatements(random, rowCount, statementCount);
    const std::string columns = kRandomColumns;
    const struct {
      const char* name;
      std::string create;
      std::vector<const char*> indexes;
    } forms[] = {
        {"no index", "create table r (" + columns + ")", {}},
        {"primary key", "create table r (" + columns + ", primary key (id))", {}},
        {"primary key and unique indexes led by grouped columns",
         "create table r (" + columns + ", primary key (id))",
         {"create unique index ruk on r (k, id)", "create unique index run on r (n, id)",
          "create unique index rut on r (t, id)"}},
        {"secondary indexes", "create table r (" + columns + ")", {std::begin(kKeyListIndexes), std::end(kKeyListIndexes)}},
    };
    bool first = true;
    for (const auto& form : forms) {
      SCOPED_TRACE(form.name);
      Change(form.create);
      for (const char* index : form.indexes) Change(index);
      for (const std::string& row : rows) Change(row);
      for (Query& query : queries) {
        const std::string statement = Statement(query.head, query.having);
        if (first)
          query.onePass = Select(statement);
        else
          EXPECT_EQ(Select(statement), query.onePass) << statement;
      }
      first = false;
      Change("drop table r");
    }
  }

 private:
  static constexpr const char* kKeyListIndexes[] = {"create index rk on r (k)", "create index rn on r (n)",
                                                     "create index rkn on r (k, n)", "create index rt on r (t)",
                                                     "create index rnk on r (n, k)"};
};
