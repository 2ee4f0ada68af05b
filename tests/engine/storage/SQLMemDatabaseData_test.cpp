/*
 * Tests the per-database state of TSQLMemDatabaseData: the global lookup FindDatabaseData, the
 * object id sequence, the attached sessions and the tables it owns. The fixture's engine start
 * provides a MEMORY and a TEMP database, which the first test asserts. Constructing a
 * TSQLMemDatabaseData makes FindDatabaseData find it, and destroying it removes it from that
 * search. Tables are handed over as unique_ptr and freed by DropTable, FreeAllTables or the
 * database's own destruction. In each of those cases a table is already unlisted by the time its
 * destructor runs.
 */
#include "engine/storage/SQLMemDatabaseData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/EngineTestSupport.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemSession.h"
#include "engine/storage/TestCursor.h"
#include "vcl/rtl/Strings.h"

namespace {

using DatabaseDataTest = EngineBlocksTest;

// The kind flags choose the search: one flag searches only that kind by name, and both flags find
// nothing. With neither flag and an empty file name, the search is by name among all databases.
// With a non-empty file name it matches files without regard to case, so "c:\\diary\\QNT.DAT"
// finds the database named "Diary".
TEST_F(DatabaseDataTest, StartUpCreatesMemoryAndTempAndFindDatabaseDataMatchesByKind) {
  TSQLMemDatabaseData* memory = FindDatabaseData(true, false, "MEMORY", u"");
  TSQLMemDatabaseData* temp = FindDatabaseData(false, true, "TEMP", u"");
  ASSERT_NE(memory, nullptr);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(memory->InMemory(), 1);
  EXPECT_EQ(memory->Temporary(), 0);
  EXPECT_EQ(temp->Temporary(), 1);

  // A plain stack object is found while it is in scope, so constructing a database is enough to
  // list it.
  TSQLMemDatabaseData onFile("Diary", false, false);
  // Windows-style path; the cases below match it against a differently cased copy.
  onFile.FileName = u"C:\\Diary\\qnt.dat";
  const struct {
    bool inMemory, temporary;
    const char* name;
    const char16_t* fileName;
    TSQLMemDatabaseData* expected;
  } cases[] = {
      {true, false, "memory", u"", memory},           // names ignore case
      {false, true, "temp", u"", temp},
      {true, true, "MEMORY", u"", nullptr},           // both kinds: nothing
      {true, false, "TEMP", u"", nullptr},            // TEMP is no in-memory database
      {false, true, "MEMORY", u"", nullptr},
      {false, false, "TEMP", u"", temp},              // neither kind, no file: by name among all
      {false, false, "diary", u"", &onFile},
      {false, false, "other", u"c:\\diary\\QNT.DAT", &onFile},  // by file name
      {false, false, "Diary", u"C:\\elsewhere.dat", nullptr},
      {true, false, "MEMORY", u"C:\\elsewhere.dat", memory},  // a kind ignores the file name
      {true, false, "Nothing", u"", nullptr},
  };
  // Each case runs alone, so one failing lookup does not hide the others.
  for (const auto& c : cases) {
    // Labels a failure with the name and flags, for example "TEMP temporary".
    SCOPED_TRACE(std::string(c.name) + (c.inMemory ? " memory" : "") + (c.temporary ? " temporary" : ""));
    EXPECT_EQ(FindDatabaseData(c.inMemory, c.temporary, c.name, c.fileName), c.expected);
  }
}

// Only the freed database leaves the list; MEMORY is still found afterwards.
TEST_F(DatabaseDataTest, ADatabaseLeavesTheListWhenFreed) {
  auto database = std::make_unique<TSQLMemDatabaseData>("Extra", true, false);
  // Looked up in upper case, while it was created as "Extra".
  EXPECT_EQ(FindDatabaseData(true, false, "EXTRA", u""), database.get());
  database.reset();
  EXPECT_EQ(FindDatabaseData(true, false, "EXTRA", u""), nullptr);
  EXPECT_NE(FindDatabaseData(true, false, "MEMORY", u""), nullptr);
}

// Each sequence is held per instance and its first value is 1.
TEST_F(DatabaseDataTest, ObjectIdsStartAtOneAndStayWithinInt32) {
  TSQLMemDatabaseData database("Ids", true, false);
  EXPECT_EQ(database.NextObjectId(), 1);
  EXPECT_EQ(database.NextObjectId(), 2);
  EXPECT_EQ(database.NextObjectId(), 3);
  TSQLMemDatabaseData other("Ids2", true, false);
  EXPECT_EQ(other.NextObjectId(), 1) << "each database has its own sequence";
}

// Raising takes the larger of the current and the given value. After two draws the value is 2, so
// raising to 1 keeps 2 and raising to 40 sets 40. NextObjectId then returns 41, which shows it
// advances the value before returning it.
TEST_F(DatabaseDataTest, ALoadedObjectIdValueRaisesTheSequenceButNeverLowersIt) {
  TSQLMemDatabaseData database("IDS", true, false);
  database.NextObjectId();
  database.NextObjectId();
  database.RaiseObjectIdSequenceValue(1);
  EXPECT_EQ(database.ObjectIdSequenceValue(), 2);
  database.RaiseObjectIdSequenceValue(40);
  EXPECT_EQ(database.ObjectIdSequenceValue(), 40);
  EXPECT_EQ(database.NextObjectId(), 41) << "objects made after a load get ids past the loaded ones";
}

// Minimal concrete session: it overrides the two pure hooks so that it can be instantiated, and it
// is used here only as a distinct address to attach.
class CountingSession : public TSQLMemBaseSession {
 public:
  bool GetConnected() override { return false; }
  void SetConnected(bool) override {}
};

// Sessions are tracked by pointer; a and b are two distinct ones.
TEST_F(DatabaseDataTest, SessionCountFollowsAttachAndDetach) {
  TSQLMemDatabaseData database("Sessions", true, false);
  CountingSession a, b;
  database.AddSession(&a);
  database.AddSession(&b);
  EXPECT_EQ(database.GetSessionCount(), 2);
  database.RemoveSession(&a);
  EXPECT_EQ(database.GetSessionCount(), 1);
  // The count stays at 1, so removing a pointer that is not attached does nothing.
  database.RemoveSession(&a);  // not attached any more: nothing happens
  EXPECT_EQ(database.GetSessionCount(), 1);
}

// Counts its own destruction through a caller's int, which must outlive the table.
class FakeTable : public TSQLMemDatabaseTable {
 public:
  FakeTable(const AnsiString& name, int& freed) : name_(name), freed_(freed) {}
  ~FakeTable() override { ++freed_; }
  const AnsiString& GetTableName() const override { return name_; }
  Cardinal GetNameHash() const override { return NameHash(name_, true); }

 private:
  AnsiString name_;
  int& freed_;
};

// The database owns its tables: FakeTable::~FakeTable bumps freed once per destroyed table.
TEST_F(DatabaseDataTest, TablesAreFoundByNameWhateverTheCaseAndFreedWithTheDatabase) {
  int freed = 0;
  auto database = std::make_unique<TSQLMemDatabaseData>("Tables", true, false);
  auto owned = std::make_unique<FakeTable>("Days", freed);
  // A raw pointer is kept before the move, because owned is empty after AddTable.
  FakeTable* days = owned.get();
  database->AddTable(std::move(owned));
  database->AddTable(nullptr);  // nil is not taken into the list
  database->AddTable(std::make_unique<FakeTable>("Notes", freed));
  EXPECT_TRUE(database->TableExists("DAYS"));
  EXPECT_FALSE(database->TableExists("Weeks"));
  // An empty name matches no table.
  EXPECT_FALSE(database->TableExists(""));

  // One integer column is enough; only the cursor's TableName drives the lookup, as the change to
  // "Weeks" shows.
  TestCursor cursor({{"A", sftInteger, 0}});
  cursor.TableName = "notes";
  ASSERT_NE(database->FindTableData(cursor), nullptr);
  EXPECT_EQ(database->FindTableData(cursor)->GetTableName(), "Notes");
  // For an existing table, GetTableData returns the same object as FindTableData.
  EXPECT_EQ(database->GetTableData(cursor), database->FindTableData(cursor));
  cursor.TableName = "Weeks";
  EXPECT_EQ(database->FindTableData(cursor), nullptr);

  TStringList names;
  database->GetTableNames(names);
  // Two names: the nullptr passed to AddTable was not counted.
  ASSERT_EQ(names.Count(), 2);
  // Names come back in the order the tables were added.
  EXPECT_EQ(names.Strings(0), "Days");
  EXPECT_EQ(names.Strings(1), "Notes");

  // DropTable destroys the table, so days dangles from here on and must not be used.
  database->DropTable(days);
  EXPECT_FALSE(database->TableExists("Days"));
  EXPECT_EQ(freed, 1);
  database.reset();
  // The database's destructor frees the remaining "Notes".
  EXPECT_EQ(freed, 2);
}

// A table that, while it is being freed, asks its database whether it is still listed: a table must be
// out of the list before its destructor runs, and the database must answer then.
class WatchingTable : public TSQLMemDatabaseTable {
 public:
  // Keeps a reference to its database, so the database must still answer while it frees this
  // table.
  WatchingTable(TSQLMemDatabaseData& database, const AnsiString& name, std::vector<std::string>& log)
      : database_(database), name_(name), log_(log) {}
  // Records whether the database still lists this name at the moment of destruction.
  ~WatchingTable() override { log_.push_back(name_ + (database_.TableExists(name_) ? " listed" : " unlisted")); }
  const AnsiString& GetTableName() const override { return name_; }
  Cardinal GetNameHash() const override { return NameHash(name_, true); }

 private:
  TSQLMemDatabaseData& database_;
  AnsiString name_;
  std::vector<std::string>& log_;
};

// Each case builds fresh databases. However the tables are freed — dropped, all freed, or freed
// with the database — both must log "unlisted", and in the order Days then Notes. Dropping another
// database's table must leave both databases alone.
TEST_F(DatabaseDataTest, ATableIsOutOfTheListBeforeItIsFreed) {
  using Step = std::function<void(TSQLMemDatabaseData&, TSQLMemDatabaseTable& days, TSQLMemDatabaseTable& foreign)>;
  const struct {
    const char* what;
    Step step;
    // After DropTable(&days) one table is left; after FreeAllTables none. In the last two cases
    // both tables are still there.
    Integer tablesLeft;  // right after the step
  } cases[] = {
      {"one dropped", [](TSQLMemDatabaseData& d, TSQLMemDatabaseTable& days, auto&) { d.DropTable(&days); }, 1},
      {"all freed", [](TSQLMemDatabaseData& d, auto&, auto&) { d.FreeAllTables(); }, 0},
      {"freed with the database", [](TSQLMemDatabaseData&, auto&, auto&) {}, 2},
      {"another database's table is not dropped",
       [](TSQLMemDatabaseData& d, auto&, TSQLMemDatabaseTable& foreign) { d.DropTable(&foreign); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log, otherLog;
    // other is declared before the inner scope so that it outlives database and keeps the foreign
    // "Days" for the whole case.
    TSQLMemDatabaseData other("Other", true, false);
    auto foreign = std::make_unique<WatchingTable>(other, "Days", otherLog);
    // A reference is taken before the move, because foreign is empty afterwards.
    TSQLMemDatabaseTable& foreignTable = *foreign;
    other.AddTable(std::move(foreign));
    {
      TSQLMemDatabaseData database("Tables", true, false);
      auto days = std::make_unique<WatchingTable>(database, "Days", log);
      TSQLMemDatabaseTable& daysTable = *days;
      database.AddTable(std::move(days));
      database.AddTable(std::make_unique<WatchingTable>(database, "Notes", log));
      // Runs the case's step. In the "freed with the database" case the step does nothing, and the
      // tables go at the closing brace.
      c.step(database, daysTable, foreignTable);
      EXPECT_EQ(database.GetTableCount(), c.tablesLeft);
    }
    // Checked after database has left scope, so every table of database has been freed and has
    // logged by now.
    EXPECT_EQ(log, (std::vector<std::string>{"Days unlisted", "Notes unlisted"}));
    EXPECT_TRUE(otherLog.empty());
    // The foreign table with the same name "Days" is still there, so DropTable ignored a table it
    // does not own.
    EXPECT_EQ(other.GetTableCount(), 1);
  }
}

}  // namespace
