// LASTAUTOINC(table, column): the last auto-increment value a table handed out for a column, read
// through a read-only table component that the node keeps open while a run lasts. A statement kept for
// later runs gives each run a copy of the node, or keeps the node with its planned operator: then the
// node closes its table at the run's end (EndRun) and opens it, finding the column again, before the
// next (StartRun). The parsed node closes its own table when it is first copied, so that between runs
// the statement holds no table.
#pragma once
#include "engine/sql/SQLMemExprNode.h"

class TSQLMemTable;

class TSQLMemExprNodeSystem : public TSQLMemExprNode {
 public:
  // Opens the table read-only; a column the table does not have raises
  // SQLMemCode::ExprNodeSystemCreateFieldNotFound (and leaves no open table behind).
  TSQLMemExprNodeSystem(Byte op, const AnsiString& databaseName, const AnsiString& sessionName, bool inMemory,
                        const AnsiString& fieldName, const AnsiString& tableName);
  ~TSQLMemExprNodeSystem() override;  // closes the table

  TSQLMemVariant& Evaluate() override;  // another code raises SQLMemCode::ExprNodeSystemEvaluateUnknownOperator
  Integer GetResultType() const override { return fieldType_; }
  Integer GetResultSize() const override { return 0; }
  bool KeepsRunState() const override { return true; }  // its table is open while it lives
  void EndRun() noexcept override;  // closes the table
  // Opens the table and finds the column as the node's making does, with the same errors.
  void StartRun() override;

 protected:
  std::unique_ptr<TSQLMemExprNode> CopyNode() const override;

 private:
  // Opens the table read-only and takes the column's type; a column the table does not have raises
  // SQLMemCode::ExprNodeSystemCreateFieldNotFound and leaves the table closed.
  void OpenTable();
  void CloseTable() const noexcept;

  std::unique_ptr<TSQLMemTable> table_;
  AnsiString databaseName_;
  AnsiString sessionName_;
  bool inMemory_;
  AnsiString fieldName_;
  AnsiString tableName_;
  Integer fieldType_ = 0;
};
