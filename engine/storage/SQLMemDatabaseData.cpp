#include "engine/storage/SQLMemDatabaseData.h"

#include <algorithm>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "engine/storage/SQLMemTemporaryDatabase.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Strings.h"
#include "vcl/rtl/TextConv.h"

TSQLMemDatabaseData::TSQLMemDatabaseData(const AnsiString& name, bool inMemory, bool temporary)
    : name_(name), inMemory_(inMemory ? 1 : 0), temporary_(temporary ? 1 : 0) {
  lock_.SetOwner(this, "TSQLMemDatabaseData");
  DatabaseList().Add(this);
}

TSQLMemDatabaseData::~TSQLMemDatabaseData() {
  FreeAllTables();
  DatabaseList().Remove(this);
}

void TSQLMemDatabaseData::AddSession(TSQLMemBaseSession* session) {
  TSQLMemLockHold guard(lock_, true);
  sessions_.push_back(session);
}

void TSQLMemDatabaseData::RemoveSession(TSQLMemBaseSession* session) {
  TSQLMemLockHold guard(lock_, true);
  auto it = std::find(sessions_.begin(), sessions_.end(), session);
  if (it != sessions_.end()) sessions_.erase(it);
}

void TSQLMemDatabaseData::GetTableNames(TStrings& names) {
  TSQLMemLockHold guard(lock_, false);
  for (const auto& table : tables_) names.Add(table->GetTableName());
}

namespace {

// A table of that name: the hash narrows the search, the names decide, since two names can share a
// hash.
bool IsNamed(const TSQLMemDatabaseTable& table, Cardinal hash, const AnsiString& name) {
  return table.GetNameHash() == hash && SameNameText(table.GetTableName(), name);
}

}  // namespace

bool TSQLMemDatabaseData::TableExists(const AnsiString& name) {
  if (name.empty()) return false;
  const Cardinal hash = NameHash(name, true);
  TSQLMemLockHold guard(lock_, false);
  return std::any_of(tables_.begin(), tables_.end(), [&](const auto& t) { return IsNamed(*t, hash, name); });
}

void TSQLMemDatabaseData::LoadFromStream(TSQLMemLocalSession& /*session*/, TStream& /*stream*/) {
  SQLMemError(SQLMemCode::ArraysNotImplementedYet, SQLMemNotImplementedYet);
}

void TSQLMemDatabaseData::SaveToStream(TSQLMemLocalSession& /*session*/, TStream& /*stream*/, Byte /*algorithm*/,
                                       Byte /*level*/, Int64 /*headerSizeValue*/) {
  SQLMemError(SQLMemCode::ArraysNotImplementedYet, SQLMemNotImplementedYet);
}

TSQLMemDatabaseTable* TSQLMemDatabaseData::CreateTableData(TSQLMemCursor& /*cursor*/) {
  SQLMemError(SQLMemCode::ArraysNotImplementedYet, SQLMemNotImplementedYet);
}

TSQLMemDatabaseTable* TSQLMemDatabaseData::FindTableData(TSQLMemCursor& cursor) {
  const Cardinal hash = NameHash(cursor.TableName, true);
  TSQLMemLockHold guard(lock_, false);
  for (const auto& table : tables_)
    if (IsNamed(*table, hash, cursor.TableName)) return table.get();
  return nullptr;
}

TSQLMemDatabaseTable* TSQLMemDatabaseData::GetTableData(TSQLMemCursor& cursor) {
  TSQLMemDatabaseTable* table = FindTableData(cursor);
  return table != nullptr ? table : CreateTableData(cursor);
}

void TSQLMemDatabaseData::LockTables(bool write) { lock_.BeginLock(write); }

void TSQLMemDatabaseData::UnlockTables() { lock_.EndLock(); }

void TSQLMemDatabaseData::AddTable(std::unique_ptr<TSQLMemDatabaseTable> table) {
  if (table == nullptr) return;
  TSQLMemLockHold guard(lock_, true);
  tables_.push_back(std::move(table));
}

void TSQLMemDatabaseData::DropTable(TSQLMemDatabaseTable* table) noexcept {
  std::unique_ptr<TSQLMemDatabaseTable> going;
  try {
    TSQLMemLockHold guard(lock_, true);
    auto it = std::find_if(tables_.begin(), tables_.end(), [&](const auto& t) { return t.get() == table; });
    if (it == tables_.end()) return;
    going = std::move(*it);
    tables_.erase(it);
  } catch (...) {  // the lock itself failed: the table stays in the list, and goes with the database
  }
  going.reset();  // out of the list by now, and freed after this call's hold on the lock
}

void TSQLMemDatabaseData::FreeAllTables() noexcept {
  std::vector<std::unique_ptr<TSQLMemDatabaseTable>> going;
  try {
    TSQLMemLockHold guard(lock_, true);
    going.swap(tables_);
  } catch (...) {  // the lock itself failed: nothing can be taken out safely
  }
  for (auto& table : going) table.reset();
}

void TSQLMemDatabaseData::ForEachTable(const std::function<void(TSQLMemDatabaseTable&)>& visit) {
  TSQLMemLockHold guard(lock_, false);
  for (const auto& table : tables_) visit(*table);
}

Integer TSQLMemDatabaseData::GetTableCount() {
  TSQLMemLockHold guard(lock_, false);
  return static_cast<Integer>(tables_.size());
}

Integer TSQLMemDatabaseData::GetSessionCount() {
  TSQLMemLockHold guard(lock_, false);
  return static_cast<Integer>(sessions_.size());
}

Integer TSQLMemDatabaseData::NextObjectId() { return CheckedCast<Integer>(objectIdSequence_.NextValue()); }

void TSQLMemDatabaseData::RaiseObjectIdSequenceValue(Int64 value) {
  if (objectIdSequence_.CurrentValue < value) objectIdSequence_.CurrentValue = value;
}

Cardinal TSQLMemDatabaseData::NameHashValue() const { return NameHash(name_, true); }

Cardinal TSQLMemDatabaseData::FileNameHashValue() const { return NameHash(Utf16ToCp1250(FileName), true); }

TThreadList<TSQLMemDatabaseData>& DatabaseList() {
  static TThreadList<TSQLMemDatabaseData> list;
  return list;
}

TSQLMemDatabaseData* FindDatabaseData(bool inMemory, bool temporary, const AnsiString& name,
                                      const WideString& fileName) {
  if (inMemory && temporary) return nullptr;
  const bool byFileName = !inMemory && !temporary && !fileName.empty();
  const AnsiString wanted = byFileName ? Utf16ToCp1250(fileName) : name;
  const Cardinal key = NameHash(wanted, true);
  TThreadList<TSQLMemDatabaseData>::Locked list(DatabaseList());
  for (int i = 0; i < list->Count(); ++i) {
    TSQLMemDatabaseData* database = list->Items(i);
    if (database == nullptr) continue;
    if (inMemory && database->InMemory() == 0) continue;
    if (temporary && database->Temporary() == 0) continue;
    // Two names can share a hash: the hash only narrows the search, the names decide.
    if (byFileName) {
      const AnsiString stored = Utf16ToCp1250(database->FileName);
      if (database->FileNameHashValue() != key || !SameNameText(stored, wanted)) continue;
    } else if (database->NameHashValue() != key || !SameNameText(database->Name(), wanted)) {
      continue;
    }
    return database;
  }
  return nullptr;
}

namespace {

// The databases that start-up creates; the stop step frees them. A process that ends without the stop
// step leaves them to the system: taken down by a static destructor, their tables would run (compare
// keys, re-open indexes) after other static objects they use, the text collation among them, are
// gone. So the list is never destroyed (it stays reachable, and is no leak to a leak checker).
std::vector<std::unique_ptr<TSQLMemDatabaseData>>& StartupDatabases() {
  DatabaseList();
  static auto* const databases = new std::vector<std::unique_ptr<TSQLMemDatabaseData>>;
  return *databases;
}

}  // namespace

void StartDatabaseListUnit() {
  auto& databases = StartupDatabases();
  if (!databases.empty()) return;
  databases.push_back(std::make_unique<TSQLMemMemoryDatabaseData>("MEMORY"));
  databases.push_back(std::make_unique<TSQLMemTemporaryDatabaseData>());
}

void StopDatabaseListUnit() noexcept { StartupDatabases().clear(); }
