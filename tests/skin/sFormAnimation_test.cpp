// The show animations and the re-skin cross-fade of skinned forms and dialogs under Wine with the
// built-in skin. A headless system cannot read layered windows back, so the layered-window recorder is
// the oracle: the frames each animation window was given, their constant alpha and their pixels.
#include "skin/forms/sFormAnimation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "skin/AnimatedFormFixture.h"
#include "skin/SkinFixture.h"
#include "skin/forms/sAnimWindow.h"
#include "skin/forms/sHideAnimation.h"
#include "skin/forms/sOutputWindow.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sSkinLibrary.h"
#include "skin/manager/sSkinSession.h"
#include "skin/manager/sStyleSimply.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Panel.h"
#include "skin/SkinTestAccess.h"

using namespace skintest;

namespace {

// What one recorded frame of an animation window looked like.
struct TFrame {
  // The window the layered call went to; the tests compare it across frames to see that one
  // animation window carries every round.
  HWND Window;
  // The constant alpha passed with the frame, separate from the per-pixel alpha that Opaque is
  // computed from.
  Byte Alpha;
  // Read from the skin session when the frame is recorded, so it tells whether the session had an
  // animation flagged while this frame was drawn.
  bool InAnimation;
  bool Topmost;
  TPoint Position;
  TPoint Size;
  TRect Opaque;  // the bounding box of the pixels with alpha
};

// Scans every pixel and widens the box around those whose top (alpha) byte is non-zero; Right and
// Bottom are exclusive. The starting box is inverted, so a frame with no alpha at all comes back
// with Left greater than Right. Example: a 4 x 3 frame whose only pixel with alpha is (1, 2) gives
// {1, 2, 2, 3}.
TRect OpaqueBox(const TLayeredCall& call) {
  TRect box{call.Size.X, call.Size.Y, -1, -1};
  for (int y = 0; y < call.Size.Y; ++y)
    for (int x = 0; x < call.Size.X; ++x)
      if ((call.PixelAt(x, y) >> 24) != 0) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

class FormAnimationTest : public AnimatedFormFixture {
 protected:
  // The fixture calls this for each layered-window update; the extended style is read now, while
  // the animation window still exists, because most tests inspect the frames after that window is
  // gone.
  void OnAnimationFrame(const TLayeredCall& call) override {
    const bool topmost = (GetWindowLongPtrW(call.Window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    frames_.push_back(TFrame{call.Window, call.Alpha, SkinSession().InAnimationProcess(), topmost, call.Position, call.Size,
                             OpaqueBox(call)});
  }
  // The panel gives the client area some content. The frames of the ordinary skinned show are
  // dropped at the end, so each test sees only the frames of the animation it starts itself.
  void MakeForm(bool extendedBorders = false) {
    NewForm(extendedBorders)->SetCaption("Napló");
    auto* panel = New<TPanel>(form_);
    panel->SetParent(form_);
    panel->SetBounds(10, 10, 60, 40);
    ShowSkinned();
    frames_.clear();
  }
  std::vector<int> Alphas() const {
    std::vector<int> alphas;
    for (const TFrame& f : frames_) alphas.push_back(f.Alpha);
    return alphas;
  }
  // The alphas a show of the steps gives round by round, as the step arithmetic computes them.
  static std::vector<int> RoundAlphas(Integer steps, Byte finalAlpha, bool dialog = false) {
    // Builds the same step sequence the animation uses and takes steps + 1 values, one per round
    // from the first to the last; RoundAlphas(4, 255) gives five alphas.
    TskAnimSteps s = TskAnimSteps::Showing(steps, finalAlpha, false, 10, 10, dialog);
    std::vector<int> alphas;
    for (Integer i = 0; i <= steps; ++i) alphas.push_back(s.Next().Alpha);
    return alphas;
  }

  // Filled by OnAnimationFrame in call order; tests clear it before the animation they check.
  std::vector<TFrame> frames_;
};

TEST_F(FormAnimationTest, ShowRisesInElevenRoundsToTheFinalAlphaOnAWindowThatThenGoes) {
  MakeForm();
  std::vector<TskAnimEvent> events;
  provider_->OnAfterAnimation = [&](TskAnimEvent e) { events.push_back(e); };
  StartFormShowAnimation(*provider_, TskSkinTestAccess::Anim(*provider_), 120, 255, atFading);

  // At 120 ms the expected rounds come from 10 steps: one frame placing the window at alpha 0, the
  // 11 rounds, then the final picture at 255, which makes 13.
  ASSERT_EQ(frames_.size(), 13u) << "placed at 0, 11 rounds, the final picture";
  std::vector<int> expected{0};
  for (int a : RoundAlphas(10, 255)) expected.push_back(a);
  expected.push_back(255);
  EXPECT_EQ(Alphas(), expected);
  // Every frame must cover exactly the form's window rectangle, because fading neither moves nor
  // resizes the picture.
  RECT r{};
  GetWindowRect(Window(), &r);
  for (const TFrame& f : frames_) {
    EXPECT_EQ(f.Window, frames_[0].Window);
    EXPECT_TRUE(f.InAnimation);
    EXPECT_EQ(f.Position.X, r.left);
    EXPECT_EQ(f.Position.Y, r.top);
    EXPECT_EQ(f.Size.X, r.right - r.left);
    EXPECT_EQ(f.Size.Y, r.bottom - r.top);
  }
  // Fading shows the whole opaque picture in every round.
  EXPECT_EQ(frames_[1].Opaque, (TRect{0, 0, r.right - r.left, r.bottom - r.top}));
  EXPECT_FALSE(IsWindow(frames_[0].Window)) << "the animation form is freed";
  EXPECT_FALSE(SkinSession().InAnimationProcess());
  EXPECT_FALSE(TskSkinTestAccess::Anim(*provider_).ShowAnimating());
  EXPECT_EQ(events, std::vector<TskAnimEvent>{aeShowing});
}

// At 48 ms the expectations use 4 steps: the placement, five rounds and the final picture make 7
// frames, so frames 1 to 5 are the rounds.
TEST_F(FormAnimationTest, AeroFramesGrowFromThreeQuartersOfTheSize) {
  MakeForm();
  StartFormShowAnimation(*provider_, TskSkinTestAccess::Anim(*provider_), 48, 255, atAero);
  ASSERT_EQ(frames_.size(), 7u);
  const TPoint size = frames_[1].Size;
  // The first round is the picture at 3/4 of its size, centred; each round is larger; the last whole.
  EXPECT_NEAR(frames_[1].Opaque.Left, size.X / 8, 1);
  EXPECT_NEAR(frames_[1].Opaque.Top, size.Y / 8, 1);
  EXPECT_NEAR(frames_[1].Opaque.Right, size.X - size.X / 8, 1);
  for (size_t i = 2; i <= 5; ++i) EXPECT_LT(frames_[i].Opaque.Left, frames_[i - 1].Opaque.Left) << i;
  EXPECT_EQ(frames_[5].Opaque, (TRect{0, 0, size.X, size.Y}));
}

TEST_F(FormAnimationTest, BelowTwelveMillisecondsOneFinalFrameAndTheFormShownOpaque) {
  MakeForm();
  // Both 0 and 11 ms lie below the twelve-millisecond threshold, so neither gives any rounds.
  for (Integer time : {0, 11}) {
    frames_.clear();
    StartFormShowAnimation(*provider_, TskSkinTestAccess::Anim(*provider_), time, 200, atAero);
    ASSERT_EQ(frames_.size(), 1u) << time;
    EXPECT_EQ(frames_[0].Alpha, 200);
    EXPECT_TRUE(IsWindowVisible(Window()));
    // The form ends without WS_EX_LAYERED, so after the single frame it is shown as a plain window
    // again.
    EXPECT_EQ(GetWindowLongPtrW(Window(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_FALSE(SkinSession().InAnimationProcess());
  }
}

TEST_F(FormAnimationTest, TopmostFormsAnimateTopmostAndAlphaBlendKeepsTheFinalAlpha) {
  MakeForm();
  form_->SetFormStyle(fsStayOnTop);
  form_->SetAlphaBlend(true);
  StartFormShowAnimation(*provider_, TskSkinTestAccess::Anim(*provider_), 24, 180, atFading);
  ASSERT_FALSE(frames_.empty());
  // Every frame, not only the first, must have WS_EX_TOPMOST, so the animation window sits at the
  // stay-on-top form's level from placement to the end.
  for (const TFrame& f : frames_) EXPECT_TRUE(f.Topmost);
  EXPECT_EQ(frames_.back().Alpha, 180);
  // With AlphaBlend on, the form keeps the requested final alpha as its AlphaBlendValue once the
  // show ends.
  EXPECT_EQ(form_->AlphaBlendValue(), 180);
}

TEST_F(FormAnimationTest, WithABorderWindowItIsTheAnimationWindowAndGetsItsRegionBack) {
  MakeForm(true);
  ASSERT_TRUE(provider_->ExtBorder());
  const HWND border = provider_->ExtBorder()->BorderHandle();
  ASSERT_NE(border, nullptr);
  StartFormShowAnimation(*provider_, TskSkinTestAccess::Anim(*provider_), 36, 255, atFading);
  // At 36 ms the expectations use 3 steps: the placement, four rounds and the final picture, all
  // drawn on the border window instead of a separate animation window.
  ASSERT_EQ(frames_.size(), 6u);
  for (const TFrame& f : frames_) EXPECT_EQ(f.Window, border);
  // The picture reaches beyond the form by the shadow; its client area is opaque.
  RECT form{};
  GetWindowRect(Window(), &form);
  // The border window's picture includes the shadow, so its left edge lies left of the form's.
  EXPECT_LT(frames_.back().Position.X, form.left);
  EXPECT_TRUE(IsWindow(border));
  // The scratch region only receives a copy; GetWindowRgn returning ERROR would mean the border
  // window has no region.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(border, region), ERROR) << "the border window has its region again";
  DeleteObject(region);
}

TEST_F(FormAnimationTest, SkinChangeCrossFadesAVisibleSkinnedForm) {
  MakeForm();
  AnimShowForm(form_, 120, 255, atFading);
  // Unlike StartFormShowAnimation, no closing frame at 255 follows the rounds here.
  ASSERT_EQ(frames_.size(), 12u) << "placed at 0, then 11 rounds";
  std::vector<int> expected{0};
  for (int a : RoundAlphas(10, 255)) expected.push_back(a);
  EXPECT_EQ(Alphas(), expected);
  for (const TFrame& f : frames_) EXPECT_TRUE(f.InAnimation);
  EXPECT_FALSE(IsWindow(frames_[0].Window));
  EXPECT_FALSE(SkinSession().InAnimationProcess());
  // A null CoverWindow means the cover used for the cross-fade has been freed.
  EXPECT_EQ(CoverWindow(), nullptr);
}

TEST_F(FormAnimationTest, ASkinChangeKeepsTheOldLookOnTheBorderWindowAndCrossFadesToTheNew) {
  MakeForm(true);
  ASSERT_TRUE(provider_->ExtBorder());
  const HWND border = provider_->ExtBorder()->BorderHandle();
  ASSERT_NE(std::ranges::find(SkinnedForms(), form_), SkinnedForms().end());

  EXPECT_FALSE(FormIsAnimating(form_));
  // Capturing before the change marks the form as animating and keeps its old look in a cover
  // picture.
  CaptureFormsBeforeChange(*manager_);
  EXPECT_TRUE(FormIsAnimating(form_));
  ASSERT_TRUE(TskSkinTestAccess::Anim(*provider_).OldLookCover());
  EXPECT_TRUE(TskSkinTestAccess::Anim(*provider_).State.Has(TskFormState::Animating));
  frames_.clear();
  // Before the refresh the old look is put on the border window as one frame of the cover's size.
  CaptureFormsBeforeRefresh(*manager_);
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_EQ(frames_[0].Window, border);
  EXPECT_EQ(frames_[0].Size, (TPoint{TskSkinTestAccess::Anim(*provider_).OldLookCover()->Width(), TskSkinTestAccess::Anim(*provider_).OldLookCover()->Height()}));

  frames_.clear();
  // 48 ms makes the rising look take the four-step rounds checked below.
  manager_->AnimEffects().SkinChanging->Time = 48;
  ReleaseFormsAfterRefresh(*manager_, true);
  // A new window blends the new look in; the border window's old look fades out three times as fast.
  std::vector<int> rising, fading;
  // Frames on the border window are the fading old look; frames on any other window are the rising
  // new look.
  for (const TFrame& f : frames_) (f.Window == border ? fading : rising).push_back(f.Alpha);
  std::vector<int> expected{0};
  for (int a : RoundAlphas(4, 255)) expected.push_back(a);
  EXPECT_EQ(rising, expected);
  ASSERT_GE(fading.size(), 5u);
  // The fall is three times the first rise, capped at 255: if the first rising alpha were 200,
  // this expects min(255, 55 * 3) = 165.
  EXPECT_EQ(fading[0], std::min(255, (255 - expected[1]) * 3));
  // By the fifth fading frame the old look is fully transparent.
  EXPECT_EQ(fading[4], 0);
  EXPECT_EQ(fading.back(), 255) << "the border window shows the form again";
  EXPECT_FALSE(TskSkinTestAccess::Anim(*provider_).State.Has(TskFormState::Animating));
  EXPECT_FALSE(TskSkinTestAccess::Anim(*provider_).OldLookCover());
  EXPECT_FALSE(SkinSession().InAnimationProcess());
}

// Counts the frames drawn on the cover and their factors.
std::vector<Integer> gCoverFactors;
// Records only the mix factor of each cover frame and draws nothing, so the frames can be counted
// on a headless system.
void RecordCoverFrame(HWND, TBitmap&, Integer factor) { gCoverFactors.push_back(factor); }

TEST_F(FormAnimationTest, WithoutLayeredWindowsTheLooksAreMixedOnTheCover) {
  MakeForm();
  const TskCoverPaint savedPaint = CoverPaintProc;
  const TUpdateLayeredWindow savedUpdate = UpdateLayeredWindowProc;
  CoverPaintProc = RecordCoverFrame;
  // Without an UpdateLayeredWindow procedure the animation has to mix the two looks on the cover
  // window instead.
  UpdateLayeredWindowProc = nullptr;
  // At 120 ms the factors fall in 10 steps of 255 / 10 = 25 (integer), 255, 230, ..., 5, then end
  // at 0; at 36 ms they fall in 3 steps of 85 and end with two zeros.
  const struct {
    Integer time;
    std::vector<Integer> factors;
  } cases[] = {
      {5, {0}},  // no steps: the new look drawn once
      {120, {255, 230, 205, 180, 155, 130, 105, 80, 55, 30, 5, 0}},
      {36, {255, 170, 85, 0, 0}},
  };
  for (const auto& c : cases) {
    gCoverFactors.clear();
    AnimShowForm(form_, c.time, 255, atFading);
    EXPECT_EQ(gCoverFactors, c.factors) << c.time;
    EXPECT_EQ(CoverWindow(), nullptr) << "the cover goes with the animation";
  }
  // The global procedures are put back so the later tests use layered windows again.
  UpdateLayeredWindowProc = savedUpdate;
  CoverPaintProc = savedPaint;
  EXPECT_FALSE(SkinSession().InAnimationProcess());
}

TEST_F(FormAnimationTest, TheCoverLiesOverTheControlAndPaintsNothing) {
  MakeForm();
  // The panel that MakeForm added is the form's first control.
  auto* panel = dynamic_cast<TPanel*>(form_->Controls(0));
  ASSERT_NE(panel, nullptr);
  CoverControl(panel);
  TOutputWindow* cover = CoverWindow();
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->Tag(), -98);
  EXPECT_EQ(cover->Caption(), "skOutputWindow");
  EXPECT_EQ(cover->Parent(), form_);
  EXPECT_TRUE(IsWindowVisible(cover->Handle()));
  EXPECT_EQ(cover->BoundsRect(), panel->BoundsRect());
  // The panel's previous window in z-order being the cover means the cover lies directly above the
  // panel.
  EXPECT_EQ(GetWindow(panel->Handle(), GW_HWNDPREV), cover->Handle()) << "right above the control";
  // A non-zero WM_ERASEBKGND result tells the system the background is already handled, so erasing
  // paints nothing on the cover.
  EXPECT_EQ(SendMessageW(cover->Handle(), WM_ERASEBKGND, 0, 0), 1);
  ASSERT_NE(CoverCapture(), nullptr);
  // The capture has the control's width, so it holds the control's picture.
  EXPECT_EQ(CoverCapture()->Width(), panel->Width());
  FreeCover();
  EXPECT_EQ(CoverWindow(), nullptr);

  // A form has no parent: the cover is a popup owned by the application's window over its rectangle.
  CoverControl(form_);
  cover = CoverWindow();
  ASSERT_NE(cover, nullptr);
  // Of the two style bits, WS_POPUP alone must be set.
  EXPECT_EQ(GetWindowLongPtrW(cover->Handle(), GWL_STYLE) & (WS_POPUP | WS_CHILD), WS_POPUP);
  EXPECT_EQ(GetWindow(cover->Handle(), GW_OWNER), Application->Handle());
  RECT c{}, f{};
  GetWindowRect(cover->Handle(), &c);
  GetWindowRect(Window(), &f);
  EXPECT_TRUE(EqualRect(&c, &f));
  FreeCover();
}

// A skinned dialog as the animations see it: a plain window with a cache picture of its own and a
// client area whose children print one colour.
class TFakeDialog : public IskAnimatedDialog {
 public:
  // The cache is 200 x 140 grey with alpha 128 everywhere, so any pixel that later has alpha 255
  // was made opaque by the capture.
  explicit TFakeDialog(HWND window) : window_(window), data_(nullptr, true) {
    data_.CacheBitmap = NewAnimBitmap(200, 140);
    FillBitmapRectArgb(PixelViewOf(*data_.CacheBitmap), TRect{0, 0, 200, 140}, 0x00808080, 128);
  }
  HWND OwnerWindow() const override { return window_; }
  void RepaintOwnerFrame() override {}
  void SetOwnerHotButton(Integer) override {}
  TskFormStateFlags OwnerStateWord() const override { return {}; }
  void SetOwnerStateWord(TskFormStateFlags) override {}
  TsCommonData* OwnerSkinData() const override { return &data_; }
  TskBorderGeometry OwnerGeometry() const override { return TskBorderGeometry{}; }
  Integer OwnerSideOffset() const override { return 0; }
  Integer OwnerTopOffset() const override { return 0; }
  // The client lies 4 px in and 24 px down inside the cache picture; PrintDialogChildren receives
  // this offset.
  TPoint OwnerClientOffset() const override { return TPoint{4, 24}; }
  Integer OwnerHitAt(TPoint, TPoint) override { return bhNone; }
  void FreeOwnerButtonEffects() override {}
  Byte OwnerAlpha(Byte alpha) const override { return alpha; }
  Integer OwnerSnapBuffer() const override { return 0; }
  TskBorderForm* DialogBorderForm() const override { return nullptr; }
  // Counts the calls, so a test can see the border form freed once for each hide.
  void FreeDialogBorderForm() override { ++borderFrees; }
  std::unique_ptr<TForm> TakeDialogCoverForm() override { return nullptr; }
  // Records where and how large the client was asked to be printed, and fills that rectangle pure
  // blue so that it shows in the captured picture.
  void PrintDialogChildren(HDC dc, TPoint offset, TPoint size) override {
    printedAt = offset;
    printedSize = size;
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    RECT r{offset.X, offset.Y, offset.X + size.X, offset.Y + size.Y};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }

  TPoint printedAt{-1, -1};
  TPoint printedSize;
  int borderFrees = 0;

 private:
  HWND window_;
  // Mutable because the const OwnerSkinData hands out a non-const pointer to it.
  mutable TsCommonData data_;
};

TEST_F(FormAnimationTest, DialogsShowTheirCacheWithTheClientPrintedIn) {
  MakeForm();
  TFakeDialog dialog(Window());
  // The capture works on a copy, so the fake dialog's own cache keeps its grey picture.
  std::unique_ptr<TBitmap> image = CopyAnimBitmap(*dialog.OwnerSkinData()->CacheBitmap);
  CaptureDialogImage(dialog, *image, false);
  RECT client{};
  GetClientRect(Window(), &client);
  EXPECT_EQ(dialog.printedAt, (TPoint{4, 24}));
  EXPECT_EQ(dialog.printedSize, (TPoint{client.right, client.bottom}));
  const TsPixelView view = PixelViewOf(*image);
  // (10, 30) lies inside the client printed at (4, 24), so it must be blue; 0x0000FF is blue in
  // the low RGB bytes.
  EXPECT_EQ(view.At(10, 30) & 0x00FFFFFFu, 0x0000FFu) << "the client printed in";
  EXPECT_EQ(view.At(10, 30) >> 24, 255u);
  // (1, 1) lies outside the client and began with alpha 128.
  EXPECT_EQ(view.At(1, 1) >> 24, 255u) << "without a border window the whole picture is opaque";

  AnimShowDialog(dialog, 48, 250, atFading);
  // A dialog's alpha reaches the final value only in its last round.
  std::vector<int> expected{0};
  // The dialog variant of the step arithmetic, with the final 250 added after the rounds.
  for (int a : RoundAlphas(4, 250, true)) expected.push_back(a);
  expected.push_back(250);
  EXPECT_EQ(Alphas(), expected);
  for (const TFrame& f : frames_) EXPECT_TRUE(f.InAnimation);
  EXPECT_FALSE(IsWindow(frames_[0].Window));
  EXPECT_FALSE(SkinSession().InAnimationProcess());
}

TEST_F(FormAnimationTest, ADialogFadesOutWithTheDialogHideEffectAndLosesItsBorderForm) {
  MakeForm();
  TFakeDialog dialog(Window());
  // 24 ms gives the two falling steps checked below.
  manager_->AnimEffects().DialogHide->Time = 24;
  manager_->AnimEffects().DialogHide->Mode = atFading;
  StartDialogHideAnimation(dialog);
  EXPECT_FALSE(SkinSession().InAnimationProcess());
  EXPECT_EQ(dialog.borderFrees, 1);
  ASSERT_TRUE(HideTimer() != nullptr && HideTimer()->AnimForm() != nullptr);
  const HWND anim = HideTimer()->AnimForm()->Handle();
  // The hide runs on a timer, so messages are pumped until its animation window is destroyed.
  ASSERT_TRUE(guitest::PumpUntil([&] { return !IsWindow(anim); }));
  // The cover made from the window, the dialog's picture at 255, two falling steps and the last round.
  EXPECT_EQ(Alphas(), (std::vector<int>{255, 255, 128, 0, 0}));
  EXPECT_EQ(frames_[1].Size, (TPoint{200, 140})) << "the dialog's cache picture";

  frames_.clear();
  // With time 0 no frame is recorded, yet the border form is still freed.
  manager_->AnimEffects().DialogHide->Time = 0;
  StartDialogHideAnimation(dialog);
  EXPECT_TRUE(frames_.empty());
  EXPECT_EQ(dialog.borderFrees, 2);
}

}  // namespace
