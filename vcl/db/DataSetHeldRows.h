// The records a dataset's window held when it posted a new record, kept aside while the window is
// filled again around that record: where the window's next record is known from them, the record
// held is taken instead of being read again.
//
// The rows are consecutive records of the dataset's order, read under one records version, and the
// post is the only change since (its caller checks both). The new record then sits between two held
// rows or outside them, so once one move from it has been read, every other pair of neighbouring held
// rows is still a pair of neighbours. Records are named by their bookmark bytes.
#pragma once
#include <cstddef>
#include <vector>

#include "vcl/rtl/SysTypes.h"

class TDataSetHeldRows {
 public:
  // Starts a refill: no rows; posted is the buffer holding the new record (in the window already).
  void Start(const Byte* posted, int bookmarkSize);

  // Adds the next held row in window order: its buffer and bookmark. Row i is set aside in slot i of
  // its owner's spare buffers until it is taken.
  void Add(Byte* buffer, const Byte* bookmark);
  int Count() const { return static_cast<int>(rows_.size()); }

  // The held row (still aside) that is the record before (forward false) or after `from`, a record
  // of the window; -1 when that is not known without reading.
  int Neighbour(const Byte* from, bool forward);
  // The held row now stands in the window, in its own buffer.
  void Taken(int row);

  // A record read from `from` (forward or not) into `buffer` (bookmark nil: none was found). Answers
  // false when the read contradicts what the rows say, so that nothing taken from them can be trusted.
  bool Read(const Byte* from, bool forward, Byte* buffer, const Byte* bookmark);

 private:
  struct Row {
    Byte* buffer;
    bool aside;  // not in the window yet
  };
  int RowOf(const Byte* buffer);
  int RowOfBookmark(const Byte* bookmark) const;

  // Where the new record sits: between rows `between` and `between` + 1 (-1: before the first, Count()
  // - 1: after the last), or not next to any held row.
  static constexpr int kUnknown = -3;
  static constexpr int kApart = -2;

  std::vector<Row> rows_;
  std::vector<Byte> bookmarks_;  // bookmarkSize_ bytes a row
  const Byte* posted_ = nullptr;
  int bookmarkSize_ = 0;
  int between_ = kUnknown;
  int lastFound_ = 0;  // where RowOf looks first: the window grows one row at a time from its edges
};
