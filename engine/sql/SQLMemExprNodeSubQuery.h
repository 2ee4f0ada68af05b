// The sub-query nodes: a scalar "(SELECT ...)", "x [NOT] IN (SELECT ...)" and "[NOT] EXISTS (SELECT ...)".
// Each runs its SELECT through a query component, so the SQL processor is entered again while the
// statement that holds the node is running. Sub-queries are not correlated: the nested text sees only
// its own tables and the statement's parameter values. The parsed node holds its query for every run
// of the statement (TSQLMemNestedQuery); a run's copy of the node takes it, runs it with the run's
// values and gives it back closed when the copy goes, or, where the node is kept with its block's
// planned operator from run to run, when the run ends (EndRun).
#pragma once
#include <memory>

#include "engine/sql/SQLMemExprNode.h"
#include "engine/sql/SQLMemNestedQuery.h"

class TSQLMemQuery;
struct TSQLMemSQLContext;

// Runs every sub-query of the tree under node that has not run yet (see Run). A condition that a
// table's cursor is to test runs them first: inside the cursor's scan their errors could not pass on.
void RunSubQueries(TSQLMemExprNode& node);
// Whether the tree under node holds a sub-query node.
bool ContainsSubQuery(const TSQLMemExprNode& node);

// The scalar sub-query, the base of the other two. The query runs on the node's first use and its
// answer is kept: the sub-query is evaluated once per node (once per run of the statement), not per
// row.
class TSQLMemExprNodeSubQuery : public TSQLMemExprNode {
 public:
  // tested: the operand of IN (nullptr otherwise), which becomes child 0.
  TSQLMemExprNodeSubQuery(const AnsiString& sql, std::unique_ptr<TSQLMemExprNode> tested, bool negated,
                          const TSQLMemSQLContext& context);
  ~TSQLMemExprNodeSubQuery() override;

  // The single row's first column; no row raises SQLMemCode::ExprNodeSubQueryRunSubqueryReturnsNoRows,
  // more than one SQLMemCode::ExprNodeSubQueryRunSubqueryReturnsMultipleRows. The query is closed
  // after the run, also when it fails.
  TSQLMemVariant& Evaluate() override;
  // The part of the work that is done once: the scalar and EXISTS answers, the IN query's open.
  virtual void Run();
  bool KeepsRunState() const override { return true; }  // its answer, once it ran
  // The answer is forgotten and the query given back closed: the next run asks it again.
  void EndRun() noexcept override;
  // The type of the sub-query's column: the query runs now when it has not yet (a select list asks
  // before any row is read).
  Integer GetResultType() const override;
  const AnsiString& SQLText() const { return nested_->SQLText(); }
  bool Negated() const { return negated_; }
  // The query while the node reads it (nullptr before its run and once it is closed).
  TSQLMemQuery* Query() const { return query_; }
  // The query the parsed node and its copies share across the statement's runs.
  const TSQLMemNestedQuery& Nested() const { return *nested_; }

 protected:
  // A copy for another run: the same held query, nothing of a run.
  explicit TSQLMemExprNodeSubQuery(const TSQLMemExprNodeSubQuery& other);
  std::unique_ptr<TSQLMemExprNode> CopyNode() const override;
  // Takes the held query (or, when another node of the run has it, a query of its own) and opens it
  // with the run's values; a failure closes it and passes on.
  void OpenQuery();
  void FreeQuery() noexcept;

  TSQLMemQuery* query_ = nullptr;
  bool negated_;
  bool evaluated_ = false;

 private:
  std::shared_ptr<TSQLMemNestedQuery> nested_;
  std::unique_ptr<TSQLMemQuery> ownQuery_;  // the query of a node that found the held one in use
  Integer resultType_ = 0;
};

// x [NOT] IN (SELECT ...): the query opens on first use and stays open; each row searches its result
// for x in the first column. A NULL x gives NULL, with or without NOT.
class TSQLMemExprNodeSubQueryIN : public TSQLMemExprNodeSubQuery {
 public:
  using TSQLMemExprNodeSubQuery::TSQLMemExprNodeSubQuery;
  // Without an operand SQLMemCode::ExprNodeSubQueryINEvaluateInSubQueryNoArgument.
  TSQLMemVariant& Evaluate() override;
  void Run() override;
  Integer GetResultType() const override;

 protected:
  std::unique_ptr<TSQLMemExprNode> CopyNode() const override;
};

// [NOT] EXISTS (SELECT ...): whether the result has a row, decided once; the query is freed after it.
class TSQLMemExprNodeSubQueryExists : public TSQLMemExprNodeSubQuery {
 public:
  using TSQLMemExprNodeSubQuery::TSQLMemExprNodeSubQuery;
  TSQLMemVariant& Evaluate() override;
  void Run() override;
  Integer GetResultType() const override;

 protected:
  std::unique_ptr<TSQLMemExprNode> CopyNode() const override;
};
