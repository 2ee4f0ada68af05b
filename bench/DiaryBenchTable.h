// The diary's table for the benchmarks, made through a local cursor in an in-memory database:
// RecID (auto-increment), ShortDateDay (varchar 10), Title (varchar 25) and Text (memo), ordered by
// its primary index ByShortDate.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RealText.h"

#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemVariant.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemLocalSession.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "vcl/rtl/Stream.h"
#include "vcl/rtl/TextConv.h"

namespace bench {

// Connects the session to the in-memory database `name`.
inline void ConnectInMemory(TSQLMemLocalSession& session, const char* name) {
  session.InMemory = 1;
  session.DatabaseName = name;
  session.DatabaseFileName = name;
  session.SetConnected(true);
}

// The engine started, and an in-memory database `name` with a session connected to it.
struct InMemoryDatabase {
  explicit InMemoryDatabase(const char* name) {
    InitializeEngineFoundation();
    database = std::make_unique<TSQLMemMemoryDatabaseData>(name);
    ConnectInMemory(session, name);
  }
  std::unique_ptr<TSQLMemMemoryDatabaseData> database;
  TSQLMemLocalSession session;
};

// A column of a benchmark table: its name, type and size.
struct TBenchColumn {
  const char* name;
  Byte type;
  Integer size;
};

// Creates the in-memory table `tableName` of the session's database with the columns, a unique primary
// index `primaryName` on `primaryColumn` and, when secondaryName is given, a plain index of that name on
// `secondaryColumn`; opens the cursor on it with a record buffer to write rows through.
inline void OpenNewTable(TSQLMemLocalCursor& cursor, TSQLMemLocalSession& session, const AnsiString& tableName,
                         std::initializer_list<TBenchColumn> columns, const char* primaryName,
                         const char* primaryColumn, const char* secondaryName = nullptr,
                         const char* secondaryColumn = nullptr) {
  cursor.Session = &session;
  cursor.InMemory = 1;
  cursor.TableName = tableName;
  TSQLMemFieldDefs fields;
  for (const TBenchColumn& column : columns) {
    TSQLMemFieldDef& field = fields.AddFieldDef();
    field.Name = column.name;
    field.SetDataType(column.type, column.size);
  }
  TSQLMemIndexDefs indexes;
  TSQLMemIndexDef& primary = indexes.AddIndexDef();
  primary.Name = primaryName;
  primary.Primary = 1;
  primary.Unique = 1;
  primary.SetColumnCount(1);
  primary.GetColumn(0).Name = primaryColumn;
  if (secondaryName != nullptr) {
    TSQLMemIndexDef& secondary = indexes.AddIndexDef();
    secondary.Name = secondaryName;
    secondary.SetColumnCount(1);
    secondary.GetColumn(0).Name = secondaryColumn;
  }
  TSQLMemConstraintDefs constraints;
  ConstraintFromIndexDef(primary, constraints);
  cursor.CreateTable(fields, indexes, constraints);
  cursor.OpenTable(nullptr, nullptr, nullptr);
  cursor.CurrentRecordBuffer = cursor.AllocRecordBuffer();
}

// Creates the diary's in-memory table `tableName` of the session's database and opens the cursor on it,
// with a record buffer to write days through.
inline void OpenNewDiaryTable(TSQLMemLocalCursor& cursor, TSQLMemLocalSession& session, const AnsiString& tableName) {
  OpenNewTable(cursor, session, tableName,
               {{"RecID", sftAutoInc, 0}, {"ShortDateDay", sftVarchar, 10}, {"Title", sftVarchar, 25}, {"Text", sftMemo, 0}},
               "ByShortDate", "ShortDateDay");
}

// Writes a text value into field `fieldNo` of the cursor's current record buffer.
inline void PutText(TSQLMemLocalCursor& cursor, Integer fieldNo, const std::string& text) {
  TSQLMemVariant value;
  value.SetAsString(text);
  cursor.SetFieldValue(nullptr, value, fieldNo, false);
}

// Writes one day through the cursor's record buffer: its key, its title and its memo.
inline void PostDiaryDay(TSQLMemLocalCursor& cursor, const std::string& day, const std::string& title,
                         const std::string& memo) {
  cursor.InitRecordBuffer(cursor.CurrentRecordBuffer);
  cursor.ClearRecordBuffer(cursor.CurrentRecordBuffer, true);
  PutText(cursor, 1, day);
  PutText(cursor, 2, title);
  TStream* stream = cursor.OpenBLOB(3, bomWrite);
  stream->WriteBuffer(memo.data(), static_cast<Integer>(memo.size()));
  cursor.CloseBLOB(3);
  cursor.PostRecord(true);
}

// The n-th day's key: 31 days to a month and 12 months to a year from 1900, so that every n has its own.
inline std::string DiaryDay(int n) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", 1900 + n / 372, 1 + n / 31 % 12, 1 + n % 31);
  return text;
}

// Creates the diary table `tableName` and writes `days` days into it, each with a 2 kB Hungarian memo in
// code page 1250; the table is closed again.
inline void WriteDiaryDays(TSQLMemLocalSession& session, const AnsiString& tableName, int days) {
  std::vector<std::string> memos;
  for (const std::string& text : DiaryTexts(256, 2048)) memos.push_back(Utf16ToCp1250(Utf8ToUtf16(text)));
  TSQLMemLocalCursor cursor;
  OpenNewDiaryTable(cursor, session, tableName);
  for (int n = 0; n < days; ++n)
    PostDiaryDay(cursor, DiaryDay(n), DiaryDay(n) + " - nap", memos[static_cast<std::size_t>(n) % memos.size()]);
  cursor.FreeRecordBuffer(cursor.CurrentRecordBuffer);
  cursor.CloseTable();
}

}  // namespace bench
