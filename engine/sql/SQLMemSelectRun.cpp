// The runs of a query statement: a run restores the tree held planned from the last run, or builds its
// operator tree from a copy of the parsed blocks (on the table operators held from the last run), so
// that the statement can run again for other parameter values without being read again. The whole of
// it, with what makes a run fall back from one way to the next, is told in SQLMemLocalSQLProcessor.h.
#include <algorithm>

#include "engine/sql/SQLMemExprNodeConst.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/storage/SQLMemSQLProcessor.h"
#include "engine/sql/SQLMemSelect.h"

namespace {

std::unique_ptr<TSQLMemExpression> CopyOf(const std::unique_ptr<TSQLMemExpression>& expression) {
  return expression != nullptr ? expression->Clone() : nullptr;
}

TSQLMemSelectListItem CopyOf(const TSQLMemSelectListItem& item) {
  TSQLMemSelectListItem copy;
  copy.TableName = item.TableName;
  copy.AllColumns = item.AllColumns;
  copy.FieldName = item.FieldName;
  copy.IsExpression = item.IsExpression;
  copy.Expression = CopyOf(item.Expression);
  copy.Alias = item.Alias;
  copy.GeneratedName = item.GeneratedName;
  return copy;
}

// Calls visit for every expression of ref and of the entries it joins.
template <class Visit>
void ForEachExpression(const TSQLMemTableReference& ref, Visit visit) {
  if (ref.OnCondition != nullptr) visit(*ref.OnCondition);
  if (ref.Left != nullptr) ForEachExpression(*ref.Left, visit);
  if (ref.Right != nullptr) ForEachExpression(*ref.Right, visit);
}

// Calls visit for every expression of a block: select list, FROM entries, WHERE, HAVING, GROUP BY. The
// block is const, its expressions are not (they are held through pointers).
template <class Visit>
void ForEachExpression(const TSQLMemSQLSelect& block, Visit visit) {
  for (const TSQLMemSelectListItem& item : block.SelectList)
    if (item.Expression != nullptr) visit(*item.Expression);
  for (const auto& ref : block.FromList) ForEachExpression(*ref, visit);
  if (block.Where != nullptr) visit(*block.Where);
  if (block.Having != nullptr) visit(*block.Having);
  for (const TSQLMemSelectListItem& item : block.GroupBy.Items())
    if (item.Expression != nullptr) visit(*item.Expression);
}

// Restores a tree held planned for this run: the run's values go into the plan's own parameter
// constants before its conditions are copied. False where it cannot serve (a parameter gone, or the
// tree no longer restores): the tree is then dropped and the run builds anew.
bool RestorePlanned(TSQLMemAO& planned, const TSQLMemSQLParams* params) {
  std::vector<TSQLMemExprNodeConst*> constants;
  planned.CollectPlanParameters(constants);
  if (!constants.empty() && params == nullptr) return false;
  for (TSQLMemExprNodeConst* constant : constants) {
    const TSQLMemSQLParam* param = params->FindParam(constant->ParamName());
    if (param == nullptr) return false;
    constant->SetValue(param->Value);
  }
  return planned.RestoreState();
}

}  // namespace

std::unique_ptr<TSQLMemTableReference> CopyOf(const TSQLMemTableReference& ref) {
  auto copy = std::make_unique<TSQLMemTableReference>();
  copy->Kind = ref.Kind;
  copy->SessionName = ref.SessionName;
  copy->DatabaseName = ref.DatabaseName;
  copy->TableName = ref.TableName;
  copy->SubQuerySQL = ref.SubQuerySQL;
  copy->SubQuery = ref.SubQuery;
  copy->Alias = ref.Alias;
  copy->Password = ref.Password;
  copy->InMemory = ref.InMemory;
  copy->Natural = ref.Natural;
  copy->JoinType = ref.JoinType;
  if (ref.Left != nullptr) copy->Left = CopyOf(*ref.Left);
  if (ref.Right != nullptr) copy->Right = CopyOf(*ref.Right);
  copy->UsingFields = ref.UsingFields;
  copy->OnCondition = CopyOf(ref.OnCondition);
  return copy;
}

// ---------------------------------------------------------------- TSQLMemSQLSelect

std::unique_ptr<TSQLMemSQLSelect> TSQLMemSQLSelect::CopyForRun() const {
  auto copy = std::make_unique<TSQLMemSQLSelect>(lexer_, context_);
  copy->RequestLive = RequestLive;
  copy->ResultMayBeSource = ResultMayBeSource;
  copy->InMemory = InMemory;
  copy->IntoDatabaseName = IntoDatabaseName;
  copy->IntoTableName = IntoTableName;
  copy->DatabaseName = DatabaseName;
  copy->TableName = TableName;
  copy->Distinct = Distinct;
  copy->TopCount = TopCount;
  copy->TopFirstRow = TopFirstRow;
  copy->SelectAll = SelectAll;
  for (const TSQLMemSelectListItem& item : SelectList) copy->SelectList.push_back(CopyOf(item));
  for (const auto& ref : FromList) copy->FromList.push_back(CopyOf(*ref));
  copy->Where = CopyOf(Where);
  for (const TSQLMemSelectListItem& item : GroupBy.Items()) copy->GroupBy.Add(CopyOf(item));
  copy->Having = CopyOf(Having);
  copy->OrderBy = OrderBy;
  copy->SortIndexName = SortIndexName;
  return copy;
}

std::unique_ptr<TSQLMemAO> TSQLMemSQLSelect::BuildOperatorTree() { return BuildRunTree(true); }

std::unique_ptr<TSQLMemAO> TSQLMemSQLSelect::BuildRunTree(bool withOrderBy) {
  runCopy_.reset();
  // A block that cannot be copied gives its parse to its one tree: its statement is read again for
  // each run.
  if (!CanRerun()) {
    held_.Clear();
    if (!withOrderBy) {
      OrderBy.clear();
      SortIndexName.clear();
    }
    return BuildFromParse();
  }
  if (std::unique_ptr<TSQLMemAO> planned = TakePlannedTree(withOrderBy)) return planned;
  runCopy_ = CopyForRun();
  runCopy_->keeper_ = &held_;
  if (!withOrderBy) {
    runCopy_->OrderBy.clear();
    runCopy_->SortIndexName.clear();
  }
  OfferHeldSources();
  std::unique_ptr<TSQLMemAO> root = runCopy_->BuildFromParse();
  KeepPlan(*root, withOrderBy);
  return root;
}

void TSQLMemSQLSelect::KeepPlan(TSQLMemAO& root, bool withOrderBy) {
  // The whole tree is the one table operator of a block over one table or FROM sub-query, or joins
  // over them, with or without a group operator over them; every leaf's state is saved (SavePlan).
  const TSQLMemAO::TKeptIn& kept = root.KeptIn();
  if (root.Left() == nullptr && root.Right() == nullptr && (kept.Keeper != &held_ || kept.Entry != 0)) return;
  if (!root.SavePlan()) return;
  // A join holds its tables inside it: the whole tree is held as the first entry's.
  if (kept.Keeper == nullptr) root.HoldIn(held_, 0);
  plannedWithOrderBy_ = withOrderBy;
  plannedLive_ = RequestLive;
}

std::unique_ptr<TSQLMemAO> TSQLMemSQLSelect::TakePlannedTree(bool withOrderBy) {
  const TSQLMemAO* held = held_.Peek(0);
  if (held == nullptr || !held->PlanSaved()) return nullptr;
  std::unique_ptr<TSQLMemAO> planned = held_.Take(0);
  held_.Clear();
  if (withOrderBy != plannedWithOrderBy_ || plannedLive_ != RequestLive) return nullptr;
  if (!RestorePlanned(*planned, context_.Params)) return nullptr;
  return planned;
}

void TSQLMemSQLSelect::OfferHeldSources() {
  if (held_.Count() == 0) return;
  const std::vector<const TSQLMemTableReference*> entries = runCopy_->SourceEntries();
  // Built as SourceOperator builds them: live only as the one source of a block that asks for it.
  const bool oneSource = runCopy_->FromList.size() == 1 && runCopy_->FromList[0]->Kind != TSQLMemTableReference::kJoin;
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    std::unique_ptr<TSQLMemAO> held = held_.Take(static_cast<Integer>(entry));
    if (held == nullptr || held->PlanSaved()) continue;
    if (held->RequestsLive() != (oneSource && runCopy_->RequestLive)) continue;
    if (held->RestoreState()) runCopy_->openedSources_.emplace_back(entries[entry], std::move(held));
  }
  held_.Clear();
}

bool TSQLMemSQLSelect::CanRerun() const {
  bool copyable = true;
  ForEachExpression(*this, [&](TSQLMemExpression& expression) { copyable = copyable && expression.IsCopyable(); });
  return copyable;
}

void TSQLMemSQLSelect::FreeTempObjects() noexcept {
  TSQLMemSQLCursorCommand::FreeTempObjects();
  runCopy_.reset();
}

void TSQLMemSQLSelect::CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  ForEachExpression(*this, [&](TSQLMemExpression& expression) { expression.CollectParameters(list); });
}

// ---------------------------------------------------------------- TSQLMemSQLUnion

template <class Visit>
void TSQLMemSQLUnion::ForEachBlock(Visit visit) const {
  std::vector<const TSQLMemQueryExprNode*> pending = {Root.get()};
  while (!pending.empty()) {
    const TSQLMemQueryExprNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    if (node->Select != nullptr) visit(*node->Select);
    pending.push_back(node->Right.get());
    pending.push_back(node->Left.get());
  }
}

bool TSQLMemSQLUnion::CanRerun() const {
  bool rerunnable = Root != nullptr;
  ForEachBlock([&](TSQLMemSQLSelect& block) { rerunnable = rerunnable && block.CanRerun(); });
  return rerunnable;
}

void TSQLMemSQLUnion::FreeTempObjects() noexcept {
  // The blocks of a kept statement hold their table operators for the next run, or the statement its
  // whole set operation. The tree goes (or is let go of) before the blocks' run copies it reads.
  TSQLMemAO::LetGo(ReleaseOperator());
  TSQLMemSQLCursorCommand::FreeTempObjects();
  ForEachBlock([](TSQLMemSQLSelect& block) { block.FreeTempObjects(); });
}

void TSQLMemSQLUnion::KeepPlan(TSQLMemAO& root) {
  if (!CanRerun() || !root.SavePlan()) return;
  root.HoldIn(heldTree_, 0);
  plannedLive_ = RequestLive;
}

std::unique_ptr<TSQLMemAO> TSQLMemSQLUnion::TakePlannedTree() {
  std::unique_ptr<TSQLMemAO> planned = heldTree_.Take(0);
  heldTree_.Clear();
  if (planned == nullptr || plannedLive_ != RequestLive || !CanRerun()) return nullptr;
  if (!RestorePlanned(*planned, context_.Params)) return nullptr;
  return planned;
}

void TSQLMemSQLUnion::CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  ForEachBlock([&](TSQLMemSQLSelect& block) { block.CollectParameters(list); });
}
