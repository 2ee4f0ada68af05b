/*
 * Makes the list box window over the system LISTBOX class; BorderStyle sets a client edge, so
 * changing it remakes the window.
 */
#include "vcl/gui/ListBox.h"

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListControl(owner, ListBoxItemMessages) {
  StoreBounds(0, 0, 121, 97);
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  TCustomListControl::CreateParams(params);
  CreateSubClass(params, L"LISTBOX");
  params.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL;
  if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  RecreateWnd();
}
