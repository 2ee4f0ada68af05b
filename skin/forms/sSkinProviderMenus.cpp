// A skinned form's main menu: the menu line painted into the cache (its section, the background the bar
// items are drawn on, the items themselves through their owner-draw handlers, the active MDI child's
// merged items in place of the frame's of the same group), the attachment of the form's menus to the
// skinned menus, the MDI frame's Window menu listing the children, and the frame's MDI companion.
#include <algorithm>
#include <climits>
#include <utility>

#include "skin/forms/sSectionPaint.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMDIForm.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinLookups.h"
#include "skin/manager/sSkinMenuEngine.h"
#include "skin/manager/sSkinManager.h"
#include "skin/forms/sFormsSession.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/MainMenu.h"
#include "vcl/gui/PopupMenu.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/FlagHold.h"

// The counters of one menu-line painting pass that the frame's items and the active MDI child's merged
// items share: the child's next item, the last group the child painted, where its next item goes, and
// the entry of the window's menu bar that comes next.
struct TskMenuLinePass {
  int ChildIndex = 0;
  Integer LastGroup = -1;
  Integer X = 0, Y = 0;
  UINT Position = 0;
};

namespace {

constexpr Integer kGeneratedEntry = 0x200;  // Tag bit of the Window-menu entries made for the children

bool RefreshingMenuBar = false;

bool HasDrawHandlers(const TMenuItem* item) { return item->OnAdvancedDrawItem && item->OnMeasureItem; }

TOwnerDrawState BarItemState() { return TOwnerDrawState{odNoAccel, odReserved1}; }

TMainMenu* ChildMenu(const TCustomForm* frame) {
  TCustomForm* child = frame != nullptr ? frame->ActiveMDIChild() : nullptr;
  return child != nullptr ? child->Menu() : nullptr;
}

bool AnyVisibleTopItem(const TMenu* menu) {
  for (int i = 0; menu != nullptr && i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Visible()) return true;
  return false;
}

}  // namespace

void SkinMenusOfComponent(TComponent* component, bool flag, bool drawNonClientArea, TsSkinManager& manager) {
  if (component == nullptr) return;
  IskMenuEngine& menus = manager.MenuEngine();
  const bool skinnedPopups = manager.SkinnedPopups();
  if (auto* form = dynamic_cast<TCustomForm*>(component); form != nullptr && form->Parent() != nullptr) {
    for (int i = 0; i < component->ComponentCount(); ++i)
      SkinMenusOfComponent(component->Components(i), flag, drawNonClientArea, manager);
  } else if (auto* mainMenu = dynamic_cast<TMainMenu*>(component)) {
    // The bar is drawn by the menu line; the items below it are popup items.
    mainMenu->SetOwnerDraw(flag && drawNonClientArea && skinnedPopups);
    for (int i = 0; i < mainMenu->Items()->Count(); ++i) {
      menus.HookItem(mainMenu->Items()->Items(i), flag && skinnedPopups);
      menus.HookSubItems(mainMenu->Items()->Items(i), flag && skinnedPopups);
    }
  } else if (auto* popup = dynamic_cast<TPopupMenu*>(component)) {
    menus.HookPopupMenu(popup, flag && skinnedPopups);
  } else if (auto* item = dynamic_cast<TMenuItem*>(component)) {
    const TMenu* menu = item->GetParentMenu();
    if (dynamic_cast<const TMainMenu*>(menu) != nullptr) {
      for (int i = 0; i < component->ComponentCount(); ++i)
        SkinMenusOfComponent(component->Components(i), flag, drawNonClientArea, manager);
    } else {
      menus.HookItem(item, flag && skinnedPopups);
    }
  }
}

TMainMenu* TsSkinProvider::FormMenu() const { return form_ != nullptr ? form_->Menu() : nullptr; }

bool TsSkinProvider::HasMenuLine() const {
  const TMainMenu* menu = FormMenu();
  return menu != nullptr && menu->Items()->Count() > 0 && !menu->AutoMerge() && form_->FormStyle() != fsMDIChild &&
         form_->BorderStyle() != bsDialog;
}

Integer TsSkinProvider::MenuLineHeight() const { return HasMenuLine() ? GetSystemMetrics(SM_CYMENU) - 1 : 0; }

bool TsSkinProvider::MenuPresent() const {
  const TMainMenu* menu = FormMenu();
  if (menu == nullptr || menu->AutoMerge() || form_->BorderStyle() == bsDialog || form_->FormStyle() == fsMDIChild)
    return false;
  if (AnyVisibleTopItem(menu)) return true;
  return form_->FormStyle() == fsMDIForm && AnyVisibleTopItem(ChildMenu(form_));
}

Integer TsSkinProvider::MenuLinesCount() const {
  if (FormMenu() == nullptr || form_ == nullptr || !form_->HandleAllocated()) return 0;
  const HWND window = form_->Handle();
  const HMENU bar = GetMenu(window);
  RECT item{};
  if (IsIconic(window) || bar == nullptr || !GetMenuItemRect(window, bar, 0, &item)) return 0;
  // Rows above the first: how far the client area's top lies below the first row's bottom.
  POINT clientTop{0, 0};
  ClientToScreen(window, &clientTop);
  const Integer rowHeight = std::max(GetSystemMetrics(SM_CYMENU) - 2, 1);
  if (item.bottom >= clientTop.y) return 1;
  return (clientTop.y - item.bottom) / rowHeight + 1;
}

void TsSkinProvider::InitMenus() {
  if (menusHooked_ || form_ == nullptr) return;
  TsSkinManager* manager = Manager();
  if (TMainMenu* menu = FormMenu(); menu != nullptr && manager != nullptr)
    SkinMenusOfComponent(menu, drawNonClientArea_, drawNonClientArea_, *manager);
  menusHooked_ = RefreshMenuBar();
}

bool TsSkinProvider::RefreshMenuBar() {
  if (RefreshingMenuBar) return false;
  TMainMenu* menu = FormMenu();
  if (menu == nullptr || menu->Items()->Count() == 0) return true;
  const TFlagHold refreshing(RefreshingMenuBar);
  // The bar built again makes the system measure its items anew.
  form_->UpdateMenuBar();
  return true;
}

void TsSkinProvider::SkinFormMenus(bool flag) {
  TsSkinManager* manager = Manager();
  if (Designing() || form_ == nullptr || manager == nullptr || !manager->IsDefault()) return;
  for (int i = 0; i < form_->ComponentCount(); ++i)
    SkinMenusOfComponent(form_->Components(i), flag, drawNonClientArea_, *manager);
}

TskMenuLinePaintInput TsSkinProvider::LayOutMenuLine(const TskFrameInput& frame) {
  InitMenus();
  TskMenuLinePaintInput line;
  TsSkinManager* manager = Manager();
  TMainMenu* menu = FormMenu();
  const Integer lineHeight = frame.MenuLineHeight;
  const Integer lines = frame.MenuLines;
  if (manager == nullptr || !painter_->HasPicture() || menu == nullptr || lineHeight <= 0 || lines <= 0) return line;
  line.Shown = true;
  const Integer cacheWidth = FrameCacheWidth(frame);
  const Integer titleBottom = FrameTitleBottom(frame);
  const TRect& shadow = frame.Shadow;
  // 1. The line's section.
  line.Section = manager->GetSkinIndex(menuLineSkin_.empty() ? AnsiString("MENULINE") : menuLineSkin_);
  line.Line = TRect{shadow.Left, titleBottom, cacheWidth - shadow.Right, titleBottom + lines * lineHeight + 1};
  // 2. The background the bar items are drawn on, as the cache shows it then.
  line.KeepWidth = std::max<Integer>(cacheWidth - shadow.Left - shadow.Right, 0);
  line.KeepHeight = lines * lineHeight + 1;
  line.KeepFrom = TPoint{FrameClientOffsetX(frame) - frame.BorderWidth,
                         FrameClientOffsetY(frame) - lines * lineHeight - frame.BorderWidth - 1};
  const HWND window = form_->Handle();
  const HMENU bar = GetMenu(window);
  TskMenuLinePass pass;
  pass.X = FrameSysBorderWidth(frame, true) + shadow.Left;
  pass.Y = titleBottom;
  // 3. A maximized MDI child's icon takes the bar's first entry.
  if (FormsSession().MDIFrameProvider() == this) {
    if (TCustomForm* child = MaximizedMDIChild()) {
      HICON icon = child->Icon().Handle();
      if (icon == nullptr && Application != nullptr) icon = Application->Icon().Handle();
      if (icon == nullptr) icon = LoadIconW(nullptr, IDI_APPLICATION);
      line.ChildIcon = icon;
      line.ChildIconRect = TRect{pass.X + 1, titleBottom + 1, pass.X + lineHeight - 1, titleBottom + lineHeight - 1};
      pass.Position = 1;
    }
  }
  // 4. The bar's items, each by its own handler, where the window's bar has it.
  RECT outer{};
  GetWindowRect(window, &outer);
  const Integer dx = BorderFormSideOffset(frame) + shadow.Left - outer.left;
  const Integer dy = BorderFormTopOffset(frame) + shadow.Top - outer.top + (tallMaxTitle_ ? 4 : 0);
  const bool frameOfChildren = form_->FormStyle() == fsMDIForm;
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    TMenuItem* item = menu->Items()->Items(i);
    if (!item->Visible()) continue;
    if (frameOfChildren &&
        (item->GroupIndex() == pass.LastGroup || LayOutMDIChildMenuItems(pass, item->GroupIndex(), line.Entries)))
      continue;
    RECT r{};
    const bool placed = bar != nullptr && GetMenuItemRect(window, bar, pass.Position, &r);
    ++pass.Position;
    if (!placed) continue;
    const TRect rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    pass.X = rect.Right;
    pass.Y = rect.Top;
    if (!HasDrawHandlers(item)) {
      menusHooked_ = false;  // attached again on the next painting
      continue;
    }
    line.Entries.push_back(TskMenuLineEntry{item, rect, BarItemState()});
  }
  // 5. The child's items after the frame's last group, and a maximized child's buttons.
  if (frameOfChildren) {
    LayOutMDIChildMenuItems(pass, INT_MAX, line.Entries);
    line.MDIButtons = mdiButtons_.Looks(frame);
  }
  return line;
}

bool TsSkinProvider::LayOutMDIChildMenuItems(TskMenuLinePass& pass, Integer groupLimit, std::vector<TskMenuLineEntry>& entries) {
  TMainMenu* childMenu = ChildMenu(form_);
  if (childMenu == nullptr || pass.ChildIndex >= childMenu->Items()->Count()) return false;
  const TskFrameInput frame = FrameInput();
  const Integer lineHeight = frame.MenuLineHeight;
  const Integer rowEnd = form_->Width() - 2 * FrameSysBorderWidth(frame, true) - 2 * frame.BorderWidth;
  const HWND window = form_->Handle();
  const HMENU bar = GetMenu(window);
  bool result = false;
  for (; pass.ChildIndex < childMenu->Items()->Count(); ++pass.ChildIndex) {
    TMenuItem* item = childMenu->Items()->Items(pass.ChildIndex);
    if (!item->Visible()) continue;
    // A later group waits for the frame's items before it.
    if (item->GroupIndex() > groupLimit) return result;
    if (item->GroupIndex() > pass.LastGroup) {
      pass.LastGroup = item->GroupIndex();
      result = item->GroupIndex() >= groupLimit;
    }
    // The merged item's width is its entry's in the frame's bar (the child's own window has no bar).
    RECT r{};
    const bool placed = bar != nullptr && GetMenuItemRect(window, bar, pass.Position, &r);
    ++pass.Position;
    if (!placed) continue;
    const Integer width = r.right - r.left;
    if (pass.X + width > rowEnd) {
      pass.X = FrameSysBorderWidth(frame, true) + frame.Shadow.Left;
      pass.Y += lineHeight;
    }
    if (HasDrawHandlers(item))
      entries.push_back(TskMenuLineEntry{item, TRect{pass.X, pass.Y, pass.X + width, pass.Y + lineHeight}, TOwnerDrawState{}});
    pass.X += width;
  }
  return result;
}

TRect TsSkinProvider::MDIAreaOf(const TskFrameInput& frame) const {
  const Integer side = FrameSysBorderWidth(frame, true) + frame.BorderWidth;
  const Integer menu = MenuPresent() ? frame.MenuLines * frame.MenuLineHeight : 0;
  TRect area;
  area.Left = AlignedChildrenSize(form_, alLeft, false) + side + frame.Shadow.Left;
  area.Top = AlignedChildrenSize(form_, alTop, false) + menu + FrameTitleBottom(frame) + frame.BorderWidth +
             (frame.MenuLineHeight != 0 ? 1 : 0);
  area.Right = FrameCacheWidth(frame) - side - AlignedChildrenSize(form_, alRight, false) - frame.Shadow.Right;
  area.Bottom = FrameCacheHeight(frame) - side - AlignedChildrenSize(form_, alBottom, false) - frame.Shadow.Bottom;
  return area;
}

void TsSkinProvider::InitWindowMenu(const TskInitMenuPopup& init, TskMessageReply& reply) {
  const HMENU popup = init.Menu;
  if (init.SystemMenu) EnableMenuItem(popup, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
  TMenuItem* windowMenu = form_->WindowMenu();
  const bool opensWindowMenu = windowMenu != nullptr && popup != nullptr && popup == windowMenu->Handle();
  if (windowMenu != nullptr) {
    for (int i = windowMenu->Count() - 1; i >= 0; --i)
      if ((windowMenu->Items(i)->Tag() & kGeneratedEntry) != 0) delete windowMenu->Items(i);
  }
  if (form_->FormStyle() != fsMDIForm || form_->MDIChildCount() == 0 || windowMenu == nullptr) {
    reply.CallDefault();
    return;
  }
  if (opensWindowMenu) {
    for (int i = 0; i < windowMenu->Count(); ++i) windowMenu->Items(i)->InitiateAction();
    if (windowMenu->Count() == 0 || !windowMenu->Items(windowMenu->Count() - 1)->IsLine()) {
      auto* line = New<TMenuItem>(form_);
      line->SetCaption("-");
      windowMenu->Add(line);
    }
    const TCustomForm* active = form_->ActiveMDIChild();
    for (int i = 0; i < form_->MDIChildCount(); ++i) {
      TCustomForm* child = form_->MDIChildren(i);
      if (!child->Visible()) continue;
      auto* entry = New<TMenuItem>(form_);
      entry->SetCaption(child->Caption());
      entry->SetTag(i | kGeneratedEntry);
      entry->SetChecked(child == active);
      entry->OnClick = TNotifyEvent([this](TObject* sender) { WindowMenuClick(sender); });
      windowMenu->Add(entry);
    }
    // The open menu shows the entries; the ones the MDI client adds for the children (they carry no item
    // data, the menu's own entries carry their command) go, so each child is listed once.
    windowMenu->RebuildHandle();
    const HMENU shown = windowMenu->Handle();
    for (int position = GetMenuItemCount(shown) - 1; position >= 0; --position) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_DATA;
      if (GetMenuItemInfoW(shown, static_cast<UINT>(position), TRUE, &info) && info.dwItemData == 0)
        RemoveMenu(shown, static_cast<UINT>(position), MF_BYPOSITION);
    }
  }
  reply.Answer(0);
}

void TsSkinProvider::WindowMenuClick(TObject* sender) {
  const auto* entry = dynamic_cast<const TMenuItem*>(sender);
  if (entry == nullptr || form_ == nullptr) return;
  const Integer index = entry->Tag() & ~kGeneratedEntry;
  if (index >= 0 && index < form_->MDIChildCount()) form_->MDIChildren(index)->BringToFront();
}

void TsSkinProvider::HookMDI(bool on) {
  if (!on) {
    mdiHelper_.reset();
    return;
  }
  if (mdiHelper_ != nullptr) {
    const HWND client = form_ != nullptr ? form_->ClientHandle() : nullptr;
    if (client == nullptr || !WindowIsSkinned(client)) mdiHelper_.reset();
    return;
  }
  if (form_ == nullptr || form_->FormStyle() != fsMDIForm) return;
  FormsSession().SetMDIFrameProvider(this);
  mdiHelper_ = std::make_unique<TsMDIForm>(this, form_, [this] { RepaintFrame(); });
  mdiHelper_->HookClient();
}

void TsSkinProvider::RepaintMenuItem(TMenuItem* item, const TRect& rect, TOwnerDrawState state) {
  TMainMenu* menu = FormMenu();
  if (item == nullptr || menu == nullptr || !painter_->HasPicture() || !MenuPresent() || !HasDrawHandlers(item) ||
      !form_->HandleAllocated())
    return;
  const std::vector<TMenuItem*> bar = menu->BarItems();
  if (std::find(bar.begin(), bar.end(), item) == bar.end()) return;
  {
    const TskPictureRegion region = painter_->Region(rect);
    item->OnAdvancedDrawItem(item, region.Canvas(), rect, state);
  }
  painter_->CopyInnerRectToWindow(rect);
}

void TsSkinProvider::RepaintPendingMenuItem() {
  TsSkinManager* manager = Manager();
  TMainMenu* menu = FormMenu();
  if (manager == nullptr || menu == nullptr) return;
  TRect r;
  TMenuItem* item = manager->MenuEngine().TakePendingBarItem(r);
  if (item == nullptr) return;
  // Another form's item (or one freed meanwhile) is not this menu's.
  const std::vector<TMenuItem*> bar = menu->BarItems();
  if (std::find(bar.begin(), bar.end(), item) == bar.end()) return;
  const TskFrameInput frame = FrameInput();
  const Integer dx = BorderFormSideOffset(frame) + frame.Shadow.Left;
  const Integer dy = BorderFormTopOffset(frame) + frame.Shadow.Top;
  RepaintMenuItem(item, Bounds(r.Left + dx, r.Top + dy, r.Width(), r.Height()), TOwnerDrawState{});
}

// Only an MDI frame's Window menu is the provider's to fill in; the skinned popups fill in the rest, and
// the form's own handling never sees the message.
bool TsSkinProvider::OnInitMenuPopup(const TskInitMenuPopup& init, TskMessageReply& reply) {
  if (form_ != nullptr && form_->FormStyle() == fsMDIForm) {
    InitWindowMenu(init, reply);
  } else {
    reply.Answer(0);
  }
  return true;
}
