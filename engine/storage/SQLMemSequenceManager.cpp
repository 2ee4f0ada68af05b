/*
 * Looks up sequence definitions by object id, each caller passing its own error code, and advances
 * them. The session's last drawn value is kept in step through the session's named objects.
 * GetCurrentValue reads only that session store, so it needs an earlier GetNextValue or
 * SetCurrentValue in the same session.
 */
#include "engine/storage/SQLMemSequenceManager.h"

#include <string>

#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/storage/SQLMemSession.h"
#include "vcl/rtl/OsSeam.h"

namespace {

// Shared look-up: a missing id, or an item that is not a sequence definition, raises the caller's
// code; otherwise the returned reference points at the list's own item.
TSQLMemSequenceDef& FindSequence(const TSQLMemSequenceDefs& defs, Integer objectId, TSQLMemErrorCode code) {
  auto* def = dynamic_cast<TSQLMemSequenceDef*>(defs.FindByObjectID(objectId));
  if (def == nullptr) SQLMemError(code, "Sequence #%d not found", {objectId});
  return *def;
}

}  // namespace

TSQLMemSequenceDef& TSQLMemBaseSequenceManager::GetSequenceDef(Integer objectId) {
  return FindSequence(SequenceDefs, objectId, SQLMemCode::TableStreamSequenceNotFound);
}

Int64 TSQLMemBaseSequenceManager::GetNextValue(TSQLMemBaseSession* session, Integer objectId) {
  TSQLMemSequenceDef& def =
      FindSequence(SequenceDefs, objectId, SQLMemCode::BaseSequenceManagerGetNextValueFindSequence);
  const Int64 value = def.NextValue();
  // The value is recorded only after NextValue returns, so an overflow leaves the session's last
  // value as it was.
  if (session != nullptr) session->SetSequenceValue(def.Name, value);
  return value;
}

Int64 TSQLMemBaseSequenceManager::GetCurrentValue(TSQLMemBaseSession* session, Integer objectId) {
  const TSQLMemSequenceDef& def =
      FindSequence(SequenceDefs, objectId, SQLMemCode::BaseSequenceManagerGetCurrentValueFindSequence);
  auto* last = session == nullptr
                   ? nullptr
                   : dynamic_cast<TSQLMemSessionNamedObjectSequenceValue*>(session->FindNamedObject(def.Name));
  if (last == nullptr)
    SQLMemError(SQLMemCode::BaseSequenceManagerGetCurrentValue,
                "No SequenceLastValue in session for sequence '%s'. Call GetNextVal first", {def.Name});
  return last->Value;
}

void TSQLMemBaseSequenceManager::SetCurrentValue(TSQLMemBaseSession& session, Integer objectId, Int64 value) {
  session.SetSequenceValue(GetSequenceDef(objectId).Name, value);
}

AnsiString TSQLMemBaseSequenceManager::MakeSequenceName(bool autoinc, const AnsiString& fieldName,
                                                        const AnsiString& tableName) const {
  // With autoinc, table T and field Id this gives "$S_Autoinc$T$Id".
  const AnsiString base = AnsiString("$") + (autoinc ? "S_Autoinc" : "S_Linked") + "$" + tableName + "$" + fieldName;
  AnsiString name = base;
  while (SequenceDefs.IndexOfName(name) != -1) name = base + std::to_string(os::RandomInt(65535));
  return name;
}
