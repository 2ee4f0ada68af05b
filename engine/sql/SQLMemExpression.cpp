/*
 * Wraps one tree of expression nodes and serves as the row condition: it evaluates the root, binds
 * the tree to a cursor, an operator or a record buffer, and builds equality conditions for Locate
 * and for foreign-key checks through StartBuild, AddEquality and FinishBuild. AddCondition grows a
 * flat AND under root_, which Conjuncts reads back as its direct children. ExtractScanConditions
 * turns conjuncts that an index can serve into search conditions, detaching their nodes from the
 * tree and leaving them to the pending list. Start-up registers this class as the factory of every
 * row condition.
 */
#include "engine/sql/SQLMemExpression.h"

#include <algorithm>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/sql/SQLMemExprNodeSubQuery.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemSQLProcessor.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/StrUtils.h"
#include "vcl/rtl/Strings.h"

namespace {

std::vector<AnsiString> SplitNames(const AnsiString& text) {
  std::vector<AnsiString> names;
  std::size_t start = 0;
  while (start < text.size()) {
    // find gives npos once no ';' is left, and min clamps it to the size, so the last name runs to
    // the end. "A;;B" gives "A", "" and "B"; "A;" gives only "A"; an empty text gives no names.
    const std::size_t end = std::min(text.find(';', start), text.size());
    // Trimming and upper-casing make "a ; b" the same list as "A;B".
    names.push_back(AnsiUpperCase(Trim(std::string_view(text).substr(start, end - start))));
    start = end + 1;
  }
  return names;
}

}  // namespace

void SplitNameList(TStrings& list, const AnsiString& text) {
  // The list is emptied first, so it holds only this text's names.
  list.Clear();
  for (const AnsiString& name : SplitNames(text)) list.Add(name);
}

// ---------------------------------------------------------------------------------------------
// The expression

TSQLMemExpression::TSQLMemExpression() = default;

TSQLMemExpression::TSQLMemExpression(std::unique_ptr<TSQLMemExprNode> root) : root_(std::move(root)) {}

std::unique_ptr<TSQLMemExpression> TSQLMemExpression::CreateWithRoot(std::unique_ptr<TSQLMemExprNode> root) {
  return std::make_unique<TSQLMemExpression>(std::move(root));
}

TSQLMemExpression::~TSQLMemExpression() = default;

void TSQLMemExpression::Clear() { root_.reset(); }

void TSQLMemExpression::CopySettings(const TSQLMemExpression& source) {
  // Only the settings are copied, not the tree, the parameters or cursor_.
  CaseInsensitive = source.CaseInsensitive;
  PartialCompare = source.PartialCompare;
  NullSemantics = source.NullSemantics;
  InMemory = source.InMemory;
  DatabaseName = source.DatabaseName;
  SessionName = source.SessionName;
}

void TSQLMemExpression::Assign(const TSQLMemExpression& source) {
  lexer_ = source.lexer_;
  CopySettings(source);
  // SetParams makes params_ a private copy and points liveParams_ at the source's copy; the next
  // line sets liveParams_ back to the source's own live pointer. The tree is not copied.
  SetParams(source.params_.get());
  liveParams_ = source.liveParams_;
}

std::unique_ptr<TSQLMemExpression> TSQLMemExpression::Clone() const {
  // Clone deep-copies the tree and the settings only; lexer_, the parameters and cursor_ are not
  // carried over.
  auto copy = std::make_unique<TSQLMemExpression>(root_ != nullptr ? root_->Clone() : nullptr);
  copy->CopySettings(*this);
  return copy;
}

void TSQLMemExpression::SetParams(const TSQLMemSQLParams* params) {
  // liveParams_ keeps the caller's pointer; params_ owns a copy made item by item, so later
  // changes to the caller's list do not reach params_. A null pointer clears both.
  liveParams_ = params;
  if (params == nullptr) {
    params_.reset();
    return;
  }
  auto copy = std::make_unique<TSQLMemSQLParams>();
  for (Integer i = 0; i < params->GetCount(); ++i) copy->Add().Assign(params->GetItem(i), true);
  params_ = std::move(copy);
}

TSQLMemVariant* TSQLMemExpression::GetValue(bool keepNull) {
  if (root_ == nullptr) return nullptr;
  TSQLMemVariant& value = root_->Evaluate();
  // The NULL is overwritten in the root's own value, so the node itself now holds false, not only
  // this call's result.
  if (value.IsNull() && !keepNull) value.SetAsBoolean(false);
  return &value;
}

bool TSQLMemExpression::HasSubQueries() const { return root_ != nullptr && ContainsSubQuery(*root_); }

bool TSQLMemExpression::ContainsAggregate() const { return root_ != nullptr && root_->IsAggregated(); }
bool TSQLMemExpression::ContainsCountStar() const { return root_ != nullptr && root_->HasCountAll(); }
// Only the root's operator is tested here, where ContainsCountStar asks the whole tree.
bool TSQLMemExpression::IsCountStar() const { return root_ != nullptr && root_->Operator() == opCountAll; }

void TSQLMemExpression::ResetAggregates() {
  if (root_ != nullptr) root_->StartAggregation();
}

void TSQLMemExpression::AccumulateAggregates(Integer count) {
  if (root_ != nullptr) root_->Accumulate(count);
}

// An empty expression reports 0 for type, size and attribute.
Integer TSQLMemExpression::GetResultType() const { return root_ != nullptr ? root_->GetResultType() : 0; }
Integer TSQLMemExpression::GetResultSize() const { return root_ != nullptr ? root_->GetResultSize() : 0; }
Integer TSQLMemExpression::GetResultAttribute() const { return root_ != nullptr ? root_->GetResultAttribute() : 0; }

void TSQLMemExpression::ResolveAliases(std::span<const TSQLMemSelectListItem> items,
                                       const TSQLMemSourceColumnTest& isSourceColumn) {
  if (root_ != nullptr) root_->ResolveAliases(items, isSourceColumn);
}

void TSQLMemExpression::CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  if (root_ != nullptr) root_->CollectParameters(list);
}

void TSQLMemExpression::CheckNoFields() const {
  if (root_ != nullptr) root_->RaiseUnresolvedField();
}

// Both test only the root's class: "A + 1" is neither a field nor a constant.
bool TSQLMemExpression::IsField() const { return dynamic_cast<const TSQLMemExprNodeField*>(root_.get()) != nullptr; }
bool TSQLMemExpression::IsConstant() const { return dynamic_cast<const TSQLMemExprNodeConst*>(root_.get()) != nullptr; }
bool TSQLMemExpression::IsNullConstant() const { return IsConstant() && root_->Value().IsNull(); }

void TSQLMemExpression::GetFieldName(AnsiString& tableName, AnsiString& fieldName) const {
  const auto* field = dynamic_cast<const TSQLMemExprNodeField*>(root_.get());
  if (field == nullptr) SQLMemError(SQLMemCode::ExpressionGetFieldNameNodeIsNotField, SQLMemNodeIsNotField);
  tableName = field->TableName();
  fieldName = field->FieldName();
}

Integer FieldTypeByName(const AnsiString& name) {
  // The name is upper-cased before the search; the first matching row wins and an unknown name
  // gives 0.
  const AnsiString upper = AnsiUpperCase(name);
  for (const TSQLFieldType& row : TypeMap)
    if (upper == row.name) return row.fieldType;
  return 0;
}

AnsiString DataTypeName(Integer fieldType) {
  // When several rows share a type, the first one's name is given; an unknown type gives an empty
  // string.
  for (const TSQLFieldType& row : TypeMap)
    if (row.fieldType == fieldType) return row.name;
  return AnsiString();
}

void TSQLMemExpression::BindCursor(TSQLMemCursor* cursor) {
  if (root_ == nullptr) return;
  root_->BindCursor(cursor);
  // Reset follows each bind so the tree starts again against the new cursor, operator or buffer.
  root_->Reset();
}

void TSQLMemExpression::BindToOperator(TSQLMemColumnSource* source) {
  if (root_ == nullptr) return;
  root_->BindToOperator(source);
  root_->Reset();
}

void TSQLMemExpression::SetRecordBuffer(Byte* recordBuffer) {
  if (root_ == nullptr) return;
  root_->SetRecordBuffer(recordBuffer);
  root_->Reset();
}

void TSQLMemExpression::Reset() {
  if (root_ != nullptr) root_->Reset();
}

bool TSQLMemExpression::GetBooleanValue() {
  // An empty condition accepts every row; a NULL answer rejects the row just as false does.
  if (root_ == nullptr) return true;
  const TSQLMemVariant& result = root_->Evaluate();
  return !result.IsNull() && result.GetAsBoolean();
}

void TSQLMemExpression::AddCondition(std::unique_ptr<TSQLMemExprNode> node) {
  if (node == nullptr) return;
  if (root_ == nullptr) {
    root_ = std::move(node);
  } else if (root_->Operator() == opAnd && dynamic_cast<TSQLMemExprNodeBoolean*>(root_.get()) != nullptr) {
    root_->AddChild(std::move(node));
  } else {
    // A comparison root has no room for a further operand: join both under a new AND.
    auto conjunction = std::make_unique<TSQLMemExprNodeBoolean>(opAnd, true, false);
    conjunction->AddChild(std::move(root_));
    conjunction->AddChild(std::move(node));
    root_ = std::move(conjunction);
  }
}

void TSQLMemExpression::StartBuild(TSQLMemCursor* cursor, bool nullSemantics) {
  // Any earlier tree is dropped; cursor_ and NullSemantics are what AddEquality builds with.
  Clear();
  cursor_ = cursor;
  NullSemantics = nullSemantics;
}

void TSQLMemExpression::AddEquality(const AnsiString& fieldName, const TSQLMemVariant& value) {
  // The field has no table name and is looked up by name on cursor_.
  auto field = std::make_unique<TSQLMemExprNodeField>(cursor_, AnsiString(), fieldName);
  auto constant = std::make_unique<TSQLMemExprNodeConst>(value);
  // The comparison takes the settings as they are at this call, so a builder sets CaseInsensitive
  // and PartialCompare before adding equalities.
  AddCondition(std::make_unique<TSQLMemExprNodeComparison>(opEqual, std::move(field), std::move(constant),
                                                           NullSemantics, CaseInsensitive, PartialCompare));
}

void TSQLMemExpression::FinishBuild() {
  // Without a cursor the tree is left unreset.
  if (cursor_ != nullptr) Reset();
}

void TSQLMemExpression::BuildLocateCondition(TSQLMemCursor* cursor, const AnsiString& fieldNames,
                                             const Variant& keyValues, bool caseInsensitive, bool partialKey) {
  StartBuild(cursor, false);
  const std::vector<AnsiString> names = SplitNames(fieldNames);
  const bool isArray = VarIsArray(keyValues);
  const Integer low = isArray ? VarArrayLowBound(keyValues) : 0;
  // An array with bounds 0..2 gives low 0 and valueCount 3; a single value counts as one. "A;B"
  // with a single value is 2 against 1 and raises the count error.
  const Integer valueCount = isArray ? VarArrayHighBound(keyValues) - low + 1 : 1;
  const auto nameCount = static_cast<Integer>(names.size());
  if (nameCount != valueCount)
    SQLMemError(SQLMemCode::ExpressionBuildLocateConditionFieldNamesKeyValuesCount, SQLMemFieldNamesKeyValuesCount,
                {nameCount, valueCount});
  // These settings stay on the expression after the build.
  CaseInsensitive = caseInsensitive;
  PartialCompare = partialKey;
  for (Integer i = 0; i < nameCount; ++i) {
    TSQLMemVariant value;
    value.SetAsVariant(isArray ? VarArrayGet(keyValues, low + i) : keyValues);
    AddEquality(names[static_cast<std::size_t>(i)], value);
  }
  // Several names make an AND even when there are only two: AddCondition's AND holds them in order.
  FinishBuild();
}

namespace {

// The table field number of a key column of cursor: by object id when known, else by name.
Integer KeyFieldNo(const TSQLMemCursor& cursor, Integer objectId, const AnsiString& name) {
  // An objectId below 0, as BuildReferencingKeyCondition passes, skips the id lookup; an id that
  // finds nothing falls back to the name.
  Integer fieldNo = objectId >= 0 ? cursor.FieldDefs->IndexOfObjectID(objectId) : -1;
  if (fieldNo < 0) fieldNo = cursor.FieldDefs->IndexOfName(name);
  if (fieldNo < 0) SQLMemError(SQLMemCode::ExprNodeFieldFieldNotFound, SQLMemFieldNotFound, {name});
  return fieldNo;
}

}  // namespace

void TSQLMemExpression::BuildForeignKeyCondition(TSQLMemCursor* cursor, TSQLMemCursor* otherCursor,
                                                 const TSQLMemIndexDef& primaryIndex,
                                                 const TSQLMemConstraintDefForeignKeyAction& foreignKey) {
  StartBuild(cursor, false);
  CaseInsensitive = false;
  PartialCompare = false;
  // Column i of the foreign key is paired with column i of the primary index.
  for (std::size_t i = 0; i < foreignKey.Columns.size(); ++i) {
    const TSQLMemConstraintColumn& column = foreignKey.Columns[i];
    TSQLMemVariant value;
    otherCursor->GetFieldValue(value, KeyFieldNo(*otherCursor, column.ObjectId, column.Name), true, true);
    // A NULL key column adds no equality: with key columns (A, B) and B NULL, only the first
    // parent column is matched.
    if (value.IsNull()) continue;
    AddEquality(primaryIndex.GetColumn(static_cast<Integer>(i)).Name, value);
  }
  FinishBuild();
}

void TSQLMemExpression::BuildReferencingKeyCondition(TSQLMemCursor* cursor, TSQLMemCursor* otherCursor,
                                                     const TSQLMemIndexDef& primaryIndex,
                                                     const TSQLMemConstraintDefForeignKeyAction& foreignKey) {
  // With MatchType 2 (fullMatch), NullSemantics is passed as true and a NULL parent value still
  // adds an equality; otherwise NULL columns are skipped.
  const bool fullMatch = foreignKey.MatchType == 2;
  StartBuild(cursor, fullMatch);
  CaseInsensitive = false;
  PartialCompare = false;
  for (std::size_t i = 0; i < foreignKey.Columns.size(); ++i) {
    const AnsiString& parentColumn = primaryIndex.GetColumn(static_cast<Integer>(i)).Name;
    TSQLMemVariant value;
    // The parent column is found by name only.
    otherCursor->GetFieldValue(value, KeyFieldNo(*otherCursor, -1, parentColumn), true, true);
    if (value.IsNull() && !fullMatch) continue;
    AddEquality(foreignKey.Columns[i].Name, value);
  }
  FinishBuild();
}

std::vector<TSQLMemExprNode*> TSQLMemExpression::Conjuncts() const {
  std::vector<TSQLMemExprNode*> conjuncts;
  if (root_ == nullptr) return conjuncts;
  // Only a Boolean AND root is split; any other root, an OR included, is a single conjunct.
  if (root_->Operator() == opAnd && dynamic_cast<TSQLMemExprNodeBoolean*>(root_.get()) != nullptr) {
    for (Integer i = 0; i < root_->ChildCount(); ++i) conjuncts.push_back(&root_->Child(i));
  } else {
    conjuncts.push_back(root_.get());
  }
  return conjuncts;
}

bool TSQLMemExpression::HasImpossibleTextEquality() const {
  for (TSQLMemExprNode* node : Conjuncts()) {
    const auto* comparison = dynamic_cast<const TSQLMemExprNodeComparison*>(node);
    // Every conjunct must hold, so one such comparison is enough.
    if (comparison != nullptr && comparison->IsConstantLongerThanField()) return true;
  }
  return false;
}

void TSQLMemExpression::AddScanCondition(TSQLMemExprNodeComparison& comparison, const TSQLMemIndexDef& indexDef,
                                         TSQLMemScanSearchConditionArray& conditions, TSQLMemScanPendingList& pending) {
  TSQLMemExprNodeField* field = comparison.FieldOperand();
  TSQLMemExprNodeConst* constant = comparison.ConstOperand();
  if (field == nullptr || constant == nullptr)
    SQLMemError(SQLMemCode::ExpressionAddScanConditionPointerIsNilOperand, SQLMemPointerIsNil);
  TSQLMemCursor* cursor = field->Cursor();
  if (cursor == nullptr) SQLMemError(SQLMemCode::ExpressionAddScanConditionPointerIsNilCursor, SQLMemPointerIsNil);
  if (indexDef.GetColumnCount() == 0)
    SQLMemError(SQLMemCode::ExpressionAddScanConditionInvalidIndexForSearch, SQLMemInvalidIndexForSearch);
  // Only the first index column's direction is read, and the key buffer carries one field
  // (KeyFieldCount 1).
  const bool descending = indexDef.GetColumn(0).Descending != 0;
  TSQLMemScanSearchCondition condition;
  // "5 < A" asks for the keys above 5: with the constant on the left the comparison reads mirrored.
  const bool mirrored = &comparison.Child(0) == constant;
  bool greater = false;
  switch (comparison.Operator()) {
    case opEqual: condition.Kind = 1; break;
    case opGreater:
    case opLess:
      // "A > 5" on an ascending index: greater is true, so Kind 3; "5 > A" is mirrored, so greater
      // is false and Kind 2; a descending index swaps the two.
      greater = (comparison.Operator() == opGreater) != mirrored;
      condition.Kind = greater != descending ? 3 : 2;
      break;
    default:
      // Every operator other than =, > and < lands here and is read as >= or <= by whether it is
      // opGreaterOrEqual.
      greater = (comparison.Operator() == opGreaterOrEqual) != mirrored;
      condition.Kind = greater != descending ? 5 : 4;
      break;
  }
  Byte* keyBuffer = cursor->AllocRecordBuffer();
  try {
    cursor->InitRecordBuffer(keyBuffer);
    // The constant goes into the field's column of a blank record, so the search compares keys in
    // the record's own layout.
    cursor->SetFieldValue(keyBuffer, constant->Value(), field->ColumnIndex(), true);
    condition.KeyBuffer = keyBuffer;
    condition.KeyFieldCount = 1;
    condition.IndexID = indexDef.ObjectId;
    conditions.Add(condition);
    // From here the pending entry holds the key buffer and the comparison; only a failure before
    // it frees the buffer here.
    pending.push_back({keyBuffer, &comparison, this});
  } catch (...) {
    cursor->FreeRecordBuffer(keyBuffer);
    throw;
  }
}

void TSQLMemExpression::ExtractScanConditions(const TSQLMemIndexDefs& indexDefs,
                                              TSQLMemScanSearchConditionArray& conditions,
                                              TSQLMemScanPendingList& pending) {
  std::vector<TSQLMemExprNode*> taken;
  for (TSQLMemExprNode* node : Conjuncts()) {
    auto* comparison = dynamic_cast<TSQLMemExprNodeComparison*>(node);
    if (comparison == nullptr) continue;
    // The first usable index wins and the loop breaks, so each comparison becomes at most one
    // search condition.
    for (Integer i = 0; i < indexDefs.GetCount(); ++i) {
      const TSQLMemIndexDef& indexDef = indexDefs.GetItem(i);
      if (!comparison->IsIndexUsableForComparison(indexDef)) continue;
      AddScanCondition(*comparison, indexDef, conditions, pending);
      taken.push_back(comparison);
      break;
    }
  }
  // The taken comparisons now belong to the pending entries until they are given back.
  for (TSQLMemExprNode* node : taken) {
    // A root that was taken is released without being deleted, since its pending entry now holds
    // it, and root_ becomes null.
    if (root_.get() == node) {
      (void)root_.release();
      continue;
    }
    // ReleaseChild gives null when the node is not a direct child of the root; the released node
    // is let go because the pending entry holds it.
    std::unique_ptr<TSQLMemExprNode> released = root_->ReleaseChild(node);
    if (released == nullptr)
      SQLMemError(SQLMemCode::ExpressionExtractScanConditionsInvalidIndexNo, SQLMemInvalidIndexNo);
    (void)released.release();
  }
  // An AND left with no children is dropped, so when every conjunct went to an index the
  // expression is empty and GetBooleanValue accepts every row.
  if (root_ != nullptr && root_->Operator() == opAnd && root_->ChildCount() == 0) root_.reset();
}

bool TSQLMemExpression::ScanComparisonRejectsNull(const TSQLMemExprNode* comparison, Integer& fieldColumn,
                                                  bool& constantIsNull) const {
  const auto* node = dynamic_cast<const TSQLMemExprNodeComparison*>(comparison);
  // Anything but a comparison with RawNull set gives false and leaves both outputs untouched.
  if (node == nullptr || !node->RawNull) return false;
  constantIsNull = node->ConstOperand()->Value().IsNull();
  fieldColumn = node->FieldOperand()->ColumnIndex();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void StartExpressionUnit() {
  // Every row condition is an expression: this factory makes all of them.
  SetRowConditionFactory([]() -> std::unique_ptr<TSQLMemRowCondition> { return std::make_unique<TSQLMemExpression>(); });
}

// Clearing the factory means no row condition is made by it until StartExpressionUnit runs again.
void StopExpressionUnit() noexcept { SetRowConditionFactory(nullptr); }
