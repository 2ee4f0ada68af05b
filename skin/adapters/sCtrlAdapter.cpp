/*
 * Attaches skin adapters to the windowed child controls of a form whose class names appear in the
 * skin manager's third-party lists, and recolours plain labels to the skin's font colour.
 * AdaptControls walks a form's components and controls recursively: each adaptable windowed
 * control becomes a TskAdapterItem, whose HookControl picks the adapter kind from the list that
 * names the class. Items whose adapters have died are dropped before each walk, at destruction,
 * and when a hook creates no adapter. A removed item is always destroyed only after items_ is
 * consistent again, because its adapter's teardown can send messages back into this code. The
 * unit-wide walk depth stops walks from nesting.
 */
#include "skin/adapters/sCtrlAdapter.h"

#include <windows.h>

#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skSBBarWnd.h"
#include "skin/adapters/skSBButtons.h"
#include "skin/adapters/skSBComboWnd.h"
#include "skin/adapters/skSBControlScrollWnd.h"
#include "skin/adapters/skSBEditWnd.h"
#include "skin/adapters/skSBGridWnd.h"
#include "skin/adapters/skSBListViewWnd.h"
#include "skin/adapters/skSBPanelWnd.h"
#include "skin/adapters/skSBSpinWnd.h"
#include "skin/adapters/skSBTabWnd.h"
#include "skin/adapters/skSBToolBarVCLWnd.h"
#include "skin/adapters/skSBTreeViewWnd.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProviderDwm.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sWindowMessageArgs.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GraphicControl.h"
#include "vcl/gui/Label.h"
#include "vcl/gui/WinControl.h"
#include "vcl/rtl/FlagHold.h"

namespace {

// Depth of the walk in progress. A window adapter's creation can send messages that lead back into a
// walk (a form's re-scan on a child's creation); the depth keeps the whole of a walk, its recursion
// included, to itself. Unit-wide: walks of different forms nest the same way.
int walkDepth = 0;

// Raises walkDepth for its lifetime, so AdaptControls refuses new walks until the outermost one
// ends, even if that walk unwinds by an exception.
class TWalkScope {
 public:
  TWalkScope() { ++walkDepth; }
  ~TWalkScope() { --walkDepth; }
  TWalkScope(const TWalkScope&) = delete;
  TWalkScope& operator=(const TWalkScope&) = delete;
};

// The section an adapter is asked for: none while the skin state holds no name of its own.
AnsiString AskedSection(const TsCommonData& data) {
  // Example: a state whose section is "UNKNOWN" gives an empty section, so cases 18 and 20 below
  // substitute their own default.
  const AnsiString& section = data.SkinSection();
  return section == "UNKNOWN" ? AnsiString() : section;
}

// Only the low byte of the control's reply counts; a nonzero value means the control draws its own
// skin and must not get an adapter.
bool SkinnedByItself(TControl* control) { return (SendSkinCommandToControl(control, scIsSkinned) & 0xFF) != 0; }

// The first list (0..20) that names the class exactly, or -1.
int ListOfClass(const TsSkinManager& manager, const AnsiString& className) {
  // Lists are searched in order, so a class named in two lists gets the adapter of the
  // lower-numbered one.
  for (int list = 0; list < TsSkinManager::ThirdPartyKindCount; ++list) {
    const TStringList& names = manager.ThirdPartyList(list);
    for (int i = 0; i < names.Count(); ++i)
      if (names.Strings(i) == className) return list;
  }
  return -1;
}

template <class T>
TskMainWnd* OnHandle(TWinControl* control, TsCommonData* data, TsSkinManager* manager) {
  // The adapter is built on the control's existing window handle, which is why callers require
  // HandleAllocated first.
  return New<T>(control->Handle(), true, AskedSection(*data), manager, data);
}

}  // namespace

// An adapter counts as dead if it is missing, detached, waiting to be freed, or if its window no
// longer exists.
bool WndAdapterDead(const TskMainWnd* adapter) {
  return adapter == nullptr || adapter->Detached() || adapter->FreePending() || !IsWindow(adapter->Window);
}

// List 17 (speed buttons) names windowless controls: no adapter.
TskMainWnd* CreateListedAdapter(int list, TWinControl* control, TsCommonData* data, TsSkinManager* manager) {
  switch (list) {
    case 0:
      return OnHandle<TskEditWnd>(control, data, manager);
    case 1:
      return OnHandle<TskBtnWnd>(control, data, manager);
    case 2:
      return OnHandle<TskBitBtnWnd>(control, data, manager);
    case 3:
      return OnHandle<TskCheckBoxWnd>(control, data, manager);
    case 4:
      return OnHandle<TskComboBoxWnd>(control, data, manager);
    case 5:
      return OnHandle<TskGridWnd>(control, data, manager);
    case 6:
      return OnHandle<TskGroupBoxWnd>(control, data, manager);
    case 7:
      return OnHandle<TskListViewWnd>(control, data, manager);
    case 8:
      return OnHandle<TskPanelWnd>(control, data, manager);
    case 9:
      return OnHandle<TskTreeViewWnd>(control, data, manager);
    case 10:
      // This kind receives the control itself rather than its handle.
      return New<TskWWComboBoxWnd>(control, true, AskedSection(*data), manager, data);
    case 11:
      return OnHandle<TskGridEhWnd>(control, data, manager);
    case 12:
      return OnHandle<TskVirtualTreeViewWnd>(control, data, manager);
    case 13:
      return OnHandle<TskPageControlWnd>(control, data, manager);
    case 14:
      return OnHandle<TskTabControlWnd>(control, data, manager);
    case 15:
      return OnHandle<TskToolBarVCLWnd>(control, data, manager);
    case 16:
      return OnHandle<TskStatusBarWnd>(control, data, manager);
    case 18:
      // The default section is written into the shared skin state before the adapter is built, so
      // the adapter reads it; an explicit section is kept.
      if (AskedSection(*data).empty()) data->SetSkinSection("PANEL_LOW");
      return OnHandle<TskEditWnd>(control, data, manager);
    case 19:
      return OnHandle<TskSpinWnd>(control, data, manager);
    case 20:
      if (AskedSection(*data).empty()) data->SetSkinSection("CHECKBOX");
      return OnHandle<TskSBWnd>(control, data, manager);
    default:
      return nullptr;
  }
}

// ---- the item ----

TskAdapterItem::TskAdapterItem(TskCtrlAdapter* adapter)
    : SkinData(std::make_unique<TsCommonData>(this)), Adapter(adapter) {
  // Marks the skin state as belonging to an adapter item, not to a skinned control of its own.
  SkinData->ControlKind = kAdapterItemKind;
}

TskAdapterItem::~TskAdapterItem() {
  // An adapter that is still inside a call of its own goes after that call and reads its skin state
  // until then: it takes the state along.
  if (WndAdapter != nullptr && WndAdapter->Running()) WndAdapter->AdoptSkinData(SkinData.release());
  FreeAdapter(WndAdapter);
}

void TskAdapterItem::HookControl(TWinControl* control) {
  if (control == nullptr || control->Tag() == kNoAdapterTag || !control->HandleAllocated() ||
      control->Parent() == nullptr || SkinnedByItself(control))
    return;
  // Control and the host fields are set before the manager check, so an item keeps its control
  // even when no manager is found.
  Control = control;
  SkinData->HostControl = control;
  SkinData->HostObject = control;
  TsSkinManager* manager = SkinData->GetSkinManager();
  if (manager == nullptr) return;
  const int list = ListOfClass(*manager, control->ClassName());
  // A class named in no list leaves WndAdapter null; AddItem then drops the new item.
  if (list >= 0) WndAdapter = CreateListedAdapter(list, control, SkinData.get(), manager);
}

// ---- the control adapter ----

TskCtrlAdapter::~TskCtrlAdapter() {
  RemoveDeadItems();
  FreeAllItems();
}

TsSkinManager* TskCtrlAdapter::Manager() const {
  return OwnerProvider != nullptr ? OwnerProvider->SkinManager() : nullptr;
}

void TskCtrlAdapter::AskProvider(TComponent* item, bool& canBeAdded, AnsiString& section) {
  // The provider's handler may clear canBeAdded or rewrite section; both are passed by reference.
  if (OwnerProvider != nullptr && OwnerProvider->OnSkinItem)
    OwnerProvider->OnSkinItem(OwnerProvider, item, canBeAdded, section);
}

bool TskCtrlAdapter::IsAdaptable(TControl* control) {
  if (control == nullptr || control->Tag() == kNoAdapterTag) return false;
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
    if (!windowed->HandleAllocated() || SkinnedByItself(windowed)) return false;
  }
  bool canBeAdded = true;
  AnsiString section;
  // Among windowless controls only labels qualify, and only with the provider's consent; the
  // section the handler returns is discarded here.
  if (Is<TGraphicControl>(control)) {
    if (!Is<TLabel>(control)) return false;
    AskProvider(control, canBeAdded, section);
    return canBeAdded;
  }
  if (Is<TCustomForm>(control)) {
    section = "FORM";
    AskProvider(control, canBeAdded, section);
    return canBeAdded;
  }
  const TsSkinManager* manager = Manager();
  // Any other control qualifies only if a skin manager exists and its class is named in one of the
  // lists.
  return manager != nullptr && ListOfClass(*manager, control->ClassName()) >= 0;
}

TskAdapterItem* TskCtrlAdapter::GetItem(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  // Out-of-range indexes give nullptr rather than failing.
  return items_[static_cast<size_t>(index)].get();
}

void TskCtrlAdapter::AddItem(TWinControl* control, const AnsiString& section) {
  if (control == nullptr || control->Tag() == kNoAdapterTag || control->Parent() == nullptr ||
      SkinnedByItself(control))
    return;
  bool canBeAdded = true;
  AnsiString skinSection = section;
  AskProvider(control, canBeAdded, skinSection);
  if (!canBeAdded) return;
  // A form placed inside another gets its own skin provider and no item in this list.
  if (Is<TCustomForm>(control)) {
    AdaptEmbeddedForm(control, skinSection);
    return;
  }
  TskAdapterItem* item = nullptr;
  for (const auto& existing : items_)
    if (existing != nullptr && existing->Control == control) {
      item = existing.get();
      break;
    }
  if (item != nullptr) {
    if (!skinSection.empty()) item->SkinData->SetSkinSection(skinSection);
    // An existing item is hooked again only when it had an adapter that has died; an item whose
    // adapter is null stays as it is.
    if (item->WndAdapter != nullptr && WndAdapterDead(item->WndAdapter)) {
      FreeAdapter(item->WndAdapter);
      // The parent is checked again here because the provider's handler has run since the first
      // check.
      if (control->Parent() != nullptr) item->HookControl(control);
    }
    return;
  }
  // Example: a control whose class is in no list is appended, hooked, finds no adapter and is
  // erased again below.
  items_.push_back(std::make_unique<TskAdapterItem>(this));
  item = items_.back().get();
  item->Control = control;
  if (!skinSection.empty()) item->SkinData->SetSkinSection(skinSection);
  if (control->Parent() != nullptr) item->HookControl(control);
  if (item->WndAdapter != nullptr) return;
  // Dropped again. Found by address: the hook's messages may have changed the list meanwhile.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) {
      // Moved out before the erase, so the item is destroyed only once the vector is consistent.
      std::unique_ptr<TskAdapterItem> doomed = std::move(items_[i]);
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

void TskCtrlAdapter::AdaptEmbeddedForm(TWinControl* control, const AnsiString& section) {
  // Callers reach this only after Is<TCustomForm> succeeds, so the static_cast holds.
  auto* form = static_cast<TCustomForm*>(control);
  TsSkinProvider* provider = New<TsSkinProvider>(form);
  provider->SkinData().SetSkinSection(section.empty() ? AnsiString("FORM") : section);
  provider->InitializeSkin();
  if (form->HandleAllocated()) DisableDwmTransitions(form->Handle(), true);
}

void TskCtrlAdapter::DeleteItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  const auto at = static_cast<size_t>(index);
  std::unique_ptr<TskAdapterItem> doomed = std::move(items_[at]);
  // Removal swaps in the last item, so order is not kept: deleting index 0 of [A, B, C] leaves [C,
  // B].
  if (at + 1 < items_.size()) items_[at] = std::move(items_.back());
  items_.pop_back();
}

void TskCtrlAdapter::BroadcastMessage(const TMessage& message) {
  // Re-counted each round: a receiver may drop items.
  for (int i = 0; i < ItemCount(); ++i) {
    const TskAdapterItem* item = items_[static_cast<size_t>(i)].get();
    if (item == nullptr || WndAdapterDead(item->WndAdapter) || item->Control == nullptr ||
        item->Control->Parent() == nullptr)
      continue;
    // Only items whose adapter is alive and whose control still has a parent receive the message.
    SendOnTo(item->WndAdapter->Window, message);
  }
}

void TskCtrlAdapter::AdaptControls(TWinControl* root) {
  // A walk that is already running, this one's recursion included, makes any new request return at
  // once.
  if (walkDepth > 0) return;
  TsSkinManager* manager = Manager();
  // Nothing is adapted unless the manager's rules include srThirdParty.
  if (manager == nullptr || !manager->SkinningRules().Contains(srThirdParty)) return;
  // With no root given, the walk starts at the provider's form.
  TWinControl* target = root != nullptr ? root : (OwnerProvider != nullptr ? OwnerProvider->ProviderForm() : nullptr);
  if (target == nullptr) return;
  TWalkScope scope;
  // Dead items go first, so AddItem during the walk does not find a stale entry for a control and
  // hook it again.
  RemoveDeadItems();
  Walk(target);
}

void TskCtrlAdapter::TakeSkinLabelColor(TControl* label) {
  TControlStyle style = label->ControlStyle();
  // Without csOpaque the label lets the skinned background show through.
  label->SetControlStyle(style.Exclude(csOpaque));
  if (const TsSkinManager* manager = TsSkinManager::DefaultManager()) label->Font().SetColor(manager->GetGlobalFontColor());
}

// The components pass spares labels with Tag 98; the controls pass recolours every label placed
// directly on the target.
void TskCtrlAdapter::Walk(TWinControl* target) {
  const auto visit = [this](TComponent* component, bool componentsPass) {
    auto* control = dynamic_cast<TControl*>(component);
    auto* windowed = dynamic_cast<TWinControl*>(component);
    if (control != nullptr && IsAdaptable(control)) {
      if (windowed != nullptr) {
        AddItem(windowed, AnsiString());
      } else if (Is<TLabel>(control) && !(componentsPass && control->Tag() == kKeepLabelColorTag)) {
        TakeSkinLabelColor(control);
      }
    }
    // Windowed children are walked whether or not they were adaptable, provided they have a handle
    // and a parent. A control found in both passes reaches AddItem twice, and AddItem's lookup
    // keeps a single item for it.
    if (windowed != nullptr && windowed->HandleAllocated() && windowed->Parent() != nullptr) Walk(windowed);
  };
  for (int i = 0; i < target->ComponentCount(); ++i) visit(target->Components(i), true);
  for (int i = 0; i < target->ControlCount(); ++i) visit(target->Controls(i), false);
}

void TskCtrlAdapter::RemoveDeadItems() {
  std::vector<std::unique_ptr<TskAdapterItem>> dead;
  auto kept = items_.begin();
  // Stable compaction: live items keep their order and are moved forward to kept; the dead ones
  // are collected in dead.
  for (auto& item : items_) {
    if (item == nullptr || WndAdapterDead(item->WndAdapter)) {
      dead.push_back(std::move(item));
    } else {
      *kept++ = std::move(item);
    }
  }
  items_.erase(kept, items_.end());
  dead.clear();  // freed once the list is whole again: their adapters' messages may reach it
}

void TskCtrlAdapter::FreeAllItems() {
  // Held through the whole loop: a free-all call that arrives while one is running, from this
  // adapter or another in the same session, returns at once.
  if (AdaptersSession().CtrlAdapterFreeingAll()) return;
  const TFlagHold freeing = AdaptersSession().HoldCtrlAdapterFreeingAll();
  while (!items_.empty()) {
    // Each item is taken off the list before its destructor runs at the end of the iteration, so
    // messages sent during teardown see only live items.
    std::unique_ptr<TskAdapterItem> item = std::move(items_.back());
    items_.pop_back();
  }
}
