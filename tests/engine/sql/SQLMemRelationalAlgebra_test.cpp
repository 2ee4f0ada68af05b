// The query operators over the diary's own table: where the WHERE goes, when rows are copied and in
// which order, TOP, DISTINCT, ORDER BY, the live result, the errors, and the table's use count.
#include "engine/sql/SQLMemRelationalAlgebra.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/sql/SQLMemExprNodeArithmetic.h"
#include "engine/sql/SQLMemExprNodeBoolean.h"
#include "engine/sql/SQLMemExprNodeComparison.h"
#include "engine/sql/SQLMemExprNodeConst.h"
#include "engine/sql/SQLMemExprNodeField.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemLexer.h"
#include "engine/sql/SQLMemRecordComparison.h"
#include "engine/sql/SQLMemRelationalAlgebraPlanning.h"
#include "engine/sql/SQLMemRelationalAlgebraTable.h"
#include "tests/engine/dataset/DataSetTestSupport.h"
#include "vcl/db/IndexDefs.h"

namespace {

using Rows = std::vector<std::string>;

// The node is created with no operator (nullptr), so it stays unbound until BindToOperator or
// push-down places it. An empty table name leaves the column unqualified, so any input with a
// column of that name can claim it, while a name such as "fans" restricts it to that table.
std::unique_ptr<TSQLMemExprNode> Field(const char* name, const char* table = "") {
  return std::make_unique<TSQLMemExprNodeField>(nullptr, table, name);
}

// A string constant node. Comparisons against it, such as ShortDateDay > '2024.02', compare as
// text, which the date-like titles and days in these tests rely on.
std::unique_ptr<TSQLMemExprNode> Text(const char* text) {
  TSQLMemVariant value;
  value.SetAsString(text);
  return std::make_unique<TSQLMemExprNodeConst>(value);
}

std::unique_ptr<TSQLMemExprNode> Int(Integer v) {
  TSQLMemVariant value;
  value.SetAsInteger(v);
  return std::make_unique<TSQLMemExprNodeConst>(value);
}

// Each comparison these tests build passes the same three trailing flags, so only the operator and
// the two operands vary between cases.
std::unique_ptr<TSQLMemExprNode> Compare(Byte op, std::unique_ptr<TSQLMemExprNode> left,
                                         std::unique_ptr<TSQLMemExprNode> right) {
  return std::make_unique<TSQLMemExprNodeComparison>(op, std::move(left), std::move(right), true, false, false);
}

// Children are added in the vector's order, and the tests rely on that order: they bind Child(0)
// and Child(1) by position and count the children left behind after terms move.
std::unique_ptr<TSQLMemExprNode> And(std::vector<std::unique_ptr<TSQLMemExprNode>> operands) {
  auto node = std::make_unique<TSQLMemExprNodeBoolean>(opAnd, true, false);
  for (auto& operand : operands) node->AddChild(std::move(operand));
  return node;
}

std::unique_ptr<TSQLMemExpression> Condition(std::unique_ptr<TSQLMemExprNode> root) {
  auto expression = std::make_unique<TSQLMemExpression>();
  expression->SetRoot(std::move(root));
  return expression;
}

// An empty alias leaves the result column under its own field name. The ordering test checks that
// an aliased Title comes out as "Heading" and an unaliased one as "Title".
TSQLMemSelectListItem Column(const char* name, const char* alias = "") {
  TSQLMemSelectListItem item;
  item.FieldName = name;
  item.Alias = alias;
  return item;
}

// A star item expands to every column of the source. For fans that is RecID, ShortDateDay, Title
// and Text, in that order, as the expression test shows.
TSQLMemSelectListItem Star() {
  TSQLMemSelectListItem item;
  item.AllColumns = true;
  return item;
}

// An expression item; the operator takes the expression over.
TSQLMemSelectListItem Expression(std::unique_ptr<TSQLMemExprNode> root, const char* alias) {
  // The item owns its expression through a unique_ptr, so the returned item can only be moved,
  // never copied, into a select list.
  TSQLMemSelectListItem item;
  item.IsExpression = true;
  item.Expression = Condition(std::move(root));
  item.Alias = alias;
  return item;
}

// A select list of the given items; an item's expression moves in with it.
template <class... T>
std::vector<TSQLMemSelectListItem> Items(T... items) {
  // The fold pushes the items in argument order, so the select list's column order is the order of
  // the arguments. Each item is taken by value and moved on, which is what lets move-only
  // expression items pass through.
  std::vector<TSQLMemSelectListItem> list;
  (list.push_back(std::move(items)), ...);
  return list;
}

// Ascending unless told otherwise. The field is named here, not numbered; ByPosition is the way to
// sort by position.
TSQLMemSortSpecification By(const char* name, bool descending = false) {
  TSQLMemSortSpecification spec;
  spec.FieldName = name;
  spec.Descending = descending;
  return spec;
}

// The position counts from 1. In the error test, position 3 over a two-column select list is
// reported as "FieldNo = 2, number of fields = 2", so the operator turns it into a zero-based
// index before checking the range.
TSQLMemSortSpecification ByPosition(Integer fieldNo) {
  TSQLMemSortSpecification spec;
  spec.FieldNo = fieldNo;
  return spec;
}

// A table operator that looks at its source while it scans: whether the table's cursor holds a filter,
// whether a condition is left to test per row, and the table's use count.
class ProbedTableOperator : public TSQLMemAOTable {
 public:
  // Always the fans table of the test database with no alias. The error test shows what the third
  // flag changes: false gives AOTableOpenSourceCannotOpenTableOrSubQuery for a missing table, and
  // true gives SQLCommandTableDoesNotExist. useCount_ is read on each tested row.
  ProbedTableOperator(bool live, std::function<Integer()> useCount)
      : TSQLMemAOTable(kDataSetTestDatabase, live, false, "", "fans"), useCount_(std::move(useCount)) {}

  // The probe fields are public so a test can read them after Run. They hold the state seen on the
  // last row tested; a useCountWhileScanning of -1 means RecordMatches was never called.
  bool cursorFiltered = false;
  bool conditionLeft = false;
  Integer useCountWhileScanning = -1;

 protected:
  // The probe overwrites its fields on every tested row and then defers to the base class, so the
  // rows chosen are exactly those of a plain table operator. On an empty scan the fields keep
  // their defaults.
  bool RecordMatches() override {
    cursorFiltered = SourceDataSet()->Cursor()->FilterExpression != nullptr;
    conditionLeft = Condition() != nullptr;
    useCountWhileScanning = useCount_();
    return TSQLMemAOTable::RecordMatches();
  }

 private:
  std::function<Integer()> useCount_;
};

// Four days added out of date order, with two Banana titles. RecID follows insertion order, so
// RecID 1 is 2024.01.03 Cherry; the expression test's first row and the TOP cases' "table order"
// depend on this.
class RelationalAlgebraTest : public DiaryDataSetTest {
 protected:
  void SetUp() override {
    DiaryDataSetTest::SetUp();
    AddDays({{"2024.01.03", "Cherry", ""},
             {"2024.01.01", "Banana", ""},
             {"2024.01.02", "Apple", ""},
             {"2024.01.04", "Banana", ""}});
  }

  // The lambda captures this, so every call reads the count afresh through UseCount's own cursor,
  // and the value seen during a scan reflects LockTables.
  std::unique_ptr<ProbedTableOperator> Fans(bool live = false) {
    return std::make_unique<ProbedTableOperator>(live, [this] { return UseCount(); });
  }

  // The use count of the table's data, read through a cursor of its own.
  Integer UseCount() {
    // The count read is the table data's own. LockTables raises it, so a plain LockTables shows 1
    // here, while this cursor's open and close leave it where it was, since tests see 0 once every
    // operator has unlocked.
    TSQLMemLocalCursor cursor;
    OpenEngineTable(cursor, "fans");
    const Integer count = cursor.TableData()->UseCount();
    cursor.CloseTable();
    return count;
  }

  // What a statement does per run: lock, execute, unlock (also after a failure).
  static void Run(TSQLMemAO& op) {
    op.LockTables();
    try {
      op.Execute(true);
    } catch (...) {
      op.UnlockTables();
      throw;
    }
    op.UnlockTables();
  }

  // unique_ptr elements keep each lexer at a fixed address when the vector grows, so expressions
  // parsed earlier are not left pointing at a moved lexer.
  std::vector<std::unique_ptr<TSQLMemLexer>> lexers_;

  // Names are listed in the result's field order, so a comparison also checks column order, for
  // example Heading before ShortDateDay.
  static std::vector<std::string> FieldNames(TSQLMemDataSet& result) {
    std::vector<std::string> names;
    for (int i = 0; i < result.FieldCount(); ++i) names.push_back(result.Fields()[i]->FieldName());
    return names;
  }

  // A condition parsed from SQL text (the lexer lives as long as the test).
  std::unique_ptr<TSQLMemExpression> Where(const char* text) {
    // NextStatement must succeed before ParseCondition can read the tokens. The EXPECT records a
    // failure but does not stop the parse.
    lexers_.push_back(std::make_unique<TSQLMemLexer>(text, nullptr));
    EXPECT_TRUE(lexers_.back()->NextStatement());
    auto expression = std::make_unique<TSQLMemExpression>();
    expression->ParseCondition(*lexers_.back());
    return expression;
  }

  // Most row expectations are "day|title" pairs, because of this two-column list. All four pairs
  // of the fixture differ, so DISTINCT over this list keeps every row.
  static std::vector<TSQLMemSelectListItem> DayAndTitle() { return Items(Column("ShortDateDay"), Column("Title")); }
};


// WHERE Title <> 'Apple' keeps three of the four days. The ByShortDate index of the source (see
// the live test) gives the day order, so the non-live copy needs no index of its own.
TEST_F(RelationalAlgebraTest, ACopySortedOnAnIndexedColumnFollowsTheIndexAndTheWhereFiltersTheCursor) {
  auto op = Fans();
  op->SetCondition(Condition(Compare(opNotEqual, Field("Title"), Text("Apple"))));
  op->SetSelectList(DayAndTitle(), false);
  const TSQLMemSortSpecification day[] = {By("ShortDateDay")};
  op->SetOrderBy(day, "");
  Run(*op);

  EXPECT_TRUE(op->cursorFiltered) << "the WHERE runs inside the table's cursor";
  EXPECT_FALSE(op->conditionLeft) << "nothing is left to test per row";
  auto* result = dynamic_cast<TSQLMemTable*>(op->ResultDataSet());
  ASSERT_NE(result, nullptr);
  EXPECT_NE(op->ResultDataSet(), op->SourceDataSet());
  EXPECT_TRUE(result->Temporary()) << "a copy lives in TEMP";
  EXPECT_EQ(result->IndexDefs().Count(), 0) << "the source's index gave the order: no temporary index";
  EXPECT_EQ(RowsOf(*result), (Rows{"2024.01.01|Banana", "2024.01.03|Cherry", "2024.01.04|Banana"}));
  EXPECT_EQ(UseCount(), 0);
}

// Title has no index, so each case sorts through a temporary index built on the copy, and the
// alias case shows the index follows the result's own column name, not the source's.
TEST_F(RelationalAlgebraTest, AnOrderNoIndexServesGetsATemporaryIndexOnTheResultsOwnField) {
  const struct {
    const char* name;
    const char* alias;
    bool descending;
    Rows rows;
  } cases[] = {
      {"by Title", "", false, {"2024.01.02|Apple", "2024.01.01|Banana", "2024.01.04|Banana", "2024.01.03|Cherry"}},
      {"by an aliased Title", "Heading", false,
       {"2024.01.02|Apple", "2024.01.01|Banana", "2024.01.04|Banana", "2024.01.03|Cherry"}},
      {"by Title descending", "", true, {"2024.01.03|Cherry", "2024.01.01|Banana", "2024.01.04|Banana", "2024.01.02|Apple"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto op = Fans();
    op->SetSelectList(Items(Column("ShortDateDay"), Column("Title", c.alias)), false);
    const TSQLMemSortSpecification title[] = {By("Title", c.descending)};
    op->SetOrderBy(title, "");
    Run(*op);
    auto* result = dynamic_cast<TSQLMemTable*>(op->ResultDataSet());
    ASSERT_NE(result, nullptr);
    // 22 is the length of the "TEMPORARY_TABLE_INDEX_" prefix; the rest of the name is not
    // checked.
    EXPECT_EQ(result->IndexName().substr(0, 22), "TEMPORARY_TABLE_INDEX_");
    // Equal titles keep no particular order: compare the titles only, and the set of days.
    Rows titles;
    // substr(11) drops the ten-character day plus its bar, so "2024.01.02|Apple" becomes "Apple".
    for (const std::string& row : RowsOf(*result)) titles.push_back(row.substr(11));
    Rows expected;
    for (const std::string& row : c.rows) expected.push_back(row.substr(11));
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(FieldNames(*result)[1], *c.alias != 0 ? c.alias : "Title");
  }
  EXPECT_EQ(UseCount(), 0);
}

// Descending day order gives 01.04 Banana, 01.03 Cherry, 01.02 Apple, 01.01 Banana; ascending
// gives Banana, Apple, Cherry, Banana. In both cases only Title is shown, though ShortDateDay
// decides the order.
TEST_F(RelationalAlgebraTest, AnUnselectedSortColumnOrdersTheRowsWithoutBeingShown) {
  // Descending: no index serves it, the copy sorts. Ascending and live: the table's index does.
  const struct {
    bool descending, live;
    Rows rows;
  } cases[] = {
      {true, false, {"Banana", "Cherry", "Apple", "Banana"}},
      {false, true, {"Banana", "Apple", "Cherry", "Banana"}},
  };
  for (const auto& c : cases) {
    auto op = Fans(c.live);
    op->SetSelectList(Items(Column("Title")), false);
    const TSQLMemSortSpecification day[] = {By("ShortDateDay", c.descending)};
    op->SetOrderBy(day, "");
    Run(*op);
    EXPECT_EQ(op->ResultIsSource(), c.live);
    EXPECT_EQ(FieldNames(*op->ResultDataSet()), std::vector<std::string>{"Title"});
    EXPECT_EQ(RowsOf(*op->ResultDataSet()), c.rows);
  }
}

// Even with the result being the table's own dataset, the alias Heading renames the column and the
// column order follows the select list. Only 01.01 and 01.04 pass the filter.
TEST_F(RelationalAlgebraTest, ALiveQueryReturnsTheTableItselfFilteredAndProjected) {
  auto op = Fans(true);
  op->SetCondition(Condition(Compare(opEqual, Field("Title"), Text("Banana"))));
  op->SetSelectList(Items(Column("Title", "Heading"), Column("ShortDateDay")), false);
  const TSQLMemSortSpecification day[] = {By("ShortDateDay")};
  op->SetOrderBy(day, "");
  Run(*op);

  EXPECT_TRUE(op->ResultIsSource());
  ASSERT_EQ(op->ResultDataSet(), op->SourceDataSet()) << "the result is the table's own dataset and cursor";
  EXPECT_NE(op->SourceDataSet()->Cursor()->FilterExpression, nullptr) << "the WHERE is the cursor's filter";
  EXPECT_EQ(op->SourceDataSet()->IndexName(), "ByShortDate");
  EXPECT_EQ(FieldNames(*op->ResultDataSet()), (std::vector<std::string>{"Heading", "ShortDateDay"}));
  EXPECT_EQ(RowsOf(*op->ResultDataSet()), (Rows{"Banana|2024.01.01", "Banana|2024.01.04"}));
  EXPECT_EQ(UseCount(), 0);
}

// first counts from 1, and -1 starts at the first row. Over Cherry, Banana, Apple, Banana, "from
// row 2" takes Banana and Apple. First 3 with count 5 yields only rows 3 and 4. With DISTINCT, the
// repeated Banana is dropped before counting, so three rows are Cherry, Banana, Apple.
TEST_F(RelationalAlgebraTest, TopCountsAppendedRowsFromItsFirstRow) {
  const struct {
    const char* name;
    Integer first, count;
    bool sorted, distinct;
    Rows rows;
  } cases[] = {
      {"TOP 2 in the table's order", -1, 2, false, false, {"Cherry", "Banana"}},
      {"TOP 2 from row 2", 2, 2, false, false, {"Banana", "Apple"}},
      {"TOP 0", -1, 0, false, false, {}},
      {"TOP past the end", 3, 5, false, false, {"Apple", "Banana"}},
      {"TOP 2 from row 2 after sorting", 2, 2, true, false, {"Banana", "Banana"}},
      {"TOP 3 DISTINCT: duplicates do not count", -1, 3, false, true, {"Cherry", "Banana", "Apple"}},
      {"TOP 2 from row 2 DISTINCT", 2, 2, false, true, {"Banana", "Apple"}},
      {"TOP 2 DISTINCT after sorting", -1, 2, true, true, {"Apple", "Banana"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto op = Fans();
    op->SetSelectList(Items(Column("Title")), c.distinct);
    // SetTop takes the starting row and then the row count, in that order.
    op->SetTop(c.first, c.count);
    if (c.sorted) {
      const TSQLMemSortSpecification title[] = {By("Title")};
      op->SetOrderBy(title, "");
    }
    Run(*op);
    EXPECT_EQ(RowsOf(*op->ResultDataSet()), c.rows);
  }
  EXPECT_EQ(UseCount(), 0);
}

// The two strings are used as given; the block below proves the hash collision itself, so the test
// does not depend on how they were found.
TEST_F(RelationalAlgebraTest, DistinctKeepsTwoRowsWhoseHashesCollide) {
  // Two titles whose value hashes are equal (found by a search over "t<number>"; checked below).
  const std::string first = "t82177";
  const std::string second = "t760819";
  AddDays({{"2024.02.01", first, ""}, {"2024.02.02", second, ""}, {"2024.02.03", first, ""}});
  {
    TSQLMemVariant a, b;
    a.SetAsString(first);
    b.SetAsString(second);
    // With a single item, the combined hash is that item's hash. The ASSERT stops the test if the
    // hashes ever differ, since the DISTINCT check would then prove nothing about collisions.
    TSQLMemRecordComparison comparison(1, 0);
    comparison.SetItem(a, 0);
    comparison.CombineHashes();
    const Cardinal hashOfFirst = comparison.CombinedHash();
    comparison.SetItem(b, 0);
    comparison.CombineHashes();
    ASSERT_EQ(comparison.CombinedHash(), hashOfFirst) << "the rows' combined hashes collide";
  }

  auto op = Fans();
  // Text comparison: "2024.02.01" is greater than "2024.02" because it extends the same prefix, so
  // exactly the three added rows pass and the January rows do not.
  op->SetCondition(Condition(Compare(opGreater, Field("ShortDateDay"), Text("2024.02"))));
  op->SetSelectList(Items(Column("Title")), true);
  Run(*op);
  // The rows come out in order of first appearance: the third added row repeats the first title
  // and is dropped, while the colliding second title is kept.
  EXPECT_EQ(RowsOf(*op->ResultDataSet()), (Rows{first, second})) << "the collision keeps both, the repeat goes";
}

TEST_F(RelationalAlgebraTest, RecordComparisonTellsTypesApartAndChecksItsItemNumber) {
  // Each call to row fills both items, combines the hashes, and asks whether that pair has been
  // seen before by this comparison.
  TSQLMemRecordComparison comparison(2, 1000);
  const auto row = [&](const TSQLMemVariant& a, const TSQLMemVariant& b) {
    comparison.SetItem(a, 0);
    comparison.SetItem(b, 1);
    comparison.CombineHashes();
    return comparison.IsNew();
  };
  TSQLMemVariant one, oneDouble, text, null(edtInteger);
  one.SetAsInteger(1);
  oneDouble.SetAsDouble(1.0);
  text.SetAsString("a");
  // The first (1, "a") is new and the repeat is not. An integer 1 and a double 1.0 count as
  // different rows, and a typed NULL in the second item forms a row of its own that also repeats.
  EXPECT_TRUE(row(one, text));
  EXPECT_FALSE(row(one, text));
  EXPECT_TRUE(row(oneDouble, text)) << "1 and 1.0 stay two rows";
  EXPECT_TRUE(row(one, null));
  EXPECT_FALSE(row(one, null));
  // Valid item numbers run from 0 to ItemCount - 1, so item 2 of two items fails.
  ExpectEngineError([&] { comparison.SetItem(one, 2); }, SQLMemCode::RecordComparisonSetItem,
                    "Invalid item number - ItemNo = 2, ItemCount = 2 - Native error: 11661");
}

// Star expands to the four source columns and the expression adds a fifth named Plus. RecID 1
// gives 1 + 100 = 101 on Cherry's row, and its empty Text shows as nothing between the bars.
TEST_F(RelationalAlgebraTest, ExpressionColumnsAndStarNeedACopy) {
  auto op = Fans(true);
  std::vector<TSQLMemSelectListItem> items = Items(Star());
  auto sum = std::make_unique<TSQLMemExprNodeArithmetic>(opPlus, Field("RecID"));
  sum->AddChild(Int(100));
  items.push_back(Expression(std::move(sum), "Plus"));
  op->SetSelectList(std::move(items), false);
  const TSQLMemSortSpecification recId[] = {By("RecID")};
  op->SetOrderBy(recId, "");
  Run(*op);
  // The operator is live and its sort on RecID does not force a copy in itself, so the computed
  // column is what forces the copy here.
  EXPECT_FALSE(op->ResultIsSource()) << "an expression column is copied even for a live query";
  EXPECT_EQ(FieldNames(*op->ResultDataSet()),
            (std::vector<std::string>{"RecID", "ShortDateDay", "Title", "Text", "Plus"}));
  EXPECT_EQ(RowsOf(*op->ResultDataSet()).front(), "1|2024.01.03|Cherry||101");
}

TEST_F(RelationalAlgebraTest, ErrorsOfOrderByAndOfTheSource) {
  {
    auto op = Fans();
    op->SetSelectList(DayAndTitle(), false);
    const TSQLMemSortSpecification third[] = {ByPosition(3)};
    ExpectEngineError(
        [&] { op->SetOrderBy(third, ""); }, SQLMemCode::AOSetOrderByInvalidFieldNumber,
        "Invalid field number in ORDER BY clause. FieldNo = 2, number of fields = 2 - Native error: 11666");
    const TSQLMemSortSpecification missing[] = {By("Nope")};
    ExpectEngineError([&] { op->SetOrderBy(missing, ""); }, SQLMemCode::AOSetOrderByColumnNotFound,
                      "Column 'Nope' from ORDER BY clause not found - Native error: 30195");
    // An unknown index name is accepted by SetOrderBy and fails only when the run materializes the
    // result. Run's unlock-on-throw keeps the use count at 0 afterwards.
    op->SetOrderBy({}, "NoSuchIndex");
    ExpectEngineError([&] { Run(*op); }, SQLMemCode::AOTableMaterialize,
                      "Error - index 'NoSuchIndex' does not exist in table 'fans' - Native error: 11667");
  }
  EXPECT_EQ(UseCount(), 0);
  {
    auto op = Fans();
    // An unknown select-list column fails at once in SetSelectList, before any lock or run.
    ExpectEngineError([&] { op->SetSelectList(Items(Column("Nope")), false); }, SQLMemCode::AOSetSelectList,
                      "Cannot find field Nope - Native error: 10305");
  }
  // The third constructor flag decides which error a missing table gives: true reports that the
  // table does not exist, while false (below) reports that it cannot open a table or sub-query.
  ExpectEngineError([] { TSQLMemAOTable(kDataSetTestDatabase, false, true, "", "missing"); },
                    SQLMemCode::SQLCommandTableDoesNotExist, "Table 'missing' does not exist - Native error: 11505");
  try {
    TSQLMemAOTable(kDataSetTestDatabase, false, false, "", "missing");
    ADD_FAILURE() << "a missing table opened";
  } catch (const ESQLMemException& e) {
    EXPECT_EQ(e.NativeError(), SQLMemCode::AOTableOpenSourceCannotOpenTableOrSubQuery);
    const std::string message = e.Message();
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the table and database lines.
    EXPECT_EQ(message.rfind("Cannot open table or sub-query. \r\nTableName = missing\r\nDatabaseName = DATASETTEST", 0), 0u)
        << message;
    EXPECT_NE(message.find("Error: \r\n"), std::string::npos);
    // 9 is the length of "Error: \r\n", so the message must carry some text after that marker.
    EXPECT_GT(message.size(), message.find("Error: \r\n") + 9) << "the underlying message follows";
  }
}

// A plain run holds the use count at 1 while rows are scanned, and it returns to 0 once the
// operator is gone.
TEST_F(RelationalAlgebraTest, TheUseCountIsHeldForTheRunAndGivenBackAfterAFailure) {
  {
    auto op = Fans();
    op->SetSelectList(DayAndTitle(), false);
    Run(*op);
    EXPECT_EQ(op->useCountWhileScanning, 1);
  }
  EXPECT_EQ(UseCount(), 0);
  {
    // RecID / 0 fails on the first row.
    auto op = Fans();
    // The single computed column divides RecID by the constant 0, so evaluating it fails on the
    // very first row the scan reaches.
    auto quotient = std::make_unique<TSQLMemExprNodeArithmetic>(opDivide, Field("RecID"));
    quotient->AddChild(Int(0));
    std::vector<TSQLMemSelectListItem> items;
    items.push_back(Expression(std::move(quotient), "Q"));
    op->SetSelectList(std::move(items), false);
    try {
      Run(*op);
      ADD_FAILURE() << "no division error";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), SQLMemCode::VariantDivideDivisionError);
    }
    // The probe still saw a count of 1, so the failure came after locking, and the unlock in Run
    // returned the count to 0.
    EXPECT_EQ(op->useCountWhileScanning, 1);
    EXPECT_EQ(UseCount(), 0) << "given back on the failing road";
    EXPECT_FALSE(op->TableUseCounted());
  }
  {
    // A failure after locking and before any run: the destructor gives the count back.
    auto op = Fans();
    // No Run here, and so no UnlockTables. Leaving the block destroys the operator, and that alone
    // has to bring the count back to 0.
    op->LockTables();
    EXPECT_EQ(UseCount(), 1);
  }
  EXPECT_EQ(UseCount(), 0);
}

// The first block creates "copied" with four rows, and the second writes it again sorted by Title
// descending, so its first row becomes Cherry.
TEST_F(RelationalAlgebraTest, SelectIntoReplacesAClosedTableAndRefusesOneInUse) {
  {
    auto op = Fans();
    op->SetSelectList(DayAndTitle(), false);
    op->SetResultTable(false, "copied", kDataSetTestDatabase);
    Run(*op);
    EXPECT_EQ(RowsOf(*op->ResultDataSet()).size(), 4u);
  }
  {
    // Again, sorted: the sorted copy replaces the earlier table.
    auto op = Fans();
    op->SetSelectList(DayAndTitle(), false);
    op->SetResultTable(false, "copied", kDataSetTestDatabase);
    const TSQLMemSortSpecification title[] = {By("Title", true)};
    op->SetOrderBy(title, "");
    Run(*op);
    EXPECT_EQ(RowsOf(*op->ResultDataSet()).front(), "2024.01.03|Cherry");
  }
  {
    // INTO the statement's own source, which the operator has open: refused, the table stays whole.
    auto op = Fans();
    op->SetSelectList(DayAndTitle(), false);
    // The target is the operator's own open source, so the run throws. Afterwards the source still
    // has its four rows and the use count is back to 0.
    op->SetResultTable(false, "fans", kDataSetTestDatabase);
    EXPECT_THROW(Run(*op), ESQLMemException);
  }
  EXPECT_EQ(UseCount(), 0);
  dataSet->Open();
  EXPECT_EQ(dataSet->RecordCount(), 4) << "the source keeps its rows";
  dataSet->Close();
  auto* copied = New<TSQLMemTable>(nullptr);
  copied->SetDatabaseName(kDataSetTestDatabase);
  copied->SetTableName("copied");
  copied->Open();
  EXPECT_EQ(copied->RecordCount(), 4);
  copied->Close();
  // The test removes the table it created, so later tests that create "copied" start without it.
  copied->DeleteTable(true);
  delete copied;
}

// ---- placing conditions ----

class ConditionPlacementTest : public RelationalAlgebraTest {};

// Only Child(0) and Child(1) are bound to op; the third term's field is bound to a second
// operator, which makes it a term of another source.
TEST_F(ConditionPlacementTest, ExtractTableConditionTakesTheTermsOfItsTableAlone) {
  auto op = Fans();
  // A column of another source: the third term reads it, so it stays with the operator.
  auto otherField = Field("Title");
  auto other = Fans();
  otherField->BindToOperator(other.get());
  std::vector<std::unique_ptr<TSQLMemExprNode>> terms;
  terms.push_back(Compare(opEqual, Field("Title"), Text("Banana")));
  terms.push_back(Compare(opGreater, Field("ShortDateDay"), Text("2024.01.01")));
  terms.push_back(Compare(opEqual, std::move(otherField), Text("x")));
  TSQLMemExpression condition;
  condition.SetRoot(And(std::move(terms)));
  condition.Root()->Child(0).BindToOperator(op.get());
  condition.Root()->Child(1).BindToOperator(op.get());

  // Terms of op's own table move into the returned filter, joined by AND, and the terms that
  // remain stay in condition.
  std::unique_ptr<TSQLMemExpression> filter = ExtractTableCondition(condition, *op);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->Root()->Operator(), opAnd);
  EXPECT_EQ(filter->Root()->ChildCount(), 2);
  ASSERT_FALSE(condition.IsEmpty());
  EXPECT_EQ(condition.Root()->ChildCount(), 1) << "the other source's term stays";
  // The filter reads the table's records: bound to its cursor.
  auto& field = dynamic_cast<TSQLMemExprNodeField&>(filter->Root()->Child(0).Child(0));
  EXPECT_EQ(field.Cursor(), op->SourceDataSet()->Cursor());

  // Nothing of the table's left: nothing is returned and the condition stays as it is.
  EXPECT_EQ(ExtractTableCondition(condition, *op), nullptr);
  EXPECT_EQ(condition.Root()->ChildCount(), 1);

  // A single term that is the table's: the whole root moves.
  TSQLMemExpression single;
  single.SetRoot(Compare(opEqual, Field("Title"), Text("Apple")));
  single.BindToOperator(op.get());
  // The whole root is the table's, so the root itself moves and the expression is left empty.
  filter = ExtractTableCondition(single, *op);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->Root()->Operator(), opEqual);
  EXPECT_TRUE(single.IsEmpty());
}

TEST_F(ConditionPlacementTest, PushDownSendsEachTermToTheDeepestOperatorThatHasItsColumns) {
  // A pass-through operator over the table: it has no columns of its own, so table terms go below it.
  auto table = Fans();
  ProbedTableOperator* leaf = table.get();
  // A parent operator with the table as its left input and no right input. It has no columns of
  // its own, so any term it is offered has to go further down to be placed.
  TSQLMemAO parent(std::move(table), nullptr, "", "");
  std::vector<std::unique_ptr<TSQLMemExprNode>> terms;
  terms.push_back(Compare(opEqual, Field("Title"), Text("Banana")));
  terms.push_back(Compare(opEqual, Field("Nope"), Int(1)));
  terms.push_back(Compare(opGreater, Field("ShortDateDay", "fans"), Text("2024.01.01")));
  TSQLMemExpression where;
  where.SetRoot(And(std::move(terms)));

  // With stop set to true, only the parent is offered the terms and it can read none of them, so
  // all three stay in where and the leaf gets nothing.
  PushDownConditions(where, parent, true);
  EXPECT_EQ(where.Root()->ChildCount(), 3) << "with stop, only the operator itself is offered the terms";
  EXPECT_EQ(leaf->Condition(), nullptr);

  // Without stop, the Title term and the fans.ShortDateDay term reach the leaf as an AND of two.
  // The Nope term matches no column anywhere, so it stays in where.
  PushDownConditions(where, parent, false);
  ASSERT_NE(leaf->Condition(), nullptr);
  EXPECT_EQ(leaf->Condition()->Root()->Operator(), opAnd);
  EXPECT_EQ(leaf->Condition()->Root()->ChildCount(), 2);
  EXPECT_EQ(parent.Condition(), nullptr);
  ASSERT_FALSE(where.IsEmpty());
  EXPECT_EQ(where.Root()->ChildCount(), 1) << "a term no operator can read stays";

  // A later single term joins the operator's AND; a root that moves whole empties the expression.
  TSQLMemExpression more;
  more.SetRoot(Compare(opLess, Field("Title"), Text("Z")));
  // The leaf already has an AND of two terms, so this single term is added as a third child rather
  // than replacing the leaf's condition.
  PushDownConditions(more, parent, false);
  EXPECT_TRUE(more.IsEmpty());
  EXPECT_EQ(leaf->Condition()->Root()->ChildCount(), 3);

  // The pushed condition runs in the table's cursor.
  leaf->SetSelectList(DayAndTitle(), false);
  leaf->LockTables();
  leaf->Execute(true);
  leaf->UnlockTables();
  EXPECT_TRUE(leaf->cursorFiltered);
  // Title = Banana, ShortDateDay > 2024.01.01 (strict) and Title < Z leave only the 01.04 Banana.
  EXPECT_EQ(RowsOf(*leaf->ResultDataSet()), (Rows{"2024.01.04|Banana"}));
}

TEST_F(ConditionPlacementTest, ParsedWhereClausesLandInTheTablesCursor) {
  const struct {
    const char* where;
    bool live;
    Rows rows;
  } cases[] = {
      {"lower(Title) like '%an%' and ShortDateDay > '2024.01.01'", false, {"2024.01.04|Banana"}},
      {"Title = 'Banana' or Title = 'Apple'", false, {"2024.01.01|Banana", "2024.01.02|Apple", "2024.01.04|Banana"}},
      {"ShortDateDay between '2024.01.02' and '2024.01.03' and not (Title = 'Apple')", true, {"2024.01.03|Cherry"}},
      {"Title like 'B%'", true, {"2024.01.01|Banana", "2024.01.04|Banana"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    auto op = Fans(c.live);
    op->SetCondition(Where(c.where));
    op->SetSelectList(DayAndTitle(), false);
    const TSQLMemSortSpecification day[] = {By("ShortDateDay")};
    op->SetOrderBy(day, "");
    Run(*op);
    EXPECT_EQ(op->ResultIsSource(), c.live);
    if (c.live) {
      EXPECT_NE(op->SourceDataSet()->Cursor()->FilterExpression, nullptr);
    } else {
      EXPECT_TRUE(op->cursorFiltered);
      EXPECT_FALSE(op->conditionLeft);
    }
    EXPECT_EQ(RowsOf(*op->ResultDataSet()), c.rows);
  }
  EXPECT_EQ(UseCount(), 0);
}

TEST_F(ConditionPlacementTest, ParsedConjunctsArePlacedOneByOne) {
  const struct {
    const char* where;
    // For toTable, -1 and 1 both mean the table's condition root is not an AND node. For leftOver,
    // 0 and 1 are both checked only as "not empty"; only counts above 1 are compared exactly.
    Integer toTable;   // conjuncts the table operator takes (0: none, -1: the whole root)
    Integer leftOver;  // conjuncts that stay (-1: the expression is empty)
  } cases[] = {
      {"Title = 'a'", -1, -1},
      {"Title = 'a' and fans.ShortDateDay > '2' and RecID < 3", 3, -1},
      {"Title = 'a' and Nope = 1", 1, 1},
      {"Title = 'a' and x.Title = 'b' and Nope = 1", 1, 2},
      {"Title = 'a' or Nope = 1", 0, 0},
      {"Nope = 1", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    auto table = Fans();
    ProbedTableOperator* leaf = table.get();
    TSQLMemAO parent(std::move(table), nullptr, "", "");
    std::unique_ptr<TSQLMemExpression> where = Where(c.where);
    PushDownConditions(*where, parent, false);
    EXPECT_EQ(parent.Condition(), nullptr);
    if (c.toTable == 0) {
      EXPECT_EQ(leaf->Condition(), nullptr);
    } else {
      ASSERT_NE(leaf->Condition(), nullptr);
      const TSQLMemExprNode& root = *leaf->Condition()->Root();
      if (c.toTable < 0 || c.toTable == 1)
        EXPECT_NE(root.Operator(), opAnd) << "a single conjunct is the condition's root";
      else
        EXPECT_EQ(root.ChildCount(), c.toTable);
    }
    if (c.leftOver < 0)
      EXPECT_TRUE(where->IsEmpty());
    else if (c.leftOver > 1)
      EXPECT_EQ(where->Root()->ChildCount(), c.leftOver);
    else
      EXPECT_FALSE(where->IsEmpty());

    // What the table took, bound to it, goes whole into its cursor.
    if (leaf->Condition() == nullptr) continue;
    // Terms placed by push-down are bound here, before extraction, so that the table's own
    // condition moves entirely into its cursor filter.
    leaf->Condition()->BindToOperator(leaf);
    std::unique_ptr<TSQLMemExpression> filter = ExtractTableCondition(*leaf->Condition(), *leaf);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(leaf->Condition()->IsEmpty());
  }
}

TEST_F(ConditionPlacementTest, ACursorGivenANewFilterForgetsTheRecordsTheOldOneChose) {
  // The join operator puts a new lookup condition into the same cursor for every driving row.
  std::unique_ptr<TSQLMemTable> table(New<TSQLMemTable>(nullptr));
  table->SetDatabaseName(kDataSetTestDatabase);
  table->SetTableName("fans");
  table->Open();
  // The four filters run in turn on one open table. Each count fits only the newest filter: 2
  // Bananas, 1 Apple, 3 titles that are not Cherry, 0 rows for None.
  const struct {
    const char* where;
    Integer count;
  } filters[] = {{"Title = 'Banana'", 2}, {"Title = 'Apple'", 1}, {"Title <> 'Cherry'", 3}, {"Title = 'None'", 0}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.where);
    table->SetFilterExpression(Where(f.where));
    // First is called after each new filter; both RecordCount and the rows read must agree with
    // the new filter's count.
    table->First();
    EXPECT_EQ(table->RecordCount(), f.count);
    EXPECT_EQ(static_cast<Integer>(RowsOf(*table).size()), f.count);
  }
  table->Close();
}

// Columns of two inputs side by side, as the join lays them out.
class SideBySide : public TSQLMemAO {
 public:
  // The left input's columns are added first and the right's after them, so the right's index 4 is
  // its RecID. MakeColumnNamesUnique then renames the names that repeat, as with RecID_1.
  SideBySide(std::unique_ptr<TSQLMemAO> left, std::unique_ptr<TSQLMemAO> right)
      : TSQLMemAO(std::move(left), std::move(right), "", "") {
    for (TSQLMemAO* input : {Left(), Right()})
      for (Integer i = 0; i < input->ColumnCount(); ++i) AddColumn(ColumnOfInput(*input, i));
    MakeColumnNamesUnique();
  }
};

TEST_F(RelationalAlgebraTest, ColumnsOfTwoInputsGetUniqueNamesAndShowTheirOwnWhereTheyCan) {
  const auto table = [](const char* alias) {
    return std::make_unique<TSQLMemAOTable>(kDataSetTestDatabase, false, false, alias, "fans");
  };
  const auto names = [](const TSQLMemAO& op) {
    std::vector<std::string> result;
    // Name is the unique internal name, while DisplayName (below) is what the output shows for
    // each column in OutputColumns.
    for (Integer i = 0; i < op.ColumnCount(); ++i) result.push_back(op.PlannedColumn(i).Name);
    return result;
  };
  const auto shown = [](const TSQLMemAO& op) {
    std::vector<std::string> result;
    for (Integer column : op.OutputColumns()) result.push_back(op.PlannedColumn(column).DisplayName);
    return result;
  };
  {
    SideBySide joined(table("a"), table("b"));
    EXPECT_EQ(names(joined), (std::vector<std::string>{"RecID", "ShortDateDay", "Title", "Text", "RecID_1",
                                                       "ShortDateDay_1", "Title_1", "Text_1"}));
    TSQLMemIntegerArray found(0, 4, 64);
    // "title" finds Title in both inputs, so name matching ignores case, and an unqualified name
    // is ambiguous once two inputs share the column.
    EXPECT_EQ(joined.FindColumns("title", "", found, false), 2) << "an unqualified name is found in both inputs";
    TSQLMemSelectListItem a = Column("RecID"), b = Column("RecID");
    a.TableName = "a";
    b.TableName = "b";
    joined.SetSelectList(Items(std::move(a), std::move(b)), false);
    // With both RecIDs shown, the second keeps its unique name RecID_1. Alone, in the next block,
    // it shows plain RecID.
    EXPECT_EQ(shown(joined), (std::vector<std::string>{"RecID", "RecID_1"}));
  }
  {
    SideBySide joined(table("a"), table("b"));
    TSQLMemSelectListItem b = Column("RecID");
    b.TableName = "b";
    joined.SetSelectList(Items(std::move(b)), false);
    EXPECT_EQ(shown(joined), std::vector<std::string>{"RecID"}) << "alone, the second table's column shows its name";
  }
  {
    SideBySide three(std::make_unique<SideBySide>(table("a"), table("b")), table("c"));
    // Each fans input has four columns, so index 8 is the third table's RecID, whose name collides
    // with both RecID and RecID_1.
    EXPECT_EQ(names(three)[8], "RecID_12") << "a name that keeps colliding takes further digits";
  }
}

TEST_F(RelationalAlgebraTest, ReadingColumnsOutsideTheOutput) {
  auto op = Fans();
  TSQLMemVariant value;
  // Without a select list no column is in the output, so reading column 0 with the third argument
  // false is refused as a hidden field.
  ExpectEngineError([&] { op->GetColumnValue(value, 0, false, 0); }, SQLMemCode::AOGetColumnValueHiddenField,
                    "Cannot access hidden field: table name = fans, field name = RecID, display name = , FieldNo = 0"
                    " - Native error: 10310");
  // Column numbers run from 0 to FieldCount - 1, so 4 is out of range for four columns;
  // GetColumnType reports the same range for -1.
  ExpectEngineError([&] { op->GetColumnValue(value, 4, true, 0); }, SQLMemCode::AOGetColumnValueInvalidFieldNumber,
                    "Invalid field number - FieldNo = 4, FieldCount = 4 - Native error: 10307");
  ExpectEngineError([&] { op->GetColumnType(-1); }, SQLMemCode::AOGetColumnType,
                    "Invalid field number - FieldNo = -1, FieldCount = 4 - Native error: 10376");
  op->SourceDataSet()->First();
  // Index 2 is Title. After First, the source is on RecID 1, whose title is Cherry.
  op->GetColumnValue(value, 2, true, 0);
  EXPECT_EQ(value.GetAsString(), "Cherry") << "a condition reads hidden columns";
}

// Each case turns on one rule over a live, top-level baseline that is not copied. The second case
// changes only topLevel, and "not live" changes only live.
TEST_F(RelationalAlgebraTest, EachCopyRuleAloneMakesACopy) {
  const struct {
    const char* name;
    bool live, topLevel, top, distinct, into, orderByTitle;
    bool copied;
  } cases[] = {
      {"live", true, true, false, false, false, false, false},
      {"an input of another operator", false, false, false, false, false, false, false},
      {"top level and not live", false, true, false, false, false, false, true},
      {"TOP", true, true, true, false, false, false, true},
      {"DISTINCT", true, true, false, true, false, false, true},
      {"INTO", true, true, false, false, true, false, true},
      {"an order no index serves", true, true, false, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto op = Fans(c.live);
      op->SetSelectList(DayAndTitle(), c.distinct);
      if (c.top) op->SetTop(-1, 10);
      if (c.into) op->SetResultTable(false, "copied", kDataSetTestDatabase);
      if (c.orderByTitle) {
        const TSQLMemSortSpecification title[] = {By("Title")};
        op->SetOrderBy(title, "");
      }
      op->LockTables();
      // The argument is the top-level flag; passing false lets even a non-live operator return its
      // source instead of a copy.
      op->Execute(c.topLevel);
      op->UnlockTables();
      EXPECT_EQ(op->ResultIsSource(), !c.copied);
      // When a copy is made, the source dataset is released, so SourceDataSet becomes nullptr.
      EXPECT_EQ(op->SourceDataSet() == nullptr, c.copied) << "a copied source is let go";
      EXPECT_EQ(RowsOf(*op->ResultDataSet()).size(), 4u) << "day and title pairs are all different";
    }
    EXPECT_EQ(UseCount(), 0);
  }
  auto* copied = New<TSQLMemTable>(nullptr);
  copied->SetDatabaseName(kDataSetTestDatabase);
  copied->SetTableName("copied");
  // Only the INTO case creates "copied"; deleting it here keeps the test database as the next test
  // expects it.
  copied->DeleteTable(true);
  delete copied;
}

}  // namespace
