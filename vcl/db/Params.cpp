/*
 * Implements one SQL parameter and the parameter list of an SQL text. TParam keeps everything but
 * its direction in one Properties record, so Assign copies it in one step, and every setter ends
 * with Changed(false) so the owning collection hears of the change. Typing runs both ways through
 * two maps: SetDataType converts a held value with VarTypeForField, and SetValue gives an
 * ftUnknown parameter a type with FieldTypeForVar. TParams finds names by a stored hash before
 * comparing spellings. ParseSQL walks a text with the scanner helpers, skipping literals and
 * comments, turning each marker into "?" and, with doCreate, creating parameters through FindParam
 * and CreateParam.
 */
#include "vcl/db/Params.h"

#include "vcl/db/DBConsts.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/Component.h"

namespace {

// The variant kind a value takes when its parameter gets a field type; varEmpty: keep the value as it is
// (no type, or a variant type); varError: the type holds no plain value, the parameter becomes null.
TVarType VarTypeForField(TFieldType type) {
  // Example: ftMemo maps to varString, so SetDataType turns a memo parameter holding the Integer 5
  // into the text "5". Any type not listed falls to varError, and SetDataType then makes the value
  // null.
  switch (type) {
    case ftUnknown:
    case ftVariant:
      return varEmpty;
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftBytes:
    case ftVarBytes:
    case ftOraBlob:
    case ftOraClob:
    case ftGuid:
      return varString;
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
      return varOleStr;
    case ftSmallint:
      return varSmallint;
    case ftInteger:
    case ftAutoInc:
      return varInteger;
    case ftWord:
      return varWord;
    case ftLargeint:
      return varInt64;
    case ftBoolean:
      return varBoolean;
    case ftFloat:
    case ftFMTBcd:
      return varDouble;
    case ftCurrency:
    case ftBCD:
      return varCurrency;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return varDate;
    default:
      return varError;
  }
}

// The field type an untyped parameter takes from its first value. Currency values become ftCurrency
// (the engine's type map has no entry for ftBCD).
TFieldType FieldTypeForVar(TVarType type) {
  // Unsigned 32-bit and all 64-bit kinds go to ftLargeint. Any kind not listed (Null, Empty,
  // arrays and so on) gives ftUnknown, so the parameter stays untyped and the next SetValue tries
  // again.
  switch (type) {
    case varShortInt:
    case varByte:
    case varSmallint:
      return ftSmallint;
    case varWord:
    case varInteger:
      return ftInteger;
    case varLongWord:
    case varInt64:
    case varUInt64:
      return ftLargeint;
    case varSingle:
    case varDouble:
      return ftFloat;
    case varCurrency:
      return ftCurrency;
    case varDate:
      return ftDateTime;
    case varBoolean:
      return ftBoolean;
    case varString:
      return ftString;
    case varOleStr:
      return ftWideString;
    default:
      return ftUnknown;
  }
}

// Nil when the owner is not a component, so error messages name the owner only when it is one.
const TComponent* OwnerComponent(const TPersistent* owner) { return dynamic_cast<const TComponent*>(owner); }

// ---- ParseSQL's scanner ----

bool IsNameStart(unsigned char c) {
  // Any byte from 0x80 up counts as a letter, so names in an 8-bit code page scan as one word.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Index just past the quoted text that opens at `open` (a doubled closing character stands for itself),
// or the end of the text when it is not closed (`closed` false). `text` receives what the quotes enclose.
std::size_t ScanQuoted(std::string_view sql, std::size_t open, AnsiString* text, bool* closed) {
  // A bracket closes with ']'; every other opener closes with itself. Example: for 'it''s' the
  // doubled quote adds one quote to text, and the result is the index just past the last quote.
  const char close = sql[open] == '[' ? ']' : sql[open];
  std::size_t i = open + 1;
  while (i < sql.size()) {
    if (sql[i] == close) {
      // A doubled closing character stays inside the literal; a single one ends it.
      if (i + 1 < sql.size() && sql[i + 1] == close) {
        if (text != nullptr) text->push_back(close);
        i += 2;
        continue;
      }
      if (closed != nullptr) *closed = true;
      return i + 1;
    }
    if (text != nullptr) text->push_back(sql[i]);
    ++i;
  }
  // The text ended before a closing character: everything from the opener on counts as quoted.
  if (closed != nullptr) *closed = false;
  return sql.size();
}

// Index just past the comment that opens at `open` ("--" to the end of the line, "/*" to "*/"), or `open`
// when no comment starts there.
std::size_t ScanComment(std::string_view sql, std::size_t open) {
  // A comment needs two characters, so a lone '-' or '/' at the end of the text is not one.
  if (open + 1 >= sql.size()) return open;
  if (sql[open] == '-' && sql[open + 1] == '-') {
    // The line feed belongs to the comment, so ParseSQL copies it out together with the comment
    // text.
    const std::size_t lf = sql.find('\n', open + 2);
    return lf == std::string_view::npos ? sql.size() : lf + 1;
  }
  if (sql[open] == '/' && sql[open + 1] == '*') {
    const std::size_t end = sql.find("*/", open + 2);
    return end == std::string_view::npos ? sql.size() : end + 2;
  }
  return open;
}

// Reads the parameter name after the ":" at `colon`. Returns the index past the marker, or 0 when no
// marker starts there (a marker always ends after the colon, so 0 is free).
std::size_t ScanMarker(std::string_view sql, std::size_t colon, AnsiString& name) {
  // Returning 0 makes ParseSQL copy the colon as plain text and go on scanning from the next
  // character.
  const std::size_t start = colon + 1;
  if (start >= sql.size()) return 0;
  const char first = sql[start];
  // A quoted name must close and hold something. For :'' or an unclosed :'abc the result is 0, so
  // ParseSQL copies the colon and then scans the quote as an ordinary literal.
  if (first == '\'' || first == '"' || first == '`') {
    name.clear();
    bool closed = false;
    const std::size_t end = ScanQuoted(sql, start, &name, &closed);
    return closed && !name.empty() ? end : 0;
  }
  // A digit or any other non-name character right after the colon (":=", ":1", ": x") starts no
  // marker.
  if (!IsNameStart(static_cast<unsigned char>(first))) return 0;
  std::size_t end = start + 1;
  while (end < sql.size() && IsNameChar(static_cast<unsigned char>(sql[end]))) ++end;
  name.assign(sql.substr(start, end - start));
  return end;
}

}  // namespace

// ---- TParam ----

TParam::TParam(TParams* params, TParamType paramType) : TCollectionItem(params) { paramType_ = paramType; }

void TParam::SetName(const AnsiString& value) {
  props_.name = value;
  // The key is recomputed along with the name, so FindParam's hash test always matches the current
  // spelling.
  props_.nameKey = NameKeyHash(value);
  Changed(false);
}

void TParam::SetDataType(TFieldType value) {
  props_.dataType = value;
  // A null or empty value stays as it is; only a held value is converted.
  if (!IsNull()) {
    const TVarType target = VarTypeForField(value);
    if (target == varError) {
      props_.value = Null();
    } else if (target != varEmpty && props_.value.VarType() != target) {
      // A failed conversion, such as the text "abc" to ftInteger, makes the value null instead of
      // raising, so the type change still goes through.
      try {
        props_.value = VarAsType(props_.value, target);
      } catch (const Exception&) {
        props_.value = Null();
      }
    }
  }
  Changed(false);
}

void TParam::SetParamType(TParamType value) {
  paramType_ = value;
  Changed(false);
}

void TParam::SetValue(const Variant& value) {
  // The type is inferred only while it is ftUnknown. A first varInteger value makes it ftInteger;
  // a later string is stored as a string but the type stays ftInteger.
  if (props_.dataType == ftUnknown) props_.dataType = FieldTypeForVar(value.VarType());
  props_.value = value;
  // Unassigned clears Bound; Null counts as a given value and sets it.
  props_.bound = !value.IsEmpty();
  Changed(false);
}

bool TParam::IsNull() const { return props_.value.IsNull() || props_.value.IsEmpty(); }

void TParam::Clear() {
  props_.value = Null();
  Changed(false);
}

void TParam::SetTyped(TFieldType type, Variant value) {
  // The type is set directly, so no conversion of an old value and no inference take place.
  props_.dataType = type;
  props_.value = std::move(value);
  props_.bound = !props_.value.IsEmpty();
  Changed(false);
}

void TParam::AssignField(const TField& field) {
  // Size, Precision, NumericScale and the direction stay as they were.
  props_.name = field.FieldName();
  props_.nameKey = NameKeyHash(props_.name);
  props_.dataType = field.DataType();
  props_.value = field.IsNull() ? Null() : field.AsVariant();
  // Bound is set even for a null field, while SetValue derives Bound from the value.
  props_.bound = true;
  Changed(false);
}

// IsNull is tested first in each getter, so a null parameter gives an empty or zero result instead
// of a conversion error.
AnsiString TParam::AsString() const { return IsNull() ? AnsiString() : props_.value.AsString(); }

void TParam::SetAsString(const AnsiString& value) {
  // An ftFixedChar parameter keeps its type; every other type, ftMemo included, becomes ftString.
  SetTyped(props_.dataType == ftFixedChar ? ftFixedChar : ftString, Variant(value));
}

Integer TParam::AsInteger() const { return IsNull() ? 0 : props_.value.AsInteger(); }
void TParam::SetAsInteger(Integer value) { SetTyped(ftInteger, Variant(value)); }

SmallInt TParam::AsSmallInt() const { return IsNull() ? SmallInt{0} : props_.value.AsSmallInt(); }
void TParam::SetAsSmallInt(SmallInt value) { SetTyped(ftSmallint, Variant(value)); }

Word TParam::AsWord() const { return IsNull() ? Word{0} : props_.value.AsWord(); }
void TParam::SetAsWord(Word value) { SetTyped(ftWord, Variant(value)); }

Int64 TParam::AsLargeInt() const { return IsNull() ? 0 : props_.value.AsInt64(); }
void TParam::SetAsLargeInt(Int64 value) { SetTyped(ftLargeint, Variant(value)); }

double TParam::AsFloat() const { return IsNull() ? 0.0 : props_.value.AsDouble(); }
void TParam::SetAsFloat(double value) { SetTyped(ftFloat, Variant(value)); }

Currency TParam::AsCurrency() const { return IsNull() ? Currency() : props_.value.AsCurrency(); }
void TParam::SetAsCurrency(Currency value) { SetTyped(ftCurrency, Variant(value)); }
// The value is stored as a Currency variant; only the field type differs from SetAsCurrency.
void TParam::SetAsBCD(Currency value) { SetTyped(ftBCD, Variant(value)); }

TDateTime TParam::AsDateTime() const { return IsNull() ? 0.0 : props_.value.AsDateTime(); }
void TParam::SetAsDateTime(TDateTime value) { SetTyped(ftDateTime, VarFromDateTime(value)); }
void TParam::SetAsDate(TDateTime value) { SetTyped(ftDate, VarFromDateTime(value)); }
void TParam::SetAsTime(TDateTime value) { SetTyped(ftTime, VarFromDateTime(value)); }

bool TParam::AsBoolean() const { return IsNull() ? false : props_.value.AsBoolean(); }
void TParam::SetAsBoolean(bool value) { SetTyped(ftBoolean, Variant(value)); }

void TParam::SetAsMemo(const AnsiString& value) { SetTyped(ftMemo, Variant(value)); }
void TParam::SetAsBlob(const TBlobData& value) { SetTyped(ftBlob, Variant(value)); }

WideString TParam::AsWideString() const { return IsNull() ? WideString() : props_.value.AsWideString(); }
void TParam::SetAsWideString(const WideString& value) { SetTyped(ftWideString, Variant(value)); }

void TParam::Assign(const TPersistent* source) {
  const TParam* other = SourceToCopy<TCollectionItem>(*this, source);
  // When SourceToCopy gives nil, nothing of this parameter changes.
  if (other == nullptr) return;
  // props_ carries nameKey with the name, so the copy needs no new hash.
  props_ = other->props_;
  // The direction is copied only into a parameter that has none yet.
  if (paramType_ == ptUnknown) paramType_ = other->paramType_;
  Changed(false);
}

bool TParam::IsEqual(const TParam& other) const {
  const Properties& theirs = other.props_;
  // Cheap checks come first. The variant kind must match as well, so Integer 1 and Double 1.0
  // count as different.
  if (props_.name != theirs.name || props_.dataType != theirs.dataType || paramType_ != other.paramType_ ||
      props_.bound != theirs.bound || IsNull() != other.IsNull() || props_.value.VarType() != theirs.value.VarType())
    return false;
  // The kinds and null states already match here, so both values are null or both empty, and they
  // are equal without a comparison.
  if (props_.value.IsEmpty() || props_.value.IsNull()) return true;
  try {
    return VarSameValue(props_.value, theirs.value);
  } catch (const Exception&) {
    return false;  // values that do not compare (arrays) count as different
  }
}

AnsiString TParam::DisplayName() const { return props_.name.empty() ? TCollectionItem::DisplayName() : props_.name; }

// ---- TParams ----

TParams::TParams(TPersistent* owner) : TOwnedCollection(owner, TCollectionItemClass::Of<TParam>()) {}

TParam* TParams::Items(int index) const { return static_cast<TParam*>(TCollection::Items(index)); }

TParam* TParams::AddParam() { return static_cast<TParam*>(TCollection::Add()); }

// SetDataType runs on a new parameter with no value, so it only records the type.
TParam* TParams::CreateParam(TFieldType dataType, const AnsiString& name, TParamType paramType) {
  TParam* param = AddParam();
  param->SetName(name);
  param->SetParamType(paramType);
  param->SetDataType(dataType);
  return param;
}

// The hash rules out most names at once, and SameNameKey decides on the spelling, so two names
// with the same hash are still told apart. The first match in list order wins, so a later
// duplicate name is never found.
TParam* TParams::FindParam(std::string_view name) const {
  const std::uint32_t key = NameKeyHash(name);
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->props_.nameKey == key && SameNameKey(Items(i)->Name(), name)) return Items(i);
  return nullptr;
}

TParam* TParams::ParamByName(std::string_view name) const {
  TParam* param = FindParam(name);
  if (param == nullptr) DatabaseErrorFmt(SParameterNotFound, {name}, OwnerComponent(GetOwner()));
  return param;
}

void TParams::AssignValues(const TParams& source) {
  // Assigning a list to itself would change nothing, so it returns at once.
  if (&source == this) return;
  // Matching goes by name, not by position. Source parameters with no namesake here are skipped;
  // with duplicate names here only the first one takes the value.
  for (int i = 0; i < source.Count(); ++i)
    if (TParam* param = FindParam(source.Items(i)->Name())) param->Assign(source.Items(i));
}

bool TParams::IsEqual(const TParams& other) const {
  // The comparison goes by position, so the same parameters in another order count as different.
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->IsEqual(*other.Items(i))) return false;
  return true;
}

AnsiString TParams::ParseSQL(std::string_view sql, bool doCreate) {
  // Clearing first leaves exactly the names of this text, in order of first use.
  if (doCreate) Clear();
  AnsiString result;
  // The output is never longer than the input, since a marker shrinks to "?" and "::" to ":".
  result.reserve(sql.size());
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    std::size_t next = i;
    // A literal is copied whole, so a colon inside 'a:b' starts no marker.
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      next = ScanQuoted(sql, i, nullptr, nullptr);
    } else if (c == '-' || c == '/') {
      // ScanComment returns i when no comment starts here, and the single character is then copied
      // below.
      next = ScanComment(sql, i);
    } else if (c == ':') {
      // An escaped colon is read here, before ScanMarker, so "::name" gives ":name" and creates no
      // parameter.
      if (i + 1 < sql.size() && sql[i + 1] == ':') {
        result.push_back(':');
        i += 2;
        continue;
      }
      AnsiString name;
      // Example: "WHERE id = :id AND x = :ID" gives "WHERE id = ? AND x = ?" and, with doCreate, a
      // single parameter "id", because FindParam ignores case.
      if (const std::size_t end = ScanMarker(sql, i, name); end != 0) {
        result.push_back('?');
        if (doCreate && FindParam(name) == nullptr) CreateParam(ftUnknown, name, ptUnknown);
        i = end;
        continue;
      }
    }
    // Each pass moves on by at least one character, so the loop ends; a colon with no marker is
    // copied as it is.
    if (next == i) next = i + 1;
    result.append(sql.substr(i, next - i));
    i = next;
  }
  return result;
}
