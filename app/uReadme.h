// The help window, TfrmReadme: a read-only memo with the diary's user guide (stored in the window's
// definition) and a "Bezár" button; the memo's menu copies the selection or selects the whole text.
#pragma once
#include "app/uMemoCopyMenu.h"
#include "vcl/gui/Button.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/Memo.h"

class TfrmReadme : public TForm, public TMemoCopyMenu {
 public:
  using TForm::TForm;

  TMemo* MemoReadme = nullptr;
  TButton* btnOK = nullptr;

  void btnOKClick(TObject* sender);

  void DefineFields(TFieldTable& fields) override;
  void DefineMethods(TMethodTable& methods) override;

 protected:
  TCustomMemo* MenuMemo() const override { return MemoReadme; }
};

extern TfrmReadme* frmReadme;

// Registers TfrmReadme with the definition reader (its definition is the resource TFRMREADME). Its
// menu takes its images from the main window's ImageList2, so the main window is read first.
void RegisterReadmeForm();
