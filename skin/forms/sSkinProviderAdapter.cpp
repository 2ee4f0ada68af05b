// The provider's control adapter: made when the skinned form is prepared, walking the form again on a
// new or refreshed skin, when a control asks for it (command 25), when the form starts showing or is
// activated, when a child window is made and when a tab control changes its page; freed when the skin
// goes.
#include <windows.h>

#include "skin/forms/sFormPlacement.h"
#include "skin/forms/sSkinCommandArgs.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/WinControl.h"

namespace {

// A tab control's notice that another page was chosen.
constexpr int kTabSelectionChanged = -551;

// The windowed control at that address among the form's descendants, or nil: a command's lParam is
// trusted only once it is found there.
TWinControl* DescendantAt(TWinControl* parent, const void* address) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(parent->Controls(i));
    if (child == nullptr) continue;
    if (static_cast<const void*>(child) == address) return child;
    if (TWinControl* found = DescendantAt(child, address)) return found;
  }
  return nullptr;
}

}  // namespace

void TsSkinProvider::NewControlAdapter() {
  if (Designing() || skinData_ == nullptr || !skinData_->Skinned(false)) return;
  controlAdapter_ = ProviderAdapters().MakeControlAdapter(this);
  controlAdapter_->AdaptControls(nullptr);
}

void TsSkinProvider::AdaptAllControls() {
  if (controlAdapter_ == nullptr) {
    NewControlAdapter();
  } else {
    controlAdapter_->AdaptControls(nullptr);
  }
}

void TsSkinProvider::RemoveAdapter() {
  if (Designing() || controlAdapter_ == nullptr) return;
  const TMessage remove{SkinCommandMessage, SkinCommandWParam(scRemoveSkin), reinterpret_cast<LPARAM>(Manager()), 0};
  controlAdapter_->BroadcastMessage(remove);
  controlAdapter_.reset();
}

void TsSkinProvider::AdapterCommand(const TskSkinRequest& request) {
  if (Designing() || controlAdapter_ == nullptr) return;
  controlAdapter_->BroadcastMessage(PackSkinRequest(request));
}

void TsSkinProvider::EndChildrenPainting() {
  if (form_ == nullptr) return;
  EndChildrenUpdate(form_);
  AdapterCommand(TskSkinRequest{scParentUpdated});
}

void TsSkinProvider::AdapterAfterCommand(const TskSkinRequest& request) {
  const bool destroying = form_ == nullptr || form_->ComponentState().Contains(csDestroying);
  if (destroying || skinData_ == nullptr) return;
  const bool ownManager = Manager() != nullptr && request.SentBy(Manager());
  switch (request.Command) {
    case scNewSkin:
      if (ownManager && FormSkinned()) AdaptAllControls();
      return;
    case scRefresh:
      if (!ownManager || !FormSkinned()) return;
      AdaptAllControls();
      if (FormShowing()) AdapterCommand(request);
      return;
    case scControlAdded: {
      if (!FormSkinned() || form_->ComponentState().Contains(csLoading) || controlAdapter_ == nullptr) return;
      if (request.Address() == nullptr) {
        controlAdapter_->AdaptControls(nullptr);
      } else if (TWinControl* root = DescendantAt(form_, request.Address()); root != nullptr && !SentFromOtherThread()) {
        controlAdapter_->AdaptControls(root);
      }
      return;
    }
    default:
      return;
  }
}

// The old procedure runs first in each of the following; the walk follows, when a control adapter
// exists (WM_ACTIVATE, in the life-cycle unit, makes one when it is missing).
void TsSkinProvider::OnParentNotify(const TskParentNotify& notify) {
  const Word event = notify.Event;
  if ((event != WM_CREATE && event != WM_DESTROY) || form_->ComponentState().Contains(csLoading)) return;
  if (event == WM_CREATE && controlAdapter_ != nullptr) controlAdapter_->AdaptControls(nullptr);
  BroadcastToChildControls(form_, TMessage{SkinCommandMessage, SkinCommandWParam(scGetSkinState), 1, 0});
  // A child made or gone changes the scrolled extent: the skinned bars show the form's new ranges.
  if (auto* scroll = dynamic_cast<IskClientScrollBars*>(clientScrollAdapter_); scroll != nullptr && drawNonClientArea_)
    scroll->UpdateScrollInfo(true);
}

void TsSkinProvider::OnNotify(const NMHDR* header) {
  if (header != nullptr && static_cast<int>(header->code) == kTabSelectionChanged && controlAdapter_ != nullptr)
    controlAdapter_->AdaptControls(nullptr);
}

void TsSkinProvider::OnControlListChange(const TskControlListChange& change) {
  TWinControl* control = change.Inserting && !SentFromOtherThread() ? DescendantAt(form_, change.Control) : nullptr;
  if (control == nullptr) return;
  if (controlAdapter_ != nullptr && controlAdapter_->IsAdaptable(control)) controlAdapter_->AddNewControl(control);
  const TMessage state{SkinCommandMessage, SkinCommandWParam(scGetSkinState), 1, 0};
  SendSkinCommandToControl(control, scGetSkinState, 1);
  BroadcastToChildControls(control, state);
}
