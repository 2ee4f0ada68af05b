/*
 * Converts a table's columns, indexes and foreign keys between three forms: the framework's
 * FieldDefs and IndexDefs, the component lists of advanced field and foreign-key definitions, and
 * the engine's field, index and constraint definitions. The two component lists own their items
 * through unique_ptr, and Assign copies each item, so a list never shares items with its source.
 * Going to the engine, names are cut to 255 characters, and required columns, value limits and key
 * indexes become constraints. Going back, those constraints are read again to restore Required and
 * the limits. Field lists travel as ';'-joined text that SplitFieldList reads back.
 */
#include "engine/dataset/SQLMemDefinitions.h"

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/FieldDefs.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumConv.h"
#include "vcl/rtl/StrUtils.h"

namespace {

// Engine object names are stored with a one-byte length.
AnsiString EngineName(const AnsiString& name) { return name.substr(0, 255); }

// Joins names with ';' and no blanks, which SplitFieldList reads back: {"A","B"} gives "A;B", and
// an empty vector gives empty text.
AnsiString JoinFields(const std::vector<AnsiString>& names) {
  AnsiString text;
  for (const AnsiString& name : names) {
    if (!text.empty()) text += ';';
    text += name;
  }
  return text;
}

// A linear scan using SameNameText, the same comparison the FindByName methods use, so "b" in
// DescFields matches column "B".
bool ListHas(const std::vector<AnsiString>& names, std::string_view name) {
  for (const AnsiString& n : names)
    if (SameNameText(n, name)) return true;
  return false;
}

// The framework's size of an engine column: text and byte columns keep their declared length, every
// other type has a size of its own.
Integer FrameworkSize(Integer fieldType, Integer size) {
  // Example: a character column declared 40 reports 40, while an integer column that carries a
  // size of 4 reports 0.
  return IsStringFieldType(fieldType) || IsBytesFieldType(fieldType) ? size : 0;
}

// Only the algorithms the engine knows are kept; anything else stores uncompressed.
Byte KnownCompressionAlgorithm(Byte algorithm) { return algorithm >= 1 && algorithm <= 3 ? algorithm : 0; }

// The source of an Assign as the target's own class; nil when there is nothing more to copy: a source
// of another class goes to TPersistent (which refuses it), and a target is its own source.
template <class T>
const T* SameClassSource(T& target, const TPersistent* source) {
  // dynamic_cast yields nullptr both for a null source and for a source of another class.
  const auto* other = dynamic_cast<const T*>(source);
  if (other == nullptr) {
    // The base version is named explicitly so that the override does not call itself again.
    target.TPersistent::Assign(source);
    return nullptr;
  }
  // Self-assignment also returns nullptr, so a list's Assign skips its Clear, which would
  // otherwise destroy the items it is about to copy.
  return other == &target ? nullptr : other;
}

}  // namespace

// ---- TSQLMemAdvFieldDef ----

TSQLMemAdvFieldDef::TSQLMemAdvFieldDef() : BlobBlockSize(DefaultBLOBBlockSize) {}

void TSQLMemAdvFieldDef::Assign(const TSQLMemAdvFieldDef& source) {
  // Without this check, each variant would be assigned from itself.
  if (&source == this) return;
  Name = source.Name;
  FieldType = source.FieldType;
  Required = source.Required;
  Size = source.Size;
  DefaultValue.Assign(source.DefaultValue, true);
  MinValue.Assign(source.MinValue, true);
  MaxValue.Assign(source.MaxValue, true);
  Increment = source.Increment;
  InitialValue = source.InitialValue;
  MinSequence = source.MinSequence;
  MaxSequence = source.MaxSequence;
  Cycled = source.Cycled;
  BlobCompressionAlgorithm = source.BlobCompressionAlgorithm;
  BlobCompressionMode = source.BlobCompressionMode;
  BlobBlockSize = source.BlobBlockSize;
}

// ---- TSQLMemAdvFieldDefs ----

TSQLMemAdvFieldDefs::TSQLMemAdvFieldDefs() = default;
TSQLMemAdvFieldDefs::~TSQLMemAdvFieldDefs() = default;

TSQLMemAdvFieldDef* TSQLMemAdvFieldDefs::Items(Integer index) const {
  // The range check runs before the signed index is cast to size_t, where a negative index would
  // wrap to a huge value.
  CheckIndex(index, items_.size());
  return items_[static_cast<std::size_t>(index)].get();
}

TSQLMemAdvFieldDef* TSQLMemAdvFieldDefs::Add() {
  // The list keeps ownership. The returned pointer stays valid until that item is deleted or the
  // list is cleared or destroyed.
  items_.push_back(std::make_unique<TSQLMemAdvFieldDef>());
  return items_.back().get();
}

// Frees every item, so any pointer obtained from Add, Items or FindByName dangles afterwards.
void TSQLMemAdvFieldDefs::Clear() { items_.clear(); }

void TSQLMemAdvFieldDefs::Assign(const TSQLMemAdvFieldDefs& source) {
  if (&source == this) return;
  // Clear runs only after the self check, because on a self-assign it would free the source's
  // items.
  Clear();
  // Each item is copied into a fresh definition, so no item is shared between the two lists.
  for (const auto& item : source.items_) Add()->Assign(*item);
}

// A linear scan: with duplicate names, the earliest definition wins.
TSQLMemAdvFieldDef* TSQLMemAdvFieldDefs::FindByName(std::string_view name) const {
  for (const auto& item : items_)
    if (SameNameText(item->Name, name)) return item.get();
  return nullptr;
}

void TSQLMemAdvFieldDefs::DeleteByName(std::string_view name) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (SameNameText((*it)->Name, name)) {
      // The loop returns right after erase, so the invalidated iterator is never advanced. Only
      // the first of several equal names is removed.
      items_.erase(it);
      return;
    }
  }
  // Reached only when no definition matched the name.
  SQLMemError(SQLMemCode::AdvFieldDefsDeleteByName, "Field '%s' not found", {AnsiString(name)});
}

bool TSQLMemAdvFieldDefs::AdvFieldDefsHaveWideChar() const {
  for (const auto& item : items_)
    if (IsWideStringDataType(FieldTypeToDataType(item->FieldType))) return true;
  return false;
}

// ---- TSQLMemForeignKeyDef(s) ----

void TSQLMemForeignKeyDef::Assign(const TPersistent* source) {
  const TSQLMemForeignKeyDef* other = SameClassSource(*this, source);
  // nullptr covers both a source of another class, already handed to TPersistent, and
  // self-assignment; in either case there is nothing left to copy.
  if (other == nullptr) return;
  Name = other->Name;
  MatchType = other->MatchType;
  DeleteAction = other->DeleteAction;
  UpdateAction = other->UpdateAction;
  ReferenceTableName = other->ReferenceTableName;
  // The referencing columns are copied as one text, without being split.
  Fields = other->Fields;
}

TSQLMemForeignKeyDefs::TSQLMemForeignKeyDefs() = default;
TSQLMemForeignKeyDefs::~TSQLMemForeignKeyDefs() = default;

TSQLMemForeignKeyDef* TSQLMemForeignKeyDefs::Items(Integer index) const {
  // An out-of-range index yields nullptr rather than an error, unlike the advanced list.
  // FindByName relies on this.
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

TSQLMemForeignKeyDef* TSQLMemForeignKeyDefs::Add() {
  items_.push_back(std::make_unique<TSQLMemForeignKeyDef>());
  return items_.back().get();
}

void TSQLMemForeignKeyDefs::Clear() { items_.clear(); }

void TSQLMemForeignKeyDefs::Assign(const TPersistent* source) {
  const TSQLMemForeignKeyDefs* other = SameClassSource(*this, source);
  if (other == nullptr) return;
  Clear();
  // Each item is copied through TSQLMemForeignKeyDef::Assign, which sees a source of its own class
  // and copies every member.
  for (const auto& item : other->items_) Add()->Assign(item.get());
}

// Returns the position of the first matching name, so with duplicates the earliest one wins.
Integer TSQLMemForeignKeyDefs::IndexOf(std::string_view name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (SameNameText(items_[static_cast<std::size_t>(i)]->Name, name)) return i;
  return -1;
}

// An unknown name gives -1 from IndexOf, which Items turns into nullptr.
TSQLMemForeignKeyDef* TSQLMemForeignKeyDefs::FindByName(std::string_view name) const { return Items(IndexOf(name)); }

// ---- Field lists ----

std::vector<AnsiString> SplitFieldList(std::string_view fields) {
  std::vector<AnsiString> names;
  std::size_t start = 0;
  // The loop runs while start <= size, so the piece after the last separator is still read. Trace
  // for "A;B" (size 3): start 0 finds ';' at 1 and gives "A"; start 2 finds none and gives "B";
  // start becomes 4 and the loop ends. An empty text yields one empty piece, which is dropped.
  while (start <= fields.size()) {
    std::size_t end = fields.find_first_of(";,", start);
    if (end == std::string_view::npos) end = fields.size();
    AnsiString name = Trim(fields.substr(start, end - start));
    if (!name.empty()) names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

bool FieldDefExists(const TFieldDefs& fieldDefs, std::string_view name) {
  // A linear scan ignoring case; it returns at the first match.
  for (int i = 0; i < fieldDefs.Count(); ++i)
    if (SameNameText(fieldDefs.Items(i)->Name(), name)) return true;
  return false;
}

// ---- Column conversions ----

void FieldDefsToEngineFieldDefs(const TFieldDefs& fieldDefs, TSQLMemFieldDefs& engineFieldDefs) {
  // The target is emptied first, so the result holds exactly one engine field per framework
  // definition, in the same order.
  engineFieldDefs.Clear();
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const TFieldDef& def = *fieldDefs.Items(i);
    TSQLMemFieldDef& field = engineFieldDefs.AddFieldDef();
    field.Name = EngineName(def.Name());
    field.SetDataType(VCLFieldTypeToFieldType(def.DataType()), def.Size());
  }
}

void FieldDefsToAdvFieldDefs(const TFieldDefs& fieldDefs, TSQLMemAdvFieldDefs& advFieldDefs) {
  advFieldDefs.Clear();
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const TFieldDef& def = *fieldDefs.Items(i);
    TSQLMemAdvFieldDef& adv = *advFieldDefs.Add();
    // The name is kept whole here; the 255-character cut applies only when definitions go to the
    // engine.
    adv.Name = def.Name();
    adv.FieldType = VCLFieldTypeToFieldType(def.DataType());
    adv.Size = def.Size();
    adv.Required = def.Required();
  }
}

void AdvFieldDefsToFieldDefs(const TSQLMemAdvFieldDefs& advFieldDefs, TFieldDefs& fieldDefs) {
  // The Clear and every Add happen inside one update. The catch ends the update before rethrowing,
  // so the update count is balanced on both the normal and the failing path.
  fieldDefs.BeginUpdate();
  try {
    fieldDefs.Clear();
    for (Integer i = 0; i < advFieldDefs.Count(); ++i) {
      const TSQLMemAdvFieldDef& adv = *advFieldDefs.Items(i);
      fieldDefs.Add(adv.Name, FieldTypeToVCLFieldType(adv.FieldType), FrameworkSize(adv.FieldType, adv.Size),
                    adv.Required);
    }
  } catch (...) {
    fieldDefs.EndUpdate();
    throw;
  }
  fieldDefs.EndUpdate();
}

void AdvFieldDefsToEngineDefs(const TSQLMemAdvFieldDefs& advFieldDefs, TSQLMemFieldDefs& engineFieldDefs,
                              const TSQLMemIndexDefs& engineIndexDefs, bool temporary,
                              TSQLMemConstraintDefs& constraints) {
  engineFieldDefs.Clear();
  // The constraints are cleared even for a temporary table, so a temporary table ends with an
  // empty list.
  constraints.Clear();
  for (Integer i = 0; i < advFieldDefs.Count(); ++i) {
    const TSQLMemAdvFieldDef& adv = *advFieldDefs.Items(i);
    TSQLMemFieldDef& field = engineFieldDefs.AddFieldDef();
    field.Name = EngineName(adv.Name);
    field.SetDataType(adv.FieldType, adv.Size);
    field.Increment = adv.Increment;
    field.InitialValue = adv.InitialValue;
    // The engine field's MinValue and MaxValue receive the sequence bounds. The advanced MinValue
    // and MaxValue are value limits and go to a CHECK constraint below instead.
    field.MinValue = adv.MinSequence;
    field.MaxValue = adv.MaxSequence;
    field.Cycle = adv.Cycled ? 1 : 0;
    field.DefaultValue.Assign(adv.DefaultValue, true);
    // An algorithm outside the known range is stored as 0, meaning uncompressed.
    field.BLOBCompressionAlgorithm = KnownCompressionAlgorithm(adv.BlobCompressionAlgorithm);
    field.BLOBCompressionLevel = adv.BlobCompressionMode;
    field.BLOBBlockSize = adv.BlobBlockSize;
  }
  // A temporary table gets columns only. Neither the column constraints nor the index constraints
  // are built.
  if (temporary) return;
  // The engine checks NOT NULL and the limits through constraints on the column, found by name when the
  // table is created.
  for (Integer i = 0; i < advFieldDefs.Count(); ++i) {
    const TSQLMemAdvFieldDef& adv = *advFieldDefs.Items(i);
    // The constraint is tied to its column by name only, through Name3. EngineDefsToFieldDefs
    // falls back to that name when no object id resolves.
    if (adv.Required) constraints.AddNotNull().Name3 = EngineName(adv.Name);
    // One CHECK constraint per column, even when only one limit is set; the missing limit is
    // copied as null.
    if (!adv.MinValue.IsNull() || !adv.MaxValue.IsNull()) {
      TSQLMemConstraintDefCheck& check = constraints.AddCheck();
      check.Name3 = EngineName(adv.Name);
      check.MinValue.Assign(adv.MinValue, true);
      check.MaxValue.Assign(adv.MaxValue, true);
    }
  }
  // The index constraints come after all column constraints. ConstraintFromIndexDef decides for
  // each index which constraint, if any, to append.
  for (Integer i = 0; i < engineIndexDefs.GetCount(); ++i)
    ConstraintFromIndexDef(engineIndexDefs.GetItem(i), constraints);
}

namespace {

// The reverse of the per-column part of AdvFieldDefsToEngineDefs. Required and the value limits
// stay at their defaults here; EngineDefsToAdvFieldDefs sets them afterwards from the constraints.
void ReadEngineField(const TSQLMemFieldDef& field, TSQLMemAdvFieldDef& adv) {
  adv.Name = field.Name;
  adv.FieldType = field.FieldType;
  adv.Size = field.Size;
  adv.Increment = field.Increment;
  adv.InitialValue = field.InitialValue;
  adv.MinSequence = field.MinValue;
  adv.MaxSequence = field.MaxValue;
  adv.Cycled = field.Cycle != 0;
  adv.DefaultValue.Assign(field.DefaultValue, true);
  // The algorithm is filtered again, so an unknown stored code reads back as 0.
  adv.BlobCompressionAlgorithm = KnownCompressionAlgorithm(field.BLOBCompressionAlgorithm);
  adv.BlobCompressionMode = field.BLOBCompressionLevel;
  adv.BlobBlockSize = field.BLOBBlockSize;
}

// The table field a NOT NULL or CHECK constraint is on, by the field's object id.
const TSQLMemFieldDef& ConstrainedField(const TSQLMemFieldDefs& tableFieldDefs,
                                        const TSQLMemConstraintDefNotNull& constraint, TSQLMemErrorCode code) {
  // Constraint ids refer to the table's own fields. That is why the lookup uses the table's
  // definitions rather than the cursor's projected ones.
  const TSQLMemMetaObjectDef* field = tableFieldDefs.FindByObjectID(constraint.Id3);
  if (field == nullptr) SQLMemError(code, "Field #%d not found", {constraint.Id3});
  // The cast relies on the object that carries a field's id in a field list being a field
  // definition.
  return static_cast<const TSQLMemFieldDef&>(*field);
}

}  // namespace

void EngineDefsToAdvFieldDefs(const TSQLMemFieldDefs& engineFieldDefs, const TSQLMemFieldDefs& tableFieldDefs,
                              const TSQLMemConstraintDefs& constraints, TSQLMemAdvFieldDefs& advFieldDefs) {
  advFieldDefs.Clear();
  // All definitions are created first, in cursor order, so the constraint pass below can find them
  // by name.
  for (Integer i = 0; i < engineFieldDefs.GetCount(); ++i)
    ReadEngineField(engineFieldDefs.GetFieldDef(i), *advFieldDefs.Add());
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    const TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(i);
    switch (constraint.Kind) {
      case ckNotNull: {
        // The column is resolved by id in the table, and its name then finds the projected
        // definition, because the cursor's columns may differ from the table's.
        const TSQLMemFieldDef& field =
            ConstrainedField(tableFieldDefs, static_cast<const TSQLMemConstraintDefNotNull&>(constraint),
                             SQLMemCode::DefinitionsEngineDefsToAdvFieldDefsConstrainedFieldNotNull);
        // A column the cursor does not show (a projection) has no definition to mark.
        if (TSQLMemAdvFieldDef* adv = advFieldDefs.FindByName(field.Name)) adv->Required = true;
        break;
      }
      case ckCheck: {
        const auto& check = static_cast<const TSQLMemConstraintDefCheck&>(constraint);
        // The check constraint is passed where a NOT NULL constraint is expected; it converts to
        // that type and supplies the same Id3.
        const TSQLMemFieldDef& field = ConstrainedField(
            tableFieldDefs, check, SQLMemCode::DefinitionsEngineDefsToAdvFieldDefsConstrainedFieldCheck);
        if (TSQLMemAdvFieldDef* adv = advFieldDefs.FindByName(field.Name)) {
          adv->MinValue.Assign(check.MinValue, true);
          adv->MaxValue.Assign(check.MaxValue, true);
        }
        break;
      }
      case ckPrimary:
      case ckForeignKey:
      case ckUnique:
      case ckForeignKeyAction:
        // Key constraints carry nothing the advanced column definitions hold. Foreign keys are
        // read separately by ConstraintDefsToForeignKeyDefs.
        break;
      default:
        // Any other constraint kind stops the conversion with an error.
        SQLMemError(SQLMemCode::EngineDefsToAdvFieldDefs, "Not implemented yet");
    }
  }
}

void EngineDefsToFieldDefs(const TSQLMemFieldDefs& engineFieldDefs, const TSQLMemConstraintDefs& constraints,
                           TFieldDefs& fieldDefs) {
  fieldDefs.BeginUpdate();
  try {
    fieldDefs.Clear();
    for (Integer i = 0; i < engineFieldDefs.GetCount(); ++i) {
      const TSQLMemFieldDef& field = engineFieldDefs.GetFieldDef(i);
      fieldDefs.Add(field.Name, FieldTypeToVCLFieldType(field.FieldType), FrameworkSize(field.FieldType, field.Size),
                    false);
    }
    // The engine numbers an auto-increment column itself: the framework must not ask for its value.
    for (Integer i = 0; i < constraints.GetCount(); ++i) {
      const TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(i);
      // Only NOT NULL constraints mark columns; every other kind leaves the definitions unchanged.
      if (constraint.Kind != ckNotNull) continue;
      const auto& notNull = static_cast<const TSQLMemConstraintDefNotNull&>(constraint);
      // The column by its object id; a constraint not yet bound to ids names it.
      AnsiString name = notNull.Name3;
      // The object id is used only when it is not -1 and resolves to a field. Otherwise the name
      // set when the constraint was built from advanced definitions identifies the column.
      if (const TSQLMemMetaObjectDef* field = engineFieldDefs.FindByObjectID(notNull.Id3);
          field != nullptr && notNull.Id3 != -1)
        name = field->Name;
      // Index j refers to the same column in both lists, because fieldDefs was filled from
      // engineFieldDefs in the same order just above.
      for (int j = 0; j < fieldDefs.Count(); ++j)
        if (SameNameText(fieldDefs.Items(j)->Name(), name) &&
            !IsAutoIncFieldType(engineFieldDefs.GetFieldDef(j).FieldType))
          fieldDefs.Items(j)->SetRequired(true);
    }
  } catch (...) {
    fieldDefs.EndUpdate();
    throw;
  }
  fieldDefs.EndUpdate();
}

// ---- Index conversions ----

void BuildEngineIndexDef(TSQLMemIndexDef& indexDef, const AnsiString& name, const AnsiString& fields,
                         TIndexOptions options, const AnsiString& descFields, const AnsiString& caseInsFields,
                         const TFieldDefs& fieldDefs, const TSQLMemAdvFieldDefs& advFieldDefs) {
  // Only an empty name is rejected here; a longer name is cut to 255 characters below.
  if (name.empty())
    SQLMemError(SQLMemCode::DefinitionsBuildEngineIndexDefInvalidName, "Invalid index name '%s'", {name});
  const std::vector<AnsiString> columns = SplitFieldList(fields);
  // The error quotes the raw field text, so a list made only of separators, such as ";,", is
  // reported as written.
  if (columns.empty())
    SQLMemError(SQLMemCode::DefinitionsBuildEngineIndexDefNoFields, "Cannot find index field '%s'", {fields});
  const std::vector<AnsiString> descending = SplitFieldList(descFields);
  const std::vector<AnsiString> caseInsensitive = SplitFieldList(caseInsFields);
  indexDef.Name = EngineName(name);
  indexDef.IndexKind = 0;
  indexDef.Unique = options.Contains(ixUnique) ? 1 : 0;
  indexDef.Primary = options.Contains(ixPrimary) ? 1 : 0;
  // The column count is set before the loop, so GetColumn(i) fills existing slots in place.
  indexDef.SetColumnCount(static_cast<Integer>(columns.size()));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const AnsiString& field = columns[i];
    // A field is accepted when either the framework list or the advanced list knows it.
    if (!FieldDefExists(fieldDefs, field) && advFieldDefs.FindByName(field) == nullptr)
      SQLMemError(SQLMemCode::DefinitionsBuildEngineIndexDefFieldNotFound, "Cannot find index field '%s'", {field});
    TSQLMemIndexColumn& column = indexDef.GetColumn(static_cast<Integer>(i));
    column.Name = EngineName(field);
    // Example: with ixDescending and an empty DescFields, every column descends. With ixDescending
    // and DescFields "B", only B descends, because a non-empty list overrides the option.
    column.Descending = ListHas(descending, field) || (options.Contains(ixDescending) && descending.empty()) ? 1 : 0;
    column.CaseInsensitive =
        ListHas(caseInsensitive, field) || (options.Contains(ixCaseInsensitive) && caseInsensitive.empty()) ? 1 : 0;
  }
}

void IndexDefsToEngineIndexDefs(const TIndexDefs& indexDefs, const TFieldDefs& fieldDefs,
                                const TSQLMemAdvFieldDefs& advFieldDefs, TSQLMemIndexDefs& engineIndexDefs) {
  // The target is rebuilt from scratch, with one engine index per framework index, in order.
  engineIndexDefs.Clear();
  for (int i = 0; i < indexDefs.Count(); ++i) {
    const TIndexDef& def = *indexDefs.Items(i);
    BuildEngineIndexDef(engineIndexDefs.AddIndexDef(), def.Name(), def.Fields(), def.Options(), def.DescFields(),
                        def.CaseInsFields(), fieldDefs, advFieldDefs);
  }
}

void EngineIndexDefsToIndexDefs(const TSQLMemIndexDefs& engineIndexDefs, TIndexDefs& indexDefs) {
  indexDefs.BeginUpdate();
  try {
    indexDefs.Clear();
    for (Integer i = 0; i < engineIndexDefs.GetCount(); ++i) {
      const TSQLMemIndexDef& index = engineIndexDefs.GetItem(i);
      if (index.Temporary != 0) continue;  // the engine's own sort indexes are no index of the table
      // These collect, per column, the names for the field list and for the descending and
      // case-insensitive lists.
      std::vector<AnsiString> fields, descending, caseInsensitive;
      for (Integer c = 0; c < index.GetColumnCount(); ++c) {
        const TSQLMemIndexColumn& column = index.GetColumn(c);
        fields.push_back(column.Name);
        if (column.Descending != 0) descending.push_back(column.Name);
        if (column.CaseInsensitive != 0) caseInsensitive.push_back(column.Name);
      }
      TIndexOptions options;
      // The engine keeps a primary index unique whatever its unique flag says.
      if (index.Unique != 0 || index.Primary != 0) options.Include(ixUnique);
      if (index.Primary != 0) options.Include(ixPrimary);
      // An index descending (or case-insensitive) on every column says so by its option, as
      // BuildEngineIndexDef reads it: an order search must not take it for an ascending index.
      const bool allDescending = !fields.empty() && descending.size() == fields.size();
      const bool allCaseInsensitive = !fields.empty() && caseInsensitive.size() == fields.size();
      if (allDescending) options.Include(ixDescending);
      if (allCaseInsensitive) options.Include(ixCaseInsensitive);
      TIndexDef* def = indexDefs.Add(index.Name, JoinFields(fields), options);
      // DescFields is set only when not every column descends. In that case ixDescending is
      // absent, and BuildEngineIndexDef reads the list alone.
      if (!allDescending) def->SetDescFields(JoinFields(descending));
      if (!allCaseInsensitive) def->SetCaseInsFields(JoinFields(caseInsensitive));
    }
  } catch (...) {
    indexDefs.EndUpdate();
    throw;
  }
  indexDefs.EndUpdate();
}

// ---- Foreign keys ----

void ForeignKeyDefToConstraintDef(const TSQLMemForeignKeyDef& def, TSQLMemConstraintDefForeignKey& constraint) {
  // Both names are cut to 255 characters, as every name sent to the engine is.
  constraint.Name = EngineName(def.Name);
  constraint.RelatedTableName = EngineName(def.ReferenceTableName);
  constraint.MatchType = def.MatchType;
  constraint.DeleteAction = def.DeleteAction;
  constraint.UpdateAction = def.UpdateAction;
  // Existing columns are removed first, so a reused constraint takes exactly the definition's
  // columns.
  constraint.Columns.clear();
  // Only the column names are filled in; any other per-column data is left to the engine.
  for (const AnsiString& field : SplitFieldList(def.Fields)) {
    TSQLMemConstraintColumn column;
    column.Name = field;
    constraint.Columns.push_back(std::move(column));
  }
  // The test applies to the split result, so a Fields text of only blanks and separators counts as
  // having no columns.
  if (constraint.Columns.empty())
    SQLMemError(SQLMemCode::ForeignKeyDefToConstraintDef,
                "Error - no columns specified in foreign key definition, key name = %s, reference table name = %s",
                {def.Name, def.ReferenceTableName});
}

void ForeignKeyDefsToConstraintDefs(const TSQLMemForeignKeyDefs& defs, TSQLMemConstraintDefs& constraints) {
  for (Integer i = 0; i < defs.Count(); ++i) {
    // The constraint is appended before it is filled, which is why a failure must remove the last
    // entry again.
    TSQLMemConstraintDefForeignKey& constraint = constraints.AddForeignKey();
    try {
      ForeignKeyDefToConstraintDef(*defs.Items(i), constraint);
    } catch (...) {
      // A key that cannot be expressed is not left half-filled in the list.
      constraints.Delete(constraints.GetCount() - 1);
      throw;
    }
  }
}

void ConstraintDefsToForeignKeyDefs(const TSQLMemConstraintDefs& constraints, TSQLMemForeignKeyDefs& defs) {
  // The target is rebuilt, holding only the foreign keys of this constraint list.
  defs.Clear();
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    const TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(i);
    // Every other constraint kind is skipped.
    if (constraint.Kind != ckForeignKey) continue;
    const auto& key = static_cast<const TSQLMemConstraintDefForeignKey&>(constraint);
    TSQLMemForeignKeyDef& def = *defs.Add();
    def.Name = key.Name;
    def.ReferenceTableName = key.RelatedTableName;
    def.MatchType = key.MatchType;
    def.DeleteAction = key.DeleteAction;
    def.UpdateAction = key.UpdateAction;
    std::vector<AnsiString> columns;
    for (const TSQLMemConstraintColumn& column : key.Columns) columns.push_back(column.Name);
    // The column names are ';'-joined, so SplitFieldList turns them back into the same names.
    def.Fields = JoinFields(columns);
  }
}

void RenameForeignKeyReferences(std::string_view oldName, const AnsiString& newName, TSQLMemForeignKeyDefs& defs) {
  // Every matching definition is changed, not only the first. The keys' own names are left as they
  // are.
  for (Integer i = 0; i < defs.Count(); ++i)
    if (SameNameText(defs.Items(i)->ReferenceTableName, oldName)) defs.Items(i)->ReferenceTableName = newName;
}

// ---- Version ----

AnsiString CurrentVersion() {
  // Formatted with settings of its own rather than by switching the process-wide separator, so that
  // the text never depends on, nor disturbs, the user's locale.
  TFormatSettings settings = FormatSettings();
  // Only this local copy's separator changes; the process-wide settings object is not touched.
  settings.DecimalSeparator = '.';
  return FormatFloat("0.00", 4.2, settings) + " ";
}
