// Holds the drawing of some windows while their look changes, so that the change paints nothing at
// that moment: when the hold ends they are marked for a whole repaint, which comes from the message
// queue, after the posted messages and the input waiting there (a key typed meanwhile is taken up
// first), not inside the handler that changed them.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <vector>

class TWinControl;

class TRepaintFromQueue {
 public:
  // Holds the windows of the controls that have one and show now; hidden ones are left alone (the
  // end of the hold would show them).
  explicit TRepaintFromQueue(std::initializer_list<TWinControl*> controls);
  // Lets them draw again and invalidates each whole, frame and children included, without painting.
  ~TRepaintFromQueue();
  TRepaintFromQueue(const TRepaintFromQueue&) = delete;
  TRepaintFromQueue& operator=(const TRepaintFromQueue&) = delete;

 private:
  std::vector<HWND> held_;
};
