// The post-window rounds by the ten thousand: random settings, moves, searches, inserts, appends,
// edits, cancels and deletes, and a second writer's (a component's or SQL's) inserts, edits and
// deletes, each step compared with fresh tables.
#include <gtest/gtest.h>

#include "tests/engine/dataset/PostWindowRounds.h"

namespace {

TEST_F(DataSetPostWindow, AfterEveryPostAndDeleteTheWindowIsWhatAFreshTableShowsInThousandsOfRounds) {
  RunPostRounds(post_rounds::SeedOr(7121), 10000);
}

}  // namespace
