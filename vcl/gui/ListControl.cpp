/*
 * Hands the items to the window once it exists and takes them back before it is destroyed, so
 * remaking the window keeps them.
 */
#include "vcl/gui/ListControl.h"

TCustomListControl::TCustomListControl(TComponent* owner, const TItemMessages& messages)
    : TWinControl(owner), items_(std::make_unique<TWindowStrings>(*this, messages)) {
  SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks});
  SetTabStop(true);
  SetColor(clWindow);
}

TCustomListControl::~TCustomListControl() = default;

void TCustomListControl::AfterCreateWnd() { items_->GiveToWindow(); }

void TCustomListControl::DestroyWnd() {
  items_->TakeFromWindow();
  TWinControl::DestroyWnd();
}
