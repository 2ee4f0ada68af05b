#include "vcl/gui/ComboBox.h"

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomListControl(owner, ComboBoxItemMessages) {
  StoreBounds(0, 0, 145, 21);
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  TCustomListControl::CreateParams(params);
  CreateSubClass(params, L"COMBOBOX");
  params.Style |= WS_VSCROLL | CBS_AUTOHSCROLL;
  switch (style_) {
    case csSimple: params.Style |= CBS_SIMPLE; break;
    case csDropDownList: params.Style |= CBS_DROPDOWNLIST; break;
    default: params.Style |= CBS_DROPDOWN; break;
  }
  // The height a drop-down combo is made with is that of its open list as well.
  if (style_ != csSimple) params.Height += dropDownCount_ * 16;
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (value == style_) return;
  style_ = value;
  RecreateWnd();
}
