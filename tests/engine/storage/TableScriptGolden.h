// The expected SQL scripts of the table script tests, byte for byte: every line ends with CR LF and
// list items start with a TAB.
#pragma once

// The two rows' first 21 values (ID to Raw), each line ending in a comma, as both scripts list them.
#define KINDS_FIRST_ROW_LEADING_VALUES \
    "\t1,\r\n" \
    "\t'AB',\r\n" \
    "\t'O''Neil',\r\n" \
    "\t'wide',\r\n" \
    "\t-8,\r\n" \
    "\t-300,\r\n" \
    "\t42,\r\n" \
    "\t-9000000000,\r\n" \
    "\t200,\r\n" \
    "\t60000,\r\n" \
    "\t4000000000,\r\n" \
    "\t0.25,\r\n" \
    "\t1.5,\r\n" \
    "\t-2.75,\r\n" \
    "\tTrue,\r\n" \
    "\t12.5,\r\n" \
    "\tTODATE('3/1/2024 0:0:0:0','M/D/YYYY H24:N:S:Z'),\r\n" \
    "\tTODATE('12/30/1899 7:5:9:30','M/D/YYYY H24:N:S:Z'),\r\n" \
    "\tTODATE('12/31/2023 23:59:58:999','M/D/YYYY H24:N:S:Z'),\r\n" \
    "\tTODATE('1/2/1999 0:0:0:0','M/D/YYYY H24:N:S:Z'),\r\n" \
    "\tNULL,\r\n"

// The second row sets only ID 2, the Name default 'it''s' and the D default 1.5. Every other
// leading value is NULL. A quote inside a string is doubled, as in 'O''Neil'.
#define KINDS_SECOND_ROW_LEADING_VALUES \
    "\t2,\r\n" \
    "\tNULL,\r\n" \
    "\t'it''s',\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\t1.5,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n" \
    "\tNULL,\r\n"

// The full script drops the table and recreates it with each column's options, the primary key and
// two foreign keys. Then it drops each secondary index if it exists and creates it, and ends with
// one INSERT per row that gives all 27 columns by position. After the 21 leading values come VRaw,
// Data, Pic, Note, FNote and WNote, and the last value has no comma. BLOB columns list block size,
// compression algorithm and mode, and their values are TOBLOB calls on MIME64 text. The comparison
// is byte for byte, so the spacing, such as the two spaces after ID and after Other, must stay as
// it is.
inline constexpr char kKindsTableScript[] =
    "DROP TABLE MEMORY Kinds CASCADE;\r\n"
    "CREATE TABLE MEMORY Kinds (\r\n"
    "\tID  AUTOINC (AUTOINC INITIALVALUE 0 INCREMENT 1 NOMINVALUE NOMAXVALUE NOCYCLED),\r\n"
    "\tCode CHAR (4),\r\n"
    "\tName STRING (20) DEFAULT 'it''s' NOT NULL,\r\n"
    "\tWName WIDESTRING (10),\r\n"
    "\tTiny SIGNEDINT8,\r\n"
    "\tSmall SIGNEDINT16,\r\n"
    "\tInt INTEGER MINVALUE 0 MAXVALUE 100,\r\n"
    "\tLarge SIGNEDINT64,\r\n"
    "\tB UNSIGNEDINT8,\r\n"
    "\tW UNSIGNEDINT16,\r\n"
    "\tC UNSIGNEDINT32,\r\n"
    "\tF SINGLE,\r\n"
    "\tD FLOAT DEFAULT 1.5,\r\n"
    "\tE EXTENDED,\r\n"
    "\tFlag LOGICAL,\r\n"
    "\tMoney CURRENCY,\r\n"
    "\tDay DATE,\r\n"
    "\tAt TIME,\r\n"
    "\tMoment DATETIME,\r\n"
    "\tStamp TIMESTAMP,\r\n"
    "\tRaw BYTES (4),\r\n"
    "\tVRaw VARBYTES (8),\r\n"
    "\tData BLOB BLOBBLOCKSIZE 4096 BLOBCOMPRESSIONALGORITHM ZLIB BLOBCOMPRESSIONMODE 6,\r\n"
    "\tPic GRAPHIC BLOBBLOCKSIZE 102400 BLOBCOMPRESSIONALGORITHM NONE BLOBCOMPRESSIONMODE 0,\r\n"
    "\tNote MEMO BLOBBLOCKSIZE 102400 BLOBCOMPRESSIONALGORITHM NONE BLOBCOMPRESSIONMODE 0,\r\n"
    "\tFNote FORMATTEDMEMO BLOBBLOCKSIZE 102400 BLOBCOMPRESSIONALGORITHM NONE BLOBCOMPRESSIONMODE 0,\r\n"
    "\tWNote WIDEMEMO BLOBBLOCKSIZE 102400 BLOBCOMPRESSIONALGORITHM NONE BLOBCOMPRESSIONMODE 0,\r\n"
    "PRIMARY KEY PK_Kinds (ID),\r\n"
    "FOREIGN KEY ToOwner (Int, Code) REFERENCES Owner MATCH FULL ON DELETE CASCADE ON UPDATE SET NULL,\r\n"
    "FOREIGN KEY ToOther (Large) REFERENCES Other  ON DELETE SET DEFAULT ON UPDATE NO ACTION\r\n"
    ");\r\n"
    "DROP INDEX IF EXISTS MEMORY Kinds.ByName;\r\n"
    "CREATE UNIQUE INDEX ByName ON MEMORY Kinds (\r\n"
    "\tName DESC NOCASE,\r\n"
    "\tCode\r\n"
    ");\r\n"
    "DROP INDEX IF EXISTS MEMORY Kinds.ByDay;\r\n"
    "CREATE INDEX ByDay ON MEMORY Kinds (\r\n"
    "\tDay\r\n"
    ");\r\n"
    "INSERT INTO MEMORY Kinds VALUES (\r\n"
    KINDS_FIRST_ROW_LEADING_VALUES
    "\tNULL,\r\n"
    "\tTOBLOB ('AAH/Wg==',MIME64),\r\n"
    "\tNULL,\r\n"
    "\tTOBLOB ('SGVsbG8=',MIME64),\r\n"
    "\tTOBLOB ('e2J9',MIME64),\r\n"
    "\tTOBLOB ('aABpAA==',MIME64)\r\n"
    ");\r\n"
    "INSERT INTO MEMORY Kinds VALUES (\r\n"
    KINDS_SECOND_ROW_LEADING_VALUES
    "\tNULL,\r\n"
    "\tNULL,\r\n"
    "\tNULL,\r\n"
    "\tNULL,\r\n"
    "\tNULL,\r\n"
    "\tNULL\r\n"
    ");\r\n";

// The insert-only form leaves out the BLOB columns: there is no DROP or CREATE, and table and
// column names are in brackets. Each statement names the 22 non-BLOB columns in order and closes
// the row with VRaw's NULL after the shared leading values. Both macros are undefined right after,
// so they stay local to this header.
inline constexpr char kKindsInsertsWithoutBLOBs[] =
    "INSERT INTO MEMORY [Kinds] ([ID], [Code], [Name], [WName], [Tiny], [Small], [Int], [Large], [B], [W], [C], [F], [D], [E], [Flag], [Money], [Day], [At], [Moment], [Stamp], [Raw], [VRaw]) VALUES (\r\n"
    KINDS_FIRST_ROW_LEADING_VALUES
    "\tNULL\r\n"
    ");\r\n"
    "INSERT INTO MEMORY [Kinds] ([ID], [Code], [Name], [WName], [Tiny], [Small], [Int], [Large], [B], [W], [C], [F], [D], [E], [Flag], [Money], [Day], [At], [Moment], [Stamp], [Raw], [VRaw]) VALUES (\r\n"
    KINDS_SECOND_ROW_LEADING_VALUES
    "\tNULL\r\n"
    ");\r\n";

#undef KINDS_FIRST_ROW_LEADING_VALUES
#undef KINDS_SECOND_ROW_LEADING_VALUES
