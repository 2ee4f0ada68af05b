// A reader of a table's records in place that shows them as they were when it began to read: before
// anything changes the table (a record written, the table emptied, loaded over, altered, renamed or
// dropped) the table tells it, so that it takes its copy of what it shows while the records are still
// as they were. A reader that cannot take its copy raises, and the change is refused.
#pragma once

class TSQLMemCursor;

class TSQLMemTableWriteWatcher {
 public:
  // Before the change, on the writer's thread. The watcher no longer watches once it returns (the
  // table takes it off its list); when it raises (its copy cannot be made) it still watches, and the
  // change must not run.
  virtual void BeforeRecordsChange() = 0;
  // The table goes: the watcher no longer watches.
  virtual void TableGone() noexcept = 0;
  // The cursor through which the watcher reads the table in place: a use of the table that changes
  // nothing (a save) does not count it as a reader in its way.
  virtual const TSQLMemCursor* ReadingCursor() const noexcept = 0;

 protected:
  ~TSQLMemTableWriteWatcher() = default;
};
