// Random changes of a table (and of a sub-query's table) under open read-only results never show in
// them and are never refused (a hundred and twenty rounds; the slow set runs thousands).
#include "tests/engine/sql/ReadOnlyResultRounds.h"

namespace {

class ReadOnlyResultRoundsTest : public MemoryQueryTest {};

TEST_F(ReadOnlyResultRoundsTest, ChangesNeverShowInAnOpenResult_Seed20261215) {
  read_only_rounds::ExpectRoundsAlike(20261215u, 120);
}

}  // namespace
