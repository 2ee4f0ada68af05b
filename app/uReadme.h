// The help window, TfrmReadme: a read-only memo with the diary's user guide (stored in the window's
// definition) and a "Bezár" button; the memo's menu copies the selection or selects the whole text.
#pragma once
#include "app/MemoViewForm.h"
#include "vcl/gui/Memo.h"

class TfrmReadme : public TMemoViewForm {
 public:
  using TMemoViewForm::TMemoViewForm;

  TMemo* MemoReadme = nullptr;

  void DefineFields(TFieldTable& fields) override;

 protected:
  TCustomMemo* ShownMemo() const override { return MemoReadme; }
};

extern TfrmReadme* frmReadme;

// Registers TfrmReadme with the definition reader (its definition is the resource TFRMREADME). Its
// menu takes its images from the main window's ImageList2, so the main window is read first.
void RegisterReadmeForm();
