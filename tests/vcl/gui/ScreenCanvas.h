// A memory DC over a bitmap of the screen's format for a test to print or paint a window into: cleared
// black (or with another raster operation) so that the pixels a painting leaves alone are known;
// everything is given back with the object.
#pragma once
#include <windows.h>

namespace guitest {

class TScreenCanvas {
 public:
  TScreenCanvas(int width, int height, DWORD clearOperation = BLACKNESS) {
    const HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, width, height, clearOperation);
  }
  ~TScreenCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  TScreenCanvas(const TScreenCanvas&) = delete;
  TScreenCanvas& operator=(const TScreenCanvas&) = delete;

  HDC DC() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace guitest
