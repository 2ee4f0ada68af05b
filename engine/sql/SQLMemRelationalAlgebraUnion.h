// The set operator of a query expression: UNION, INTERSECT and EXCEPT (MINUS) over two query blocks.
// Columns are paired by position, or by name with CORRESPONDING [BY (names)]; a pair whose types have
// no common type is left out. UNION gives the left input's rows, then the right's; INTERSECT and EXCEPT
// give the rows of one input that are (are not) found in the other. Without ALL, duplicates are removed
// by the base operator's DISTINCT, which compares memo and BLOB values too; INTERSECT and EXCEPT refuse
// memo and BLOB columns.
//
// INTERSECT and EXCEPT walk one input (the scanned) and look each row up by key in the other (the
// searched), whose result is indexed on its paired columns: EXCEPT searches the right input;
// INTERSECT searches the left, unless the left is a table operator, and then the right.
//
// The operator runs its inputs while it is built, so that its columns (and an ORDER BY after the last
// block) are known before the statement goes on; their table locks are given back when that fails.
//
// A kept statement holds the operator planned between runs (SavePlan) where each input is held
// planned too: its ORDER BY and DISTINCT stay, and each run restores its inputs, runs them again with
// the run's values and pairs their columns anew (a parameter's text may widen a column), as the
// constructor does, so that the run starts from no row, no DISTINCT set and no key of the last run.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/sql/SQLMemRelationalAlgebra.h"

class TSQLMemAOUnion : public TSQLMemAO {
 public:
  enum : Byte { kUnion = 0, kIntersect = 1, kExcept = 2 };

  // SQLMemCode::AOUnionPairColumnsEmptyFieldList when no column pair remains.
  TSQLMemAOUnion(std::unique_ptr<TSQLMemAO> left, std::unique_ptr<TSQLMemAO> right, Byte operation,
                 bool corresponding, bool distinct, const std::vector<AnsiString>& correspondingNames);
  ~TSQLMemAOUnion() override;

  // The inputs ran when the operator was built: only the operator's own rows are made here.
  void Execute(bool topLevel) override;
  // The inputs were locked when they ran.
  void LockTables() override {}
  // Held planned: the run's pairs, the scan's place and key buffers go too; the inputs end their own
  // run.
  void EndRun() noexcept override;

  Byte Operation() const { return operation_; }

 protected:
  void DoFirst() override;
  void DoNext() override;
  bool DoEof() override;
  Integer DoGetRecordCount() override;
  // Every input must be held planned already (their blocks planned them before the operator ran them).
  bool CanKeepOwnPlan() const override;
  // The next run's inputs run again and are paired again, as when the operator was built, into the
  // plan's columns; raises where they pair into other columns than planned (the statement then builds
  // the operator anew).
  void RestoreOwnPlan() override;

 private:
  // The searched input copies its rows (a table operator would hand its table over), then the inputs
  // run and their columns are paired; the searched result is indexed.
  void PrepareAndRunInputs();
  void RunInputs();
  void PairColumns(bool corresponding, const std::vector<AnsiString>& correspondingNames);
  // SQLMemCode::BLOBInSetSearch for a memo or BLOB pair of INTERSECT or EXCEPT. Held planned, the pair
  // links the plan's next column, and SQLMemCode::AOUnionPairColumnsDifferentListsLength where that
  // column has another name.
  void AddPair(Integer leftField, Integer rightField);
  // SQLMemCode::AOUnionPairColumnsDifferentListsLength: the inputs paired into count columns, not into
  // the plan's.
  [[noreturn]] void RaiseNotAsPlanned(Integer count) const;
  // Every column reads the left (true) or the right input's result.
  void ReadFrom(bool left);
  TSQLMemAO& Searched() const { return searchedIsLeft_ ? *left_ : *right_; }
  TSQLMemAO& Scanned() const { return searchedIsLeft_ ? *right_ : *left_; }
  // The searched input's result gets an index on its paired fields
  // (SQLMemCode::AOUnionIndexSearchedResult when it is no table).
  void IndexSearchedResult();
  // INTERSECT and EXCEPT: moves the scanned input to its next row that qualifies (from the current one).
  void SkipToQualifying();
  // Looks the scanned row up in the searched result; found, the searched result stands on the match.
  bool FoundInSearched();

  // The plan: the operation, how the inputs' columns pair, and which input is searched.
  Byte operation_;
  bool corresponding_;
  std::vector<AnsiString> correspondingNames_;
  bool searchedIsLeft_ = false;
  // One run: made when the run starts (the operator built, or restored from its plan, before its
  // inputs run and pair), gone at EndRun.
  struct TRun {
    TRun();  // out of line: the enclosing class is complete there, as its optional needs
    // Per column, the input's result field it reads in the left and in the right input (paired anew
    // at every run).
    std::vector<Integer> LeftNumbers;
    std::vector<Integer> RightNumbers;
    bool ReadingLeft = true;
    bool SearchedEmpty = false;
    // A scanned row's key value, and the searched field's value after it took it.
    TSQLMemVariant KeyValue;
    TSQLMemVariant StoredKey;
  };
  std::optional<TRun> unionRun_;
};
