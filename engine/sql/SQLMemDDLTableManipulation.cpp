/*
 * Shared parsing and execution services for the table statements. The parse side walks token_
 * through the element list: column definitions with type arguments, auto-increment options, column
 * options and defaults, and PRIMARY KEY and FOREIGN KEY clauses. It collects them into ColumnDefs,
 * PrimaryKeyColumns, PrimaryKeyName, UniqueColumns and ForeignKeys. Nearly every parse step leaves
 * token_ on the first token after what it consumed, so the next step or the base Parse can test
 * it. At execution, NewTable gives the table component, and AddPrimaryKeyIndex and
 * AddUniqueIndexes turn the collected keys into index definitions. TSQLFieldDef::ApplyTo copies a
 * parsed column onto an engine field definition.
 */
#include "engine/sql/SQLMemDDLTableManipulation.h"

#include <charconv>
#include <limits>

#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemCompression.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/sql/SQLMemExpression.h"

namespace {

// Token kinds that may stand for a name: every quoting style and also reserved words, so a keyword
// can be used as a column or type name.
constexpr TTokenKinds kNameOrWord = {tktString, tktQuotedString, tktBracketedString, tktBackQuotedString,
                                     tktReservedWord};

bool IsNameOrWord(const TToken& token) { return kNameOrWord.Contains(token.TokenType); }
bool IsOpen(const TToken& token) { return token.TokenType == tktLeftParenthesis; }
bool IsClose(const TToken& token) { return token.TokenType == tktRightParenthesis; }
bool IsComma(const TToken& token) { return token.TokenType == tktComma; }

// The types whose size is written after them: CHAR(10), VARBYTES(4).
bool IsSizedType(Integer fieldType) {
  switch (fieldType) {
    case sftChar: case sftVarchar: case sftWideChar: case sftWideVarchar: case sftBytes: case sftVarBytes:
      return true;
    default:
      return false;
  }
}

// Relies on the auto-increment type codes forming one contiguous range from sftAutoInc to
// sftAutoIncCardinal.
bool IsAutoIncType(Integer fieldType) { return fieldType >= sftAutoInc && fieldType <= sftAutoIncCardinal; }

// The auto-increment type that AUTOINC(type) picks: an integer type gives its auto-increment twin, an
// auto-increment type stays itself; 0 for any other type.
Byte AutoIncTypeFor(Integer fieldType) {
  switch (fieldType) {
    case sftShortInt: return sftAutoIncShortInt;
    case sftSmallInt: return sftAutoIncSmallInt;
    case sftInteger: return sftAutoInc;
    case sftLargeInt: return sftAutoIncLargeInt;
    case sftByte: return sftAutoIncByte;
    case sftWord: return sftAutoIncWord;
    case sftCardinal: return sftAutoIncCardinal;
    // A result of 0 doubles as "no such type", matching FieldTypeByName's 0 for an unknown name.
    default: return IsAutoIncType(fieldType) ? static_cast<Byte>(fieldType) : Byte{0};
  }
}

// The value of an integer token (decimal; the lexer already wrote hexadecimal ones in decimal).
bool Int64OfText(const AnsiString& text, Int64& value) {
  // The whole text must be consumed. For example, "12x" fails, a value past the Int64 range fails
  // with result_out_of_range, and "-5" gives -5.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Draws base + a unique suffix until no index of the table has that name.
AnsiString UniqueIndexName(TSQLMemTable& table, const AnsiString& base) {
  AnsiString name;
  // Both the live index definitions and their copy are checked, so a name taken in either is never
  // reused.
  do name = MakeUniqueName(base);
  while (table.IndexDefs().IndexOf(name) >= 0 || table.IndexDefsCopy().IndexOf(name) >= 0);
  return name;
}

// Adds one index to the second copy of the table's index definitions, which a restructure builds, and
// for a table still to be created also to the definitions themselves. (A table being altered opens
// again with its own definitions while it is restructured: an index on a column it does not have yet
// would stop that open.)
void AddIndexDef(TSQLMemTable& table, bool created, const AnsiString& name,
                 const std::vector<TSQLMemDDLKeyColumn>& columns, TIndexOption option) {
  // The copy comes first in the list. When created is false, the loop breaks before the live
  // definitions.
  for (TIndexDefs* defs : {&table.IndexDefsCopy(), &table.IndexDefs()}) {
    if (defs == &table.IndexDefs() && !created) break;
    // The key columns are joined with ",". The DESC and NOCASE lists name only the flagged
    // columns. For example, (a, b DESC) gives fields "a,b" and desc fields "b".
    TIndexDef* def = defs->Add(name, JoinKeyColumns(columns, ","), TIndexOptions{option});
    def->SetDescFields(JoinKeyColumns(columns, ",", [](const TSQLMemDDLKeyColumn& c) { return c.Descending; }));
    def->SetCaseInsFields(
        JoinKeyColumns(columns, ",", [](const TSQLMemDDLKeyColumn& c) { return c.CaseInsensitive; }));
  }
}

}  // namespace

// A null take keeps every column. The separator goes only between kept names, so keeping none
// gives an empty string.
AnsiString JoinKeyColumns(const std::vector<TSQLMemDDLKeyColumn>& columns, const char* separator,
                          bool (*take)(const TSQLMemDDLKeyColumn& column)) {
  AnsiString result;
  for (const TSQLMemDDLKeyColumn& column : columns) {
    if (take != nullptr && !take(column)) continue;
    if (!result.empty()) result += separator;
    result += column.Name;
  }
  return result;
}

// Returns false and leaves the column unchanged for any other token. Later modifiers override
// earlier ones, so "DESC ASC" ends ascending.
bool ApplyKeyModifier(const TToken& token, TSQLMemDDLKeyColumn& column) {
  if (TokenIsWord(token, "ASC")) {
    column.Descending = false;
  } else if (TokenIsWord(token, "DESC")) {
    column.Descending = true;
  } else if (TokenIsWord(token, "CASE")) {
    column.CaseInsensitive = false;
  } else if (TokenIsWord(token, "NOCASE")) {
    column.CaseInsensitive = true;
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- TSQLFieldDef

void TSQLFieldDef::ApplyTo(TSQLMemAdvFieldDef& def) const {
  def.FieldType = FieldType;
  if (Size) def.Size = *Size;
  if (Required) def.Required = *Required;
  if (Increment) def.Increment = *Increment;
  if (InitialValue) def.InitialValue = *InitialValue;
  if (MinSequence) def.MinSequence = *MinSequence;
  if (MaxSequence) def.MaxSequence = *MaxSequence;
  if (Cycled) def.Cycled = *Cycled;
  if (BlobBlockSize) def.BlobBlockSize = *BlobBlockSize;
  if (BlobCompressionAlgorithm) def.BlobCompressionAlgorithm = *BlobCompressionAlgorithm;
  if (BlobCompressionMode) def.BlobCompressionMode = *BlobCompressionMode;
  if (DefaultSpecified) def.DefaultValue.Assign(DefaultValue, true);
  if (MinValueSpecified) def.MinValue.Assign(MinValue, true);
  if (MaxValueSpecified) def.MaxValue.Assign(MaxValue, true);
}

// Items are held by unique_ptr, so a reference returned here stays valid when later additions grow
// the vector.
TSQLFieldDef& TSQLFieldDefs::Add() {
  items_.push_back(std::make_unique<TSQLFieldDef>());
  return *items_.back();
}

// ---------------------------------------------------------------- parsing services

void TSQLMemDDLTableManipulation::Parse() {
  // Each derived Parse calls this last; any token left after the statement is an error.
  if (!AtEnd()) TokenError(SQLMemCode::DDLTableManipulationParseUnexpectedToken, SQLMemUnexpectedToken);
}

void TSQLMemDDLTableManipulation::Next(TSQLMemErrorCode endCode) {
  if (!ReadNextToken()) EndOfCommandError(endCode);
}

// Consumes the word only when it is CASCADE or RESTRICT. RESTRICT leaves cascade as it was, and
// any other token returns false with nothing consumed.
bool TSQLMemDDLTableManipulation::ReadRestrictOrCascade(bool& cascade) {
  if (IsWord("CASCADE"))
    cascade = true;
  else if (!IsWord("RESTRICT"))
    return false;
  ReadNextToken();
  return true;
}

// Reads from the token after the current one and leaves token_ on the integer itself, so callers
// must step past it. For example, the tokens "-" and "5" give -5.
Int64 TSQLMemDDLTableManipulation::ReadInt64(TSQLMemErrorCode endCode) {
  Next(endCode);
  const bool negative = token_.TokenType == tktString && token_.Text == "-";
  if (negative) Next(endCode);
  if (token_.TokenType != tktInt)
    TokenError(SQLMemCode::DDLTableManipulationReadInt64IntegerExpected, SQLMemIntegerExpected);
  // The first error covers a token that is not an integer. This second one covers text that
  // Int64OfText rejects, such as a value outside the Int64 range.
  Int64 value = 0;
  if (!Int64OfText(negative ? "-" + token_.Text : token_.Text, value))
    TokenError(SQLMemCode::DDLTableManipulationIntegerExpected, SQLMemIntegerExpected);
  return value;
}

// ---------------------------------------------------------------- the element list

void TSQLMemDDLTableManipulation::ParseElementList(bool columnsOnly, bool opened) {
  // When opened is true, the caller has already consumed the "(" and token_ is on the first
  // element.
  if (!opened) {
    if (AtEnd()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    if (!IsOpen(token_)) TokenExpectedError(SQLMemCode::DDLTokenExpected, "(");
    Next(SQLMemCode::UnexpectedEndOfCommand);
  }
  for (;;) {
    // Every element starts with a name or word, so an empty list "()" fails here with
    // DDLFieldNameExpected.
    if (!IsNameOrWord(token_)) TokenError(SQLMemCode::DDLFieldNameExpected, SQLMemFieldNameExpected);
    // When columnsOnly is true, PRIMARY and FOREIGN fall through to ParseColumnDefinition and
    // become column names.
    if (!columnsOnly && IsWord("PRIMARY")) {
      ParsePrimaryKey();
    } else if (!columnsOnly && IsWord("FOREIGN")) {
      ParseForeignKey();
    } else {
      ParseColumnDefinition();
    }
    // After each element the token must be "," or ")". Reaching the end here is where a missing
    // ")" is reported.
    if (AtEnd()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    if (IsClose(token_)) break;
    if (!IsComma(token_))
      TokenError(SQLMemCode::DDLTableManipulationCloseParenOrCommaExpected, SQLMemCloseParenOrCommaExpected);
    Next(SQLMemCode::UnexpectedEndOfCommand);
  }
  // Steps past the closing ")".
  ReadNextToken();
}

void TSQLMemDDLTableManipulation::ParseColumnDefinition() {
  // The column is added before its type is checked, so token_ here is the column name.
  TSQLFieldDef& def = ColumnDefs.Add();
  def.Name = token_.Text;
  ExpectNextToken(kNameOrWord, SQLMemCode::DDLTableManipulationParseColumnDefinitionFieldTypeExpected,
                  SQLMemFieldTypeExpected);
  // FieldTypeByName returns 0 for a name it does not know.
  const Integer fieldType = FieldTypeByName(token_.Text);
  if (fieldType == 0)
    TokenError(SQLMemCode::DDLTableManipulationParseColumnDefinitionUnknownFieldType, SQLMemUnknownFieldType);
  def.FieldType = static_cast<Byte>(fieldType);
  ReadNextToken();
  ParseTypeArguments(def);
  ParseColumnOptions(def);
}

void TSQLMemDDLTableManipulation::ParseTypeArguments(TSQLFieldDef& def) {
  // A sized type must be followed by "(n)". The size must be an integer token that fits Integer;
  // for example, VARCHAR(40) gives Size 40, and a size above the Integer maximum raises
  // DDLTableManipulationParseTypeArgumentsDecimalConstantExpected.
  if (IsSizedType(def.FieldType)) {
    if (AtEnd()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
    if (!IsOpen(token_))
      TokenError(SQLMemCode::DDLTableManipulationParseTypeArgumentsOpenParenExpected, SQLMemOpenParenExpected);
    Next(SQLMemCode::UnexpectedEndOfCommand);
    Int64 size = 0;
    if (token_.TokenType != tktInt || !Int64OfText(token_.Text, size) || size > std::numeric_limits<Integer>::max())
      TokenError(SQLMemCode::DDLTableManipulationParseTypeArgumentsDecimalConstantExpected,
                 SQLMemDecimalConstantExpected);
    def.Size = static_cast<Integer>(size);
    Next(SQLMemCode::UnexpectedEndOfCommand);
    if (!IsClose(token_))
      TokenError(SQLMemCode::DDLTableManipulationParseTypeArgumentsCloseParenOrCommaExpected,
                 SQLMemCloseParenOrCommaExpected);
    ReadNextToken();
  } else if (IsAutoIncType(def.FieldType) && IsOpen(token_)) {
    ParseAutoIncOptions(def);
  }
}

void TSQLMemDDLTableManipulation::ParseAutoIncOptions(TSQLFieldDef& def) {
  // Only the plain AUTOINC takes a type name among its options.
  const bool widthFree = def.FieldType == sftAutoInc;
  for (;;) {
    // Each pass reads one option word, then the Next at the end of the pass reads the "," or ")"
    // after it. ReadInt64 leaves token_ on the number, so that Next steps past it.
    Next(SQLMemCode::DDLTableManipulationParseAutoIncOptionsEndOfCommand);
    if (IsWord("INCREMENT")) {
      def.Increment = ReadInt64(SQLMemCode::DDLTableManipulationParseAutoIncOptionsEndOfCommand);
    } else if (IsWord("INITIALVALUE")) {
      def.InitialValue = ReadInt64(SQLMemCode::DDLTableManipulationParseAutoIncOptionsEndOfCommand);
    } else if (IsWord("MINVALUE")) {
      def.MinSequence = ReadInt64(SQLMemCode::DDLTableManipulationParseAutoIncOptionsEndOfCommand);
    } else if (IsWord("MAXVALUE")) {
      def.MaxSequence = ReadInt64(SQLMemCode::DDLTableManipulationParseAutoIncOptionsEndOfCommand);
    } else if (IsWord("NOMINVALUE")) {
      // NOMINVALUE stores 0 and NOMAXVALUE stores the Int64 maximum, not an empty value.
      def.MinSequence = 0;
    } else if (IsWord("NOMAXVALUE")) {
      def.MaxSequence = std::numeric_limits<Int64>::max();
    } else if (IsWord("CYCLED")) {
      def.Cycled = true;
    } else if (IsWord("NOCYCLED")) {
      def.Cycled = false;
    } else if (widthFree) {
      const Byte type = AutoIncTypeFor(FieldTypeByName(token_.Text));
      if (type == 0)
        TokenError(SQLMemCode::DDLTableManipulationParseAutoIncOptionsUnsupportedAutoincType,
                   SQLMemUnsupportedAutoincType);
      def.FieldType = type;
    } else {
      TokenError(SQLMemCode::DDLTableManipulationParseAutoIncOptionsUnexpectedToken, SQLMemUnexpectedToken);
    }
    Next(SQLMemCode::DDLTableManipulationParseAutoIncOptionsEndOfCommand);
    if (IsClose(token_)) break;
    if (!IsComma(token_))
      TokenError(SQLMemCode::DDLTableManipulationParseAutoIncOptionsUnexpectedToken, SQLMemUnexpectedToken);
  }
  // Steps past the option list's ")".
  ReadNextToken();
}

// At the end of the command this returns quietly. The options loop then stops, and
// ParseElementList reports the end.
void TSQLMemDDLTableManipulation::NextOption() {
  if (!ReadNextToken()) return;  // the list reports the missing ")"
  // The token after an option must be another option word or the list's "," or ")". For example,
  // "NULL 5" fails here.
  if (!IsNameOrWord(token_) && !IsClose(token_) && !IsComma(token_))
    TokenError(SQLMemCode::DDLTableManipulationCloseParenOrCommaExpected, SQLMemCloseParenOrCommaExpected);
}

// Stops on the end, "," or ")", leaving that token for ParseElementList. Each branch must advance
// token_, or the loop would not end.
void TSQLMemDDLTableManipulation::ParseColumnOptions(TSQLFieldDef& def) {
  while (!AtEnd() && !IsComma(token_) && !IsClose(token_)) {
    if (IsWord("NULL")) {
      def.Required = false;
      NextOption();
    } else if (IsWord("NOT")) {
      // A missing token and a token that is not a reserved word both raise the end-of-command
      // code. Only a reserved word other than NULL raises
      // DDLTableManipulationParseColumnOptionsNullKeywordExpected.
      if (!ReadNextToken() || token_.TokenType != tktReservedWord)
        EndOfCommandError(SQLMemCode::DDLTableManipulationParseColumnOptionsEndOfCommand);
      if (!IsWord("NULL"))
        TokenError(SQLMemCode::DDLTableManipulationParseColumnOptionsNullKeywordExpected, SQLMemNullKeywordExpected);
      def.Required = true;
      NextOption();
    } else if (IsWord("DEFAULT")) {
      ParseDefault(def);
    } else if (IsWord("MINVALUE") || IsWord("MAXVALUE")) {
      // Column limits are stored as large integers. The Specified flag makes ApplyTo copy the
      // limit, and ReadNextToken steps past the number without NextOption's check.
      const bool minimum = IsWord("MINVALUE");
      TSQLMemVariant& limit = minimum ? def.MinValue : def.MaxValue;
      limit.SetAsLargeInt(ReadInt64(SQLMemCode::DDLTableManipulationParseColumnOptionsRead));
      (minimum ? def.MinValueSpecified : def.MaxValueSpecified) = true;
      ReadNextToken();
    } else if (IsWord("NOMINVALUE") || IsWord("NOMAXVALUE")) {
      // NOMINVALUE and NOMAXVALUE store an empty limit but still mark it specified, so ApplyTo
      // clears an existing limit.
      const bool minimum = IsWord("NOMINVALUE");
      (minimum ? def.MinValue : def.MaxValue).SetNull();
      (minimum ? def.MinValueSpecified : def.MaxValueSpecified) = true;
      ReadNextToken();
    } else if (IsWord("BLOBBLOCKSIZE")) {
      // The block size must lie in 0 to the Integer maximum, and the compression mode in 0 to 255,
      // so both casts are lossless.
      const Int64 size = ReadInt64(SQLMemCode::UnexpectedEndOfCommand);
      if (size < 0 || size > std::numeric_limits<Integer>::max())
        TokenError(SQLMemCode::DDLTableManipulationIntegerExpected, SQLMemIntegerExpected);
      def.BlobBlockSize = static_cast<Integer>(size);
      NextOption();
    } else if (IsWord("BLOBCOMPRESSIONMODE")) {
      const Int64 mode = ReadInt64(SQLMemCode::UnexpectedEndOfCommand);
      if (mode < 0 || mode > 255) TokenError(SQLMemCode::DDLTableManipulationIntegerExpected, SQLMemIntegerExpected);
      def.BlobCompressionMode = static_cast<Byte>(mode);
      NextOption();
    } else if (IsWord("BLOBCOMPRESSIONALGORITHM")) {
      Next(SQLMemCode::UnexpectedEndOfCommand);
      def.BlobCompressionAlgorithm = CompressionAlgorithmByName(token_.Text);
      NextOption();
    } else if (IsWord("PRIMARY")) {
      // An inline PRIMARY KEY makes this column a key column; KEY is optional and may be followed
      // by ASC, DESC, CASE or NOCASE. Several inline keys, and a PRIMARY KEY clause in the same
      // list, all add to one composite key.
      TSQLMemDDLKeyColumn column{def.Name};
      Next(SQLMemCode::DDLTableManipulationParseEndOfCommand);
      if (IsWord("KEY")) Next(SQLMemCode::DDLTableManipulationParseEndOfCommand);
      // Leaves token_ on the first token after the modifiers, so no further advance is needed.
      ParseKeyModifiers(column, SQLMemCode::DDLTableManipulationParseEndOfCommand);
      def.PrimaryKey = true;
      PrimaryKeyColumns.push_back(column);
    } else if (IsWord("UNIQUE")) {
      // Each UNIQUE column later gets a single-column index of its own from AddUniqueIndexes.
      def.Unique = true;
      UniqueColumns.push_back(def.Name);
      ReadNextToken();
    } else {
      NextOption();  // an unknown word is passed over
    }
  }
}

void TSQLMemDDLTableManipulation::ParseDefault(TSQLFieldDef& def) {
  // A second DEFAULT on the same column is an error.
  if (def.DefaultSpecified)
    SQLMemError(SQLMemCode::DDLTableManipulationParseDefaultDefaultDeclaredTwice, SQLMemDefaultDeclaredTwice,
                {def.Name});
  Next(SQLMemCode::DDLTableManipulationParseDefaultEndOfCommand);
  def.DefaultSpecified = true;
  // DEFAULT NULL keeps an empty value; it is typed below only in the expression branch.
  if (IsWord("NULL")) {
    def.DefaultValue.SetNull();
    ReadNextToken();
    return;
  }
  // Evaluated once, here: a DEFAULT CURRENT_DATE stores the day the table was made.
  TSQLMemExpression expression;
  // The expression gets the statement's parameters and database context, then parses straight from
  // lexer_.
  expression.SetParams(context_.Params);
  expression.InMemory = context_.InMemory;
  expression.DatabaseName = context_.DatabaseName;
  expression.SessionName = context_.SessionName;
  expression.ParseValueExpression(lexer_);
  // A default may not refer to columns.
  expression.CheckNoFields();
  // When GetValue gives null, DefaultValue is left as it was before the typing below.
  const TSQLMemVariant* value = expression.GetValue(true);
  if (value != nullptr) def.DefaultValue.Assign(*value, true);
  // The value is made to match the column's data type: an empty value only takes the type, while
  // any other value is converted. The column's type is known because options follow the type.
  const Integer dataType = FieldTypeToDataType(def.FieldType);
  if (def.DefaultValue.IsNull())
    def.DefaultValue.SetDataType(dataType);
  else
    def.DefaultValue.ConvertTo(dataType);
  // The expression parser has read from lexer_ itself, so token_ is brought back in step before
  // the options loop continues.
  ReadCurrentToken();
}

// Consumes any run of ASC, DESC, CASE and NOCASE; each one needs a following token, else endCode
// is raised. It stops on the first other token.
void TSQLMemDDLTableManipulation::ParseKeyModifiers(TSQLMemDDLKeyColumn& column, TSQLMemErrorCode endCode) {
  while (ApplyKeyModifier(token_, column)) Next(endCode);
}

// ---------------------------------------------------------------- PRIMARY KEY and FOREIGN KEY

void TSQLMemDDLTableManipulation::ParseKeyColumns(AnsiString& name, const TKeyListCodes& codes,
                                                  const std::function<void()>& column) {
  // An optional name before "(" names the constraint or key.
  if (IsName()) {
    name = token_.Text;
    Next(codes.end);
  }
  if (!IsOpen(token_)) TokenError(codes.openParen, SQLMemOpenParenExpected);
  // Each pass reads a column name. The callback must move token_ past the column and any modifiers
  // onto "," or ")". The loop ends with token_ on ")", which the caller steps over.
  for (;;) {
    Next(codes.end);
    if (!IsNameOrWord(token_)) TokenError(codes.fieldName, SQLMemFieldNameExpected);
    column();
    if (IsClose(token_)) break;
    if (!IsComma(token_)) TokenError(codes.closeOrComma, SQLMemCloseParenOrCommaExpected);
  }
}

// Entered with token_ on PRIMARY. For example, PRIMARY KEY pk (a DESC, b) gives PrimaryKeyName
// "pk" and key columns a (descending) and b.
void TSQLMemDDLTableManipulation::ParsePrimaryKey() {
  Next(SQLMemCode::DDLTableManipulationParseEndOfCommand);
  if (IsWord("KEY")) Next(SQLMemCode::DDLTableManipulationParseEndOfCommand);
  ParseKeyColumns(PrimaryKeyName,
                  {SQLMemCode::DDLTableManipulationParseEndOfCommand,
                   SQLMemCode::DDLTableManipulationParsePrimaryKeyOpenParenExpected,
                   SQLMemCode::DDLTableManipulationParsePrimaryKeyFieldNameExpected,
                   SQLMemCode::DDLTableManipulationParsePrimaryKeyCloseParenOrCommaExpected},
                  [this] {
                    TSQLMemDDLKeyColumn column{token_.Text};
                    Next(SQLMemCode::DDLTableManipulationParseEndOfCommand);
                    ParseKeyModifiers(column, SQLMemCode::DDLTableManipulationParseEndOfCommand);
                    PrimaryKeyColumns.push_back(column);
                  });
  ReadNextToken();
}

// Entered with token_ on ON. The next word must be first, or second when one is given. The action
// defaults to fkaCascade, which is kept only for CASCADE, and token_ ends past the last word of
// the action.
Byte TSQLMemDDLTableManipulation::ParseReferentialAction(TSQLMemErrorCode code, const char* first, const char* second,
                                                         bool& isUpdate) {
  Next(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsWord(first) && (second == nullptr || !IsWord(second))) TokenExpectedError(code, "UPDATE or DELETE");
  isUpdate = IsWord("UPDATE");
  Next(SQLMemCode::UnexpectedEndOfCommand);
  Byte action = fkaCascade;
  if (IsWord("SET")) {
    Next(SQLMemCode::UnexpectedEndOfCommand);
    if (IsWord("NULL")) {
      action = fkaSetNull;
    } else if (IsWord("DEFAULT")) {
      action = fkaSetDefault;
    } else {
      TokenExpectedError(SQLMemCode::DDLTableManipulationParseReferentialActionTokenExpectedAfterSet,
                         "NULL or DEFAULT");
    }
  } else if (IsWord("NO")) {
    Next(SQLMemCode::UnexpectedEndOfCommand);
    if (!IsWord("ACTION"))
      TokenExpectedError(SQLMemCode::DDLTableManipulationParseReferentialActionActionExpected, "ACTION");
    action = fkaNoAction;
  } else if (!IsWord("CASCADE")) {
    TokenExpectedError(SQLMemCode::DDLTableManipulationParseReferentialActionTokenExpectedAction,
                       "CASCADE or SET or NO");
  }
  ReadNextToken();
  return action;
}

// Entered with token_ on FOREIGN. The key definition is added before parsing and is filled in as
// each part is read.
void TSQLMemDDLTableManipulation::ParseForeignKey() {
  if (ForeignKeys == nullptr) ForeignKeys = std::make_unique<TSQLMemForeignKeyDefs>();
  TSQLMemForeignKeyDef& key = *ForeignKeys->Add();
  Next(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsWord("KEY")) TokenExpectedError(SQLMemCode::DDLTableManipulationParseForeignKeyKeyExpected, "KEY");
  Next(SQLMemCode::UnexpectedEndOfCommand);
  ParseKeyColumns(key.Name,
                  {SQLMemCode::UnexpectedEndOfCommand, SQLMemCode::DDLTableManipulationParseForeignKeyOpenParenExpected,
                   SQLMemCode::DDLTableManipulationParseForeignKeyFieldNameExpected,
                   SQLMemCode::DDLTableManipulationParseForeignKeyCloseParenOrCommaExpected},
                  [this, &key] {
                    // Foreign key columns are joined with ";", unlike the "," of index keys, and
                    // take no ASC or DESC modifiers.
                    if (!key.Fields.empty()) key.Fields += ";";
                    key.Fields += token_.Text;
                    Next(SQLMemCode::UnexpectedEndOfCommand);
                  });
  // Steps from the list's ")" to REFERENCES.
  Next(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsWord("REFERENCES"))
    TokenExpectedError(SQLMemCode::DDLTableManipulationParseForeignKeyReferencesExpected, "REFERENCES");
  Next(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsName()) TokenError(SQLMemCode::DDLTableManipulationParseForeignKeyTableNameExpected, SQLMemTableNameExpected);
  // Only the referenced table's name is read; no column list follows it here.
  key.ReferenceTableName = token_.Text;
  ReadNextToken();
  // MATCH is optional and takes FULL or PARTIAL.
  if (IsWord("MATCH")) {
    Next(SQLMemCode::UnexpectedEndOfCommand);
    if (IsWord("FULL")) {
      key.MatchType = fkmFull;
    } else if (IsWord("PARTIAL")) {
      key.MatchType = fkmPartial;
    } else {
      TokenExpectedError(SQLMemCode::DDLTableManipulationParseForeignKeyTokenExpected, "FULL or PARTIAL");
    }
    ReadNextToken();
  }
  // Up to two ON clauses follow, and the second must be the other kind. For example, ON DELETE SET
  // NULL ON UPDATE CASCADE gives DeleteAction fkaSetNull and UpdateAction fkaCascade. An action
  // not given keeps the value the definition was made with.
  if (!IsWord("ON")) return;
  bool isUpdate = false;
  Byte action = ParseReferentialAction(SQLMemCode::DDLTableManipulationParseForeignKeyParseReferentialActionFirst,
                                       "UPDATE", "DELETE", isUpdate);
  (isUpdate ? key.UpdateAction : key.DeleteAction) = action;
  if (!IsWord("ON")) return;
  const bool firstWasUpdate = isUpdate;
  action = ParseReferentialAction(SQLMemCode::DDLTableManipulationParseForeignKeyParseReferentialActionSecond,
                                  firstWasUpdate ? "DELETE" : "UPDATE", nullptr, isUpdate);
  (isUpdate ? key.UpdateAction : key.DeleteAction) = action;
}

// ---------------------------------------------------------------- execution steps

std::unique_ptr<TSQLMemTable> TSQLMemDDLTableManipulation::NewTable() const {
  // The caller owns the table, so it is freed when an Execute leaves by an exception.
  std::unique_ptr<TSQLMemTable> table(New<TSQLMemTable>(nullptr));
  SetupTable(*table);
  return table;
}

void TSQLMemDDLTableManipulation::AddPrimaryKeyIndex(TSQLMemTable& table, bool created) const {
  // Without key columns no primary index is added, even when a key name was parsed.
  if (PrimaryKeyColumns.empty()) return;
  AnsiString name = PrimaryKeyName;
  // With no name given, the index is named after its columns. For example, key columns id and code
  // give the base "C_PK$id$code", plus a suffix that no index of the table uses.
  if (name.empty()) {
    AnsiString base = "C_PK";
    for (const TSQLMemDDLKeyColumn& column : PrimaryKeyColumns) base += "$" + column.Name;
    name = UniqueIndexName(table, base);
  }
  AddIndexDef(table, created, name, PrimaryKeyColumns, ixPrimary);
}

void TSQLMemDDLTableManipulation::AddUniqueIndexes(TSQLMemTable& table, bool created) const {
  // Each unique column gets its own index, named from "C_Unique$" and the column name plus a
  // unique suffix.
  for (const AnsiString& column : UniqueColumns)
    AddIndexDef(table, created, UniqueIndexName(table, "C_Unique$" + column), {TSQLMemDDLKeyColumn{column}},
                ixUnique);
}
