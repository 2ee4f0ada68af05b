/*
 * Index definitions for a dataset: each TIndexDef holds its fields, options, expression, source
 * and grouping level, and every setter reports the change through Changed(false). TIndexDefs is
 * the collection of these items, built with the owner cast to a dataset. Lookups by field list
 * first call Update, which runs the updater callback, if set, through UpdateDefs. The search then
 * looks for an exact field match before a prefix match, skipping descending and expression
 * indexes. Missing names or fields raise database errors that carry the owner when it is a
 * component.
 */
#include "vcl/db/IndexDefs.h"

#include <vector>

#include "vcl/db/DBConsts.h"
#include "vcl/db/DataSet.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/Component.h"
#include "vcl/rtl/StrUtils.h"
#include "vcl/rtl/Strings.h"
#include "vcl/rtl/UpdateScope.h"

namespace {

// A field list split at ";" and "," with blanks around each name removed; an empty text is no fields.
std::vector<AnsiString> SplitFieldList(std::string_view list) {
  std::vector<AnsiString> names;
  if (Trim(list).empty()) return names;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = list.find_first_of(";,", start);
    // Each piece runs from start to the next separator or to the end, so "A; B,C" gives "A", "B",
    // "C", while "A;;B" gives an empty name in the middle.
    names.push_back(Trim(list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

// True when the first wanted.size() names of `have` are `wanted` (case ignored); exact also asks for
// equal lengths.
bool FieldListMatches(const std::vector<AnsiString>& wanted, const std::vector<AnsiString>& have, bool exact) {
  // An empty wanted list never matches, so blank input cannot select an arbitrary index.
  if (wanted.empty() || have.size() < wanted.size()) return false;
  if (exact && have.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (!AnsiSameText(wanted[i], have[i])) return false;
  return true;
}

const TComponent* OwnerComponent(const TPersistent* owner) { return dynamic_cast<const TComponent*>(owner); }

}  // namespace

// ---- TIndexDef ----

void TIndexDef::SetFields(const AnsiString& value) {
  props_.fields = value;
  Changed(false);
}

void TIndexDef::SetOptions(TIndexOptions value) {
  props_.options = value;
  Changed(false);
}

void TIndexDef::SetDescFields(const AnsiString& value) {
  props_.descFields = value;
  Changed(false);
}

void TIndexDef::SetCaseInsFields(const AnsiString& value) {
  props_.caseInsFields = value;
  Changed(false);
}

void TIndexDef::SetExpression(const AnsiString& value) {
  props_.expression = value;
  // Keeps ixExpression in step with the text: a non-empty expression sets the flag and an empty
  // one clears it.
  if (value.empty())
    props_.options.Exclude(ixExpression);
  else
    props_.options.Include(ixExpression);
  Changed(false);
}

void TIndexDef::SetSource(const AnsiString& value) {
  props_.source = value;
  Changed(false);
}

void TIndexDef::SetGroupingLevel(Integer value) {
  props_.groupingLevel = value;
  Changed(false);
}

void TIndexDef::Assign(const TPersistent* source) {
  const TIndexDef* other = SourceToCopy<TCollectionItem>(*this, source);
  if (other == nullptr) return;
  WhileUpdating(Collection(), [&] {
    // An unnamed source leaves this item's name as it was; the copy runs inside WhileUpdating on
    // the owning collection.
    if (!other->Name().empty()) SetName(other->Name());
    props_ = other->props_;
    Changed(false);
  });
}

AnsiString TIndexDef::DisplayName() const { return Name().empty() ? TCollectionItem::DisplayName() : Name(); }

// ---- TIndexDefs ----

TIndexDefs::TIndexDefs(TPersistent* owner)
    : TDefCollection(dynamic_cast<TDataSet*>(owner), owner, TCollectionItemClass::Of<TIndexDef>()) {}

TIndexDef* TIndexDefs::Items(int index) const { return static_cast<TIndexDef*>(TCollection::Items(index)); }

TIndexDef* TIndexDefs::AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }

TIndexDef* TIndexDefs::Add(const AnsiString& name, const AnsiString& fields, TIndexOptions options) {
  TIndexDef* def = AddIndexDef();
  // If a setter throws, the newly added item is deleted and the exception passed on.
  try {
    def->SetName(name);
    def->SetOptions(options);
    // With ixExpression the fields text is stored as the expression, which also sets the flag
    // again.
    if (options.Contains(ixExpression))
      def->SetExpression(fields);
    else
      def->SetFields(fields);
  } catch (...) {
    delete def;
    throw;
  }
  return def;
}

TIndexDef* TIndexDefs::Find(std::string_view name) const {
  const int i = IndexOf(name);
  // A negative IndexOf raises SIndexNotFound with the name.
  if (i < 0) DatabaseErrorFmt(SIndexNotFound, {name}, OwnerComponent(GetOwner()));
  return Items(i);
}

TIndexDef* TIndexDefs::GetIndexForFields(std::string_view fields, bool caseInsensitive) {
  Update();
  const std::vector<AnsiString> wanted = SplitFieldList(fields);
  if (wanted.empty()) return nullptr;
  // The exact pass runs first, so for wanted "A;B" an index on "A;B" wins over an earlier one on
  // "A;B;C", which only matches in the prefix pass.
  for (bool exact : {true, false}) {
    for (int i = 0; i < Count(); ++i) {
      TIndexDef* def = Items(i);
      const TIndexOptions options = def->Options();
      if (options.Contains(ixDescending) || options.Contains(ixExpression)) continue;
      // A case-insensitive request accepts only ixCaseInsensitive indexes; otherwise any index
      // qualifies.
      if (caseInsensitive && !options.Contains(ixCaseInsensitive)) continue;
      if (FieldListMatches(wanted, SplitFieldList(def->Fields()), exact)) return def;
    }
  }
  return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(std::string_view fields) {
  TIndexDef* def = GetIndexForFields(fields, false);
  // A null result from the search becomes an SNoIndexForFields error naming the fields.
  if (def == nullptr) DatabaseErrorFmt(SNoIndexForFields, {fields}, OwnerComponent(GetOwner()));
  return def;
}

void TIndexDefs::Update() {
  UpdateDefs([this] {
    if (updater_) updater_();
  });
}
