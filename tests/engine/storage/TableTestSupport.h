// A memory database with the diary's table for the table tests: a session, cursors that read the
// table's definitions when attached, and the steps a cursor's post and delete take through the table.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemDatasetServices.h"
#include "engine/storage/SQLMemLocalBLOBStream.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "engine/storage/SQLMemSession.h"
#include "tests/engine/storage/SchemaTestSupport.h"
#include "tests/engine/storage/TableCursor.h"
#include "tests/engine/foundation/EngineTestSupport.h"

// The diary's table: RecID autoincrement, ShortDateDay string(10) with the primary index
// "ByShortDate", Title string(25), Text memo.
struct DiarySchema : TableSchema {
  DiarySchema() {
    AddField("RecID", sftAutoInc, 0);
    AddField("ShortDateDay", sftVarchar, 10);
    AddField("Title", sftVarchar, 25);
    AddField("Text", sftMemo, 0);
    ConstraintFromIndexDef(AddIndex("ByShortDate", 1, 1, {{"ShortDateDay", 0, 0}}), constraints);
  }
};

enum DiaryField : Integer { kRecID = 0, kShortDateDay = 1, kTitle = 2, kText = 3 };

// Day n of a run of days from 2000.01.01 on, as the diary keys it ("YYYY.MM.DD"; 31 days a month and
// 372 a year, so every n gives another key and the keys sort as n does).
inline std::string DiaryDayKey(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", 2000 + n / 372, 1 + n / 31 % 12, 1 + n % 31);
  return text;
}

// length letters of memo text for day n, with Central European letters among them; seed gives each
// test a text of its own, and the same n and seed always give the same text.
inline std::string DiaryMemoText(int n, std::size_t length, unsigned seed) {
  std::string text(length, ' ');
  unsigned x = static_cast<unsigned>(n) * 2654435761u + seed;
  for (char& c : text) {
    x = x * 1103515245u + 12345u;
    c = "abcdefgh \xF5\xFB\xE1\xE9."[(x >> 16) % 13];
  }
  return text;
}

class MemoryTableTest : public EngineBlocksTest {
 protected:
  void SetUp() override {
    EngineBlocksTest::SetUp();
    pageLeaksBefore_ = PageLeakReports();
    database = std::make_unique<TSQLMemMemoryDatabaseData>("TESTMEMORY");
    database->AddSession(&session);
  }
  void TearDown() override {
    cursors_.clear();
    database.reset();
    EXPECT_EQ(PageLeakReports(), pageLeaksBefore_) << "a table went with pages that belong to no index";
    EngineBlocksTest::TearDown();
  }

  TableCursor& NewCursor(const AnsiString& tableName = "fans", TSQLMemBaseSession* on = nullptr) {
    cursors_.push_back(std::make_unique<TableCursor>(on != nullptr ? on : &session, tableName));
    return *cursors_.back();
  }

  // Creates the table through a cursor (as the cursor's CreateTable does) and attaches the cursor.
  TSQLMemMemoryTableData& Create(TableCursor& cursor, const DiarySchema& schema = DiarySchema()) {
    auto* table = static_cast<TSQLMemMemoryTableData*>(database->CreateTableData(cursor));
    table->CreateTable(cursor, schema.fields, schema.constraints, schema.indexes);
    Attach(cursor, *table);
    return *table;
  }
  void Attach(TableCursor& cursor, TSQLMemTableData& table) {
    cursor.table = &table;
    table.AttachCursor(cursor);
  }

  // A cursor's post of a new day: defaults and the next RecID, the values, the constraint check and
  // the insert.
  bool InsertDay(TableCursor& cursor, const std::string& day, const std::string& title) {
    Byte* buffer = cursor.CurrentRecordBuffer;
    cursor.InitRecordBuffer(buffer);
    cursor.table->InitNewRecord(cursor, buffer, true);
    PutText(cursor, kShortDateDay, day);
    PutText(cursor, kTitle, title);
    const TSQLMemRecordID position{cursor.PageNo, static_cast<Word>(cursor.ItemNo)};
    cursor.table->CheckConstraints(cursor, session.SessionId, false, position, true, nullptr, buffer);
    return cursor.table->InsertRecord(cursor);
  }
  // The same with the day's memo, written through a BLOB stream as a cursor writes it (an empty memo
  // stays NULL).
  bool InsertDay(TableCursor& cursor, const std::string& day, const std::string& title, const std::string& memo) {
    Byte* buffer = cursor.CurrentRecordBuffer;
    cursor.InitRecordBuffer(buffer);
    cursor.table->InitNewRecord(cursor, buffer, true);
    PutText(cursor, kShortDateDay, day);
    PutText(cursor, kTitle, title);
    auto stream = cursor.table->OpenBLOB(cursor, bomWrite, kText);
    if (!memo.empty()) stream->WriteBuffer64(memo.data(), static_cast<Int64>(memo.size()));
    cursor.table->StoreBLOB(cursor, kText, *stream);
    const TSQLMemRecordID position{cursor.PageNo, static_cast<Word>(cursor.ItemNo)};
    cursor.table->CheckConstraints(cursor, session.SessionId, false, position, true, nullptr, buffer);
    return cursor.table->InsertRecord(cursor);
  }
  // A cursor's post of an edit of the current record (the buffer holds the record as read).
  bool UpdateDay(TableCursor& cursor, const std::string& day, const std::string& title) {
    std::vector<Byte> old(cursor.CurrentRecordBuffer, cursor.CurrentRecordBuffer + cursor.RecordDataSize);
    PutText(cursor, kShortDateDay, day);
    PutText(cursor, kTitle, title);
    const TSQLMemRecordID position{cursor.PageNo, static_cast<Word>(cursor.ItemNo)};
    cursor.table->CheckConstraints(cursor, session.SessionId, false, position, false, old.data(),
                                   cursor.CurrentRecordBuffer);
    return cursor.table->UpdateRecord(cursor);
  }
  static void PutText(TableCursor& cursor, Integer fieldNo, const std::string& text) {
    TSQLMemVariant value;
    value.SetAsString(text);
    cursor.SetFieldValue(cursor.CurrentRecordBuffer, value, fieldNo, true);
  }
  static std::string Text(TableCursor& cursor, Integer fieldNo) {
    TSQLMemVariant value;
    cursor.GetFieldValue(value, fieldNo, true, true);
    return value.IsNull() ? std::string("<null>") : std::string(value.GetAsString());
  }
  static Int64 RecId(TableCursor& cursor) {
    TSQLMemVariant value;
    cursor.GetFieldValue(value, kRecID, true, true);
    return value.GetAsLargeInt();
  }
  // Positions the cursor on the record with that slot and reads it.
  static Byte Read(TableCursor& cursor, Integer slot) {
    cursor.PageNo = slot;
    cursor.ItemNo = 0;
    cursor.Bof = cursor.Eof = 0;
    return cursor.table->MoveCursor(cursor, ndCurrent);
  }
  // The days in the cursor's order (its index, or slot order), walked forward from the first.
  static std::vector<std::string> Days(TableCursor& cursor) {
    std::vector<std::string> days;
    cursor.SetBeginOfData();
    while (cursor.table->MoveCursor(cursor, ndNext) == nrFound) days.push_back(Text(cursor, kShortDateDay));
    return days;
  }

  TableTestSession session;
  std::unique_ptr<TSQLMemMemoryDatabaseData> database;

 private:
  std::vector<std::unique_ptr<TableCursor>> cursors_;
  Integer pageLeaksBefore_ = 0;
};
