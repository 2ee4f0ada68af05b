// The provider of a form's window, and an MDI frame's maximized child (whose buttons the frame shows on
// its menu line; sProviderMDIButtonsHost.cpp answers what they ask of the frame).

#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sMessages.h"

TsSkinProvider* FormProvider(TCustomForm* form) {
  if (form == nullptr || !form->HandleAllocated()) return nullptr;
  return reinterpret_cast<TsSkinProvider*>(
      SendMessageW(form->Handle(), SkinCommandMessage, SkinCommandWParam(scGetProvider), 0));
}

TCustomForm* TsSkinProvider::MaximizedMDIChild() const {
  if (form_ == nullptr || form_->FormStyle() != fsMDIForm) return nullptr;
  TCustomForm* child = form_->ActiveMDIChild();
  return child != nullptr && child->HandleAllocated() && IsZoomed(child->Handle()) ? child : nullptr;
}

