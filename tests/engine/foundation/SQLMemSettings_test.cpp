#include "engine/foundation/SQLMemSettings.h"

#include <gtest/gtest.h>

#include "vcl/rtl/Exceptions.h"

TEST(EngineSettings, PageBudgetIsATenthOfMemoryInPages) {
  EXPECT_EQ(TempPagesForAvailableMemory(2147483648), 52428);
  EXPECT_EQ(TempPagesForAvailableMemory(40959), 0);
  EXPECT_EQ(TempPagesForAvailableMemory(40960), 1);
  // The largest figure whose budget still fits 32 bits, and the next page beyond it.
  EXPECT_EQ(TempPagesForAvailableMemory(Int64{2147483647} * 40960 + 40959), 2147483647);
  EXPECT_THROW(TempPagesForAvailableMemory(Int64{2147483648} * 40960), ERangeError);
}
