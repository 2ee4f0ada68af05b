/*
 * Cuts the key-colour pixels of a skin's border masks out of a window's rectangle to give the
 * window its shape. Update collects those pixels as rectangles in window coordinates, and Region
 * later subtracts each stored rectangle from a plain rectangle, so Region shows only what the last
 * Update found.
 */
#include "skin/forms/sFrameShape.h"

#include "skin/forms/sSectionPaint.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sSkinManager.h"

void TskFrameShape::Update(const TsSkinManager& manager, Integer borderMask, Integer titleSection, Integer width,
                           Integer height) {
  // The runs are cleared first, so invalid indexes leave no runs and Region then returns the whole
  // rectangle.
  runs_.clear();
  const TsSkinPixels pixels = SkinPixelsOf(manager);
  if (manager.IsValidMaskIndex(borderMask)) {
    const TsMaskData& mask = manager.ma[static_cast<size_t>(borderMask)];
    const TsPixelView image = pixels.ImageOf(mask);
    AddMaskRegionRects(runs_, width, mask, image, false, 0);
    // The bottom rows are placed so they end at the window's bottom: for a height of 300 and a
    // mask bottom of 8 they start at y 292.
    AddMaskRegionRects(runs_, width, mask, image, true, height - MaskBottomHeight(mask));
  }
  // An invalid title section or title mask returns here and keeps the border runs already found.
  if (!manager.IsValidSkinIndex(titleSection)) return;
  const Integer titleMask = manager.gd[static_cast<size_t>(titleSection)].BorderMask;
  if (!manager.IsValidMaskIndex(titleMask)) return;
  const TsMaskData& mask = manager.ma[static_cast<size_t>(titleMask)];
  AddMaskRegionRects(runs_, width, mask, pixels.ImageOf(mask), false, 0);
}

HRGN TskFrameShape::Region(Integer x, Integer y, Integer width, Integer height) const {
  // Each cut region is freed right after it is combined; the caller must delete the returned
  // region.
  HRGN region = CreateRectRgn(x, y, x + width, y + height);
  for (const TRect& r : runs_) {
    HRGN cut = CreateRectRgn(x + r.Left, y + r.Top, x + r.Right, y + r.Bottom);
    CombineRgn(region, region, cut, RGN_DIFF);
    DeleteObject(cut);
  }
  return region;
}
