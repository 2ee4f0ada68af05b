/*
 * A base session that refuses database creation and two hooks. Its named objects sit in a list
 * searched by equal name.
 */
#include "engine/storage/SQLMemSession.h"

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"

void TSQLMemBaseSession::CreateDatabase() {
  SQLMemError(SQLMemCode::LocalSessionOperationNotSupported, SQLMemOperationNotSupported);
}

void TSQLMemBaseSession::SessionHook1() {
  SQLMemError(SQLMemCode::BaseSessionSessionHook1OperationNotSupported, SQLMemOperationNotSupported);
}

void TSQLMemBaseSession::SessionHook2() {
  SQLMemError(SQLMemCode::BaseSessionSessionHook2OperationNotSupported, SQLMemOperationNotSupported);
}

// Linear search in insertion order; the first object with an equal name wins.
TSQLMemSessionNamedObject* TSQLMemBaseSession::FindNamedObject(const AnsiString& name) const {
  for (const auto& object : namedObjects_)
    if (object->Name == name) return object.get();
  return nullptr;
}

void TSQLMemBaseSession::SetSequenceValue(const AnsiString& name, Int64 value) {
  // If the name belongs to an object of another kind, the cast fails and a new object is appended;
  // FindNamedObject still returns the earlier one.
  if (auto* sequence = dynamic_cast<TSQLMemSessionNamedObjectSequenceValue*>(FindNamedObject(name))) {
    sequence->Value = value;
    return;
  }
  namedObjects_.push_back(std::make_unique<TSQLMemSessionNamedObjectSequenceValue>(name, value));
}
