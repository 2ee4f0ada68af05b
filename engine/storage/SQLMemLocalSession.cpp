/*
 * Connects a session to a database of the process-wide list and runs at most one transaction on
 * it. An in-memory or temporary database is looked up by name and a disk database by its ANSI and
 * Unicode file names. Only a missing in-memory database is made anew, after which the session
 * registers with the database it has. Table and stream operations go to the connected database,
 * connecting first on demand. The steps that look up or change the list, or start a transaction,
 * hold the list's lock for their whole run, and the nested calls take it again.
 */
#include "engine/storage/SQLMemLocalSession.h"

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/storage/SQLMemDatabaseData.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "engine/storage/SQLMemTransaction.h"

namespace {

using TDatabaseListHold = TThreadList<TSQLMemDatabaseData>::Locked;

// The databases made at start-up, on which no transaction runs.
bool IsStartupDatabase(const AnsiString& name) { return name == "MEMORY" || name == "TEMP"; }

// Raised where the session's database can be neither found in the list nor made, as for a disk
// database that is not listed.
[[noreturn]] void RefuseDatabaseKind() {
  SQLMemError(SQLMemCode::LocalSessionOperationNotSupported, SQLMemOperationNotSupported);
}

}  // namespace

TSQLMemLocalSession::TSQLMemLocalSession() = default;

TSQLMemLocalSession::~TSQLMemLocalSession() {
  try {
    Disconnect();
  } catch (...) {  // a destructor never raises; Disconnect has left the database whatever happened
  }
}

// In-memory and temporary databases match on DatabaseName with an empty Unicode name; disk
// databases match on both file names. Answers nullptr when none matches.
TSQLMemDatabaseData* TSQLMemLocalSession::FindSessionDatabaseData() const {
  TDatabaseListHold hold(DatabaseList());
  if (InMemory != 0 || Temporary != 0) return FindDatabaseData(InMemory != 0, Temporary != 0, DatabaseName, u"");
  return FindDatabaseData(false, false, DatabaseFileName, DatabaseFileNameUnicode);
}

// Makes an in-memory database named by DatabaseFileName when that is set, else by DatabaseName.
// For any other kind it answers nullptr and makes nothing.
TSQLMemDatabaseData* TSQLMemLocalSession::CreateSessionDatabaseData() const {
  TDatabaseListHold hold(DatabaseList());
  if (InMemory == 0) return nullptr;
  // The database joins the process-wide list in its constructor and stays there.
  return new TSQLMemMemoryDatabaseData(DatabaseFileName.empty() ? DatabaseName : DatabaseFileName);
}

// Finds first and creates only on a miss, under one hold, so the lookup and the creation see the
// same list.
TSQLMemDatabaseData* TSQLMemLocalSession::GetSessionDatabaseData() const {
  TDatabaseListHold hold(DatabaseList());
  TSQLMemDatabaseData* database = FindSessionDatabaseData();
  return database != nullptr ? database : CreateSessionDatabaseData();
}

// Does nothing when the session is already in the requested state; otherwise it calls Connect,
// which raises on failure, or Disconnect.
void TSQLMemLocalSession::SetConnected(bool connected) {
  if (connected == GetConnected()) return;
  if (connected)
    Connect();
  else
    Disconnect();
}

void TSQLMemLocalSession::Connect() {
  TDatabaseListHold hold(DatabaseList());
  if (!TryConnect()) RefuseDatabaseKind();
}

// Drops any leftover transaction object without calling Rollback, then connects. Answers false,
// with nothing else changed, when no database can be found or made.
bool TSQLMemLocalSession::TryConnect() {
  TDatabaseListHold hold(DatabaseList());
  transaction_.reset();
  TSQLMemDatabaseData* database = GetSessionDatabaseData();
  if (database == nullptr) return false;
  // A refused registration leaves the session as it was: unconnected.
  database->AddSession(this);
  databaseData_ = database;
  return true;
}

// A session that is not connected returns at once. An open transaction is rolled back first; a
// rollback error is held so the session still leaves its database, and it is raised afterwards.
void TSQLMemLocalSession::Disconnect() {
  if (databaseData_ == nullptr) return;
  TDatabaseListHold hold(DatabaseList());
  std::exception_ptr rollbackError;
  if (transaction_ != nullptr) {
    try {
      transaction_->Rollback();
    } catch (...) {
      rollbackError = std::current_exception();
    }
    transaction_.reset();
  }
  TSQLMemDatabaseData* database = databaseData_;
  // Cleared before RemoveSession, so the session counts as disconnected even if the removal
  // raises.
  databaseData_ = nullptr;
  database->RemoveSession(this);
  if (rollbackError) std::rethrow_exception(rollbackError);
}

// Refuses a database already in the list with DatabaseAlreadyOpen, and any kind other than
// in-memory with operation not supported.
void TSQLMemLocalSession::CreateDatabase() {
  TDatabaseListHold hold(DatabaseList());
  if (FindSessionDatabaseData() != nullptr)
    SQLMemError(SQLMemCode::LocalSessionCreateDatabaseDatabaseAlreadyOpen, SQLMemDatabaseAlreadyOpen);
  TSQLMemDatabaseData* database = CreateSessionDatabaseData();
  if (database == nullptr) RefuseDatabaseKind();
  database->CreateDatabase(this);
}

bool TSQLMemLocalSession::DatabaseExists() const {
  // An in-memory database exists only while it is listed; any other database is checked as a file.
  if (InMemory != 0) return FindSessionDatabaseData() != nullptr;
  return FileExistsAnsiOrWide(DatabaseFileName, DatabaseFileNameUnicode);
}

TSQLMemDatabaseData* TSQLMemLocalSession::DatabaseData() {
  // Connects quietly and answers nullptr when no database can be had; RequireDatabaseData raises
  // instead.
  if (databaseData_ == nullptr) TryConnect();
  return databaseData_;
}

TSQLMemDatabaseData& TSQLMemLocalSession::RequireDatabaseData() {
  if (databaseData_ == nullptr) Connect();
  return *databaseData_;
}

void TSQLMemLocalSession::GetTableNames(TStrings& names) { RequireDatabaseData().GetTableNames(names); }

bool TSQLMemLocalSession::TableExists(const AnsiString& name) { return RequireDatabaseData().TableExists(name); }

void TSQLMemLocalSession::LoadDatabaseFromStream(TStream& stream) { RequireDatabaseData().LoadFromStream(*this, stream); }

void TSQLMemLocalSession::SaveDatabaseToStream(TStream& stream, Byte algorithm, Byte level, Int64 headerSizeValue) {
  RequireDatabaseData().SaveToStream(*this, stream, algorithm, level, headerSizeValue);
}

// Requires a connected session; the callers below check databaseData_ before calling it.
AnsiString TSQLMemLocalSession::ConnectedDatabaseName() const { return databaseData_->Name(); }

void TSQLMemLocalSession::StartTransaction() {
  TDatabaseListHold hold(DatabaseList());
  if (databaseData_ == nullptr) SQLMemError(SQLMemCode::LocalSessionStartTransactionNilPointer, SQLMemNilPointer);
  // A session holds one transaction at a time.
  if (transaction_ != nullptr)
    SQLMemError(SQLMemCode::LocalSessionStartTransactionTransactionAlreadyStarted, SQLMemTransactionAlreadyStarted,
                {ConnectedDatabaseName()});
  // The MEMORY and TEMP databases made at start-up take no transactions.
  if (IsStartupDatabase(databaseData_->Name()))
    SQLMemError(SQLMemCode::LocalSessionStartTransactionTransactionOnlyDiskDatabases,
                SQLMemTransactionOnlyDiskDatabases);
  transaction_ = std::make_unique<TSQLMemTransaction>(*this, *databaseData_);
}

void TSQLMemLocalSession::Commit(bool flush) {
  if (databaseData_ == nullptr) SQLMemError(SQLMemCode::LocalSessionCommitNilPointer, SQLMemNilPointer);
  if (transaction_ == nullptr)
    SQLMemError(SQLMemCode::LocalSessionCommitTransactionNotStarted, SQLMemTransactionNotStarted,
                {ConnectedDatabaseName()});
  // A refused commit has rolled back: the transaction is over either way.
  std::unique_ptr<TSQLMemTransaction> transaction = std::move(transaction_);
  transaction->Commit(flush);
}

void TSQLMemLocalSession::Rollback() {
  if (databaseData_ == nullptr) SQLMemError(SQLMemCode::LocalSessionRollbackNilPointer, SQLMemNilPointer);
  if (transaction_ == nullptr)
    SQLMemError(SQLMemCode::LocalSessionRollbackTransactionNotStarted, SQLMemTransactionNotStarted,
                {ConnectedDatabaseName()});
  // As in Commit, the session's transaction slot is emptied before Rollback runs, so a failing
  // rollback still ends the transaction.
  std::unique_ptr<TSQLMemTransaction> transaction = std::move(transaction_);
  transaction->Rollback();
}
