// The local cursors a test makes on its session, made as the dataset components make them; each
// cursor's record buffer goes with it.
#pragma once
#include <memory>
#include <vector>

#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemLocalSession.h"

class LocalCursorList {
 public:
  enum class Kind { InMemory, Temporary };

  LocalCursorList() = default;
  LocalCursorList(const LocalCursorList&) = delete;
  LocalCursorList& operator=(const LocalCursorList&) = delete;
  ~LocalCursorList() { Clear(); }

  // A closed cursor of the session on the table.
  TSQLMemLocalCursor& Make(TSQLMemLocalSession& session, Kind kind, const AnsiString& tableName) {
    cursors_.push_back(std::make_unique<TSQLMemLocalCursor>());
    TSQLMemLocalCursor& cursor = *cursors_.back();
    cursor.Session = &session;
    if (kind == Kind::InMemory) cursor.InMemory = 1;
    if (kind == Kind::Temporary) cursor.Temporary = 1;
    cursor.TableName = tableName;
    return cursor;
  }
  // Frees every cursor with its record buffer.
  void Clear() {
    for (auto& cursor : cursors_) {
      if (cursor->CurrentRecordBuffer != nullptr) cursor->FreeRecordBuffer(cursor->CurrentRecordBuffer);
      cursor.reset();
    }
    cursors_.clear();
  }

 private:
  std::vector<std::unique_ptr<TSQLMemLocalCursor>> cursors_;
};
