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

namespace {

// The diary's table as the main window's form names it.
constexpr char kDiaryDatabase[] = "MEMORY";
constexpr char kDiaryTable[] = "fans";

}  // namespace

void StartDiary() {
  InitializeEngineFoundation();
  // The data file is read from here on, while the windows are made; the main window takes the read over.
  const AnsiString dataFile = DataFileNameIn(DiaryDataFolder());
  if (DiaryFilesExist(dataFile)) StartEarlyDiaryLoad(kDiaryDatabase, kDiaryTable, dataFile);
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
  DropEarlyDiaryLoad();  // a start that failed before the main window took the read
  DoneApplication();
  SkinLibraryShutdown();
  UnregisterSkinDialogs();
  FinalizeEngineFoundation();
}
