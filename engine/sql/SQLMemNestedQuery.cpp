#include "engine/sql/SQLMemNestedQuery.h"

#include "engine/dataset/SQLMemQuery.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemSQLProcessor.h"
#include "vcl/db/Params.h"

namespace {

// An engine value as the value of a query parameter, in the framework type of its data type.
void AssignParamValue(TParam& param, const TSQLMemVariant& value) {
  const Byte dataType = value.DataType();
  const TFieldType type = FieldTypeToVCLFieldType(DataTypeToFieldType(dataType));
  if (value.IsNull()) {
    param.Clear();
    param.SetDataType(type);
  } else if (dataType == edtBLOB) {
    param.SetAsBlob(value.GetAsString());
  } else if (dataType == edtMemo) {
    param.SetAsMemo(value.GetAsString());
  } else if (IsWideDataType(dataType)) {
    param.SetAsWideString(value.GetAsWideString());
  } else {
    param.SetDataType(type);
    param.SetValue(value.GetAsVariant());
  }
}

}  // namespace

void BindNestedParams(TSQLMemQuery& query, const TSQLMemSQLParams* params) {
  if (params == nullptr) return;
  TParams& own = query.Params();
  for (int i = 0; i < own.Count(); ++i) {
    TParam& param = *own.Items(i);
    if (const TSQLMemSQLParam* outer = params->FindParam(param.Name()))
      AssignParamValue(param, outer->Value);
    else
      param.Clear();
  }
}

std::unique_ptr<TSQLMemQuery> NewNestedQuery(const AnsiString& sql, const TSQLMemSQLContext& context, bool live) {
  std::unique_ptr<TSQLMemQuery> query(New<TSQLMemQuery>(nullptr));
  query->SQL().SetText(sql);
  query->SetInMemory(context.InMemory);
  if (!context.DatabaseName.empty()) query->SetDatabaseName(context.DatabaseName);
  if (!context.SessionName.empty()) query->SetSessionName(context.SessionName);
  query->SetRequestLive(live);
  query->SetResultMayBeSource(false);
  BindNestedParams(*query, context.Params);
  return query;
}

TSQLMemNestedQuery::TSQLMemNestedQuery(const AnsiString& sql, const TSQLMemSQLContext& context, bool live)
    : sql_(sql), context_(context), live_(live) {
  // Only the values of the context's parameters are read, at each Take; nothing else of it is held.
  context_.Query = nullptr;
  context_.ResultTables = nullptr;
  context_.SourceTables = nullptr;
}

TSQLMemNestedQuery::~TSQLMemNestedQuery() {
  if (query_ != nullptr) Give(query_.get());
}

TSQLMemQuery* TSQLMemNestedQuery::Take() {
  if (taken_) return nullptr;
  if (query_ == nullptr) {
    query_ = NewNestedQuery(sql_, context_, live_);
    query_->SetKeepStatements(true);
    // Prepared, the query keeps its processor, and with it its parsed statements, when it closes.
    query_->Prepare();
  } else {
    BindNestedParams(*query_, context_.Params);
  }
  taken_ = true;
  return query_.get();
}

void TSQLMemNestedQuery::Give(TSQLMemQuery* query) noexcept {
  if (query == nullptr || query != query_.get()) return;
  try {
    query_->Close();
  } catch (...) {
    // A query that cannot close goes, with what it kept; the next Take makes a new one.
    query_.reset();
  }
  taken_ = false;
}

std::unique_ptr<TSQLMemQuery> TSQLMemNestedQuery::NewQuery() const { return NewNestedQuery(sql_, context_, live_); }
