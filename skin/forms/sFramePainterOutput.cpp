// The frame's picture put on the screen: with an extended border window the picture goes to the screen
// through it and the form's own window shows only the strips inside the window's region; without one the
// frame's strips are copied to the form's window device context.
#include "skin/forms/sFramePainter.h"

#include "skin/forms/sBorderForm.h"
#include "skin/forms/sBorderFormGeometry.h"
#include "skin/forms/sCommonData.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/WindowDC.h"

void TskFramePainter::PaintNonClientToDC(HDC dc) { PaintNonClientToDC(dc, host_.FramePaintInput()); }

void TskFramePainter::PaintNonClientToDC(HDC dc, const TskFramePaintInput& in) {
  if (skinData_.BackgroundDirty || !skinData_.StateClearOrActive()) {
    // A picture that is made anew (or whose frame shows the same in every state) draws the child
    // controls again once the form has been painted the first time.
    if (in.RemadeRepaintsControls) host_.SetControlsChanged(!FirstInitialized);
    PaintFormFrame();
  }
  TBitmap* cache = Picture();
  if (cache == nullptr || dc == nullptr || in.Form == nullptr) return;
  // The painting may have changed the frame: its numbers are read again for the copy.
  const TskFrameInput frame = host_.FramePaintInput().Frame;
  const HDC from = cache->Canvas().Handle();
  const Integer width = cache->Width(), height = cache->Height();
  const Integer noExt = FrameSysBorderWidthNoExt(frame) + frame.BorderWidth;
  const Integer side = FrameSysBorderWidth(frame, true) + frame.BorderWidth;
  const bool captioned = (GetWindowLongPtrW(in.Form->Handle(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  const Integer top = captioned ? FrameTitleAreaHeight(frame) : noExt;
  // Where the side strips start in the picture: below the title (and the menu lines).
  const Integer sideTop =
      (frame.Iconic ? 1 : 0) + FrameSysBorderWidthNoExt(frame) + frame.CaptionHeightExt + frame.BorderWidth;
  const Integer formHeight = in.Form->Height();
  BitBlt(dc, 0, 0, width, top, from, 0, 0, SRCCOPY);
  BitBlt(dc, 0, top, side, height - top, from, 0, sideTop, SRCCOPY);
  BitBlt(dc, side, formHeight - noExt, width - side, noExt, from, side, formHeight - noExt, SRCCOPY);
  BitBlt(dc, width - side, top, noExt, height - noExt, from, width - side, sideTop, SRCCOPY);
}

bool TskFramePainter::NCPaint() {
  const TskFramePaintInput in = host_.FramePaintInput();
  if (!in.DrawNonClientArea || in.Form == nullptr || !in.Form->HandleAllocated()) return false;
  const HWND window = in.Form->Handle();
  if (in.CoveredByMaximizedSibling) return true;
  const bool iconic = IsIconic(window) != FALSE;
  // The taskbar shows an iconic application window; the provider has nothing to paint there.
  if (iconic && (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0) return true;
  if (host_.UpdateRegionOnPaint()) return true;
  skinData_.SetUpdating(false);
  if (!HasPicture() || Picture()->Width() == 0) skinData_.BackgroundDirty = true;
  if (skinData_.BackgroundDirty && !PaintFormFrame()) return true;
  const TWindowDC windowDC(window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return true;
  const int saved = SaveDC(dc);
  const bool sizeable = (GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
  // The region step and the painting may have changed the frame: its inputs are read again for the copy.
  const TskFramePaintInput now = host_.FramePaintInput();
  if (now.BorderWindow != nullptr) {
    PaintInnerStripsToDC(dc, now);
  } else if (now.Bordered || !sizeable || iconic) {
    PaintNonClientToDC(dc, now);
  } else {
    PaintBorderlessFrame(dc, now);
  }
  RestoreDC(dc, saved);
  host_.NonClientPainted();
  return true;
}

// A borderless sizeable form: its sizing frame, widened by the form's border and 3 pixels, on all four
// sides, each strip from the same place of the cache.
void TskFramePainter::PaintBorderlessFrame(HDC dc, const TskFramePaintInput& in) {
  TBitmap* cache = Picture();
  if (cache == nullptr) return;
  const TskFrameInput& frame = in.Frame;
  const Integer b = FrameSysBorderWidth(frame, true) + frame.BorderWidth + 3;
  const Integer w = cache->Width(), h = cache->Height();
  const HDC from = cache->Canvas().Handle();
  const TRect strips[] = {{0, 0, w, b}, {0, b, b, h}, {b, h - b, w, h}, {w - b, b, w, h - b}};
  for (const TRect& r : strips) BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), from, r.Left, r.Top, SRCCOPY);
}

void TskFramePainter::PaintInnerStripsToDC(HDC dc, const TskFramePaintInput& in) {
  TBitmap* cache = Picture();
  if (cache == nullptr || dc == nullptr || in.Form == nullptr) return;
  const TskFrameInput& frame = in.Frame;
  const HDC from = cache->Canvas().Handle();
  const Integer plain = frame.PlainFrame;
  const Integer bw = frame.BorderWidth;
  const Integer cx = in.ClientOffsetX, cy = in.ClientOffsetY;
  if (frame.MenuLines > 0) {
    const Integer menu = frame.MenuLines * frame.MenuLineHeight;
    BitBlt(dc, plain, in.MenuLineTop, cache->Width() - frame.Shadow.Left - frame.Shadow.Right, menu + 1 + bw, from,
           FrameSysBorderWidth(frame, true) + frame.Shadow.Left, cy - menu - bw - 1, SRCCOPY);
  }
  if (bw == 0) return;
  // The client's place in the window: the picture's client offsets less the border window's extra.
  POINT origin{0, 0};
  ClientToScreen(in.Form->Handle(), &origin);
  const Integer x = origin.x - in.ScreenOrigin.X, y = origin.y - in.ScreenOrigin.Y;
  const Integer w = frame.ClientWidth, h = frame.ClientHeight;
  BitBlt(dc, x - bw, y, bw, h + bw, from, cx - bw, cy, SRCCOPY);
  BitBlt(dc, x, y + h, w + bw, bw, from, cx, cy + h, SRCCOPY);
  BitBlt(dc, x + w, y, bw, h, from, cx + w, cy, SRCCOPY);
}

bool TskFramePainter::ShowThroughBorderWindow(bool repaint, Byte alpha) {
  TskBorderForm* border = host_.BorderWindow();
  if (border == nullptr) return false;
  if (repaint) {
    DropCaptionGlow();
    skinData_.BackgroundDirty = true;
  }
  border->UpdateExBorders(repaint, alpha);
  return true;
}

void TskFramePainter::ShowRect(const TRect& r) {
  if (ShowThroughBorderWindow(false)) return;
  TBitmap* cache = Picture();
  TCustomForm* form = host_.FramePaintInput().Form;
  if (cache == nullptr || form == nullptr || !form->HandleAllocated()) return;
  const TWindowDC windowDC(form->Handle(), TWindowDC::Whole);
  BitBlt(windowDC.Handle(), r.Left, r.Top, r.Width(), r.Height(), cache->Canvas().Handle(), r.Left, r.Top, SRCCOPY);
}

void TskFramePainter::CopyInnerRectToWindow(const TRect& r) {
  TBitmap* cache = Picture();
  const TskFramePaintInput in = host_.FramePaintInput();
  if (cache == nullptr || in.Form == nullptr || !in.Form->HandleAllocated()) return;
  const TskFrameInput& frame = in.Frame;
  const Integer dx = BorderFormSideOffset(frame) + frame.Shadow.Left;
  const Integer dy = BorderFormTopOffset(frame) + frame.Shadow.Top;
  if (const TWindowDC dc(in.Form->Handle(), TWindowDC::Whole); dc.Handle() != nullptr)
    BitBlt(dc.Handle(), r.Left - dx, r.Top - dy, r.Width(), r.Height(), cache->Canvas().Handle(), r.Left, r.Top, SRCCOPY);
}
