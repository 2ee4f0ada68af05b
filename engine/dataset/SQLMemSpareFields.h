// The default field objects of a dataset that closed, kept aside for its next open. A query that runs
// again and again gives the same result columns run after run; making and binding its field objects
// anew at every open costs more than the row it reads. On close the dataset parks its default fields
// here (they leave its field list, so a closed dataset shows no fields, as before); the next open takes
// them back when the result shows the same columns, and drops them otherwise.
//
// A parked field stays owned by the dataset as a component: whatever is parked goes with the dataset
// at the latest.
#pragma once
#include <vector>

class TDataSet;
class TField;

class TSQLMemSpareFields {
 public:
  TSQLMemSpareFields() = default;
  TSQLMemSpareFields(const TSQLMemSpareFields&) = delete;
  TSQLMemSpareFields& operator=(const TSQLMemSpareFields&) = delete;
  ~TSQLMemSpareFields() { Drop(); }

  // Takes every field out of the closed dataset's field list, in order. Fields parked before go.
  void Park(TDataSet& dataSet);
  // Puts the parked fields back into the opening dataset's (empty) field list when they are the fields
  // its field definitions make now (names, types, sizes, required and read-only flags, in order); false,
  // with the parked fields dropped, otherwise.
  // known: the definitions are the ones the parked fields were made or taken back for (not compared).
  bool Restore(TDataSet& dataSet, bool known = false);
  // Frees the parked fields. Never raises.
  void Drop() noexcept;
  bool Empty() const { return fields_.empty(); }

 private:
  bool FitDefinitions(const TDataSet& dataSet) const;

  std::vector<TField*> fields_;
};
