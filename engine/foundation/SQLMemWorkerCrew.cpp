/*
 * Tasks pass through one mutex-guarded queue: Run pushes each with its ticket marked pending and
 * may start a worker, and each worker's Work loop pops the front task, runs it unlocked, then
 * clears the ticket and wakes Wait. The destructor sets ending_ and joins; a worker leaves only
 * once the queue is empty, so queued tasks still run.
 */
#include "engine/foundation/SQLMemWorkerCrew.h"

#include <system_error>
#include <utility>

// Zero is taken as one; with most_ slots reserved, emplace_back never reallocates.
TSQLMemWorkerCrew::TSQLMemWorkerCrew(std::size_t threads) : most_(threads < 1 ? 1 : threads) { workers_.reserve(most_); }

TSQLMemWorkerCrew::~TSQLMemWorkerCrew() {
  {
    std::lock_guard guard(lock_);
    ending_ = true;
  }
  queued_.notify_all();
  for (os::Thread& worker : workers_) worker.Join();
}

void TSQLMemWorkerCrew::Run(TTicket& ticket, std::function<void()> task) {
  std::unique_lock guard(lock_);
  ticket.pending_ = true;
  tasks_.push_back({&ticket, std::move(task)});
  // Every queued task wants a worker of its own, up to the most.
  if (idle_ < tasks_.size() && workers_.size() < most_) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // With workers already running, the failure is dropped and they take the queued task.
      if (workers_.empty()) {
        // No worker to take it: the task runs here.
        TTask here = std::move(tasks_.back());
        tasks_.pop_back();
        guard.unlock();
        here.work();
        guard.lock();
        ticket.pending_ = false;
        return;
      }
    }
  }
  guard.unlock();
  queued_.notify_one();
}

void TSQLMemWorkerCrew::Wait(TTicket& ticket) {
  std::unique_lock guard(lock_);
  ran_.wait(guard, [&] { return !ticket.pending_; });
}

void TSQLMemWorkerCrew::Work() noexcept {
  std::unique_lock guard(lock_);
  for (;;) {
    ++idle_;
    queued_.wait(guard, [&] { return !tasks_.empty() || ending_; });
    --idle_;
    if (tasks_.empty()) return;  // ending, and nothing left to run
    TTask task = std::move(tasks_.front());
    tasks_.pop_front();
    guard.unlock();
    task.work();
    guard.lock();
    task.ticket->pending_ = false;
    ran_.notify_all();
  }
}
