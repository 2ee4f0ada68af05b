// The table components a kept statement's table operators read their tables through, kept closed
// between runs. A run's operator gives its component back when it goes; an operator of the next run
// over the same table (same database, session, in-memory flag and name) takes it instead of making
// one. A kept component holds no cursor, so it is in no one's way: another statement or query may drop,
// alter or rename the table meanwhile. It keeps its definitions and field objects, which its next open
// reads anew whenever the table's definitions are no longer the ones it kept (a table dropped and made
// again is read as the new one).
#pragma once
#include <memory>
#include <vector>

#include "engine/foundation/SQLMemTypes.h"

class TSQLMemTable;

class TSQLMemSourceTables {
 public:
  TSQLMemSourceTables();
  TSQLMemSourceTables(const TSQLMemSourceTables&) = delete;
  TSQLMemSourceTables& operator=(const TSQLMemSourceTables&) = delete;
  ~TSQLMemSourceTables();

  // The key of a table component's table.
  static AnsiString Key(const AnsiString& databaseName, const AnsiString& sessionName, bool inMemory,
                        const AnsiString& tableName);
  // Keeps the component, closed, with its index selection and read-only flag as a new one has them;
  // one that cannot be closed, or one beyond the last few of its key, is freed. Never raises.
  void Give(const AnsiString& key, std::unique_ptr<TSQLMemTable> table) noexcept;
  // A kept component of the key, closed; nullptr when none is kept.
  std::unique_ptr<TSQLMemTable> Take(const AnsiString& key);
  void Clear() noexcept;
  Integer Count() const { return static_cast<Integer>(kept_.size()); }

 private:
  struct TKept {
    AnsiString Key;
    std::unique_ptr<TSQLMemTable> Table;
  };
  std::vector<TKept> kept_;
};
