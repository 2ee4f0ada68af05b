// One run of a query operator: everything a run builds or sets on the operator, made when the run
// starts (the operator is built, or a held one restored) and gone when it ends (EndRun). Ending a
// run is destroying this object: its result table goes back to the kept result tables or is dropped,
// and nothing of the run stays on the operator. The operator's plan (its columns' planned parts,
// DISTINCT, TOP, the sort, a held plan's links and condition) is not here: it outlives the runs.
#pragma once
#include <memory>
#include <vector>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/foundation/SQLMemVariant.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemAO;
class TSQLMemExpression;
class TSQLMemFieldDef;
class TSQLMemResultTables;

// Where a run's rows are read from.
// (The two places of a result come last: HasResult is one comparison on the paths of every row.)
enum class TSQLMemAORows : Byte {
  kNone,      // not run yet: the operator's own input (DoFirst, DoNext, DoEof)
  kStreamed,  // streamed to its reader row by row: its own input, past the rows its condition rejects
  kWritten,   // the result table the run wrote
  kSource,    // the source itself (a table operator that needed no copy), filtered and projected
};

// Whether the run's result exists (written, or the source itself): its rows are read there.
constexpr bool HasResult(TSQLMemAORows rows) { return rows >= TSQLMemAORows::kWritten; }

// The result table a run owns: given back to the result tables under its layout (a kept statement's
// temporary result, for its next run), else dropped (a result of "TEMP") or left (an INTO table).
class TSQLMemAORunResult {
 public:
  explicit TSQLMemAORunResult(const TSQLMemAO& owner);
  ~TSQLMemAORunResult();
  TSQLMemAORunResult(const TSQLMemAORunResult&) = delete;
  TSQLMemAORunResult& operator=(const TSQLMemAORunResult&) = delete;

  // Takes table over (dropping the one owned before); layout: where in tables it goes back to (empty,
  // or no tables: it is dropped), with its cursor's read-only flag as it was created.
  void Own(std::unique_ptr<TSQLMemDataSet> table, TSQLMemResultTables* tables, const AnsiString& layout,
           bool readOnly);
  TSQLMemDataSet* Get() const { return table_.get(); }
  // Gives the table back or drops it now. Never raises.
  void Drop() noexcept;

 private:
  const TSQLMemAO* owner_;
  TSQLMemResultTables* tables_ = nullptr;
  std::unique_ptr<TSQLMemDataSet> table_;
  AnsiString layout_;
  bool readOnly_ = false;
};

// Per output position of a written row: where its field comes from when it is copied as stored
// (TSQLMemAOWrite).
struct TSQLMemAOStoredPlan {
  bool resolved = false;
  // The column's own link when resolved (an operator may point it elsewhere during a run, as a
  // union does for its second input).
  TSQLMemDataSet* linkDataSet = nullptr;
  TSQLMemAO* linkOwner = nullptr;
  Integer linkIndex = -1;
  TSQLMemDataSet* source = nullptr;
  bool asIs = false;
  const TSQLMemFieldDef* fieldDef = nullptr;  // the source's table field
  Integer tableFieldNo = -1;
};

// The lists a run fills: the operator's, emptied when the run ends, so that the runs of a kept
// statement do not allocate them anew (only their room outlives a run, never their contents).
struct TSQLMemAORunRoom {
  // The run's own output list (TSQLMemAORun::OutputFromPlan false).
  std::vector<Integer> Output;
  // The name of each output column's field in the result table (set when the result is created).
  std::vector<AnsiString> FieldNames;
  // The writing's row (TSQLMemAOWrite): its values, the pointers handed over, and per output
  // position the stored plan and the row's stored field.
  std::vector<std::unique_ptr<TSQLMemVariant>> Values;
  std::vector<const TSQLMemVariant*> Pointers;
  std::vector<TSQLMemAOStoredPlan> StoredPlans;
  std::vector<TSQLMemStoredField> StoredFields;
  void Clear() noexcept;
};

struct TSQLMemAORun {
  // room: the operator's lists (empty), which the run fills and empties as it ends.
  TSQLMemAORun(const TSQLMemAO& owner, TSQLMemAORunRoom& room);
  ~TSQLMemAORun();

  TSQLMemAORows Rows = TSQLMemAORows::kNone;
  // The output: the owned result table, or the source for a table operator without a copy.
  TSQLMemDataSet* Result = nullptr;
  bool TopLevel = false;
  // The operator is an input that its reader moves to the first row before it reads one; a result
  // that is its source and opened there stands on it (AtFirst) until the reader's first First.
  bool ReadFromFirst = false;
  bool AtFirst = false;
  // DISTINCT asked for this run only (SetDistinctFlag on an operator held planned).
  bool DistinctThisRun = false;
  // The source's index gives the plan's order this run: the result table makes no sort index.
  bool SortedBySource = false;
  bool HasTop = false;
  bool TopDuringScan = false;
  // SELECT ... INTO: the target (IntoTable empty: none), and whether the rows are written to a result
  // of the operator's own first and copied into it (CopyIntoResult).
  bool IntoInMemory = false;
  AnsiString IntoTable;
  AnsiString IntoDatabase;
  bool CopyIntoResult = false;
  // The run's copy of the planned condition (the run moves it into cursors and binds it).
  std::unique_ptr<TSQLMemExpression> Condition;
  // The run's output columns: a held planned operator reads the plan's list until the run changes it
  // (then Room.Output is the run's copy).
  bool OutputFromPlan = false;
  Integer VisibleCount = 0;
  TSQLMemAORunRoom& Room;
  // The select list's expressions of an operator not held planned (the columns point into them).
  std::vector<std::unique_ptr<TSQLMemExpression>> OwnedExpressions;
  // Last, so that it goes first when the run ends.
  TSQLMemAORunResult Owned;
};
