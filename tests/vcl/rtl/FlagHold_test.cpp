#include "vcl/rtl/FlagHold.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// A hold gives the variable its earlier value back however the scope ends, and nested holds of one
// variable unwind to the value before each.
TEST(FlagHold, GivesTheEarlierValueBackOnReturnAndOnException) {
  bool busy = false;
  {
    TFlagHold hold(busy);
    EXPECT_TRUE(busy);
    {
      TFlagHold again(busy);  // a nested hold of a raised flag leaves it raised when it ends
    }
    EXPECT_TRUE(busy);
  }
  EXPECT_FALSE(busy);
  EXPECT_THROW(
      {
        TFlagHold hold(busy);
        throw std::runtime_error("in the scope");
      },
      std::runtime_error);
  EXPECT_FALSE(busy);
}

TEST(FlagHold, HoldsAnyValueAndRestoresInReverseOrder) {
  std::string mode = "normal";
  {
    TValueHold<std::string> outer(mode, "printing");
    {
      TValueHold<std::string> inner(mode, "preview");
      EXPECT_EQ(mode, "preview");
    }
    EXPECT_EQ(mode, "printing");
  }
  EXPECT_EQ(mode, "normal");
  int depth = 3;
  try {
    TValueHold<int> hold(depth, 0);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(depth, 3);
}

}  // namespace
