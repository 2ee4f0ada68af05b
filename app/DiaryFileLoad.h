// The start-up read of the diary's files into its table: the data file, and when that is missing or
// does not load, the temporary file a save left beside it (the first save ever, killed between its
// flush and its rename, leaves the only copy of the diary there). It touches the table and the files
// it reads and nothing else, no window: it can run on a thread of its own while the window answers.
#pragma once
#include <atomic>

#include "engine/dataset/SQLMemTable.h"

// One file's load: whether the file was there to try, whether it loaded whole, and when not, the
// error's text and its engine code (0 for an error that is not the engine's).
struct TLoadAttempt {
  bool tried = false;
  bool loaded = false;
  AnsiString error;
  Integer nativeError = 0;
};

struct TDiaryFilesLoad {
  TLoadAttempt data;  // the data file
  TLoadAttempt save;  // its save's temporary file, tried only when the data file did not load
  bool Loaded() const { return data.loaded || save.loaded; }
};

// How far a load (or a save) has got, in thousandths (0..1000); written by its thread, read by anyone.
using TLoadProgress = std::atomic<int>;

// Loads dataFileName into the (closed) table, or failing that its save file; the table then holds the
// loaded file's table under its stored name. Nothing that cannot be used stays behind: after a failed
// load the table is gone and the component carries its name from before. Files are only read here;
// what becomes of them is the caller's decision. Errors are caught and returned.
TDiaryFilesLoad LoadDiaryFiles(TSQLMemTable& table, const AnsiString& dataFileName, TLoadProgress* progress = nullptr);
