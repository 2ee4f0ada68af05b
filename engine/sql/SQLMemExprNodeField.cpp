/*
 * Reads a column for an expression under one of two bindings. BindCursor ties the node to a table
 * cursor and a record buffer, and Evaluate then has the cursor decode the field from that buffer.
 * BindToOperator ties it instead to a query operator's column source, and Evaluate asks the source
 * for the value. Each bind clears the other binding, and both record the column's index, type and
 * size for GetResultType and GetResultSize. Before either bind, ResolveAliases can turn an
 * unqualified name that is a select-list alias into the column the alias names.
 */
#include "engine/sql/SQLMemExprNodeField.h"

#include <algorithm>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemColumnSource.h"
#include "engine/sql/SQLMemSelectListItem.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/Strings.h"

TSQLMemExprNodeField::TSQLMemExprNodeField(TSQLMemCursor* cursor, const AnsiString& tableName,
                                           const AnsiString& fieldName)
    : TSQLMemExprNode(0, true, false), tableName_(tableName), fieldName_(fieldName) {
  if (cursor != nullptr) BindCursor(cursor);
}

void TSQLMemExprNodeField::BindCursor(TSQLMemCursor* cursor) {
  // A null cursor raises before any member changes, so the failed call leaves the earlier binding
  // in place.
  if (cursor == nullptr) SQLMemError(SQLMemCode::ExprNodeFieldBindCursorValueIsNull, SQLMemValueIsNull);
  source_ = nullptr;
  cursor_ = cursor;
  Integer fieldNo = cursor->FieldDefs->IndexOfName(fieldName_);
  if (fieldNo < 0) {
    const TSQLMemFieldDefs& projected = cursor->ProjectedFieldDefs();
    const Integer projectedNo = projected.IndexOfName(fieldName_);
    // A projected field maps back to the table field it shows, whose number indexes FieldDefs from
    // here on.
    if (projectedNo >= 0) fieldNo = projected.GetFieldDef(projectedNo).TableFieldNo;
  }
  // This also checks the number a projected field supplied against the table's field count.
  if (fieldNo < 0 || fieldNo >= cursor->FieldDefs->GetCount())
    SQLMemError(SQLMemCode::ExprNodeFieldFieldNotFound, SQLMemFieldNotFound, {fieldName_});
  const TSQLMemFieldDef& field = cursor->FieldDefs->GetFieldDef(fieldNo);
  columnIndex_ = fieldNo;
  dataSize_ = field.DataSize;
  fieldType_ = field.FieldType;
  dataType_ = field.DataType;
  declaredSize_ = field.Size;
  attribute_ = 0;
  // Reads start from the cursor's current buffer; SetRecordBuffer can point the node at another
  // one later.
  SetRecordBuffer(cursor->CurrentRecordBuffer);
}

bool TSQLMemExprNodeField::FindIn(TSQLMemColumnSource& source, Integer* columnIndex) const {
  TSQLMemIntegerArray matches(0, 4, 64);
  // Both the returned count and the array's count must be exactly one, so a name matching two
  // columns fails just as one matching none does.
  if (source.FindColumns(fieldName_, tableName_, matches, false) != 1 || matches.Count() != 1) return false;
  if (columnIndex != nullptr) *columnIndex = matches.GetItem(0);
  return true;
}

void TSQLMemExprNodeField::BindToOperator(TSQLMemColumnSource* source) {
  cursor_ = nullptr;
  // With the buffer cleared, Evaluate takes the source path from now on.
  recordBuffer_ = nullptr;
  source_ = source;
  // A null source leaves the node with neither binding, and Evaluate then raises.
  if (source == nullptr) return;
  Integer columnIndex = -1;
  if (!FindIn(*source, &columnIndex))
    SQLMemError(SQLMemCode::ExprNodeFieldBindToOperatorFieldNotFound, SQLMemFieldNotFound,
                {tableName_ + "." + fieldName_});
  columnIndex_ = columnIndex;
  dataSize_ = 0;
  fieldType_ = static_cast<Byte>(source->GetColumnType(columnIndex));
  dataType_ = FieldTypeToDataType(fieldType_);
  declaredSize_ = source->GetColumnSize(columnIndex);
  attribute_ = source->GetColumnPrecision(columnIndex);
}

TSQLMemVariant& TSQLMemExprNodeField::Evaluate() {
  // Cleared to the column's type first, so every NULL path returns a NULL that keeps the column's
  // type.
  value_.Clear(dataType_);
  if (recordBuffer_ == nullptr) {
    if (source_ == nullptr || columnIndex_ < 0)
      SQLMemError(SQLMemCode::ExprNodeFieldEvaluateDatasetAndAONotAssigned, SQLMemDatasetAndAONotAssigned);
    // Conditions read the columns that the output leaves out too.
    source_->GetColumnValue(value_, columnIndex_, true, 0);
    return value_;
  }
  // The null bit is read straight from the buffer; only non-NULL fields go through the cursor.
  if (IsRecordFieldNull(columnIndex_, recordBuffer_)) return value_;
  if (cursor_ == nullptr) SQLMemError(SQLMemCode::ExprNodeFieldNilPointer, SQLMemNilPointer);
  // The cursor reads its current record buffer: point it at ours for this one read.
  struct Restore {
    TSQLMemCursor& cursor;
    Byte* saved;
    ~Restore() { cursor.CurrentRecordBuffer = saved; }
  } restore{*cursor_, cursor_->CurrentRecordBuffer};
  cursor_->CurrentRecordBuffer = recordBuffer_;
  cursor_->GetFieldValue(value_, columnIndex_, false, true);
  // The cursor counts a BLOB's terminating zeros (two for a wide memo, one for the others) into the
  // value's size. The value is the BLOB's bytes alone, as the dataset reads them: otherwise a memo read
  // here (by a condition or an UPDATE) carries a NUL that joins, compares and is stored with it.
  if (IsBLOBDataType(dataType_) && !value_.IsNull()) {
    const Integer zeros = dataType_ == edtWideMemo ? 2 : 1;
    // Example: a memo holding "ab" arrives with size 3 and leaves with 2, and a wide memo drops 2
    // bytes; the max keeps the size from going below zero.
    value_.SetDataSize(std::max<Integer>(value_.DataSize() - zeros, 0));
  }
  return value_;
}

Integer TSQLMemExprNodeField::GetResultType() const {
  // A zero type means no bind has run yet, as on a fresh copy.
  if (fieldType_ == 0)
    SQLMemError(SQLMemCode::ExprNodeFieldGetResultTypeCannotDetermineExpressionType,
                SQLMemCannotDetermineExpressionType);
  return fieldType_;
}

bool TSQLMemExprNodeField::IsAvailableIn(TSQLMemColumnSource* source) const {
  return source != nullptr && FindIn(*source, nullptr);
}

bool TSQLMemExprNodeField::RefersOnlyToTable(TSQLMemColumnSource* table) const {
  // Only BindToOperator sets source_, so a node bound to a cursor always answers false here.
  return table != nullptr && source_ == table && table->TableHasField(fieldName_);
}

void TSQLMemExprNodeField::ResolveAliases(std::span<const TSQLMemSelectListItem> items,
                                          const TSQLMemSourceColumnTest& isSourceColumn) {
  // A table-qualified name is never taken for an alias.
  if (!tableName_.empty()) return;
  // A real source column of the same name wins over the alias.
  if (isSourceColumn && isSourceColumn(fieldName_)) return;
  for (const TSQLMemSelectListItem& item : items) {
    // An item with an expression has no column to pass on, and an item without an alias cannot
    // match.
    if (item.Expression != nullptr || item.Alias.empty()) continue;
    // Both names are upper-cased, so an alias "Total" matches a field named "TOTAL".
    if (AnsiUpperCase(item.Alias) != AnsiUpperCase(fieldName_)) continue;
    // The first item named so decides: a later item whose alias is the column's own name must not
    // take the node on to a third column.
    fieldName_ = item.FieldName;
    tableName_ = item.TableName;
    return;
  }
}

Integer TSQLMemExprNodeField::FindInFieldList(const TStrings& list) const { return list.IndexOf(fieldName_); }

void TSQLMemExprNodeField::RaiseUnresolvedField() const {
  SQLMemError(SQLMemCode::ExprNodeFieldRaiseUnresolvedFieldFieldNotFound, SQLMemFieldNotFound, {fieldName_});
}

TSQLMemExprNodeField::TSQLMemExprNodeField(const TSQLMemExprNodeField& other)
    : TSQLMemExprNode(other, false), tableName_(other.tableName_), fieldName_(other.fieldName_) {}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeField::CopyNode() const {
  return std::unique_ptr<TSQLMemExprNode>(new TSQLMemExprNodeField(*this));
}
