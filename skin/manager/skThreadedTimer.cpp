/*
 * Holds a global busy counter that TskBusyHold raises for its lifetime, and a component timer that
 * drives an inner TTimer. Each setter changes its state and then calls Rearm, which stops the
 * inner timer and starts it again only when there is an interval, Enabled is on and a handler is
 * set. Each tick goes through InnerTick. It drops ticks that arrive while a handler still runs,
 * and a flag on its stack tells it when the handler has freed the timer.
 */
#include "skin/manager/skThreadedTimer.h"

#include "vcl/gui/Application.h"
#include "vcl/gui/Timer.h"

namespace {

bool ApplicationTerminating() { return Application != nullptr && Application->Terminated(); }

Integer gBusyCount = 0;

}  // namespace

Integer SkinBusyCount() { return gBusyCount; }

TskBusyHold::TskBusyHold() { ++gBusyCount; }

TskBusyHold::~TskBusyHold() { --gBusyCount; }

// During termination the constructor returns before making the inner timer. enabled_ stays false,
// and every setter's Rearm then does nothing.
TskThreadedTimer::TskThreadedTimer(TComponent* owner) : TComponent(owner) {
  if (ApplicationTerminating()) return;
  enabled_ = true;
  interval_ = 1000;
  timer_.reset(New<TTimer>(nullptr));
  timer_->SetInterval(interval_);
  timer_->OnTimer = [this](TObject*) { InnerTick(); };
  // No handler is set yet, so the inner timer stays stopped until OnTimer is assigned.
  Rearm();
}

TskThreadedTimer::TskThreadedTimer(TComponent* owner, bool routeToHandler) : TskThreadedTimer(owner) {
  // The delegated constructor has already enabled the timer, so the timer is switched off here
  // before the handler is set.
  SetEnabled(false);
  ownerComponent_ = owner;
  if (routeToHandler) SetOnTimer([this](TObject*) { TimerHandler(); });
}

TskThreadedTimer::~TskThreadedTimer() {
  // This tells a tick in progress that the object is gone, so its Restore does not write to freed
  // memory.
  if (tickAlive_ != nullptr) *tickAlive_ = false;
  if (timer_) timer_->SetEnabled(false);
  timer_.reset();
}

void TskThreadedTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Rearm();
}

void TskThreadedTimer::SetInterval(Cardinal value) {
  if (value == interval_) return;
  interval_ = value;
  if (timer_) timer_->SetInterval(value);
  Rearm();
}

void TskThreadedTimer::SetOnTimer(TNotifyEvent value) {
  // Handlers cannot be compared; any assignment counts as a change, as does clearing a set one.
  if (!value && !onTimer_) return;
  onTimer_ = std::move(value);
  Rearm();
}

void TskThreadedTimer::SetThreadPriority(TThreadPriority value) {
  if (value == threadPriority_) return;
  threadPriority_ = value;
  Rearm();
}

bool TskThreadedTimer::Armed() const { return timer_ && timer_->Enabled() && timer_->Interval() != 0; }

void TskThreadedTimer::Rearm() {
  if (!timer_) return;
  // The timer is always stopped first, so a change leaves it stopped unless all three conditions
  // hold.
  timer_->SetEnabled(false);
  if (interval_ != 0 && enabled_ && onTimer_) timer_->SetEnabled(true);
}

void TskThreadedTimer::InnerTick() {
  // busy_ is true while a handler runs, so a tick that arrives during it is dropped rather than
  // nested.
  if (!timer_ || !timer_->Enabled() || busy_) return;
  // The handler may free this timer; the flag on this stack frame tells that it did.
  bool alive = true;
  tickAlive_ = &alive;
  busy_ = true;
  // Restore also runs when Timer throws. When the destructor has cleared alive, the object is
  // freed and must not be touched.
  struct Restore {
    TskThreadedTimer* self;
    const bool& alive;
    ~Restore() {
      if (!alive) return;
      self->busy_ = false;
      self->tickAlive_ = nullptr;
    }
  } restore{this, alive};
  Timer();
}

void TskThreadedTimer::Timer() {
  if (onTimer_) onTimer_(this);
}
