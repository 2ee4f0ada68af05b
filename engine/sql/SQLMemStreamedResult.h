// The rows of a query's top operator handed to its reader one by one, without a result table: a cursor
// whose next row is the operator's next row, made into the reader's record buffer as the result table
// would have stored it (same fields, same record layout). The reader moves it forward (its first row,
// the next, the current one again, its record number); whatever a stream cannot answer cheaply (a
// move back, Last, a count, a search, a filter, a range, a bookmark of a row passed) makes the
// operator write its result after all, and the reader goes over to that result's cursor beneath its
// open dataset (TSQLMemStreamedRowsReader), every row it holds moved to its place there: the rows are
// the same, since the tables the operator reads do not change while it streams (before anything
// changes one, its reader makes the result written the same way, see TSQLMemQuery).
//
// A row's place in the stream is its number from 0 (the trailer's record number; item 0).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemVariant.h"
#include "engine/storage/SQLMemCursor.h"

class TSQLMemAO;
class TSQLMemDataSet;
class TSQLMemStreamedCursor;

// The dataset that reads a streamed result: it puts the written result's cursor beneath itself when
// the stream cannot answer (stream.WriteRows() gives it, and PositionOf each row's place there).
class TSQLMemStreamedRowsReader {
 public:
  virtual void PutWrittenBeneath(TSQLMemStreamedCursor& stream) = 0;

 protected:
  ~TSQLMemStreamedRowsReader() = default;
};

class TSQLMemStreamedCursor final : public TSQLMemCursor {
 public:
  // op: the operator whose rows it streams (it outlives the cursor).
  explicit TSQLMemStreamedCursor(TSQLMemAO& op);
  ~TSQLMemStreamedCursor() override;

  // The field definitions and record layout of the result the operator would write, taken from a
  // cursor on such a result (its shown fields as they are, read-only).
  void TakeShape(const TSQLMemCursor& written);
  // A new run of the operator streams from its first row; no reader yet.
  void StartRun() noexcept;
  // The run is over: nothing of it may be read any more (the operator's rows are gone).
  void EndRun() noexcept;
  // The reader that puts the written result beneath itself (nullptr: none; then nothing can be
  // answered beyond the stream). A new run has none.
  void SetReader(TSQLMemStreamedRowsReader* reader) noexcept { reader_ = reader; }

  // The operator's result, written now if it is not yet (the rows it streamed and the rest), and its
  // cursor; where each row the stream showed lies there (PositionOf). Raises as the writing does.
  TSQLMemCursor& WriteRows();
  // The written result's cursor once WriteRows made it; nullptr while the rows stream.
  TSQLMemCursor* Written() const { return written_; }
  // The written result's place of the row the stream showed at position; false for no such row.
  bool PositionOf(const TSQLMemRecordID& position, TSQLMemRecordID& written) const;
  // The tables the operator reads in place while it streams, into tables (emptied first): what may not
  // change under it (a table read twice is there twice, once per reading dataset).
  void TablesReadInPlace(std::vector<TSQLMemDataSet*>& tables) const;

  // ---- the cursor ----
  void ClearRecordBuffer(Byte* recordBuffer, bool applyDefaults) override;
  TStream* OpenBLOB(Integer fieldNo, Byte mode) override;
  void CloseBLOB(Integer fieldNo) override;
  Byte GetRecord(Byte mode) override;
  Int64 GetRecordCount() override;
  Int64 GetRecNo() override;
  void SetRecNo(Int64 recordNo) override;
  bool RecordExists() override;
  bool ReadRecordAsStored() override;
  bool Locate(const AnsiString& fieldNames, const Variant& keyValues, bool caseInsensitive, bool partialKey) override;
  bool GotoKey(Byte kind) override;
  void SetRange(Byte* startKeyBuffer, Byte* endKeyBuffer, Integer startKeyFieldCount, Integer endKeyFieldCount,
                bool startExclusive, bool endExclusive) override;
  void CancelRange() override;
  void SetFilterText(const AnsiString& text, TSQLMemFilterOptions options) override;
  void ClearFilterText() override;
  void SetFilterExpression(std::unique_ptr<TSQLMemRowCondition> expression) override;
  void ResetFilterBitmap() override;
  void SetProjection(const std::vector<AnsiString>& fieldNames, const std::vector<AnsiString>& aliases) override;
  void CloseBLOBStreams(bool /*writersOnly*/) override {}
  // The layout's stamp, new for each shape taken; the rows' stamp, new for each run (a stream's rows
  // do not change while it runs).
  std::uint64_t TableStructureStamp() const override { return structureStamp_; }
  std::uint64_t TableRecordsStamp() const override { return recordsStamp_; }

 private:
  // The operator's current row into CurrentRecordBuffer, at the stream's place, and kept.
  void ReadRow();
  // The operator moved: its row read (0), or its end (2).
  Byte Arrive();
  // The row read last again, from its kept record (the operator may be past it).
  Byte ShowKeptRow();
  // Whether the cursor stands on the row read last.
  bool OnStreamedRow() const { return Bof == 0 && Eof == 0 && PageNo == row_ && ItemNo == 0 && row_ >= 0; }
  // Beyond the stream: the reader goes over to the written result, and this one call is answered
  // there, the cursor's place and buffer handed over and taken back.
  TSQLMemCursor& HandOver();
  // After a write that failed: the operator back on the row read last (or past its end, as it was).
  void WalkBackToRow();
  void TakeBack(const TSQLMemCursor& written);

  TSQLMemAO& op_;
  TSQLMemStreamedRowsReader* reader_ = nullptr;
  std::uint64_t structureStamp_ = 0;
  std::uint64_t recordsStamp_ = 0;
  // The number of the row read last (-1: none yet), whether the operator is past its last row, and
  // that row's record (its fields and trailer).
  Integer row_ = -1;
  std::vector<Byte> keptRow_;
  bool ended_ = false;
  bool running_ = false;
  TSQLMemVariant value_;
  TSQLMemCursor* written_ = nullptr;
  // Per row streamed (by its number): its place in the written result.
  std::vector<TSQLMemRecordID> writtenPositions_;
};
