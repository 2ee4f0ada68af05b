// The engine's native error codes, one name a raise site. A code tells where an error was raised,
// not only what kind it is: the message (SQLMemConst.h) says what went wrong, and one message comes
// with many codes. A name is its raise site's unit, routine and message, so a test that expects a
// code names the place it expects the error from. The codes never change: they appear in messages
// ("... - Native error: 30185") that users report. Grouped as the message table is, by the layer
// that raises them, then by unit.
#pragma once
#include "vcl/rtl/SysTypes.h"

namespace SQLMemCode {

// ---- The foundation: values, arrays, streams, compression, the memory manager. ----

// SQLMemArrays
inline constexpr Integer ScanSearchConditionArrayAdd = 10388;
// Every group in this list keeps its codes in ascending numeric order rather than by routine,
// which is why ScanSearchConditionArrayDelete (10413) sits between the BitsArray codes 10402 and
// 10426. A new code is inserted at its number's place. Numbers of different units interleave, so
// the order holds only inside a group.
inline constexpr Integer BitsArrayGetBit = 10394;
// The constants are plain Integer while TSQLMemErrorCode has an explicit constructor, so a raise
// site spells TSQLMemErrorCode(SQLMemCode::BitsArraySetBit); a bare SQLMemCode name does not
// convert by itself. The mixed operators of TSQLMemErrorCode still let a code be compared with
// SQLMemCode::BitsArraySetBit directly. Being inline constexpr, each name has one definition
// shared by every unit that includes this header, and it can serve as a case label.
inline constexpr Integer BitsArraySetBit = 10395;
// The SaveToStream codes name the value being written and the LoadFromStream codes name the value
// being read, so one code marks one step of the stream format; a value added to that format takes
// a new code on each side.
inline constexpr Integer BitsArraySaveToStreamWriteBitCount = 10398;
inline constexpr Integer BitsArraySaveToStreamWriteDataSize = 10400;
inline constexpr Integer BitsArrayLoadFromStreamReadBits = 10401;
inline constexpr Integer BitsArrayLoadFromStreamDamaged = 10402;
inline constexpr Integer ScanSearchConditionArrayDelete = 10413;
inline constexpr Integer BitsArrayLoadFromStreamReadSetBits = 10426;
inline constexpr Integer BitsArraySaveToStreamWriteSetBitCount = 10427;
// Names in one group start with different prefixes (BitsArray, HashArray, RecordIDArray,
// ScanSearchConditionArray), so a raise site is found by searching for the whole constant, not for
// a unit prefix.
inline constexpr Integer RecordIDArraySortRange = 11329;
inline constexpr Integer HashArrayCreate = 11662;
inline constexpr Integer HashArrayWithCountPart = 11663;
inline constexpr Integer HashArrayFindOrAddBucketFull = 11664;
inline constexpr Integer HashArrayFindOrAddInvalidDataSize = 11665;
// This routine has three codes, one for each argument named in the suffix, so a reported number
// alone tells whether the expression, the node or the key buffer was nil.
inline constexpr Integer ScanSearchConditionArrayAddFromListPointerIsNilExpression = 20060;
inline constexpr Integer ScanSearchConditionArrayAddFromListPointerIsNilNode = 20061;
inline constexpr Integer ScanSearchConditionArrayAddFromListPointerIsNilKeyBuffer = 20062;
// A group's numbers can span several ranges, here 10388 to 30035. A new number is chosen so that
// it appears nowhere else in this list, because a duplicate would make two raise sites report
// alike.
inline constexpr Integer ArraysNotImplementedYet = 30035;

// SQLMemCompressedBLOBStream
inline constexpr Integer CompressedBLOBStreamCreateNotAtStartPosition = 10079;
// Create and LoadBlockHeaders make the same two checks with separate codes, which is why 10079 to
// 10082 alternate between them: not at the start position is 10079/10080, and stream too small is
// 10081/10082.
inline constexpr Integer CompressedBLOBStreamLoadBlockHeadersNotAtStartPosition = 10080;
inline constexpr Integer CompressedBLOBStreamCreateStreamSizeTooSmall = 10081;
inline constexpr Integer CompressedBLOBStreamLoadBlockHeadersStreamSizeTooSmall = 10082;
inline constexpr Integer CompressedBLOBStreamLoadBlockHeadersCannotSetNextBlockPosition = 10083;
inline constexpr Integer CompressedBLOBStreamCompressBlockCompressBufferFailed = 10085;
inline constexpr Integer CompressedBLOBStreamCannotReadBlockFromStream = 10086;
// Decompression has three separate outcomes: the decoder failed (10087), the decoded size differs
// (10088), or the checksum differs (10089). A report therefore tells a failed decode from a block
// that decoded but did not match.
inline constexpr Integer CompressedBLOBStreamDecompressBlockDecompressBufferFailed = 10087;
inline constexpr Integer CompressedBLOBStreamDecompressSizeMismatch = 10088;
inline constexpr Integer CompressedBLOBStreamDecompressBlockDecompressCheckSumMismatch = 10089;
inline constexpr Integer CompressedBLOBStreamReadCannotReadFromStream = 10090;
inline constexpr Integer CompressedBLOBStreamCannotSetStreamPosition = 10091;
inline constexpr Integer CompressedBLOBStreamWriteInvalidStreamSize = 10092;
inline constexpr Integer CompressedBLOBStreamTruncateInvalidStreamSize = 10093;
// Truncate and Append each have their own seek, header-write and block-write codes (10094-10096
// and 10099-10101), listed in the same order, so a failure names both the operation and the step.
inline constexpr Integer CompressedBLOBStreamTruncateWriteSeek = 10094;
inline constexpr Integer CompressedBLOBStreamTruncateWriteHeader = 10095;
inline constexpr Integer CompressedBLOBStreamTruncateWriteBlock = 10096;
inline constexpr Integer CompressedBLOBStreamCannotWriteBlockToStream = 10097;
inline constexpr Integer CompressedBLOBStreamExtendInvalidExtensionSize = 10098;
inline constexpr Integer CompressedBLOBStreamAppendWriteSeek = 10099;
inline constexpr Integer CompressedBLOBStreamAppendWriteHeader = 10100;
inline constexpr Integer CompressedBLOBStreamAppendWriteBlock = 10101;
// AppendSeek (10102) and AppendWriteSeek (10099) are two separate codes; a test expecting one does
// not pass on the other, since TSQLMemErrorCode compares by number.
inline constexpr Integer CompressedBLOBStreamAppendSeek = 10102;
inline constexpr Integer CompressedBLOBStreamCreateCannotSeekStartPosition = 10103;

// SQLMemCriticalSection
inline constexpr Integer Yield = 11638;

// SQLMemDateFormat
inline constexpr Integer ValueBufferSizeUnknownDataType = 30050;
// The group's other code, ValueBufferSizeUnknownDataType (30050), carries no DateFormat prefix;
// the heading above it, not its name, places it in this group.
inline constexpr Integer DateFormaterStrToDateTimeAMPMWordExpected = 30129;

// SQLMemMemory
inline constexpr Integer MemoryManagerDoFreeMemRaiseInvalidPointer = 30001;
inline constexpr Integer MemoryManagerReallocMemInvalidPointer = 30002;
inline constexpr Integer MemoryManagerRefill = 30004;
inline constexpr Integer MemoryManagerGetBlockSize = 30005;
inline constexpr Integer MemoryManagerReallocMemFailed = 30014;
// Some names here drop the unit prefix (AllocateRaw) or consist of the routine alone
// (MemoryManager). They are still matched by the full constant name, and each is a separate number
// that reports and tests tell apart.
inline constexpr Integer MemoryManager = 30015;
// The process-manager owner checks have separate codes for an overrun (30137) and a zero size
// (30286), even though the two numbers lie far apart.
inline constexpr Integer MemoryProcessManagerOwnerOverrun = 30137;
inline constexpr Integer MemoryProcessManagerOwnerZeroSize = 30286;
inline constexpr Integer AllocateRaw = 30340;

// SQLMemStreams
inline constexpr Integer FileStreamOpenCannotOpenFile = 10105;
// SaveToStream and CopyFromStream carry matching read-block, write-block and zero-block-size codes
// (10146/10148, 10147/10149, 10418/10419), so a report names which of the two routines failed.
inline constexpr Integer StreamSaveToStreamCannotReadBlockFromStream = 10146;
inline constexpr Integer StreamSaveToStreamCannotWriteBlockToStream = 10147;
inline constexpr Integer StreamCopyFromStreamCannotReadBlockFromStream = 10148;
inline constexpr Integer StreamCopyFromStreamCannotWriteBlockToStream = 10149;
inline constexpr Integer StreamSaveToStreamStreamBlockSizeZero = 10418;
inline constexpr Integer StreamCopyFromStreamStreamBlockSizeZero = 10419;
// The temp file stream has its own read and write block codes, 11697 and 11698, separate from
// those of SaveToStream and CopyFromStream above.
inline constexpr Integer TempFileStreamCannotReadBlockFromStream = 11697;
inline constexpr Integer TempFileStreamCannotWriteBlockToStream = 11698;

// SQLMemTypes
inline constexpr Integer VCLFieldTypeToFieldTypeUnknownDataType = 30289;

// SQLMemValueConvert
inline constexpr Integer CompareValuesCannotCompareIncompatibleTypes = 30044;
// The CompareValues codes are 30044, 30046, 30047 and 30140. CompareNarrowCollateTexts at 30045
// sits between them, and the value-is-null code comes after the convert codes, because order here
// is by number alone.
inline constexpr Integer CompareNarrowCollateTexts = 30045;
inline constexpr Integer CompareValuesCompareWide = 30046;
inline constexpr Integer CompareValuesUnknownDataType = 30047;
// ConvertValueCannotCast (30051) and ValueConvertCannotCast (30052) are distinct codes whose names
// differ only in word order, so take the constant exactly as written.
inline constexpr Integer ConvertValueCannotCast = 30051;
inline constexpr Integer ValueConvertCannotCast = 30052;
inline constexpr Integer CompareValuesValueIsNull = 30140;

// SQLMemVariant
inline constexpr Integer VariantSaveToStreamWriteDataType = 10179;
// Four save codes (10179-10182) are followed by four load codes (10183-10186), one for each piece
// of a variant on a stream.
inline constexpr Integer VariantSaveToStreamWriteMark = 10180;
inline constexpr Integer VariantSaveToStreamWriteSizeBytes = 10181;
inline constexpr Integer VariantSaveToStreamWriteDataSize = 10182;
inline constexpr Integer VariantLoadFromStreamReadDataType = 10183;
inline constexpr Integer VariantLoadFromStreamReadNullFlag = 10184;
inline constexpr Integer VariantLoadFromStreamReadSize = 10185;
inline constexpr Integer VariantLoadFromStreamCannotReadBlockFromStream = 10186;
// VariantCheckNotNullValueIsNull (30016) is separate from CompareValuesValueIsNull (30140) and
// DataChangeValueIsNull (30359), so a null value reports the place that refused it.
inline constexpr Integer VariantCheckNotNullValueIsNull = 30016;
// Setting and getting an unsupported variant type raise adjacent codes: 30113 for set and 30114
// for get.
inline constexpr Integer VariantSetAsVariantUnsupportedVariantType = 30113;
inline constexpr Integer VariantGetAsVariantUnsupportedVariantType = 30114;

// SQLMemVariantOps
inline constexpr Integer VariantBitAndBitOperation = 11645;
// Each bit operation has its own code (and 11645, or 11646, shift left 11648, shift right 11649,
// xor 11650). Not, abs and sign report a non-numeric argument with 11647, 11651 and 11652.
inline constexpr Integer VariantBitOrBitOperation = 11646;
inline constexpr Integer VariantBitNotRaiseNotNumeric = 11647;
inline constexpr Integer VariantShiftLeftBitOperation = 11648;
inline constexpr Integer VariantShiftRightBitOperation = 11649;
inline constexpr Integer VariantBitXorBitOperation = 11650;
inline constexpr Integer VariantAbsRaiseNotNumeric = 11651;
inline constexpr Integer VariantSignRaiseNotNumeric = 11652;
inline constexpr Integer VariantNegateCannotInvertNotNumeric = 30123;
// AddOrSubtract shares one code between two operators, while multiply and divide have their own
// (30126, 30127). So 30124 in a report does not tell addition from subtraction.
inline constexpr Integer VariantOpsNotNumericCodeAddOrSubtract = 30124;
inline constexpr Integer VariantOpsNotNumericCodeMultiply = 30126;
inline constexpr Integer VariantOpsNotNumericCodeDivide = 30127;
// A non-numeric operand to a division raises 30127, while the division itself failing raises
// 30128; tests of these two cases expect different codes.
inline constexpr Integer VariantDivideDivisionError = 30128;

// ---- Storage: pages, records, indexes, tables, cursors, sessions and transactions. ----

// SQLMemBTreeController
inline constexpr Integer BTreePageInternalIndexError = 20020;
inline constexpr Integer BTreePageDeleteEntryInternalIndexError = 20024;
// Index validation has one code per rule it checks: leaf integrity 20028, item order 20029, left
// child 20030, right child 20031, circular links 20032, leaf link 20033.
inline constexpr Integer BTreeLeafControllerValidateIndexIntegrityViolated = 20028;
inline constexpr Integer BTreeNodeControllerValidateIndexIntegrityViolatedItemOrder = 20029;
inline constexpr Integer BTreeNodeControllerValidateIndexIntegrityViolatedLeftChild = 20030;
inline constexpr Integer BTreeNodeControllerValidateIndexIntegrityViolatedRightChild = 20031;
inline constexpr Integer BTreeNodeControllerValidateIndexCircularLinks = 20032;
inline constexpr Integer BTreeNodeControllerValidateIndexInvalidLeafLink = 20033;

// SQLMemBTreeIndex
inline constexpr Integer BTreeIndexComparePathsFirstNil = 10384;
// ComparePaths has one code for each argument that can be nil: first 10384 and second 10385.
inline constexpr Integer BTreeIndexComparePathsSecondNil = 10385;
inline constexpr Integer BTreeIndexDeleteEntryNotFound = 20027;
inline constexpr Integer BTreeIndexNavigate = 20053;
inline constexpr Integer BTreeIndexInvalidPosition = 20068;
inline constexpr Integer BTreeIndexMove = 20069;
// Move, MoveNext and MovePrior raise 20069, 20070 and 20071, so the number shows the direction of
// the failed step.
inline constexpr Integer BTreeIndexMoveNext = 20070;
inline constexpr Integer BTreeIndexMovePrior = 20071;
inline constexpr Integer BTreeIndexGetRecordIdByNoEmptyIndex = 20074;
inline constexpr Integer BTreeIndexGetRecordIdByNoOutOfRange = 20075;
inline constexpr Integer BTreeIndexRemoveDuplicates = 20076;
// ScanNext separates a nil state (20077) from a scan that has already started (20078).
inline constexpr Integer BTreeIndexScanNextNilState = 20077;
inline constexpr Integer BTreeIndexScanNextAlreadyStarted = 20078;
// A duplicate key raises 30319 in a primary index and 30320 in a unique one. A test for a
// duplicate expects the code that matches the kind of index it inserts into.
inline constexpr Integer BTreeIndexPrimaryKeyDuplicate = 30319;
inline constexpr Integer BTreeIndexUniqueDuplicate = 30320;

// SQLMemBTreeKey
inline constexpr Integer CheckIndexColumnField = 11435;
inline constexpr Integer KeyPathAddLevelKeyPathInvalidItemNo = 11660;
inline constexpr Integer BTreeKeyRefBuildFieldNotFound = 20043;
// BTreeKeyRefBuild reports a field not found (20043), a nil table (20044) and nil field
// definitions (20045) with separate codes.
inline constexpr Integer BTreeKeyRefBuildNilTable = 20044;
inline constexpr Integer BTreeKeyRefBuildNilFieldDefs = 20045;
// KeyPathCompare separates an invalid depth (20051) from an invalid page (20052).
inline constexpr Integer KeyPathCompareInvalidIndexKeyPathDepth = 20051;
inline constexpr Integer KeyPathCompareInvalidIndexKeyPathPage = 20052;

// SQLMemBTreePage
inline constexpr Integer BTreePageDeleteItemIndexPageEmpty = 20025;

// SQLMemConstraintManager
inline constexpr Integer BaseConstraintManagerResolveConstraintResolveColumnsForeignKey = 11419;
// This unit's foreign key codes are the ResolveColumns code 11419 just above and this check code
// 11420; the rest of the unit's codes lie at 30024 and up.
inline constexpr Integer BaseConstraintManagerCheckRecordForeignKeyViolated = 11420;
// Not-null and primary key checks have parallel codes: field number by id is 30024/30329 and null
// value is 30026/30330. A null in a key column therefore reports apart from a null in a NOT NULL
// column.
inline constexpr Integer BaseConstraintManagerCheckRecordFieldNoByIdNotNull = 30024;
inline constexpr Integer BaseConstraintManagerCheckRecordRaiseNullNotNull = 30026;
inline constexpr Integer BaseConstraintManagerResolveConstraintFieldIdByName = 30027;
inline constexpr Integer CheckRangeFieldNoById = 30028;
// A range check below the minimum raises 30029 and above the maximum raises 30030; the
// field-number lookup before it has its own code, 30028.
inline constexpr Integer ConstraintManagerCheckRangeBelowMinimum = 30029;
inline constexpr Integer ConstraintManagerCheckRangeAboveMaximum = 30030;
// An unknown constraint kind is reported by the routine that meets it: CheckRecord raises 30036
// and ResolveConstraint raises 30037.
inline constexpr Integer BaseConstraintManagerCheckRecordUnknownKind = 30036;
inline constexpr Integer BaseConstraintManagerResolveConstraintUnknownKind = 30037;
inline constexpr Integer BaseConstraintManagerAssignConstraintNames = 30038;
// When ResolveConstraint cannot find its index, it uses separate codes for a primary key (30325)
// and a unique constraint (30326).
inline constexpr Integer BaseConstraintManagerResolveConstraintPrimaryKeyIndexNotFound = 30325;
inline constexpr Integer BaseConstraintManagerResolveConstraintUniqueIndexNotFound = 30326;
inline constexpr Integer BaseConstraintManagerCheckRecordFieldNoByIdPrimaryKey = 30329;
inline constexpr Integer BaseConstraintManagerCheckRecordRaiseNullPrimaryKey = 30330;
// ResolveColumns has one code per constraint kind: foreign key 11419, primary key 30331 and unique
// 30332.
inline constexpr Integer BaseConstraintManagerResolveConstraintResolveColumnsPrimaryKey = 30331;
inline constexpr Integer BaseConstraintManagerResolveConstraintResolveColumnsUnique = 30332;

// SQLMemCursor
inline constexpr Integer CursorGetFieldDataProjectedField = 10005;
// Each getter code here has a setter twin one number higher (10005/10006, 10317/10318,
// 10737/10738). The BLOB pair below is 11589 and 11591, though, so twins are found by name rather
// than by adding one.
inline constexpr Integer CursorSetFieldDataProjectedField = 10006;
inline constexpr Integer CursorGetFieldValueFieldForValueTableField = 10317;
inline constexpr Integer CursorSetFieldValueFieldForValueTableField = 10318;
inline constexpr Integer CursorGetFieldValueFieldForValueProjectedField = 10737;
inline constexpr Integer CursorSetFieldValueFieldForValueProjectedField = 10738;
inline constexpr Integer CursorNotSupportedOperationNotSupported = 11394;
inline constexpr Integer CursorSetFieldValueBlobFieldValueNotAllowedTableField = 11589;
inline constexpr Integer CursorSetFieldValueBlobFieldValueNotAllowedProjectedField = 11591;
// Renaming a field has codes at three layers: the cursor (30345, 30346), the table data (30343,
// 30344) and the local cursor's table lookup (11166). Each layer that refuses the rename reports
// its own number.
inline constexpr Integer CursorRenameFieldFieldNotFound = 30345;
inline constexpr Integer CursorRenameFieldCannotRenameFieldNameExists = 30346;

// SQLMemIndexManager
inline constexpr Integer BaseIndexManagerCompareRecordsByIndex = 11497;
// TableDataIndexNotFound is listed with this unit despite its TableData prefix. It is a different
// code from TableDataFindIndexForSortCannotFindIndexByID (11384) in SQLMemTableData.
inline constexpr Integer TableDataIndexNotFound = 20018;

// SQLMemKeyPathCache
inline constexpr Integer KeyPathCacheSetPath = 11630;

// SQLMemLocalBLOBStream
inline constexpr Integer LocalBLOBFieldAlreadyOpened = 10115;
// Opening a BLOB field that is already open (10115) and the writability check of SetSize (10116)
// have adjacent codes.
inline constexpr Integer LocalBLOBStreamSetSizeCheckWritable = 10116;

// SQLMemLocalCursor
inline constexpr Integer LocalCursorResolveTableDelete = 10027;
// ResolveTable has one code per calling operation: empty table 10073, rename 10151 and rename
// field 11166, with delete at 10027 just above.
inline constexpr Integer LocalCursorEmptyTableResolveTable = 10073;
inline constexpr Integer LocalCursorResolveTableRename = 10151;
inline constexpr Integer LocalCursorTableNotFound = 10154;
inline constexpr Integer LocalCursorCreateTableNilPointer = 10523;
// DeleteTable and RenameTable inside a transaction raise 10838 and 10839; the session-level
// transaction codes are in SQLMemLocalSession.
inline constexpr Integer LocalCursorDeleteTableInsideTransaction = 10838;
inline constexpr Integer LocalCursorRenameTableInsideTransaction = 10839;
inline constexpr Integer LocalCursorTableNotExclusive = 11165;
inline constexpr Integer LocalCursorRenameFieldResolveTable = 11166;
inline constexpr Integer LocalCursorSaveTableToStreamDatabaseDataNotFound = 11761;
inline constexpr Integer LocalCursorNilSessionDatabase = 11762;
// DeleteIndex of an index that does not exist (20021) and AddIndex of one that already exists
// (20022) have adjacent codes.
inline constexpr Integer LocalCursorDeleteIndexCannotDeleteMissingIndex = 20021;
inline constexpr Integer LocalCursorAddIndexCannotCreateExistingIndex = 20022;

// SQLMemLocalCursorConstraints
inline constexpr Integer LocalCursorConstraintsOpenTableDataDropConstraint = 11484;
// DropConstraint and AddForeignKey each have an open-table-data code and a not-exclusive code:
// 11484/11486 and 11582/11583.
inline constexpr Integer LocalCursorDropConstraintTableNotExclusive = 11486;
inline constexpr Integer LocalCursorConstraintsOpenTableDataAddForeignKey = 11582;
inline constexpr Integer LocalCursorAddForeignKeyTableNotExclusive = 11583;

// SQLMemLocalCursorRecords
inline constexpr Integer LocalCursorOpenBLOBInvalidFieldNumber = 10110;
// OpenBLOB and CloseBLOB have matching no-stream-list and nil-stream codes (10113/10119 and
// 10114/10120), and CloseBLOBStreams has a third nil code, 10121.
inline constexpr Integer LocalCursorOpenBLOBNoStreamList = 10113;
inline constexpr Integer LocalCursorOpenBLOBNilStream = 10114;
inline constexpr Integer LocalCursorRecordsProjectedField = 10118;
inline constexpr Integer LocalCursorCloseBLOBNoStreamList = 10119;
inline constexpr Integer LocalCursorCloseBLOBNilStream = 10120;
inline constexpr Integer LocalCursorCloseBLOBStreamsNilPointer = 10121;
// SetProjection separates lists of different length (10321), no projection fields (10322) and a
// field it cannot find (10323).
inline constexpr Integer LocalCursorSetProjectionDifferentListsLength = 10321;
inline constexpr Integer LocalCursorSetProjectionNoProjectionFields = 10322;
inline constexpr Integer LocalCursorSetProjectionCannotFindField = 10323;

// SQLMemLocalCursorRepair
inline constexpr Integer RecordCopierRunRaiseUnreadableForward = 11167;
// The record copier reports an unreadable record met going forward (11167) and going backward
// (11168) with separate codes.
inline constexpr Integer RecordCopierRunRaiseUnreadableBackward = 11168;

// SQLMemLocalSession
inline constexpr Integer LocalSessionStartTransactionNilPointer = 10813;
// StartTransaction, Commit and Rollback each have a nil-pointer code followed by a state code one
// higher: 10813/10814, 10815/10816 and 10817/10818.
inline constexpr Integer LocalSessionStartTransactionTransactionAlreadyStarted = 10814;
inline constexpr Integer LocalSessionCommitNilPointer = 10815;
inline constexpr Integer LocalSessionCommitTransactionNotStarted = 10816;
inline constexpr Integer LocalSessionRollbackNilPointer = 10817;
inline constexpr Integer LocalSessionRollbackTransactionNotStarted = 10818;
// StartTransaction's third check, disk databases only, has its own code 10831, away from its pair
// 10813/10814.
inline constexpr Integer LocalSessionStartTransactionTransactionOnlyDiskDatabases = 10831;
inline constexpr Integer LocalSessionOperationNotSupported = 10888;
inline constexpr Integer LocalSessionCreateDatabaseDatabaseAlreadyOpen = 20092;

// SQLMemMemoryPageManager
inline constexpr Integer MemoryPageManagerSaveToStreamWritePageCapacity = 10362;
// The first five save codes (10362-10366) and the first five load codes (10369-10373) name the
// same values in the same order: capacity, highest page, step, page size and reserved size. After
// that, the save side has set-bit count and the write itself, and the load side has the allocated
// pages.
inline constexpr Integer MemoryPageManagerSaveToStreamWriteHighestPageNo = 10363;
inline constexpr Integer MemoryPageManagerSaveToStreamWriteAllocationStep = 10364;
inline constexpr Integer MemoryPageManagerSaveToStreamWritePageSize = 10365;
inline constexpr Integer MemoryPageManagerSaveToStreamWriteReservedSize = 10366;
inline constexpr Integer MemoryPageManagerSaveToStreamWriteSetBitCount = 10367;
inline constexpr Integer MemoryPageManagerSaveToStreamWrite = 10368;
// MemoryPageManagerReadCapacity has no LoadFromStream in its name, yet it opens the load run
// 10369-10374.
inline constexpr Integer MemoryPageManagerReadCapacity = 10369;
inline constexpr Integer MemoryPageManagerLoadFromStreamReadHighest = 10370;
inline constexpr Integer MemoryPageManagerLoadFromStreamReadStep = 10371;
inline constexpr Integer MemoryPageManagerLoadFromStreamReadPageSize = 10372;
inline constexpr Integer MemoryPageManagerLoadFromStreamReadReserved = 10373;
inline constexpr Integer MemoryPageManagerLoadFromStreamReadAllocated = 10374;
inline constexpr Integer MemoryPageManagerDamaged = 10375;
// ReadPage and WritePage have their own in-use codes, 10392 and 10393, and the temporary page
// manager has a parallel pair, 10396 and 10397.
inline constexpr Integer MemoryPageManagerReadPageCheckInUse = 10392;
inline constexpr Integer MemoryPageManagerWritePageCheckInUse = 10393;
// This manager's not-released checks are 20023 for closing the store and 20037 for allocating; the
// temporary page manager's close check is 20036.
inline constexpr Integer MemoryPageManagerCheckStoreCanCloseIndexPagesNotReleased = 20023;
inline constexpr Integer MemoryPageManagerAllocatePageNotReleasedPageAllocated = 20037;

// SQLMemMemoryRecordManager
inline constexpr Integer MemoryRecordManagerCreateInvalidRecordSize = 10011;
inline constexpr Integer MemoryRecordManagerCopyOutErrorRetrievingRecord = 10019;
// The write codes 10444-10447 and the read codes 10449-10452 name the same four values in the same
// order: capacity, dense, min slot and max slot. The read side adds free bits at 10453, and 10448,
// which carries a TableStream name, sits between the two runs.
inline constexpr Integer MemoryRecordManagerWriteCapacity = 10444;
inline constexpr Integer MemoryRecordManagerWriteDense = 10445;
inline constexpr Integer MemoryRecordManagerWriteMinSlot = 10446;
inline constexpr Integer MemoryRecordManagerWriteMaxSlot = 10447;
inline constexpr Integer TableStreamInvalidRecordCountSlotMap = 10448;
inline constexpr Integer MemoryRecordManagerReadCapacity = 10449;
inline constexpr Integer MemoryRecordManagerReadDense = 10450;
inline constexpr Integer MemoryRecordManagerReadMinSlot = 10451;
inline constexpr Integer MemoryRecordManagerReadMaxSlot = 10452;
inline constexpr Integer MemoryRecordManagerReadFreeBits = 10453;
// An invalid record number raises 10454 here, 10457 when it is turned into a slot, and 10847 when
// a record is loaded.
inline constexpr Integer MemoryRecordManagerInvalidRecordNo = 10454;
inline constexpr Integer MemoryRecordManagerRecordNoToSlotInvalidBitNo = 10457;
inline constexpr Integer MemoryRecordManagerLoadRecordInvalidRecordNo = 10847;

// SQLMemMemoryTable
inline constexpr Integer MemoryTableNilRecordManager = 10009;
// Insert and Update each have nil record manager and nil record buffer codes, 10010/10018 and
// 10014/10017. The update buffer code lies below the insert one, so pairs cannot be found by
// offset.
inline constexpr Integer MemoryTableDataInsertRecordNilRecordManager = 10010;
inline constexpr Integer MemoryTableDataDeleteRecordNilPointer = 10013;
inline constexpr Integer MemoryTableDataUpdateRecordNilRecordManager = 10014;
inline constexpr Integer MemoryTableDataUpdateRecordNilRecordBuffer = 10017;
inline constexpr Integer MemoryTableDataInsertRecordNilRecordBuffer = 10018;
inline constexpr Integer MemoryTableDataCreateTableCreateTableNoFieldsSpecified = 10025;
// Here GetRecNoNatural's code (10033) lies below SetRecNoNatural's (10074), while the temporary
// table has set 10136 below get 10137. Do not assume a get code precedes its set code.
inline constexpr Integer MemoryTableDataGetRecNoNaturalNilPointer = 10033;
inline constexpr Integer MemoryTableDataSetRecNoNaturalNilPointer = 10074;
inline constexpr Integer MemoryTableNilFieldManagerOrArgument = 10425;
inline constexpr Integer MemoryTableDataSetFieldSequenceValueAutoincField = 10575;
// DeleteRecords separates an invalid record count (11311) from a nil pointer (11312);
// UpdateRecords' nil pointer is 11450.
inline constexpr Integer MemoryTableDataDeleteRecordsInvalidRecordCount = 11311;
inline constexpr Integer MemoryTableDataDeleteRecordsNilPointer = 11312;
inline constexpr Integer MemoryTableDataUpdateRecordsNilPointer = 11450;
// Renaming to a name that already exists (11491) and emptying a referenced table (11494) are
// table-level refusals with their own codes.
inline constexpr Integer MemoryTableDataRenameTableCannotRenameTableNameExists = 11491;
inline constexpr Integer MemoryTableDataEmptyTableCannotEmptyReferencedTable = 11494;
inline constexpr Integer MemoryTableDataAutoincField = 30335;

// SQLMemMemoryTableStream
inline constexpr Integer TableStreamNilPointer = 10196;
inline constexpr Integer MemoryTableStreamGetBLOBBlock = 10203;

// SQLMemPage
inline constexpr Integer PageResizeBufferPageBufferNil = 20038;
// ResizeBuffer separates a nil page buffer (20038) from an invalid modification of the page
// (20039).
inline constexpr Integer PageResizeBufferInvalidPageModification = 20039;

// SQLMemPageManager
inline constexpr Integer PageManagerReleasePageInvalidUseCount = 10665;
// CancelChanges and ApplyChanges make the same two checks with codes two apart: page not dirty is
// 10820/10822, and used page cannot be removed is 10821/10823.
inline constexpr Integer PageManagerCancelChangesPageNotDirty = 10820;
inline constexpr Integer PageManagerCancelChangesCannotRemoveUsedPage = 10821;
inline constexpr Integer PageManagerApplyChangesPageNotDirty = 10822;
inline constexpr Integer PageManagerApplyChangesCannotRemoveUsedPage = 10823;
// ReleasePage has three codes for three checks: invalid use count 10665, used page released too
// early 20040 and invalid page number 20065. AddPage's invalid page number is 20064.
inline constexpr Integer PageManagerReleasePageUsedPageReleasedTooEarly = 20040;
inline constexpr Integer PageManagerAddPageInvalidPageNumber = 20064;
inline constexpr Integer PageManagerReleasePageInvalidPageNumber = 20065;
// GetPage refused because another session uses the page raises 20090, and freeing pages that are
// not committed raises 20097.
inline constexpr Integer PageManagerGetPagePageUsedByOtherSession = 20090;
inline constexpr Integer PageManagerCannotFreeUncommittedPages = 20097;

// SQLMemRecordBLOB
inline constexpr Integer RecordBLOBsBlock = 10112;
// Copying to a new block that cannot read from the stream raises 10117, and opening a BLOB stream
// with a zero block size raises 10420, beside RecordBLOBsBlock at 10112.
inline constexpr Integer RecordBLOBsCopyToNewBlockCannotReadBlockFromStream = 10117;
inline constexpr Integer RecordBLOBsOpenBLOBStreamBlockSizeZero = 10420;

// SQLMemRecordBitmap
inline constexpr Integer RecordBitmapGetRecordIdByNoInvalidItemNumber = 11326;
// The bitmap reports an invalid item number (11326), removing a record it does not hold (11327), a
// duplicate record ID on add (11328) and inserting a record that does not exist (11332).
inline constexpr Integer RecordBitmapRemoveRecordRecordDoesNotExist = 11327;
inline constexpr Integer RecordBitmapAddRecordDuplicateRecordIDInMap = 11328;
inline constexpr Integer RecordBitmapInsertRecordRecordDoesNotExist = 11332;

// SQLMemRecordBuffer
inline constexpr Integer GetRecordFieldDataCheckFieldNo = 10000;
// Getting and putting field data check the field number under 10000 and 10004; the buffer cache's
// nil-pointer code is 11763.
inline constexpr Integer PutRecordFieldDataCheckFieldNo = 10004;
inline constexpr Integer RecordBufferCacheGetBufferNilPointer = 11763;

// SQLMemSQLProcessor
inline constexpr Integer SQLParamLoadFromStreamReadLength = 11190;
// SQLParam has read codes 11190-11191 and write codes 11192-11193, length first in each pair.
inline constexpr Integer SQLParamLoadFromStreamCannotReadBlockFromStream = 11191;
inline constexpr Integer SQLParamSaveToStreamWriteLength = 11192;
inline constexpr Integer SQLParamSaveToStreamWriteName = 11193;

// SQLMemSchema
inline constexpr Integer SchemaCreateTableNoFieldsSpecified = 10131;
// MetaObjectDef's name and id codes come as write/read twins: name length 10164/10166, name chars
// 10165/10167 and object id 10168/10169. MetaObjectDefs' count is written under 10158 and read
// under SchemaReadStreamCount 10159.
inline constexpr Integer MetaObjectDefsSaveToStreamWriteGetCount = 10158;
inline constexpr Integer SchemaReadStreamCount = 10159;
inline constexpr Integer MetaObjectDefSaveToStreamWriteNameLength = 10164;
inline constexpr Integer MetaObjectDefSaveToStreamWriteNameChars = 10165;
inline constexpr Integer MetaObjectDefLoadFromStreamReadNameLength = 10166;
inline constexpr Integer MetaObjectDefLoadFromStreamReadNameChars = 10167;
inline constexpr Integer MetaObjectDefSaveToStreamWriteObjectId = 10168;
inline constexpr Integer MetaObjectDefLoadFromStreamReadObjectId = 10169;
// Each FieldDef read code sits 17 above its write code: data type 10170→10187, size 10172→10189,
// compression algorithm 10175→10192, level 10176→10193, block size 10177→10194 and sequence id
// 10178→10195. That offset holds for this run only; the autoinc values further down are 5 apart
// (10685→10690), so twins are matched by name.
inline constexpr Integer FieldDefSaveToStreamWriteDataType = 10170;
// TableStreamUnknownDataType (10171) and SchemaReadFieldType (10188) fall inside the FieldDef runs
// only because the list is ordered by number.
inline constexpr Integer TableStreamUnknownDataType = 10171;
inline constexpr Integer FieldDefSaveToStreamWriteSize = 10172;
inline constexpr Integer FieldDefSaveToStreamWriteBLOBCompressionAlgorithm = 10175;
inline constexpr Integer FieldDefSaveToStreamWriteBLOBCompressionLevel = 10176;
inline constexpr Integer FieldDefSaveToStreamWriteBLOBBlockSize = 10177;
inline constexpr Integer FieldDefSaveToStreamWriteSequenceId = 10178;
inline constexpr Integer FieldDefLoadFromStreamReadDataType = 10187;
inline constexpr Integer SchemaReadFieldType = 10188;
inline constexpr Integer FieldDefLoadFromStreamReadSize = 10189;
inline constexpr Integer FieldDefLoadFromStreamReadBLOBCompressionAlgorithm = 10192;
inline constexpr Integer FieldDefLoadFromStreamReadBLOBCompressionLevel = 10193;
inline constexpr Integer FieldDefLoadFromStreamReadBLOBBlockSize = 10194;
inline constexpr Integer FieldDefLoadFromStreamReadSequenceId = 10195;
// The sequence definition's six values are written under 10206-10211 and read under 10212-10217 in
// the same order: data type, min, max, current, increment and cycle. Each read code is its write
// code plus 6.
inline constexpr Integer SequenceDefSaveToStreamWriteDataType = 10206;
inline constexpr Integer SequenceDefSaveToStreamWriteMinValue = 10207;
inline constexpr Integer SequenceDefSaveToStreamWriteMaxValue = 10208;
inline constexpr Integer SequenceDefSaveToStreamWriteCurrentValue = 10209;
inline constexpr Integer SequenceDefSaveToStreamWriteIncrement = 10210;
inline constexpr Integer SequenceDefSaveToStreamWriteCycle = 10211;
inline constexpr Integer SequenceDefLoadFromStreamReadDataType = 10212;
inline constexpr Integer SequenceDefLoadFromStreamReadMinValue = 10213;
inline constexpr Integer SequenceDefLoadFromStreamReadMaxValue = 10214;
inline constexpr Integer SequenceDefLoadFromStreamReadCurrentValue = 10215;
inline constexpr Integer SequenceDefLoadFromStreamReadIncrement = 10216;
inline constexpr Integer SequenceDefLoadFromStreamReadCycle = 10217;
// A constraint's kind is written under 10219 and read under 10220.
inline constexpr Integer ConstraintDefsSaveToStreamWriteKind = 10219;
inline constexpr Integer ConstraintDefsLoadFromStreamReadKind = 10220;
// The check constraint's codes number names before ids on the write side (10221-10229) and ids
// before names on the read side (10230-10238). So write 10221 pairs with read 10233, not with
// 10230, and the numbering says nothing of the order values take on the stream.
inline constexpr Integer SchemaCheckWriteName1Length = 10221;
inline constexpr Integer SchemaCheckWriteName1Bytes = 10222;
inline constexpr Integer SchemaCheckWriteName2Length = 10223;
inline constexpr Integer SchemaCheckWriteName2Bytes = 10224;
inline constexpr Integer SchemaCheckWriteName3Length = 10225;
inline constexpr Integer SchemaCheckWriteName3Bytes = 10226;
inline constexpr Integer SchemaCheckWriteId1 = 10227;
inline constexpr Integer SchemaCheckWriteId2 = 10228;
inline constexpr Integer SchemaCheckWriteId3 = 10229;
inline constexpr Integer SchemaCheckReadId1 = 10230;
inline constexpr Integer SchemaCheckReadId2 = 10231;
inline constexpr Integer SchemaCheckReadId3 = 10232;
inline constexpr Integer SchemaCheckReadName1Length = 10233;
inline constexpr Integer SchemaCheckReadName1Bytes = 10234;
inline constexpr Integer SchemaCheckReadName2Length = 10235;
inline constexpr Integer SchemaCheckReadName2Bytes = 10236;
inline constexpr Integer SchemaCheckReadName3Length = 10237;
inline constexpr Integer SchemaCheckReadName3Bytes = 10238;
// The not-null constraint numbers ids before names on both sides, so each read code is its write
// code plus 9: id1 10240→10249, name1 length 10243→10252 and name3 bytes 10248→10257.
inline constexpr Integer SchemaNotNullWriteId1 = 10240;
inline constexpr Integer SchemaNotNullWriteId2 = 10241;
inline constexpr Integer SchemaNotNullWriteId3 = 10242;
inline constexpr Integer SchemaNotNullWriteName1Length = 10243;
inline constexpr Integer SchemaNotNullWriteName1Bytes = 10244;
inline constexpr Integer SchemaNotNullWriteName2Length = 10245;
inline constexpr Integer SchemaNotNullWriteName2Bytes = 10246;
inline constexpr Integer SchemaNotNullWriteName3Length = 10247;
inline constexpr Integer SchemaNotNullWriteName3Bytes = 10248;
inline constexpr Integer SchemaNotNullReadId1 = 10249;
inline constexpr Integer SchemaNotNullReadId2 = 10250;
inline constexpr Integer SchemaNotNullReadId3 = 10251;
inline constexpr Integer SchemaNotNullReadName1Length = 10252;
inline constexpr Integer SchemaNotNullReadName1Bytes = 10253;
inline constexpr Integer SchemaNotNullReadName2Length = 10254;
inline constexpr Integer SchemaNotNullReadName2Bytes = 10255;
inline constexpr Integer SchemaNotNullReadName3Length = 10256;
inline constexpr Integer SchemaNotNullReadName3Bytes = 10257;
// FindIndexByColumns compares its column list with two other lists. It has a length code for each
// of them (directions 10276, cases 10277) and a nil code for each of the three lists
// (10389-10391).
inline constexpr Integer IndexDefsFindIndexByColumnsDifferentListsLengthDirections = 10276;
inline constexpr Integer IndexDefsFindIndexByColumnsDifferentListsLengthCases = 10277;
// The index definition's first five values are written under 10344-10348 and read under
// 10349-10353 (plus 5). Its name, descending and case-insensitive values are written under
// 10354-10357 and read under 10358-10361 (plus 4).
inline constexpr Integer IndexDefSaveToStreamWriteIndexKind = 10344;
inline constexpr Integer IndexDefSaveToStreamWriteUnique = 10345;
inline constexpr Integer IndexDefSaveToStreamWritePrimary = 10346;
inline constexpr Integer IndexDefSaveToStreamWriteGetColumnCount = 10347;
inline constexpr Integer IndexDefSaveToStreamWriteRootPageNo = 10348;
inline constexpr Integer IndexDefLoadFromStreamReadIndexKind = 10349;
inline constexpr Integer IndexDefLoadFromStreamReadUnique = 10350;
inline constexpr Integer IndexDefLoadFromStreamReadPrimary = 10351;
inline constexpr Integer IndexDefLoadFromStreamReadCount = 10352;
inline constexpr Integer IndexDefLoadFromStreamReadRootPageNo = 10353;
inline constexpr Integer IndexDefSaveToStreamWriteNameLength = 10354;
inline constexpr Integer IndexDefSaveToStreamWriteNameChars = 10355;
inline constexpr Integer IndexDefSaveToStreamWriteDescending = 10356;
inline constexpr Integer IndexDefSaveToStreamWriteCaseInsensitive = 10357;
inline constexpr Integer IndexDefLoadFromStreamReadLength = 10358;
inline constexpr Integer IndexDefLoadFromStreamReadName = 10359;
inline constexpr Integer IndexDefLoadFromStreamReadDescending = 10360;
inline constexpr Integer IndexDefLoadFromStreamReadCaseInsensitive = 10361;
inline constexpr Integer IndexDefsFindIndexByColumnsNilColumns = 10389;
inline constexpr Integer IndexDefsFindIndexByColumnsNilDirections = 10390;
inline constexpr Integer IndexDefsFindIndexByColumnsNilCases = 10391;
// A duplicate field name on assign raises 10424, apart from the create-table duplicate field check
// 11430 in SQLMemTableData.
inline constexpr Integer MetaObjectDefsAssignDuplicateFieldName = 10424;
// These autoinc values are written under 10685-10689 and read under 10690-10694 in the same order:
// increment, initial, min, max and cycle.
inline constexpr Integer FieldDefSaveToStreamWriteIncrement = 10685;
inline constexpr Integer FieldDefSaveToStreamWriteInitialValue = 10686;
inline constexpr Integer FieldDefSaveToStreamWriteMinValue = 10687;
inline constexpr Integer FieldDefSaveToStreamWriteMaxValue = 10688;
inline constexpr Integer FieldDefSaveToStreamWriteCycle = 10689;
inline constexpr Integer FieldDefLoadFromStreamReadIncrement = 10690;
inline constexpr Integer FieldDefLoadFromStreamReadInitialValue = 10691;
inline constexpr Integer FieldDefLoadFromStreamReadMinValue = 10692;
inline constexpr Integer FieldDefLoadFromStreamReadMaxValue = 10693;
inline constexpr Integer FieldDefLoadFromStreamReadCycle = 10694;
// The foreign key action codes number load before save: related table name length is read under
// 11398 and written under 11408, ten apart through update action 11403/11413. This is the reverse
// of the FieldDef runs, where the write code is the lower one.
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadRelatedTableNameLength = 11398;
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadRelatedTableNameChars = 11399;
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadRelatedTableId = 11400;
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadMatchType = 11401;
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadDeleteAction = 11402;
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadUpdateAction = 11403;
// The foreign key column codes keep the same ten-apart pattern with read below write: count
// 11404/11414, id 11405/11415, name length 11406/11416 and name bytes 11407/11417.
inline constexpr Integer SchemaForeignKeyColumnsReadCount = 11404;
inline constexpr Integer SchemaForeignKeyColumnsReadId = 11405;
inline constexpr Integer SchemaForeignKeyColumnsReadNameLength = 11406;
inline constexpr Integer SchemaForeignKeyColumnsReadNameBytes = 11407;
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteRelatedTableNameLength = 11408;
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteRelatedTableName = 11409;
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteRelatedTableId = 11410;
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteMatchType = 11411;
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteDeleteAction = 11412;
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteUpdateAction = 11413;
inline constexpr Integer SchemaForeignKeyColumnsWriteCount = 11414;
inline constexpr Integer SchemaForeignKeyColumnsWriteId = 11415;
inline constexpr Integer SchemaForeignKeyColumnsWriteNameLength = 11416;
inline constexpr Integer SchemaForeignKeyColumnsWriteNameBytes = 11417;
// The related constraint's name and id turn back to write below read, three apart: 11436/11439,
// 11437/11440 and 11438/11441.
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteRelatedConstraintNameLength = 11436;
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteRelatedConstraintName = 11437;
inline constexpr Integer ConstraintDefForeignKeyActionSaveToStreamWriteRelatedConstraintId = 11438;
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadRelatedConstraintNameLength = 11439;
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadRelatedConstraintNameChars = 11440;
inline constexpr Integer ConstraintDefForeignKeyActionLoadFromStreamReadRelatedConstraintId = 11441;
// FieldDefSetDataTypeUnsupportedDataType (30007) and SequenceDefNextValueSequenceOverflow (30009)
// are not stream read or write codes; they sit here by number.
inline constexpr Integer FieldDefSetDataTypeUnsupportedDataType = 30007;
inline constexpr Integer SequenceDefNextValueSequenceOverflow = 30009;
// The unique constraint's codes have no fixed offset between read and write. Reads run 30303-30312
// with id3 at 30317, writes run 30313-30316 with id3 at 30318, and the column and third-name codes
// interleave read and write from 30394 to 30401. Find each twin by name.
inline constexpr Integer SchemaUniqueReadId1 = 30303;
inline constexpr Integer SchemaUniqueReadId2 = 30304;
inline constexpr Integer SchemaUniqueReadName1Length = 30305;
inline constexpr Integer SchemaUniqueReadName1Bytes = 30306;
inline constexpr Integer SchemaUniqueReadName2Length = 30307;
inline constexpr Integer SchemaUniqueReadName2Bytes = 30308;
inline constexpr Integer SchemaUniqueColumnsReadCount = 30309;
inline constexpr Integer SchemaUniqueColumnsReadId = 30310;
inline constexpr Integer SchemaUniqueColumnsReadNameLength = 30311;
inline constexpr Integer SchemaUniqueColumnsReadNameBytes = 30312;
inline constexpr Integer SchemaUniqueWriteId1 = 30313;
inline constexpr Integer SchemaUniqueWriteId2 = 30314;
inline constexpr Integer SchemaUniqueWriteName1Length = 30315;
inline constexpr Integer SchemaUniqueWriteName1Bytes = 30316;
inline constexpr Integer SchemaUniqueReadId3 = 30317;
inline constexpr Integer SchemaUniqueWriteId3 = 30318;
inline constexpr Integer MetaObjectDefsInternalAddCreatedMethodNotOverridden = 30339;
inline constexpr Integer SchemaUniqueColumnsWriteCount = 30394;
inline constexpr Integer SchemaUniqueColumnsWriteId = 30395;
inline constexpr Integer SchemaUniqueReadName3Length = 30396;
inline constexpr Integer SchemaUniqueColumnsWriteNameLength = 30397;
inline constexpr Integer SchemaUniqueReadName3Bytes = 30398;
inline constexpr Integer SchemaUniqueColumnsWriteNameBytes = 30399;
inline constexpr Integer SchemaUniqueWriteName3Length = 30400;
inline constexpr Integer SchemaUniqueWriteName3Bytes = 30401;

// SQLMemSequenceManager
inline constexpr Integer BaseSequenceManagerGetNextValueFindSequence = 30010;
// GetNextValue and GetCurrentValue each have a find-sequence code, 30010 and 30011, and 30012 is a
// second GetCurrentValue code. TableStreamSequenceNotFound (30013) is listed with this unit.
inline constexpr Integer BaseSequenceManagerGetCurrentValueFindSequence = 30011;
inline constexpr Integer BaseSequenceManagerGetCurrentValue = 30012;
inline constexpr Integer TableStreamSequenceNotFound = 30013;

// SQLMemSession
inline constexpr Integer BaseSessionSessionHook1OperationNotSupported = 10889;
// Two session hooks refuse an unsupported operation with 10889 and 10890; the local session's own
// unsupported-operation code is 10888.
inline constexpr Integer BaseSessionSessionHook2OperationNotSupported = 10890;

// SQLMemTableData
inline constexpr Integer TableDataNilRecordManager = 10015;
// A table that is open cannot be emptied (10072), loaded (10152), saved (10153) or deleted
// (20017), and each refusal has its own code.
inline constexpr Integer TableDataEmptyTableCannotDeleteOpenTable = 10072;
// TableData reports a nil record manager (10015), a nil BLOB store (10140), a nil index manager
// (10380) and a nil pointer when storing a BLOB (10144) separately.
inline constexpr Integer TableDataNilBLOBStore = 10140;
inline constexpr Integer TableDataStoreBLOBNilPointer = 10144;
inline constexpr Integer TableDataCheckCanLoadCannotLoadOpenTable = 10152;
inline constexpr Integer TableDataCheckCanSaveCannotSaveOpenTable = 10153;
inline constexpr Integer TableDataNilIndexManager = 10380;
inline constexpr Integer TableDataCreateFieldManagerBLOBBlockSizeNotPositive = 10421;
inline constexpr Integer TableDataFindIndexForSortCannotFindIndexByID = 11384;
// Create-table validation splits codes by definition list: index definitions 11427, 11428, 11433
// and 11434; field definitions 11429, 11430 and 11432; constraint definitions 11431. The numbers
// interleave because order is by number alone.
inline constexpr Integer TableDataValidateIndexDefsCreateTableMultiplePrimaryIndexes = 11427;
inline constexpr Integer TableDataValidateIndexDefsCreateTableDuplicateIndex = 11428;
inline constexpr Integer TableDataValidateFieldDefsCreateTableNoFields = 11429;
inline constexpr Integer TableDataValidateFieldDefsCreateTableDuplicateField = 11430;
inline constexpr Integer TableDataValidateConstraintDefsCreateTableDuplicateConstraint = 11431;
inline constexpr Integer TableDataValidateFieldDefsCreateTableUnnamedFields = 11432;
inline constexpr Integer TableDataValidateIndexDefsCreateTableUnnamedIndexes = 11433;
inline constexpr Integer TableDataValidateIndexDefsCreateTableNoIndexFields = 11434;
// Deleting a table that foreign keys refer to raises 11481, and renaming a field used by a foreign
// key (11488) or by an index (11489) each has its own code.
inline constexpr Integer TableDataDeleteTableDeleteTableViolatesForeignKeys = 11481;
inline constexpr Integer TableDataRenameFieldCannotRenameForeignKeyField = 11488;
inline constexpr Integer TableDataRenameFieldCannotRenameIndexField = 11489;
inline constexpr Integer TableDataDetachCursorNilPointer = 11631;
inline constexpr Integer TableDataDeleteTableCannotDeleteOpenTable = 20017;
inline constexpr Integer TableDataCreateConstraintManagerNotImplementedYet = 30040;
inline constexpr Integer TableDataRenameFieldFieldNotFound = 30343;
inline constexpr Integer TableDataRenameFieldCannotRenameFieldNameExists = 30344;

// SQLMemTableForeignKeys
inline constexpr Integer TableDataRenameTableCannotRenameOpenTable = 10150;
// HoldsFKCheck has five codes (11421-11425): invalid match type, invalid column, referenced table
// that cannot be opened, primary key not found, and primary key column count.
inline constexpr Integer TableDataForeignKeyHoldsFKCheckInvalidMatchType = 11421;
inline constexpr Integer TableDataForeignKeyHoldsFKCheckInvalidColumn = 11422;
inline constexpr Integer TableDataForeignKeyHoldsFKCheckCannotOpenReferencedTable = 11423;
// Primary key not found and primary key column count recur in RunReferentialAction (11457, 11458),
// each routine raising its own number.
inline constexpr Integer TableDataForeignKeyHoldsFKCheckPrimaryKeyNotFound = 11424;
inline constexpr Integer TableDataForeignKeyHoldsFKCheckPrimaryKeyColumnCount = 11425;
// ValidateForeignKey checks the definition with five codes, 11442-11446: no primary key, column
// count mismatch, field not found, primary key field not found, and types mismatch.
inline constexpr Integer TableDataValidateForeignKeyFKDefNoPrimaryKey = 11442;
inline constexpr Integer TableDataValidateForeignKeyFKDefColumnCountMismatch = 11443;
inline constexpr Integer TableDataValidateForeignKeyFKDefFieldNotFound = 11444;
inline constexpr Integer TableDataValidateForeignKeyFKDefPrimaryKeyFieldNotFound = 11445;
inline constexpr Integer TableDataValidateForeignKeyFKDefTypesMismatch = 11446;
// A referential action that violates a foreign key raises 11454 on update and 11455 on delete;
// 11456 and 11462 cover an invalid action in the check and in a column value.
inline constexpr Integer TableDataRunReferentialActionOnUpdateViolatesForeignKey = 11454;
inline constexpr Integer TableDataRunReferentialActionOnDeleteViolatesForeignKey = 11455;
inline constexpr Integer TableDataRunReferentialActionInvalidForeignKeyActionCheck = 11456;
inline constexpr Integer TableDataRunReferentialActionFKCheckPrimaryKeyNotFound = 11457;
inline constexpr Integer TableDataRunReferentialActionFKCheckPrimaryKeyColumnCount = 11458;
inline constexpr Integer TableDataRunReferentialActionFKDefFieldNotFound = 11461;
inline constexpr Integer TableDataRunReferentialActionInvalidForeignKeyActionColumnValue = 11462;
// DropConstraint separates a constraint that does not exist (11482) from a referenced primary key
// that cannot be deleted (11483).
inline constexpr Integer TableDataDropConstraintConstraintDoesNotExist = 11482;
inline constexpr Integer TableDataDropConstraintCannotDeleteReferencedPrimaryKey = 11483;
inline constexpr Integer WithoutTemporaryPrefixInvalidForeignKeyTemporaryName = 11585;
// AddForeignKey reports a foreign key violation (11586), a column not found (11587) and a name
// that already exists (11588).
inline constexpr Integer TableDataAddForeignKeyForeignKeyViolated = 11586;
inline constexpr Integer TableDataAddForeignKeyCreateForeignKeyColumnNotFound = 11587;
inline constexpr Integer TableDataAddForeignKeyCreateForeignKeyNameExists = 11588;

// SQLMemTableRecords
inline constexpr Integer TableDataFetchRecordNilPointer = 10016;
// UpdateRecords has three codes, 11447-11449. Its cannot-load-record check has a DeleteRecords
// twin at 11466, so the number tells update from delete.
inline constexpr Integer TableDataUpdateRecordsCannotFindFieldInTable = 11447;
inline constexpr Integer TableDataUpdateRecordsInvalidItemNumber = 11448;
inline constexpr Integer TableDataUpdateRecordsCannotLoadRecord = 11449;
inline constexpr Integer TableDataDeleteRecordsCannotLoadRecord = 11466;

// SQLMemTableSearch
inline constexpr Integer WalkInvalidConditionNumber = 10382;
// WalkOtherIndex has one code per walk when it cannot find the record position: backward 10386,
// forward 10387 and match 11331.
inline constexpr Integer TableSearchWalkOtherIndexCannotFindRecordPositionBackward = 10386;
inline constexpr Integer TableSearchWalkOtherIndexCannotFindRecordPositionForward = 10387;
inline constexpr Integer TableSearchWalkOtherIndexCannotFindRecordPositionMatch = 11331;
inline constexpr Integer TableDataLocateByExpressionNilPointer = 11375;

// SQLMemTableStream
inline constexpr Integer FinishHeaderCannotSetStreamPosition = 10155;
inline constexpr Integer TableStreamInvalidRecordCountHeader = 10156;
// The header is written under 10157 and read under 10160, and the object id sequence value in it
// has its own write and read codes, 10416 and 10417.
inline constexpr Integer WriteTableStreamHeaderWrite = 10157;
inline constexpr Integer ReadTableStreamHeaderRead = 10160;
inline constexpr Integer ReadTableStreamHeaderInvalidSignature = 10161;
// Three codes mark a header version out of range: before the first (10443), too old (10455) and
// too new (10162). A test for a rejected version expects the one that matches its case.
inline constexpr Integer TableStreamReadTableStreamHeaderInvalidVersionNumberTooNew = 10162;
inline constexpr Integer ReadTableStreamHeaderDamaged = 10163;
// Compression failing (10190) and decompression failing (10191) have adjacent codes;
// TableStreamCompressedBody (10456) is a separate code.
inline constexpr Integer TableStreamCompressFailed = 10190;
inline constexpr Integer TableStreamDecompressFailed = 10191;
// WriteRecord has four codes: 10197 for the record, 10198 for its head, 10199 for its length and
// 10200 for an invalid record count. TableStreamInvalidRecordCountHeader (10156) is the header's
// own count check.
inline constexpr Integer WriteRecord = 10197;
inline constexpr Integer WriteRecordWriteHead = 10198;
inline constexpr Integer WriteRecordWriteLength = 10199;
inline constexpr Integer WriteRecordInvalidRecordCount = 10200;
inline constexpr Integer ReadDamaged = 10201;
inline constexpr Integer ReadRecordBLOBCannotSetStreamPosition = 10202;
inline constexpr Integer ReadRecordBLOBRead = 10204;
inline constexpr Integer WriteSequencesWrite = 10205;
inline constexpr Integer ReadReadCount = 10218;
inline constexpr Integer WriteTableStreamHeaderWriteObjectIdSequenceValue = 10416;
inline constexpr Integer ReadTableStreamHeaderReadObjectIdSequenceValue = 10417;
inline constexpr Integer TableStreamReadTableStreamHeaderInvalidVersionNumberBeforeFirst = 10443;
inline constexpr Integer TableStreamReadTableStreamHeaderInvalidVersionNumberTooOld = 10455;
inline constexpr Integer TableStreamCompressedBody = 10456;
// The database stream's table count is written under 11759 and read under 11760.
inline constexpr Integer SaveDatabaseStreamWriteTableCount = 11759;
inline constexpr Integer LoadDatabaseStreamReadCount = 11760;

// SQLMemTemporaryDatabase
inline constexpr Integer TemporaryTableDataCreateTableCreateTableNoFieldsSpecified = 10132;
// Temporary tables have nil-pointer codes parallel to the memory table's: insert with a nil record
// manager (10134) and a nil buffer (10135) against 10010 and 10018, plus record count 10133.
inline constexpr Integer TemporaryTableDataGetRecordCountNilPointer = 10133;
inline constexpr Integer TemporaryTableDataInsertRecordNilRecordManager = 10134;
inline constexpr Integer TemporaryTableDataInsertRecordNilRecordBuffer = 10135;
inline constexpr Integer TemporaryTableDataSetRecNoNaturalNilPointer = 10136;
inline constexpr Integer TemporaryTableDataGetRecNoNaturalNilPointer = 10137;
// The temporary table's BLOB codes are set position 10141 and read 10142 on open, and write 10145
// and seek 10422 on store.
inline constexpr Integer TemporaryTableDataOpenBLOBCannotSetStreamPosition = 10141;
inline constexpr Integer TemporaryTableDataOpenBLOBCannotReadBlockFromStream = 10142;
inline constexpr Integer TemporaryTableDataStoreBLOBCannotWriteBlockToStream = 10145;
inline constexpr Integer TemporaryTableDataStoreBLOBSeek = 10422;
// The temporary table's own stream codes are 11194 for writing the BLOB size, 11195 for reading a
// block, and 11333 for a block size that is not positive, apart from TableData's 10421.
inline constexpr Integer TemporaryTableDataSaveToStreamWriteBlobSize = 11194;
inline constexpr Integer TemporaryTableDataLoadFromStreamCannotReadBlockFromStream = 11195;
inline constexpr Integer TemporaryTableDataLoadFromStreamBLOBBlockSizeNotPositive = 11333;
// A foreign key in a temporary table raises 11426, which lies outside HoldsFKCheck's run
// 11421-11425 even though it is numbered next to it.
inline constexpr Integer TemporaryTableDataCreateTableForeignKeysNotInTemporaryTables = 11426;

// SQLMemTemporaryPageManager
inline constexpr Integer TemporaryPageManagerReadPageCheckInUse = 10396;
inline constexpr Integer TemporaryPageManagerWritePageCheckInUse = 10397;
// The temporary page manager writes six values under 11196-11201 and reads them under 11202-11207
// in the same order: capacity, budget, page size, reserved, allocated pages and spill size. Each
// read code is its write code plus 6.
inline constexpr Integer TemporaryPageManagerSaveToStreamWritePageCapacity = 11196;
inline constexpr Integer TemporaryPageManagerSaveToStreamWriteMemoryBudget = 11197;
inline constexpr Integer TemporaryPageManagerSaveToStreamWritePageSize = 11198;
inline constexpr Integer TemporaryPageManagerSaveToStreamWriteReservedSize = 11199;
inline constexpr Integer TemporaryPageManagerSaveToStreamWriteAllocatedPageCount = 11200;
inline constexpr Integer TemporaryPageManagerSaveToStreamWriteSpillSize = 11201;
inline constexpr Integer TemporaryPageManagerLoadFromStreamReadCapacity = 11202;
inline constexpr Integer TemporaryPageManagerLoadFromStreamReadBudget = 11203;
inline constexpr Integer TemporaryPageManagerLoadFromStreamReadPageSize = 11204;
inline constexpr Integer TemporaryPageManagerLoadFromStreamReadReserved = 11205;
inline constexpr Integer TemporaryPageManagerLoadFromStreamReadAllocated = 11206;
inline constexpr Integer TemporaryPageManagerLoadFromStreamReadSpillSize = 11207;
inline constexpr Integer TemporaryPageManagerCheckStoreCanCloseIndexPagesNotReleased = 20036;

// SQLMemTemporaryRecordManager
inline constexpr Integer TemporaryRecordManagerCreateInvalidRecordSize = 10124;
// FlushWriteBuffer has three codes (10125 writing to the stream, 10126 invalid record count, 10128
// nil pointer), and ReadRecord has three more (10127, 10129, 10130).
inline constexpr Integer TemporaryRecordManagerFlushWriteBufferErrorWritingToStream = 10125;
inline constexpr Integer TemporaryRecordManagerFlushWriteBufferInvalidRecordCount = 10126;
inline constexpr Integer TemporaryRecordManagerReadRecordErrorRetrievingRecord = 10127;
inline constexpr Integer TemporaryRecordManagerFlushWriteBufferNilPointer = 10128;
inline constexpr Integer TemporaryRecordManagerReadRecordNilPointer = 10129;
inline constexpr Integer TemporaryRecordManagerReadRecordCannotReadBlockFromStream = 10130;
// Saving numbers the write buffer and memory values first (11208-11214) and record size and count
// last (11215, 11216). Loading numbers record size and count first (11217, 11218), so the two
// sides have no fixed offset.
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteWriteBufferCapacity = 11208;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteWriteBufferSize = 11209;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteMemoryCount = 11210;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteMemoryCapacity = 11211;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteMemoryLimit = 11212;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteGrowthStep = 11213;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteDone = 11214;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteRecordSize = 11215;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteRecordCount = 11216;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadRecordSize = 11217;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadRecordCount = 11218;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadWriteBufferCapacity = 11219;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadWriteBufferSize = 11220;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadMemoryCount = 11221;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadMemoryCapacity = 11222;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadMemoryLimit = 11223;
// 11225 is the damaged-stream code, and spill size is written under 11226 and read under 11227,
// numbered after the rest.
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadGrowthStepAndFigures = 11224;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamDamaged = 11225;
inline constexpr Integer TemporaryRecordManagerSaveToStreamWriteSpillSize = 11226;
inline constexpr Integer TemporaryRecordManagerLoadFromStreamReadSpillSize = 11227;

// SQLMemTransaction
inline constexpr Integer TransactionCheckFinishedTransactionNotFinished = 10819;
inline constexpr Integer TransactionCreateRemainingTableLocks = 10824;
inline constexpr Integer TransactionReleaseLocksCannotUnlockTableInTransaction = 10825;
inline constexpr Integer TransactionCommitCommitFailedRollbackCalled = 10826;
// AddTableLockOrRaise has one code per lock kind (exclusive 10827, shared 10828, shared write
// 10829), so a report tells which lock could not be taken.
inline constexpr Integer TransactionAddTableLockOrRaiseExclusive = 10827;
inline constexpr Integer TransactionAddTableLockOrRaiseShared = 10828;
inline constexpr Integer TransactionAddTableLockOrRaiseSharedWrite = 10829;

// ---- The dataset components: session, database, table and query. ----

// SQLMemBlobStream
inline constexpr Integer BlobStreamCreateDatasetReadOnly = 10106;
// The dataset BLOB stream reports a read-only dataset on create (10106), an invalid field number
// (11234) and an incompatible dataset on create (11633) with separate codes.
inline constexpr Integer BlobStreamEngine = 11233;
inline constexpr Integer BlobStreamInvalidFieldNumber = 11234;
inline constexpr Integer BlobStreamCreateDatasetNotCompatible = 11633;

// SQLMemDataFile
inline constexpr Integer DataFileCannotCreateFile = 10104;
// DataFile (20110) and WriteFileReplacing (20111) are adjacent codes; the file that cannot be
// created reports 10104.
inline constexpr Integer DataFile = 20110;
inline constexpr Integer WriteFileReplacing = 20111;

// SQLMemDataSet
inline constexpr Integer DataSetInternalRefreshCheckCursor = 10034;
// Each dataset routine that checks its cursor has its own CheckCursor code, here InternalRefresh
// 10034 and SwitchCursorIndex 10035. The same check in other routines raises other numbers
// throughout the dataset units.
inline constexpr Integer DataSetSwitchCursorIndexCheckCursor = 10035;
inline constexpr Integer DataSetCannotFindIndex = 10325;
inline constexpr Integer DataSetHoldDatabaseCannotOpenDatabase = 11245;
inline constexpr Integer DataSetOpenCursorErrorCreatingTableHandle = 20001;

// SQLMemDataSetEditing
inline constexpr Integer DataSetInternalPostDatasetNotOpened = 10029;
// InternalPost, InternalDelete and InternalAddRecord each refuse a dataset that is not opened with
// their own code (10029, 10068, 10075). Not in insert or edit is 10030 and 10076, read only is
// 10069 and 10077, and nil pointer is 10071 and 10078.
inline constexpr Integer DataSetInternalPostDatasetNotInInsertOrEdit = 10030;
inline constexpr Integer DataSetDatasetReadOnly = 10032;
inline constexpr Integer DataSetFirstOrPostCheckCursor = 10048;
inline constexpr Integer DataSetInternalInsertCheckCursor = 10064;
inline constexpr Integer DataSetInternalEditCheckCursor = 10065;
inline constexpr Integer DataSetInternalCancelCheckCursor = 10066;
inline constexpr Integer DataSetInternalEditNilPointer = 10067;
inline constexpr Integer DataSetInternalDeleteDatasetNotOpened = 10068;
inline constexpr Integer DataSetInternalDeleteDatasetReadOnly = 10069;
inline constexpr Integer DataSetInternalDeleteCheckCursor = 10070;
inline constexpr Integer DataSetInternalDeleteNilPointer = 10071;
inline constexpr Integer DataSetInternalAddRecordDatasetNotOpened = 10075;
inline constexpr Integer DataSetInternalAddRecordDatasetNotInInsertOrEdit = 10076;
inline constexpr Integer DataSetInternalAddRecordDatasetReadOnly = 10077;
inline constexpr Integer DataSetInternalAddRecordNilPointer = 10078;
inline constexpr Integer DataSetReadFieldNilPointer = 10315;

// SQLMemDataSetEngineOps
inline constexpr Integer DataSetUseCountOrGetRecordCheckCursor = 10041;
inline constexpr Integer DataSetSetFilterExpressionCheckCursor = 10300;
inline constexpr Integer DataSetWriteFieldNilPointer = 10316;
inline constexpr Integer DataSetSetProjectionCheckCursor = 10320;
// DeleteAllRecords and UpdateAllRecords make the same three checks in the same order (not opened,
// read only, check cursor) under 11304-11306 and 11463-11465.
inline constexpr Integer DataSetDeleteAllRecordsDatasetNotOpened = 11304;
inline constexpr Integer DataSetDeleteAllRecordsDatasetReadOnly = 11305;
inline constexpr Integer DataSetDeleteAllRecordsCheckCursor = 11306;
inline constexpr Integer DataSetGetRecordPositionCheckCursor = 11352;
inline constexpr Integer DataSetUpdateAllRecordsDatasetNotOpened = 11463;
inline constexpr Integer DataSetUpdateAllRecordsDatasetReadOnly = 11464;
inline constexpr Integer DataSetUpdateAllRecordsCheckCursor = 11465;

// SQLMemDataSetFields
inline constexpr Integer DataSetSetFieldDataDatasetNotInEditOrInsert = 10007;
// SetFieldData refuses a dataset not in edit or insert (10007), a nil field (10054), no record
// buffer (10055) and a field not in the current index (20019).
inline constexpr Integer DataSetSetFieldDataNilField = 10054;
inline constexpr Integer DataSetSetFieldDataNoRecordBuffer = 10055;
// This unit's BLOB codes are: OpenCursorBlob check cursor 10057, nil pointer 10058 and not in edit
// or insert 10111; CreateBlobStream nil pointer 10059 and read only 10107; CloseBlob check cursor
// 10108.
inline constexpr Integer DataSetOpenCursorBlobCheckCursor = 10057;
inline constexpr Integer DataSetOpenCursorBlobNilPointer = 10058;
inline constexpr Integer DataSetCreateBlobStreamNilPointer = 10059;
inline constexpr Integer DataSetCreateBlobStreamDatasetReadOnly = 10107;
inline constexpr Integer DataSetCloseBlobCheckCursor = 10108;
inline constexpr Integer DataSetOpenCursorBlobDatasetNotInEditOrInsert = 10111;
inline constexpr Integer DataSetSetFieldDataFieldNotInCurrentIndex = 20019;

// SQLMemDataSetRecords
inline constexpr Integer DataSetGetRecordCannotRetrieveRecord = 10026;
// The bookmark offset has check-cursor code 10036. Get and set of bookmark data and flag each have
// a nil-pointer code, 10044-10047, with get before set.
inline constexpr Integer DataSetBookmarkOffsetCheckCursor = 10036;
inline constexpr Integer DataSetReadCursorPositionCheckCursor = 10037;
inline constexpr Integer DataSetPositionCursorAtCheckCursor = 10038;
inline constexpr Integer DataSetPositionCursorAtNilPointer = 10039;
inline constexpr Integer DataSetAllocRecordBufferCheckCursor = 10040;
inline constexpr Integer DataSetGetRecordSizeCheckCursor = 10042;
inline constexpr Integer DataSetInternalInitRecordCheckCursor = 10043;
inline constexpr Integer DataSetGetBookmarkDataNilPointer = 10044;
inline constexpr Integer DataSetSetBookmarkDataNilPointer = 10045;
inline constexpr Integer DataSetGetBookmarkFlagNilPointer = 10046;
inline constexpr Integer DataSetSetBookmarkFlagNilPointer = 10047;
inline constexpr Integer DataSetInternalLastCheckCursor = 10050;
inline constexpr Integer DataSetInternalSetToRecordNilPointer = 10051;
// SetRecNo has a check-cursor code (10052) and one for an invalid value (11622); GetRecordCount's
// check is 10056.
inline constexpr Integer DataSetSetRecNoCheckCursor = 10052;
inline constexpr Integer DataSetCompareBookmarksCheckCursor = 10053;
inline constexpr Integer DataSetGetRecordCountCheckCursor = 10056;
inline constexpr Integer DataSetSetRecNoInvalidSetRecNoValue = 11622;

// SQLMemDataSetSearch
inline constexpr Integer DataSetSetFilterCheckCursor = 10266;
// Filtering codes are one per routine: SetFilter 10266, SetFiltered 10267, ActivateFilters 10269,
// DeactivateFilters 10270 and SetOnFilterRecord 10275. Locate's nil pointer is 10271 and
// FindRecord's cursor check is 10280.
inline constexpr Integer DataSetSetFilteredCheckCursor = 10267;
inline constexpr Integer DataSetActivateFiltersCheckCursor = 10269;
inline constexpr Integer DataSetDeactivateFiltersCheckCursor = 10270;
inline constexpr Integer DataSetLocateNilPointer = 10271;
inline constexpr Integer DataSetSetOnFilterRecordCheckCursor = 10275;
inline constexpr Integer DataSetFindRecordCheckCursor = 10280;

// SQLMemDatabaseComponent
inline constexpr Integer DatabaseDeleteDatabaseDatabaseUsedByOtherSessions = 11747;

// SQLMemDefinitions
inline constexpr Integer ForeignKeyDefToConstraintDef = 11418;
// BuildEngineIndexDef reports an invalid name (20048), no fields (20049) and a field not found
// (20050); the constrained-field conversions use 30031 for check and 30032 for not null.
inline constexpr Integer DefinitionsBuildEngineIndexDefInvalidName = 20048;
inline constexpr Integer DefinitionsBuildEngineIndexDefNoFields = 20049;
inline constexpr Integer DefinitionsBuildEngineIndexDefFieldNotFound = 20050;
inline constexpr Integer DefinitionsEngineDefsToAdvFieldDefsConstrainedFieldCheck = 30031;
inline constexpr Integer DefinitionsEngineDefsToAdvFieldDefsConstrainedFieldNotNull = 30032;
inline constexpr Integer EngineDefsToAdvFieldDefs = 30039;
inline constexpr Integer AdvFieldDefsDeleteByName = 30349;

// SQLMemMain
inline constexpr Integer FreeAndClearDatabaseEngineNotInitialized = 20007;

// SQLMemQuery
inline constexpr Integer QueryNoSQLStatementAvailable = 20034;
// A query with no SQL statement raises 20034, or 30142 when the lack is found while setting
// Prepared; setting Prepared on an open dataset raises 30141.
inline constexpr Integer QuerySetPreparedNotOnOpenDataset = 30141;
inline constexpr Integer QuerySetPreparedNoSQLStatementAvailable = 30142;

// SQLMemSessionComponent
inline constexpr Integer SessionListGetSessionInvalidSessionName = 20002;

// SQLMemTable
inline constexpr Integer TableCreateOperationCursorNilPointer = 10915;
// RunTableOperation has one code per operation: create 10919, delete 10920, empty 10921, rename
// table 10922, rename field 10959, drop constraint 11579 and add foreign key 11580. Load and save
// from SQLMemTableFiles (10923, 10924) fall between these in number only.
inline constexpr Integer TableCannotCreateCursor = 10916;
inline constexpr Integer TableCreateTableRunTableOperation = 10919;
inline constexpr Integer TableDeleteTableRunTableOperation = 10920;
inline constexpr Integer TableEmptyTableRunTableOperation = 10921;
inline constexpr Integer TableRenameTableRunTableOperation = 10922;
inline constexpr Integer TableRenameFieldRunTableOperation = 10959;
inline constexpr Integer TableDropConstraintRunTableOperation = 11579;
inline constexpr Integer TableAddForeignKeyRunTableOperation = 11580;
// Getting and setting the last autoinc value have adjacent codes, 20112 and 20113.
inline constexpr Integer TableGetLastAutoincValueOpenCursorFor = 20112;
inline constexpr Integer TableSetLastAutoincValueOpenCursorFor = 20113;

// SQLMemTableFiles
inline constexpr Integer TableLoadFromStreamRunTableOperation = 10923;
inline constexpr Integer TableSaveToStreamRunTableOperation = 10924;

// SQLMemTableIndexes
inline constexpr Integer TableFindIndexForSortCheckCursor = 11382;
// AddIndex and DeleteIndex through RunIndexOperation raise 11617 and 11618. AddIndex's own checks
// are an invalid index name (20046) and an index field it cannot find (20047).
inline constexpr Integer TableAddIndexRunIndexOperation = 11617;
inline constexpr Integer TableDeleteIndexRunIndexOperation = 11618;
inline constexpr Integer TableAddIndexInvalidIndexName = 20046;
inline constexpr Integer TableAddIndexCannotFindIndexField = 20047;

// SQLMemTableKeys
inline constexpr Integer TableEditKeyBufferCheckCursor = 10286;
// Key editing and range codes are one per routine (10286, 10287, 10288, 10290 and 10296); the
// master-detail key code 10299 is in the next group.
inline constexpr Integer TableResetRangeCheckCursor = 10287;
inline constexpr Integer TableFinishKeyEditCheckCursor = 10288;
inline constexpr Integer TableGotoKeyCheckCursor = 10290;
inline constexpr Integer TableSetRangeToCursorCheckCursor = 10296;

// SQLMemTableMasterDetail
inline constexpr Integer TableSetKeyFromMasterCheckCursor = 10299;

// SQLMemTableRestructure
inline constexpr Integer RecreateReferencingForeignKeysCannotFindForeignKey = 11581;

// ---- The SQL layer: lexer, parser, statements, expressions and relational operators. ----

// SQLMemDDLIndex
inline constexpr Integer DDLCreateIndexParseNotKeywordExpectedOtherKeyword = 11236;
// Each keyword the CREATE INDEX and DROP INDEX parsers expect has two codes, one for when another
// keyword stands there and one for when no keyword does: NOT 11236/11237, EXISTS 11238/11239 and
// 11241/11242, INDEX 30267/30268, ON 30270/30271.
inline constexpr Integer DDLCreateIndexParseNotKeywordExpectedNoKeyword = 11237;
inline constexpr Integer DDLCreateIndexParseExistsKeywordExpectedOtherKeyword = 11238;
inline constexpr Integer DDLCreateIndexParseExistsKeywordExpectedNoKeyword = 11239;
inline constexpr Integer DDLDropIndexParseExistsKeywordExpectedOtherKeyword = 11241;
inline constexpr Integer DDLDropIndexParseExistsKeywordExpectedNoKeyword = 11242;
// DROP INDEX reaching the end of the command has one code per place: after an option 11243, after
// INDEX 30278, after the table name 30279 and after a dot 30281.
inline constexpr Integer DDLDropIndexParseEndOfCommandAfterOption = 11243;
inline constexpr Integer DDLIndexTableNameExpected = 11301;
inline constexpr Integer DDLDropIndexParseTableNameExpected = 11302;
// UnexpectedEndOfCommand (30161) carries no routine in its name but is still one code among many
// for an early end; other units have their own end-of-command codes.
inline constexpr Integer UnexpectedEndOfCommand = 30161;
// Each statement has its own blank-command code: CreateIndex 30266, CreateTable 30249, DropTable
// 30251, AlterTable 30261, RenameTable 30354, CreateDatabase 11748, DropDatabase 11752 and
// expression text 30119.
inline constexpr Integer DDLCreateIndexParseBlankSQLCommand = 30266;
inline constexpr Integer DDLCreateIndexParseIndexKeywordExpectedOtherKeyword = 30267;
inline constexpr Integer DDLCreateIndexParseIndexKeywordExpectedNoKeyword = 30268;
inline constexpr Integer DDLIndexNameExpected = 30269;
inline constexpr Integer DDLCreateIndexParseOnKeywordExpectedOtherKeyword = 30270;
inline constexpr Integer DDLCreateIndexParseOnKeywordExpectedNoKeyword = 30271;
inline constexpr Integer DDLCreateIndexParseTableNameExpected = 30272;
inline constexpr Integer DDLCreateIndexParseOpenParenExpected = 30273;
inline constexpr Integer DDLCreateIndexParseFieldNameExpected = 30274;
inline constexpr Integer DDLCreateIndexParseQuotedPasswordExpected = 30275;
inline constexpr Integer DDLCreateIndexParseCloseParenOrCommaExpected = 30276;
inline constexpr Integer DDLCreateIndexParseEndOfCommand = 30277;
inline constexpr Integer DDLDropIndexParseEndOfCommandAfterIndex = 30278;
inline constexpr Integer DDLDropIndexParseEndOfCommandAfterTableName = 30279;
inline constexpr Integer DDLDropIndexParseTokenExpected = 30280;
inline constexpr Integer DDLDropIndexParseEndOfCommandAfterDot = 30281;
inline constexpr Integer DDLDropIndexParseQuotedPasswordExpected = 30282;

// SQLMemDDLTable
inline constexpr Integer DDLAlterTableParseDropConstraintNameExpected = 11495;
// ALTER TABLE's drop parsing separates a constraint name expected (11495) from a token expected
// (11496).
inline constexpr Integer DDLAlterTableParseDropTokenExpected = 11496;
inline constexpr Integer DDLTokenExpected = 30226;
inline constexpr Integer DDLFieldNameExpected = 30227;
inline constexpr Integer DDLTableTableNameExpected = 30230;
// Creating a table that already exists raises 30247, and a creation that fails otherwise raises
// 30248. Dropping (30250) and altering (30265) have their own execute codes.
inline constexpr Integer DDLCreateTableExecuteTableAlreadyExists = 30247;
inline constexpr Integer DDLCreateTableExecuteErrorCreatingTable = 30248;
inline constexpr Integer DDLCreateTableParseBlankSQLCommand = 30249;
inline constexpr Integer DDLDropTableExecuteErrorDroppingTable = 30250;
inline constexpr Integer DDLDropTableParseBlankSQLCommand = 30251;
// The alteration word has two codes, an unknown keyword 30252 and no keyword 30253, matching the
// other-keyword/no-keyword pairs of the index parser.
inline constexpr Integer DDLAlterTableParseAlterationAddDropAlterExpectedUnknownKeyword = 30252;
inline constexpr Integer DDLAlterTableParseAlterationAddDropAlterExpectedNoKeyword = 30253;
// ALTER TABLE on a field reports not found 30259, a restructure error 30347, a name that already
// exists 30351 and RENAME TO expected 30352.
inline constexpr Integer DDLAlterTableAlterFieldNotFound = 30259;
inline constexpr Integer DDLAlterTableParseBlankSQLCommand = 30261;
inline constexpr Integer DDLAlterTableExecuteErrorAlteringTable = 30265;
inline constexpr Integer DDLAlterTableAlterRestructureTableError = 30347;
inline constexpr Integer DDLAlterTableAlterFieldNameExists = 30351;
inline constexpr Integer DDLAlterTableParseRenameToExpected = 30352;
inline constexpr Integer DDLRenameTableParseBlankSQLCommand = 30354;
inline constexpr Integer DDLRenameTableParseToExpected = 30355;

// SQLMemDDLTableManipulation
inline constexpr Integer DDLTableManipulationParseColumnOptionsNullKeywordExpected = 2011;
// This group's first code, 2011, lies far below its next, 11467, just as 2156 does in
// SQLMemDataChange; a unit's codes can spread over several ranges.
inline constexpr Integer DDLTableManipulationParseForeignKeyKeyExpected = 11467;
inline constexpr Integer DDLTableManipulationParseForeignKeyOpenParenExpected = 11468;
inline constexpr Integer DDLTableManipulationParseForeignKeyFieldNameExpected = 11469;
inline constexpr Integer DDLTableManipulationParseForeignKeyCloseParenOrCommaExpected = 11470;
inline constexpr Integer DDLTableManipulationParseForeignKeyTokenExpected = 11471;
// The foreign key parser has codes for key, open paren, field name, close paren or comma, and
// token (11467-11471), for REFERENCES and the table name (11477, 11478), for the referential
// actions in first and second place (11472, 11473), and three inside an action (11474-11476).
inline constexpr Integer DDLTableManipulationParseForeignKeyParseReferentialActionFirst = 11472;
inline constexpr Integer DDLTableManipulationParseForeignKeyParseReferentialActionSecond = 11473;
inline constexpr Integer DDLTableManipulationParseReferentialActionTokenExpectedAfterSet = 11474;
inline constexpr Integer DDLTableManipulationParseReferentialActionActionExpected = 11475;
inline constexpr Integer DDLTableManipulationParseReferentialActionTokenExpectedAction = 11476;
inline constexpr Integer DDLTableManipulationParseForeignKeyReferencesExpected = 11477;
inline constexpr Integer DDLTableManipulationParseForeignKeyTableNameExpected = 11478;
// A column definition without a field type raises 30228, and one with an unknown type raises
// 30232. The type arguments' open paren, decimal constant, and close paren or comma are 30233,
// 30235 and 30236.
inline constexpr Integer DDLTableManipulationParseColumnDefinitionFieldTypeExpected = 30228;
inline constexpr Integer DDLTableManipulationCloseParenOrCommaExpected = 30229;
inline constexpr Integer DDLTableManipulationParseColumnDefinitionUnknownFieldType = 30232;
inline constexpr Integer DDLTableManipulationParseTypeArgumentsOpenParenExpected = 30233;
inline constexpr Integer DDLTableManipulationParseTypeArgumentsDecimalConstantExpected = 30235;
inline constexpr Integer DDLTableManipulationParseTypeArgumentsCloseParenOrCommaExpected = 30236;
// Reaching the end of the command has separate codes in column options (30237), autoinc options
// (30290), DEFAULT (30297) and the statement as a whole (30333).
inline constexpr Integer DDLTableManipulationParseColumnOptionsEndOfCommand = 30237;
inline constexpr Integer DDLTableManipulationParsePrimaryKeyFieldNameExpected = 30244;
inline constexpr Integer DDLTableManipulationParsePrimaryKeyCloseParenOrCommaExpected = 30245;
inline constexpr Integer DDLTableManipulationParseUnexpectedToken = 30246;
inline constexpr Integer DDLTableManipulationParseAutoIncOptionsEndOfCommand = 30290;
// An integer expected is 30291 here and 30292 from ReadInt64.
inline constexpr Integer DDLTableManipulationIntegerExpected = 30291;
inline constexpr Integer DDLTableManipulationReadInt64IntegerExpected = 30292;
inline constexpr Integer DDLTableManipulationParseAutoIncOptionsUnexpectedToken = 30294;
inline constexpr Integer DDLTableManipulationParseAutoIncOptionsUnsupportedAutoincType = 30295;
inline constexpr Integer DDLTableManipulationParseDefaultEndOfCommand = 30297;
// Declaring DEFAULT twice raises 30299; the read inside column options raises 30300.
inline constexpr Integer DDLTableManipulationParseDefaultDefaultDeclaredTwice = 30299;
inline constexpr Integer DDLTableManipulationParseColumnOptionsRead = 30300;
// PRIMARY KEY parsing has open paren 30327, field name 30244 and close paren or comma 30245, with
// the open-paren code numbered last.
inline constexpr Integer DDLTableManipulationParsePrimaryKeyOpenParenExpected = 30327;
inline constexpr Integer DDLTableManipulationParseEndOfCommand = 30333;

// SQLMemDataChange
inline constexpr Integer SQLInsertParseTokenErrorColumnName = 2156;
// SQLInsert (11349), its insert-from-select failure (11350) and DataChange (11351) are adjacent
// codes; the UPDATE execute code is 11590.
inline constexpr Integer SQLInsert = 11349;
inline constexpr Integer SQLInsertExecuteInsertFromSelectFailed = 11350;
inline constexpr Integer DataChange = 11351;
inline constexpr Integer SQLUpdateExecute = 11590;
// INSERT parsing has end-of-command codes after INSERT (30205), in VALUES (30203) and after the
// columns (30213), plus INTO expected (30206). Its token-error codes are at the column separator
// (30212), at the VALUES open (30214) and at a column name (2156).
inline constexpr Integer SQLInsertParseEndOfCommandInValues = 30203;
inline constexpr Integer SQLInsertParseEndOfCommandAfterInsert = 30205;
inline constexpr Integer SQLInsertParseIntoExpected = 30206;
inline constexpr Integer SQLInsertParseTokenErrorColumnSeparator = 30212;
inline constexpr Integer SQLInsertParseEndOfCommandAfterColumns = 30213;
inline constexpr Integer SQLInsertParseTokenErrorValuesOpen = 30214;
// UPDATE parsing reports which token was expected, equals (30221) or comma (30222), with separate
// codes.
inline constexpr Integer SQLUpdateParseTokenError = 30217;
inline constexpr Integer SQLUpdateParseSetExpected = 30220;
inline constexpr Integer SQLUpdateParseTokenExpectedEquals = 30221;
inline constexpr Integer SQLUpdateParseTokenExpectedComma = 30222;
inline constexpr Integer SQLUpdateParseEndOfCommand = 30223;
// An undefined parameter value on insert raises 30356, and the lexer's parameter value not found
// raises 30358; these are two separate codes.
inline constexpr Integer SQLInsertExecuteParameterValueUndefined = 30356;
inline constexpr Integer SQLTokenError = 30357;
inline constexpr Integer DataChangeValueIsNull = 30359;

// SQLMemDatabaseStatements
inline constexpr Integer CreateDatabaseParseBlankSQLCommand = 11748;
// CREATE and DROP DATABASE share a pattern four apart: blank command 11748/11752, name 11749/11753
// and memory name 11750/11754. The file-name codes 11755/11758 are three apart, and 11756 is DROP
// DATABASE's execute code.
inline constexpr Integer CreateDatabaseParseNameExpected = 11749;
inline constexpr Integer CreateDatabaseParseMemoryNameExpected = 11750;
inline constexpr Integer DropDatabaseParseBlankSQLCommand = 11752;
inline constexpr Integer DropDatabaseParseNameExpected = 11753;
inline constexpr Integer DropDatabaseParseMemoryNameExpected = 11754;
inline constexpr Integer CreateDatabaseParseFileNameExpected = 11755;
inline constexpr Integer DropDatabaseExecute = 11756;
inline constexpr Integer DropDatabaseParseFileNameExpected = 11758;

// SQLMemExprNode
inline constexpr Integer ExprNodeGetResultTypeCannotDetermineExpressionType = 30283;

// SQLMemExprNodeAggregated
inline constexpr Integer ExprNodeAggregatedMakeTemporaryTableNoChildrenInNode = 11338;
// Accumulating SUM and AVG over a non-numeric argument raises 30132 and 30133; an unknown
// aggregate operator raises 30134.
inline constexpr Integer ExprNodeAggregatedAccumulateNotNumericArgumentSum = 30132;
inline constexpr Integer ExprNodeAggregatedAccumulateNotNumericArgumentAvg = 30133;
inline constexpr Integer ExprNodeAggregatedAccumulateUnknownOperator = 30134;

// SQLMemExprNodeArithmetic
inline constexpr Integer ExprNodeArithmeticEvaluateRunningNotNumericArgumentCumSum = 11765;
// The running evaluation separates CumSum from the other running functions, both for a non-numeric
// argument (11765/11768) and for an invalid operand count (11766/11767).
inline constexpr Integer ExprNodeArithmeticEvaluateRunningInvalidOperandCountCumSum = 11766;
inline constexpr Integer ExprNodeArithmeticEvaluateRunningInvalidOperandCountOther = 11767;
inline constexpr Integer ExprNodeArithmeticEvaluateRunningNotNumericArgumentOther = 11768;
inline constexpr Integer ExprNodeArithmeticEvaluateUnknownOperator = 30121;

// SQLMemExprNodeBLOB
inline constexpr Integer ExprNodeBLOBFunctionEvaluateUnknownOperator = 11343;
inline constexpr Integer ExprNodeBLOBFunctionCreateCannotConvertBLOBValue = 11344;

// SQLMemExprNodeBoolean
inline constexpr Integer ExprNodeBooleanEvaluateUnknownOperator = 30116;
inline constexpr Integer ExprNodeBooleanEvaluateLikeNotStringArgument = 30120;

// SQLMemExprNodeComparison
inline constexpr Integer ExprNodeComparisonIsJoinConditionFindFirstOperand = 10404;
// IsJoinCondition separates the first operand not found (10404) from the second (10405).
inline constexpr Integer ExprNodeComparisonIsJoinConditionFindSecondOperand = 10405;
inline constexpr Integer ExprNodeComparisonEvaluateUnknownOperator = 30117;

// SQLMemExprNodeDate
inline constexpr Integer ExprNodeDateFunctionEvaluatePartFunctionArgumentMissing = 11606;
// The date function's unknown operator has one code in Evaluate (30130) and another in
// GetResultType (30287); a part function with no argument raises 11606.
inline constexpr Integer ExprNodeDateFunctionEvaluateUnknownOperator = 30130;
inline constexpr Integer ExprNodeDateFunctionGetResultTypeUnknownOperator = 30287;

// SQLMemExprNodeField
inline constexpr Integer ExprNodeFieldNilPointer = 11300;
// Field nodes report a nil pointer as 11300. Field not found is 30115, 30197 on bind to operator,
// and 11764 from RaiseUnresolvedField. A result type that cannot be determined is 30284 here and
// 30283 in the base node.
inline constexpr Integer ExprNodeFieldRaiseUnresolvedFieldFieldNotFound = 11764;
inline constexpr Integer ExprNodeFieldFieldNotFound = 30115;
inline constexpr Integer ExprNodeFieldEvaluateDatasetAndAONotAssigned = 30196;
inline constexpr Integer ExprNodeFieldBindToOperatorFieldNotFound = 30197;
inline constexpr Integer ExprNodeFieldBindCursorValueIsNull = 30202;
inline constexpr Integer ExprNodeFieldGetResultTypeCannotDetermineExpressionType = 30284;

// SQLMemExprNodeIsNull
inline constexpr Integer ExprNodeIsNullFunctionEvaluateFunctionTypesMismatch = 11600;

// SQLMemExprNodeString
inline constexpr Integer ExprNodeStringFunctionEvaluateUnknownOperator = 30131;

// SQLMemExprNodeSubQuery
inline constexpr Integer ExprNodeSubQueryRunSubqueryReturnsNoRows = 10848;
// A subquery returning no rows (10848) and one returning more than one row (10849) have separate
// codes; an IN subquery with no argument raises 10850.
inline constexpr Integer ExprNodeSubQueryRunSubqueryReturnsMultipleRows = 10849;
inline constexpr Integer ExprNodeSubQueryINEvaluateInSubQueryNoArgument = 10850;

// SQLMemExprNodeSystem
inline constexpr Integer ExprNodeSystemCreateFieldNotFound = 30337;
inline constexpr Integer ExprNodeSystemEvaluateUnknownOperator = 30338;

// SQLMemExpression
inline constexpr Integer ExpressionAddScanConditionPointerIsNilCursor = 20054;
// AddScanCondition separates a nil cursor (20054), a nil operand (20055) and an index invalid for
// search (20057).
inline constexpr Integer ExpressionAddScanConditionPointerIsNilOperand = 20055;
inline constexpr Integer ExpressionAddScanConditionInvalidIndexForSearch = 20057;
inline constexpr Integer ExpressionExtractScanConditionsInvalidIndexNo = 20059;
inline constexpr Integer ExpressionBuildLocateConditionFieldNamesKeyValuesCount = 30112;
inline constexpr Integer ExpressionGetFieldNameNodeIsNotField = 30198;

// SQLMemExpressionParser
inline constexpr Integer ExpressionParserToBlobExpectOpen = 11345;
// Each function parser has separate codes for its opening and closing parenthesis, so a report
// tells which one was not found: ToBlob 11345/11348, aggregate 30074/30075, Pos 30078/30082,
// Length 30083/30084, LastAutoInc 30086/30089, CaseOrTrim 30090/30091, ToString 30093/30097,
// Substring 30098/30104 and DateExpression 30105/30106.
inline constexpr Integer ToBlobBLOBConstantExpected = 11346;
inline constexpr Integer ToBlobBLOBFormatExpected = 11347;
inline constexpr Integer ExpressionParserToBlobExpectClose = 11348;
inline constexpr Integer IsNullFunctionOpenExpected = 11597;
inline constexpr Integer IsNullFunctionArgumentExpected = 11598;
inline constexpr Integer IsNullFunctionMissingCloseParen = 11599;
inline constexpr Integer ExpressionParserDateExpressionTokenExpectedExtract = 11601;
inline constexpr Integer DateExpressionFromOrCommaExpected = 11602;
inline constexpr Integer ExpressionParserDateExpressionTokenExpectedDatePart = 11603;
inline constexpr Integer DatePartArgumentArgumentExpected = 11604;
inline constexpr Integer DatePartArgumentExpect = 11605;
inline constexpr Integer NumericFunctionOpenExpected = 11639;
// NumericFunction's argument codes are split by place (first 11640, second 11642, optional 11643),
// just as Pos splits its needle (30079) from its haystack (30081).
inline constexpr Integer ExpressionParserNumericFunctionArgumentExpectedFirst = 11640;
inline constexpr Integer NumericFunctionExpect = 11641;
inline constexpr Integer ExpressionParserNumericFunctionArgumentExpectedSecond = 11642;
inline constexpr Integer ExpressionParserNumericFunctionArgumentExpectedOptional = 11643;
inline constexpr Integer NumericFunctionCloseParenExpected = 11644;
inline constexpr Integer ExpressionParserAggregateArgumentExpectedSeparator = 11769;
inline constexpr Integer ExpressionParserInvalidNumericSymbol = 30062;
// A boolean expected has one code per place in the condition grammar: first 30066, in a NOT term
// 30068, in an AND term 30069 and after OR 30070.
inline constexpr Integer ExpressionParserConditionBooleanExpectedFirst = 30066;
inline constexpr Integer PredicateTokenExpected = 30067;
inline constexpr Integer NotTermBooleanExpected = 30068;
inline constexpr Integer AndTermBooleanExpected = 30069;
inline constexpr Integer ExpressionParserConditionBooleanExpectedAfterOr = 30070;
inline constexpr Integer ExpressionParserReadPrimaryExpectCloseParenthesis = 30071;
inline constexpr Integer ExpressionParserReadPrimaryExpectCloseCountAll = 30073;
inline constexpr Integer ExpressionParserAggregateExpectOpen = 30074;
inline constexpr Integer ExpressionParserAggregateExpectClose = 30075;
inline constexpr Integer CastExpect = 30076;
inline constexpr Integer CastCannotConvertExpression = 30077;
inline constexpr Integer ExpressionParserPosExpectOpen = 30078;
inline constexpr Integer ExpressionParserPosArgumentExpectedNeedle = 30079;
inline constexpr Integer ExpressionParserPosExpectComma = 30080;
inline constexpr Integer ExpressionParserPosArgumentExpectedHaystack = 30081;
inline constexpr Integer ExpressionParserPosExpectClose = 30082;
inline constexpr Integer ExpressionParserLengthExpectOpen = 30083;
inline constexpr Integer ExpressionParserLengthExpectClose = 30084;
inline constexpr Integer LengthArgumentExpected = 30085;
inline constexpr Integer ExpressionParserLastAutoIncExpectOpen = 30086;
inline constexpr Integer ExpressionParserLastAutoIncExpectClose = 30089;
inline constexpr Integer ExpressionParserCaseOrTrimExpectOpen = 30090;
inline constexpr Integer ExpressionParserCaseOrTrimExpectClose = 30091;
inline constexpr Integer CaseOrTrimStringArgumentExpected = 30092;
inline constexpr Integer ExpressionParserToStringExpectOpen = 30093;
inline constexpr Integer ToStringArgumentExpected = 30094;
inline constexpr Integer ExpressionParserToStringExpectComma = 30095;
inline constexpr Integer ToStringFormatText = 30096;
inline constexpr Integer ExpressionParserToStringExpectClose = 30097;
inline constexpr Integer ExpressionParserSubstringExpectOpen = 30098;
inline constexpr Integer ExpressionParserSubstringArgumentExpectedText = 30099;
inline constexpr Integer ExpressionParserSubstringExpectFrom = 30100;
// Substring's argument codes split the text (30099) from the FROM or length argument (30101); FROM
// and FOR expected are 30100 and 30103.
inline constexpr Integer ExpressionParserSubstringArgumentExpectedFromOrLength = 30101;
inline constexpr Integer ExpressionParserAggregateArgumentExpectedValue = 30102;
inline constexpr Integer ExpressionParserSubstringExpectFor = 30103;
inline constexpr Integer ExpressionParserSubstringExpectClose = 30104;
inline constexpr Integer ExpressionParserDateExpressionExpectOpen = 30105;
inline constexpr Integer ExpressionParserDateExpressionExpectClose = 30106;
inline constexpr Integer DateExpressionArgumentExpected = 30107;
inline constexpr Integer ExpressionParserDateExpressionExpectComma = 30108;
inline constexpr Integer DateExpressionFormatText = 30109;
// Parsing that ends too early has one code for a condition (30118) and one for a value expression
// (30136); blank text raises 30119.
inline constexpr Integer ExpressionParseConditionUnexpectedEndOfCommand = 30118;
inline constexpr Integer ExpressionParseTextBlankSQLCommand = 30119;
inline constexpr Integer ExpressionParseValueExpressionUnexpectedEndOfCommand = 30136;
inline constexpr Integer ExpressionParserLastAutoIncExpectComma = 30334;
inline constexpr Integer NestingTooDeep = 30362;

// SQLMemLexer
inline constexpr Integer FinishMissingCloseParen = 30059;
// The lexer's finish check tells apart a parenthesis left open (30059), a closing one with no
// opener (30060) and an unterminated string (30061); a parameter value it cannot find raises
// 30358.
inline constexpr Integer FinishUnexpectedCloseParen = 30060;
inline constexpr Integer FinishUnterminatedString = 30061;
inline constexpr Integer EndTokenParameterValueNotFound = 30358;

// SQLMemLocalSQLProcessor
inline constexpr Integer LocalSQLProcessorRegistryCreateObjectExpected = 30147;
// The registry's CREATE, DROP and ALTER lookups each have an object-expected code and an
// end-of-command code, numbered in that order: 30147/30148, 30149/30150 and 30151/30152.
inline constexpr Integer LocalSQLProcessorRegistryCreateEndOfCommand = 30148;
inline constexpr Integer LocalSQLProcessorRegistryDropObjectExpected = 30149;
inline constexpr Integer LocalSQLProcessorRegistryDropEndOfCommand = 30150;
inline constexpr Integer LocalSQLProcessorRegistryAlterObjectExpected = 30151;
inline constexpr Integer LocalSQLProcessorRegistryAlterEndOfCommand = 30152;
// CreateSQLCommand separates an unknown keyword (30153) from no keyword (30154) and an early end
// of command (30353).
inline constexpr Integer LocalSQLProcessorCreateSQLCommandSQLTokenExpectedUnknownKeyword = 30153;
inline constexpr Integer LocalSQLProcessorCreateSQLCommandSQLTokenExpectedNoKeyword = 30154;
inline constexpr Integer CreateSQLCommandUnexpectedEndOfCommand = 30353;

// SQLMemRecordComparison
inline constexpr Integer RecordComparisonSetItem = 11661;

// SQLMemRelationalAlgebra
inline constexpr Integer AOMaterialize = 11385;

// SQLMemRelationalAlgebraColumns
inline constexpr Integer AOSetSelectList = 10305;
inline constexpr Integer AO = 10306;
// GetColumnValue separates an invalid field number (10307), an invalid field link (10309) and a
// hidden field (10310); column type, size and precision use 10376-10378.
inline constexpr Integer AOGetColumnValueInvalidFieldNumber = 10307;
inline constexpr Integer AOGetColumnValueInvalidFieldLink = 10309;
inline constexpr Integer AOGetColumnValueHiddenField = 10310;
inline constexpr Integer AOGetColumnType = 10376;
inline constexpr Integer AOGetColumnSize = 10377;
inline constexpr Integer AOGetColumnPrecision = 10378;
// Setting ORDER BY separates an invalid field number (11666) from a column not found (30195).
// Sorting on a BLOB column raises 30364, next to BLOBInSetSearch 30363 of
// SQLMemRelationalAlgebraUnion.
inline constexpr Integer AOSetOrderByInvalidFieldNumber = 11666;
inline constexpr Integer AOSetOrderByColumnNotFound = 30195;
inline constexpr Integer BLOBSortColumn = 30364;

// SQLMemRelationalAlgebraGroupBy
inline constexpr Integer AOGroupByCheckSelectListFieldNotFound = 10341;
// GROUP BY's select-list check separates a field not found (10341) from a field not grouped
// (10342).
inline constexpr Integer AOGroupByCheckSelectListFieldNotGrouped = 10342;
inline constexpr Integer RelationalAlgebraGroupBy = 10343;

// SQLMemRelationalAlgebraJoin
inline constexpr Integer AOJoinCreateDifferentFieldCounts = 10330;
// The join pairs columns with separate codes for each side, left 10331 and right 10332. Unequal
// field counts, an empty list and fields from the same table are 10330, 10333 and 10334.
inline constexpr Integer AOJoinCreateAddPairColumnLeft = 10331;
inline constexpr Integer AOJoinCreateAddPairColumnRight = 10332;
inline constexpr Integer AOJoinCreateEmptyFieldList = 10333;
inline constexpr Integer AOJoinCreateFieldsFromSameTable = 10334;

// SQLMemRelationalAlgebraTable
inline constexpr Integer AOTableOpenSourceCannotOpenTableOrSubQuery = 10303;
// Materializing a live table separates a hidden field (11498) from an empty display name (11500);
// a subquery without an alias raises 11655 and a table that does not exist raises 11505.
inline constexpr Integer AOTableMaterializeLiveHiddenField = 11498;
inline constexpr Integer AOTableMaterializeLiveEmptyDisplayName = 11500;
inline constexpr Integer SQLCommandTableDoesNotExist = 11505;
inline constexpr Integer AOTableCreateSubQueryAliasMissing = 11655;
inline constexpr Integer AOTableMaterialize = 11667;

// SQLMemRelationalAlgebraUnion
inline constexpr Integer AOUnionPairColumnsDifferentListsLength = 10338;
// UNION's column pairing has its own codes for lists of different length (10338) and an empty
// field list (10339), apart from the join's 10330 and 10333.
inline constexpr Integer AOUnionPairColumnsEmptyFieldList = 10339;
inline constexpr Integer AOUnionIndexSearchedResult = 11701;
inline constexpr Integer BLOBInSetSearch = 30363;

// SQLMemSQLCommand
inline constexpr Integer SQLCommandParseNameListUnexpectedToken = 10406;
// ParseNameList splits field name expected into first 10408 and next 10407, and ParseFieldList's
// item parse splits into first 10412 and next 10411; in both, the next-item code is numbered
// lower.
inline constexpr Integer SQLCommandParseNameListFieldNameExpectedNext = 10407;
inline constexpr Integer SQLCommandParseNameListFieldNameExpectedFirst = 10408;
inline constexpr Integer SQLCommandParseFieldListFieldNameExpected = 10409;
inline constexpr Integer SQLCommandParseFieldListUnexpectedToken = 10410;
inline constexpr Integer SQLCommandParseFieldListParseItemNext = 10411;
inline constexpr Integer SQLCommandParseFieldListParseItemFirst = 10412;
inline constexpr Integer SQLCommandParseTableNameTableNameExpected = 30231;
inline constexpr Integer UnexpectedToken = 30361;

// SQLMemSelect
inline constexpr Integer SQLSelectParseOrderByUnexpectedTokenIndexName = 11244;
// Parsing INTO before FROM raises 11337, and INTO without a table name raises 30165.
inline constexpr Integer SQLSelectParseIntoBeforeFrom = 11337;
// A FROM subquery has three codes: a parse error (11656), a close paren not found (11657) and its
// alias (11659). The select-list alias is 30162 and a primary reference's alias is 30177.
inline constexpr Integer SQLSelectParseSubQueryErrorParsingSubQuery = 11656;
inline constexpr Integer SQLSelectParseSubQueryMissingCloseParen = 11657;
inline constexpr Integer SQLSelectParseSubQueryParseAlias = 11659;
inline constexpr Integer SelectSearchConditionNotApplicable = 30144;
// TOP's two integers have separate codes: the count is 30158 and the first row is 30159.
inline constexpr Integer SQLSelectParseTopIntegerExpectedCount = 30158;
inline constexpr Integer SQLSelectParseTopIntegerExpectedFirstRow = 30159;
inline constexpr Integer SQLSelectParseSelectListExpressionExpected = 30160;
inline constexpr Integer SQLSelectParseParseAlias = 30162;
inline constexpr Integer SQLSelectParseIntoTableNameExpected = 30165;
// The join parser has one code per word after which JOIN was expected: CROSS 30168, NATURAL 30169,
// INNER 30170, LEFT 30171, RIGHT 30172, FULL 30173 and OUTER 30174. 30167 is the token expected
// and 30175 is JOIN expected.
inline constexpr Integer SQLSelectParseJoinTokenExpected = 30167;
inline constexpr Integer SQLSelectParseJoinJoinWordAfterCross = 30168;
inline constexpr Integer SQLSelectParseJoinJoinWordAfterNatural = 30169;
inline constexpr Integer SQLSelectParseJoinAfterInner = 30170;
inline constexpr Integer SQLSelectParseJoinAfterLeft = 30171;
inline constexpr Integer SQLSelectParseJoinAfterRight = 30172;
inline constexpr Integer SQLSelectParseJoinAfterFull = 30173;
inline constexpr Integer SQLSelectParseJoinJoinWordAfterOuter = 30174;
inline constexpr Integer SQLSelectParseJoinJoinExpected = 30175;
inline constexpr Integer SQLSelectParseTableNameExpected = 30176;
inline constexpr Integer SQLSelectParsePrimaryReferenceParseAlias = 30177;
inline constexpr Integer SQLSelectParsePrimaryReferenceQuotedPasswordExpected = 30178;
inline constexpr Integer SQLSelectParsePrimaryReferenceFieldNameExpected = 30179;
// FROM separates the first table from the next, both for a table expected (30180/30181) and for
// one that is invalid (30183/30182).
inline constexpr Integer SQLSelectParseFromFirstTableExpected = 30180;
inline constexpr Integer SQLSelectParseFromNextTableExpected = 30181;
inline constexpr Integer SQLSelectParseFromNextTableInvalid = 30182;
inline constexpr Integer SQLSelectParseFromFirstTableInvalid = 30183;
inline constexpr Integer SQLSelectParseFromExpected = 30184;
// ORDER BY splits BY expected (30188), an unexpected token after an item (30189) and an unexpected
// token at an index name (11244); GROUP BY expected is 30185.
inline constexpr Integer SQLSelectParseGroupByExpected = 30185;
inline constexpr Integer SQLSelectParseSortSpecificationUnexpectedToken = 30186;
inline constexpr Integer SQLSelectParseFieldNameExpected = 30187;
inline constexpr Integer SQLSelectParseOrderByByExpected = 30188;
inline constexpr Integer SQLSelectParseOrderByUnexpectedTokenNextItem = 30189;
inline constexpr Integer SQLUnionParseSetOptionsTokenExpected = 30193;
inline constexpr Integer SQLUnionParsePrimarySelectExpected = 30194;
inline constexpr Integer HavingWithoutAggregation = 30360;

// SQLMemTransactionStatements
inline constexpr Integer StartTransactionParseEndOfCommand = 10845;
inline constexpr Integer StartTransactionParseTokenError = 10846;

}  // namespace SQLMemCode
