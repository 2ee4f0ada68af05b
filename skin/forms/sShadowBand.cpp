/*
 * Paints a form's shadow from the manager's shadow template for the active or inactive state. The
 * template is stretched with fixed corners, and only the band outside the frame is covered. The
 * returned image keeps the source pixels and corner widths, so Fill can render any part of the
 * same stretched shadow later. TakeFrameCornersFromShadow uses this: it first makes the frame
 * opaque, then copies shadow pixels through the title and form masks into the frame's four
 * corners.
 */
#include "skin/forms/sShadowBand.h"

#include <algorithm>
#include <vector>

#include "skin/forms/sBitmapRoutines.h"
#include "skin/manager/sControlPaint.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"

namespace {

// The frame's corners that the shadow image shows through where the frame's mask is transparent.
enum : Integer { kTopLeft = 13, kTopRight = 14, kBottomLeft = 16, kBottomRight = 17 };
constexpr Integer kTitleCornerMax = 8;  // a corner taken through the form's mask in place of the title's

}  // namespace

TskShadowImage PaintShadowBand(TsSkinManager& manager, const TskFrameInput& frame, const TskShadowOwner& owner,
                               TBitmap& picture) {
  const std::shared_ptr<TBitmap>& image = manager.ShadowTemplates[owner.Active ? 1 : 0];
  // An absent or empty template paints nothing and returns an empty image.
  if (!image || image->Empty()) return {};
  const bool modeOne = frame.BorderWindow && manager.SkinData.BorderMode == 1;
  const Integer width = picture.Width(), height = picture.Height();
  // The corners kept as they are: the skin's EXBORDER widths, else half the image.
  const Integer exBorder = manager.GetMaskIndex(owner.SectionIndex, owner.SectionName, "EXBORDER");
  TsBorderWidths corners;
  if (manager.IsValidMaskIndex(exBorder)) {
    const TsMaskData& mask = manager.ma[static_cast<size_t>(exBorder)];
    corners = {mask.WL, mask.WT, mask.WR, mask.WB};
  } else {
    // For example, a 41 x 31 template keeps corners 20 pixels wide and 15 high.
    const Integer half = (image->Width() - 1) / 2;
    const Integer halfHeight = (image->Height() - 1) / 2;
    corners = {half, halfHeight, half, halfHeight};
  }
  // The part of the picture the image leaves alone: the frame rectangle, or in border mode 1 (the image
  // drawing the frame and the title strip as well) the client side of them.
  TRect inner = FrameRect(frame);
  if (modeOne) {
    const Integer caption = frame.CaptionHeight;
    // The corners are capped so that together they never exceed the height. With height 300 and
    // caption 30, the top is at most 165 and the bottom at most 135.
    corners.Top = std::min(corners.Top, (height - caption) / 2 + caption);
    corners.Bottom = std::min(corners.Bottom, (height - caption) / 2);
    const Integer side = FrameSysBorderWidth(frame, false);
    // In this mode the inner rect starts below the extended caption and inside the system border
    // and the shadow.
    inner = TRect{side + frame.Shadow.Left, frame.Shadow.Top + frame.CaptionHeightExt, width - side - frame.Shadow.Right,
                  height - side - frame.Shadow.Bottom};
  }
  TskShadowImage shadow;
  // A template that is not 32-bit is converted on a copy. The result keeps that copy, because
  // Source points into it.
  if (image->PixelFormat() != pf32bit) {
    shadow.Copy = std::make_unique<TBitmap>();
    shadow.Copy->Assign(image.get());
    shadow.Copy->SetPixelFormat(pf32bit);
  }
  // Pending GDI drawing is flushed before the bitmaps' pixels are read and written directly.
  GdiFlush();
  shadow.Source = PixelViewOf(shadow.Copy ? *shadow.Copy : *image);
  shadow.Corners = TRect{corners.Left, corners.Top, corners.Right, corners.Bottom};
  shadow.Width = width;
  shadow.Height = height;
  const TsPixelView to = PixelViewOf(picture);
  const TRect whole{0, 0, width, height};
  // Four bands: the top and bottom at full width, then the left and right pieces between them.
  // Each is the same whole-picture stretch clipped to its piece, so the inner rect is left as it
  // is.
  const TRect band[] = {{0, 0, width, inner.Top},
                        {0, inner.Bottom, width, height},
                        {0, inner.Top, inner.Left, inner.Bottom},
                        {inner.Right, inner.Top, width, inner.Bottom}};
  for (const TRect& piece : band)
    StretchBordered(to, whole, shadow.Source, TRect{0, 0, shadow.Source.Width, shadow.Source.Height}, shadow.Corners,
                    piece);
  return shadow;
}

void TskShadowImage::Fill(const TsPixelView& into, Integer x, Integer y) const {
  // The stretch's destination is shifted by (-x, -y), so the view receives the part of the picture
  // that starts at (x, y).
  StretchBordered(into, TRect{-x, -y, Width - x, Height - y}, Source, TRect{0, 0, Source.Width, Source.Height}, Corners,
                  TRect{0, 0, into.Width, into.Height});
}

void TakeFrameCornersFromShadow(const TsSkinManager& manager, const TskFrameInput& frame, const TskShadowOwner& owner,
                                const TsPixelView& target, const TskShadowImage& source) {
  const TRect frameRect = FrameRect(frame);
  // The frame is opaque (plain GDI painting leaves alpha 0).
  for (Integer y = std::max<Integer>(frameRect.Top, 0); y < std::min(frameRect.Bottom, target.Height); ++y) {
    Cardinal* row = target.Row(y);
    for (Integer x = std::max<Integer>(frameRect.Left, 0); x < std::min(frameRect.Right, target.Width); ++x) row[x] |= 0xFF000000u;
  }
  // The frame's transparent corners show the shadow.
  const Integer formMask = owner.BorderMaskIndex;
  // Without a valid form mask, only the opacity is set.
  if (!manager.IsValidMaskIndex(formMask)) return;
  const TsMaskData& form = manager.ma[static_cast<size_t>(formMask)];
  const TsPixelView formImage = SkinPixelsOf(manager).ImageOf(form);
  const TsBorderWidths fw = MaskBorderWidths(form);
  // The title section's border mask, if valid, shapes the top corners. Otherwise the form's mask
  // shapes them, at most kTitleCornerMax pixels each way.
  const Integer titleIndex = owner.TitleSectionIndex >= 0 && static_cast<size_t>(owner.TitleSectionIndex) < manager.gd.size()
                                 ? manager.gd[static_cast<size_t>(owner.TitleSectionIndex)].BorderMask
                                 : -1;
  const bool titleMask = manager.IsValidMaskIndex(titleIndex);
  const TsMaskData& top = titleMask ? manager.ma[static_cast<size_t>(titleIndex)] : form;
  const TsPixelView topImage = titleMask ? SkinPixelsOf(manager).ImageOf(top) : formImage;
  const TsBorderWidths tw = MaskBorderWidths(top);
  auto take = [&](Integer mode, Integer w, Integer h, bool right, bool bottom, const TsMaskData& mask, const TsPixelView& maskImage) {
    // The corner positions are clamped to the picture's top-left, and a corner with an empty size
    // takes nothing.
    const Integer x = std::max<Integer>(right ? frameRect.Right - w : frameRect.Left, 0);
    const Integer y = std::max<Integer>(bottom ? frameRect.Bottom - h : frameRect.Top, 0);
    if (w <= 0 || h <= 0) return;
    std::vector<Cardinal> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    const TsPixelView part{pixels.data(), w, h, w};
    // The corner's shadow pixels are rendered into a buffer, then copied into the target through
    // the mask in the given corner mode.
    source.Fill(part, x, y);
    CopyThroughMask(target, part, TRect{x, y, x + w, y + h}, mode, &mask, maskImage, 0, 0);
  };
  const Integer topLeftW = titleMask ? tw.Left : std::min(fw.Left, kTitleCornerMax);
  const Integer topLeftH = titleMask ? tw.Top : std::min(fw.Top, kTitleCornerMax);
  const Integer topRightW = titleMask ? tw.Right : std::min(fw.Right, kTitleCornerMax);
  take(kTopLeft, topLeftW, topLeftH, false, false, top, topImage);
  // Both top corners share one height, taken from the top-left's.
  take(kTopRight, topRightW, topLeftH, true, false, top, topImage);
  take(kBottomLeft, fw.Left, fw.Bottom, false, true, form, formImage);
  take(kBottomRight, fw.Right, fw.Bottom, true, true, form, formImage);
}
