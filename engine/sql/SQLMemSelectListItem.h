// One item of a select list as the SELECT parser delivers it: a column (or "*") or an expression, with
// the alias given to it. Conditions resolve names that are aliases of plain columns through it.
#pragma once
#include <memory>

#include "engine/sql/SQLMemExpression.h"
#include "vcl/rtl/SysTypes.h"


struct TSQLMemSelectListItem {
  AnsiString TableName;     // table name or alias written before the column; empty when none
  bool AllColumns = false;  // "*", alone or after a table name
  AnsiString FieldName;     // column name as written
  bool IsExpression = false;
  std::unique_ptr<TSQLMemExpression> Expression;  // the parsed expression when IsExpression
  AnsiString Alias;         // the name given with AS; empty when none
  // The name an expression without an alias gets, drawn once when the statement is read, so that every
  // run of a kept statement names its result columns alike (and can take its last run's result table).
  AnsiString GeneratedName;
};
