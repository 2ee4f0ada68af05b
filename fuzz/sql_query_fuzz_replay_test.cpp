// Checks of the SQL target's own material, run beside its replay: the seeds are statements of the
// engine's dialect that run over the fixture (a seed that is refused only exercises the parser), and
// the dictionary holds every keyword of the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemExcept.h"
#include "tests/engine/sql/MemorySQLFixture.h"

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

}  // namespace
