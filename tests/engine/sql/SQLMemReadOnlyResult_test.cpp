// A read-only result that did not ask to be live is its rows at open, however the engine answers it: a
// kept query over one table may read the table in place, but a write to the table by another statement
// or another component, of any kind, never shows in it while it stays open. It answers as the same text
// with the value written in (always a copy) does, its record count and its current row included; a new
// open shows the table as it is then.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/dataset/SQLMemTable.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "vcl/rtl/Variant.h"

namespace {

class ReadOnlyResultTest : public MemoryQueryTest {
 protected:
  void SetUp() override {
    MemoryQueryTest::SetUp();
    memory_sql::RunText("create table k (id integer, name varchar(10))");
    for (int id = 1; id <= 5; ++id)
      Change("insert into k values (" + std::to_string(id) + ", 'n" + std::to_string(id) + "')");
  }

  static std::unique_ptr<TSQLMemQuery> OpenQuery(const std::string& sql) {
    auto query = std::make_unique<TSQLMemQuery>(nullptr);
    query->SetDatabaseName("MEMORY");
    query->SQL().SetText(sql);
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

}  // namespace
