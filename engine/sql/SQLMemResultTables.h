// The result tables a kept statement's last run leaves for its next run. A run's operator gives its
// temporary result table back, still open, when the operator goes; an operator of the next run whose
// result has the same layout (field names, types, sizes and BLOB attributes, no index) takes it,
// emptied, instead of creating and opening a table of its own. The answer is the one a new table gives:
// the taken table holds no record, no BLOB value and no filter, range or projection of the last run's
// readers, and its cursor stands before the first record. A table that cannot be emptied so (another
// cursor is still on it) is dropped and the operator creates its own.
//
// What is kept stays bounded by one run: an operator leaves at most one table (a second one it gives
// replaces its first), and a table that the run after the one that gave it does not take is dropped, so
// that a statement whose layout changes from run to run (a parameter text of another length) does not
// collect a table for every layout it ever made.
#pragma once
#include <memory>
#include <vector>

#include "engine/foundation/SQLMemTypes.h"

class TSQLMemTable;

class TSQLMemResultTables {
 public:
  TSQLMemResultTables();
  TSQLMemResultTables(const TSQLMemResultTables&) = delete;
  TSQLMemResultTables& operator=(const TSQLMemResultTables&) = delete;
  // Drops every table left.
  ~TSQLMemResultTables();

  // Keeps an open temporary table of the layout; the cursor's read-only flag returns to readOnly when
  // it is taken. A table that is closed, or that its last readers left filtered, ranged, ordered or
  // projected, is dropped instead; so is a table the same owner (the operator) gave before. Never raises.
  void Give(const void* owner, const AnsiString& layout, std::unique_ptr<TSQLMemTable> table, bool readOnly) noexcept;
  // A kept table of the layout, emptied and before its first record; nullptr when none is kept.
  std::unique_ptr<TSQLMemTable> Take(const AnsiString& layout);
  // A kept statement's next run starts (its last run's operators have given their tables): drops the
  // tables the last run could have taken and did not; the others are this run's to take. Never raises.
  void StartRun() noexcept;
  // Drops every table kept. Never raises.
  void Clear() noexcept;
  Integer Count() const { return static_cast<Integer>(spares_.size()); }

 private:
  struct TSpare {
    const void* Owner = nullptr;
    AnsiString Layout;
    std::unique_ptr<TSQLMemTable> Table;
    bool ReadOnly = false;
    bool Offered = false;  // a whole run could have taken it
  };
  std::vector<TSpare> spares_;
};

// Closes a result table and drops it when it is temporary (an INTO table stays). Never raises: a table
// that cannot be dropped now goes with the temporary database.
void DropTemporaryTable(std::unique_ptr<TSQLMemTable>& table) noexcept;
