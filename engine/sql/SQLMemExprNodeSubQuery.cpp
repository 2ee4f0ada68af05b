/*
 * Implements the three sub-query nodes over one query shared through nested_. OpenQuery takes the
 * held query, or makes a private one in ownQuery_ when Take gives none; FreeQuery hands the held
 * query back or closes the private one, then clears query_. Run does the once-per-run work behind
 * evaluated_: the scalar and EXISTS nodes read their answer and free the query at once, while IN
 * leaves it open so each row's Evaluate can search it. EndRun frees the query and clears
 * evaluated_ and resultType_, so the next run asks again.
 */
#include "engine/sql/SQLMemExprNodeSubQuery.h"

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemSQLCommand.h"
#include "engine/storage/SQLMemSQLProcessor.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/Params.h"

TSQLMemExprNodeSubQuery::TSQLMemExprNodeSubQuery(const AnsiString& sql, std::unique_ptr<TSQLMemExprNode> tested,
                                                 bool negated, const TSQLMemSQLContext& context)
    : TSQLMemExprNode(0, false, false),
      negated_(negated),
      nested_(std::make_shared<TSQLMemNestedQuery>(sql, context, false)) {
  // With no tested operand the node has no child, and IN's Evaluate then raises its no-argument
  // error.
  if (tested != nullptr) AddChild(std::move(tested));
}

TSQLMemExprNodeSubQuery::TSQLMemExprNodeSubQuery(const TSQLMemExprNodeSubQuery& other)
    : TSQLMemExprNode(other, false), negated_(other.negated_), nested_(other.nested_) {}

TSQLMemExprNodeSubQuery::~TSQLMemExprNodeSubQuery() { FreeQuery(); }

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeSubQuery::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeSubQuery(*this));
}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeSubQueryIN::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeSubQueryIN(*this));
}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeSubQueryExists::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeSubQueryExists(*this));
}

void TSQLMemExprNodeSubQuery::FreeQuery() noexcept {
  if (query_ == nullptr) return;
  // ownQuery_ is null only when query_ came from Take, so the query goes back to its holder
  // instead of being closed here.
  if (ownQuery_ == nullptr) {
    nested_->Give(query_);
  } else {
    try {
      ownQuery_->Close();
    } catch (...) {
      // The component closes itself again as it goes.
    }
    ownQuery_.reset();
  }
  // With query_ null a second FreeQuery returns at once, as happens when Run's catch frees the
  // query and the destructor or EndRun frees it again.
  query_ = nullptr;
}

void TSQLMemExprNodeSubQuery::OpenQuery() {
  query_ = nested_->Take();
  if (query_ == nullptr) {
    ownQuery_ = nested_->NewQuery();
    query_ = ownQuery_.get();
  }
  try {
    query_->Open();
  } catch (...) {
    // Freeing before the rethrow leaves query_ null, which IN's Evaluate reads as a failed run.
    FreeQuery();
    throw;
  }
}

void TSQLMemExprNodeSubQuery::EndRun() noexcept {
  FreeQuery();
  evaluated_ = false;
  resultType_ = 0;
  TSQLMemExprNode::EndRun();
}

void RunSubQueries(TSQLMemExprNode& node) {
  if (auto* subQuery = dynamic_cast<TSQLMemExprNodeSubQuery*>(&node)) subQuery->Run();
  for (Integer i = 0; i < node.ChildCount(); ++i) RunSubQueries(node.Child(i));
}

bool ContainsSubQuery(const TSQLMemExprNode& node) {
  if (dynamic_cast<const TSQLMemExprNodeSubQuery*>(&node) != nullptr) return true;
  for (Integer i = 0; i < node.ChildCount(); ++i)
    if (ContainsSubQuery(node.Child(i))) return true;
  return false;
}

void TSQLMemExprNodeSubQuery::Run() {
  // The flag is set before the open, so a failed run is not retried: later calls return value_ as
  // it stands until EndRun clears the flag.
  if (evaluated_) return;
  evaluated_ = true;
  OpenQuery();
  try {
    const Integer rows = query_->RecordCount();
    // Only exactly one row reaches the read: 0 rows raise the no-rows error, 3 rows the
    // multiple-rows error.
    if (rows == 0) SQLMemError(SQLMemCode::ExprNodeSubQueryRunSubqueryReturnsNoRows, SQLMemSubqueryReturnsNoRows);
    if (rows > 1)
      SQLMemError(SQLMemCode::ExprNodeSubQueryRunSubqueryReturnsMultipleRows, SQLMemSubqueryReturnsMultipleRows);
    resultType_ = query_->EngineFieldDefs().GetFieldDef(0).FieldType;
    query_->First();
    query_->GetFieldValue(value_, 0);
  } catch (...) {
    FreeQuery();
    throw;
  }
  // The query is freed on success too; the answer lives on only in value_ and resultType_.
  FreeQuery();
}

TSQLMemVariant& TSQLMemExprNodeSubQuery::Evaluate() {
  Run();
  return value_;
}

Integer TSQLMemExprNodeSubQuery::GetResultType() const {
  // The run is the one Evaluate would make: the node's answer does not change by being asked early.
  const_cast<TSQLMemExprNodeSubQuery*>(this)->Run();
  return resultType_;
}

void TSQLMemExprNodeSubQueryIN::Run() {
  if (evaluated_) return;
  evaluated_ = true;
  // Unlike the base, the query stays open after Run: query_ keeps it for every row's Locate until
  // EndRun or the destructor frees it.
  OpenQuery();
}

TSQLMemVariant& TSQLMemExprNodeSubQueryIN::Evaluate() {
  Run();
  if (ChildCount() == 0)
    SQLMemError(SQLMemCode::ExprNodeSubQueryINEvaluateInSubQueryNoArgument, SQLMemInSubQueryNoArgument);
  // The operand is evaluated on every call, once per row, while the query ran once.
  const TSQLMemVariant& tested = Child(0).Evaluate();
  value_.Clear(edtBoolean);
  // NULL IN (...) is unknown, and so is its negation; so is the answer of a query whose run failed.
  if (tested.IsNull() || query_ == nullptr) return value_;
  const AnsiString fieldName = query_->EngineFieldDefs().GetFieldDef(0).Name;
  // Locate searches the first column with no options. found != negated_: a found value gives true
  // for IN and false for NOT IN; a missing one the reverse.
  const bool found = query_->Locate(fieldName, tested.GetAsVariant(), {});
  value_.SetAsBoolean(found != negated_);
  return value_;
}

Integer TSQLMemExprNodeSubQueryIN::GetResultType() const { return sftBoolean; }

void TSQLMemExprNodeSubQueryExists::Run() {
  if (evaluated_) return;
  evaluated_ = true;
  OpenQuery();
  bool any = false;
  try {
    // Only emptiness is read; no row is fetched.
    any = !query_->IsEmpty();
  } catch (...) {
    FreeQuery();
    throw;
  }
  FreeQuery();
  value_.Clear(edtBoolean);
  // An empty result gives false for EXISTS and true for NOT EXISTS.
  value_.SetAsBoolean(any != negated_);
}

TSQLMemVariant& TSQLMemExprNodeSubQueryExists::Evaluate() {
  Run();
  return value_;
}

Integer TSQLMemExprNodeSubQueryExists::GetResultType() const { return sftBoolean; }
