#include "app/RepaintFromQueue.h"

#include "vcl/gui/WinControl.h"

namespace {

// The system's own redraw switch, reached past the window's procedure: a control that keeps a switch
// of its own (the system's tool bar does) would otherwise still paint, and the skin's adapters would
// count the switch as the application's.
void SetRedraw(HWND window, bool on) { DefWindowProcW(window, WM_SETREDRAW, on ? TRUE : FALSE, 0); }

}  // namespace

TRepaintFromQueue::TRepaintFromQueue(std::initializer_list<TWinControl*> controls) {
  for (TWinControl* control : controls) {
    if (control == nullptr || !control->HandleAllocated() || !IsWindowVisible(control->Handle())) continue;
    // Redraw off: nothing paints the window (a synchronous update included), and what is invalidated
    // meanwhile is dropped; the end of the hold invalidates it all.
    SetRedraw(control->Handle(), false);
    held_.push_back(control->Handle());
  }
}

TRepaintFromQueue::~TRepaintFromQueue() {
  for (HWND window : held_) {
    if (!IsWindow(window)) continue;
    SetRedraw(window, true);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}
