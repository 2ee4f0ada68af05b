/*
 * Tests of the local session: connecting to the start-up, temporary and fixture databases,
 * creating databases, listing tables, carrying a whole database through a stream, the transaction
 * statements and the table locks a transaction takes, and two sessions inserting from threads. The
 * fixture makes its own in-memory database "SESSIONTEST" in SetUp, so every transaction here runs
 * outside the start-up databases that refuse them. Sessions and cursors come from helpers that own
 * them, and TearDown frees them, then the database, then any database a test made through a
 * session. LockingDatabase stands in a lock log and chosen refusals, so the tests can check the
 * order of lock and unlock calls.
 */
#include "engine/storage/SQLMemLocalSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemTransaction.h"
#include "tests/engine/storage/LocalCursorList.h"
#include "tests/engine/storage/LocalCursorTestSupport.h"
#include "tests/engine/storage/TableTestSupport.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Strings.h"

namespace {

// The fixture's own in-memory database: transactions run on it, and no test leaves a table in "MEMORY".
constexpr char kDatabase[] = "SESSIONTEST";

// Fixture whose helpers return references into owned containers, so a test never frees a session
// or cursor itself.
class LocalSessionTest : public EngineBlocksTest {
 protected:
  void SetUp() override {
    EngineBlocksTest::SetUp();
    database = std::make_unique<TSQLMemMemoryDatabaseData>(kDatabase);
  }
  void TearDown() override {
    // Cursors go first because they work through their sessions, and sessions go before the
    // database they registered with, so no session outlives the database it is counted on.
    cursors_.Clear();
    sessions_.clear();
    database.reset();
    // Databases made on demand outlive their sessions, as the on-demand test shows, so each one is
    // looked up by name as an in-memory database and freed here.
    for (const AnsiString& name : madeDatabases_) delete FindDatabaseData(true, false, name, u"");
    EngineBlocksTest::TearDown();
  }

  // An unconnected session of the kind the database component makes.
  TSQLMemLocalSession& NewSession(const AnsiString& databaseName = kDatabase, bool inMemory = true,
                                  bool temporary = false) {
    // Each session sits behind its own unique_ptr, so the reference returned below stays valid
    // when the vector grows.
    sessions_.push_back(std::make_unique<TSQLMemLocalSession>());
    TSQLMemLocalSession& session = *sessions_.back();
    session.InMemory = inMemory ? 1 : 0;
    session.Temporary = temporary ? 1 : 0;
    session.DatabaseName = databaseName;
    // The file name repeats the database name; a disk session's DatabaseExists looks at the file,
    // as the last check of the create test shows.
    session.DatabaseFileName = databaseName;
    return session;
  }
  TSQLMemLocalSession& Connected(const AnsiString& databaseName = kDatabase, bool inMemory = true,
                                 bool temporary = false) {
    TSQLMemLocalSession& session = NewSession(databaseName, inMemory, temporary);
    // Connecting registers the session with the database it finds and throws for a kind of
    // database the engine does not carry.
    session.SetConnected(true);
    return session;
  }
  // A database that a test makes through a session; freed when the test ends.
  void WillMakeDatabase(const AnsiString& name) { madeDatabases_.push_back(name); }

  TSQLMemLocalCursor& NewCursor(TSQLMemLocalSession& session) {
    // The cursor is an in-memory kind on "Days"; it starts closed and needs a table and Open
    // before it reads.
    return cursors_.Make(session, LocalCursorList::Kind::InMemory, "Days");
  }
  static void Open(TSQLMemLocalCursor& cursor) {
    cursor.OpenTable(nullptr, nullptr, nullptr);
    // A buffer is allocated only on the first open, so opening again keeps the record buffer the
    // cursor already has.
    if (cursor.CurrentRecordBuffer == nullptr) cursor.CurrentRecordBuffer = cursor.AllocRecordBuffer();
    // The index makes navigation run in ascending day order, which every row list below relies on.
    cursor.SetIndexName("ByShortDate");
  }
  // The diary's table in the fixture's database, with a cursor open on it.
  TSQLMemLocalCursor& CreateDays(TSQLMemLocalSession& session) {
    TSQLMemLocalCursor& cursor = NewCursor(session);
    const DiarySchema schema;
    cursor.CreateTable(schema.fields, schema.indexes, schema.constraints);
    Open(cursor);
    return cursor;
  }

  // Inserts one day and returns the result code instead of throwing: 0 on success, a negative code
  // such as a duplicate day's.
  static Integer PostDay(TSQLMemLocalCursor& cursor, const std::string& day, const std::string& title) {
    cursor.InitRecordBuffer(cursor.CurrentRecordBuffer);
    // The buffer is reset and cleared before the fields are put, so nothing of the last posted
    // record is carried into the new one.
    cursor.ClearRecordBuffer(cursor.CurrentRecordBuffer, true);
    PutText(cursor, kShortDateDay, day);
    PutText(cursor, kTitle, title);
    // True asks for an insert; the edit in the rollback test posts with false on the record the
    // cursor stands on.
    cursor.PostRecord(true);
    return cursor.ResultCode;
  }
  // Finds the day and reads it; the dataset keeps the record's position in the buffer's trailer.
  static void GoTo(TSQLMemLocalCursor& cursor, const std::string& day) {
    ASSERT_TRUE(cursor.Locate("ShortDateDay", Variant(day.c_str()), false, false)) << day;
    ASSERT_EQ(cursor.GetRecord(ndCurrent), nrFound);
    // The page and item the cursor stands on are written to the buffer's trailer, and the rollback
    // test counts on them to bring the cursor back to the same day.
    cursor.SetTrailerPosition(cursor.CurrentRecordBuffer,
                              TSQLMemRecordID{cursor.PageNo, static_cast<Word>(cursor.ItemNo)});
  }
  // Reads from the start of the data in index order, one "day|title" string per record.
  static std::vector<std::string> Days(TSQLMemLocalCursor& cursor) {
    std::vector<std::string> days;
    cursor.SetBeginOfData();
    while (cursor.GetRecord(ndNext) == nrFound)
      days.push_back(Text(cursor, kShortDateDay) + "|" + Text(cursor, kTitle));
    return days;
  }

  // Public so tests can compare a session's DatabaseData and session count against the fixture's
  // database.
  std::unique_ptr<TSQLMemMemoryDatabaseData> database;

 private:
  LocalCursorList cursors_;
  std::vector<std::unique_ptr<TSQLMemLocalSession>> sessions_;
  std::vector<AnsiString> madeDatabases_;
};

// ---- connecting ----

TEST_F(LocalSessionTest, SessionsConnectAndDisconnectWithTheirIdsAndOptionBytes) {
  // Option bytes are set before connecting so the checks below show that neither connect nor
  // disconnect touches them.
  TSQLMemLocalSession& first = NewSession();
  first.Option1 = 0x5A;
  first.Option2 = 0x01;
  EXPECT_FALSE(first.GetConnected());
  // -1 marks a session that has never registered.
  EXPECT_EQ(first.SessionId, -1);
  first.SetConnected(true);
  first.SetConnected(true);  // registers once
  TSQLMemLocalSession& second = Connected();
  EXPECT_TRUE(first.GetConnected());
  EXPECT_EQ(first.DatabaseData(), database.get());
  EXPECT_EQ(first.SessionId, 0);
  // Ids are handed out in order of registration: the first session gets 0, the second 1.
  EXPECT_EQ(second.SessionId, 1);
  EXPECT_EQ(database->GetSessionCount(), 2);
  // The component's option bytes come back as it set them.
  EXPECT_EQ(first.Option1, 0x5A);
  EXPECT_EQ(first.Option2, 0x01);

  first.SetConnected(false);
  // A second disconnect is a no-op; the count drops by one only.
  first.SetConnected(false);
  EXPECT_FALSE(first.GetConnected());
  EXPECT_EQ(database->GetSessionCount(), 1);
  EXPECT_EQ(first.Option1, 0x5A);
  EXPECT_EQ(first.Option2, 0x01);
  // Coming back is a new registration with a new id.
  first.SetConnected(true);
  // Ids are not reused: the second session still holds 1, so the returned first session gets 2.
  EXPECT_EQ(first.SessionId, 2);
  EXPECT_EQ(database->GetSessionCount(), 2);
}

TEST_F(LocalSessionTest, EachKindOfSessionFindsItsDatabase) {
  // The first flag pair finds in-memory databases and the second finds temporary ones, matching
  // the session settings used below.
  TSQLMemDatabaseData* memory = FindDatabaseData(true, false, "MEMORY", u"");
  TSQLMemDatabaseData* temp = FindDatabaseData(false, true, "TEMP", u"");
  ASSERT_NE(memory, nullptr);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(Connected("memory").DatabaseData(), memory);  // names compare without case
  EXPECT_EQ(Connected("TEMP", false, true).DatabaseData(), temp);

  // Kinds of database that the engine does not carry are refused and stay unconnected: a disk
  // database, and a temporary one other than "TEMP".
  for (TSQLMemLocalSession* session : {&NewSession("diary.db", false, false), &NewSession("OTHER", false, true)}) {
    ExpectEngineError([&] { session->SetConnected(true); }, SQLMemCode::LocalSessionOperationNotSupported,
                      "Error - operation is not supported - Native error: 10888");
    EXPECT_FALSE(session->GetConnected());
    EXPECT_EQ(session->DatabaseData(), nullptr);
  }
}

TEST_F(LocalSessionTest, AnInMemorySessionMakesItsDatabaseWhichOutlivesTheSession) {
  // Registered first, so TearDown frees the database even when an assertion below stops the test
  // early.
  WillMakeDatabase("ONDEMAND");
  ASSERT_EQ(FindDatabaseData(true, false, "ONDEMAND", u""), nullptr);
  TSQLMemLocalSession& session = Connected("ONDEMAND");
  TSQLMemDatabaseData* made = FindDatabaseData(true, false, "ONDEMAND", u"");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(session.DatabaseData(), made);
  EXPECT_EQ(session.SessionId, 0);
  session.SetConnected(false);
  // The same database object is still found after the only session leaves, with no session counted
  // on it.
  EXPECT_EQ(FindDatabaseData(true, false, "ONDEMAND", u""), made);
  EXPECT_EQ(made->GetSessionCount(), 0);
}

TEST_F(LocalSessionTest, CreateDatabaseMakesANewDatabaseAndRefusesAnOpenOne) {
  WillMakeDatabase("CREATED");
  TSQLMemLocalSession& session = NewSession("CREATED");
  EXPECT_FALSE(session.DatabaseExists());
  // Creating makes the database but leaves the session unconnected; the later checks then see it
  // exists.
  session.CreateDatabase();
  EXPECT_FALSE(session.GetConnected());
  EXPECT_TRUE(session.DatabaseExists());
  ExpectEngineError([&] { session.CreateDatabase(); }, SQLMemCode::LocalSessionCreateDatabaseDatabaseAlreadyOpen,
                    "Cannot create database. Database is already open - Native error: 20092");
  // The fixture's own database already exists, so a fresh session naming it is refused the same
  // way.
  ExpectEngineError([&] { NewSession().CreateDatabase(); }, SQLMemCode::LocalSessionCreateDatabaseDatabaseAlreadyOpen,
                    "Cannot create database. Database is already open - Native error: 20092");
  ExpectEngineError([&] { NewSession("NEWDISK", false, false).CreateDatabase(); },
                    SQLMemCode::LocalSessionOperationNotSupported,
                    "Error - operation is not supported - Native error: 10888");
  // A disk session asks for the file.
  EXPECT_FALSE(NewSession("/no/such/folder/diary.db", false, false).DatabaseExists());
}

TEST_F(LocalSessionTest, TableNamesAndExistenceComeFromTheDatabaseConnectingOnDemand) {
  // Days is made through one connected session; the unconnected session below sees it only through
  // the shared database.
  CreateDays(Connected());
  TSQLMemLocalSession& later = NewSession();
  // The lookup ignores case, and asking connects the session as a side effect, as the next check
  // shows.
  EXPECT_TRUE(later.TableExists("DAYS"));
  EXPECT_TRUE(later.GetConnected());
  EXPECT_FALSE(later.TableExists("Nights"));
  TStringList names;
  later.GetTableNames(names);
  ASSERT_EQ(names.Count(), 1);
  // The list gives the name as it was created, not as it was asked for.
  EXPECT_EQ(names.Strings(0), "Days");
  ExpectEngineError([&] { NewSession("x.db", false, false).TableExists("Days"); },
                    SQLMemCode::LocalSessionOperationNotSupported,
                    "Error - operation is not supported - Native error: 10888");
}

TEST_F(LocalSessionTest, DeletingAConnectedSessionLeavesTheDatabase) {
  auto session = std::make_unique<TSQLMemLocalSession>();
  session->InMemory = 1;
  session->DatabaseName = kDatabase;
  session->SetConnected(true);
  // A transaction is left open on purpose: destroying the session must still take it off the
  // database.
  session->StartTransaction();
  EXPECT_EQ(database->GetSessionCount(), 1);
  session.reset();
  EXPECT_EQ(database->GetSessionCount(), 0);
}

TEST_F(LocalSessionTest, TheDatabaseStreamCarriesEveryTableToAnotherDatabase) {
  TSQLMemLocalSession& session = Connected();
  TSQLMemLocalCursor& days = CreateDays(session);
  ASSERT_EQ(PostDay(days, "2024.03.01", "first"), 0) << days.ErrorText;
  ASSERT_EQ(PostDay(days, "2024.03.02", "second"), 0) << days.ErrorText;
  TSQLMemLocalCursor& notes = NewCursor(session);
  notes.TableName = "Notes";
  const DiarySchema schema;
  notes.CreateTable(schema.fields, schema.indexes, schema.constraints);
  TMemoryStream stream;
  // The open cursor on Days does not stop the save.
  session.SaveDatabaseToStream(stream, 1, 9, 2097152);

  WillMakeDatabase("SESSIONCOPY");
  TSQLMemLocalSession& copy = NewSession("SESSIONCOPY");
  stream.SetPosition(0);
  // The copy database must exist first, so it is registered for TearDown before loading.
  copy.LoadDatabaseFromStream(stream);  // connects on demand
  EXPECT_TRUE(copy.GetConnected());
  // Loading reads exactly to the end: nothing of the stream is left over.
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
  TStringList names;
  copy.GetTableNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(0), "Days");
  EXPECT_EQ(names.Strings(1), "Notes");
  TSQLMemLocalCursor& copied = NewCursor(copy);
  Open(copied);
  // The copied table keeps its index, so the rows read back in day order.
  EXPECT_EQ(Days(copied), (std::vector<std::string>{"2024.03.01|first", "2024.03.02|second"}));

  // A stream that ends before its count.
  TMemoryStream empty;
  // NativeErrorOf gives only the code, enough for a stream with no bytes at all.
  EXPECT_EQ(NativeErrorOf([&] { copy.LoadDatabaseFromStream(empty); }), SQLMemCode::LoadDatabaseStreamReadCount);
  // The temporary database has no stream of its own.
  ExpectEngineError([&] { Connected("TEMP", false, true).SaveDatabaseToStream(stream, 0, 0, 0); },
                    SQLMemCode::ArraysNotImplementedYet, "Not implemented yet - Native error: 30035");
}

// ---- transaction statements ----

TEST_F(LocalSessionTest, TransactionsAreRefusedOnTheStartupDatabasesAndRunOnOthers) {
  // One case per database a session might name; only the fixture's database, not a start-up one,
  // lets a transaction start.
  struct Case {
    const char* database;
    bool inMemory, temporary;
    TSQLMemErrorCode code;  // of StartTransaction; kNoEngineError = it starts
  } cases[] = {
      {"MEMORY", true, false, SQLMemCode::LocalSessionStartTransactionTransactionOnlyDiskDatabases},
      {"Memory", true, false,
       SQLMemCode::LocalSessionStartTransactionTransactionOnlyDiskDatabases},  // the start-up database, whatever case
                                                                               // the component uses
      {"TEMP", false, true, SQLMemCode::LocalSessionStartTransactionTransactionOnlyDiskDatabases},
      {kDatabase, true, false, kNoEngineError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    TSQLMemLocalSession& session = Connected(c.database, c.inMemory, c.temporary);
    const Integer code = NativeErrorOf([&] { session.StartTransaction(); });
    EXPECT_EQ(code, c.code);
    // InTransaction is true only when StartTransaction raised nothing, i.e. the code is 0.
    EXPECT_EQ(session.InTransaction(), c.code == 0);
  }
  ExpectEngineError([&] { Connected("MEMORY").StartTransaction(); },
                    SQLMemCode::LocalSessionStartTransactionTransactionOnlyDiskDatabases,
                    "Cannot start transaction. Only disk databases are allowed for this - Native error: 10831");
}

TEST_F(LocalSessionTest, TransactionStatementsAnswerAsSpecified) {
  TSQLMemLocalSession& unconnected = NewSession();
  // An unconnected session has no database, so each statement reports its own nil-pointer code
  // before any transaction check.
  ExpectEngineError([&] { unconnected.StartTransaction(); }, SQLMemCode::LocalSessionStartTransactionNilPointer,
                    "Nil pointer occured - Native error: 10813");
  ExpectEngineError([&] { unconnected.Commit(false); }, SQLMemCode::LocalSessionCommitNilPointer,
                    "Nil pointer occured - Native error: 10815");
  ExpectEngineError([&] { unconnected.Rollback(); }, SQLMemCode::LocalSessionRollbackNilPointer,
                    "Nil pointer occured - Native error: 10817");

  TSQLMemLocalSession& session = Connected();
  // Connected but with no transaction, commit and rollback each name the database in their
  // message.
  ExpectEngineError([&] { session.Commit(false); }, SQLMemCode::LocalSessionCommitTransactionNotStarted,
                    "Transaction is not started in database 'SESSIONTEST' - Native error: 10816");
  ExpectEngineError([&] { session.Rollback(); }, SQLMemCode::LocalSessionRollbackTransactionNotStarted,
                    "Transaction is not started in database 'SESSIONTEST' - Native error: 10818");
  session.StartTransaction();
  ExpectEngineError([&] { session.StartTransaction(); },
                    SQLMemCode::LocalSessionStartTransactionTransactionAlreadyStarted,
                    "Transaction already started in database 'SESSIONTEST' - Native error: 10814");
  EXPECT_TRUE(session.InTransaction());
  // After a commit or rollback the same session can start again straight away.
  session.Commit(true);
  EXPECT_FALSE(session.InTransaction());
  session.StartTransaction();
  session.Rollback();
  EXPECT_FALSE(session.InTransaction());
  // Disconnecting ends an open transaction.
  session.StartTransaction();
  // Disconnecting with a transaction open ends it without a commit or rollback call.
  session.SetConnected(false);
  EXPECT_FALSE(session.InTransaction());
}

TEST_F(LocalSessionTest, RollbackRestoresCursorPositionsAndShowsTheStoredData) {
  TSQLMemLocalSession& session = Connected();
  TSQLMemLocalCursor& cursor = CreateDays(session);
  ASSERT_EQ(PostDay(cursor, "2024.03.01", "first"), 0) << cursor.ErrorText;
  ASSERT_EQ(PostDay(cursor, "2024.03.02", "second"), 0) << cursor.ErrorText;
  ASSERT_EQ(PostDay(cursor, "2024.03.03", "third"), 0) << cursor.ErrorText;
  // Another session's cursor on the same table keeps its own place.
  TSQLMemLocalCursor& other = NewCursor(Connected());
  Open(other);
  // Another session stands on the third day; its place is moved again inside the transaction to
  // see whether rollback touches it.
  GoTo(other, "2024.03.03");

  GoTo(cursor, "2024.03.02");
  session.StartTransaction();
  PutText(cursor, kTitle, "second, edited");
  cursor.PostRecord(false);
  ASSERT_EQ(cursor.ResultCode, 0) << cursor.ErrorText;
  // After the edit the cursor posts a new day and so stands on the fourth day when the rollback
  // comes.
  ASSERT_EQ(PostDay(cursor, "2024.03.04", "fourth"), 0) << cursor.ErrorText;
  GoTo(other, "2024.03.01");
  EXPECT_EQ(Text(cursor, kShortDateDay), "2024.03.04");
  // A cursor opened during the transaction has nowhere to go back to and keeps its edit.
  TSQLMemLocalCursor& late = NewCursor(session);
  Open(late);
  // This cursor was opened after StartTransaction, so the rollback has no saved place for it.
  GoTo(late, "2024.03.01");
  PutText(late, kTitle, "not posted");
  session.Rollback();

  // The cursor is back on the day it stood on, and shows what the table holds: the rollback undid
  // neither the edit nor the insert.
  EXPECT_FALSE(TSQLMemTransaction::kRollbackDiscardsChanges);
  // The cursor is brought back to the day it stood on when the transaction began, read from the
  // position GoTo wrote.
  EXPECT_EQ(Text(cursor, kShortDateDay), "2024.03.02");
  EXPECT_EQ(Text(cursor, kTitle), "second, edited");
  EXPECT_EQ(cursor.GetRecord(ndNext), nrFound);
  EXPECT_EQ(Text(cursor, kShortDateDay), "2024.03.03");
  // The other session's cursor is not moved by this session's rollback.
  EXPECT_EQ(Text(other, kShortDateDay), "2024.03.01");
  EXPECT_EQ(Text(late, kTitle), "not posted");
  EXPECT_EQ(Days(cursor), (std::vector<std::string>{"2024.03.01|first", "2024.03.02|second, edited", "2024.03.03|third",
                                                    "2024.03.04|fourth"}));
}

TEST_F(LocalSessionTest, RollbackOfACursorWhoseRecordWasDeletedShowsNoDeletedValues) {
  TSQLMemLocalSession& session = Connected();
  TSQLMemLocalCursor& cursor = CreateDays(session);
  ASSERT_EQ(PostDay(cursor, "2024.03.01", "first"), 0) << cursor.ErrorText;
  ASSERT_EQ(PostDay(cursor, "2024.03.02", "second"), 0) << cursor.ErrorText;
  // The cursor stands on the first day before the transaction starts, so that is the place
  // rollback tries to bring it back to.
  GoTo(cursor, "2024.03.01");
  session.StartTransaction();
  cursor.DeleteRecord();
  ASSERT_EQ(cursor.ResultCode, 0) << cursor.ErrorText;
  session.Rollback();
  // The deleted day stays deleted, and the cursor stands on the first day left.
  EXPECT_EQ(cursor.GetRecordCount(), 1);
  // The saved day no longer exists, so the cursor is put on the first day left rather than showing
  // the deleted values.
  EXPECT_EQ(Text(cursor, kShortDateDay), "2024.03.02");
  EXPECT_EQ(cursor.GetRecNo(), 1);
  EXPECT_EQ(Days(cursor), (std::vector<std::string>{"2024.03.02|second"}));
}

// ---- the transaction's table locks ----

// A database that reports table locks of its sessions and refuses the lock modes it is told to.
class LockingDatabase : public TSQLMemMemoryDatabaseData {
 public:
  // The lock tests' sessions connect to "LOCKING" while this object lives on the test's stack.
  LockingDatabase() : TSQLMemMemoryDatabaseData("LOCKING") {}
  void GetSessionTableLocks(Integer /*sessionId*/,
                            std::vector<std::pair<AnsiString, TSQLMemTableLockState>>& locks) override {
    // The same list is reported for every session id; these are the tables a starting transaction
    // locks.
    locks = reported;
  }
  bool LockTable(const AnsiString& tableName, Integer /*sessionId*/, TSQLMemTableLockState& state,
                 Integer mode) override {
    // Names arrive upper-cased in the log even when reported in lower case, as the expected logs
    // show.
    log.push_back("lock " + std::string(tableName) + " " + std::to_string(mode));
    // Marking the table modified during the mode-2 lock makes commit lock it again in mode 3, as
    // the commit log shows.
    if (mode == 2) state.ModificationCount = 1;  // the table is written in the transaction
    // The expected messages tie a refused 0 to 'IS', a refused 2 to 'IRW' and a refused 5, with an
    // exclusive lock reported, to 'X'.
    return mode != refusedMode;
  }
  bool UnlockTable(const AnsiString& tableName, Integer /*sessionId*/, TSQLMemTableLockState& /*state*/) override {
    log.push_back("unlock " + std::string(tableName));
    // refuseUnlock makes each unlock fail so the tests can see how rollback and commit report it.
    return !refuseUnlock;
  }

  std::vector<std::pair<AnsiString, TSQLMemTableLockState>> reported;
  Integer refusedMode = -1;
  bool refuseUnlock = false;
  std::vector<std::string> log;
};

// Each case makes start fail at a different step: a lock already held, or one lock mode refused.
TEST_F(LocalSessionTest, StartingLocksTheReportedTablesOrRefuses) {
  TSQLMemTableLockState exclusive;
  exclusive.ExclusiveCount = 1;
  TSQLMemTableLockState held;
  held.LockCount = 1;
  struct Case {
    TSQLMemTableLockState state;
    Integer refusedMode;
    TSQLMemErrorCode code;
    const char* message;
  } cases[] = {
      {held, -1, SQLMemCode::TransactionCreateRemainingTableLocks,
       "Cannot start transaction due to remaining table locks in table 'days' - Native error: 10824"},
      {exclusive, 5, SQLMemCode::TransactionAddTableLockOrRaiseExclusive,
       "Error - cannot lock table in 'X' mode, table name = 'DAYS', SessionID = 0 - Native error: 10827"},
      {{},
       0,
       SQLMemCode::TransactionAddTableLockOrRaiseShared,
       "Error - cannot lock table in 'IS' mode, table name = 'DAYS', SessionID = 0 - Native error: 10828"},
      {{},
       2,
       SQLMemCode::TransactionAddTableLockOrRaiseSharedWrite,
       "Error - cannot lock table in 'IRW' mode, table name = 'DAYS', SessionID = 0 - Native error: 10829"},
  };
  // Each case gets a fresh database and session; the session is declared after the database and so
  // destroyed before it.
  for (const Case& c : cases) {
    LockingDatabase locking;
    locking.reported = {{"days", c.state}};
    locking.refusedMode = c.refusedMode;
    TSQLMemLocalSession session;
    session.InMemory = 1;
    session.DatabaseName = "LOCKING";
    session.SetConnected(true);
    ExpectEngineError([&] { session.StartTransaction(); }, c.code, c.message);
    EXPECT_FALSE(session.InTransaction());
  }
}

TEST_F(LocalSessionTest, CommitRelocksTheModifiedTablesAndRollsBackWhenOneIsRefused) {
  LockingDatabase locking;
  locking.reported = {{"days", {}}, {"notes", {}}};
  TSQLMemLocalSession session;
  session.InMemory = 1;
  session.DatabaseName = "LOCKING";
  session.SetConnected(true);
  session.StartTransaction();
  // Two tables were reported, so two are locked by the start.
  EXPECT_EQ(session.Transaction()->LockedTableCount(), 2);
  session.Commit(false);
  // Start locks each table in mode 0 then 2; commit then locks each modified table in mode 3 and
  // afterwards unlocks all of them.
  EXPECT_EQ(locking.log, (std::vector<std::string>{"lock DAYS 0", "lock DAYS 2", "lock NOTES 0", "lock NOTES 2",
                                                   "lock DAYS 3", "lock NOTES 3", "unlock DAYS", "unlock NOTES"}));

  locking.log.clear();
  locking.refusedMode = 3;
  session.StartTransaction();
  // The refused mode-3 lock on DAYS stops the commit, so NOTES is never locked in mode 3, yet both
  // tables are still unlocked.
  ExpectEngineError([&] { session.Commit(false); }, SQLMemCode::TransactionCommitCommitFailedRollbackCalled,
                    "Commit operation failed - rollback called. Some of modified tables are locked by other sessions - "
                    "Native error: 10826");
  EXPECT_FALSE(session.InTransaction());
  EXPECT_EQ(locking.log, (std::vector<std::string>{"lock DAYS 0", "lock DAYS 2", "lock NOTES 0", "lock NOTES 2",
                                                   "lock DAYS 3", "unlock DAYS", "unlock NOTES"}));

  // A table the database will not unlock: the rollback says so, and the transaction is over.
  locking.refusedMode = -1;
  locking.refuseUnlock = true;
  session.StartTransaction();
  // Only the first refused unlock is named, DAYS, yet the transaction still ends.
  ExpectEngineError([&] { session.Rollback(); }, SQLMemCode::TransactionReleaseLocksCannotUnlockTableInTransaction,
                    "Cannot unlock table 'DAYS' in transaction, SessionID = 0 - Native error: 10825");
  EXPECT_FALSE(session.InTransaction());
  // A commit swallows it: the commit itself has happened.
  session.StartTransaction();
  // The same refused unlocks go unreported here, since the commit itself has already happened.
  session.Commit(false);
  EXPECT_FALSE(session.InTransaction());
}

TEST_F(LocalSessionTest, AnUnfinishedTransactionIsReportedByItsCheckNotByItsDestructor) {
  TSQLMemLocalSession& session = Connected();
  {
    // The transaction is built straight on the session and database, without StartTransaction.
    TSQLMemTransaction transaction(session, *database);
    ExpectEngineError([&] { transaction.CheckFinished(); }, SQLMemCode::TransactionCheckFinishedTransactionNotFinished,
                      "Transaction is not finished - Native error: 10819");
    EXPECT_FALSE(transaction.Finished());
  }  // leaving it unfinished raises nothing
  TSQLMemTransaction committed(session, *database);
  committed.Commit(false);
  EXPECT_TRUE(committed.Finished());
  // A committed transaction keeps no table locks.
  EXPECT_EQ(committed.LockedTableCount(), 0);
  EXPECT_NO_THROW(committed.CheckFinished());
}

// ---- sessions on threads ----

TEST_F(LocalSessionTest, TwoThreadsWithTheirOwnSessionsInsertIntoOneTableWithoutLoss) {
  // The table is made through one session and filled through two others, one per thread.
  CreateDays(Connected());
  constexpr int kDaysPerThread = 300;
  TSQLMemLocalCursor& first = NewCursor(Connected());
  TSQLMemLocalCursor& second = NewCursor(Connected());
  Open(first);
  Open(second);
  std::vector<std::string> failures[2];
  auto insert = [&](TSQLMemLocalCursor& cursor, char prefix, std::vector<std::string>& failed) {
    for (int i = 0; i < kDaysPerThread; ++i) {
      // Six-digit numbers from 100000 to 100299 keep one width, so text order matches number order
      // within a prefix.
      const std::string day = prefix + std::to_string(100000 + i);
      if (PostDay(cursor, day, std::string(1, prefix)) != 0) failed.push_back(day + ": " + cursor.ErrorText);
    }
  };
  std::thread a(insert, std::ref(first), 'A', std::ref(failures[0]));
  std::thread b(insert, std::ref(second), 'B', std::ref(failures[1]));
  a.join();
  b.join();
  // The message is built only when the check fails, so front() is reached only for a non-empty
  // list.
  EXPECT_TRUE(failures[0].empty()) << failures[0].front();
  EXPECT_TRUE(failures[1].empty()) << failures[1].front();

  EXPECT_EQ(first.GetRecordCount(), 2 * kDaysPerThread);
  const std::vector<std::string> days = Days(first);
  ASSERT_EQ(days.size(), 2u * kDaysPerThread);
  for (int i = 0; i < kDaysPerThread; ++i) {
    // 'A' sorts before 'B', so the index puts all 300 A days first, then all 300 B days.
    EXPECT_EQ(days[i], "A" + std::to_string(100000 + i) + "|A");
    EXPECT_EQ(days[kDaysPerThread + i], "B" + std::to_string(100000 + i) + "|B");
  }
  // Every record took its own RecID.
  std::vector<bool> seen(2 * kDaysPerThread + 1, false);
  first.SetBeginOfData();
  while (first.GetRecord(ndNext) == nrFound) {
    TSQLMemVariant id;
    first.GetFieldValue(id, kRecID, true, false);
    const Int64 recId = id.GetAsLargeInt();
    ASSERT_GE(recId, 1);
    ASSERT_LE(recId, 2 * kDaysPerThread);
    // A repeated RecID would mean two inserts took the same autoincrement value.
    EXPECT_FALSE(seen[recId]) << recId;
    seen[recId] = true;
  }
}

}  // namespace
