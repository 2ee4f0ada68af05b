#include "engine/sql/SQLMemResultTables.h"

#include <utility>

#include "engine/dataset/SQLMemTable.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemSchema.h"

namespace {

// Whether the cursor reads the table as the operator left it: every field under its own name, no
// filter, range or index order that a reader of the last run put on it.
bool CursorAsCreated(const TSQLMemCursor& cursor) {
  return !cursor.NeedsRecordFiltering() && !cursor.HasIndex() && !cursor.ProjectionSupplied() &&
         cursor.ShowsAllFieldsAsTheyAre();
}

}  // namespace

void DropTemporaryTable(std::unique_ptr<TSQLMemTable>& table) noexcept {
  if (table == nullptr) return;
  try {
    // A temporary table is usually gone already, with the last cursor that closed on it: asking first
    // spares raising and swallowing "table not found" at every run.
    if (table->Active()) table->Close();
    if (table->Temporary() && table->Exists()) table->DeleteTable(true);
  } catch (...) {
    // Left to the temporary database.
  }
  table.reset();
}

TSQLMemResultTables::TSQLMemResultTables() = default;

TSQLMemResultTables::~TSQLMemResultTables() { Clear(); }

void TSQLMemResultTables::Give(const void* owner, const AnsiString& layout, std::unique_ptr<TSQLMemTable> table,
                               bool readOnly) noexcept {
  try {
    const TSQLMemCursor* cursor = table != nullptr && table->Active() ? table->Cursor() : nullptr;
    if (cursor != nullptr && table->Temporary() && !table->Filtered() && CursorAsCreated(*cursor)) {
      for (auto spare = spares_.begin(); spare != spares_.end(); ++spare) {
        if (spare->Owner != owner) continue;
        DropTemporaryTable(spare->Table);
        spares_.erase(spare);
        break;
      }
      spares_.push_back({owner, layout, std::move(table), readOnly});
      return;
    }
  } catch (...) {
    // Not kept: dropped below.
  }
  DropTemporaryTable(table);
}

std::unique_ptr<TSQLMemTable> TSQLMemResultTables::Take(const AnsiString& layout) {
  for (auto spare = spares_.begin(); spare != spares_.end(); ++spare) {
    if (spare->Layout != layout) continue;
    std::unique_ptr<TSQLMemTable> table = std::move(spare->Table);
    const bool readOnly = spare->ReadOnly;
    spares_.erase(spare);
    TSQLMemCursor* cursor = table->Cursor();
    if (!cursor->EmptyOpenTable()) {
      DropTemporaryTable(table);
      return nullptr;
    }
    cursor->ReadOnly = readOnly ? 1 : 0;
    // The dataset's buffers still show the last run's records.
    table->First();
    return table;
  }
  return nullptr;
}

void TSQLMemResultTables::StartRun() noexcept {
  std::erase_if(spares_, [](TSpare& spare) {
    if (!spare.Offered) return false;
    DropTemporaryTable(spare.Table);
    return true;
  });
  for (TSpare& spare : spares_) spare.Offered = true;
}

void TSQLMemResultTables::Clear() noexcept {
  for (TSpare& spare : spares_) DropTemporaryTable(spare.Table);
  spares_.clear();
}
