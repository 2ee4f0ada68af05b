// The system's sizing loop of a form (WM_ENTERSIZEMOVE to WM_EXITSIZEMOVE): the drawing of a size step
// is put off until the form's message queue has nothing else to give. Sizes that come faster than they
// can be drawn (the pointer's moves, the display's size notices) are each taken at once, and only the
// last one is drawn; the loop's end draws what is still due.
#pragma once
#include <windows.h>

class TskLiveSizing {
 public:
  // The form's timer that brings the drawing: its message comes only once the queue holds no input,
  // posted message or painting.
  static constexpr UINT_PTR kDrawTimer = 0x5153;

  void Begin() { active_ = true; }
  bool Active() const { return active_; }
  // A drawing waits in the loop: the form's own painting leaves the frame to it.
  bool Due() const { return active_ && due_; }
  // A step's drawing put off until the queue runs empty.
  void PutOff(HWND window);
  // The timer's message came: true when a drawing is due, which the caller does now.
  bool TakeDue();
  // The loop ended: true when a drawing is still due, which the caller does now.
  bool End();

 private:
  void Disarm();

  bool active_ = false;
  bool due_ = false;
  HWND timerWindow_ = nullptr;  // the window the timer is set on
};
