/*
 * Tests the engine's growable arrays of integers, int64s and record identifiers, the compressed
 * block header array, the bit array, the hash array and a few loose helpers. The growth-rule suite
 * is typed: each case runs once per array type, and Items<T>::Make gives each type its own item
 * for an index. Each test's fixture derives from EngineArrays, so any engine block an array still
 * holds at teardown fails the test. Sorting and searching of record identifiers are checked in all
 * three comparison modes against std::sort and std::set models, with fixed seeds shown on failure.
 * Stream and error tests pin exact bytes and full messages, codes included.
 */
#include "engine/foundation/SQLMemArrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/foundation/EngineTestSupport.h"
#include "tests/engine/foundation/FoundationTestSupport.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/Stream.h"

namespace {

// Every engine block that a test's objects take is given back when they are gone.
class EngineArrays : public EngineBlocksTest {};

// ---- the growth rule, shared by the integer, int64 and record identifier arrays ----

template <class Array>
struct Items;
template <>
struct Items<TSQLMemIntegerArray> {
  // 1000 + i keeps every item apart from the zero that new slots get, so a cleared or stale slot
  // can't pass for an appended item.
  static Integer Make(int i) { return 1000 + i; }
};
template <>
struct Items<TSQLMemInt64Array> {
  // Bit 40 puts each item above 32 bits; a store that kept only the low half would read back i,
  // not the item.
  static Int64 Make(int i) { return (Int64{1} << 40) + i; }
};
template <>
struct Items<TSQLMemRecordIDArray> {
  // For any i above 0 the record and item numbers differ (i and 7i), so swapping the two fields
  // would show.
  static TSQLMemRecordID Make(int i) { return {i, static_cast<Word>(i * 7)}; }
};

// Each TYPED_TEST below runs once for each type in GrowableArrays.
template <class Array>
class GrowthRule : public EngineArrays {};
using GrowableArrays = ::testing::Types<TSQLMemIntegerArray, TSQLMemInt64Array, TSQLMemRecordIDArray>;
TYPED_TEST_SUITE(GrowthRule, GrowableArrays);

TYPED_TEST(GrowthRule, AppendingDoublesTheStepUpToTheMaximum) {
  struct Case {
    int count;
    int capacity;
  };
  // Created with initial size 0, step 10, maximum step 100.
  const Case cases[] = {{1, 20}, {20, 20}, {21, 60}, {60, 60}, {61, 140}, {140, 140}, {141, 240}, {241, 340}};
  // Each growth doubles the step before adding it, capped at the maximum: 0+20 = 20, 20+40 = 60,
  // 60+80 = 140, then 80 doubled is 160 but capped at 100, giving 240 and then 340.
  TypeParam a(0, 10, 100);
  EXPECT_EQ(a.Capacity(), 0);
  int appended = 0;
  for (const Case& c : cases) {
    while (appended < c.count) a.Append(Items<TypeParam>::Make(appended++));
    EXPECT_EQ(a.Count(), c.count);
    EXPECT_EQ(a.Capacity(), c.capacity) << "after " << c.count << " appends";
  }
  // Checked after the last growth, so every regrowth must have kept the earlier items in their
  // order.
  for (int i = 0; i < appended; ++i) ASSERT_EQ(a.GetItem(i), Items<TypeParam>::Make(i)) << i;
}

TYPED_TEST(GrowthRule, SetSizeCutsStorageOnlyPastTheShrinkStep) {
  struct Case {
    int size;
    int capacity;
    int shrinkStep;
  };
  // Step 10, maximum 100. Growing to 100 doubles the grow step to 20 but takes exactly 100; shrinking
  // cuts the storage when more than the shrink step would stay unused, doubling the shrink step.
  const Case cases[] = {{100, 100, 10}, {95, 100, 10}, {50, 50, 20}, {35, 50, 20},
                        {20, 20, 40},   {0, 0, 40},    {1, 40, 40}};
  // Trace: 100 takes exactly 100; 95 leaves 5 unused (not more than 10), so it stays; 50 leaves 50
  // unused, so storage is cut to 50 and the shrink step becomes 20; 35 leaves 15, so it stays; 20
  // leaves 30, so it is cut to 20 and the step becomes 40. Size 0 drops all storage even though
  // only 20 were unused, and the shrink step stays 40. Size 1 then grows by a doubled grow step of
  // 40.
  TypeParam a(0, 10, 100);
  for (const Case& c : cases) {
    a.SetSize(c.size);
    EXPECT_EQ(a.Count(), c.size);
    EXPECT_EQ(a.Capacity(), c.capacity) << "SetSize(" << c.size << ")";
    EXPECT_EQ(a.ShrinkStep(), c.shrinkStep) << "SetSize(" << c.size << ")";
  }
  // The grow step doubled twice: from 10 to 20 at SetSize(100), and from 20 to 40 at SetSize(1).
  EXPECT_EQ(a.GrowStep(), 40);
}

TYPED_TEST(GrowthRule, ItemsSurviveResizesAndNewItemsAreZero) {
  TypeParam a(0, 10, 100);
  // Thirty appends leave capacity 60, as the growth cases show.
  for (int i = 0; i < 30; ++i) a.Append(Items<TypeParam>::Make(i));
  // The cut goes down to exactly the new size, not to a multiple of the step.
  a.SetSize(12);  // capacity 60 - 12 > 10: the storage is cut
  EXPECT_EQ(a.Capacity(), 12);
  // 12 - 5 = 7 unused is within the shrink step, which doubled to 20 at the cut above.
  a.SetSize(5);  // kept storage
  EXPECT_EQ(a.Capacity(), 12);
  a.SetSize(12);  // the items 5..11 come back zero, not with their old values
  // Growing past the old storage must also give zeros for 12..299.
  a.SetSize(300);
  // The value-initialised item of the array's own type, which is what fresh slots must read as.
  const auto zero = decltype(Items<TypeParam>::Make(0)){};
  for (int i = 0; i < 300; ++i) ASSERT_EQ(a.GetItem(i), i < 5 ? Items<TypeParam>::Make(i) : zero) << i;
}

TYPED_TEST(GrowthRule, DeleteClosesTheGapAndKeepsTheStorage) {
  TypeParam a(0, 10, 100);
  for (int i = 0; i < 6; ++i) a.Append(Items<TypeParam>::Make(i));
  const auto capacity = a.Capacity();
  // Removing the last item needs no shift.
  a.Delete(5);  // the last: only the count drops
  a.Delete(0);
  // After Delete(0) the items are 1,2,3,4, so index 1 now holds the original 2, which leaves
  // 1,3,4.
  a.Delete(1);
  ASSERT_EQ(a.Count(), 3);
  EXPECT_EQ(a.GetItem(0), Items<TypeParam>::Make(1));
  EXPECT_EQ(a.GetItem(1), Items<TypeParam>::Make(3));
  EXPECT_EQ(a.GetItem(2), Items<TypeParam>::Make(4));
  // Deleting never gives storage back.
  EXPECT_EQ(a.Capacity(), capacity);
}

TYPED_TEST(GrowthRule, IndexesOutsideTheItemsAreRangeErrors) {
  TypeParam a(0, 10, 100);
  a.Append(Items<TypeParam>::Make(0));
  a.Append(Items<TypeParam>::Make(1));
  // One below zero, exactly the count, and far past it.
  for (int index : {-1, 2, 1000}) {
    EXPECT_THROW(a.GetItem(index), ERangeError) << index;
    EXPECT_THROW(a.SetItem(index, Items<TypeParam>::Make(9)), ERangeError) << index;
    EXPECT_THROW(a.Delete(index), ERangeError) << index;
  }
  EXPECT_THROW(a.SetSize(-1), ERangeError);
  // None of the failed calls, SetSize(-1) included, changed the count.
  EXPECT_EQ(a.Count(), 2);
}

TEST_F(EngineArrays, IntegerIndexOfFindsTheFirstMatch) {
  TSQLMemIntegerArray a(0, 10, 100);
  // 7 appears twice, so IndexOf(7) shows that the search stops at the first match.
  for (Integer v : {7, -3, 7, 0}) a.Append(v);
  EXPECT_EQ(a.IndexOf(7), 0);
  EXPECT_EQ(a.IndexOf(-3), 1);
  EXPECT_EQ(a.IndexOf(0), 3);
  EXPECT_EQ(a.IndexOf(8), -1);
  EXPECT_TRUE(a.Contains(-3));
  EXPECT_FALSE(a.Contains(1));

  TSQLMemInt64Array b(0, 10, 100);
  for (Int64 v : {Int64{1} << 33, Int64{1}, Int64{1} << 33}) b.Append(v);
  EXPECT_EQ(b.IndexOf(Int64{1} << 33), 0);
  EXPECT_EQ(b.IndexOf(Int64{1} << 32), -1);  // not confused with the low half
}

// The first argument fills the array with that many zero items straight away.
TEST_F(EngineArrays, InitialSizeGivesZeroItems) {
  TSQLMemIntegerArray a(5, 10, 100);
  ASSERT_EQ(a.Count(), 5);
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(a.GetItem(i), 0);
}

// ---- record identifiers ----

TEST_F(EngineArrays, RecordIdIsSixLittleEndianBytes) {
  Byte bytes[6];
  // The record number goes into the first four bytes, low byte first, and the item number into the
  // last two.
  StoreRecordID(bytes, {0x04030201, 0x0605});
  const Byte expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 6));
  EXPECT_EQ(LoadRecordID(bytes), (TSQLMemRecordID{0x04030201, 0x0605}));
  // A negative record number and an item number with its top bit set must also round-trip.
  StoreRecordID(bytes, {-2, 0xFFFE});
  EXPECT_EQ(LoadRecordID(bytes), (TSQLMemRecordID{-2, 0xFFFE}));
}

enum class Mode { Default, PageOnly, OneNumber };

// Both flags are set on every call, so one mode's flag can't carry over into the next mode.
void SetMode(TSQLMemRecordIDArray& a, Mode mode) {
  a.SetCompareByPageOnly(mode == Mode::PageOnly);
  a.SetCompareAsOneNumber(mode == Mode::OneNumber);
}

// Names a mode in failure messages.
const char* ModeName(Mode m) {
  return m == Mode::Default ? "default" : m == Mode::PageOnly ? "page only" : "one number";
}

TEST_F(EngineArrays, RecordIdComparisonFollowsTheMode) {
  struct Case {
    TSQLMemRecordID a, b;
    int byDefault, byPageOnly, byOneNumber;
  };
  // Traces: {1,5} vs {2,0} goes by record number by default (1 < 2), but as one number the item
  // number is the higher part (5 > 0). {3,0x8000} vs {3,1}: signed, 0x8000 is -32768 < 1; unsigned
  // it is larger. 0x7FFFFFFF vs the minimum: signed, the first is larger; read unsigned, the
  // minimum is 0x80000000, which is larger.
  const Case cases[] = {
      {{1, 5}, {2, 0}, -1, -1, 1},            // the item number ranks above the record number as one number
      {{1, 5}, {1, 3}, 1, 0, 1},              // page only ignores the item number
      {{7, 2}, {7, 2}, 0, 0, 0},
      {{-1, 0}, {1, 0}, -1, -1, 1},           // record numbers signed, except as one number
      {{3, 0x8000}, {3, 1}, -1, 0, 1},        // item numbers signed by default, unsigned as one number
      {{0x7FFFFFFF, 0}, {-0x7FFFFFFF - 1, 0}, 1, 1, -1},
  };
  TSQLMemRecordIDArray a(0, 10, 100);
  for (const Case& c : cases) {
    for (Mode m : {Mode::Default, Mode::PageOnly, Mode::OneNumber}) {
      SetMode(a, m);
      const int expected = m == Mode::Default ? c.byDefault : m == Mode::PageOnly ? c.byPageOnly : c.byOneNumber;
      EXPECT_EQ(a.CompareItems(c.a, c.b), expected)
          << ModeName(m) << " (" << c.a.RecordNo << "," << c.a.ItemNo << ") vs (" << c.b.RecordNo << "," << c.b.ItemNo
          << ")";
      // Swapping the operands must flip the sign in every mode.
      EXPECT_EQ(a.CompareItems(c.b, c.a), -expected) << ModeName(m);
    }
  }
  // Compare-by-page-only wins when both flags are set.
  a.SetCompareByPageOnly(true);
  a.SetCompareAsOneNumber(true);
  // Page only gives -1 here, where one number alone would give 1.
  EXPECT_EQ(a.CompareItems({1, 5}, {2, 0}), -1);
}

// The items in index order, for comparing with expected vectors.
std::vector<TSQLMemRecordID> Contents(const TSQLMemRecordIDArray& a) {
  std::vector<TSQLMemRecordID> v;
  for (Integer i = 0; i < a.Count(); ++i) v.push_back(a.GetItem(i));
  return v;
}

// Empties the array through SetSize(0), then appends the ids in order.
void Fill(TSQLMemRecordIDArray& a, const std::vector<TSQLMemRecordID>& ids) {
  a.SetSize(0);
  for (const auto& id : ids) a.Append(id);
}

TEST_F(EngineArrays, SortOrdersEveryInputShapeInEveryMode) {
  // A fixed seed, printed with any failure, so a failing input can be rebuilt.
  const unsigned seed = 20240611;
  std::mt19937 random(seed);
  // Record numbers are centred on zero in [-range/2, range/2); item numbers are one of 0, 0x4001,
  // 0x8002 or 0xC003, so half carry the top bit that separates the signed and unsigned orders.
  auto randomId = [&](int range) {
    return TSQLMemRecordID{static_cast<Integer>(random() % range) - range / 2, static_cast<Word>(random() % 4 * 0x4001)};
  };
  struct Shape {
    const char* name;
    std::function<std::vector<TSQLMemRecordID>(int)> make;
  };
  // Shapes of input: already sorted, reversed, all equal, equal records with random items, rising
  // then falling, heavy duplicates and random.
  const Shape shapes[] = {
      {"sorted", [](int n) { std::vector<TSQLMemRecordID> v; for (int i = 0; i < n; ++i) v.push_back({i, 0}); return v; }},
      {"reverse", [](int n) { std::vector<TSQLMemRecordID> v; for (int i = n; i > 0; --i) v.push_back({i, 1}); return v; }},
      {"equal", [](int n) { return std::vector<TSQLMemRecordID>(n, TSQLMemRecordID{5, 5}); }},
      {"equal records, items differ", [&](int n) { std::vector<TSQLMemRecordID> v; for (int i = 0; i < n; ++i) v.push_back({5, static_cast<Word>(random())}); return v; }},
      {"organ pipe", [](int n) { std::vector<TSQLMemRecordID> v; for (int i = 0; i < n; ++i) v.push_back({std::min(i, n - i), 0}); return v; }},
      {"few distinct", [&](int n) { std::vector<TSQLMemRecordID> v; for (int i = 0; i < n; ++i) v.push_back(randomId(3)); return v; }},
      {"random", [&](int n) { std::vector<TSQLMemRecordID> v; for (int i = 0; i < n; ++i) v.push_back(randomId(1 << 20)); return v; }},
  };
  TSQLMemRecordIDArray a(0, 10, 100);
  for (Mode m : {Mode::Default, Mode::PageOnly, Mode::OneNumber}) {
    SetMode(a, m);
    for (const Shape& shape : shapes) {
      for (int n : {0, 1, 2, 3, 11, 100, 2000}) {
        const auto input = shape.make(n);
        Fill(a, input);
        // The flag is cleared first, so the Sorted() check after the call shows that Sort set it.
        a.SetSorted(false);
        a.Sort();
        EXPECT_TRUE(a.Sorted());
        auto sorted = Contents(a);
        auto less = [&](const TSQLMemRecordID& x, const TSQLMemRecordID& y) { return a.CompareItems(x, y) < 0; };
        // Order is judged by the array's own comparison, so in page-only mode ids of one record
        // may come in any item order.
        ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), less))
            << ModeName(m) << ", " << shape.name << ", n = " << n << ", seed " << seed;
        // The same items, none lost or doubled.
        auto byBytes = [](const TSQLMemRecordID& x, const TSQLMemRecordID& y) {
          // A total order on both fields in every mode, used only to compare the input and output
          // as multisets.
          return std::tie(x.RecordNo, x.ItemNo) < std::tie(y.RecordNo, y.ItemNo);
        };
        auto expected = input;
        std::sort(expected.begin(), expected.end(), byBytes);
        std::sort(sorted.begin(), sorted.end(), byBytes);
        ASSERT_EQ(sorted, expected) << ModeName(m) << ", " << shape.name << ", n = " << n << ", seed " << seed;
      }
    }
  }
}

// Every present identifier is found where it is, every absent one (between, below and above the
// items) is reported as -1, for counts on both sides of the switch from linear to binary search.
TEST_F(EngineArrays, IndexOfFindsPresentAndRejectsMissingIdsAtEveryCount) {
  TSQLMemRecordIDArray a(0, 10, 100);
  for (Mode m : {Mode::Default, Mode::PageOnly, Mode::OneNumber}) {
    SetMode(a, m);
    for (int n = 0; n <= 70; ++n) {
      std::vector<TSQLMemRecordID> ids;
      // Even record numbers; as one number the item decides, so give every id its own item number.
      for (int i = 0; i < n; ++i) ids.push_back({2 * i, static_cast<Word>(m == Mode::OneNumber ? 2 * i : 0)});
      Fill(a, ids);
      a.Sort();
      // The ids are distinct, so each one's first match is its own index.
      for (int i = 0; i < n; ++i) ASSERT_EQ(a.IndexOf(a.GetItem(i)), i) << ModeName(m) << ", n = " << n;
      // Odd record numbers from -1 to 2n+1 fall below, between and above the even ones present.
      for (int i = -1; i <= n; ++i) {
        const TSQLMemRecordID missing{2 * i + 1, static_cast<Word>(m == Mode::OneNumber ? 2 * i + 1 : 0)};
        ASSERT_EQ(a.IndexOf(missing), -1) << ModeName(m) << ", n = " << n << ", missing " << missing.RecordNo;
      }
      ASSERT_EQ(a.IndexOf({-100, 0}), -1);
      ASSERT_EQ(a.IndexOf({1000, 0}), -1);
    }
  }
}

TEST_F(EngineArrays, IndexOfSwitchesToTheBinarySearchAboveTenItems) {
  TSQLMemRecordIDArray a(0, 10, 100);
  a.SetCompareByPageOnly(true);
  const TSQLMemRecordID otherItem{4, 9};  // record 4 is present, but with item number 0
  // Ten is the largest count searched linearly; eleven takes the binary search, which in page-only
  // order treats {4,9} as equal to {4,0}.
  for (int n : {10, 11}) {
    std::vector<TSQLMemRecordID> ids;
    for (int i = 0; i < n; ++i) ids.push_back({i, 0});
    Fill(a, ids);
    a.Sort();
    // The linear search matches both numbers; the binary search compares in the current order.
    EXPECT_EQ(a.IndexOf(otherItem), n == 10 ? -1 : 4) << n << " items";
  }
  // Without the sorted flag the search stays linear, whatever the order.
  Fill(a, {{9, 0}, {3, 0}, {7, 0}, {1, 0}, {8, 0}, {2, 0}, {6, 0}, {0, 0}, {5, 0}, {4, 0}, {10, 0}, {11, 0}});
  // Cleared explicitly so the search can't rely on an order that these items don't have.
  a.SetSorted(false);
  for (Integer i = 0; i < a.Count(); ++i) EXPECT_EQ(a.IndexOf(a.GetItem(i)), i);
}

TEST_F(EngineArrays, IndexOfGivesTheFirstOfEqualIds) {
  TSQLMemRecordIDArray a(0, 10, 100);
  // Thirty equal ids after one smaller one: the search must land on the first of the run, index 1,
  // whether it is binary or linear.
  std::vector<TSQLMemRecordID> ids(30, TSQLMemRecordID{3, 0});
  ids.insert(ids.begin(), TSQLMemRecordID{1, 0});
  Fill(a, ids);
  a.Sort();
  EXPECT_EQ(a.IndexOf({3, 0}), 1);
  a.SetSorted(false);
  EXPECT_EQ(a.IndexOf({3, 0}), 1);
}

TEST_F(EngineArrays, InsertPlacesTheIdAtItsIndex) {
  struct Case {
    std::vector<TSQLMemRecordID> before;
    Integer index;
    std::vector<TSQLMemRecordID> after;
  };
  // An index equal to the count appends; any lower index shifts the items from there up by one.
  const Case cases[] = {
      {{}, 0, {{9, 0}}},
      {{{1, 0}}, 0, {{9, 0}, {1, 0}}},  // in front of a single item, not behind it
      {{{1, 0}}, 1, {{1, 0}, {9, 0}}},
      {{{1, 0}, {2, 0}, {3, 0}}, 1, {{1, 0}, {9, 0}, {2, 0}, {3, 0}}},
      {{{1, 0}, {2, 0}, {3, 0}}, 2, {{1, 0}, {2, 0}, {9, 0}, {3, 0}}},
      {{{1, 0}, {2, 0}, {3, 0}}, 3, {{1, 0}, {2, 0}, {3, 0}, {9, 0}}},
  };
  TSQLMemRecordIDArray a(0, 10, 100);
  for (const Case& c : cases) {
    Fill(a, c.before);
    a.Insert(c.index, {9, 0});
    EXPECT_EQ(Contents(a), c.after) << c.before.size() << " items, at " << c.index;
  }
  Fill(a, {{1, 0}});
  // Past the count, and below zero, both raise without inserting.
  EXPECT_THROW(a.Insert(2, {9, 0}), ERangeError);
  EXPECT_THROW(a.Insert(-1, {9, 0}), ERangeError);
  EXPECT_EQ(a.Count(), 1);
}

// ---- compressed block headers ----

TEST_F(EngineArrays, BlockHeadersKeepHeaderAndPosition) {
  TSQLMemCompressedStreamBlockHeadersArray a;
  EXPECT_EQ(a.Count(), 0);
  for (int i = 0; i < 25; ++i)
    a.Append({100 + i, 102400, 0xDEADBEEFu - i, 20 + 100 + i}, (Int64{1} << 33) + i * 1000);
  EXPECT_EQ(a.Count(), 25);
  EXPECT_EQ(a.Capacity(), 60);  // steps of 20, then 40
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(a.GetHeader(i), (CompressedBlockHeader{100 + i, 102400, 0xDEADBEEFu - i, 20 + 100 + i}));
    EXPECT_EQ(a.GetPosition(i), (Int64{1} << 33) + i * 1000);
  }
  a.SetHeader(3, {1, 2, 3, 21});
  a.SetPosition(3, 7);
  EXPECT_EQ(a.GetHeader(3), (CompressedBlockHeader{1, 2, 3, 21}));
  EXPECT_EQ(a.GetPosition(3), 7);
  // Cutting the count makes the dropped indexes range errors.
  a.SetSize(2);
  EXPECT_EQ(a.Count(), 2);
  EXPECT_THROW(a.GetHeader(2), ERangeError);
}

TEST_F(EngineArrays, FindBlockGivesTheBlockHoldingThePosition) {
  TSQLMemCompressedStreamBlockHeadersArray a;
  EXPECT_EQ(a.FindBlock(0), 0);  // no blocks
  EXPECT_EQ(a.FindBlock(500), 0);
  for (Int64 p : {100, 200, 300, 400, 500}) a.Append({}, p);
  struct Case {
    Int64 position;
    Int64 block;
  };
  // Positions are block starts, and the block is the last one starting at or before the position,
  // clamped to 0 below the first block and to the last one above it: 450 is in block 3, which
  // starts at 400.
  const Case cases[] = {{-5, 0}, {0, 0}, {99, 0}, {100, 0}, {150, 0}, {199, 0}, {200, 1},
                        {299, 1}, {300, 2}, {450, 3}, {500, 4}, {501, 4}, {Int64{1} << 50, 4}};
  for (const Case& c : cases) EXPECT_EQ(a.FindBlock(c.position), c.block) << c.position;
  // Every count on both sides of the middle.
  for (Int64 n = 1; n <= 40; ++n) {
    TSQLMemCompressedStreamBlockHeadersArray b;
    for (Int64 i = 0; i < n; ++i) b.Append({}, 10 * i);
    for (Int64 p = -1; p <= 10 * n + 5; ++p)
      ASSERT_EQ(b.FindBlock(p), std::clamp<Int64>(p < 0 ? 0 : p / 10, 0, n - 1)) << n << " blocks, position " << p;
  }
}

// ---- bits ----

TEST_F(EngineArrays, BitArrayTakesOneByteForEveryEightBits) {
  struct Case {
    Integer bits;
    Integer bytes;
  };
  // Bytes are (bits + 7) / 8: 9 bits take 2, and 1000 bits take 125.
  const Case cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {1000, 125}};
  for (const Case& c : cases) {
    TSQLMemBitsArray a;
    a.SetSize(c.bits);
    EXPECT_EQ(a.BitCount(), c.bits);
    EXPECT_EQ(a.DataSize(), c.bytes) << c.bits;
    // The engine block itself is exactly that size, with no spare room.
    EXPECT_EQ(c.bytes == 0 ? 0 : MemoryManager().GetBlockSize(a.Data()), c.bytes) << c.bits;
    for (Integer i = 0; i < c.bits; ++i) ASSERT_FALSE(a.GetBit(i));
  }
}

TEST_F(EngineArrays, BitNumbersOutsideTheArrayRaise) {
  TSQLMemBitsArray a;
  a.SetSize(9);
  a.SetBit(8, true);
  EXPECT_TRUE(a.GetBit(8));
  // Bit 8 is the low bit of the second byte.
  EXPECT_EQ(a.Data()[1], 0x01);
  ExpectEngineError([&] { a.SetBit(9, true); }, SQLMemCode::BitsArraySetBit,
                    "Invalid bit no = 9, number of bits = 9 - Native error: 10395");
  ExpectEngineError([&] { a.GetBit(9); }, SQLMemCode::BitsArrayGetBit,
                    "Invalid bit no = 9, number of bits = 9 - Native error: 10394");
  ExpectEngineError([&] { a.GetBit(-1); }, SQLMemCode::BitsArrayGetBit,
                    "Invalid bit no = -1, number of bits = 9 - Native error: 10394");
  TSQLMemBitsArray empty;
  // With no bits at all, every bit number raises.
  ExpectEngineError([&] { empty.SetBit(0, true); }, SQLMemCode::BitsArraySetBit,
                    "Invalid bit no = 0, number of bits = 0 - Native error: 10395");
}

TEST_F(EngineArrays, SetBitCountFollowsRealChangesOnly) {
  TSQLMemBitsArray a;
  a.SetSize(20);
  a.SetBit(3, true);
  // Setting a bit that is already set doesn't count twice, and clearing a clear bit (4) doesn't
  // lower the count.
  a.SetBit(3, true);
  a.SetBit(19, true);
  a.SetBit(4, false);
  EXPECT_EQ(a.SetBitCount(), 2);
  a.SetBit(3, false);
  a.SetBit(3, false);
  EXPECT_EQ(a.SetBitCount(), 1);
  // The kept count agrees with CountSetBits.
  EXPECT_EQ(a.CountSetBits(), 1);
}

TEST_F(EngineArrays, ShrinkingForgetsTheCutBits) {
  TSQLMemBitsArray a;
  a.SetSize(16);
  for (Integer i = 0; i < 16; i += 2) a.SetBit(i, true);  // 0, 2, ..., 14
  // Keeps bits 0..3, of which 0 and 2 are set, in one byte.
  a.SetSize(4);
  EXPECT_EQ(a.SetBitCount(), 2);  // bits 0 and 2
  EXPECT_EQ(a.DataSize(), 1);
  // Growing again brings back clear bits, not the ones that were cut off.
  a.SetSize(16);
  for (Integer i = 4; i < 16; ++i) EXPECT_FALSE(a.GetBit(i)) << i;
  EXPECT_EQ(a.SetBitCount(), 2);
  EXPECT_EQ(a.CountSetBits(), 2);
  a.SetBit(6, false);  // was set before the cut: must not lower the count
  EXPECT_EQ(a.SetBitCount(), 2);
  a.SetSize(0);
  EXPECT_EQ(a.SetBitCount(), 0);
  // An array of no bits holds no block.
  EXPECT_EQ(a.Data(), nullptr);
}

TEST_F(EngineArrays, FindBitGivesTheLowestMatch) {
  struct Case {
    Integer bits;
    std::vector<Integer> set;
    bool value;
    bool found;
    Integer index;
  };
  // Traces: no bits finds neither value; ten clear bits find false at 0 but never true; bits 17
  // and 12 set, in that order, give the lower one, 12.
  const Case cases[] = {
      {0, {}, true, false, 0},          {0, {}, false, false, 0},
      {10, {}, true, false, 0},         {10, {}, false, true, 0},
      {10, {9}, true, true, 9},         {20, {17, 12}, true, true, 12},
      {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false, false, 0},  // the spare bits of the last byte don't count
      {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}, false, true, 9},
  };
  for (const Case& c : cases) {
    TSQLMemBitsArray a;
    a.SetSize(c.bits);
    for (Integer i : c.set) a.SetBit(i, true);
    // -1 marks an index that was never written; it is checked only when a bit is found.
    Integer index = -1;
    EXPECT_EQ(a.FindBit(c.value, index), c.found) << c.bits << " bits, value " << c.value;
    if (c.found) {
      EXPECT_EQ(index, c.index);
    }
  }
}

// The whole memory stream as text, zero bytes included.
AnsiString Bytes(TMemoryStream& m) {
  return AnsiString(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}

TEST_F(EngineArrays, BitArrayStreamFormIsCountsThenData) {
  TMemoryStream empty;
  TSQLMemBitsArray none;
  none.SaveToStream(empty);
  // An empty array writes only its two counts, both zero, and no data.
  EXPECT_EQ(Bytes(empty), AnsiString(8, '\0'));

  TSQLMemBitsArray a;
  a.SetSize(12);
  for (Integer i : {0, 9, 11}) a.SetBit(i, true);
  TMemoryStream m;
  a.SaveToStream(m);
  // Bit count 12, then set-bit count 3, both as four bytes low first; then data: bit 0 gives 0x01
  // and bits 9 and 11 give 0x0A in the second byte.
  EXPECT_EQ(Bytes(m), AnsiString("\x0C\0\0\0\x03\0\0\0\x01\x0A", 10));

  m.SetPosition(0);
  TSQLMemBitsArray b;
  b.SetSize(40);
  // A loaded stream must replace the old size and bits, bit 30 included.
  b.SetBit(30, true);
  b.LoadFromStream(m);
  EXPECT_EQ(b.BitCount(), 12);
  EXPECT_EQ(b.SetBitCount(), 3);
  for (Integer i = 0; i < 12; ++i) EXPECT_EQ(b.GetBit(i), i == 0 || i == 9 || i == 11) << i;
  // Loading reads exactly the ten bytes written.
  EXPECT_EQ(m.GetPosition(), 10);
}

TEST_F(EngineArrays, LoadedBitsPastTheCountStayClear) {
  // A last byte with every bit set, though only 4 of them belong to the array.
  TStringStream s(AnsiString("\x0C\0\0\0\x0C\0\0\0\xFF\xFF", 10));
  TSQLMemBitsArray a;
  a.LoadFromStream(s);
  // The set-bit count is taken from the stream, not recounted from the data.
  EXPECT_EQ(a.SetBitCount(), 12);  // as stored
  a.SetSize(16);
  // Regrowing shows that bits 12..15 of the loaded byte were cleared.
  for (Integer i = 12; i < 16; ++i) EXPECT_FALSE(a.GetBit(i)) << i;
  Integer index = -1;
  EXPECT_TRUE(a.FindBit(false, index));
  EXPECT_EQ(index, 12);
}

TEST_F(EngineArrays, DamagedBitArrayStreamsRaiseTheReadCodes) {
  struct Case {
    const char* name;
    AnsiString bytes;
    AnsiString message;
  };
  // Each message gives the position at the failed read: the bit count at 0, the set-bit count at
  // 4, the data at 8. A count of 9 bits needs 2 data bytes, and only 1 remains; 2^31-1 bits need
  // (2^31-1+7)/8 = 268435456 bytes.
  const Case cases[] = {
      {"empty", "", "Cannot read from stream. Position = 0, Stream size = 0, Block size = 4, Bytes Read = 0 - Native error: 10401"},
      {"no set-bit count", AnsiString("\x09\0\0\0", 4),
       "Cannot read from stream. Position = 4, Stream size = 4, Block size = 4, Bytes Read = 0 - Native error: 10426"},
      {"data cut short", AnsiString("\x09\0\0\0\x01\0\0\0\x01", 9),
       "Cannot read from stream. Position = 8, Stream size = 9, Block size = 2, Bytes Read = 1 - Native error: 10402"},
      {"negative bit count", AnsiString("\xFF\xFF\xFF\xFF\0\0\0\0", 8),
       "Cannot read from stream. Position = 0, Stream size = 8, Block size = 4, Bytes Read = 4 - Native error: 10401"},
      {"more set bits than bits", AnsiString("\x08\0\0\0\x09\0\0\0\xFF", 9),
       "Cannot read from stream. Position = 4, Stream size = 9, Block size = 4, Bytes Read = 4 - Native error: 10426"},
      // 2^31 - 1 bits claimed by an 8-byte stream: refused before any memory is taken.
      {"huge bit count", AnsiString("\xFF\xFF\xFF\x7F\0\0\0\0", 8),
       "Cannot read from stream. Position = 8, Stream size = 8, Block size = 268435456, Bytes Read = 0 - Native error: 10402"},
  };
  for (const Case& c : cases) {
    TStringStream s(c.bytes);
    TSQLMemBitsArray a;
    try {
      a.LoadFromStream(s);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
  }
}

TEST_F(EngineArrays, ShortWritesOfABitArrayRaiseTheWriteCodes) {
  TSQLMemBitsArray a;
  a.SetSize(20);
  struct Case {
    Int64 limit;
    TSQLMemErrorCode code;
  };
  // Room 0 fails the bit count; 6 lets the bit count through but only 2 bytes of the set-bit
  // count; 9 lets both counts through but only 1 of the 3 data bytes of 20 bits.
  for (const Case& c : {Case{0, SQLMemCode::BitsArraySaveToStreamWriteBitCount},
                        Case{6, SQLMemCode::BitsArraySaveToStreamWriteSetBitCount},
                        Case{9, SQLMemCode::BitsArraySaveToStreamWriteDataSize}}) {
    RoomLimitedStream<TMemoryStream> s(c.limit);  // written from its start: the limit is the room
    try {
      a.SaveToStream(s);
      ADD_FAILURE() << "no error at limit " << c.limit;
    } catch (const ESQLMemException& e) {
      EXPECT_EQ(e.NativeError(), c.code) << c.limit;
    }
  }
  RoomLimitedStream<TMemoryStream> s(9);
  try {
    a.SaveToStream(s);
  } catch (const ESQLMemException& e) {
    // Position 8 is where the data starts; the stream holds 9 bytes after 1 of the 3 data bytes
    // was written.
    EXPECT_EQ(e.Message(),
              "Cannot write to stream. Position = 8, Stream size = 9, Block size = 3, Bytes Write = 1 - Native error: 10400");
  }
}

TEST_F(EngineArrays, BufferBitHelpersCountFromTheLowBit) {
  Byte buffer[3] = {};
  // Bit n is bit n % 8 of byte n / 8: bit 9 is 0x02 in byte 1, and bit 23 is 0x80 in byte 2.
  SetBit(true, 9, buffer);
  SetBit(true, 0, buffer);
  SetBit(true, 23, buffer);
  EXPECT_EQ(buffer[0], 0x01);
  EXPECT_EQ(buffer[1], 0x02);
  EXPECT_EQ(buffer[2], 0x80);
  EXPECT_TRUE(GetBit(9, buffer));
  EXPECT_FALSE(GetBit(8, buffer));
  SetBit(false, 9, buffer);
  EXPECT_EQ(buffer[1], 0x00);
}

// ---- hash set ----

TEST_F(EngineArrays, HashArrayRefusesSlotBitsOutside1To31) {
  // Zero, one past the top and a negative count of slot bits all raise the same code.
  for (Integer bits : {0, 32, -1}) {
    ExpectEngineError([&] { TSQLMemHashArray h(0, bits, 0, 4); }, SQLMemCode::HashArrayCreate,
                      "Error setting Key, invalid KeySize = " + std::to_string(bits) +
                          ". KeySize should be >= 0 and < 32 - Native error: 11662");
  }
}

TEST_F(EngineArrays, HashSlotWordsCarryTheSlotNumberInTheTopBits) {
  // Two slot bits put the slot number in the top two bits of its word, so each slot is 0x40000000
  // apart.
  TSQLMemHashArray h(0, 2, 0, 4);
  ASSERT_EQ(h.SlotCount(), 4u);
  EXPECT_EQ(h.SlotWord(0), 0x00000000u);
  EXPECT_EQ(h.SlotWord(1), 0x40000000u);
  EXPECT_EQ(h.SlotWord(2), 0x80000000u);
  EXPECT_EQ(h.SlotWord(3), 0xC0000000u);
}

TEST_F(EngineArrays, HashFindOrAddAddsOnceAndGrowsBucketsByTheStep) {
  // 16 slots taken from key bits 4..7; buckets of 2 entries; 4 bytes of data.
  TSQLMemHashArray h(4, 4, 4, 2);
  const Int64 directoryBytes = h.BytesTaken();
  const Cardinal keys[] = {0x000, 0x100, 0x200, 0x010};  // slots 0, 0, 0, 1
  for (Cardinal k : keys) {
    // Each key gets its own data, so Find can show which entry it read.
    const Cardinal data = k * 3 + 1;
    EXPECT_TRUE(h.FindOrAdd(k, &data)) << k;
  }
  const Cardinal other = 77;
  EXPECT_FALSE(h.FindOrAdd(0x100, &other));  // present: nothing changes
  Cardinal data = 0;
  ASSERT_TRUE(h.Find(0x100, &data));
  EXPECT_EQ(data, 0x100u * 3 + 1);
  EXPECT_FALSE(h.Find(0x300, &data));

  // With four slot bits the slot number sits at bit 28; the low bits of slot 0's word change with
  // its entries.
  EXPECT_EQ(h.SlotWord(0), 2u);            // slot 0: three entries
  EXPECT_EQ(h.SlotWord(1), 0x10000000u);   // slot 1: one entry
  EXPECT_EQ(h.SlotWord(2), 0x20000000u);   // untouched
  EXPECT_EQ(h.SlotsUsed(), 2);
  EXPECT_EQ(h.EntriesStored(), 4);
  // A bucket holds two entries, so only slot 0's third entry needs one enlargement.
  EXPECT_EQ(h.BucketEnlargements(), 1);   // the third entry of slot 0
  EXPECT_EQ(h.BytesTaken() - directoryBytes, 3 * 2 * 8);  // three steps of two 8-byte entries
}

TEST_F(EngineArrays, HashDataNeedsADataSize) {
  TSQLMemHashArray h(0, 3, 0, 2);
  const Cardinal data = 1;
  // Data given with a data size of 0 raises; null data is accepted for both adding and finding.
  ExpectEngineError([&] { h.FindOrAdd(5, &data); }, SQLMemCode::HashArrayFindOrAddInvalidDataSize,
                    "Invalid data size = 0 - Native error: 11665");
  EXPECT_TRUE(h.FindOrAdd(5, nullptr));
  EXPECT_TRUE(h.Find(5, nullptr));
}

TEST_F(EngineArrays, HashArrayAgreesWithASetOfKeys) {
  const unsigned seed = 1234567;
  std::mt19937 random(seed);
  // Three slot bits give 8 slots for 3000 draws, so buckets grow long and get enlarged many times.
  TSQLMemHashArray h(8, 3, 29, 3);  // 8 slots from the top key bits: long buckets
  std::set<Cardinal> model;
  for (int i = 0; i < 3000; ++i) {
    // Half the keys come from 0..499, so duplicates are frequent; insert().second is true exactly
    // when the key is new, which is what FindOrAdd must also answer.
    const Cardinal key = random() % 2 == 0 ? static_cast<Cardinal>(random()) : static_cast<Cardinal>(random() % 500);
    const Int64 payload = Int64{key} * 31;
    ASSERT_EQ(h.FindOrAdd(key, &payload), model.insert(key).second) << "key " << key << ", seed " << seed;
  }
  EXPECT_EQ(h.EntriesStored(), static_cast<Int64>(model.size()));
  for (Cardinal key : model) {
    Int64 payload = 0;
    ASSERT_TRUE(h.Find(key, &payload));
    ASSERT_EQ(payload, Int64{key} * 31);
  }
}

TEST_F(EngineArrays, HashRulesReplaceTheSlotChoice) {
  TSQLMemHashArray h(0, 3, 0, 2);
  TSQLMemHashArray::Rules rules;
  // Every key is sent to slot 5, so all of them share one bucket.
  rules.SlotOfKey = [](Cardinal) { return Cardinal{5}; };
  h.SetRules(rules);
  for (Cardinal k : {1u, 2u, 3u}) EXPECT_TRUE(h.FindOrAdd(k, nullptr));
  EXPECT_FALSE(h.FindOrAdd(2, nullptr));
  // Three slot bits put slot 5 in the top three bits; three entries show as 2 in the low bits, as
  // slot 0 does in the earlier test.
  EXPECT_EQ(h.SlotWord(5), (5u << 29) | 2u);
  EXPECT_EQ(h.SlotsUsed(), 1);
  rules.SlotOfKey = [](Cardinal) { return Cardinal{8}; };  // beyond the directory
  h.SetRules(rules);
  // Slot 8 lies past the 8 slots numbered 0..7.
  EXPECT_THROW(h.FindOrAdd(4, nullptr), ERangeError);
}

// ---- helpers ----

TEST_F(EngineArrays, MixInt32BytesPicksTheBytesOfBByMode) {
  // b's byte k holds k + 1, so each result byte shows which byte of b went into it.
  const Cardinal b = 0x04030201;
  const Cardinal expected[12] = {
      0x01020304, 0x01040203, 0x04020301, 0x03040201, 0x03010402, 0x03020104,
      0x04010302, 0x02040103, 0x02010403, 0x01040302, 0x03020401, 0x02010304,
  };
  // Modes 0..23 repeat the twelve patterns, so mode 12 picks like mode 0.
  for (Cardinal mode = 0; mode < 24; ++mode) {
    EXPECT_EQ(MixInt32Bytes(0, b, mode), expected[mode % 12]) << "mode " << mode;
    // The picked bytes are XORed into a.
    EXPECT_EQ(MixInt32Bytes(0x9E3779B9, b, mode), 0x9E3779B9 ^ expected[mode % 12]) << "mode " << mode;
    // A zero b leaves a as it was.
    EXPECT_EQ(MixInt32Bytes(0x9E3779B9, 0, mode), 0x9E3779B9u) << "mode " << mode;
  }
}

TEST_F(EngineArrays, UniqueNameIsBaseRandomNumberAndThreadId) {
  // A fixed seed keeps the random part of the name the same on each run.
  os::RandSeed(42);
  const AnsiString name = MakeUniqueName("TEMPORARY_TABLE_");
  const AnsiString base = "TEMPORARY_TABLE_";
  ASSERT_EQ(name.compare(0, base.size(), base), 0) << name;
  const auto dash = name.find('-', base.size());
  ASSERT_NE(dash, AnsiString::npos) << name;
  const AnsiString number = name.substr(base.size(), dash - base.size());
  ASSERT_FALSE(number.empty());
  EXPECT_TRUE(std::all_of(number.begin(), number.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) << name;
  // The number fits in 32 bits, unsigned.
  EXPECT_LE(std::stoull(number), 0xFFFFFFFFull);
  EXPECT_EQ(name.substr(dash + 1), std::to_string(static_cast<Cardinal>(os::CurrentThreadId())));

  // The random part takes exactly two draws from the process's one generator.
  os::RandSeed(42);
  os::RandomInt(2147483647);
  os::RandomInt(2147483647);
  const Cardinal third = os::RandomInt(2147483647);
  os::RandSeed(42);
  MakeUniqueName("X_");
  // The first draw after MakeUniqueName equals the third after seeding, so the name took exactly
  // two draws.
  EXPECT_EQ(os::RandomInt(2147483647), third);
}

TEST_F(EngineArrays, BurnStringEmptiesTheText) {
  AnsiString secret = "secret";
  BurnString(secret);
  EXPECT_TRUE(secret.empty());
  AnsiString empty;
  // An empty string stays empty and raises nothing.
  BurnString(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
