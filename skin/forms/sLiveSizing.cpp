#include "skin/forms/sLiveSizing.h"

void TskLiveSizing::PutOff(HWND window) {
  // Armed once for the sizes that follow (a timer set again would start its wait anew at each size and
  // never come during a steady drag); again where the form's window is another one now.
  if (window == nullptr || (due_ && window == timerWindow_)) return;
  // The shortest period: the timer's message waits for the queue anyway.
  if (SetTimer(window, kDrawTimer, USER_TIMER_MINIMUM, nullptr) == 0) return;
  due_ = true;
  timerWindow_ = window;
}

bool TskLiveSizing::TakeDue() {
  const bool due = due_;
  Disarm();
  return due;
}

bool TskLiveSizing::End() {
  active_ = false;
  const bool drawing = TakeDue();
  return drawing || sizeDue_;
}

void TskLiveSizing::Disarm() {
  if (timerWindow_ != nullptr) KillTimer(timerWindow_, kDrawTimer);
  timerWindow_ = nullptr;
  due_ = false;
}
