// Part of the OS seam (OsSeam.h): worker threads for work that is split over the processors (the
// engine's compression of large buffers in pieces), so that no engine unit starts threads itself.
#pragma once
#include <functional>
#include <memory>
#include "vcl/rtl/SysTypes.h"

namespace os {

Cardinal ProcessorCount() noexcept;  // hardware threads of the machine, at least 1
// The processors not busy with other work just now, the caller's own included: at least 1, at most
// ProcessorCount. POSIX counts the threads the kernel has running or ready but the caller
// (/proc/loadavg, else the one-minute load average), this process's other threads among them; Win32
// the share of time since the previous call that neither idled nor ran this process (GetSystemTimes;
// a 15 ms sample when that call is long past). For work split over threads: more threads than free
// processors only take turns with each other and with whatever else runs.
Cardinal FreeProcessorCount() noexcept;
// The free processors of `processors` when `busy` of them run other work (fractions round to the
// nearest whole one): at least 1, at most processors.
Cardinal FreeProcessors(Cardinal processors, double busy) noexcept;

// One thread running one function. It is joined by Join or, at the latest, when the object goes, so
// that no thread outlives what its function borrowed. Move-only; a moved-from or default object holds
// no thread.
class Thread {
 public:
  Thread() noexcept;
  // Starts work on a new thread. Raises std::system_error when the OS gives no thread.
  explicit Thread(std::function<void()> work);
  ~Thread();
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;  // joins the thread this one held first

  bool Joinable() const noexcept;
  void Join() noexcept;  // waits for the function to return; nothing when no thread is held

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace os
