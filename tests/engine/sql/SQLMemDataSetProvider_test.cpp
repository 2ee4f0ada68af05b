// The provider support of the engine's datasets: statements a provider sends, run on the dataset's
// database with their parameters by position, the provider's transactions and record updates.
#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "tests/engine/sql/SQLTestSupport.h"
#include "vcl/db/Params.h"

namespace {

// Fixture giving each test a new, unopened TSQLMemTable bound to the table "fans" in the test
// database; the tests below rely on its rows with the titles Apple, Banana, Cherry, Date and
// Elder.
class ProviderTest : public FiveDaysSQLTest {
 protected:
  void SetUp() override {
    FiveDaysSQLTest::SetUp();
    table = std::make_unique<TSQLMemTable>(nullptr);
    table->SetDatabaseName(kDataSetTestDatabase);
    table->SetTableName("fans");
  }
  void TearDown() override {
    // The table is destroyed before the base fixture's teardown, so it never outlives the state
    // that FiveDaysSQLTest set up.
    table.reset();
    FiveDaysSQLTest::TearDown();
  }
  std::unique_ptr<TSQLMemTable> table;
};

TEST_F(ProviderTest, StatementsRunRewrittenWithTheirParametersByPosition) {
  TParams params(nullptr);
  // The provider's name differs from the statement's: the value goes by position.
  params.CreateParam(ftString, "first", ptInput)->SetValue(Variant(AnsiString("Fig")));
  // The statement's ":t" is filled from the first provider parameter even though that parameter is
  // named "first"; the result is the number of rows changed, here the one row of 2024.01.01.
  EXPECT_EQ(table->PSExecuteStatement("update fans set Title = :t where ShortDateDay = '2024.01.01'", &params, nullptr),
            1);
  // "@name" names a column; a string constant keeps its quotes inside it.
  EXPECT_EQ(table->PSExecuteStatement("update fans set Text = 'it''s' where @Title = 'Apple'", nullptr, nullptr), 1);
  // The two updates together give the two rows up to 2024.01.02: the Apple row now carries the
  // unquoted text it's, and the 2024.01.01 row is titled Fig and keeps its Text Sunny.
  EXPECT_EQ(Run("select Title, Text from fans where ShortDateDay <= '2024.01.02' order by Title"),
            (SQLRows{"Apple|it's", "Fig|Sunny"}));
  std::unique_ptr<TDataSet> result;
  // Two statements separated by a semicolon run in one call, and the expected count of 2 is one
  // removed row for each.
  EXPECT_EQ(table->PSExecuteStatement("delete from fans where Title = 'Elder'; delete from fans where Title = 'Date'",
                                      nullptr, &result),
            2);
  EXPECT_NE(dynamic_cast<TSQLMemQuery*>(result.get()), nullptr) << "the query that ran is handed over";
  // The handed-over query is released before the hold is checked.
  result.reset();
  EXPECT_EQ(table->HoldSet(), 0) << "the provider's hold ends with the statement";
  // A failing statement surfaces as the engine's table-does-not-exist error instead of returning a
  // count.
  ExpectSQLError([&] { table->PSExecuteStatement("delete from nowhere", nullptr, nullptr); },
                 SQLMemCode::SQLCommandTableDoesNotExist, "");
  EXPECT_EQ(table->HoldSet(), 0) << "also after a failure";
}

TEST_F(ProviderTest, TransactionsHoldTheDatabaseAndUpdatesGoToTheHandler) {
  EXPECT_TRUE(table->PSIsSQLBased());
  EXPECT_TRUE(table->PSIsSQLSupported());
  // The quote string " @ " matches the "@Title" column form used in the statement above.
  EXPECT_EQ(table->PSGetQuoteChar(), " @ ");
  table->PSStartTransaction();
  // Starting a provider transaction only takes a hold on the database with the hrProvider reason;
  // PSInTransaction still reports false.
  EXPECT_TRUE(table->HoldsDatabase(hrProvider));
  EXPECT_FALSE(table->PSInTransaction());
  table->PSEndTransaction(true);
  EXPECT_FALSE(table->HoldsDatabase(hrProvider));

  TSQLMemTable delta(nullptr);
  // With no OnUpdateRecord handler, PSUpdateRecord returns false, which leaves the update to the
  // provider.
  EXPECT_FALSE(table->PSUpdateRecord(ukInsert, delta)) << "without a handler the provider applies it";
  std::vector<std::pair<TUpdateKind, TUpdateAction>> seen;
  TUpdateAction answer = uaSkip;
  // The handler records the kind and the action it was given, then answers with whatever answer
  // currently holds.
  table->OnUpdateRecord = [&](TDataSet& d, TUpdateKind kind, TUpdateAction& action) {
    EXPECT_EQ(&d, &delta);
    seen.emplace_back(kind, action);
    action = answer;
  };
  // An answer of uaSkip still counts as not applied, so the result is false.
  EXPECT_FALSE(table->PSUpdateRecord(ukDelete, delta));
  answer = uaApplied;
  EXPECT_TRUE(table->PSUpdateRecord(ukModify, delta));
  // Both calls started the handler with uaFail, so the action passed in does not depend on the
  // previous answer.
  EXPECT_EQ(seen, (std::vector<std::pair<TUpdateKind, TUpdateAction>>{{ukDelete, uaFail}, {ukModify, uaFail}}));
}

}  // namespace

namespace {

TEST_F(ProviderTest, TheTableGivesItsNameOrderAndKeys) {
  EXPECT_EQ(table->PSGetTableName(), "fans");
  table->PSSetCommandText("");
  // PSSetCommandText with an empty string leaves the table name as it was.
  EXPECT_EQ(table->PSGetTableName(), "fans") << "an empty text changes nothing";
  AddIndex("fans", "ByTitle", "Title");
  table->Open();
  // The diary's table: primary and unique index ByShortDate, and an index on Title.
  std::unique_ptr<TIndexDef> order = table->PSGetDefaultOrder();
  ASSERT_NE(order, nullptr);
  // Before any index field names are set, the default order and the key fields come from the
  // primary index, on ShortDateDay.
  EXPECT_EQ(order->Fields(), "ShortDateDay");
  EXPECT_EQ(table->PSGetKeyFields(), "ShortDateDay");
  table->SetIndexFieldNames("Title");
  order = table->PSGetDefaultOrder();
  ASSERT_NE(order, nullptr);
  // After SetIndexFieldNames("Title"), the default order follows the Title index instead of the
  // primary one.
  EXPECT_EQ(order->Fields(), "Title") << "the order the table is read in";
  table->Close();
  // The table is closed first, and a non-empty command text then becomes the table's name.
  table->PSSetCommandText("other");
  EXPECT_EQ(table->PSGetTableName(), "other");
}

// The provider's parameters restrict the table to the records whose index fields equal them.
TEST_F(ProviderTest, TheTablesParametersSetItsRange) {
  AddIndex("fans", "ByTitle", "Title");
  table->SetIndexFieldNames("Title");
  // The helper moves the cursor from First to Eof and collects every title that is inside the
  // current range.
  auto titles = [&] {
    std::vector<AnsiString> seen;
    for (table->First(); !table->Eof(); table->Next()) seen.push_back(table->FieldByName("Title")->AsString());
    return seen;
  };
  TParams params(nullptr);
  // An unnamed parameter is matched to the index field by its position, which here is Title.
  params.CreateParam(ftString, "", ptInput)->SetValue(Variant(AnsiString("Cherry")));
  table->PSSetParams(params);
  ASSERT_TRUE(table->Active()) << "the parameters open the table";
  EXPECT_EQ(titles(), std::vector<AnsiString>{"Cherry"}) << "an unnamed parameter fills the index field";
  params.Items(0)->SetName("Title");
  params.Items(0)->SetValue(Variant(AnsiString("Date")));
  table->PSSetParams(params);
  EXPECT_EQ(titles(), std::vector<AnsiString>{"Date"}) << "a named one fills its field";
  params.Items(0)->SetName("NoSuchField");
  // A parameter that names no field makes PSSetParams throw.
  EXPECT_THROW(table->PSSetParams(params), Exception);
  EXPECT_EQ(table->State(), dsBrowse) << "a failed key edit is cancelled";
  table->PSSetParams(TParams(nullptr));
  // With the range dropped, all five rows come back in Title order.
  EXPECT_EQ(titles(), (std::vector<AnsiString>{"Apple", "Banana", "Cherry", "Date", "Elder"}))
      << "an empty list drops the range";
}

TEST_F(ProviderTest, TheQueryFindsItsTableInItsText) {
  TSQLMemQuery query(nullptr);
  const struct {
    const char* sql;
    const char* table;
  } cases[] = {
      {"select * from fans", "fans"},
      {"select Title from fans where Title > 'B' order by Title", "fans"},
      {"select f.Title from fans f where f.RecID = 1", "fans"},
      {"select Title from [my table] as t", "my table"},
      {"select (select count(*) from other) from fans;", "fans"},
      {"select * from fans, other", ""},
      {"select * from fans join other on fans.RecID = other.id", ""},
      {"select * from (select * from fans) s", ""},
      {"update fans set Title = 'x'", ""},
      {"", ""},
  };
  // A name is expected only when the outer FROM lists exactly one table; brackets are stripped and
  // aliases are allowed. A comma list, a join, a derived table, an update or an empty text gives
  // "". A subquery in the select list does not count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    query.SQL().SetText(c.sql);
    EXPECT_EQ(query.PSGetTableName(), c.table);
  }
}

// The query's default order is its ORDER BY: the columns, the descending and the case-insensitive ones;
// a position names the result's column, so it needs the query's fields.
TEST_F(ProviderTest, TheQueryOrdersByItsOrderBy) {
  // ByTitle exists, so in the "order by index ByTitle" case the index is real, and that case still
  // yields no order.
  AddIndex("fans", "ByTitle", "Title");
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName(kDataSetTestDatabase);
  const struct {
    const char* sql;
    const char* fields;  // nullptr: no order
    const char* descending;
    const char* caseInsensitive;
  } cases[] = {
      {"select * from fans where lower(Text) like :p order by Title", "Title", "", ""},
      {"select * from fans order by Title desc, ShortDateDay", "Title;ShortDateDay", "Title", ""},
      {"select * from fans f order by f.Title asc nocase, [f].[RecID] DESC;", "Title;RecID", "RecID", "Title"},
      {"select * from fans order by 3, RecID desc", "Title;RecID", "RecID", ""},
      {"select Title from (select * from fans order by RecID) s", nullptr, nullptr, nullptr},
      {"select * from fans where RecID in (select RecID from fans order by Title) order by RecID", "RecID", "", ""},
      {"select * from fans order by index ByTitle", nullptr, nullptr, nullptr},
      {"select * from fans order by 9", nullptr, nullptr, nullptr},
      {"select * from fans order by 'x'", nullptr, nullptr, nullptr},
      {"select * from fans", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    query.SQL().SetText(c.sql);
    // Only the first case has :p; with "%" the like matches every row, so the query can open.
    if (TParam* p = query.Params().FindParam("p")) p->SetAsString("%");
    // The texts without an order need not run at all.
    if (c.fields != nullptr) query.Open();
    std::unique_ptr<TIndexDef> order = query.PSGetDefaultOrder();
    // Closing the query after each case lets the next text be set on a closed query.
    query.Close();
    if (c.fields == nullptr) {
      EXPECT_EQ(order, nullptr);
      continue;
    }
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Fields(), c.fields);
    EXPECT_EQ(order->DescFields(), c.descending);
    EXPECT_EQ(order->CaseInsFields(), c.caseInsensitive);
  }
  TSQLMemQuery fresh(nullptr);
  // Case 4 above resolves position 3 to Title only because that query was open.
  fresh.SQL().SetText("select * from fans order by 3");
  EXPECT_EQ(fresh.PSGetDefaultOrder(), nullptr) << "a query that never ran knows no third column";
}

TEST_F(ProviderTest, TheQueryTakesItsTextAndParametersAndRuns) {
  TSQLMemQuery query(nullptr);
  query.SetDatabaseName(kDataSetTestDatabase);
  query.PSSetCommandText("update fans set Title = :t where ShortDateDay = :d");
  query.PSSetCommandText("");
  // The empty text is ignored, so the update statement set just before stays as the single line.
  EXPECT_EQ(query.SQL().Count(), 1) << "an empty text changes nothing";
  TParams params(nullptr);
  params.CreateParam(ftString, "t", ptInput)->SetValue(Variant(AnsiString("Fig")));
  params.CreateParam(ftString, "d", ptInput)->SetValue(Variant(AnsiString("2024.01.03")));
  // PSSetParams copies the values by name into :t and :d of the query.
  query.PSSetParams(params);
  query.PSSetParams(TParams(nullptr));
  ASSERT_EQ(query.Params().Count(), 2) << "an empty list keeps the parameters";
  EXPECT_EQ(query.Params().Items(0)->Value().AsString(), "Fig");
  // PSExecute runs the update with Fig for the row of 2024.01.03, and exactly one row changes.
  query.PSExecute();
  EXPECT_EQ(query.RowsAffected(), 1);
  EXPECT_EQ(Run("select Title from fans where ShortDateDay = '2024.01.03'"), SQLRows{"Fig"});

  query.SQL().SetText("select Title from fans");
  query.Open();
  // PSSetParams is called here while the query is open.
  query.PSSetParams(params);
  EXPECT_FALSE(query.Active()) << "new parameters close the query";
}

}  // namespace
