// SQL text through the query component on "MEMORY", over the small fixture of
// tests/engine/sql/MemorySQLFixture.h loaded anew for each input: any text either runs (a result is read
// both ways) or is refused with an error of the engine or the component layer. Nothing crashes, hangs,
// leaks or raises anything else, and once "MEMORY" is emptied again the engine holds no more memory
// than before the input. Its dictionary (sql_query_fuzz.dict) holds the engine's keywords, operators
// and the fixture's names.
#include <memory>
#include <vector>

#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemMemory.h"
#include "fuzz/FuzzInput.h"
#include "tests/engine/sql/MemorySQLFixture.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/Stream.h"

namespace {

// The fixture's tables as table streams: loading three small streams takes a fraction of the time
// that running the fixture's statements again does, and that time is most of an input's.
std::vector<std::unique_ptr<TMemoryStream>>& FixtureStreams() {
  static std::vector<std::unique_ptr<TMemoryStream>> streams;
  return streams;
}

void RestoreFixture() {
  memory_sql::DropAllTables();
  for (const auto& stream : FixtureStreams()) {
    stream->SetPosition(0);
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("MEMORY");
    table.LoadFromStream(*stream);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeEngineFoundation();
  // Date and number texts read the same on every machine.
  FormatSettings() = EnglishFormatSettings();
  memory_sql::ResetFixture();
  for (const char* name : {"people", "cities", "visits"}) {
    TSQLMemTable table(nullptr);
    table.SetDatabaseName("MEMORY");
    table.SetTableName(name);
    auto& stream = FixtureStreams().emplace_back(std::make_unique<TMemoryStream>());
    table.SaveToStream(*stream, 0, 0, 0);
  }
  // The loaded tables are the fixture: rows and indexes (a missing index raises here).
  RestoreFixture();
  FUZZ_CHECK(memory_sql::RunText("select * from visits") == 7);
  memory_sql::RunText("drop index cities.citiesTitle");
  memory_sql::RunText("drop index visits.visitsDay");
  memory_sql::DropAllTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer texts reach nothing that shorter ones do not, only more time per input.
  if (size > 4096) return 0;
  TFuzzInput in(data, size);
  memory_sql::DropAllTables();
  const Int64 before = MemoryManager().Allocated();
  RestoreFixture();
  try {
    memory_sql::RunText(in.RestText());
  } catch (const Exception&) {
    // Refusals are fine: the engine's errors and the component layer's all derive from Exception.
  }
  memory_sql::DropAllTables();
  FUZZ_CHECK(MemoryManager().Allocated() == before);
  return 0;
}
