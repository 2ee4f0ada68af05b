// Work on the diary's table on a thread of its own (the start's read of the data file, a save's
// write of it), so that the window answers while a large diary is read or written: it repaints, moves,
// shows the progress and takes a close. The work goes through a table component of its own, in the
// diary's database under the diary's table name, which no data source shows; it touches no window, and
// the window's table stays closed until the work is over. The component's database is found here, on
// the starting thread, and held until the end, so that the work's thread only uses it.
#pragma once
#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "app/DiaryFileLoad.h"
#include "vcl/rtl/OsThread.h"

class TDiaryTableWork {
 public:
  // What the thread runs: the work's own component, and where it tells how far it has got.
  using TWork = std::function<void(TSQLMemTable& table, TLoadProgress& progress)>;

  // Starts work on the database of `diary`, under its table name; `name` ("load", "save") names it
  // for a test's hold (WorkHold.h).
  TDiaryTableWork(const TSQLMemTable& diary, const char* name, TWork work);
  ~TDiaryTableWork();  // waits for the work to end
  TDiaryTableWork(const TDiaryTableWork&) = delete;
  TDiaryTableWork& operator=(const TDiaryTableWork&) = delete;

  // When the work ends, it posts `message` to `window` (set once the window has its handle; work that
  // ends before that posts nothing, so the window also asks Done now and then).
  void NotifyWhenDone(HWND window, UINT message);
  bool Done() const { return done_.load(); }
  // How far the work has got, in thousandths.
  int Progress() const { return progress_.load(); }
  // Waits for the work to end.
  void Wait() { thread_.Join(); }
  // Waits for the work to end; its error, if it raised one, passes on from here.
  void Finish();
  // The work's component (its table name is the one a load found in the file).
  const TSQLMemTable& Table() const { return *table_; }

 private:
  void Run(const TWork& work) noexcept;

  const char* name_;
  std::unique_ptr<TSQLMemTable> table_;
  TLoadProgress progress_{0};
  std::atomic<bool> done_{false};
  std::atomic<HWND> window_{nullptr};
  std::atomic<UINT> message_{0};
  std::exception_ptr failure_;
  os::Thread thread_;
};
