// A table's structure stamp: every change of its name, fields, indexes or constraints raises it (a
// table made again under its old name never shows the old stamp), and a change of its rows leaves it,
// so that what a kept statement read of the table stays good while the stamp stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/SQLMemTableData.h"
#include "vcl/rtl/AnsiStrings.h"
#include "tests/engine/sql/MemoryQueryTest.h"

namespace {

class StructureStampTest : public MemoryQueryTest {
 protected:
  void SetUp() override {
    MemoryQueryTest::SetUp();
    MakeTables();
  }

  static void MakeTables() {
    memory_sql::RunText("create table sp (id integer, v integer, primary key (id))");
    memory_sql::RunText("create table sc (id integer, pid integer, b integer, note varchar(10))");
    memory_sql::RunText("create index scB on sc (b)");
    memory_sql::RunText("create table sa (id integer, v integer)");
    memory_sql::RunText("alter table sc add (foreign key scFk (pid) references sp)");
    memory_sql::RunText("insert into sp values (1, 10)");
    memory_sql::RunText("insert into sc values (1, 1, 5, 'x')");
  }

  // The stamp of the table of that name in "MEMORY"; 0 when there is none.
  static std::uint64_t Stamp(const std::string& name) {
    std::uint64_t stamp = 0;
    memory_sql::MemoryDatabase().ForEachTable([&](TSQLMemDatabaseTable& table) {
      if (AnsiSameText(table.GetTableName(), name)) stamp = static_cast<TSQLMemTableData&>(table).StructureStamp();
    });
    return stamp;
  }
};

struct StampCase {
  const char* change;
  // The tables whose stamps must rise: each as {name before, name after}.
  std::vector<std::pair<std::string, std::string>> raised;
};

TEST_F(StructureStampTest, EveryChangeOfDefinitionsIndexesOrConstraintsRaisesTheStamp) {
  const std::vector<StampCase> cases = {
      {"create index scNote on sc (note)", {{"sc", "sc"}}},
      {"create unique index scId on sc (id)", {{"sc", "sc"}}},
      {"drop index sc.scB", {{"sc", "sc"}}},
      {"alter table sc add (extra integer)", {{"sc", "sc"}}},
      {"alter table sc drop column note", {{"sc", "sc"}}},
      {"alter table sc alter column (note varchar(20))", {{"sc", "sc"}}},
      {"alter table sc rename column note to remark", {{"sc", "sc"}}},
      {"alter table sc rename to sc2", {{"sc", "sc2"}}},
      {"rename table sc to sc3", {{"sc", "sc3"}}},
      {"alter table sc add primary key scKey (id)", {{"sc", "sc"}}},
      // A foreign key changes its table and the action of the table it references.
      {"alter table sc drop constraint scFk", {{"sc", "sc"}, {"sp", "sp"}}},
      {"alter table sc add (foreign key scFk2 (pid) references sp)", {{"sc", "sc"}, {"sp", "sp"}}},
      // Made again exactly as it was: a new table all the same.
      {"drop table sa; create table sa (id integer, v integer)", {{"sa", "sa"}}},
  };
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.change);
    memory_sql::DropAllTables();
    memory_sql::ResetFixture();
    MakeTables();
    std::vector<std::uint64_t> before;
    for (const auto& [name, _] : c.raised) before.push_back(Stamp(name));
    memory_sql::RunText(c.change);
    for (std::size_t i = 0; i < c.raised.size(); ++i) {
      const std::uint64_t after = Stamp(c.raised[i].second);
      EXPECT_NE(before[i], 0u);
      EXPECT_NE(after, 0u) << c.raised[i].second;
      EXPECT_NE(after, before[i]) << c.raised[i].second;
    }
  }
}

TEST_F(StructureStampTest, ChangesOfRowsLeaveTheStamp) {
  const std::uint64_t child = Stamp("sc");
  const std::uint64_t parent = Stamp("sp");
  for (const char* change : {"insert into sp values (2, 20)", "insert into sc values (2, 2, 6, 'y')",
                             "update sc set b = b + 1", "update sp set v = 11 where id = 1",
                             "delete from sc where id = 2", "select * from sc where b > 0", "delete from sc"}) {
    SCOPED_TRACE(change);
    memory_sql::RunText(change);
    EXPECT_EQ(Stamp("sc"), child);
    EXPECT_EQ(Stamp("sp"), parent);
  }
}

}  // namespace
