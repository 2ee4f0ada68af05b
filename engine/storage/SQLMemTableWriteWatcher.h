// A reader of a table's records that shows them as they were when it began to read: the table tells it
// once, before the first change of its records after it began to watch, so that it can take its copy
// of what it shows while the records are still as they were.
#pragma once

class TSQLMemTableWriteWatcher {
 public:
  // Before the change, on the writer's thread; the watcher no longer watches when it is called.
  virtual void BeforeRecordsChange() noexcept = 0;
  // The table goes: the watcher no longer watches.
  virtual void TableGone() noexcept = 0;

 protected:
  ~TSQLMemTableWriteWatcher() = default;
};
