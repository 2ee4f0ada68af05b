/*
 * Exercises the database component against the local in-memory engine. The tests cover default
 * naming and registration with the default session, counted connects, renaming and name clashes,
 * and table lookup that leaves a closed database closed. They also cover dropping an in-memory
 * database, detaching data sets on disconnect, the record event hooks, and reading components from
 * a text definition. Every test runs on a fixture that initializes the engine foundation and makes
 * a form the parent of the components. On teardown the fixture frees the form before deleting the
 * engine's data for the tests' own database, so each test starts without that database.
 */
#include "engine/dataset/SQLMemDatabaseComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/storage/SQLMemDatabaseData.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemLocalSession.h"
#include "tests/engine/dataset/DataSetLinkDouble.h"
#include "tests/engine/dataset/DatabaseErrorText.h"
#include "tests/engine/dataset/FoundComponent.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/storage/TableTestSupport.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Reader.h"

namespace {

// An in-memory database of the tests' own, so that no test leaves tables in "MEMORY".
constexpr char kDatabase[] = "DBCOMPONENTTEST";

class DatabaseTest : public ::testing::Test {
 protected:
  // Runs before each test body, so every component a test creates finds the engine foundation
  // initialized.
  void SetUp() override { InitializeEngineFoundation(); }
  void TearDown() override {
    // Freeing the form destroys every component it owns before the engine data is touched.
    form_.reset();
    // FindDatabaseData returns null when no test created the database, and then nothing is
    // deleted.
    if (TSQLMemDatabaseData* data = FindDatabaseData(kDatabase)) delete data;
  }
  // The form owns the new component, and only its name is set here; it is neither connected nor is
  // the engine database created.
  TSQLMemDatabase* NewDatabase(const AnsiString& name = kDatabase) {
    auto* database = New<TSQLMemDatabase>(form_.get());
    database->SetDatabaseName(name);
    return database;
  }
  // Creates a table in the database through a cursor of its connection.
  static void CreateTable(TSQLMemDatabase& database, const AnsiString& tableName) {
    TSQLMemLocalCursor cursor;
    // The tests call this only after Connect, so Connection() is a live engine connection for the
    // cursor to work through.
    cursor.Session = database.Connection();
    cursor.InMemory = 1;
    cursor.TableName = tableName;
    // DiarySchema supplies fields, indexes and constraints together; closing right after creation
    // leaves no cursor holding the table.
    const DiarySchema schema;
    cursor.CreateTable(schema.fields, schema.indexes, schema.constraints);
    cursor.CloseTable();
  }

  // Parent of the components the tests create, so tests may leave them undeleted; resetting it in
  // TearDown frees them.
  std::unique_ptr<TComponent> form_ = std::make_unique<TComponent>(nullptr);
};

// With no name given, the component takes "MEMORY", is in memory, keeps its connection and joins
// the default session. The session finds it by name regardless of case ("memory" here) and forgets
// it once it is deleted.
TEST_F(DatabaseTest, StartsInTheDefaultSessionOverMemory) {
  auto* database = New<TSQLMemDatabase>(form_.get());
  EXPECT_EQ(database->DatabaseName(), "MEMORY");
  EXPECT_TRUE(database->InMemory());
  EXPECT_TRUE(database->KeepConnection());
  EXPECT_FALSE(database->Temporary());
  EXPECT_FALSE(database->Connected());
  EXPECT_EQ(database->Session(), &DefaultSession());
  EXPECT_EQ(DefaultSession().FindDatabase("memory"), database);
  delete database;
  EXPECT_EQ(DefaultSession().FindDatabase("memory"), nullptr);
}

// Two Connect calls raise the reference count to 2, yet one Disconnect brings it to 0 and ends the
// engine session. With an empty name, Connect fails with a message instead of connecting.
TEST_F(DatabaseTest, ConnectCountsUsersAndDisconnectDropsThemAll) {
  TSQLMemDatabase* database = NewDatabase();
  database->CreateDatabase();
  database->Connect();
  database->Connect();
  EXPECT_TRUE(database->Connected());
  EXPECT_EQ(database->ReferenceCount(), 2);
  EXPECT_TRUE(DefaultSession().Active()) << "connecting starts the session";
  database->Disconnect();
  EXPECT_FALSE(database->Connected());
  EXPECT_EQ(database->ReferenceCount(), 0);
  EXPECT_EQ(FindDatabaseData(kDatabase)->GetSessionCount(), 0) << "the engine connection is gone";

  database->SetDatabaseName("");
  EXPECT_EQ(DatabaseErrorText([&] { database->Connect(); }), "Database name missing");
}

// Changing the name or the in-memory flag of a connected database disconnects it, and the new name
// is kept.
TEST_F(DatabaseTest, RenamingAConnectedDatabaseClosesItFirst) {
  TSQLMemDatabase* database = NewDatabase("MEMORY");
  database->SetConnected(true);
  database->SetDatabaseName(kDatabase);
  EXPECT_FALSE(database->Connected());
  EXPECT_EQ(database->DatabaseName(), kDatabase);
  database->SetConnected(true);  // an in-memory database the engine does not have yet is made
  EXPECT_NE(FindDatabaseData(kDatabase), nullptr);
  // Switching InMemory off also drops the connection made under the new name.
  database->SetInMemory(false);
  EXPECT_FALSE(database->Connected());
}

// Names clash regardless of case. A temporary database with no users is freed so that the new
// component takes its name. A clash with a component that is not temporary raises an error
// prefixed by that component's Name, and its old name stays.
TEST_F(DatabaseTest, NameOfAnUnusedTemporaryDatabaseIsTakenOverAndOfAComponentRefused) {
  // Owned by the default session rather than the form, so the only thing that frees it here is the
  // takeover.
  auto* unused = New<TSQLMemDatabase>(&DefaultSession());
  unused->SetTemporary(true);
  unused->SetDatabaseName("Shared");
  TSQLMemDatabase* database = NewDatabase();
  database->SetDatabaseName("shared");
  EXPECT_EQ(DefaultSession().FindDatabase("Shared"), database) << "the temporary database was freed";

  TSQLMemDatabase* other = NewDatabase("Other");
  other->SetName("Other");
  EXPECT_EQ(DatabaseErrorText([&] { other->SetDatabaseName("SHARED"); }),
            "Other: Cannot perform this operation on an open database");
  EXPECT_EQ(other->DatabaseName(), "Other");
}

// TableExists answers for a disconnected database and leaves it disconnected, matches table names
// regardless of case, and gives false for an unknown or empty name.
TEST_F(DatabaseTest, TableExistsLeavesAClosedDatabaseClosed) {
  TSQLMemDatabase* database = NewDatabase();
  database->CreateDatabase();
  database->Connect();
  CreateTable(*database, "Days");
  database->Disconnect();
  EXPECT_TRUE(database->TableExists("days"));
  EXPECT_FALSE(database->Connected());
  EXPECT_FALSE(database->TableExists("Nights"));
  EXPECT_FALSE(database->TableExists(""));
  database->Connect();
  EXPECT_TRUE(database->TableExists("Days"));
  EXPECT_TRUE(database->Connected());
  // A database the engine does not carry cannot connect: no table, and no error.
  TSQLMemDatabase* onDisk = NewDatabase("Elsewhere");
  onDisk->SetInMemory(false);
  EXPECT_FALSE(onDisk->TableExists("Days"));
}

TEST_F(DatabaseTest, DeleteDatabaseDropsAnUnusedInMemoryDatabaseWithItsTables) {
  TSQLMemDatabase* database = NewDatabase();
  database->CreateDatabase();
  database->Connect();
  CreateTable(*database, "Days");
  // Renamed to an empty name right away, so this component names no database.
  TSQLMemDatabase* dropper = NewDatabase("Dropper");
  dropper->SetDatabaseName("");
  // Another component names the database while it is in use elsewhere.
  auto* session = New<TSQLMemSession>(form_.get());
  session->SetSessionName("Dropping");
  auto* inOtherSession = New<TSQLMemDatabase>(session);
  inOtherSession->SetDatabaseName(kDatabase);
  // Refused while kDatabase is still connected through the first component; the error carries its
  // engine code and message.
  ExpectEngineError(
      [&] { inOtherSession->DeleteDatabase(); }, SQLMemCode::DatabaseDeleteDatabaseDatabaseUsedByOtherSessions,
      std::string("Error - database '") + kDatabase + "' is used by other sessions - Native error: 11747");
  database->Disconnect();
  // Once the other connection is gone, the unused in-memory database and its tables are dropped.
  inOtherSession->DeleteDatabase();
  EXPECT_EQ(FindDatabaseData(kDatabase), nullptr);
  inOtherSession->DeleteDatabase();  // a name the engine does not know: nothing
  database->CreateDatabase();
  database->Connect();
  // The recreated database is empty, so the table made before the drop is gone.
  EXPECT_FALSE(database->TableExists("Days"));
}

// Disconnect closes each data set held on the database, including one that keeps its hold on
// close, and detaches them all. The count falls from 2 to 0.
TEST_F(DatabaseTest, DisconnectClosesTheDataSetsAndLetsGoOfOnesThatKeepTheirHold) {
  TSQLMemDatabase* database = NewDatabase("MEMORY");
  database->SetName("Db");
  auto* closing = New<TDataSetDouble>(form_.get());
  auto* keeping = New<TDataSetDouble>(form_.get());
  // This double keeps its hold when closed, so Disconnect itself has to let go of it.
  keeping->keepsHoldOnClose = true;
  closing->Hold();
  keeping->Hold();
  // Hold attaches the double to the database serving "MEMORY", which here is this component.
  ASSERT_EQ(closing->Database(), database);
  EXPECT_EQ(database->DataSetCount(), 2);
  database->Disconnect();
  EXPECT_EQ(database->DataSetCount(), 0);
  EXPECT_EQ(closing->closes, 1);
  EXPECT_EQ(keeping->closes, 1);
  EXPECT_EQ(closing->Database(), nullptr);
  EXPECT_FALSE(database->Connected());
}

// Each Before method returns true only when a handler set abort; without handlers it returns false
// and the After calls do nothing.
TEST_F(DatabaseTest, RecordEventsAnswerWhetherAHandlerAborts) {
  TSQLMemDatabase* database = NewDatabase();
  TSQLMemArrayOfTSQLMemVariant values;
  values.push_back(std::make_unique<TSQLMemVariant>());
  values[0]->SetAsString("2026.12.10");
  // No handlers: nothing aborts.
  EXPECT_FALSE(database->DoBeforeInsertRecord(nullptr, "fans", values));
  EXPECT_FALSE(database->DoBeforeUpdateRecord(nullptr, "fans", values, values));
  EXPECT_FALSE(database->DoBeforeDeleteRecord(nullptr, "fans", values));
  EXPECT_FALSE(database->DoBeforeExecuteSQL(nullptr));
  database->DoAfterInsertRecord(nullptr, "fans", values);

  // Records each handler call in order, so the final comparison also shows which hooks ran and in
  // what sequence.
  std::vector<std::string> seen;
  database->BeforeInsertRecord = [&](TSQLMemDataSet*, const AnsiString& table, const TSQLMemArrayOfTSQLMemVariant& v,
                                     bool& abort) {
    seen.push_back("before insert " + table + " " + v[0]->GetAsString());
    abort = v[0]->GetAsString() == "veto";
  };
  database->AfterDeleteRecord = [&](TSQLMemDataSet*, const AnsiString& table, const TSQLMemArrayOfTSQLMemVariant&) {
    seen.push_back("after delete " + table);
  };
  database->BeforeUpdateRecord = [&](TSQLMemDataSet*, const AnsiString&, const TSQLMemArrayOfTSQLMemVariant& oldV,
                                     const TSQLMemArrayOfTSQLMemVariant& newV, bool& abort) {
    seen.push_back("before update " + oldV[0]->GetAsString() + " " + newV[0]->GetAsString());
    abort = true;
  };
  // The insert handler runs but leaves abort false, because the value is not "veto".
  EXPECT_FALSE(database->DoBeforeInsertRecord(nullptr, "fans", values));
  values[0]->SetAsString("veto");
  EXPECT_TRUE(database->DoBeforeInsertRecord(nullptr, "fans", values));
  // The update handler sets abort whatever the values, so this is true.
  EXPECT_TRUE(database->DoBeforeUpdateRecord(nullptr, "fans", values, values));
  database->DoAfterDeleteRecord(nullptr, "fans", values);
  EXPECT_EQ(seen, (std::vector<std::string>{"before insert fans 2026.12.10", "before insert fans veto",
                                            "before update veto veto", "after delete fans"}));
}

// A data module read from a definition: a session, a database in it that connects once loaded.
class TdmDataTest : public TComponent, public TDefinitionRoot {
 public:
  using TComponent::TComponent;
  // Publishes the handler under the name DbBeforeInsert, so that BeforeInsertRecord =
  // DbBeforeInsert in a streamed definition binds to it. The handler counts calls and always
  // aborts.
  void DefineMethods(TMethodTable& m) override {
    m.Add<TSQLMemBeforeInsertRecord>("DbBeforeInsert",
                                     [this](TSQLMemDataSet*, const AnsiString&, const TSQLMemArrayOfTSQLMemVariant&,
                                            bool& abort) {
                                       ++inserts;
                                       abort = true;
                                     });
  }
  // How many times the bound handler has run.
  int inserts = 0;
};

TEST_F(DatabaseTest, ComponentsAreReadFromAFormDefinition) {
  // Registration lets the text reader create TSQLMemSession, TSQLMemDatabase and the module class
  // from the class names in the definition.
  RegisterSQLMemDatabaseComponents();
  RegisterStreamedClass<TdmDataTest, TComponent>("TdmDataTest");
  auto* module = New<TdmDataTest>(form_.get());
  // Reading sets the published properties; Connected = True connects Db1 to "MEMORY" once it is
  // loaded.
  ReadComponentFromText(*module, R"(object dmData: TdmDataTest
  object Session1: TSQLMemSession
    SessionName = 'Diary'
    KeepConnections = False
  end
  object Db1: TSQLMemDatabase
    DatabaseName = 'MEMORY'
    Connected = True
    BeforeInsertRecord = DbBeforeInsert
  end
end)");
  auto* session = FoundComponent<TSQLMemSession>(*module, "Session1");
  auto* database = FoundComponent<TSQLMemDatabase>(*module, "Db1");
  EXPECT_EQ(session->SessionName(), "Diary");
  EXPECT_FALSE(session->KeepConnections());
  EXPECT_TRUE(database->Connected());
  TSQLMemArrayOfTSQLMemVariant none;
  // True because the streamed handler aborts; the empty value list is simply passed to it.
  EXPECT_TRUE(database->DoBeforeInsertRecord(nullptr, "fans", none));
  EXPECT_EQ(module->inserts, 1);
}

}  // namespace
