// The query component through which a statement runs a sub-query: a scalar, IN or EXISTS sub-query of
// its expressions, or a sub-query of its FROM clause. The parsed statement holds one such query per
// sub-query (TSQLMemNestedQuery) for all of its runs: the query keeps its own parsed commands between
// them, closed, so that a kept statement's sub-queries are not read again either. Each run takes this
// run's parameter values into the query's parameters when it opens it.
#pragma once
#include <memory>

#include "engine/sql/SQLMemSQLCommand.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemQuery;

// A query component for a sub-query of a statement that runs in context: the statement's database,
// session and in-memory flag; live asks for an editable result. The text's parameters take the values
// of the context's parameters of the same names (those without one stay null).
std::unique_ptr<TSQLMemQuery> NewNestedQuery(const AnsiString& sql, const TSQLMemSQLContext& context, bool live);

// Every parameter of query takes the value of the parameter of the same name in params (one without
// a value there becomes null); nullptr params leaves them as they are.
void BindNestedParams(TSQLMemQuery& query, const TSQLMemSQLParams* params);

// The sub-query a parsed statement holds across its runs. One run's node or table operator takes the
// held query (Take) and gives it back closed (Give). While it is taken, another taker of the same run
// (a copy of the node made for the same run) gets nullptr and runs a query of its own.
class TSQLMemNestedQuery {
 public:
  // context: the statement's; its Params are the statement's live values, read at every Take.
  TSQLMemNestedQuery(const AnsiString& sql, const TSQLMemSQLContext& context, bool live);
  ~TSQLMemNestedQuery();
  TSQLMemNestedQuery(const TSQLMemNestedQuery&) = delete;
  TSQLMemNestedQuery& operator=(const TSQLMemNestedQuery&) = delete;

  // The held query, closed, with this run's parameter values; nullptr while another holds it.
  TSQLMemQuery* Take();
  // Closes the query taken from here and makes it available again. Never raises.
  void Give(TSQLMemQuery* query) noexcept;
  // A query of its own for a taker that found the held one in use, with this run's values.
  std::unique_ptr<TSQLMemQuery> NewQuery() const;

  const AnsiString& SQLText() const { return sql_; }
  const TSQLMemSQLContext& Context() const { return context_; }
  // The held query (for inspection: its commands stay between runs).
  TSQLMemQuery* HeldQuery() const { return query_.get(); }

 private:
  AnsiString sql_;
  TSQLMemSQLContext context_;
  bool live_;
  std::unique_ptr<TSQLMemQuery> query_;
  bool taken_ = false;
};
