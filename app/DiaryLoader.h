// The start-up read of the diary's files on a thread of its own (TDiaryTableWork), so that the window
// answers while a large diary loads. The read goes into the work's own table component; the window's
// table stays closed and untouched until the read is over.
#pragma once
#include <windows.h>

#include "app/DiaryFileLoad.h"
#include "app/DiaryTableWork.h"

class TDiaryLoader {
 public:
  // Starts reading dataFileName (and, when that does not load, its save's temporary file) into the
  // database of `diary`, under its table name.
  TDiaryLoader(const TSQLMemTable& diary, const AnsiString& dataFileName);
  TDiaryLoader(const TDiaryLoader&) = delete;
  TDiaryLoader& operator=(const TDiaryLoader&) = delete;

  // When the read ends, the loader posts `message` to `window` (see TDiaryTableWork::NotifyWhenDone).
  void NotifyWhenDone(HWND window, UINT message) { work_.NotifyWhenDone(window, message); }
  bool Done() const { return work_.Done(); }
  // How far the load has got, in thousandths (LoadDiaryFiles' progress).
  int Progress() const { return work_.Progress(); }
  // Waits for the read to end; what it found (an error that is no load failure, such as no memory,
  // passes on from here). After a load, LoadedTableName names the table it made.
  TDiaryFilesLoad Finish();
  const AnsiString& LoadedTableName() const { return work_.Table().TableName(); }

 private:
  TDiaryFilesLoad load_;  // written by the work's thread, read once it is over
  TDiaryTableWork work_;  // last: its thread ends before load_ goes
};
