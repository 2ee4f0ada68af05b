// Grouping through the SQL processor and the group-by operator: groups over several keys with NULL
// keys together, HAVING, aggregates over an empty input, the COUNT(*) shortcut and the select-list
// errors. Expected rows are SQLite's answers for the same tables unless a comment says otherwise.
#include "engine/sql/SQLMemRelationalAlgebraGroupBy.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemLexer.h"
#include "engine/sql/SQLMemRelationalAlgebraSortLists.h"
#include "engine/sql/SQLMemSelect.h"
#include "tests/engine/sql/SQLTestSupport.h"

namespace {

class GroupByTest : public FiveDaysSQLTest {
 protected:
  void SetUp() override {
    FiveDaysSQLTest::SetUp();
    // Two NULL keys of a; a group (1, 10) whose x values come in descending order; a group whose x is
    // NULL only.
    CreateTable("g", {"a", "b", "x"},
                {{1, 10, 7}, {2, {}, 1}, {1, 10, 5}, {{}, 3, 2}, {2, {}, 4}, {1, 20, {}}, {{}, 3, 8}, {3, 30, 6}});
    CreateTable("k", {"a", "w"}, {{1, 100}, {2, 200}, {4, 400}});
  }

  struct Case {
    const char* sql;
    SQLRows rows;
  };

  void ExpectRows(std::span<const Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.sql);
      try {
        EXPECT_EQ(Run(c.sql), c.rows);
      } catch (const ESQLMemException& e) {
        ADD_FAILURE() << e.Message();
      }
    }
  }

  // The group-by at the root of the statement's tree (built, not run).
  template <typename Check>
  void WithGroupBy(const char* sql, Check check) {
    const BuiltTree built = OperatorTree(sql);
    auto* groupBy = dynamic_cast<TSQLMemAOGroupBy*>(built.tree.get());
    ASSERT_NE(groupBy, nullptr);
    check(*groupBy);
  }
};

TEST_F(GroupByTest, GroupsGiveTheirAggregatesInKeyOrder) {
  const Case cases[] = {
      // NULL keys form one group, first. The group (1, 20) sums NULLs only: 0 here, NULL in SQLite.
      {"select a, b, count(*), sum(x), min(x), max(x) from g group by a, b",
       {"|3|2|10|2|8", "1|10|2|12|5|7", "1|20|1|0||", "2||2|5|1|4", "3|30|1|6|6|6"}},
      {"select a, b, count(*), count(x) from g group by a, b having count(*) > 1",
       {"|3|2|2", "1|10|2|2", "2||2|2"}},
      // HAVING by the alias of an aggregate, and by an aggregate the select list does not show.
      {"select a, sum(x) as s from g group by a having s > 10", {"1|12"}},
      {"select b, count(*) from g where a is not null group by b having max(x) >= 6", {"10|2", "30|1"}},
      // A plain expression over a grouping column.
      {"select a * 10, count(*) from g where a is not null group by a", {"10|3", "20|2", "30|1"}},
      // Over a join; ordered by an aggregate; TOP over the groups.
      {"select g.a, count(*), sum(k.w) from g join k on g.a = k.a group by g.a", {"1|3|300", "2|2|400"}},
      {"select a, count(*) as c from g group by a order by c desc, a", {"1|3", "|2", "2|2", "3|1"}},
      {"select top 2 a, count(*) from g group by a", {"|2", "1|3"}},
      // GROUP_CONCAT joins a group's values in sorted order (the order of SQLite's is unspecified).
      {"select a, group_concat(x) from g group by a", {"|2,8", "1|5,7", "2|1,4", "3|6"}},
      // DISTINCT over groups: the same rows, unless the select list leaves a grouping column out.
      {"select distinct a, b, count(*) from g group by a, b",
       {"|3|2", "1|10|2", "1|20|1", "2||2", "3|30|1"}},
      {"select distinct a from g group by a, b", {"", "1", "2", "3"}},
      // Grouped blocks of a set operation.
      {"select a, count(*) from g group by a intersect select a, count(*) from g where b is not null group by a",
       {"|2", "1|3", "3|1"}},
      {"select a, count(*) from g where a = 3 group by a union all select count(*), sum(x) from g where a = 1",
       {"3|1", "3|12"}},
  };
  ExpectRows(cases);
  // Read in the order of an index on the key, the source table itself is grouped.
  AddIndex("g", "ByA", "a");
  const Case indexed[] = {
      {"select a, count(*), sum(x) from g group by a", {"|2|10", "1|3|12", "2|2|5", "3|1|6"}},
      {"select a, count(*), sum(x) from g where x > 4 group by a", {"|1|8", "1|2|12", "3|1|6"}},
  };
  ExpectRows(indexed);
}

TEST_F(GroupByTest, AnEmptyInputGivesOneRowOnlyWithAggregates) {
  const Case cases[] = {
      {"select count(*), max(x) from g where a = 99", {"0|"}},
      {"select max(x), count(*) from g where a = 99", {"|0"}},
      // With GROUP BY: one row all the same, its key NULL (SQLite gives none).
      {"select a, count(*), sum(x) from g where a = 99 group by a", {"|0|"}},
      {"select a from g where a = 99 group by a", {}},
      {"select a, count(*) from g where a = 99 group by a having count(*) > 0", {}},
  };
  ExpectRows(cases);
}

TEST_F(GroupByTest, CountStarAloneCountsTheInputUnlessHavingNeedsItsRows) {
  const struct {
    const char* sql;
    SQLRows rows;
    bool shortcut;
    bool starOnly;
  } cases[] = {
      {"select count(*) from fans", {"5"}, true, true},
      {"select count(*) from fans where RecID > 2", {"3"}, true, true},
      {"select count(*) from fans where RecID > 9", {"0"}, true, true},
      {"select count(*) from g join k on g.a = k.a", {"5"}, true, true},
      {"select count(*) + 1 from fans", {"6"}, true, false},
      {"select count(*) + 1 from fans where RecID > 9", {"1"}, true, false},
      // HAVING is tested before the row is read: its aggregates need every row.
      {"select count(*) from fans having count(*) > 0", {"5"}, false, true},
      {"select count(*) + 1 from fans having count(*) > 4", {"6"}, false, false},
      {"select count(*) from fans having count(*) > 5", {}, false, true},
      // Another aggregate beside COUNT(*) needs every row too.
      {"select count(*) + sum(RecID) from fans", {"20"}, false, false},
      {"select count(*) from fans group by Title", {"1", "1", "1", "1", "1"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    WithGroupBy(c.sql, [&](TSQLMemAOGroupBy& groupBy) {
      EXPECT_EQ(groupBy.CountShortcut(), c.shortcut);
      if (c.shortcut) {
        EXPECT_EQ(groupBy.CountStarOnly(), c.starOnly);
      }
    });
    EXPECT_EQ(Run(c.sql), c.rows);
  }
  EXPECT_EQ(UseCount(), 0);
}

TEST_F(GroupByTest, SelectListAndGroupingErrors) {
  const struct {
    const char* sql;
    TSQLMemErrorCode code;
  } cases[] = {
      {"select a, b, count(*) from g group by a", SQLMemCode::AOGroupByCheckSelectListFieldNotGrouped},
      {"select * from g group by a", SQLMemCode::AOGroupByCheckSelectListFieldNotGrouped},
      {"select nope, count(*) from g group by a", SQLMemCode::AOGroupByCheckSelectListFieldNotFound},
      {"select count(*) from g group by nope", SQLMemCode::RelationalAlgebraGroupBy},
      // Both inputs of the join have a column "a".
      {"select count(*) from g join k on g.a = k.a group by a", SQLMemCode::RelationalAlgebraGroupBy},
      {"select a from g group by a having nope > 1", SQLMemCode::ExprNodeFieldRaiseUnresolvedFieldFieldNotFound},
      // A WHERE cannot test what the groups compute.
      {"select a, count(*) as c from g where c > 1 group by a",
       SQLMemCode::ExprNodeFieldRaiseUnresolvedFieldFieldNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    ExpectSQLError([&] { Run(c.sql); }, c.code, "");
  }
  EXPECT_EQ(UseCount("g"), 0) << "no table use is left counted";
  EXPECT_EQ(UseCount("k"), 0);
}

// Random rows (fixed seed) with NULLs, texts that differ by case only and doubles 0 and -0 (one key
// to the compare, two byte images): each statement's rows from the one pass are those of the sorted
// walk, which a DISTINCT aggregate in HAVING that keeps every group forces. Only what does not depend
// on the order in which a group's rows arrive is compared (see the next test): a text key shown
// through UPPER, a double key through + 0, MIN and MAX of integers, sums of exact binary fractions.
TEST_F(GroupByTest, OnePassGivesTheSortedWalksGroupsInItsOrder) {
  constexpr unsigned kSeed = 20261212;
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  std::mt19937 random(kSeed);
  const auto pick = [&](std::initializer_list<const char*> values) -> std::optional<std::string> {
    const char* value = values.begin()[random() % values.size()];
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  std::vector<TextRow> rows;
  for (int i = 0; i < 400; ++i)
    rows.push_back({pick({"1", "2", "3", "4", "5", nullptr}), pick({"alma", "Alma", "ALMA", "körte", "Körte", "b", nullptr}),
                    random() % 7 == 0 ? std::nullopt : std::optional<std::string>(std::to_string(random() % 100)),
                    pick({"0", "-0", "1.5", "-2.25", nullptr}), std::nullopt});
  CreateTable("r", {{"a", sftInteger}, {"t", sftVarchar, 8}, {"x", sftInteger}, {"d", sftDouble}, {"m", sftMemo}}, rows);
  Run("update r set m = t where x > 20");
  CreateTable("q", {"a", "w"}, {{1, 10}, {2, 20}, {3, 30}, {3, 31}, {6, 60}});

  const struct {
    const char* query;   // up to its HAVING
    const char* having;  // nullptr: none
    const char* tail = "";
  } cases[] = {
      {"select a, count(*), sum(x), min(x), max(x), avg(x) from r group by a", nullptr},
      {"select upper(t), count(*), max(x), sum(d) from r group by t", nullptr},
      {"select a, upper(t), count(x), sum(d), min(x) from r where x > 10 group by a, t", "count(*) > 1"},
      {"select d + 0, count(*), max(a), avg(x) from r group by d", nullptr},
      {"select upper(t) as u, a, count(*) as c from r group by t, a", "sum(x) > 50", " order by c desc, u, a"},
      {"select top 3 a, count(*), x from r group by a, x", nullptr},
      {"select distinct a, count(*) from r group by a, t", nullptr},
      {"select r.a, count(*), sum(q.w), max(r.x) from r join q on r.a = q.a group by r.a", nullptr},
      {"select a, count(m), count(*) from r group by a", nullptr},
      {"select a, count(*) from r where x > 1000 group by a", nullptr},
  };
  for (const auto& c : cases) {
    const std::string having = c.having != nullptr ? std::string(" having ") + c.having : std::string();
    const std::string onePass = c.query + having + c.tail;
    const std::string sorted = c.query + (having.empty() ? std::string(" having ") : having + " and ") +
                               "count(distinct r.x) >= 0" + c.tail;
    SCOPED_TRACE(onePass);
    try {
      const SQLRows expected = Run(sorted.c_str());
      EXPECT_EQ(Run(onePass.c_str()), expected);
      EXPECT_FALSE(expected.empty());
    } catch (const ESQLMemException& e) {
      ADD_FAILURE() << e.Message();
    }
  }
}

// The one pass shows each group on its first row in the input's order, whatever order its rows came
// in; so does the sorted walk, whose sort index holds equal keys in an order of its own.
TEST_F(GroupByTest, EachWayShowsAGroupOnItsFirstRowInInputOrder) {
  CreateTable("p", {"k", "x"}, {{1, 10}, {2, 5}, {1, 20}, {1, 30}, {2, 6}, {1, 40}});
  for (const char* having : {"", " having count(distinct x) > 0"}) {
    SCOPED_TRACE(having);
    EXPECT_EQ(Run((std::string("select k, count(*), x + 0 from p group by k") + having).c_str()),
              (SQLRows{"1|4|10", "2|2|5"}));
    // The filter leaves out each group's first row: the next one stands for it.
    EXPECT_EQ(Run((std::string("select k, count(*), x + 0 from p where x > 5 and x <> 10 group by k") + having).c_str()),
              (SQLRows{"1|3|20", "2|1|6"}));
  }
}

TEST_F(GroupByTest, OnePassOnlyWithoutAServingIndexAndWithPlainAggregates) {
  const auto onePass = [&](const char* sql) {
    SCOPED_TRACE(sql);
    const BuiltTree built = OperatorTree(sql);
    auto* groupBy = dynamic_cast<TSQLMemAOGroupBy*>(built.tree.get());
    if (groupBy == nullptr) {
      ADD_FAILURE() << "no group-by at the root";
      return false;
    }
    groupBy->LockTables();
    try {
      groupBy->Execute(true);
    } catch (...) {
      groupBy->UnlockTables();
      throw;
    }
    groupBy->UnlockTables();
    return groupBy->GroupsInOnePass();
  };
  EXPECT_TRUE(onePass("select a, count(*), sum(x) from g group by a"));
  EXPECT_TRUE(onePass("select g.a, count(*) from g join k on g.a = k.a group by g.a"));
  EXPECT_FALSE(onePass("select a, count(distinct x) from g group by a"));
  EXPECT_FALSE(onePass("select a, count(*) from g group by a having count(distinct x) > 0"));
  EXPECT_FALSE(onePass("select a, group_concat(x) from g group by a"));
  EXPECT_FALSE(onePass("select count(*), sum(x) from g"));
  AddIndex("g", "ByA", "a");
  EXPECT_FALSE(onePass("select a, count(*), sum(x) from g group by a"));
  EXPECT_TRUE(onePass("select b, count(*), sum(x) from g group by b"));
  EXPECT_EQ(UseCount("g"), 0);
}

TEST(SortLists, TextsAndListsConvertBothWays) {
  std::vector<AnsiString> cases, directions, fields;
  BuildSortLists(" a; B ;c", "c;A", "b", cases, directions, fields);
  EXPECT_EQ(fields, (std::vector<AnsiString>{"A", "B", "C"}));
  EXPECT_EQ(directions, (std::vector<AnsiString>{"DESC", "ASC", "DESC"}));
  EXPECT_EQ(cases, (std::vector<AnsiString>{"CASE", "NO_CASE", "CASE"}));
  AnsiString fieldsText = "old", descText = "old", caseInsText = "old";
  JoinSortLists(fieldsText, descText, caseInsText, cases, directions, fields);
  EXPECT_EQ(fieldsText, "A;B;C");
  EXPECT_EQ(descText, "A;C");
  EXPECT_EQ(caseInsText, "B");
  BuildSortLists("", "", "", cases, directions, fields);
  EXPECT_TRUE(fields.empty() && directions.empty() && cases.empty());
}

}  // namespace
