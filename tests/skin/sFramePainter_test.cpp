// The frame painter under Wine with the built-in skin: each of the provider's own repaints paints the
// cache and puts the frame on the screen at once, without handing a WM_NCPAINT to the system; a frame
// that the provider does not paint goes to the system's procedure; a repainted rectangle of the cache
// lands exactly at its place in the window.
#include "skin/forms/sFramePainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "skin/SkinFixture.h"
#include "skin/SkinTestBitmaps.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sSkinProvider.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Menus.h"
#include "skin/SkinTestAccess.h"

using namespace skintest;

namespace {

// A window procedure in the form's WindowProc chain: it records the messages that pass and hands them on.
class TPassRecorder {
 public:
  TPassRecorder(TWndMethod next) : next_(std::move(next)) {}
  void WndProc(TMessage& message) {
    messages.push_back(message.Msg);
    next_(message);
  }
  TWndMethod Method() { return TWndMethod(this, &TPassRecorder::WndProc); }
  long Count(UINT msg) const { return std::count(messages.begin(), messages.end(), msg); }
  std::vector<UINT> messages;

 private:
  TWndMethod next_;
};

constexpr Cardinal kMarker = 0x123456;

class FramePainterTest : public SkinFixture {
 protected:
  void TearDown() override {
    delete form_;
    form_ = nullptr;
    below_.reset();
    SkinFixture::TearDown();
  }
  // A visible skinned form without a border window, with a recorder before the provider: what the
  // provider hands on to the system's procedure.
  void MakeForm() {
    form_ = New<TForm>(nullptr);
    form_->SetBounds(40, 40, 300, 200);
    form_->SetCaption("Quillnote diary");
    form_->HandleNeeded();
    below_ = std::make_unique<TPassRecorder>(TWndMethod(form_, &TForm::WndProc));
    form_->SetWindowProc(below_->Method());
    provider_ = New<TsSkinProvider>(form_);
    form_->SetVisible(true);
    UpdateWindow(form_->Handle());
    guitest::Pump();
    ASSERT_TRUE(provider_->FormSkinned());
    ASSERT_FALSE(provider_->ExtBorder());
  }
  Cardinal WindowPixel(Integer x, Integer y) const {
    const HDC dc = GetWindowDC(form_->Handle());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(form_->Handle(), dc);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  // The window's title strip overpainted in the marker colour, as a stale screen would show it.
  void MarkWindowTitle() const {
    const HDC dc = GetWindowDC(form_->Handle());
    const HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    const RECT r{0, 0, form_->Width(), 6};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(form_->Handle(), dc);
  }
  TBitmap& Cache() const { return *provider_->SkinData().CacheBitmap; }

  TForm* form_ = nullptr;
  TsSkinProvider* provider_ = nullptr;
  std::unique_ptr<TPassRecorder> below_;
};

TEST_F(FramePainterTest, EachRepaintOfTheProviderPutsTheNewFrameOnTheScreenAtOnce) {
  MakeForm();
  struct Case {
    const char* name;
    std::function<void()> repaint;
  };
  const Case cases[] = {
      {"RepaintFrame", [&] { provider_->RepaintFrame(); }},
      {"RepaintNonClient", [&] { provider_->RepaintNonClient(); }},
      {"SetShowAppIcon", [&] { provider_->SetShowAppIcon(!provider_->ShowAppIcon()); }},
      {"SetTitleSkin", [&] { provider_->SetTitleSkin(provider_->TitleSkin().empty() ? "FORMTITLE" : ""); }},
      {"PaintNonClientNow", [&] { provider_->PaintNonClientNow(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkWindowTitle();
    ASSERT_EQ(WindowPixel(form_->Width() / 2, 3), kMarker);
    provider_->SkinData().BackgroundDirty = true;
    below_->messages.clear();
    c.repaint();
    EXPECT_FALSE(provider_->SkinData().BackgroundDirty) << "the cache was painted again";
    EXPECT_EQ(WindowPixel(form_->Width() / 2, 3), PixelOf(Cache(), form_->Width() / 2, 3) & 0xFFFFFF);
    EXPECT_EQ(below_->Count(WM_NCPAINT), 0) << "the painted frame is not handed to the system";
  }
}

TEST_F(FramePainterTest, AFrameTheProviderDoesNotPaintGoesToTheSystemsProcedure) {
  MakeForm();
  provider_->SetDrawNonClientArea(false);
  provider_->SkinData().BackgroundDirty = true;
  below_->messages.clear();
  provider_->PaintNonClientNow();
  EXPECT_EQ(below_->Count(WM_NCPAINT), 1);
  EXPECT_TRUE(provider_->SkinData().BackgroundDirty) << "nothing was painted into the cache";
  EXPECT_FALSE(TskSkinTestAccess::Painter(*provider_).NCPaint()) << "the painter declines the frame too";
}

TEST_F(FramePainterTest, ARepaintedRectangleOfTheCacheLandsExactlyAtItsPlaceInTheWindow) {
  MakeForm();
  ASSERT_FALSE(TskSkinTestAccess::Painter(*provider_).ShowThroughBorderWindow(false)) << "no border window: the form's own window";
  MarkWindowTitle();
  const TRect r{30, 1, 50, 5};
  const Cardinal before = PixelOf(Cache(), r.Left - 1, 3) & 0xFFFFFF;
  ASSERT_NE(before, kMarker);
  TCanvas& canvas = Cache().Canvas();
  canvas.Brush().SetColor(static_cast<TColor>(0xFF00FF));  // magenta in the cache's rectangle
  canvas.FillRect(r);
  GdiFlush();
  TskSkinTestAccess::Painter(*provider_).ShowRect(r);
  for (const TPoint p : {TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Bottom - 1}, TPoint{(r.Left + r.Right) / 2, 3}})
    EXPECT_EQ(WindowPixel(p.X, p.Y), 0xFF00FFu) << p.X << "," << p.Y;
  // Around it the window keeps what it showed: only the rectangle was copied.
  for (const TPoint p : {TPoint{r.Left - 1, 3}, TPoint{r.Right, 3}, TPoint{r.Left, r.Bottom}})
    EXPECT_EQ(WindowPixel(p.X, p.Y), kMarker) << p.X << "," << p.Y;
}

}  // namespace

namespace {

// A painter's owner with nothing of its own to say: the menu line is painted from the layout given.
class TQuietHost : public IskFramePainterHost {
 public:
  TskFramePaintInput FramePaintInput() override { return {}; }
  TskBorderForm* BorderWindow() const override { return nullptr; }
  TskTitlePaintInput LayOutTitle() override { return {}; }
  TskTitlePaintInput TitlePaintInput() override { return {}; }
  TskMenuLinePaintInput LayOutMenuLine(const TskFrameInput&) override { return {}; }
  void FramePaintBegins() override {}
  void FramePaintEnds() override {}
  void SetControlsChanged(bool) override {}
  bool UpdateRegionOnPaint() override { return false; }
  void NonClientPainted() override {}
};

}  // namespace

// The skinned menus draw a bar item again over the picture kept for the line: it must hold the line as
// it was before any item was drawn. The items are drawn in the layout's order at its rectangles.
TEST_F(SkinFixture, TheMenuLinePictureIsKeptBeforeItsItemsAreDrawnInTheLayoutsOrder) {
  TsCommonData skinData(nullptr, true);
  TBitmap& cache = *skinData.CacheBitmap;
  cache.SetSize(100, 30);
  cache.Canvas().Brush().SetColor(static_cast<TColor>(0xFF0000));  // blue
  cache.Canvas().FillRect(TRect{0, 0, 100, 30});
  TQuietHost host;
  TskFramePainter painter(skinData, host);
  painter.KeepPictures();

  std::vector<TRect> drawn;
  const auto draw = TAdvancedMenuDrawItemEvent::FromFunction([&](TObject*, TCanvas& canvas, const TRect& rect, TOwnerDrawState) {
    drawn.push_back(rect);
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(rect);
  });
  const std::unique_ptr<TMenuItem> first(New<TMenuItem>(nullptr)), second(New<TMenuItem>(nullptr));
  first->OnAdvancedDrawItem = draw;
  second->OnAdvancedDrawItem = draw;
  TskMenuLinePaintInput line;
  line.Shown = true;
  line.KeepWidth = 100;
  line.KeepHeight = 20;
  line.KeepFrom = TPoint{0, 5};
  line.Entries = {{second.get(), TRect{40, 8, 70, 22}, {}}, {first.get(), TRect{4, 8, 30, 22}, {}}};
  TskFramePaintInput in;
  in.Manager = manager_;
  painter.PaintMenuLine(in, line, 0);

  EXPECT_EQ(drawn, (std::vector<TRect>{TRect{40, 8, 70, 22}, TRect{4, 8, 30, 22}}));
  EXPECT_EQ(cache.Canvas().Pixels(10, 10), clRed);
  EXPECT_EQ(cache.Canvas().Pixels(50, 10), clRed);
  ASSERT_NE(painter.MenuBar(), nullptr);
  EXPECT_EQ(painter.MenuBar()->Width(), 100);
  EXPECT_EQ(painter.MenuBar()->Height(), 20);
  // The kept picture starts at the line's top (row 5 of the cache): the items' places in it are blue.
  EXPECT_EQ(painter.MenuBar()->Canvas().Pixels(10, 5), static_cast<TColor>(0xFF0000));
  EXPECT_EQ(painter.MenuBar()->Canvas().Pixels(50, 5), static_cast<TColor>(0xFF0000));
}

namespace {

// A painter over a 40 x 20 picture painted blue.
struct PictureFixture {
  PictureFixture() {
    skinData.CacheBitmap->SetSize(40, 20);
    Fill(TRect{0, 0, 40, 20}, clBlue);
  }
  void Fill(const TRect& r, TColor color) {
    TCanvas& canvas = painter.Picture()->Canvas();
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
  }
  TColor At(Integer x, Integer y) { return painter.Picture()->Canvas().Pixels(x, y); }

  TsCommonData skinData{nullptr, true};
  TQuietHost host;
  TskFramePainter painter{skinData, host};
};

}  // namespace

// A region hands out one rectangle of the picture: drawing over the whole picture through it lands
// inside the rectangle only, and once it goes the canvas has the clip it had before.
TEST(FramePicture, ARegionDrawsInsideItsRectangleOnly) {
  PictureFixture f;
  {
    const TskPictureRegion region = f.painter.Region(TRect{10, 5, 20, 15});
    ASSERT_TRUE(region);
    region.Canvas().Brush().SetColor(clRed);
    region.Canvas().FillRect(TRect{0, 0, 40, 20});
  }
  for (const TPoint p : {TPoint{10, 5}, TPoint{19, 14}}) EXPECT_EQ(f.At(p.X, p.Y), clRed) << p.X << "," << p.Y;
  for (const TPoint p : {TPoint{9, 5}, TPoint{20, 10}, TPoint{10, 15}, TPoint{0, 0}})
    EXPECT_EQ(f.At(p.X, p.Y), clBlue) << p.X << "," << p.Y;
  f.Fill(TRect{0, 0, 40, 20}, clLime);
  EXPECT_EQ(f.At(0, 0), clLime) << "no clip is left behind";

  // A clip the canvas had before the region comes back as it was.
  const HDC dc = f.painter.Picture()->Canvas().Handle();
  IntersectClipRect(dc, 0, 0, 30, 20);
  { const TskPictureRegion region = f.painter.Region(TRect{0, 0, 5, 5}); }
  f.Fill(TRect{0, 0, 40, 20}, clRed);
  EXPECT_EQ(f.At(10, 10), clRed);
  EXPECT_EQ(f.At(35, 10), clLime) << "the earlier clip still holds";
  SelectClipRgn(dc, nullptr);

  f.painter.FreePicture();
  EXPECT_FALSE(f.painter.Region(TRect{0, 0, 5, 5})) << "no picture, nothing to draw into";
}

TEST(FramePicture, CopiesLandWhereAsked) {
  PictureFixture f;
  f.Fill(TRect{10, 5, 20, 15}, clRed);
  const std::unique_ptr<TBitmap> target = Filled(50, 25, 0);
  f.painter.CopyTo(target->Canvas().Handle(), TRect{10, 5, 20, 15}, TPoint{2, 1});
  EXPECT_EQ(target->Canvas().Pixels(2, 1), clRed);
  EXPECT_EQ(target->Canvas().Pixels(11, 10), clRed);
  EXPECT_EQ(target->Canvas().Pixels(1, 1), clBlack);
  EXPECT_EQ(target->Canvas().Pixels(12, 1), clBlack) << "the rectangle's width only";
  // The whole picture at (0, 0).
  f.painter.CopyTo(target->Canvas().Handle());
  EXPECT_EQ(target->Canvas().Pixels(0, 0), clBlue);
  EXPECT_EQ(target->Canvas().Pixels(15, 10), clRed);
  EXPECT_EQ(target->Canvas().Pixels(39, 19), clBlue);
  EXPECT_EQ(target->Canvas().Pixels(45, 22), clBlack) << "past the picture";
}

// The picture's size and life change only through the painter.
TEST(FramePicture, ShrinksEmptiesGoesAndIsReplacedByThePainter) {
  PictureFixture f;
  TBitmap* const picture = f.painter.Picture();
  ASSERT_EQ(picture, f.skinData.CacheBitmap.get());
  f.painter.KeepTopRows(30);
  EXPECT_EQ(picture->Height(), 20) << "a taller height keeps the picture";
  f.painter.KeepTopRows(8);
  EXPECT_EQ(picture->Height(), 8);
  EXPECT_EQ(picture->Width(), 40);
  EXPECT_EQ(f.At(0, 7), clBlue) << "the top rows stay";
  f.painter.EmptyPicture();
  EXPECT_TRUE(f.painter.HasPicture());
  EXPECT_TRUE(picture->Empty());

  std::unique_ptr<TBitmap> image = Filled(5, 6, 0);
  TBitmap* const given = image.get();
  f.painter.ReplacePicture(std::move(image));
  EXPECT_EQ(f.painter.Picture(), given);
  EXPECT_EQ(f.skinData.CacheBitmap.get(), given);

  f.painter.FreePicture();
  EXPECT_FALSE(f.painter.HasPicture());
  EXPECT_EQ(f.skinData.CacheBitmap, nullptr);
  // Without a picture nothing happens.
  f.painter.EmptyPicture();
  f.painter.KeepTopRows(1);
  const std::unique_ptr<TBitmap> target = Filled(2, 2, 0x00123456);
  f.painter.CopyTo(target->Canvas().Handle());
  EXPECT_EQ(PixelOf(*target, 0, 0), 0x00123456u);
  EXPECT_FALSE(f.painter.HasPicture());
}
