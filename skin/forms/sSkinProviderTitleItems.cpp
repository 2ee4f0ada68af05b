// The provider's part of the user title buttons and the title bar: the buttons' places, masks and
// hints, the title bar's area in the title, its items' skin sections and the inputs they are painted
// with (the frame painter paints them), and the hot and pressed states of items.
#include "skin/forms/sFormsSession.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sTitleHint.h"
#include "skin/forms/skTitleBar.h"
#include "skin/forms/skTitleItemAnim.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"

namespace {

constexpr const char* kGlobalSection = "GLOBALINFO";
constexpr Integer kTitleBarGap = 6;      // between the icon or the buttons and the title bar's items
}  // namespace

// ---- user title buttons ----

void TsSkinProvider::PlaceUserButtons(const TskTitleLayout& layout) {
  TsSkinManager* manager = Manager();
  // The title-button mask is looked up once per call and is -1 when there is no manager, so every
  // button then gets no mask.
  const Integer mask = manager != nullptr ? manager->GetMaskIndexByNames(kGlobalSection, "TITLEBUTTON") : -1;
  for (int i = 0; i < titleButtons_->Count(); ++i) {
    TsTitleButton* button = titleButtons_->Items(i);
    TskSysButtonData& data = button->Data;
    // A button with no rectangle in the layout's UserButtons list gets an empty rectangle, so its
    // data is still set and the list is never read past its end.
    const TskTitleRect r = static_cast<size_t>(i) < layout.UserButtons.size() ? layout.UserButtons[static_cast<size_t>(i)]
                                                                               : TskTitleRect{};
    data.Rect = TRect{r.Left, r.Top, r.Right, r.Bottom};
    data.HitCode = UserButtonCode(i);
    data.Big = layout.BigButtons;
    // The shared mask is used only for a button that uses skin data and only while the index is
    // valid; otherwise -1, and ImageIndex copies whichever value was chosen.
    button->MaskIndex = button->UseSkinData() && manager != nullptr && manager->IsValidMaskIndex(mask) ? mask : -1;
    data.ImageIndex = button->MaskIndex;
    // Each button's hit code is entered in the title model with the button's visibility, in button
    // order, before the model is told how many user buttons there are.
    title_.Place(TskHitCode(data.HitCode), button->Visible());
  }
  title_.KeepUserButtons(titleButtons_->Count());
}

void TsSkinProvider::ShowUserButtonHint(Integer code, bool show) {
  // Codes that map to no existing button are ignored, both for showing and for hiding.
  const Integer index = UserButtonIndex(code);
  if (index < 0 || index >= titleButtons_->Count()) return;
  TsTitleButton* button = titleButtons_->Items(index);
  if (show) {
    button->ShowHint(form_);
  } else {
    button->HideHint();
  }
}

// ---- the title bar ----

void TsSkinProvider::SetTitleBar(TsTitleBar* value) {
  // Setting the same bar again does nothing; for a new bar, the old bar's items first lose their
  // animations, handlers and skin data.
  if (titleBar_ == value) return;
  ReleaseTitleItems();
  titleBar_ = value;
  if (titleBar_ != nullptr) titleBar_->FreeNotification(this);
  // Items are set up only while the form is skinned; otherwise LayoutTitleBarIn sets them up once
  // it finds an item without skin data.
  if (titleBar_ != nullptr && FormSkinned()) InitTitleItems();
  if (!LoadingOrDesigning()) RepaintFrame();
}

TskTitleBarItem* TsSkinProvider::TitleItemOfCode(Integer code) const {
  const Integer index = TitleItemIndex(code);
  // An absent bar, a code outside the items or an invisible item all give null, so callers treat
  // hidden items as absent.
  if (titleBar_ == nullptr || index < 0 || index >= titleBar_->Items().Count()) return nullptr;
  TskTitleBarItem* item = titleBar_->Items().Items(index);
  return item->Visible() ? item : nullptr;
}

void TsSkinProvider::LayoutTitleBarIn(const TskTitleInput& in, const TskTitleLayout& layout) {
  if (titleBar_ == nullptr) return;
  // Items added since the skin was applied get their skin data and painter.
  for (int i = 0; i < titleBar_->Items().Count(); ++i)
    if (titleBar_->Items().Items(i)->SkinData == nullptr) {
      // One item without skin data reruns the setup for all items; items that already have skin
      // data keep it, but their section and handlers are set again.
      InitTitleItems();
      break;
    }
  // With a border window the items lie in its picture.
  titleBar_->PictureOrigin = [this] {
    if (const HWND border = extBorder_ ? extBorder_->BorderHandle() : nullptr) {
      RECT r{};
      GetWindowRect(border, &r);
      return TPoint{r.left, r.top};
    }
    return FormScreenOrigin();
  };
  TskTitleBarArea& area = titleBar_->Area;
  area.FullRight = layout.ButtonsRight;
  area.Centre = TitleCentre(in);
  // For example, an icon ending at 22 puts the items' left edge at 28; with no icon the edge is
  // the icon rectangle's right edge.
  area.Left = captionIconRect_.Right + (IconVisible() ? kTitleBarGap : 0);
  area.Top = ::TitleButtonsTop(in);
  area.Right = layout.NextRight - kTitleBarGap;
  // For example, a caption of 23, no shadow and a system border of 8 give a bottom of 31; with a
  // border window the system border is left out, giving 23.
  area.Bottom = in.BorderWindow ? in.CaptionHeight + in.ShadowTop : in.SysBorderWidthNoExt + in.CaptionHeight + in.ShadowTop;
  titleBar_->UpdateLayout();
  for (int i = 0; i < titleBar_->Items().Count(); ++i)
    title_.Place(TskHitCode(TitleItemCode(i)), titleBar_->Items().Items(i)->Visible());
  title_.KeepTitleItems(titleBar_->Items().Count());
}

void TsSkinProvider::AddTitleItemSpots(TskTitleInput& in) const {
  if (titleBar_ == nullptr) return;
  // One spot per item in item order, invisible ones included, so spot j always matches item j;
  // spacing and info items are never hittable, and disabled items and a tab already down do not
  // answer.
  for (int j = 0; j < titleBar_->Items().Count(); ++j) {
    const TskTitleBarItem* item = titleBar_->Items().Items(j);
    TskTitleItemSpot spot;
    spot.Rect = {item->Rect.Left, item->Rect.Top, item->Rect.Right, item->Rect.Bottom};
    spot.Visible = item->Visible();
    spot.Hittable = item->Style() != bsSpacing && item->Style() != bsInfo;
    spot.Answers = item->Enabled() && !(item->Style() == bsTab && item->Down());
    in.TitleItems.push_back(spot);
  }
}

void TsSkinProvider::InitTitleItems() {
  if (titleBar_ == nullptr) return;
  titleBar_->SetTitleModel(&title_);
  for (int i = 0; i < titleBar_->Items().Count(); ++i) {
    TskTitleBarItem* item = titleBar_->Items().Items(i);
    // Existing skin data is kept, so a repeated setup does not lose the state last painted.
    if (item->SkinData == nullptr) item->SkinData = std::make_unique<TskTitleBarItem::TskItemSkinData>();
    InitTitleItemSection(i);
    // A new SkinSection chooses the item's section again.
    item->OnChange = [this](TObject* sender) {
      auto* changed = static_cast<TskTitleBarItem*>(sender);
      // The handler checks for skin data and the bar again, since a change can arrive after the
      // items were released.
      if (changed->SkinData != nullptr && titleBar_ != nullptr) InitTitleItemSection(changed->Index());
    };
    item->PaintHandler = [this](TskTitleBarItem* it, const TRect& r, TBitmap* target) { PaintTitleItem(it, r, target); };
  }
}

void TsSkinProvider::InitTitleItemSection(int index) {
  // The bar and the item's skin data must exist; both indices start at -1, so a missing manager or
  // an unknown name leaves the item with no section.
  TskTitleBarItem* item = titleBar_->Items().Items(index);
  TskTitleBarItem::TskItemSkinData& data = *item->SkinData;
  data.SectionIndex = -1;
  data.BorderIndex = -1;
  TsSkinManager* manager = Manager();
  if (manager == nullptr) return;
  // take keeps the first valid name in call order: the item's own SkinSection, then the style's
  // names; for example, a button without SkinSection whose skin lacks TB_BTN gets TOOLBUTTON.
  auto take = [&](const AnsiString& name) {
    if (data.SectionIndex >= 0) return;
    const Integer section = manager->GetSkinIndex(name);
    if (manager->IsValidSkinIndex(section)) {
      data.SectionIndex = section;
      data.SectionName = name;
    }
  };
  if (!item->SkinSection().empty()) take(item->SkinSection());
  switch (item->Style()) {
    case bsButton: take("TB_BTN"); take("TOOLBUTTON"); break;
    case bsMenu: take("TB_MENUBTN"); break;
    case bsTab: take("TB_TAB"); take("TABTOP"); break;
    default: break;
  }
  // The border mask is looked up only when some section was found.
  if (data.SectionIndex >= 0) data.BorderIndex = manager->GetMaskIndex(data.SectionIndex, data.SectionName, "BORDERSMASK");
}

void TsSkinProvider::PaintTitleItem(TskTitleBarItem* item, const TRect& rect, TBitmap* target) {
  if (item == nullptr || target == nullptr) return;
  // The paint inputs are gathered at paint time, so a repaint uses the current picture, active
  // state and title section.
  const TskTitleItemPaintInput in{Manager(), painter_->Picture(), drawnActive_, TitleSkinIndex(),
                                  FormsSession().UseDefaultCharset()};
  ::PaintTitleItem(in, *item, rect, *target);
}

void TsSkinProvider::SetItemHot(TskTitleBarItem* item, bool hot) {
  if (item == nullptr) return;
  if (hot) {
    if (item->OnMouseEnter) item->OnMouseEnter(item);
    item->PopupHint();
  } else {
    if (item->OnMouseLeave) item->OnMouseLeave(item);
    item->HideHint();
  }
}

void TsSkinProvider::RepaintTitleItem(TskTitleBarItem& item) {
  const TskButtonState state = item.State();
  // The fade runs toward the current state; the last argument is true for every state except
  // normal.
  item.StartFade(state, this, state != btsNormal);
  const bool faded = item.Animation != nullptr && item.Animation->FadeWindow() != nullptr;
  const bool shownOtherwise = item.SkinData != nullptr && item.SkinData->PaintedState != state;
  // Without a fading window (none could be made) the frame shows the new state itself.
  if (state == btsNormal ? shownOtherwise : !faded) RepaintFrame();
}

void TsSkinProvider::ReleaseTitleItems() {
  if (titleBar_ == nullptr) return;
  // The model is detached only while it is still this provider's, so a model set by another owner
  // stays.
  if (titleBar_->TitleModel() == &title_) titleBar_->SetTitleModel(nullptr);
  for (int i = 0; i < titleBar_->Items().Count(); ++i) {
    TskTitleBarItem* item = titleBar_->Items().Items(i);
    item->Animation.reset();
    item->PaintHandler = nullptr;
    item->OnChange = nullptr;
    item->SkinData.reset();
  }
}

void TsSkinProvider::StopTitleItemFades() {
  if (titleBar_ == nullptr) return;
  for (int i = 0; i < titleBar_->Items().Count(); ++i)
    if (TskTitleBarItem* item = titleBar_->Items().Items(i); item->Animation) item->Animation->Stop();
}

void TsSkinProvider::OwnerTitleItemDblClick(Integer code) {
  TskTitleBarItem* item = TitleItemOfCode(code);
  if (item == nullptr) return;
  // The item's animation is dropped before the model's double-click effects run and before the
  // item's Click.
  item->Animation.reset();
  RunTitleEffects(title_.DoubleClickItem(TskHitCode(code)));
  item->Click();
}
