// SQL text through the query component on "MEMORY", over the small fixture of
// tests/engine/sql/MemorySQLFixture.h loaded anew for each input: any text either runs (a result is read
// both ways) or is refused with an error of the engine or the component layer. Nothing crashes, hangs,
// leaks or raises anything else, and once "MEMORY" is emptied again the engine holds no more memory
// than before the input. Its dictionary (sql_query_fuzz.dict) holds the engine's keywords, operators
// and the fixture's names.
//
// A text with ":name" parameters also runs as a kept query: prepared once and run four times. The
// second run's values are of other kinds than the first's (the text is read again), the third's and
// fourth's of the same kinds as the second's: the third runs the kept statements again from their parse
// and held plan, and the fourth, where the third only sought its one table by its keys and was paused
// when the reader closed, seeks that same run again in place with the new values. The answers of the
// second to fourth runs (rows, or refusal) must equal those of new queries that read the text afresh
// with the same values over the same data.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SQLMemStartup.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "engine/dataset/SQLMemQuery.h"
#include "vcl/db/Fields.h"
#include "vcl/db/Params.h"
#include "fuzz/FuzzInput.h"
#include "tests/engine/sql/MemorySQLFixture.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/Stream.h"

// Kept runs that answered with rows without readying an operator tree: the paused run sought again in
// place. The replay's own checks read it to see that the rerun mode reaches that path.
Int64 SQLQueryFuzzRunsSoughtInPlace = 0;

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

constexpr int kRuns = 4;

// Gives every parameter of query the value of its run: an integer, a text or NULL, by its position
// and the run. Runs 0 and 1 bind values of different kinds, runs 1 to 3 other values of the same kinds:
// there the first parameter is an integer, the second a text and the third NULL, so that a text of
// one parameter compared with an integer key (the fixture's indexed columns are mostly integers) is
// sought by its key in the kept runs and its last run seeks the paused run again in place.
void SetRunValues(TSQLMemQuery& query, int run) {
  static const char* const kTexts[] = {"ann", "%o%", "Pecs", ""};
  static const int kIntegers[kRuns][2] = {{1, 1}, {4, -1}, {2, 1}, {5, -2}};  // base, step by position
  for (int i = 0; i < query.Params().Count(); ++i) {
    TParam& param = *query.Params().Items(i);
    switch ((i + (run == 0 ? 1 : 0)) % 3) {
      case 0: param.SetAsInteger(kIntegers[run][0] + kIntegers[run][1] * i); break;
      case 1: param.SetAsString(kTexts[(i + 2 * run) % 4]); break;
      default: param.Clear(); break;
    }
  }
}

// One run of an open-or-execute: its rows as texts, or the refusal's message.
std::string RunOnce(TSQLMemQuery& query) {
  std::string answer;
  try {
    try {
      query.Open();
    } catch (const ESQLMemException& e) {
      if (e.NativeError() != memory_sql::kRanWithoutResult) throw;
      return "ran";
    }
    for (query.First(); !query.Eof(); query.Next()) {
      for (int i = 0; i < query.FieldCount(); ++i) answer += query.Fields()[i]->AsString() + "|";
      answer += "\n";
    }
    query.Close();
  } catch (const Exception& e) {
    if (query.Active()) query.Close();
    return "refused: " + e.Message();
  }
  return answer;
}

// Times and random numbers differ between two runs of the same text.
bool IsRepeatable(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  for (const char* word : {"NOW", "CURRENT_", "SYSDATE", "RAND"})
    if (upper.find(word) != std::string::npos) return false;
  return true;
}

// The kept query's later answers against fresh queries', each over the fixture as the runs before it
// changed it.
void CheckRerun(std::string_view text) {
  std::string kept;
  {
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText(text);
    if (query.Params().Count() == 0) return;
    query.Prepare();
    for (int run = 0; run < kRuns; ++run) {
      SetRunValues(query, run);
      const Int64 readied = WorkCounters().OperatorTreesReadied;
      const std::string answer = RunOnce(query);
      if (run > 0) kept += answer + "\n--\n";
      const bool rows = answer != "ran" && answer.rfind("refused: ", 0) != 0;
      if (rows && WorkCounters().OperatorTreesReadied == readied) ++SQLQueryFuzzRunsSoughtInPlace;
    }
    query.Unprepare();
  }
  RestoreFixture();
  std::string fresh;
  for (int run = 0; run < kRuns; ++run) {
    TSQLMemQuery query(nullptr);
    query.SetDatabaseName("MEMORY");
    query.SQL().SetText(text);
    SetRunValues(query, run);
    const std::string answer = RunOnce(query);
    if (run > 0) fresh += answer + "\n--\n";
  }
  if (kept != fresh) {
    std::fprintf(stderr, "kept run: %s\nfresh run: %s\n", kept.c_str(), fresh.c_str());
    FUZZ_CHECK(kept == fresh);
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
  if (in.RestText().find(':') != std::string_view::npos && IsRepeatable(in.RestText())) {
    RestoreFixture();
    try {
      CheckRerun(in.RestText());
    } catch (const Exception&) {
      // A text whose parameters cannot be read is refused before it runs.
    }
  }
  memory_sql::DropAllTables();
  FUZZ_CHECK(MemoryManager().Allocated() == before);
  return 0;
}
