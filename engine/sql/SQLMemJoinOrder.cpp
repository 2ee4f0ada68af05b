// The order in which a comma join of three or more FROM entries is built. Written order is no plan:
// two neighbours without an equality between them make a cross join whose rows the rest of the chain
// then filters. The entries are instead joined greedily: the smallest first, then at each step an
// entry that an equality of the WHERE joins to those already joined, preferring one whose side of the
// equality leads an index of its table, then the smaller. The answer is the written order's: the
// columns keep their FROM order and the names the written order gives them.
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemExprNodeBoolean.h"
#include "engine/sql/SQLMemExprNodeField.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemRelationalAlgebraJoin.h"
#include "engine/sql/SQLMemRelationalAlgebraPlanning.h"
#include "engine/sql/SQLMemRelationalAlgebraTable.h"
#include "engine/sql/SQLMemSelect.h"
#include "vcl/db/IndexDefs.h"
#include "vcl/rtl/NumConv.h"
#include "vcl/rtl/StrUtils.h"

namespace {

AnsiString Qualifier(const TSQLMemTableReference& ref) { return ref.Alias.empty() ? ref.TableName : ref.Alias; }

// The terms of the condition's conjunction (the root alone when it is no AND).
std::vector<TSQLMemExprNode*> Conjuncts(TSQLMemExpression& condition) {
  std::vector<TSQLMemExprNode*> terms;
  TSQLMemExprNode* root = condition.Root();
  if (root == nullptr) return terms;
  if (root->Operator() == opAnd && dynamic_cast<TSQLMemExprNodeBoolean*>(root) != nullptr) {
    for (Integer i = 0; i < root->ChildCount(); ++i) terms.push_back(&root->Child(i));
  } else {
    terms.push_back(root);
  }
  return terms;
}

// Whether fieldName is the first field of an index of the input's table.
bool LeadsAnIndex(const TSQLMemAO& input, const AnsiString& fieldName) {
  const auto* table = dynamic_cast<const TSQLMemAOTable*>(&input);
  if (table == nullptr || table->SourceDataSet() == nullptr) return false;
  const TIndexDefs& indexes = table->SourceDataSet()->IndexDefs();
  for (Integer i = 0; i < indexes.Count(); ++i) {
    const AnsiString& fields = indexes.Items(i)->Fields();
    if (SameNameText(Trim(fields.substr(0, fields.find_first_of(";,"))), fieldName)) return true;
  }
  return false;
}

// How well input joins what root holds: by an equality at all, and by one whose input side leads an
// index of input's table (each of the input's rows is then found by a key search).
struct TJoinFit {
  bool joins = false;
  bool keyed = false;
};

TJoinFit Fit(TSQLMemExpression* condition, TSQLMemAO& root, TSQLMemAO& input) {
  TJoinFit fit;
  if (condition == nullptr) return fit;
  for (TSQLMemExprNode* term : Conjuncts(*condition)) {
    bool joins = false;
    try {
      joins = term->IsJoinCondition(&root, &input);
    } catch (...) {
      // An ambiguous name: the build reports it where the term is taken.
    }
    if (!joins) continue;
    fit.joins = true;
    for (Integer side = 0; side < 2; ++side) {
      const auto& field = dynamic_cast<const TSQLMemExprNodeField&>(term->Child(side));
      TSQLMemIntegerArray matches(0, 4, 64);
      if (input.FindColumns(field.FieldName(), field.TableName(), matches, false) == 1 &&
          LeadsAnIndex(input, field.FieldName()))
        fit.keyed = true;
    }
  }
  return fit;
}

}  // namespace

bool TSQLMemSQLSelect::MayReorderJoins() const {
  if (FromList.size() < 3 || Where == nullptr || Where->IsEmpty()) return false;
  for (std::size_t i = 0; i < FromList.size(); ++i) {
    const TSQLMemTableReference& ref = *FromList[i];
    if (ref.Kind == TSQLMemTableReference::kJoin) return false;
    // The columns of "*" are taken entry by entry under their qualifiers, which must tell them apart.
    for (std::size_t j = 0; j < i; ++j)
      if (SameNameText(Qualifier(ref), Qualifier(*FromList[j]))) return false;
  }
  // A grouping's "*" is taken by the grouping operator as a whole.
  if (NeedsAggregation()) {
    if (SelectAll) return false;
    for (const TSQLMemSelectListItem& item : SelectList)
      if (item.AllColumns) return false;
  }
  return true;
}

std::unique_ptr<TSQLMemAO> TSQLMemSQLSelect::BuildOrderedJoinTree() {
  const std::size_t count = FromList.size();
  std::vector<std::unique_ptr<TSQLMemAO>> inputs;
  std::vector<Int64> sizes;
  std::vector<Integer> firstColumn;  // of each entry in FROM order, among all the entries' columns
  std::vector<AnsiString> names;     // every entry's column names, in FROM order
  for (std::size_t i = 0; i < count; ++i) {
    inputs.push_back(BuildReference(*FromList[i]));
    TSQLMemAO& input = *inputs.back();
    sizes.push_back(input.RecordCount());
    firstColumn.push_back(static_cast<Integer>(names.size()));
    for (Integer c = 0; c < input.ColumnCount(); ++c) names.push_back(input.GetColumnName(c, false));
  }
  std::size_t start = 0;
  for (std::size_t i = 1; i < count; ++i)
    if (sizes[i] < sizes[start]) start = i;
  std::vector<std::size_t> order{start};
  std::unique_ptr<TSQLMemAO> root = std::move(inputs[start]);
  while (order.size() < count) {
    std::size_t best = count;
    TJoinFit bestFit;
    for (std::size_t i = 0; i < count; ++i) {
      if (inputs[i] == nullptr) continue;
      const TJoinFit fit = Fit(Where.get(), *root, *inputs[i]);
      const bool better = best == count || fit.joins > bestFit.joins ||
                          (fit.joins == bestFit.joins &&
                           (fit.keyed > bestFit.keyed || (fit.keyed == bestFit.keyed && sizes[i] < sizes[best])));
      if (better) {
        best = i;
        bestFit = fit;
      }
    }
    TSQLMemFields first, second;
    ExtractJoinFields(*Where, *root, *inputs[best], first, second);
    const Byte type = first.Count() > 0 ? TSQLMemAOJoin::kInner : TSQLMemAOJoin::kCross;
    root = std::make_unique<TSQLMemAOJoin>(std::move(root), std::move(inputs[best]), type, false, first, second);
    order.push_back(best);
  }
  bool written = true;
  for (std::size_t i = 0; i < count; ++i) written = written && order[i] == i;
  if (written) return root;
  // The names the written order gives: each made unique against those before it, as a join does.
  std::vector<AnsiString> unique = names;
  for (std::size_t i = 1; i < unique.size(); ++i) {
    const auto collides = [&](const AnsiString& name) {
      for (std::size_t j = 0; j < i; ++j)
        if (SameNameText(unique[j], name)) return true;
      return false;
    };
    for (Integer retry = 1; collides(unique[i]); ++retry) unique[i] += retry == 1 ? AnsiString("_1") : IntToStr(retry);
  }
  Integer column = 0;
  for (std::size_t entry : order) {
    const Integer end = entry + 1 < count ? firstColumn[entry + 1] : static_cast<Integer>(names.size());
    for (Integer c = firstColumn[entry]; c < end; ++c) root->SetColumnName(column++, unique[static_cast<std::size_t>(c)]);
  }
  joinQualifiers_.clear();
  for (const auto& ref : FromList) joinQualifiers_.push_back(Qualifier(*ref));
  return root;
}

void TSQLMemSQLSelect::ExpandStarsInFromOrder(std::vector<TSQLMemSelectListItem>& items) const {
  if (joinQualifiers_.empty()) return;
  std::vector<TSQLMemSelectListItem> expanded;
  for (TSQLMemSelectListItem& item : items) {
    if (!item.AllColumns || !item.TableName.empty()) {
      expanded.push_back(std::move(item));
      continue;
    }
    for (const AnsiString& qualifier : joinQualifiers_) {
      TSQLMemSelectListItem all;
      all.AllColumns = true;
      all.FieldName = "*";
      all.TableName = qualifier;
      expanded.push_back(std::move(all));
    }
  }
  items = std::move(expanded);
}
