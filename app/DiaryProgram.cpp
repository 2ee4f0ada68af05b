/*
 * Starts and stops the program: the engine foundation, GUI classes and skin library come up before
 * the application initializes and its forms are created, and are torn down once the application is
 * done.
 */
#include "app/DiaryProgram.h"

#include "app/uFind.h"
#include "app/uMain.h"
#include "app/uNew.h"
#include "app/uReadme.h"
#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemSettings.h"
#include "skin/adapters/skDials.h"
#include "skin/manager/sSkinLibrary.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/GuiClasses.h"

void StartDiary() {
  InitializeEngineFoundation();
  RegisterGuiClasses();
  RegisterMainForm();
  Application->Initialize();
  Application->SetTitle("Quillnote");
  SkinLibraryStartup();
  RegisterSkinDialogs();  // the dialogs, message boxes and popup menus are skinned as they appear
  Application->CreateForm(frmMain);
  Application->CreateForm(frmNew);
  Application->CreateForm(frmFind);
  Application->CreateForm(frmReadme);
}

void StopDiary() {
  // The application is ended first, before the skin library and engine foundation it uses are shut
  // down.
  DoneApplication();
  SkinLibraryShutdown();
  UnregisterSkinDialogs();
  FinalizeEngineFoundation();
}
