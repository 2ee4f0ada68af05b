/*
 * Lays out, hit-tests, paints and drives a form title's user buttons and title-bar items for a
 * host, keeping their hot and pressed states in the shared TskTitleModel. AddTo feeds their widths
 * and item spots into the pure title input. The layout computed from that input comes back through
 * PlaceButtons and LayOutBar, which write rectangles, masks and hit codes into the buttons and
 * items and place each code in the title model. Codes turn into indices through UserButtonIndex
 * and TitleItemIndex, and every lookup gives nil or nothing for a code out of range. Init hands
 * the items skin data, a painter and a change handler that capture this object, and Release clears
 * them again.
 */
#include "skin/forms/sTitleExtras.h"

#include <algorithm>

#include "skin/forms/sFramePainter.h"
#include "skin/forms/skTitleBar.h"
#include "skin/forms/skTitleItemAnim.h"
#include "skin/manager/sConst.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"

namespace {

constexpr const char* kGlobalSection = "GLOBALINFO";
constexpr Integer kTitleBarGap = 6;  // between the icon or the buttons and the title bar's items
constexpr Integer kDefaultUserButtonWidth = 21;  // without the skin's TITLEBUTTON mask

}  // namespace

TskTitleExtras::TskTitleExtras(IskTitleExtrasHost& host, TskTitleModel& title, TsSkinProvider* collectionOwner)
    : host_(&host), title_(&title), buttons_(std::make_unique<TsTitleButtons>(collectionOwner)) {}

TskTitleExtras::~TskTitleExtras() = default;

// ---- layout and hit test ----

void TskTitleExtras::AddTo(TskTitleInput& in) const {
  const TsSkinManager* manager = host_->ItemsSkin();
  TskTitleMask userMask;
  if (manager != nullptr) {
    // The skin's TITLEBUTTON mask in its global section sets every user button's minimum width;
    // without a manager or a valid mask, userMask stays invalid and the default width applies.
    const Integer index = manager->GetMaskIndexByNames(kGlobalSection, "TITLEBUTTON");
    if (manager->IsValidMaskIndex(index)) {
      const TsMaskData& mask = manager->ma[static_cast<size_t>(index)];
      userMask = {MaskStateWidth(mask), MaskStateHeight(mask)};
    }
  }
  for (int i = 0; i < buttons_->Count(); ++i) {
    TsTitleButton* button = buttons_->Items(i);
    TskUserTitleButton user;
    // A button is as wide as its glyph plus 2 or the mask's state width (21 without a mask),
    // whichever is larger: an 18-pixel glyph gives 20, so 21 wins; a 30-pixel glyph gives 32.
    const Integer glyph = button->Glyph().Empty() ? 0 : button->Glyph().Width() + 2;
    user.Width = std::max<Integer>(glyph, userMask.Valid() ? userMask.StateWidth : kDefaultUserButtonWidth);
    user.Visible = button->Visible();
    user.Enabled = button->Enabled();
    in.UserButtons.push_back(user);
  }
  // User buttons are added even without a bar; items are added only when there is one.
  if (bar_ == nullptr) return;
  for (int j = 0; j < bar_->Items().Count(); ++j) {
    const TskTitleBarItem* item = bar_->Items().Items(j);
    TskTitleItemSpot spot;
    spot.Rect = {item->Rect.Left, item->Rect.Top, item->Rect.Right, item->Rect.Bottom};
    spot.Visible = item->Visible();
    // Spacing and info items take room but are never hit: TitleItemHitCode returns 0 for them, so
    // the point falls through to the caption.
    spot.Hittable = item->Style() != bsSpacing && item->Style() != bsInfo;
    // A disabled item, or a tab already down, is hit but does not answer: its hit code is -1.
    spot.Answers = item->Enabled() && !(item->Style() == bsTab && item->Down());
    in.TitleItems.push_back(spot);
  }
}

void TskTitleExtras::AddButtonRects(TskTitleLayout& layout) const {
  for (int i = 0; i < buttons_->Count(); ++i) {
    const TRect& r = buttons_->Items(i)->Data.Rect;
    layout.UserButtons.push_back({r.Left, r.Top, r.Right, r.Bottom});
  }
}

void TskTitleExtras::PlaceButtons(const TskTitleLayout& layout) {
  const TsSkinManager* manager = host_->ItemsSkin();
  // The mask is looked up once for all buttons, and is -1 without a manager.
  const Integer mask = manager != nullptr ? manager->GetMaskIndexByNames(kGlobalSection, "TITLEBUTTON") : -1;
  for (int i = 0; i < buttons_->Count(); ++i) {
    TsTitleButton* button = buttons_->Items(i);
    TskSysButtonData& data = button->Data;
    // A button that has no rectangle in the layout gets an empty one.
    const TskTitleRect r = static_cast<size_t>(i) < layout.UserButtons.size() ? layout.UserButtons[static_cast<size_t>(i)]
                                                                               : TskTitleRect{};
    data.Rect = TRect{r.Left, r.Top, r.Right, r.Bottom};
    // Codes follow the collection order, so index i gives UserButtonCode(i), and UserButtonIndex
    // leads back to i.
    data.HitCode = UserButtonCode(i);
    data.Big = layout.BigButtons;
    // Only buttons that use skin data get the TITLEBUTTON mask; the others keep -1 and paint
    // without one.
    button->MaskIndex = button->UseSkinData() && manager != nullptr && manager->IsValidMaskIndex(mask) ? mask : -1;
    data.ImageIndex = button->MaskIndex;
    // Every user button's code is placed in the title model with its visibility before
    // KeepUserButtons receives the collection's count.
    title_->Place(TskHitCode(data.HitCode), button->Visible());
  }
  title_->KeepUserButtons(buttons_->Count());
}

void TskTitleExtras::LayOutBar(const TskTitleInput& in, const TskTitleLayout& layout, Integer iconRight, bool iconShown) {
  if (bar_ == nullptr) return;
  // Items added since the skin was applied get their skin data and painter.
  for (int i = 0; i < bar_->Items().Count(); ++i)
    if (bar_->Items().Items(i)->SkinData == nullptr) {
      // One Init covers every item, so the loop stops at the first item that has no skin data.
      Init();
      break;
    }
  // With a border window the items lie in its picture.
  bar_->PictureOrigin = [host = host_] { return host->ItemsPictureOrigin(); };
  TskTitleBarArea& area = bar_->Area;
  area.FullRight = layout.ButtonsRight;
  area.Centre = TitleCentre(in);
  // The bar starts after the caption icon, 6 pixels beyond it when the icon shows: an icon ending
  // at 24 gives a left edge of 30.
  area.Left = iconRight + (iconShown ? kTitleBarGap : 0);
  area.Top = ::TitleButtonsTop(in);
  // NextRight is where the layout stopped placing buttons, so the bar ends 6 pixels before the
  // leftmost button.
  area.Right = layout.NextRight - kTitleBarGap;
  // Without a border window the bottom also counts the system border above the caption.
  area.Bottom = in.BorderWindow ? in.CaptionHeight + in.ShadowTop : in.SysBorderWidthNoExt + in.CaptionHeight + in.ShadowTop;
  bar_->UpdateLayout();
  for (int i = 0; i < bar_->Items().Count(); ++i)
    title_->Place(TskHitCode(TitleItemCode(i)), bar_->Items().Items(i)->Visible());
  // Items are placed by their title-item codes, as the user buttons were, before the model gets
  // their count.
  title_->KeepTitleItems(bar_->Items().Count());
}

void TskTitleExtras::AddLooks(TskTitlePaintInput& in) const {
  for (int i = 0; i < buttons_->Count(); ++i) {
    TsTitleButton* button = buttons_->Items(i);
    const TskSysButtonData& data = button->Data;
    // Hidden buttons get no look; the state is read from the title model by the button's code, not
    // from the button.
    if (button->Visible())
      in.UserButtons.push_back(TskTitleButtonLook{true, button->Enabled(), data.ImageIndex, data.Rect,
                                                  title_->State(TskHitCode(UserButtonCode(i))), &button->Glyph()});
  }
  in.Bar = bar_;
}

// ---- the buttons and items of codes ----

TskTitleBarItem* TskTitleExtras::ItemOfCode(Integer code) const {
  // An out-of-range code or a hidden item gives nil, so callers treat it as no item.
  const Integer index = TitleItemIndex(code);
  if (bar_ == nullptr || index < 0 || index >= bar_->Items().Count()) return nullptr;
  TskTitleBarItem* item = bar_->Items().Items(index);
  return item->Visible() ? item : nullptr;
}

TsTitleButton* TskTitleExtras::VisibleButton(Integer code) const {
  const Integer index = UserButtonIndex(code);
  if (index < 0 || index >= buttons_->Count()) return nullptr;
  TsTitleButton* button = buttons_->Items(index);
  return button->Visible() ? button : nullptr;
}

TskSysButtonData* TskTitleExtras::ButtonOfCode(Integer code) {
  TsTitleButton* button = VisibleButton(code);
  if (button == nullptr) return nullptr;
  button->Data.HitCode = code;
  return &button->Data;
}

TBitmap* TskTitleExtras::Glyph(Integer code) const {
  const Integer index = UserButtonIndex(code);
  if (index < 0 || index >= buttons_->Count()) return nullptr;
  TBitmap& glyph = buttons_->Items(index)->Glyph();
  // An empty glyph counts as none.
  return glyph.Empty() ? nullptr : &glyph;
}

// ---- the title model's effects and the mouse ----

void TskTitleExtras::ShowHint(Integer code, bool show) {
  const Integer index = UserButtonIndex(code);
  if (index < 0 || index >= buttons_->Count()) return;
  TsTitleButton* button = buttons_->Items(index);
  if (show) {
    button->ShowHint(host_->ItemsForm());
  } else {
    button->HideHint();
  }
}

void TskTitleExtras::SetItemHot(Integer code, bool hot) {
  TskTitleBarItem* item = ItemOfCode(code);
  if (item == nullptr) return;
  if (hot) {
    if (item->OnMouseEnter) item->OnMouseEnter(item);
    item->PopupHint();
  } else {
    if (item->OnMouseLeave) item->OnMouseLeave(item);
    item->HideHint();
  }
}

void TskTitleExtras::ShowItemState(Integer code) {
  TskTitleBarItem* item = ItemOfCode(code);
  if (item == nullptr) return;
  const TskButtonState state = item->State();
  // The third argument fades in only towards a hot or pressed state; back to normal the fading
  // runs the other way.
  item->StartFade(state, &host_->ItemsFadeOwner(), state != btsNormal);
  const bool faded = item->Animation != nullptr && item->Animation->FadeWindow() != nullptr;
  // Back to normal, the frame repaints only when it last painted the item in another state;
  // towards hot or pressed, it repaints only when no fading window shows the picture.
  const bool shownOtherwise = item->SkinData != nullptr && item->SkinData->PaintedState != state;
  // Without a fading window (none could be made) the frame shows the new state itself.
  if (state == btsNormal ? shownOtherwise : !faded) host_->RepaintItemsFrame();
}

void TskTitleExtras::DropTabPicture(Integer code) {
  // With the image freed, the next frame builds the tab's picture afresh.
  if (TskTitleBarItem* item = ItemOfCode(code); item != nullptr && item->Animation) item->Animation->FreeImage();
}

bool TskTitleExtras::ButtonDown(Integer code, TPoint p) {
  const Integer index = UserButtonIndex(code);
  // IsUserButtonCode keeps other codes out; only an existing button gets the press, at a point in
  // form coordinates.
  if (!IsUserButtonCode(code) || index >= buttons_->Count()) return false;
  // Only the left button is passed, with no shift keys.
  buttons_->Items(index)->MouseDown(mbLeft, TShiftState{}, p.X, p.Y);
  return true;
}

bool TskTitleExtras::ButtonUp(Integer code, TPoint p) {
  const Integer index = UserButtonIndex(code);
  if (!IsUserButtonCode(code) || index >= buttons_->Count()) return false;
  buttons_->Items(index)->MouseUp(mbLeft, TShiftState{}, p.X, p.Y);
  return true;
}

void TskTitleExtras::DoubleClick(Integer code) {
  TskTitleBarItem* item = ItemOfCode(code);
  if (item == nullptr) return;
  // The item's fading goes first; then the model's double-click effects run, and then the item's
  // click.
  item->Animation.reset();
  host_->RunItemEffects(title_->DoubleClickItem(TskHitCode(code)));
  item->Click();
}

// ---- the items' skin ----

void TskTitleExtras::Init() {
  if (bar_ == nullptr) return;
  bar_->SetTitleModel(title_);
  for (int i = 0; i < bar_->Items().Count(); ++i) {
    TskTitleBarItem* item = bar_->Items().Items(i);
    // Existing skin data is kept; only items without it get a fresh record.
    if (item->SkinData == nullptr) item->SkinData = std::make_unique<TskTitleBarItem::TskItemSkinData>();
    InitSection(i);
    // A new SkinSection chooses the item's section again.
    item->OnChange = [this](TObject* sender) {
      auto* changed = static_cast<TskTitleBarItem*>(sender);
      // It acts only while the item still has skin data and a bar is set.
      if (changed->SkinData != nullptr && bar_ != nullptr) InitSection(changed->Index());
    };
    item->PaintHandler = [this](TskTitleBarItem* it, const TRect& r, TBitmap* target) { PaintItem(it, r, target); };
  }
}

void TskTitleExtras::InitSection(int index) {
  TskTitleBarItem* item = bar_->Items().Items(index);
  TskTitleBarItem::TskItemSkinData& data = *item->SkinData;
  // Both indexes are reset first, so an item whose sections are all missing from the skin ends
  // with -1 for both.
  data.SectionIndex = -1;
  data.BorderIndex = -1;
  const TsSkinManager* manager = host_->ItemsSkin();
  if (manager == nullptr) return;
  auto take = [&](const AnsiString& name) {
    // The first valid section wins, so the order of the calls below sets their priority.
    if (data.SectionIndex >= 0) return;
    const Integer section = manager->GetSkinIndex(name);
    if (manager->IsValidSkinIndex(section)) {
      data.SectionIndex = section;
      data.SectionName = name;
    }
  };
  // The item's own SkinSection is tried first; a button whose skin lacks it and TB_BTN falls back
  // to TOOLBUTTON.
  if (!item->SkinSection().empty()) take(item->SkinSection());
  switch (item->Style()) {
    case bsButton: take("TB_BTN"); take("TOOLBUTTON"); break;
    case bsMenu: take("TB_MENUBTN"); break;
    case bsTab: take("TB_TAB"); take("TABTOP"); break;
    default: break;
  }
  if (data.SectionIndex >= 0) data.BorderIndex = manager->GetMaskIndex(data.SectionIndex, data.SectionName, "BORDERSMASK");
}

void TskTitleExtras::PaintItem(TskTitleBarItem* item, const TRect& rect, TBitmap* target) const {
  // A null item or target paints nothing.
  if (item == nullptr || target == nullptr) return;
  ::PaintTitleItem(host_->ItemPaintInput(), *item, rect, *target);
}

void TskTitleExtras::Release() {
  if (bar_ == nullptr) return;
  // The bar's model is cleared only while it is still this title's, so a bar since given to
  // another title keeps that one.
  if (bar_->TitleModel() == title_) bar_->SetTitleModel(nullptr);
  for (int i = 0; i < bar_->Items().Count(); ++i) {
    TskTitleBarItem* item = bar_->Items().Items(i);
    // Fading, painter, change handler and skin data all go, so no item is left holding a link to
    // this object.
    item->Animation.reset();
    item->PaintHandler = nullptr;
    item->OnChange = nullptr;
    item->SkinData.reset();
  }
}

void TskTitleExtras::StopFades() {
  if (bar_ == nullptr) return;
  for (int i = 0; i < bar_->Items().Count(); ++i)
    if (TskTitleBarItem* item = bar_->Items().Items(i); item->Animation) item->Animation->Stop();
}

void TskTitleExtras::FreeButtonEffects(void (*free)(TskSysButtonData&)) {
  // The caller's function decides what is freed from each button's record.
  for (int i = 0; i < buttons_->Count(); ++i) free(buttons_->Items(i)->Data);
}
