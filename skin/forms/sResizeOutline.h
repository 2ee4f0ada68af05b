// The outline drag of a form's move or size (a provider's resize mode rmBorder): an inverted outline on
// the desktop follows the mouse, and the form takes its place when the drag ends. One drag runs at a
// time in the process, so its state is the process's (ResizeOutline).
#pragma once
#include <windows.h>

#include "vcl/gui/Geometry.h"
#include "vcl/rtl/Types.h"

class TCustomForm;

class TskResizeOutline {
 public:
  // Starts a drag of the form unless one runs: moving keeps the offset of the screen point in the form;
  // sizing keeps the form's left and top. direction: the hit-test code of the dragged edge or corner
  // (sizing; 0 or HTBOTTOMRIGHT: the bottom-right corner); the edges it names follow the mouse.
  void Start(TCustomForm& form, Integer x, Integer y, bool moving, Integer direction);
  // The outline for the screen point: moving, the form's corner less the offset; sizing, the edges the
  // direction names, never below the form's minimum size (1 x 1 without constraints).
  void Draw(Integer x, Integer y);
  // The running drag ends without changing the form's size (a move still moves it).
  void Cancel() { cancelled_ = true; }
  bool Running() const { return running_; }
  // Capture released, the outline removed, the form moved or sized (not when cancelled); nothing more
  // for a form without a window.
  void End(TCustomForm* form);

 private:
  // Drawing the same outline twice removes it (R2_NOT).
  void Invert(const TRect& r) const;
  // The outline on the desktop moves to r (the form's bounds as dragged so far).
  void MoveTo(const TRect& r);

  bool running_ = false;
  bool moving_ = false;
  bool cancelled_ = false;
  HWND desktop_ = nullptr;
  HDC dc_ = nullptr;
  int savedDC_ = 0;
  TRect rect_;                          // the form's bounds as dragged so far (the outline once drawn)
  bool drawn_ = false;                  // the outline of rect_ is on the desktop
  TPoint offset_;                       // moving: the mouse point in the form
  Integer direction_ = HTBOTTOMRIGHT;   // sizing: the dragged edge or corner (hit-test code)
  Integer minWidth_ = 0, minHeight_ = 0;
};

// The process's one outline drag.
TskResizeOutline& ResizeOutline();
