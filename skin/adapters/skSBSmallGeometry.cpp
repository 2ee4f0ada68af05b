/*
 * Works out where the parts of combo boxes, up-down controls and link labels go, and what state
 * they show, using only arithmetic on the arguments. LinkDisplayText is built on LinkRuns: it
 * joins the runs' text, so the tags drop out.
 */
#include "skin/adapters/skSBSmallGeometry.h"

#include <string_view>

TRect ComboButtonRect(Integer width, Integer height, bool hasButton, bool leftSide, Integer scrollWidth) {
  const Integer a = hasButton ? scrollWidth : 0;
  // For example, width 100 and scrollWidth 17 give left 81 and the rect {81, 2, 98, H-2}. Without
  // a button the rect is zero wide and sits at width - 2.
  const Integer left = leftSide ? 2 : width - a - 2;
  return TRect{left, 2, left + a, height - 2};
}

Integer ComboGlyphHeight(const TsMaskData* mask) { return mask != nullptr ? MaskStateHeight(*mask) : 16; }

TPoint CentredGlyphOrigin(const TRect& rect, Integer glyphWidth, Integer glyphHeight) {
  return TPoint{rect.Left + (rect.Width() - glyphWidth) / 2, rect.Top + (rect.Height() - glyphHeight) / 2};
}

TskUpDownRects UpDownButtonRects(Integer width, Integer height, bool vertical) {
  // With height 5 the first half is rows 0..2 and the second is rows 2..4, so row 2 is shared.
  // With an even height the two halves just meet.
  if (vertical) return {TRect{0, 0, width, (height + 1) / 2}, TRect{0, height / 2, width, height}};
  return {TRect{0, 0, (width + 1) / 2, height}, TRect{width / 2, 0, width, height}};
}

TskUpDownStates UpDownStates(const TRect& windowRect, TPoint cursor, bool vertical, bool mouseDown) {
  const bool inside = cursor.X >= windowRect.Left && cursor.X < windowRect.Right && cursor.Y >= windowRect.Top &&
                      cursor.Y < windowRect.Bottom;
  if (!inside) return {};
  const Integer state = mouseDown ? 2 : 1;
  // With Top 10 and a height of 5, Bottom is 15, so the first half covers Y below 13 (rows
  // 10..12). The odd middle row therefore goes to the first half.
  const bool first = vertical ? cursor.Y < windowRect.Bottom - windowRect.Height() / 2
                              : cursor.X < windowRect.Right - windowRect.Width() / 2;
  return first ? TskUpDownStates{state, 0} : TskUpDownStates{0, state};
}

AnsiString LinkDisplayText(const AnsiString& text) {
  AnsiString shown;
  for (const TskLinkRun& run : LinkRuns(text)) shown += run.Text;
  return shown;
}

std::vector<TskLinkRun> LinkRuns(const AnsiString& text) {
  std::vector<TskLinkRun> runs;
  bool link = false, tagged = false;
  const std::string_view source(text);
  for (size_t i = 0; i < source.size();) {
    // The match is case-sensitive, so "<a>" stays in the text. Near the end of the string, compare
    // uses the shorter remaining slice, so the match simply fails.
    if (source.compare(i, 3, "<A>") == 0) {
      i += 3;
      link = tagged = true;
    } else if (source.compare(i, 4, "</A>") == 0) {
      i += 4;
      link = false;
      tagged = true;
    } else {
      // A new run starts only when the kind changes, so runs are never empty and they alternate in
      // kind.
      if (runs.empty() || runs.back().Link != link) runs.push_back({AnsiString(), link});
      runs.back().Text += source[i++];
    }
  }
  // A text with no tags forms at most one run, which becomes a link. An empty text gives no runs
  // at all.
  if (!tagged && runs.size() == 1) runs.front().Link = true;
  return runs;
}
