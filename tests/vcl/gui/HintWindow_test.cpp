// The hint window: sized so that its text shows whole, accents, descenders and margins included.
#include "vcl/gui/HintWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "GuiTestSupport.h"
#include "vcl/gui/Screen.h"
#include "vcl/rtl/TextConv.h"

namespace {

// A hint window on a white background showing text at the size it asks for.
std::unique_ptr<THintWindow> ShowHint(const AnsiString& text, TRect& size) {
  std::unique_ptr<THintWindow> hint(New<THintWindow>(nullptr));
  hint->SetColor(clWhite);
  size = hint->CalcHintRect(400, text);
  hint->ActivateHint(Bounds(100, 100, size.Width(), size.Height()), text);
  guitest::Pump();
  return hint;
}

}  // namespace

TEST(HintWindow, ShowsTheDescendersOfItsTextWithAMarginBelow) {
  // Letters that reach below the baseline: their lowest rows are the ones a short window cuts off.
  TRect size;
  const std::unique_ptr<THintWindow> hint = ShowHint(Utf8ToCp1250("A program honlapja"), size);
  const HWND window = hint->Handle();
  RECT client{};
  GetClientRect(window, &client);
  ASSERT_EQ(client.right - client.left, size.Width() - 2) << "a one-pixel border on each side";
  ASSERT_EQ(client.bottom - client.top, size.Height() - 2);
  // The lowest row of the client that holds ink (anything not the background).
  const COLORREF background = guitest::ClientPixel(window, 0, 0);
  ASSERT_NE(background, CLR_INVALID);
  int lowestInk = -1;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      if (guitest::ClientPixel(window, x, y) != background) {
        lowestInk = y;
        break;
      }
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, hint->Font().Handle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  // The text starts one row down: its descenders go below its baseline, and a blank row stays under them.
  EXPECT_GT(lowestInk, metrics.tmAscent) << "no descenders below the baseline";
  EXPECT_LT(lowestInk, client.bottom - 1) << "the text's lowest row touches the border";
  EXPECT_GE(client.bottom, 1 + metrics.tmHeight + 1) << "the font's full height and its margins";
  hint->ReleaseHandle();
}

// The ink of a hint's text keeps clear of the border on every side: the accent of a capital at the top,
// a j's tail and hook at the bottom and the right, a descender at the left.
TEST(HintWindow, LeavesABlankMarginBetweenTheInkOfItsTextAndEachSideOfTheBorder) {
  constexpr int kMinColumns = 3;  // blank columns left of and right of the ink, at least
  constexpr int kMinRows = 2;     // blank rows above and below it, at least
  for (const char* utf8 : {"Új", "Őj", "jÁ", "A program honlapja"}) {
    SCOPED_TRACE(utf8);
    TRect size;
    const std::unique_ptr<THintWindow> hint = ShowHint(Utf8ToCp1250(utf8), size);
    const HWND window = hint->Handle();
    RECT client{};
    GetClientRect(window, &client);
    const COLORREF background = guitest::ClientPixel(window, 0, 0);
    ASSERT_NE(background, CLR_INVALID);
    int left = client.right, right = -1, top = client.bottom, bottom = -1;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x)
        if (guitest::ClientPixel(window, x, y) != background) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << "no ink";
    EXPECT_GE(left, kMinColumns) << "at the left";
    EXPECT_GE(client.right - 1 - right, kMinColumns) << "at the right";
    EXPECT_GE(top, kMinRows) << "at the top";
    EXPECT_GE(client.bottom - 1 - bottom, kMinRows) << "at the bottom";
    hint->ReleaseHandle();
  }
}
