// Part of the OS seam (OsSeam.h): worker threads for work that is split over the processors (the
// engine's compression of large buffers in pieces), so that no engine unit starts threads itself.
#pragma once
#include <functional>
#include <memory>
#include "vcl/rtl/SysTypes.h"

namespace os {

Cardinal ProcessorCount() noexcept;  // hardware threads of the machine, at least 1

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
