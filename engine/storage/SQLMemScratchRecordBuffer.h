// A record buffer of a cursor's own that is the cursor's current one for a while (a copy of a table's
// rows reads and writes through it): made on entry, and on every path freed and the cursor's previous
// buffer given back.
#pragma once
#include "engine/storage/SQLMemCursor.h"

class TSQLMemScratchRecordBuffer {
 public:
  explicit TSQLMemScratchRecordBuffer(TSQLMemCursor& cursor)
      : cursor_(cursor), saved_(cursor.CurrentRecordBuffer), buffer_(cursor.AllocRecordBuffer()) {
    cursor.CurrentRecordBuffer = buffer_;
  }
  ~TSQLMemScratchRecordBuffer() {
    cursor_.CurrentRecordBuffer = saved_;
    cursor_.FreeRecordBuffer(buffer_);
  }
  TSQLMemScratchRecordBuffer(const TSQLMemScratchRecordBuffer&) = delete;
  TSQLMemScratchRecordBuffer& operator=(const TSQLMemScratchRecordBuffer&) = delete;

  Byte* Get() const { return buffer_; }

 private:
  TSQLMemCursor& cursor_;
  Byte* saved_;
  Byte* buffer_;
};
