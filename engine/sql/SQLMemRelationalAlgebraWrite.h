// An operator writing its rows into its result table: made when the run writes its result
// (TSQLMemAO::Materialize), gone once it has. It reads each input row's output columns from the
// operator, compares them under DISTINCT, skips the first rows of TOP n, m, and appends the row:
// posted into an INTO table, or straight through the cursor of the operator's own table, where a
// field stored as the result stores it is copied as stored instead of being read into a value.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/foundation/SQLMemVariant.h"
#include "engine/sql/SQLMemRelationalAlgebraRun.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemAO;
class TSQLMemRecordComparison;
struct TSQLMemFieldLink;

class TSQLMemAOWrite {
 public:
  // Made before the result exists: the run's output list (every shown column where no select list
  // made one), TOP (during the scan, or by a copy after a sort), whether an INTO target is filled by a
  // copy, and DISTINCT's comparison of the rows.
  explicit TSQLMemAOWrite(TSQLMemAO& op);
  ~TSQLMemAOWrite();
  TSQLMemAOWrite(const TSQLMemAOWrite&) = delete;
  TSQLMemAOWrite& operator=(const TSQLMemAOWrite&) = delete;

  // Once the result exists: room for the rows a sort or a join is about to write, and whether fields
  // may be copied as stored (only into the operator's own table, and never for DISTINCT, which
  // compares the values).
  void Start();
  // The operator's current row into the result; written counts the rows appended, qualifying the rows
  // TOP n, m during the scan has seen.
  void Row(Int64& qualifying, Int64& written);
  // Copies the result from row firstRow on (1-based), at most count rows (negative: all), into a new
  // table, the run's result from then on.
  void CopyWithLimit(Int64 firstRow, Int64 count);

 private:
  // Sets the row's stored field at an output position when its value is a field stored as the
  // result's field stores it (it is then copied as stored, not read); false otherwise.
  bool TakeStoredField(std::size_t position);
  void Append();
  // Makes room in the operator's own result table for the rows a sort or a join is about to write:
  // its record count (a join's own bound), no more than TOP during the scan.
  void Reserve();

  TSQLMemAO& op_;
  std::unique_ptr<TSQLMemRecordComparison> comparison_;  // DISTINCT
  // The row's values, the pointers Append hands over, per output position the stored plan and the
  // row's stored field: the run's room (TSQLMemAORunRoom), emptied again when the writing ends.
  std::vector<std::unique_ptr<TSQLMemVariant>>& values_;
  std::vector<const TSQLMemVariant*>& pointers_;
  std::vector<TSQLMemAOStoredPlan>& storedPlans_;
  std::vector<TSQLMemStoredField>& storedFields_;
  // Fixed from Start on, for the run's rows: the output list, the result, the stored plans and fields.
  const std::vector<Integer>* output_ = nullptr;
  TSQLMemDataSet* result_ = nullptr;
  const TSQLMemFieldLink* links_ = nullptr;
  TSQLMemAOStoredPlan* plans_ = nullptr;
  TSQLMemStoredField* fields_ = nullptr;
  bool storesRows_ = false;
  // The row's current record of the source read last (a row's fields mostly come from one or two).
  TSQLMemDataSet* rowSource_ = nullptr;
  const Byte* rowRecord_ = nullptr;
};
