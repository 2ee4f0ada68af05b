// The paint messages of a window that paints itself: BeginPaint .. EndPaint as a scope (the update
// region is validated when the scope ends, by return or by exception, whatever was painted, or nothing
// for a window painted in its erase or not at all), and the answers of a window that paints itself whole
// in WM_PAINT to the erase and the frame paint.
#pragma once
#include "vcl/gui/Messages.h"
#include "vcl/gui/Win.h"

class [[nodiscard]] TPaintScope {
 public:
  explicit TPaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~TPaintScope() { EndPaint(window_, &paint_); }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;

  // The paint DC; nil when the system gave none.
  HDC Handle() const { return dc_; }
  // `given` when it is not nil (a DC handed in with the message), else the paint DC.
  HDC Or(HDC given) const { return given != nullptr ? given : dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Answers WM_ERASEBKGND as erased (1) and WM_NCPAINT as done (0), for a window whose WM_PAINT covers it
// whole; false, and the message untouched, for any other.
inline bool AnswerEraseAndFramePaint(TMessage& message) {
  if (message.Msg != WM_ERASEBKGND && message.Msg != WM_NCPAINT) return false;
  message.Result = message.Msg == WM_ERASEBKGND ? 1 : 0;
  return true;
}
