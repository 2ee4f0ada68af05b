/*
 * Holds one entry per session in a vector, found by a linear scan. A session's first GetPath
 * creates its entry with an empty path, and SetPath needs that entry to exist, while Place creates
 * one itself and Remove drops entries. GetPath hands back the stored path only while the session
 * asks about the record it stands on. Otherwise it hands back the looked-up path if it was taken
 * for that record.
 */
#include "engine/storage/SQLMemKeyPathCache.h"

#include <algorithm>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"

// Entries are appended only after a miss here, so each session id occurs at most once and the
// first match is the only one.
TSQLMemKeyPathCache::Entry* TSQLMemKeyPathCache::Find(Integer sessionId) {
  for (const auto& entry : entries_)
    if (entry->SessionId == sessionId) return entry.get();
  return nullptr;
}

std::unique_ptr<TSQLMemKeyPath> TSQLMemKeyPathCache::GetPath(Integer sessionId, const TSQLMemRecordID& recordId, bool reset) {
  auto result = std::make_unique<TSQLMemKeyPath>();
  GetPath(sessionId, recordId, reset, *result);
  return result;
}

void TSQLMemKeyPathCache::GetPath(Integer sessionId, const TSQLMemRecordID& recordId, bool reset,
                                  TSQLMemKeyPath& path) {
  Entry* entry = Find(sessionId);
  if (entry == nullptr) {
    auto created = std::make_unique<Entry>();
    created->SessionId = sessionId;
    created->RecordId = recordId;
    // The new entry records recordId but has no path yet, so the caller gets an empty path and
    // searches the tree.
    entries_.push_back(std::move(created));
    path.Clear();
    return;
  }
  // RecordId is left unchanged here. Only SetPath or Place moves the session to the new record.
  if (reset || entry->RecordId != recordId) {
    entry->Path.Clear();
    // Example: the session stands on A, and B was looked up. GetPath(B) without reset clears A's
    // path and returns B's looked-up path. With reset set, the cleared, empty path is returned
    // instead.
    if (!reset && entry->HasLookedUp && entry->LookedUpId == recordId) {
      path.Assign(entry->LookedUpPath);
      return;
    }
  }
  path.Assign(entry->Path);
}

void TSQLMemKeyPathCache::SetLookedUpPath(Integer sessionId, const TSQLMemRecordID& recordId,
                                          const TSQLMemKeyPath& path) {
  Entry* entry = Find(sessionId);
  if (entry == nullptr) return;
  entry->HasLookedUp = true;
  entry->LookedUpId = recordId;
  entry->LookedUpPath.Assign(path);
}

void TSQLMemKeyPathCache::SetPath(Integer sessionId, const TSQLMemRecordID& recordId, const TSQLMemKeyPath& path) {
  Entry* entry = Find(sessionId);
  // SetPath needs an entry made earlier by GetPath or Place.
  if (entry == nullptr)
    SQLMemError(SQLMemCode::KeyPathCacheSetPath,
                "Index error - cannot find the key path: SessionID = %d, RecordID.PageNo = %d, "
                "RecordID.PageItemNo = %d, Items.Count = %d",
                {sessionId, recordId.RecordNo, recordId.ItemNo, Count()});
  entry->RecordId = recordId;
  entry->Path.Assign(path);
}

void TSQLMemKeyPathCache::Place(Integer sessionId, const TSQLMemRecordID& recordId, const TSQLMemKeyPath& path) {
  Entry* entry = Find(sessionId);
  if (entry == nullptr) {
    entries_.push_back(std::make_unique<Entry>());
    entry = entries_.back().get();
    entry->SessionId = sessionId;
  }
  // Any path looked up before the session was placed is no longer offered until SetLookedUpPath
  // runs again.
  entry->HasLookedUp = false;
  entry->RecordId = recordId;
  entry->Path.Assign(path);
}

void TSQLMemKeyPathCache::Remove(Integer sessionId) {
  if (sessionId == -1) {
    entries_.clear();
    return;
  }
  std::erase_if(entries_, [&](const std::unique_ptr<Entry>& entry) { return entry->SessionId == sessionId; });
}
