// A maximized MDI child's buttons on a frame's menu line, alone over a fake frame with the built-in
// skin: where they lie, which codes points answer, how a press and a release go through the title model
// to the child's command, and how the child's system menu and the frame's activation dim them.
#include "skin/forms/sMDIButtons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "skin/SkinFixture.h"
#include "skin/manager/sConst.h"
#include "skin/portable/FrameInputs.h"

using namespace skintest;

namespace {

// The frame: its numbers are set by a test, its answers recorded.
class FakeFrame : public IskMDIButtonsHost, public IskTitleButtons {
 public:
  const TsSkinManager* skin = nullptr;
  bool maximized = true, painted = true, active = true;
  std::set<int> refused;  // codes the child's system menu does not allow
  TskFrameInput frame;
  // ButtonsFormPoint subtracts this origin, so screen (150, 60) becomes form point (50, 10);
  // ScreenCentre adds it back when building test points.
  TPoint screenOrigin{100, 50};  // the form's top-left corner on the screen
  // Collects every effect run from each RunButtonEffects call, across calls; tests clear it before
  // the step whose effects they inspect.
  std::vector<TskTitleEffect> effects;
  int repaints = 0;
  TskMDIButtons* buttons = nullptr;

  const TsSkinManager* MDIButtonsSkin() const override { return skin; }
  bool ChildMaximized() const override { return maximized; }
  // Refused codes are stored as raw values, which is why the tests fill this set through Value().
  bool ChildAllows(TskHitCode code) const override { return !refused.contains(code.Value()); }
  bool FramePainted() const override { return painted; }
  bool FrameDrawnActive() const override { return active; }
  TskFrameInput ButtonsFrame() const override { return frame; }
  TPoint ButtonsFormPoint(TPoint screen) const override { return TPoint{screen.X - screenOrigin.X, screen.Y - screenOrigin.Y}; }
  void RunButtonEffects(const TskTitleEffects& run) override { effects.insert(effects.end(), run.begin(), run.end()); }
  void RepaintButtonsFrame() override { ++repaints; }

  // Answers through the buttons under test, so buttons must be set before the model asks; SetUp
  // does this.
  bool HasButton(TskHitCode code) override { return buttons->ButtonOfCode(code.Value()) != nullptr; }
  // The frame has no other title items, tabs or fading buttons, so the model sees only the MDI
  // buttons.
  bool HasItem(TskHitCode) override { return false; }
  bool ItemIsTab(TskHitCode) override { return false; }
  bool MaximizeAllowed() override { return true; }
  bool ButtonFades(TskHitCode) override { return false; }
};

// A sizeable 400 x 300 frame with menu rows of 19 pixels, or a border window's frame with shadows.
TskFrameInput PlainFrame(Integer menuLines) {
  TskFrameInput f = SizeableFrame();
  f.MenuLineHeight = 19;
  f.MenuLines = menuLines;
  return f;
}
TskFrameInput BorderWindowFrame() {
  // The shadow's four sides differ (9, 7, 11, 13), so any mixed-up side in the offset arithmetic
  // shows up as a wrong position.
  TskFrameInput f = PlainFrame(1);
  f.BorderWindow = true;
  f.ExtBorderWidth = 6;
  f.CaptionHeight = f.CaptionHeightExt = 26;
  f.Shadow = TRect{9, 7, 11, 13};
  return f;
}

class MDIButtonsTest : public SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    host_.skin = manager_;
    host_.frame = PlainFrame(1);
    host_.buttons = &buttons_;
  }
  // The screen point at the centre of a button (its rectangle is in the picture's coordinates).
  TPoint ScreenCentre(const TRect& r) const {
    const TskFrameInput& f = host_.frame;
    // Turns a picture rectangle into a screen point: take the centre, remove the border form's
    // side or top offset and the shadow's left or top, then add the form's screen origin.
    return TPoint{host_.screenOrigin.X + (r.Left + r.Right) / 2 - BorderFormSideOffset(f) - f.Shadow.Left,
                  host_.screenOrigin.Y + (r.Top + r.Bottom) / 2 - BorderFormTopOffset(f) - f.Shadow.Top};
  }
  LRESULT HitTest(TPoint screen, bool* handled = nullptr) {
    // Result starts at -7 and the default call does nothing, so a point the buttons leave alone
    // keeps -7, while a point they take is overwritten with a button's code.
    TMessage message{WM_NCHITTEST, 0, 0, -7};
    auto callDefault = [](TMessage&) {};
    TskMessageReply reply(message, callDefault);
    const bool taken = buttons_.OnHitTest(screen, reply);
    if (handled != nullptr) *handled = taken;
    return message.Result;
  }
  bool Down(TskHitCode code) { return buttons_.OnDown(TskFrameMouse{code, TPoint{}}); }
  bool Up(TskHitCode code) { return buttons_.OnUp(TskFrameMouse{code, TPoint{}}); }

  // These members are initialised in declaration order: host_ and pressed_ must come before
  // model_, which is built from them, and model_ before buttons_; reordering them would pass
  // unbuilt objects to the constructors.
  FakeFrame host_;
  bool pressed_ = false;
  TskTitleModel model_{host_, pressed_};
  TskMDIButtons buttons_{host_, model_};
};

TEST_F(MDIButtonsTest, LieSideBySideAtTheRightEndOfTheLastMenuRow) {
  struct Case {
    const char* name;
    TskFrameInput frame;
  } cases[] = {{"one row", PlainFrame(1)}, {"two rows", PlainFrame(2)}, {"border window", BorderWindowFrame()}};
  // The button size comes from one state of the skin's small close mask in GLOBALINFO.
  const TPoint size = buttons_.ButtonSize();
  const Integer closeMask = manager_->GetMaskIndexByNames("GLOBALINFO", "SICONCLOSE");
  ASSERT_TRUE(manager_->IsValidMaskIndex(closeMask)) << "the built-in skin has small title buttons";
  EXPECT_EQ(size.X, MaskStateWidth(manager_->ma[static_cast<size_t>(closeMask)]));
  EXPECT_EQ(size.Y, MaskStateHeight(manager_->ma[static_cast<size_t>(closeMask)]));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TskFrameInput& f = c.frame;
    buttons_.Place(f);
    const TRect min = buttons_.Button(TskMDIButtons::kMinimize).Rect;
    const TRect restore = buttons_.Button(TskMDIButtons::kRestore).Rect;
    const TRect close = buttons_.Button(TskMDIButtons::kClose).Rect;
    // One pixel inside the frame's right border, one pixel apart, all of one state's size.
    EXPECT_EQ(close.Right, FrameCacheWidth(f) - FrameSysBorderWidth(f, true) - f.Shadow.Right - 1);
    EXPECT_EQ(restore.Right, close.Left - 1);
    EXPECT_EQ(min.Right, restore.Left - 1);
    // Buttons sit in the last menu row; with two rows of 19 pixels that row starts 19 pixels below
    // the title's bottom.
    const Integer lastRowTop = FrameTitleBottom(f) + (f.MenuLines - 1) * f.MenuLineHeight;
    for (const TRect& r : {min, restore, close}) {
      EXPECT_EQ(r.Width(), size.X);
      EXPECT_EQ(r.Height(), size.Y);
      EXPECT_GE(r.Top, lastRowTop);
      EXPECT_LE(r.Bottom, lastRowTop + f.MenuLineHeight);
    }
    EXPECT_EQ(buttons_.Button(TskMDIButtons::kClose).ImageIndex, closeMask);
    EXPECT_EQ(model_.State(kHitMDIClose), btsNormal) << "placed buttons show";
  }
}

TEST_F(MDIButtonsTest, NoPlaceWithoutAMaximizedChildAMenuLineOrASkin) {
  struct Case {
    const char* name;
    bool maximized;
    Integer menuLines;
    bool skin;
  } cases[] = {{"no maximized child", false, 1, true}, {"no menu line", true, 0, true}, {"no skin", true, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first places the buttons under good conditions, so the empty rectangles that
    // follow show that Place clears earlier positions rather than never having set them.
    host_.maximized = true;
    host_.skin = manager_;
    buttons_.Place(PlainFrame(1));
    ASSERT_FALSE(buttons_.Button(TskMDIButtons::kClose).Rect.IsEmpty());
    host_.maximized = c.maximized;
    host_.skin = c.skin ? manager_ : nullptr;
    host_.frame = PlainFrame(c.menuLines);
    buttons_.Place(host_.frame);
    // Indices 0 to 2 are minimize, restore and close, the same order as Looks.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(buttons_.Button(i).Rect.IsEmpty()) << i;
    EXPECT_TRUE(buttons_.Looks(host_.frame).empty());
  }
  host_.skin = nullptr;
  EXPECT_EQ(buttons_.ButtonSize(), (TPoint{16, 16})) << "without the skin's mask";
}

TEST_F(MDIButtonsTest, HitTestAnswersTheButtonUnderTheScreenPoint) {
  // Both frames are tried so that the border window's offsets and shadow are undone by
  // ScreenCentre just as the plain frame's are.
  for (const TskFrameInput& frame : {PlainFrame(1), BorderWindowFrame()}) {
    SCOPED_TRACE(frame.BorderWindow ? "border window" : "plain frame");
    host_.frame = frame;
    buttons_.Place(frame);
    const TRect min = buttons_.Button(TskMDIButtons::kMinimize).Rect;
    const TRect close = buttons_.Button(TskMDIButtons::kClose).Rect;
    const struct {
      TPoint screen;
      LRESULT code;
    } points[] = {
        {ScreenCentre(min), 103},
        {ScreenCentre(buttons_.Button(TskMDIButtons::kRestore).Rect), 102},
        {ScreenCentre(close), 101},
        {TPoint{ScreenCentre(close).X - close.Width() / 2 - 1, ScreenCentre(close).Y}, -7},  // the gap before close
        {TPoint{ScreenCentre(min).X - min.Width(), ScreenCentre(min).Y}, -7},                // left of the buttons
        {TPoint{ScreenCentre(close).X, ScreenCentre(close).Y + 40}, -7},                     // below the line
    };
    for (const auto& p : points) {
      bool handled = false;
      EXPECT_EQ(HitTest(p.screen, &handled), p.code) << p.screen.X << "," << p.screen.Y;
      // A code other than -7 means the buttons both set Result and reported the message as taken.
      EXPECT_EQ(handled, p.code != -7);
    }
  }
  // Uses the placement left by the loop's last frame, the border window, and host_.frame still
  // matches it.
  const TPoint onClose = ScreenCentre(buttons_.Button(TskMDIButtons::kClose).Rect);
  host_.painted = false;
  bool handled = true;
  // With the frame not painted by the skin, even a point on the close button is left untaken.
  EXPECT_EQ(HitTest(onClose, &handled), -7) << "the system's frame has buttons of its own";
  EXPECT_FALSE(handled);
  host_.painted = true;
  host_.maximized = false;
  EXPECT_EQ(HitTest(onClose, &handled), -7) << "no maximized child";
  EXPECT_FALSE(handled);
}

TEST_F(MDIButtonsTest, PressAndReleaseRunTheChildsCommandThroughTheModel) {
  buttons_.Place(host_.frame);
  EXPECT_TRUE(Down(kHitMDIClose));
  // A press only sets the model's state; it triggers no repaint, which happens once on release.
  EXPECT_EQ(model_.State(kHitMDIClose), btsPressed);
  EXPECT_TRUE(model_.Pressed());
  EXPECT_EQ(host_.repaints, 0);
  // Drops the effects of the press so the search below finds only what the release ran.
  host_.effects.clear();
  EXPECT_TRUE(Up(kHitMDIClose));
  EXPECT_EQ(host_.repaints, 1) << "the menu line under the buttons is painted again";
  EXPECT_FALSE(model_.Pressed());
  EXPECT_EQ(model_.State(kHitMDIClose), btsNormal);
  const auto command = std::find_if(host_.effects.begin(), host_.effects.end(),
                                    [](const TskTitleEffect& e) { return e.Kind == TskTitleEffectKind::ChildCommand; });
  ASSERT_NE(command, host_.effects.end());
  EXPECT_EQ(command->Command, TskTitleCommand::Close);

  // A release over another button than the one pressed runs nothing.
  host_.effects.clear();
  // Down and Up both report the codes as taken, but because the release lands on a different
  // button than the press, the model runs no command.
  EXPECT_TRUE(Down(kHitMDIMinimize));
  EXPECT_TRUE(Up(kHitMDIRestore));
  EXPECT_TRUE(std::none_of(host_.effects.begin(), host_.effects.end(),
                           [](const TskTitleEffect& e) { return e.Kind == TskTitleEffectKind::ChildCommand; }));

  // Codes that are not the MDI buttons' are left to the frame's other handlers.
  EXPECT_FALSE(Down(kHitClose));
  EXPECT_FALSE(Up(TskHitCode(HTCAPTION)));
  host_.maximized = false;
  // Without a maximized child even an MDI code is refused.
  EXPECT_FALSE(Down(kHitMDIClose));
}

TEST_F(MDIButtonsTest, AButtonTheChildRefusesTakesThePressButStaysNormal) {
  buttons_.Place(host_.frame);
  // A refused button still swallows the press (Down returns true) but the model never enters the
  // pressed state, and no effect is run.
  host_.refused = {kHitMDIMinimize.Value(), kHitMDIRestore.Value()};
  for (TskHitCode code : {kHitMDIMinimize, kHitMDIRestore}) {
    EXPECT_TRUE(Down(code)) << code.Value();
    EXPECT_EQ(model_.State(code), btsNormal);
    EXPECT_FALSE(model_.Pressed());
  }
  EXPECT_TRUE(host_.effects.empty());
  // Refusing close has no effect: its press goes through even though its code is in the refused
  // set.
  host_.refused = {kHitMDIClose.Value()};  // close does not ask the child's menu
  EXPECT_TRUE(Down(kHitMDIClose));
  EXPECT_EQ(model_.State(kHitMDIClose), btsPressed);
}

TEST_F(MDIButtonsTest, LooksAreDimmedOnAnInactiveFrameAndAsTheChildAllows) {
  struct Case {
    const char* name;
    bool active;
    std::set<int> refused;
    bool enabled[3];  // minimize, restore, close
  } cases[] = {
      {"active", true, {}, {true, true, true}},
      {"restore refused", true, {kHitMDIRestore.Value()}, {true, false, true}},
      {"minimize refused", true, {kHitMDIMinimize.Value()}, {false, true, true}},
      {"inactive frame", false, {}, {false, false, false}},
  };
  // An inactive frame dims all three buttons; on an active frame only the codes the child refuses
  // are dimmed, and every button stays shown at its placed rectangle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.active = c.active;
    host_.refused = c.refused;
    const std::vector<TskTitleButtonLook> looks = buttons_.Looks(host_.frame);
    ASSERT_EQ(looks.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(looks[i].Shown);
      EXPECT_EQ(looks[i].Enabled, c.enabled[i]) << i;
      EXPECT_EQ(looks[i].Rect, buttons_.Button(i).Rect);
    }
  }
  host_.refused.clear();
  // After a press, Looks reports the model's pressed state for that button.
  ASSERT_TRUE(Down(kHitMDIRestore));
  EXPECT_EQ(buttons_.Looks(host_.frame)[TskMDIButtons::kRestore].State, btsPressed) << "the model's state";
}

}  // namespace
