// SQL text through the query component on "MEMORY", over the small fixture of
// tests/engine/sql/MemorySQLFixture.h made anew for each input: any text either runs (a result is read
// both ways) or is refused with an error of the engine or the component layer. Nothing crashes, hangs,
// leaks or raises anything else, and once "MEMORY" is emptied again the engine holds no more memory
// than before the input. Its dictionary (sql_query_fuzz.dict) holds the engine's keywords, operators
// and the fixture's names.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "fuzz/FuzzInput.h"
#include "tests/engine/sql/MemorySQLFixture.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/FormatSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeEngineFoundation();
  // Date and number texts read the same on every machine.
  FormatSettings() = EnglishFormatSettings();
  // Statements that name files (CREATE DATABASE FILE ...) write into a scratch folder of this run,
  // removed when the run ends.
  static std::string scratch = (std::filesystem::temp_directory_path() / "qn-sql-fuzz-XXXXXX").string();
  if (mkdtemp(scratch.data()) != nullptr) {
    std::filesystem::current_path(scratch);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    });
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer texts reach nothing that shorter ones do not, only more time per input.
  if (size > 4096) return 0;
  TFuzzInput in(data, size);
  memory_sql::DropAllTables();
  const Int64 before = MemoryManager().Allocated();
  memory_sql::ResetFixture();
  try {
    memory_sql::RunText(in.RestText());
  } catch (const Exception&) {
    // Refusals are fine: the engine's errors and the component layer's all derive from Exception.
  }
  memory_sql::DropAllTables();
  FUZZ_CHECK(MemoryManager().Allocated() == before);
  return 0;
}
