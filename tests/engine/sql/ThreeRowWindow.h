// A data link that shows three rows, as a grid of three lines does, and the rows it shows.
#pragma once
#include <string>

#include "vcl/db/DataSet.h"
#include "vcl/db/DataSource.h"

class ThreeRowLink : public TDataLink {
 public:
  ThreeRowLink() { SetBufferCount(3); }
  using TDataLink::ActiveRecord;
  using TDataLink::SetActiveRecord;
};

// The window's rows by field's values, the active one starred: "[4 *5 6]".
inline std::string WindowOf(TDataSet& query, ThreeRowLink& link, const char* field = "id") {
  std::string text = "[";
  const int active = link.ActiveRecord();
  for (int i = 0; i < link.RecordCount(); ++i) {
    link.SetActiveRecord(i);
    text += (i > 0 ? " " : "") + std::string(i == active ? "*" : "") + std::string(query.FieldByName(field)->AsString());
  }
  link.SetActiveRecord(active);
  return text + "]";
}
