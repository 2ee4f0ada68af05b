// The frame of a timing program over the diary's own windows: the diary starts, the program measures and
// prints, and then the table made for the run goes with its Data folder before the process ends.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/DiaryProgram.h"
#include "app/uMain.h"
#include "app/uNew.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/TextConv.h"

// Gives the started diary `days` days from 2020-01-01 on, each with a short text of accented letters, and
// goes back to the first.
inline void FillDiaryDays(int days) {
  TDataSet* table = frmMain->Table();
  TDateTime day = EncodeDate(2020, 1, 1);
  for (int i = 0; i < days; ++i, day += 1) {
    SelectOrInsertDay(*table, DayTitle(day));
    table->Edit();
    table->FieldByName("Text")->SetAsString(Utf8ToCp1250("Árvíztűrő tükörfúrógép, a nap szövege: ") +
                                            std::to_string(i));
    table->Post();
  }
  table->First();
}

// Runs measure() on the started diary and ends the process: with 0, or with 1 after an exception, which
// is printed under the program's name. Nothing is saved: the table goes before the window closes, and
// the Data folder made for it too; the windows would save on the way out, so the process ends here.
template <class Measure>
[[noreturn]] void RunDiaryTiming(const char* program, Measure measure) {
  int exitCode = 0;
  try {
    StartDiary();
    measure();
    frmMain->SQLMemTable1->Close();
    frmMain->SQLMemTable1->DeleteTable();
    RemoveDir(DataFolder);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, Cp1250ToUtf8(e.Message()).c_str());
    exitCode = 1;
  }
  std::fflush(stdout);
  ExitProcess(static_cast<UINT>(exitCode));
}
