// Counts of the work that the engine's faster paths exist to avoid: result tables a statement's
// operators make (or take back from a kept statement), the rows copied into them, and the filtered
// views a cursor builds by visiting records into a bitmap. They are the calling thread's, counted from
// its start, and nothing in the engine reads them: a test reads them before and after the statement it
// watches to see which path that statement took.
#pragma once
#include "vcl/rtl/SysTypes.h"

struct TSQLMemWorkCounters {
  Int64 ResultTables = 0;      // result tables an operator filled (its own, an INTO table, a TOP's copy)
  Int64 RowsCopied = 0;        // rows written into those tables
  Int64 FilterViewsBuilt = 0;  // filtered views built by visiting the records that could qualify
  Int64 RecordsInViews = 0;    // records those views hold
  // Moves of a filtered or keyed cursor to its first (or last) record: a seek by its key, or the
  // start of its filtered view.
  Int64 FilteredSeeks = 0;
  // Kept statements' table sources attached to their table again for a run (opened again, or attached
  // again after leaving it) where they did not stay attached between runs
  Int64 SourcesReattached = 0;
  // Runs of a query statement that readied an operator tree (built it, or restored the one held from
  // the last run); a kept query that only seeks again with new values readies none
  Int64 OperatorTreesReadied = 0;
  // Projections of a table component compared by name with the one it shows
  Int64 ProjectionsCompared = 0;
  // Conditions whose comparisons were taken apart into a table cursor's keys; a kept run that hands
  // new values to the keys its plan found before takes none apart
  Int64 KeysTakenApart = 0;
  // Opens of a dataset component that bound its field objects to its definitions (made or taken back)
  Int64 FieldsBound = 0;
};

// The calling thread's counters.
TSQLMemWorkCounters& WorkCounters() noexcept;
