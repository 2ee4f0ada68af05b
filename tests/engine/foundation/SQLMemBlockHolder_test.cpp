#include "engine/foundation/SQLMemBlockHolder.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemMemory.h"
#include "tests/engine/foundation/EngineTestSupport.h"

namespace {

class BlockHolderTest : public EngineBlocksTest {
 protected:
  static void Fill(const TSQLMemBlockHolder& holder, Int64 size) {
    for (Int64 i = 0; i < size; ++i) holder.Get()[i] = static_cast<Byte>(i * 7 + 3);
  }
  // How many of the first size bytes still hold what Fill wrote.
  static Int64 FilledBytes(const TSQLMemBlockHolder& holder, Int64 size) {
    Int64 i = 0;
    while (i < size && holder.Get()[i] == static_cast<Byte>(i * 7 + 3)) ++i;
    return i;
  }
};

TEST_F(BlockHolderTest, TheBlockIsFreedWhenTheHolderGoesAndWhenItTakesAnother) {
  const Int64 before = MemoryManager().Allocated();
  {
    TSQLMemBlockHolder holder;
    EXPECT_FALSE(holder);
    holder.Resize(100);
    ASSERT_TRUE(holder);
    EXPECT_EQ(MemoryManager().GetBlockSize(holder.Get()), 100);
    EXPECT_EQ(MemoryManager().Allocated(), before + 100);
    holder.Reset(static_cast<Byte*>(MemoryManager().GetMem(40)));
    EXPECT_EQ(MemoryManager().Allocated(), before + 40) << "the first block went when the holder took the second";
    TSQLMemBlockHolder other(static_cast<Byte*>(MemoryManager().GetMem(8)));
    other = std::move(holder);
    EXPECT_FALSE(holder);
    EXPECT_EQ(MemoryManager().GetBlockSize(other.Get()), 40);
    EXPECT_EQ(MemoryManager().Allocated(), before + 40) << "the 8-byte block went with the assignment";
  }
  EXPECT_EQ(MemoryManager().Allocated(), before);
}

// Growing into the sizes the manager serves from other kinds of memory brings the contents along;
// shrinking keeps the front.
TEST_F(BlockHolderTest, ResizingKeepsTheContentsUpToTheSmallerSize) {
  TSQLMemBlockHolder holder;
  holder.Resize(64);
  Fill(holder, 64);
  for (const Int64 size : {Int64{1000}, Int64{300000}, Int64{5000000}}) {
    SCOPED_TRACE(size);
    holder.Resize(size);
    EXPECT_EQ(MemoryManager().GetBlockSize(holder.Get()), size);
    EXPECT_EQ(FilledBytes(holder, 64), 64);
  }
  holder.Resize(10);
  EXPECT_EQ(FilledBytes(holder, 10), 10);
}

TEST_F(BlockHolderTest, ReleaseHandsTheBlockOutAndTheHolderFreesNothingAfterwards) {
  const Int64 before = MemoryManager().Allocated();
  void* block = nullptr;
  {
    TSQLMemBlockHolder holder;
    holder.Resize(32);
    Fill(holder, 32);
    block = holder.Release();
    EXPECT_FALSE(holder);
    EXPECT_EQ(holder.Release(), nullptr);
  }
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(MemoryManager().Allocated(), before + 32);
  TSQLMemBlockHolder again(static_cast<Byte*>(block));
  EXPECT_EQ(FilledBytes(again, 32), 32);
  again.Free();
  EXPECT_FALSE(again);
  EXPECT_EQ(MemoryManager().Allocated(), before);
}

// A refused resize leaves the holder with its old block and contents; the limit is lifted again
// before anything is checked.
TEST_F(BlockHolderTest, AResizeTheLimitRefusesLeavesTheOldBlock) {
  TSQLMemBlockHolder holder;
  holder.Resize(100);
  Fill(holder, 100);
  struct LimitScope {
    LimitScope() { MemoryManager().SetMemoryLimit(MemoryManager().Allocated() + 1000); }
    ~LimitScope() { MemoryManager().SetMemoryLimit(0); }
  };
  const Integer code = [&] {
    LimitScope limit;
    return NativeErrorOf([&] { holder.Resize(1 << 20); });
  }();
  EXPECT_EQ(code, SQLMemCode::MemoryManagerReallocMemFailed);
  ASSERT_TRUE(holder);
  EXPECT_EQ(MemoryManager().GetBlockSize(holder.Get()), 100);
  EXPECT_EQ(FilledBytes(holder, 100), 100);
}

// A write past the end is reported by FreeChecked; Free, for paths that must not raise, stays silent.
// Either way the block is released and the holder is empty.
TEST_F(BlockHolderTest, ADamagedBlockIsReleasedAndReportedOnlyByTheCheckedFree) {
  const Int64 before = MemoryManager().Allocated();
  for (const bool checked : {false, true}) {
    SCOPED_TRACE(checked ? "FreeChecked" : "Free");
    TSQLMemBlockHolder holder;
    holder.Resize(16);
    holder.Get()[16] = 0;  // the first byte of the tail guard
    if (checked)
      ExpectEngineError([&] { holder.FreeChecked(); }, SQLMemCode::MemoryProcessManagerOwnerOverrun,
                        "Memory overrun detected - Native error: 30137");
    else
      holder.Free();
    EXPECT_FALSE(holder);
    EXPECT_EQ(MemoryManager().Allocated(), before);
  }
}

}  // namespace
