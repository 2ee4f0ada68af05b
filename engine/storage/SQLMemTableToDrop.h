// A hold on a table that its database's list owns, for the one who is to drop it: the table goes
// through the database's one drop path (TSQLMemDatabaseData::DropTable) when the hold does, unless
// released first. It holds a table made for a single call, or one that an open, a create or a load has
// made and that must go again if that fails.
#pragma once
#include <memory>

class TSQLMemTableData;

struct TSQLMemTableDrop {
  void operator()(TSQLMemTableData* table) const noexcept;  // nothing for nil
};

using TSQLMemTableToDrop = std::unique_ptr<TSQLMemTableData, TSQLMemTableDrop>;
