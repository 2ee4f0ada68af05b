// The statements that make, change and remove tables: CREATE TABLE, DROP TABLE, ALTER TABLE and
// RENAME TABLE. Each parses itself when made and runs through a table component of its own, made for
// the one execution and freed on every path; none yields rows.
#pragma once
#include <vector>

#include "engine/sql/SQLMemDDLTableManipulation.h"

class TSQLMemDDLCreateTable : public TSQLMemDDLTableManipulation {
 public:
  using TSQLMemDDLTableManipulation::TSQLMemDDLTableManipulation;
  void Parse() override;
  // SQLMemCode::DDLCreateTableExecuteTableAlreadyExists when the table exists; a failure of the
  // indexes, foreign keys or the creation becomes SQLMemCode::DDLCreateTableExecuteErrorCreatingTable.
  void Execute(bool makeDataSet, bool& readOnly, bool requestLive) override;
};

class TSQLMemDDLDropTable : public TSQLMemDDLTableManipulation {
 public:
  using TSQLMemDDLTableManipulation::TSQLMemDDLTableManipulation;
  void Parse() override;
  // A missing table is no error; a failure becomes SQLMemCode::DDLDropTableExecuteErrorDroppingTable.
  void Execute(bool makeDataSet, bool& readOnly, bool requestLive) override;

  bool Cascade = false;  // the foreign keys of other tables that refer to it go too
};

// What an ALTER TABLE does; the values are stored.
enum TSQLMemAlterAction : Byte {
  aaAddColumns = 0,
  aaDropColumns = 1,
  aaAlterColumns = 2,
  aaRenameColumn = 3,
  aaRenameTable = 4,
  aaDropConstraint = 5,
  aaAddPrimaryKey = 6,
  aaAddForeignKey = 7,
};

class TSQLMemDDLAlterTable : public TSQLMemDDLTableManipulation {
 public:
  using TSQLMemDDLTableManipulation::TSQLMemDDLTableManipulation;
  void Parse() override;
  // Column changes rebuild the table with its records (a failed rebuild raises
  // SQLMemCode::DDLAlterTableAlterRestructureTableError); any failure becomes
  // SQLMemCode::DDLAlterTableExecuteErrorAlteringTable.
  void Execute(bool makeDataSet, bool& readOnly, bool requestLive) override;

  Byte Action = aaAddColumns;
  std::vector<AnsiString> DropColumns;
  std::vector<AnsiString> RenameFrom;
  std::vector<AnsiString> RenameTo;
  AnsiString NewTableName;
  AnsiString ConstraintName;
  bool Cascade = false;

 protected:
  // Token stands on the alteration's first word.
  void ParseAlteration();

 private:
  void ParseAdd();
  void ParseDrop();
  void ParseRename();
  // The name that follows the current token, Token then past it; another token raises code with
  // message, the end of the command SQLMemCode::UnexpectedEndOfCommand.
  AnsiString ReadNextName(TSQLMemErrorCode code, const char* message);
  void ExpectCloseOfOpenedList();
  void Alter(TSQLMemTable& table);
};

// RENAME [TABLE] t TO t2: ALTER TABLE t RENAME TO t2 in another spelling.
class TSQLMemDDLRenameTable : public TSQLMemDDLAlterTable {
 public:
  using TSQLMemDDLAlterTable::TSQLMemDDLAlterTable;
  void Parse() override;
};
