/*
 * Routes the conjuncts of a WHERE condition while a query is planned. PushDownConditions recurses
 * into an operator's inputs before trying the operator itself, so each conjunct lands at the
 * deepest operator that accepts it. ExtractTableCondition lifts a table's own conjuncts into a new
 * expression bound to its source's cursor. ExtractJoinFields removes field equalities between two
 * inputs and records their two fields. All three split conjuncts the same way, through
 * IsConjunction, and move each taken node out of condition.
 */
#include "engine/sql/SQLMemRelationalAlgebraPlanning.h"

#include "engine/dataset/SQLMemTable.h"
#include "engine/sql/SQLMemExprNodeBoolean.h"
#include "engine/sql/SQLMemExprNodeField.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemRelationalAlgebraTable.h"

namespace {

bool IsConjunction(const TSQLMemExprNode* node) {
  // Only an AND that is a boolean node has its operands taken one by one; any other root is tested
  // whole.
  return node != nullptr && node->Operator() == opAnd && dynamic_cast<const TSQLMemExprNodeBoolean*>(node) != nullptr;
}

}  // namespace

void PushDownConditions(TSQLMemExpression& condition, TSQLMemAO& op, bool stop) {
  if (condition.IsEmpty()) return;
  // With stop set, the inputs are skipped and only op itself may take conjuncts.
  if (!stop) {
    for (TSQLMemAO* input : {op.Left(), op.Right()})
      if (input != nullptr && op.PassesConditionsTo(*input)) PushDownConditions(condition, *input, false);
    // The inputs may have taken every conjunct, leaving nothing for op.
    if (condition.IsEmpty()) return;
  }
  std::vector<std::unique_ptr<TSQLMemExprNode>> moved;
  TSQLMemExprNode* root = condition.Root();
  if (IsConjunction(root)) {
    // Matches are collected first and released after the loop, because releasing a child while
    // looping by index would shift the indices still to be visited.
    std::vector<TSQLMemExprNode*> takers;
    for (Integer i = 0; i < root->ChildCount(); ++i)
      if (root->Child(i).IsAvailableIn(&op)) takers.push_back(&root->Child(i));
    for (TSQLMemExprNode* node : takers) moved.push_back(root->ReleaseChild(node));
    // An AND left with no operands clears the whole condition rather than remaining as an empty
    // AND.
    if (root->ChildCount() == 0) condition.Clear();
  } else if (root->IsAvailableIn(&op)) {
    moved.push_back(condition.ReleaseRoot());
  }
  if (moved.empty()) return;
  TSQLMemExpression* target = op.Condition();
  // An operator with no condition yet gets a new one, set up from condition with Assign, before
  // the moved nodes join it.
  if (target == nullptr) {
    auto made = std::make_unique<TSQLMemExpression>();
    made->Assign(condition);
    target = made.get();
    op.SetCondition(std::move(made));
  }
  for (auto& node : moved) target->AddCondition(std::move(node));
}

std::unique_ptr<TSQLMemExpression> ExtractTableCondition(TSQLMemExpression& condition, TSQLMemAOTable& table) {
  if (condition.IsEmpty()) return nullptr;
  TSQLMemExprNode* root = condition.Root();
  std::unique_ptr<TSQLMemExprNode> taken;
  if (IsConjunction(root)) {
    std::vector<TSQLMemExprNode*> collected;
    for (Integer i = 0; i < root->ChildCount(); ++i)
      if (root->Child(i).RefersOnlyToTable(&table)) collected.push_back(&root->Child(i));
    if (collected.empty()) return nullptr;
    if (collected.size() == 1) {
      taken = root->ReleaseChild(collected[0]);
    } else {
      // Two or more matching terms are rejoined under a fresh AND that keeps the root's case and
      // partial-compare flags; a single term is returned as it is.
      taken = std::make_unique<TSQLMemExprNodeBoolean>(opAnd, root->CaseInsensitive, root->PartialCompare);
      for (TSQLMemExprNode* node : collected) taken->AddChild(root->ReleaseChild(node));
    }
    if (root->ChildCount() == 0) condition.Clear();
  } else if (root->RefersOnlyToTable(&table)) {
    taken = condition.ReleaseRoot();
  } else {
    return nullptr;
  }
  auto filter = std::make_unique<TSQLMemExpression>();
  filter->Assign(condition);
  filter->SetRoot(std::move(taken));
  // The filter is bound only when the table has a source whose cursor exists.
  if (table.SourceDataSet() != nullptr && table.SourceDataSet()->Cursor() != nullptr)
    filter->BindCursor(table.SourceDataSet()->Cursor());
  return filter;
}

void ExtractJoinFields(TSQLMemExpression& condition, TSQLMemAO& left, TSQLMemAO& right, TSQLMemFields& first,
                       TSQLMemFields& second) {
  if (condition.IsEmpty()) return;
  const auto addPair = [&](const TSQLMemExprNode& equality) {
    for (Integer side = 0; side < 2; ++side) {
      // A reference dynamic_cast throws std::bad_cast if either operand is not a field node.
      const auto& field = dynamic_cast<const TSQLMemExprNodeField&>(equality.Child(side));
      TSQLMemSelectListItem item;
      item.TableName = field.TableName();
      item.FieldName = field.FieldName();
      (side == 0 ? first : second).Add(std::move(item));
    }
  };
  TSQLMemExprNode* root = condition.Root();
  if (IsConjunction(root)) {
    std::vector<TSQLMemExprNode*> taken;
    for (Integer i = 0; i < root->ChildCount(); ++i)
      if (root->Child(i).IsJoinCondition(&left, &right)) taken.push_back(&root->Child(i));
    // Each released equality is destroyed at the end of this statement, after its two fields have
    // been copied.
    for (TSQLMemExprNode* node : taken) addPair(*root->ReleaseChild(node));
    if (root->ChildCount() == 0) condition.Clear();
  } else if (root->IsJoinCondition(&left, &right)) {
    addPair(*condition.ReleaseRoot());
  }
}
