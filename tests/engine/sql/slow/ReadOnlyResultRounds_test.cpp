// Thousands of random changes under open read-only results, over several seeds.
#include "tests/engine/sql/ReadOnlyResultRounds.h"

namespace {

class ReadOnlyResultRoundsTest : public MemoryQueryTest {};

TEST_F(ReadOnlyResultRoundsTest, ChangesNeverShowInAnOpenResult_Seed161) { read_only_rounds::ExpectRoundsAlike(161u, 1000); }

TEST_F(ReadOnlyResultRoundsTest, ChangesNeverShowInAnOpenResult_Seed90210) {
  read_only_rounds::ExpectRoundsAlike(90210u, 1000);
}

}  // namespace
