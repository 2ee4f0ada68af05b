// A few worker threads that take tasks in turn, for a coder that hands out many pieces one after the
// other (a compressed stream read or written piece by piece). Starting a thread per piece costs more
// than it saves where starting a thread is dear (under Wine each new thread clears and faults in a
// megabyte of stack): the crew starts its threads once, as the first tasks come, and keeps them until
// it goes.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "vcl/rtl/OsThread.h"

class TSQLMemWorkerCrew {
 public:
  // One task handed to the crew: Run gives it, Wait waits until it has run. A ticket is used for one
  // task at a time and must outlive it.
  class TTicket {
    friend class TSQLMemWorkerCrew;
    bool pending_ = false;
  };

  // At most `threads` >= 1 workers; they start as tasks come.
  explicit TSQLMemWorkerCrew(std::size_t threads);
  // Runs the tasks still queued, then ends the workers.
  ~TSQLMemWorkerCrew();
  TSQLMemWorkerCrew(const TSQLMemWorkerCrew&) = delete;
  TSQLMemWorkerCrew& operator=(const TSQLMemWorkerCrew&) = delete;

  // Queues task (which must not throw) for the next free worker; a worker is started when all that run
  // are busy and fewer than the most run. When the system gives no thread and no worker runs, the
  // task runs here, before Run returns.
  void Run(TTicket& ticket, std::function<void()> task);
  // Returns once the ticket's task has run; at once for a ticket with no task.
  void Wait(TTicket& ticket);

 private:
  struct TTask {
    TTicket* ticket;
    std::function<void()> work;
  };
  void Work() noexcept;

  const std::size_t most_;
  std::mutex lock_;
  std::condition_variable queued_;  // a task came, or the crew ends
  std::condition_variable ran_;     // a task has run
  std::deque<TTask> tasks_;
  std::size_t idle_ = 0;  // workers waiting for a task
  bool ending_ = false;
  std::vector<os::Thread> workers_;  // last: joined before the rest goes
};
