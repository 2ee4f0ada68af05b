/*
 * Counts processors for splitting work over threads, and wraps one std::thread in a move-only
 * owner. The owner joins in Join, before a move-assignment and in its destructor, so a joinable
 * std::thread is never destroyed.
 */
#include "vcl/rtl/OsThread.h"

#include <thread>
#include <utility>

namespace os {

Cardinal ProcessorCount() noexcept {
  const unsigned count = std::thread::hardware_concurrency();
  // hardware_concurrency answers 0 when the count is unknown; that is taken as 1.
  return count == 0 ? 1 : static_cast<Cardinal>(count);
}

Cardinal FreeProcessors(Cardinal processors, double busy) noexcept {
  if (processors == 0) processors = 1;
  if (!(busy > 0)) return processors;  // NaN or none busy
  if (busy >= processors) return 1;
  // busy is rounded to the nearest whole processor. With 8 processors, 2.4 busy leaves 6 free, and
  // 7.6 busy leaves 1.
  const auto taken = static_cast<Cardinal>(busy + 0.5);
  return taken >= processors ? 1 : processors - taken;
}

struct Thread::Impl {
  std::thread thread;
};

Thread::Thread() noexcept = default;

Thread::Thread(std::function<void()> work) : impl_(std::make_unique<Impl>()) {
  impl_->thread = std::thread(std::move(work));
}

Thread::~Thread() { Join(); }

Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // The held thread is joined first, because destroying a joinable std::thread would terminate
    // the program.
    Join();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

bool Thread::Joinable() const noexcept { return impl_ && impl_->thread.joinable(); }

void Thread::Join() noexcept {
  if (Joinable()) impl_->thread.join();
}

}  // namespace os
