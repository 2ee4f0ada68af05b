/*
 * Computes skinned scroll-bar geometry from plain bar records, using 64-bit intermediates that are
 * clamped back to Integer. Part sizes turn negative settings into multiples of the system metrics.
 * The bar rectangles are cut from the window rect using the non-client edges and the other bar's
 * thickness. The thumb functions map the scroll range onto the track between the two arrows.
 * ScrollNCCalcSize fills the Edges and Shown fields that HorzBarRect, VertBarRect and CornerRect
 * read, so it has to run before them. skMulDiv reproduces MulDiv's -1 answers, which the thumb
 * code tests for.
 */
#include "skin/adapters/skSBScrollGeometry.h"

#include <algorithm>
#include <cstdint>

namespace {

// 0x7FFFFFFE + 1 is INT32_MAX, so range + 1 still fits a positive Integer divisor in
// ThumbGeometry.
constexpr std::int64_t kMaxRange = 0x7FFFFFFE;

// nMax - nMin as the unsigned difference the bar arithmetic uses.
std::uint32_t Range(const TskScrollInfo& info) {
  // Min -5 and Max 10 give 15. A Max below its Min wraps: Min 10 and Max 5 give 0xFFFFFFFB, which
  // is above kMaxRange, so such a bar gets no usable thumb.
  return static_cast<std::uint32_t>(info.Max) - static_cast<std::uint32_t>(info.Min);
}

// Kind 0 (horizontal) runs along x; any other kind is measured along y.
Integer BarLength(const TskBarState& bar, const TRect& rect) {
  return bar.Kind == 0 ? rect.Width() : rect.Height();
}

Integer BarStart(const TskBarState& bar, const TRect& rect) { return bar.Kind == 0 ? rect.Left : rect.Top; }

// Saturates products such as a large multiplier times a metric, instead of letting them wrap.
Integer Clamp32(std::int64_t v) {
  return static_cast<Integer>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// A negative divisor is folded into the numerator so den/2 always rounds away from zero. a=7, b=1,
// c=2 gives (7+1)/2 = 4, and a=-7 gives (-7-1)/2 = -4.
Integer skMulDiv(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  std::int64_t num = static_cast<std::int64_t>(a) * b;
  std::int64_t den = c;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const std::int64_t q = num >= 0 ? (num + den / 2) / den : (num - den / 2) / den;
  // INT32_MIN is outside this band, so it also comes back as -1.
  if (q > 0x7FFFFFFF || q < -0x7FFFFFFF) return -1;
  return static_cast<Integer>(q);
}

// Across the bar, a Thickness of -1 with HorzBarHeight 17 gives 17, and -2 gives 34. Along the
// bar, ButtonLength -n scales the arrow length the same way.
Integer ScrollBarPartSize(const TskBarState* bar, bool across, bool useSkin, const TskScrollMetrics& metrics) {
  if (bar == nullptr || bar->Kind > 1) return 0;
  if (across) {
    if (bar->Thickness >= 0) return bar->Thickness;
    return Clamp32(-static_cast<std::int64_t>(bar->Thickness) *
                   (bar->Kind == 0 ? metrics.HorzBarHeight : metrics.VertBarWidth));
  }
  if (bar->ButtonLength >= 0) return bar->ButtonLength;
  const std::int64_t n = -static_cast<std::int64_t>(bar->ButtonLength);
  const Integer skinArrow = bar->Kind == 0 ? metrics.SkinArrowHorz : metrics.SkinArrowVert;
  // A skin that sizes its arrows makes them as much longer than the system's 17 pixels as the
  // default arrow is.
  if (useSkin && skinArrow >= 0) return Clamp32(n * (skinArrow + metrics.ArrowLength - 17));
  return Clamp32(n * metrics.ArrowLength);
}

// Shown is 0 or 1, so a hidden bar adds no length. Window x 0..200 with 2-pixel edges and a shown
// 17-pixel vertical bar on the right gives Left 2 and Right 181.
TRect HorzBarRect(const TskBarLayout& layout, const TRect& window) {
  const Integer vert = ScrollBarPartSize(&layout.Vert, true, false, layout.Metrics) * layout.Vert.Shown;
  TRect r = window;
  r.Left += layout.Edges.Left + (layout.LeftScrollBar ? vert : 0);
  r.Right -= layout.Edges.Right + (layout.LeftScrollBar ? 0 : vert);
  r.Bottom -= layout.Edges.Bottom;
  r.Top = r.Bottom - ScrollBarPartSize(&layout.Horz, true, false, layout.Metrics) * layout.Horz.Shown;
  return r;
}

// The column spans from below the top edge down to the top of the horizontal bar. It hugs the
// right edge, or the left one with LeftScrollBar.
TRect VertBarRect(const TskBarLayout& layout, const TRect& window) {
  const Integer vert = ScrollBarPartSize(&layout.Vert, true, false, layout.Metrics) * layout.Vert.Shown;
  TRect r = window;
  r.Top += layout.Edges.Top;
  r.Bottom -= ScrollBarPartSize(&layout.Horz, true, false, layout.Metrics) * layout.Horz.Shown + layout.Edges.Bottom;
  if (layout.LeftScrollBar) {
    r.Left += layout.Edges.Left;
    r.Right = r.Left + vert;
  } else {
    r.Right -= layout.Edges.Right;
    r.Left = r.Right - vert;
  }
  return r;
}

TRect CornerRect(const TskBarLayout& layout, const TRect& window) {
  if (!layout.Horz.Shown || !layout.Vert.Shown) return {};
  const TRect v = VertBarRect(layout, window);
  const TRect h = HorzBarRect(layout, window);
  // The vertical bar's columns and the horizontal bar's rows.
  return {v.Left, h.Top, v.Right, h.Bottom};
}

bool IsAtParentCorner(const TRect& window, const TRect& parentClient, bool leftScrollBar) {
  // The window must reach down to the parent's client bottom, and to its right edge (or left edge)
  // as well.
  if (window.Bottom < parentClient.Bottom) return false;
  return leftScrollBar ? window.Left <= parentClient.Left : window.Right >= parentClient.Right;
}

void ScrollNCCalcSize(TskBarLayout& layout, const TRect& window, TRect& client, bool hasHorz, bool hasVert) {
  // The edges are what the window's own calculation took off each side of the proposed rect.
  layout.Edges = {client.Left - window.Left, client.Top - window.Top, window.Right - client.Right,
                  window.Bottom - client.Bottom};
  // StyleFlags here hold only sbfHasStyle; NCCalcSize merges this bit into the bar's other flags.
  layout.Horz.StyleFlags = hasHorz ? sbfHasStyle : 0;
  const Integer horz = ScrollBarPartSize(&layout.Horz, true, false, layout.Metrics);
  // A bar is laid out only if the client area has room for it. A client 10 pixels tall with a
  // 17-pixel bar leaves the horizontal bar hidden and the client unchanged.
  layout.Horz.Shown = hasHorz && client.Height() >= horz;
  if (layout.Horz.Shown) client.Bottom -= horz;
  layout.Vert.StyleFlags = hasVert ? sbfHasStyle : 0;
  const Integer vert = ScrollBarPartSize(&layout.Vert, true, false, layout.Metrics);
  layout.Vert.Shown = hasVert && client.Width() >= vert;
  if (layout.Vert.Shown) {
    if (layout.LeftScrollBar)
      client.Left += vert;
    else
      client.Right -= vert;
  }
}

// Track 100, Page 10, Min 0 and Max 99 give range 99. The length is 10*100/100 = 10, at least
// MinThumb. Pos 45 has divisor 99-10+1 = 90, so the offset is 45*90/90 = 45.
TskThumb ThumbGeometry(const TskBarState& bar, const TRect& rect, const TskScrollMetrics& metrics) {
  const Integer b = ScrollBarPartSize(&bar, false, false, metrics);
  const Integer track = BarLength(bar, rect) - 2 * b;
  const std::uint32_t range = Range(bar.Info);
  const bool usable = range <= kMaxRange;
  TskThumb thumb;
  // A zero page gives a thumb as long as an arrow. An unusable range leaves the length at 0.
  if (bar.Info.Page == 0)
    thumb.Length = b;
  else if (usable)
    thumb.Length = std::max<Integer>(
        skMulDiv(static_cast<Integer>(std::min<Cardinal>(bar.Info.Page, INT32_MAX)), track, static_cast<Integer>(range + 1)),
        bar.MinThumb);
  Integer offset = 0;
  if (usable) {
    // Positions outside the range count as its ends; a divisor that is not positive (a page as wide as
    // the range) leaves the thumb at the start, as the clamp of MulDiv's -1 would.
    const std::int64_t pos = std::clamp<std::int64_t>(static_cast<std::int64_t>(bar.Info.Pos) - bar.Info.Min, 0, range);
    const std::int64_t divisor =
        static_cast<std::int64_t>(range) - std::max<std::int64_t>(1, bar.Info.Page) + 1;
    offset = divisor > 0 ? skMulDiv(static_cast<Integer>(pos), track - thumb.Length, static_cast<Integer>(divisor)) : 0;
    offset = std::clamp(offset, 0, std::max(0, track - thumb.Length));
  }
  // Start is absolute: the rect's start, then past the first arrow.
  thumb.Start = b + BarStart(bar, rect) + offset;
  return thumb;
}

// Track 100, Page 10 and range 99 give a length of 10, which fits. On a track of 5 pixels the
// MinThumb of 10 does not fit, so no thumb is drawn.
bool ThumbFits(const TskBarState& bar, const TRect& rect, const TskScrollMetrics& metrics) {
  const Integer b = ScrollBarPartSize(&bar, false, false, metrics);
  const Integer track = BarLength(bar, rect) - 2 * b;
  const std::uint32_t range = Range(bar.Info);
  if (range > kMaxRange) return false;
  // A zero range makes skMulDiv answer -1, which MinThumb then replaces.
  const Integer length = std::max<Integer>(
      skMulDiv(static_cast<Integer>(std::min<Cardinal>(bar.Info.Page, INT32_MAX)), track, static_cast<Integer>(range)),
      bar.MinThumb);
  return length > 0 && length <= track;
}

TskScrollPart HitTestBar(const TskBarState& bar, const TRect& rect, Integer x, Integer y,
                         const TskScrollMetrics& metrics) {
  const Integer along = bar.Kind == 0 ? x : y;
  const Integer across = bar.Kind == 0 ? y : x;
  const Integer acrossStart = bar.Kind == 0 ? rect.Top : rect.Left;
  const Integer acrossEnd = bar.Kind == 0 ? rect.Bottom : rect.Right;
  const Integer start = BarStart(bar, rect);
  const Integer length = BarLength(bar, rect);
  const Integer end = start + length;
  if (across < acrossStart || across >= acrossEnd || along < start || along >= end) return spNone;
  const Integer b = ScrollBarPartSize(&bar, false, false, metrics);
  // When a bar is shorter than two arrows, the arrows split it evenly: length 20 with b 17 gives
  // each arrow 10.
  const Integer d = 2 * b < length ? b : length / 2;
  if (along < start + d) return spFirstArrow;
  if (along >= end - d) return spSecondArrow;
  const TskThumb thumb = ThumbGeometry(bar, rect, metrics);
  // A thumb that fills the whole track leaves no track to click, so the point counts as no part.
  if (thumb.Length >= length - 2 * b) return spNone;
  if (along >= thumb.Start && along < thumb.Start + thumb.Length) return spThumb;
  return along < thumb.Start ? spTrackBefore : spTrackAfter;
}

// Track 100, thumb 10 and room 90 with Min 0, Max 99 and Page 10 give span 90. An offset of 45
// then maps to position 45.
TskThumbDrag ThumbDragPosition(const TskBarState& bar, const TRect& rect, Integer thumbLength, Integer mouse,
                               Integer grab, const TskScrollMetrics& metrics) {
  const Integer b = ScrollBarPartSize(&bar, false, false, metrics);
  const Integer trackStart = BarStart(bar, rect) + b;
  const Integer track = BarLength(bar, rect) - 2 * b;
  const Integer room = std::max(0, track - thumbLength);
  TskThumbDrag drag;
  // The thumb keeps the same distance to the mouse that it had at the press; Grab holds that
  // distance.
  const Integer offset = std::clamp(mouse - grab - trackStart, 0, room);
  drag.Start = trackStart + offset;
  const std::uint32_t range = Range(bar.Info);
  if (range < 1 || range > kMaxRange || room == 0) {
    // Without a usable range or room to move, the pixel offset itself is the position.
    drag.Position = offset;
  } else {
    const std::int64_t span = static_cast<std::int64_t>(range) - bar.Info.Page + 1;
    drag.Position = skMulDiv(offset, Clamp32(span), room);
  }
  return drag;
}
