// TsMDIForm: the companion of a skinned MDI frame's provider. It makes sure the frame's window (and so
// its MDI client window) exists and keeps the adapter of the client window (TskMDIWnd) while the frame
// is skinned.
#pragma once
#include <functional>
#include "vcl/rtl/Component.h"

class TCustomForm;

class TsMDIForm : public TPersistent {
 public:
  // provider: the owning skin provider; refreshFrame: how the provider rebuilds and repaints its frame.
  // The provider is asked whether it skins its form, and the client's adapter is made and freed,
  // through the upper floors' registered services (sUpperFloors.h).
  TsMDIForm(TComponent* provider, TCustomForm* form, std::function<void()> refreshFrame);
  ~TsMDIForm() override;

  TComponent* SkinProvider() const { return provider_; }
  TCustomForm* Form() const { return form_; }
  // Connects the client window unless designing or connected already.
  void HookClient();
  // Attaches the client window's adapter while the provider's form is skinned, frees it otherwise.
  void ConnectClient();
  bool ClientConnected() const { return connected_; }
  // The client window's adapter, made and freed by the adapters' floor, which alone knows its type.
  TObject* ClientAdapter() const { return adapter_; }
  void RefreshProviderFrame();

 private:
  TComponent* provider_;
  TCustomForm* form_;
  std::function<void()> refreshFrame_;
  void DisconnectClient();

  bool connected_ = false;
  TObject* adapter_ = nullptr;  // owned (FreeMDIClientAdapter)
};
