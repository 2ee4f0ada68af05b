// The post-window rounds by the thousand: random settings, inserts, appends, edits, deletes and
// another component's writes, each Post and Delete compared with fresh tables.
#include <gtest/gtest.h>

#include "tests/engine/dataset/PostWindowRounds.h"

namespace {

TEST_F(DataSetPostWindow, AfterEveryPostAndDeleteTheWindowIsWhatAFreshTableShowsInThousandsOfRounds) {
  RunPostRounds(post_rounds::SeedOr(7121), 3000);
}

}  // namespace
