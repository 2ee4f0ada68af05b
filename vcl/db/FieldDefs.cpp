/*
 * Keeps the named items of a dataset's definition collections and the field definitions built on
 * them. Each name is stored with a hash key (NameKeyHash), and lookups compare keys before
 * comparing names with SameNameKey; both paths that set a name (SetName, SetCheckedName) update
 * name and key together. Setters report each change through Changed, which reaches
 * TDefCollection::Update; that hook clears Updated and fires OnUpdate only when no UpdateDefs
 * refill is running. TFieldDef::CreateField turns a definition into a field of the class
 * DefaultFieldClass gives for its type, and TFieldDefs::Update refills the collection from its
 * dataset through UpdateDefs.
 */
#include "vcl/db/FieldDefs.h"

#include "vcl/db/DBConsts.h"
#include "vcl/db/DataSet.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/Strings.h"
#include "vcl/rtl/UpdateScope.h"


// ---- TNamedItem / TDefCollection ----

void TNamedItem::SetName(const AnsiString& value) {
  // A name equal to the current one (AnsiSameStr) changes nothing, so Changed is not called and no
  // duplicate is reported.
  if (AnsiSameStr(value, name_)) return;
  // The duplicate check runs only inside a TDefCollection and only for non-empty names, so any
  // number of items may stay unnamed; finding the item itself (a name IndexOf treats as equal) is
  // not a duplicate.
  if (auto* defs = dynamic_cast<TDefCollection*>(Collection()); defs != nullptr && !value.empty()) {
    const int index = defs->IndexOf(value);
    if (index >= 0 && defs->Items(index) != this)
      DatabaseErrorFmt(SDuplicateName, {value, defs->ClassName()}, defs->DataSet());
  }
  // The key must follow the name: IndexOf compares nameKey_ first, so a stale key would hide the
  // item from every lookup.
  name_ = value;
  nameKey_ = NameKeyHash(value);
  Changed(false);
}

void TNamedItem::SetCheckedName(const AnsiString& value) {
  name_ = value;
  nameKey_ = NameKeyHash(value);
  Changed(false);
}

TDefCollection::TDefCollection(TDataSet* dataSet, TPersistent* owner, TCollectionItemClass itemClass)
    : TOwnedCollection(owner, itemClass), dataSet_(dataSet) {}

void TDefCollection::Update(TCollectionItem* /*item*/) {
  // Changes made during an UpdateDefs refill leave Updated set and fire nothing; any other change
  // marks the collection as no longer mirroring its source.
  if (InternalUpdating()) return;
  updated_ = false;
  if (OnUpdate) OnUpdate(this);
}

int TDefCollection::IndexOf(std::string_view name) const {
  const std::uint32_t key = NameKeyHash(name);
  for (int i = 0; i < Count(); ++i) {
    const auto* item = static_cast<const TNamedItem*>(Items(i));
    if (item->nameKey_ == key && SameNameKey(item->Name(), name)) return i;
  }
  return -1;
}

// Example: binding fields in order, the third definition is looked for with hint 2 and found by
// one comparison; a hint out of range or pointing elsewhere falls back to the full scan.
int TDefCollection::IndexOf(std::string_view name, std::uint32_t key, int hint) const {
  if (hint >= 0 && hint < Count()) {
    const auto* item = static_cast<const TNamedItem*>(Items(hint));
    if (item->nameKey_ == key && SameNameKey(item->Name(), name)) return hint;
  }
  for (int i = 0; i < Count(); ++i) {
    const auto* item = static_cast<const TNamedItem*>(Items(i));
    if (item->nameKey_ == key && SameNameKey(item->Name(), name)) return i;
  }
  return -1;
}

TNamedItem* TDefCollection::Find(std::string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : static_cast<TNamedItem*>(Items(index));
}

void TDefCollection::GetItemNames(TStrings& list) const {
  WhileUpdating(list, [&] {
    list.Clear();
    // Unnamed items are left out, so the list can hold fewer names than Count().
    for (int i = 0; i < Count(); ++i)
      if (const AnsiString& name = static_cast<const TNamedItem*>(Items(i))->Name(); !name.empty()) list.Add(name);
  });
}

// ---- TFieldDef ----

TFieldDef::TFieldDef(TCollection* collection) : TNamedItem(collection) {}

TFieldDefs* TFieldDef::Defs() const { return dynamic_cast<TFieldDefs*>(Collection()); }

void TFieldDef::SetDataType(TFieldType value) {
  props_.dataType = value;
  // Choosing a type resets Precision to 15 for ftFloat and ftCurrency and to 0 for every other
  // type, so a Precision set before DataType is lost.
  props_.precision = value == ftFloat || value == ftCurrency ? 15 : 0;
  Changed(false);
}

void TFieldDef::SetSize(int value) {
  props_.size = value;
  Changed(false);
}

void TFieldDef::SetPrecision(int value) {
  props_.precision = value;
  Changed(false);
}

void TFieldDef::SetAttributes(TFieldAttributes value) {
  props_.attributes = value;
  Changed(false);
}

void TFieldDef::SetRequired(bool value) {
  if (value)
    props_.attributes.Include(faRequired);
  else
    props_.attributes.Exclude(faRequired);
  Changed(false);
}

TField* TFieldDef::CreateField(TComponent* owner) const {
  // A type without a field class raises before any field is made, so nothing is left to free.
  const TFieldFactory factory = DefaultFieldClass(props_.dataType);
  if (factory == nullptr) DatabaseErrorFmt(SUnknownFieldType, {Name()});
  TField* field = factory(owner);
  // Once the field exists, any setter that raises deletes it again: the caller gets a complete
  // field or none.
  try {
    field->SetSize(props_.size);
    field->SetFieldName(Name());
    field->SetFieldType(props_.dataType);
    field->SetRequired(Required());
    if (props_.attributes.Contains(faReadonly)) field->SetReadOnly(true);
    // A precision of 0 leaves the float field's own default precision.
    if (auto* floatField = dynamic_cast<TFloatField*>(field); floatField != nullptr && props_.precision > 0)
      floatField->SetPrecision(props_.precision);
    if (props_.internalCalcField) field->SetFieldKind(fkInternalCalc);
    const TFieldDefs* defs = Defs();
    // Joining the dataset comes last because SetDataSet checks the field's name against the
    // dataset's fields, so the name must be set first.
    field->SetDataSet(defs != nullptr ? defs->DataSet() : nullptr);
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

void TFieldDef::Assign(const TPersistent* source) {
  // Only a source that SourceToCopy accepts is copied; otherwise Assign returns with nothing
  // changed.
  const TFieldDef* other = SourceToCopy<TNamedItem>(*this, source);
  if (other == nullptr) return;
  WhileUpdating(Collection(), [&] {
    // SetName keeps the duplicate-name check for the copied name; the remaining properties,
    // precision included, are copied as one block.
    SetName(other->Name());
    props_ = other->props_;
  });
}

// ---- TFieldDefs ----

TFieldDefs::TFieldDefs(TDataSet* owner) : TDefCollection(owner, owner, TCollectionItemClass::Of<TFieldDef>()) {}

TFieldDef* TFieldDefs::AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }

void TFieldDefs::Add(const AnsiString& name, TFieldType dataType, int size, bool required) {
  // Both checks run before an item is created, so a failing Add leaves the collection as it was.
  if (name.empty()) DatabaseError(SFieldNameMissing, DataSet());
  if (IndexOf(name) >= 0) DatabaseErrorFmt(SDuplicateName, {name, ClassName()}, DataSet());
  WhileUpdating(*this, [&] {
    TFieldDef* def = AddFieldDef();
    // An item whose setup raises is deleted inside the update, so the collection never keeps a
    // half-made definition.
    try {
      // The collection was searched for the name above.
      def->SetCheckedName(name);
      def->SetDataType(dataType);
      def->SetSize(size);
      def->SetRequired(required);
    } catch (...) {
      delete def;
      throw;
    }
  });
}

TFieldDef* TFieldDefs::Find(std::string_view name) const {
  TNamedItem* item = TDefCollection::Find(name);
  // Unlike TDefCollection::Find, a missing name raises here instead of giving nil.
  if (item == nullptr) DatabaseErrorFmt(SFieldNotFound, {name}, DataSet());
  return static_cast<TFieldDef*>(item);
}

TFieldDef* TFieldDefs::Items(int index) const { return static_cast<TFieldDef*>(TCollection::Items(index)); }

void TFieldDefs::Update() {
  TDataSet* dataSet = DataSet();
  // Without a dataset there is no source to read, and Updated keeps its value.
  if (dataSet == nullptr) return;
  // InitFieldDefs runs inside UpdateDefs: it is skipped while Updated is set, and the changes it
  // makes neither clear Updated nor fire OnUpdate.
  UpdateDefs([&] { dataSet->InitFieldDefs(); });
}
