// The scroll-bar adapter on a multi-line EDIT of 200 lines: its layout and hit codes, an arrow click
// with its repeat, a thumb drag, the bar's pixels from the skin, the mirrored layout, and detaching
// under a subclass installed above it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AdapterFixture.h"
#include "SkinFixture.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/adapters/skSBScrollWnd.h"
#include "skin/forms/sCommonData.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sAlphaPaint.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/ComboBox.h"
#include "vcl/gui/Messages.h"
#include "vcl/gui/Form.h"

namespace {

using skintest::SkinnedFormFixture;

// What the window's own procedure received of the scroll protocol.
struct TSeen {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
};
std::vector<TSeen> seen;
WNDPROC editProc = nullptr;

// Installed below the adapter: it sees what the adapter sends to the window.
LRESULT CALLBACK SpyProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool command = msg == SkinCommandMessage &&
                       (SkinCommandOf(wParam) == scScrollBegin || SkinCommandOf(wParam) == scScrollEnd);
  if (command || msg == WM_VSCROLL) seen.push_back({msg, wParam, lParam});
  return CallWindowProcW(editProc, window, msg, wParam, lParam);
}

WNDPROC aboveNext = nullptr;
int aboveCalls = 0;
LRESULT CALLBACK AboveProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  ++aboveCalls;
  return CallWindowProcW(aboveNext, window, msg, wParam, lParam);
}

Cardinal Blend(Cardinal background, Cardinal color, double factor) {
  Cardinal out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int b = static_cast<int>((background >> shift) & 0xFF);
    const int c = static_cast<int>((color >> shift) & 0xFF);
    out |= static_cast<Cardinal>(std::lround(b + factor * (c - b))) << shift;
  }
  return out;
}

class ScrollAdapterTest : public SkinnedFormFixture {
 protected:
  ScrollAdapterTest() : SkinnedFormFixture(400, 420) {}
  void SetUp() override {
    SkinnedFormFixture::SetUp();
    seen.clear();
  }
  void TearDown() override {
    for (HWND w : windows_) DestroyWindow(w);
    for (TskMainWnd*& a : adapters_) FreeAdapter(a);
    SkinnedFormFixture::TearDown();
  }
  // A multi-line edit of `lines` lines with a vertical bar, spied on below and adapted above.
  HWND MakeEdit(int lines, DWORD exStyle = 0) {
    std::wstring text;
    for (int i = 0; i < lines; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
    const HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE | exStyle, L"EDIT", text.c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 10, 10, 200,
                                      300, form_->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    windows_.push_back(edit);
    editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SpyProc)));
    adapter_ = New<TskScrollWnd>(edit, true, "EDIT", nullptr, nullptr);
    adapters_.push_back(adapter_);
    SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    UpdateWindow(edit);
    return edit;
  }
  TRect VertRect() const {
    TRect r;
    adapter_->BarRect(1, r);
    return r;
  }
  static int FirstLine(HWND edit) { return static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }
  static LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }
  // The pixel of the window DC at a screen point.
  static Cardinal PixelAt(HWND window, int x, int y) {
    RECT r{};
    GetWindowRect(window, &r);
    const HDC dc = GetWindowDC(window);
    const COLORREF c = GetPixel(dc, x - r.left, y - r.top);
    ReleaseDC(window, dc);
    return c;
  }
  Cardinal SectionColor(const char* name) const { return ColorToRGB(static_cast<TColor>(SectionData(name).Props[0].Color)); }

  std::vector<HWND> windows_;
  TskScrollWnd* adapter_ = nullptr;
  std::vector<TskMainWnd*> adapters_;  // freed after their windows
};

TEST_F(ScrollAdapterTest, LayoutLeavesTheBarOutOfTheClientAndHitTestsItUnlessDisabled) {
  const HWND edit = MakeEdit(200);
  RECT window{}, client{};
  GetWindowRect(edit, &window);
  GetClientRect(edit, &client);
  EXPECT_EQ(adapter_->Edges, (TskNCEdges{2, 2, 2, 2}));
  EXPECT_TRUE(adapter_->VertBar()->State.Shown);
  EXPECT_FALSE(adapter_->HorzBar()->State.Shown);
  EXPECT_EQ(client.right, (window.right - window.left) - 4 - GetSystemMetrics(SM_CXVSCROLL));
  const TRect bar = VertRect();
  EXPECT_EQ(bar, (TRect{window.right - 2 - 17, window.top + 2, window.right - 2, window.bottom - 2}));
  EXPECT_EQ(SendMessageW(edit, WM_NCHITTEST, 0, At(bar.Left + 8, bar.Top + 40)), HTVSCROLL);
  EXPECT_EQ(SendMessageW(edit, WM_NCHITTEST, 0, At(bar.Left - 8, bar.Top + 40)), HTCLIENT);

  // An empty edit's bar is disabled: the system would still answer HTVSCROLL there.
  TskScrollWnd* full = adapter_;
  const HWND empty = MakeEdit(0);
  const TRect emptyBar = VertRect();
  EXPECT_EQ(SendMessageW(empty, WM_NCHITTEST, 0, At(emptyBar.Left + 8, emptyBar.Top + 40)), HTNOWHERE);
  EXPECT_NE(full, adapter_);
}

TEST_F(ScrollAdapterTest, ArrowClickScrollsInsideCommandsAndRepeatsOnTimers) {
  const HWND edit = MakeEdit(200);
  const TRect bar = VertRect();
  const int x = bar.Left + 8, y = bar.Bottom - 5;  // the second arrow
  ASSERT_EQ(FirstLine(edit), 0);
  SetCursorPos(x, y);
  SendMessageW(edit, WM_NCLBUTTONDOWN, HTVSCROLL, At(x, y));
  EXPECT_EQ(FirstLine(edit), 1);
  ASSERT_EQ(seen.size(), 3u);
  const LPARAM command = MAKELPARAM(SB_LINEDOWN, WM_VSCROLL);
  EXPECT_EQ(seen[0].Msg, SkinCommandMessage);
  EXPECT_EQ(SkinCommandOf(seen[0].WParam), scScrollBegin);
  EXPECT_EQ(seen[0].LParam, command);
  EXPECT_EQ(seen[1].Msg, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(LOWORD(seen[1].WParam), SB_LINEDOWN);
  EXPECT_EQ(SkinCommandOf(seen[2].WParam), scScrollEnd);
  EXPECT_EQ(seen[2].LParam, command);
  EXPECT_EQ(ScrollTrackingWindow(), edit);

  // The delay timer starts the repeat, each repeat scrolls while the cursor stays on the arrow.
  SendMessageW(edit, WM_TIMER, kScrollRepeatDelayTimer, 0);
  EXPECT_EQ(FirstLine(edit), 2);
  SendMessageW(edit, WM_TIMER, kScrollRepeatTimer, 0);
  EXPECT_EQ(FirstLine(edit), 3);
  SetCursorPos(bar.Left - 50, y);  // off the arrow: the repeat waits
  SendMessageW(edit, WM_TIMER, kScrollRepeatTimer, 0);
  EXPECT_EQ(FirstLine(edit), 3);

  seen.clear();
  SendMessageW(edit, WM_LBUTTONUP, 0, 0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(LOWORD(seen[1].WParam), SB_ENDSCROLL);
  EXPECT_EQ(ScrollTrackingWindow(), nullptr);

  // A window that goes away while it is tracked leaves no tracking state behind.
  SendMessageW(edit, WM_NCLBUTTONDOWN, HTVSCROLL, At(x, y));
  EXPECT_EQ(ScrollTrackingWindow(), edit);
  DestroyWindow(edit);
  windows_.clear();
  EXPECT_EQ(ScrollTrackingWindow(), nullptr);
}

// The bar on the left: the layout mirrors, and the drag's mouse moves arrive at negative client x.
TEST_F(ScrollAdapterTest, ThumbDragOnAMirroredBarSendsTrackPositionsThenPositionAndEnd) {
  const HWND edit = MakeEdit(200, WS_EX_LEFTSCROLLBAR);
  RECT window{};
  GetWindowRect(edit, &window);
  const TRect bar = VertRect();
  EXPECT_EQ(bar, (TRect{window.left + 2, window.top + 2, window.left + 19, window.bottom - 2}));
  POINT origin{0, 0};
  ClientToScreen(edit, &origin);
  EXPECT_EQ(origin.x, window.left + 19) << "the client starts right of the bar";

  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
  ASSERT_GT(si.nMax, 100);
  const Integer track = bar.Height() - 2 * 17;
  const Integer thumbLength = std::max(MulDiv(static_cast<int>(si.nPage), track, si.nMax - si.nMin + 1), 10);
  const int x = bar.Left + 8, grabY = bar.Top + 17 + 4;
  SendMessageW(edit, WM_NCHITTEST, 0, At(x, grabY));
  SendMessageW(edit, WM_NCLBUTTONDOWN, HTVSCROLL, At(x, grabY));
  EXPECT_TRUE(adapter_->ThumbTracking);

  std::vector<int> expected;
  for (int dy : {30, 75}) {
    POINT p{x, grabY + dy};
    ScreenToClient(edit, &p);
    ASSERT_LT(p.x, 0);
    SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, At(p.x, p.y));
    expected.push_back(MulDiv(dy, si.nMax - si.nMin - static_cast<int>(si.nPage) + 1, track - thumbLength));
  }
  SendMessageW(edit, WM_LBUTTONUP, 0, 0);
  std::vector<std::pair<int, int>> scrolls;  // code, position
  for (const TSeen& s : seen)
    if (s.Msg == WM_VSCROLL) scrolls.push_back({LOWORD(s.WParam), HIWORD(s.WParam)});
  const std::vector<std::pair<int, int>> want{{SB_THUMBTRACK, expected[0]}, {SB_THUMBTRACK, expected[1]},
                                              {SB_THUMBPOSITION, expected[1]}, {SB_ENDSCROLL, 0}};
  EXPECT_EQ(scrolls, want);
  EXPECT_FALSE(adapter_->ThumbTracking);
  EXPECT_EQ(FirstLine(edit), expected[1]);
}

TEST_F(ScrollAdapterTest, BarPixelsComeFromTheSkinAndADisabledBarFades) {
  const HWND edit = MakeEdit(200);
  // The edit scrolls itself (and the system paints its own bar meanwhile): the skinned bar follows.
  SendMessageW(edit, EM_LINESCROLL, 0, 80);
  const TRect bar = VertRect();
  const TskThumb thumb = ThumbGeometry(adapter_->VertBar()->State, bar, CurrentScrollMetrics(manager_));
  ASSERT_GE(thumb.Length, 20);
  const int x = bar.Left + 8;
  EXPECT_EQ(PixelAt(edit, x, bar.Top + 17 + 3), SectionColor("SCROLLBAR1V"));
  EXPECT_EQ(PixelAt(edit, x, thumb.Start - 3), SectionColor("SCROLLBAR1V"));
  EXPECT_EQ(PixelAt(edit, x, thumb.Start + 4), SectionColor("SCROLLSLIDERV"));
  EXPECT_EQ(PixelAt(edit, x, thumb.Start + thumb.Length + 3), SectionColor("SCROLLBAR2V"));
  EXPECT_EQ(PixelAt(edit, x, bar.Bottom - 17 - 3), SectionColor("SCROLLBAR2V"));
  ASSERT_NE(SectionColor("SCROLLBAR1V"), SectionColor("SCROLLBAR2V"));

  // An empty edit's bar: no thumb, each half faded to 40 percent over the window's background.
  const HWND empty = MakeEdit(0);
  SendMessageW(empty, WM_NCPAINT, 1, 0);
  const TRect emptyBar = VertRect();
  TskBgRequest request;
  GetParentBgFromWindow(request, empty, false);
  const Cardinal background = ColorToRGB(static_cast<TColor>(request.Color));
  EXPECT_EQ(PixelAt(empty, x, emptyBar.Top + 17 + 3), Blend(background, SectionColor("SCROLLBAR1V"), 0.4));
  EXPECT_EQ(PixelAt(empty, x, emptyBar.Bottom - 17 - 3), Blend(background, SectionColor("SCROLLBAR2V"), 0.4));
}

TEST_F(ScrollAdapterTest, HoverShowsThePartUnderTheMouseHotUntilTheMouseLeaves) {
  const HWND edit = MakeEdit(200);
  SendMessageW(edit, EM_LINESCROLL, 0, 80);
  const TRect bar = VertRect();
  const TskThumb thumb = ThumbGeometry(adapter_->VertBar()->State, bar, CurrentScrollMetrics(manager_));
  const int x = bar.Left + 8, y = thumb.Start + 4;
  const Cardinal normal = SectionColor("SCROLLSLIDERV");
  const Cardinal hot = ColorToRGB(static_cast<TColor>(SectionData("SCROLLSLIDERV").Props[1].Color));
  ASSERT_NE(normal, hot);
  ASSERT_EQ(PixelAt(edit, x, y), normal);
  // The system's own hover painting of its bar must not show through.
  SetCursorPos(x, y);
  SendMessageW(edit, WM_NCMOUSEMOVE, HTVSCROLL, At(x, y));
  EXPECT_EQ(PixelAt(edit, x, y), hot);
  SendMessageW(edit, WM_NCMOUSELEAVE, 0, 0);
  EXPECT_EQ(PixelAt(edit, x, y), hot);
  EXPECT_EQ(ScrollTrackingWindow(), edit);
  // Moved to the track: the thumb is normal again; moved off the bar: the hover ends.
  SetCursorPos(x, thumb.Start + thumb.Length + 20);
  SendMessageW(edit, WM_TIMER, kScrollHoverTimer, 0);
  EXPECT_EQ(PixelAt(edit, x, y), normal);
  SetCursorPos(x, y);
  SendMessageW(edit, WM_TIMER, kScrollHoverTimer, 0);
  EXPECT_EQ(PixelAt(edit, x, y), hot);
  SetCursorPos(bar.Left - 60, y);
  SendMessageW(edit, WM_TIMER, kScrollHoverTimer, 0);
  EXPECT_EQ(PixelAt(edit, x, y), normal);
  EXPECT_EQ(ScrollTrackingWindow(), nullptr);
}

// A window that paints a picture of its own as its background and answers the background request with
// it: pixel (x, y) of its window rect is PicturePixel(x, y).
Cardinal PicturePixel(int x, int y) { return static_cast<Cardinal>(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x60); }
TBitmap* picture = nullptr;
LRESULT CALLBACK PictureProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == SkinCommandMessage && SkinCommandOf(wParam) == scFillBgRequest && lParam != 0 && picture != nullptr) {
    auto* request = reinterpret_cast<TskBgRequest*>(lParam);
    request->AnswerKind = bgBitmap;
    request->Bitmap = picture;
    request->OffsetX = request->OffsetY = 0;
    return 1;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

// The form's WM_SYSCOMMANDs, kept from the form's procedure.
WNDPROC formNext = nullptr;
std::vector<WPARAM> formCommands;
LRESULT CALLBACK FormSpyProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SYSCOMMAND) {
    formCommands.push_back(wParam);
    return 0;
  }
  return CallWindowProcW(formNext, window, msg, wParam, lParam);
}

class PictureScrollTest : public ScrollAdapterTest {
 protected:
  void SetUp() override {
    ScrollAdapterTest::SetUp();
    guitest::RegisterWindowClass(L"QnPictureScroll", &PictureProc);
    formCommands.clear();
  }
  void TearDown() override {
    ScrollAdapterTest::TearDown();
    delete picture;
    picture = nullptr;
  }
  // A 160 x 120 window with both bars whose bottom-right corner is at (right, bottom) of the form's
  // client area.
  HWND MakePictureWindow(int right, int bottom) {
    const HWND window = CreateWindowExW(0, L"QnPictureScroll", L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                                        right - 160, bottom - 120, 160, 120, form_->Handle(), nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    windows_.push_back(window);
    picture = new TBitmap;
    picture->SetPixelFormat(pf32bit);
    picture->SetSize(160, 120);
    const TsPixelView view = PixelViewOf(*picture);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) view.At(x, y) = PicturePixel(x, y);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 10, 30, 0};
    SetScrollInfo(window, SB_HORZ, &si, FALSE);
    SetScrollInfo(window, SB_VERT, &si, FALSE);
    adapter_ = New<TskScrollWnd>(window, true, "EDIT", nullptr, nullptr);
    adapters_.push_back(adapter_);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    return window;
  }
  TRect Corner(HWND window) const {
    RECT r{};
    GetWindowRect(window, &r);
    return CornerRect(adapter_->Layout(), TRect{r.left, r.top, r.right, r.bottom});
  }
  // The pixels of the corner square the window shows, against the picture with the grip over it or not.
  void ExpectCorner(HWND window, bool grip) {
    RECT r{};
    GetWindowRect(window, &r);
    const TRect corner = Corner(window);
    ASSERT_FALSE(corner.IsEmpty());
    const TRect local{corner.Left - r.left, corner.Top - r.top, corner.Right - r.left, corner.Bottom - r.top};
    TBitmap expected;
    expected.SetPixelFormat(pf32bit);
    expected.SetSize(local.Width(), local.Height());
    const TsPixelView view = PixelViewOf(expected);
    for (int y = 0; y < local.Height(); ++y)
      for (int x = 0; x < local.Width(); ++x) view.At(x, y) = PicturePixel(local.Left + x, local.Top + y) | 0xFF000000u;
    if (grip) {
      const Integer mask = manager_->ConstData.GripImage;
      const TPoint size = SkinGlyphSize(*manager_, mask);
      ASSERT_GT(size.X, 0);
      ASSERT_TRUE(PaintSkinGlyph(*manager_, mask, view, TPoint{local.Width() - size.X, local.Height() - size.Y}, 0));
    }
    int differing = 0, gripPixels = 0;
    for (int y = 0; y < local.Height(); ++y)
      for (int x = 0; x < local.Width(); ++x) {
        const Cardinal want = skintest::Ref(view.At(x, y));
        differing += PixelAt(window, corner.Left + x, corner.Top + y) != want ? 1 : 0;
        gripPixels += (view.At(x, y) & 0xFFFFFFu) != PicturePixel(local.Left + x, local.Top + y) ? 1 : 0;
      }
    EXPECT_EQ(differing, 0);
    if (grip) {
      EXPECT_GT(gripPixels, 10) << "the grip shows";
    }
  }
};

TEST_F(PictureScrollTest, TheCornerAtTheParentsSizingCornerShowsTheGripAndSizesTheParent) {
  ASSERT_NE(GetWindowLongPtrW(form_->Handle(), GWL_STYLE) & WS_THICKFRAME, 0);
  RECT client{};
  GetClientRect(form_->Handle(), &client);
  const HWND window = MakePictureWindow(client.right, client.bottom);
  EXPECT_TRUE(adapter_->IsAtParentCorner());
  ExpectCorner(window, true);
  const TRect corner = Corner(window);
  const LPARAM middle = At(corner.Left + corner.Width() / 2, corner.Top + corner.Height() / 2);
  EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, middle), HTBOTTOMRIGHT);

  // Pressed, the grip sizes the form, not the window it sits in.
  formNext = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(form_->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormSpyProc)));
  SendMessageW(window, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, middle);
  SetWindowLongPtrW(form_->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(formNext));
  EXPECT_EQ(formCommands, (std::vector<WPARAM>{SC_SIZE | WMSZ_BOTTOMRIGHT}));

  // Away from the form's corner the square is the window's background only, and no grip.
  SetWindowPos(window, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(adapter_->IsAtParentCorner());
  ExpectCorner(window, false);
  const TRect moved = Corner(window);
  EXPECT_NE(SendMessageW(window, WM_NCHITTEST, 0, At(moved.Left + 8, moved.Top + 8)), HTBOTTOMRIGHT);
}

TEST_F(PictureScrollTest, DisabledBarsFadeOverThePictureBehindThem) {
  const HWND window = MakePictureWindow(300, 300);
  RECT r{};
  GetWindowRect(window, &r);
  const TRect bar = VertRect();
  // The arrows look the same enabled and disabled but for the fade: their pixels before and after.
  std::vector<POINT> points;
  for (int y = bar.Top; y < bar.Top + 17; ++y)
    for (int x = bar.Left; x < bar.Right; ++x) points.push_back(POINT{x, y});
  for (int y = bar.Bottom - 17; y < bar.Bottom; ++y)
    for (int x = bar.Left; x < bar.Right; ++x) points.push_back(POINT{x, y});
  std::vector<Cardinal> enabled;
  for (const POINT& p : points) enabled.push_back(PixelAt(window, p.x, p.y));
  // Nothing to scroll: the bar stays, disabled.
  SCROLLINFO si{sizeof si, SIF_ALL | SIF_DISABLENOSCROLL, 0, 5, 10, 0, 0};
  SetScrollInfo(window, SB_VERT, &si, FALSE);
  ASSERT_FALSE(adapter_->IsScrollBarEnabled(*adapter_->VertBar()));
  SendMessageW(window, WM_NCPAINT, 1, 0);
  int wrong = 0, drawn = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Cardinal behind = skintest::Ref(PicturePixel(points[i].x - r.left, points[i].y - r.top));
    wrong += PixelAt(window, points[i].x, points[i].y) != Blend(behind, enabled[i], 0.4) ? 1 : 0;
    drawn += enabled[i] != behind ? 1 : 0;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(drawn, 40) << "the arrows cover the picture";
}

// The component layer's messages that move the scroll state without the bars seeing it, and the
// updating switch.
// A hot part belongs to the bar under the mouse. The mouse goes straight from one window's bar to
// another's (before the first one's hover timer sees it leave), hovering there or pressing its arrow,
// as from the diary's memo to its grid: the first window's bar is painted normal at once.
TEST_F(ScrollAdapterTest, TheHotPartLeavesABarWhenTheMouseGoesToAnotherWindowsBar) {
  form_->SetBounds(40, 40, 500, 420);
  const HWND first = MakeEdit(200);
  TskScrollWnd* const firstAdapter = adapter_;
  const HWND second = MakeEdit(200);
  SetWindowPos(second, nullptr, 230, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const TskScrollMetrics metrics = CurrentScrollMetrics(manager_);
  const Cardinal normal = SectionColor("SCROLLSLIDERV");
  const Cardinal hot = ColorToRGB(static_cast<TColor>(SectionData("SCROLLSLIDERV").Props[1].Color));
  ASSERT_NE(normal, hot);
  for (const bool press : {false, true}) {
    SCOPED_TRACE(press ? "a press on the other window's arrow" : "a hover over the other window's thumb");
    SendMessageW(first, EM_LINESCROLL, 0, 80);
    SendMessageW(second, EM_LINESCROLL, 0, 80);
    TRect firstBar;
    firstAdapter->BarRect(1, firstBar);
    const TskThumb firstThumb = ThumbGeometry(firstAdapter->VertBar()->State, firstBar, metrics);
    const int x1 = firstBar.Left + 8, y1 = firstThumb.Start + 4;
    SetCursorPos(x1, y1);
    SendMessageW(first, WM_NCMOUSEMOVE, HTVSCROLL, At(x1, y1));
    ASSERT_EQ(PixelAt(first, x1, y1), hot);

    const TRect secondBar = VertRect();
    const TskThumb secondThumb = ThumbGeometry(adapter_->VertBar()->State, secondBar, metrics);
    const int x2 = secondBar.Left + 8, y2 = press ? secondBar.Bottom - 4 : secondThumb.Start + 4;
    SetCursorPos(x2, y2);
    SendMessageW(second, WM_NCMOUSEMOVE, HTVSCROLL, At(x2, y2));
    if (press) {
      const int line = FirstLine(second);
      SendMessageW(second, WM_NCLBUTTONDOWN, HTVSCROLL, At(x2, y2));
      SendMessageW(second, WM_LBUTTONUP, 0, At(x2, y2));
      EXPECT_EQ(FirstLine(second), line + 1) << "the press scrolled the other window";
    } else {
      EXPECT_EQ(PixelAt(second, x2, y2), hot);
    }
    EXPECT_EQ(PixelAt(first, x1, y1), normal) << "the first window's thumb stayed hot";
    // The mouse leaves the second bar too.
    SetCursorPos(secondBar.Left - 60, y2);
    SendMessageW(second, WM_TIMER, kScrollHoverTimer, 0);
    EXPECT_EQ(ScrollTrackingWindow(), nullptr);
  }
}

// A new font makes the edit lay its lines out again and set its scroll state, and the system paints its
// own bar as it does (a form hands its font to its children this way, with no repaint asked): the
// skinned bar is painted again over it, with the page the new font gives.
TEST_F(ScrollAdapterTest, ANewFontLeavesTheSkinnedBarOnTop) {
  const HWND edit = MakeEdit(200);
  SendMessageW(edit, EM_LINESCROLL, 0, 40);
  const HFONT big = CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  ASSERT_NE(big, nullptr);
  const HFONT normal = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  for (const auto& [font, redraw] : {std::pair{big, FALSE}, std::pair{normal, TRUE}}) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(edit, SB_VERT, &si);
    const UINT pageBefore = si.nPage;
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    GetScrollInfo(edit, SB_VERT, &si);
    ASSERT_NE(si.nPage, pageBefore) << "the fixture's font change must change the page";
    EXPECT_EQ(adapter_->VertBar()->State.Info.Page, si.nPage);
    const TRect bar = VertRect();
    const TskThumb thumb = ThumbGeometry(adapter_->VertBar()->State, bar, CurrentScrollMetrics(manager_));
    const int x = bar.Left + 8;
    EXPECT_EQ(PixelAt(edit, x, bar.Top + 17 + 3), SectionColor("SCROLLBAR1V")) << "redraw " << redraw;
    // Just inside the thumb's ends: a short thumb (the big font's) is mostly grip.
    EXPECT_EQ(PixelAt(edit, x, thumb.Start + 1), SectionColor("SCROLLSLIDERV")) << "redraw " << redraw;
    EXPECT_EQ(PixelAt(edit, x, thumb.Start + thumb.Length - 2), SectionColor("SCROLLSLIDERV")) << "redraw " << redraw;
    EXPECT_EQ(PixelAt(edit, x, bar.Bottom - 17 - 3), SectionColor("SCROLLBAR2V")) << "redraw " << redraw;
  }
  DeleteObject(big);
}

TEST_F(ScrollAdapterTest, TheBarsFollowTheWheelAndFocusMessagesAndTheUpdatingSwitch) {
  const HWND edit = MakeEdit(200);
  for (const UINT msg : {CM_MOUSEWHEEL, CM_FOCUSCHANGED}) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, msg == CM_MOUSEWHEEL ? 120 : 40, 0};
    SetScrollInfo(edit, SB_VERT, &si, FALSE);
    SendMessageW(edit, msg, 0, 0);
    EXPECT_EQ(adapter_->VertBar()->State.Info.Pos, si.nPos);
    const TRect bar = VertRect();
    const TskThumb thumb = ThumbGeometry(adapter_->VertBar()->State, bar, CurrentScrollMetrics(manager_));
    EXPECT_EQ(PixelAt(edit, bar.Left + 8, thumb.Start + 4), SectionColor("SCROLLSLIDERV"));
  }
  TsCommonData* data = reinterpret_cast<TsCommonData*>(SendSkinCommand(edit, scGetCommonData));
  ASSERT_NE(data, nullptr);
  SendSkinSwitch(edit, scSetUpdating, true);
  EXPECT_TRUE(data->UpdatingFlag);
  SendSkinSwitch(edit, scSetUpdating, false);
  EXPECT_FALSE(data->UpdatingFlag);
}

// A hidden combo box without a name (one a control makes for itself) keeps its window when the layer
// asks for a new one; a named one gets it made again.
TEST_F(ScrollAdapterTest, AHiddenUnnamedComboKeepsItsWindowWhenANewOneIsAsked) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    auto* combo = New<TComboBox>(form_.get());
    if (named) combo->SetName("Napok");
    combo->SetVisible(false);
    combo->SetParent(form_.get());
    const HWND handle = combo->Handle();
    TsCommonData data(combo);
    TskMainWnd* adapter = New<TskScrollWnd>(handle, true, "EDIT", nullptr, &data);
    SendMessageW(handle, CM_RECREATEWND, 0, 0);
    EXPECT_EQ(combo->HandleAllocated() && combo->Handle() == handle, !named);
    FreeAdapter(adapter);
    delete combo;
  }
}

TEST_F(ScrollAdapterTest, DetachUnderASubclassAboveLeavesItWorking) {
  const HWND edit = MakeEdit(200);
  aboveNext = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AboveProc)));
  TskMainWnd* adapter = adapter_;
  adapters_.clear();
  DetachScrollWnd(edit, true, false, adapter);
  EXPECT_EQ(adapter, nullptr);
  EXPECT_EQ(FindAdapter(edit), nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC)), &AboveProc);
  aboveCalls = 0;
  EXPECT_GT(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 1000);
  SendMessageW(edit, EM_LINESCROLL, 0, 5);
  EXPECT_EQ(FirstLine(edit), 5);
  EXPECT_GE(aboveCalls, 3);
  // The system's own bar answers again: no skinned layout is left.
  SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT window{};
  GetWindowRect(edit, &window);
  EXPECT_EQ(SendMessageW(edit, WM_NCHITTEST, 0, At(window.right - 10, window.top + 60)), HTVSCROLL);
}

}  // namespace
