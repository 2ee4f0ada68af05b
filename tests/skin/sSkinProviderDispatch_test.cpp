// How a form's provider puts the skin on and takes it away, under Wine with the built-in skin: the skin
// commands (the mouse leaving the title, the skin removed by the provider's own manager and coming back
// with a new skin and a refresh, a child's background request while the frame is out of date), the
// setters that switch parts of the skin, and the messages that must wait for a half-made state or set
// the form up (non-client painting, activation, the caption form, an MDI child's hit test).
#include "skin/forms/sSkinProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "skin/SkinFixture.h"
#include "skin/StillFormFixture.h"
#include "skin/SkinTestControls.h"
#include "skin/adapters/skSBMainWnd.h"
#include "skin/adapters/skSBScrollWnd.h"
#include "skin/manager/sMDIForm.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinLibrary.h"
#include "skin/forms/sFormsSession.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/MainMenu.h"
#include "skin/SkinTestAccess.h"

using namespace skintest;

namespace {

class DispatchTest : public StillFormFixture {
 protected:
  DispatchTest() : StillFormFixture(true) {}  // the built-in shadow images
  // A shown, skinned form (of the class given) with a main menu of one item.
  template <class Form = TForm>
  Form* MakeForm(bool extendedBorders, TFormStyle style = fsNormal) {
    manager_->SetExtendedBorders(extendedBorders);
    auto* form = New<Form>(nullptr);
    form_ = form;
    form_->SetBounds(200, 150, 320, 220);
    form_->SetCaption("Quillnote diary");
    menu_ = New<TMainMenu>(form_);
    auto* item = New<TMenuItem>(form_);
    item->SetCaption("Napló");
    menu_->Items()->Add(item);
    form_->SetMenu(menu_);
    if (style != fsNormal) form_->SetFormStyle(style);
    form_->HandleNeeded();
    provider_ = New<TsSkinProvider>(form_);
    form_->Show();
    guitest::Pump();
    return form;
  }
  HWND Window() const { return form_->Handle(); }
  LRESULT Command(Word command, LPARAM lParam = 0) { return SendSkinCommand(Window(), command, lParam); }
  LPARAM Manager() const { return reinterpret_cast<LPARAM>(manager_); }
  // The frame painted anew into the cache; the pixels of the rectangle there.
  std::vector<Cardinal> PaintedPixels(const TRect& r) {
    provider_->SkinData().BackgroundDirty = true;
    EXPECT_TRUE(TskSkinTestAccess::Painter(*provider_).PaintFormFrame());
    TBitmap& cache = *provider_->SkinData().CacheBitmap;
    std::vector<Cardinal> pixels;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left; x < r.Right; ++x) pixels.push_back(static_cast<const Cardinal*>(cache.ScanLine(y))[x]);
    return pixels;
  }

  TMainMenu* menu_ = nullptr;
  TsSkinProvider* provider_ = nullptr;
};

// The mouse leaving the title into the client area (command 30) takes the hot state off the button and
// ends a press that left the button: later frame paintings draw the button normal.
TEST_F(DispatchTest, MouseLeavingTheTitleDrawsTheHotButtonNormalAgain) {
  MakeForm(false);
  provider_->UpdateTitleLayout();
  TskSysButtonData& close = TskSkinTestAccess::SysButton(*provider_, sbClose);
  ASSERT_FALSE(close.Rect.IsEmpty());
  const std::vector<Cardinal> normal = PaintedPixels(close.Rect);
  RECT window{};
  GetWindowRect(Window(), &window);
  const LPARAM at = MAKELPARAM(window.left + (close.Rect.Left + close.Rect.Right) / 2,
                               window.top + (close.Rect.Top + close.Rect.Bottom) / 2);
  SendMessageW(Window(), WM_NCMOUSEMOVE, HTCLOSE, at);
  ASSERT_EQ(TskSkinTestAccess::Title(*provider_).Hot().Value(), HTCLOSE);
  ASSERT_EQ(TskSkinTestAccess::Title(*provider_).State(kHitClose), 1);
  ASSERT_NE(PaintedPixels(close.Rect), normal) << "the skin draws a hot close button differently";

  TsSkinProvider::TitleButtonPressFlag() = true;  // a press that was dragged off the button
  Command(scMouseLeave);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).Hot().Value(), -1);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(kHitClose), 0);
  EXPECT_FALSE(TsSkinProvider::TitleButtonPressFlag());
  EXPECT_EQ(PaintedPixels(close.Rect), normal);
}

// Command 2 of the provider's own manager leaves nothing of the skin on the form: no border window (it
// would stay on the screen, no longer following the form), no scroll adapter, no hooked menus, no
// region, the system menu and colour back, no picture; and nothing comes back when the form moves.
TEST_F(DispatchTest, RemovingTheSkinLeavesNothingOfItOnTheForm) {
  RegisterAutoScrollForm();
  MakeForm<TAutoScrollForm>(true);
  ASSERT_TRUE(provider_->ExtBorder());
  const HWND border = provider_->ExtBorder()->BorderHandle();
  ASSERT_TRUE(IsWindowVisible(border));
  ASSERT_NE(provider_->ClientScrollAdapter(), nullptr);
  ASSERT_TRUE(provider_->MenusHooked());
  ASSERT_TRUE(menu_->OwnerDraw());
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(Window(), region), ERROR);

  Command(scRemoveSkin, Manager());
  guitest::Pump();
  EXPECT_FALSE(provider_->FormSkinned());
  EXPECT_FALSE(provider_->ExtBorder());
  EXPECT_FALSE(IsWindow(border));
  EXPECT_EQ(provider_->ClientScrollAdapter(), nullptr);
  EXPECT_EQ(FindAdapter(Window()), nullptr);
  EXPECT_FALSE(provider_->MenusHooked());
  EXPECT_FALSE(menu_->OwnerDraw());
  EXPECT_EQ(GetWindowRgn(Window(), region), ERROR);
  DeleteObject(region);
  EXPECT_NE(GetWindowLongPtrW(Window(), GWL_STYLE) & WS_SYSMENU, 0);
  EXPECT_EQ(form_->Color(), clBtnFace);
  EXPECT_EQ(provider_->SkinData().CacheBitmap, nullptr);
  EXPECT_EQ(provider_->ControlAdapter(), nullptr);

  SetWindowPos(Window(), nullptr, 240, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(Window(), WM_NCACTIVATE, TRUE, 0);
  guitest::Pump();
  EXPECT_FALSE(provider_->ExtBorder());
}

// An MDI frame's companion on its client window goes with the skin and comes back with a new one.
TEST_F(DispatchTest, AnMDIFramesCompanionGoesWithTheSkinAndComesBackWithTheNext) {
  MakeForm(false, fsMDIForm);
  ASSERT_NE(provider_->MDIHelper(), nullptr);
  Command(scRemoveSkin, Manager());
  EXPECT_EQ(provider_->MDIHelper(), nullptr);
  Command(scNewSkin, Manager());
  EXPECT_NE(provider_->MDIHelper(), nullptr);
  // A skinned frame that lost it (its client window was made again) gets it from a new skin too.
  provider_->HookMDI(false);
  ASSERT_TRUE(provider_->FormSkinned());
  Command(scNewSkin, Manager());
  EXPECT_NE(provider_->MDIHelper(), nullptr);
}

// The skin taken away and given back by the manager's two commands (a new skin, then the refresh that
// the manager sends after it): the form is skinned as before, its menus hooked, its border window shown.
TEST_F(DispatchTest, TheSkinComesBackWithTheManagersNewSkinAndRefresh) {
  MakeForm(true);
  Command(scRemoveSkin, Manager());
  ASSERT_FALSE(provider_->FormSkinned());
  Command(scNewSkin, Manager());
  EXPECT_TRUE(provider_->FormSkinned());
  EXPECT_EQ(GetWindowLongPtrW(Window(), GWL_STYLE) & WS_SYSMENU, 0);
  EXPECT_EQ(form_->Color(), manager_->GetGlobalColor());
  EXPECT_TRUE(provider_->MenusHooked());
  EXPECT_TRUE(menu_->OwnerDraw());
  Command(scRefresh, Manager());
  guitest::Pump();
  ASSERT_TRUE(provider_->ExtBorder());
  EXPECT_TRUE(IsWindowVisible(provider_->ExtBorder()->BorderHandle()));
  EXPECT_NE(provider_->ControlAdapter(), nullptr);
}

// The manager's extended borders (switched with a refresh of every form) show on a shown form at once.
TEST_F(DispatchTest, SwitchingTheManagersExtendedBordersShowsAtOnce) {
  MakeForm(false);
  ASSERT_FALSE(provider_->ExtBorder());
  manager_->SetExtendedBorders(true);
  ASSERT_TRUE(provider_->ExtBorder());
  const HWND border = provider_->ExtBorder()->BorderHandle();
  EXPECT_TRUE(IsWindowVisible(border));
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(Window(), region), ERROR) << "the form keeps only its client area";
  manager_->SetExtendedBorders(false);
  EXPECT_FALSE(provider_->ExtBorder());
  EXPECT_FALSE(IsWindow(border));
  // The form's window shows its whole frame again (its region, if any, is the frame's).
  RECT box{};
  RECT window{};
  GetWindowRect(Window(), &window);
  if (GetWindowRgn(Window(), region) != ERROR) {
    GetRgnBox(region, &box);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, window.bottom - window.top);
  }
  DeleteObject(region);
}

// A child asks for its background while the frame is marked out of date: the picture it copies from is
// painted first, not the stale one.
TEST_F(DispatchTest, ABackgroundRequestHasAnOutOfDateFramePaintedFirst) {
  MakeForm(false);
  auto& cache = provider_->SkinData().CacheBitmap;
  ASSERT_TRUE(cache);
  constexpr Cardinal kStale = 0xFF123456u;
  for (Integer y = 0; y < cache->Height(); ++y)
    for (Integer x = 0; x < cache->Width(); ++x) static_cast<Cardinal*>(cache->ScanLine(y))[x] = kStale;
  provider_->SkinData().BackgroundDirty = true;
  // Not the plain colour of an inactive form, which children take without the picture.
  provider_->SkinData().StateBits &= static_cast<Word>(~ssPlainBackground);
  TskBgRequest request;
  Command(scFillBgRequest, reinterpret_cast<LPARAM>(&request));
  EXPECT_FALSE(provider_->SkinData().BackgroundDirty);
  ASSERT_EQ(request.Bitmap, cache.get());
  const Integer x = provider_->ClientOffsetX() + 5, y = provider_->ClientOffsetY() + 5;
  EXPECT_NE(static_cast<const Cardinal*>(cache->ScanLine(y))[x], kStale);
  EXPECT_NE(static_cast<const Cardinal*>(cache->ScanLine(2))[cache->Width() / 2], kStale);
}

// Switching the border window or the whole frame off and on shows at once: the border window, the
// scroll adapter and the menus follow without waiting for the form's next size or show.
TEST_F(DispatchTest, SettersSwitchTheirPartsOfTheSkinAtOnce) {
  RegisterAutoScrollForm();
  MakeForm<TAutoScrollForm>(true);
  ASSERT_TRUE(provider_->ExtBorder());
  provider_->SetAllowExtBorders(false);
  EXPECT_FALSE(provider_->ExtBorder());
  provider_->SetAllowExtBorders(true);
  ASSERT_TRUE(provider_->ExtBorder());
  EXPECT_TRUE(IsWindowVisible(provider_->ExtBorder()->BorderHandle()));

  provider_->SetDrawNonClientArea(false);
  EXPECT_FALSE(provider_->ExtBorder());
  EXPECT_EQ(provider_->ClientScrollAdapter(), nullptr);
  EXPECT_FALSE(menu_->OwnerDraw());
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(Window(), region), ERROR);
  DeleteObject(region);
  provider_->SetDrawNonClientArea(true);
  ASSERT_TRUE(provider_->ExtBorder());
  EXPECT_TRUE(IsWindowVisible(provider_->ExtBorder()->BorderHandle()));
  EXPECT_NE(provider_->ClientScrollAdapter(), nullptr);
  EXPECT_TRUE(menu_->OwnerDraw());

  // Another title section shows through the border window at once.
  TLayeredRecorder recorder;
  provider_->SetTitleSkin("FORMTITLE");
  EXPECT_EQ(recorder.CountFor(provider_->ExtBorder()->BorderHandle()), 1u);
}

// A form that is shown before its provider comes gets its border window with the skin, not at its
// next size or show.
TEST_F(DispatchTest, AFormSkinnedWhileItShowsGetsItsBorderWindowAtOnce) {
  manager_->SetExtendedBorders(true);
  form_ = New<TForm>(nullptr);
  form_->SetBounds(200, 150, 320, 220);
  form_->Show();
  guitest::Pump();
  provider_ = New<TsSkinProvider>(form_);
  ASSERT_TRUE(provider_->ExtBorder());
  EXPECT_TRUE(IsWindowVisible(provider_->ExtBorder()->BorderHandle()));
}

// A frame repaint of a form that has no picture yet (nor its border window) makes the border window
// first, so that the first picture is painted with the border window's geometry and shown there.
TEST_F(DispatchTest, AFrameRepaintWithoutAPictureMakesTheBorderWindowFirst) {
  MakeForm(true);
  provider_->DropBorderWindow();
  provider_->SkinData().CacheBitmap.reset();
  provider_->RepaintFrame();
  ASSERT_TRUE(provider_->ExtBorder());
  EXPECT_TRUE(IsWindowVisible(provider_->ExtBorder()->BorderHandle()));
  ASSERT_TRUE(provider_->SkinData().CacheBitmap);
  RECT border{};
  GetWindowRect(provider_->ExtBorder()->BorderHandle(), &border);
  EXPECT_EQ(provider_->SkinData().CacheBitmap->Width(), border.right - border.left);
}

// WM_NCPAINT paints nothing while the skin data is in an update or a menu change is pending, and paints
// once both are over.
TEST_F(DispatchTest, NonClientPaintingWaitsForHalfMadeStates) {
  MakeForm(false);
  RECT r{};
  GetWindowRect(Window(), &r);
  const int x = (r.right - r.left) / 2, y = 3;
  constexpr COLORREF kMark = RGB(1, 2, 3);
  struct Case {
    const char* name;
    Word bits;
    bool paints;
  };
  const Case cases[] = {{"in an update", ssInUpdate, false}, {"menu change pending", ssMenuChangePending, false},
                        {"neither", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Word saved = provider_->SkinData().StateBits;
    provider_->SkinData().StateBits = static_cast<Word>(saved | c.bits);
    HDC dc = GetWindowDC(Window());
    SetPixel(dc, x, y, kMark);
    ReleaseDC(Window(), dc);
    provider_->SkinData().BackgroundDirty = true;
    SendMessageW(Window(), WM_NCPAINT, 1, 0);
    dc = GetWindowDC(Window());
    EXPECT_EQ(GetPixel(dc, x, y) != kMark, c.paints);
    ReleaseDC(Window(), dc);
    provider_->SkinData().StateBits = saved;
  }
}

// Activation hooks the form's menus into the skinned menus (a menu added or unhooked meanwhile).
TEST_F(DispatchTest, ActivationHooksTheFormsMenus) {
  MakeForm(false);
  provider_->SkinFormMenus(false);
  ASSERT_FALSE(menu_->OwnerDraw());
  SendMessageW(Window(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(menu_->OwnerDraw());
  EXPECT_TRUE(provider_->MenusHooked());
}

// With a border window the form's own window still shows the menu line: the caption form that keeps
// the system's drawing off the screen covers that line; without a main menu there is nothing to cover.
TEST_F(DispatchTest, TheCaptionFormCoversTheMenuLineOfAFormWithABorderWindow) {
  MakeForm(true);
  ASSERT_TRUE(provider_->ExtBorder());
  provider_->UpdateCaptForm(false);
  const HWND caption = provider_->CaptFormHandle();
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(IsWindowVisible(caption));
  RECT cover{};
  GetWindowRect(caption, &cover);
  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(Window(), GetMenu(Window()), 0, &item));
  EXPECT_LE(cover.left, item.left);
  EXPECT_LE(cover.top, item.top);
  EXPECT_GE(cover.bottom, item.bottom);
  POINT client{0, 0};
  ClientToScreen(Window(), &client);
  EXPECT_LE(cover.bottom, client.y + 1) << "the client area stays uncovered";
  provider_->KillCaptForm();

  form_->SetMenu(nullptr);
  provider_->UpdateCaptForm(false);
  EXPECT_EQ(provider_->CaptFormHandle(), nullptr);
}

// The system gives an MDI child its system menu style back; the hit test on the child's own title
// buttons takes it away again, so that the system never draws its buttons over the skin's.
TEST_F(DispatchTest, AnMDIChildsTitleButtonsTakeTheSystemMenuStyleAwayAgain) {
  MakeForm(false, fsMDIForm);
  auto* child = New<TForm>(form_);
  child->SetFormStyle(fsMDIChild);
  child->SetBounds(10, 10, 220, 140);
  child->Show();
  auto* childProvider = New<TsSkinProvider>(child);
  guitest::Pump();
  ShowWindow(child->Handle(), SW_SHOWNORMAL);
  childProvider->SkinSysMenu()->UpdateItems(false);
  childProvider->UpdateTitleLayout();
  const TRect close = TskSkinTestAccess::SysButton(*childProvider, sbClose).Rect;
  ASSERT_FALSE(close.IsEmpty());
  const HWND window = child->Handle();
  SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_SYSMENU);
  RECT r{};
  GetWindowRect(window, &r);
  const LPARAM at = MAKELPARAM(r.left + (close.Left + close.Right) / 2, r.top + (close.Top + close.Bottom) / 2);
  EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, at), HTCLOSE);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU, 0);
}

// A maximized MDI child's buttons on the frame's menu line turn hot under the mouse like the title's,
// and normal again when the mouse leaves the frame.
TEST_F(DispatchTest, AMaximizedMDIChildsButtonsOnTheMenuLineTurnHotAndBack) {
  MakeForm(false, fsMDIForm);
  auto* child = New<TForm>(form_);
  child->SetFormStyle(fsMDIChild);
  child->SetBounds(10, 10, 220, 140);
  child->Show();
  ShowWindow(child->Handle(), SW_MAXIMIZE);
  guitest::Pump();
  ASSERT_NE(provider_->MaximizedMDIChild(), nullptr);
  provider_->SkinData().BackgroundDirty = true;
  ASSERT_TRUE(TskSkinTestAccess::Painter(*provider_).PaintFormFrame());
  const TRect close = provider_->MDIButtons().Button(2).Rect;
  ASSERT_FALSE(close.IsEmpty());
  RECT r{};
  GetWindowRect(Window(), &r);
  const LPARAM at = MAKELPARAM(r.left + (close.Left + close.Right) / 2, r.top + (close.Top + close.Bottom) / 2);
  const LRESULT code = SendMessageW(Window(), WM_NCHITTEST, 0, at);
  ASSERT_EQ(code, 101);
  SendMessageW(Window(), WM_NCMOUSEMOVE, static_cast<WPARAM>(code), at);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).Hot().Value(), 101);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(TskHitCode(provider_->MDIButtons().Button(2).HitCode)), 1);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(TskHitCode(provider_->MDIButtons().Button(0).HitCode)), 0);
  Command(scMouseLeave);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).Hot().Value(), -1);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(TskHitCode(provider_->MDIButtons().Button(2).HitCode)), 0);
}

// A press on a maximized MDI child's button holds it down; its release runs the child's command only on
// the button held down, and lets the buttons up either way.
TEST_F(DispatchTest, AMaximizedMDIChildsButtonRunsItsCommandOnlyWhenReleasedWhereItWasPressed) {
  struct Case {
    const char* name;
    int press, release;  // indexes of mdiButtons: 0 minimize, 1 restore, 2 close
    bool restored;       // the child is no longer maximized
  } cases[] = {
      {"restore", 1, 1, true},
      {"pressed on restore, released on close", 1, 2, false},
  };
  MakeForm(false, fsMDIForm);
  auto* child = New<TForm>(form_);
  child->SetFormStyle(fsMDIChild);
  child->SetBounds(10, 10, 220, 140);
  child->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowWindow(child->Handle(), SW_MAXIMIZE);
    guitest::Pump();
    ASSERT_NE(provider_->MaximizedMDIChild(), nullptr);
    provider_->SkinData().BackgroundDirty = true;
    ASSERT_TRUE(TskSkinTestAccess::Painter(*provider_).PaintFormFrame());
    RECT w{};
    GetWindowRect(Window(), &w);
    auto at = [&](int index) {
      const TRect b = provider_->MDIButtons().Button(index).Rect;
      return MAKELPARAM(w.left + (b.Left + b.Right) / 2, w.top + (b.Top + b.Bottom) / 2);
    };
    const LRESULT down = SendMessageW(Window(), WM_NCHITTEST, 0, at(c.press));
    SendMessageW(Window(), WM_NCMOUSEMOVE, static_cast<WPARAM>(down), at(c.press));
    SendMessageW(Window(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(down), at(c.press));
    EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(TskHitCode(provider_->MDIButtons().Button(c.press).HitCode)), btsPressed);
    EXPECT_TRUE(TskSkinTestAccess::Title(*provider_).Pressed());
    const LRESULT up = SendMessageW(Window(), WM_NCHITTEST, 0, at(c.release));
    SendMessageW(Window(), WM_NCLBUTTONUP, static_cast<WPARAM>(up), at(c.release));
    guitest::Pump();
    EXPECT_FALSE(TskSkinTestAccess::Title(*provider_).Pressed());
    EXPECT_EQ(IsZoomed(child->Handle()) == FALSE, c.restored);
    for (int i = 0; i < 3; ++i)
      EXPECT_NE(TskSkinTestAccess::Title(*provider_).State(TskHitCode(provider_->MDIButtons().Button(i).HitCode)), btsPressed) << i;
  }
}

// The frame's minimize button for a maximized MDI child runs only when the child's own system menu
// lets it minimize: a child without the minimize icon stays maximized under a click on it.
TEST_F(DispatchTest, AMaximizedMDIChildsMinimizeButtonRunsOnlyWhenTheChildMayMinimize) {
  MakeForm(false, fsMDIForm);
  for (const bool mayMinimize : {true, false}) {
    SCOPED_TRACE(mayMinimize ? "the child may minimize" : "the child has no minimize icon");
    auto* child = New<TForm>(form_);
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(10, 10, 220, 140);
    if (!mayMinimize) child->SetBorderIcons(TBorderIcons(child->BorderIcons()).Exclude(biMinimize));
    child->Show();
    New<TsSkinProvider>(child);
    ShowWindow(child->Handle(), SW_MAXIMIZE);
    guitest::Pump();
    ASSERT_EQ(provider_->MaximizedMDIChild(), child);
    provider_->SkinData().BackgroundDirty = true;
    ASSERT_TRUE(provider_->UpdateFramePicture());
    const TRect b = provider_->MDIButtons().Button(TskMDIButtons::kMinimize).Rect;
    ASSERT_FALSE(b.IsEmpty());
    RECT w{};
    GetWindowRect(Window(), &w);
    const LPARAM at = MAKELPARAM(w.left + (b.Left + b.Right) / 2, w.top + (b.Top + b.Bottom) / 2);
    const LRESULT code = SendMessageW(Window(), WM_NCHITTEST, 0, at);
    SendMessageW(Window(), WM_NCMOUSEMOVE, static_cast<WPARAM>(code), at);
    SendMessageW(Window(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), at);
    SendMessageW(Window(), WM_NCLBUTTONUP, static_cast<WPARAM>(code), at);
    guitest::Pump();
    EXPECT_EQ(IsIconic(child->Handle()) != FALSE, mayMinimize);
    EXPECT_EQ(IsZoomed(child->Handle()) != FALSE, !mayMinimize);
    delete child;
    guitest::Pump();
  }
}

// Without a grip, the box between the form's two skinned scroll bars still answers as the sizing
// corner; the bars themselves do not.
TEST_F(DispatchTest, TheBoxBetweenTheSkinnedScrollBarsAnswersAsTheSizingCorner) {
  RegisterAutoScrollForm();
  MakeForm<TAutoScrollForm>(false);
  ASSERT_NE(provider_->ClientScrollAdapter(), nullptr);
  ShowScrollBar(Window(), SB_BOTH, TRUE);
  guitest::Pump();
  ASSERT_EQ(provider_->GripMode, gmNone);
  RECT client{};
  GetClientRect(Window(), &client);
  POINT corner{client.right, client.bottom};
  ClientToScreen(Window(), &corner);
  const auto hit = [&](LONG x, LONG y) {
    const TMessage m{WM_NCHITTEST, 0, MAKELPARAM(x, y), 0};
    return provider_->HitTest(UnpackScreenPoint(m));
  };
  EXPECT_EQ(hit(corner.x + 2, corner.y + 2), HTBOTTOMRIGHT);
  EXPECT_NE(hit(corner.x - 20, corner.y + 2), HTBOTTOMRIGHT) << "the horizontal bar";
  EXPECT_NE(hit(corner.x + 2, corner.y - 20), HTBOTTOMRIGHT) << "the vertical bar";
}

// With NoMaxExtBorders a maximized form has no border window; restored, it has its own again.
TEST_F(DispatchTest, NoMaxExtBordersLeavesOnlyAMaximizedFormWithoutItsBorderWindow) {
  FormsSession().SetNoMaxExtBorders(true);
  MakeForm(true);
  ASSERT_TRUE(provider_->ExtBorder());
  ShowWindow(Window(), SW_MAXIMIZE);
  guitest::Pump();
  EXPECT_FALSE(provider_->ExtBorder());
  ShowWindow(Window(), SW_RESTORE);
  guitest::Pump();
  ASSERT_TRUE(provider_->ExtBorder());
  EXPECT_TRUE(IsWindowVisible(provider_->ExtBorder()->BorderHandle()));
}

// The form's skinned scroll bars replace the system's flat ones: these are switched off on the form's
// window when its scroll adapter is set up.
std::vector<HWND>* gFlatOff = nullptr;
BOOL WINAPI RecordFlatOff(HWND window) {
  if (gFlatOff != nullptr) gFlatOff->push_back(window);
  return TRUE;
}

TEST_F(DispatchTest, TheScrollAdapterSwitchesTheSystemsFlatScrollBarsOff) {
  std::vector<HWND> off;
  gFlatOff = &off;
  const TFlatSB saved = UninitializeFlatSBProc;
  UninitializeFlatSBProc = RecordFlatOff;
  RegisterAutoScrollForm();
  MakeForm<TAutoScrollForm>(false);
  UninitializeFlatSBProc = saved;
  gFlatOff = nullptr;
  ASSERT_NE(provider_->ClientScrollAdapter(), nullptr);
  EXPECT_NE(std::find(off.begin(), off.end(), Window()), off.end());
}

}  // namespace
