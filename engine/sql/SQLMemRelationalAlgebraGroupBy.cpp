#include "engine/sql/SQLMemRelationalAlgebraGroupBy.h"

#include <algorithm>
#include <cstring>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemExprNodeAggregated.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemGroupTable.h"
#include "engine/sql/SQLMemRelationalAlgebraSortLists.h"
#include "engine/sql/SQLMemRelationalAlgebraTable.h"
#include "vcl/db/DataSet.h"

namespace {

// Whether every aggregate of the subtree is COUNT(*): only then may the whole input be counted at once.
bool CountsRowsOnly(const TSQLMemExprNode& node) {
  if (dynamic_cast<const TSQLMemExprNodeAggregated*>(&node) != nullptr) return node.Operator() == opCountAll;
  for (Integer i = 0; i < node.ChildCount(); ++i)
    if (!CountsRowsOnly(node.Child(i))) return false;
  return true;
}

}  // namespace

TSQLMemAOGroupBy::TSQLMemAOGroupBy(std::unique_ptr<TSQLMemAO> input, const TSQLMemFields* groupByFields)
    : TSQLMemAO(std::move(input), nullptr, AnsiString(), AnsiString()),
      noGrouping_(groupByFields == nullptr || groupByFields->Count() == 0) {
  // Its first run is the one it is built for.
  groupRun_.emplace();
  for (Integer i = 0; i < Input().ColumnCount(); ++i) {
    TSQLMemColumn column = ColumnOfInput(Input(), i);
    column.Link.Hidden = true;
    AddColumn(std::move(column));
  }
  if (noGrouping_) return;
  AnsiString sortText;
  for (Integer i = 0; i < groupByFields->Count(); ++i) {
    const TSQLMemSelectListItem& item = groupByFields->Item(i);
    TSQLMemIntegerArray matches(0, 4, 64);
    const Integer found = FindColumns(item.FieldName, item.TableName, matches, true);
    if (found != 1) {
      const AnsiString name = item.TableName.empty() ? item.FieldName : item.TableName + "." + item.FieldName;
      if (found == 0)
        SQLMemError(SQLMemCode::RelationalAlgebraGroupBy,
                    "Invalid field in GROUP BY: '%s' is no column of the query's tables (GROUP BY takes column "
                    "names, not select-list aliases or expressions)",
                    {name});
      SQLMemError(SQLMemCode::RelationalAlgebraGroupBy,
                  "Invalid field in GROUP BY: '%s' names %d columns; qualify it with its table", {name, found});
    }
    const Integer column = matches.GetItem(0);
    groupColumns_.push_back(column);
    if (!sortText.empty()) sortText += ';';
    sortText += Input().GetColumnName(columns_[static_cast<std::size_t>(column)].SourceIndex, true);
  }
  // The input delivers its rows ordered by the grouping columns, so that each group is one run.
  std::vector<AnsiString> cases, directions, fields;
  BuildSortLists(sortText, AnsiString(), AnsiString(), cases, directions, fields);
  std::vector<TSQLMemSortSpecification> sort(fields.size());
  for (std::size_t k = 0; k < fields.size(); ++k) {
    sort[k].FieldName = fields[k];
    sort[k].Descending = directions[k] == "DESC";
    sort[k].CaseInsensitive = cases[k] == "NO_CASE";
  }
  Input().SetOrderBy(sort, AnsiString());
  groupSort_ = std::move(sort);
  groupSortFields_ = Input().Plan().Sort.Fields;
}

TSQLMemAOGroupBy::~TSQLMemAOGroupBy() = default;

TSQLMemAOGroupBy::TWalk::TWalk() = default;

TSQLMemAOGroupBy::TRun::TRun() = default;

// ---- building ----

void TSQLMemAOGroupBy::CheckSelectList(std::span<const TSQLMemSelectListItem> items) {
  for (const TSQLMemSelectListItem& item : items) {
    if (item.IsExpression) continue;
    const AnsiString name = item.AllColumns ? AnsiString("*") : item.FieldName;
    TSQLMemIntegerArray matches(0, 16, 1024);
    if (FindColumns(name, item.TableName, matches, false) == 0)
      SQLMemError(SQLMemCode::AOGroupByCheckSelectListFieldNotFound, "Cannot find field %s in table %s",
                  {name, item.TableName});
    if (noGrouping_) continue;
    for (Integer m = 0; m < matches.Count(); ++m) {
      const Integer column = matches.GetItem(m);
      if (std::find(groupColumns_.begin(), groupColumns_.end(), column) != groupColumns_.end()) continue;
      SQLMemError(SQLMemCode::AOGroupByCheckSelectListFieldNotGrouped,
                  "Field is not included in GROUP BY list. Table name = '%s', Field name = '%s', FieldNo = %d, "
                  "Found field name = '%s'",
                  {item.TableName, name, column, PlannedColumn(column).Name});
    }
  }
}

void TSQLMemAOGroupBy::SetSelectList(std::vector<TSQLMemSelectListItem> items, bool distinct) {
  CheckSelectList(items);
  const std::size_t itemCount = items.size();
  const TSQLMemExpression* first = itemCount > 0 && items[0].IsExpression ? items[0].Expression.get() : nullptr;
  // Rows that show every grouping column are distinct already; DISTINCT still removes the equal rows
  // of a select list that leaves a grouping column out.
  TSQLMemAO::SetSelectList(std::move(items), distinct);
  if (itemCount == 0) return;
  countShortcut_ = noGrouping_ && itemCount == 1;
  countStarOnly_ = true;
  if (countShortcut_ && first != nullptr) {
    const TSQLMemExpression& expression = *first;
    // COUNT(*) beside another aggregate needs every row: the shortcut is for row counts alone.
    countShortcut_ = expression.ContainsCountStar() && CountsRowsOnly(*expression.Root());
    countStarOnly_ = expression.IsCountStar();
  }
  // A counted input (the shortcut), or one that no column is read from (aggregates over constants
  // only: COUNT(1), MAX(5)), still needs fields for its result: it shows every column.
  const auto inputColumns = columns_.begin() + Input().ColumnCount();
  const bool readsNoColumn =
      std::all_of(columns_.begin(), inputColumns, [](const TSQLMemFieldLink& link) { return link.Hidden; });
  if (countShortcut_ || readsNoColumn) {
    TSQLMemIntegerArray all(0, 16, 1024);
    FindColumns("*", AnsiString(), all, true);
  }
}

Integer TSQLMemAOGroupBy::FindColumns(const AnsiString& fieldName, const AnsiString& tableName,
                                      TSQLMemIntegerArray& result, bool markUsed) {
  if (!markUsed && left_ != nullptr) {
    TSQLMemIntegerArray used(0, 16, 1024);
    left_->FindColumns(fieldName, tableName, used, true);
  }
  return TSQLMemAO::FindColumns(fieldName, tableName, result, markUsed);
}

bool TSQLMemAOGroupBy::CountShortcut() const {
  return countShortcut_ && (run_->Condition == nullptr || run_->Condition->IsEmpty());
}

// ---- aggregates ----

bool TSQLMemAOGroupBy::HasAggregates() const {
  return std::any_of(columns_.begin(), columns_.end(), [](const TSQLMemFieldLink& link) { return link.IsAggregate; });
}

void TSQLMemAOGroupBy::ResetAggregates() {
  for (TSQLMemFieldLink& link : columns_)
    if (link.IsAggregate && link.Expression != nullptr) link.Expression->ResetAggregates();
  if (run_->Condition != nullptr && run_->Condition->ContainsAggregate()) run_->Condition->ResetAggregates();
}

void TSQLMemAOGroupBy::AccumulateAggregates(Integer count) {
  for (TSQLMemFieldLink& link : columns_)
    if (link.IsAggregate && link.Expression != nullptr) link.Expression->AccumulateAggregates(count);
  if (run_->Condition != nullptr && run_->Condition->ContainsAggregate()) run_->Condition->AccumulateAggregates(count);
}

// ---- the one pass ----

void TSQLMemAOGroupBy::CollectAggregates(TSQLMemExprNode& node, std::vector<TSQLMemExprNodeAggregated*>& aggregates) {
  if (auto* aggregate = dynamic_cast<TSQLMemExprNodeAggregated*>(&node)) {
    aggregates.push_back(aggregate);
    return;
  }
  for (Integer i = 0; i < node.ChildCount(); ++i) CollectAggregates(node.Child(i), aggregates);
}

void TSQLMemAOGroupBy::CollectAggregates(std::vector<TSQLMemExprNodeAggregated*>& aggregates) const {
  for (const TSQLMemFieldLink& link : columns_)
    if (link.Expression != nullptr && link.Expression->Root() != nullptr)
      CollectAggregates(*link.Expression->Root(), aggregates);
  if (run_->Condition != nullptr && run_->Condition->Root() != nullptr)
    CollectAggregates(*run_->Condition->Root(), aggregates);
}

bool TSQLMemAOGroupBy::OnePassApplies(const std::vector<TSQLMemExprNodeAggregated*>& aggregates) const {
  if (noGrouping_) return false;
  const bool plain = std::all_of(aggregates.begin(), aggregates.end(),
                                 [](const TSQLMemExprNodeAggregated* a) { return a->HasPlainState(); });
  if (!plain) return false;
  // A table read in the order of an index of its own needs neither a sort nor a table of groups.
  auto* table = dynamic_cast<TSQLMemAOTable*>(left_.get());
  if (table == nullptr || table->SourceDataSet() == nullptr) return true;
  std::vector<AnsiString> directions, cases;
  for (const TSQLMemSortSpecification& key : groupSort_) {
    directions.push_back(key.Descending ? "DESC" : "ASC");
    cases.push_back(key.CaseInsensitive ? "NO_CASE" : "CASE");
  }
  return table->SourceDataSet()->FindIndexForSort(groupSortFields_, directions, cases).empty();
}

void TSQLMemAOGroupBy::SettleInputPlans() {
  // The choice reads the aggregates and the input's table (its indexes), neither of which changes while
  // the plan is held: a change of the table's structure drops the held plan.
  if (Input().PlanSaved()) return;
  std::vector<TSQLMemExprNodeAggregated*> aggregates;
  CollectAggregates(aggregates);
  heldOnePass_ = OnePassApplies(aggregates);
  if (*heldOnePass_) Input().SetOrderBy({}, AnsiString());
}

void TSQLMemAOGroupBy::Execute(bool topLevel) {
  TRun& run = *groupRun_;
  TWalk& walk = run.Walk.emplace();
  walk.GroupValues.resize(groupColumns_.size());
  for (auto& value : walk.GroupValues) value = std::make_unique<TSQLMemVariant>();
  CollectAggregates(walk.Aggregates);
  run.OnePass = heldOnePass_.has_value() ? *heldOnePass_ : OnePassApplies(walk.Aggregates);
  if (run.OnePass) {
    // The input is read as it comes: no sorted copy of it is made.
    if (!Input().PlanSaved()) Input().SetOrderBy({}, AnsiString());
    walk.Groups = std::make_unique<TSQLMemGroupTable>(groupColumns_.size());
  } else if (!noGrouping_ && !Input().PlanSaved() && Input().Plan().Sort.Fields.empty()) {
    // An earlier choice of this tree went the one pass; this one walks the sorted input again.
    Input().SetOrderBy(groupSort_, AnsiString());
  }
  try {
    TSQLMemAO::Execute(topLevel);
  } catch (...) {
    run.Walk.reset();
    throw;
  }
  // The expressions went with the inputs: nothing of the walk is read again.
  run.Walk.reset();
}

void TSQLMemAOGroupBy::RestoreOwnPlan() { groupRun_.emplace(); }

void TSQLMemAOGroupBy::EndRun() noexcept {
  groupRun_.reset();
  TSQLMemAO::EndRun();
}

TSQLMemAOGroupBy::TRowPosition TSQLMemAOGroupBy::InputRow() const {
  TRowPosition row;
  Input().ResultDataSet()->GetRecordPosition(row.recordNo, row.itemNo);
  return row;
}

void TSQLMemAOGroupBy::GoToInputRow(const TRowPosition& row) {
  Byte bookmark[kSQLMemBookmarkSize] = {};
  std::memcpy(bookmark, &row.recordNo, sizeof row.recordNo);
  std::memcpy(bookmark + sizeof row.recordNo, &row.itemNo, sizeof row.itemNo);
  Input().ResultDataSet()->GotoBookmark(TBookmark(bookmark, kSQLMemBookmarkSize));
}

void TSQLMemAOGroupBy::ReadKey(TSQLMemVariant& value, std::size_t k) {
  const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(groupColumns_[k])];
  link.Owner->GetColumnValue(value, link.SourceIndex, true, 0);
}

void TSQLMemAOGroupBy::AccumulateRow(const TRowPosition& row) {
  for (TSQLMemExprNodeAggregated* aggregate : Walk().Aggregates) aggregate->SetRowPlace(row.Order());
  AccumulateAggregates(1);
}

void TSQLMemAOGroupBy::GatherGroups() {
  // From the input's first row, also where the walk is asked for its first row again.
  TWalk& walk = Walk();
  walk.Groups->Clear();
  walk.FirstRows.clear();
  walk.GroupOrder.clear();
  walk.ShownGroup = 0;
  for (TSQLMemExprNodeAggregated* aggregate : walk.Aggregates) aggregate->ClearGroups();
  TSQLMemAO& input = Input();
  for (input.First(); !input.Eof(); input.Next()) {
    for (std::size_t k = 0; k < groupColumns_.size(); ++k) ReadKey(*walk.GroupValues[k], k);
    const std::size_t group = walk.Groups->Find(walk.GroupValues);
    for (TSQLMemExprNodeAggregated* aggregate : walk.Aggregates) aggregate->SelectGroup(group);
    const TRowPosition row = InputRow();
    if (group == walk.FirstRows.size()) {
      walk.FirstRows.push_back(row);
      ResetAggregates();
    } else if (row.Order() < walk.FirstRows[group].Order()) {
      walk.FirstRows[group] = row;
    }
    AccumulateRow(row);
  }
  walk.GroupOrder = walk.Groups->InKeyOrder();
}

void TSQLMemAOGroupBy::ShowGroup(std::size_t group) {
  TWalk& walk = Walk();
  for (TSQLMemExprNodeAggregated* aggregate : walk.Aggregates) aggregate->SelectGroup(group);
  // The group's plain columns and expressions read its first row.
  GoToInputRow(walk.FirstRows[group]);
}

// ---- rows ----

void TSQLMemAOGroupBy::ReadGroup() {
  TWalk& walk = Walk();
  TSQLMemAO& input = Input();
  ResetAggregates();
  for (std::size_t k = 0; k < groupColumns_.size(); ++k) ReadKey(*walk.GroupValues[k], k);
  // Equal keys come in the order the sort or index keeps them, not in the input's own.
  TRowPosition first = InputRow();
  TRowPosition last = first;
  AccumulateRow(first);
  input.Next();
  walk.InputEnded = true;
  while (!input.Eof()) {
    bool differs = false;
    // The next group reads its key again, so a differing key needs no storing here.
    for (std::size_t k = 0; k < groupColumns_.size() && !differs; ++k) {
      ReadKey(walk.KeyValue, k);
      // Two NULL keys compare equal: NULL keys form one group.
      differs = walk.KeyValue.Compare(*walk.GroupValues[k], false, false, false) != 0;
    }
    const TRowPosition row = InputRow();
    if (differs) {
      walk.NextGroup = row;
      walk.InputEnded = false;
      break;
    }
    if (row.Order() < first.Order()) first = row;
    last = row;
    AccumulateRow(row);
    input.Next();
  }
  // Onto the group's first row: its plain columns are the group's. The group's last row read is its
  // first more often than not (a key of one row, equal keys in the table's order): one step back, or
  // none past the end, instead of a search for it.
  walk.ShownIsLastRead = first.Order() == last.Order();
  if (!walk.ShownIsLastRead)
    GoToInputRow(first);
  else if (!walk.InputEnded)
    input.ResultDataSet()->Prior();
}

void TSQLMemAOGroupBy::DoFirst() {
  TSQLMemAO& input = Input();
  TWalk& walk = Walk();
  walk.AtEnd = false;
  groupRun_->AggregateNullRow = false;
  groupRun_->ShortcutCounted = false;
  if (groupRun_->OnePass) {
    GatherGroups();
    if (!walk.GroupOrder.empty()) {
      ShowGroup(walk.GroupOrder.front());
      return;
    }
    for (TSQLMemExprNodeAggregated* aggregate : walk.Aggregates) aggregate->ClearGroups();
  } else {
    input.First();
  }
  if (input.Eof()) {
    if (HasAggregates()) {
      groupRun_->AggregateNullRow = true;
      ResetAggregates();
    } else {
      walk.AtEnd = true;
    }
    return;
  }
  if (noGrouping_) {
    ResetAggregates();
    if (CountShortcut()) return;
    // The whole input is the group, shown on its first row.
    TRowPosition first = InputRow();
    for (; !input.Eof(); input.Next()) {
      const TRowPosition row = InputRow();
      if (row.Order() < first.Order()) first = row;
      AccumulateRow(row);
    }
    GoToInputRow(first);
    return;
  }
  ReadGroup();
}

void TSQLMemAOGroupBy::DoNext() {
  TWalk& walk = Walk();
  if (noGrouping_ || groupRun_->AggregateNullRow) {
    walk.AtEnd = true;
    return;
  }
  if (groupRun_->OnePass) {
    walk.AtEnd = ++walk.ShownGroup >= walk.GroupOrder.size();
    if (!walk.AtEnd) ShowGroup(walk.GroupOrder[walk.ShownGroup]);
    return;
  }
  walk.AtEnd = walk.InputEnded;
  if (walk.AtEnd) return;
  if (walk.ShownIsLastRead)
    Input().Next();
  else
    GoToInputRow(walk.NextGroup);
  ReadGroup();
}

bool TSQLMemAOGroupBy::DoEof() { return Walk().AtEnd; }

Integer TSQLMemAOGroupBy::DoGetRecordCount() {
  return left_ != nullptr ? Input().RecordCount() : TSQLMemAO::DoGetRecordCount();
}

void TSQLMemAOGroupBy::GetColumnValue(TSQLMemVariant& value, Integer columnIndex, bool allowHidden, Integer option) {
  if (!HasResult(run_->Rows) && left_ != nullptr && columnIndex >= 0 && columnIndex < ColumnCount()) {
    const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(columnIndex)];
    // The one row over no input: a column read from the input is NULL, an item that reads no column
    // ('x', 1 + 2) keeps its value.
    const bool columnFree = link.Expression != nullptr && link.Expression->Root()->IsAvailableIn(nullptr);
    TRun& run = *groupRun_;
    if (run.AggregateNullRow && !link.IsAggregate && !columnFree) {
      value.Clear(FieldTypeToDataType(link.FieldType));
      return;
    }
    if (link.Expression != nullptr && CountShortcut()) {
      if (countStarOnly_) {
        value.Clear(edtInteger);
        value.SetAsInteger(Input().RecordCount());
        return;
      }
      // Counted once per row produced, however often the column is read.
      if (!run.ShortcutCounted) AccumulateAggregates(Input().RecordCount());
      run.ShortcutCounted = true;
      TSQLMemAO::GetColumnValue(value, columnIndex, allowHidden, 1);
      return;
    }
  }
  TSQLMemAO::GetColumnValue(value, columnIndex, allowHidden, option);
}
