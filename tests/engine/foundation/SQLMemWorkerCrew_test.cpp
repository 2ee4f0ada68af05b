// The worker crew: every task runs once, on no more threads than the crew's most however many tasks
// come, Wait returns only once its task has run, and a crew that goes runs what is still queued.
#include "engine/foundation/SQLMemWorkerCrew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(WorkerCrew, ManyTasksRunOnceEachOnAtMostTheCrewsThreads) {
  for (const std::size_t most : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(most);
    constexpr int kTasks = 40;
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::vector<int> runs(kTasks, 0);
    std::vector<TSQLMemWorkerCrew::TTicket> tickets(kTasks);
    TSQLMemWorkerCrew crew(most);
    // Handed out in rounds as a reader hands out its pieces: a few ahead, the oldest waited for.
    for (int i = 0; i < kTasks; ++i) {
      crew.Run(tickets[static_cast<std::size_t>(i)], [&, i] {
        std::lock_guard guard(lock);
        threads.insert(std::this_thread::get_id());
        ++runs[static_cast<std::size_t>(i)];
      });
      if (i >= 4) crew.Wait(tickets[static_cast<std::size_t>(i - 4)]);
    }
    for (auto& ticket : tickets) crew.Wait(ticket);
    EXPECT_EQ(runs, std::vector<int>(kTasks, 1));
    EXPECT_GE(threads.size(), 1u);
    EXPECT_LE(threads.size(), most);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  }
}

TEST(WorkerCrew, WaitReturnsOnlyOnceTheTaskHasRun) {
  TSQLMemWorkerCrew crew(2);
  TSQLMemWorkerCrew::TTicket unused;
  crew.Wait(unused);  // no task: at once
  for (int round = 0; round < 5; ++round) {
    std::atomic<bool> done{false};
    TSQLMemWorkerCrew::TTicket ticket;
    crew.Run(ticket, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      done.store(true);
    });
    crew.Wait(ticket);
    EXPECT_TRUE(done.load());
  }
}

TEST(WorkerCrew, ACrewThatGoesRunsWhatIsStillQueued) {
  std::atomic<int> ran{0};
  std::vector<TSQLMemWorkerCrew::TTicket> tickets(10);
  {
    TSQLMemWorkerCrew crew(1);
    for (auto& ticket : tickets)
      crew.Run(ticket, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++ran;
      });
  }
  EXPECT_EQ(ran.load(), 10);
}

}  // namespace
