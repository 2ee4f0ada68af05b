// The query statements: a query expression of SELECT blocks joined by UNION, EXCEPT (or MINUS) and
// INTERSECT, each block with its select list, FROM clause (tables, joins, sub-queries), WHERE,
// GROUP BY, HAVING and ORDER BY. The whole grammar is read here; the operator tree is built for
// tables, FROM sub-queries and their joins, grouping, and set operations over blocks.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/foundation/SQLMemErrorCode.h"
#include "engine/sql/SQLMemHeldOperators.h"
#include "engine/sql/SQLMemRelationalAlgebra.h"
#include "engine/sql/SQLMemSQLCommand.h"

class TSQLMemExpression;
class TSQLMemAOTable;
class TSQLMemNestedQuery;

// One entry of a FROM clause: a table, a join of two entries, or a sub-query.
struct TSQLMemTableReference {
  enum : Byte { kTable = 0, kJoin = 1, kSubQuery = 2 };
  enum : Byte { kCross = 0, kInner = 1, kLeft = 2, kRight = 3, kFull = 4 };

  TSQLMemTableReference();
  ~TSQLMemTableReference();
  TSQLMemTableReference(const TSQLMemTableReference&) = delete;
  TSQLMemTableReference& operator=(const TSQLMemTableReference&) = delete;

  // Turns the reference into a join: its present content becomes Left, right becomes Right.
  void MakeJoin(std::unique_ptr<TSQLMemTableReference> right, Byte joinType,
                std::unique_ptr<TSQLMemExpression> onCondition, std::vector<AnsiString> usingFields, bool natural);

  Byte Kind = kTable;
  AnsiString SessionName;
  AnsiString DatabaseName;
  AnsiString TableName;
  AnsiString SubQuerySQL;  // the sub-query's text, re-assembled from its tokens
  // The sub-query's query, held with the parse for all of the statement's runs (shared by the copies).
  std::shared_ptr<TSQLMemNestedQuery> SubQuery;
  AnsiString Alias;
  AnsiString Password;
  bool InMemory = false;
  bool Natural = false;
  Byte JoinType = kCross;
  std::unique_ptr<TSQLMemTableReference> Left;
  std::unique_ptr<TSQLMemTableReference> Right;
  std::vector<AnsiString> UsingFields;  // the names of USING (empty without USING)
  std::unique_ptr<TSQLMemExpression> OnCondition;
};

// A copy of a FROM entry for one run: its joins' ON conditions copied without a run's state.
std::unique_ptr<TSQLMemTableReference> CopyOf(const TSQLMemTableReference& ref);

// One SELECT block. It keeps its parsed expressions, and a kept block holds its tree planned between
// runs (see SQLMemLocalSQLProcessor.h for the whole of a kept statement). A tree built for a run is
// built from a copy of them (the run copy), which the tree takes over, so that nothing a run binds,
// counts or sums is seen by the next one and the parameter constants live in the parsed block alone.
class TSQLMemSQLSelect : public TSQLMemSQLCursorCommand {
 public:
  TSQLMemSQLSelect(TSQLMemLexer& lexer, const TSQLMemSQLContext& context);
  ~TSQLMemSQLSelect() override;

  // Reads the block from SELECT on; the lexer is left on the first token after it.
  void Parse() override;
  // The block's operator tree: the held plan restored, or built from a new run copy.
  std::unique_ptr<TSQLMemAO> BuildOperatorTree() override;
  // Likewise; withOrderBy false leaves the block's ORDER BY to the set operation over the block.
  std::unique_ptr<TSQLMemAO> BuildRunTree(bool withOrderBy);
  // Every expression of the block can be copied for a run.
  bool CanRerun() const override;
  // The tree, then the run copy it reads.
  void FreeTempObjects() noexcept override;
  // Whether the block needs aggregation: GROUP BY, or an aggregate in the select list.
  bool NeedsAggregation() const;
  // A kept block holds the table operators of its tree from one run to the next, one per FROM entry
  // (numbered left to right, joined entries included): each goes to the block when the run lets go of
  // it (TSQLMemAO::LetGo), and the next run restores it and builds its tree on it instead of opening
  // the table anew. The operator held for a FROM entry (nullptr: none), and how many are held.
  const TSQLMemAO* HeldOperator(Integer entry = 0) const { return held_.Peek(entry); }
  Integer HeldOperatorCount() const { return held_.Count(); }

  bool Distinct = false;
  Integer TopCount = -1;
  Integer TopFirstRow = -1;
  bool SelectAll = false;
  std::vector<TSQLMemSelectListItem> SelectList;  // expressions owned by the block
  std::vector<std::unique_ptr<TSQLMemTableReference>> FromList;
  std::unique_ptr<TSQLMemExpression> Where;
  TSQLMemFields GroupBy;
  std::unique_ptr<TSQLMemExpression> Having;
  std::vector<TSQLMemSortSpecification> OrderBy;
  AnsiString SortIndexName;
  void CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) override;

 private:
  // A block like this one as parsed, its expressions copied (SQLMemSelectRun.cpp).
  std::unique_ptr<TSQLMemSQLSelect> CopyForRun() const;
  // The tree of the parsed block; it takes the block's select list and conditions over, so it is
  // built on a run copy, once.
  std::unique_ptr<TSQLMemAO> BuildFromParse();
  std::unique_ptr<TSQLMemSQLSelect> runCopy_;
  TSQLMemHeldOperators held_;
  // A run copy's: the parsed block's keeper, where the table operators it builds are held.
  TSQLMemHeldOperators* keeper_ = nullptr;
  // Gives each held table operator, restored, to the run copy's FROM entry of its number; drops those
  // that cannot serve this run (the entry reads otherwise now, or the table changed).
  void OfferHeldSources();
  // A block whose whole tree is one held table operator, or joins over held table operators, keeps it
  // planned (TSQLMemAO::SavePlan): the next run restores it as planned, with its values, and builds
  // nothing. TakePlannedTree gives it back for this run, or nullptr where it cannot serve (then nothing
  // planned is held any more, and the run builds its tree anew).
  void KeepPlan(TSQLMemAO& root, bool withOrderBy);
  std::unique_ptr<TSQLMemAO> TakePlannedTree(bool withOrderBy);
  bool plannedWithOrderBy_ = true;
  bool plannedLive_ = false;
  // The FROM entries that read a table or a sub-query, left to right (a join's entries in its place).
  std::vector<const TSQLMemTableReference*> SourceEntries() const;
  std::unique_ptr<TSQLMemExpression> ParseCondition();
  void ParseTop();
  void ParseSelectList();
  // name.* as a select-list item (the expression grammar has no such value).
  bool ParseAllColumnsOf();
  void ParseInto();
  void ParseFrom();
  void ParseOrderBy();
  bool ParseSortSpecification();
  // A whole FROM entry with its joins; false when the current token cannot start one.
  bool ParseTableReference(TSQLMemTableReference& ref);
  // A FROM entry without the joins that follow it.
  bool ParsePrimaryReference(TSQLMemTableReference& ref);
  void ParseSubQuery(TSQLMemTableReference& ref);
  void ParseAlias(AnsiString& alias, TSQLMemErrorCode code);
  bool ParseJoin(TSQLMemTableReference& ref);
  bool IsAliasToken() const;
  // The operator tree of a FROM clause with joins or several tables (SQLMemSelectJoin.cpp).
  std::unique_ptr<TSQLMemAO> BuildJoinTree();
  std::unique_ptr<TSQLMemAO> BuildReference(TSQLMemTableReference& ref);
  // A comma join of three or more tables or sub-queries under a WHERE is built in the order of
  // SQLMemJoinOrder.cpp; its "*" items then list the entries' columns in FROM order.
  bool MayReorderJoins() const;
  std::unique_ptr<TSQLMemAO> BuildOrderedJoinTree();
  void ExpandStarsInFromOrder(std::vector<TSQLMemSelectListItem>& items) const;
  std::vector<AnsiString> joinQualifiers_;  // the FROM entries' qualifiers when built in another order
  // The table operator of a table or FROM sub-query reference; live: the result may be the source.
  // One opened for ResolveConditionAliases is handed out instead of a new one.
  std::unique_ptr<TSQLMemAO> SourceOperator(const TSQLMemTableReference& ref, bool live);
  // Names in WHERE, HAVING and ON that are select-list aliases of plain columns take those columns,
  // unless a FROM entry has a column of the name: the source column wins.
  void ResolveConditionAliases(bool oneSource);
  std::vector<std::pair<const TSQLMemTableReference*, std::unique_ptr<TSQLMemAO>>> openedSources_;
};

// A node of the query expression: a SELECT block, or a set operation over two nodes.
struct TSQLMemQueryExprNode {
  enum : Byte { kSelect = 0, kUnion = 1, kExcept = 2, kIntersect = 3 };
  Byte Kind = kSelect;
  std::unique_ptr<TSQLMemQueryExprNode> Left;
  std::unique_ptr<TSQLMemQueryExprNode> Right;
  bool All = false;
  bool Corresponding = false;
  std::vector<AnsiString> CorrespondingNames;  // the names of CORRESPONDING BY
  std::unique_ptr<TSQLMemSQLSelect> Select;
};

// The statement that starts with SELECT or "(": a query expression. INTERSECT binds tighter than UNION
// and EXCEPT; all are left-associative. A token after a complete query expression raises
// SQLMemCode::UnexpectedToken.
class TSQLMemSQLUnion : public TSQLMemSQLCursorCommand {
 public:
  TSQLMemSQLUnion(TSQLMemLexer& lexer, const TSQLMemSQLContext& context);
  ~TSQLMemSQLUnion() override;

  void Parse() override;
  std::unique_ptr<TSQLMemAO> BuildOperatorTree() override;
  bool CanRerun() const override;
  void FreeTempObjects() noexcept override;

  void CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) override;
  // A kept statement holds its set operation between runs, planned with its blocks' planned trees
  // under it, where every block is held planned (TSQLMemAO::SavePlan): the next run restores it with
  // its values and builds nothing. The tree held (nullptr: none).
  const TSQLMemAO* HeldTree() const { return heldTree_.Peek(0); }

  std::unique_ptr<TSQLMemQueryExprNode> Root;

 private:
  // The held set operation for this run, or nullptr where it cannot serve (then nothing is held any
  // more, and the run builds its tree anew).
  std::unique_ptr<TSQLMemAO> TakePlannedTree();
  void KeepPlan(TSQLMemAO& root);
  TSQLMemHeldOperators heldTree_;
  bool plannedLive_ = false;
  // Calls visit for every SELECT block of the query expression, left before right.
  template <class Visit>
  void ForEachBlock(Visit visit) const;
  std::unique_ptr<TSQLMemQueryExprNode> ParseExpression();
  std::unique_ptr<TSQLMemQueryExprNode> ParseTerm();
  std::unique_ptr<TSQLMemQueryExprNode> ParsePrimary();
  // ALL and CORRESPONDING [BY (names)] after a set operation's word.
  void ParseSetOptions(TSQLMemQueryExprNode& node);
  static std::unique_ptr<TSQLMemQueryExprNode> Combine(std::unique_ptr<TSQLMemQueryExprNode> left, Byte kind,
                                                       std::unique_ptr<TSQLMemQueryExprNode> options,
                                                       std::unique_ptr<TSQLMemQueryExprNode> right);
  void TakeOverInto();
  // The operator tree of a node: a block's own tree, or a set operator over its two sides' trees;
  // sortedAbove: the block whose ORDER BY sorts the whole set operation.
  std::unique_ptr<TSQLMemAO> BuildSetOperation(TSQLMemQueryExprNode& node, const TSQLMemSQLSelect* sortedAbove);
};
