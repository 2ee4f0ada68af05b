#include "app/uReadme.h"

#include "vcl/rtl/PropertyTable.h"

TfrmReadme* frmReadme = nullptr;

void TfrmReadme::DefineFields(TFieldTable& fields) {
  TMemoViewForm::DefineFields(fields);
  fields.Add("MemoReadme", MemoReadme);
}

void RegisterReadmeForm() { RegisterStreamedClass<TfrmReadme, TForm>("TfrmReadme"); }
