/*
 * Checks TSet: union, difference, intersection and subset on a three-element set, membership
 * across a 256-element set, and range checks that reject ordinals outside the set's elements with
 * ERangeError before they are turned into the enum.
 */
#include "vcl/rtl/Set.h"

#include <gtest/gtest.h>

#include "vcl/rtl/Exceptions.h"

namespace {

enum TColor3 { cRed = 0, cGreen = 1, cBlue = 2 };
using TColors = TSet<TColor3, 3>;

// 63 and 64 fall on either side of the 64 boundary, and 255 is the last of the 256 elements.
enum TWide { w0 = 0, w63 = 63, w64 = 64, w200 = 200, w255 = 255 };
using TWideSet = TSet<TWide, 256>;

}  // namespace

TEST(Set, SetAlgebra) {
  const TColors warm{cRed};
  const TColors mixed{cRed, cBlue};
  EXPECT_TRUE(TColors{}.Empty());
  EXPECT_EQ(warm + TColors{cGreen}, (TColors{cRed, cGreen}));
  EXPECT_EQ(mixed - warm, TColors{cBlue});
  EXPECT_EQ((mixed * TColors{cBlue, cGreen}), TColors{cBlue});
  EXPECT_TRUE(warm.SubsetOf(mixed));
  EXPECT_FALSE(mixed.SubsetOf(warm));
  EXPECT_EQ(mixed.Count(), 2);
  TColors s;
  // Include and Exclude chain; a second Include of the same element and an Exclude of an absent
  // one change nothing.
  s.Include(cGreen).Include(cGreen).Exclude(cRed);
  EXPECT_EQ(s, TColors{cGreen});
  EXPECT_FALSE(s.Contains(cRed));
}

TEST(Set, ElementsAcrossWordBoundaries) {
  TWideSet s{w0, w63, w64, w255};
  EXPECT_TRUE(s.Contains(w63));
  EXPECT_TRUE(s.Contains(w64));
  EXPECT_TRUE(s.Contains(w255));
  EXPECT_FALSE(s.Contains(w200));
  EXPECT_EQ(s.Count(), 4);
  s.Exclude(w64);
  EXPECT_FALSE(s.Contains(w64));
  EXPECT_TRUE(s.Contains(w63));
}

TEST(Set, OrdinalOutsideTheSetRaises) {
  TColors s;
  // 3 is still a value of TColor3 (its values reach 3), but no element of the set.
  EXPECT_THROW(s.Include(static_cast<TColor3>(3)), ERangeError);
  // Numbers are checked before they become a TColor3: -1 and the larger ones are none of its values.
  for (long long ordinal : {-1LL, 3LL, 4LL, 64LL, 1LL << 40}) {
    EXPECT_THROW(s.IncludeOrdinal(ordinal), ERangeError) << ordinal;
    EXPECT_THROW((void)s.ContainsOrdinal(ordinal), ERangeError) << ordinal;
    EXPECT_THROW(s.ExcludeOrdinal(ordinal), ERangeError) << ordinal;
  }
  EXPECT_TRUE(s.Empty());
  // IncludeOrdinal returns the set, so it compares directly; ordinal 2 is cBlue.
  EXPECT_EQ(s.IncludeOrdinal(2), TColors{cBlue});
  EXPECT_TRUE(s.ContainsOrdinal(2));
  EXPECT_TRUE(TWideSet{}.IncludeOrdinal(255).Contains(w255));
}
