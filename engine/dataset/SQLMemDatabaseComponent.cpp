/*
 * Ties one engine database to a session and manages its engine connection. The constructor joins
 * the owner session or the default one. Connect builds a TSQLMemLocalSession with MakeConnection
 * and opens it while the session is locked, and each further Connect only counts one more user.
 * Disconnect closes every dataset in dataSets_ and then frees the connection. Setters that change
 * the name or the kind of database disconnect first and check the session for a clashing name.
 * CreateDatabase, DeleteDatabase and TableExists act on the database itself, the Do* methods run
 * the optional event handlers, and RegisterSQLMemDatabaseComponents lists the properties a form
 * definition can set.
 */
#include "engine/dataset/SQLMemDatabaseComponent.h"

#include "engine/dataset/SQLMemDataSetLink.h"
#include "engine/dataset/SQLMemMain.h"
#include "engine/dataset/SQLMemSessionComponent.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/storage/SQLMemDatabaseData.h"
#include "engine/storage/SQLMemLocalSession.h"
#include "vcl/db/DBConsts.h"
#include "vcl/db/DataSet.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/PropertyTable.h"

namespace {

// The engine session's first option byte carries the component's read-only state into the connection
// and back out of it; the second has no meaning yet and goes in as 0.
constexpr int kReadOnlyOption = 1;

// Holds a session's LockSession for a scope.
class TSessionHold {
 public:
  // The lock is released in the destructor, so CreateDatabase unlocks the session even when
  // MakeConnection or the engine's CreateDatabase throws.
  explicit TSessionHold(TSQLMemSession& session) : session_(session) { session_.LockSession(); }
  ~TSessionHold() { session_.UnlockSession(); }
  // A copy would unlock the session a second time.
  TSessionHold(const TSessionHold&) = delete;
  TSessionHold& operator=(const TSessionHold&) = delete;

 private:
  TSQLMemSession& session_;
};

// The databases start-up makes live as long as the engine: dropping one empties it.
bool IsStartupDatabase(const TSQLMemDatabaseData& data) { return data.Name() == "MEMORY" || data.Name() == "TEMP"; }

}  // namespace

TSQLMemDatabase::TSQLMemDatabase(TComponent* owner) : TComponent(owner) {
  // An owner that is a session is joined directly; any other owner, or none, leaves the component
  // in the default session.
  auto* ownerSession = dynamic_cast<TSQLMemSession*>(owner);
  session_ = ownerSession != nullptr ? ownerSession : &DefaultSession();
  sessionName_ = session_->SessionName();
  session_->AddDatabase(this);
  // Only sets the flag and never clears it: the first component created under a designing owner
  // turns it on for all later ones.
  if (!DataSetInDesignState && owner != nullptr && owner->ComponentState().Contains(csDesigning))
    DataSetInDesignState = true;
}

TSQLMemDatabase::~TSQLMemDatabase() {
  try {
    Disconnect();
  } catch (...) {  // a destructor never raises; the connection is gone whatever the datasets did
  }
  // Disconnect may have thrown before freeing the connection, so it is freed here in any case.
  connection_.reset();
  // Takes the component out of the session's list, so the session never reaches a freed database.
  if (session_ != nullptr) session_->RemoveDatabase(this);
}

// ---- events ----

bool TSQLMemDatabase::DoBeforeInsertRecord(TSQLMemDataSet* sender, const AnsiString& tableName,
                                           const TSQLMemArrayOfTSQLMemVariant& values) {
  // Starts false, so without a handler, or with one that leaves it alone, the operation goes
  // ahead.
  bool abort = false;
  if (BeforeInsertRecord) BeforeInsertRecord(sender, tableName, values, abort);
  return abort;
}

void TSQLMemDatabase::DoAfterInsertRecord(TSQLMemDataSet* sender, const AnsiString& tableName,
                                          const TSQLMemArrayOfTSQLMemVariant& values) {
  if (AfterInsertRecord) AfterInsertRecord(sender, tableName, values);
}

bool TSQLMemDatabase::DoBeforeUpdateRecord(TSQLMemDataSet* sender, const AnsiString& tableName,
                                           const TSQLMemArrayOfTSQLMemVariant& oldValues,
                                           const TSQLMemArrayOfTSQLMemVariant& newValues) {
  bool abort = false;
  if (BeforeUpdateRecord) BeforeUpdateRecord(sender, tableName, oldValues, newValues, abort);
  return abort;
}

void TSQLMemDatabase::DoAfterUpdateRecord(TSQLMemDataSet* sender, const AnsiString& tableName,
                                          const TSQLMemArrayOfTSQLMemVariant& oldValues,
                                          const TSQLMemArrayOfTSQLMemVariant& newValues) {
  if (AfterUpdateRecord) AfterUpdateRecord(sender, tableName, oldValues, newValues);
}

bool TSQLMemDatabase::DoBeforeDeleteRecord(TSQLMemDataSet* sender, const AnsiString& tableName,
                                           const TSQLMemArrayOfTSQLMemVariant& values) {
  bool abort = false;
  if (BeforeDeleteRecord) BeforeDeleteRecord(sender, tableName, values, abort);
  return abort;
}

void TSQLMemDatabase::DoAfterDeleteRecord(TSQLMemDataSet* sender, const AnsiString& tableName,
                                          const TSQLMemArrayOfTSQLMemVariant& values) {
  if (AfterDeleteRecord) AfterDeleteRecord(sender, tableName, values);
}

bool TSQLMemDatabase::DoBeforeExecuteSQL(TSQLMemQuery* sender) {
  bool abort = false;
  if (BeforeExecuteSQL) BeforeExecuteSQL(sender, abort);
  return abort;
}

void TSQLMemDatabase::DoAfterExecuteSQL(TSQLMemQuery* sender) {
  if (AfterExecuteSQL) AfterExecuteSQL(sender);
}

// ---- connection ----

void TSQLMemDatabase::SetConnected(bool value) {
  // While a form is read the value is only stored; Loaded connects once DatabaseName, InMemory and
  // the other properties all hold their read values.
  if (ComponentState().Contains(csReading)) {
    streamedConnected_ = value;
    return;
  }
  if (value == Connected()) return;
  if (value)
    Connect();
  else
    Disconnect();
}

void TSQLMemDatabase::CheckDatabaseName() const {
  // A temporary component may have an empty name.
  if (databaseName_.empty() && !temporary_) DatabaseError(SDatabaseNameMissing, this);
}

std::unique_ptr<TSQLMemLocalSession> TSQLMemDatabase::MakeConnection() {
  auto connection = std::make_unique<TSQLMemLocalSession>();
  // For example, temporary_ with the name "TEMP" gives InMemory 0, Temporary 1 and file name
  // "TEMP", while temporary_ with the name "X" is treated like any other database.
  const bool temporaryDatabase = temporary_ && databaseName_ == "TEMP";
  connection->InMemory = inMemory_ && !temporaryDatabase ? 1 : 0;
  connection->Temporary = temporaryDatabase ? 1 : 0;
  connection->DatabaseName = databaseName_;
  // In-memory and temporary connections take the database name as file name; only a file database
  // uses databaseFileName_.
  connection->DatabaseFileName = connection->InMemory != 0 || temporaryDatabase ? databaseName_ : databaseFileName_;
  connection->DatabaseFileNameUnicode = databaseFileNameUnicode_;
  connection->Option1 = readOnly_ ? kReadOnlyOption : 0;
  connection->Option2 = 0;
  return connection;
}

void TSQLMemDatabase::Connect() {
  // A nested Connect only counts a user, but Disconnect ignores the count and closes at once.
  if (Connected()) {
    ++referenceCount_;
    return;
  }
  CheckDatabaseName();
  AttachSession(true);
  TSQLMemSession& session = *session_;
  // Held from building the connection until after the open notification; each exit below unlocks
  // it before returning or throwing.
  session.LockSession();
  std::unique_ptr<TSQLMemLocalSession> connection;
  try {
    connection = MakeConnection();
  } catch (...) {  // no connection: reported below in the component's own words
  }
  // A MakeConnection exception was swallowed above, so the error raised here carries the
  // component's own message.
  if (connection == nullptr) {
    session.UnlockSession();
    DatabaseError(SQLMemDatabaseOpenError, this);
  }
  // A form still being created opens its databases quietly when it can: the form still comes up.
  const bool quiet = OwnerBeingCreated(this);
  try {
    connection->SetConnected(true);
  } catch (...) {
    connection.reset();
    session.UnlockSession();
    // The quiet case returns with no connection and no user counted.
    if (quiet) return;
    throw;
  }
  readOnly_ = connection->Option1 == kReadOnlyOption;
  connection_ = std::move(connection);
  try {
    // connection_ is already set, so the component counts as connected while the session is
    // notified.
    DefaultSession().DBNotification(dbOpen, this);
  } catch (...) {
    session.UnlockSession();
    if (quiet) return;
    throw;
  }
  session.UnlockSession();
  // The first user is counted only after the open and the notification succeed.
  ++referenceCount_;
}

void TSQLMemDatabase::Disconnect() {
  if (!Connected()) return;
  if (DataSetUnitStarted()) DefaultSession().DBNotification(dbClose, this);
  // Each close releases the dataset's hold and so takes it out of the list; a dataset that keeps its
  // hold over a close is let go here, so that the loop always ends. The extra use keeps the last
  // release from freeing a temporary database in the middle of its own disconnect.
  ++referenceCount_;
  while (dataSets_.Count() > 0) {
    TSQLMemDataSetLink* dataSet = dataSets_.Last();
    dataSet->CloseDataSet();
    dataSets_.Remove(dataSet);
  }
  // Freed only after the datasets are closed, so each one closes against a live connection.
  connection_.reset();
  referenceCount_ = 0;
}

void TSQLMemDatabase::AttachSession(bool mustExist) {
  // When mustExist is false FindSession may return null, which leaves the current session in
  // place.
  TSQLMemSession* session = mustExist ? Sessions().GetSession(sessionName_) : Sessions().FindSession(sessionName_);
  if (session != nullptr && session != session_) {
    if (session_ != nullptr) session_->RemoveDatabase(this);
    session_ = session;
    // Registers for Notification, so the component learns when a session it does not share an
    // owner with is removed.
    if (session->Owner() != Owner()) session->FreeNotification(this);
    session->AddDatabase(this);
    try {
      CheckNameConflict(databaseName_);
    } catch (...) {
      // On a clash the component stays in the new session but keeps no name, and the error passes
      // on.
      databaseName_.clear();
      throw;
    }
  }
  if (mustExist && session_ != nullptr) session_->SetActive(true);
}

void TSQLMemDatabase::CheckNameConflict(const AnsiString& name) {
  if (forced_ || name.empty() || session_ == nullptr) return;
  TSQLMemDatabase* other = nullptr;
  // Stops at the first other database with the name, compared without case: "Sales" clashes with
  // "SALES".
  for (int i = 0; i < session_->DatabaseCount() && other == nullptr; ++i) {
    TSQLMemDatabase* database = session_->Databases(i);
    if (database != this && AnsiCompareText(database->DatabaseName(), name) == 0) other = database;
  }
  if (other == nullptr) return;
  // A temporary database that nobody uses gives its name up; any other keeps it.
  if (!other->temporary_ || other->referenceCount_ > 0) DatabaseError(SDatabaseOpen, this);
  // The freed component's destructor removes it from the session's list.
  delete other;
}

void TSQLMemDatabase::CheckCanChange() {
  if (Connected()) DatabaseError(SDatabaseOpen, this);
}

void TSQLMemDatabase::DisconnectForChange(const AnsiString& name) {
  Disconnect();
  // While a form is read, the checks are skipped and only the disconnect happens.
  if (ComponentState().Contains(csReading)) return;
  CheckCanChange();
  CheckNameConflict(name);
}

void TSQLMemDatabase::CheckForDatabaseOperation() {
  CheckDatabaseName();
  AttachSession(true);
  CheckCanChange();
}

void TSQLMemDatabase::SetDatabaseName(const AnsiString& value) {
  if (value == databaseName_) return;
  // A forced component takes the new name with no disconnect or name check.
  if (!forced_) DisconnectForChange(value);
  databaseName_ = value;
}

void TSQLMemDatabase::SetInMemory(bool value) {
  if (value == inMemory_) return;
  DisconnectForChange(databaseName_);
  inMemory_ = value;
}

void TSQLMemDatabase::SetKeepConnection(bool value) {
  if (value == keepConnection_) return;
  keepConnection_ = value;
  // Turning it off while nobody uses the database closes it now; with users the connection stays.
  if (!value && referenceCount_ == 0) Disconnect();
}

void TSQLMemDatabase::SetSessionName(const AnsiString& value) {
  if (value == sessionName_) return;
  Disconnect();
  sessionName_ = value;
}

void TSQLMemDatabase::SetSession(TSQLMemSession* session) {
  if (session == session_) {
    // The same session only refreshes the stored name, with no disconnect.
    sessionName_ = session->SessionName();
    return;
  }
  Disconnect();
  if (session_ != nullptr) session_->RemoveDatabase(this);
  session_ = session;
  sessionName_ = session->SessionName();
  session->AddDatabase(this);
}

void TSQLMemDatabase::SessionFreed(TSQLMemSession* session) noexcept {
  if (session != session_) return;
  try {
    Disconnect();
  } catch (...) {  // the session is going whatever the datasets did
  }
  // Repeated after the swallowed Disconnect, so the component ends detached even if the datasets
  // failed to close.
  connection_.reset();
  referenceCount_ = 0;
  session_ = nullptr;
  sessionName_.clear();
}

void TSQLMemDatabase::AddDataSet(TSQLMemDataSetLink* dataSet) {
  // A dataset that is already listed is not added twice, so one RemoveDataSet takes it out.
  if (dataSets_.IndexOf(dataSet) < 0) dataSets_.Add(dataSet);
}

void TSQLMemDatabase::RemoveDataSet(TSQLMemDataSetLink* dataSet) { dataSets_.Remove(dataSet); }

// ---- database operations ----

void TSQLMemDatabase::CreateDatabase() {
  CheckForDatabaseOperation();
  TSessionHold hold(*session_);
  std::unique_ptr<TSQLMemLocalSession> connection = MakeConnection();
  // Only the connection's settings are needed; it is never opened, and the engine's CreateDatabase
  // works from them.
  if (connection == nullptr) DatabaseError(SQLMemCannotCreateDatabase, this);
  connection->CreateDatabase();
}

void TSQLMemDatabase::DeleteDatabase() {
  // Forced deletes skip the name, session and open checks.
  if (!forced_) CheckForDatabaseOperation();
  if (!inMemory_) {
    // The Unicode file name wins whenever it is set.
    if (!databaseFileNameUnicode_.empty())
      DeleteFile(databaseFileNameUnicode_);
    else
      DeleteFile(databaseFileName_);
    return;
  }
  // The engine's database list stays locked for both the lookup and the delete.
  TThreadList<TSQLMemDatabaseData>::Locked hold(DatabaseList());
  TSQLMemDatabaseData* data = FindDatabaseData(databaseName_);
  if (data == nullptr) return;
  // Without forced_, a database with sessions attached is refused; a forced delete goes ahead
  // regardless.
  if (!forced_ && data->GetSessionCount() > 0)
    SQLMemError(SQLMemCode::DatabaseDeleteDatabaseDatabaseUsedByOtherSessions, SQLMemDatabaseUsedByOtherSessions,
                {databaseName_});
  if (IsStartupDatabase(*data))
    data->FreeAllTables();
  else
    delete data;
}

bool TSQLMemDatabase::TableExists(const AnsiString& name) {
  if (name.empty()) return false;
  const bool wasConnected = Connected();
  if (!wasConnected) {
    try {
      // A closed component is opened for the question only, which makes it one user; a failed open
      // answers false.
      SetConnected(true);
    } catch (...) {
      return false;
    }
  }
  bool exists = false;
  try {
    // A quiet Connect can return without connecting, and this check covers that case.
    if (Connected()) exists = connection_->TableExists(name);
  } catch (...) {
    // The temporary connection is closed again before the error passes on.
    if (!wasConnected) SetConnected(false);
    throw;
  }
  if (!wasConnected) SetConnected(false);
  return exists;
}

void TSQLMemDatabase::Loaded() {
  TComponent::Loaded();
  // Applies the Connected value stored during reading; otherwise the session is only attached when
  // it already exists, and not started.
  if (streamedConnected_)
    Connect();
  else
    AttachSession(false);
}

void TSQLMemDatabase::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Losing the default session does nothing here; losing any other disconnects and forgets its
  // name.
  if (operation == opRemove && component == session_ && session_ != nullptr && !session_->IsDefault()) {
    Disconnect();
    sessionName_.clear();
  }
}

void RegisterSQLMemDatabaseComponents() {
  // The component base is registered once, by whichever component family comes first.
  if (FindPropertyTable(typeid(TComponent)) == nullptr) {
    RegisterStreamedClass<TComponent>("TComponent",
                                      [](TPropertyTableOf<TComponent>& p) { p.IntegerProp("Tag", &TComponent::SetTag); });
  }
  RegisterStreamedClass<TSQLMemSession, TComponent>("TSQLMemSession", [](TPropertyTableOf<TSQLMemSession>& p) {
    p.BoolProp("Active", &TSQLMemSession::SetActive);
    p.BoolProp("AutoSessionName", &TSQLMemSession::SetAutoSessionName);
    p.BoolProp("KeepConnections", &TSQLMemSession::SetKeepConnections);
    p.StringProp("SessionName", &TSQLMemSession::SetSessionName);
    p.EventProp("OnStartup", &TSQLMemSession::OnStartup);
  });
  // DatabaseFileName, KeepConnection and Temporary are not listed, so a form definition cannot set
  // them; Connected is only stored while reading (see SetConnected).
  RegisterStreamedClass<TSQLMemDatabase, TComponent>("TSQLMemDatabase", [](TPropertyTableOf<TSQLMemDatabase>& p) {
    p.BoolProp("Connected", &TSQLMemDatabase::SetConnected);
    p.StringProp("DatabaseName", &TSQLMemDatabase::SetDatabaseName);
    p.BoolProp("InMemory", &TSQLMemDatabase::SetInMemory);
    p.EventProp("OnError", &TSQLMemDatabase::OnError);
    p.EventProp("BeforeInsertRecord", &TSQLMemDatabase::BeforeInsertRecord);
    p.EventProp("BeforeUpdateRecord", &TSQLMemDatabase::BeforeUpdateRecord);
    p.EventProp("BeforeDeleteRecord", &TSQLMemDatabase::BeforeDeleteRecord);
    p.EventProp("BeforeExecuteSQL", &TSQLMemDatabase::BeforeExecuteSQL);
    p.EventProp("AfterInsertRecord", &TSQLMemDatabase::AfterInsertRecord);
    p.EventProp("AfterUpdateRecord", &TSQLMemDatabase::AfterUpdateRecord);
    p.EventProp("AfterDeleteRecord", &TSQLMemDatabase::AfterDeleteRecord);
    p.EventProp("AfterExecuteSQL", &TSQLMemDatabase::AfterExecuteSQL);
  });
}
