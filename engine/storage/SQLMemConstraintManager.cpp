/*
 * Keeps a table's constraint definitions, binds the names they carry to the table's field and
 * index object ids, and checks each new or changed record against them. Definitions arrive from a
 * stream, from an index definition or as foreign-key actions. ResolveConstraint writes the ids
 * that CheckRecord later reads, and CheckRecord hands key and foreign-key tests to the table's own
 * searches. The members here that add or remove definitions keep NoConstraints at 1 for an empty
 * list and 0 otherwise, while LoadFromStream only clears it. AssignConstraintNames gives unnamed
 * constraints names that are unique within the list.
 */
#include "engine/storage/SQLMemConstraintManager.h"

#include <string>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemIndexManager.h"
#include "engine/storage/SQLMemTableServices.h"
#include "vcl/rtl/OsSeam.h"

namespace {

// Upper bound on a constraint name's length, applied to generated names and to foreign-key action
// names.
constexpr std::size_t kMaxNameLength = 255;

// base, or while a constraint of that name exists, base followed by a random number 0..65534 (drawn
// anew each round). The number replaces the end of a base too long to take it within 255 characters.
AnsiString UniqueConstraintName(const TSQLMemConstraintDefs& defs, const AnsiString& base) {
  AnsiString name = base.substr(0, kMaxNameLength);
  // The loop has no limit on rounds: it ends only when a candidate is free, and a draw that
  // collides again simply tries once more.
  while (defs.IndexOfName(name) != -1) {
    const std::string suffix = std::to_string(os::RandomInt(65535));
    // Example: a 300-character base is first tried as its first 255 characters; if that is taken
    // and the draw is 4711, the next candidate is its first 251 characters followed by 4711.
    name = base.substr(0, kMaxNameLength - suffix.size()) + suffix;
  }
  return name;
}

// The position of the field with that object id among the table's fields, or raises code.
Integer FieldNoById(const TSQLMemFieldDefs& fields, Integer objectId, TSQLMemErrorCode code) {
  const Integer fieldNo = fields.IndexOfObjectID(objectId);
  if (fieldNo == -1) SQLMemError(code, "Field #%d not found", {objectId});
  return fieldNo;
}

// Returns the object id of the field with that name, or raises code. CheckRecord later turns this
// id back into a position through FieldNoById.
Integer FieldIdByName(const TSQLMemFieldDefs& fields, const AnsiString& name, TSQLMemErrorCode code) {
  const TSQLMemFieldDef* field = fields.FindByName(name);
  if (field == nullptr) SQLMemError(code, "Field '%s' not found", {name});
  return field->ObjectId;
}

// Fills each column's ObjectId from its Name. The first unknown name raises, with the columns
// before it already filled.
void ResolveColumns(const TSQLMemFieldDefs& fields, std::vector<TSQLMemConstraintColumn>& columns,
                    TSQLMemErrorCode code) {
  for (TSQLMemConstraintColumn& column : columns) column.ObjectId = FieldIdByName(fields, column.Name, code);
}

// Raises code naming the constraint and the field whose value is null, and never returns.
[[noreturn]] void RaiseNull(const TSQLMemConstraintDef& constraint, const TSQLMemFieldDef& field,
                            TSQLMemErrorCode code) {
  SQLMemError(code, "Constraint '%s' violated. Value in field '%s' cannot be null", {constraint.Name, field.Name});
}

// The outcome of comparing the field's value in the record with a bound of a check constraint, by
// the field's data type (a bound of another type is converted first).
Integer CompareWithBound(const TSQLMemFieldDef& field, const Byte* recordBuffer, const TSQLMemVariant& bound) {
  TSQLMemVariant converted;
  const TSQLMemVariant* typed = &bound;
  if (bound.DataType() != field.DataType) {
    converted.Assign(bound, true);
    converted.ConvertTo(field.DataType);
    typed = &converted;
  }
  // Both sides are read as the field's type: the record side at the field's offset with the full
  // slot size, and the bound side from the converted value's own data and size.
  const TSQLMemValueRef value{recordBuffer + field.RecordOffset, field.DataSize, field.DataType, false};
  const TSQLMemValueRef limit{typed->Data(), typed->DataSize(), field.DataType, false};
  return CompareValues(value, limit, false, -1);
}

void CheckRange(const TSQLMemConstraintDefCheck& check, const TSQLMemFieldDefs& fields, const Byte* recordBuffer) {
  const Integer fieldNo = FieldNoById(fields, check.Id3, SQLMemCode::CheckRangeFieldNoById);
  // A null value passes a check constraint, and neither bound is compared.
  if (IsRecordFieldNull(fieldNo, recordBuffer)) return;
  const TSQLMemFieldDef& field = fields.GetFieldDef(fieldNo);
  // A null MinValue means there is no lower bound. Equality with a bound passes, since only ccLess
  // here and ccGreater below raise. Example: bounds 1 and 10 accept 1 and 10 and refuse 0 and 11.
  if (!check.MinValue.IsNull() && CompareWithBound(field, recordBuffer, check.MinValue) == ccLess)
    SQLMemError(SQLMemCode::ConstraintManagerCheckRangeBelowMinimum,
                "Constraint '%s' violated. Value in field '%s' cannot be lower then '%s'",
                {check.Name, field.Name, check.MinValue.GetAsString()});
  if (!check.MaxValue.IsNull() && CompareWithBound(field, recordBuffer, check.MaxValue) == ccGreater)
    SQLMemError(SQLMemCode::ConstraintManagerCheckRangeAboveMaximum,
                "Constraint '%s' violated. Value in field '%s' cannot be greater then '%s'",
                {check.Name, field.Name, check.MaxValue.GetAsString()});
}

}  // namespace

// Reads the definitions only; their ids are not resolved here. An empty stream leaves
// NoConstraints as it was rather than setting it to 1.
void TSQLMemBaseConstraintManager::LoadFromStream(TStream& stream) {
  ConstraintDefs.LoadFromStream(stream);
  if (ConstraintDefs.GetCount() > 0) NoConstraints = 0;
}

void TSQLMemBaseConstraintManager::SaveToStream(TStream& stream) { ConstraintDefs.SaveToStream(stream); }

// Checks newRecordBuffer against every constraint in list order and raises at the first violation,
// so later constraints go unchecked. oldRecordBuffer, recordId and insert are passed only to the
// duplicate searches. Field and index ids come from ResolveConstraint, and an id no longer among
// the table's fields raises through FieldNoById.
void TSQLMemBaseConstraintManager::CheckRecord(TSQLMemCursor* cursor, Integer sessionId, bool skipForeignKeys,
                                               const TSQLMemRecordID& recordId, bool insert,
                                               const Byte* oldRecordBuffer, const Byte* newRecordBuffer) {
  const TSQLMemFieldDefs& fields = Table->TableFieldDefs();
  for (Integer i = 0; i < ConstraintDefs.GetCount(); ++i) {
    TSQLMemConstraintDef& constraint = ConstraintDefs.GetConstraintDef(i);
    switch (constraint.Kind) {
      case ckPrimary: {
        const auto& key = static_cast<const TSQLMemConstraintDefUnique&>(constraint);
        // A key column may not be NULL: refused before any search for a duplicate.
        for (const TSQLMemConstraintColumn& column : key.Columns) {
          const Integer fieldNo =
              FieldNoById(fields, column.ObjectId, SQLMemCode::BaseConstraintManagerCheckRecordFieldNoByIdPrimaryKey);
          if (IsRecordFieldNull(fieldNo, newRecordBuffer))
            RaiseNull(constraint, fields.GetFieldDef(fieldNo),
                      SQLMemCode::BaseConstraintManagerCheckRecordRaiseNullPrimaryKey);
        }
        // Id3 is the object id of the index backing the key, set by ResolveConstraint.
        if (Table->HasDuplicateKey(sessionId, key.Id3, recordId, insert, oldRecordBuffer, newRecordBuffer))
          SQLMemError(SQLMemCode::BTreeIndexPrimaryKeyDuplicate,
                      "Primary Key constraint '%s' violated. Duplicate found.", {constraint.Name});
        break;
      }
      case ckForeignKey:
        // skipForeignKeys leaves only foreign keys unchecked; every other kind is still checked.
        if (!skipForeignKeys &&
            !Table->ForeignKeyHolds(cursor, static_cast<const TSQLMemConstraintDefForeignKey&>(constraint),
                                    newRecordBuffer))
          SQLMemError(SQLMemCode::BaseConstraintManagerCheckRecordForeignKeyViolated,
                      "Constraint foreign key '%s' violated in table '%s'", {constraint.Name, Table->GetTableName()});
        break;
      // Unlike the primary key, a unique key checks no column for null before searching for
      // duplicates.
      case ckUnique: {
        const auto& key = static_cast<const TSQLMemConstraintDefUnique&>(constraint);
        if (Table->HasDuplicateKey(sessionId, key.Id3, recordId, insert, oldRecordBuffer, newRecordBuffer))
          SQLMemError(SQLMemCode::BTreeIndexUniqueDuplicate, "Constraint unique '%s' violated. Duplicate found.",
                      {constraint.Name});
        break;
      }
      case ckNotNull: {
        const auto& notNull = static_cast<const TSQLMemConstraintDefNotNull&>(constraint);
        const Integer fieldNo =
            FieldNoById(fields, notNull.Id3, SQLMemCode::BaseConstraintManagerCheckRecordFieldNoByIdNotNull);
        if (IsRecordFieldNull(fieldNo, newRecordBuffer))
          RaiseNull(constraint, fields.GetFieldDef(fieldNo),
                    SQLMemCode::BaseConstraintManagerCheckRecordRaiseNullNotNull);
        break;
      }
      case ckCheck:
        CheckRange(static_cast<const TSQLMemConstraintDefCheck&>(constraint), fields, newRecordBuffer);
        break;
      // Foreign-key actions place no condition on the record itself, so they pass without a check.
      case ckForeignKeyAction:
        break;
      default:
        // Any other kind raises rather than letting the record through unchecked.
        SQLMemError(SQLMemCode::BaseConstraintManagerCheckRecordUnknownKind, "Not implemented yet");
    }
  }
}

// Binds one constraint's names to the table's current object ids, raising when a named index or
// field is missing. CheckRecord relies on the ids written here.
void TSQLMemBaseConstraintManager::ResolveConstraint(TSQLMemConstraintDef& constraint) {
  const TSQLMemFieldDefs& fields = Table->TableFieldDefs();
  switch (constraint.Kind) {
    case ckPrimary:
    case ckUnique: {
      auto& key = static_cast<TSQLMemConstraintDefUnique&>(constraint);
      const bool primary = constraint.Kind == ckPrimary;
      // Name3 names the index backing a primary or unique key. Whether the key is primary only
      // changes which error code is raised.
      const TSQLMemIndexDef* index = Table->TableIndexManager().IndexDefs.FindByName(key.Name3);
      if (index == nullptr)
        SQLMemError(primary ? SQLMemCode::BaseConstraintManagerResolveConstraintPrimaryKeyIndexNotFound
                            : SQLMemCode::BaseConstraintManagerResolveConstraintUniqueIndexNotFound,
                    "Index '%s' not found", {key.Name3});
      key.Id3 = index->ObjectId;
      ResolveColumns(fields, key.Columns,
                     primary ? SQLMemCode::BaseConstraintManagerResolveConstraintResolveColumnsPrimaryKey
                             : SQLMemCode::BaseConstraintManagerResolveConstraintResolveColumnsUnique);
      break;
    }
    // Only the foreign key's own columns are bound, against this table's fields; its related table
    // is not looked at here.
    case ckForeignKey:
      ResolveColumns(fields, static_cast<TSQLMemConstraintDefForeignKey&>(constraint).Columns,
                     SQLMemCode::BaseConstraintManagerResolveConstraintResolveColumnsForeignKey);
      break;
    case ckNotNull:
    // Both kinds name a single field in Name3. Its object id goes to Id3, which CheckRecord reads
    // for not-null constraints and CheckRange reads for check constraints.
    case ckCheck: {
      auto& named = static_cast<TSQLMemConstraintDefNotNull&>(constraint);
      named.Id3 = FieldIdByName(fields, named.Name3, SQLMemCode::BaseConstraintManagerResolveConstraintFieldIdByName);
      break;
    }
    case ckForeignKeyAction:
      break;
    default:
      SQLMemError(SQLMemCode::BaseConstraintManagerResolveConstraintUnknownKind, "Not implemented yet");
  }
}

// Resolves every definition and returns true when there are none. A failed resolve raises before
// NoConstraints is set, so the flag is left unchanged while the definitions before the failure are
// already rebound.
bool TSQLMemBaseConstraintManager::ResolveAll() {
  for (Integer i = 0; i < ConstraintDefs.GetCount(); ++i) ResolveConstraint(ConstraintDefs.GetConstraintDef(i));
  NoConstraints = ConstraintDefs.GetCount() == 0 ? 1 : 0;
  return NoConstraints != 0;
}

// Gives each unnamed constraint a name, and named ones keep theirs. Names are made unique against
// the list as it stands, so a name given earlier in the loop is already taken for later ones.
void TSQLMemBaseConstraintManager::AssignConstraintNames() {
  for (Integer i = 0; i < ConstraintDefs.GetCount(); ++i) {
    TSQLMemConstraintDef& constraint = ConstraintDefs.GetConstraintDef(i);
    if (!constraint.Name.empty()) continue;
    AnsiString base;
    switch (constraint.Kind) {
      case ckForeignKey:
      case ckForeignKeyAction:
        base = MakeUniqueName("FOREIGN_KEY_");
        break;
      case ckNotNull:
      case ckCheck: {
        const auto& named = static_cast<const TSQLMemConstraintDefNotNull&>(constraint);
        // Example: a not-null constraint with Name2 T and Name3 ID gets the base $C_NotNull$T$ID.
        base = AnsiString("$") + (constraint.Kind == ckNotNull ? "C_NotNull" : "C_Check") + "$" + named.Name2 + "$" +
               named.Name3;
        break;
      }
      default:
        // An unnamed primary or unique key, or any other kind, raises here.
        SQLMemError(SQLMemCode::BaseConstraintManagerAssignConstraintNames, "Not implemented yet");
    }
    constraint.Name = UniqueConstraintName(ConstraintDefs, base);
  }
}

// Adds the constraint that ConstraintFromIndexDef makes for an index, gives it a fresh object id
// from the table, and binds it at once. When no constraint is made for the index, nothing changes.
void TSQLMemBaseConstraintManager::AddFromIndexDef(const TSQLMemIndexDef& indexDef) {
  TSQLMemConstraintDefUnique* constraint = ConstraintFromIndexDef(indexDef, ConstraintDefs);
  if (constraint == nullptr) return;
  NoConstraints = 0;
  constraint->ObjectId = Table->NextObjectId();
  try {
    ResolveConstraint(*constraint);
  } catch (...) {
    // A constraint that cannot be bound would refuse every record: it is not kept.
    ConstraintDefs.Delete(ConstraintDefs.GetCount() - 1);
    NoConstraints = ConstraintDefs.GetCount() == 0 ? 1 : 0;
    throw;
  }
}

// Removes the first primary or unique key backed by that index id, and at most one. Returns true
// when no constraints remain; an id that matches nothing still recomputes NoConstraints.
bool TSQLMemBaseConstraintManager::RemoveByIndexId(Integer indexId) {
  for (Integer i = 0; i < ConstraintDefs.GetCount(); ++i) {
    const TSQLMemConstraintDef& constraint = ConstraintDefs.GetConstraintDef(i);
    if ((constraint.Kind == ckPrimary || constraint.Kind == ckUnique) &&
        static_cast<const TSQLMemConstraintDefUnique&>(constraint).Id3 == indexId) {
      ConstraintDefs.Delete(i);
      break;
    }
  }
  NoConstraints = ConstraintDefs.GetCount() == 0 ? 1 : 0;
  return NoConstraints != 0;
}

// Adds to owner a foreign-key action that mirrors foreignKey: it copies the columns, the delete
// and update actions and the match type, and records the related table and constraint by name and
// id. Returns the new entry within owner's list.
TSQLMemConstraintDefForeignKeyAction* AddForeignKeyAction(TSQLMemBaseConstraintManager& owner,
                                                          const TSQLMemConstraintDefForeignKey& foreignKey,
                                                          const AnsiString& tableName, Integer tableObjectId) {
  AnsiString name = foreignKey.Name + "_Action";
  while (owner.ConstraintDefs.IndexOfName(name) != -1) name = MakeUniqueName(foreignKey.Name + "_Action_");
  TSQLMemConstraintDefForeignKeyAction& action = owner.ConstraintDefs.AddForeignKeyAction();
  owner.NoConstraints = 0;
  action.Name = name.substr(0, kMaxNameLength);
  action.ObjectId = owner.Table->NextObjectId();
  action.RelatedTableName = tableName;
  action.RelatedTableId = tableObjectId;
  action.RelatedConstraintName = foreignKey.Name;
  action.RelatedConstraintId = foreignKey.ObjectId;
  action.Columns = foreignKey.Columns;
  action.DeleteAction = foreignKey.DeleteAction;
  action.UpdateAction = foreignKey.UpdateAction;
  action.MatchType = foreignKey.MatchType;
  return &action;
}
