// A read-only result that did not ask to be live is its rows at open, however the engine answers it: a
// kept query over one table may read the table in place, but a write to the table by another statement
// or another component, of any kind, never shows in it while it stays open. It answers as the same text
// with the value written in (always a copy) does, its record count and its current row included; a new
// open shows the table as it is then.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemMemory.h"
#include "tests/engine/sql/NumberedTableTest.h"
#include "tests/engine/sql/ThreeRowWindow.h"
#include "vcl/db/DataSource.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Variant.h"

namespace {

class ReadOnlyResultTest : public NumberedTableTest {
 protected:
  void SetUp() override {
    NumberedTableTest::SetUp();
    MakeNumberedTable("k", "id integer, name varchar(10)", 5,
                      [](int id) { return std::to_string(id) + ", 'n" + std::to_string(id) + "'"; });
  }

  static std::unique_ptr<TSQLMemQuery> OpenQuery(const std::string& sql) {
    std::unique_ptr<TSQLMemQuery> query = NewQuery(sql);
    if (query->Params().Count() > 0) query->ParamByName("n")->SetAsInteger(2);
    query->Open();
    return query;
  }

  // Runs the write through a table component of its own.
  static void ThroughTable(const std::function<void(TSQLMemTable&)>& write) {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("MEMORY");
    table.SetTableName("k");
    table.Open();
    write(table);
    table.Close();
  }
};

TEST_F(ReadOnlyResultTest, AnOpenResultNeverShowsALaterWriteFromAStatementOrAComponent) {
  const struct {
    const char* name;
    std::function<void()> write;
    SQLRows after;  // the rows a new open shows
  } writes[] = {
      {"INSERT statement", [] { Change("insert into k values (6, 'n6')"); }, {"3|n3", "4|n4", "5|n5", "6|n6"}},
      {"UPDATE statement", [] { Change("update k set name = 'changed' where id = 3"); },
       {"3|changed", "4|n4", "5|n5"}},
      {"DELETE statement", [] { Change("delete from k where id = 4"); }, {"3|n3", "5|n5"}},
      {"component's insert",
       [] {
         ThroughTable([](TSQLMemTable& t) {
           t.Append();
           t.FieldByName("id")->SetAsInteger(6);
           t.FieldByName("name")->SetAsString("n6");
           t.Post();
         });
       },
       {"3|n3", "4|n4", "5|n5", "6|n6"}},
      {"component's edit",
       [] {
         ThroughTable([](TSQLMemTable& t) {
           ASSERT_TRUE(t.Locate("id", Variant(3), {}));
           t.Edit();
           t.FieldByName("name")->SetAsString("changed");
           t.Post();
         });
       },
       {"3|changed", "4|n4", "5|n5"}},
      {"component's delete",
       [] {
         ThroughTable([](TSQLMemTable& t) {
           ASSERT_TRUE(t.Locate("id", Variant(4), {}));
           t.Delete();
         });
       },
       {"3|n3", "5|n5"}},
      {"bulk UPDATE and DELETE", [] { Change("update k set name = 'x'; delete from k where id > 3"); }, {"3|x"}},
  };
  const SQLRows atOpen{"3|n3", "4|n4", "5|n5"};
  for (const auto& w : writes) {
    SCOPED_TRACE(w.name);
    // The text with a parameter runs twice: the second run is the kept statement's.
    std::unique_ptr<TSQLMemQuery> kept = OpenQuery("select id, name from k where id > :n");
    kept->Close();
    kept->Open();
    std::unique_ptr<TSQLMemQuery> copied = OpenQuery("select id, name from k where id > 2");
    kept->First();
    kept->Next();
    w.write();
    EXPECT_EQ(kept->FieldByName("id")->AsInteger(), 4) << "the current row stays";
    EXPECT_EQ(kept->RecordCount(), 3);
    EXPECT_EQ(copied->RecordCount(), 3);
    EXPECT_EQ(RowsOf(*kept), atOpen);
    EXPECT_EQ(RowsOf(*copied), atOpen);
    // A second write meets the copy the first one left.
    Change("insert into k values (7, 'n7')");
    EXPECT_EQ(RowsOf(*kept), atOpen);
    kept->Close();
    copied->Close();
    Change("delete from k where id = 7");
    kept->Open();
    copied->Open();
    EXPECT_EQ(RowsOf(*kept), w.after);
    EXPECT_EQ(RowsOf(*copied), w.after);
    kept.reset();
    copied.reset();
    memory_sql::RunText("delete from k");
    for (int id = 1; id <= 5; ++id)
      Change("insert into k values (" + std::to_string(id) + ", 'n" + std::to_string(id) + "')");
  }
}

// ---- kept and fresh results, each read to a place, then another's change of its table ----

// A kept text (a parameter, its second run) and a fresh one of the same rows.
struct ResultKind {
  const char* name;
  std::string text;
};

std::vector<ResultKind> KindsOf(const std::string& condition) {
  return {{"kept", "select id, name from k where " + condition + " and id > :n - 2"},
          {"fresh", "select id, name from k where " + condition}};
}

std::unique_ptr<TSQLMemQuery> OpenKind(const ResultKind& kind) {
  std::unique_ptr<TSQLMemQuery> query = NumberedTableTest::NewQuery(kind.text);
  if (query->Params().Count() > 0) {
    query->ParamByName("n")->SetAsInteger(2);
    query->Open();
    query->Close();
  }
  query->Open();
  return query;
}

void Refill(int rows) {
  memory_sql::RunText("delete from k");
  for (int id = 1; id <= rows; ++id)
    memory_sql::RunText("insert into k values (" + std::to_string(id) + ", 'n" + std::to_string(id) + "')");
}

TEST_F(ReadOnlyResultTest, AResultReadToItsEndStaysAtItsEndThroughAWriteOfItsTable) {
  for (const ResultKind& kind : KindsOf("id = 3")) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<TSQLMemQuery> query = OpenKind(kind);
    query->Next();
    ASSERT_TRUE(query->Eof());
    Change("insert into k values (9, 'n9')");
    EXPECT_TRUE(query->Eof()) << "the reader's loop would read the last row again";
    EXPECT_EQ(RowsOf(*query), SQLRows{"3|n3"});
    // A loop that updates the table as it reads runs its body once per row.
    query->First();
    int bodies = 0;
    while (!query->Eof()) {
      ++bodies;
      query->Next();
      Change("update k set name = 'u" + std::to_string(bodies) + "' where id = 3");
    }
    EXPECT_EQ(bodies, 1);
    query.reset();
    Refill(5);
  }
}

TEST_F(ReadOnlyResultTest, AResultOverASubQueryKeepsItsRowsWhenTheOtherTableChanges) {
  memory_sql::RunText("create table o (x integer)");
  const struct {
    const char* condition;
    SQLRows atOpen;
  } shapes[] = {
      {"id in (select x from o)", {"2|n2", "3|n3"}},
      {"id > (select max(x) from o)", {"4|n4", "5|n5"}},
      {"exists (select x from o where x = 4)", {}},
  };
  for (const auto& shape : shapes) {
    for (const ResultKind& kind : KindsOf(shape.condition)) {
      for (const bool readOne : {false, true}) {
        SCOPED_TRACE(std::string(shape.condition) + ", " + kind.name + (readOne ? ", one row read" : ""));
        memory_sql::RunText("delete from o; insert into o values (2); insert into o values (3)");
        std::unique_ptr<TSQLMemQuery> query = OpenKind(kind);
        if (readOne) query->Next();
        Change("insert into o values (4)");
        Change("delete from o where x = 2");
        Change("update k set name = name where id = 1");
        EXPECT_EQ(RowsOf(*query), shape.atOpen);
        query.reset();
        Refill(5);
      }
    }
  }
}

// A change of the table's structure, or a use of the whole table, as a program makes it.
struct TableUse {
  const char* name;
  std::function<void()> run;
  bool tableStays;  // the table "k" is there afterwards
};

TEST_F(ReadOnlyResultTest, AnOpenResultLetsItsTableBeDroppedRenamedEmptiedAlteredLoadedAndSaved) {
  TMemoryStream saved;
  {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("MEMORY");
    table.SetTableName("k");
    table.SaveToStream(saved, 0, 0, 0);
  }
  const auto component = [](const std::function<void(TSQLMemTable&)>& use) {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("MEMORY");
    table.SetTableName("k");
    use(table);
  };
  const TableUse uses[] = {
      {"DROP TABLE", [] { Change("drop table k"); }, false},
      {"RENAME TABLE", [] { Change("rename table k to k2"); }, false},
      {"component's RenameTable", [&] { component([](TSQLMemTable& t) { t.RenameTable("k2"); }); }, false},
      {"component's EmptyTable", [&] { component([](TSQLMemTable& t) { t.EmptyTable(); }); }, true},
      {"ALTER TABLE", [] { Change("alter table k add (extra integer)"); }, true},
      {"component's DeleteTable", [&] { component([](TSQLMemTable& t) { t.DeleteTable(); }); }, false},
      {"load over the table",
       [&] {
         saved.SetPosition(0);
         component([&](TSQLMemTable& t) { t.LoadFromStream(saved); });
       },
       true},
      {"save", [&] {
         TMemoryStream out;
         component([&](TSQLMemTable& t) { t.SaveToStream(out, 0, 0, 0); });
         EXPECT_GT(out.GetSize(), 0);
       },
       true},
  };
  for (const TableUse& use : uses) {
    for (const ResultKind& kind : KindsOf("id > 2")) {
      SCOPED_TRACE(std::string(use.name) + ", " + kind.name);
      std::unique_ptr<TSQLMemQuery> query = OpenKind(kind);
      query->Next();
      EXPECT_NO_THROW(use.run());
      EXPECT_EQ(query->FieldByName("id")->AsInteger(), 4);
      EXPECT_EQ(RowsOf(*query), (SQLRows{"3|n3", "4|n4", "5|n5"}));
      query.reset();
      memory_sql::RunText("drop table k; drop table k2");
      memory_sql::RunText("create table k (id integer, name varchar(10))");
      Refill(5);
      (void)use.tableStays;
    }
  }
}

TEST_F(ReadOnlyResultTest, AChangeWhoseCopyCannotBeMadeIsRefusedWithTheMemoryErrorAndChangesNothing) {
  memory_sql::RunText("create table big (id integer, name varchar(200))");
  for (int id = 1; id <= 400; ++id)
    Change("insert into big values (" + std::to_string(id) + ", '" + std::string(150, 'x') + "')");
  const struct {
    const char* name;
    std::function<void()> write;
  } writers[] = {
      {"INSERT statement", [] { Change("insert into big values (999, 'new')"); }},
      {"component's edit",
       [] {
         TSQLMemTable table(nullptr);
         table.SetDatabaseName("MEMORY");
         table.SetTableName("big");
         table.Open();
         ASSERT_TRUE(table.Locate("id", Variant(7), {}));
         table.Edit();
         table.FieldByName("name")->SetAsString("changed");
         table.Post();
       }},
  };
  struct NoLimitAfter {
    ~NoLimitAfter() { MemoryManager().SetMemoryLimit(0); }
  } noLimitAfter;
  for (const auto& writer : writers) {
    // A table read in place (copied when it changes: the memory error itself), and a join streamed to
    // the query (its rows written when the table changes: the write's error, which names the result
    // table it could not fill).
    const struct {
      const char* text;
      bool streamedJoin;
    } results[] = {{"select id, name from big where id > :n", false},
                   {"select id, name from big where id > 2", false},
                   {"select b.id, b.name from big b join big c on c.id = b.id where b.id > :n", true}};
    for (const auto& [text, streamedJoin] : results) {
      SCOPED_TRACE(std::string(writer.name) + ", " + text);
      std::unique_ptr<TSQLMemQuery> query = NewQuery(text);
      if (query->Params().Count() > 0) query->ParamByName("n")->SetAsInteger(2);
      query->Open();
      query->Next();
      // Room for the writer's own work, not for a copy of 398 rows of 150 characters.
      MemoryManager().SetMemoryLimit(MemoryManager().Allocated() + 48 * 1024);
      Integer code = 0;
      AnsiString refusal;
      try {
        writer.write();
      } catch (const ESQLMemException& e) {
        code = e.NativeError();
      } catch (const Exception& e) {
        refusal = e.Message();
      }
      MemoryManager().SetMemoryLimit(0);
      if (streamedJoin) {
        EXPECT_NE(refusal.find("TEMPORARY_TABLE"), AnsiString::npos) << "refused with: " << refusal;
      } else {
        EXPECT_EQ(code, SQLMemCode::MemoryManagerRefill.Value());
        EXPECT_TRUE(refusal.empty()) << "refused with another error: " << refusal;
      }
      EXPECT_EQ(query->FieldByName("id")->AsInteger(), 4);
      EXPECT_EQ(query->RecordCount(), 398);
      EXPECT_EQ(Select("select count(*) from big where id = 999 or name = 'changed'"), SQLRows{"0"});
      // With room again, the change runs and the result keeps its rows.
      Change("insert into big values (999, 'new')");
      EXPECT_EQ(query->RecordCount(), 398);
      query.reset();
      Change("delete from big where id = 999");
    }
  }
}

TEST_F(ReadOnlyResultTest, TheCopyIsTakenBeneathTheOpenDatasetWithoutAnEventAndWithItsWindowInPlace) {
  Refill(9);
  // What each handler does while the result is open; the write must reach none of them.
  const struct {
    const char* name;
    std::function<void(TSQLMemQuery&, std::vector<std::string>&)> arm;
  } handlers[] = {
      {"handlers that count",
       [](TSQLMemQuery& q, std::vector<std::string>& heard) {
         q.BeforeClose = [&heard](TDataSet*) { heard.push_back("BeforeClose"); };
         q.AfterClose = [&heard](TDataSet*) { heard.push_back("AfterClose"); };
         q.BeforeOpen = [&heard](TDataSet*) { heard.push_back("BeforeOpen"); };
         q.AfterOpen = [&heard](TDataSet*) { heard.push_back("AfterOpen"); };
         q.AfterScroll = [&heard](TDataSet*) { heard.push_back("AfterScroll"); };
       }},
      {"a BeforeClose that refuses",
       [](TSQLMemQuery& q, std::vector<std::string>& heard) {
         q.BeforeClose = [&heard](TDataSet*) {
           heard.push_back("BeforeClose");
           throw EAbort("kept open");
         };
       }},
      {"an AfterOpen that raises",
       [](TSQLMemQuery& q, std::vector<std::string>& heard) {
         q.AfterOpen = [&heard](TDataSet*) {
           heard.push_back("AfterOpen");
           throw Exception("refused");
         };
       }},
      {"an AfterScroll that raises",
       [](TSQLMemQuery& q, std::vector<std::string>& heard) {
         q.AfterScroll = [&heard](TDataSet*) {
           heard.push_back("AfterScroll");
           throw Exception("refused");
         };
       }},
  };
  for (const auto& handler : handlers) {
    for (const ResultKind& kind : KindsOf("id > 2")) {
      SCOPED_TRACE(std::string(handler.name) + ", " + kind.name);
      std::unique_ptr<TSQLMemQuery> query = OpenKind(kind);
      TDataSource source(nullptr);
      source.SetDataSet(query.get());
      ThreeRowLink link;
      link.SetDataSource(&source);
      ASSERT_TRUE(query->Locate("id", Variant(9), {}));
      ASSERT_TRUE(query->Locate("id", Variant(5), {}));
      const std::string window = WindowOf(*query, link);
      ASSERT_EQ(window, "[4 *5 6]");
      std::vector<std::string> heard;
      handler.arm(*query, heard);
      Change("update k set name = 'zz' where id = 4");
      Change("insert into k values (10, 'n10')");
      EXPECT_TRUE(heard.empty()) << heard.front() << " ran inside another statement's write";
      EXPECT_EQ(WindowOf(*query, link), window);
      EXPECT_EQ(query->RecNo(), 3);
      EXPECT_FALSE(query->Eof());
      EXPECT_FALSE(query->Bof());
      query->BeforeClose = nullptr;
      query->AfterOpen = nullptr;
      query->AfterScroll = nullptr;
      query->First();
      EXPECT_EQ(RowsOf(*query), (SQLRows{"3|n3", "4|n4", "5|n5", "6|n6", "7|n7", "8|n8", "9|n9"}));
      link.SetDataSource(nullptr);
      query.reset();
      Refill(9);
    }
  }
}

}  // namespace
