// 32-bit top-down device-independent bitmaps: the header that describes one (rows top first, four bytes
// a pixel, no palette), and a bitmap's pixels read through it.
#pragma once
#include <cstddef>
#include <vector>

#include "vcl/gui/Win.h"
#include "vcl/rtl/SysTypes.h"

inline BITMAPINFO TopDownDib32Info(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The bitmap's pixels (info: its GetObject description), top row first; all 0 where the system reads
// none.
inline std::vector<Cardinal> ReadDib32Pixels(HDC dc, HBITMAP bitmap, const BITMAP& info) {
  BITMAPINFO header = TopDownDib32Info(info.bmWidth, info.bmHeight);
  std::vector<Cardinal> pixels(static_cast<std::size_t>(info.bmWidth) * static_cast<std::size_t>(info.bmHeight));
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS);
  return pixels;
}
