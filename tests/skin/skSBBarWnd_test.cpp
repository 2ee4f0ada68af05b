// The bar adapters under a skin whose tool buttons, dividers, grip and ticks have colours of their own:
// a status bar's dividers and its panel mask, a size grip's corner and hit code, a system tool bar's
// button states, its faded disabled button and its separator, a track bar's ticks at their places and
// a static's skinned edge around the static's own drawing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <vector>

#include "AdapterFixture.h"
#include "skin/adapters/skSBBarWnd.h"
#include "skin/adapters/skSBToolBarWnd.h"
#include "skin/adapters/skSBTrackGeometry.h"
#include "skin/adapters/skSBTrackWnd.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/StatusBar.h"

namespace {

using namespace skintest;

constexpr uint32_t kEdge = 0xFF404040u;
// The faces of a tool button: at rest, hot, and pressed, in that order, as the tool bar test reads
// them.
constexpr uint32_t kFace[3] = {0xFFB0D0F0u, 0xFFC8E8C8u, 0xFF4060A0u};
constexpr uint32_t kDivider = 0xFF30C030u;
constexpr uint32_t kPanel = 0xFFA020A0u;
constexpr uint32_t kGrip = 0xFFE03020u;
constexpr uint32_t kTick = 0xFF2080E0u;
constexpr Integer kBarColor = 0x707070;  // TOOLBAR and STATUSBAR, grey: the same in either byte order

// A mask shaped as a glyph, with every other field at its default.
TskMaskValue GlyphShape() {
  TskMaskValue shape;
  shape.Form = TskMaskForm::Glyph;
  return shape;
}

// The skin for these tests. The panel mask of the status bar is added only when asked for, which
// is how PanelMaskTest differs from BarAdapterTest.
TSkinVariant BarVariant(bool panelMask) {
  TSkinVariant variant;
  variant.Set("TOOLBAR", "COLOR", kBarColor)
      .Set("STATUSBAR", "COLOR", kBarColor)
      .Set("EDIT", "COLOR", 0x40B0E0)
      .AddMask("TOOLBUTTON", "BORDERSMASK", BordersMask(3, 1, 5), 6, 6, EdgedFaces(kEdge, kFace))
      .AddMask("DIVIDER", "BORDERSMASK", BordersMask(1, 1, 5), 4, 4, [](int, int, int) { return kDivider; })
      .Set("DIVIDER", "COLOR", 0x30C030)
      .AddMask("GLOBALINFO", "GRIPIMAGE", GlyphShape(), 12, 12, [](int, int, int) { return kGrip; })
      .AddMask("TRACKBAR", "TICKHORZ", GlyphShape(), 1, 4, [](int, int, int) { return kTick; });
  if (panelMask) variant.AddMask("STATUSBAR", "STATUSPANELMASK", BordersMask(1, 1, 5), 4, 4, [](int, int, int) { return kPanel; });
  return variant;
}

// Each test builds a system control under the fixture's form and adapts it under the skin the
// Variant override gives.
class BarAdapterTest : public AdapterFixture {
 protected:
  TSkinVariant Variant() const override { return BarVariant(false); }

  // The part list holds the right edges of the parts; the -1 makes the last part reach the bar's
  // right end. The CCS styles keep the bar at the place and size given.
  HWND StatusBar(std::vector<int> parts) {
    const HWND bar = Child(STATUSCLASSNAMEW, L"", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 20, 340, 420, 24);
    SendMessageW(bar, SB_SETPARTS, parts.size(), reinterpret_cast<LPARAM>(parts.data()));
    return bar;
  }
  // The rectangle of a part in client coordinates, taken from the status bar itself.
  static TRect PartRect(HWND bar, int part) {
    RECT r{};
    SendMessageW(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&r));
    return TRect{r.left, r.top, r.right, r.bottom};
  }
};

// The same fixture, with the status bar's panel mask added to the skin.
class PanelMaskTest : public BarAdapterTest {
 protected:
  TSkinVariant Variant() const override { return BarVariant(true); }
};

TEST_F(BarAdapterTest, StatusPartsButTheLastEndWithTheDivider) {
  const HWND bar = StatusBar({120, 260, -1});
  ASSERT_NE(bar, nullptr);
  auto* adapter = Adapt<TskStatusBarWnd>(bar);
  EXPECT_EQ(adapter->SkinData->SkinSection(), "STATUSBAR");
  EXPECT_EQ(adapter->StatusBar(), nullptr) << "a foreign status bar";
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  for (int part = 0; part < 3; ++part) {
    const TRect r = PartRect(bar, part);
    // The vertical middle of the part, clear of its edges.
    const int y = (r.Top + r.Bottom) / 2;
    // The part's rect less one pixel; the divider is its last two columns.
    const Cardinal end = ClientPixel(bar, r.Right - 2, y);
    if (part < 2) {
      EXPECT_EQ(end, Ref(kDivider)) << "part " << part;
      EXPECT_EQ(ClientPixel(bar, r.Right - 3, y), Ref(kDivider)) << "two wide, part " << part;
      // The third column from the end is bar colour again, so the divider is exactly two pixels
      // wide.
      EXPECT_EQ(ClientPixel(bar, r.Right - 4, y), ColorToRGB(static_cast<TColor>(kBarColor))) << "part " << part;
    } else {
      EXPECT_NE(end, Ref(kDivider)) << "the last part has no divider";
    }
    EXPECT_EQ(ClientPixel(bar, (r.Left + r.Right) / 2, y), ColorToRGB(static_cast<TColor>(kBarColor))) << "part " << part;
  }

  // In simple mode the simple part's text is written over the section, in the section's font colour.
  SendMessageW(bar, SB_SIMPLE, TRUE, 0);
  SendMessageW(bar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(L"Egyszer\u0171 m\u00f3d"));
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // The first state's font colour of the STATUSBAR section.
  const Cardinal font = ColorToRGB(static_cast<TColor>(SectionData("STATUSBAR").Props[0].TextColor));
  int text = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 200; ++x) text += ClientPixel(bar, x, y) == font ? 1 : 0;
  EXPECT_GT(text, 20);
  // A point in the second part's range, which in normal mode would be part of the bar's parts.
  EXPECT_EQ(ClientPixel(bar, 300, 12), ColorToRGB(static_cast<TColor>(kBarColor))) << "no divider in simple mode";
}

TEST_F(PanelMaskTest, SimpleModeCoversTheWholeBarWithThePanelMask) {
  const HWND bar = StatusBar({120, 260, -1});
  Adapt<TskStatusBarWnd>(bar);
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // With the mask, parts show it and no divider.
  const TRect first = PartRect(bar, 0);
  // With the panel mask, the part's last columns show the mask instead of a divider.
  EXPECT_EQ(ClientPixel(bar, first.Right - 2, 12), Ref(kPanel));
  // The column right after the part belongs to neither part and keeps the bar colour.
  EXPECT_EQ(ClientPixel(bar, first.Right, 12), ColorToRGB(static_cast<TColor>(kBarColor))) << "between the parts";

  SendMessageW(bar, SB_SIMPLE, TRUE, 0);
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT client{};
  GetClientRect(bar, &client);
  // The corners, the middle, and the place that lay between the parts all show the mask once the
  // bar is in simple mode.
  for (const POINT p : {POINT{0, 0}, POINT{first.Right, 12}, POINT{client.right - 1, client.bottom - 1},
                        POINT{client.right / 2, client.bottom / 2}})
    EXPECT_EQ(ClientPixel(bar, p.x, p.y), Ref(kPanel)) << p.x << "," << p.y;
}

TEST_F(BarAdapterTest, SizeGripShowsTheGripImageAndHitsTheBottomRightCorner) {
  const HWND grip = Child(L"SCROLLBAR", L"", SBS_SIZEGRIP, 500, 360, 17, 17);
  ASSERT_NE(grip, nullptr);
  Adapt<TskSizerWnd>(grip);
  RECT r{};
  GetWindowRect(grip, &r);
  // A point near the grip's top-left corner still answers HTBOTTOMRIGHT, so the whole grip resizes
  // from that corner.
  EXPECT_EQ(SendMessageW(grip, WM_NCHITTEST, 0, MAKELPARAM(r.left + 3, r.top + 3)), HTBOTTOMRIGHT);
  RedrawWindow(grip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(ClientPixel(grip, 16, 16), Ref(kGrip));
  // The 12 x 12 image fills the lower right of the 17 x 17 grip: 17 - 12 = 5, so column 5 is its
  // first and 4 lies outside it.
  EXPECT_EQ(ClientPixel(grip, 5, 5), Ref(kGrip)) << "12 x 12 in the corner";
  EXPECT_NE(ClientPixel(grip, 4, 4), Ref(kGrip)) << "the parent's background above and left of it";
}

TEST_F(BarAdapterTest, SystemToolBarButtonsShowTheirStatesFadedAndDivided) {
  const HWND bar = Child(TOOLBARCLASSNAMEW, L"", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 20, 20, 400, 30);
  ASSERT_NE(bar, nullptr);
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBBUTTON buttons[4]{};
  // At rest, pressed, disabled (not enabled), and a separator, in that order.
  const BYTE states[4] = {TBSTATE_ENABLED, TBSTATE_ENABLED | TBSTATE_PRESSED, 0, TBSTATE_ENABLED};
  for (int i = 0; i < 4; ++i) {
    buttons[i].iBitmap = I_IMAGENONE;
    buttons[i].idCommand = 100 + i;
    buttons[i].fsState = states[i];
    buttons[i].fsStyle = i == 3 ? BTNS_SEP : BTNS_BUTTON;
    buttons[i].iString = -1;
  }
  buttons[3].iBitmap = 8;  // a separator's width
  ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(buttons)));
  SetCursorPos(1000, 760);  // over none of the buttons
  // Adapted under the TOOLBAR section, whose grey is the background the disabled button fades
  // towards.
  Adapt<TskToolBarWnd>(bar, "TOOLBAR");
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

  auto centre = [&](int i) {
    RECT r{};
    SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    // Each item has a real width, so its centre lies on the button and not on an edge.
    EXPECT_GT(r.right - r.left, 4) << "button " << i;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const POINT normal = centre(0), pressed = centre(1), disabled = centre(2), separator = centre(3);
  EXPECT_EQ(ClientPixel(bar, normal.x, normal.y), Ref(kFace[0]));
  EXPECT_EQ(ClientPixel(bar, pressed.x, pressed.y), Ref(kFace[2]));
  // Faded: 40 percent of the normal face over the bar's grey.
  const Cardinal faded = ClientPixel(bar, disabled.x, disabled.y);
  const Cardinal face = Ref(kFace[0]);
  for (int shift : {0, 8, 16}) {
    // Each channel lies 40 percent of the way from the bar's grey to the face. The tolerance of 1
    // allows for rounding.
    const double expected = 0x70 + 0.4 * (static_cast<int>((face >> shift) & 0xFF) - 0x70);
    EXPECT_NEAR(static_cast<int>((faded >> shift) & 0xFF), expected, 1.0) << "channel at bit " << shift;
  }
  // A separator is drawn in the divider colour.
  EXPECT_EQ(ClientPixel(bar, separator.x, separator.y), Ref(kDivider));

  // Under the cursor the normal button turns hot.
  POINT screen = normal;
  ClientToScreen(bar, &screen);
  SetCursorPos(screen.x, screen.y);
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(ClientPixel(bar, normal.x, normal.y), Ref(kFace[1]));
  // The cursor is moved away again so that nothing stays hot after the test.
  SetCursorPos(1000, 760);
}

// A bar whose section gives its font: captions of buttons at rest in the bar's font colour, of pressed
// ones in the button's.
constexpr Integer kBarFont = 0x2020F0;
// The pressed caption colour; it is also the hot one, so a button under the cursor would use it
// too.
constexpr Integer kButtonFont = 0x20F020;
class OwnFontBarTest : public BarAdapterTest {
 protected:
  TSkinVariant Variant() const override {
    TSkinVariant variant = BarVariant(false);
    // GIVEOWNFONT makes the TOOLBAR section give its own font colour to captions at rest.
    variant.Set("TOOLBAR", "GIVEOWNFONT", 1).Set("TOOLBAR", "FONTCOLOR", kBarFont).Set("TOOLBUTTON", "FONTCOLOR", kButtonFont)
        .Set("TOOLBUTTON", "HOTFONTCOLOR", kButtonFont);
    return variant;
  }
};

TEST_F(OwnFontBarTest, CaptionsAtRestTakeTheBarsFontColourPressedOnesTheButtons) {
  // TBSTYLE_LIST puts the captions beside the images, which are none here.
  const HWND bar = Child(TOOLBARCLASSNAMEW, L"", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | TBSTYLE_LIST, 20, 20,
                         400, 34);
  ASSERT_NE(bar, nullptr);
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Non-const because TBBUTTON takes the caption as an integer-sized pointer.
  wchar_t text[] = L"Mentés";
  TBBUTTON buttons[2]{};
  const BYTE states[2] = {TBSTATE_ENABLED, TBSTATE_ENABLED | TBSTATE_PRESSED};
  for (int i = 0; i < 2; ++i) {
    buttons[i].iBitmap = I_IMAGENONE;
    buttons[i].idCommand = 100 + i;
    buttons[i].fsState = states[i];
    buttons[i].fsStyle = BTNS_BUTTON;
    buttons[i].iString = reinterpret_cast<INT_PTR>(text);
  }
  ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons)));
  // Wide and high enough for the whole caption to be drawn.
  SendMessageW(bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(90, 28));
  // Away from both buttons, so neither is drawn hot.
  SetCursorPos(1000, 760);
  Adapt<TskToolBarWnd>(bar, "TOOLBAR");
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Counts, within button i, the pixels in the given colour.
  auto count = [&](int i, Integer colour) {
    RECT r{};
    SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += ClientPixel(bar, x, y) == ColorToRGB(static_cast<TColor>(colour)) ? 1 : 0;
    return n;
  };
  EXPECT_GT(count(0, kBarFont), 10);
  EXPECT_EQ(count(0, kButtonFont), 0);
  EXPECT_GT(count(1, kButtonFont), 10);
  EXPECT_EQ(count(1, kBarFont), 0);
}

TEST_F(BarAdapterTest, TrackBarTicksStandAtTheirPlacesOnBothSidesAndNoneWithoutTicks) {
  const HWND track = Child(TRACKBAR_CLASSW, L"", TBS_BOTH | TBS_AUTOTICKS, 20, 100, 240, 60);
  ASSERT_NE(track, nullptr);
  // A range of 0 to 10 with a tick every 2; the number of ticks is then read from the control
  // itself.
  SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendMessageW(track, TBM_SETTICFREQ, 2, 0);
  auto* adapter = Adapt<TskTrackWnd>(track);
  RedrawWindow(track, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(manager_->IsValidSkinIndex(adapter->TrackBarIndex));

  RECT c{}, t{};
  SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&c));
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&t));
  const auto count = static_cast<Integer>(SendMessageW(track, TBM_GETNUMTICS, 0, 0));
  ASSERT_GE(count, 2);
  // The channel as the skin narrows it (its mask is 4 high in the built-in skin).
  const Integer channelMask = manager_->GetMaskIndex(adapter->TrackBarIndex, "TRACKBAR", "SLIDERCHANNEL");
  ASSERT_TRUE(manager_->IsValidMaskIndex(channelMask));
  // The channel narrowed as the adapter narrows it, from the height of one state of the mask.
  const TRect channel = NarrowTrackChannel(TRect{c.left, c.top, c.right, c.bottom},
                                           MaskStateHeight(manager_->ma[static_cast<size_t>(channelMask)]), false);
  // The tick places come from the narrowed channel, the thumb's width and the tick count, matching
  // the adapter's drawing.
  const std::vector<Integer> places = TrackTickPlaces(channel.Left, channel.Width(), t.right - t.left, count);
  const Integer offset = TrackTickOffset(t.bottom - t.top, channel.Height());
  // A tick is 4 high: above the channel it ends offset pixels before the channel's top, and below
  // it starts offset pixels after the channel's bottom.
  const Integer above = channel.Top - offset - 4, below = channel.Bottom + offset;
  ASSERT_GE(above, 0);
  // Both rows of ticks fit within the control's 60-pixel height.
  ASSERT_LE(below + 4, 60);
  int seen = 0;
  for (const Integer x : places) {
    // The first and last rows of each tick, above and below.
    for (const Integer y : {above, above + 3, below, below + 3}) {
      EXPECT_EQ(ClientPixel(track, x, y), Ref(kTick)) << "tick at " << x << "," << y;
      ++seen;
    }
    // The tick mask is one pixel wide, so the next column is clear.
    EXPECT_NE(ClientPixel(track, x + 1, above), Ref(kTick)) << "one pixel wide";
  }
  // Four checks for each tick.
  EXPECT_EQ(seen, count * 4);

  // With TBS_NOTICKS added, a scan of the whole 240 x 60 client area finds no tick colour.
  SetWindowLongPtrW(track, GWL_STYLE, GetWindowLongPtrW(track, GWL_STYLE) | TBS_NOTICKS);
  RedrawWindow(track, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  int ticks = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 240; ++x) ticks += ClientPixel(track, x, y) == Ref(kTick) ? 1 : 0;
  EXPECT_EQ(ticks, 0);
}

TEST_F(BarAdapterTest, StaticEdgeIsTheSectionsTwoPixelFrameAroundTheStaticsSkinnedText) {
  const HWND stat = Child(L"STATIC", L"Napló", SS_LEFT, 20, 200, 120, 30, WS_EX_STATICEDGE);
  ASSERT_NE(stat, nullptr);
  auto* adapter = Adapt<TskEdgeWnd>(stat);
  // A static with a static edge is skinned under the EDIT section.
  EXPECT_EQ(adapter->SkinData->SkinSection(), "EDIT");
  RedrawWindow(stat, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  TBitmap* cache = adapter->SkinData->CacheBitmap.get();
  ASSERT_NE(cache, nullptr);
  ASSERT_EQ(cache->Width(), 120);
  // The top byte is dropped before the cache pixel is converted for comparison.
  auto cachePixel = [&](int x, int y) { return Ref(static_cast<Cardinal*>(cache->ScanLine(y))[x] & 0xFFFFFF); };
  // Points on the two-pixel frame: the top two rows, the left two columns, the right column 118,
  // and the bottom row 29. Each matches the cache.
  for (const POINT p : {POINT{60, 0}, POINT{60, 1}, POINT{0, 15}, POINT{1, 15}, POINT{118, 15}, POINT{60, 29}})
    EXPECT_EQ(WindowPixel(stat, p.x, p.y), cachePixel(p.x, p.y)) << p.x << "," << p.y;
  // Inside the edge the static's text is drawn from the skin: the section below it, its font colour.
  const auto& edit = SectionData("EDIT").Props[0];
  // The bottom right inside the frame shows the section's own colour.
  EXPECT_EQ(WindowPixel(stat, 110, 24), ColorToRGB(static_cast<TColor>(edit.Color)));
  int ink = 0;
  for (int y = 2; y < 28; ++y)
    for (int x = 2; x < 118; ++x) ink += WindowPixel(stat, x, y) == ColorToRGB(static_cast<TColor>(edit.TextColor)) ? 1 : 0;
  EXPECT_GT(ink, 10);
}

}  // namespace

namespace {

// The layer's status bar: its panels' texts in the section's font colour, and an owner-drawn panel
// drawn by the application's OnDrawPanel into the adapter's cache, nothing else there.
TEST_F(BarAdapterTest, OwnerDrawnPanelIsDrawnByTheApplicationIntoTheCache) {
  auto* bar = New<TStatusBar>(form_);
  bar->SetAlign(alNone);
  bar->SetParent(form_);
  bar->SetBounds(20, 340, 420, 24);
  // The first and third panels have text; the middle one, 120 wide, is drawn by the application.
  bar->AddPanel().Text = "Napló";
  bar->AddPanel().Width = 120;
  bar->Panels(1).Style = psOwnerDraw;
  bar->AddPanel().Text = "Kész";
  TRect drawnAt;
  // Checks that only the owner-drawn panel is asked for, keeps the rectangle it was given, and
  // fills that rectangle red through the bar's canvas.
  bar->OnDrawPanel = [&](TStatusBar* sender, TStatusPanel* panel, const TRect& rect) {
    EXPECT_EQ(panel, &sender->Panels(1));
    drawnAt = rect;
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
    FillRect(sender->Canvas().Handle(), &r, red);
    DeleteObject(red);
  };
  // Passes the panels to the status bar window before it is adapted.
  bar->PanelsChanged();
  auto* adapter = AdaptControl<TskStatusBarWnd>(bar);
  // Built through the layer, the bar is known to the adapter; the foreign bar in the first test
  // gave null.
  EXPECT_EQ(adapter->StatusBar(), bar);
  RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const TRect second = PartRect(bar->Handle(), 1);
  ASSERT_FALSE(drawnAt.IsEmpty());
  // The application is given the part's rectangle less one pixel on each side.
  EXPECT_EQ(drawnAt, (TRect{second.Left + 1, second.Top + 1, second.Right - 1, second.Bottom - 1}));
  EXPECT_EQ(ClientPixel(bar->Handle(), (second.Left + second.Right) / 2, 12), RGB(255, 0, 0));
  EXPECT_FALSE(bar->Canvas().HandleAllocated()) << "the canvas is given back";
  const Cardinal font = ColorToRGB(static_cast<TColor>(SectionData("STATUSBAR").Props[0].TextColor));
  int text = 0;
  const TRect first = PartRect(bar->Handle(), 0);
  // Only the first part's pixels are counted, so the red of the owner-drawn panel cannot count as
  // text.
  for (int y = first.Top; y < first.Bottom; ++y)
    for (int x = first.Left; x < first.Right; ++x) text += ClientPixel(bar->Handle(), x, y) == font ? 1 : 0;
  EXPECT_GT(text, 10) << "the first panel's text";
}

TEST_F(BarAdapterTest, AStatusBarsBorderIsTheSectionAndItsPartsStayInPlace) {
  auto* bar = New<TStatusBar>(form_);
  bar->SetAlign(alNone);
  bar->SetParent(form_);
  bar->SetBounds(20, 340, 420, 30);
  bar->SetSizeGrip(false);
  bar->AddPanel().Width = 150;
  bar->AddPanel();
  bar->PanelsChanged();
  // The border is set after the panels, and the client area shrinks by 3 on either side.
  bar->SetBorderWidth(3);
  RECT client{};
  GetClientRect(bar->Handle(), &client);
  ASSERT_EQ(client.right, 420 - 6) << "the border lies outside the client area";
  AdaptControl<TskStatusBarWnd>(bar);
  RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  const Cardinal section = ColorToRGB(static_cast<TColor>(kBarColor));
  // Window coordinates within the 3-pixel border: top left, the left side, bottom right and the
  // top middle.
  for (const POINT p : {POINT{1, 1}, POINT{1, 15}, POINT{418, 28}, POINT{200, 1}})
    EXPECT_EQ(WindowPixel(bar->Handle(), p.x, p.y), section) << p.x << "," << p.y;
  const TRect first = PartRect(bar->Handle(), 0);
  const int y = (first.Top + first.Bottom) / 2;
  // The parts keep their places inside the client area: the divider still ends the first part, and
  // two columns further in the section shows.
  EXPECT_EQ(ClientPixel(bar->Handle(), first.Right - 2, y), Ref(kDivider)) << "the divider at the part's end";
  EXPECT_EQ(ClientPixel(bar->Handle(), first.Right - 4, y), section);
}

}  // namespace
