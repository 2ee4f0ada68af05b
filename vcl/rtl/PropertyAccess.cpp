/*
 * Each public function resolves the object and property through Lookup, then calls the accessor
 * held by the property's table entry. For a non-persistent object, an unknown name or an empty
 * accessor, it answers nil, -1, empty or false, or does nothing. Sets are edited as lists of
 * member names, which are read, changed and written back whole.
 */
#include "vcl/rtl/PropertyAccess.h"

#include <algorithm>

#include "vcl/rtl/PropertyTable.h"

namespace {

// The property and the object as the tables take it; nil when either is missing.
const TPropInfo* Lookup(const TObject* obj, std::string_view name, TPersistent*& instance) {
  // The const_cast exists because accessors take TPersistent& even for reads. dynamic_cast yields
  // nil for a null pointer or a non-persistent object.
  instance = dynamic_cast<TPersistent*>(const_cast<TObject*>(obj));
  if (instance == nullptr) return nullptr;
  // Tables are searched in PropertyTablesFor's order, the object's own class first. The first
  // table that has the name wins.
  for (const TPropertyTable* table : PropertyTablesFor(*instance))
    if (const TPropInfo* prop = table->Find(name)) return prop;
  return nullptr;
}

}  // namespace

bool HasPropByName(const TObject* obj, std::string_view name) {
  TPersistent* instance = nullptr;
  return Lookup(obj, name, instance) != nullptr;
}

TObject* GetObjPropByName(const TObject* obj, std::string_view name) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, name, instance);
  return prop != nullptr && prop->getObject ? prop->getObject(*instance) : nullptr;
}

Int64 GetOrdPropByName(const TObject* obj, std::string_view name) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, name, instance);
  // -1 is also a valid ordinal, so HasPropByName is needed to tell an absent property from that
  // value.
  return prop != nullptr && prop->getOrd ? prop->getOrd(*instance) : -1;
}

void SetOrdPropByName(TObject* obj, std::string_view name, Int64 value) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, name, instance);
  if (prop != nullptr && prop->setOrd) prop->setOrd(*instance, value);
}

AnsiString GetStrPropByName(const TObject* obj, std::string_view name) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, name, instance);
  return prop != nullptr && prop->getString ? prop->getString(*instance) : AnsiString();
}

bool IsEventPropByName(const TObject* obj, std::string_view name) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, name, instance);
  return prop != nullptr && prop->Kind() == TPropKind::Event;
}

std::any GetEventPropByName(const TObject* obj, std::string_view name) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, name, instance);
  return prop != nullptr && prop->getEvent ? prop->getEvent(*instance) : std::any();
}

bool SetEventPropByName(TObject* obj, std::string_view name, const std::any& handler) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, name, instance);
  // The result is false also when the setter refuses a handler of another type.
  return prop != nullptr && prop->setEvent && prop->setEvent(*instance, handler);
}

bool SetPropHasElement(const TObject* obj, std::string_view propName, std::string_view elementName) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, propName, instance);
  if (prop == nullptr || !prop->getSet) return false;
  const std::vector<AnsiString> members = prop->getSet(*instance);
  return std::any_of(members.begin(), members.end(),
                     [&](const AnsiString& m) { return SameDefName(m, elementName); });
}

void ChangeSetPropByName(TObject* obj, std::string_view propName, std::string_view elementName, bool add) {
  TPersistent* instance = nullptr;
  const TPropInfo* prop = Lookup(obj, propName, instance);
  if (prop == nullptr || !prop->getSet || !prop->setSet) return;
  std::vector<AnsiString> members = prop->getSet(*instance);
  auto it = std::find_if(members.begin(), members.end(), [&](const AnsiString& m) { return SameDefName(m, elementName); });
  // Adding an element already present, or removing one that is absent, returns before setSet is
  // called.
  if (add == (it != members.end())) return;  // already as asked
  if (add) {
    // The name is appended as given. A setSet built by SetProp drops names its set does not know,
    // so an unknown element leaves the set as it was.
    members.emplace_back(elementName);
  } else {
    members.erase(it);
  }
  prop->setSet(*instance, members);
}
