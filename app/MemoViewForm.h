// What the help window and the search-result window share: a text shown in a memo the user reads, an
// OK button that closes the window, and the memo's popup menu that copies the selection or selects the
// whole text. Each window names its memo and adds its own controls and handlers.
#pragma once
#include "vcl/gui/Button.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/Memo.h"
#include "vcl/gui/PopupMenu.h"

class TMemoViewForm : public TForm {
 public:
  using TForm::TForm;

  TButton* btnOK = nullptr;
  TPopupMenu* PopupMenu2 = nullptr;
  TMenuItem* mnuCopy = nullptr;
  TMenuItem* mnuSelectAll = nullptr;

  void btnOKClick(TObject* sender);
  void mnuCopyClick(TObject* sender);
  void mnuSelectAllClick(TObject* sender);
  // Copy needs a selection and Select All a text.
  void PopupMenu2Popup(TObject* sender);

  void DefineFields(TFieldTable& fields) override;
  void DefineMethods(TMethodTable& methods) override;

 protected:
  // The memo the menu works on (read from the window's definition).
  virtual TCustomMemo* ShownMemo() const = 0;
};
