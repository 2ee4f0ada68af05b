#include "engine/sql/SQLMemSourceTables.h"

#include <algorithm>
#include <utility>

#include "engine/dataset/SQLMemTable.h"

namespace {

// A statement reads one table through a few operators at most (a table joined with itself); more
// components of a key than that are not worth keeping.
constexpr std::ptrdiff_t kMostPerKey = 4;

}  // namespace

TSQLMemSourceTables::TSQLMemSourceTables() = default;

TSQLMemSourceTables::~TSQLMemSourceTables() { Clear(); }

AnsiString TSQLMemSourceTables::Key(const AnsiString& databaseName, const AnsiString& sessionName, bool inMemory,
                                    const AnsiString& tableName) {
  // The parts are joined by a byte no name holds.
  AnsiString key = inMemory ? "M" : "F";
  for (const AnsiString* part : {&databaseName, &sessionName, &tableName}) {
    key += '\x01';
    key += *part;
  }
  return key;
}

void TSQLMemSourceTables::Give(const AnsiString& key, std::unique_ptr<TSQLMemTable> table) noexcept {
  if (table == nullptr) return;
  try {
    const auto same = std::count_if(kept_.begin(), kept_.end(), [&](const TKept& kept) { return kept.Key == key; });
    if (same < kMostPerKey) {
      if (table->Active()) table->Close();
      table->SetIndexName(AnsiString());
      table->SetReadOnly(false);
      kept_.push_back({key, std::move(table)});
      return;
    }
  } catch (...) {
    // Not kept: freed below.
  }
  try {
    table.reset();
  } catch (...) {
    // A component's destructor closes it and never raises; nothing is left to undo.
  }
}

std::unique_ptr<TSQLMemTable> TSQLMemSourceTables::Take(const AnsiString& key) {
  const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const TKept& kept) { return kept.Key == key; });
  if (found == kept_.end()) return nullptr;
  std::unique_ptr<TSQLMemTable> table = std::move(found->Table);
  kept_.erase(found);
  return table;
}

void TSQLMemSourceTables::Clear() noexcept { kept_.clear(); }
