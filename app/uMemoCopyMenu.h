// The copy and select-all menu of a read-only memo, as the help window and the search-result window
// carry it: the components their definitions name PopupMenu2, mnuCopy and mnuSelectAll, and the
// handlers bound to them. A window mixes it in beside TForm and names its memo.
#pragma once
#include "vcl/gui/Memo.h"
#include "vcl/gui/PopupMenu.h"
#include "vcl/rtl/Reader.h"

class TMemoCopyMenu {
 public:
  virtual ~TMemoCopyMenu() = default;

  TPopupMenu* PopupMenu2 = nullptr;
  TMenuItem* mnuCopy = nullptr;
  TMenuItem* mnuSelectAll = nullptr;

  void mnuCopyClick(TObject* sender);
  void mnuSelectAllClick(TObject* sender);
  // Copy is offered only with a selection, select all only with text.
  void PopupMenu2Popup(TObject* sender);

 protected:
  virtual TCustomMemo* MenuMemo() const = 0;
  void DefineMenuFields(TFieldTable& fields);
  void DefineMenuMethods(TMethodTable& methods);
};
