// The query component over the diary's table: text and parameters, preparation, running and reading
// the result, and the errors of an unusable text.
#include "engine/dataset/SQLMemQuery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/sql/SQLMemLocalSQLProcessor.h"
#include "tests/engine/dataset/FoundComponent.h"
#include "tests/engine/sql/SQLTestSupport.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Reader.h"
#include "vcl/rtl/Writer.h"

namespace {

class QueryTest : public SQLStatementTest {
 protected:
  void SetUp() override {
    SQLStatementTest::SetUp();
    AddDays(FanDays(4));
    query = std::make_unique<TSQLMemQuery>(nullptr);
    query->SetDatabaseName(kDataSetTestDatabase);
  }
  void TearDown() override {
    query.reset();  // the query and its result go before the database
    SQLStatementTest::TearDown();
  }

  // The titles of the open query's rows, joined by ",".
  std::string Titles() {
    std::string titles;
    for (query->First(); !query->Eof(); query->Next()) {
      if (!titles.empty()) titles += ",";
      titles += query->FieldByName("Title")->AsString();
    }
    return titles;
  }

  std::unique_ptr<TSQLMemQuery> query;
};

TEST_F(QueryTest, TheDiarySearchRunsWithItsParameterAndRunsAgainWithANewValue) {
  query->SQL().SetText("select * from fans where lower(Text) like :p order by Title");
  ASSERT_EQ(query->Params().Count(), 1);
  query->ParamByName("p")->SetAsString("%rain%");
  EXPECT_EQ(query->RowsAffected(), -1) << "never run";
  query->Prepare();
  query->Open();
  EXPECT_EQ(Titles(), "Apple,Cherry,Elder");
  EXPECT_FALSE(query->CanModify()) << "a result that was not asked to be live is read-only";
  query->Close();
  EXPECT_TRUE(query->Prepared()) << "a query with parameters keeps its processor across a close";
  query->ParamByName("p")->SetAsString("%sun%");
  query->Open();
  EXPECT_EQ(Titles(), "Apple,Banana");
  query->Close();
  query->Unprepare();
  EXPECT_FALSE(query->Prepared());
  EXPECT_EQ(query->HoldSet(), 0) << "no hold outlives the query's use";
}

// A prepared query without a sort reruns into the last run's result table, which the query read and
// filtered before: every open answers for its own value, unfiltered once the filter is off.
TEST_F(QueryTest, ARerunAfterAFilteredReadAnswersForItsOwnValue) {
  query->SQL().SetText("select Title, Text from fans where Title >= :p");
  const auto open = [&](const char* value) {
    query->ParamByName("p")->SetAsString(value);
    query->Open();
  };
  open("B");
  EXPECT_EQ(Titles(), "Cherry,Banana,Elder");
  query->Close();
  open("Z");
  EXPECT_EQ(Titles(), "");
  query->Close();
  open("A");
  query->SetFilter("Title = 'Apple'");
  query->SetFiltered(true);
  EXPECT_EQ(Titles(), "Apple");
  EXPECT_EQ(query->FieldByName("Text")->AsString(), "rain, then sun");
  query->Close();
  query->SetFiltered(false);
  open("C");
  EXPECT_EQ(Titles(), "Cherry,Elder");
  query->Close();
}

// A prepared query over one table that needs no copy reads the table itself and stays read-only: it
// refuses every change, answers as a copy does, and between runs it holds nothing, so the next run
// sees what other statements did meanwhile. A table with a memo is copied: its filter could not read
// a memo the projection leaves out.
TEST_F(QueryTest, APreparedQueryOverOneTableReadsTheTableItselfReadOnly) {
  Run("select ShortDateDay, Title into Days from fans");
  processor_.reset();
  query->SQL().SetText("select ShortDateDay from Days where Title >= :p");
  query->ParamByName("p")->SetAsString("C");
  query->Open();
  const auto* table = dynamic_cast<const TSQLMemTable*>(query->Processor()->ResultDataSet());
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->Temporary()) << "the result is the table itself";
  EXPECT_EQ(query->FieldCount(), 1);
  EXPECT_FALSE(query->CanModify());
  EXPECT_THROW(query->Edit(), Exception);
  EXPECT_THROW(query->Insert(), Exception);
  EXPECT_THROW(query->Delete(), Exception);
  query->Close();
  Run("update Days set Title = 'Avocado' where Title = 'Cherry'");
  Run("insert into Days (ShortDateDay, Title) values ('2024.01.07', 'Fig')");
  query->Open();
  std::string days;
  for (query->First(); !query->Eof(); query->Next()) days += query->Fields()[0]->AsString() + ",";
  EXPECT_EQ(days, "2024.01.05,2024.01.07,");
  EXPECT_EQ(query->RecordCount(), 2);
  query->Close();
  EXPECT_EQ(Run("select count(*) from Days"), SQLRows{"5"}) << "the table was not changed";

  query->SQL().SetText("select ShortDateDay, Title from fans where lower(Text) like :p");
  query->ParamByName("p")->SetAsString("%rain%");
  query->Open();
  table = dynamic_cast<const TSQLMemTable*>(query->Processor()->ResultDataSet());
  EXPECT_TRUE(table == nullptr || table->Temporary()) << "a table with a memo is copied";
  EXPECT_EQ(Titles(), "Cherry,Apple,Elder");
  query->Close();
  query->Unprepare();
  Run("drop table Days");
}

// A kept query whose WHERE reads a memo that its select list leaves out answers, run after run, as the
// same text run afresh (a copy) does: live and read-only, by a pattern and by a comparison, over a memo
// whose bytes the table lends as they are and over a compressed one, read through a stream.
TEST_F(QueryTest, AKeptQueryFiltersByAMemoItsSelectListLeavesOut) {
  struct Case {
    const char* kept;   // the parameter :p
    const char* value;  // its value
    const char* fresh;  // the same text with the value written in
    std::size_t rows;   // how many rows it finds
  };
  const Case cases[] = {
      {"select id, x from t where m like :p", "a%", "select id, x from t where m like 'a%'", 2},
      {"select id, x from t where m like :p", "b%", "select id, x from t where m like 'b%'", 1},
      {"select x from t where m > :p and id > 1", "apple", "select x from t where m > 'apple' and id > 1", 2},
      {"select id from t where id = :p and m like 'b%'", "2", "select id from t where id = 2 and m like 'b%'", 1},
      {"select id from t where id = :p and m like 'b%'", "3", "select id from t where id = 3 and m like 'b%'", 0},
  };
  for (const char* memo : {"m memo", "m memo blobcompressionalgorithm zlib"}) {
    SCOPED_TRACE(memo);
    Run((std::string("create table t (id integer, ") + memo + ", x integer, primary key (id))").c_str());
    Run("insert into t values (1, 'apple', 10)");
    Run("insert into t values (2, 'banana', 20)");
    Run("insert into t values (3, 'avocado', 30)");
    Run("insert into t (id, x) values (4, 40)");
    for (const bool live : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fresh) + (live ? ", live" : ", read-only"));
        const SQLRows fresh = Run(c.fresh);
        ASSERT_EQ(fresh.size(), c.rows);
        query->SetRequestLive(live);
        query->SQL().SetText(c.kept);
        for (int run = 0; run < 3; ++run) {
          query->ParamByName("p")->SetAsString(c.value);
          query->Open();
          EXPECT_EQ(RowsOf(*query), fresh) << "run " << run;
          query->Close();
        }
        query->Unprepare();
      }
    }
    processor_.reset();
    Run("drop table t");
  }
}

// Two prepared queries over one table, both open: each rerun answers for its own value and for the
// rows as they are at its open, the other query's open result untouched; changing the text reads it anew.
TEST_F(QueryTest, TwoPreparedQueriesOverOneTableRerunIndependently) {
  TSQLMemQuery other(nullptr);
  other.SetDatabaseName(kDataSetTestDatabase);
  other.SetRequestLive(true);
  query->SQL().SetText("select Title from fans where Title < :p order by Title");
  other.SQL().SetText("select Title from fans where Title >= :p");
  query->Prepare();
  other.Prepare();
  const auto titlesOf = [](TSQLMemQuery& q) {
    std::string titles;
    for (q.First(); !q.Eof(); q.Next()) titles += q.FieldByName("Title")->AsString() + ",";
    return titles;
  };
  for (const auto& [low, high, lows, highs] :
       {std::tuple{"B", "D", "Apple", "Elder,"}, std::tuple{"D", "B", "Apple,Banana,Cherry", "Cherry,Banana,Elder,"},
        std::tuple{"A", "Z", "", ""}}) {
    SCOPED_TRACE(low);
    query->ParamByName("p")->SetAsString(low);
    other.ParamByName("p")->SetAsString(high);
    query->Open();
    other.Open();
    EXPECT_EQ(Titles(), lows);
    EXPECT_EQ(titlesOf(other), highs);
    query->Close();
    other.Close();
  }
  // Rows added between runs are found by the next run.
  Run("insert into fans (ShortDateDay, Title, Text) values ('2024.01.09', 'Aaron', 'new')");
  query->ParamByName("p")->SetAsString("B");
  query->Open();
  EXPECT_EQ(Titles(), "Aaron,Apple");
  query->Close();
  EXPECT_TRUE(query->Prepared());
  query->SQL().SetText("select Title from fans where Title > :p order by Title");
  EXPECT_FALSE(query->Prepared()) << "a new text frees the processor";
  query->ParamByName("p")->SetAsString("D");
  query->Open();
  EXPECT_EQ(Titles(), "Elder");
  query->Close();
  other.Unprepare();
  EXPECT_EQ(other.HoldSet(), 0);
}

// A closed prepared query that asked for a live result holds no table: another query drops it and
// makes it again with other columns, and the next open answers from the new table.
TEST_F(QueryTest, AClosedPreparedQueryLeavesItsTableToOtherStatements) {
  Run("select Title, Text into Src from fans");
  processor_.reset();
  query->SetRequestLive(true);
  query->SQL().SetText("select * from Src where Title >= :p");
  query->ParamByName("p")->SetAsString("C");
  query->Prepare();
  query->Open();
  EXPECT_EQ(Titles(), "Cherry,Elder");
  query->Close();
  EXPECT_TRUE(query->Prepared());

  TSQLMemQuery other(nullptr);
  other.SetDatabaseName(kDataSetTestDatabase);
  other.SQL().SetText("drop table Src; select Title, ShortDateDay as Dated into Src from fans where Title <> 'Elder'");
  other.ExecuteSQL();
  query->ParamByName("p")->SetAsString("B");
  query->Open();
  EXPECT_EQ(Titles(), "Cherry,Banana");
  ASSERT_EQ(query->FieldCount(), 2);
  EXPECT_EQ(query->Fields()[1]->FieldName(), "Dated");
  query->Close();
  query->Unprepare();
  Run("drop table Src");
}

TEST_F(QueryTest, SubQueriesRunNestedQueriesInsideTheRunningStatementAtEveryRun) {
  // The sub-query's query runs while the outer statement scans, over the same table, and takes the
  // parameter's value of each run.
  query->SQL().SetText("select Title from fans where Title in (select Title from fans where lower(Text) like :p)"
                       " order by Title");
  query->ParamByName("p")->SetAsString("%rain%");
  query->Open();
  EXPECT_EQ(Titles(), "Apple,Cherry,Elder");
  query->Close();
  query->ParamByName("p")->SetAsString("%sun%");
  query->Open();
  EXPECT_EQ(Titles(), "Apple,Banana");
  query->Close();

  // A live query whose result is a sub-query's result: the nested query's cursor, projected anew.
  TSQLMemQuery live(nullptr);
  live.SetDatabaseName(kDataSetTestDatabase);
  live.SetRequestLive(true);
  live.SQL().SetText("select Title from (select * from fans where Title > 'B') s");
  live.Open();
  std::string titles;
  for (live.First(); !live.Eof(); live.Next()) titles += live.FieldByName("Title")->AsString() + ",";
  EXPECT_EQ(titles, "Cherry,Banana,Elder,");
  EXPECT_EQ(live.FieldCount(), 1);
  live.Close();
  EXPECT_EQ(live.HoldSet(), 0);
}

// A query that runs again keeps its field objects while its result shows the same columns: a closed
// query still shows no fields, and every open reads its own rows through fields of its own result's
// types, made anew when the table or the text changed the columns.
TEST_F(QueryTest, AQueryKeepsItsFieldsWhileItsColumnsStayAndMakesThemAnewWhenTheyChange) {
  Run("create table t (a integer, b varchar(10))");
  Run("insert into t values (1, 'one')");
  Run("insert into t values (2, 'two')");
  query->SQL().SetText("select a, b from t where a >= :p");
  const auto open = [&](Integer p) {
    query->ParamByName("p")->SetAsInteger(p);
    query->Open();
  };
  const auto rows = [&] {
    std::string text;
    for (query->First(); !query->Eof(); query->Next())
      text += query->FieldByName("a")->AsString() + ":" + query->FieldByName("b")->AsString() + ";";
    return text;
  };
  open(1);
  TField* a = query->FieldByName("a");
  EXPECT_EQ(rows(), "1:one;2:two;");
  query->Close();
  EXPECT_EQ(query->Fields().Count(), 0) << "a closed query shows no default fields";
  EXPECT_EQ(query->FindField("a"), nullptr);
  open(2);
  EXPECT_EQ(query->FieldByName("a"), a) << "the same columns: the field objects are kept";
  EXPECT_EQ(rows(), "2:two;");
  query->Close();
  query->SQL().SetText("select a, b from t where a <= :p");
  open(1);
  EXPECT_EQ(query->FieldByName("a"), a) << "a new text with the same columns keeps them too";
  EXPECT_EQ(rows(), "1:one;");
  query->Close();
  query->SQL().SetText("select a, b from t where a >= :p");

  // Another statement makes the table again with b of another type and size.
  Run("drop table t");
  Run("create table t (a integer, b integer)");
  Run("insert into t values (3, 30)");
  open(1);
  ASSERT_EQ(query->Fields().Count(), 2);
  EXPECT_EQ(query->FieldByName("b")->DataType(), ftInteger);
  EXPECT_EQ(rows(), "3:30;");
  query->Close();
  Run("drop table t");
  Run("create table t (a integer, b varchar(40))");
  Run("insert into t values (4, 'a text longer than ten')");
  open(1);
  EXPECT_EQ(query->FieldByName("b")->DataType(), ftString);
  EXPECT_EQ(query->FieldByName("b")->Size(), 40);
  EXPECT_EQ(rows(), "4:a text longer than ten;");
  query->Close();

  // A new text with other columns, then fields of the application's own.
  query->SQL().SetText("select b from t");
  query->Open();
  ASSERT_EQ(query->Fields().Count(), 1);
  EXPECT_EQ(query->Fields()[0]->FieldName(), "b");
  query->Close();
  auto* own = new TStringField(query.get());
  own->SetFieldName("b");
  own->SetSize(40);
  own->SetDataSet(query.get());
  query->Open();
  ASSERT_EQ(query->Fields().Count(), 1);
  EXPECT_EQ(query->Fields()[0], own) << "persistent fields are the query's fields";
  EXPECT_EQ(own->AsString(), "a text longer than ten");
  query->Close();
  EXPECT_EQ(query->Fields().Count(), 1) << "persistent fields stay after a close";
}

// An open query reads each field where the cursor's record holds it, found once when it opens: a table
// whose columns move between two opens of the same kept query (a column dropped in front of them, a
// column dropped and added again at the end) is read at their new places through the same field objects.
TEST_F(QueryTest, AKeptQueryReadsItsColumnsAtTheirNewPlacesAfterTheTableChanges) {
  Run("create table t (a integer, b varchar(10), c double, d integer)");
  Run("insert into t values (1, 'one', 1.5, 10)");
  Run("insert into t values (2, 'two', 2.5, 20)");
  query->SQL().SetText("select b, c, d from t where d >= :p");
  query->ParamByName("p")->SetAsInteger(0);
  const auto rows = [&] {
    std::string text;
    for (query->First(); !query->Eof(); query->Next()) {
      text += query->FieldByName("b")->AsString() + ":" + query->FieldByName("c")->AsString() + ":" +
              query->FieldByName("d")->AsString() + ";";
    }
    return text;
  };
  query->Open();
  TField* b = query->FieldByName("b");
  EXPECT_EQ(rows(), "one:1.5:10;two:2.5:20;");
  query->Close();
  const struct {
    std::vector<const char*> changes;
    const char* rows;
  } cases[] = {
      {{"alter table t drop column a"}, "one:1.5:10;two:2.5:20;"},
      {{"alter table t drop column b", "alter table t add column (b varchar(10))"}, ":1.5:10;:2.5:20;"},
      {{"update t set b = 'new' where d = 20"}, ":1.5:10;new:2.5:20;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changes.front());
    for (const char* change : c.changes) Run(change);
    query->Open();
    EXPECT_EQ(query->FieldByName("b"), b) << "the same columns: the field objects are kept";
    EXPECT_EQ(rows(), c.rows);
    query->Close();
  }
}

// A kept query whose parameter gives the result another type or width at each run: every run reads its
// own row through fields of its own result's shape, nothing of the run before shows through (a
// narrower record after a wider one, a null after a value), and a closed query shows no fields.
TEST_F(QueryTest, ARerunWhoseParameterChangesTheResultsShapeReadsEachRunsOwnRow) {
  Run("create table t (id integer, name varchar(20))");
  Run("insert into t values (1, 'one')");
  Run("insert into t values (2, 'two')");
  Run("insert into t (id) values (3)");
  query->SQL().SetText("select :p as x, name from t where id = :id");
  const std::string wide(300, 'w');
  struct Case {
    std::function<void(TParam&)> set;
    Integer id;
    TFieldType type;
    const char* x;  // nullptr: null
    const char* name;
  };
  const Case cases[] = {
      {[](TParam& p) { p.SetAsInteger(5); }, 1, ftInteger, "5", "one"},
      {[&](TParam& p) { p.SetAsString(wide); }, 2, ftString, wide.c_str(), "two"},
      {[](TParam& p) { p.SetAsString("ab"); }, 3, ftString, "ab", nullptr},
      {[](TParam& p) { p.SetAsFloat(2.5); }, 1, ftFloat, "2.5", "one"},
      {[](TParam& p) { p.Clear(); }, 2, ftUnknown, nullptr, "two"},
      {[](TParam& p) { p.SetAsString("cd"); }, 3, ftString, "cd", nullptr},
      {[](TParam& p) { p.SetAsString("cd"); }, 9, ftString, nullptr, nullptr},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    c.set(*query->ParamByName("p"));
    query->ParamByName("id")->SetAsInteger(c.id);
    query->Open();
    ASSERT_EQ(query->FieldCount(), 2);
    if (c.type != ftUnknown) {
      EXPECT_EQ(query->FieldByName("x")->DataType(), c.type);
    }
    if (c.id == 9) {
      EXPECT_TRUE(query->Eof()) << "no row";
    } else {
      EXPECT_EQ(query->FieldByName("x")->IsNull(), c.x == nullptr);
      if (c.x != nullptr) {
        EXPECT_EQ(query->FieldByName("x")->AsString(), c.x);
      }
      EXPECT_EQ(query->FieldByName("name")->IsNull(), c.name == nullptr);
      if (c.name != nullptr) {
        EXPECT_EQ(query->FieldByName("name")->AsString(), c.name);
      }
      query->Next();
      EXPECT_TRUE(query->Eof());
    }
    query->Close();
    EXPECT_EQ(query->FieldCount(), 0);
  }
  // The parameters by other names, in another order: each takes its own value.
  query->SQL().SetText("select name from t where id = :b or id = :a order by id");
  query->ParamByName("a")->SetAsInteger(1);
  query->ParamByName("b")->SetAsInteger(2);
  query->Open();
  EXPECT_EQ(query->FieldByName("name")->AsString(), "one");
  query->Next();
  EXPECT_EQ(query->FieldByName("name")->AsString(), "two");
  query->Close();
}

// A live one-row result is the table's own row: what another statement changes, adds or deletes
// between runs shows at the next run, a change made through the result is the table's, and the closed
// query keeps nobody from dropping the table.
TEST_F(QueryTest, ALiveOneRowResultShowsWhatOtherStatementsDidBetweenRuns) {
  Run("create table t (id integer, name varchar(20), primary key (id))");
  Run("insert into t values (1, 'one')");
  query->SetRequestLive(true);
  query->SQL().SetText("select * from t where id = :id");
  const auto nameOf = [&](Integer id) -> std::string {
    query->ParamByName("id")->SetAsInteger(id);
    query->Open();
    const std::string name = query->Eof() ? "<none>" : query->FieldByName("name")->AsString();
    if (!query->Eof()) {
      query->Next();
      EXPECT_TRUE(query->Eof()) << "one row";
    }
    query->Close();
    return name;
  };
  EXPECT_EQ(nameOf(1), "one");
  Run("update t set name = 'uno' where id = 1");
  EXPECT_EQ(nameOf(1), "uno");
  EXPECT_EQ(nameOf(2), "<none>");
  Run("insert into t values (2, 'two')");
  EXPECT_EQ(nameOf(2), "two");

  query->ParamByName("id")->SetAsInteger(1);
  query->Open();
  EXPECT_TRUE(query->CanModify());
  query->Edit();
  query->FieldByName("name")->SetAsString("eins");
  query->Post();
  query->Close();
  EXPECT_EQ(Run("select name from t where id = 1"), SQLRows{"eins"});

  Run("delete from t where id = 1");
  EXPECT_EQ(nameOf(1), "<none>");
  EXPECT_EQ(nameOf(2), "two");
  processor_.reset();
  Run("drop table t");
  query->ParamByName("id")->SetAsInteger(2);
  EXPECT_THROW(query->Open(), Exception);
  EXPECT_FALSE(query->Active());
}

// A live result is the table itself: an index another statement adds between runs shows at the next.
TEST_F(QueryTest, ALiveQueryShowsTheIndexesTheTableHasAtEachOpen) {
  Run("create table t (a integer, b varchar(10))");
  Run("insert into t values (1, 'one')");
  query->SetRequestLive(true);
  query->SQL().SetText("select * from t where a = :p");
  query->ParamByName("p")->SetAsInteger(1);
  query->Open();
  EXPECT_EQ(query->IndexDefs().Count(), 0);
  query->Close();
  Run("create index ta on t (a)");
  query->Open();
  ASSERT_EQ(query->IndexDefs().Count(), 1);
  EXPECT_EQ(query->IndexDefs().Items(0)->Name(), "ta");
  EXPECT_EQ(query->FieldByName("b")->AsString(), "one");
  query->Close();
}

TEST_F(QueryTest, AQueryWithoutParametersUnpreparesWhenItCloses) {
  query->SQL().SetText("select Title from fans where Title < 'C' order by Title");
  query->Open();
  EXPECT_EQ(Titles(), "Apple,Banana");
  query->Close();
  EXPECT_FALSE(query->Prepared());
  query->Open();
  EXPECT_EQ(Titles(), "Apple,Banana") << "the next open runs the text again";
}

TEST_F(QueryTest, TextChangesConvertMarkersAndKeepValuesByName) {
  query->SQL().SetText("select * from fans where Title = :p");
  query->ParamByName("p")->SetAsString("Apple");

  // The same text again changes nothing: the query stays open on its result.
  query->Open();
  TStringList same;
  same.SetText(query->SQL().Text());
  query->SetSQL(same);
  EXPECT_TRUE(query->Active());
  EXPECT_EQ(Titles(), "Apple");

  // A new text closes the query; p keeps its value, the "?" markers become named parameters.
  query->SQL().SetText("select * from fans where Title = :p or Title = ? or ShortDateDay = ? order by Title");
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(std::string(query->SQL().Text()).find('?'), std::string::npos) << query->SQL().Text();
  ASSERT_EQ(query->Params().Count(), 3);
  EXPECT_EQ(query->Params().Items(0)->Name(), "p");
  EXPECT_EQ(query->Params().Items(0)->AsString(), "Apple");
  EXPECT_EQ(query->Params().Items(1)->Name(), "SQLMem_MS_Param0");
  EXPECT_EQ(query->Params().Items(2)->Name(), "SQLMem_MS_Param1");
  query->Params().Items(1)->SetAsString("Elder");
  query->Params().Items(2)->SetAsString("2024.01.01");
  query->Open();
  EXPECT_EQ(Titles(), "Apple,Banana,Elder");
  query->Close();

  // Without ParamCheck the list stays as it is and the text goes as written.
  query->SetParamCheck(false);
  query->SQL().SetText("select * from fans where Title = :q");
  EXPECT_EQ(query->Params().Count(), 3);
  EXPECT_EQ(query->ParsedText(), query->SQL().Text());
}

TEST_F(QueryTest, AnEmptyMemoParameterArrivesAsANullBLOB) {
  query->SQL().SetText("select Title from fans where :m is null and Title = 'Apple'");
  query->ParamByName("m")->SetAsMemo("");
  query->Open();
  EXPECT_EQ(Titles(), "Apple");
  query->Close();
  query->ParamByName("m")->SetAsMemo("x");
  query->Open();
  EXPECT_EQ(Titles(), "");
}

TEST_F(QueryTest, UnusableTextsAndPreparingAnOpenQueryRaise) {
  ExpectSQLError([&] { query->Open(); }, SQLMemCode::QueryNoSQLStatementAvailable, "No SQL statement available");
  query->SQL().SetText("x");
  ExpectSQLError([&] { query->Open(); }, SQLMemCode::QuerySetPreparedNoSQLStatementAvailable,
                 "No SQL statement available");
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(query->HoldSet(), 0) << "a failed open lets the database go";
  query->SQL().SetText("select * from fans");
  query->Open();
  ExpectSQLError([&] { query->SetPrepared(true); }, SQLMemCode::QuerySetPreparedNotOnOpenDataset,
                 "Cannot perform this operation on an open dataset");
}

TEST_F(QueryTest, UnprepareOnAnOpenQueryClosesItBeforeTheResultGoes) {
  query->SQL().SetText("select * from fans where Title > :p order by Title");
  query->ParamByName("p")->SetAsString("B");
  query->Prepare();
  query->Open();
  query->Next();
  query->Unprepare();
  EXPECT_FALSE(query->Active());
  EXPECT_FALSE(query->Prepared());
  query->Open();
  EXPECT_EQ(Titles(), "Banana,Cherry,Elder");
}

TEST_F(QueryTest, ExecuteSQLRunsOnAnInactiveQueryAndReleasesItsHold) {
  query->SQL().SetText("select * from fans");
  query->ExecuteSQL();
  EXPECT_FALSE(query->Active());
  EXPECT_FALSE(query->HoldsDatabase(hrExecuting));
  query->SQL().SetText("select * from nowhere");
  EXPECT_THROW(query->ExecuteSQL(), ESQLMemException);
  EXPECT_EQ(query->HoldSet(), 0) << "a failed run lets the database go";
  query->SQL().SetText("select * from fans");
  query->Open();
  EXPECT_THROW(query->ExecuteSQL(), EDatabaseError) << "an open query does not execute";
}

}  // namespace

namespace {

TEST_F(QueryTest, ADetailQueryFollowsItsMaster) {
  TSQLMemTable master(nullptr);
  master.SetDatabaseName(kDataSetTestDatabase);
  master.SetTableName("fans");
  TDataSource source(nullptr);
  source.SetDataSet(&master);
  query->SQL().SetText("select Title from fans where ShortDateDay = :ShortDateDay");
  query->SetDataSource(&source);
  master.Open();
  query->Open();
  EXPECT_EQ(Titles(), "Cherry") << "the master stands on its first record";
  std::vector<TField*> masterFields, detailFields;
  query->GetDetailLinkFields(masterFields, detailFields);
  ASSERT_EQ(masterFields.size(), 1u);
  EXPECT_EQ(masterFields[0]->FieldName(), "ShortDateDay");
  EXPECT_TRUE(detailFields.empty()) << "the query shows no field of that name";
  master.Next();
  EXPECT_EQ(Titles(), "Banana");
  master.Last();
  EXPECT_EQ(Titles(), "Elder");
  EXPECT_THROW(
      {
        TDataSource own(nullptr);
        own.SetDataSet(query.get());
        query->SetDataSource(&own);
      },
      EDatabaseError)
      << "a query cannot be its own master";
  query->Close();
  query->SetDataSource(nullptr);
}

}  // namespace

namespace {

// Stands for the data-changing statements until they exist: a DELETE affects 3 rows, an UPDATE 2.
class TChangingCommand : public TSQLMemSQLCommand {
 public:
  using TSQLMemSQLCommand::TSQLMemSQLCommand;
  void Execute(bool, bool&, bool) override { RowsAffected = IsWord("DELETE") ? 3 : 2; }
};

std::unique_ptr<TSQLMemSQLCommand> MakeChanging(TSQLMemLexer& lexer, const TSQLMemSQLContext& context) {
  return std::make_unique<TChangingCommand>(lexer, context);
}

TEST_F(QueryTest, RowsAffectedCountsTheLastRunAndIsUnknownUntilARun) {
  const TSQLMemSQLCommandFactory update = RegisterSQLCommand("UPDATE", MakeChanging);
  const TSQLMemSQLCommandFactory remove = RegisterSQLCommand("DELETE", MakeChanging);
  query->SQL().SetText("delete from fans where Title = :t");
  query->ParamByName("t")->SetAsString("Apple");
  query->Prepare();
  EXPECT_EQ(query->RowsAffected(), -1) << "prepared, not run";
  query->ExecuteSQL();
  EXPECT_EQ(query->RowsAffected(), 3);
  query->Unprepare();
  EXPECT_EQ(query->RowsAffected(), 3) << "the count outlives the processor";
  query->Prepare();
  EXPECT_EQ(query->RowsAffected(), -1) << "a new preparation forgets it";
  query->Unprepare();

  // Every statement of the text counts; without an explicit Prepare the run unprepares at its end.
  query->SQL().SetText("update fans set Title = 'x'; delete from fans");
  query->ExecuteSQL();
  EXPECT_FALSE(query->Prepared());
  EXPECT_EQ(query->RowsAffected(), 5);
  RegisterSQLCommand("UPDATE", update);
  RegisterSQLCommand("DELETE", remove);
}

class TdmQueryTest : public TComponent {
 public:
  using TComponent::TComponent;
};

// Reads a data module holding one query "qrySearch" whose body is `body`.
std::unique_ptr<TdmQueryTest> ReadQueryModule(const std::string& body) {
  RegisterSQLMemDatabaseComponents();
  RegisterSQLMemQuery();
  RegisterStreamedClass<TdmQueryTest, TComponent>("TdmQueryTest");
  std::unique_ptr<TdmQueryTest> module(New<TdmQueryTest>(nullptr));
  ReadComponentFromText(*module, "object dmData: TdmQueryTest\n  object qrySearch: TSQLMemQuery\n" + body +
                                     "  end\nend\n");
  return module;
}

TSQLMemQuery& SearchOf(TdmQueryTest& module) {
  return *FoundComponent<TSQLMemQuery>(module, "qrySearch");
}

TEST_F(QueryTest, AFormDefinitionRestoresParametersAndKeepsTheStoredDataThroughASave) {
  const std::unique_ptr<TdmQueryTest> module = ReadQueryModule(R"(    DatabaseName = 'DATASETTEST'
    SQL = (
      'select Title from fans'
      'where lower(Text) like :p and :n = 3 and :m is null'
      'order by Title')
    Data = { 00FF7F80 0A0D }
    ParamData = <
      item
        DataType = ftString
        Name = 'p'
        ParamType = ptInput
        Value = '%rain%'
      end
      item
        DataType = ftInteger
        Name = 'n'
        ParamType = ptInput
        Value = 3
      end
      item
        DataType = ftBoolean
        Name = 'b'
        ParamType = ptInput
        Value = True
      end
      item
        DataType = ftMemo
        Name = 'm'
        ParamType = ptInput
        Value = Null
      end
      item
        DataType = ftDateTime
        Name = 'd'
        ParamType = ptInputOutput
        Value = 45292.5
      end
      item
        DataType = ftFloat
        Name = 'f'
        ParamType = ptInput
        Size = 8
        Precision = 15
        NumericScale = 2
        Value = 2.5
      end>
    Active = True
)");
  TSQLMemQuery& read = SearchOf(*module);
  EXPECT_EQ(read.StoredData(), (std::vector<Byte>{0x00, 0xFF, 0x7F, 0x80, 0x0A, 0x0D}));
  ASSERT_EQ(read.Params().Count(), 6);
  const struct {
    const char* name;
    TFieldType type;
    TVarType kind;
  } expected[] = {{"p", ftString, varString},  {"n", ftInteger, varInteger}, {"b", ftBoolean, varBoolean},
                  {"m", ftMemo, varNull},      {"d", ftDateTime, varDate},   {"f", ftFloat, varDouble}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i].name);
    const TParam& param = *read.Params().Items(i);
    EXPECT_EQ(param.Name(), expected[i].name);
    EXPECT_EQ(param.DataType(), expected[i].type);
    EXPECT_EQ(param.Value().VarType(), expected[i].kind);
  }
  EXPECT_EQ(read.ParamByName("d")->AsDateTime(), 45292.5);
  EXPECT_EQ(read.ParamByName("d")->ParamType(), ptInputOutput);
  EXPECT_EQ(read.ParamByName("f")->NumericScale(), 2);
  ASSERT_TRUE(read.Active()) << "the definition's values ran the text";
  std::string titles;
  for (read.First(); !read.Eof(); read.Next()) titles += read.FieldByName("Title")->AsString() + ",";
  EXPECT_EQ(titles, "Apple,Cherry,Elder,");
  read.Close();

  // Saving the form writes both back as they were read; reading that gives the same query.
  TWriter writer(2);
  writer.WriteDefinedProperties(read);
  const std::unique_ptr<TdmQueryTest> again = ReadQueryModule(writer.Text());
  TSQLMemQuery& copy = SearchOf(*again);
  EXPECT_EQ(copy.StoredData(), read.StoredData());
  EXPECT_TRUE(copy.Params().IsEqual(read.Params())) << writer.Text();

  // A new text drops the stored bytes; a query without parameters or bytes writes neither property.
  copy.SQL().SetText("select Title from fans");
  EXPECT_TRUE(copy.StoredData().empty());
  TWriter empty(2);
  empty.WriteDefinedProperties(copy);
  EXPECT_EQ(empty.Text(), "");
}

// Deep statements are parsed, evaluated and freed by recursion: up to the nesting limits they run on a
// program's stack (in the win64 tree: the Windows main thread's, under Wine), past them they are refused
// with a parse error instead of overflowing it.
TEST_F(QueryTest, DeepStatementsRunUpToTheNestingLimitsAndAreRefusedPastThem) {
  const auto repeated = [](const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
  };
  const auto orChain = [](int terms) {
    std::string chain = "RecID = 1000";
    for (int i = 1; i < terms; ++i) chain += " or RecID = " + std::to_string(1000 + i);
    return chain;
  };
  const struct {
    std::string sql;
    std::string first;  // the first row's first field
  } inside[] = {
      {"select " + repeated("(", 195) + "RecID + 1" + repeated(")", 195) + " from fans where Title = 'Apple'", "4"},
      {"select Title from fans where " + repeated("(", 195) + "Title = 'Apple'" + repeated(")", 195), "Apple"},
      {"select " + repeated("(", 95) + "Title" + repeated(" || 'a')", 95) + " from fans where RecID = 2",
       "Banana" + repeated("a", 95)},
      {"select Title from fans where " + orChain(990) + " or Title = 'Elder'", "Elder"},
      {"select RecID" + repeated(" * 1", 990) + " from fans where Title = 'Elder'", "4"},
  };
  for (const auto& c : inside) {
    SCOPED_TRACE(c.sql.substr(0, 60));
    query->SQL().SetText(c.sql);
    query->Open();
    EXPECT_EQ(query->Fields()[0]->AsString(), c.first);
    query->Close();
  }
  const std::string past[] = {
      "select " + repeated("(", 5000) + "RecID" + repeated(")", 5000) + " from fans",
      "select Title from fans where " + repeated("(", 5000) + "RecID = 1" + repeated(")", 5000),
      "select Title from fans where " + orChain(5000),
  };
  for (const std::string& sql : past) {
    SCOPED_TRACE(sql.substr(0, 60));
    query->SQL().SetText(sql);
    ExpectSQLError([&] { query->Open(); }, SQLMemCode::NestingTooDeep, "");
  }
}

// A program that ends without the engine's finaliser, after a DELETE emptied an indexed table of
// "MEMORY": the engine's globals still go down safely when the process exits (its tables used to be
// taken down by a static destructor after the text collation they compare with was gone).
TEST(QueryProcess, AProgramThatEndsWithoutTheFinaliserExitsCleanly) {
  EXPECT_EXIT(
      {
        InitializeEngineFoundation();
        const auto run = [](const char* sql) {
          TSQLMemQuery query(nullptr);
          query.SQL().SetText(sql);
          query.ExecuteSQL();
        };
        run("CREATE TABLE leftover (id INTEGER, name VARCHAR(20), PRIMARY KEY pk (id))");
        run("CREATE INDEX byName ON leftover (name)");
        run("INSERT INTO leftover (id, name) VALUES (1, 'one')");
        run("INSERT INTO leftover (id, name) VALUES (2, 'two')");
        run("DELETE FROM leftover");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
