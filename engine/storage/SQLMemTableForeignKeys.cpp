// Foreign keys of a table: binding them to the tables they reference, the check of a record against its
// parent, the referential actions on the children of a record deleted or updated, dropping constraints
// with their counterparts, and renaming the tables they name.
//
// A foreign key lives twice: as a foreign key (kind 1) in the child table and as a foreign-key action
// (kind 5) in the parent; each names the other table and the other constraint. Work on a related table
// (this one included, for a self-reference) goes through a cursor of the table's own: the caller's
// cursor keeps its filter, bitmap and position, and is never closed here.
#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/storage/SQLMemRowCondition.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemRecordBuffer.h"
#include "engine/storage/SQLMemTableData.h"
#include "vcl/rtl/AnsiStrings.h"

namespace {

constexpr char kTemporaryPrefix[] = "SQLMemFKTNP_";
// Must stay equal to the character count of kTemporaryPrefix (12), because the strip below cuts by
// this length and not by the string.
constexpr std::size_t kTemporaryPrefixLength = 12;

// The codes stored in a foreign-key action's DeleteAction and UpdateAction bytes.
// RunReferentialAction returns at once on faNoAction, raises an error on faRefuse when children
// exist, acts on 1 to 3, and rejects any other value.
enum TForeignKeyAction : Byte { faRefuse = 0, faCascade = 1, faSetNull = 2, faSetDefault = 3, faNoAction = 4 };

// A cursor of the table's machinery on a related table: attached to the table data without opening it
// by name (so it neither counts as open nor detaches), working under the caller's session, with a
// record buffer of its own or a view of a record buffer it does not own.
class TRelatedCursor : public TSQLMemLocalCursor {
 public:
  // The cursor is read-only and carries the table's name and in-memory flag, so the table
  // machinery treats it as a cursor on that table. Its current buffer starts as the owned one, so
  // field reads work before any ReadFrom.
  TRelatedCursor(TSQLMemTableData& table, TSQLMemBaseSession* session) : session_(session) {
    TableName = table.GetTableName();
    InMemory = table.IsInMemory() ? 1 : 0;
    ReadOnly = 1;
    AttachToTableData(table);
    ownBuffer_ = AllocRecordBuffer();
    CurrentRecordBuffer = ownBuffer_;
  }
  // The current buffer is cleared before freeing, so a record borrowed through ReadFrom is never
  // released; only ownBuffer_ is freed.
  ~TRelatedCursor() override {
    CurrentRecordBuffer = nullptr;
    FreeRecordBuffer(ownBuffer_);
  }
  // Returns the session given at construction, which may be null when ForeignKeyHolds was called
  // without a cursor.
  TSQLMemBaseSession* StorageSession() const override { return session_; }
  // Field values are read from record (which the cursor never writes) until the next ReadFrom.
  void ReadFrom(const Byte* record) { CurrentRecordBuffer = const_cast<Byte*>(record); }
  TSQLMemTableData& Table() const { return *TableData(); }

 private:
  TSQLMemBaseSession* session_;
  Byte* ownBuffer_ = nullptr;
};

// Covers both halves of a foreign key. The drop and rename code handles them alike through the
// RelatedTableName and RelatedConstraintName fields they share.
bool IsForeignKeyKind(Byte kind) { return kind == ckForeignKey || kind == ckForeignKeyAction; }

// The name without the temporary prefix that a table rebuild gives foreign keys.
AnsiString WithoutTemporaryPrefix(const AnsiString& name) {
  // Names shorter than the prefix, or not starting with it (compared case-insensitively), come
  // back unchanged. For example, "SQLMemFKTNP_FK1" gives "FK1" and "FK1" stays "FK1".
  if (name.size() < kTemporaryPrefixLength || !AnsiSameText(name.substr(0, kTemporaryPrefixLength), kTemporaryPrefix))
    return name;
  // A name that is only the prefix would leave an empty name, so it raises an error instead.
  if (name.size() == kTemporaryPrefixLength)
    SQLMemError(SQLMemCode::WithoutTemporaryPrefixInvalidForeignKeyTemporaryName, SQLMemInvalidForeignKeyTemporaryName,
                {name});
  return name.substr(kTemporaryPrefixLength);
}

// The outcome of screening a child record by the match type of its foreign key.
enum class TScreening { Skip, Violated, LookUp };

}  // namespace

// ---------------------------------------------------------------------------------------------
// Related tables and validation

TSQLMemTableData* TSQLMemTableData::FindRelatedTable(const AnsiString& name, TSQLMemErrorCode notFoundCode) {
  // A self-reference resolves to this table without a database lookup; the name is compared
  // case-insensitively.
  if (AnsiSameText(name, tableName_)) return this;
  // A bare cursor that carries only the name serves as the key for FindTableData.
  TSQLMemLocalCursor probe;
  probe.TableName = name;
  auto* table = static_cast<TSQLMemTableData*>(database_.FindTableData(probe));
  // A table with no field manager counts as not found as well. The caller supplies the error code,
  // so the failure reports its own context.
  if (table == nullptr || table->fieldManager_ == nullptr) SQLMemError(notFoundCode, SQLMemTableNotFound, {name});
  return table;
}

void TSQLMemTableData::ValidateForeignKey(TSQLMemTableData& parent,
                                          const TSQLMemConstraintDefForeignKey& foreignKey) const {
  // Only the parent's primary key can be referenced, and its columns pair with the foreign key's
  // by position.
  const TSQLMemIndexDef* primary =
      parent.indexManager_ != nullptr ? parent.indexManager_->IndexDefs.FindPrimary() : nullptr;
  const AnsiString& parentName = parent.tableName_;
  if (primary == nullptr)
    SQLMemError(SQLMemCode::TableDataValidateForeignKeyFKDefNoPrimaryKey, SQLMemFKDefNoPrimaryKey,
                {foreignKey.Name, tableName_, parentName});
  // Here the counts must be equal, while the check and the actions later only require the primary
  // key to have at least as many columns as the key.
  if (primary->GetColumnCount() != static_cast<Integer>(foreignKey.Columns.size()))
    SQLMemError(SQLMemCode::TableDataValidateForeignKeyFKDefColumnCountMismatch, SQLMemFKDefColumnCountMismatch,
                {foreignKey.Name, tableName_, parentName});
  const TSQLMemFieldDefs& fields = TableFieldDefs();
  for (std::size_t i = 0; i < foreignKey.Columns.size(); ++i) {
    const TSQLMemConstraintColumn& column = foreignKey.Columns[i];
    const TSQLMemFieldDef* field = fields.FindByName(column.Name);
    if (field == nullptr)
      SQLMemError(SQLMemCode::TableDataValidateForeignKeyFKDefFieldNotFound, SQLMemFKDefFieldNotFound,
                  {foreignKey.Name, tableName_, column.Name});
    // The i-th foreign-key column pairs with the i-th primary-key column. For example, child
    // columns (A, B) against parent key (X, Y) pair A with X and B with Y.
    const AnsiString& keyName = primary->GetColumn(static_cast<Integer>(i)).Name;
    const TSQLMemFieldDef* key = parent.TableFieldDefs().FindByName(keyName);
    if (key == nullptr)
      SQLMemError(SQLMemCode::TableDataValidateForeignKeyFKDefPrimaryKeyFieldNotFound,
                  SQLMemFKDefPrimaryKeyFieldNotFound, {foreignKey.Name, tableName_, keyName, parentName});
    // A pair is refused when OperationResultType finds no common type for the two data types, or
    // when either field is not scalar.
    if (OperationResultType(field->DataType, key->DataType) == 0 || !IsScalarFieldType(field->FieldType) ||
        !IsScalarFieldType(key->FieldType))
      SQLMemError(SQLMemCode::TableDataValidateForeignKeyFKDefTypesMismatch, SQLMemFKDefTypesMismatch,
                  {foreignKey.Name, tableName_, field->Name, key->Name, parentName});
  }
}

// The parent takes the foreign-key action serving the foreign key, which takes the action as its
// counterpart.
void TSQLMemTableData::BindForeignKey(TSQLMemTableData& parent, TSQLMemConstraintDefForeignKey& foreignKey) {
  // A parent with no constraints yet gets a manager, so it can hold the action.
  if (parent.constraintManager_ == nullptr)
    parent.constraintManager_ = std::make_unique<TSQLMemBaseConstraintManager>(&parent);
  TSQLMemConstraintDefForeignKeyAction* action =
      AddForeignKeyAction(*parent.constraintManager_, foreignKey, tableName_, -1);
  // The action's name and object id are copied into the key, so each side can find its counterpart
  // by name when dropping or renaming.
  foreignKey.RelatedConstraintName = action->Name;
  foreignKey.RelatedConstraintId = action->ObjectId;
  // Both structure stamps rise, since both tables' constraint lists changed.
  parent.RaiseStructureStamp();
  RaiseStructureStamp();
}

void TSQLMemTableData::ResolveForeignKeys(TSQLMemCursor& /*cursor*/) {
  // Binds every foreign key already listed on this table to its parent; the cursor is not used.
  TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
  // Every foreign key is checked before any parent changes, so a refused table leaves no action behind.
  std::vector<std::pair<TSQLMemConstraintDefForeignKey*, TSQLMemTableData*>> keys;
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    auto* foreignKey = dynamic_cast<TSQLMemConstraintDefForeignKey*>(&constraints.GetConstraintDef(i));
    if (foreignKey == nullptr) continue;
    TSQLMemTableData* parent =
        FindRelatedTable(foreignKey->RelatedTableName, SQLMemCode::LocalCursorConstraintsOpenTableDataAddForeignKey);
    ValidateForeignKey(*parent, *foreignKey);
    keys.emplace_back(foreignKey, parent);
  }
  // Binding runs only after every key has found its parent and passed validation.
  for (auto& [foreignKey, parent] : keys) BindForeignKey(*parent, *foreignKey);
}

// ---------------------------------------------------------------------------------------------
// The check of a record

bool TSQLMemTableData::ForeignKeyHolds(TSQLMemCursor* cursor, const TSQLMemConstraintDefForeignKey& foreignKey,
                                       const Byte* recordBuffer) {
  // Returns whether the record satisfies the key. The nulls in its key columns decide by match
  // type first, and the parent is searched only when they do not settle it.
  const TSQLMemFieldDefs& fields = TableFieldDefs();
  Integer nulls = 0;
  TScreening screening = TScreening::LookUp;
  for (std::size_t i = 0; i < foreignKey.Columns.size(); ++i) {
    // Key columns are found by object id, as AddForeignKey recorded them. An id missing from the
    // table is an error.
    const Integer fieldNo = fields.IndexOfObjectID(foreignKey.Columns[i].ObjectId);
    if (fieldNo < 0)
      SQLMemError(SQLMemCode::TableDataForeignKeyHoldsFKCheckInvalidColumn, SQLMemFKCheckInvalidColumn,
                  {foreignKey.Name, tableName_, static_cast<Integer>(i), foreignKey.Columns[i].ObjectId});
    if (!IsRecordFieldNull(fieldNo, recordBuffer)) continue;
    ++nulls;
    // Simple match: the first null column exempts the record.
    if (foreignKey.MatchType == 0) {
      screening = TScreening::Skip;
      break;
    }
  }
  const auto columns = static_cast<Integer>(foreignKey.Columns.size());
  switch (foreignKey.MatchType) {
    case 0:
      break;
    // With two columns, (null, null) skips, (5, null) is violated, and (5, 7) is looked up.
    case 1:  // full: all null or none
      if (nulls == columns) screening = TScreening::Skip;
      else if (nulls > 0) screening = TScreening::Violated;
      break;
    case 2:  // partial: the non-null columns must match a parent
      // With two columns, only (null, null) skips; any other record is looked up.
      if (nulls == columns) screening = TScreening::Skip;
      break;
    default:
      SQLMemError(SQLMemCode::TableDataForeignKeyHoldsFKCheckInvalidMatchType, SQLMemFKCheckInvalidMatchType,
                  {foreignKey.Name, tableName_, Integer{foreignKey.MatchType}});
  }
  // Skip yields true and Violated false; only LookUp goes on to the parent.
  if (screening != TScreening::LookUp) return screening == TScreening::Skip;

  // Without a caller's cursor, both related cursors work with a null session.
  TSQLMemBaseSession* session = cursor != nullptr ? cursor->StorageSession() : nullptr;
  std::unique_ptr<TRelatedCursor> parent;
  try {
    parent = std::make_unique<TRelatedCursor>(
        *FindRelatedTable(foreignKey.RelatedTableName, SQLMemCode::LocalCursorTableNotFound), session);
  } catch (const Exception& e) {
    // Any failure to find or attach the parent is reported as a check error that carries the inner
    // message.
    SQLMemError(SQLMemCode::TableDataForeignKeyHoldsFKCheckCannotOpenReferencedTable,
                SQLMemFKCheckCannotOpenReferencedTable, {foreignKey.Name, tableName_, e.Message()});
  }
  TSQLMemTableData& parentTable = parent->Table();
  const TSQLMemIndexDef* primary = parentTable.TableIndexManager().IndexDefs.FindPrimary();
  if (primary == nullptr)
    SQLMemError(SQLMemCode::TableDataForeignKeyHoldsFKCheckPrimaryKeyNotFound, SQLMemFKCheckPrimaryKeyNotFound,
                {foreignKey.Name, tableName_, parentTable.tableName_});
  // A primary key with fewer columns than the foreign key could not supply a partner for each
  // column.
  if (primary->GetColumnCount() < columns)
    SQLMemError(SQLMemCode::TableDataForeignKeyHoldsFKCheckPrimaryKeyColumnCount, SQLMemFKCheckPrimaryKeyColumnCount,
                {foreignKey.Name, tableName_, primary->Name, parentTable.tableName_});
  // The child cursor only borrows recordBuffer, so the record under check is read, never copied or
  // written.
  TRelatedCursor child(*this, session);
  child.ReadFrom(recordBuffer);
  std::unique_ptr<TSQLMemRowCondition> lookUp = NewRowCondition();
  // The condition compares the parent's primary-key columns with the child record's values, and
  // the result of scanning the parent with it is the answer.
  lookUp->BuildForeignKeyCondition(parent.get(), &child, *primary, foreignKey);
  return parentTable.ScanRecords(*parent, lookUp.get(), true, false, nullptr, nullptr, true, true, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Adding a foreign key

void TSQLMemTableData::AddForeignKey(TSQLMemCursor& cursor, const TSQLMemConstraintDefForeignKey& foreignKey) {
  // The parent must exist before anything on this table changes.
  TSQLMemTableData& parent =
      *FindRelatedTable(foreignKey.RelatedTableName, SQLMemCode::LocalCursorConstraintsOpenTableDataAddForeignKey);
  if (constraintManager_ == nullptr) constraintManager_ = std::make_unique<TSQLMemBaseConstraintManager>(this);
  TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
  // Duplicate names are refused within this table's constraints only.
  if (constraints.IndexOfName(foreignKey.Name) != -1)
    SQLMemError(SQLMemCode::TableDataAddForeignKeyCreateForeignKeyNameExists, SQLMemCreateForeignKeyNameExists,
                {foreignKey.Name, tableName_});
  TSQLMemConstraintDefForeignKey key;
  // A copy of the caller's definition receives the column object ids, leaving the argument
  // untouched.
  key.Assign(foreignKey);
  const TSQLMemFieldDefs& fields = TableFieldDefs();
  for (TSQLMemConstraintColumn& column : key.Columns) {
    const TSQLMemFieldDef* field = fields.FindByName(column.Name);
    if (field == nullptr)
      SQLMemError(SQLMemCode::TableDataAddForeignKeyCreateForeignKeyColumnNotFound,
                  SQLMemCreateForeignKeyColumnNotFound, {key.Name, column.Name, tableName_});
    // The object ids recorded here are what ForeignKeyHolds later resolves.
    column.ObjectId = field->ObjectId;
  }
  ValidateForeignKey(parent, key);
  // The records already stored must satisfy the new key; they are read into a buffer of the check's own,
  // so the cursor keeps its record and position.
  if (recordManager_ != nullptr && recordManager_->GetRecordCount() > 0) {
    // One record-sized buffer is reused for every stored record.
    std::vector<Byte> buffer(static_cast<std::size_t>(RecordSize()));
    TSQLMemNavigationRequest request;
    request.SessionId = SessionIdOf(&cursor);
    request.Direction = ndNext;
    // First=1 starts at the first record. It is cleared after each fetch, so every later call
    // moves on to the next record.
    request.First = 1;
    request.RecordBuffer = buffer.data();
    for (recordManager_->NavigateRecord(request); request.Result == nrFound; recordManager_->NavigateRecord(request)) {
      request.First = 0;
      // The first stored record that fails stops the add with an error, before the parent receives
      // any action.
      if (!ForeignKeyHolds(&cursor, key, buffer.data()))
        SQLMemError(SQLMemCode::TableDataAddForeignKeyForeignKeyViolated, SQLMemForeignKeyViolated,
                    {key.Name, tableName_});
    }
  }
  // The id is assigned only after every check has passed.
  key.ObjectId = database_.NextObjectId();
  BindForeignKey(parent, key);
  // The stored copy is taken after binding, so it carries the action's name and id.
  constraints.AddForeignKey().Assign(key);
  // Clearing NoConstraints makes CheckConstraints stop skipping this table's constraint check.
  constraintManager_->NoConstraints = 0;
  RaiseStructureStamp();
}

// ---------------------------------------------------------------------------------------------
// Referential actions

void TSQLMemTableData::RunReferentialActions(TSQLMemCursor& cursor, bool onDelete, const TSQLMemRecordID& recordId,
                                             const Byte* oldRecord, const Byte* newRecord) {
  // Runs on the parent table for a record being deleted or updated.
  if (constraintManager_ == nullptr) return;
  // The record's id stays on actionRecords_ while its actions run. The guard pops it on any exit,
  // an error included, so nested actions see the stack of records whose actions are in progress.
  actionRecords_.push_back(recordId);
  struct TActionRecordHold {
    std::vector<TSQLMemRecordID>& records;
    ~TActionRecordHold() { records.pop_back(); }
  } hold{actionRecords_};
  const TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    const auto* action = dynamic_cast<const TSQLMemConstraintDefForeignKeyAction*>(&constraints.GetConstraintDef(i));
    // Only parent-side actions (kind 5) run here.
    if (action == nullptr || action->Kind != ckForeignKeyAction) continue;
    RunReferentialAction(cursor, onDelete, *action, oldRecord, newRecord);
  }
}

void TSQLMemTableData::RunReferentialAction(TSQLMemCursor& cursor, bool onDelete,
                                            const TSQLMemConstraintDefForeignKeyAction& action, const Byte* oldRecord,
                                            const Byte* newRecord) {
  // onDelete selects DeleteAction; otherwise UpdateAction applies.
  const Byte code = onDelete ? action.DeleteAction : action.UpdateAction;
  if (code == faNoAction) return;
  const TSQLMemIndexDef* primary = indexManager_ != nullptr ? indexManager_->IndexDefs.FindPrimary() : nullptr;
  // An update that leaves the primary key equal by the index comparison touches no child, for
  // example one that changes only a non-key column.
  if (!onDelete && primary != nullptr &&
      indexManager_->CompareRecordsByIndex(primary->ObjectId, oldRecord, newRecord, 0) == 0)
    return;
  TSQLMemBaseSession* session = cursor.StorageSession();
  // The child cursor is on the referencing table, which is this table for a self-reference.
  TRelatedCursor child(*FindRelatedTable(action.RelatedTableName, SQLMemCode::LocalCursorTableNotFound), session);
  TSQLMemTableData& childTable = child.Table();
  const AnsiString& foreignKeyName = action.RelatedConstraintName;
  if (primary == nullptr)
    SQLMemError(SQLMemCode::TableDataRunReferentialActionFKCheckPrimaryKeyNotFound, SQLMemFKCheckPrimaryKeyNotFound,
                {foreignKeyName, childTable.tableName_, tableName_});
  if (primary->GetColumnCount() < static_cast<Integer>(action.Columns.size()))
    SQLMemError(SQLMemCode::TableDataRunReferentialActionFKCheckPrimaryKeyColumnCount,
                SQLMemFKCheckPrimaryKeyColumnCount, {foreignKeyName, childTable.tableName_, primary->Name, tableName_});

  // The children: the child cursor owns the selection condition as its bound filter, and its bitmap
  // holds the selected records, less those whose own actions are running further up.
  TRelatedCursor parent(*this, session);
  // The parent cursor reads the old record, because children reference the key as it was.
  parent.ReadFrom(oldRecord);
  std::unique_ptr<TSQLMemRowCondition> selection = NewRowCondition();
  selection->BuildReferencingKeyCondition(&child, &parent, *primary, action);
  // An empty condition selects nothing, so the children are left as they are.
  if (selection->IsEmpty()) return;
  // Ownership of the condition moves to the child cursor as its filter, and BuildFilterBitmap then
  // fills child.View.Bitmap with the records it selects.
  child.SetFilterExpression(std::move(selection));
  childTable.BuildFilterBitmap(child);
  TSQLMemRecordBitmap& children = *child.View.Bitmap;
  // Records whose own actions are running further up are taken out. In a self-referencing table,
  // for example, a cascade that reaches the record already being deleted does not delete it again.
  for (const TSQLMemRecordID& id : childTable.actionRecords_)
    if (children.CheckRecord(id)) children.RemoveRecord(id);
  // With no children left, even faRefuse lets the change go ahead.
  if (children.GetCount() == 0) return;

  switch (code) {
    case faRefuse:
      // faRefuse with children raises an error and never reaches the code below.
      SQLMemError(onDelete ? SQLMemCode::TableDataRunReferentialActionOnDeleteViolatesForeignKey
                           : SQLMemCode::TableDataRunReferentialActionOnUpdateViolatesForeignKey,
                  onDelete ? SQLMemDeleteViolatesForeignKey : SQLMemUpdateViolatesForeignKey,
                  {tableName_, foreignKeyName, childTable.tableName_});
    case faCascade:
    case faSetNull:
    case faSetDefault:
      break;
    default:
      SQLMemError(SQLMemCode::TableDataRunReferentialActionInvalidForeignKeyActionCheck, SQLMemInvalidForeignKeyAction,
                  {Integer{code}, tableName_, foreignKeyName, childTable.tableName_});
  }
  if (onDelete && code == faCascade) {
    // A delete cascade removes every selected child through DeleteRecords, which runs each child's
    // own delete actions in turn.
    childTable.DeleteRecords(child);
    return;
  }
  // Otherwise the children's key columns are rewritten with null, with their defaults, or with the
  // parent's new key values.
  std::vector<AnsiString> names;
  std::vector<TSQLMemVariant> values(action.Columns.size());
  const TSQLMemFieldDefs& childFields = childTable.TableFieldDefs();
  for (std::size_t i = 0; i < action.Columns.size(); ++i) {
    const TSQLMemConstraintColumn& column = action.Columns[i];
    // Child columns are looked up by name.
    const TSQLMemFieldDef* field = childFields.FindByName(column.Name);
    if (field == nullptr)
      SQLMemError(SQLMemCode::TableDataRunReferentialActionFKCheckPrimaryKeyColumnCount, SQLMemFKDefFieldNotFound,
                  {foreignKeyName, childTable.tableName_, column.Name});
    names.push_back(field->Name);
    switch (code) {
      case faSetNull:
        values[i].SetNull();
        break;
      case faSetDefault:
        values[i].Assign(field->DefaultValue, true);
        break;
      case faCascade: {
        // The parent's i-th key column supplies the i-th child column. If the parent key changes
        // from 10 to 20, each child's column gets 20.
        const AnsiString& keyName = primary->GetColumn(static_cast<Integer>(i)).Name;
        const Integer keyFieldNo = TableFieldDefs().IndexOfName(keyName);
        if (keyFieldNo < 0)
          SQLMemError(SQLMemCode::TableDataRunReferentialActionFKDefFieldNotFound, SQLMemFKDefFieldNotFound,
                      {foreignKeyName, tableName_, keyName});
        // From here on the parent cursor reads the new record and stays on it for the remaining
        // columns.
        parent.ReadFrom(newRecord);
        parent.GetFieldValue(values[i], keyFieldNo, true, true);
        break;
      }
      default:
        SQLMemError(SQLMemCode::TableDataRunReferentialActionInvalidForeignKeyActionColumnValue,
                    SQLMemInvalidForeignKeyAction, {Integer{code}, tableName_, foreignKeyName, childTable.tableName_});
    }
  }
  std::vector<const TSQLMemVariant*> pointers;
  // UpdateRecords takes pointers into values, which lives until the call returns.
  for (const TSQLMemVariant& value : values) pointers.push_back(&value);
  // A cascade writes keys whose parent is only being written: the children's own check would refuse them.
  childTable.UpdateRecords(child, names, pointers, code == faCascade);
}

// ---------------------------------------------------------------------------------------------
// Dropping constraints

void TSQLMemTableData::RemoveConstraint(const AnsiString& name) {
  // Removes a constraint by name without touching its counterpart or its index; an unknown name is
  // ignored.
  TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
  const Integer index = constraints.IndexOfName(name);
  if (index == -1) return;
  constraints.Delete(index);
  // NoConstraints returns to 1 when the list empties, so CheckConstraints skips the check again.
  constraintManager_->NoConstraints = constraints.GetCount() == 0 ? 1 : 0;
  RaiseStructureStamp();
}

// With keepCounterpart false, a foreign key's other half in the related table goes too. With
// force, a referenced primary key goes together with every action on it.
void TSQLMemTableData::DropConstraint(TSQLMemCursor& cursor, const AnsiString& name, bool keepCounterpart, bool force) {
  const Integer index = constraintManager_ != nullptr ? constraintManager_->ConstraintDefs.IndexOfName(name) : -1;
  if (index == -1)
    SQLMemError(SQLMemCode::TableDataDropConstraintConstraintDoesNotExist, SQLMemConstraintDoesNotExist,
                {name, tableName_});
  TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
  TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(index);
  // The name is copied because the constraint is destroyed by RemoveConstraint, and the list may
  // shift during the recursive drops.
  const AnsiString constraintName = constraint.Name;
  if (IsForeignKeyKind(constraint.Kind)) {
    // Both kinds are read through the action type for the related names they share.
    const auto& key = static_cast<const TSQLMemConstraintDefForeignKeyAction&>(constraint);
    if (!keepCounterpart) {
      const AnsiString otherName = key.RelatedTableName;
      const AnsiString counterpart = key.RelatedConstraintName;
      // The counterpart is dropped with keepCounterpart true, so the recursion stops after one
      // step.
      FindRelatedTable(otherName, SQLMemCode::LocalCursorConstraintsOpenTableDataDropConstraint)
          ->DropConstraint(cursor, counterpart, true, false);
    }
    RemoveConstraint(constraintName);
    return;
  }
  // Constraints other than foreign keys and the primary key are removed with no further work.
  if (constraint.Kind != ckPrimary) {
    RemoveConstraint(constraintName);
    return;
  }
  // A primary key referenced by actions goes only with force. Each action is then dropped together
  // with the child's foreign key.
  if (constraints.HasForeignKeyActions) {
    if (!force)
      SQLMemError(SQLMemCode::TableDataDropConstraintCannotDeleteReferencedPrimaryKey,
                  SQLMemCannotDeleteReferencedPrimaryKey, {constraintName, tableName_});
    // Each drop may take more than one constraint of this list (a self-reference), so the next action
    // is looked up afresh every time.
    for (;;) {
      const TSQLMemConstraintDef* action = nullptr;
      for (Integer i = 0; i < constraints.GetCount() && action == nullptr; ++i)
        if (constraints.GetConstraintDef(i).Kind == ckForeignKeyAction) action = &constraints.GetConstraintDef(i);
      if (action == nullptr) break;
      // For a self-reference, the child's foreign key is in this same list and leaves it too.
      DropConstraint(cursor, AnsiString(action->Name), false, false);
    }
  }
  // The primary key is found again by name, because the drops above may have moved it in the list.
  // Its Id3 is passed to DeleteIndex as the index id.
  const Integer primaryIndexId =
      static_cast<const TSQLMemConstraintDefUnique&>(constraints.GetConstraintDef(constraints.IndexOfName(constraintName))).Id3;
  DeleteIndex(primaryIndexId, &cursor);
  // An index kept by a temporary cursor leaves its constraint; the primary key goes all the same.
  RemoveConstraint(constraintName);
}

// For each foreign key or action of this table, drops the counterpart in the other table and
// leaves this table's own list as it is. Self-references are skipped, and each other table is
// worked on through a related cursor under the given session.
void TSQLMemTableData::DropForeignKeyCounterparts(TSQLMemBaseSession* session) {
  TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    const TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(i);
    if (!IsForeignKeyKind(constraint.Kind)) continue;
    const auto& key = static_cast<const TSQLMemConstraintDefForeignKeyAction&>(constraint);
    if (AnsiSameText(key.RelatedTableName, tableName_)) continue;
    TSQLMemTableData& other = *FindRelatedTable(key.RelatedTableName, SQLMemCode::LocalCursorResolveTableDelete);
    TRelatedCursor otherCursor(other, session);
    other.DropConstraint(otherCursor, key.RelatedConstraintName, true, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Renaming

void TSQLMemTableData::RenameTable(const AnsiString& newName) {
  // Readers are sent away before the open check.
  SendReadersAway();
  if (IsOpen())
    SQLMemError(SQLMemCode::TableDataRenameTableCannotRenameOpenTable, SQLMemCannotRenameOpenTable, {tableName_});
  // Each related table is collected once, however many constraints name it. This table comes last
  // through its own call, which also renames its self-references.
  if (constraintManager_ != nullptr && HasForeignKeys()) {
    const AnsiString oldName = tableName_;
    std::vector<TSQLMemTableData*> others;
    const TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
    for (Integer i = 0; i < constraints.GetCount(); ++i) {
      const TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(i);
      if (!IsForeignKeyKind(constraint.Kind)) continue;
      TSQLMemTableData* other =
          FindRelatedTable(static_cast<const TSQLMemConstraintDefForeignKeyAction&>(constraint).RelatedTableName,
                           SQLMemCode::LocalCursorResolveTableRename);
      if (other != this && std::find(others.begin(), others.end(), other) == others.end()) others.push_back(other);
    }
    // The counterparts are renamed before this table takes the new name.
    for (TSQLMemTableData* other : others) other->RenameReferencedTable(oldName, newName);
    RenameReferencedTable(oldName, newName);
  }
  SetTableName(newName);
}

void TSQLMemTableData::RenameReferencedTable(const AnsiString& oldName, const AnsiString& newName) {
  if (constraintManager_ == nullptr) return;
  TSQLMemConstraintDefs& constraints = constraintManager_->ConstraintDefs;
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(i);
    if (!IsForeignKeyKind(constraint.Kind)) continue;
    auto& key = static_cast<TSQLMemConstraintDefForeignKeyAction&>(constraint);
    // The stored name is cut to at most 255 characters.
    if (AnsiSameText(key.RelatedTableName, oldName)) key.RelatedTableName = newName.substr(0, 255);
    // Every foreign-key name on the table loses a temporary prefix, whether or not its related
    // table matched.
    key.Name = WithoutTemporaryPrefix(key.Name);
    key.RelatedConstraintName = WithoutTemporaryPrefix(key.RelatedConstraintName);
  }
  RaiseStructureStamp();
}
