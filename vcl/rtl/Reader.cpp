/*
 * Reads a parsed component definition into a live root component and the components created under
 * it, setting properties by dotted path, binding named fields and event methods, and collecting
 * component references. A TReader handles one root: ReadRootComponent names it, applies its
 * properties, creates children recursively through ReadComponent, resolves the references gathered
 * by AddReference, checks that every declared field was bound, and only then calls Loaded on every
 * component read. A reference into another root is set at once if a live root of that name was
 * read earlier. Otherwise it waits in a process-wide list until a root of that name is read, and a
 * hidden watcher component drops entries whose holder or root is freed first. Custom properties go
 * through DefineProperties, where the reader's defined* members tell DefineProperty which single
 * name to read.
 */
#include "vcl/rtl/Reader.h"

#include <algorithm>
#include <optional>
#include "vcl/rtl/Collection.h"
#include "vcl/rtl/FlagHold.h"
#include "vcl/rtl/FormResource.h"
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/Strings.h"

namespace {

// A reference into a root that had not been read when the referring definition was: it waits here
// until a root of that name is read. The watcher below drops it when the component that holds it (or
// its root) is freed first, so nothing is ever set on a freed object.
struct PendingReference {
  TComponent* holder;  // the component whose definition held the reference
  TComponent* root;    // the root it was read into
  // The object whose property the setter writes; it can be a nested persistent or a collection
  // item rather than holder itself.
  TPersistent* instance;
  AnsiString rootName;
  AnsiString componentName;
  AnsiString prop;
  AnsiString expectedClass;
  TDefPosition pos;
  TReader::TReferenceSetter assign;
};

// Has no owner. It is registered with FreeNotification on roots and on reference holders, so its
// opRemove notification purges them from the globals.
class TGlobalWatcher : public TComponent {
 public:
  TGlobalWatcher() : TComponent(nullptr) {}
  void Notification(TComponent* component, TOperation operation) override;
};

struct Globals {
  std::vector<TComponent*> roots;  // alive roots in the order read
  std::vector<PendingReference> pending;
  TGlobalWatcher* watcher = nullptr;

  // The watcher is created only when the first root or holder has to be watched.
  TGlobalWatcher& Watcher() {
    if (watcher == nullptr) watcher = new TGlobalWatcher();
    return *watcher;
  }
  ~Globals() {
    roots.clear();
    pending.clear();
    delete watcher;
  }
};

// A function-local static, built on first use and shared by every reader.
Globals& TheGlobals() {
  static Globals g;
  return g;
}

// Runs on a free notification and when reading a root fails, so no later lookup or pending
// assignment reaches that component.
void Forget(TComponent* component) {
  Globals& g = TheGlobals();
  std::erase(g.roots, component);
  std::erase_if(g.pending, [component](const PendingReference& p) {
    return p.holder == component || p.root == component;
  });
}

void TGlobalWatcher::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove) Forget(component);
}

// Tells whether a holder still has any waiting reference; the holder's fixups flag may be cleared
// only when this is false.
bool HasPendingFor(TComponent* holder) {
  const Globals& g = TheGlobals();
  return std::any_of(g.pending.begin(), g.pending.end(), [holder](const PendingReference& p) { return p.holder == holder; });
}

// Sets csReading for the life of a scope.
class ReadingScope {
 public:
  explicit ReadingScope(TComponent& c) : c_(c) { c_.SetReading(true); }
  ~ReadingScope() { c_.SetReading(false); }
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;

 private:
  TComponent& c_;
};

// Calls EndUpdate after body, also when body raises (then an error of EndUpdate itself is dropped in
// favour of the first one).
template <class T, class Body>
void WithUpdate(T& target, Body body) {
  // BeginUpdate runs outside the try, so EndUpdate is called only when BeginUpdate succeeded.
  target.BeginUpdate();
  try {
    body();
  } catch (...) {
    try {
      target.EndUpdate();
    } catch (...) {
    }
    throw;
  }
  target.EndUpdate();
}

}  // namespace

// ---- method and field tables ----

void TMethodTable::AddAny(const AnsiString& name, std::any handler) {
  // A name added twice replaces the handler in place and keeps its position; names are matched
  // with SameDefName.
  for (auto& m : methods_) {
    if (SameDefName(m.first, name)) {
      m.second = std::move(handler);
      return;
    }
  }
  methods_.emplace_back(name, std::move(handler));
}

// The pointer refers into methods_, so a later AddAny of a new name can invalidate it.
const std::any* TMethodTable::Find(std::string_view name) const {
  for (const auto& m : methods_) {
    if (SameDefName(m.first, name)) return &m.second;
  }
  return nullptr;
}

void TFieldTable::AddField(const AnsiString& name, AnsiString className, std::function<bool(TComponent*)> assign) {
  // Re-adding a field replaces its class and setter but keeps its bound flag.
  if (Field* f = Find(name)) {
    f->className = std::move(className);
    f->assign = std::move(assign);
    return;
  }
  // A new field starts unbound; ReadComponent marks it once a named child is assigned to it.
  fields_.push_back(Field{name, std::move(className), std::move(assign), false});
}

TFieldTable::Field* TFieldTable::Find(std::string_view name) {
  for (Field& f : fields_) {
    if (SameDefName(f.name, name)) return &f;
  }
  return nullptr;
}

// ---- the reader ----

struct TReader::LocalFixup {
  // A reference met while this root was read; it is resolved in ResolveLocalFixups once every
  // child exists.
  TPersistent* instance;
  TComponent* holder;
  AnsiString rootName;  // empty for a name in this root
  AnsiString componentName;
  AnsiString prop;
  AnsiString expectedClass;
  TDefPosition pos;
  TReferenceSetter assign;
};

TReader::TReader() = default;
TReader::~TReader() = default;

// Always throws, so callers may treat the code after a call as unreachable on failure.
void TReader::Error(TDefPosition pos, const AnsiString& text) const { throw EDefinitionError(pos.line, pos.column, text); }

const TPropertyTable& TReader::TableOf(const TPersistent& instance, TDefPosition pos) const {
  const TPropertyTable* table = PropertyTableOf(instance);
  if (table == nullptr) Error(pos, Format("class %s is not registered for reading", {instance.ClassName()}));
  return *table;
}

void TReader::ReadRootComponent(TComponent& root, const TDefObject& def) {
  // root_, fixups_, fields_ and loaded_ describe a single read, so a second call is refused.
  if (root_ != nullptr) throw EReadError("A reader reads one root component");
  root_ = &root;
  rootPos_ = def.pos;
  current_ = &root;
  SetRoot(&root);
  const TPropertyTable& table = TableOf(root, def.pos);
  if (!SameDefName(table.ClassName(), def.className)) {
    Error(def.pos, Format("the definition is of class %s, not %s", {def.className, table.ClassName()}));
  }
  // The method and field tables are filled before any property or child is read, so FindMethod and
  // field binding can see them.
  auto* hooks = dynamic_cast<TDefinitionRoot*>(&root);
  if (hooks != nullptr) {
    hooks->DefineMethods(methods_);
    hooks->DefineFields(fields_);
  }
  Globals& g = TheGlobals();
  root.Loading();
  // The root goes first into loaded_, so Loaded runs on it first and then on the children in the
  // order they were created.
  loaded_.push_back(&root);
  try {
    if (!def.name.empty()) {
      try {
        // A naming failure is reported as a definition error at the object's position.
        root.SetName(def.name);
      } catch (const EComponentError& e) {
        Error(def.pos, e.Message());
      }
    }
    {
      // csReading is set only while the root's own properties are applied, and it is cleared
      // before children are read; the context "RootName." prefixes error texts.
      ReadingScope reading(root);
      TValueHold<AnsiString> context(context_, root.Name() + ".");
      for (const TDefProperty& p : def.properties) ApplyPath(root, p.name, p);
    }
    for (const auto& child : def.children) ReadComponent(*child, &root);
    current_ = &root;
    // Fixups are resolved only after all children exist, and fields are checked after that.
    ResolveLocalFixups();
    CheckFields();
    // Now other roots may refer to this one, and references that waited for it are set.
    if (!root.Name().empty()) {
      // The check keeps a root that is read again from being listed twice.
      if (std::find(g.roots.begin(), g.roots.end(), &root) == g.roots.end()) g.roots.push_back(&root);
      g.Watcher().FreeNotification(&root);
      ResolvePendingFor(root);
    }
  } catch (...) {
    // On failure the root leaves the globals, csReading is cleared on everything created, no
    // Loaded is called, and the exception propagates.
    Forget(&root);
    for (TComponent* c : loaded_) c->SetReading(false);
    throw;
  }
  // Loaded runs only after every property, child and reference, including the pending ones just
  // settled, has been read.
  for (TComponent* c : loaded_) c->Loaded();
  if (hooks != nullptr) hooks->DefinitionLoaded();
}

TComponent* TReader::ReadComponent(const TDefObject& def, TComponent* parent) {
  // The class must be registered and creatable; other exceptions from creation are rewrapped with
  // the object's name, or its class when it is unnamed.
  const TPropertyTable* table = FindStreamedClass(def.className);
  if (table == nullptr) Error(def.pos, Format("class %s is not registered", {def.className}));
  if (!table->CanCreate()) Error(def.pos, Format("class %s cannot be created from a definition", {def.className}));
  TComponent* c = nullptr;
  try {
    c = table->CreateComponent(root_);
  } catch (const EDefinitionError&) {
    throw;
  } catch (const Exception& e) {
    Error(def.pos, Format("error creating %s: %s", {def.name.empty() ? def.className : def.name, e.Message()}));
  }
  c->Loading();
  loaded_.push_back(c);
  current_ = c;
  try {
    if (!def.name.empty()) c->SetName(def.name);
    // An unnamed component never binds a field. For a named one, the setter refuses a component of
    // the wrong class, and the field is marked bound only after a successful assignment.
    if (TFieldTable::Field* field = fields_.Find(def.name); field != nullptr && !def.name.empty()) {
      if (!field->assign(c)) {
        Error(def.pos, Format("%s is a %s, but the field %s needs a %s",
                              {def.name, c->ClassName(), field->name, field->className}));
      }
      field->bound = true;
    }
    c->SetParentComponent(parent);
  } catch (const EDefinitionError&) {
    throw;
  } catch (const Exception& e) {
    Error(def.pos, e.Message());
  }
  {
    ReadingScope reading(*c);
    // The context is the name, or the class when the name is empty. For example, "Button1."
    // followed by property "Font.Size" makes "Button1.Font.Size".
    TValueHold<AnsiString> context(context_, (def.name.empty() ? def.className : def.name) + ".");
    for (const TDefProperty& p : def.properties) ApplyPath(*c, p.name, p);
  }
  // Children are read after the component's own properties; Loaded is deferred to
  // ReadRootComponent.
  for (const auto& child : def.children) ReadComponent(*child, c);
  return c;
}

void TReader::ReadProperties(TPersistent& instance, const std::vector<TDefProperty>& props) {
  for (const TDefProperty& p : props) ApplyPath(instance, p.name, p);
}

// For "Font.Style", head is "Font", which must be an object property with a non-nil value, and the
// call recurses on that object with "Style". A final segment is tried in the property table, then
// through DefineProperties, and otherwise it is an error.
void TReader::ApplyPath(TPersistent& instance, std::string_view path, const TDefProperty& prop) {
  const TPropertyTable& table = TableOf(instance, prop.pos);
  size_t dot = path.find('.');
  std::string_view head = path.substr(0, dot);
  const TPropInfo* info = table.Find(head);
  if (dot != std::string_view::npos) {
    if (info == nullptr || info->Kind() != TPropKind::Object) {
      Error(prop.pos, Format("%s has no object property %s", {table.ClassName(), AnsiString(head)}));
    }
    TPersistent* nested = info->Nested(instance);
    if (nested == nullptr) Error(prop.pos, Format("%s of %s is nil", {AnsiString(head), table.ClassName()}));
    TValueHold<AnsiString> context(context_, context_ + AnsiString(head) + ".");
    ApplyPath(*nested, path.substr(dot + 1), prop);
    return;
  }
  TValueHold<AnsiString> context(context_, context_ + AnsiString(head));
  if (info != nullptr) {
    try {
      // A definition error from inside keeps its own position; any other exception is rewrapped
      // with the full context path.
      info->Apply(instance, prop.value, *this);
    } catch (const EDefinitionError&) {
      throw;
    } catch (const Exception& e) {
      Error(prop.value.pos, Format("error reading %s: %s", {context_, e.Message()}));
    }
    return;
  }
  if (ReadDefinedProperty(instance, head, prop.value)) return;
  Error(prop.pos, Format("%s has no property %s", {table.ClassName(), AnsiString(head)}));
}

bool TReader::ReadDefinedProperty(TPersistent& instance, std::string_view name, const TDefValue& value) {
  // These members describe the single property sought during this DefineProperties call;
  // DefineProperty compares each name it is offered against them.
  TValueHold<std::string_view> savedName(definedName_, name);
  TValueHold<const TDefValue*> savedValue(definedValue_, &value);
  TValueHold<bool> savedFound(definedFound_, false);
  try {
    instance.DefineProperties(*this);
  } catch (const EDefinitionError&) {
    throw;
  } catch (const Exception& e) {
    Error(value.pos, Format("error reading %s: %s", {context_, e.Message()}));
  }
  return definedFound_;
}

void TReader::DefineProperty(const AnsiString& name, TReaderProc readData, TWriterProc, bool) {
  // Calls for other names, and every call after the first match, are ignored. A match with no
  // readData still counts as found, and its value is dropped.
  if (definedValue_ == nullptr || definedFound_ || !SameDefName(name, definedName_)) return;
  definedFound_ = true;
  if (readData) readData(*this);
}

void TReader::DefineBinaryProperty(const AnsiString& name, TStreamProc readData, TStreamProc, bool) {
  if (definedValue_ == nullptr || definedFound_ || !SameDefName(name, definedName_)) return;
  definedFound_ = true;
  const TDefValue& v = *definedValue_;
  if (v.kind != TDefValueKind::Binary) {
    Error(v.pos, Format("%s expects a binary value, not %s", {name, DescribeDefValueKind(v.kind)}));
  }
  if (!readData) return;
  TMemoryStream stream;
  // The bytes are copied into a memory stream that is rewound to 0, so readData reads them from
  // the start.
  stream.WriteBuffer64(v.bytes.data(), static_cast<Int64>(v.bytes.size()));
  stream.SetPosition(0);
  readData(stream);
}

void TReader::ReadStrings(TStrings& strings, const TDefValue& value) {
  if (value.kind != TDefValueKind::StringList) Error(value.pos, "a string list was expected");
  // The list is replaced, not appended to, all inside one BeginUpdate/EndUpdate pair.
  WithUpdate(strings, [&] {
    strings.Clear();
    for (const AnsiString& line : value.list) strings.Add(line);
  });
}

void TReader::ReadCollection(TCollection& collection, const TDefValue& value) {
  if (value.kind != TDefValueKind::Collection) Error(value.pos, "a collection was expected");
  WithUpdate(collection, [&] {
    collection.Clear();
    for (size_t i = 0; i < value.items.size(); ++i) {
      TCollectionItem* item = collection.Add();
      // If context_ is "Grid1.Columns", item 0 reads with the context "Grid1.Columns[0].".
      TValueHold<AnsiString> context(context_, context_ + Format("[%d].", {static_cast<Int64>(i)}));
      ReadProperties(*item, value.items[i].properties);
    }
  });
}

void TReader::AddReference(TPersistent& instance, const TDefValue& value, const AnsiString& prop,
                           const AnsiString& expectedClass, TReferenceSetter assign) {
  if (value.kind != TDefValueKind::Identifier) {
    Error(value.pos, Format("%s expects a component name, not %s", {prop, DescribeDefValueKind(value.kind)}));
  }
  // nil is assigned at once, with no class check; any other name is queued with current_ as its
  // holder.
  if (SameDefName(value.text, "nil")) {
    assign(instance, nullptr);
    return;
  }
  LocalFixup f{&instance, current_, "", value.text, prop, expectedClass, value.pos, std::move(assign)};
  size_t dot = value.text.find('.');
  // "Form2.Button1" splits into root "Form2" and component "Button1"; "A.B.C" is rejected; a name
  // without a dot leaves rootName empty.
  if (dot != std::string::npos) {
    f.rootName = value.text.substr(0, dot);
    f.componentName = value.text.substr(dot + 1);
    if (f.componentName.find('.') != std::string::npos) {
      Error(value.pos, Format("%s: a component is named Name or Root.Name, not %s", {prop, value.text}));
    }
  }
  fixups_.push_back(std::move(f));
}

const std::any* TReader::FindMethod(const TDefValue& value, const AnsiString& prop) const {
  if (value.kind != TDefValueKind::Identifier) {
    Error(value.pos, Format("%s expects a method name, not %s", {prop, DescribeDefValueKind(value.kind)}));
  }
  // nil yields nullptr, and an unknown name is an error, so a non-null result always points into
  // methods_.
  if (SameDefName(value.text, "nil")) return nullptr;
  const std::any* method = methods_.Find(value.text);
  if (method == nullptr) {
    Error(value.pos, Format("%s has no method %s for %s", {root_ != nullptr ? root_->ClassName() : AnsiString("the root"),
                                                           value.text, prop}));
  }
  return method;
}

void TReader::ResolveLocalFixups() {
  Globals& g = TheGlobals();
  for (LocalFixup& f : fixups_) {
    TComponent* target = nullptr;
    // A bare name equal to the root's own name means the root itself. "Form1.Button1", read into a
    // root named Form1, is searched in this root.
    if (f.rootName.empty() || SameDefName(f.rootName, root_->Name())) {
      target = f.rootName.empty() && SameDefName(f.componentName, root_->Name()) ? root_
                                                                                 : root_->FindComponent(f.componentName);
      if (target == nullptr) {
        Error(f.pos, Format("%s refers to %s, which is not a component of %s", {f.prop, f.componentName, root_->Name()}));
      }
    } else if (TComponent* other = FindGlobalComponent(f.rootName)) {
      target = other->FindComponent(f.componentName);
      if (target == nullptr) {
        Error(f.pos, Format("%s refers to %s, which is not a component of %s", {f.prop, f.componentName, f.rootName}));
      }
    } else {
      // The other root has not been read yet: wait for it.
      g.pending.push_back(PendingReference{f.holder, root_, f.instance, f.rootName, f.componentName, f.prop,
                                           f.expectedClass, f.pos, std::move(f.assign)});
      // Both the holder and the root it was read into are watched, so freeing either one drops the
      // entry.
      g.Watcher().FreeNotification(f.holder);
      if (f.holder != root_) g.Watcher().FreeNotification(root_);
      f.holder->SetFixups(true);
      continue;
    }
    // A false result from the setter means the target's class does not fit the property.
    if (!f.assign(*f.instance, target)) {
      Error(f.pos, Format("%s is a %s, but %s needs a %s", {f.componentName, target->ClassName(), f.prop, f.expectedClass}));
    }
  }
  fixups_.clear();
}

void TReader::ResolvePendingFor(TComponent& root) {
  Globals& g = TheGlobals();
  std::vector<PendingReference> due;
  for (auto it = g.pending.begin(); it != g.pending.end();) {
    // Entries read into this very root are left waiting. Each due entry is removed before it is
    // settled, so it is settled only once.
    if (SameDefName(it->rootName, root.Name()) && it->root != &root) {
      due.push_back(std::move(*it));
      it = g.pending.erase(it);
    } else {
      ++it;
    }
  }
  // Every waiting reference is settled before the first error is reported.
  std::optional<EDefinitionError> failure;
  for (PendingReference& p : due) {
    TComponent* target = root.FindComponent(p.componentName);
    // HasPendingFor sees only entries still waiting, so the flag clears once a holder's last entry
    // has been taken out.
    if (!HasPendingFor(p.holder)) p.holder->SetFixups(false);
    AnsiString problem;
    if (target == nullptr) {
      problem = Format("%s refers to %s, which is not a component of %s", {p.prop, p.componentName, p.rootName});
    } else if (!p.assign(*p.instance, target)) {
      problem = Format("%s is a %s, but %s needs a %s", {p.componentName, target->ClassName(), p.prop, p.expectedClass});
    }
    // Only the first problem is kept, and every other due reference is still assigned before it is
    // thrown.
    if (!problem.empty() && !failure) {
      failure.emplace(p.pos.line, p.pos.column, Format("in the definition of %s: %s", {p.root->Name(), problem}));
    }
  }
  if (failure) throw *failure;
}

void TReader::CheckFields() const {
  // Every declared field must have been matched by a named child; the error points at the root
  // definition.
  for (const TFieldTable::Field& f : fields_.fields_) {
    if (!f.bound) {
      Error(rootPos_, Format("the field %s of %s has no component in the definition", {f.name, root_->ClassName()}));
    }
  }
}

// ---- reading inside a DefineProperty procedure ----

const TDefValue& TReader::Value() const {
  // Valid only inside a readData procedure called from DefineProperty, while definedValue_ is set.
  if (definedValue_ == nullptr) throw EReadError("No defined property is being read");
  return *definedValue_;
}

const TDefValue& TReader::RequireValue(TDefValueKind kind) const {
  const TDefValue& v = Value();
  if (v.kind != kind) {
    Error(v.pos, Format("%s expects %s, not %s",
                        {AnsiString(definedName_), DescribeDefValueKind(kind), DescribeDefValueKind(v.kind)}));
  }
  return v;
}

Int64 TReader::ReadInteger() const { return RequireValue(TDefValueKind::Integer).integer; }

double TReader::ReadFloat() const {
  const TDefValue& v = Value();
  // An integer is accepted where a float is expected, so 3 reads as 3.0.
  if (v.kind == TDefValueKind::Integer) return static_cast<double>(v.integer);
  return RequireValue(TDefValueKind::Float).real;
}

AnsiString TReader::ReadString() const { return RequireValue(TDefValueKind::String).text; }
AnsiString TReader::ReadIdent() const { return RequireValue(TDefValueKind::Identifier).text; }

bool TReader::ReadBoolean() const {
  // The value must be the identifier True or False, matched with SameDefName.
  const TDefValue& v = RequireValue(TDefValueKind::Identifier);
  if (SameDefName(v.text, "True")) return true;
  if (SameDefName(v.text, "False")) return false;
  Error(v.pos, Format("%s expects True or False", {AnsiString(definedName_)}));
}

std::vector<AnsiString> TReader::ReadStringList() const { return RequireValue(TDefValueKind::StringList).list; }

void TReader::ReadCollection(TCollection& collection) { ReadCollection(collection, RequireValue(TDefValueKind::Collection)); }

// ---- entry points and the global list ----

void ReadComponentFromText(TComponent& root, std::string_view utf8Text) {
  // Each call uses a fresh reader, since a reader reads only one root.
  std::unique_ptr<TDefObject> def = ParseDefinition(utf8Text);
  TReader reader;
  reader.ReadRootComponent(root, *def);
}

void ReadComponentResource(TComponent& root) {
  const TPropertyTable* table = PropertyTableOf(root);
  if (table == nullptr) throw EReadError(Format("Class %s is not registered for reading", {root.ClassName()}));
  // The definition text is looked up by the registered class name, not by the runtime class name.
  ReadComponentFromText(root, LoadDefinitionText(table->ClassName()));
}

TComponent* FindGlobalComponent(std::string_view name) {
  for (TComponent* c : TheGlobals().roots) {
    // Roots being destroyed are skipped; the first live root whose name matches wins.
    if (SameDefName(c->Name(), name) && !c->ComponentState().Contains(csDestroying)) return c;
  }
  return nullptr;
}

// Counts references still waiting for a root that has not been read.
int PendingGlobalReferenceCount() { return static_cast<int>(TheGlobals().pending.size()); }
