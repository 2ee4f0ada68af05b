// Setting up an in-memory database through the local engine, as the tests above the storage layer need
// it: a session connected to a database of the test's own name, and tables created through a cursor.
#pragma once
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "tests/engine/storage/TableTestSupport.h"

// Connects an in-memory session to the database of that name, which is also its file name.
inline void ConnectInMemory(TSQLMemLocalSession& session, const AnsiString& databaseName) {
  session.InMemory = 1;
  session.DatabaseName = databaseName;
  session.DatabaseFileName = databaseName;
  session.SetConnected(true);
}

// Creates the in-memory table of those definitions through a cursor of the session, and closes it.
inline void CreateMemoryTable(TSQLMemLocalSession* session, const AnsiString& tableName, const TSQLMemFieldDefs& fields,
                              const TSQLMemIndexDefs& indexes, const TSQLMemConstraintDefs& constraints) {
  TSQLMemLocalCursor creator;
  creator.Session = session;
  creator.InMemory = 1;
  creator.TableName = tableName;
  creator.CreateTable(fields, indexes, constraints);
  creator.CloseTable();
}

// The same for a schema that holds the three lists, the diary's table by default.
template <class Schema = DiarySchema>
void CreateMemoryTable(TSQLMemLocalSession* session, const AnsiString& tableName, const Schema& schema = Schema()) {
  CreateMemoryTable(session, tableName, schema.fields, schema.indexes, schema.constraints);
}
