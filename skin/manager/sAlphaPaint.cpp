/*
 * Pixel routines over 32-bit views whose pixels hold alpha in the top byte and the colour below
 * it, used to paint skin sections. Masks lay their state images side by side; a mask with an alpha
 * half keeps per-pixel weights a state height below its face, and a key-colour pixel lets the
 * background (a bitmap with offsets, or a colour) show through. PaintSectionBackground saves the
 * corners a border will need, fills the section's state with FillSectionState (colour, gradient,
 * texture, transparency), lays the border's nine parts with PaintSectionBorderMask and
 * premultiplies when the rect covers the whole view. Alpha-half parts are stretched row by row
 * through TStretchedRows, and the hot row loops are built twice and picked at run time by
 * HasWideVectors.
 */
#include "skin/manager/sAlphaPaint.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>
#include "skin/manager/sGradient.h"
#include "vcl/rtl/Exceptions.h"

namespace {

// Byte c of the pixel: 0 is the lowest byte, 2 the one Red reads, 3 the alpha.
int Channel(Cardinal pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 0xFF); }
int Red(Cardinal pixel) { return Channel(pixel, 2); }

// Turns a colour value into pixel order with alpha 0 by swapping its lowest and third bytes:
// 0x0000FF becomes 0xFF0000.
Cardinal ColorAsPixel(Integer color) { return SwapRedBlue(static_cast<Cardinal>(color)) & 0x00FFFFFFu; }

// Takes 64-bit coordinates so callers can add offsets without overflowing before the test.
bool Inside(const TsPixelView& v, Int64 x, Int64 y) { return x >= 0 && y >= 0 && x < v.Width && y < v.Height; }

// ((t - s) * m + s * 256) >> 8 per colour channel, m the weight pixel's channel; alpha from `alpha`.
inline Cardinal MixByWeights(Cardinal t, Cardinal s, Cardinal m, Cardinal alpha) {
  // Only the top byte of `alpha` is used; the colour channels come from MixChannels.
  return (alpha & 0xFF000000u) | MixChannels(t, s, m);
}

// The background's pixel behind target place (x, y), or false when it has none there.
bool BackgroundPixel(const TsBgPixels& bg, Int64 x, Int64 y, Cardinal& pixel) {
  // A bitmap background is read at the target place moved by its offsets; places outside it give
  // nothing, and the colour is not used as a fallback.
  if (bg.HasBitmap()) {
    if (!Inside(bg.Bitmap, x + bg.OffsetX, y + bg.OffsetY)) return false;
    pixel = bg.Bitmap.At(static_cast<Integer>(x + bg.OffsetX), static_cast<Integer>(y + bg.OffsetY));
    return true;
  }
  // A background colour equal to clKeyColor means no background; any other colour gives an opaque
  // pixel.
  if (bg.Color == clKeyColor) return false;
  pixel = ColorAsPixel(bg.Color) | 0xFF000000u;
  return true;
}

// Built from position and size, so a size of 0 gives an empty rect.
TRect RectOf(Integer x, Integer y, Integer w, Integer h) { return TRect{x, y, x + w, y + h}; }

// The source rect cut to at most the target rect's size: copies take the smaller of the two.
TRect CutToSize(TRect source, const TRect& target) {
  // The source keeps its left and top; only its right and bottom shrink. Source {10, 0, 30, 20}
  // against a target 8 wide and 30 high becomes {10, 0, 18, 20}.
  source.Right = static_cast<Integer>(std::min<Int64>(source.Right, Int64{source.Left} + target.Width()));
  source.Bottom = static_cast<Integer>(std::min<Int64>(source.Bottom, Int64{source.Top} + target.Height()));
  return source;
}

// A plain mask part copied at its size with the key colour showing the background (or left).
void CopyMaskPart(const TsPixelView& target, const TRect& targetRect, const TRect& sourceRect,
                  const TsBgPixels& bg, const TsPixelView& source) {
  const TRect sr = CutToSize(sourceRect, targetRect);
  const TsCopyArea a = ClipCopyArea(targetRect.Left, targetRect.Top, sr, target.Width, target.Height,
                                    source.Width, source.Height);
  for (Integer y = 0; y < a.Height; ++y) {
    Cardinal* d = target.Row(a.TargetY + y) + a.TargetX;
    const Cardinal* s = source.Row(a.SourceY + y) + a.SourceX;
    for (Integer x = 0; x < a.Width; ++x) {
      // Non-key pixels are copied with their own alpha; only exact kKeyPixel values take the
      // background, and where the background has no pixel the target pixel stays.
      if (s[x] != kKeyPixel) {
        d[x] = s[x];
      } else {
        Cardinal p;
        if (BackgroundPixel(bg, Int64{a.TargetX} + x, Int64{a.TargetY} + y, p)) d[x] = p;
      }
    }
  }
}

// The rows of a part at a target size, made one at a time: resampled by a filter on a copy of the
// part at least 2 x 2 pixels large, or to the nearest pixel (the system's colour-on-colour stretch).
// Painters compose each row into the target as it comes, so no stretched copy of the part is kept.
class TStretchedRows {
 public:
  // Filtered: the part is first copied to the nearest pixel into a buffer at least 2 x 2, so a
  // 1-pixel part has two samples for the filter; a resampler then serves rows when the buffer
  // differs from the target size, otherwise the buffer's rows are handed out directly. Unfiltered:
  // only a column map and one row buffer are made.
  TStretchedRows(const TsPixelView& source, const TRect& part, Integer width, Integer height, bool filtered,
                 Integer filter)
      : source_(source), part_(part), width_(width), height_(height) {
    if (filtered) {
      const Integer w = std::max(part.Width(), 2), h = std::max(part.Height(), 2);
      copy_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
      const TsPixelView copyView{copy_.data(), w, h, w};
      StretchNearest(copyView, TRect{0, 0, w, h}, source, part);
      if (w != width || h != height) {
        resampler_ = std::make_unique<TsRowResampler>(copyView, width, height, filter);
      } else {
        copySize_ = copyView;
      }
      return;
    }
    columns_.resize(static_cast<size_t>(width));
    // Source column for each target column, x * partWidth / width rounded down from the part's
    // left: a part 4 wide at width 8 maps to Left + 0, 0, 1, 1, 2, 2, 3, 3.
    for (Integer x = 0; x < width; ++x)
      columns_[static_cast<size_t>(x)] = part.Left + static_cast<Integer>(Int64{x} * part.Width() / width);
    row_.resize(static_cast<size_t>(width));
  }

  // The returned row is width pixels long; in the nearest-pixel case it points into a buffer the
  // next call refills, so each row must be used before asking for another.
  const Cardinal* Row(Integer y) {
    if (resampler_) return resampler_->Row(y);
    if (!copySize_.IsEmpty()) return copySize_.Row(y);
    // The nearest source row is picked like the columns; consecutive target rows that map to the
    // same source row reuse the buffer without reading again. Places outside the source picture
    // come out as 0.
    const Int64 sy = part_.Top + Int64{y} * part_.Height() / height_;
    if (sy != rowOf_) {
      rowOf_ = sy;
      const bool inside = sy >= 0 && sy < source_.Height;
      for (Integer x = 0; x < width_; ++x) {
        const Integer sx = columns_[static_cast<size_t>(x)];
        row_[static_cast<size_t>(x)] =
            inside && sx >= 0 && sx < source_.Width ? source_.At(sx, static_cast<Integer>(sy)) : 0;
      }
    }
    return row_.data();
  }

 private:
  TsPixelView source_;
  TRect part_;
  Integer width_, height_;
  std::vector<Cardinal> copy_;
  TsPixelView copySize_;  // the copy itself when it already has the target's size
  std::unique_ptr<TsRowResampler> resampler_;
  std::vector<Integer> columns_;
  std::vector<Cardinal> row_;
  // The source row the buffer holds; -1 before the first fill.
  Int64 rowOf_ = -1;
};

// A part of a mask with an alpha half at the target size: its image rows (filter 6) and its weight
// rows alphaOffset lower (filter 2), filtered when the part shrinks in one direction only or both
// directions are stretched, else to the nearest pixel.
struct TStretchedPart {
  TStretchedPart(const TsPixelView& source, const TRect& part, Integer alphaOffset, Integer width, Integer height,
                 bool bothDirections)
      : Image(source, part, width, height, Filtered(part, width, height, bothDirections), sfMitchell),
        Weights(source, TRect{part.Left, part.Top + alphaOffset, part.Right, part.Bottom + alphaOffset}, width,
                height, Filtered(part, width, height, bothDirections), sfHermite) {}
  // A part 10 x 4 laid at 6 x 20 shrinks in x only, so it is filtered; a part 10 x 10 laid at 5 x
  // 5 or at 20 x 20 goes to the nearest pixel unless bothDirections.
  static bool Filtered(const TRect& part, Integer width, Integer height, bool bothDirections) {
    const bool shrinksX = width < part.Width(), shrinksY = height < part.Height();
    return bothDirections || shrinksX != shrinksY;
  }
  // Lays the part over targetRect of the target, clipped to the target: composeRow(target row, image
  // row, weight row, width) for each row of the clipped rect.
  template <class RowOp>
  void Lay(const TsPixelView& target, const TRect& targetRect, RowOp&& composeRow) {
    const TRect r = ClipRect(targetRect, target.Width, target.Height);
    for (Integer y = r.Top; y < r.Bottom; ++y) {
      Cardinal* t = target.Row(y);
      // The row pointers are moved back by targetRect.Left so that indexing them by a target x
      // reads the part's column x - targetRect.Left; rows are asked for in order from the first
      // unclipped row.
      const Cardinal* s = Image.Row(y - targetRect.Top) - targetRect.Left;
      const Cardinal* m = Weights.Row(y - targetRect.Top) - targetRect.Left;
      composeRow(t + r.Left, s + r.Left, m + r.Left, r.Width());
    }
  }
  TStretchedRows Image, Weights;
};

}  // namespace

// Reverses all four bytes: 0x11223344 becomes 0x44332211.
Cardinal ByteSwap32(Cardinal value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Swaps the lowest and third bytes and keeps the other two: 0xAA112233 becomes 0xAA332211.
Cardinal SwapRedBlue(Cardinal color) {
  return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

// The same result as SwapRedBlue, from masked bytes shifted into place.
Cardinal SwapRedBlueBytes(Cardinal color) {
  const Cardinal kept = color & 0xFF00FF00u, low = color & 0x000000FFu, high = color & 0x00FF0000u;
  return kept | (low << 16) | (high >> 16);
}

// Checked access: a view without bits or a place outside it raises ERangeError instead of reading.
Cardinal GetBitmapPixel32(const TsPixelView& bitmap, Integer x, Integer y) {
  if (bitmap.Bits == nullptr || !Inside(bitmap, x, y)) throw ERangeError("Pixel index out of range");
  return bitmap.At(x, y);
}

// Checked like GetBitmapPixel32; nothing is written when it raises.
void SetBitmapPixel32(const TsPixelView& bitmap, Integer x, Integer y, Cardinal value) {
  if (bitmap.Bits == nullptr || !Inside(bitmap, x, y)) throw ERangeError("Pixel index out of range");
  bitmap.At(x, y) = value;
}

// Any pixel whose colour bits are 0xFF00FF, whatever its alpha, becomes exactly kKeyPixel, so the
// painters' exact comparisons with kKeyPixel find it.
void NormalizeKeyPixels(const TsPixelView& bitmap) {
  if (bitmap.IsEmpty()) return;
  for (Integer y = 0; y < bitmap.Height; ++y) {
    Cardinal* p = bitmap.Row(y);
    for (Integer x = 0; x < bitmap.Width; ++x)
      if ((p[x] & 0x00FFFFFFu) == 0xFF00FFu) p[x] = kKeyPixel;
  }
}

void PremultiplyRect(const TsPixelView& bitmap, const TRect& rect) {
  if (bitmap.IsEmpty()) return;
  const TRect r = ClipRect(rect, bitmap.Width, bitmap.Height);
  for (Integer y = r.Top; y < r.Bottom; ++y) {
    Cardinal* p = bitmap.Row(y);
    for (Integer x = r.Left; x < r.Right; ++x) {
      const Cardinal v = p[x];
      // A pixel of exactly 0x00FFFFFF becomes 0; every other pixel, including others with alpha 0,
      // gets its channels scaled.
      if (v == 0x00FFFFFFu) {
        p[x] = 0;
        continue;
      }
      // Red and blue side by side, then green: each product stays below 2^16.
      const Cardinal a = v >> 24;
      // Each channel becomes channel * alpha >> 8 with alpha kept: 0x80FF0000 becomes 0x807F0000,
      // and 255 under alpha 255 becomes 254.
      p[x] = (v & 0xFF000000u) | ((((v & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu) |
             ((((v & 0x0000FF00u) * a) >> 8) & 0x0000FF00u);
    }
  }
}

void PremultiplyBitmap(const TsPixelView& bitmap) { PremultiplyRect(bitmap, TRect{0, 0, bitmap.Width, bitmap.Height}); }

void FillBitmapRectArgb(const TsPixelView& bitmap, const TRect& rect, Integer color, Byte alpha) {
  if (bitmap.IsEmpty()) return;
  const TRect r = ClipRect(rect, bitmap.Width, bitmap.Height);
  // The clipped rect gets one value: alpha in the top byte over the colour in pixel order.
  const Cardinal value = Cardinal{alpha} << 24 | ColorAsPixel(color);
  for (Integer y = r.Top; y < r.Bottom; ++y) std::fill(bitmap.Row(y) + r.Left, bitmap.Row(y) + r.Right, value);
}

// Four opaque strips inside rect, placed so they never overlap: the top one over the full width,
// the left one below it down to the bottom, the bottom one right of the left strip, the right one
// between the top and bottom strips. The parameter order is left, colour, bottom, right, top.
void FillRectFrame(const TsPixelView& bitmap, const TRect& rect, Integer left, Integer color, Integer bottom,
                   Integer right, Integer top) {
  const TRect& r = rect;
  FillBitmapRectArgb(bitmap, TRect{r.Left, r.Top, r.Right, r.Top + top}, color, 255);
  FillBitmapRectArgb(bitmap, TRect{r.Left, r.Top + top, r.Left + left, r.Bottom}, color, 255);
  FillBitmapRectArgb(bitmap, TRect{r.Left + left, r.Bottom - bottom, r.Right, r.Bottom}, color, 255);
  FillBitmapRectArgb(bitmap, TRect{r.Right - right, r.Top + top, r.Right, r.Bottom - bottom}, color, 255);
}

namespace {

// Runs a per-channel table over the colour channels of every pixel of the (clipped, exclusive) rect;
// alpha from `alpha` when it is 0..255, else kept.
void ApplyChannelTables(const TsPixelView& bitmap, const TRect& r, const Byte table[3][256], int alpha) {
  for (Integer y = r.Top; y < r.Bottom; ++y) {
    Cardinal* p = bitmap.Row(y);
    for (Integer x = r.Left; x < r.Right; ++x) {
      const Cardinal v = p[x];
      const Cardinal a = alpha < 0 ? (v & 0xFF000000u) : static_cast<Cardinal>(alpha) << 24;
      // table[c] maps byte c of each pixel, 0 being the lowest, so the tables must be built in
      // pixel channel order.
      p[x] = a | Cardinal{table[2][Channel(v, 2)]} << 16 | Cardinal{table[1][Channel(v, 1)]} << 8 |
             table[0][Channel(v, 0)];
    }
  }
}

}  // namespace

// The rect is inclusive: it is clamped to the view and turned into an exclusive one, so {0, 0, 9,
// 9} covers 10 x 10 pixels. Alpha is kept.
void BlendRectWithColor(const TsPixelView& bitmap, const TRect& inclusiveRect, Integer percent, Integer color) {
  if (bitmap.IsEmpty()) return;
  const TRect& ir = inclusiveRect;
  const TRect r{std::max(ir.Left, 0), std::max(ir.Top, 0), std::min(ir.Right, bitmap.Width - 1) + 1,
                 std::min(ir.Bottom, bitmap.Height - 1) + 1};
  if (r.IsEmpty()) return;
  // Each channel keeps percent of itself and takes the rest from the colour's channel, rounded: at
  // 30 percent, 200 over colour 100 gives 130.
  const double g = percent / 100.0, h = 1 - g;
  const Cardinal cp = ColorAsPixel(color);
  Byte table[3][256];
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v)
      table[c][v] = static_cast<Byte>(std::clamp(std::lrint(g * v + h * Channel(cp, c)), 0L, 255L));
  ApplyChannelTables(bitmap, r, table, -1);
}

// Moves each channel percent of the way toward the colour: 200 toward 100 at 30 percent gives 170.
// alpha is a Byte, always inside 0..255, so every pixel's alpha is replaced by it.
void BlendRectTowardColor(const TsPixelView& bitmap, const TRect& rect, Integer color, Byte alpha, Integer percent) {
  if (bitmap.IsEmpty()) return;
  const TRect r = ClipRect(rect, bitmap.Width, bitmap.Height);
  if (r.IsEmpty()) return;
  const Cardinal cp = ColorAsPixel(color);
  Byte table[3][256];
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v)
      table[c][v] = static_cast<Byte>(
          std::clamp(std::lrint(v - percent * static_cast<double>(v - Channel(cp, c)) / 100), 0L, 255L));
  ApplyChannelTables(bitmap, r, table, alpha);
}

// Sets only the top byte over the clipped rect; with keepKey, pixels equal to kKeyPixel keep
// theirs.
void SetBitmapRectAlpha(const TsPixelView& bitmap, const TRect& rect, Byte alpha, bool keepKey) {
  if (bitmap.IsEmpty()) return;
  const TRect r = ClipRect(rect, bitmap.Width, bitmap.Height);
  const Cardinal a = Cardinal{alpha} << 24;
  for (Integer y = r.Top; y < r.Bottom; ++y) {
    Cardinal* p = bitmap.Row(y);
    for (Integer x = r.Left; x < r.Right; ++x)
      if (!keepKey || p[x] != kKeyPixel) p[x] = (p[x] & 0x00FFFFFFu) | a;
  }
}

// Grayscale is applied first and even without the blend flag; the blending then needs bwBlend.
void BlendWithBackground(const TsPixelView& bitmap, Integer flags, Integer offsetX, Integer offsetY,
                         const TsBgPixels& background, Integer controlColor) {
  if (bitmap.IsEmpty()) return;
  if ((flags & bwGrayscale) != 0) GrayscaleBitmap(bitmap);
  if ((flags & bwBlend) == 0) return;
  if (background.HasBitmap()) {
    // The background's pixels behind the bitmap blended over by 0.4 of the bitmap's own.
    const Int64 bx = Int64{background.OffsetX} + offsetX, by = Int64{background.OffsetY} + offsetY;
    const TRect source{static_cast<Integer>(std::clamp<Int64>(bx, INT32_MIN, INT32_MAX)),
                        static_cast<Integer>(std::clamp<Int64>(by, INT32_MIN, INT32_MAX)),
                        static_cast<Integer>(std::clamp<Int64>(bx + bitmap.Width - 1, INT32_MIN, INT32_MAX)),
                        static_cast<Integer>(std::clamp<Int64>(by + bitmap.Height - 1, INT32_MIN, INT32_MAX))};
    BlendBitmapRectKeyed(bitmap, 0, 0, kKeyPixel, 0.4, source, background.Bitmap);
    return;
  }
  // Without a background bitmap the blend is half and half with the background colour, or with
  // controlColor when that colour is the key colour; the inclusive rect covers the whole bitmap.
  const Integer color = background.Color == clKeyColor ? controlColor : background.Color;
  BlendRectWithColor(bitmap, TRect{0, 0, bitmap.Width - 1, bitmap.Height - 1}, 50, color);
}

void CopyThroughMask(const TsPixelView& target, const TsPixelView& source, const TRect& rect, Integer drawMode,
                     const TsMaskData* mask, const TsPixelView& maskImage, Integer sourceX, Integer sourceY) {
  // Copies source pixels into rect only where a probe has colour bits 0xFF00FF: the target's own
  // pixel without a mask, else the mask image pixel at the mask rect's top-left plus the place's
  // offset in rect. Places whose probe lies outside the mask image stay unchanged.
  if (target.IsEmpty() || source.IsEmpty()) return;
  const TsCopyArea a = ClipCopyArea(rect.Left, rect.Top, RectOf(sourceX, sourceY, rect.Width(), rect.Height()),
                                    target.Width, target.Height, source.Width, source.Height);
  Int64 mx = 0, my = 0;
  if (mask != nullptr) {
    mx = mask->R.Left;
    my = mask->R.Top;
    // Draw modes 14 and 17 move the probe right by the state width minus WR; modes 16 and 17 move
    // it down by the state height minus WB.
    if (drawMode == 14 || drawMode == 17) mx += Int64{MaskStateWidth(*mask)} - mask->WR;
    if (drawMode == 16 || drawMode == 17) my += Int64{MaskStateHeight(*mask)} - mask->WB;
    // A mask with an empty image paints nothing; without a mask the image is not needed.
    if (maskImage.IsEmpty()) return;
  }
  for (Integer y = 0; y < a.Height; ++y) {
    Cardinal* d = target.Row(a.TargetY + y) + a.TargetX;
    const Cardinal* s = source.Row(a.SourceY + y) + a.SourceX;
    for (Integer x = 0; x < a.Width; ++x) {
      Cardinal probe = d[x];
      if (mask != nullptr) {
        const Int64 px = mx + a.TargetX - rect.Left + x, py = my + a.TargetY - rect.Top + y;
        if (!Inside(maskImage, px, py)) continue;
        probe = maskImage.At(static_cast<Integer>(px), static_cast<Integer>(py));
      }
      if ((probe & 0x00FFFFFFu) == 0xFF00FFu) d[x] = s[x];
    }
  }
}

namespace {

// Copies from an image whose weights stand `weightOffset` rows below its face: the source rect is cut to
// the target rect and clipped to both pictures, and each place gets put(target pixel, face pixel, weight
// pixel, target x, target y).
template <class Put>
void ForEachWeightedPixel(const TsPixelView& target, const TRect& targetRect, const TRect& sourceRect,
                          const TsPixelView& image, Integer weightOffset, Put&& put) {
  // The image's height is cut by weightOffset so every face row has its weight row inside the
  // image: with height 40 and offset 20 only face rows 0 to 19 are used.
  const TsCopyArea a = ClipCopyArea(targetRect.Left, targetRect.Top, CutToSize(sourceRect, targetRect), target.Width,
                                    target.Height, image.Width, image.Height - weightOffset);
  for (Integer y = 0; y < a.Height; ++y) {
    Cardinal* d = target.Row(a.TargetY + y) + a.TargetX;
    const Cardinal* s = image.Row(a.SourceY + y) + a.SourceX;
    const Cardinal* m = image.Row(a.SourceY + weightOffset + y) + a.SourceX;
    for (Integer x = 0; x < a.Width; ++x) put(d[x], s[x], m[x], Int64{a.TargetX} + x, Int64{a.TargetY} + y);
  }
}

}  // namespace

void CopyMaskFromMaster(const TsPixelView& target, const TRect& rect, const TRect& sourceRect,
                        const TsMaskData& mask, const TsPixelView& maskImage, const TsBgPixels& background) {
  if (target.IsEmpty() || maskImage.IsEmpty()) return;
  // Only masks with MaskType above 0 have weights; their weight rows start one state height lower.
  const bool alphaHalf = mask.MaskType > 0;
  const Integer offset = alphaHalf ? MaskStateHeight(mask) : 0;
  ForEachWeightedPixel(target, rect, sourceRect, maskImage, offset,
                       [&](Cardinal& d, Cardinal s, Cardinal m, Int64 x, Int64 y) {
                         if (s == kKeyPixel) {
                           Cardinal p;
                           if (BackgroundPixel(background, x, y, p)) d = p;
                         } else {
                           // Alpha-half pixels are mixed with the target by their weight pixel and
                           // take the face pixel's alpha; plain masks copy the face pixel whole.
                           d = alphaHalf ? MixByWeights(d, s, m, s) : s;
                         }
                       });
}

void CopyMaskPartOverBackground(const TsPixelView& target, const TRect& targetRect, const TRect& sourceRect,
                                Integer alphaOffset, const TsBgPixels& background, const TsPixelView& maskImage) {
  // A negative offset would read weights above the face, so nothing is painted.
  if (target.IsEmpty() || maskImage.IsEmpty() || alphaOffset < 0) return;
  ForEachWeightedPixel(target, targetRect, sourceRect, maskImage, alphaOffset,
                       [&](Cardinal& d, Cardinal s, Cardinal m, Int64 x, Int64 y) {
                         if (s == kKeyPixel) {
                           Cardinal p;
                           if (background.HasBitmap()) {
                             if (BackgroundPixel(background, x, y, p)) d = p;
                           } else {
                             // Without a background bitmap a key pixel only clears the target's
                             // alpha and keeps its colour; the background colour is not used here.
                             d &= 0x00FFFFFFu;
                           }
                           return;
                         }
                         // Opacity is 255 minus the weight's red. A transparent target takes it,
                         // an opaque one stays 255, anything between takes the larger: target
                         // alpha 100 under weight red 55 ends at 200.
                         Cardinal alpha = d >> 24;
                         const Cardinal opacity = 255u - static_cast<Cardinal>(Red(m));
                         if (alpha == 0) {
                           alpha = opacity;
                         } else if (alpha != 255) {
                           alpha = std::max(alpha, opacity);
                         }
                         d = MixByWeights(d, s, m, alpha << 24);
                       });
}

namespace {

// One target pixel under image pixel s with weight red d: d = 0 shows s opaque, 255 keeps the
// target, otherwise e = min(d, alpha) mixes (t * e + s * (255 - e)) >> 8 and alpha max(alpha, 255 - d).
inline Cardinal ComposeOver(Cardinal t, Cardinal s, int d) {
  if (d == 0) return s | 0xFF000000u;
  if (d == 255) return t;
  const Cardinal alpha = t >> 24;
  // e caps the target's share by its alpha: over alpha 255 with d 100 the target keeps 100/255 of
  // itself, over alpha 40 only 40/255, and the result alpha then rises to 155.
  const Cardinal e = std::min(static_cast<Cardinal>(d), alpha), f = 255 - e;
  // Red and blue side by side, then green: each product sum stays below 255 * 255, so the channels
  // never carry into one another.
  const Cardinal rb = (((t & 0x00FF00FFu) * e + (s & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const Cardinal g = (((t & 0x0000FF00u) * e + (s & 0x0000FF00u) * f) >> 8) & 0x0000FF00u;
  return std::max(alpha, 255u - static_cast<Cardinal>(d)) << 24 | rb | g;
}

// ComposeOver along a row, d the red byte of each weight pixel; without branches in the loop, so that
// it runs in vector lanes.
[[gnu::always_inline]] inline void ComposeRowBody(Cardinal* __restrict t, const Cardinal* __restrict s,
                                                  const Cardinal* __restrict m, Integer n) {
  for (Integer x = 0; x < n; ++x) {
    const Cardinal d = (m[x] >> 16) & 0xFFu, tp = t[x], sp = s[x];
    const Cardinal alpha = tp >> 24;
    const Cardinal e = std::min(d, alpha), f = 255 - e;
    const Cardinal rb = (((tp & 0x00FF00FFu) * e + (sp & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const Cardinal g = (((tp & 0x0000FF00u) * e + (sp & 0x0000FF00u) * f) >> 8) & 0x0000FF00u;
    const Cardinal mixed = std::max(alpha, 255u - d) << 24 | rb | g;
    // Both extreme results are computed as well and chosen at the end, giving the same values as
    // ComposeOver pixel by pixel.
    t[x] = d == 0 ? (sp | 0xFF000000u) : d == 255 ? tp : mixed;
  }
}

// Two builds of the same loop; ComposeRow picks the QN_WIDE_VECTORS one when HasWideVectors()
// reports true and the plain one otherwise, on each call.
void ComposeRowPlain(Cardinal* t, const Cardinal* s, const Cardinal* m, Integer n) { ComposeRowBody(t, s, m, n); }

QN_WIDE_VECTORS void ComposeRowWide(Cardinal* t, const Cardinal* s, const Cardinal* m, Integer n) {
  ComposeRowBody(t, s, m, n);
}
void ComposeRow(Cardinal* t, const Cardinal* s, const Cardinal* m, Integer n) {
  (HasWideVectors() ? ComposeRowWide : ComposeRowPlain)(t, s, m, n);
}

// Stretched parts need a target rect starting at non-negative coordinates and at least 1 x 1, in a
// target at least 2 x 2; otherwise they are skipped.
bool StretchGuardsPass(const TsPixelView& target, const TRect& targetRect) {
  return !(targetRect.Left < 0 || targetRect.Top < 0 || targetRect.Width() < 1 || targetRect.Height() < 1 ||
           target.Width < 2 || target.Height < 2);
}

}  // namespace

void StretchMaskPartOverBackground(const TsPixelView& target, const TRect& targetRect, const TRect& sourceRect,
                                   const TsPixelView& maskImage, Integer alphaOffset, bool bothDirections) {
  if (target.IsEmpty() || maskImage.IsEmpty() || !StretchGuardsPass(target, targetRect)) return;
  // Without an offset the part has no weights and is stretched to the nearest pixel as it is.
  if (alphaOffset == 0) {
    StretchNearest(target, targetRect, maskImage, sourceRect);
    return;
  }
  // The face rect must lie wholly inside the image: unlike the copies, stretching does not clip
  // its source.
  if (sourceRect.Left < 0 || sourceRect.Top < 0 || sourceRect.IsEmpty() || sourceRect.Right > maskImage.Width ||
      sourceRect.Bottom > maskImage.Height)
    return;
  const TRect r = ClipRect(targetRect, target.Width, target.Height);
  // A 1 x 1 centre has one colour and one weight, so it is applied over the clipped rect directly:
  // weight 0 paints it opaque, 255 leaves the target, anything else composes pixel by pixel.
  if (bothDirections && sourceRect.Width() == 1 && sourceRect.Height() == 1) {
    if (Int64{maskImage.Height} <= Int64{sourceRect.Top} + alphaOffset) return;
    const Cardinal s = maskImage.At(sourceRect.Left, sourceRect.Top);
    const int d = Red(maskImage.At(sourceRect.Left, sourceRect.Top + alphaOffset));
    if (d == 0) {
      // SwapRedBlue turns the pixel back into a colour value, which FillBitmapRectArgb swaps
      // again, so the face pixel's colour lands unchanged with alpha 255.
      FillBitmapRectArgb(target, r, static_cast<Integer>(SwapRedBlue(s) & 0xFFFFFFu), 255);
    } else if (d != 255) {
      for (Integer y = r.Top; y < r.Bottom; ++y)
        for (Integer x = r.Left; x < r.Right; ++x) target.At(x, y) = ComposeOver(target.At(x, y), s, d);
    }
    return;
  }
  // The weight rows must fit below the face as well.
  if (Int64{sourceRect.Bottom} + alphaOffset > maskImage.Height) return;
  TStretchedPart part(maskImage, sourceRect, alphaOffset, targetRect.Width(), targetRect.Height(), bothDirections);
  part.Lay(target, targetRect, ComposeRow);
}

// Shrinks the mask's borders so each opposite pair fits the size, taking half the excess from each
// side and the odd pixel from the right or bottom one: WL 6 and WR 6 in 9 leave 5 and 4. A
// negative size counts as 0.
TsBorderWidths FitBorders(const TsMaskData& mask, Integer width, Integer height) {
  auto fit = [](Integer& first, Integer& second, Integer size) {
    size = std::max<Integer>(size, 0);
    const Int64 excess = Int64{first} + second - size;
    if (excess <= 0) return;
    first = static_cast<Integer>(std::max<Int64>(first - excess / 2, 0));
    second = static_cast<Integer>(std::max<Int64>(second - excess / 2 - excess % 2, 0));
    // A side narrower than its half of the excess gives what it has; the other gives the rest, so the
    // two never cover more than the size (15 and 1 in 8 are 8 and 0, not 11 and 0).
    if (second == 0) first = std::min(first, size);
    if (first == 0) second = std::min(second, size);
  };
  TsBorderWidths w{mask.WL, mask.WT, mask.WR, mask.WB};
  fit(w.Left, w.Right, width);
  fit(w.Top, w.Bottom, height);
  return w;
}

namespace {

enum class TPartKind { Corner, Side, Centre };

// One of the nine parts: where it comes from in the state image and where it goes in the target.
struct TMaskPart {
  TRect Source;
  TRect Target;
  TPartKind Kind;
};

// The parts in painting order: top-left corner, left side, top side, bottom-left corner, bottom side,
// bottom-right corner, top-right corner, right side, centre. Sides and centre come from between the
// mask's borders; corners at the fitted sizes from the state image's corners.
std::vector<TMaskPart> NineParts(const TsMaskData& mask, const TRect& rect, Integer state, bool& middleValid) {
  // The state index is clamped to the mask's images, so states past the last reuse it; a mask
  // without images uses state 0.
  const Integer stateW = MaskStateWidth(mask), stateH = MaskStateHeight(mask);
  const Integer index = std::clamp<Integer>(state, 0, std::max<Integer>(mask.ImageCount - 1, 0));
  const Integer sx = mask.R.Left + index * stateW, sy = mask.R.Top;
  const Integer midW = stateW - mask.WL - mask.WR, midH = stateH - mask.WT - mask.WB;
  // When the borders are wider or taller than the state image there is no middle, and the callers
  // stop on it.
  middleValid = midW >= 0 && midH >= 0;
  // Corners use the fitted widths in both the source and the target; sides and centre take their
  // source at the mask's own border offsets and full middle size and are stretched or tiled into
  // the inner size. The right and bottom source strips are the last b.Right columns and b.Bottom
  // rows of the state.
  const TsBorderWidths b = FitBorders(mask, rect.Width(), rect.Height());
  const Integer innerW = rect.Width() - b.Left - b.Right, innerH = rect.Height() - b.Top - b.Bottom;
  const Integer rightX = sx + stateW - b.Right, bottomY = sy + stateH - b.Bottom;
  const Integer tRight = rect.Right - b.Right, tBottom = rect.Bottom - b.Bottom;
  std::vector<TMaskPart> parts = {
      {RectOf(sx, sy, b.Left, b.Top), RectOf(rect.Left, rect.Top, b.Left, b.Top), TPartKind::Corner},
      {RectOf(sx, sy + mask.WT, b.Left, midH), RectOf(rect.Left, rect.Top + b.Top, b.Left, innerH), TPartKind::Side},
      {RectOf(sx + mask.WL, sy, midW, b.Top), RectOf(rect.Left + b.Left, rect.Top, innerW, b.Top), TPartKind::Side},
      {RectOf(sx, bottomY, b.Left, b.Bottom), RectOf(rect.Left, tBottom, b.Left, b.Bottom), TPartKind::Corner},
      {RectOf(sx + mask.WL, bottomY, midW, b.Bottom), RectOf(rect.Left + b.Left, tBottom, innerW, b.Bottom),
       TPartKind::Side},
      {RectOf(rightX, bottomY, b.Right, b.Bottom), RectOf(tRight, tBottom, b.Right, b.Bottom), TPartKind::Corner},
      {RectOf(rightX, sy, b.Right, b.Top), RectOf(tRight, rect.Top, b.Right, b.Top), TPartKind::Corner},
      {RectOf(rightX, sy + mask.WT, b.Right, midH), RectOf(tRight, rect.Top + b.Top, b.Right, innerH),
       TPartKind::Side},
  };
  // The centre is added only with mdPaintCentre; without it the target's middle keeps what the
  // fill left.
  if ((mask.DrawFlags & mdPaintCentre) != 0)
    parts.push_back({RectOf(sx + mask.WL, sy + mask.WT, midW, midH),
                     RectOf(rect.Left + b.Left, rect.Top + b.Top, innerW, innerH), TPartKind::Centre});
  return parts;
}

// Lays tiles of the source part over the target area: whole tiles while one ends before the area's
// end, then one cut to the rest (the part's top-left piece). A part size of 0 lays only the cut tile
// when cutTileAlways, else nothing. copy(targetRect, sourceRect) does the copying.
template <class Copy>
void Tile(const TRect& source, const TRect& area, bool cutTileAlways, Copy copy) {
  const Integer tw = source.Width(), th = source.Height();
  if (area.IsEmpty()) return;
  if ((tw <= 0 || th <= 0) && !cutTileAlways) return;
  // Spans along one axis: whole steps while a step ends strictly before end, then the remainder.
  // Area 0..10 with step 4 gives (0,4), (4,4), (8,2); area 0..8 gives (0,4), (4,4), the last one
  // from the remainder. A step of 0 or less gives one span over the whole area when cutTileAlways,
  // else none.
  auto spans = [cutTileAlways](Integer start, Integer end, Integer step) {
    std::vector<std::pair<Integer, Integer>> out;  // (position, length)
    Integer pos = start;
    if (step > 0)
      while (Int64{pos} + step < end) {
        out.emplace_back(pos, step);
        pos += step;
      }
    if (pos < end && (step > 0 || cutTileAlways)) out.emplace_back(pos, end - pos);
    return out;
  };
  // Rows outer, columns inner: the tiles are copied row by row across the area.
  for (const auto& [y, h] : spans(area.Top, area.Bottom, th))
    for (const auto& [x, w] : spans(area.Left, area.Right, tw))
      copy(RectOf(x, y, w, h), RectOf(source.Left, source.Top, w, h));
}

bool MaskPaintable(const TsMaskData& mask, const TsPixelView& target, const TsPixelView& image, const TRect& rect,
                   Integer state) {
  if (target.IsEmpty() || image.IsEmpty()) return false;
  // mdSkipNormalState leaves state 0 unpainted; the rect must be at least 2 x 2.
  if ((mask.DrawFlags & mdSkipNormalState) != 0 && state == 0) return false;
  return rect.Width() >= 2 && rect.Height() >= 2;
}

}  // namespace

namespace {

// MixByWeights along a row with every pixel made opaque (the stretched parts of PaintMaskImage).
[[gnu::always_inline]] inline void WeighRowOpaqueBody(Cardinal* __restrict t, const Cardinal* __restrict s,
                                                      const Cardinal* __restrict m, Integer n) {
  for (Integer x = 0; x < n; ++x) {
    const Cardinal tp = t[x], sp = s[x], mp = m[x];
    Cardinal out = 0xFF000000u;
    // Each colour channel is weighted by the same channel of the weight pixel: weight 0 gives the
    // image, 255 nearly the target, (t * 255 + s) >> 8. Alpha is always 255.
    for (int c = 0; c < 24; c += 8) {
      const Cardinal w = (mp >> c) & 0xFFu;
      out |= ((((tp >> c) & 0xFFu) * w + ((sp >> c) & 0xFFu) * (256 - w)) >> 8) << c;
    }
    t[x] = out;
  }
}

void WeighRowOpaquePlain(Cardinal* t, const Cardinal* s, const Cardinal* m, Integer n) {
  WeighRowOpaqueBody(t, s, m, n);
}
QN_WIDE_VECTORS void WeighRowOpaqueWide(Cardinal* t, const Cardinal* s, const Cardinal* m, Integer n) {
  WeighRowOpaqueBody(t, s, m, n);
}
void WeighRowOpaque(Cardinal* t, const Cardinal* s, const Cardinal* m, Integer n) {
  (HasWideVectors() ? WeighRowOpaqueWide : WeighRowOpaquePlain)(t, s, m, n);
}

// CopyMaskPartOverBackground without a background along a row: s the image pixels, m their weights.
[[gnu::always_inline]] inline void OverNothingRowBody(Cardinal* __restrict d, const Cardinal* __restrict s,
                                                      const Cardinal* __restrict m, Integer n) {
  for (Integer x = 0; x < n; ++x) {
    const Cardinal dp = d[x], sp = s[x], mp = m[x];
    // The same alpha rule as CopyMaskPartOverBackground, and key image pixels only drop the
    // target's alpha, so the row matches the tile-by-tile copies over an empty background.
    const Cardinal alpha = dp >> 24, opacity = 255 - ((mp >> 16) & 0xFFu);
    const Cardinal newAlpha = alpha == 0 ? opacity : alpha == 255 ? 255u : std::max(alpha, opacity);
    Cardinal mixed = newAlpha << 24;
    for (int c = 0; c < 24; c += 8) {
      const Cardinal w = (mp >> c) & 0xFFu;
      mixed |= ((((dp >> c) & 0xFFu) * w + ((sp >> c) & 0xFFu) * (256 - w)) >> 8) << c;
    }
    d[x] = sp == kKeyPixel ? (dp & 0x00FFFFFFu) : mixed;
  }
}

void OverNothingRowPlain(Cardinal* d, const Cardinal* s, const Cardinal* m, Integer n) { OverNothingRowBody(d, s, m, n); }

QN_WIDE_VECTORS void OverNothingRowWide(Cardinal* d, const Cardinal* s, const Cardinal* m, Integer n) {
  OverNothingRowBody(d, s, m, n);
}
void OverNothingRow(Cardinal* d, const Cardinal* s, const Cardinal* m, Integer n) {
  (HasWideVectors() ? OverNothingRowWide : OverNothingRowPlain)(d, s, m, n);
}

// The tiles of a part with an alpha half over the area, laid a target row at a time: the tiles of one
// row, side by side, are the part's row repeated from the area's left edge (the last one cut), so one
// long loop per row paints what the tile-by-tile copies would. False (nothing painted) when the part
// is empty or not wholly inside the image; the tile-by-tile copies then clip it.
bool TileRowsOverNothing(const TsPixelView& target, const TRect& part, const TRect& area, Integer offset,
                         const TsPixelView& image) {
  const Integer tw = part.Width(), th = part.Height();
  if (tw <= 0 || th <= 0 || part.Left < 0 || part.Top < 0 || part.Right > image.Width || offset < 0 ||
      Int64{part.Bottom} + offset > image.Height)
    return false;
  const TRect r = ClipRect(area, target.Width, target.Height);
  if (r.IsEmpty()) return true;
  const Integer n = r.Width();
  // Where the clipped row starts in the tile pattern: an area starting at -7, clipped to 0, with
  // tiles 5 wide starts at column 2 of the part.
  const Integer phase = static_cast<Integer>((Int64{r.Left} - area.Left) % tw);
  std::vector<Cardinal> pixels(static_cast<size_t>(n)), weights(static_cast<size_t>(n));
  for (Integer y = r.Top; y < r.Bottom; ++y) {
    // The source row is found the same way, repeating every th rows from the area's top.
    const Integer sy = part.Top + static_cast<Integer>((Int64{y} - area.Top) % th);
    const Cardinal* sRow = image.Row(sy) + part.Left;
    const Cardinal* mRow = image.Row(sy + offset) + part.Left;
    // k walks the part's columns and wraps to 0 at tw, gathering the tiled row into the buffers so
    // one call composes the whole row.
    for (Integer x = 0, k = phase; x < n; ++x, k = k + 1 == tw ? 0 : k + 1) {
      pixels[static_cast<size_t>(x)] = sRow[k];
      weights[static_cast<size_t>(x)] = mRow[k];
    }
    OverNothingRow(target.Row(y) + r.Left, pixels.data(), weights.data(), n);
  }
  return true;
}

}  // namespace

void PaintSectionBorderMask(const TsPixelView& target, const TRect& rect, const TsBgPixels& background,
                            const TsMaskData& mask, const TsPixelView& maskImage, Integer state) {
  if (!MaskPaintable(mask, target, maskImage, rect, state)) return;
  bool middleValid = true;
  const auto parts = NineParts(mask, rect, state, middleValid);
  // Unlike PaintMaskImage, a mask with no middle paints nothing here, corners included.
  if (!middleValid) return;
  const bool stretch = (mask.DrawFlags & mdStretch) != 0;
  // Any non-zero MaskType counts as an alpha half here.
  const bool alphaHalf = mask.MaskType != 0;
  const Integer offset = MaskStateHeight(mask);
  // Tiled parts are laid over no background, so their key pixels only clear the target's alpha;
  // corners use the caller's background.
  const TsBgPixels noBackground{};
  for (const TMaskPart& p : parts) {
    if (p.Target.IsEmpty()) continue;
    if (p.Kind == TPartKind::Corner) {
      if (alphaHalf) {
        CopyMaskPartOverBackground(target, p.Target, p.Source, offset, background, maskImage);
      } else {
        CopyMaskPart(target, p.Target, p.Source, background, maskImage);
      }
    } else if (stretch) {
      if (alphaHalf) {
        // Only the centre is passed bothDirections, so only it is filtered when grown both ways
        // and only a 1 x 1 centre takes the single-pixel path.
        StretchMaskPartOverBackground(target, p.Target, p.Source, maskImage, offset, p.Kind == TPartKind::Centre);
      } else if (StretchGuardsPass(target, p.Target)) {
        StretchNearest(target, p.Target, maskImage, p.Source);
      }
    } else if (!alphaHalf || !TileRowsOverNothing(target, p.Source, p.Target, offset, maskImage)) {
      // Plain tiles are copied raw, key pixels and alpha included; a plain part with no size lays
      // one tile of the area's size from its top-left.
      Tile(p.Source, p.Target, !alphaHalf, [&](const TRect& t, const TRect& s) {
        if (alphaHalf) {
          CopyMaskPartOverBackground(target, t, s, offset, noBackground, maskImage);
        } else {
          const TsCopyArea a = ClipCopyArea(t.Left, t.Top, s, target.Width, target.Height, maskImage.Width,
                                            maskImage.Height);
          for (Integer y = 0; y < a.Height; ++y)
            std::copy_n(maskImage.Row(a.SourceY + y) + a.SourceX, a.Width, target.Row(a.TargetY + y) + a.TargetX);
        }
      });
    }
  }
}

namespace {

// A stretched part of a mask with an alpha half: ((t - image) * weight + image * 256) >> 8, alpha 255.
void StretchMaskPart(const TsPixelView& target, const TRect& targetRect, const TRect& sourceRect,
                     const TsPixelView& image, Integer offset, bool bothDirections) {
  // The face and its weights offset rows below must both lie inside the image, else nothing is
  // painted.
  if (sourceRect.Left < 0 || sourceRect.Top < 0 || sourceRect.IsEmpty() || sourceRect.Right > image.Width ||
      Int64{sourceRect.Bottom} + offset > image.Height)
    return;
  const TRect r = ClipRect(targetRect, target.Width, target.Height);
  if (bothDirections && sourceRect.Width() == 1 && sourceRect.Height() == 1) {
    const Cardinal s = image.At(sourceRect.Left, sourceRect.Top);
    const Cardinal m = image.At(sourceRect.Left, sourceRect.Top + offset);
    if (Red(m) == 255) return;
    // The weight's red is copied into all three channels so every channel mixes by it: red 0x40
    // gives 0x404040.
    const Cardinal weights = Cardinal{static_cast<Byte>(Red(m))} * 0x010101u;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x)
        target.At(x, y) = MixByWeights(target.At(x, y), s, weights, 0xFF000000u);
    return;
  }
  TStretchedPart part(image, sourceRect, offset, targetRect.Width(), targetRect.Height(), bothDirections);
  // Larger parts mix each channel by its own weight channel.
  part.Lay(target, targetRect, WeighRowOpaque);
}

}  // namespace

void PaintMaskImage(const TsPixelView& target, const TRect& rect, Integer state, const TsMaskData& mask,
                    const TsPixelView& maskImage, const TsBgPixels& background) {
  if (!MaskPaintable(mask, target, maskImage, rect, state)) return;
  bool middleValid = true;
  const auto parts = NineParts(mask, rect, state, middleValid);
  const bool stretch = (mask.DrawFlags & mdStretch) != 0;
  // Only a MaskType above 0 counts as an alpha half here.
  const bool alphaHalf = mask.MaskType > 0;
  const Integer offset = MaskStateHeight(mask);
  auto copy = [&](const TRect& t, const TRect& s) {
    if (alphaHalf) {
      // The source is cut to the tile's size first; CopyMaskRectPixels gets the offset to the
      // weight rows and the caller's background.
      const TRect sr = CutToSize(s, t);
      CopyMaskRectPixels(target, t.Left, t.Top, sr, offset, true, background, maskImage);
    } else {
      CopyMaskPart(target, t, s, background, maskImage);
    }
  };
  for (const TMaskPart& p : parts) {
    // Empty targets are skipped before the middle is checked, so with no middle the loop returns
    // at the first side or centre with a non-empty target, having painted only the corners before
    // it in the order.
    if (p.Target.IsEmpty()) continue;
    if (p.Kind == TPartKind::Corner) {
      copy(p.Target, p.Source);
      continue;
    }
    // Nothing between the borders: neither sides nor centre.
    if (!middleValid) return;
    if (!stretch) {
      // Tiling here lays nothing for a part with no size.
      Tile(p.Source, p.Target, false, copy);
    } else if (StretchGuardsPass(target, p.Target)) {
      if (alphaHalf) {
        StretchMaskPart(target, p.Target, p.Source, maskImage, offset, p.Kind == TPartKind::Centre);
      } else {
        StretchNearest(target, p.Target, maskImage, p.Source);
      }
    }
  }
}

void CopyGlyphWithAlphaHalf(const TsPixelView& target, const TRect& targetRect, const TRect& sourceRect,
                            const TsMaskData& mask, Integer blendMode, const TsPixelView& source) {
  if (target.IsEmpty() || source.IsEmpty()) return;
  // Masks without weights go to BlendGlyphRect with an inclusive source rect and clKeyColor as its
  // key.
  if (mask.MaskType <= 0) {
    BlendGlyphRect(target, source, targetRect.Left, targetRect.Top, clKeyColor,
                   TRect{sourceRect.Left, sourceRect.Top, sourceRect.Right - 1, sourceRect.Bottom - 1});
    return;
  }
  // The source column holds MaskType + 1 bands of equal height; the face is the first band and its
  // weights the second: a column 60 high with MaskType 2 has bands of 20.
  const Integer stateH = sourceRect.Height() / (mask.MaskType + 1);
  ForEachWeightedPixel(target, targetRect, {sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Top + stateH},
                       source, stateH, [&](Cardinal& d, Cardinal s, Cardinal m, Int64, Int64) {
                         const int w = Red(m);
                         // Key pixels and pixels whose weight red is 255 leave the target.
                         if (s == kKeyPixel || w >= 255) return;
                         Cardinal weights = m;
                         // Any blend mode other than 1 raises every weight channel by 100, capped
                         // at 255, so more of the target shows: 0x203040 becomes 0x8494A4.
                         if (blendMode != 1) {
                           weights = 0;
                           for (int c = 0; c < 3; ++c)
                             weights |= static_cast<Cardinal>(std::min(Channel(m, c) + 100, 255)) << (8 * c);
                         }
                         const Cardinal alpha = d >> 24;
                         // Alpha grows toward 255 by the glyph's opacity 255 - w: a transparent
                         // target under w 55 gets alpha 199.
                         const Cardinal grown = alpha + (((255 - alpha) * static_cast<Cardinal>(255 - w)) >> 8);
                         d = MixByWeights(d, s, weights, grown << 24);
                       });
}

void PaintMaskGlyph(const TsPixelView& target, Integer x, Integer y, Integer state, const TsBgPixels& background,
                    const TsMaskData& mask, const TsPixelView& maskImage, Integer blendMode) {
  // The state is clamped as for the nine parts; x and y are the glyph's top-left in the target.
  if (target.IsEmpty() || maskImage.IsEmpty()) return;
  const Integer stateW = MaskStateWidth(mask);
  const Integer index = std::clamp<Integer>(state, 0, std::max<Integer>(mask.ImageCount - 1, 0));
  const Integer sx = mask.R.Left + index * stateW;
  // Alpha-half masks pass their whole height so CopyGlyphWithAlphaHalf can find the weight band.
  if (mask.MaskType > 0) {
    // The whole column of the state: image rows and weight rows.
    CopyGlyphWithAlphaHalf(target, RectOf(x, y, stateW, mask.R.Height()), RectOf(sx, mask.R.Top, stateW, mask.R.Height()),
                           mask, blendMode, maskImage);
    return;
  }
  const TRect source = RectOf(sx, mask.R.Top, stateW, MaskStateHeight(mask));
  // Blend mode 1 copies the state with key pixels showing the background; other modes blend it at
  // 0.5 through BlendBitmapRectKeyed, which takes an inclusive rect.
  if (blendMode == 1) {
    CopyMaskPart(target, RectOf(x, y, stateW, source.Height()), source, background, maskImage);
  } else {
    BlendBitmapRectKeyed(target, x, y, kKeyPixel, 0.5, TRect{source.Left, source.Top, source.Right - 1, source.Bottom - 1},
                         maskImage);
  }
}

void PaintPatternTexture(const TsPixelView& target, const TRect& rect, const TsBgPixels& background, Integer mode,
                         const TsMaskData& mask, const TsPixelView& maskImage) {
  if (target.IsEmpty() || maskImage.IsEmpty() || rect.IsEmpty()) return;
  // Only the two tiling modes are painted here; other modes leave the target untouched.
  if (mode != tmTile && mode != tmTileWhole) return;
  // A texture without images has no state size: nothing to lay (a division by its count otherwise).
  const Integer tileW = MaskStateWidth(mask), tileH = MaskStateHeight(mask);
  if (tileW <= 0 || tileH <= 0) return;
  const TRect source = RectOf(mask.R.Left, mask.R.Top, tileW, tileH);
  const bool wholeOnly = mode == tmTileWhole;
  Int64 coveredRight = rect.Left, coveredBottom = rect.Top;
  // Int64 positions keep the steps from overflowing near the 32-bit limit. In tile mode the last
  // tiles are cut at the rect; in whole-tile mode a row or column that would pass the rect's edge
  // ends its loop.
  for (Int64 y = rect.Top; y < rect.Bottom; y += tileH) {
    if (wholeOnly && y + tileH > rect.Bottom) break;
    for (Int64 x = rect.Left; x < rect.Right; x += tileW) {
      if (wholeOnly && x + tileW > rect.Right) break;
      const TRect tile{static_cast<Integer>(x), static_cast<Integer>(y),
                        static_cast<Integer>(std::min<Int64>(x + tileW, rect.Right)),
                        static_cast<Integer>(std::min<Int64>(y + tileH, rect.Bottom))};
      CopyMaskFromMaster(target, tile, source, mask, maskImage, background);
      coveredRight = std::max<Int64>(coveredRight, tile.Right);
      coveredBottom = std::max<Int64>(coveredBottom, tile.Bottom);
    }
  }
  // Tile mode ends here: its cut tiles already reach the rect's edges.
  if (!wholeOnly) return;
  // The strips no whole tile covers: the right column (full height) and the bottom row.
  const TRect strips[2] = {{static_cast<Integer>(coveredRight), rect.Top, rect.Right, rect.Bottom},
                            {rect.Left, static_cast<Integer>(coveredBottom), static_cast<Integer>(coveredRight), rect.Bottom}};
  // A rect 10 wide with tiles 4 wide has whole tiles at 0 and 4, so coveredRight is 8 and the
  // right strip is 8..10. When no whole tile fits, the right strip is the whole rect and the
  // bottom one is empty.
  for (const TRect& strip : strips) {
    if (strip.IsEmpty()) continue;
    if (background.HasBitmap()) {
      // The background bitmap is read at the strip's place moved by its offsets and copied raw;
      // without a bitmap the strip is filled opaque with the background colour.
      const TRect from = RectOf(strip.Left + background.OffsetX, strip.Top + background.OffsetY, strip.Width(),
                                 strip.Height());
      const TsCopyArea a = ClipCopyArea(strip.Left, strip.Top, from, target.Width, target.Height,
                                        background.Bitmap.Width, background.Bitmap.Height);
      for (Integer row = 0; row < a.Height; ++row)
        std::copy_n(background.Bitmap.Row(a.SourceY + row) + a.SourceX, a.Width, target.Row(a.TargetY + row) + a.TargetX);
    } else {
      FillBitmapRectArgb(target, strip, background.Color, 255);
    }
  }
}

// A mask's own image wins when OwnImage gives a non-empty one; otherwise the skin's master image
// is used.
TsPixelView TsSkinPixels::ImageOf(const TsMaskData& mask) const {
  if (OwnImage) {
    const TsPixelView own = OwnImage(mask);
    if (!own.IsEmpty()) return own;
  }
  return Master;
}

namespace {

// The draw mode of a texture from its draw flags: the modes textures know, anything else tiling.
Integer TextureMode(SmallInt drawFlags) {
  // The whole flags value must equal one known mode; combined flags fall back to tiling.
  switch (drawFlags) {
    case tmTile: case tmStretch: case tmTileTop: case tmTileLeft: case tmStretchTop: case tmStretchLeft:
    case tmTileBottom: case tmTileRight: case tmTileWhole:
      return drawFlags;
    default:
      return tmTile;
  }
}

// The gradient of a state, or the plain colour without one, opaque over the rect.
void PaintGradientOrColor(const TsPixelView& bitmap, const TRect& rect, const TsGradArray& gradient, Integer color) {
  if (gradient.empty()) {
    FillBitmapRectArgb(bitmap, rect, color, 255);
  } else {
    DrawGradient(bitmap, rect, gradient);
  }
}

// Inside means wholly within the view; CoversBitmap below means reaching every edge, so the rect
// spans the whole view.
bool RectInside(const TRect& rect, const TsPixelView& bitmap) {
  return rect.Left >= 0 && rect.Top >= 0 && rect.Right <= bitmap.Width && rect.Bottom <= bitmap.Height;
}

bool CoversBitmap(const TRect& rect, const TsPixelView& bitmap) {
  return rect.Left <= 0 && rect.Top <= 0 && rect.Right >= bitmap.Width && rect.Bottom >= bitmap.Height;
}

}  // namespace

void FillSectionState(const TsPixelView& bitmap, const TRect& rect, const TsSkinPixels& skin, Integer section,
                      Integer state, Integer color) {
  if (bitmap.IsEmpty() || !skin.ValidSection(section)) return;
  const TRect r = ClipRect(rect, bitmap.Width, bitmap.Height);
  if (r.IsEmpty()) return;
  // Props holds two states; any state is clamped to 0 or 1.
  const TsGenState& values = (*skin.Sections)[static_cast<size_t>(section)].Props[std::clamp(state, 0, 1)];
  Integer c = values.Color, gradPercent = values.GradientPercent, imgPercent = values.ImagePercent;
  Integer transparency = values.Transparency;
  // An explicit colour overrides the section: gradient, texture share and transparency drop to 0,
  // which leads to the plain opaque colour fill at the end.
  if (color != clKeyColor) {
    c = color;
    gradPercent = imgPercent = transparency = 0;
  }
  // Full transparency clears the pixels to 0 only when the rect covers the whole view; otherwise
  // they are left as they are.
  if (transparency >= 100) {
    if (CoversBitmap(rect, bitmap)) FillBitmapRectArgb(bitmap, r, 0, 0);
    return;
  }
  // An image share without a texture to paint it from counts as none: the layers below would otherwise
  // mix the colour into whatever the rect held.
  const TsMaskData* texture = imgPercent > 0 && skin.ValidMask(values.Texture)
                                  ? &(*skin.Masks)[static_cast<size_t>(values.Texture)]
                                  : nullptr;
  if (texture == nullptr) imgPercent = 0;
  const TsGradArray& gradient = values.GradientArray;

  // Gradient and texture in one pass.
  if (texture != nullptr && imgPercent + gradPercent == 100 && gradPercent >= 1 && gradPercent <= 99 &&
      texture->DrawFlags == 0 && !gradient.empty() && gradient[0].Mode < gmTriangles) {
    // The one-pass path needs the shares to sum to 100 with both present, a texture with no draw
    // flags and a gradient whose first mode is below gmTriangles. The rect's alpha then follows
    // transparency: 25 gives lrint(191.25) = 191.
    DrawGradientInRect(bitmap, r, gradient, skin.ImageOf(*texture), texture->R, 255 * imgPercent / 100, 256);
    SetBitmapRectAlpha(bitmap, r, static_cast<Byte>(std::lrint(255 * (100 - transparency) / 100.0)), false);
    return;
  }
  if (texture != nullptr) {
    const Integer mode = TextureMode(texture->DrawFlags);
    const TsPixelView image = skin.ImageOf(*texture);
    // Starts empty, so pattern textures leave nothing to fill here; plain textures report through
    // DrawMaskOnCanvas the part they did not cover, which gets the colour.
    TRect uncovered{0, 0, -1, 0};
    if (texture->MaskType != 0) {
      PaintPatternTexture(bitmap, r, TsBgPixels{}, mode, *texture, image);
    } else {
      uncovered = DrawMaskOnCanvas(bitmap, r, image, texture->R, mode);
    }
    if (!uncovered.IsEmpty()) FillBitmapRectArgb(bitmap, uncovered, c, 255);
  }
  if (gradPercent > 0) {
    if (texture != nullptr) {
      // With a texture under it, the gradient is painted into a separate layer of the rect's size
      // and blended over the texture with weight imgPercent * 255 / 100.
      std::vector<Cardinal> layer(static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height()));
      const TsPixelView layerView{layer.data(), r.Width(), r.Height(), r.Width()};
      PaintGradientOrColor(layerView, TRect{0, 0, r.Width(), r.Height()}, gradient, c);
      BlendBitmapRect(bitmap, layerView, std::min(255, imgPercent * 255 / 100), r.Left, r.Top,
                      TRect{0, 0, r.Width(), r.Height()});
    } else {
      PaintGradientOrColor(bitmap, r, gradient, c);
    }
  }
  const Integer kept = imgPercent + gradPercent;
  if (kept >= 1 && kept <= 99) {
    // Shares between 1 and 99 keep that percent of what is painted and mix the colour into the
    // rest: image 30 and gradient 40 keep 70 percent. Shares of 100 or more add nothing.
    BlendRectWithColor(bitmap, TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1}, kept, c);
  } else if (kept == 0) {
    // The plain colour, judged by what the rect's first pixel holds.
    const Cardinal first = bitmap.At(r.Left, r.Top);
    // Opacity from transparency: 40 gives 60 * 255 / 100 = 153. A first pixel of exactly 0 counts
    // as an empty rect and gets the colour at that opacity; opaque sections fill at 255; otherwise
    // every pixel moves 100 - transparency percent toward the colour and takes the larger of the
    // first pixel's alpha and the opacity.
    const Integer opacity = (100 - transparency) * 255 / 100;
    if (first == 0) {
      FillBitmapRectArgb(bitmap, r, c, static_cast<Byte>(opacity));
    } else if (transparency == 0) {
      FillBitmapRectArgb(bitmap, r, c, 255);
    } else {
      BlendRectTowardColor(bitmap, r, c, static_cast<Byte>(std::max<Integer>(first >> 24, opacity)), 100 - transparency);
    }
  }
}

void PaintSectionBackground(const TsPixelView& bitmap, const TRect& rect, const TsSkinPixels& skin,
                            Integer section, Integer state) {
  // The rect must lie wholly inside the view; the border's state is clamped to the section's
  // states while the fill uses only 0 or 1.
  if (bitmap.IsEmpty() || rect.IsEmpty() || !skin.ValidSection(section) || !RectInside(rect, bitmap)) return;
  const TsGeneralData& data = (*skin.Sections)[static_cast<size_t>(section)];
  state = std::clamp(state, 0, std::max(data.States - 1, 0));
  const TsMaskData* border = skin.ValidMask(data.BorderMask) ? &(*skin.Masks)[static_cast<size_t>(data.BorderMask)] : nullptr;

  // What the rect holds before the fill, for the border's key-colour corners. The border painter reads
  // its background only under the four corners, so only those blocks are saved; the rest of the buffer
  // is never read (nor written, so its pages are never touched).
  const Integer w = rect.Width(), h = rect.Height();
  std::unique_ptr<Cardinal[]> saved;
  TsBgPixels background;
  if (border != nullptr) {
    saved.reset(new Cardinal[static_cast<size_t>(w) * static_cast<size_t>(h)]);
    // The saved buffer has the rect's size and its offsets are minus the rect's corner, so a
    // target place maps into it: with the rect at (10, 5), place (12, 6) reads saved pixel (2, 1).
    background = TsBgPixels{TsPixelView{saved.get(), w, h, w}, -rect.Left, -rect.Top, clKeyColor};
    // The corner blocks use the same fitted widths the border painter will use.
    const TsBorderWidths b = FitBorders(*border, w, h);
    const TRect corners[4] = {RectOf(0, 0, b.Left, b.Top), RectOf(0, h - b.Bottom, b.Left, b.Bottom),
                               RectOf(w - b.Right, 0, b.Right, b.Top), RectOf(w - b.Right, h - b.Bottom, b.Right, b.Bottom)};
    for (const TRect& block : corners) {
      const TRect corner = ClipRect(block, w, h);  // fitted borders stay inside; this keeps it so
      for (Integer y = corner.Top; y < corner.Bottom; ++y)
        std::copy_n(bitmap.Row(rect.Top + y) + rect.Left + corner.Left, corner.Width(), background.Bitmap.Row(y) + corner.Left);
    }
  }
  // The fill comes after the save and before the border, so key pixels in the border's corners
  // show what the rect held before.
  FillSectionState(bitmap, rect, skin, section, std::min(state, 1), clKeyColor);
  if (border != nullptr) PaintSectionBorderMask(bitmap, rect, background, *border, skin.ImageOf(*border), state);
  // Premultiplying happens only when the rect covers the whole view.
  if (CoversBitmap(rect, bitmap)) PremultiplyRect(bitmap, rect);
}

namespace {

// The cache pixel under a key-colour mask pixel takes the parent's background there.
inline void TakeParentPixel(Cardinal& pixel, Int64 x, Int64 y, const TsParentBg& parent, bool wholeColor) {
  // Parent bitmap: the cache keeps its alpha and takes the parent's colour at the place moved by
  // the offsets; places outside the parent are left as they are.
  if (!parent.Bitmap.IsEmpty()) {
    const Int64 bx = x + parent.OffsetX, by = y + parent.OffsetY;
    if (!Inside(parent.Bitmap, bx, by)) return;
    pixel = (pixel & 0xFF000000u) | (parent.Bitmap.At(static_cast<Integer>(bx), static_cast<Integer>(by)) & 0x00FFFFFFu);
  } else if (wholeColor) {
    // wholeColor replaces the whole pixel, alpha included, with the byte-swapped colour value.
    pixel = SwapRedBlue(static_cast<Cardinal>(parent.Color));
  } else {
    pixel = (pixel & 0xFF000000u) | ColorAsPixel(parent.Color);
  }
}

// A corner block of a mask with an alpha half: the smaller of the two rects, clipped to both images.
void CopyParentBgToCornerRect(const TsPixelView& cache, const TRect& targetRect, const TRect& sourceRect,
                              const TsPixelView& maskImage, const TsParentBg& parent) {
  const TsCopyArea a = ClipCopyArea(targetRect.Left, targetRect.Top, CutToSize(sourceRect, targetRect), cache.Width,
                                    cache.Height, maskImage.Width, maskImage.Height);
  for (Integer y = 0; y < a.Height; ++y) {
    Cardinal* d = cache.Row(a.TargetY + y) + a.TargetX;
    const Cardinal* m = maskImage.Row(a.SourceY + y) + a.SourceX;
    // Only key pixels of the corner's face set the cache; the weight rows are not read.
    for (Integer x = 0; x < a.Width; ++x)
      if (m[x] == kKeyPixel) TakeParentPixel(d[x], Int64{a.TargetX} + x, Int64{a.TargetY} + y, parent, false);
  }
}

// A corner block of a plain mask: the source rect (right and bottom included) cut to the mask image,
// cache places outside the cache skipped.
void CopyParentBgToCorner(const TsPixelView& maskImage, Integer targetX, Integer targetY, const TRect& inclusiveSource,
                          const TsParentBg& parent, const TsPixelView& cache) {
  // No bitmap and a colour equal to kKeyPixel leave nothing to take.
  if (parent.Bitmap.IsEmpty() && static_cast<Cardinal>(parent.Color) == kKeyPixel) return;
  // The inclusive source becomes exclusive and is clipped to the mask image; cache places are then
  // found from the unclipped source's corner.
  const TRect source = ClipRect(TRect{inclusiveSource.Left, inclusiveSource.Top, inclusiveSource.Right + 1,
                                        inclusiveSource.Bottom + 1},
                                 maskImage.Width, maskImage.Height);
  for (Integer y = source.Top; y < source.Bottom; ++y)
    for (Integer x = source.Left; x < source.Right; ++x) {
      const Int64 cx = Int64{targetX} + x - inclusiveSource.Left, cy = Int64{targetY} + y - inclusiveSource.Top;
      if (maskImage.At(x, y) != kKeyPixel || !Inside(cache, cx, cy)) continue;
      TakeParentPixel(cache.At(static_cast<Integer>(cx), static_cast<Integer>(cy)), cx, cy, parent, true);
    }
}

}  // namespace

void PaintParentBgCorners(const TsPixelView& cache, Integer width, Integer height, const TsMaskData& mask,
                          const TsPixelView& maskImage, Integer state, Integer corners, const TsParentBg& parent) {
  // Masks with Flags 0 paint no corners.
  if (cache.IsEmpty() || maskImage.IsEmpty() || mask.Flags == 0) return;
  const Integer stateW = MaskStateWidth(mask), stateH = MaskStateHeight(mask);
  const Integer index = std::clamp<Integer>(state, 0, std::max<Integer>(mask.ImageCount - 1, 0));
  // Corners here use the mask's own border widths, not fitted ones, and the state index is clamped
  // as for the nine parts.
  const Integer left = mask.R.Left + index * stateW, top = mask.R.Top;
  const Integer right = left + stateW - mask.WR, bottom = top + stateH - mask.WB;
  const struct {
    Integer bit;
    TRect source;
    Integer x, y;
  } blocks[] = {
      {pcTopLeft, RectOf(left, top, mask.WL, mask.WT), 0, 0},
      {pcBottomLeft, RectOf(left, bottom, mask.WL, mask.WB), 0, height - mask.WB},
      {pcBottomRight, RectOf(right, bottom, mask.WR, mask.WB), width - mask.WR, height - mask.WB},
      {pcTopRight, RectOf(right, top, mask.WR, mask.WT), width - mask.WR, 0},
  };
  // corners selects blocks by their pc bits; an empty block is skipped.
  for (const auto& block : blocks) {
    if ((corners & block.bit) == 0 || block.source.IsEmpty()) continue;
    // Alpha-half masks copy a rect clipped to both pictures; plain ones go through an inclusive
    // source clipped to the mask image, with cache places checked one by one.
    if (mask.MaskType != 0) {
      CopyParentBgToCornerRect(cache, RectOf(block.x, block.y, block.source.Width(), block.source.Height()),
                               block.source, maskImage, parent);
    } else {
      CopyParentBgToCorner(maskImage, block.x, block.y,
                           TRect{block.source.Left, block.source.Top, block.source.Right - 1, block.source.Bottom - 1},
                           parent, cache);
    }
  }
}

// A null pointer or a count of 0 or less writes nothing.
void FillInt32Array(Integer* p, Integer count, Integer value) {
  if (p == nullptr || count <= 0) return;
  std::fill_n(p, count, value);
}

bool SkinFolderExists(std::string_view path) {
  // The error_code overload reports failures as false instead of raising; an empty path is false.
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(std::filesystem::path(path), error);
}

TsTextColors SectionTextColors(const TsGeneralData& section, bool hot) {
  // The hot colours come from the second state only when the section has more than one.
  const TsGenState& state = section.Props[hot && section.States > 1 ? 1 : 0];
  return TsTextColors{state.TextColor, state.ContourLeft, state.ContourTop, state.ContourRight, state.ContourBottom};
}
