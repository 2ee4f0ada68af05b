// How deep sub-queries nest: each derived table, scalar and IN sub-query runs as a query of its own on
// the program's stack, so a nest deeper than the limit is refused as a parse error at its place in
// the text, before any of it runs, however deep it goes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/sql/SQLMemLexer.h"
#include "tests/engine/sql/MemoryQueryTest.h"
#include "tests/engine/sql/MemorySQLFixture.h"

namespace {

using SubQueryNestingTest = MemoryQueryTest;

struct NestKind {
  const char* name;
  // The statement with `levels` sub-queries nested one in the other; each answers person 1.
  std::function<std::string(int levels)> text;
};

std::string DerivedTables(int levels) {
  std::string text = "select id from people where id = 1";
  for (int i = 0; i < levels; ++i) text = "select id from (" + text + ") t" + std::to_string(i);
  return text;
}

std::string ScalarSubQueries(int levels) {
  std::string text = "select 1 from cities where id = 1";
  for (int i = 0; i < levels; ++i) text = "select (" + text + ") from cities where id = 1";
  return text;
}

std::string InSubQueries(int levels) {
  std::string text = "select id from people where id = 1";
  for (int i = 0; i < levels; ++i) text = "select id from people where id in (" + text + ")";
  return text;
}

const NestKind kKinds[] = {
    {"derived tables", DerivedTables},
    {"scalar sub-queries", ScalarSubQueries},
    {"IN sub-queries", InSubQueries},
};

// The 1-based column of the SELECT that opens level `level` (1 = the outermost sub-query), on line 1.
int ColumnOfLevel(const std::string& text, int level) {
  std::size_t at = std::string::npos;
  for (int i = 0; i < level; ++i) at = text.find("(select", at == std::string::npos ? 0 : at + 1);
  return static_cast<int>(at) + 2;
}

TEST_F(SubQueryNestingTest, NestsUpToTheLimitRun) {
  for (const NestKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    EXPECT_EQ(memory_sql::RunText(kind.text(kMaxSubQueryNesting)), 1);
  }
}

// One level past the limit and two thousand levels past it are refused alike, at the SELECT that opens
// the first level too many.
TEST_F(SubQueryNestingTest, DeeperNestsAreRefusedAtTheFirstLevelTooMany) {
  for (const NestKind& kind : kKinds) {
    for (const int levels : {kMaxSubQueryNesting + 1, 2000}) {
      SCOPED_TRACE(testing::Message() << kind.name << ", " << levels << " levels");
      const std::string text = kind.text(levels);
      try {
        memory_sql::RunText(text);
        ADD_FAILURE() << "not refused";
      } catch (const ESQLMemException& e) {
        EXPECT_EQ(e.NativeError(), SQLMemCode::NestingTooDeep);
        const std::string place =
            "at line 1, column " + std::to_string(ColumnOfLevel(text, kMaxSubQueryNesting + 1));
        EXPECT_NE(e.Message().find(place), std::string::npos) << e.Message() << " (expected " << place << ")";
      }
    }
  }
}

}  // namespace
