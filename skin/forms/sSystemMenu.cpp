/*
 * Builds a popup that stands in for a form's window system menu and keeps its items in step with
 * the form. The captions and shortcuts are read from the window's own system menu with
 * GetMenuStringW and converted to 8-bit text; the fixed texts below are used only when a command's
 * text cannot be read. BuildItems fills the items, and UpdateItems then sets each one's visibility
 * and enabled state from FormState through SysMenuItemStates, rebuilding first whenever the close
 * item is missing. The standard commands are sent to the form, the application's own entries are
 * posted to it, and the provider's sub-menu and the skin list are added at fixed places.
 */
#include "skin/forms/sSystemMenu.h"

#include <string>

#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Application.h"
#include "vcl/rtl/Strings.h"
#include "vcl/rtl/TextConv.h"

// Fallback captions: SystemMenuCaption returns one of these only when the window menu lacks the
// command or its text.
const char* const SRestore = "Restore";
const char* const SMove = "Move";
const char* const SSize = "Size";
const char* const SMinimize = "Minimize";
const char* const SMaximize = "Maximize";
const char* const SClose = "Close";
const char* const SAvailSkins = "Available skins";
const char* const SInternal = "(internal)";

namespace {

// A menu text longer than this many characters comes back cut to this length.
constexpr int kMaxMenuText = 255;

// An entry's text (by command or by position), empty when it cannot be read.
AnsiString MenuText(HMENU menu, UINT item, UINT flags) {
  wchar_t buffer[kMaxMenuText + 1] = {};
  const int length = GetMenuStringW(menu, item, buffer, kMaxMenuText + 1, flags);
  // Zero means the entry has no text and a negative result means the entry could not be read; both
  // give an empty string, which callers treat as missing.
  if (length <= 0) return AnsiString();
  return Utf16ToCp1250(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(length)));
}

void SplitAtTab(const AnsiString& text, AnsiString& caption, AnsiString& shortCut) {
  const size_t tab = text.find('\t');
  // Without a tab, substr(0, npos) keeps the whole text and the shortcut is empty; for example,
  // "Close\tAlt+F4" gives "Close" and "Alt+F4".
  caption = text.substr(0, tab);
  shortCut = tab == AnsiString::npos ? AnsiString() : text.substr(tab + 1);
}

// A copy of a user popup's item and its sub-items under `parent`. Copies take the copied item's name
// followed by "Copy"; an unnamed item gives an unnamed copy (two unnamed items would clash otherwise).
void CopyItem(TMenuItem* source, TMenuItem* parent, TComponent* owner) {
  auto* copy = New<TMenuItem>(owner);
  if (!source->Name().empty()) copy->SetName(source->Name() + "Copy");
  copy->SetCaption(source->Caption());
  copy->SetShortCut(source->ShortCut());
  copy->SetChecked(source->Checked());
  copy->OnClick = source->OnClick;
  copy->SetEnabled(source->Enabled());
  copy->SetImageIndex(source->ImageIndex());
  parent->Add(copy);
  for (int i = 0; i < source->Count(); ++i) CopyItem(source->Items(i), copy, owner);
}

}  // namespace

TsSystemMenu::TsSystemMenu(TsSkinProvider* provider, TCustomForm* form)
    : TsCustomSysMenu(provider), provider_(provider), form_(form) {
  SetName("skSysMenu" + std::to_string(GetTickCount()));
  BuildItems();
}

HMENU TsSystemMenu::WindowMenu() const {
  return form_ != nullptr && form_->HandleAllocated() ? GetSystemMenu(form_->Handle(), FALSE) : nullptr;
}

TskSysMenuForm TsSystemMenu::FormState() const {
  TskSysMenuForm f;
  if (form_ == nullptr) return f;
  f.Border = static_cast<TskTitleBorder>(form_->BorderStyle());
  const TBorderIcons icons = form_->BorderIcons();
  f.SystemMenu = icons.Contains(biSystemMenu);
  f.Minimize = icons.Contains(biMinimize);
  f.Maximize = icons.Contains(biMaximize);
  const bool window = form_->HandleAllocated();
  // Minimised is checked before maximised, so a minimised window that was maximised before reports
  // Minimized.
  f.Iconic = window && IsIconic(form_->Handle());
  f.State = f.Iconic ? TskWindowState::Minimized
            : window && IsZoomed(form_->Handle()) ? TskWindowState::Maximized
                                                   : static_cast<TskWindowState>(form_->WindowState());
  f.MdiChild = form_->FormStyle() == fsMDIChild;
  f.MainForm = Application != nullptr && Application->MainForm() == form_;
  const HMENU menu = WindowMenu();
  // GetMenuState returns -1 for a command the menu does not contain.
  f.HasCloseCommand = menu != nullptr && GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1);
  return f;
}

TMenuItem* TsSystemMenu::AddItem(const AnsiString& name, const AnsiString& caption, TNotifyEvent onClick) {
  auto* item = New<TMenuItem>(this);
  if (!name.empty()) item->SetName(name);
  item->SetCaption(caption);
  item->OnClick = std::move(onClick);
  Items()->Add(item);
  return item;
}

void TsSystemMenu::AddSeparator(const AnsiString& name) { AddItem(name, "-", nullptr); }

AnsiString SystemMenuCaption(HMENU menu, UINT command, const AnsiString& fallback, TShortCut* shortCut) {
  const AnsiString text = menu != nullptr ? MenuText(menu, command, MF_BYCOMMAND) : AnsiString();
  // The shortcut pointer is left unchanged here, so the caller's value is kept with the fallback.
  if (text.empty()) return fallback;
  AnsiString caption, keys;
  SplitAtTab(text, caption, keys);
  if (shortCut != nullptr) *shortCut = TextToShortCut(keys);
  return caption;
}

void TsSystemMenu::SendCommand(UINT command, bool refresh) {
  if (form_ == nullptr || !form_->HandleAllocated()) return;
  SendMessageW(form_->Handle(), WM_SYSCOMMAND, command, 0);
  // The refresh runs after SendMessageW returns, so the items already reflect the new restored or
  // maximised state.
  if (refresh) UpdateItems(false);
}

void TsSystemMenu::BuildItems() {
  Items()->Clear();
  // With these pointers cleared, a window without a system menu leaves close_ null, and
  // UpdateItems then stops before touching any item.
  restore_ = move_ = size_ = minimize_ = maximize_ = close_ = subMenu_ = nullptr;
  extraCount_ = 0;
  const HMENU menu = WindowMenu();
  if (menu == nullptr) return;
  // AddSubMenu is called at all three positions, but only the one matching the provider's Position
  // adds anything, so at most one sub-menu appears.
  AddSubMenu(ipTop);
  restore_ = AddItem("skIR", SystemMenuCaption(menu, SC_RESTORE, SRestore),
                     [this](TObject*) { SendCommand(SC_RESTORE, true); });
  move_ = AddItem("skIM", SystemMenuCaption(menu, SC_MOVE, SMove), [this](TObject*) { SendCommand(SC_MOVE, false); });
  size_ = AddItem("skIS", SystemMenuCaption(menu, SC_SIZE, SSize), [this](TObject*) { SendCommand(SC_SIZE, false); });
  // Minimising from the menu skips the provider's minimise animation.
  minimize_ = AddItem("skIN", SystemMenuCaption(menu, SC_MINIMIZE, SMinimize), [this](TObject*) {
    provider_->SetSkipAnimation(true);
    SendCommand(SC_MINIMIZE, false);
    provider_->SetSkipAnimation(false);
    UpdateItems(false);
  });
  maximize_ = AddItem("skIX", SystemMenuCaption(menu, SC_MAXIMIZE, SMaximize),
                      [this](TObject*) { SendCommand(SC_MAXIMIZE, true); });
  AddSeparator();

  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT id = GetMenuItemID(menu, i);
    // This skips the range the SC_ system commands lie in. Restore, move, size, minimise, maximise
    // and close are already covered above; only the application's own entries remain.
    if (id >= 0xF000 && id <= 0xF1FF) continue;
    if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0) continue;
    const AnsiString text = MenuText(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (text.empty()) continue;
    AnsiString caption, keys;
    SplitAtTab(text, caption, keys);
    TMenuItem* item = AddItem(AnsiString(), caption, nullptr);
    item->SetShortCut(TextToShortCut(keys));
    // The command id is kept in Tag because one shared handler posts whichever command the sender
    // carries.
    item->SetTag(static_cast<Integer>(id));
    // Extra commands are posted: the application's handler runs after the menu has closed.
    item->OnClick = [this](TObject* sender) {
      if (form_ != nullptr && form_->HandleAllocated())
        PostMessageW(form_->Handle(), WM_SYSCOMMAND, static_cast<WPARAM>(static_cast<TComponent*>(sender)->Tag()), 0);
    };
    ++extraCount_;
  }
  // This separator goes in only when extra entries were copied, so there are never two separators
  // in a row.
  if (extraCount_ > 0) AddSeparator();

  AddSubMenu(ipBeforeClose);
  TShortCut closeKeys = scNone;
  // Only the close item takes its shortcut from the window menu's text, for example the keys after
  // the tab in "Close\tAlt+F4".
  close_ = AddItem("skIC", SystemMenuCaption(menu, SC_CLOSE, SClose, &closeKeys), [this](TObject*) { SendCommand(SC_CLOSE, false); });
  close_->SetShortCut(closeKeys);
  AddSubMenu(ipBottom);
}

void TsSystemMenu::AddSubMenu(TskMenuItemPos position) {
  TskSysSubMenu& sub = provider_->SysSubMenu();
  // Nothing is added while the caption is empty or no popup is set, matching the rule in
  // TskSysSubMenu.
  if (sub.Position != position || sub.Caption.empty() || sub.PopupMenu == nullptr) return;
  if (position == ipBottom) AddSeparator("sk_BtmDiv");
  subMenu_ = AddItem("sk_SubMenu", sub.Caption, nullptr);
  TMenuItem* source = sub.PopupMenu->Items();
  for (int i = 0; i < source->Count(); ++i) CopyItem(source->Items(i), subMenu_, this);
  // The copies keep their ImageIndex values, so the menu takes the popup's image list for those
  // indexes to show the same pictures.
  SetImages(sub.PopupMenu->Images());
  // A sub-menu at the bottom has its separator above it; at the other positions the separator
  // follows it.
  if (position != ipBottom) AddSeparator("sk_TopDiv");
}

void TsSystemMenu::UpdateItems(bool rebuild) {
  if (rebuild || close_ == nullptr) BuildItems();
  // Still null after a build means the window has no system menu, so there are no items to update.
  if (close_ == nullptr) return;
  const TskSysMenuState s = States();
  const std::pair<TMenuItem*, TskSysMenuItem> items[] = {{restore_, s.Restore}, {move_, s.Move},
                                                         {size_, s.Size},       {minimize_, s.Minimize},
                                                         {maximize_, s.Maximize}, {close_, s.Close}};
  for (const auto& [item, state] : items) {
    item->SetVisible(state.Visible);
    item->SetEnabled(state.Enabled);
  }
}

void TsSystemMenu::AddSkinItems() {
  TsSkinManager* manager = provider_->SkinManager();
  if (manager == nullptr) manager = TsSkinManager::DefaultManager();
  // An existing "SkinSelectItem" means the list is already present; this check keeps repeated
  // calls from adding it twice.
  if (manager == nullptr || FindComponent("SkinSelectItem") != nullptr) return;
  TStringList names;
  AnsiString first;
  manager->ListSkins(names, 2, first);
  if (names.Count() == 0) return;
  auto* list = New<TMenuItem>(this);
  list->SetName("SkinSelectItem");
  list->SetCaption(SAvailSkins);
  // The list and its separator are inserted at positions 0 and 1, ahead of everything BuildItems
  // added.
  Items()->Insert(0, list);
  auto* line = New<TMenuItem>(this);
  line->SetCaption("-");
  Items()->Insert(1, line);
  for (int i = 0; i < names.Count(); ++i) {
    auto* item = New<TMenuItem>(this);
    item->SetName("SkinSelectItem" + std::to_string(i));
    item->SetCaption(names.Strings(i));
    item->SetRadioItem(true);
    item->SetChecked(names.Strings(i) == manager->SkinName());
    item->SetBreak(SkinItemStartsColumn(i));
    item->OnClick = [manager](TObject* sender) {
      AnsiString name = static_cast<TMenuItem*>(sender)->Caption();
      // A caption can carry '&' accelerator marks, which are not part of the skin's name.
      std::erase(name, '&');
      // Anything after the "(internal)" mark is dropped, so "Name (internal) extra" becomes "Name
      // (internal)" before it is passed to SetSkinName.
      if (const size_t mark = name.find(SInternal); mark != AnsiString::npos)
        name.resize(mark + std::char_traits<char>::length(SInternal));
      manager->SetSkinName(name);
    };
    list->Add(item);
  }
}
