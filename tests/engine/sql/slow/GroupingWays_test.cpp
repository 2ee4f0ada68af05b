// The three ways of GROUP BY (one pass, sorted walk, serving index) compared over larger random
// tables, whose indexes span several pages, and more statements than the quick test runs.
#include "tests/engine/sql/GroupingWays.h"

namespace {

TEST_F(GroupingWaysTest, EveryWayGivesTheSameRowsOverLargerTables) {
  for (const unsigned seed : {7u, 4242u}) {
    ExpectEveryWayAlikeOverRandomStatements(seed, 500, 60);
    memory_sql::DropAllTables();
  }
}

}  // namespace
