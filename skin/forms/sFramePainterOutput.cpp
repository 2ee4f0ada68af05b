// The frame's picture put on the screen: with an extended border window the picture goes to the screen
// through it and the form's own window shows only the strips inside the window's region; without one the
// frame's strips are copied to the form's window device context.
#include "skin/forms/sFramePainter.h"

#include "skin/forms/sBorderFormGeometry.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/WindowDC.h"

void TskFramePainter::PaintNonClientToDC(HDC dc) {
  TsSkinProvider& p = provider_;
  if (p.skinData_->BackgroundDirty || !p.skinData_->StateClearOrActive()) {
    // A picture that is made anew (or whose frame shows the same in every state) draws the child
    // controls again once the form has been painted the first time.
    if (p.MenuLineDirty() || !p.skinData_->CacheBitmap || p.MaskIsSingleState() || p.CacheSizeChanged() ||
        (p.ProviderForm() != nullptr && p.ProviderForm()->BorderStyle() == bsNone))
      p.controlsChanged_ = !FirstInitialized;
    PaintFormFrame();
  }
  TBitmap* cache = p.skinData_->CacheBitmap.get();
  if (cache == nullptr || dc == nullptr || p.ProviderForm() == nullptr) return;
  const TskFrameInput frame = p.FrameInput();
  const HDC from = cache->Canvas().Handle();
  const Integer width = cache->Width(), height = cache->Height();
  const Integer noExt = FrameSysBorderWidthNoExt(frame) + frame.BorderWidth;
  const Integer side = FrameSysBorderWidth(frame, true) + frame.BorderWidth;
  const bool captioned = (GetWindowLongPtrW(p.ProviderForm()->Handle(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  const Integer top = captioned ? FrameTitleAreaHeight(frame) : noExt;
  // Where the side strips start in the picture: below the title (and the menu lines).
  const Integer sideTop =
      (frame.Iconic ? 1 : 0) + FrameSysBorderWidthNoExt(frame) + frame.CaptionHeightExt + frame.BorderWidth;
  const Integer formHeight = p.ProviderForm()->Height();
  BitBlt(dc, 0, 0, width, top, from, 0, 0, SRCCOPY);
  BitBlt(dc, 0, top, side, height - top, from, 0, sideTop, SRCCOPY);
  BitBlt(dc, side, formHeight - noExt, width - side, noExt, from, side, formHeight - noExt, SRCCOPY);
  BitBlt(dc, width - side, top, noExt, height - noExt, from, width - side, sideTop, SRCCOPY);
}

bool TskFramePainter::NCPaint() {
  TsSkinProvider& p = provider_;
  if (!p.drawNonClientArea_ || p.ProviderForm() == nullptr || !p.ProviderForm()->HandleAllocated()) return false;
  // A composed desktop draws moving and sizing itself: the outline drag would paint under it.
  if (p.ResizeMode == rmBorder && AeroIsEnabled()) p.ResizeMode = rmStandard;
  const HWND window = p.ProviderForm()->Handle();
  if (p.CoveredByMaximizedSibling()) return true;
  const bool iconic = IsIconic(window) != FALSE;
  // The taskbar shows an iconic application window; the provider has nothing to paint there.
  if (iconic && (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0) return true;
  if (p.UpdateRegionOnPaint()) return true;
  p.skinData_->SetUpdating(false);
  if (!p.skinData_->CacheBitmap || p.skinData_->CacheBitmap->Width() == 0) p.skinData_->BackgroundDirty = true;
  if (p.skinData_->BackgroundDirty && !PaintFormFrame()) return true;
  const TWindowDC windowDC(window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return true;
  const int saved = SaveDC(dc);
  const bool sizeable = (GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
  if (p.ExtBorder()) {
    PaintInnerStripsToDC(dc);
  } else if (p.IsBordered() || !sizeable || iconic) {
    PaintNonClientToDC(dc);
  } else {
    PaintBorderlessFrame(dc);
  }
  RestoreDC(dc, saved);
  p.regionChanging_ = false;
  return true;
}

// A borderless sizeable form: its sizing frame, widened by the form's border and 3 pixels, on all four
// sides, each strip from the same place of the cache.
void TskFramePainter::PaintBorderlessFrame(HDC dc) {
  TsSkinProvider& p = provider_;
  TBitmap* cache = p.skinData_->CacheBitmap.get();
  if (cache == nullptr) return;
  const TskFrameInput frame = p.FrameInput();
  const Integer b = FrameSysBorderWidth(frame, true) + frame.BorderWidth + 3;
  const Integer w = cache->Width(), h = cache->Height();
  const HDC from = cache->Canvas().Handle();
  const TRect strips[] = {{0, 0, w, b}, {0, b, b, h}, {b, h - b, w, h}, {w - b, b, w, h - b}};
  for (const TRect& r : strips) BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), from, r.Left, r.Top, SRCCOPY);
}

void TskFramePainter::PaintInnerStripsToDC(HDC dc) {
  TsSkinProvider& p = provider_;
  TBitmap* cache = p.skinData_->CacheBitmap.get();
  if (cache == nullptr || dc == nullptr || p.ProviderForm() == nullptr) return;
  const TskFrameInput frame = p.FrameInput();
  const HDC from = cache->Canvas().Handle();
  const Integer plain = frame.PlainFrame;
  const Integer bw = frame.BorderWidth;
  const Integer cx = p.ClientOffsetX(), cy = p.ClientOffsetY();
  if (frame.MenuLines > 0) {
    const Integer menu = frame.MenuLines * frame.MenuLineHeight;
    const Integer y = p.CaptionHeight(false) + plain - (p.TallMaxTitle() ? 4 : 0);
    BitBlt(dc, plain, y, cache->Width() - frame.Shadow.Left - frame.Shadow.Right, menu + 1 + bw, from,
           FrameSysBorderWidth(frame, true) + frame.Shadow.Left, cy - menu - bw - 1, SRCCOPY);
  }
  if (bw == 0) return;
  // The client's place in the window: the picture's client offsets less the border window's extra.
  POINT origin{0, 0};
  ClientToScreen(p.ProviderForm()->Handle(), &origin);
  const TPoint corner = p.FormScreenOrigin();
  const Integer x = origin.x - corner.X, y = origin.y - corner.Y;
  const Integer w = frame.ClientWidth, h = frame.ClientHeight;
  BitBlt(dc, x - bw, y, bw, h + bw, from, cx - bw, cy, SRCCOPY);
  BitBlt(dc, x, y + h, w + bw, bw, from, cx, cy + h, SRCCOPY);
  BitBlt(dc, x + w, y, bw, h, from, cx + w, cy, SRCCOPY);
}

bool TskFramePainter::ShowThroughBorderWindow(bool repaint, Byte alpha) {
  TsSkinProvider& p = provider_;
  if (!p.ExtBorder()) return false;
  if (repaint) {
    DropCaptionGlow();
    p.skinData_->BackgroundDirty = true;
  }
  p.ExtBorder()->UpdateExBorders(repaint, alpha);
  return true;
}

void TskFramePainter::ShowRect(const TRect& r) {
  if (ShowThroughBorderWindow(false)) return;
  TBitmap* cache = provider_.SkinData().CacheBitmap.get();
  if (cache == nullptr || provider_.ProviderForm() == nullptr || !provider_.ProviderForm()->HandleAllocated()) return;
  const TWindowDC windowDC(provider_.ProviderForm()->Handle(), TWindowDC::Whole);
  BitBlt(windowDC.Handle(), r.Left, r.Top, r.Width(), r.Height(), cache->Canvas().Handle(), r.Left, r.Top, SRCCOPY);
}

void TskFramePainter::CopyInnerRectToWindow(const TRect& r) {
  TBitmap* cache = provider_.SkinData().CacheBitmap.get();
  if (cache == nullptr || provider_.ProviderForm() == nullptr || !provider_.ProviderForm()->HandleAllocated()) return;
  const TskFrameInput frame = provider_.FrameInput();
  const Integer dx = BorderFormSideOffset(frame) + frame.Shadow.Left;
  const Integer dy = BorderFormTopOffset(frame) + frame.Shadow.Top;
  if (const TWindowDC dc(provider_.ProviderForm()->Handle(), TWindowDC::Whole); dc.Handle() != nullptr)
    BitBlt(dc.Handle(), r.Left - dx, r.Top - dy, r.Width(), r.Height(), cache->Canvas().Handle(), r.Left, r.Top, SRCCOPY);
}
