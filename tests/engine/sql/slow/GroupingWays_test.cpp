// The three ways of GROUP BY (one pass, sorted walk, serving index), and the index forms of one
// table, compared over larger random tables, whose indexes span several pages, and more statements
// than the quick tests run.
#include "tests/engine/sql/GroupingWays.h"

namespace {

TEST_F(GroupingWaysTest, EveryWayGivesTheSameRowsOverLargerTables) {
  for (const unsigned seed : {7u, 4242u}) {
    ExpectEveryWayAlikeOverRandomStatements(seed, 500, 60);
    memory_sql::DropAllTables();
  }
}

TEST_F(GroupingWaysTest, EveryIndexFormGivesTheSameRowsOverLargerTables) {
  for (const unsigned seed : {11u, 90210u}) ExpectOneAnswerOverEveryIndexForm(seed, 600, 300);
}

}  // namespace
