// The start-up read of the diary's files on a thread of its own, so that the window answers while a
// large diary loads (repaints, moves, shows the progress, takes a close). The read goes into a table
// component of the loader's own, in the diary's database under the diary's table name, which no data
// source shows: the window's table stays closed and untouched until the read is over, and the loader
// touches no window. The component's database is found here, on the starting thread, and held until
// the end, so that the loader's thread only uses it.
#pragma once
#include <windows.h>

#include <atomic>
#include <exception>
#include <memory>

#include "app/DiaryFileLoad.h"
#include "vcl/rtl/OsThread.h"

class TDiaryLoader {
 public:
  // Starts reading dataFileName (and, when that does not load, its save's temporary file) into the
  // database of `diary`, under its table name.
  TDiaryLoader(const TSQLMemTable& diary, const AnsiString& dataFileName);
  ~TDiaryLoader();  // waits for the read to end
  TDiaryLoader(const TDiaryLoader&) = delete;
  TDiaryLoader& operator=(const TDiaryLoader&) = delete;

  // When the read ends, the loader posts `message` to `window` (set once the window has its handle;
  // a read that ends before that posts nothing, so the window also asks Done now and then).
  void NotifyWhenDone(HWND window, UINT message);
  bool Done() const { return done_.load(); }
  // How far the read has got through the file it reads, in thousandths.
  int Progress() const { return progress_.load(); }
  // Waits for the read to end; what it found (an error that is no load failure, such as no memory,
  // passes on from here). After a load, LoadedTableName names the table it made.
  TDiaryFilesLoad Finish();
  const AnsiString& LoadedTableName() const;

 private:
  void Run(const AnsiString& dataFileName) noexcept;

  std::unique_ptr<TSQLMemTable> table_;
  TLoadProgress progress_{0};
  std::atomic<bool> done_{false};
  std::atomic<HWND> window_{nullptr};
  std::atomic<UINT> message_{0};
  TDiaryFilesLoad load_;
  std::exception_ptr failure_;
  os::Thread thread_;
};
