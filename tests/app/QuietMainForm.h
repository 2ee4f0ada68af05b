// The diary's main form read from its definition, with the skin's message boxes silenced while it
// loads and no data folder left behind.
#pragma once
#include <memory>

#include "app/uMain.h"
#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemSettings.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/GuiClasses.h"
#include "vcl/rtl/FileUtils.h"

namespace apptest {

inline std::unique_ptr<TfrmMain> MakeQuietMainForm() {
  InitializeEngineFoundation();
  RegisterGuiClasses();
  RegisterMainForm();
  TskSkinMessageHook previous = SetSkinMessageHook([](const AnsiString&, TMsgDlgType) {});
  std::unique_ptr<TfrmMain> form(New<TfrmMain>(nullptr));
  SetSkinMessageHook(std::move(previous));
  RemoveDir(DataFolder);  // made beside the test program by the window's creation (empty: nothing saved)
  return form;
}

}  // namespace apptest
