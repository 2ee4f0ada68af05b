/*
 * Keeps a skinned MDI frame's client window attached to a skin adapter while the frame's provider
 * skins the form. The constructor creates the form's window so that its MDI client exists.
 * ConnectClient asks the registered services about the provider and has them make the adapter.
 * DisconnectClient, which the destructor also runs, hands the adapter back to them.
 */
#include "skin/manager/sMDIForm.h"

#include "skin/manager/sUpperFloors.h"
#include "vcl/gui/Form.h"

TsMDIForm::TsMDIForm(TComponent* provider, TCustomForm* form, std::function<void()> refreshFrame)
    : provider_(provider), form_(form), refreshFrame_(std::move(refreshFrame)) {
  if (form_ != nullptr) form_->HandleNeeded();
}

TsMDIForm::~TsMDIForm() { DisconnectClient(); }

void TsMDIForm::HookClient() {
  if (form_ == nullptr || form_->ComponentState().Contains(csDesigning) || connected_) return;
  ConnectClient();
}

void TsMDIForm::ConnectClient() {
  const HWND client = form_ != nullptr && form_->HandleAllocated() ? form_->ClientHandle() : nullptr;
  // Any missing piece (provider, client window, or a form the provider skins) ends in
  // disconnecting, so the adapter goes once the form stops being skinned.
  if (provider_ == nullptr || client == nullptr || !SkinFormServices().ProviderSkinsForm(provider_)) {
    DisconnectClient();
    return;
  }
  if (adapter_ == nullptr) adapter_ = SkinAdapterServices().MakeMDIClientAdapter(client, provider_);
  connected_ = true;
}

void TsMDIForm::DisconnectClient() {
  connected_ = false;
  // An adapter was made through the registered services, so they are there to free it.
  if (IskAdapterServices* adapters = RegisteredSkinAdapterServices(); adapters != nullptr && adapter_ != nullptr)
    adapters->FreeMDIClientAdapter(adapter_);
}

void TsMDIForm::RefreshProviderFrame() {
  if (refreshFrame_) refreshFrame_();
}
