#include "app/uReadme.h"

#include "vcl/rtl/PropertyTable.h"

TfrmReadme* frmReadme = nullptr;

void TfrmReadme::btnOKClick(TObject*) { Close(); }

void TfrmReadme::DefineFields(TFieldTable& fields) {
  fields.Add("MemoReadme", MemoReadme);
  fields.Add("btnOK", btnOK);
  DefineMenuFields(fields);
}

void TfrmReadme::DefineMethods(TMethodTable& methods) {
  methods.Add("btnOKClick", this, &TfrmReadme::btnOKClick);
  DefineMenuMethods(methods);
}

void RegisterReadmeForm() { RegisterStreamedClass<TfrmReadme, TForm>("TfrmReadme"); }
