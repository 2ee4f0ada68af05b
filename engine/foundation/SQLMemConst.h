// The engine's vocabulary: the message table from which every raise site takes its text, the SQL
// keyword table that the lexer and the type routines index, the page kinds and a few shared strings.
#pragma once
#include <span>
#include <string_view>
#include "vcl/rtl/SysTypes.h"

// ---- Messages ----
// The texts stay exactly as the engine has always reported them, misspellings included. A raise site
// passes one to SQLMemError together with its own native code, e.g.
//   SQLMemError(SQLMemCode::ExprNodeFieldNilPointer, SQLMemNilPointer);
//   SQLMemError(SQLMemCode::GetRecordFieldDataCheckFieldNo, SQLMemInvalidFieldNumber, {fieldNo, fieldCount});
// A message is chosen by what went wrong, never looked up by a code: one code may carry different texts.

// Raised by the engine's foundation and storage.
inline constexpr char SQLMemInvalidFieldNumber[] = "Invalid field number - FieldNo = %d, FieldCount = %d";
// The text has no format specifiers, so a raise site passes only its native code and this text.
// The same holds for every constant below that has no specifier.
inline constexpr char SQLMemNilPointer[] = "Nil pointer occured";
// Takes three integers in this order: the field number, the memory offset, then the data size, one
// for each %d.
inline constexpr char SQLMemErrorGettingFieldData[] = "Error getting field data - FieldNo = %d, MemoryOffset = %d, MemoryDataSize = %d";
// The 0 is literal text, not a specifier, so the message takes no arguments.
inline constexpr char SQLMemInvalidRecordSize[] = "Invalid record size = 0";
inline constexpr char SQLMemErrorRetrievingRecord[] = "Error retreiving record";
inline constexpr char SQLMemCreateTableNoFieldsSpecified[] = "Error creating table - no fields were specified";
// The %s takes the table's name as a string. Passing a number in that place would not match the
// specifier.
inline constexpr char SQLMemTableNotFound[] = "Table not found, table name = %s";
inline constexpr char SQLMemCannotDeleteOpenTable[] = "Cannot delete table '%s'. Table is open by another dataset";
// Takes three integers: the position requested, the current position, then the stream's size. For
// example, asking for 500 in a 300-byte stream that stands at 120 reads "Cannot set stream
// position to 500. Position = 120, Size = 300".
inline constexpr char SQLMemCannotSetStreamPosition[] = "Cannot set stream position to %d. Position = %d, Size = %d";
// Takes the size found first, then the least size needed. A 10-byte stream that needs 20 reads
// "Stream size = 10 too small. Should be at least = 20".
inline constexpr char SQLMemStreamSizeTooSmall[] = "Stream size = %d too small. Should be at least = %d";
// Takes four integers: the algorithm id, the mode, the input length and the output length.
// CompressBuffer leaves outSize at 0 when it fails, so a site that passes that value shows
// "OutSize = 0".
inline constexpr char SQLMemCompressBufferFailed[] = "Compress buffer failed. CompAlg = %d, CompMode = %d, InSize = %d, OutSize = %d";
// Takes the algorithm id, the compressed length, then the output length; DecompressBuffer sets
// outSize to 0 when it fails. This text and the two after it all begin "Decompress buffer
// failed.", so only the native code and the named fields tell the three failures apart.
inline constexpr char SQLMemDecompressBufferFailed[] = "Decompress buffer failed. CompAlg = %d, InSize = %d, OutSize = %d";
// Takes the size actually produced first, then the size the block header states. A header that
// claims 4096 bytes whose block decodes to 4000 reads "UncompSize = 4000, Header.UncompSize =
// 4096".
inline constexpr char SQLMemDecompressSizeMismatch[] = "Decompress buffer failed. UncompSize = %d, Header.UncompSize = %d";
// Takes the checksum computed from the decoded bytes first, then the value stored in the block
// header.
inline constexpr char SQLMemDecompressCheckSumMismatch[] = "Decompress buffer failed. CheckSum = %d, Header.Crc32 = %d";
// Takes one integer: the number of bytes the read asked for.
inline constexpr char SQLMemCannotReadFromStream[] = "Cannot read from stream. ReadSize = %d";
// Takes the size found first, then the size expected.
inline constexpr char SQLMemInvalidStreamSize[] = "Invalid stream size = %d. Should be = %d";
inline constexpr char SQLMemErrorWritingToStream[] = "Error writing to stream";
// Takes four integers: the base-stream position of the write, the base size, the block's length,
// and how many bytes were written. The last number falls below the third when the write came up
// short.
inline constexpr char SQLMemCannotWriteBlockToStream[] = "Cannot write to stream. Position = %d, Stream size = %d, Block size = %d, Bytes Write = %d";
// Takes three integers: the size requested, the current uncompressed size, then the number of
// bytes being added between them.
inline constexpr char SQLMemInvalidExtensionSize[] = "Invalid extension size. NewSize = %d, UncompressedSize = %d, ExtensionSize = %d";
inline constexpr char SQLMemCannotCreateFile[] = "Cannot create file. FileName = %s";
// Takes the file name as a string, then the open mode as an integer.
inline constexpr char SQLMemCannotOpenFile[] = "Cannot open file. FileName = %s, Mode = %d";
// Takes the field number as an integer first, then the field name as a string. The arguments must
// follow the order of the specifiers.
inline constexpr char SQLMemBLOBFieldAlreadyOpened[] = "BLOB field already opened. FieldNo = %d, FieldName = %s";
inline constexpr char SQLMemCannotWriteReadOnlyStream[] = "Cannot write to read only stream";
// The read counterpart of the block-write text. It takes the position, the base size, the expected
// block length, then the bytes actually read; a short read shows a last number below the third.
inline constexpr char SQLMemCannotReadBlockFromStream[] = "Cannot read from stream. Position = %d, Stream size = %d, Block size = %d, Bytes Read = %d";
// Takes the record count found, then the limit.
inline constexpr char SQLMemInvalidRecordCount[] = "Invalid record count = %d. Limit is %d";
inline constexpr char SQLMemCannotRenameOpenTable[] = "Cannot rename table '%s'. Table is open by another dataset";
inline constexpr char SQLMemCannotLoadOpenTable[] = "Cannot load table '%s'. Table is open by another dataset";
inline constexpr char SQLMemCannotSaveOpenTable[] = "Cannot save table '%s'. Table is open by another dataset";
// Takes two strings: the signature read, then the signature expected.
inline constexpr char SQLMemInvalidSignature[] = "Invalid signature = %s. Should be %s";
// Both %f take floating-point values, not integers: the version read, then the version expected.
inline constexpr char SQLMemInvalidVersionNumber[] = "Invalid version number = %f. Should be %f";
// Takes the lengths of the first and the second list, in that order.
inline constexpr char SQLMemDifferentListsLength[] = "Error - different lists length. L1 = %d, L2 = %d";
inline constexpr char SQLMemNoProjectionFields[] = "No fields were specified while setting projection";
inline constexpr char SQLMemCannotFindField[] = "Cannot find field %s";
// Takes the condition number requested, then the number of conditions.
inline constexpr char SQLMemInvalidConditionNumber[] = "Invalid condition number = %d, count = %d";
// Takes three integers: the index, then the two parts of the record ID, which print with a space
// between them.
inline constexpr char SQLMemCannotFindRecordPosition[] = "Cannot find record position in index %d, RecordID = %d %d";
inline constexpr char SQLMemInvalidScanCondition[] = "Invalid scan condition - indexID = %d, count = %d";
inline constexpr char SQLMemNotReleasedPageAllocated[] = "Not released page is allocated";
// Takes the bit requested, then the number of bits.
inline constexpr char SQLMemInvalidBitNo[] = "Invalid bit no = %d, number of bits = %d";
// Takes the item requested, then the item count.
inline constexpr char SQLMemInvalidItemNumber[] = "Invalid item number - ItemNo = %d, ItemCount = %d";
inline constexpr char SQLMemStreamBlockSizeZero[] = "Stream block size = 0 is not allowed";
// Takes the field's name.
inline constexpr char SQLMemBLOBBlockSizeNotPositive[] = "BLOB block size should be > 0 for field %s";
inline constexpr char SQLMemDuplicateFieldName[] = "Duplicate field name %s";
inline constexpr char SQLMemInvalidRecordNo[] = "Invalid record No = %d";
inline constexpr char SQLMemFieldNoNotFound[] = "Field #%d not found";
// Takes the use count first and the page number second, the reverse of the order the other page
// texts use.
inline constexpr char SQLMemInvalidUseCount[] = "Error - invalid use count = %d, pageNo = %d";
// Takes the database's name.
inline constexpr char SQLMemTransactionAlreadyStarted[] = "Transaction already started in database '%s'";
inline constexpr char SQLMemTransactionNotStarted[] = "Transaction is not started in database '%s'";
inline constexpr char SQLMemTransactionNotFinished[] = "Transaction is not finished";
inline constexpr char SQLMemPageNotDirty[] = "Page is not dirty, pageNo = %d";
inline constexpr char SQLMemCannotRemoveUsedPage[] = "Cannot remove used page, pageNo = %d, UseCount = %d";
// Takes the name of the table that still holds locks.
inline constexpr char SQLMemRemainingTableLocks[] = "Cannot start transaction due to remaining table locks in table '%s'";
// Takes the table name as a string, then the session ID as an integer.
inline constexpr char SQLMemCannotUnlockTableInTransaction[] = "Cannot unlock table '%s' in transaction, SessionID = %d";
inline constexpr char SQLMemCommitFailedRollbackCalled[] = "Commit operation failed - rollback called. Some of modified tables are locked by other sessions";
// Takes two strings, the lock mode as text and the table name, then the session ID as an integer.
inline constexpr char SQLMemCannotLockTable[] = "Error - cannot lock table in '%s' mode, table name = '%s', SessionID = %d";
inline constexpr char SQLMemTransactionOnlyDiskDatabases[] = "Cannot start transaction. Only disk databases are allowed for this";
inline constexpr char SQLMemNotInsideTransaction[] = "Cannot perform this operation inside a transaction";
inline constexpr char SQLMemOperationNotSupported[] = "Error - operation is not supported";
inline constexpr char SQLMemTableNotExclusive[] = "Error - table '%s' is not opened in exclusive mode";
// Takes two integers, the page number and the page item number. The text ends after "talbeName = "
// with no specifier, so the table name has to be appended to the formatted text rather than passed
// as an argument.
inline constexpr char SQLMemRepairCannotGetRecord[] = "Error during table repairing. Cannot get record, PageNo = %d, PageItemNo = %d, talbeName = ";
// Takes the two integer parts of the record ID.
inline constexpr char SQLMemRecordDoesNotExist[] = "Record does not exist, ID = %d, %d";
inline constexpr char SQLMemDuplicateRecordIDInMap[] = "Error adding record to record map - duplicate record ID = %d %d";
// Takes five integers, in the order Hi, Lo, iHi, iLo, ItemCount.
inline constexpr char SQLMemRecordIDArraySortingError[] = "Sorting error in TSQLMemRecordIDArray: Hi = %d, Lo = %d, iHi = %d, iLo = %d, ItemCount = %d";
inline constexpr char SQLMemCannotFindIndexByID[] = "Cannot find index by ID = %d";
inline constexpr char SQLMemFieldNotFound[] = "Field '%s' not found";
// Takes the key's name first, then the table's name. The foreign-key texts that follow also start
// with these two strings.
inline constexpr char SQLMemForeignKeyViolated[] = "Constraint foreign key '%s' violated in table '%s'";
// After the key and table names it takes the match type as an integer.
inline constexpr char SQLMemFKCheckInvalidMatchType[] = "Error checking constraint foreign key '%s' in table '%s' - invalid match type = %d";
// After the key and table names it takes the column index and the column object id, both integers.
inline constexpr char SQLMemFKCheckInvalidColumn[] = "Error checking constraint foreign key '%s' in table '%s' - invalid column specification, column index = %d, column object id = %d";
// The last string is the text of the error that stopped the referenced table from opening.
inline constexpr char SQLMemFKCheckCannotOpenReferencedTable[] = "Error checking constraint foreign key '%s' in table '%s' - cannot open referenced table due to error: %s";
// The third string is the referenced table.
inline constexpr char SQLMemFKCheckPrimaryKeyNotFound[] = "Error checking constraint foreign key '%s' in table '%s' - primary key not found in referenced table '%s'";
// Takes four strings: the key, the table, the primary key, then the referenced table.
inline constexpr char SQLMemFKCheckPrimaryKeyColumnCount[] = "Error checking constraint foreign key '%s' in table '%s' - primary key '%s' has invalid number of columns in referenced table '%s'";
inline constexpr char SQLMemForeignKeysNotInTemporaryTables[] = "Foreign keys are not supported in temporary tables";
// Takes only the name of the table being created; the other create-table texts also start with it.
inline constexpr char SQLMemCreateTableMultiplePrimaryIndexes[] = "Cannot create table '%s'. Error in indexes definition - multiple primary indexes are not allowed";
// The second string is the index name that is repeated.
inline constexpr char SQLMemCreateTableDuplicateIndex[] = "Cannot create table '%s'. Duplicate index name '%s'";
inline constexpr char SQLMemCreateTableNoFields[] = "Cannot create table '%s'. No fields were defined";
inline constexpr char SQLMemCreateTableDuplicateField[] = "Cannot create table '%s'. Duplicate field name '%s'";
inline constexpr char SQLMemCreateTableDuplicateConstraint[] = "Cannot create table '%s'. Duplicate constraint name '%s'";
inline constexpr char SQLMemCreateTableUnnamedFields[] = "Cannot create table '%s'. Unnamed fields are not allowed";
inline constexpr char SQLMemCreateTableUnnamedIndexes[] = "Cannot create table '%s'. Unnamed indexes are not allowed";
// The second string is the index that has no fields.
inline constexpr char SQLMemCreateTableNoIndexFields[] = "Cannot create table '%s'. No fields defined in index '%s'";
// Takes the key name, the table, then the referenced table that lacks a primary key.
inline constexpr char SQLMemFKDefNoPrimaryKey[] = "Invalid foreign key '%s' definition in table '%s' - referenced table '%s' has no primary key";
inline constexpr char SQLMemFKDefColumnCountMismatch[] = "Invalid foreign key '%s' definition in table '%s' - referenced table '%s' has primary key that does not correspond foreign key by number of fields";
inline constexpr char SQLMemFKDefFieldNotFound[] = "Invalid foreign key '%s' definition in table '%s' - field '%s' does not exist";
// Takes four strings; the last one is the referenced table where the field is missing.
inline constexpr char SQLMemFKDefPrimaryKeyFieldNotFound[] = "Invalid foreign key '%s' definition in table '%s' - primary key field '%s' does not exist in referenced table '%s'";
// Takes five strings: the key, the table, the foreign-key field, the primary-key field, then the
// referenced table.
inline constexpr char SQLMemFKDefTypesMismatch[] = "Invalid foreign key '%s' definition in table '%s' - types of foreign key field '%s' and primary key field '%s' of the referenced table '%s' mismatches";
inline constexpr char SQLMemCannotFindFieldInTable[] = "Cannot find field %s in table %s";
// Takes two integers, the page number and the page item number, then the table name as a string.
inline constexpr char SQLMemCannotLoadRecord[] = "Error - cannot load record (PageNo = %d, PageItemNo = %d) in table '%s'";
// Takes the table whose records are changing first, then the key's name, then the table that holds
// that key.
inline constexpr char SQLMemUpdateViolatesForeignKey[] = "Cannot update record(s) in table '%s' - constraint foreign key '%s' in table '%s' violated";
inline constexpr char SQLMemDeleteViolatesForeignKey[] = "Cannot delete record(s) in table '%s' - constraint foreign key '%s' in table '%s' violated";
// Takes the action as an integer first, then three strings: the table, the referenced key, and the
// key's table.
inline constexpr char SQLMemInvalidForeignKeyAction[] = "Error - invalid foreign key action (%d) in table '%s' referencing foreign key '%s' in table '%s'";
inline constexpr char SQLMemDeleteTableViolatesForeignKeys[] = "Cannot delete table '%s' - foreign key constraint(s) violated";
inline constexpr char SQLMemConstraintDoesNotExist[] = "Error - constraint '%s' does not exist in table '%s'";
inline constexpr char SQLMemCannotDeleteReferencedPrimaryKey[] = "Cannot delete constraint primary key '%s' in table '%s' - foreign key(s) referencing this table exists";
inline constexpr char SQLMemCannotRenameForeignKeyField[] = "Cannot rename field '%s' in table '%s' - foreign key '%s' includes this field";
inline constexpr char SQLMemCannotRenameIndexField[] = "Cannot rename field '%s' in table '%s' - index '%s' includes this field";
inline constexpr char SQLMemCannotRenameTableNameExists[] = "Cannot rename table '%s' to '%s' - table with such name already exists";
inline constexpr char SQLMemCannotEmptyReferencedTable[] = "Cannot empty table '%s' - foreign key(s) with delete action referencing this table exists";
inline constexpr char SQLMemInvalidForeignKeyTemporaryName[] = "Invalid foreign key tempoaray name = %s";
inline constexpr char SQLMemCreateForeignKeyColumnNotFound[] = "Cannot create foreign key '%s' - column '%s' does not exist in table '%s'";
inline constexpr char SQLMemCreateForeignKeyNameExists[] = "Cannot create foreign key '%s' in table '%s' - constraint with such name already exists";
// Takes the field number as an integer, then the table name as a string.
inline constexpr char SQLMemBlobFieldValueNotAllowed[] = "Setting blob field value is not allowed in this method, FieldNo = %d, TableName = %s";
// Takes four integers: the session ID, the two parts of the record ID, then the item count.
inline constexpr char SQLMemCannotFindKeyPath[] = "Index error - cannot find the key path: SessionID = %d, RecordID.PageNo = %d, RecordID.PageItemNo = %d, Items.Count = %d";
inline constexpr char SQLMemNotNumericArgument[] = "Not numeric argument in numeric operator '%s'";
// Takes four integers: the item number, the page number, the entry number, then the entry count.
inline constexpr char SQLMemKeyPathInvalidItemNo[] = "Error in index system: adding item to key path with invalid ItemNo = %d. PageNo = %d, EntryNo = %d, EntryCount = %d";
// Takes the key size found, then the limit. The limit is exclusive, so with a limit of 256 a size
// of 256 is already refused.
inline constexpr char SQLMemInvalidKeySize[] = "Error setting Key, invalid KeySize = %d. KeySize should be >= 0 and < %d";
inline constexpr char SQLMemInvalidCount[] = "Invalid count = %d, max count = %d";
inline constexpr char SQLMemInvalidDataSize[] = "Invalid data size = %d";
// Takes five strings. InMemory and Temporary go through %s here, so they must be passed as text,
// unlike the %d InMemory of the open-table text below.
inline constexpr char SQLMemDatabaseDataNotFound[] = "DatabaseData not found. DatabaseName = %s, DatabaseFileName = %s, DatabaseFileNameUnicode = %s, InMemory = %s, Temporary = %s";
inline constexpr char SQLMemIndexNotFound[] = "Index not found";
inline constexpr char SQLMemInternalIndexError[] = "Internal index error";
inline constexpr char SQLMemCannotDeleteMissingIndex[] = "Cannot delete index '%s'. Index not found";
inline constexpr char SQLMemCannotCreateExistingIndex[] = "Cannot create index '%s'. Index already exists";
inline constexpr char SQLMemIndexPagesNotReleased[] = "Index pages are not released";
inline constexpr char SQLMemIndexPageEmpty[] = "Index error: page is empty";
inline constexpr char SQLMemIndexEntryNotFound[] = "Index error: cannot delete entry. Entry not found";
// Takes the page number, then the entry number; the two texts after this one take the same pair.
inline constexpr char SQLMemIndexIntegrityViolated[] = "Index integrity violated. PageNo=%d EntryNo=%d";
inline constexpr char SQLMemIndexCircularLinks[] = "Index integrity violated. Circular links. PageNo=%d EntryNo=%d";
inline constexpr char SQLMemIndexInvalidLeafLink[] = "Index integrity violated. Invlaid leaf link. PageNo=%d EntryNo=%d";
inline constexpr char SQLMemPageBufferNil[] = "Invalid page buffer. Buffer is Nil";
inline constexpr char SQLMemInvalidPageModification[] = "Invalid page modification";
inline constexpr char SQLMemUsedPageReleasedTooEarly[] = "Used page was released too early";
inline constexpr char SQLMemCannotFindIndexField[] = "Cannot find index field '%s'";
inline constexpr char SQLMemPointerIsNil[] = "Pointer is nil";
inline constexpr char SQLMemInvalidIndexKeyPath[] = "Invalid index key path";
inline constexpr char SQLMemInvalidGetRecordModeCurrent[] = "Invalid get record mode for index: grmCurrent";
inline constexpr char SQLMemInvalidPageNumber[] = "Invalid page number";
inline constexpr char SQLMemIndexInvalidPosition[] = "Index error: invalid position";
inline constexpr char SQLMemIndexInvalidPageNumber[] = "Index error: invalid page number";
inline constexpr char SQLMemEmptyIndexNoRecord[] = "Cannot retreive record from empty index";
inline constexpr char SQLMemRecNoGreaterThanRecordCount[] = "Cannot set RecNo greater than RecordCount";
inline constexpr char SQLMemIndexInvalidParams[] = "Index error: invalid params";
inline constexpr char SQLMemPageUsedByOtherSession[] = "Page is used by other session";
inline constexpr char SQLMemDatabaseAlreadyOpen[] = "Cannot create database. Database is already open";
// Takes the page manager's class name as a string.
inline constexpr char SQLMemCannotFreeUncommittedPages[] = "Cannot free not commited pages, page manager classname = %s";
inline constexpr char SQLMemInvalidPointer[] = "Invalid pointer";
// Takes the limit in bytes.
inline constexpr char SQLMemMemoryLimitExceeded[] = "Memory limit exceeded (Limit = %d bytes)";
inline constexpr char SQLMemUnsupportedDataType[] = "Unsuported data type '%s'";
inline constexpr char SQLMemSequenceOverflow[] = "Sequence '%s' overflow";
inline constexpr char SQLMemSequenceNotFound[] = "Sequence #%d not found";
inline constexpr char SQLMemNoSequenceLastValue[] = "No SequenceLastValue in session for sequence '%s'. Call GetNextVal first";
inline constexpr char SQLMemReallocMemError[] = "ReallocMem error: %s";
inline constexpr char SQLMemGetMemError[] = "GetMem error: %s";
inline constexpr char SQLMemValueIsNull[] = "Value is Null";
inline constexpr char SQLMemConstraintNotNull[] = "Constraint '%s' violated. Value in field '%s' cannot be null";
// Takes three strings: the constraint, the field, then the bound given as text. The next text
// takes the same three.
inline constexpr char SQLMemConstraintBelowMinimum[] = "Constraint '%s' violated. Value in field '%s' cannot be lower then '%s'";
inline constexpr char SQLMemConstraintAboveMaximum[] = "Constraint '%s' violated. Value in field '%s' cannot be greater then '%s'";
inline constexpr char SQLMemNotImplementedYet[] = "Not implemented yet";
// Takes the two type names, in the order they were compared.
inline constexpr char SQLMemCannotCompareIncompatibleTypes[] = "Cannot compare Incompatible DataTypes: '%s' and '%s'";
inline constexpr char SQLMemCannotCopyDataIntoNewMemory[] = "Cannot copy data into new memory";
inline constexpr char SQLMemUnsupportedVariantType[] = "Unsupported Variant Type %s";
inline constexpr char SQLMemAMPMWordExpected[] = "AM/PM word expected, but '%s' found";
inline constexpr char SQLMemMemoryOverrunDetected[] = "Memory overrun detected";
inline constexpr char SQLMemFreeAndNilMemError[] = "FreeAndNillMem error: %s";
inline constexpr char SQLMemCannotAllocateZeroBytes[] = "Cannot alocate 0 bytes";
inline constexpr char SQLMemUnknownDataType[] = "Unknown DataType: '%s'";
// Takes the constraint name. The trailing period is part of the text, so nothing should be
// appended directly after it.
inline constexpr char SQLMemPrimaryKeyDuplicate[] = "Primary Key constraint '%s' violated. Duplicate found.";
inline constexpr char SQLMemUniqueDuplicate[] = "Constraint unique '%s' violated. Duplicate found.";
inline constexpr char SQLMemIndexNameNotFound[] = "Index '%s' not found";
// Takes the method name first, then the class name.
inline constexpr char SQLMemMethodNotOverridden[] = "The method '%s' not overrided in class '%s'";
inline constexpr char SQLMemUnknownGetMemMethod[] = "Unknown GetMem method type: %d";
// Takes the field being renamed first, then the name that is already in use.
inline constexpr char SQLMemCannotRenameFieldNameExists[] = "Cannot rename field '%s'. Field '%s' already exists";

// Raised by the dataset components and the SQL layer, or kept for compatibility.
inline constexpr char SQLMemErrorAlteringTable[] = "Error altering teble: '%s'";
// Takes the token found as text, then the line and column as integers. Every parser text that ends
// "at line %d, column %d" needs line and column as its last two arguments.
inline constexpr char SQLMemAddDropAlterExpected[] = "ADD, DROP or ALTER keyword expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemIndexKeywordExpected[] = "'INDEX' keyword expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemIndexNameExpected[] = "index name expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemOnKeywordExpected[] = "'ON' keyword expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemCannotDetermineExpressionType[] = "Cannot determine expression type";
// Takes the data type's name, then the line and column.
inline constexpr char SQLMemUnsupportedAutoincType[] = "Unsupported Autoinc DataType (%s) found at line %d, column %d";
inline constexpr char SQLMemDefaultDeclaredTwice[] = "default value for column '%s' declared twice";
// The integer constraint type prints between quotes.
inline constexpr char SQLMemUnknownConstraintType[] = "Unknown Constraint Type: '%d'";
inline constexpr char SQLMemRestructureTableError[] = "Restructure table error: '%s'";
// Takes the field name, then the type name.
inline constexpr char SQLMemParameterValueUndefined[] = "Parameter Value undefined (FieldName='%s', Type='%s')";
inline constexpr char SQLMemErrorParsingParameter[] = "Error parsing parameter '%s' at line %d, column %d";
inline constexpr char SQLMemParameterValueNotFound[] = "Value for parameter '%s' not found";
inline constexpr char SQLMemSortSpecificationExpected[] = "Sort specification expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemOrderByColumnNotFound[] = "Column '%s' from ORDER BY clause not found";
inline constexpr char SQLMemDatasetAndAONotAssigned[] = "Dataset and AO not assigned";
inline constexpr char SQLMemFieldNameExists[] = "Field by name '%s' already exists";
inline constexpr char SQLMemNodeIsNotField[] = "Node is not field";
inline constexpr char SQLMemCloseParenOrCommaExpected[] = "')' or ',' symbol expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemOpenParenExpected[] = "'(' symbol expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemCloseParenExpected[] = "')' symbol expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemFieldTypeExpected[] = "Field type expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemUnknownFieldType[] = "Unknown field type '%s' at line %d, column %d";
inline constexpr char SQLMemDecimalConstantExpected[] = "Decimal constant expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemNullKeywordExpected[] = "'NULL' expected (for NOT NULL), but '%s' found at line %d, column %d";
inline constexpr char SQLMemTableAlreadyExists[] = "Cannot create table. Table '%s' already exists";
inline constexpr char SQLMemErrorCreatingTable[] = "Error creating table: '%s'";
inline constexpr char SQLMemErrorDroppingTable[] = "Error dropping table: '%s'";
inline constexpr char SQLMemBlankSQLCommand[] = "Blank SQL command";
inline constexpr char SQLMemNotStringArgument[] = "Not string argument in function '%s'";
inline constexpr char SQLMemCannotInvertNotNumeric[] = "Cannot invert value with not numeric type '%s'";
inline constexpr char SQLMemDivisionError[] = "Division error: %s";
inline constexpr char SQLMemNotOnOpenDataset[] = "Cannot perform this operation on an open dataset";
inline constexpr char SQLMemNoSQLStatementAvailable[] = "No SQL statement available";
inline constexpr char SQLMemSearchConditionNotApplicable[] = "Search condition is not applicable";
inline constexpr char SQLMemObjectTypeKeywordExpected[] = "Object type keyword expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemSQLTokenExpected[] = "SQL token expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemIntegerExpected[] = "Integer expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemExpressionExpected[] = "Expression expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemFieldPseudonymExpected[] = "Field pseudonym expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemFieldNameExpected[] = "Field name expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemFieldListExpected[] = "Field list expected, but '%s' found at line %d, column %d";
// Takes only the line and column; there is no token argument.
inline constexpr char SQLMemUnexpectedCloseParen[] = "Unexpected symbol ')' found at line %d, column %d";
inline constexpr char SQLMemUnterminatedString[] = "Unterminated string at line %d, column %d";
inline constexpr char SQLMemInvalidNumericSymbol[] = "Invalid numeric symbol '%s' at line %d, column %d";
inline constexpr char SQLMemUnexpectedToken[] = "Unexpected token '%s' found at line %d, column %d";
inline constexpr char SQLMemUnexpectedEndOfCommand[] = "Unexpected end of SQL command found at line %d, column %d";
inline constexpr char SQLMemBooleanExpressionExpected[] = "Boolean expression expected, but '%s' found at line %d, column %d";
// Takes the expected token, then the token found, then the line and column.
inline constexpr char SQLMemTokenExpected[] = "Token '%s' expected, but '%s' found at line %d, column %d";
// Takes the function name, then the line and column.
inline constexpr char SQLMemFunctionArgumentExpected[] = "Argument expected for function '%s' at line %d, column %d";
inline constexpr char SQLMemCannotConvertExpression[] = "Cannot convert an expression to specified type: '%s'";
inline constexpr char SQLMemTableNameExpected[] = "Table name expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemQuotedPasswordExpected[] = "Quoted password expected (for PASSWORD \"passwordData\"), but '%s' found at line %d, column %d";
// Takes the function name, the token found, then the line and column.
inline constexpr char SQLMemStringArgumentExpected[] = "String argument expected for function '%s', but '%s' found at line %d, column %d";
inline constexpr char SQLMemDateFormatStringExpected[] = "Const DateFormat string expected, but '%s' found at line %d, column %d";
// Takes two integers: the number of field names, then the number of key values.
inline constexpr char SQLMemFieldNamesKeyValuesCount[] = "Count of FieldNames (%d) not equal counts of KeyValues (%d)";
inline constexpr char SQLMemUnknownOperator[] = "Unknown operator: '%s'";
inline constexpr char SQLMemUnknownReturnCode[] = "Unknown return code: %d";
inline constexpr char SQLMemCannotCast[] = "Cannot cast from '%s' to '%s'";
inline constexpr char SQLMemMissingCloseParen[] = "Missing symbol ')' at line %d, column %d";
inline constexpr char SQLMemCircularDatalinks[] = "Circular datalinks are not allowed";
inline constexpr char SQLMemInvalidIndexName[] = "Invalid index name '%s'";
inline constexpr char SQLMemInvalidIndexForSearch[] = "Invalid index for search";
inline constexpr char SQLMemInvalidIndexNo[] = "Invalid index No (IndexOf)";
inline constexpr char SQLMemCannotCreateDatabase[] = "Cannot create database";
inline constexpr char SQLMemDatabaseNameMissing[] = "Database name missing";
inline constexpr char SQLMemDatabaseOpenError[] = "Database open error";
inline constexpr char SQLMemMissingTableNameProperty[] = "Missing TableName property";
inline constexpr char SQLMemFieldNotInCurrentIndex[] = "Field %s is not in the current index";
inline constexpr char SQLMemDatasetNotTable[] = "Dataset is not TSQLMemTable. ClassName = %s";
inline constexpr char SQLMemDatabaseUsedByOtherSessions[] = "Error - database '%s' is used by other sessions";
inline constexpr char SQLMemDatabaseNameOrMemoryExpected[] = "Error - database name or MEMORY keyword expected, but '%s' found at line %d, column %d";
// Takes the operator as text, then the actual child count, then the expected child count.
inline constexpr char SQLMemInvalidOperandCount[] = "Invalid number of parameters in expression. Operator = %s, Children.Count = %d, Expected Children.Count = %d";
inline constexpr char SQLMemErrorCreatingTableHandle[] = "Error creating table handle";
inline constexpr char SQLMemInvalidSessionName[] = "Invalid session name '%s'";
inline constexpr char SQLMemNotOnActiveSession[] = "Cannot perform this operation on an active session";
inline constexpr char SQLMemSessionNameWhileAutoSessionName[] = "Cannot modify SessionName while AutoSessionName is enabled";
inline constexpr char SQLMemDuplicateSessionName[] = "Duplicate session name '%s'";
inline constexpr char SQLMemSessionNameMissing[] = "Session name missing";
inline constexpr char SQLMemDatabaseEngineNotInitialized[] = "Database Engine is not initialized";
inline constexpr char SQLMemAutoSessionNameWithSeveralSessions[] = "Cannot enable AutoSessionName property with more than one session on a form or data-module";
inline constexpr char SQLMemCannotAddSessionWithAutoSessionName[] = "Cannot add a session to the form or data-module while session '%s' has AutoSessionName enabled";
inline constexpr char SQLMemNotOnOpenDatabase[] = "Cannot perform this operation on an open database";
// The first %s is the operation, which prints before the word "table", then the table name; the
// error text sits on its own line between CR LF pairs. The other restructure texts below follow
// the same pattern.
inline constexpr char SQLMemRestructureCannotCloseTemporary[] = "Error - %s table '%s' failed. Cannot close temporary table due to error: \r\n%s\r\n";
inline constexpr char SQLMemRestructureCannotCopyData[] = "Error - %s table '%s' failed. Cannot copy data due to error: \r\n%s\r\n";
inline constexpr char SQLMemRestructureCannotDeleteTable[] = "Error - %s table '%s' failed. Cannot delete table due to error: \r\n%s\r\n";
// Takes an extra string, the temporary table's name, before the error text.
inline constexpr char SQLMemRestructureCannotRenameTemporary[] = "Error - %s table '%s' failed. Cannot rename temporary table '%s' due to error: \r\n%s\r\n";
// Takes the function name, then two integer type codes.
inline constexpr char SQLMemFunctionTypesMismatch[] = "Types mismatches in SQL function %s: %d, %d";
inline constexpr char SQLMemFromOrCommaExpected[] = "FROM or ',' expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemFunctionArgumentMissing[] = "Argument expected in SQL function %s";
inline constexpr char SQLMemInvalidSetRecNoValue[] = "Invalid value = %d for SetRecNo";
inline constexpr char SQLMemDatasetNotCompatible[] = "The dataset object is not TSQLMemdataset compatible";
// Has no specifier and ends with a line break, so the sub-query's SQL is appended after the
// formatted text.
inline constexpr char SQLMemSubQueryAliasMissing[] = "Every table in sub-query must have its own alias. Sub-query SQL: \r\n";
inline constexpr char SQLMemErrorParsingSubQuery[] = "Error parsing sub-query - invalid SQL statement: \r\n%s";
inline constexpr char SQLMemIndexDoesNotExistInTable[] = "Error - index '%s' does not exist in table '%s'";
inline constexpr char SQLMemCannotUpdateRecordTemporaryMode[] = "Cannot update record in temporary mode";
inline constexpr char SQLMemCannotDeleteRecordTemporaryMode[] = "Cannot delete record in temporary mode";
// Takes the record number, the field name, then the error text. The closing CR LF lets several of
// these texts be joined one per line.
inline constexpr char SQLMemCopyTableFieldNulled[] = "Error copying table. Record #%d, field '%s' was copied with Null value due to error: %s\r\n";
// Takes the record number, then the error text; like the line above it, it ends with a line break.
inline constexpr char SQLMemCopyTableRecordSkipped[] = "Error copying table. Record #%d was not imported due to error: %s\r\n";
inline constexpr char SQLMemRestructureCannotCreateStructure[] = "Error - %s table '%s' failed. Cannot create structure for new table due to error: \r\n%s\r\n";
inline constexpr char SQLMemRestructureCannotCreateTemporary[] = "Error - %s table '%s' failed. Cannot create temporary table '%s' due to error: \r\n%s\r\n";
inline constexpr char SQLMemRestructureCannotOpenTemporary[] = "Error - %s table '%s' failed. Cannot open temporary table '%s' due to error: \r\n%s\r\n";
inline constexpr char SQLMemRestructureCannotOpenSource[] = "Error - %s table '%s' failed. Cannot open source table due to error: \r\n%s\r\n";
inline constexpr char SQLMemRestructureCannotCopyRecords[] = "Error - %s table '%s' failed. Cannot copy records to temporary table due to error: \r\n%s\r\n";
inline constexpr char SQLMemRestructureCannotRecreateForeignKeys[] = "Error - %s table '%s' failed. Cannot recreate foreign keys referencing this table due to error: \r\n%s\r\n";
// Ends with ": " and no specifier, so the cause is appended to the text. The same is done for the
// other record texts that end this way.
inline constexpr char SQLMemErrorUpdatingRecord[] = "Error updating record: ";
inline constexpr char SQLMemErrorDeletingRecord[] = "Error deleting record: ";
inline constexpr char SQLMemCannotRetrieveRecord[] = "Cannot retreive record";
inline constexpr char SQLMemDatasetNotInInsertOrEdit[] = "Dataset is not in insert or edit mode";
inline constexpr char SQLMemDatasetNotOpened[] = "Dataset is not opened";
inline constexpr char SQLMemDatasetReadOnly[] = "Dataset is in read only mode";
// Takes three strings; InMemory and Temporary are passed as text.
inline constexpr char SQLMemErrorAddingRecord[] = "Error adding record, table name = %s, InMemory = %s, Temporary = %s";
inline constexpr char SQLMemDeleteRecordModifiedByOther[] = "Error deleting record - record was modified by other process";
inline constexpr char SQLMemDeleteRecordDeletedByOther[] = "Error deleting record - record was deleted by other process";
// An edit's post refused for the same reasons: the same words after "Error updating record - " (the
// message table holds only the delete's texts).
inline constexpr char SQLMemUpdateRecordModifiedByOther[] = "Error updating record - record was modified by other process";
inline constexpr char SQLMemUpdateRecordDeletedByOther[] = "Error updating record - record was deleted by other process";
// Takes six arguments: the table, database and session names, InMemory as an integer, the query
// SQL, then the error. Each one prints on its own line.
inline constexpr char SQLMemCannotOpenTableOrSubQuery[] = "Cannot open table or sub-query. \r\nTableName = %s\r\nDatabaseName = %s\r\nSessionName = %s\r\nInMemory = %d\r\nQuery SQL: \r\n%s\r\nError: \r\n%s";
inline constexpr char SQLMemCannotAccessIndexField[] = "Cannot access index field '%s'";
inline constexpr char SQLMemFieldIndexOutOfRange[] = "Field index out of range";
inline constexpr char SQLMemInvalidOrderByFieldNumber[] = "Invalid field number in ORDER BY clause. FieldNo = %d, number of fields = %d";
inline constexpr char SQLMemDatasetNotInEditOrInsert[] = "Dataset not in edit or insert mode";
inline constexpr char SQLMemErrorInsertingRecord[] = "Error inserting record: ";
inline constexpr char SQLMemErrorEditingRecord[] = "Error editing record: ";
inline constexpr char SQLMemAmbiguousFieldReference[] = "Ambiguous field reference to '%s'";
// Takes the table name, the field name, the field number as an integer, then the name of the field
// that was found.
inline constexpr char SQLMemFieldNotInGroupBy[] = "Field is not included in GROUP BY list. Table name = '%s', Field name = '%s', FieldNo = %d, Found field name = '%s'";
// Takes two field names, then their two numbers.
inline constexpr char SQLMemJoinFieldsSameTable[] = "Both join fields are from the same table. Field1 = '%s', Field2 = '%s', No1 = %d, No2 = %d.";
inline constexpr char SQLMemEmptyFieldList[] = "Empty field list, item count = %d";
// Takes the table name, the field name, the loop index i, then FieldExists as an integer.
inline constexpr char SQLMemInvalidJoinField[] = "Invalid field for join operation. Table name = '%s', FieldName = '%s', i = %d, FieldExists = %d";
inline constexpr char SQLMemCannotFindIndex[] = "Cannot find index %s";
// Takes three strings, then the field number as an integer.
inline constexpr char SQLMemCannotAccessHiddenField[] = "Cannot access hidden field: table name = %s, field name = %s, display name = %s, FieldNo = %d";
inline constexpr char SQLMemInvalidFieldLink[] = "Invalid field link: table name = %s, FieldNo = %d";
// Takes the record that failed, then how many records were already copied.
inline constexpr char SQLMemCopyAbortedAtRecord[] = "Cannot retieve record #%d, operation aborted. %d records were successfully copied\r\n";
inline constexpr char SQLMemCannotRetrieveFirstRecord[] = "Cannot retrieve first record";
inline constexpr char SQLMemOperationAborted[] = "Operation aborted";
inline constexpr char SQLMemTableDoesNotExist[] = "Table '%s' does not exist";
inline constexpr char SQLMemExistsKeywordExpected[] = "'EXISTS' keyword expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemSQLProcessorSwitchedOff[] = "Error - SQL processor is switched off by compiler directives";
// Has no specifier; the table name is appended after the colon. The three repair texts that follow
// work the same way.
inline constexpr char SQLMemRepairCannotInsertRecord[] = "Error during table repairing. Cannot insert recird, table:";
inline constexpr char SQLMemRepairCannotGetRecordsFromFirst[] = "Error during table repairing. Cannot get records from first, table: ";
inline constexpr char SQLMemRepairCannotGetRecordsFromLast[] = "Error during table repairing. Cannot get records from last, table: ";
inline constexpr char SQLMemRepairCannotCreateTable[] = "Error - repair table failed. Cannot create new table: ";
inline constexpr char SQLMemCannotCreateCursor[] = "Error - cannot create cursor";
inline constexpr char SQLMemInSubQueryNoArgument[] = "Error parsing subquery with IN - no argumnet passed";
inline constexpr char SQLMemSubqueryReturnsNoRows[] = "Subquery returns no rows";
inline constexpr char SQLMemSubqueryReturnsMultipleRows[] = "Subquery returns multiple rows";
// Takes the key name, then the name of the reference table.
inline constexpr char SQLMemForeignKeyNoColumns[] = "Error - no columns specified in foreign key definition, key name = %s, reference table name = %s";
inline constexpr char SQLMemCannotFindForeignKey[] = "Cannot find foreign key '%s'";
inline constexpr char SQLMemInvalidIndexCount[] = "Invalid index count = %d";
inline constexpr char SQLMemDatabaseReadOnly[] = "Error - database is in read only mode";
// Takes the table name, then the collected error log.
inline constexpr char SQLMemInsertFromSelectFailed[] = "Error - INSERT from SELECT failed, table name = %s, error log: %s";
inline constexpr char SQLMemBLOBFormatExpected[] = "BLOB value format expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemBLOBConstantExpected[] = "Const BLOB value as quoted string expected, but '%s' found at line %d, column %d";
// Takes the BLOB text as a string, then the format as an integer.
inline constexpr char SQLMemCannotConvertBLOBValue[] = "Error - cannot convert BLOB value \"%s\", format = %d";
inline constexpr char SQLMemNoChildrenInNode[] = "Error - no children in expression node";
inline constexpr char SQLMemIntoBeforeFrom[] = "INTO clause should be before FROM, line %d, column %d";
inline constexpr char SQLMemNotKeywordExpected[] = "'NOT' keyword expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemUnknownError[] = "Unknown error";
// Takes the table name, the field name, then the field number.
inline constexpr char SQLMemEmptyFieldDisplayName[] = "Error - empty field display name, table name = %s, field name = %s, field no = %d";
inline constexpr char SQLMemConstraintNameExpected[] = "Constraint name expected, but '%s' found at line %d, column %d";
inline constexpr char SQLMemUnknownTable[] = "Unknown table";
inline constexpr char SQLMemInsertBlockedByEvent[] = "Insert record is blocked by database event";
inline constexpr char SQLMemUpdateBlockedByEvent[] = "Update record is blocked by database event";
inline constexpr char SQLMemDeleteBlockedByEvent[] = "Delete record is blocked by database event";
inline constexpr char SQLMemExecuteScriptBlockedByEvent[] = "Execute SQL script is blocked by database event";
inline constexpr char SQLMemCannotOpenDatabase[] = "Cannot open database '%s'";

// Gives the message table a row for each constant, so a text can be found or listed under its
// constant's name.
struct TSQLMemMessage {
  const char* name;  // the constant's name, e.g. "SQLMemNilPointer"
  // The message as declared above, with its specifiers still unformatted.
  const char* text;
};

// The whole table in its fixed order: 329 entries, six texts appear twice.
std::span<const TSQLMemMessage> SQLMemMessages();

// ---- SQL keywords ----
// 295 upper-case words; a keyword's number is its position. The lexer upper-cases a word before it
// asks, so the lookup itself is exact.
inline constexpr Integer SQLKeywordCount = 295;
// For any keyword, SQLKeyword applied to the number this returns gives the same word back. A word
// that is not already upper-case finds nothing, even when its upper-case form is a keyword.
Integer FindSQLKeyword(std::string_view word);  // the keyword number, -1 when the word is no keyword
// The numbers it accepts are exactly the results of FindSQLKeyword other than -1, so that
// function's -1 must be checked before it is passed here.
const char* SQLKeyword(Integer number);         // raises ERangeError outside 0..294

// ---- Page kinds ----
enum TSQLMemPageTypeID : Integer {
  // Each kind has an explicit value, so the numbers of the kinds listed here do not depend on
  // their order.
  PageTypeIDUnknown = 0,
  PageTypeIDEmpty = 1,
  PageTypeIDGAM = 2,
  PageTypeIDSGAM = 3,
  PageTypeIDPFS = 4,
  PageTypeIDFileSystemDirectory = 5,
  PageTypeIDActiveSessionList = 6,
  PageTypeIDTableList = 7,
  PageTypeIDTablePFSMap = 8,
  PageTypeIDTableLocks = 9,
  PageTypeIDTableDataSmall = 10,
  PageTypeIDTableDataLarge = 11,
  PageTypeIDTableRows = 12,
  PageTypeIDTablePFS = 13,
  // These last two names carry the SQLMem prefix, unlike the fourteen kinds before them, so code
  // that names them must spell the prefix.
  SQLMemPageTypeIDTableMetadata = 14,
  SQLMemPageTypeIDTableMostUpdated = 15,
};

// ---- Shared strings of the lexer and the local engine ----
inline constexpr char SQLMemLF[] = "\n";
inline constexpr char SQLMemCR[] = "\r";
// Two characters, the same pair that the restructure and copy messages embed as \r\n.
inline constexpr char SQLMemCRLF[] = "\r\n";
inline constexpr char SQLMemTab[] = "\t";
