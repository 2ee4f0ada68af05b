// The system's sizing loop of a form (WM_ENTERSIZEMOVE to WM_EXITSIZEMOVE): the form's handling of a
// size step (the layout of its controls, its OnResize) and the step's drawing are put off until the
// form's message queue has nothing else to give. Sizes that come faster than they can be laid out and
// drawn (the pointer's moves, the display's size notices) are each taken by the window at once, and
// only the last one is laid out and drawn; the loop's end does what is still due. A layout per step
// would hold the loop back: the window would follow the pointer late, and a press where its corner
// shows would find the window gone elsewhere by the time the press is taken.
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
  // Whether the form's handling of a size step waits: in the loop, except while the waiting size is
  // handled (LayOut).
  bool PutsOffSizes() const { return active_ && !layingOut_; }
  bool LayingOut() const { return layingOut_; }
  // A step's drawing put off until the queue runs empty.
  void PutOff(HWND window);
  // A step's size handling put off with its drawing.
  void PutOffSize(HWND window) {
    PutOff(window);
    sizeDue_ = true;
  }
  // The size handling put off, if any, done now by layOut (during which sizes are not put off).
  template <class F>
  void LayOut(F&& layOut) {
    if (!sizeDue_ || layingOut_) return;
    sizeDue_ = false;
    layingOut_ = true;
    struct TDone {
      bool& flag;
      ~TDone() { flag = false; }
    } done{layingOut_};
    layOut();
  }
  // The timer's message came: true when a drawing is due, which the caller does now.
  bool TakeDue();
  // The loop ended: true when a drawing (or a size's handling) is still due, which the caller does now.
  bool End();

 private:
  void Disarm();

  bool active_ = false;
  bool due_ = false;
  bool sizeDue_ = false;  // the form's handling of the last size waits
  bool layingOut_ = false;
  HWND timerWindow_ = nullptr;  // the window the timer is set on
};
