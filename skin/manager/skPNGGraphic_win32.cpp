/*
 * Loads a PNG into a 32-bit bitmap, draws it onto a canvas blended by each pixel's alpha (with an
 * optional mirror image below it), and registers the format with TPicture. Draw copies the canvas
 * area into a WorkBitmap, which is a DIB section whose rows can be written directly, blends the
 * source into it, and copies the result back. The image's pixel format decides the path: only
 * pf32bit images take the alpha path.
 */
#include "skin/manager/skPNGGraphic.h"

#include "skin/manager/sPixelRoutines.h"
#include "vcl/gui/Dib32.h"

#include <cstring>
#include <vector>

namespace {

// A 32-bit top-down DIB section selected into a memory DC, for reading and writing canvas pixels.
class WorkBitmap {
 public:
  // Width and height are kept so that Row can find a row's start; the bitmap is top-down, so row 0
  // is the top.
  WorkBitmap(Integer width, Integer height) : width_(width), height_(height) {
    const BITMAPINFO info = TopDownDib32Info(width, height);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // If either handle failed, Release frees the one that was made; old_ is still nil, so nothing
    // is selected back.
    if (dc_ == nullptr || bitmap_ == nullptr) {
      Release();
      throw EOutOfMemory("Out of system resources");
    }
    old_ = SelectObject(dc_, bitmap_);
  }
  ~WorkBitmap() { Release(); }
  WorkBitmap(const WorkBitmap&) = delete;
  WorkBitmap& operator=(const WorkBitmap&) = delete;

  HDC Dc() const { return dc_; }
  // Rows of 32-bit pixels need no padding, so row y starts y * width pixels in. For example, with
  // width 100, row 3 starts at pixel 300.
  Cardinal* Row(Integer y) const { return bits_ + static_cast<size_t>(y) * width_; }
  Integer Width() const { return width_; }
  Integer Height() const { return height_; }

 private:
  void Release() {
    // The original bitmap is selected back first, because GDI does not delete a bitmap while it is
    // selected into a DC.
    if (dc_ != nullptr && old_ != nullptr) SelectObject(dc_, old_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  Integer width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  Cardinal* bits_ = nullptr;
};

}  // namespace

// Rows are copied one at a time at width * 4 bytes each, since ScanLine gives each row's own
// address.
void TPNGGraphic::LoadFromStream(TStream& stream) {
  const TPNGPixels image = ReadPNG(stream);
  SetPixelFormat(pf32bit);
  SetSize(image.Width, image.Height);
  for (Integer y = 0; y < image.Height; ++y)
    std::memcpy(ScanLine(y), image.Pixels.data() + static_cast<size_t>(y) * image.Width,
                static_cast<size_t>(image.Width) * 4);
  properties_ = image.Properties;
  // The transparent colour and the Transparent flag are set only when the file has such a colour;
  // otherwise the previous settings stay.
  if (image.HasTransparentColor) {
    SetTransparentColor(static_cast<TColor>(image.TransparentColor));
    SetTransparent(true);
  }
  Changed();
}

void TPNGGraphic::Assign(const TPersistent* source) {
  // A source that is not a PNG leaves properties_ as they were; the bitmap itself is always
  // assigned.
  if (const auto* png = dynamic_cast<const TPNGGraphic*>(source)) properties_ = png->properties_;
  TBitmap::Assign(source);
}

bool TPNGGraphic::ReadImageProperties(TStream& stream) { return ReadPNGImageProperties(stream, properties_); }

// Images that are not 32-bit go to the plain bitmap drawing, with no alpha and no reflection.
void TPNGGraphic::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty() || rect.IsEmpty()) return;
  if (PixelFormat() != pf32bit) {
    TBitmap::Draw(canvas, rect);
    return;
  }
  const Integer w = rect.Width(), h = rect.Height();
  const bool sameSize = w == Width() && h == Height();
  // The reflection takes half the image's height below it.
  const Integer reflection = sameSize && reflected_ ? h / 2 : 0;
  // The source at the rectangle's size: the image itself, or resampled to the nearest pixel (colour
  // and alpha alike).
  std::vector<Cardinal> source(static_cast<size_t>(w) * h);
  for (Integer y = 0; y < h; ++y) {
    // Nearest-pixel mapping. For example, with a 200x100 image in a 100x50 rectangle, target row
    // 10 reads row 10*100/50 = 20, and column 30 reads column 60. Int64 keeps the product from
    // overflowing.
    const auto* row = static_cast<const Cardinal*>(ScanLine(static_cast<Integer>(Int64{y} * Height() / h)));
    for (Integer x = 0; x < w; ++x) source[static_cast<size_t>(y) * w + x] = row[Int64{x} * Width() / w];
  }
  // The work bitmap and the blit take in the strip below the rectangle as well, so the reflection
  // is blended over what the canvas already shows there.
  WorkBitmap work(w, h + reflection);
  HDC dc = canvas.Handle();
  BitBlt(work.Dc(), 0, 0, w, h + reflection, dc, rect.Left, rect.Top, SRCCOPY);
  // GDI must finish writing into the DIB section before its bits are read directly.
  GdiFlush();
  // Blended by each pixel's alpha; the mirror image fades from a third of the image's alpha to nothing.
  TsAlphaBlendOptions options;
  options.Reflection = reflection > 0;
  BlendBitmapWithAlpha(TsPixelView{work.Row(0), w, h + reflection, w}, TRect{0, 0, w, h}, TRect{0, 0, w, h},
                       TsPixelView{source.data(), w, h, w}, options);
  BitBlt(dc, rect.Left, rect.Top, w, h + reflection, work.Dc(), 0, 0, SRCCOPY);
}

// Only 32-bit bitmaps are touched; each row is passed to the pixel routine of the same name.
void ClearWhite(TBitmap& bitmap) {
  if (bitmap.PixelFormat() != pf32bit) return;
  for (Integer y = 0; y < bitmap.Height(); ++y)
    ClearWhite(static_cast<Cardinal*>(bitmap.ScanLine(y)), static_cast<size_t>(bitmap.Width()));
}

void RegisterPNGGraphic() { TPicture::RegisterFileFormat<TPNGGraphic>("png", "Portable Network Graphics"); }

void UnregisterPNGGraphic() { TPicture::UnregisterFileFormat("png"); }
