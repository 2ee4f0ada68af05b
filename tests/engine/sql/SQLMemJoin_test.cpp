// Joins through the SQL processor and the join operator: the rows of every join kind (the expected
// rows are SQLite's answers for the same tables), the outer joins' ON and WHERE, NULL keys, the
// choice of the driving side, the order in which three or more tables are joined and the errors of
// ill-formed join pairs.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemRelationalAlgebraJoin.h"
#include "engine/sql/SQLMemRelationalAlgebraTable.h"
#include "tests/engine/sql/SQLTestSupport.h"

namespace {

class JoinTest : public SQLStatementTest {
 protected:
  void SetUp() override {
    SQLStatementTest::SetUp();
    // Keys without NULLs; unmatched rows on both sides (a: 2, 5; b: 4), a key matched twice (1).
    CreateTable("a", {"id", "k", "flag"}, {{1, 10, 0}, {2, 20, 1}, {3, 30, 1}, {5, 50, 1}});
    CreateTable("b", {"id", "k", "flag"}, {{1, 10, 1}, {1, 11, 0}, {3, 99, 0}, {4, 40, 1}});
    CreateTable("e", {"id", "k", "flag"}, {});
  }

  // A join's rows come in no promised order.
  SQLRows Sorted(const char* sql) {
    SQLRows rows = Run(sql);
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  static SQLRows Sorted(SQLRows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Every statement of JoinCases gives SQLite's rows.
  void ExpectJoinCases();

  // An operator of its own over the table name (its alias the same).
  static std::unique_ptr<TSQLMemAOTable> TableOperator(const char* name) {
    return std::make_unique<TSQLMemAOTable>(kDataSetTestDatabase, false, false, name, name);
  }

  // The join pair left.id = right.id, as the two field lists of a join.
  static std::pair<TSQLMemFields, TSQLMemFields> IdPair(const char* left, const char* right) {
    std::pair<TSQLMemFields, TSQLMemFields> pair;
    for (const char* table : {left, right}) {
      TSQLMemSelectListItem item;
      item.FieldName = "id";
      item.TableName = table;
      (table == left ? pair.first : pair.second).Add(std::move(item));
    }
    return pair;
  }

  // A select list of "*", runs op as a statement's top operator does.
  static void RunAllColumns(TSQLMemAO& op) {
    TSQLMemSelectListItem all;
    all.AllColumns = true;
    std::vector<TSQLMemSelectListItem> items;
    items.push_back(std::move(all));
    op.SetSelectList(std::move(items), false);
    op.LockTables();
    op.Execute(true);
    op.UnlockTables();
  }
};

// Statements over a, b and e with SQLite's rows for them.
struct JoinCase {
  const char* sql;
  SQLRows rows;
};

const std::vector<JoinCase>& JoinCases() {
  static const SQLRows inner = {"1|10|1|10", "1|10|1|11", "3|30|3|99"};
  static const std::vector<JoinCase> cases = {
      {"select a.id, a.k, b.id, b.k from a join b on a.id = b.id", inner},
      {"select a.id, a.k, b.id, b.k from a inner join b on b.id = a.id", inner},
      {"select a.id, a.k, b.id, b.k from a, b where a.id = b.id", inner},
      {"select a.id, a.k, b.id, b.k from a left join b on a.id = b.id",
       {"1|10|1|10", "1|10|1|11", "2|20||", "3|30|3|99", "5|50||"}},
      {"select a.id, a.k, b.id, b.k from a right join b on a.id = b.id",
       {"||4|40", "1|10|1|10", "1|10|1|11", "3|30|3|99"}},
      {"select a.id, a.k, b.id, b.k from a full join b on a.id = b.id",
       {"||4|40", "1|10|1|10", "1|10|1|11", "2|20||", "3|30|3|99", "5|50||"}},
      {"select a.k, b.k from a join b using (id)", {"10|10", "10|11", "30|99"}},
      // NATURAL pairs every name both sides hold: id, k and flag.
      {"select a.k, b.k from a natural join b", {}},
      {"select x.k, y.k from a x natural join a y", {"10|10", "20|20", "30|30", "50|50"}},
      // Two pairs; a WHERE term of one side filters that side while it is searched.
      {"select a.k, b.k from a join b on a.id = b.id and a.k = b.k", {"10|10"}},
      {"select a.id, b.k from a join b on a.id = b.id where b.flag = 0", {"1|11", "3|99"}},
      {"select a.id, b.k from a join b on a.id = b.id where a.flag = 1 and b.k > 10", {"3|99"}},
      // The ON of an outer join never removes a preserved row: a conjunct on either side is part of
      // the match test, and a failed match gives the null-extended row.
      {"select a.id, a.k, b.id, b.k from a left join b on a.id = b.id and a.flag = 1",
       {"1|10||", "2|20||", "3|30|3|99", "5|50||"}},
      {"select a.id, a.k, b.id, b.k from a left join b on a.id = b.id and b.flag = 1",
       {"1|10|1|10", "2|20||", "3|30||", "5|50||"}},
      {"select a.id, a.k, b.id, b.k from a right join b on a.id = b.id and a.flag = 1",
       {"||1|10", "||1|11", "||4|40", "3|30|3|99"}},
      {"select a.id, a.k, b.id, b.k from a full join b on a.id = b.id and a.flag = 1",
       {"||1|10", "||1|11", "||4|40", "1|10||", "2|20||", "3|30|3|99", "5|50||"}},
      // A WHERE filters after null extension; its equality is no key of the outer join.
      {"select a.id, a.k, b.id, b.k from a left join b on a.id = b.id where a.k = b.k", {"1|10|1|10"}},
      {"select a.id, a.k, b.id, b.k from a left join b on a.id = b.id where b.id is null", {"2|20||", "5|50||"}},
      // An empty lookup side; an empty driving side of a full join.
      {"select a.id, a.k, e.id from a left join e on a.id = e.id", {"1|10|", "2|20|", "3|30|", "5|50|"}},
      {"select a.id from a join e on a.id = e.id", {}},
      {"select e.id, b.id, b.k from e full join b on e.id = b.id", {"|1|10", "|1|11", "|3|99", "|4|40"}},
      {"select e.id, b.id from e, b", {}},
  };
  return cases;
}

void JoinTest::ExpectJoinCases() {
  for (const JoinCase& c : JoinCases()) {
    SCOPED_TRACE(c.sql);
    try {
      EXPECT_EQ(Sorted(c.sql), Sorted(c.rows));
    } catch (const ESQLMemException& e) {
      ADD_FAILURE() << e.Message();
    }
  }
}

TEST_F(JoinTest, EveryJoinKindGivesSQLitesRows) {
  ExpectJoinCases();
  EXPECT_EQ(Run("select a.id, b.id from a cross join b").size(), 16u);
  EXPECT_EQ(Run("select a.id, b.id from a, b").size(), 16u);
}

// The lookup side is searched through its index on the join column: the same rows.
TEST_F(JoinTest, IndexedJoinColumnsGiveTheSameRows) {
  AddIndex("a", "a_id", "id");
  AddIndex("b", "b_id", "id");
  AddIndex("e", "e_id", "id");
  ExpectJoinCases();
}

// Join columns of text are searched through the lookup cursor's filter, integer ones through a hash
// of the lookup rows: every join kind gives the same rows both ways.
TEST_F(JoinTest, TextJoinColumnsGiveTheSameRows) {
  for (const char* name : {"a", "b", "e"}) {
    SQLRows rows = Run((std::string("select id, k, flag from ") + name).c_str());
    std::vector<TextRow> texts;
    for (const std::string& row : rows) {
      TextRow& text = texts.emplace_back();
      for (std::size_t start = 0;;) {
        const std::size_t bar = row.find('|', start);
        text.push_back(row.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
    }
    Run((std::string("drop table ") + name).c_str());
    CreateTable(name, {{"id", sftVarchar, 8}, {"k", sftInteger}, {"flag", sftInteger}}, texts);
  }
  ExpectJoinCases();
}

// Integer keys: a few driving rows are searched through the lookup side's index, more of them through
// a hash of the lookup rows. Both give every pair of equal keys, NULL matching NULL (and not 0), keys
// repeated on either side, and the unmatched rows of the outer joins.
TEST_F(JoinTest, IndexSearchedAndHashedLookupsFindEveryPair) {
  std::vector<IntRow> big;
  for (Integer v = 0; v < 400; ++v) big.push_back({v % 3 == 0 ? std::nullopt : std::optional<Integer>(v % 50), v});
  const std::vector<IntRow> few = {{std::nullopt, 1}, {7, 2}, {7, 3}, {0, 4}, {999, 5}};
  CreateTable("big", {"id", "v"}, big);
  CreateTable("few", {"id", "w"}, few);
  // The rows of few joined with big, worked out here: "w|v", "w|" and "|v".
  const auto expected = [&](bool keepFew, bool keepBig) {
    SQLRows rows;
    std::vector<bool> matched(big.size(), false);
    for (const IntRow& f : few) {
      bool any = false;
      for (std::size_t i = 0; i < big.size(); ++i) {
        if (big[i][0] != f[0]) continue;
        rows.push_back(std::to_string(*f[1]) + "|" + std::to_string(*big[i][1]));
        any = matched[i] = true;
      }
      if (!any && keepFew) rows.push_back(std::to_string(*f[1]) + "|");
    }
    for (std::size_t i = 0; i < big.size(); ++i)
      if (keepBig && !matched[i]) rows.push_back("|" + std::to_string(*big[i][1]));
    return Sorted(rows);
  };
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "big searched through its index" : "big hashed");
    if (indexed) AddIndex("big", "big_id", "id");
    EXPECT_EQ(Sorted("select few.w, big.v from few join big on few.id = big.id"), expected(false, false));
    EXPECT_EQ(Sorted("select few.w, big.v from big, few where big.id = few.id"), expected(false, false));
    EXPECT_EQ(Sorted("select few.w, big.v from few left join big on few.id = big.id"), expected(true, false));
    EXPECT_EQ(Sorted("select few.w, big.v from big right join few on big.id = few.id"), expected(true, false));
    EXPECT_EQ(Sorted("select few.w, big.v from few full join big on few.id = big.id"), expected(true, true));
    // TOP ends the join on a match; the rows are read from the result afterwards.
    EXPECT_EQ(Run("select top 2 few.w, big.v from few join big on few.id = big.id").size(), 2u);
  }
}

TEST_F(JoinTest, TheSameNameFromBothSidesIsNumbered) {
  TSQLMemLocalSQLProcessor& processor = Processor("select * from a join b on a.id = b.id where b.k = 99");
  processor.Prepare();
  TSQLMemDataSet& result = *processor.ResultDataSet();
  ASSERT_EQ(result.FieldCount(), 6);
  EXPECT_EQ(result.Fields()[0]->FieldName(), "id");
  EXPECT_EQ(result.Fields()[3]->FieldName(), "id_1");
  EXPECT_EQ(RowsOf(result), SQLRows{"3|30|1|3|99|0"});
}

TEST_F(JoinTest, NullKeysMatchEachOther) {
  CreateTable("n1", {"id", "v"}, {{std::nullopt, 1}, {1, 2}});
  CreateTable("n2", {"id", "v"}, {{std::nullopt, 3}, {2, 4}});
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "searched through an index" : "searched without an index");
    if (indexed) {
      AddIndex("n1", "n1_id", "id");
      AddIndex("n2", "n2_id", "id");
    }
    EXPECT_EQ(Sorted("select n1.v, n2.v from n1 join n2 on n1.id = n2.id"), SQLRows{"1|3"});
    EXPECT_EQ(Sorted("select n1.v, n2.v from n1, n2 where n1.id = n2.id"), SQLRows{"1|3"})
        << "also for the equalities a comma join takes out of the WHERE";
    EXPECT_EQ(Sorted("select n1.v, n2.v from n1 left join n2 on n1.id = n2.id"), (SQLRows{"1|3", "2|"}));
    EXPECT_EQ(Sorted("select n1.v, n2.v from n1 full join n2 on n1.id = n2.id"), (SQLRows{"1|3", "2|", "|4"}));
  }
}

TEST_F(JoinTest, IllFormedJoinsRaise) {
  ExpectSQLError([&] { Run("select * from a join b on id = b.id"); },
                 SQLMemCode::ExprNodeComparisonIsJoinConditionFindFirstOperand, "");
  ExpectSQLError([&] { Run("select * from a join b using (nope)"); }, SQLMemCode::AOJoinCreateAddPairColumnLeft, "");
  // Without an equality between the sides an inner join is a filtered cross join, and an outer join
  // tests its ON on every pair (a preserved row that meets it with none stands with NULLs).
  EXPECT_EQ(Run("select a.id, b.id from a join b on a.k > b.k").size(), 7u);
  EXPECT_EQ(Sorted("select a.k, b.k from a left join b on a.k > b.k"),
            Sorted(SQLRows{"10|", "20|10", "20|11", "30|10", "30|11", "50|10", "50|11", "50|40"}));
  EXPECT_EQ(Sorted("select a.id, b.id from a full join b on a.id = 1"),
            Sorted(SQLRows{"1|1", "1|1", "1|3", "1|4", "2|", "3|", "5|"}));
  const auto join = [&](TSQLMemSelectListItem first, TSQLMemSelectListItem second) {
    auto left = std::make_unique<TSQLMemAOTable>(kDataSetTestDatabase, false, false, "a", "a");
    auto right = std::make_unique<TSQLMemAOTable>(kDataSetTestDatabase, false, false, "b", "b");
    TSQLMemFields firstFields, secondFields;
    firstFields.Add(std::move(first));
    secondFields.Add(std::move(second));
    TSQLMemAOJoin op(std::move(left), std::move(right), TSQLMemAOJoin::kInner, false, firstFields, secondFields);
  };
  const auto field = [](const char* table, const char* name) {
    TSQLMemSelectListItem item;
    item.TableName = table;
    item.FieldName = name;
    return item;
  };
  ExpectSQLError([&] { join(field("a", "id"), field("b", "nope")); }, SQLMemCode::AOJoinCreateAddPairColumnRight, "");
  ExpectSQLError([&] { join(field("a", "id"), field("a", "k")); }, SQLMemCode::AOJoinCreateFieldsFromSameTable, "");
  // A pair written right side first is turned round.
  EXPECT_EQ(Sorted("select a.k, b.k from a join b on b.id = a.id and b.k = a.k"), SQLRows{"10|10"});
}

// Without an index on a join column, or with one on both sides, the smaller side drives; a side that
// alone has one is searched through it.
TEST_F(JoinTest, TheDrivingSideIsTheSmallerOneUnlessAnIndexServesTheOther) {
  std::vector<IntRow> big;
  for (Integer i = 0; i < 1000; ++i) big.push_back({i, i % 7});
  std::vector<IntRow> small;
  for (Integer i = 0; i < 10; ++i) small.push_back({i * 100, i});
  const struct {
    bool indexBig, indexSmall, smallDrives;
  } cases[] = {{false, false, true}, {true, false, true}, {true, true, true}, {false, true, false}};
  int tables = 0;
  for (const auto& c : cases) {
    // Each case has tables of its own.
    const std::string bigName = "big" + std::to_string(tables);
    const std::string smallName = "small" + std::to_string(tables++);
    CreateTable(bigName.c_str(), {"id", "v"}, big);
    CreateTable(smallName.c_str(), {"id", "v"}, small);
    if (c.indexBig) AddIndex(bigName.c_str(), "big_id", "id");
    if (c.indexSmall) AddIndex(smallName.c_str(), "small_id", "id");
    for (bool bigFirst : {true, false}) {
      SCOPED_TRACE(std::string(bigFirst ? "big joined with small" : "small joined with big") +
                   (c.indexBig ? ", big indexed" : "") + (c.indexSmall ? ", small indexed" : ""));
      const char* first = bigFirst ? bigName.c_str() : smallName.c_str();
      const char* second = bigFirst ? smallName.c_str() : bigName.c_str();
      const auto [firstFields, secondFields] = IdPair(first, second);
      TSQLMemAOJoin op(TableOperator(first), TableOperator(second), TSQLMemAOJoin::kInner, false, firstFields,
                       secondFields);
      RunAllColumns(op);
      EXPECT_EQ(op.LeftDrives(), bigFirst != c.smallDrives);
      EXPECT_EQ(op.RecordCount(), 10);
    }
  }
}

// Three or more tables of a comma join are joined smallest first, then each next one through an
// equality with those joined (a key of its table preferred), whatever the FROM order: no cross join
// where the WHERE joins every table. The answer stays the written order's: the same rows, the columns
// of "*" in FROM order under the names that order gives them.
class JoinOrderTest : public JoinTest {
 protected:
  void SetUp() override {
    JoinTest::SetUp();
    // A chain t1 - t2 - t3 - t4 through t(i).link = t(i+1).id; the sizes fall along the chain, so the
    // smallest table is the last one. Each table has the columns "id", "link" and "v", so their names repeat.
    for (int t = 1; t <= 4; ++t) {
      std::vector<IntRow> rows;
      const int count = 40 / t;
      for (int i = 0; i < count; ++i) rows.push_back({i, (i * 7 + t) % (40 / (t + 1)), i * 10 + t});
      CreateTable(("t" + std::to_string(t)).c_str(), {"id", "link", "v"}, rows);
    }
    AddIndex("t2", "t2_id", "id");
  }

  // The statement's operator tree, built and not run: the table of each join's right side, from the
  // root down, and whether any join is a cross join.
  void ExpectJoins(const char* sql, const std::vector<std::string>& rightSides) {
    SCOPED_TRACE(sql);
    const BuiltTree built = OperatorTree(sql);
    ASSERT_NE(built.tree, nullptr);
    std::vector<std::string> seen;
    for (TSQLMemAO* op = built.tree.get(); op != nullptr && op->Right() != nullptr; op = op->Left()) {
      auto* join = dynamic_cast<TSQLMemAOJoin*>(op);
      ASSERT_NE(join, nullptr);
      EXPECT_EQ(join->JoinType(), TSQLMemAOJoin::kInner);
      auto* table = dynamic_cast<TSQLMemAOTable*>(op->Right());
      ASSERT_NE(table, nullptr);
      seen.push_back(table->SourceDataSet()->TableName());
    }
    EXPECT_EQ(seen, rightSides);
  }

  std::vector<std::string> FieldNames(const char* sql) {
    TSQLMemLocalSQLProcessor& processor = Processor(sql);
    processor.Prepare();
    std::vector<std::string> names;
    for (int i = 0; i < processor.ResultDataSet()->FieldCount(); ++i)
      names.push_back(processor.ResultDataSet()->Fields()[i]->FieldName());
    return names;
  }

  static constexpr const char* kChain = "t1.link = t2.id and t2.link = t3.id and t3.link = t4.id";
};

TEST_F(JoinOrderTest, TablesAreJoinedSmallestFirstAlongTheirEqualities) {
  const std::string where = std::string(" where ") + kChain;
  // t4 is the smallest; t3 is the only table it joins, then t2, then t1: the same for every FROM order.
  for (const char* from : {"t1, t2, t3, t4", "t1, t3, t2, t4", "t2, t4, t1, t3", "t4, t1, t3, t2"}) {
    ExpectJoins(("select t1.v, t4.v from " + std::string(from) + where).c_str(), {"t1", "t2", "t3"});
  }
  // Among the tables that join, one searched through a key of its own goes first: t2 (indexed on id)
  // is joined to t4 before t3, though t3 is smaller.
  ExpectJoins("select t4.v from t3, t2, t4 where t4.link = t2.id and t4.id = t3.id", {"t3", "t2"});
  // Two tables keep their order.
  ExpectJoins("select t1.v from t2, t1 where t1.link = t2.id", {"t1"});
}

TEST_F(JoinOrderTest, TheAnswerIsTheWrittenOrders) {
  // The rows: the same joins written with JOIN, which are built as written.
  const std::string where = std::string(" where ") + kChain;
  const SQLRows expected = Sorted(("select t1.v, t2.v, t3.v, t4.v from t1 join t2 on t1.link = t2.id join t3 on "
                                   "t2.link = t3.id join t4 on t3.link = t4.id"));
  ASSERT_FALSE(expected.empty());
  for (const char* from : {"t1, t2, t3, t4", "t2, t4, t1, t3", "t4, t3, t2, t1"}) {
    SCOPED_TRACE(from);
    EXPECT_EQ(Sorted(("select t1.v, t2.v, t3.v, t4.v from " + std::string(from) + where).c_str()), expected);
  }
  // "*" lists the tables' columns in FROM order, a repeated name numbered as the written order numbers
  // it (and shown plain where no other shown column has it); an alias qualifies its table.
  EXPECT_EQ(FieldNames(("select * from t2, t4, t1, t3" + where).c_str()),
            (std::vector<std::string>{"id", "link", "v", "id_1", "link_1", "v_1", "id_12", "link_12", "v_12",
                                      "id_123", "link_123", "v_123"}));
  EXPECT_EQ(FieldNames("select x.id, t3.*, t1.v as lead from t4 x, t3, t1, t2 where t1.link = t2.id and "
                       "t2.link = t3.id and t3.link = x.id"),
            (std::vector<std::string>{"id", "id_1", "link", "v_1", "lead"}));
  const SQLRows star = Sorted(("select * from t2, t4, t1, t3" + where).c_str());
  const SQLRows columns = Sorted(("select t2.*, t4.*, t1.*, t3.* from t1, t2, t3, t4" + where).c_str());
  EXPECT_EQ(star, columns);
}

// A join writes the fields its inputs store as they are by copying their stored bytes: every type
// (a text that fills its column, wide text, NULLs) reads back as the tables hold it, from the driving
// side, from a lookup side that is hashed (integer keys) or searched by filter (text keys), and as
// the NULLs of an outer join's missing side.
TEST_F(JoinTest, RowsCopiedAsStoredReadBackAsTheTablesHoldThem) {
  CreateTable("typed",
              {{"id", sftInteger}, {"s", sftVarchar, 5}, {"w", sftWideVarchar, 4}, {"d", sftDouble},
               {"c", sftCurrency}, {"yes", sftBoolean}, {"big", sftLargeInt}},
              {{"1", "abcde", "wxyz", "1.25", "3.5", "1", "9000000000"},
               {"2", "x", std::nullopt, "-0.5", std::nullopt, "0", "-1"},
               {"3", std::nullopt, "w", std::nullopt, "-12.75", std::nullopt, std::nullopt}});
  CreateTable("plain", {{"id", sftInteger}, {"s", sftVarchar, 5}, {"w", sftWideVarchar, 4}, {"d", sftDouble}},
              {{"1", "abcde", "wxyz", "1.25"}, {"2", "x", std::nullopt, "-0.5"}, {"3", std::nullopt, "w", std::nullopt}});
  const SQLRows typed = TableRows("typed");
  const SQLRows plain = TableRows("plain");
  ASSERT_EQ(typed.size(), 3u);
  SQLRows doubled, withPlain, unmatched, tripled;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    doubled.push_back(typed[i] + "|" + typed[i]);
    withPlain.push_back(typed[i] + "|" + plain[i]);
    unmatched.push_back(typed[i] + "|||||||");
    tripled.push_back(typed[i] + "|" + plain[i] + "|" + plain[i]);
  }
  EXPECT_EQ(Sorted("select * from typed t1 join typed t2 on t1.id = t2.id"), doubled);
  EXPECT_EQ(Sorted("select * from typed t1 join typed t2 on t1.s = t2.s"), doubled);
  EXPECT_EQ(Sorted("select * from typed join plain on typed.s = plain.s"), withPlain);
  EXPECT_EQ(Sorted("select * from typed t1 left join typed t2 on t1.id = t2.id + 10"), unmatched);
  // Through a join below another, whose result table is read as stored in turn.
  EXPECT_EQ(Sorted("select * from typed join plain p1 on typed.id = p1.id join plain p2 on p1.id = p2.id"), tripled);
}

// A hashed lookup keeps each lookup row's record: the join's result copies its fields from there, and
// every other reading of a lookup value (DISTINCT, an expression, a condition over both sides, an outer
// join's ON, a SELECT INTO table) reads them from that copy. Each statement answers as the same join
// over text keys, whose lookup side is searched row by row instead of hashed.
TEST_F(JoinTest, HashedLookupRowsReadAsTheSearchedOnes) {
  CreateTable("typed",
              {{"id", sftInteger}, {"tid", sftVarchar, 4}, {"s", sftVarchar, 5}, {"w", sftWideVarchar, 4},
               {"d", sftDouble}, {"c", sftCurrency}, {"yes", sftBoolean}, {"big", sftLargeInt}},
              {{"1", "1", "abcde", "wxyz", "1.25", "3.5", "1", "9000000000"},
               {"2", "2", "x", std::nullopt, "-0.5", std::nullopt, "0", "-1"},
               {"3", "3", std::nullopt, "w", std::nullopt, "-12.75", std::nullopt, std::nullopt},
               {"4", "4", "b", "v", "2", "1", "1", "4"}});
  const char* shapes[] = {
      "select * from typed t1 join typed t2 on t1.$k = t2.$k",
      "select distinct t2.s, t2.w, t2.d, t2.c, t2.yes, t2.big from typed t1 join typed t2 on t1.$k = t2.$k",
      "select t1.id, t2.s || '.', t2.w || '', t2.d * 2, t2.c + 1, t2.big - 1 from typed t1 join typed t2 "
      "on t1.$k = t2.$k",
      "select t1.id, t2.* from typed t1 join typed t2 on t1.$k = t2.$k where t2.s >= t1.w or t2.d < t1.c or "
      "t2.yes = t1.yes",
      "select t1.id, t2.* from typed t1 left join typed t2 on t1.$k = t2.$k and (t2.d > 0 or t2.w = 'w')",
      "select t2.* from typed t1 full join typed t2 on t1.$k = t2.$k and t2.c > 0",
  };
  const auto withKey = [](const std::string& shape, const char* key) {
    std::string text = shape;
    for (std::size_t at; (at = text.find("$k")) != std::string::npos;) text.replace(at, 2, key);
    return text;
  };
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    const SQLRows searched = Sorted(withKey(shape, "tid").c_str());
    ASSERT_FALSE(searched.empty());
    EXPECT_EQ(Sorted(withKey(shape, "id").c_str()), searched);
    // Into a table of the database: the rows are posted as values.
    for (const char* key : {"tid", "id"}) {
      std::string into = withKey(shape, key);
      into.insert(into.find(" from "), std::string(" into copied_") + key);
      Run(into.c_str());
    }
    EXPECT_EQ(Sorted(TableRows("copied_id")), Sorted(TableRows("copied_tid")));
    Run("drop table copied_id");
    Run("drop table copied_tid");
  }
}

// A few driving rows look their matches up through the lookup table's key, one seek per driving row,
// kept from run to run: every run answers as the same join over a copy of the table without indexes.
// The driving keys include NULL (matching the lookup's NULL), a value past the key's range, a text
// longer than the key column, a text of another case, floats (whole, fractions, past the range) and
// wide text against an 8-bit key; the lookup side also has a filter of its own.
TEST_F(JoinTest, ALookupSoughtByKeyAnswersAsOneOverATableWithoutIndexes) {
  const std::vector<TextRow> rows = {{"1", "ash", "10"},   {"3", "oak", "30"},   {"8", "fir", "80"},
                                     {"13", "yew", "130"}, {"-4", "elm", "-40"}, {"21", std::nullopt, "210"},
                                     {"2", "lime", "20"},  {"5", "pine", "50"},  {std::nullopt, "box", "0"},
                                     {"7", "bay", "70"},   {"9", "fig", "90"},   {"11", "teak", "110"}};
  const std::vector<Column> columns = {{"ID", sftInteger}, {"Code", sftVarchar, 4}, {"Amount", sftInteger}};
  CreateTable("keyed", columns, rows);
  CreateTable("plain", columns, rows);
  Run("create unique index keyed_id on keyed (ID)");
  Run("create unique index keyed_code on keyed (Code)");
  CreateTable("probe",
              {{"G", sftInteger}, {"K", sftLargeInt}, {"C", sftVarchar, 12}, {"F", sftDouble}, {"W", sftWideVarchar, 4}},
              {{"1", "3", "oak", "3", "oak"},
               {"1", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
               {"2", "5000000000", "OAK", "1.5", "OAK"},
               {"3", "-4", "elmwood", "-4", "elm"},
               {"4", "21", "fig", "1e15", "fig"},
               {"4", "13", "teak", "13", "teak"},
               {"5", "99", "none", "0.5", "none"}});
  const char* shapes[] = {
      "select p.K, t.ID, t.Amount from probe p join $t t on t.ID = p.K where p.G = :g",
      "select p.K, t.Code from probe p left join $t t on t.ID = p.K and t.Amount > :a where p.G = :g",
      "select p.C, t.ID from probe p join $t t on t.Code = p.C where p.G = :g",
      "select p.C, t.Amount from $t t right join probe p on p.C = t.Code where p.G = :g and p.K <> :a",
      // Driving keys of other types than the key: floats (whole, fractions, out of range), wide text.
      "select p.F, t.ID, t.Code from probe p join $t t on t.ID = p.F where p.G = :g",
      "select p.F, t.Code from probe p left join $t t on t.ID = p.F where p.G = :g",
      "select p.W, t.ID from probe p join $t t on t.Code = p.W where p.G = :g",
  };
  const auto withTable = [](const char* shape, const char* table) {
    std::string text = shape;
    text.replace(text.find("$t"), 2, table);
    return text;
  };
  // One run of processor for group g (and :a = 10 g).
  const auto answer = [](TSQLMemLocalSQLProcessor& processor, Integer g) {
    if (processor.Params.GetCount() == 0) {
      processor.Params.Add("g");
      processor.Params.Add("a");
    }
    processor.Params.FindParam("g")->Value.SetAsInteger(g);
    processor.Params.FindParam("a")->Value.SetAsInteger(g * 10);
    processor.Prepare();
    SQLRows rows = RowsOf(*processor.ResultDataSet());
    processor.ReleaseResult();
    return Sorted(rows);
  };
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    TSQLMemLocalSQLProcessor kept(Context());
    kept.SetSQLText(withTable(shape, "keyed").c_str());
    for (const Integer g : {1, 2, 3, 4, 5, 1, 4}) {
      SCOPED_TRACE(g);
      TSQLMemLocalSQLProcessor plain(Context());
      plain.SetSQLText(withTable(shape, "plain").c_str());
      EXPECT_EQ(answer(kept, g), answer(plain, g));
    }
  }
}

// A join that notes, on every row it tests, where its inputs' rows are this run.
class ProbedJoin : public TSQLMemAOJoin {
 public:
  using TSQLMemAOJoin::TSQLMemAOJoin;
  std::vector<std::pair<TSQLMemAORows, TSQLMemAORows>> inputRows;

 protected:
  bool RecordMatches() override {
    inputRows.emplace_back(Left()->Rows(), Right()->Rows());
    return TSQLMemAOJoin::RecordMatches();
  }
};

// A run says where its rows are, one place per operator: a join below a join hands its rows up
// streamed (it writes none), a table under a join is read where it lies, and the top join writes its
// result. Where a streamed input must be searched by key or filter it writes its result first (the
// written place then). Every run's place and result go when the run ends, also a streamed input's,
// and the rows are the same whichever place they came from.
TEST_F(JoinTest, EachRunSaysWhereItsRowsAreAndTheRunsEndTakesThemAway) {
  const struct {
    Byte innerType;
    bool innerOnLeft;  // the inner join is the outer join's left input (else its right)
    TSQLMemAORows innerRows;
  } cases[] = {
      // Driven by, or read once into the outer join's hash: streamed.
      {TSQLMemAOJoin::kInner, true, TSQLMemAORows::kStreamed},
      {TSQLMemAOJoin::kLeft, true, TSQLMemAORows::kStreamed},
      // The right side of a cross join is walked again for every left row: written first.
      {TSQLMemAOJoin::kInner, false, TSQLMemAORows::kWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.innerType) + (c.innerOnLeft ? " on the left" : " on the right"));
    const auto [innerFirst, innerSecond] = IdPair("a", "b");
    auto inner = std::make_unique<TSQLMemAOJoin>(TableOperator("a"), TableOperator("b"), c.innerType, false,
                                                 innerFirst, innerSecond);
    const TSQLMemFields none;
    std::unique_ptr<ProbedJoin> outer =
        c.innerOnLeft
            ? std::make_unique<ProbedJoin>(std::move(inner), TableOperator("e"), TSQLMemAOJoin::kLeft, false, none, none)
            : std::make_unique<ProbedJoin>(TableOperator("a"), std::move(inner), TSQLMemAOJoin::kCross, false, none,
                                           none);
    EXPECT_EQ(outer->Rows(), TSQLMemAORows::kNone) << "not run yet";
    RunAllColumns(*outer);
    ASSERT_FALSE(outer->inputRows.empty());
    const TSQLMemAORows innerRows = c.innerOnLeft ? outer->inputRows.front().first : outer->inputRows.front().second;
    const TSQLMemAORows tableRows = c.innerOnLeft ? outer->inputRows.front().second : outer->inputRows.front().first;
    EXPECT_EQ(innerRows, c.innerRows);
    EXPECT_EQ(tableRows, TSQLMemAORows::kSource) << "a table under a join is read where it lies";
    EXPECT_EQ(outer->Rows(), TSQLMemAORows::kWritten);
    ASSERT_NE(outer->ResultDataSet(), nullptr);
    const Integer count = outer->RecordCount();
    // a join b on id: ids 1 (twice) and 3; beside e (no rows, left join): 3 rows; crossed with a's 4: 12.
    EXPECT_EQ(count, c.innerOnLeft ? (c.innerType == TSQLMemAOJoin::kInner ? 3 : 5) : 12);
    outer->EndRun();
    EXPECT_EQ(outer->Rows(), TSQLMemAORows::kNone);
    EXPECT_EQ(outer->ResultDataSet(), nullptr) << "the run's result went with the run";
    EXPECT_EQ(outer->Condition(), nullptr);
  }
}

}  // namespace
