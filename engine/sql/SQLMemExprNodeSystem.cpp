#include "engine/sql/SQLMemExprNodeSystem.h"

#include "engine/dataset/SQLMemDefinitions.h"
#include "engine/dataset/SQLMemTable.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemTypes.h"

TSQLMemExprNodeSystem::TSQLMemExprNodeSystem(Byte op, const AnsiString& databaseName, const AnsiString& sessionName,
                                             bool inMemory, const AnsiString& fieldName, const AnsiString& tableName)
    : TSQLMemExprNode(op, true, false),
      databaseName_(databaseName),
      sessionName_(sessionName),
      inMemory_(inMemory),
      fieldName_(fieldName),
      tableName_(tableName) {
  OpenTable();
}

TSQLMemExprNodeSystem::~TSQLMemExprNodeSystem() { CloseTable(); }

void TSQLMemExprNodeSystem::OpenTable() {
  // A new component each time: one that opened the table before keeps its definitions, and its open
  // would make a dropped table again from them.
  table_.reset(New<TSQLMemTable>(nullptr));
  table_->SetSessionName(sessionName_);
  table_->SetTableName(tableName_);
  table_->SetInMemory(inMemory_);
  table_->SetDatabaseName(databaseName_);
  table_->SetReadOnly(true);
  table_->Open();
  try {
    const TSQLMemAdvFieldDef* field = table_->AdvFieldDefs().FindByName(fieldName_);
    if (field == nullptr) SQLMemError(SQLMemCode::ExprNodeSystemCreateFieldNotFound, SQLMemFieldNotFound, {fieldName_});
    fieldType_ = field->FieldType;
  } catch (...) {
    CloseTable();
    throw;
  }
}

void TSQLMemExprNodeSystem::CloseTable() const noexcept {
  if (table_ == nullptr) return;
  try {
    table_->Close();
  } catch (...) {
    // Closing a read-only table has nothing to write; the component goes either way.
  }
}

void TSQLMemExprNodeSystem::EndRun() noexcept { CloseTable(); }

void TSQLMemExprNodeSystem::StartRun() {
  CloseTable();
  OpenTable();
}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeSystem::CopyNode() const {
  auto copy = std::make_unique<TSQLMemExprNodeSystem>(operator_, databaseName_, sessionName_, inMemory_, fieldName_,
                                                      tableName_);
  // The copy reads for the run; the parsed node stays closed from now on.
  CloseTable();
  return copy;
}

TSQLMemVariant& TSQLMemExprNodeSystem::Evaluate() {
  if (!table_->Active()) table_->Open();
  if (operator_ != opLastAutoInc)
    SQLMemError(SQLMemCode::ExprNodeSystemEvaluateUnknownOperator, SQLMemUnknownOperator, {OperatorName(operator_)});
  value_.Clear(FieldTypeToDataType(fieldType_));
  value_.SetAsLargeInt(table_->GetLastAutoincValueByName(fieldName_));
  return value_;
}
