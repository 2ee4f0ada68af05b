/*
 * Computes a form title's geometry from a TskTitleInput of sizes, flags and skin masks, keeping no
 * state between calls. It chooses big or small system buttons and sizes them by the skin's masks,
 * and UpdateTitleLayout places the system buttons and then the user buttons from right to left.
 * The hit-test functions read the same input together with that layout, so the layout has to come
 * from the input being tested. A point resolves to a system button, a user button, a title-bar
 * item, the frame's edges, the menu line, the icon or the caption, in that order of precedence.
 */
#include "skin/forms/sTitleGeometry.h"

#include <algorithm>

namespace {

constexpr int kDefaultButtonSize = 21;  // a system button's size when the skin has no close mask
constexpr int kHelpGap = 6;             // the help button stands apart from the other system buttons

const TskTitleMask& MaskOf(const TskTitleInput& in, TskSysButton button) {
  switch (button) {
    // Close takes the lone-close mask when it stands without max and min on big buttons.
    case sbClose: return UsesCloseAlone(in) ? in.CloseAloneMask : in.CloseMask;
    case sbMax: return in.MaxMask;
    case sbMin: return in.MinMask;
    case sbHelp: break;
  }
  return in.HelpMask;
}

bool ButtonIsBig(const TskTitleInput& in, TskSysButton button) {
  if (!UsesBigButtons(in)) return false;
  // Help is big only when the skin lacks small masks and every button falls back to the big ones.
  return button != sbHelp || !in.SmallMasksExist;
}

bool ButtonShown(const TskTitleInput& in, TskSysButton button) {
  // Without a system menu no button shows, close included.
  if (!in.SystemMenu) return false;
  switch (button) {
    case sbClose: return true;
    case sbMax: return in.VisibleMax;
    case sbMin: return in.VisibleMin;
    case sbHelp: break;
  }
  return in.Help;
}

}  // namespace

bool UsesBigButtons(const TskTitleInput& in) {
  // Buttons are big for single and sizeable borders, and for any border when the skin has no small
  // masks.
  return in.Border == TskTitleBorder::Single || in.Border == TskTitleBorder::Sizeable || !in.SmallMasksExist;
}

bool UsesCloseAlone(const TskTitleInput& in) {
  // The lone-close mask applies only with big buttons, a valid mask, and either no system menu or
  // neither max nor min shown.
  return UsesBigButtons(in) && in.CloseAloneMask.Valid() && (!in.SystemMenu || (!in.VisibleMax && !in.VisibleMin));
}

int SysButtonWidth(const TskTitleInput& in, TskSysButton button) {
  const TskTitleMask& mask = MaskOf(in, button);
  return mask.Valid() ? mask.StateWidth : kDefaultButtonSize;
}

int SysButtonHeight(const TskTitleInput& in) {
  // All system buttons share the close mask's height, which keeps them on one row.
  const TskTitleMask& mask = MaskOf(in, sbClose);
  return mask.Valid() ? mask.StateHeight : kDefaultButtonSize;
}

int VisibleSysButtonCount(const TskTitleInput& in) {
  if (!in.SystemMenu) return 0;
  // Close, max and min count 3, help adds one and each hidden max or min takes one away: help
  // shown with max hidden gives 3 + 1 - 1 - 0 = 3.
  return 3 + (in.Help ? 1 : 0) - (in.VisibleMax ? 0 : 1) - (in.VisibleMin ? 0 : 1);
}

namespace {
// A MaxHeight of 0 means the title's own height.
int MaxTitleHeight(const TskTitleInput& in) { return in.MaxHeight != 0 ? in.MaxHeight : in.TitleHeight; }
}  // namespace

int TitleButtonsTop(const TskTitleInput& in) {
  if (!in.BorderWindow) return in.Maximized ? 6 : 0;
  if (!in.Maximized) return in.ShadowTop + in.BITop;
  const int maxHeight = MaxTitleHeight(in);
  // Maximized with a border window: the shadow plus 4, plus how much the title is taller than its
  // maximized height; TitleHeight 30, MaxHeight 22 and ShadowTop 5 give 5 + 4 + 8 = 17.
  return in.ShadowTop + 4 + (maxHeight != in.TitleHeight ? std::max(0, in.TitleHeight - maxHeight) : 0);
}

int TitleCentre(const TskTitleInput& in) {
  // Without a border window the centre is half the caption plus half the frame: caption 22 and
  // frame 8 give 11 + 4 = 15, or 17 when maximized.
  int centre = in.CaptionHeight / 2 + in.FrameWidth / 2;
  if (in.BorderWindow) {
    const int maxHeight = MaxTitleHeight(in);
    // With a border window it is the middle of the caption's bottom maxHeight below the shadow:
    // ShadowTop 4, CaptionHeight 30 and maxHeight 22 give 4 + 8 + 11 = 23.
    centre = in.ShadowTop + in.CaptionHeight - maxHeight + maxHeight / 2;
    if (!in.Maximized || maxHeight == in.TitleHeight) centre += in.CenterOffset;
  }
  return centre + (in.Maximized ? 2 : 0);
}

namespace {
constexpr int kUserButtonsGap = 6;  // between the system buttons and the user's

bool AnyUserButtonShown(const TskTitleInput& in) {
  for (const TskUserTitleButton& b : in.UserButtons)
    if (b.Visible) return true;
  return false;
}
}  // namespace

int ButtonsWidth(const TskTitleInput& in) {
  // Close adds no spacing; every other shown button adds its width plus BISpace when buttons are
  // big.
  int width = in.BIRight;
  const int space = UsesBigButtons(in) ? in.BISpace : 0;
  if (in.SystemMenu) {
    width += SysButtonWidth(in, sbClose);
    for (TskSysButton b : {sbMax, sbMin, sbHelp})
      if (ButtonShown(in, b)) width += SysButtonWidth(in, b) + space;
  }
  // Hidden user buttons take no room.
  if (AnyUserButtonShown(in)) {
    // The 6-pixel gap is counted only when at least one user button shows.
    width += kUserButtonsGap;
    for (const TskUserTitleButton& b : in.UserButtons)
      if (b.Visible) width += b.Width + space;
  }
  return width;
}

TskTitleLayout UpdateTitleLayout(const TskTitleInput& in) {
  TskTitleLayout out;
  out.BigButtons = UsesBigButtons(in);
  out.CloseAlone = UsesCloseAlone(in);
  out.ButtonsWidth = ButtonsWidth(in);
  // Without a border window the buttons' own top (7 maximized) sits one pixel below TitleButtonsTop,
  // which answers the title's top.
  const int bigTop = in.BorderWindow ? TitleButtonsTop(in) : in.Maximized ? 7 : 0;
  const int centre = TitleCentre(in);
  // Placing starts at the form's right edge less inset, shadow and border: FormWidth 400, BIRight
  // 2, ShadowRight 0 and SysBorderWidth 8 give 390.
  int x = in.FormWidth - (in.BIRight + in.ShadowRight + in.SysBorderWidth);
  out.ButtonsRight = x;
  const int height = SysButtonHeight(in);
  for (TskSysButton b : {sbClose, sbMax, sbMin, sbHelp}) {
    TskTitleRect& r = out.Buttons[b];
    if (!ButtonShown(in, b)) {
      // A hidden button gets an empty rectangle at x, so Buttons stays indexed by button and x
      // does not move.
      r = {x, 0, x, 0};
      continue;
    }
    if (b == sbHelp) x -= kHelpGap;
    const bool big = ButtonIsBig(in, b);
    r.Right = x;
    r.Left = x - SysButtonWidth(in, b);
    // Big buttons with BIVAlign 1 sit at the title's top; the rest are centred: centre 15 and
    // height 18 give a top of 6.
    r.Top = big && in.BIVAlign == 1 ? bigTop : centre - height / 2;
    r.Bottom = r.Top + height;
    // The next button's right edge is this one's left edge less BISpace when buttons are big.
    x = r.Left - (out.BigButtons ? in.BISpace : 0);
  }
  if (AnyUserButtonShown(in)) x -= kUserButtonsGap;
  for (const TskUserTitleButton& b : in.UserButtons) {
    if (!b.Visible) {
      // Hidden user buttons keep an empty rectangle, so the list's indices still match
      // UserButtonCode.
      out.UserButtons.push_back({x, 0, x, 0});
      continue;
    }
    const int top = out.BigButtons && in.BIVAlign == 1 ? bigTop : centre - height / 2;
    out.UserButtons.push_back({x - b.Width, top, x, top + height});
    x -= b.Width + (out.BigButtons ? in.BISpace : 0);
  }
  // NextRight is where the title bar may end.
  out.NextRight = x;
  return out;
}

namespace {

// The 1-based ordinal of the system button under the point; 0 for none.
int ButtonOrdinalAt(const TskTitleInput& in, const TskTitleLayout& layout, int x, int y) {
  if (!in.SystemMenu) return 0;
  // Close is checked last, so a max, min or help button overlapping it wins; ordinals count only
  // shown buttons: with max hidden, min is 2 and help 3.
  const bool onClose = layout.Buttons[sbClose].Contains(x, y);
  int ordinal = 1;
  for (TskSysButton b : {sbMax, sbMin, sbHelp}) {
    if (!ButtonShown(in, b)) continue;
    ++ordinal;
    if (layout.Buttons[b].Contains(x, y)) return ordinal;
  }
  return onClose ? 1 : 0;
}

// Turns an ordinal into a code by reading which buttons show; 1 stands for no button.
int ButtonCode(const TskTitleInput& in, int n) {
  switch (n) {
    case 1: return in.SystemMenu ? 20 : 1;
    case 2:
      if (in.VisibleMax) {
        if (in.EnabledMax) return 9;
        // A disabled max still answers 9 when restore is enabled and the form is not iconic;
        // otherwise it gives 2.
        return in.EnabledRestore && !in.Iconic ? 9 : 2;
      }
      if (in.VisibleMin || in.Iconic) return in.EnabledMin ? 8 : 2;
      return in.Help ? 21 : 1;
    case 3:
      if (in.VisibleMin || in.Iconic) return in.Iconic || in.EnabledMin ? 8 : 2;
      return in.Help ? 21 : 1;
    // The fourth ordinal exists only with max shown, and it is help.
    case 4: return in.Help && in.VisibleMax ? 21 : 1;
  }
  return 1;
}

}  // namespace

int SysButtonHitCode(const TskTitleInput& in, const TskTitleLayout& layout, int x, int y) {
  const int n = ButtonOrdinalAt(in, layout, x, y);
  if (n == 0) return 0;
  const int code = ButtonCode(in, n);
  // ButtonCode's 1 means no button, so 0 is returned for it.
  return code == 1 ? 0 : code;
}

int UserButtonHitCode(const TskTitleInput& in, const TskTitleLayout& layout, int x, int y) {
  for (size_t i = 0; i < layout.UserButtons.size() && i < in.UserButtons.size(); ++i) {
    if (!in.UserButtons[i].Visible || !layout.UserButtons[i].Contains(x, y)) continue;
    // A disabled button returns -1: it is hit but does not answer.
    return in.UserButtons[i].Enabled ? UserButtonCode(static_cast<int>(i)) : -1;
  }
  return 0;
}

int TitleItemHitCode(const TskTitleInput& in, int x, int y) {
  for (size_t j = 0; j < in.TitleItems.size(); ++j) {
    const TskTitleItemSpot& item = in.TitleItems[j];
    if (!item.Visible || !item.Rect.Contains(x, y)) continue;
    // A spacing or info item under the point returns 0 without looking at the items after it.
    if (!item.Hittable) return 0;
    return item.Answers ? TitleItemCode(static_cast<int>(j)) : -1;
  }
  return 0;
}

int TitleHitTest(const TskTitleInput& in, const TskTitleLayout& layout, int x, int y) {
  // With a border window no system button is tested here; n above 1 means max, min or help.
  if (const int n = in.BorderWindow ? 0 : ButtonOrdinalAt(in, layout, x, y); n > 1) {
    if (int code = ButtonCode(in, n); code != 1) return code;
  } else if (!in.BorderWindow) {
    // A user button or an item claims the point before the close button; one that does not answer
    // leaves it to the frame and the caption.
    int claimed = UserButtonHitCode(in, layout, x, y);
    if (claimed == 0) claimed = TitleItemHitCode(in, x, y);
    if (claimed > 0) return claimed;
    // A -1 claim from a disabled button or item also keeps close from answering, and the point
    // goes on to the frame.
    if (claimed == 0 && n == 1) {
      if (int code = ButtonCode(in, n); code != 1) return code;
    }
  }
  if (!in.Maximized && in.ThickFrame && !in.BorderWindow) {
    const int b = in.SysBorderWidth;
    int code = 1;
    // Not maximized, with a thick frame and no border window: above the top border gives 12 and
    // below the bottom gives 15; the left band turns these into 13, 16 or 10, and the right band
    // into 14, 17 or 11.
    if (y < in.SysBorderWidthNoExt) code = 12;
    else if (y > in.FormHeight - b) code = 15;
    if (x < b) code = code == 12 ? 13 : code == 15 ? 16 : 10;
    else if (x > in.FormWidth - b) code = code == 12 ? 14 : code == 15 ? 17 : 11;
    if (code != 1) return code;
  }
  // c is the system caption's bottom; from 0 to c a point is the icon (3) inside IconRect, else
  // the caption (2).
  const int c = in.SysCaptionHeight + in.SysBorderWidthNoExt;
  if (y >= 0 && y <= c) {
    // The menu line only answers on a form that has one.
    if (in.MenuLines > 0 && y >= in.FrameWidth + in.SysCaptionHeight &&
        y <= in.FrameWidth + in.CaptionHeight + in.MenuLineHeight)
      return 5;
    return in.IconRect.Contains(x, y) ? 3 : 2;
  }
  // Below the caption and the menu lines the answer is 1; within the menu lines it is 5.
  if (y > c + in.MenuLines * in.MenuLineHeight) return 1;
  return 5;
}
