// The diary's table read and written through a table component of the default session, for the
// tests of what the engine hands out to such components (the last autoincrement value).
#pragma once
#include <memory>

#include "engine/dataset/SQLMemTable.h"
#include "tests/engine/dataset/DataSetTestSupport.h"

class DiaryTableComponentTest : public DiaryDataSetTest {
 protected:
  // The diary's table, open.
  std::unique_ptr<TSQLMemTable> OpenDiaryTable() {
    std::unique_ptr<TSQLMemTable> table(New<TSQLMemTable>(nullptr));
    table->SetDatabaseName(kDataSetTestDatabase);
    table->SetTableName("fans");
    table->Open();
    return table;
  }
  // Appends and posts the day with the title "t"; its RecID is the session's next value.
  static void AppendDay(TSQLMemTable& table, const char* day) {
    table.Append();
    table.FieldByName("ShortDateDay")->SetAsString(day);
    table.FieldByName("Title")->SetAsString("t");
    table.Post();
  }
};
