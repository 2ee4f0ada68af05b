/*
 * Handlers shared by the memo windows: OK closes the window, and the popup menu copies from or
 * selects all in the memo that ShownMemo returns. The Define methods map the definition's names to
 * these members and handlers.
 */
#include "app/MemoViewForm.h"

#include "vcl/rtl/PropertyTable.h"

void TMemoViewForm::btnOKClick(TObject*) { Close(); }

void TMemoViewForm::mnuCopyClick(TObject*) { ShownMemo()->CopyToClipboard(); }

void TMemoViewForm::mnuSelectAllClick(TObject*) { ShownMemo()->SelectAll(); }

void TMemoViewForm::PopupMenu2Popup(TObject*) {
  // Checked each time the menu pops up, since the selection and the text change between showings.
  mnuCopy->SetEnabled(!ShownMemo()->SelText().empty());
  mnuSelectAll->SetEnabled(!ShownMemo()->Text().empty());
}

void TMemoViewForm::DefineFields(TFieldTable& fields) {
  fields.Add("btnOK", btnOK);
  fields.Add("PopupMenu2", PopupMenu2);
  fields.Add("mnuCopy", mnuCopy);
  fields.Add("mnuSelectAll", mnuSelectAll);
}

void TMemoViewForm::DefineMethods(TMethodTable& methods) {
  methods.Add("btnOKClick", this, &TMemoViewForm::btnOKClick);
  methods.Add("mnuCopyClick", this, &TMemoViewForm::mnuCopyClick);
  methods.Add("mnuSelectAllClick", this, &TMemoViewForm::mnuSelectAllClick);
  methods.Add("PopupMenu2Popup", this, &TMemoViewForm::PopupMenu2Popup);
}
