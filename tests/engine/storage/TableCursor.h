// A session and a cursor that drive a memory table directly, without a dataset. Shared by the table
// tests and the table benchmarks, so it carries no test framework.
#pragma once
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "engine/storage/SQLMemSession.h"

class TableTestSession : public TSQLMemBaseSession {
 public:
  bool GetConnected() override { return true; }
  void SetConnected(bool /*connected*/) override {}
};

// A cursor on one table: it takes the table's field and index definitions and a record
// buffer when the table attaches it.
class TableCursor : public TSQLMemCursor {
 public:
  // The table grows by the engine's default step (the cursor's AllocationStep).
  TableCursor(TSQLMemBaseSession* session, const AnsiString& tableName) : session_(session) { TableName = tableName; }
  ~TableCursor() override {
    if (CurrentRecordBuffer != nullptr) FreeRecordBuffer(CurrentRecordBuffer);
  }

  void ClearRecordBuffer(Byte* recordBuffer, bool /*applyDefaults*/) override {
    for (Integer i = 0; i < FieldDefs->NullBitmapSize(); ++i) recordBuffer[i] = 0xFF;
  }
  TStream* OpenBLOB(Integer /*fieldNo*/, Byte /*mode*/) override { return nullptr; }
  void CloseBLOB(Integer /*fieldNo*/) override {}
  TSQLMemBaseSession* StorageSession() const override { return session_; }
  void RefreshDefs() override {
    ++refreshes;
    if (table == nullptr) return;
    FieldDefs->Assign(table->TableFieldDefs());
    FieldDefs->UpdateLayout();
    IndexDefs->Assign(table->IndexManager()->IndexDefs);
    ComputeBufferGeometry();
    ProjectAllFields();
    if (CurrentRecordBuffer == nullptr) CurrentRecordBuffer = AllocRecordBuffer();
  }

  TSQLMemTableData* table = nullptr;
  Integer refreshes = 0;

 private:
  TSQLMemBaseSession* session_;
};
