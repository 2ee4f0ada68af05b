// TCustomListControl: what a list box and a combo box share, a windowed control over a list-like system
// window whose Items live in the window while it exists and in the control otherwise (WindowStrings.h),
// so that making the window again keeps the items and the selection.
#pragma once
#include <memory>
#include "vcl/gui/WindowStrings.h"

class TCustomListControl : public TWinControl {
 public:
  ~TCustomListControl() override;

  TStrings& Items() const { return *items_; }
  void SetItems(const TStrings& value) { items_->Assign(&value); }
  // The selected item; -1 for none. A value outside the items selects nothing.
  Integer ItemIndex() const { return items_->ItemIndex(); }
  void SetItemIndex(Integer value) { items_->SetItemIndex(value); }

 protected:
  // A tab stop in the window colour that takes double clicks; messages are the window's item messages.
  TCustomListControl(TComponent* owner, const TItemMessages& messages);
  void DestroyWnd() override;
  void AfterCreateWnd() override;

 private:
  std::unique_ptr<TWindowStrings> items_;
};
