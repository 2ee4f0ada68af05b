// The local cursor's SQL script of its table, in the engine's own dialect: the statements that drop
// and create the table (fields, primary key, foreign keys), those that drop and create its other
// indexes, and one INSERT per record the cursor sees. Pieces are joined by single blanks, lines end
// with CR LF and items of a list start with a TAB.
#include <cstring>
#include <initializer_list>

#include "engine/foundation/SQLMemCompression.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "vcl/rtl/DateUtils.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumConv.h"

namespace {

// The line end of every statement and of every list item, so the script has CR LF endings whatever
// the platform.
constexpr char kCrLf[] = "\r\n";
// The largest Int64: an autoincrement field whose MaxValue equals it is written as NOMAXVALUE
// instead of a number.
constexpr Int64 kLargestInt64 = 9223372036854775807;

// Puts one blank between pieces. A blank is added only once text is non-empty, so leading empty
// pieces add nothing. Example: {"DROP", "TABLE", "T", "CASCADE"} gives "DROP TABLE T CASCADE".
AnsiString Join(std::initializer_list<AnsiString> pieces) {
  AnsiString text;
  for (const AnsiString& piece : pieces) {
    if (!text.empty()) text += ' ';
    text += piece;
  }
  return text;
}

// The SQL type name of a field type: the first row of the type map that has it; empty when none does.
AnsiString DataTypeName(Integer fieldType) {
  for (const TSQLFieldType& row : TypeMap)
    if (row.fieldType == fieldType) return row.name;
  return AnsiString();
}

// Wraps text in single quotes and doubles every quote inside it, so the parser reads the value
// back unchanged: it's becomes 'it''s'.
AnsiString Quoted(const AnsiString& text) {
  AnsiString quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Floating text with a point, whatever the process-wide separator is: the script is read back by
// the engine's parser, not by the user's locale.
AnsiString PointFloatText(double value) {
  TFormatSettings settings = FormatSettings();
  settings.DecimalSeparator = '.';
  return FloatToStr(value, settings);
}

// The data types that ConstantText writes through PointFloatText rather than in their own text
// form.
bool IsFloatDataType(Integer dataType) {
  return dataType == edtSingle || dataType == edtDouble || dataType == edtExtended || dataType == edtCurrency;
}

// A default or check value: strings quoted, floats with a point, others in their text form.
AnsiString ConstantText(const TSQLMemVariant& value) {
  if (IsTextDataType(value.DataType())) return Quoted(value.GetAsString());
  if (IsFloatDataType(value.DataType())) return PointFloatText(value.GetAsDouble());
  return value.GetAsString();
}

// Writes a date, time or date-time as a TODATE call with an explicit month-first format, so
// reading it back does not depend on the locale's date order. The variant is read by its own type,
// and each decoded part is written without zero padding.
AnsiString DateTimeValueText(const TSQLMemVariant& value) {
  TDateTime moment = 0;
  switch (value.DataType()) {
    case edtDate: moment = value.GetAsDate(); break;
    case edtTime: moment = value.GetAsTime(); break;
    default: moment = value.GetAsDateTime(); break;
  }
  Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDateTime(moment, year, month, day, hour, minute, second, ms);
  const auto n = [](Word part) { return IntToStr(part); };
  return "TODATE('" + n(month) + "/" + n(day) + "/" + n(year) + " " + n(hour) + ":" + n(minute) + ":" + n(second) +
         ":" + n(ms) + "','M/D/YYYY H24:N:S:Z')";
}

// A value of an INSERT statement.
AnsiString InsertValueText(const TSQLMemVariant& value) {
  // A null value of any type is written as NULL before its type is looked at.
  if (value.IsNull()) return "NULL";
  const Byte type = value.DataType();
  // BLOB bytes go out as MIME64 text inside TOBLOB, so binary content survives in a text script.
  if (IsBLOBDataType(type)) {
    // The cursor reads a BLOB with a terminator (two zero bytes for a wide memo) after its bytes.
    const Integer bytes = value.DataSize() - (type == edtWideMemo ? 2 : 1);
    // A BLOB that holds nothing before its terminator is written as NULL rather than as an empty
    // TOBLOB. Example: a memo with DataSize 1 holds only its terminator, so bytes is 0.
    if (bytes <= 0) return "NULL";
    return Join({"TOBLOB", "('" + BinaryToMime64(value.Data(), bytes) + "',MIME64)"});
  }
  // Date and time values take the TODATE form, and everything else goes through ConstantText, as
  // defaults and checks do.
  if (IsDateTimeDataType(type)) return DateTimeValueText(value);
  return ConstantText(value);
}

// Appends the parts of the script to the caller's text. It holds references to the cursor, the
// options and the text, so it must not outlive them.
class ScriptWriter {
 public:
  ScriptWriter(TSQLMemLocalCursor& cursor, const TSQLMemLocalCursor::ScriptOptions& options, AnsiString& text)
      : cursor_(cursor), options_(options), text_(text) {
    // The table as every statement names it, computed once: bracketed under BracketNames and
    // prefixed by MEMORY for an in-memory table, e.g. "MEMORY [T]".
    table_ = cursor.InMemory != 0 ? "MEMORY " + Name(cursor.TableName) : Name(cursor.TableName);
  }

  void WriteCreateTable();
  void WriteIndexes();
  void WriteInserts();

 private:
  // Every table, field, index and key name passes through here, so BracketNames applies to all of
  // them alike.
  AnsiString Name(const AnsiString& name) const { return options_.BracketNames ? "[" + name + "]" : name; }
  AnsiString ColumnText(const TSQLMemFieldDef& field) const;
  AnsiString TypeText(const TSQLMemFieldDef& field) const;
  AnsiString ConstraintText(const TSQLMemFieldDef& field) const;
  AnsiString IndexColumnText(const TSQLMemIndexColumn& column) const;
  AnsiString ForeignKeyText(const TSQLMemConstraintDefForeignKeyAction& key) const;
  void WriteInsert();

  TSQLMemLocalCursor& cursor_;
  const TSQLMemLocalCursor::ScriptOptions& options_;
  AnsiString& text_;
  AnsiString table_;
};

// The type part of a column. An autoincrement field is written as the autoincrement type wrapping
// the field's own type and its sequence settings, with a MinValue of 0 written as NOMINVALUE. For
// InitialValue 1, Increment 1, MinValue 0, MaxValue the largest Int64 and Cycle 0, the settings
// read "INITIALVALUE 1 INCREMENT 1 NOMINVALUE NOMAXVALUE NOCYCLED".
AnsiString ScriptWriter::TypeText(const TSQLMemFieldDef& field) const {
  AnsiString type;
  if (IsAutoIncFieldType(field.FieldType)) {
    type = " " + DataTypeName(sftAutoInc) + " (" +
           Join({DataTypeName(field.FieldType), "INITIALVALUE", IntToStr(field.InitialValue), "INCREMENT",
                 IntToStr(field.Increment), field.MinValue == 0 ? "NOMINVALUE" : Join({"MINVALUE", IntToStr(field.MinValue)}),
                 field.MaxValue == kLargestInt64 ? "NOMAXVALUE" : Join({"MAXVALUE", IntToStr(field.MaxValue)}),
                 field.Cycle != 0 ? "CYCLED" : "NOCYCLED"}) +
           ")";
  } else {
    type = DataTypeName(field.FieldType);
    // Only string and bytes types carry a size, e.g. " (20)" for a Size of 20.
    if (IsStringFieldType(field.FieldType) || IsBytesFieldType(field.FieldType))
      type += " (" + IntToStr(field.Size) + ")";
  }
  // A BLOB field adds its block size, its compression algorithm by name and its compression level,
  // whichever branch built the type.
  if (IsBLOBDataType(field.DataType))
    type += " " + Join({"BLOBBLOCKSIZE", IntToStr(field.BLOBBlockSize), "BLOBCOMPRESSIONALGORITHM",
                        CompressionAlgorithmName(field.BLOBCompressionAlgorithm), "BLOBCOMPRESSIONMODE",
                        IntToStr(field.BLOBCompressionLevel)});
  if (!field.DefaultValue.IsNull()) type += " DEFAULT " + ConstantText(field.DefaultValue);
  return type;
}

// Scans all of the cursor's constraint definitions for this field's column-level ones: NOT NULL
// and check constraints whose Name3 matches the field name under SameNameText. Each match adds its
// own clause, so two matching constraints give two clauses.
AnsiString ScriptWriter::ConstraintText(const TSQLMemFieldDef& field) const {
  AnsiString text;
  const TSQLMemConstraintDefs& constraints = *cursor_.ConstraintDefs;
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    const TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(i);
    if (constraint.Kind != ckNotNull && constraint.Kind != ckCheck) continue;
    if (!SameNameText(static_cast<const TSQLMemConstraintDefNamed&>(constraint).Name3, field.Name)) continue;
    if (constraint.Kind == ckNotNull) {
      text += " NOT NULL";
      continue;
    }
    const auto& check = static_cast<const TSQLMemConstraintDefCheck&>(constraint);
    // A check constraint contributes only the bounds it has, and one with neither bound adds
    // nothing.
    if (!check.MinValue.IsNull()) text += " MINVALUE " + ConstantText(check.MinValue);
    if (!check.MaxValue.IsNull()) text += " MAXVALUE " + ConstantText(check.MaxValue);
  }
  return text;
}

AnsiString ScriptWriter::ColumnText(const TSQLMemFieldDef& field) const {
  return Name(field.Name) + " " + TypeText(field) + ConstraintText(field);
}

// An index column is its name followed by DESC and NOCASE when set. It is used both for the
// primary key in CREATE TABLE and for CREATE INDEX.
AnsiString ScriptWriter::IndexColumnText(const TSQLMemIndexColumn& column) const {
  AnsiString text = Name(column.Name);
  if (column.Descending != 0) text += " DESC";
  if (column.CaseInsensitive != 0) text += " NOCASE";
  return text;
}

// Builds the FOREIGN KEY list item: the key's columns separated by a comma and a blank, then the
// related table, the match type and the delete and update actions.
AnsiString ScriptWriter::ForeignKeyText(const TSQLMemConstraintDefForeignKeyAction& key) const {
  AnsiString columns;
  for (const TSQLMemConstraintColumn& column : key.Columns) columns += (columns.empty() ? "" : ", ") + Name(column.Name);
  AnsiString text = Join({"FOREIGN", "KEY", Name(key.Name), "("}) + columns + Join({")", "REFERENCES", Name(key.RelatedTableName)}) + " ";
  // MatchType 1 writes MATCH FULL and 2 writes MATCH PARTIAL; any other value writes no MATCH
  // clause.
  if (key.MatchType == 1) text += "MATCH FULL";
  if (key.MatchType == 2) text += "MATCH PARTIAL";
  // Maps an action kind to its ON clause. Kinds other than 1 to 4 give empty text, so that event's
  // clause is left out.
  const auto action = [](const char* event, Byte kind) -> AnsiString {
    const AnsiString on = AnsiString(" ON ") + event + " ";
    switch (kind) {
      case 1: return on + "CASCADE";
      case 2: return on + Join({"SET", "NULL"});
      case 3: return on + Join({"SET", "DEFAULT"});
      case 4: return on + Join({"NO", "ACTION"});
      default: return AnsiString();
    }
  };
  return text + action("DELETE", key.DeleteAction) + action("UPDATE", key.UpdateAction);
}

// DROP TABLE comes first, and only under DropTable, so replaying the script replaces an existing
// table. Fields are list items separated by a comma and CR LF; each primary index, then each
// foreign key, follows as a further item before the closing parenthesis.
void ScriptWriter::WriteCreateTable() {
  if (options_.DropTable) text_ += Join({"DROP", "TABLE", table_, "CASCADE"}) + ";" + kCrLf;
  text_ += Join({"CREATE", "TABLE", table_, "("}) + kCrLf;
  const TSQLMemFieldDefs& fields = *cursor_.FieldDefs;
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    if (i > 0) text_ += AnsiString(",") + kCrLf;
    text_ += "\t" + ColumnText(fields.GetFieldDef(i));
  }
  const TSQLMemIndexDefs& indexes = *cursor_.IndexDefs;
  for (Integer i = 0; i < indexes.GetCount(); ++i) {
    const TSQLMemIndexDef& index = indexes.GetItem(i);
    // Only primary indexes are written here, and WriteIndexes skips exactly these, so no index is
    // scripted twice.
    if (index.Primary == 0) continue;
    AnsiString columns;
    for (Integer c = 0; c < index.GetColumnCount(); ++c)
      columns += (c > 0 ? ", " : "") + IndexColumnText(index.GetColumn(c));
    text_ += AnsiString(",") + kCrLf + Join({"PRIMARY", "KEY", Name(index.Name), "("}) + columns + ")";
  }
  const TSQLMemConstraintDefs& constraints = *cursor_.ConstraintDefs;
  for (Integer i = 0; i < constraints.GetCount(); ++i) {
    const TSQLMemConstraintDef& constraint = constraints.GetConstraintDef(i);
    if (constraint.Kind != ckForeignKey) continue;
    text_ += AnsiString(",") + kCrLf +
             ForeignKeyText(static_cast<const TSQLMemConstraintDefForeignKeyAction&>(constraint));
  }
  text_ += AnsiString(kCrLf) + ");" + kCrLf;
}

// For each non-primary index, writes an optional DROP INDEX IF EXISTS, then CREATE INDEX (UNIQUE
// when the index is) with one column per list item.
void ScriptWriter::WriteIndexes() {
  const TSQLMemIndexDefs& indexes = *cursor_.IndexDefs;
  for (Integer i = 0; i < indexes.GetCount(); ++i) {
    const TSQLMemIndexDef& index = indexes.GetItem(i);
    if (index.Primary != 0) continue;
    if (options_.DropIndexes)
      text_ += Join({"DROP", "INDEX", "IF", "EXISTS"}) + " " + table_ + "." + Name(index.Name) + ";" + kCrLf;
    text_ += (index.Unique != 0 ? Join({"CREATE", "UNIQUE", "INDEX", Name(index.Name), "ON", table_, "("})
                                : Join({"CREATE", "INDEX", Name(index.Name), "ON", table_, "("})) +
             kCrLf;
    for (Integer c = 0; c < index.GetColumnCount(); ++c) {
      if (c > 0) text_ += AnsiString(",") + kCrLf;
      text_ += "\t" + IndexColumnText(index.GetColumn(c));
    }
    text_ += AnsiString(kCrLf) + ");" + kCrLf;
  }
}

// Writes the INSERT for the record in the current buffer, reading every field that is not left
// out, in field order.
void ScriptWriter::WriteInsert() {
  const TSQLMemFieldDefs& fields = *cursor_.FieldDefs;
  AnsiString columns, values;
  bool leftOut = false;
  for (Integer i = 0; i < fields.GetCount(); ++i) {
    const TSQLMemFieldDef& field = fields.GetFieldDef(i);
    // With IncludeBLOBs off, every BLOB field is skipped. leftOut then makes the statement name
    // its columns, since the values no longer follow the table's field order.
    if (!options_.IncludeBLOBs && IsBLOBDataType(field.DataType)) {
      leftOut = true;
      continue;
    }
    TSQLMemVariant value;
    cursor_.GetFieldValue(value, i, false, true);
    // values is non-empty after its first item, because each item starts with a TAB, so separators
    // go before every item but the first.
    if (!values.empty()) {
      values += AnsiString(",") + kCrLf;
      columns += ", ";
    }
    values += "\t" + InsertValueText(value);
    columns += Name(field.Name);
  }
  // Without left-out fields the column list is omitted, and the values follow all of the table's
  // fields.
  text_ += Join({"INSERT", "INTO", table_}) + " " + (leftOut ? "(" + columns + ") " : AnsiString()) + "VALUES (" +
           kCrLf + values + kCrLf + ");" + kCrLf;
}

void ScriptWriter::WriteInserts() {
  // The walk uses a scratch buffer and puts the cursor back where it was, also when a read fails.
  struct PositionKeeper {
    TSQLMemLocalCursor& cursor;
    Byte* savedBuffer;
    void* bookmark;
    ~PositionKeeper() {
      Byte* scratch = cursor.CurrentRecordBuffer;
      cursor.CurrentRecordBuffer = savedBuffer;
      try {
        cursor.CloseBLOBStreams(false);
      } catch (...) {  // the readers opened by the walk store nothing
      }
      cursor.FreeRecordBuffer(scratch);
      cursor.SetBookmark(bookmark);
      cursor.FreeBookmark(bookmark);
    }
  };
  // Closes all BLOB streams, readers and writers alike (writersOnly false), before the current
  // buffer is swapped out.
  cursor_.CloseBLOBStreams(false);
  Byte* scratch = cursor_.AllocRecordBuffer();
  void* bookmark = nullptr;
  // If taking the bookmark fails, the keeper does not exist yet, so the scratch buffer must be
  // freed here before the error goes on.
  try {
    bookmark = cursor_.GetBookmark();
  } catch (...) {
    cursor_.FreeRecordBuffer(scratch);
    throw;
  }
  // The keeper is made only once both the scratch buffer and the bookmark exist. From here on, its
  // destructor restores the buffer and the position on every way out.
  PositionKeeper keeper{cursor_, cursor_.CurrentRecordBuffer, bookmark};
  cursor_.CurrentRecordBuffer = scratch;
  // The walk starts before the first record, so GetRecord(1), which moves to the next record,
  // reads the first one.
  cursor_.SetBeginOfData();
  for (;;) {
    // GetRecord answers 0 for a record read, 1 or 2 for BOF or EOF, and 3 for an error. Only 0
    // continues the walk; BOF or EOF ends it quietly.
    const Byte result = cursor_.GetRecord(1);
    if (result == 0) {
      WriteInsert();
      continue;
    }
    // A record that cannot be read ends the script with the table's own message, never with a
    // script that silently lacks the rest of the records; a result code the cursor left stands as
    // the native error.
    if (result == 3)
      SQLMemError(cursor_.ResultCode != 0 ? TSQLMemErrorCode(cursor_.ResultCode) : SQLMemCode::LocalCursorTableNotFound,
                  cursor_.ErrorText);
    break;
  }
}

}  // namespace

// Clears text first, so a failing OpenTableData leaves it empty. The parts follow in replay order:
// the table, then its indexes, then the records.
void TSQLMemLocalCursor::ExportTableToSQL(const ScriptOptions& options, AnsiString& text) {
  text.clear();
  // Raises LocalCursorTableNotFound when no table is attached to the cursor.
  OpenTableData(SQLMemCode::LocalCursorTableNotFound);
  ScriptWriter writer(*this, options, text);
  if (options.CreateTable) writer.WriteCreateTable();
  if (options.Indexes) writer.WriteIndexes();
  if (options.Data) writer.WriteInserts();
}
