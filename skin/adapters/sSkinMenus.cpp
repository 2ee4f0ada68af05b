// The menu engine: hooking of the application's menus (bar items and popup items) and the measuring of
// popup items.
#include "skin/adapters/sSkinMenus.h"

#include <windows.h>

#include <algorithm>

#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skSBMnuWnd.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Control.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GraphicsObjects.h"
#include "vcl/gui/ImageList.h"
#include "vcl/gui/MainMenu.h"
#include "vcl/gui/PopupMenu.h"
#include "vcl/gui/Screen.h"

namespace {

// DT_CALCRECT makes DrawText only measure: nothing is drawn and the rectangle is adjusted to the
// text, with lines broken at the rectangle's width and tabs expanded.
constexpr UINT kMeasureFlags = DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_WORDBREAK;

bool BeingDestroyed(const TComponent* component) {
  return component->ComponentState().Contains(csDestroying);
}

// The target takes the source's values one by one: a font that already matches is kept (a changed
// font makes the canvas realize a new one, which costs more than painting an item).
void MatchFont(TFont& target, const TFont& source) {
  target.SetName(source.Name());
  target.SetHeight(source.Height());
  target.SetStyle(source.Style());
  target.SetColor(source.Color());
  target.SetCharset(source.Charset());
  target.SetPitch(source.Pitch());
}

// The item is in a column that a Break started (it or an item before it in its parent has Break).
bool InLaterColumn(const TMenuItem* item) {
  // The loop includes the item itself. For items A, B (Break), C, it gives false for A and true
  // for B and C. An item its parent cannot find (IndexOf -1) runs no pass and gives false.
  const TMenuItem* parent = item->Parent();
  if (parent == nullptr) return false;
  for (int i = 0, n = parent->IndexOf(item); i <= n; ++i)
    if (parent->Items(i)->Break()) return true;
  return false;
}

}  // namespace

// The four method pointers are bound to this engine once. They are used to install the handlers
// and also to recognise them again, because ClearOwnSlots removes a slot's handler only when it
// compares equal to one of these.
TsSkinableMenus::TsSkinableMenus(TsSkinManager* owner)
    : measure_(this, &TsSkinableMenus::MeasurePopupItem),
      draw_(this, &TsSkinableMenus::DrawPopupItem),
      barMeasure_(this, &TsSkinableMenus::MeasureBarItem),
      barDraw_(this, &TsSkinableMenus::DrawBarItem),
      captionFont_(std::make_unique<TFont>()),
      manager_(owner) {}

TsSkinableMenus::~TsSkinableMenus() { manager_ = nullptr; }

bool TsSkinableMenus::Designing() const {
  return manager_ != nullptr && manager_->ComponentState().Contains(csDesigning);
}

bool TsSkinableMenus::SkinnedPopups() const { return manager_ != nullptr && manager_->SkinnedPopups(); }

// UpdateMenus stores the new value in active_, so a second call with the same value re-hooks
// nothing.
void TsSkinableMenus::SetActive(bool value) {
  if (value == active_) return;
  UpdateMenus(value);
}

void TsSkinableMenus::SyncActive() {
  if (manager_ != nullptr) SetActive(manager_->SkinData.Active);
}

// ---- hooking ----

namespace {

// A slot that holds no handler gets the engine's; a slot that holds the engine's is emptied.
void FillFreeSlots(TMenuItem* item, const TMenuMeasureItemEvent& measure, const TAdvancedMenuDrawItemEvent& draw) {
  // Each slot is handled on its own. An item whose OnMeasureItem the application set, but whose
  // OnAdvancedDrawItem is empty, gets only the engine's draw handler.
  if (!item->OnMeasureItem) item->OnMeasureItem = measure;
  if (!item->OnAdvancedDrawItem) item->OnAdvancedDrawItem = draw;
}

void ClearOwnSlots(TMenuItem* item, const TMenuMeasureItemEvent& measure, const TAdvancedMenuDrawItemEvent& draw) {
  // Equality with the engine's own pointer is the only test, so a handler the application put in
  // the slot stays.
  if (item->OnMeasureItem == measure) item->OnMeasureItem = TMenuMeasureItemEvent();
  if (item->OnAdvancedDrawItem == draw) item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent();
}

// The bar items paint over the menu line of a skinned form: the bar of a form without a skin stays the
// system's (owner-drawn, its items would paint nothing). A skinned form hooks its menu itself.
bool ShownOnSkinnedForm(const TMainMenu* menu) {
  // Screen is checked on every pass. The first form that shows this menu decides, and a form whose
  // window has no handle yet counts as unskinned.
  for (int i = 0; Screen != nullptr && i < Screen->CustomFormCount(); ++i) {
    TCustomForm* form = Screen->CustomForms(i);
    if (form->Menu() == menu) return form->HandleAllocated() && WindowIsSkinned(form->Handle());
  }
  return false;
}

}  // namespace

// The popup pair and the bar pair share FillFreeSlots and ClearOwnSlots and differ only in which
// bound handlers they pass.
void TsSkinableMenus::SetPopupHandlers(TMenuItem* item) { FillFreeSlots(item, measure_, draw_); }
void TsSkinableMenus::ClearPopupHandlers(TMenuItem* item) { ClearOwnSlots(item, measure_, draw_); }
void TsSkinableMenus::SetBarHandlers(TMenuItem* item) { FillFreeSlots(item, barMeasure_, barDraw_); }
void TsSkinableMenus::ClearBarHandlers(TMenuItem* item) { ClearOwnSlots(item, barMeasure_, barDraw_); }

bool TsSkinableMenus::IsTopMainMenuItem(const TMenuItem* item) const {
  const TMenu* menu = item != nullptr ? item->GetParentMenu() : nullptr;
  // A nil item gives a nil menu, and the dynamic_cast then fails before item is dereferenced.
  // Items nested below a bar item have another parent, so they count as popup items.
  return dynamic_cast<const TMainMenu*>(menu) != nullptr && item->Parent() == menu->Items();
}

void TsSkinableMenus::HookItem(TMenuItem* item, bool enable) {
  if (item == nullptr) return;
  // Disabling clears both kinds of handler, because the item might hold either.
  if (!enable) {
    ClearPopupHandlers(item);
    ClearBarHandlers(item);
    return;
  }
  // The bar items of a main menu are drawn over the form's menu line, not as popup items. Like the
  // popup handlers, the bar handlers never replace what the application set.
  if (IsTopMainMenuItem(item))
    SetBarHandlers(item);
  else if (SkinnedPopups())
    SetPopupHandlers(item);
}

// Only the sub-items are touched, at every depth, never the item itself. Top items of a main menu
// are skipped when enabling, so that they keep the bar handlers. This method does not check
// SkinnedPopups, so callers pass enable already combined with it.
void TsSkinableMenus::HookSubItems(TMenuItem* item, bool enable) {
  if (item == nullptr) return;
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (enable) {
      if (!IsTopMainMenuItem(sub)) SetPopupHandlers(sub);
    } else {
      ClearPopupHandlers(sub);
    }
    HookSubItems(sub, enable);
  }
}

void TsSkinableMenus::HookPopupMenu(TPopupMenu* menu, bool enable) {
  if (menu == nullptr) return;
  // OwnerDraw follows the skin, while maNone is switched by enable alone.
  menu->SetOwnerDraw(enable && SkinnedPopups());
  TMenuAnimations animation = menu->MenuAnimation();
  if (enable)
    animation.Include(maNone);
  else
    animation.Exclude(maNone);
  menu->SetMenuAnimation(animation);
  HookSubItems(menu->Items(), enable && SkinnedPopups());
}

// The manager's state is read once, before the loop. With enable set and the manager off, no item
// gets handlers, but OwnerDraw is still set at the end.
void TsSkinableMenus::HookMainMenu(TMainMenu* menu, bool enable) {
  if (menu == nullptr) return;
  const bool managerActive = manager_ != nullptr && manager_->Active();
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    TMenuItem* item = menu->Items()->Items(i);
    if (!enable) {
      ClearBarHandlers(item);
      continue;
    }
    if (!managerActive) continue;
    // Returning here also skips the OwnerDraw change below. This happens only when the menu has at
    // least one item and the manager is on.
    if (!SkinnedPopups()) return;  // the menu stays as the system draws it
    SetBarHandlers(item);
  }
  // A menu without items or one being destroyed keeps its OwnerDraw as it is.
  if (!BeingDestroyed(menu) && menu->Items()->Count() > 0) menu->SetOwnerDraw(enable);
}

// Components are handled before the components they own, and the walk follows ownership, not menu
// structure. A main menu is always unhooked when deactivating but hooked only when a skinned form
// shows it. Its top items go to HookMainMenu, and the items below them get popup handlers through
// HookSubItems.
void TsSkinableMenus::HookComponent(TComponent* component, bool active) {
  if (auto* popup = dynamic_cast<TPopupMenu*>(component)) {
    HookPopupMenu(popup, active && SkinnedPopups());
  } else if (auto* menu = dynamic_cast<TMainMenu*>(component)) {
    if (!active || ShownOnSkinnedForm(menu)) {
      HookMainMenu(menu, active);
      for (int i = 0; i < menu->Items()->Count(); ++i) HookSubItems(menu->Items()->Items(i), active && SkinnedPopups());
    }
  } else if (auto* item = dynamic_cast<TMenuItem*>(component)) {
    // A free-standing item whose menu is not a main menu has its sub-items hooked as popup items.
    if (dynamic_cast<const TMainMenu*>(item->GetParentMenu()) == nullptr) HookSubItems(item, active && SkinnedPopups());
  }
  for (int i = 0; i < component->ComponentCount(); ++i) HookComponent(component->Components(i), active);
}

// The manager owns its engine as the interface its floor knows; this floor made it as TsSkinableMenus.
TsSkinableMenus& SkinableMenus(TsSkinManager& manager) {
  return static_cast<TsSkinableMenus&>(manager.MenuEngine());
}

// active_ is stored before the early return, so Active reports the requested state even at design
// time or without an Application.
void TsSkinableMenus::UpdateMenus(bool active) {
  active_ = active;
  if (Designing() || Application == nullptr) return;
  for (int i = 0; i < Application->ComponentCount(); ++i) HookComponent(Application->Components(i), active);
}

// ---- measuring ----

TPoint TsSkinableMenus::ItemGlyphSize(TMenuItem* item) {
  // An item's own bitmap wins even when image lists exist. Without any images the size is 16 x 16.
  if (item->HasBitmap()) return TPoint{item->Bitmap().Width(), item->Bitmap().Height()};
  const TCustomImageList* images = item->Parent() != nullptr ? item->Parent()->SubMenuImages() : nullptr;
  if (images == nullptr) {
    const TMenu* menu = item->GetParentMenu();
    images = menu != nullptr ? menu->Images() : nullptr;
  }
  if (images != nullptr) return TPoint{images->Width(), images->Height()};
  return TPoint{16, 16};
}

Integer TsSkinableMenus::ExtraLineWidthOf(TMenuItem* item) {
  if (manager_ == nullptr || !manager_->MenuSupport().UseExtraLine || item == nullptr) return 0;
  // The width passed is 0, so this only looks up an existing record and never creates one. With no
  // record yet, the width is 0.
  const TskPopupRecord* record = FindPopupData(item, 0, nullptr, 0);
  return record != nullptr && record->LineShown ? manager_->MenuSupport().ExtraLineWidth : 0;
}

Integer TsSkinableMenus::ExtraWidthOfColumn(TMenuItem* item) { return InLaterColumn(item) ? 0 : ExtraLineWidthOf(item); }

AnsiString TsSkinableMenus::MeasureText(TMenuItem* item) const {
  // A caption item is measured with a dash on each side, and a divider measures as empty. A normal
  // item's shortcut text is appended with no separator, so "Open" with Ctrl+O is measured as
  // "OpenCtrl+O".
  switch (MenuItemTypeOf(item->Caption())) {
    case smCaption:
      return "-" + item->Caption() + "-";
    case smDivider:
      return AnsiString();
    default:
      return item->ShortCut() != scNone ? item->Caption() + ShortCutToText(item->ShortCut()) : item->Caption();
  }
}

Integer TsSkinableMenus::ItemHeight(TCanvas& canvas, TMenuItem* item) {
  const TsMenuItemType type = MenuItemTypeOf(item->Caption());
  // A divider's height does not depend on its text or glyph.
  if (type == smDivider) return PopupItemHeight(type, 0, 0, TskMenuMetrics{Margin, Spacing});
  AnsiString text = item->Caption();
  if (type != smCaption && item->ShortCut() != scNone) text += ShortCutToText(item->ShortCut());
  TRect r{0, 0, 800, 0};
  // DrawText returns the text height, and the adjusted rectangle gives its own height. The larger
  // of the two is taken. Caption items measure without their shortcut.
  const Integer textHeight = std::max<Integer>(DrawTextStr(canvas.Handle(), text, r, kMeasureFlags), r.Height());
  return PopupItemHeight(type, textHeight, ItemGlyphSize(item).Y, TskMenuMetrics{Margin, Spacing});
}

void TsSkinableMenus::SelectItemFont(TCanvas& canvas, TMenuItem* item, TOwnerDrawState state, bool& colorChanged) {
  colorChanged = false;
  if (Screen != nullptr) MatchFont(canvas.Font(), Screen->MenuFont());
  // The font comes from the screen's menu font, with the charset of the form that owns the menu.
  if (TCustomForm* form = MenuOwnerForm(item->GetParentMenu())) canvas.Font().SetCharset(form->Font().Charset());
  TFontStyles style;
  if (item->Default() || state.Contains(odDefault)) style.Include(fsBold);
  // SetStyle replaces the whole style, so any italic or underline from the menu font is dropped.
  // Only bold is kept, for a default item.
  canvas.Font().SetStyle(style);
  if (manager_ != nullptr && manager_->OnGetPopupItemData) {
    const TColor before = canvas.Font().Color();
    TskPopupItemData data{&canvas.Font()};
    manager_->OnGetPopupItemData(item, state, data);
    // colorChanged reports only whether the OnGetPopupItemData event changed the font colour.
    // Changes to other font values are not reported.
    colorChanged = canvas.Font().Color() != before;
  }
  // Measuring goes through DrawText on the raw canvas.Handle. The canvas's font therefore has to
  // be in the DC before that call, which this extent query ensures.
  canvas.TextExtent(" ");  // selects the font into the DC
}

void TsSkinableMenus::MeasurePopupItem(TObject* sender, TCanvas& canvas, Integer& width, Integer& height) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (item == nullptr || BeingDestroyed(item)) return;
  AdaptersSession().SetPopupMeasured(true);
  const TskPopupRecord* record = FindPopupData(item, 0, nullptr, 0);
  const TsMenuItemType type = MenuItemTypeOf(item->Caption());
  bool lineShown = record != nullptr && record->LineShown;
  // Before the popup has a record, the extra-line event is asked directly, using the first item of
  // the parent, which identifies the popup.
  if (record == nullptr && !Designing() && item->Parent() != nullptr && item->Parent()->Count() > 0)
    lineShown = QueryExtraLine(item->Parent()->Items(0));
  bool colorChanged = false;
  SelectItemFont(canvas, item, TOwnerDrawState(), colorChanged);
  // Normal items are measured in a rectangle 800 wide, all other kinds in one 1 pixel wide.
  TRect r{0, 0, type == smNormal ? 800 : 1, 0};
  DrawTextStr(canvas.Handle(), MeasureText(item), r, kMeasureFlags);
  // The extra line widens only items before any Break. With ExtraLineWidth 20, items in the first
  // column get 20 more pixels and items in later columns get none.
  const bool withLine = lineShown && manager_ != nullptr && manager_->MenuSupport().UseExtraLine && !InLaterColumn(item);
  const Integer extra = withLine ? manager_->MenuSupport().ExtraLineWidth : 0;
  width = PopupItemWidth(ItemGlyphSize(item).X, r.Width(), extra, TskMenuMetrics{Margin, Spacing});
  height = ItemHeight(canvas, item);
}

namespace {

// The measured sizes of the visible items of a popup.
std::vector<TskPopupItemSize> MeasuredItems(TCanvas& canvas, TMenuItem* parent) {
  std::vector<TskPopupItemSize> sizes;
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    TskPopupItemSize size;
    size.Visible = item->Visible();
    size.Break = item->Break();
    // Invisible items are still recorded, with their Break flag, but keep the default size.
    // MeasureItem runs whatever handler the item holds, whether the engine's or the application's.
    if (size.Visible) item->MeasureItem(canvas, size.Width, size.Height);
    sizes.push_back(size);
  }
  return sizes;
}

}  // namespace

Integer TsSkinableMenus::PopupHeight(TCanvas& canvas, TMenuItem* item) {
  // The size is computed over all siblings in the item's parent. A nil item or a root item gives
  // 0.
  if (item == nullptr || item->Parent() == nullptr) return 0;
  return PopupHeightOf(MeasuredItems(canvas, item->Parent()));
}

Integer TsSkinableMenus::PopupWidth(TCanvas& canvas, TMenuItem* item) {
  if (item == nullptr || item->Parent() == nullptr) return 0;
  return PopupWidthOf(MeasuredItems(canvas, item->Parent()));
}
