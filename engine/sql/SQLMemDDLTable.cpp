/*
 * Parses and runs CREATE TABLE, DROP TABLE, ALTER TABLE and RENAME TABLE on top of the shared
 * services of TSQLMemDDLTableManipulation. Each Parse reads the table name and its own clause,
 * then calls the base Parse, which rejects any token left over. Each Execute sets RowsAffected to
 * 0, gets a fresh table component from NewTable, and turns failures inside its try into the
 * statement's own error code carrying the original message. ALTER parsing only records an Action
 * and its operands. Alter then edits the table's definition copies, and restructures only when
 * columns or the primary key change.
 */
#include "engine/sql/SQLMemDDLTable.h"

#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "vcl/rtl/Exceptions.h"

// ---------------------------------------------------------------- CREATE TABLE

void TSQLMemDDLCreateTable::Parse() {
  // With no token after the current one, the command is reported as blank.
  if (!ReadNextToken()) SQLMemError(SQLMemCode::DDLCreateTableParseBlankSQLCommand, SQLMemBlankSQLCommand);
  ParseTableName();
  // Passing false, false lets the list hold PRIMARY KEY and FOREIGN KEY clauses besides columns,
  // and makes the list open with its own "(".
  ParseElementList(false, false);
  TSQLMemDDLTableManipulation::Parse();
}

void TSQLMemDDLCreateTable::Execute(bool, bool&, bool) {
  RowsAffected = 0;
  std::unique_ptr<TSQLMemTable> table = NewTable();
  // Both definition lists are cleared so the table gets exactly the parsed columns, in order. Each
  // column is added by name, then ApplyTo copies its type and only the options the statement gave.
  table->FieldDefs().Clear();
  table->AdvFieldDefs().Clear();
  for (Integer i = 0; i < ColumnDefs.Count(); ++i) {
    TSQLMemAdvFieldDef& def = *table->AdvFieldDefs().Add();
    def.Name = ColumnDefs.Items(i).Name;
    ColumnDefs.Items(i).ApplyTo(def);
  }
  // CreateTable would replace an in-memory table of that name.
  if (table->Exists())
    SQLMemError(SQLMemCode::DDLCreateTableExecuteTableAlreadyExists, SQLMemTableAlreadyExists, {TableName});
  // The existence check is raised before this try, so its own code is not rewritten as
  // DDLCreateTableExecuteErrorCreatingTable.
  try {
    // With created set to true, the key and unique indexes go into both the index definitions and
    // their copy before CreateTable builds the table.
    AddPrimaryKeyIndex(*table, true);
    AddUniqueIndexes(*table, true);
    if (ForeignKeys != nullptr) table->ForeignKeyDefs().Assign(ForeignKeys.get());
    table->CreateTable();
  } catch (const Exception& e) {
    SQLMemError(SQLMemCode::DDLCreateTableExecuteErrorCreatingTable, SQLMemErrorCreatingTable, {e.Message()});
  }
}

// ---------------------------------------------------------------- DROP TABLE

void TSQLMemDDLDropTable::Parse() {
  if (!ReadNextToken()) SQLMemError(SQLMemCode::DDLDropTableParseBlankSQLCommand, SQLMemBlankSQLCommand);
  ParseTableName();
  // RESTRICT or CASCADE is optional; without either, Cascade keeps its default of false.
  ReadRestrictOrCascade(Cascade);
  TSQLMemDDLTableManipulation::Parse();
}

void TSQLMemDDLDropTable::Execute(bool, bool&, bool) {
  RowsAffected = 0;
  std::unique_ptr<TSQLMemTable> table = NewTable();
  table->SetExclusive(true);
  try {
    if (table->Exists()) table->DeleteTable(Cascade);
  } catch (const Exception& e) {
    SQLMemError(SQLMemCode::DDLDropTableExecuteErrorDroppingTable, SQLMemErrorDroppingTable, {e.Message()});
  }
}

// ---------------------------------------------------------------- ALTER TABLE

void TSQLMemDDLAlterTable::Parse() {
  if (!ReadNextToken()) SQLMemError(SQLMemCode::DDLAlterTableParseBlankSQLCommand, SQLMemBlankSQLCommand);
  ParseTableName();
  ParseAlteration();
  TSQLMemDDLTableManipulation::Parse();
}

void TSQLMemDDLAlterTable::ParseAlteration() {
  // The alteration word must be a reserved word. A non-keyword and an unknown keyword raise
  // different codes with the same message.
  if (AtEnd()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
  if (token_.TokenType != tktReservedWord)
    TokenError(SQLMemCode::DDLAlterTableParseAlterationAddDropAlterExpectedNoKeyword, SQLMemAddDropAlterExpected);
  if (IsWord("ADD")) {
    ParseAdd();
  } else if (IsWord("DROP")) {
    ParseDrop();
  } else if (IsWord("ALTER") || IsWord("MODIFY")) {
    Action = aaAlterColumns;
    // COLUMN is skipped only after ALTER. After MODIFY the next token must already be the list's
    // "(", because ParseElementList(true, false) requires one.
    const bool alter = IsWord("ALTER");
    Next(SQLMemCode::UnexpectedEndOfCommand);
    if (alter && IsWord("COLUMN")) Next(SQLMemCode::UnexpectedEndOfCommand);
    // Because columnsOnly is true, a word PRIMARY or FOREIGN here is read as a column name, not as
    // a key clause.
    ParseElementList(true, false);
  } else if (IsWord("RENAME")) {
    ParseRename();
  } else {
    TokenError(SQLMemCode::DDLAlterTableParseAlterationAddDropAlterExpectedUnknownKeyword, SQLMemAddDropAlterExpected);
  }
}

void TSQLMemDDLAlterTable::ExpectCloseOfOpenedList() {
  // Does nothing when the alteration did not start with "(". Otherwise the ")" must come next and
  // is stepped over, so the base Parse sees the end.
  if (!ListOpened) return;
  if (AtEnd()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
  if (token_.TokenType != tktRightParenthesis) TokenExpectedError(SQLMemCode::DDLTokenExpected, ")");
  ReadNextToken();
}

// ADD "(" [COLUMN] columns ")", ADD [COLUMN] "(" columns ")", ADD ["("] PRIMARY ..., ADD ["("] FOREIGN ...
void TSQLMemDDLAlterTable::ParseAdd() {
  Next(SQLMemCode::UnexpectedEndOfCommand);
  // The "(" may come before COLUMN; ListOpened records it for the closing check or for
  // ParseElementList.
  ListOpened = token_.TokenType == tktLeftParenthesis;
  if (ListOpened) Next(SQLMemCode::UnexpectedEndOfCommand);
  if (IsWord("COLUMN")) Next(SQLMemCode::UnexpectedEndOfCommand);
  // The token is still on PRIMARY or FOREIGN here; ParsePrimaryKey and ParseForeignKey step over
  // that keyword themselves.
  if (IsWord("PRIMARY")) {
    Action = aaAddPrimaryKey;
    ParsePrimaryKey();
    ExpectCloseOfOpenedList();
  } else if (IsWord("FOREIGN")) {
    Action = aaAddForeignKey;
    ParseForeignKey();
    ExpectCloseOfOpenedList();
  } else {
    Action = aaAddColumns;
    // The list reads its own closing ")".
    ParseElementList(true, ListOpened);
  }
}

AnsiString TSQLMemDDLAlterTable::ReadNextName(TSQLMemErrorCode code, const char* message) {
  Next(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsName()) TokenError(code, message);
  AnsiString name = token_.Text;
  ReadNextToken();
  return name;
}

// DROP [COLUMN] names, the names optionally in parentheses before or after COLUMN; DROP ["("]
// CONSTRAINT name [RESTRICT | CASCADE].
void TSQLMemDDLAlterTable::ParseDrop() {
  Next(SQLMemCode::UnexpectedEndOfCommand);
  ListOpened = token_.TokenType == tktLeftParenthesis;
  if (ListOpened) Next(SQLMemCode::UnexpectedEndOfCommand);
  if (IsWord("CONSTRAINT")) {
    Action = aaDropConstraint;
    ConstraintName =
        ReadNextName(SQLMemCode::DDLAlterTableParseDropConstraintNameExpected, SQLMemConstraintNameExpected);
    // RESTRICT or CASCADE is optional, but any other token must be the end of the command or the
    // ")" of an opened list.
    if (!ReadRestrictOrCascade(Cascade) && !AtEnd() && !(ListOpened && token_.TokenType == tktRightParenthesis))
      TokenExpectedError(SQLMemCode::DDLAlterTableParseDropTokenExpected, "CASCADE or RESTRICT");
  } else {
    Action = aaDropColumns;
    if (IsWord("COLUMN")) {
      Next(SQLMemCode::UnexpectedEndOfCommand);
      // A "(" after COLUMN opens the list only when none came before it, so both DROP (COLUMN a)
      // and DROP COLUMN (a) parse.
      if (!ListOpened && token_.TokenType == tktLeftParenthesis) {
        ListOpened = true;
        Next(SQLMemCode::UnexpectedEndOfCommand);
      }
    }
    ParseNameList(DropColumns);
  }
  // Runs for both the constraint and the column form.
  ExpectCloseOfOpenedList();
}

// RENAME [COLUMN] old TO new; RENAME TO new-table-name.
void TSQLMemDDLAlterTable::ParseRename() {
  Next(SQLMemCode::UnexpectedEndOfCommand);
  // RENAME TO with no column part renames the table itself.
  if (IsWord("TO")) {
    Action = aaRenameTable;
    NewTableName = ReadNextName(SQLMemCode::DDLTableTableNameExpected, SQLMemTableNameExpected);
    return;
  }
  Action = aaRenameColumn;
  if (IsWord("COLUMN")) Next(SQLMemCode::UnexpectedEndOfCommand);
  // Column names may be reserved words as well as names, both here and after TO.
  if (!IsName() && token_.TokenType != tktReservedWord)
    TokenError(SQLMemCode::DDLFieldNameExpected, SQLMemFieldNameExpected);
  // One pair is stored per statement; Alter still walks RenameFrom and RenameTo pair by pair.
  RenameFrom.push_back(token_.Text);
  Next(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsWord("TO")) TokenExpectedError(SQLMemCode::DDLAlterTableParseRenameToExpected, "TO");
  Next(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsName() && token_.TokenType != tktReservedWord)
    TokenError(SQLMemCode::DDLFieldNameExpected, SQLMemFieldNameExpected);
  RenameTo.push_back(token_.Text);
  // Steps past the new name so the base Parse can check for the end.
  ReadNextToken();
}

void TSQLMemDDLAlterTable::Execute(bool, bool&, bool) {
  RowsAffected = 0;
  std::unique_ptr<TSQLMemTable> table = NewTable();
  table->SetExclusive(true);
  try {
    // The open loads the copies of the definitions that the alteration edits, and proves that no one
    // else has the table.
    table->Open();
    table->Close();
    Alter(*table);
  } catch (const Exception& e) {
    SQLMemError(SQLMemCode::DDLAlterTableExecuteErrorAlteringTable, SQLMemErrorAlteringTable, {e.Message()});
  }
}

void TSQLMemDDLAlterTable::Alter(TSQLMemTable& table) {
  // The column cases edit the definitions copy that Open loaded; the restructure at the end
  // rebuilds the table from it.
  TSQLMemAdvFieldDefs& columns = table.AdvFieldDefsCopy();
  switch (Action) {
    case aaAddColumns:
      for (Integer i = 0; i < ColumnDefs.Count(); ++i) {
        const TSQLFieldDef& column = ColumnDefs.Items(i);
        // The lookup also sees columns added earlier in this loop. A name repeated within the
        // statement is refused, as is one the table already has.
        if (columns.FindByName(column.Name) != nullptr)
          SQLMemError(SQLMemCode::DDLAlterTableAlterFieldNameExists, SQLMemFieldNameExists, {column.Name});
        TSQLMemAdvFieldDef& def = *columns.Add();
        def.Name = column.Name;
        column.ApplyTo(def);
      }
      // With created set to false, unique indexes go only into the index copy that the restructure
      // builds.
      AddUniqueIndexes(table, false);
      break;
    case aaDropColumns:
      for (const AnsiString& name : DropColumns) columns.DeleteByName(name);
      break;
    case aaAlterColumns:
      // The column must exist. ApplyTo replaces its type and only the options this statement
      // states, so unstated options are kept.
      for (Integer i = 0; i < ColumnDefs.Count(); ++i) {
        const TSQLFieldDef& column = ColumnDefs.Items(i);
        TSQLMemAdvFieldDef* def = columns.FindByName(column.Name);
        if (def == nullptr)
          SQLMemError(SQLMemCode::DDLAlterTableAlterFieldNotFound, SQLMemFieldNotFound, {column.Name});
        column.ApplyTo(*def);
      }
      break;
    case aaRenameColumn:
      // Column renames, table renames, constraint drops and foreign keys are done by the table
      // itself and return without a restructure.
      for (std::size_t i = 0; i < RenameFrom.size(); ++i) table.RenameField(RenameFrom[i], RenameTo[i]);
      return;
    case aaRenameTable:
      table.RenameTable(NewTableName);
      return;
    case aaDropConstraint:
      table.DropConstraint(ConstraintName, Cascade);
      return;
    case aaAddPrimaryKey:
      AddPrimaryKeyIndex(table, false);
      break;
    case aaAddForeignKey:
      // ForeignKeys is null unless a FOREIGN clause was parsed; the null test in the loop
      // condition covers that case.
      for (Integer i = 0; ForeignKeys != nullptr && i < ForeignKeys->Count(); ++i)
        table.AddForeignKey(*ForeignKeys->Items(i));
      return;
    default:
      return;
  }
  // Only added, dropped and altered columns and an added primary key reach this restructure. A
  // false result raises an error with the log the table filled in.
  AnsiString log;
  if (!table.RestructureTable(log))
    SQLMemError(SQLMemCode::DDLAlterTableAlterRestructureTableError, SQLMemRestructureTableError, {log});
}

// ---------------------------------------------------------------- RENAME TABLE

void TSQLMemDDLRenameTable::Parse() {
  // Unlike the other Parse methods, no token is read first; the check runs on the current token.
  if (AtEnd()) SQLMemError(SQLMemCode::DDLRenameTableParseBlankSQLCommand, SQLMemBlankSQLCommand);
  ParseTableName();
  if (AtEnd()) EndOfCommandError(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsWord("TO")) TokenExpectedError(SQLMemCode::DDLRenameTableParseToExpected, "TO");
  Next(SQLMemCode::UnexpectedEndOfCommand);
  if (!IsName()) TokenError(SQLMemCode::DDLTableTableNameExpected, SQLMemTableNameExpected);
  // Setting aaRenameTable lets the inherited Execute and Alter perform the rename.
  Action = aaRenameTable;
  NewTableName = token_.Text;
  ReadNextToken();
  TSQLMemDDLTableManipulation::Parse();
}
