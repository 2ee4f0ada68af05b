// A one-table read-only result that the table answers row by row (a look-up by a unique key, a range of
// a key, a condition tested on each record) is read through the table's own cursor over the sought
// rows: no result table is made and no row is copied, for a kept statement's every run and for a fresh
// statement alike. The answers stay those of a copy: the rows at open, whatever another statement
// writes meanwhile, and the table as it is at each new run, after a write or a change of its structure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/SQLMemWorkCounters.h"
#include "tests/engine/sql/NumberedTableTest.h"

namespace {

class PointLookupTest : public NumberedTableTest {
 protected:
  void SetUp() override {
    NumberedTableTest::SetUp();
    MakeNumberedTable("p", "id integer, name varchar(10), n integer, primary key pk (id)", 8, [](int id) {
      return std::to_string(id) + ", 'n" + std::to_string(id) + "', " + std::to_string(id % 3);
    });
  }

  static std::unique_ptr<TSQLMemQuery> NewQuery(const std::string& sql) {
    std::unique_ptr<TSQLMemQuery> query = NumberedTableTest::NewQuery(sql);
    // Prepared, a text with parameters keeps its statement from run to run, as the diary's queries do.
    if (query->Params().Count() > 0) query->Prepare();
    return query;
  }

  // One open of query with every parameter set to value: its rows, and the result tables made and the
  // rows copied meanwhile.
  struct Run {
    SQLRows rows;
    Int64 tables = 0;
    Int64 copied = 0;
  };
  static Run RunWith(TSQLMemQuery& query, int value) {
    for (int i = 0; i < query.Params().Count(); ++i) query.Params().Items(i)->SetAsInteger(value);
    const TSQLMemWorkCounters before = WorkCounters();
    query.Open();
    Run run;
    run.rows = RowsOf(query);
    query.Close();
    run.tables = WorkCounters().ResultTables - before.ResultTables;
    run.copied = WorkCounters().RowsCopied - before.RowsCopied;
    return run;
  }
};

TEST_F(PointLookupTest, AKeptOrFreshRowByRowResultMakesNoResultTableAndCopiesNoRow) {
  const struct {
    const char* kept;   // run with :v = 3, then 5, then 42
    SQLRows at3, at5, at42;
  } cases[] = {
      {"select * from p where id = :v", {"3|n3|0"}, {"5|n5|2"}, {}},
      {"select name from p where id = :v", {"n3"}, {"n5"}, {}},
      {"select id, name from p where :v = id and n = 0", {"3|n3"}, {}, {}},
      {"select id from p where id >= :v and id < 7", {"3", "4", "5", "6"}, {"5", "6"}, {}},
      {"select id, n from p where n = :v - 3", {"3|0", "6|0"}, {"2|2", "5|2", "8|2"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    std::unique_ptr<TSQLMemQuery> query = NewQuery(c.kept);
    // The first run builds the statement, the others rerun it kept.
    for (const auto& [value, expected] : {std::pair{3, c.at3}, {5, c.at5}, {42, c.at42}, {3, c.at3}}) {
      const Run run = RunWith(*query, value);
      EXPECT_EQ(run.rows, expected) << value;
      EXPECT_EQ(run.tables, 0) << value;
      EXPECT_EQ(run.copied, 0) << value;
    }
  }
  // The same look-ups as text without parameters: a fresh statement at every run.
  for (const char* fresh : {"select * from p where id = 4", "select name from p where id = 4"}) {
    SCOPED_TRACE(fresh);
    std::unique_ptr<TSQLMemQuery> query = NewQuery(fresh);
    for (int pass = 0; pass < 2; ++pass) {
      const Run run = RunWith(*query, 0);
      EXPECT_EQ(run.rows, std::string(fresh).find('*') != std::string::npos ? SQLRows{"4|n4|1"} : SQLRows{"n4"});
      EXPECT_EQ(run.tables, 0);
      EXPECT_EQ(run.copied, 0);
    }
  }
}

TEST_F(PointLookupTest, AnOpenLookUpShowsTheRowAtOpenWhileAnotherStatementWritesIt) {
  for (const char* sql : {"select id, name from p where id = :v", "select id, name from p where id = 3"}) {
    SCOPED_TRACE(sql);
    std::unique_ptr<TSQLMemQuery> query = NewQuery(sql);
    if (query->Params().Count() > 0) query->Params().Items(0)->SetAsInteger(3);
    query->Open();
    query->Close();
    query->Open();  // a parameter's text runs kept now
    Change("update p set name = 'changed' where id = 3");
    Change("delete from p where id = 3");
    EXPECT_EQ(RowsOf(*query), SQLRows{"3|n3"});
    EXPECT_EQ(query->RecordCount(), 1);
    query->Close();
    query->Open();
    EXPECT_EQ(RowsOf(*query), SQLRows{});
    query->Close();
    Change("insert into p values (3, 'n3', 0)");
  }
}

TEST_F(PointLookupTest, AKeptLookUpAnswersTheTableAsItIsAfterAWriteOrAChangeOfItsStructure) {
  std::unique_ptr<TSQLMemQuery> query = NewQuery("select * from p where id = :v");
  EXPECT_EQ(RunWith(*query, 2).rows, SQLRows{"2|n2|2"});
  EXPECT_EQ(RunWith(*query, 2).rows, SQLRows{"2|n2|2"});
  // Another statement's writes between runs.
  Change("update p set name = 'two' where id = 2");
  EXPECT_EQ(RunWith(*query, 2).rows, SQLRows{"2|two|2"});
  Change("insert into p values (9, 'n9', 0)");
  EXPECT_EQ(RunWith(*query, 9).rows, SQLRows{"9|n9|0"});
  Change("delete from p where id = 9");
  EXPECT_EQ(RunWith(*query, 9).rows, SQLRows{});
  // A new column shows in the next run; so does the loss of the key's index.
  Change("alter table p add (extra integer default 7)");
  EXPECT_EQ(RunWith(*query, 4).rows, SQLRows{"4|n4|1|7"});
  Change("alter table p drop constraint pk");
  const Run unindexed = RunWith(*query, 4);
  EXPECT_EQ(unindexed.rows, SQLRows{"4|n4|1|7"});
  EXPECT_EQ(unindexed.tables, 0);
  // A table gone is refused as a fresh statement refuses it; made again, it is read as the new one.
  Change("drop table p");
  EXPECT_THROW(RunWith(*query, 4), ESQLMemException);
  EXPECT_FALSE(query->Active());
  Change("create table p (id integer, w varchar(3), primary key (id))");
  Change("insert into p values (4, 'w4')");
  EXPECT_EQ(RunWith(*query, 4).rows, SQLRows{"4|w4"});
}

// A kept join paused between runs whose lookup table went meanwhile is refused as a fresh statement is
// refused; made again, the table is read as the new one.
TEST_F(PointLookupTest, AKeptJoinWhoseTableWentIsRefusedAndReadsTheNewTableOnceItIsBack) {
  MakeNumberedTable("q", "id integer, w varchar(8), primary key (id)", 4,
                    [](int id) { return std::to_string(id) + ", 'w" + std::to_string(id) + "'"; });
  std::unique_ptr<TSQLMemQuery> query = NewQuery("select a.id, b.w from p a join q b on b.id = a.id where a.id = :v");
  for (int v : {1, 2, 3}) EXPECT_EQ(RunWith(*query, v).rows, SQLRows{std::to_string(v) + "|w" + std::to_string(v)});
  Change("drop table q");
  EXPECT_THROW(RunWith(*query, 2), ESQLMemException);
  EXPECT_FALSE(query->Active());
  Change("create table q (id integer, w varchar(8), primary key (id))");
  Change("insert into q values (2, 'new')");
  EXPECT_EQ(RunWith(*query, 2).rows, SQLRows{"2|new"});
  EXPECT_EQ(RunWith(*query, 3).rows, SQLRows{});
}

// Between runs a kept statement's table stays attached while no other statement writes or changes
// it: the next run reads it at once. Another statement's write makes the next run attach again (once),
// and nothing another statement does to the table is refused because of it.
TEST_F(PointLookupTest, AKeptRunStaysAttachedToItsTableWhileNoOtherStatementChangesIt) {
  std::unique_ptr<TSQLMemQuery> query = NewQuery("select * from p where id = :v");
  const auto reattachedBy = [&](int value, const SQLRows& expected) {
    const Int64 before = WorkCounters().SourcesReattached;
    EXPECT_EQ(RunWith(*query, value).rows, expected) << value;
    return WorkCounters().SourcesReattached - before;
  };
  reattachedBy(1, {"1|n1|1"});
  EXPECT_EQ(reattachedBy(2, {"2|n2|2"}), 0);
  EXPECT_EQ(reattachedBy(3, {"3|n3|0"}), 0);
  Change("update p set n = 9 where id = 8");
  EXPECT_EQ(reattachedBy(8, {"8|n8|9"}), 1) << "another statement wrote the table";
  EXPECT_EQ(reattachedBy(8, {"8|n8|9"}), 0);
  // A whole-table change meets no open table: the resting cursor goes out of its way.
  Change("delete from p where id > 6");
  EXPECT_NO_THROW(memory_sql::RunText("alter table p rename to q"));
  EXPECT_THROW(RunWith(*query, 2), ESQLMemException);
  EXPECT_NO_THROW(memory_sql::RunText("alter table q rename to p"));
  EXPECT_EQ(reattachedBy(2, {"2|n2|2"}), 0) << "a new statement opens the table";
  EXPECT_EQ(reattachedBy(5, {"5|n5|2"}), 0);
}

// A kept query's open takes back its field objects still bound while its result shows the columns it
// showed before; a result of another shape makes them anew.
TEST_F(PointLookupTest, AKeptQuerysOpenKeepsItsFieldsBoundWhileItsResultKeepsItsShape) {
  std::unique_ptr<TSQLMemQuery> query = NewQuery("select * from p where id = :v");
  EXPECT_EQ(RunWith(*query, 1).rows, SQLRows{"1|n1|1"});
  query->Params().Items(0)->SetAsInteger(2);
  query->Open();
  TField* const name = query->FieldByName("name");
  query->Close();
  EXPECT_EQ(query->FieldCount(), 0) << "a closed query shows no fields";
  const Int64 before = WorkCounters().FieldsBound;
  for (int id : {3, 5, 42, 4}) {
    query->Params().Items(0)->SetAsInteger(id);
    query->Open();
    EXPECT_EQ(query->FieldByName("name"), name);
    EXPECT_EQ(RowsOf(*query), id == 42 ? SQLRows{} : SQLRows{std::to_string(id) + "|n" + std::to_string(id) + "|" +
                                                             std::to_string(id % 3)});
    query->Close();
  }
  EXPECT_EQ(WorkCounters().FieldsBound - before, 0);
  Change("alter table p add (extra integer default 7)");
  const Int64 beforeNewShape = WorkCounters().FieldsBound;
  query->Open();
  EXPECT_GT(WorkCounters().FieldsBound - beforeNewShape, 0);
  ASSERT_NE(query->FindField("extra"), nullptr);
  EXPECT_EQ(RowsOf(*query), SQLRows{"4|n4|1|7"});
  query->Close();
}

// A kept query that closes and opens again with new values of the same types, its result the table read
// by the key comparisons alone (or a join streamed over two tables so read, or read whole where the join
// looks them up itself), seeks again in place: the run readies no operator tree and compares no
// projection by names. It answers what a fresh statement with those values answers, also after another
// statement's write between runs; a change of the table's structure, or a value that no longer goes into
// the key, makes the run take the ordinary way, which answers as the fresh statement does too.
TEST_F(PointLookupTest, AKeptQuerySeeksAgainInPlaceAndAnswersAsAFreshStatement) {
  memory_sql::RunText("create index pname on p (name)");
  MakeNumberedTable("q", "id integer, pid integer, w varchar(8), primary key (id)", 6, [](int id) {
    return std::to_string(id) + ", " + std::to_string(id % 4) + ", 'w" + std::to_string(id) + "'";
  });
  struct Step {
    std::vector<std::string> values;
    const char* before = nullptr;  // another statement run before this step
    bool inPlace = true;           // the run seeks again without readying a tree
    bool count = false;            // the reader asks the count (a streamed join writes its result)
  };
  const struct {
    const char* kept;
    const char* fresh;  // the kept text with the values written in for :a and :b
    std::vector<Step> steps;
  } cases[] = {
      {"select * from p where id = :a",
       "select * from p where id = {a}",
       {{{"3"}}, {{"5"}}, {{"42"}}, {{"1"}, "update p set name = 'one' where id = 1"}, {{"8"}}}},
      {"select id, name, n from p where :a = id", "select id, name, n from p where {a} = id",
       {{{"3"}}, {{"5"}}, {{"7"}, "delete from p where id = 7"}, {{"6"}}}},
      {"select * from p where id >= :a and id < :b",
       "select * from p where id >= {a} and id < {b}",
       {{{"2", "5"}}, {{"6", "9"}}, {{"7", "7"}}, {{"1", "3"}, "insert into p (id, name, n) values (0, 'n0', 0)"}, {{"0", "2"}}}},
      {"select * from p where id between :a and :b",
       "select * from p where id between {a} and {b}",
       {{{"1", "3"}}, {{"8", "8"}}, {{"5", "2"}}, {{"2", "4"}}}},
      {"select * from p where name = :a",
       "select * from p where name = '{a}'",
       {{{"n3"}}, {{"n5"}}, {{"a name too long for the key"}, nullptr, false}, {{"n2"}, nullptr, false},
        {{"n8"}, nullptr, false}, {{"n4"}}, {{"n6"}}}},
      // A kept join streamed to its query over two tables read in place (the driving side by its keys
      // alone, the other looked up by the join) seeks both again in place too. A reader that asks
      // the count makes the join write its result: that run does not pause.
      {"select a.id, a.name, b.name from p a join p b on b.id = a.n where a.id = :a",
       "select a.id, a.name, b.name from p a join p b on b.id = a.n where a.id = {a}",
       {{{"4"}}, {{"5"}}, {{"2"}}, {{"42"}}, {{"1"}, "update p set name = 'one' where id = 1"},
        {{"3"}, "update p set n = 1 where id = 3"}, {{"7"}, "delete from p where id = 1"},
        {{"9"}, "insert into p values (9, 'n9', 2)"}, {{"2"}, nullptr, true, true}, {{"2"}, nullptr, false}, {{"5"}}}},
      // A natural join (its common column shown once).
      {"select * from p a natural join q b where a.id = :a", "select * from p a natural join q b where a.id = {a}",
       {{{"1"}}, {{"2"}}, {{"3"}}, {{"4"}, "update q set w = 'four' where id = 4"}, {{"6"}}, {{"5"}}}},
      // A left join whose lookup side has no index on its join column, over a range of the driving key.
      {"select p.id, q.w from p left join q on q.pid = p.id where p.id >= :a and p.id < :b",
       "select p.id, q.w from p left join q on q.pid = p.id where p.id >= {a} and p.id < {b}",
       {{{"1", "4"}}, {{"2", "6"}}, {{"5", "5"}}, {{"0", "9"}, "insert into q values (7, 3, 'w7')"},
        {{"3", "4"}, "delete from q where pid = 3"}, {{"1", "3"}}}},
      // Both sides sought by keys of their own, the lookup side read into a hash (no index on n).
      {"select a.id, b.id from p a join p b on b.n = a.n where a.id = :a and b.id <= :b",
       "select a.id, b.id from p a join p b on b.n = a.n where a.id = {a} and b.id <= {b}",
       {{{"1", "4"}}, {{"2", "8"}}, {{"3", "3"}}, {{"5", "6"}, "update p set n = 2 where id = 4"}, {{"4", "8"}},
        {{"42", "8"}}, {{"6", "7"}}}},
      // A new tree after a change of structure seeks by its keys from its second run on.
      {"select * from p where id = :a",
       "select * from p where id = {a}",
       {{{"2"}}, {{"3"}}, {{"4"}}, {{"2"}, "alter table p add (extra integer default 7)", false},
        {{"4"}, nullptr, false}, {{"5"}}, {{"6"}}}},
      {"select a.id, b.id from p a join p b on b.id = a.n where a.id = :a",
       "select a.id, b.id from p a join p b on b.id = a.n where a.id = {a}",
       {{{"4"}}, {{"5"}}, {{"7"}}, {{"8"}, "alter table p add (extra2 integer default 7)", false},
        {{"4"}, nullptr, false}, {{"5"}}, {{"6"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    std::unique_ptr<TSQLMemQuery> query = NewQuery(c.kept);
    int run = 0;
    for (const Step& step : c.steps) {
      if (step.before != nullptr) Change(step.before);
      std::string fresh = c.fresh;
      for (std::size_t i = 0; i < step.values.size(); ++i) {
        const std::string marker = i == 0 ? "{a}" : "{b}";
        fresh.replace(fresh.find(marker), marker.size(), step.values[i]);
        TParam* param = query->ParamByName(i == 0 ? "a" : "b");
        if (step.values[i][0] >= '0' && step.values[i][0] <= '9')
          param->SetAsInteger(std::stoi(step.values[i]));
        else
          param->SetAsString(step.values[i]);
      }
      SCOPED_TRACE(fresh);
      const TSQLMemWorkCounters before = WorkCounters();
      query->Open();
      const Integer count = step.count ? query->RecordCount() : -1;
      const SQLRows rows = RowsOf(*query);
      query->Close();
      const Int64 readied = WorkCounters().OperatorTreesReadied - before.OperatorTreesReadied;
      const Int64 compared = WorkCounters().ProjectionsCompared - before.ProjectionsCompared;
      EXPECT_EQ(WorkCounters().ResultTables - before.ResultTables, step.count ? 1 : 0);
      EXPECT_EQ(rows, Select(fresh));
      if (step.count) {
        EXPECT_EQ(count, static_cast<Integer>(rows.size()));
      }
      // The first run builds the tree and the second restores it from the held plan: both ready one, as
      // the ordinary way does and the runs after it until the held plan seeks by its keys again.
      if (run++ < 2 || !step.inPlace) {
        EXPECT_EQ(readied, 1);
      } else {
        EXPECT_EQ(readied, 0);
        EXPECT_EQ(compared, 0);
      }
    }
  }
}

// An open result read in place by a kept query that sought again in place (one table, or a join streamed
// over two) still shows its rows at open when another statement writes its tables; the next run answers
// the tables as they are then.
TEST_F(PointLookupTest, AResultSoughtAgainInPlaceShowsItsRowsAtOpenWhileAnotherStatementWrites) {
  const struct {
    const char* kept;
    int value;  // after runs with 1, 2 and 3
    const char* update;
    const char* remove;
    int secondId;  // the id of the second row, where the reader stands while the others write
    SQLRows atOpen, next;
  } cases[] = {
      {"select * from p where id >= :v and id < 5", 3, "update p set name = 'changed' where id >= 3",
       "delete from p where id = 4", 4, {"3|n3|0", "4|n4|1"}, {"3|changed|0"}},
      {"select a.id, a.name, b.name from p a join p b on b.id = a.n where a.id >= :v and a.id < 7", 4,
       "update p set name = 'changed' where id >= 1", "delete from p where id = 5", 5, {"4|n4|n1", "5|n5|n2"},
       {"4|changed|changed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    std::unique_ptr<TSQLMemQuery> query = NewQuery(c.kept);
    for (int v : {1, 2, 3}) {
      query->Params().Items(0)->SetAsInteger(v);
      query->Open();
      query->Close();
    }
    query->Params().Items(0)->SetAsInteger(c.value);
    const Int64 before = WorkCounters().OperatorTreesReadied;
    query->Open();
    EXPECT_EQ(WorkCounters().OperatorTreesReadied - before, 0);
    query->Next();
    Change(c.update);
    Change(c.remove);
    EXPECT_EQ(query->FieldByName("id")->AsInteger(), c.secondId);
    EXPECT_EQ(RowsOf(*query), c.atOpen);
    query->Close();
    query->Open();
    EXPECT_EQ(RowsOf(*query), c.next);
    query->Close();
    // The next case starts from the table as the fixture made it.
    Change("delete from p");
    for (int id = 1; id <= 8; ++id)
      Change("insert into p values (" + std::to_string(id) + ", 'n" + std::to_string(id) + "', " +
             std::to_string(id % 3) + ")");
  }
}

}  // namespace
