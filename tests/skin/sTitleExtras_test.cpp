// The title's user buttons and title-bar items, alone over a fake form with the built-in skin: their
// widths and places from the title layout, the codes they answer, their sections, the model's hot and
// pressed states shown, and the mouse and clicks reaching the buttons' and items' owners.
#include "skin/forms/sTitleExtras.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/SkinFixture.h"
#include "skin/forms/skTitleBar.h"
#include "skin/manager/sConst.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"

using namespace skintest;

namespace {

// Stands in for the form's title. It hands the extras the skin, counts frame repaints and collects
// every effect the extras run. Its button and item queries ask the extras back, so extras must be
// set before any query. ItemIsTab expects its code to name an item.
class FakeTitle : public IskTitleExtrasHost, public IskTitleButtons, public IskFadeOwner {
 public:
  const TsSkinManager* skin = nullptr;
  TskTitleExtras* extras = nullptr;
  std::vector<TskTitleEffect> effects;
  int repaints = 0;

  const TsSkinManager* ItemsSkin() const override { return skin; }
  TCustomForm* ItemsForm() const override { return nullptr; }
  // The bar's picture origin comes from here, and the bar test checks that it reads {30, 20}.
  TPoint ItemsPictureOrigin() const override { return TPoint{30, 20}; }
  TskTitleItemPaintInput ItemPaintInput() override { return TskTitleItemPaintInput{}; }
  IskFadeOwner& ItemsFadeOwner() override { return *this; }
  // Effects are appended and never cleared, so a test sees every effect since its start.
  void RunItemEffects(const TskTitleEffects& run) override { effects.insert(effects.end(), run.begin(), run.end()); }
  void RepaintItemsFrame() override { ++repaints; }

  bool HasButton(TskHitCode code) override { return extras->ButtonOfCode(code.Value()) != nullptr; }
  bool HasItem(TskHitCode code) override { return extras->ItemOfCode(code.Value()) != nullptr; }
  bool ItemIsTab(TskHitCode code) override { return extras->ItemOfCode(code.Value())->Style() == bsTab; }
  bool MaximizeAllowed() override { return true; }
  bool ButtonFades(TskHitCode) override { return false; }

  // No window: the items' fadings make none, and the frame shows their states.
  HWND FadeOwnerWindow() const override { return nullptr; }
  HWND FadeBorderWindow() const override { return nullptr; }
  TsSkinManager* FadeManager() const override { return nullptr; }
  TBitmap* FadeGlyph(Integer) const override { return nullptr; }
};

// The members are built in declaration order: the model from the host and pressed_, and the extras
// from the host and the model. This order must stay as it is.
class TitleExtrasTest : public SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    // The skin is the fixture's manager, so it is only available after SkinFixture::SetUp.
    host_.skin = manager_;
    host_.extras = &extras_;
  }
  void TearDown() override {
    // Release runs first so the extras drop what they gave the bar's items before the form owning
    // the bar is deleted.
    extras_.Release();
    delete form_;
    form_ = nullptr;
    SkinFixture::TearDown();
  }
  TsTitleButton* AddButton() { return static_cast<TsTitleButton*>(extras_.Buttons().Add()); }
  // Made on first use: a form owning one bar, given to the extras once. Later calls return that
  // same bar.
  TsTitleBar* Bar() {
    if (form_ == nullptr) {
      form_ = New<TForm>(nullptr);
      bar_ = New<TsTitleBar>(form_);
      extras_.SetBar(bar_);
    }
    return bar_;
  }
  TskTitleBarItem* AddItem(TskBtnStyle style) {
    auto* item = static_cast<TskTitleBarItem*>(Bar()->Items().Add());
    item->SetStyle(style);
    return item;
  }
  // A title 300 wide whose layout leaves the bar 60..240.
  static TskTitleInput Input() {
    TskTitleInput in;
    in.FormWidth = 300;
    in.FormHeight = 200;
    in.SysCaptionHeight = in.CaptionHeight = 19;
    in.FrameWidth = in.SysBorderWidth = in.SysBorderWidthNoExt = 4;
    return in;
  }
  // The width of one state of the GLOBALINFO/TITLEBUTTON mask, or 21 when the skin lacks it. A
  // plain button takes this width.
  Integer UserMaskWidth() const {
    const Integer mask = manager_->GetMaskIndexByNames("GLOBALINFO", "TITLEBUTTON");
    return manager_->IsValidMaskIndex(mask) ? MaskStateWidth(manager_->ma[static_cast<size_t>(mask)]) : 21;
  }

  FakeTitle host_;
  bool pressed_ = false;
  TskTitleModel model_{host_, pressed_};
  TskTitleExtras extras_{host_, model_, nullptr};
  TForm* form_ = nullptr;
  TsTitleBar* bar_ = nullptr;
};

TEST_F(TitleExtrasTest, UserButtonsAreAsWideAsTheirMaskOrGlyphAndTakeTheLayoutsPlaces) {
  TsTitleButton* plain = AddButton();
  TsTitleButton* wide = AddButton();
  // The glyph is 10 wider than the mask, so the button takes the glyph width plus two. With the
  // fallback 21, the glyph is 31 and the button 33.
  wide->Glyph().SetSize(UserMaskWidth() + 10, 8);
  TsTitleButton* hidden = AddButton();
  hidden->SetVisible(false);
  hidden->SetEnabled(false);
  hidden->SetUseSkinData(false);

  TskTitleInput in = Input();
  extras_.AddTo(in);
  ASSERT_EQ(in.UserButtons.size(), 3u);
  EXPECT_EQ(in.UserButtons[0].Width, UserMaskWidth());
  EXPECT_EQ(in.UserButtons[1].Width, UserMaskWidth() + 12) << "the glyph and a pixel each side";
  EXPECT_FALSE(in.UserButtons[2].Visible);
  EXPECT_FALSE(in.UserButtons[2].Enabled);

  TskTitleLayout layout;
  // Rectangles are given in button order, and the hidden third button gets an empty one.
  layout.UserButtons = {{200, 4, 221, 25}, {170, 4, 199, 25}, {0, 0, 0, 0}};
  layout.BigButtons = true;
  // Placing gives each button its rectangle, its code and the big flag. It also picks the skin
  // mask, or -1 when the mask is invalid or the button is hidden, and sets the model state: normal
  // when shown, hidden otherwise.
  extras_.PlaceButtons(layout);
  const Integer mask = manager_->GetMaskIndexByNames("GLOBALINFO", "TITLEBUTTON");
  const struct {
    TsTitleButton* button;
    TRect rect;
    Integer mask;
    TskButtonState state;
  } expected[] = {{plain, {200, 4, 221, 25}, manager_->IsValidMaskIndex(mask) ? mask : -1, btsNormal},
                  {wide, {170, 4, 199, 25}, manager_->IsValidMaskIndex(mask) ? mask : -1, btsNormal},
                  {hidden, {}, -1, btsHidden}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].button->Data.Rect, expected[i].rect);
    EXPECT_EQ(expected[i].button->Data.HitCode, UserButtonCode(i));
    EXPECT_EQ(expected[i].button->MaskIndex, expected[i].mask);
    EXPECT_TRUE(expected[i].button->Data.Big);
    EXPECT_EQ(model_.State(TskHitCode(UserButtonCode(i))), expected[i].state);
  }
  // The hit test takes the rectangles back in the order of the codes.
  TskTitleLayout hit;
  extras_.AddButtonRects(hit);
  ASSERT_EQ(hit.UserButtons.size(), 3u);
  EXPECT_EQ(hit.UserButtons[1].Left, 170);
  // A button that goes takes its state with it.
  extras_.Buttons().Delete(2);
  extras_.PlaceButtons(layout);
  EXPECT_EQ(model_.State(TskHitCode(UserButtonCode(2))), btsHidden);
}

// Code 1 names the hidden second button and code 2 names nothing, so neither finds a match. Button
// and item codes never answer for each other, and HTCLOSE and 0 match neither.
TEST_F(TitleExtrasTest, CodesFindOnlyVisibleButtonsAndItems) {
  AddButton();
  AddButton()->SetVisible(false);
  AddItem(bsButton);
  AddItem(bsButton)->SetVisible(false);
  const struct {
    Integer code;
    bool button, item;
  } cases[] = {{UserButtonCode(0), true, false}, {UserButtonCode(1), false, false}, {UserButtonCode(2), false, false},
               {TitleItemCode(0), false, true},  {TitleItemCode(1), false, false}, {TitleItemCode(2), false, false},
               {HTCLOSE, false, false},          {0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TskSysButtonData* data = extras_.ButtonOfCode(c.code);
    EXPECT_EQ(data != nullptr, c.button);
    if (data != nullptr) {
      EXPECT_EQ(data->HitCode, c.code);
    }
    EXPECT_EQ(extras_.ItemOfCode(c.code) != nullptr, c.item);
  }
}

TEST_F(TitleExtrasTest, TheBarLiesBetweenTheIconAndTheButtonsAndItsItemsShow) {
  AddItem(bsButton)->SetWidth(40);
  AddItem(bsTab)->SetVisible(false);
  const TskTitleInput in = Input();
  TskTitleLayout layout;
  layout.ButtonsRight = 280;
  layout.NextRight = 230;
  // The same layout is run with and without the icon: the bar starts at 30 with it and at the
  // given 24 without. NextRight 230 gives a right end of 224, FullRight is ButtonsRight 280, and
  // Bottom is 4 + 19 = 23.
  for (const bool iconShown : {true, false}) {
    SCOPED_TRACE(iconShown ? "icon" : "no icon");
    extras_.LayOutBar(in, layout, 24, iconShown);
    EXPECT_EQ(bar_->Area.Left, iconShown ? 30 : 24);
    EXPECT_EQ(bar_->Area.Right, 224);
    EXPECT_EQ(bar_->Area.FullRight, 280);
    EXPECT_EQ(bar_->Area.Bottom, in.SysBorderWidthNoExt + in.CaptionHeight);
  }
  EXPECT_EQ(bar_->PictureOrigin(), (TPoint{30, 20}));
  // Laying out the bar also set the model state of each item from its visibility.
  EXPECT_EQ(model_.State(TskHitCode(TitleItemCode(0))), btsNormal);
  EXPECT_EQ(model_.State(TskHitCode(TitleItemCode(1))), btsHidden);
  // The layout gave the items their skin: a section each, and the model that keeps their states.
  EXPECT_EQ(bar_->TitleModel(), &model_);
  ASSERT_NE(bar_->Items().Items(0)->SkinData, nullptr);
  EXPECT_GE(bar_->Items().Items(0)->SkinData->SectionIndex, 0);
  const TskTitleBarItem* item = bar_->Items().Items(0);
  // AddTo then reports the items' places for the hit test. The hidden tab is listed but marked not
  // visible.
  TskTitleInput spots = Input();
  extras_.AddTo(spots);
  ASSERT_EQ(spots.TitleItems.size(), 2u);
  EXPECT_EQ(spots.TitleItems[0].Rect.Left, item->Rect.Left);
  EXPECT_TRUE(spots.TitleItems[0].Answers);
  EXPECT_FALSE(spots.TitleItems[1].Visible);

  // Release undoes what the layout gave: no model on the bar, no skin data and no paint handler on
  // the items.
  extras_.Release();
  EXPECT_EQ(bar_->TitleModel(), nullptr);
  EXPECT_EQ(bar_->Items().Items(0)->SkinData, nullptr);
  EXPECT_FALSE(bar_->Items().Items(0)->PaintHandler);
}

TEST_F(TitleExtrasTest, ItemsHearTheMouseComeAndGoAndShowTheirState) {
  TskTitleBarItem* item = AddItem(bsButton);
  extras_.Init();
  std::vector<std::string> heard;
  item->OnMouseEnter = [&](TObject*) { heard.push_back("enter"); };
  item->OnMouseLeave = [&](TObject*) { heard.push_back("leave"); };
  const Integer code = TitleItemCode(0);
  // Enter and leave each fire once per change of hot, and a code without an item is ignored.
  extras_.SetItemHot(code, true);
  extras_.SetItemHot(code, false);
  extras_.SetItemHot(TitleItemCode(5), true);  // no such item
  EXPECT_EQ(heard, (std::vector<std::string>{"enter", "leave"}));

  // Without a fading window the frame shows a hot item; back to normal only when the picture shows
  // the item otherwise.
  model_.Place(TskHitCode(code), true);
  model_.Hover(TskHitCode(code), false);
  ASSERT_EQ(item->State(), btsHot);
  // With no fading window, showing the hot state means one repaint of the frame.
  extras_.ShowItemState(code);
  EXPECT_EQ(host_.repaints, 1);
  model_.Hover(kHitNone, false);
  // Once the item is back to normal, a repaint happens only if the painted state differs. Painted
  // normal means no repaint; painted hot means a second one.
  item->SkinData->PaintedState = btsNormal;
  extras_.ShowItemState(code);
  EXPECT_EQ(host_.repaints, 1) << "the picture shows it normal already";
  item->SkinData->PaintedState = btsHot;
  extras_.ShowItemState(code);
  EXPECT_EQ(host_.repaints, 2);
}

TEST_F(TitleExtrasTest, ClicksReachTheButtonsAndItemsOwners) {
  TsTitleButton* button = AddButton();
  std::vector<std::string> heard;
  button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
    heard.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  };
  button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
    heard.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  };
  // A button's down and up reach its owner with the point given.
  EXPECT_TRUE(extras_.ButtonDown(UserButtonCode(0), TPoint{5, 6}));
  EXPECT_TRUE(extras_.ButtonUp(UserButtonCode(0), TPoint{7, 8}));
  // A code with no button, or an item's code, returns false and reaches nobody.
  EXPECT_FALSE(extras_.ButtonDown(UserButtonCode(1), TPoint{}));
  EXPECT_FALSE(extras_.ButtonUp(TitleItemCode(0), TPoint{}));
  EXPECT_EQ(heard, (std::vector<std::string>{"down 5,6", "up 7,8"}));

  TskTitleBarItem* item = AddItem(bsButton);
  extras_.Init();
  int clicks = 0;
  item->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, item);
    ++clicks;
  };
  const TskHitCode code(TitleItemCode(0));
  // The item is placed under the mouse first. A double click then clicks it once, with the item as
  // sender, and runs an effect showing it hot again.
  model_.Place(code, true);
  extras_.DoubleClick(code.Value());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(model_.Hot(), code) << "the item is hot again";
  EXPECT_FALSE(host_.effects.empty()) << "its hot state is shown";
  // A code with no item clicks nothing.
  extras_.DoubleClick(TitleItemCode(3));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
