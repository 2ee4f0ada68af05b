#include "vcl/rtl/OsThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "vcl/rtl/OsThreadEndSlot.h"

namespace {

TEST(OsThread, RunsItsFunctionAndIsJoinedAtTheLatestWhenItGoes) {
  EXPECT_GE(os::ProcessorCount(), 1u);
  std::atomic<int> runs{0};
  {
    std::vector<os::Thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([&runs] { runs.fetch_add(1); });
    threads[0].Join();
    EXPECT_FALSE(threads[0].Joinable());
    EXPECT_TRUE(threads[1].Joinable());
    // A thread moved into another object, or over a running one, is still joined exactly once.
    os::Thread moved = std::move(threads[1]);
    EXPECT_FALSE(threads[1].Joinable());
    moved = std::move(threads[2]);
  }
  EXPECT_EQ(runs.load(), 4);
  os::Thread none;
  EXPECT_FALSE(none.Joinable());
  none.Join();
}

std::atomic<int> cleanedUp{0};
std::atomic<void*> lastCleanedUp{nullptr};
// Counts the values handed over. The threads library may also call a clean-up with nullptr for a
// thread that set its slot back to nullptr (winpthreads does); the engine's clean-ups never see that,
// as they never set nullptr.
void CountCleanUp(void* value) {
  if (value == nullptr) return;
  lastCleanedUp.store(value);
  cleanedUp.fetch_add(1);
}

TEST(OsThreadEndSlot, EachThreadHasItsOwnValueAndItsLastIsHandedToTheCleanUpAtThreadEnd) {
  static os::ThreadEndSlot slot;
  ASSERT_TRUE(os::ThreadEndSlotCreate(slot, &CountCleanUp));
  int mine = 0, theirs = 0;
  ASSERT_TRUE(os::ThreadEndSlotSet(slot, &mine));
  const int before = cleanedUp.load();
  {
    os::Thread other([&theirs] {
      EXPECT_EQ(os::ThreadEndSlotGet(slot), nullptr);  // unset on a new thread
      EXPECT_TRUE(os::ThreadEndSlotSet(slot, &theirs));
      EXPECT_EQ(os::ThreadEndSlotGet(slot), &theirs);
    });
    other.Join();
  }
  EXPECT_EQ(cleanedUp.load(), before + 1);
  EXPECT_EQ(lastCleanedUp.load(), &theirs);
  EXPECT_EQ(os::ThreadEndSlotGet(slot), &mine);  // this thread's value is untouched
  // A thread that leaves the slot unset, or sets it back to nullptr, hands no value over.
  os::Thread([] {}).Join();
  os::Thread([] { os::ThreadEndSlotSet(slot, nullptr); }).Join();
  EXPECT_EQ(cleanedUp.load(), before + 1);
  ASSERT_TRUE(os::ThreadEndSlotSet(slot, nullptr));
}

// Work split over threads takes the processors that other work leaves: busy ones round to the
// nearest whole processor, and one is always left to the caller.
TEST(OsThread, FreeProcessorsAreThoseOtherWorkLeaves) {
  const struct {
    Cardinal processors;
    double busy;
    Cardinal free;
  } cases[] = {
      {8, 0.0, 8}, {8, 0.4, 8}, {8, 0.6, 7}, {8, 3.0, 5}, {8, 7.4, 1}, {8, 7.6, 1}, {8, 8.0, 1},
      {8, 30.0, 1}, {8, -1.0, 8}, {2, 1.0, 1}, {1, 0.0, 1}, {0, 0.0, 1}, {4, std::nan(""), 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os::FreeProcessors(c.processors, c.busy), c.free) << c.processors << " processors, " << c.busy << " busy";
  const Cardinal free = os::FreeProcessorCount();
  EXPECT_GE(free, 1u);
  EXPECT_LE(free, os::ProcessorCount());
}

}  // namespace
