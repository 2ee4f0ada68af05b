#include "skin/forms/sLiveSizing.h"

void TskLiveSizing::PutOff(HWND window) {
  if (due_ || window == nullptr) return;
  // The shortest period: the timer's message waits for the queue anyway.
  if (SetTimer(window, kDrawTimer, USER_TIMER_MINIMUM, nullptr) != 0) due_ = true;
}

bool TskLiveSizing::TakeDue(HWND window) {
  KillTimer(window, kDrawTimer);
  const bool due = due_;
  due_ = false;
  return due;
}

bool TskLiveSizing::End(HWND window) {
  active_ = false;
  if (!due_) return false;
  KillTimer(window, kDrawTimer);
  due_ = false;
  return true;
}
