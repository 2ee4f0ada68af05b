// A window's device context for one scope: the client area's (GetDC) or the whole window's with its
// frame (GetWindowDC), released when the scope ends, by return or by exception. A nil window gives the
// screen's. Painting code that may be handed a DC takes that one instead and releases nothing.
#pragma once
#include "vcl/gui/Win.h"

class [[nodiscard]] TWindowDC {
 public:
  enum TArea { Client, Whole };

  explicit TWindowDC(HWND window, TArea area = Client)
      : window_(window), dc_(area == Whole ? GetWindowDC(window) : GetDC(window)), owned_(true) {}
  // `given` when it is not nil (borrowed), else the window's own.
  TWindowDC(HWND window, HDC given, TArea area)
      : window_(window),
        dc_(given != nullptr ? given : area == Whole ? GetWindowDC(window) : GetDC(window)),
        owned_(given == nullptr) {}
  ~TWindowDC() {
    if (owned_ && dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;

  // Nil when the system gave none.
  HDC Handle() const { return dc_; }
  // True when the context is the window's own, taken here (not one handed in).
  bool Owned() const { return owned_; }

 private:
  HWND window_;  // the window the context is released to
  HDC dc_;
  bool owned_;   // released at the end (not handed in)
};
