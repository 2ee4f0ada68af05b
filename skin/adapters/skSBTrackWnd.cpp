/*
 * Renders a track bar into a window-sized cache, and Paint copies that cache to the client DC. The
 * cache is built in layers: the parent's background, the bar's own section, the channel mask
 * narrowed to its thickness, the ticks, the thumb, and a fade when the bar is disabled. The left
 * button's press and release only set MousePressed and let the bar's own handling run, so the next
 * paint shows the pressed state. TskEdgeWnd lets the static paint first, then draws the static's
 * skinned picture and a two-pixel edge from the cache into the whole-window DC.
 */
#include "skin/adapters/skSBTrackWnd.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "skin/adapters/skSBSmallGeometry.h"
#include "skin/adapters/skSBTrackGeometry.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

namespace {

TRect RectFrom(const RECT& r) { return TRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// A vertical mirror swaps row y with row Height-1-y over the top half: a height of 5 swaps row 0
// with row 4 and row 1 with row 3, and leaves row 2 as it is.
void MirrorBitmap(const TsPixelView& view, bool horizontal) {
  if (view.IsEmpty()) return;
  if (horizontal) {
    for (Integer y = 0; y < view.Height; ++y) std::reverse(view.Row(y), view.Row(y) + view.Width);
    return;
  }
  for (Integer y = 0; y < view.Height / 2; ++y)
    std::swap_ranges(view.Row(y), view.Row(y) + view.Width, view.Row(view.Height - 1 - y));
}

// ---- track bar ----

TskTrackWnd::TskTrackWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                         TsCommonData* data)
    : TskMainWnd(window, repaint, SectionOrDefault(section, "TRACKBAR"), manager, data) {}

bool TskTrackWnd::IsVertical() const { return (GetWindowLongPtrW(Window, GWL_STYLE) & kTbsVert) != 0; }

// The bar's message table, for a skinned bar; what no row handles goes to TskMainWnd.
void TskTrackWnd::AnswerMessage(TskMessageReply& reply) {
  using T = TskTrackWnd;
  // The press and release rows return false, so the bar's own handling still runs after them. The
  // NC paint is answered, so no default frame is drawn.
  static constexpr TskRouteEntry<T> kTable[] = {
      // WM_PAINT covers the bar whole.
      {WM_ERASEBKGND, AnswerOne<T>},
      {WM_NCPAINT, AnswerZero<T>},
      {WM_PAINT, Route<&T::OnPaint, UnpackDC>},
      {WM_LBUTTONDOWN, Route<&T::OnPress>},
      {WM_LBUTTONUP, Route<&T::OnRelease>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, !SkinOff());
}

void TskTrackWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  Paint(paint);
  reply.Answer(0);
}

// The thumb shows pressed while the left button is down; the bar itself still tracks the mouse.
bool TskTrackWnd::OnPress() {
  MousePressed = true;
  return false;
}

bool TskTrackWnd::OnRelease() {
  MousePressed = false;
  return false;
}

void TskTrackWnd::Paint(const TskDCArgs& paint) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TPaintScope scope(Window);
  if (!SkinData->IsUpdating()) {
    if (ParentWnd != nullptr) SendSkinCommand(ParentWnd, scChildPainted, 0);
    const auto given = paint.DC;
    // A hidden bar still paints when the message brings a DC.
    if (IsWindowVisible(Window) || given != nullptr) {
      PrepareCache();
      const TWindowDC dc(Window, given, TWindowDC::Client);
      if (dc.Handle() != nullptr && SkinData->CacheBitmap != nullptr)
        BitBlt(dc.Handle(), 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
    }
  }
}

void TskTrackWnd::PrepareCache() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  if (WndSize.X <= 0 || WndSize.Y <= 0) return;
  SkinData->InitCacheBmp();
  TBitmap& cache = *SkinData->CacheBitmap;
  if (cache.Width() != WndSize.X || cache.Height() != WndSize.Y) cache.SetSize(WndSize.X, WndSize.Y);
  const TsPixelView view = PixelViewOf(cache);
  // The parent's background fills the cache first. What it returns is reused for the section and
  // for the disabled fade.
  const TskBgInfo background = FillWithParentBg(view, Window, WndPos);
  const TsSkinManager& manager = *SkinManager;
  if (manager.IsValidSkinIndex(SkinData->SectionIndex))
    SkinData->PaintOwnSection(background, true, cache, WndPos, TRect{0, 0, WndSize.X, WndSize.Y}, MousePressed ? 1 : 0);
  TrackBarIndex = manager.GetSkinIndex("TRACKBAR");
  if (manager.IsValidSkinIndex(TrackBarIndex)) {
    const bool vertical = IsVertical();
    RECT raw{};
    SendMessageW(Window, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&raw));
    // Some controls report a vertical bar's channel as if it lay horizontally: it is turned when it
    // lies across the bar.
    TRect channel = RectFrom(raw);
    // For example, a channel reported as (8,20)-(100,24) on a vertical bar is 92 wide and 4 high,
    // so it becomes (20,8)-(24,100).
    if (vertical && channel.Width() > channel.Height()) channel = TRect{raw.top, raw.left, raw.bottom, raw.right};
    const Integer channelMask = manager.GetMaskIndex(TrackBarIndex, "TRACKBAR", "SLIDERCHANNEL");
    const TPoint channelSize = SkinGlyphSize(manager, channelMask);
    if (channelSize.X > 0 && channelSize.Y > 0) {
      // The channel is narrowed to the mask's thickness across the bar: the mask's width on a
      // vertical bar, its height on a horizontal one.
      channel = NarrowTrackChannel(channel, vertical ? channelSize.X : channelSize.Y, vertical);
      const TsMaskData& mask = manager.ma[static_cast<size_t>(channelMask)];
      TsBgPixels self;
      self.Bitmap = view;
      // The pressed image is used only when the mask has one; with one image or none, the index
      // stays 0.
      PaintMaskImage(view, channel, std::min<Integer>(MousePressed ? 1 : 0, std::max<Integer>(mask.ImageCount, 1) - 1),
                     mask, SkinPixelsOf(manager).ImageOf(mask), self);
    }
    RECT thumbRaw{};
    SendMessageW(Window, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumbRaw));
    const TRect thumb = RectFrom(thumbRaw);
    // The ticks are painted before the thumb, so the thumb covers any tick under it.
    PaintTicks(view, channel, thumb);
    PaintThumb(view, thumb);
  }
  // A disabled bar is faded over the whole cache, section, channel and thumb alike.
  if (!IsWindowEnabled(Window))
    BlendWithBackground(view, bwBlend, WndPos.X, WndPos.Y, BgPixelsOf(background), background.Color);
  SkinData->BackgroundDirty = false;
}

void TskTrackWnd::PaintTicks(const TsPixelView& view, const TRect& channel, const TRect& thumb) {
  const auto style = static_cast<Cardinal>(GetWindowLongPtrW(Window, GWL_STYLE));
  const TskTickSides sides = TrackTickSides(style);
  if (!sides.Before && !sides.After) return;
  const bool vertical = IsVertical();
  const auto count = static_cast<Integer>(SendMessageW(Window, TBM_GETNUMTICS, 0, 0));
  const std::vector<Integer> places =
      vertical ? TrackTickPlaces(channel.Top, channel.Height(), thumb.Height(), count)
               : TrackTickPlaces(channel.Left, channel.Width(), thumb.Width(), count);
  const Integer offset = vertical ? TrackTickOffset(thumb.Width(), channel.Width())
                                  : TrackTickOffset(thumb.Height(), channel.Height());
  // The ticks stand offset pixels clear of the channel on each side. With a horizontal channel
  // from 20 to 24, offset 3 and TickLength 4, the ticks before it run from 13 to 17, and those
  // after it start at 27.
  const Integer before = (vertical ? channel.Left : channel.Top) - offset - TickLength;
  const Integer after = (vertical ? channel.Right : channel.Bottom) + offset;
  const TsSkinManager& manager = *SkinManager;
  const Integer tickMask = manager.GetMaskIndex(TrackBarIndex, "TRACKBAR", vertical ? "TICKVERT" : "TICKHORZ");
  const TPoint glyph = SkinGlyphSize(manager, tickMask);
  const Integer shadow = static_cast<Integer>(ColorToRGB(clBtnShadow));
  for (const Integer across : {before, after}) {
    if ((across == before && !sides.Before) || (across == after && !sides.After)) continue;
    for (const Integer place : places) {
      if (glyph.X > 0 && glyph.Y > 0) {
        // The tick's right (bottom) edge is at its place.
        const TPoint at = vertical ? TPoint{across, place - glyph.Y + 1} : TPoint{place - glyph.X + 1, across};
        PaintSkinGlyph(manager, tickMask, view, at, MousePressed ? 1 : 0);
      } else if (vertical) {
        // Without a tick mask, each tick is two lines TickLength long: white just before its place
        // and the button shadow colour at it.
        FillBitmapRectArgb(view, TRect{across, place - 1, across + TickLength, place}, 0xFFFFFF, 255);
        FillBitmapRectArgb(view, TRect{across, place, across + TickLength, place + 1}, shadow, 255);
      } else {
        FillBitmapRectArgb(view, TRect{place - 1, across, place, across + TickLength}, 0xFFFFFF, 255);
        FillBitmapRectArgb(view, TRect{place, across, place + 1, across + TickLength}, shadow, 255);
      }
    }
  }
}

void TskTrackWnd::PaintThumb(const TsPixelView& view, const TRect& thumb) {
  const TsSkinManager& manager = *SkinManager;
  const bool vertical = IsVertical();
  Integer mask = vertical ? manager.GetMaskIndex(TrackBarIndex, "TRACKBAR", "SLIDERVMASK") : -1;
  // A vertical bar takes SLIDERVMASK when the skin has one, else the common SLIDERMASK.
  if (!manager.IsValidMaskIndex(mask)) mask = manager.GetMaskIndex(TrackBarIndex, "TRACKBAR", "SLIDERMASK");
  const TPoint size = SkinGlyphSize(manager, mask);
  // With no sized mask or an empty thumb rect, the thumb is left unpainted.
  if (size.X <= 0 || size.Y <= 0 || thumb.IsEmpty()) return;
  const Integer state = MousePressed ? 1 : 0;
  const auto style = static_cast<Cardinal>(GetWindowLongPtrW(Window, GWL_STYLE));
  // When TrackThumbUnstretched holds, the glyph is drawn at its own size, centred in the thumb
  // rect.
  if (TrackThumbUnstretched(thumb, size.X, size.Y, style)) {
    PaintSkinGlyph(manager, mask, view, CentredGlyphOrigin(thumb, size.X, size.Y), state);
    return;
  }
  // The thumb area scaled to the mask's size takes the mask there, and goes back scaled to the thumb.
  TBitmap& cache = *SkinData->CacheBitmap;
  TBitmap scaled;
  scaled.SetPixelFormat(pf32bit);
  scaled.SetSize(size.X, size.Y);
  const HDC scaledDc = scaled.Canvas().Handle();
  // COLORONCOLOR drops pixels in both scalings instead of blending them.
  SetStretchBltMode(scaledDc, COLORONCOLOR);
  StretchBlt(scaledDc, 0, 0, size.X, size.Y, cache.Canvas().Handle(), thumb.Left, thumb.Top, thumb.Width(),
             thumb.Height(), SRCCOPY);
  const TsPixelView scaledView = PixelViewOf(scaled);
  // A thumb on the top side only, without kTbsBoth, is drawn mirrored. The area is flipped, the
  // mask is painted, and the area is flipped back. The background returns to its place, and only
  // the glyph ends up reversed: left to right on a vertical bar, top to bottom on a horizontal
  // one.
  const bool pointsBack = (style & kTbsTop) != 0 && (style & kTbsBoth) == 0;
  if (pointsBack) MirrorBitmap(scaledView, vertical);
  PaintSkinGlyph(manager, mask, scaledView, TPoint{0, 0}, state);
  if (pointsBack) MirrorBitmap(scaledView, vertical);
  const HDC cacheDc = cache.Canvas().Handle();
  SetStretchBltMode(cacheDc, COLORONCOLOR);
  StretchBlt(cacheDc, thumb.Left, thumb.Top, thumb.Width(), thumb.Height(), scaledDc, 0, 0, size.X, size.Y, SRCCOPY);
}

// ---- static edge ----

TskEdgeWnd::TskEdgeWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager, TsCommonData* data)
    : TskStaticWnd(window, repaint, SectionOrDefault(section, "EDIT"), manager, data) {}

// The edge's message table, for a skinned edge; what no row handles goes to TskMainWnd (not to the
// static's table: the edge paints over what the static's own procedure paints).
void TskEdgeWnd::AnswerMessage(TskMessageReply& reply) {
  using E = TskEdgeWnd;
  // WM_PAINT runs the static's default paint first and then Paint over it.
  static constexpr TskRouteEntry<E> kTable[] = {
      // WM_PAINT covers the window whole.
      {WM_ERASEBKGND, AnswerOne<E>},
      {WM_NCPAINT, AnswerZero<E>},
      {WM_PAINT, AfterDefault<&E::Paint, UnpackDC>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, !SkinOff());
}

void TskEdgeWnd::Paint(const TskDCArgs& paint) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const auto given = paint.DC;
  // The whole-window DC lets the strips reach the window's outermost rows and columns.
  const TWindowDC windowDC(Window, given, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  // The static's own skinned picture (its text over the section), then the edge from the same cache.
  TskStaticWnd::Paint(TskDCArgs{dc, 0});
  // A cache of another width is not used, so a picture made at an earlier size is never copied.
  // The strips are 2 pixels wide.
  if (SkinData->CacheBitmap != nullptr && SkinData->CacheBitmap->Width() == WndSize.X)
    CopyFrameStrips(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, 2);
}
