/*
 * Turns a tab control's style bits and rectangles into the geometry its skinned painting uses, and
 * keeps no state. TabPositionOfStyle and TabLookOfStyle read the side and look, which the other
 * functions take as input. SplitAtTabs cuts the window at the display area into the frame and the
 * tab strip, AdjustedTabRect moves an item rect so a selected tab stands out and unselected ones
 * tuck under the frame, and TabRowOf finds which row of tabs an item lies in.
 */
#include "skin/adapters/skSBTabGeometry.h"

// The bottom bit also means right on a vertical control: vertical alone gives tsLeft, vertical
// with the bottom bit gives tsRight.
TsTabSide TabPositionOfStyle(Cardinal style) {
  const bool second = (style & kTabStyleBottom) != 0;
  if ((style & kTabStyleVertical) == 0) return second ? tsBottom : tsTop;
  return second ? tsRight : tsLeft;
}

TskTabLook TabLookOfStyle(Cardinal style) {
  // When both button bits are set, the flat look wins.
  if ((style & kTabStyleFlatButtons) != 0) return tlFlatButtons;
  return (style & kTabStyleButtons) != 0 ? tlButtons : tlTabs;
}

namespace {

// The window cut in two at the line between the tabs and the frame: the frame on the display's side of
// it, the strip on the tabs' side. Without tabs both are the whole window.
struct TskTabSplit {
  TRect Frame;
  TRect Strip;
};

// The frame keeps a small margin outside the display area. For example, tsTop with display.Top =
// 30 sets Frame.Top and Strip.Bottom to 26, so the strip runs over rows 0 to 26 and the frame from
// 26 down. A side outside the four cases leaves both rects whole.
TskTabSplit SplitAtTabs(Integer width, Integer height, const TRect& display, Integer tabCount, TsTabSide position) {
  TskTabSplit split{{0, 0, width, height}, {0, 0, width, height}};
  if (tabCount <= 0) return split;
  switch (position) {
    case tsTop: split.Frame.Top = split.Strip.Bottom = display.Top - 4; break;
    case tsBottom: split.Frame.Bottom = split.Strip.Top = display.Bottom + 2; break;
    case tsLeft: split.Frame.Left = split.Strip.Right = display.Left - 1; break;
    case tsRight: split.Frame.Right = split.Strip.Left = display.Right + 1; break;
    default: break;
  }
  return split;
}

}  // namespace

TRect TabFrameRect(Integer width, Integer height, const TRect& display, Integer tabCount, TsTabSide position) {
  return SplitAtTabs(width, height, display, tabCount, position).Frame;
}

TRect TabStripRect(Integer width, Integer height, const TRect& display, Integer tabCount, TsTabSide position) {
  return SplitAtTabs(width, height, display, tabCount, position).Strip;
}

namespace {

void Inflate(TRect& r, Integer dx, Integer dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}

}  // namespace

// Only classic tabs with some width are moved; buttons and zero-width rects come back as given.
// Example on tsTop with {10,0,60,20}: selected gives Bottom 19, then inflated by 2 and Bottom plus
// 1 gives {8,-2,62,22}; unselected gives {10,0,59,24}, reaching 4 pixels down past the item.
TRect AdjustedTabRect(TRect r, TsTabSide position, TskTabLook look, bool selected) {
  if (look != tlTabs || r.Left == r.Right) return r;
  if (selected) {
    r.Bottom -= 1;
  } else {
    r.Bottom += 3;
    r.Right -= 1;
  }
  const Integer s = selected ? 1 : 0;
  switch (position) {
    case tsTop:
      Inflate(r, 2 * s, 2 * s);
      r.Bottom += 1;
      break;
    case tsBottom:
      Inflate(r, 2 * s, s);
      r.Top -= 2;
      r.Bottom += selected ? 1 : -3;
      break;
    case tsLeft:
      Inflate(r, 0, 1);
      r.Right += 2;
      if (selected) {
        Inflate(r, 1, 1);
      } else {
        r.Bottom -= 4;
        r.Right += 2;
      }
      break;
    case tsRight:
      Inflate(r, 1, 0);
      r.Left -= 1;
      r.Right -= 1;
      r.Top -= 1;
      r.Bottom -= 1;
      if (selected) {
        Inflate(r, 1, 1);
        r.Bottom += 3;
      } else {
        r.Bottom -= 2;
      }
      break;
    default:
      break;
  }
  return r;
}

// The row comes from the item's centre divided by its size. On tsTop with h = 20 and Bottom = 40,
// (10 + 40) / 20 = 2. On the right and bottom sides rows count from the far edge of the strip.
// With rows = 3, w = 20, strip.Left = 100 and Right = 140, (140 + 10 - 100) / 20 = 2, which gives
// row 3 - 2 + 1 = 2.
Integer TabRowOf(const TRect& item, TsTabSide position, Integer rows, const TRect& strip) {
  const Integer w = item.Width(), h = item.Height();
  // A skin or a control can give an item rect without size: there is no row to divide it into.
  if (rows < 2 || w <= 0 || h <= 0) return 1;
  switch (position) {
    case tsTop: return (h / 2 + item.Bottom) / h;
    case tsLeft: return (w / 2 + item.Right) / w;
    case tsRight: return rows - (item.Right + w / 2 - strip.Left) / w + 1;
    case tsBottom: return rows - (item.Bottom + h / 2 - strip.Top) / h + 1;
    default: return 1;
  }
  return 1;
}
