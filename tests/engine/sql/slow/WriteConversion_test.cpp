// Every pair of the sixteen column kinds, with NULLs, boundaries and values the target cannot hold:
// each write stores what the cast gives, or each is refused as the cast is.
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
}

}  // namespace
