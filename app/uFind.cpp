/*
 * Handlers of the search-result window, and its registration. It reads the hit count from the main
 * window's query, so frmMain must already exist. It adds the shared memo menu's fields and
 * handlers after its own.
 */
#include "app/uFind.h"

#include "app/uMain.h"
#include "vcl/rtl/NumConv.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/TextConv.h"

TfrmFind* frmFind = nullptr;

AnsiString HitCountText(Integer count) {
  // The accented literal is converted to Windows-1250 before joining; for 12 hits IntToStr gives
  // "12", so the label ends "12 rekord."
  return Utf8ToCp1250("Találat: ") + IntToStr(count) + " rekord.";
}

void TfrmFind::FormShow(TObject*) {
  Label1->SetCaption(HitCountText(frmMain->SQLMemQuery1->RecordCount()));
  SetActiveControl(DBGFind);
}

void TfrmFind::FormClose(TObject*, TCloseAction&) {
  frmMain->SQLMemQuery1->Close();
  if (frmMain->DBG1->CanFocus()) frmMain->SetActiveControl(frmMain->DBG1);
}

void TfrmFind::btnOKClick(TObject*) { Close(); }

void TfrmFind::DefineFields(TFieldTable& fields) {
  fields.Add("DBGFind", DBGFind);
  fields.Add("MemoFind", MemoFind);
  fields.Add("Label1", Label1);
  fields.Add("btnOK", btnOK);
  DefineMenuFields(fields);
}

void TfrmFind::DefineMethods(TMethodTable& methods) {
  methods.Add("FormShow", this, &TfrmFind::FormShow);
  methods.Add("FormClose", this, &TfrmFind::FormClose);
  methods.Add("btnOKClick", this, &TfrmFind::btnOKClick);
  DefineMenuMethods(methods);
}

void RegisterFindForm() { RegisterStreamedClass<TfrmFind, TForm>("TfrmFind"); }
