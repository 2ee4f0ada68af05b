/*
 * Tests the SQLMem session component and session list through what they do: look-ups by name that
 * ignore case, unique session names, start-up order, nested locking, the shared temporary "MEMORY"
 * database that datasets open when no database component names it, and automatic session naming
 * per owner. Each fixture test starts the engine foundation first and creates its components with
 * form_ as owner. The last test drives start-up and shutdown directly and checks that the global
 * look-ups fail between them.
 */
#include "engine/dataset/SQLMemSessionComponent.h"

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
#include "engine/storage/SQLMemMemoryTable.h"
#include "tests/engine/dataset/DataSetLinkDouble.h"
#include "tests/engine/dataset/DatabaseErrorText.h"
#include "tests/engine/foundation/EngineTestSupport.h"
#include "tests/engine/storage/MemoryTableTestSupport.h"
#include "tests/engine/storage/TableTestSupport.h"

namespace {

class SessionTest : public ::testing::Test {
 protected:
  // Runs before each test so the session list, dataset list and default session exist; without it
  // those look-ups raise the not-initialized error checked in the last test.
  void SetUp() override { InitializeEngineFoundation(); }
  // A form or data module that owns components.
  std::unique_ptr<TComponent> form_ = std::make_unique<TComponent>(nullptr);
};

TEST_F(SessionTest, GetSessionAnswersByNameIgnoringCase) {
  TSQLMemSession* session = New<TSQLMemSession>(form_.get());
  session->SetSessionName("Diary");
  struct Case {
    const char* name;
    TSQLMemSession* expected;
  };
  // The empty name and every case of "Default" resolve to the default session, and "diary" finds
  // "Diary" because the list compares names ignoring case.
  const Case cases[] = {
      {"", &DefaultSession()},       {"Default", &DefaultSession()}, {"default", &DefaultSession()},
      {"DEFAULT", &DefaultSession()}, {"diary", session},              {"Diary", session},
  };
  for (const Case& c : cases) EXPECT_EQ(Sessions().GetSession(c.name), c.expected) << c.name;
  EXPECT_TRUE(DefaultSession().IsDefault());
  EXPECT_FALSE(session->IsDefault());
  // FindSession answers null for an unknown name, while GetSession raises error 20002 and puts the
  // name in the message.
  EXPECT_EQ(Sessions().FindSession("nope"), nullptr);
  ExpectEngineError([] { Sessions().GetSession("nope"); }, SQLMemCode::SessionListGetSessionInvalidSessionName,
                    "Invalid session name 'nope' - Native error: 20002");
}

TEST_F(SessionTest, SessionNamesAreUniqueIgnoringCase) {
  TSQLMemSession* session = New<TSQLMemSession>(form_.get());
  session->SetName("S");
  // "DEFAULT" clashes with "Default" ignoring case; the error is prefixed with the component name
  // "S", and the failed assignment leaves the session name empty.
  EXPECT_EQ(DatabaseErrorText([&] { session->SetSessionName("DEFAULT"); }), "S: Duplicate session name 'DEFAULT'");
  EXPECT_EQ(session->SessionName(), "");
  session->SetSessionName("Mine");
  session->SetSessionName("MINE");  // its own name in another case is no duplicate
  // The new spelling is stored as given rather than the earlier one.
  EXPECT_EQ(session->SessionName(), "MINE");
}

TEST_F(SessionTest, StartingNeedsANameAndStartsTheDefaultSessionFirst) {
  TSQLMemSession* session = New<TSQLMemSession>(form_.get());
  session->SetName("S");
  std::vector<std::string> events;
  session->OnStartup = [&](TObject*) { events.push_back("startup"); };
  // Starting with an empty session name fails and the session stays inactive.
  EXPECT_EQ(DatabaseErrorText([&] { session->SetActive(true); }), "S: Session name missing");
  EXPECT_FALSE(session->Active());

  // The default session is stopped first so the next start must bring it up again, as checked
  // below.
  DefaultSession().SetActive(false);
  session->SetSessionName("Second");
  session->SetActive(true);
  EXPECT_TRUE(DefaultSession().Active());
  ASSERT_NE(session->Manager(), nullptr);
  // Each session gets its own manager, separate from the default session's.
  EXPECT_NE(session->Manager(), DefaultSession().Manager());
  EXPECT_EQ(events, (std::vector<std::string>{"startup", "startup"}));
  // The session name is frozen while the session is active.
  EXPECT_EQ(DatabaseErrorText([&] { session->SetSessionName("Other"); }),
            "S: Cannot perform this operation on an active session");

  session->SetActive(false);
  // Once this session stops, the current manager falls back to the default session's.
  EXPECT_EQ(CurrentSessionManager(), DefaultSession().Manager());
}

TEST_F(SessionTest, LockSessionNestsAndMakesTheSessionCurrent) {
  TSQLMemSession* session = New<TSQLMemSession>(form_.get());
  session->SetSessionName("Locked");
  // Locks nest: two locks start the session once and need two unlocks to balance.
  session->LockSession();
  session->LockSession();
  EXPECT_TRUE(session->Active());
  EXPECT_EQ(CurrentSessionManager(), session->Manager());
  session->UnlockSession();
  session->UnlockSession();
  // A session without a name cannot start: the failed lock leaves nothing locked behind.
  TSQLMemSession* nameless = New<TSQLMemSession>(form_.get());
  // The failed lock throws EDatabaseError, and the lock and unlock that follow on the named
  // session still pair up, so the failure left no count behind.
  EXPECT_THROW(nameless->LockSession(), EDatabaseError);
  session->LockSession();
  session->UnlockSession();
}

// The diary's road: tables that name "MEMORY" and no database component.
TEST_F(SessionTest, DataSetsOnMemoryShareOneTemporaryDatabaseThatGoesWithTheLastHold) {
  std::vector<TSQLMemDatabaseEventKind> events;
  // Records the default session's database events so their order can be checked at the end.
  DefaultSession().OnDBNotify = [&](TSQLMemSession*, TSQLMemDatabaseEventKind kind, TSQLMemDatabase*) {
    events.push_back(kind);
  };
  const int databasesBefore = DefaultSession().DatabaseCount();
  auto* first = New<TDataSetDouble>(form_.get());
  auto* second = New<TDataSetDouble>(form_.get());
  // Neither double names a database component, so both holds land on one temporary in-memory
  // database owned by the default session; it counts two references and two datasets.
  first->Hold();
  second->Hold();
  TSQLMemDatabase* database = first->Database();
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(second->Database(), database);
  EXPECT_TRUE(database->Temporary());
  EXPECT_TRUE(database->InMemory());
  EXPECT_FALSE(database->KeepConnection());
  EXPECT_EQ(database->Owner(), &DefaultSession());
  EXPECT_EQ(database->ReferenceCount(), 2);
  EXPECT_EQ(database->DataSetCount(), 2);
  EXPECT_EQ(DefaultSession().DatabaseCount(), databasesBefore + 1);

  // A table made in "MEMORY" through the database's connection.
  CreateMemoryTable(database->Connection(), "fans");

  // Releasing the first hold drops the count from 2 to 1 and keeps the database listed; the second
  // release at 0 removes it and restores the session's database count.
  first->Release();
  EXPECT_EQ(DefaultSession().FindDatabase("MEMORY"), database);
  EXPECT_EQ(database->ReferenceCount(), 1);
  second->Release();
  EXPECT_EQ(DefaultSession().FindDatabase("MEMORY"), nullptr);
  EXPECT_EQ(DefaultSession().DatabaseCount(), databasesBefore);
  // The second hold adds no event; only the first hold adds and opens, and only the last release
  // closes and removes.
  EXPECT_EQ(events, (std::vector<TSQLMemDatabaseEventKind>{dbAdd, dbOpen, dbClose, dbRemove}));
  // The default session outlives this test and the handler captures a local vector by reference,
  // so the handler is cleared here.
  DefaultSession().OnDBNotify = nullptr;

  // "MEMORY" keeps its tables while no database component holds it: the next hold finds the table.
  auto* third = New<TDataSetDouble>(form_.get());
  third->Hold();
  // The table made as "fans" is found as "FANS", so table names also match ignoring case.
  EXPECT_TRUE(third->Database()->TableExists("FANS"));
  third->Release();
  TSQLMemDatabaseData* memory = FindDatabaseData("MEMORY");
  ASSERT_NE(memory, nullptr);
  EXPECT_TRUE(memory->TableExists("fans"));
  // After the last release no session holds the "MEMORY" data.
  EXPECT_EQ(memory->GetSessionCount(), 0);

  TSQLMemDatabase dropper(nullptr);
  dropper.DeleteDatabase();  // empties "MEMORY"; the database itself stays for the engine's life
  EXPECT_FALSE(memory->TableExists("fans"));
  // The same data object is found again after the tables were deleted.
  EXPECT_EQ(FindDatabaseData("MEMORY"), memory);
}

TEST_F(SessionTest, TemporaryDatabasesAreInMemoryOnlyForDatabasesTheEngineKnows) {
  struct Case {
    const char* name;
    bool inMemory;
  };
  // "TEMP" is known to the engine; "memory" is not the exact name and has no database of its own
  // kind, but the engine finds "MEMORY" by name whatever the case.
  const Case cases[] = {{"MEMORY", true}, {"TEMP", true}, {"memory", true}, {"NoSuchDatabase", false}};
  // Each case makes a dataset with its own database name and deletes it at the end, so no case
  // leaves a hold for the next.
  for (const Case& c : cases) {
    auto* dataSet = New<TDataSetDouble>(form_.get(), c.name);
    if (c.inMemory) {
      dataSet->Hold();
      EXPECT_TRUE(dataSet->Database()->InMemory()) << c.name;
    } else {
      // A database on disk is not a kind this engine carries: the dataset cannot open it, and the
      // temporary database made for the attempt is gone again.
      const int before = DefaultSession().DatabaseCount();
      // The error names the database exactly as the dataset gave it.
      EXPECT_EQ(DatabaseErrorText([&] { dataSet->Hold(); }), std::string("Cannot open database '") + c.name + "'");
      EXPECT_EQ(DefaultSession().DatabaseCount(), before);
    }
    delete dataSet;
  }
}

TEST_F(SessionTest, DatabaseComponentOfTheNameIsFoundAndKeptConnected) {
  // A database component of the program called "MEMORY" is chosen over a temporary one, even for a
  // dataset that names "memory".
  auto* database = New<TSQLMemDatabase>(form_.get());
  database->SetDatabaseName("MEMORY");
  auto* dataSet = New<TDataSetDouble>(form_.get(), "memory");
  dataSet->Hold();
  EXPECT_EQ(dataSet->Database(), database);
  dataSet->Release();
  // Unlike the temporary database, which goes when its count reaches 0, this one stays connected
  // with no references.
  EXPECT_TRUE(database->Connected()) << "a database component of the program keeps its connection";
  EXPECT_EQ(database->ReferenceCount(), 0);
}

// Each session has its own owner, since only one auto-named session per owner is allowed.
TEST_F(SessionTest, AutoSessionNameNumbersSessionsAndGivesNumbersBack) {
  auto formA = std::make_unique<TComponent>(nullptr);
  auto formB = std::make_unique<TComponent>(nullptr);
  auto formC = std::make_unique<TComponent>(nullptr);
  TSQLMemSession* a = New<TSQLMemSession>(formA.get());
  a->SetName("S");
  TSQLMemSession* b = New<TSQLMemSession>(formB.get());
  b->SetName("S");
  auto* dataSetOfB = New<TDataSetDouble>(formB.get());
  a->SetAutoSessionName(true);
  b->SetAutoSessionName(true);
  // Numbers are handed out in the order the property is enabled, giving names of the form S_1 and
  // S_2; the dataset already on formB takes its session's name.
  EXPECT_EQ(a->SessionName(), "S_1");
  EXPECT_EQ(b->SessionName(), "S_2");
  EXPECT_EQ(dataSetOfB->SessionName(), "S_2");
  EXPECT_EQ(DatabaseErrorText([&] { b->SetSessionName("X"); }),
            "S: Cannot modify SessionName while AutoSessionName is enabled");

  // Components that join the owner later take the session too.
  auto* laterDataSet = New<TDataSetDouble>(formB.get());
  auto* laterDatabase = New<TSQLMemDatabase>(formB.get());
  EXPECT_EQ(laterDataSet->SessionName(), "S_2");
  EXPECT_EQ(laterDatabase->Session(), b);
  // Renaming the component renames the session.
  b->SetName("T");
  EXPECT_EQ(b->SessionName(), "T_2");

  // Clearing the property gives the number back (the session keeps its name until renamed); a freed
  // session gives its number back too.
  a->SetAutoSessionName(false);
  a->SetSessionName("Plain");
  TSQLMemSession* c = New<TSQLMemSession>(formC.get());
  c->SetName("S");
  c->SetAutoSessionName(true);
  EXPECT_EQ(c->SessionName(), "S_1");
  // Freeing formB frees b with it, giving back number 2, which d then takes.
  formB.reset();
  auto formD = std::make_unique<TComponent>(nullptr);
  TSQLMemSession* d = New<TSQLMemSession>(formD.get());
  d->SetName("S");
  d->SetAutoSessionName(true);
  EXPECT_EQ(d->SessionName(), "S_2");
}

TEST_F(SessionTest, AutoSessionNameAllowsOneSessionPerOwner) {
  TSQLMemSession* first = New<TSQLMemSession>(form_.get());
  first->SetName("First");
  TSQLMemSession* second = New<TSQLMemSession>(form_.get());
  second->SetName("Second");
  // Enabling fails while the owner holds two sessions and works once the second is deleted.
  EXPECT_EQ(DatabaseErrorText([&] { first->SetAutoSessionName(true); }),
            "First: Cannot enable AutoSessionName property with more than one session on a form or data-module");
  delete second;
  first->SetAutoSessionName(true);
  // Adding another session to the owner fails, and the owner's component count is unchanged
  // afterwards, so the refused session is not left behind.
  const int count = form_->ComponentCount();
  EXPECT_EQ(DatabaseErrorText([&] { New<TSQLMemSession>(form_.get()); }),
            "First: Cannot add a session to the form or data-module while session 'First_1' has AutoSessionName enabled");
  EXPECT_EQ(form_->ComponentCount(), count);
}

}  // namespace

namespace {

// The start-up step makes the lists and the default session; shutdown frees them, and the engine
// refuses the look-ups until it starts again.
TEST(DataSetUnit, StartUpMakesTheDefaultSessionAndShutdownTakesItAway) {
  InitializeEngineFoundation();
  // Start-up leaves only the default session in the list.
  EXPECT_EQ(Sessions().Count(), 1);
  EXPECT_EQ(DefaultSession().SessionName(), "Default");
  // LockList must be paired with UnlockList, even when the list is only read.
  EXPECT_EQ(DataSetList().LockList()->Count(), 0);
  DataSetList().UnlockList();
  FinalizeEngineFoundation();
  // After shutdown each global accessor raises error 20007 instead of answering.
  ExpectEngineError([] { Sessions(); }, SQLMemCode::FreeAndClearDatabaseEngineNotInitialized,
                    "Database Engine is not initialized - Native error: 20007");
  ExpectEngineError([] { DataSetList(); }, SQLMemCode::FreeAndClearDatabaseEngineNotInitialized,
                    "Database Engine is not initialized - Native error: 20007");
  ExpectEngineError([] { DefaultSessionManager(); }, SQLMemCode::FreeAndClearDatabaseEngineNotInitialized,
                    "Database Engine is not initialized - Native error: 20007");
  // Starting again makes a fresh default session named "Default" that is not active.
  InitializeEngineFoundation();
  EXPECT_EQ(DefaultSession().SessionName(), "Default");
  EXPECT_FALSE(DefaultSession().Active());
}

}  // namespace
