// Table definitions for the storage tests: a field of a name, type and size, an index over named
// columns, and the three lists (fields, indexes, constraints) a table is created from.
#pragma once
#include <initializer_list>

#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemSchema.h"

inline TSQLMemFieldDef& AddFieldDef(TSQLMemFieldDefs& fields, const char* name, Integer fieldType, Integer size) {
  TSQLMemFieldDef& field = fields.AddFieldDef();
  field.Name = name;
  field.SetDataType(fieldType, size);
  return field;
}

// A column of a test table: a name, an engine field type and a size (0 where the type has none).
struct FieldSpec {
  const char* name;
  Byte fieldType;
  Integer size = 0;
};

// The columns in order, with object ids from firstId up, as the engine numbers a table's fields.
inline void AddNumberedFields(TSQLMemFieldDefs& fields, std::initializer_list<FieldSpec> columns, Integer firstId = 100) {
  Integer id = firstId;
  for (const FieldSpec& c : columns) AddFieldDef(fields, c.name, c.fieldType, c.size).ObjectId = id++;
}

struct TableSchema {
  TSQLMemFieldDef& AddField(const char* name, Integer fieldType, Integer size) {
    return AddFieldDef(fields, name, fieldType, size);
  }
  TSQLMemIndexDef& AddIndex(const char* name, Byte primary, Byte unique, std::initializer_list<TSQLMemIndexColumn> columns) {
    TSQLMemIndexDef& index = indexes.AddIndexDef();
    index.Name = name;
    index.Primary = primary;
    index.Unique = unique;
    index.SetColumnCount(static_cast<Integer>(columns.size()));
    Integer i = 0;
    for (const TSQLMemIndexColumn& column : columns) index.GetColumn(i++) = column;
    return index;
  }
  TSQLMemFieldDefs fields;
  TSQLMemIndexDefs indexes;
  TSQLMemConstraintDefs constraints;
};
