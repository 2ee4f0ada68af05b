// The columns of an operator: the select list, ORDER BY, names and the look-up and read of a column.
#include <utility>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/dataset/SQLMemDefinitions.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemRelationalAlgebra.h"
#include "vcl/rtl/NumConv.h"

namespace {

constexpr char kInvalidFieldNumber[] = "Invalid field number - FieldNo = %d, FieldCount = %d";
// The result is sorted through an index of its table, which cannot hold a memo or BLOB value.
constexpr char kBLOBSortColumnText[] = "Cannot sort by the memo or BLOB column '%s'";

// Names compare as the field definitions' name hash folds them: code page 1250 upper case, a table
// look-up per byte (planning compares every column's name with every name it resolves).
bool SameName(const AnsiString& a, const AnsiString& b) { return SameNameText(a, b); }

}  // namespace

// ---- the select list ----

void TakeTypeOfExpression(TSQLMemFieldLink& link, const TSQLMemExpression& expression) {
  const TSQLMemExprNode& root = *expression.Root();
  link.FieldType = static_cast<Byte>(root.GetResultType());
  link.Size = root.GetResultSize();
  link.Precision = root.GetResultAttribute();
  if (IsBLOBFieldType(link.FieldType)) link.BlobBlockSize = TSQLMemAdvFieldDef().BlobBlockSize;
}

void TSQLMemAO::AddOutputColumn(Integer column) {
  for (Integer existing : Output()) {
    if (existing != column) continue;
    // A column shown twice gets a second column of its own, so that each can carry its own alias.
    AddColumn({PlannedColumn(column), columns_[static_cast<std::size_t>(column)]});
    column = ColumnCount() - 1;
    break;
  }
  OwnOutput().push_back(column);
}

void TSQLMemAO::SetSelectList(std::vector<TSQLMemSelectListItem> items, bool distinct) {
  // Every expression is taken over first, so that the columns bound to it never outlive it when a
  // later item fails.
  std::vector<TSQLMemExpression*> expressions;
  for (TSQLMemSelectListItem& item : items) {
    expressions.push_back(item.Expression.get());
    if (item.IsExpression && item.Expression != nullptr) run_->OwnedExpressions.push_back(std::move(item.Expression));
  }
  // An alias names its output column only: the columns get their aliases after the whole list is
  // resolved, so that `id AS age, age` reads the source's age for the second item.
  std::vector<std::pair<Integer, AnsiString>> aliases;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TSQLMemSelectListItem& item = items[i];
    if (item.IsExpression) {
      TSQLMemExpression& expression = *expressions[i];
      expression.BindToOperator(this);
      TSQLMemColumn column;
      TSQLMemPlannedColumn& planned = column.Planned;
      planned.Name = !item.Alias.empty()           ? item.Alias
                     : !item.GeneratedName.empty() ? item.GeneratedName
                                                   : MakeUniqueName("Expr");
      planned.DisplayName = planned.Name;
      planned.BaseName = planned.Name;
      planned.TableName = tableName_;
      planned.TableAlias = tableAlias_;
      TSQLMemFieldLink& link = column.Link;
      TakeTypeOfExpression(link, expression);
      link.Owner = this;
      link.Hidden = false;
      link.IsAggregate = expression.Root()->IsAggregated();
      link.Expression = &expression;
      building_.HasExpressionColumns = true;
      AddColumn(std::move(column));
      OwnOutput().push_back(ColumnCount() - 1);
      continue;
    }
    const bool star = item.AllColumns;
    TSQLMemIntegerArray matches(0, 16, 1024);
    if (FindColumns(star ? AnsiString("*") : item.FieldName, item.TableName, matches, true) == 0)
      SQLMemError(SQLMemCode::AOSetSelectList, "Cannot find field %s", {star ? AnsiString("*") : item.FieldName});
    const Integer count = star ? matches.Count() : 1;
    for (Integer i = 0; i < count; ++i) {
      const Integer column = matches.GetItem(i);
      if (star && items.size() > 1 && columns_[static_cast<std::size_t>(column)].Expression != nullptr) continue;
      AddOutputColumn(column);
      TSQLMemPlannedColumn& planned = BuildingColumn(Output().back());
      if (!item.Alias.empty())
        aliases.emplace_back(Output().back(), item.Alias);
      else if (!star)
        planned.DisplayName = SameName(item.FieldName, planned.Name) ? item.FieldName : planned.Name;
    }
  }
  for (const auto& [column, alias] : aliases) BuildingColumn(column).DisplayName = alias;
  for (Integer column : Output()) {
    TSQLMemPlannedColumn& planned = BuildingColumn(column);
    if (planned.DisplayName.empty()) planned.DisplayName = planned.Name;
  }
  if (distinct) SetDistinctFlag();
  // A column renamed to be unique (a join's ID_1) is shown under its own name again when no other
  // shown column has that name.
  for (Integer column : Output()) {
    TSQLMemPlannedColumn& planned = BuildingColumn(column);
    if (planned.DisplayName != planned.Name || planned.Name == planned.BaseName || planned.BaseName.empty()) continue;
    bool taken = false;
    for (Integer other : Output())
      if (other != column && SameName(PlannedColumn(other).BaseName, planned.BaseName)) taken = true;
    if (!taken) planned.DisplayName = planned.BaseName;
  }
  run_->VisibleCount = static_cast<Integer>(Output().size());
}

void TSQLMemAO::ShowAllColumns() {
  // Onto an empty output every column goes once, in column order: none is shown twice.
  const bool fresh = Output().empty();
  if (fresh) OwnOutput().reserve(static_cast<std::size_t>(ColumnCount()));
  for (Integer c = 0; c < ColumnCount(); ++c) {
    columns_[static_cast<std::size_t>(c)].Hidden = false;
    // A held plan's columns have their shown names already (SavePlan).
    if (!PlanSaved()) {
      TSQLMemPlannedColumn& planned = BuildingColumn(c);
      if (planned.DisplayName.empty()) planned.DisplayName = planned.Name;
    }
    if (fresh)
      OwnOutput().push_back(c);
    else
      AddOutputColumn(c);
  }
  run_->VisibleCount = static_cast<Integer>(Output().size());
}

// ---- ORDER BY ----

void TSQLMemAO::SetOrderBy(std::span<const TSQLMemSortSpecification> specifications, const AnsiString& indexName) {
  TSortPlan sort;
  if (!indexName.empty()) {
    sort.IndexName = indexName;
    building_.Sort = std::move(sort);
    return;
  }
  for (const TSQLMemSortSpecification& spec : specifications) {
    Integer column;
    if (spec.FieldNo > 0) {
      const auto outputCount = static_cast<Integer>(Output().size());
      if (spec.FieldNo - 1 >= outputCount)
        SQLMemError(SQLMemCode::AOSetOrderByInvalidFieldNumber,
                    "Invalid field number in ORDER BY clause. FieldNo = %d, number of fields = %d",
                    {spec.FieldNo - 1, outputCount});
      column = Output()[static_cast<std::size_t>(spec.FieldNo - 1)];
    } else {
      TSQLMemIntegerArray matches(0, 4, 64);
      if (FindColumns(spec.FieldName, spec.TableName, matches, true) == 0)
        SQLMemError(SQLMemCode::AOSetOrderByColumnNotFound, "Column '%s' from ORDER BY clause not found",
                    {spec.FieldName});
      column = matches.GetItem(0);
    }
    if (!IsScalarFieldType(columns_[static_cast<std::size_t>(column)].FieldType)) {
      // Named as the statement wrote it.
      const TSQLMemPlannedColumn& planned = PlannedColumn(column);
      AnsiString name = planned.DisplayName.empty() ? planned.Name : planned.DisplayName;
      if (spec.FieldNo <= 0) name = spec.TableName.empty() ? spec.FieldName : spec.TableName + "." + spec.FieldName;
      SQLMemError(SQLMemCode::BLOBSortColumn, kBLOBSortColumnText, {name});
    }
    bool shown = false;
    for (Integer existing : Output()) shown = shown || existing == column;
    if (!shown) {
      // Read for sorting only: after the shown columns, and kept out of the result's visible fields.
      columns_[static_cast<std::size_t>(column)].Hidden = false;
      OwnOutput().push_back(column);
    }
    sort.Columns.push_back(column);
    sort.Descending.push_back(spec.Descending);
    sort.CaseInsensitive.push_back(spec.CaseInsensitive);
    sort.Fields.push_back(GetColumnName(column, false));
  }
  building_.Sort = std::move(sort);
}

// ---- names ----

AnsiString TSQLMemAO::GetColumnName(Integer index, bool own) const {
  if (index < 0 || index >= ColumnCount()) SQLMemError(SQLMemCode::AO, kInvalidFieldNumber, {index, ColumnCount()});
  const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(index)];
  if (link.Owner != nullptr && link.Owner != this && !own) return link.Owner->GetColumnName(link.SourceIndex, false);
  return PlannedColumn(index).Name;
}

void TSQLMemAO::SetColumnName(Integer column, const AnsiString& name) {
  if (column < 0 || column >= ColumnCount()) SQLMemError(SQLMemCode::AO, kInvalidFieldNumber, {column, ColumnCount()});
  BuildingColumn(column).Name = name;
}

void TSQLMemAO::MakeColumnNamesUnique() {
  for (Integer i = 0; i < ColumnCount(); ++i) {
    AnsiString name = GetColumnName(i, false);
    BuildingColumn(i).Name = name.empty() ? MakeUniqueName("Expr") : std::move(name);
  }
  for (Integer i = 1; i < ColumnCount(); ++i) {
    TSQLMemPlannedColumn& planned = BuildingColumn(i);
    planned.BaseName = planned.Name;
    const auto collides = [&](const AnsiString& name) {
      for (Integer j = 0; j < i; ++j)
        if (SameName(PlannedColumn(j).Name, name)) return true;
      return false;
    };
    for (Integer retry = 1; collides(planned.Name); ++retry)
      planned.Name += retry == 1 ? AnsiString("_1") : IntToStr(retry);
  }
}

// ---- the column source ----

Integer TSQLMemAO::FindColumns(const AnsiString& fieldName, const AnsiString& tableName, TSQLMemIntegerArray& result,
                               bool markUsed) {
  if (isTableOperator_ && !tableName.empty() && !SameName(tableName, tableName_) && !SameName(tableName, tableAlias_))
    return 0;
  const bool star = fieldName == "*";
  Integer found = 0;
  const auto add = [&](Integer column) {
    if (result.Contains(column)) return;
    result.Append(column);
    ++found;
    if (markUsed) columns_[static_cast<std::size_t>(column)].Hidden = false;
  };
  for (TSQLMemAO* input : {left_.get(), right_.get()}) {
    if (input == nullptr) continue;
    TSQLMemIntegerArray matches(0, 16, 1024);
    input->FindColumns(fieldName, tableName, matches, markUsed);
    // A column shown twice has a second link to the same input column (AddOutputColumn): the first
    // link answers, so that a reference to it stays unambiguous.
    for (Integer m = 0; m < matches.Count(); ++m)
      for (Integer c = 0; c < ColumnCount(); ++c) {
        const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(c)];
        if (link.Owner == input && link.SourceIndex == matches.GetItem(m)) {
          add(c);
          break;
        }
      }
  }
  if (star) {
    for (Integer c = 0; c < ColumnCount(); ++c) {
      const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(c)];
      if (isTableOperator_ || (link.Expression != nullptr && SameName(tableName, tableName_))) add(c);
    }
    return found;
  }
  // A column of an input named so is that column: the alias of another column (its display name) is
  // found only where no input column has the name, so that `col1 AS col2 ... HAVING col2 > 0` reads col2.
  const bool foundInInputs = found > 0;
  for (Integer c = 0; c < ColumnCount(); ++c) {
    const TSQLMemPlannedColumn& planned = PlannedColumn(c);
    const bool named = SameName(planned.Name, fieldName);
    if (!named && (foundInInputs || !SameName(planned.DisplayName, fieldName))) continue;
    if (!tableName.empty() && !SameName(planned.TableName, tableName) && !SameName(planned.TableAlias, tableName))
      continue;
    add(c);
    break;
  }
  return found;
}

void TSQLMemAO::GetColumnValue(TSQLMemVariant& value, Integer columnIndex, bool allowHidden, Integer option) {
  if (columnIndex < 0 || columnIndex >= ColumnCount())
    SQLMemError(SQLMemCode::AOGetColumnValueInvalidFieldNumber, kInvalidFieldNumber, {columnIndex, ColumnCount()});
  const TSQLMemFieldLink& link = columns_[static_cast<std::size_t>(columnIndex)];
  // Every source below sets the value whole (type, null mark, data); a value's block of the same
  // size is reused then, where clearing it first would free it and allocate it again per read.
  if (link.DataSet == nullptr && link.Owner == nullptr)
    SQLMemError(SQLMemCode::AOGetColumnValueInvalidFieldLink, "Invalid field link: table name = %s, FieldNo = %d",
                {tableName_, columnIndex});
  if (!allowHidden && link.Hidden)
    SQLMemError(SQLMemCode::AOGetColumnValueHiddenField,
                "Cannot access hidden field: table name = %s, field name = %s, display name = %s, FieldNo = %d",
                {tableName_, PlannedColumn(columnIndex).Name, PlannedColumn(columnIndex).DisplayName, columnIndex});
  if (link.Expression != nullptr)
    value.Assign(link.Expression->Root()->Evaluate(), true);
  else if (link.DataSet != nullptr)
    link.DataSet->GetFieldValue(value, link.SourceIndex);
  else
    link.Owner->GetColumnValue(value, link.SourceIndex, allowHidden, option);
}

Integer TSQLMemAO::GetColumnType(Integer columnIndex) const {
  if (columnIndex < 0 || columnIndex >= ColumnCount())
    SQLMemError(SQLMemCode::AOGetColumnType, kInvalidFieldNumber, {columnIndex, ColumnCount()});
  return columns_[static_cast<std::size_t>(columnIndex)].FieldType;
}

Integer TSQLMemAO::GetColumnSize(Integer columnIndex) const {
  if (columnIndex < 0 || columnIndex >= ColumnCount())
    SQLMemError(SQLMemCode::AOGetColumnSize, kInvalidFieldNumber, {columnIndex, ColumnCount()});
  return columns_[static_cast<std::size_t>(columnIndex)].Size;
}

Integer TSQLMemAO::GetColumnPrecision(Integer columnIndex) const {
  if (columnIndex < 0 || columnIndex >= ColumnCount())
    SQLMemError(SQLMemCode::AOGetColumnPrecision, kInvalidFieldNumber, {columnIndex, ColumnCount()});
  return columns_[static_cast<std::size_t>(columnIndex)].Precision;
}

bool TSQLMemAO::TableHasField(const AnsiString&) const { return false; }
