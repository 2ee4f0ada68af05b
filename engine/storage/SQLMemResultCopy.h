// The rows a result that reads its table in place shows, copied into a temporary table of the same
// record layout, in the order the result shows them: what the result reads from once its table is
// about to change. The copy's cursor shows the same fields under the same names, and every source
// position the result held (its current record, the records of its window) has its place in the copy.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/storage/SQLMemLocalEngine.h"

class TSQLMemResultCopy {
 public:
  // Copies every row source shows, from its first on, and leaves source where it stood (its
  // position, its current record buffer). Raises when the copy cannot be made (past the memory limit
  // SQLMemCode::MemoryManagerRefill); nothing of it is left then, and source reads on as before.
  explicit TSQLMemResultCopy(TSQLMemLocalCursor& source);
  // The copy's temporary table goes with it. Never raises.
  ~TSQLMemResultCopy();
  TSQLMemResultCopy(const TSQLMemResultCopy&) = delete;
  TSQLMemResultCopy& operator=(const TSQLMemResultCopy&) = delete;

  // The cursor over the copy, open, before its first row.
  TSQLMemLocalCursor& Cursor() { return cursor_; }
  // The copy's position of the row source showed at sourcePosition; false when source showed no such
  // row.
  bool PositionOf(const TSQLMemRecordID& sourcePosition, TSQLMemRecordID& copyPosition) const;

 private:
  void CreateTable(TSQLMemLocalCursor& source);
  void CopyRows(TSQLMemLocalCursor& source);
  void ReadCopyPositions();

  TSQLMemLocalCursor cursor_;
  // Per row shown, in the order shown: its source position, then its position in the copy; sorted by
  // source position once complete.
  std::vector<std::pair<TSQLMemRecordID, TSQLMemRecordID>> positions_;
};
