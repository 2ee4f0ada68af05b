// The program's start: its four windows are made in the order the diary has always made them (the
// main window, the new-day dialog, the search-result window, the help window), the first being the
// main form.
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "app/DiaryProgram.h"
#include "app/uFind.h"
#include "app/uMain.h"
#include "app/uNew.h"
#include "app/uReadme.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Dialogs.h"
#include "vcl/rtl/FileUtils.h"

TEST(DiaryProgram, MakesTheMainWindowThenTheNewDayDialogThenTheSearchResultThenTheHelpWindow) {
  std::vector<const std::type_info*> made;
  TExceptionBoxHook previous = SetExceptionBoxHook([](const AnsiString& message, const AnsiString&) {
    ADD_FAILURE() << "exception box: " << message;
  });
  StartDiary();
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TCustomForm*>(Application->Components(i))) made.push_back(&typeid(*form));
  EXPECT_EQ(Application->MainForm(), frmMain);
  // The main window made its data folder beside this program: it goes with the test.
  const AnsiString folder = DataFolder;
  StopDiary();
  SetExceptionBoxHook(std::move(previous));
  DeleteFile(folder + "\\qnt.dat");
  RemoveDir(folder);
  const std::vector<const std::type_info*> expected{&typeid(TfrmMain), &typeid(TfrmNew), &typeid(TfrmFind),
                                                    &typeid(TfrmReadme)};
  ASSERT_EQ(made.size(), expected.size());
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(*made[i], *expected[i]) << "window " << i;
}
