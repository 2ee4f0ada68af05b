// A table component over one table of an engine database, with the owner that frees it.
#pragma once
#include <memory>

#include "engine/dataset/SQLMemTable.h"
#include "vcl/rtl/Component.h"
#include "vcl/rtl/Object.h"

namespace bench {

struct TableComponent {
  TableComponent(const char* database, const AnsiString& name)
      : owner(std::make_unique<TComponent>(nullptr)), table(New<TSQLMemTable>(owner.get())) {
    table->SetDatabaseName(database);
    table->SetTableName(name);
  }
  std::unique_ptr<TComponent> owner;
  TSQLMemTable* table;  // owned by owner
};

}  // namespace bench
