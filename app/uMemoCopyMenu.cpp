#include "app/uMemoCopyMenu.h"

void TMemoCopyMenu::mnuCopyClick(TObject*) { MenuMemo()->CopyToClipboard(); }

void TMemoCopyMenu::mnuSelectAllClick(TObject*) { MenuMemo()->SelectAll(); }

void TMemoCopyMenu::PopupMenu2Popup(TObject*) {
  mnuCopy->SetEnabled(!MenuMemo()->SelText().empty());
  mnuSelectAll->SetEnabled(!MenuMemo()->Text().empty());
}

void TMemoCopyMenu::DefineMenuFields(TFieldTable& fields) {
  fields.Add("PopupMenu2", PopupMenu2);
  fields.Add("mnuCopy", mnuCopy);
  fields.Add("mnuSelectAll", mnuSelectAll);
}

void TMemoCopyMenu::DefineMenuMethods(TMethodTable& methods) {
  methods.Add("mnuCopyClick", this, &TMemoCopyMenu::mnuCopyClick);
  methods.Add("mnuSelectAllClick", this, &TMemoCopyMenu::mnuSelectAllClick);
  methods.Add("PopupMenu2Popup", this, &TMemoCopyMenu::PopupMenu2Popup);
}
