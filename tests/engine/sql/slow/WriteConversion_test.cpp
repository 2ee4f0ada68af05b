// Every pair of the sixteen column kinds, with NULLs, boundaries, integers past 32 bits, fractions of
// milliseconds and values the target cannot hold: each write stores what the cast gives (a fraction into
// an integer kind rounded), or each is refused as the cast is. Dates and times their own kind cannot
// hold are refused every way, and the conversion's edge answers are pinned.
#include <gtest/gtest.h>

#include "tests/engine/sql/MemoryQueryTest.h"
#include "tests/engine/sql/WriteConversionCheck.h"

namespace {

using namespace write_conversion;
using WriteConversionTest = MemoryQueryTest;

TEST_F(WriteConversionTest, EveryWriteOfEveryKindStoresWhatCastGivesOrIsRefusedAsCastIs) {
  const std::vector<ColumnKind> kinds = Kinds();
  ASSERT_EQ(kinds.size(), 16u);
  const std::vector<std::string> differences = WriteDifferences(kinds);
  EXPECT_TRUE(differences.empty()) << differences.size() << " writes differ from the cast:\n" << Report(differences);
  const std::vector<std::string> outOfRange = OutOfRangeDifferences();
  EXPECT_TRUE(outOfRange.empty()) << outOfRange.size() << " out-of-range values not refused:\n" << Report(outOfRange);
  const std::vector<std::string> pinned = PinnedCastDifferences();
  EXPECT_TRUE(pinned.empty()) << pinned.size() << " casts differ from their pinned answers:\n" << Report(pinned);
}

}  // namespace
