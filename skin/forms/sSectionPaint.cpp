/*
 * Paints skin sections into 32-bit pixel views. A section's fill mixes colour, texture and
 * gradient by the state's percentages, then blends them with the background by the state's
 * transparency. Corner images and a border mask then go over the fill. PaintSectionItem runs
 * PaintSectionFill and then PaintSectionFrame. PaintSectionWithMask paints a similar fill from the
 * given textures and lays a given mask over it. AddMaskRegionRects turns the key-colour pixels in
 * a mask's corners into rects one pixel high.
 */
#include "skin/forms/sSectionPaint.h"

#include <algorithm>
#include <cmath>
#include "skin/manager/sGradient.h"
#include "skin/manager/sPixelRoutines.h"

namespace {

constexpr SmallInt kPatternDrawMode = 10;  // a texture with an alpha half tiled over the whole rect

// The texture of a fill: a mask of the skin, or a pattern image; neither when both are empty.
struct TTexture {
  const TsMaskData* Mask = nullptr;
  TsPixelView Pattern;
  bool Present() const { return Mask != nullptr || !Pattern.IsEmpty(); }
};

// What the inner layering paints with.
struct TLayers {
  Integer Color = 0;
  Integer ImagePercent = 0;
  Integer GradientPercent = 0;
  const TsGradArray* Gradient = nullptr;
  TTexture Texture;
};

// Null for any index ValidMask rejects, so callers test the pointer rather than the index.
const TsMaskData* MaskAt(const TsSkinPixels& skin, Integer index) {
  return skin.ValidMask(index) ? &(*skin.Masks)[static_cast<size_t>(index)] : nullptr;
}

// The copy of the rect's size from the background bitmap at (x, y) into the rect.
void CopyBackground(const TsPixelView& bitmap, const TRect& rect, const TsBgPixels& background, Integer x, Integer y) {
  if (background.Bitmap.Bits == bitmap.Bits) return;  // the background is the target itself
  // ClipCopyArea trims the copy to both bitmaps, so parts outside either are skipped. Each row is
  // a straight pixel copy, alpha included.
  const TsCopyArea a = ClipCopyArea(rect.Left, rect.Top, TRect{x, y, x + rect.Width(), y + rect.Height()},
                                    bitmap.Width, bitmap.Height, background.Bitmap.Width, background.Bitmap.Height);
  for (Integer row = 0; row < a.Height; ++row)
    std::copy_n(background.Bitmap.Row(a.SourceY + row) + a.SourceX, a.Width, bitmap.Row(a.TargetY + row) + a.TargetX);
}

// The background behind the rect: its bitmap's pixels, else its colour.
void PutBackground(const TsPixelView& bitmap, const TRect& rect, const TsBgPixels& background, Integer offsetX,
                   Integer offsetY) {
  if (background.HasBitmap()) {
    // The background's own offset and the caller's offset add up to the point in its bitmap where
    // the rect starts.
    CopyBackground(bitmap, rect, background, background.OffsetX + offsetX, background.OffsetY + offsetY);
  } else {
    FillBitmapRectArgb(bitmap, rect, background.Color, 255);
  }
}

void PaintGradientOrColor(const TsPixelView& bitmap, const TRect& rect, const TLayers& l) {
  // A missing or empty gradient falls back to the plain colour. After DrawGradient, alpha is
  // forced to 255.
  if (l.Gradient == nullptr || l.Gradient->empty()) {
    FillBitmapRectArgb(bitmap, rect, l.Color, 255);
  } else {
    DrawGradient(bitmap, rect, *l.Gradient);
    SetBitmapRectAlpha(bitmap, rect, 255, false);
  }
}

// Colour, texture and gradient by their percentages, opaque, into the rect of the target.
void PaintLayers(const TsPixelView& target, const TRect& rect, const TLayers& l, const TsSkinPixels& skin,
                 const TsBgPixels& background, Integer transparency) {
  const Integer img = l.ImagePercent;
  const Integer grad = l.GradientPercent;
  const TsMaskData* mask = l.Texture.Mask;
  // Gradient and texture in one pass.
  if (mask != nullptr && img + grad == 100 && grad >= 1 && grad <= 99 && mask->DrawFlags == 0 &&
      l.Gradient != nullptr && !l.Gradient->empty() && l.Gradient->front().Mode < gmTriangles) {
    // The texture's weight is passed as img x 255 / 100; for example, 40% image with 60% gradient
    // gives 102.
    DrawGradientInRect(target, rect, *l.Gradient, skin.ImageOf(*mask), mask->R, img * 255 / 100, 256);
    SetBitmapRectAlpha(target, rect, 255, false);
    return;
  }
  if (img > 0) {
    // DrawMaskOnCanvas returns the part the texture left uncovered, and that part takes the plain
    // colour.
    TRect uncovered = rect;
    if (!l.Texture.Pattern.IsEmpty()) {
      uncovered = DrawMaskOnCanvas(target, rect, l.Texture.Pattern,
                                   TRect{0, 0, l.Texture.Pattern.Width, l.Texture.Pattern.Height}, tmTile);
    } else if (mask != nullptr) {
      uncovered = DrawMaskOnCanvas(target, rect, skin.ImageOf(*mask), mask->R, mask->DrawFlags);
    }
    if (!uncovered.IsEmpty()) FillBitmapRectArgb(target, uncovered, l.Color, 255);
  }
  if (grad > 0) {
    // With a texture already laid down, the gradient is built in its own buffer and blended over
    // it, so the texture keeps img x 255 / 100 of the weight (30% image gives 76).
    if (img > 0) {
      std::vector<Cardinal> layer(static_cast<size_t>(rect.Width()) * static_cast<size_t>(rect.Height()));
      const TsPixelView view{layer.data(), rect.Width(), rect.Height(), rect.Width()};
      const TRect whole{0, 0, rect.Width(), rect.Height()};
      PaintGradientOrColor(view, whole, l);
      BlendBitmapRect(target, view, std::min(img * 255 / 100, 255), rect.Left, rect.Top, whole);
    } else {
      PaintGradientOrColor(target, rect, l);
    }
  }
  if (img == 0 && grad == 0) {
    // Only a background of the key colour (none) reaches here without a bitmap: the section's colour
    // is the fill. A real colour would be mixed as a half-transparent plain fill is.
    Integer fill = l.Color;
    if (!background.HasBitmap() && background.Color != clKeyColor && transparency > 0 && transparency < 100)
      fill = BlendColors(background.Color, l.Color, transparency / 100.0);
    FillBitmapRectArgb(target, rect, fill, 255);
  }
  const Integer sum = img + grad;
  // When the layers add up to between 1 and 99 percent, the section colour is mixed in with that
  // sum as the amount.
  if (sum >= 1 && sum <= 99)
    BlendRectWithColor(target, TRect{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1}, sum, l.Color);
}

// A mask over the rect, its key colour showing the background moved by the offset; its centre only
// with fillCentre.
void PaintMaskOver(const TsPixelView& bitmap, const TRect& rect, Integer state, const TsMaskData& mask,
                   const TsSkinPixels& skin, const TsBgPixels& background, Integer offsetX, Integer offsetY,
                   bool fillCentre) {
  // The caller's offset is folded into a copy of the background, so the mask's key colour shows
  // the background at the rect's place.
  TsBgPixels moved = background;
  moved.OffsetX += offsetX;
  moved.OffsetY += offsetY;
  TsMaskData copy = mask;
  // Without fillCentre, the paint-centre flag is cleared on a copy, which leaves the skin's mask
  // untouched.
  if (!fillCentre) copy.DrawFlags = static_cast<SmallInt>(copy.DrawFlags & ~mdPaintCentre);
  PaintMaskImage(bitmap, rect, state, copy, skin.ImageOf(mask), moved);
}

// The layers into one temporary bitmap, the background under them, one blend by the factor (0 keeps
// the layers, 255 nearly the background).
void PaintOverBackground(const TsPixelView& bitmap, const TRect& rect, const TLayers& l, const TsSkinPixels& skin,
                         const TsBgPixels& layerBackground, Integer transparency, const TsBgPixels& background,
                         Integer offsetX, Integer offsetY, Integer factor) {
  std::vector<Cardinal> layer(static_cast<size_t>(rect.Width()) * static_cast<size_t>(rect.Height()));
  const TsPixelView view{layer.data(), rect.Width(), rect.Height(), rect.Width()};
  const TRect whole{0, 0, rect.Width(), rect.Height()};
  // The layers see layerBackground, which may differ from the background put under them.
  // PaintSectionWithMask passes none, so the layers never mix in a background colour themselves.
  PaintLayers(view, whole, l, skin, layerBackground, transparency);
  PutBackground(bitmap, rect, background, offsetX, offsetY);
  BlendBitmapRect(bitmap, view, factor, rect.Left, rect.Top, whole);
}

TTexture FindTexture(const TsSectionSkin& skin, Integer section, std::string_view name, Integer hotTexture,
                     Integer texture, Integer state) {
  const TsSkinTables tables = skin.Tables();
  const TsGeneralData& data = (*skin.Pixels.Sections)[static_cast<size_t>(section)];
  // The hot state (1) searches under HOTPATTERN, and any other state under PATTERN.
  const char* const key = state == 1 ? "HOTPATTERN" : "PATTERN";
  Integer index = state == 1 ? hotTexture : texture;
  // For the hot state, only an index of exactly -1 triggers the search by name; other negative
  // values are kept and find no mask. The normal state falls back first to the section's
  // TextureIndex and then to the named search.
  if (state == 1 && index == -1) index = FindMaskIndex(tables, section, name, key);
  if (state == 0 && index < 0) index = data.TextureIndex;
  if (state == 0 && index < 0) index = FindMaskIndex(tables, section, name, key);
  TTexture result;
  const TsMaskData* mask = MaskAt(skin.Pixels, index);
  // Only a mask of type 0 serves as a texture here. Any other type, or no mask at all, falls
  // through to the pattern list, looked up under the same key.
  if (mask != nullptr && mask->MaskType == 0) {
    result.Mask = mask;
    return result;
  }
  const Integer pattern = skin.Patterns != nullptr ? FindPatternIndex(tables, section, name, key) : -1;
  // A pattern needs an index inside the list and a PatternImage callback; otherwise the texture
  // stays empty.
  if (pattern >= 0 && pattern < std::ssize(*skin.Patterns) && skin.PatternImage != nullptr)
    result.Pattern = skin.PatternImage((*skin.Patterns)[static_cast<size_t>(pattern)]);
  return result;
}

bool RectInside(const TRect& rect, const TsPixelView& bitmap) {
  return !rect.IsEmpty() && rect.Left >= 0 && rect.Top >= 0 && rect.Right <= bitmap.Width && rect.Bottom <= bitmap.Height;
}

Integer ClampState(const TsGeneralData& section, Integer state) {
  // States are capped at 1 even for sections that have more. A section with one state, or none,
  // always paints state 0.
  return std::clamp(state, 0, std::clamp(section.States - 1, 0, 1));
}

}  // namespace

TsSkinTables TsSectionSkin::Tables() const {
  // Used when the skin has no pattern list, so the tables can always hold a reference. It lives
  // until the program ends.
  static const TsPatternArray noPatterns;
  return TsSkinTables{*Pixels.Sections, *Pixels.Masks, Patterns != nullptr ? *Patterns : noPatterns};
}

void PaintSectionFill(const TsSectionSkin& skin, Integer section, std::string_view name, const TsBgPixels& background,
                      Integer color, Integer hotTexture, Integer texture, const TsPixelView& bitmap, Integer offsetX,
                      Integer offsetY, const TRect& rect, Integer state) {
  if (!skin.Pixels.ValidSection(section) || bitmap.IsEmpty()) return;
  const TRect r = ClipRect(rect, bitmap.Width, bitmap.Height);
  if (r.IsEmpty()) return;
  // The offset grows by whatever clipping cut off the left and top, so the background still lines
  // up. For example, a rect whose left is -5 starts at 0, and offsetX grows by 5.
  offsetX += r.Left - rect.Left;
  offsetY += r.Top - rect.Top;
  const TsGeneralData& data = (*skin.Pixels.Sections)[static_cast<size_t>(section)];
  state = ClampState(data, state);
  TLayers l;
  Integer t = 0;
  // Only clKeyColor asks for the skin's look. Any other colour paints plain, with no texture,
  // gradient or transparency, because t stays 0.
  if (color == clKeyColor) {
    const TsGenState& values = data.Props[static_cast<size_t>(state)];
    l.Color = values.Color;
    t = std::clamp(values.Transparency, 0, 100);
    // A fully transparent state skips looking up the texture and gradient, since only the
    // background will show.
    if (t != 100) {
      l.ImagePercent = std::clamp(values.ImagePercent, 0, 100);
      l.GradientPercent = std::clamp(values.GradientPercent, 0, 100);
      if (l.ImagePercent > 0) l.Texture = FindTexture(skin, section, name, hotTexture, texture, state);
      if (l.GradientPercent > 0) l.Gradient = &values.GradientArray;
    }
  } else {
    l.Color = color;
  }

  const bool layered = l.ImagePercent > 0 || l.GradientPercent > 0;
  // The layers paint alone when there is nothing to mix with (no bitmap and a key-colour
  // background) or when t is 0. At t 100 the background paints alone. A blend is used when either
  // side has pixels; otherwise two colours are mixed.
  if ((!background.HasBitmap() && background.Color == clKeyColor) || t == 0) {
    PaintLayers(bitmap, r, l, skin.Pixels, background, t);
  } else if (t == 100) {
    PutBackground(bitmap, r, background, offsetX, offsetY);
  } else if (background.HasBitmap() || layered) {
    // round(t x 2.55) keeps that much of the background.
    PaintOverBackground(bitmap, r, l, skin.Pixels, background, t, background, offsetX, offsetY,
                        static_cast<Integer>(std::lround(t * 2.55)));
  } else {
    // For example, t 40 mixes the background colour and the section colour with 0.4 as the amount.
    FillBitmapRectArgb(bitmap, r, BlendColors(background.Color, l.Color, t / 100.0), 255);
  }

  if (state == 0) {
    // In the normal state, the texture index, or else the hot texture index, may name a
    // pattern-type mask in draw mode 10, which is tiled over the finished fill.
    const Integer used = texture != -1 ? texture : hotTexture;
    const TsMaskData* mask = MaskAt(skin.Pixels, used);
    if (mask != nullptr && mask->MaskType > 0 && mask->DrawFlags == kPatternDrawMode) {
      TsBgPixels moved = background;
      moved.OffsetX += offsetX;
      moved.OffsetY += offsetY;
      PaintPatternTexture(bitmap, r, moved, tmTileWhole, *mask, skin.Pixels.ImageOf(*mask));
    }
  }
}

void PaintSectionWithMask(const TsSectionSkin& skin, Integer section, Integer mask, Integer texture,
                          Integer hotTexture, const TsPixelView& bitmap, Integer offsetX, Integer offsetY,
                          const TRect& rect, Integer state, bool fillCentre, const TsBgPixels& background) {
  // Unlike PaintSectionFill, a rect not wholly inside the bitmap is refused rather than clipped.
  if (bitmap.IsEmpty() || !skin.Pixels.ValidSection(section) || !RectInside(rect, bitmap)) return;
  const TsGeneralData& data = (*skin.Pixels.Sections)[static_cast<size_t>(section)];
  state = ClampState(data, state);
  const TsGenState& values = data.Props[static_cast<size_t>(state)];
  TLayers l;
  l.Color = values.Color;
  const Integer t = std::clamp(values.Transparency, 0, 100);
  l.ImagePercent = std::clamp(values.ImagePercent, 0, 100);
  l.GradientPercent = std::clamp(values.GradientPercent, 0, 100);
  if (l.GradientPercent > 0) l.Gradient = &values.GradientArray;
  if (l.ImagePercent > 0) {
    // Only the caller's texture index is used, with no search by name, and it counts only as a
    // type-0 mask.
    const TsMaskData* given = MaskAt(skin.Pixels, state == 1 ? hotTexture : texture);
    if (given != nullptr && given->MaskType == 0) l.Texture.Mask = given;
  }
  const TsBgPixels noBackground{{}, 0, 0, clKeyColor};  // the layers alone decide the look
  if (!background.HasBitmap()) {
    // Without a background bitmap, a fully transparent state with no layers takes the background
    // colour. Any other state paints its layers opaque and ignores transparency.
    if (t == 100 && l.ImagePercent + l.GradientPercent == 0) {
      FillBitmapRectArgb(bitmap, rect, background.Color, 255);
    } else {
      PaintLayers(bitmap, rect, l, skin.Pixels, noBackground, 0);
    }
  } else if (t == 100) {
    PutBackground(bitmap, rect, background, offsetX, offsetY);
  } else if (t == 0) {
    PaintLayers(bitmap, rect, l, skin.Pixels, noBackground, 0);
  } else {
    // Here the factor truncates where PaintSectionFill rounds: t 1 gives 2 here and 3 there.
    PaintOverBackground(bitmap, rect, l, skin.Pixels, noBackground, 0, background, offsetX, offsetY, t * 255 / 100);
  }
  // A valid given mask goes over the fill, and its key colour shows the caller's background.
  if (const TsMaskData* m = MaskAt(skin.Pixels, mask))
    PaintMaskOver(bitmap, rect, state, *m, skin.Pixels, background, offsetX, offsetY, fillCentre);
}

void PaintSectionItem(const TsSectionSkin& skin, Integer section, std::string_view name, const TsBgPixels& background,
                      Integer hotTexture, Integer texture, const TsPixelView& bitmap, Integer offsetX, Integer offsetY,
                      const TRect& rect, Integer state, bool fillCentre) {
  if (bitmap.IsEmpty() || !skin.Pixels.ValidSection(section) || !RectInside(rect, bitmap)) return;
  const TsGeneralData& data = (*skin.Pixels.Sections)[static_cast<size_t>(section)];
  state = ClampState(data, state);
  // The state is clamped here, and clamping it again in the callees changes nothing.
  PaintSectionFill(skin, section, name, background, clKeyColor, hotTexture, texture, bitmap, offsetX, offsetY, rect,
                   state);

  // The section's own border mask frames the fill.
  PaintSectionFrame(skin, section, background, data.BorderMask, bitmap, offsetX, offsetY, rect, state, fillCentre);
}

bool PaintSectionFrame(const TsSectionSkin& skin, Integer section, const TsBgPixels& background, Integer borderMask,
                       const TsPixelView& bitmap, Integer offsetX, Integer offsetY, const TRect& rect, Integer state,
                       bool fillCentre) {
  if (bitmap.IsEmpty() || !skin.Pixels.ValidSection(section)) return false;
  const TsGeneralData& data = (*skin.Pixels.Sections)[static_cast<size_t>(section)];
  // Corner images lie over the fill: their key colour shows the fill.
  const TsBgPixels self{bitmap, 0, 0, clKeyColor};
  struct Corner {
    Integer index;
    bool right, bottom;
  } corners[] = {{data.ImgTopLeft, false, false}, {data.ImgTopRight, true, false},
                 {data.ImgBottomLeft, false, true}, {data.ImgBottomRight, true, true}};
  for (const Corner& c : corners) {
    const TsMaskData* mask = MaskAt(skin.Pixels, c.index);
    if (mask == nullptr) continue;
    // Right and bottom corners are placed by one state's width and height of their mask, flush
    // with the rect's far edges.
    const Integer x = c.right ? rect.Right - MaskStateWidth(*mask) : rect.Left;
    const Integer y = c.bottom ? rect.Bottom - MaskStateHeight(*mask) : rect.Top;
    PaintMaskGlyph(bitmap, x, y, state, self, *mask, skin.Pixels.ImageOf(*mask), 1);
  }
  const TsMaskData* border = MaskAt(skin.Pixels, borderMask);
  // A border flagged to skip the normal state paints nothing in state 0. The result tells only
  // whether a border was painted; corners may have been painted either way.
  if (border == nullptr || (state == 0 && (border->DrawFlags & mdSkipNormalState) != 0)) return false;
  PaintMaskOver(bitmap, rect, state, *border, skin.Pixels, background, offsetX, offsetY, fillCentre);
  return true;
}

// Collects the key-colour pixels of a mask's top or bottom strip as runs one pixel high, starting
// at row top. The left part is placed at x 0, and the right part is shifted to end at width.
void AddMaskRegionRects(std::vector<TRect>& rects, Integer width, const TsMaskData& mask, const TsPixelView& image,
                        bool bottom, Integer top) {
  if (image.IsEmpty()) return;
  const Integer rows = bottom ? MaskBottomHeight(mask) : MaskTopHeight(mask);
  const Integer stateWidth = MaskStateWidth(mask);
  // For the bottom strip, the rows are the last ones of the first state image.
  const Integer firstRow = mask.R.Top + (bottom ? MaskStateHeight(mask) - rows : 0);
  // A strip with no rows, or one reaching outside the image, adds nothing.
  if (rows <= 0 || firstRow < 0 || firstRow + rows > image.Height) return;
  const auto isKey = [&](Integer x, Integer y) {
    // Alpha is ignored; only the colour bits are compared with the key.
    return x >= 0 && x < image.Width && (image.At(x, y) & 0x00FFFFFFu) == 0x00FF00FFu;
  };
  // Runs of key pixels in columns first..last of the first state image, placed at x + shift.
  const auto scan = [&](Integer row, Integer first, Integer last, Integer shift) {
    const Integer y = firstRow + row;
    Integer start = -1;
    // The loop runs one column past last so that a run reaching the last column is closed.
    for (Integer col = first; col <= last + 1; ++col) {
      const bool key = col <= last && isKey(mask.R.Left + col, y);
      if (key && start < 0) start = col;
      if (!key && start >= 0) {
        rects.push_back(TRect{start + shift, top + row, col + shift, top + row + 1});
        start = -1;
      }
    }
  };
  const Integer left = MaskLeftWidth(mask);
  const Integer right = MaskRightWidth(mask);
  for (Integer row = 0; row < rows; ++row) {
    scan(row, 0, left - 1, 0);
    // Example: with stateWidth 30, right 8 and width 200, columns 22 to 29 land at x 192 to 199.
    scan(row, stateWidth - right, stateWidth - 1, width - stateWidth);
  }
}
