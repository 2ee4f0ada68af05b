// The title's own pictures painted into the frame's cache: the caption icon and the title buttons, the
// system buttons from their masks over the saved title strip, one button shown again in a new state.
#include <windows.h>

#include <algorithm>

#include "skin/forms/sCommonData.h"
#include "skin/forms/sFramePainter.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sSkinLookups.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"

namespace {

TsBgPixels CacheAsBackground(const TsPixelView& cache) {
  TsBgPixels bg;
  bg.Bitmap = cache;
  return bg;
}

// A title icon glyph into the cache: the key colour 0xFF00FF stays out, every other pixel is opaque.
// A 32-bit glyph is blended by its alpha at the rectangle's corner in its own size; any other glyph
// is stretched over the rectangle.
void DrawTitleGlyph(TBitmap& cache, const TBitmap& glyph, const TRect& r) {
  const bool ownAlpha = glyph.PixelFormat() == pf32bit;
  TBitmap work;
  work.Assign(&glyph);
  work.SetPixelFormat(pf32bit);
  const Integer w = ownAlpha ? glyph.Width() : r.Width();
  const Integer h = ownAlpha ? glyph.Height() : r.Height();
  TBitmap sized;
  sized.SetPixelFormat(pf32bit);
  sized.SetSize(w, h);
  SetStretchBltMode(sized.Canvas().Handle(), COLORONCOLOR);
  StretchBlt(sized.Canvas().Handle(), 0, 0, w, h, work.Canvas().Handle(), 0, 0, work.Width(), work.Height(), SRCCOPY);
  GdiFlush();
  const TsPixelView source = PixelViewOf(sized);
  const TsPixelView target = PixelViewOf(cache);
  for (Integer y = 0; y < h; ++y) {
    if (r.Top + y < 0 || r.Top + y >= target.Height) continue;
    for (Integer x = 0; x < w; ++x) {
      if (r.Left + x < 0 || r.Left + x >= target.Width) continue;
      const Cardinal pixel = source.Row(y)[x];
      if ((pixel & 0x00FFFFFFu) == 0x00FF00FFu) continue;
      Cardinal& out = target.Row(r.Top + y)[r.Left + x];
      const Cardinal a = ownAlpha ? pixel >> 24 : 255;
      Cardinal blended = 0xFF000000u;
      for (int c = 0; c < 24; c += 8) {
        const Cardinal s = pixel >> c & 0xFF, d = out >> c & 0xFF;
        blended |= ((s * a + d * (255 - a)) / 255) << c;
      }
      out = blended;
    }
  }
}

}  // namespace

void PaintTitleButtonGlyph(TBitmap& cache, const TsSkinManager& manager, const TskTitleButtonLook& button, Integer mode) {
  if (!manager.IsValidMaskIndex(button.Mask)) return;
  GdiFlush();
  const TsPixelView view = PixelViewOf(cache);
  const TsMaskData& mask = manager.ma[static_cast<size_t>(button.Mask)];
  PaintMaskGlyph(view, button.Rect.Left, button.Rect.Top, std::max<Integer>(button.State, 0), CacheAsBackground(view), mask,
                 SkinPixelsOf(manager).ImageOf(mask), mode);
}

Integer TitleButtonPaintMode(const TskTitleButtonLook& button, bool drawnActive) {
  return button.State <= btsNormal && (!drawnActive || !button.Enabled) ? 2 : 1;
}

void TskFramePainter::PaintTitleIcon() { PaintTitleIcon(host_.TitlePaintInput()); }

void TskFramePainter::PaintTitleIcon(const TskTitlePaintInput& title) {
  TBitmap* cache = Picture();
  if (!title.IconVisible || cache == nullptr) return;
  const TRect r = title.CaptionIcon;
  if (r.IsEmpty()) return;
  if (title.IconGlyph != nullptr && !title.IconGlyph->Empty()) {
    DrawTitleGlyph(*cache, *title.IconGlyph, r);
    return;
  }
  // The icon is drawn over the title; where it leaves the title's pixel as it was, that pixel (with its
  // alpha) is kept, everything the icon covered becomes opaque.
  TBitmap saved;
  saved.SetPixelFormat(pf32bit);
  saved.SetSize(r.Width(), r.Height());
  BitBlt(saved.Canvas().Handle(), 0, 0, r.Width(), r.Height(), cache->Canvas().Handle(), r.Left, r.Top, SRCCOPY);
  DrawIconEx(cache->Canvas().Handle(), r.Left, r.Top, title.FormIcon, r.Width(), r.Height(), 0, nullptr, DI_NORMAL);
  GdiFlush();
  const TsPixelView before = PixelViewOf(saved);
  const TsPixelView after = PixelViewOf(*cache);
  for (Integer y = 0; y < r.Height(); ++y) {
    if (r.Top + y < 0 || r.Top + y >= after.Height) continue;
    for (Integer x = 0; x < r.Width(); ++x) {
      if (r.Left + x < 0 || r.Left + x >= after.Width) continue;
      Cardinal& pixel = after.Row(r.Top + y)[r.Left + x];
      const Cardinal old = before.Row(y)[x];
      pixel = (pixel & 0x00FFFFFFu) == (old & 0x00FFFFFFu) ? old : pixel | 0xFF000000u;
    }
  }
}

void TskFramePainter::PaintTitleButtons() { PaintTitleButtons(host_.FramePaintInput(), host_.TitlePaintInput()); }

void TskFramePainter::PaintTitleButtons(const TskFramePaintInput& in, const TskTitlePaintInput& title) {
  if (!in.Bordered) return;
  RestoreButtonsArea();
  TBitmap* cache = Picture();
  if (title.PaintsSysButtons && cache != nullptr && in.Manager != nullptr) {
    for (const TskTitleButtonLook& button : title.SysButtons)
      if (button.Shown) PaintTitleButtonGlyph(*cache, *in.Manager, button, TitleButtonPaintMode(button, in.DrawnActive));
  }
  PaintUserButtons(in, title);
  PaintTitleItems(title);
}

void TskFramePainter::ShowButton(const TskTitleButtonLook& button, const TsSkinManager& manager, bool dimmed) {
  TBitmap* cache = Picture();
  if (cache == nullptr) return;
  // The title under the button comes back from the saved strip first.
  RestoreButtonBackground(button.Rect);
  PaintTitleButtonGlyph(*cache, manager, button, dimmed ? 2 : 1);
  GdiFlush();
  // With a border window the button is in its picture (border-window coordinates): it shows again.
  ShowRect(button.Rect);
}
