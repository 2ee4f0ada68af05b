/*
 * Keeps the process's one list of sessions and each session's list of databases, behind one
 * re-entrant lock that covers the whole process. A session joins the list in its constructor and
 * leaves it in its destructor; the first session to join an empty list becomes the default. Start
 * gives a session a manager: the default session gets the process-wide one, and any other session
 * first starts the default session and then makes its own. Stop frees temporary databases,
 * disconnects the others and drops the manager. GetDatabase finds or makes a database and connects
 * it; ReleaseDatabase drops one reference and then frees or disconnects a database that nobody
 * uses any more. Auto-naming takes the lowest free number from the list and renames the session
 * and its owner's datasets and databases to match.
 */
#include "engine/dataset/SQLMemSessionComponent.h"

#include <mutex>

#include "engine/dataset/SQLMemDataSetLink.h"
#include "engine/dataset/SQLMemDatabaseComponent.h"
#include "engine/dataset/SQLMemMain.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/storage/SQLMemSession.h"
#include "vcl/db/DBConsts.h"
#include "vcl/rtl/AnsiStrings.h"

namespace {

// Recursive, so a thread that already holds it can take it again without deadlock: LockSession
// holds it while SetActive reaches Start, which takes it once more.
std::recursive_mutex sessionLock;

// Holds the session lock for a scope.
class TSessionLockHold {
 public:
  TSessionLockHold() { EnterSessionLock(); }
  ~TSessionLockHold() { LeaveSessionLock(); }
  // Not copyable, so a copy can never release a lock it did not take.
  TSessionLockHold(const TSessionLockHold&) = delete;
  TSessionLockHold& operator=(const TSessionLockHold&) = delete;
};

// The session of the owner that names itself, other than `except`; checked before the new session
// joins its owner, so that a refused session never appears there.
TSQLMemSession* AutoNamedSessionOf(const TComponent* owner, const TSQLMemSession* except) {
  if (owner == nullptr) return nullptr;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    auto* session = dynamic_cast<TSQLMemSession*>(owner->Components(i));
    // Returns the first such sibling. except lets a session that already sits in its owner skip
    // itself.
    if (session != nullptr && session != except && session->AutoSessionName()) return session;
  }
  return nullptr;
}

// Runs in the constructor's base initializer, so the check comes before TComponent's constructor
// runs; returns owner unchanged so that the base can take it.
TComponent* CheckOwnerTakesSession(TComponent* owner) {
  if (TSQLMemSession* other = AutoNamedSessionOf(owner, nullptr))
    DatabaseErrorFmt(SAutoSessionExists, {other->SessionName()}, other);
  return owner;
}

}  // namespace

void EnterSessionLock() { sessionLock.lock(); }
void LeaveSessionLock() noexcept { sessionLock.unlock(); }

// ---- TSQLMemSessionList ----

TSQLMemSessionList::TSQLMemSessionList() = default;

TSQLMemSessionList::~TSQLMemSessionList() { FreeSessions(); }

// Takes the last session out of the list while the list is locked, then frees it with the lock
// released, one at a time. The destructor may call RemoveSession, which locks the list again, and
// by then the session is no longer in it.
void TSQLMemSessionList::FreeSessions() noexcept {
  for (;;) {
    TSQLMemSession* last = nullptr;
    {
      TThreadList<TSQLMemSession>::Locked list(sessions_);
      if (list->Count() == 0) return;
      last = list->Last();
      list->Delete(list->Count() - 1);
    }
    delete last;
  }
}

void TSQLMemSessionList::AddSession(TSQLMemSession* session) {
  TThreadList<TSQLMemSession>::Locked list(sessions_);
  // default_ is set only here. Removing the default session therefore makes no other session the
  // default, and DefaultSession then returns nullptr.
  if (list->Count() == 0) session->default_ = true;
  list->Add(session);
}

void TSQLMemSessionList::RemoveSession(TSQLMemSession* session) { sessions_.Remove(session); }

int TSQLMemSessionList::Count() {
  TThreadList<TSQLMemSession>::Locked list(sessions_);
  return list->Count();
}

TSQLMemSession* TSQLMemSessionList::Items(int index) {
  TThreadList<TSQLMemSession>::Locked list(sessions_);
  return list->Items(index);
}

TSQLMemSession* TSQLMemSessionList::DefaultSession() {
  TThreadList<TSQLMemSession>::Locked list(sessions_);
  for (TSQLMemSession* session : *list)
    if (session->IsDefault()) return session;
  return nullptr;
}

TSQLMemSession* TSQLMemSessionList::FindSession(const AnsiString& name) {
  // An empty name means the default session, not a session with an empty name.
  if (name.empty()) return DefaultSession();
  TThreadList<TSQLMemSession>::Locked list(sessions_);
  for (TSQLMemSession* session : *list)
    if (AnsiCompareText(session->SessionName(), name) == 0) return session;
  return nullptr;
}

TSQLMemSession* TSQLMemSessionList::GetSession(const AnsiString& name) {
  TSQLMemSession* session = FindSession(name);
  if (session == nullptr)
    SQLMemError(SQLMemCode::SessionListGetSessionInvalidSessionName, SQLMemInvalidSessionName, {name});
  return session;
}

int TSQLMemSessionList::TakeAutoNameNumber() {
  TSessionLockHold hold;
  // OpenBit gives the lowest clear bit: with 0 and 2 taken it returns 1. The bit is set before the
  // lock is released, so two sessions never get the same number.
  const int number = autoNameNumbers_.OpenBit();
  autoNameNumbers_.SetBits(number, true);
  return number;
}

void TSQLMemSessionList::GiveAutoNameNumber(int number) {
  TSessionLockHold hold;
  // Numbers outside the bit array are ignored, so giving back a number twice or giving back -1
  // changes nothing.
  if (number >= 0 && number < autoNameNumbers_.Size()) autoNameNumbers_.SetBits(number, false);
}

// ---- TSQLMemSession ----

TSQLMemSession::TSQLMemSession(TComponent* owner) : TComponent(CheckOwnerTakesSession(owner)) {
  // Reached only when the owner check passed, so a refused session never appears in the list.
  Sessions().AddSession(this);
}

TSQLMemSession::~TSQLMemSession() {
  // Stop runs first: temporary databases are freed under this session's manager before the other
  // databases are told the session is gone.
  Stop();
  ReleaseAutoNameNumber();
  // The databases of the program that still name this session leave it (the temporary ones went with
  // Stop).
  while (databases_.Count() > 0) {
    // Each database leaves databases_ before SessionFreed is called, so it is no longer among this
    // session's databases when it hears the news.
    TSQLMemDatabase* database = databases_.Last();
    databases_.Delete(databases_.Count() - 1);
    database->SessionFreed(this);
  }
  // DataSetUnitStarted guards each use of Sessions() here, as it does in Stop and
  // ReleaseAutoNameNumber.
  if (DataSetUnitStarted()) Sessions().RemoveSession(this);
}

void TSQLMemSession::SetActive(bool value) {
  if (ComponentState().Contains(csReading)) {
    // While the component is being read, the value is only stored; Loaded applies it once the name
    // is known.
    streamedActive_ = value;
    return;
  }
  if (value == Active()) return;
  if (value)
    Start();
  else
    Stop();
}

void TSQLMemSession::Start() {
  TSessionLockHold hold;
  // OnStartup runs before the name check, so a handler can still set SessionName.
  if (OnStartup) OnStartup(this);
  if (sessionName_.empty()) DatabaseError(SSessionNameMissing, this);
  // A non-default session starts the default session first, so the default is active whenever any
  // other session is.
  if (!default_) DefaultSession().SetActive(true);
  if (default_) {
    manager_ = &CreateDefaultSessionManager();
  } else {
    ownManager_ = std::make_unique<TSQLMemSessionComponentManager>();
    manager_ = ownManager_.get();
  }
}

void TSQLMemSession::Stop() noexcept {
  if (manager_ == nullptr) return;
  TSessionLockHold hold;
  // This session's manager becomes the current one while its databases disconnect or are freed.
  SetCurrentSessionManager(manager_);
  for (int i = databases_.Count() - 1; i >= 0; --i) {
    // Counting down and checking the count again handles a database whose removal took others with
    // it: indexes past the new end are skipped.
    if (i >= databases_.Count()) continue;  // a database that went took others with it
    TSQLMemDatabase* database = databases_.Items(i);
    try {
      if (database->Temporary())
        delete database;
      else
        database->Disconnect();
    } catch (...) {  // stopping goes on: a session stops in a destructor too
    }
  }
  // The default session frees the process-wide manager. Any other session drops its own manager
  // and makes the default session's manager current again, or none when there is no default
  // session.
  if (default_) {
    FreeDefaultSessionManager();
  } else {
    ownManager_.reset();
    if (DataSetUnitStarted()) {
      TSQLMemSession* fallback = Sessions().DefaultSession();
      SetCurrentSessionManager(fallback != nullptr ? fallback->Manager() : nullptr);
    }
  }
  // Active() reads manager_, so the session counts as stopped only from here on.
  manager_ = nullptr;
}

void TSQLMemSession::LockSession() {
  // Only the outermost call takes the process lock and makes the manager current; nested calls
  // only count.
  if (lockCount_ == 0) {
    EnterSessionLock();
    // The count goes up before the try block, so that UnlockSession in the handler finds a count
    // of 1, drops it to 0 and releases the lock. A failed first lock leaves nothing held.
    ++lockCount_;
    try {
      if (!Active()) SetActive(true);
      SetCurrentSessionManager(manager_);
    } catch (...) {
      UnlockSession();
      throw;
    }
  } else {
    ++lockCount_;
  }
}

void TSQLMemSession::UnlockSession() {
  // An UnlockSession without a matching lock is ignored rather than driving the count below zero.
  if (lockCount_ == 0) return;
  --lockCount_;
  if (lockCount_ == 0) LeaveSessionLock();
}

void TSQLMemSession::AddDatabase(TSQLMemDatabase* database) {
  databases_.Add(database);
  DBNotification(dbAdd, database);
}

void TSQLMemSession::RemoveDatabase(TSQLMemDatabase* database) {
  databases_.Remove(database);
  DBNotification(dbRemove, database);
}

void TSQLMemSession::DBNotification(TSQLMemDatabaseEventKind kind, TSQLMemDatabase* database) {
  if (OnDBNotify) OnDBNotify(this, kind, database);
}

TSQLMemDatabase* TSQLMemSession::FindDatabase(const AnsiString& name) const {
  for (TSQLMemDatabase* database : databases_)
    if (!database->DatabaseName().empty() && AnsiCompareText(database->DatabaseName(), name) == 0) return database;
  return nullptr;
}

TSQLMemDatabase* TSQLMemSession::GetDatabase(const AnsiString& name, TComponent* /*owner*/) {
  TSQLMemDatabase* database = nullptr;
  // The lookup runs under the session lock, which is released before a database is made or
  // connected.
  LockSession();
  try {
    database = FindDatabase(name);
  } catch (...) {
    UnlockSession();
    throw;
  }
  UnlockSession();
  // made holds only a database created here, so the failure paths delete that one and never a
  // database that was found.
  TSQLMemDatabase* made = nullptr;
  if (database == nullptr) {
    made = New<TSQLMemDatabase>(this);
    database = made;
    try {
      database->SetDatabaseName(name);
      // The database counts as in memory when the engine already holds data under that name or
      // when the name is "MEMORY".
      database->SetInMemory(FindDatabaseData(name) != nullptr || name == "MEMORY");
      // KeepConnection off and Temporary on let ReleaseDatabase free this database once its last
      // reference goes.
      database->SetKeepConnection(false);
      database->SetTemporary(true);
    } catch (...) {
      delete made;
      throw;
    }
  }
  try {
    // When the connection fails, a database created here is deleted (delete on nullptr does
    // nothing), a database that was found is kept, and the caller gets nullptr.
    database->Connect();
  } catch (...) {
    // The caller reports the database it could not open.
    delete made;
    return nullptr;
  }
  return database;
}

void TSQLMemSession::ReleaseDatabase(TSQLMemDatabase* database) {
  TSessionLockHold hold;
  database->DropReference();
  if (database->ReferenceCount() > 0 || database->KeepConnection()) return;
  // Only a database with no references and no KeepConnection reaches this point. A temporary one
  // already marked csDestroying is left alone, since its destructor is running.
  if (!database->Temporary())
    database->Disconnect();
  else if (!database->ComponentState().Contains(csDestroying))
    delete database;
}

TSQLMemSession* TSQLMemSession::OtherSessionOfOwner(bool autoOnly) const {
  if (autoOnly) return AutoNamedSessionOf(Owner(), this);
  if (Owner() == nullptr) return nullptr;
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    auto* session = dynamic_cast<TSQLMemSession*>(Owner()->Components(i));
    if (session != nullptr && session != this) return session;
  }
  return nullptr;
}

void TSQLMemSession::SetSessionName(const AnsiString& value) {
  // Only ApplyAutoSessionName, which sets autoNaming_, may rename a session that names itself.
  if (autoSessionName_ && !autoNaming_) DatabaseError(SAutoSessionActive, this);
  if (Active()) DatabaseError(SSessionActive, this);
  if (!value.empty()) {
    // Names must be unique ignoring case; the session may set its own current name again.
    TSQLMemSession* other = Sessions().FindSession(value);
    if (other != nullptr && other != this) DatabaseErrorFmt(SDuplicateSessionName, {value}, this);
  }
  sessionName_ = value;
}

void TSQLMemSession::SetAutoSessionName(bool value) {
  if (value == autoSessionName_) return;
  if (value) {
    if (Active()) DatabaseError(SSessionActive, this);
    // Any other session of the owner refuses auto-naming, not only one that names itself.
    if (OtherSessionOfOwner(false) != nullptr) DatabaseError(SAutoSessionExclusive, this);
    // The number is taken before the session renames itself; if renaming fails, the number is
    // given back and the flag is cleared, leaving the session as it was.
    autoNameNumber_ = Sessions().TakeAutoNameNumber();
    autoSessionName_ = true;
    try {
      ApplyAutoSessionName();
    } catch (...) {
      autoSessionName_ = false;
      ReleaseAutoNameNumber();
      throw;
    }
  } else {
    autoSessionName_ = false;
    ReleaseAutoNameNumber();
  }
}

void TSQLMemSession::ReleaseAutoNameNumber() noexcept {
  if (autoNameNumber_ < 0) return;
  if (DataSetUnitStarted()) {
    try {
      Sessions().GiveAutoNameNumber(autoNameNumber_);
    } catch (...) {  // nothing to give back to
    }
  }
  autoNameNumber_ = -1;
}

void TSQLMemSession::ApplyAutoSessionName() {
  // The component Name plus the number plus one: a session named Session1 that holds number 0
  // becomes "Session1_1".
  const AnsiString name = Format("%s_%d", {Name(), autoNameNumber_ + 1});
  // autoNaming_ lets SetSessionName get past its refusal for auto-named sessions. It is cleared on
  // both the success path and the failure path.
  autoNaming_ = true;
  try {
    SetSessionName(name);
  } catch (...) {
    autoNaming_ = false;
    throw;
  }
  autoNaming_ = false;
  if (Owner() == nullptr) return;
  // Every dataset link and database of the same owner that names a different session is moved to
  // this session's new name.
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    TComponent* component = Owner()->Components(i);
    if (auto* dataSet = dynamic_cast<TSQLMemDataSetLink*>(component)) {
      if (AnsiCompareText(dataSet->SessionName(), sessionName_) != 0) dataSet->SetSessionName(sessionName_);
    } else if (auto* database = dynamic_cast<TSQLMemDatabase*>(component)) {
      if (AnsiCompareText(database->SessionName(), sessionName_) != 0) database->SetSession(this);
    }
  }
}

void TSQLMemSession::SetName(const AnsiString& value) {
  TComponent::SetName(value);
  // Renaming the component renames the session when it names itself.
  if (autoSessionName_) ApplyAutoSessionName();
}

void TSQLMemSession::Loaded() {
  TComponent::Loaded();
  // The name is applied before activation, since Start refuses a session with no name.
  if (autoSessionName_) ApplyAutoSessionName();
  if (streamedActive_) SetActive(true);
}

void TSQLMemSession::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // An auto-named session claims each dataset link or database it is notified of as inserted, so
  // components added later follow its name too.
  if (!autoSessionName_ || operation != opInsert || component == this) return;
  if (auto* dataSet = dynamic_cast<TSQLMemDataSetLink*>(component))
    dataSet->SetSessionName(sessionName_);
  else if (auto* database = dynamic_cast<TSQLMemDatabase*>(component))
    database->SetSession(this);
}
