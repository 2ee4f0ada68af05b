// Checks of the SQL target's own material, run beside its replay: the seeds are statements of the
// engine's dialect that run over the fixture (a seed that is refused only exercises the parser), the
// dictionary holds every keyword of the engine, and the rerun mode reaches a kept query's seek again in
// place.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemExcept.h"
#include "tests/engine/sql/MemorySQLFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern Int64 SQLQueryFuzzRunsSoughtInPlace;

namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SQLQueryFuzzMaterial, EverySeedRunsOverTheFixture) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QN_FUZZ_CORPUS)) {
    SCOPED_TRACE(entry.path().string());
    const std::string text = ReadText(entry.path());
    memory_sql::ResetFixture();
    try {
      memory_sql::RunText(text);
    } catch (const Exception& e) {
      ADD_FAILURE() << text << "\n  refused: " << e.Message();
    }
    ++seeds;
  }
  memory_sql::DropAllTables();
  EXPECT_GT(seeds, 0);
}

TEST(SQLQueryFuzzMaterial, TheFixtureHasItsRows) {
  memory_sql::ResetFixture();
  EXPECT_EQ(memory_sql::RunText("select * from people"), 6);
  EXPECT_EQ(memory_sql::RunText("select * from cities"), 4);
  EXPECT_EQ(memory_sql::RunText("select * from visits where visited is not null"), 6);
  memory_sql::DropAllTables();
}

TEST(SQLQueryFuzzMaterial, TheDictionaryHoldsEveryKeyword) {
  std::set<std::string> entries;
  std::ifstream in(QN_FUZZ_DICT);
  ASSERT_TRUE(in) << QN_FUZZ_DICT;
  for (std::string line; std::getline(in, line);) {
    const std::size_t open = line.find('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || line.back() != '"') continue;
    entries.insert(line.substr(open + 1, line.size() - open - 2));
  }
  for (Integer i = 0; i < SQLKeywordCount; ++i) EXPECT_TRUE(entries.count(SQLKeyword(i)) == 1) << SQLKeyword(i);
}

// A kept text's last run, whose values differ from the run before only in the keys' values, seeks that
// paused run again in place where the run before read its table by the key comparisons alone (or
// streamed a join over two tables read so, one of them looked up by the join), and its
// answer is checked against a fresh query's like every other run's; a condition that is no key
// comparison reaches the ordinary rerun only.
TEST(SQLQueryFuzzMaterial, TheRerunModeReachesTheSeekAgainInPlace) {
  const struct {
    const char* seed;
    Int64 soughtInPlace;
  } cases[] = {
      {"rerun-point-by-key-sought-again-in-place", 1},
      {"rerun-join-by-key-sought-again-in-place", 1},
      {"rerun-point-or-like", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::string text = ReadText(std::filesystem::path(QN_FUZZ_CORPUS) / c.seed);
    ASSERT_FALSE(text.empty());
    const Int64 before = SQLQueryFuzzRunsSoughtInPlace;
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
    EXPECT_EQ(SQLQueryFuzzRunsSoughtInPlace - before, c.soughtInPlace);
  }
}

}  // namespace
