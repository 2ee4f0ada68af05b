// TListBox: a list of strings over the system LISTBOX class (window class "TListBox", or the class
// name of a descendant), one selected item at most. Items is a TStrings view kept in step with the
// window: while the window exists the strings live in it, otherwise (before it is made, and while it
// is made again) in the control. ItemIndex is the selected item, -1 for none. Text is Windows-1250 on
// this side and UTF-16 in the window.
#pragma once
#include "vcl/gui/ListControl.h"

class TCustomListBox : public TCustomListControl {
 public:
  explicit TCustomListBox(TComponent* owner);

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  void Clear() { Items().Clear(); }

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  TBorderStyle borderStyle_ = bsSingle;
};

class TListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
};
