/*
 * Implements the statement's parameters and the processor's check for a changed value. Each
 * parameter keeps its name and the name's case-insensitive hash in step, because every path that
 * changes the name goes through SetName, Assign and LoadFromStream included. The list's look-ups
 * walk it in order and return the first match. Prepare calls SignValues, which folds the value
 * hashes into a signature and compares it with the one kept from the last preparation.
 */
#include "engine/storage/SQLMemSQLProcessor.h"

#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemStreams.h"
#include "engine/foundation/SQLMemTypes.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

namespace {
constexpr Cardinal kSignatureSeed = 0xF37ADE3B;
constexpr Integer kSignedParams = 256;  // the fold's position is one byte
}  // namespace

TSQLMemSQLParam::TSQLMemSQLParam(const AnsiString& name) : Name(name), NameHashValue(NameHash(name, true)) {}

void TSQLMemSQLParam::SetName(const AnsiString& name) {
  Name = name;
  NameHashValue = NameHash(name, true);
}

void TSQLMemSQLParam::Assign(const TSQLMemVariant& source, bool copyData) { Value.Assign(source, copyData); }

void TSQLMemSQLParam::Assign(const TSQLMemSQLParam& source, bool copyData) {
  // A parameter given itself is left as it is: neither its value nor its name is assigned.
  if (&source == this) return;
  Value.Assign(source.Value, copyData);
  // Through SetName rather than a plain assignment, so NameHashValue follows the copied name.
  SetName(source.Name);
}

void TSQLMemSQLParam::SaveToStream(TStream& stream) const {
  const Integer length = CheckedCast<Integer>(Name.size());
  StreamWriteValue<Integer>(stream, length, SQLMemCode::SQLParamSaveToStreamWriteLength);
  if (length > 0) StreamWriteChecked(Name.data(), length, stream, SQLMemCode::SQLParamSaveToStreamWriteName);
  Value.SaveToStream(stream);
}

void TSQLMemSQLParam::LoadFromStream(TStream& stream) {
  const Integer length = StreamReadValue<Integer>(stream, SQLMemCode::SQLParamLoadFromStreamReadLength);
  // Example: with 20 bytes in the stream and the position at 10, a length of 10 passes and 11
  // raises.
  const Int64 position = stream.Position();
  const Int64 size = stream.Size();
  // A damaged length is refused before a name buffer is made for it.
  if (length < 0 || length > size - position)
    SQLMemError(SQLMemCode::SQLParamLoadFromStreamCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                {position, size, length, 0});
  AnsiString name(static_cast<std::size_t>(length), '\0');
  if (length > 0)
    StreamReadChecked(name.data(), length, stream, SQLMemCode::SQLParamLoadFromStreamCannotReadBlockFromStream);
  SetName(name);
  // The value follows the name, in the order SaveToStream writes them.
  Value.LoadFromStream(stream);
}

TSQLMemSQLParam& TSQLMemSQLParams::Add(const AnsiString& name) {
  items_.push_back(std::make_unique<TSQLMemSQLParam>(name));
  return *items_.back();
}

TSQLMemSQLParam& TSQLMemSQLParams::GetItem(Integer index) const {
  if (index < 0 || index >= GetCount()) RaiseListIndexError(index);
  return *items_[static_cast<std::size_t>(index)];
}

TSQLMemSQLParam* TSQLMemSQLParams::FindParam(std::string_view name) const {
  // On the path of every run of a kept statement (each constant finds its value): its own walk.
  for (const auto& param : items_)
    if (SameNameText(param->Name, name)) return param.get();
  return nullptr;
}

Integer TSQLMemSQLParams::IndexOfParam(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameNameText(items_[i]->Name, name)) return static_cast<Integer>(i);
  return -1;
}

// Matches by hash alone, so two different names with the same hash both match and the first one
// wins.
Integer TSQLMemSQLParams::IndexOfHash(Cardinal hash) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->NameHashValue == hash) return static_cast<Integer>(i);
  return -1;
}

Integer TSQLMemSQLParams::GetValueSignature() const {
  Cardinal signature = kSignatureSeed;
  // Values past the 256th parameter take no part in the signature, so a change there alone asks
  // for no new preparation.
  const Integer count = std::min(GetCount(), kSignedParams);
  for (Integer p = 0; p < count; ++p)
    signature = MixInt32Bytes(signature, items_[static_cast<std::size_t>(p)]->Value.GetHash(), static_cast<Cardinal>(p));
  return static_cast<Integer>(signature);
}

void TSQLMemSQLProcessor::SignValues() {
  const Integer signature = Params.GetValueSignature();
  // Until the first Prepare completes, FirstPreparation is 1 and the signature is only recorded.
  // After that, a signature that differs from the kept one, as when a value changes from 1 to 2,
  // marks the statement for preparation again.
  if (FirstPreparation == 0 && signature != ParamSignature) Unprepare();
  ParamSignature = signature;
}
