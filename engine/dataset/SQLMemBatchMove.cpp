#include "engine/dataset/SQLMemBatchMove.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/dataset/SQLMemDataSet.h"
#include "engine/foundation/SQLMemColumnConvert.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemLocalEngine.h"
#include "engine/storage/SQLMemMemoryTable.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/db/DataSet.h"
#include "vcl/db/FieldDefs.h"
#include "vcl/db/Fields.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Format.h"

namespace {

constexpr char kOperationAborted[] = "Operation aborted";

// A source field and the destination field it is copied into.
struct FieldPair {
  TField* source;
  TField* destination;
  // With sequence tracking: the destination's auto-increment field number (-1 when the field is not one),
  // its increment and the range of the values copied into it.
  Integer sequenceFieldNo = -1;
  Int64 increment = 1;
  bool seen = false;
  Int64 minimum = 0;
  Int64 maximum = 0;
  // For a copy of engine values: the fields' numbers in the source and destination cursors (-1: the
  // fields copy the value through the field objects), and whether the source's stored bytes are the
  // destination field's value (then the source's table field).
  Integer sourceNo = -1;
  Integer destinationNo = -1;
  bool asIs = false;
  const TSQLMemFieldDef* sourceField = nullptr;
  Integer sourceTableFieldNo = -1;
};

// How the source field `field` of an engine dataset reaches the destination's field number
// destinationNo of an engine dataset.
struct EngineCopyPlan {
  Integer sourceNo = -1;     // the source's engine field number; -1: only the field objects copy it
  bool asIs = false;         // the stored bytes are the destination field's value as it keeps it
};

EngineCopyPlan PlanEngineCopy(TSQLMemDataSet& source, const TField& field, TSQLMemDataSet& destination,
                              Integer destinationNo) {
  EngineCopyPlan plan;
  const Integer no = field.FieldNo() - 1;
  const TSQLMemFieldDefs& from = source.Cursor()->ProjectedFieldDefs();
  const TSQLMemFieldDefs& to = destination.Cursor()->ProjectedFieldDefs();
  if (no < 0 || no >= from.GetCount() || destinationNo < 0 || destinationNo >= to.GetCount()) return plan;
  const TSQLMemFieldDef& a = from.GetFieldDef(no);
  const TSQLMemFieldDef& b = to.GetFieldDef(destinationNo);
  if (!SameText(a.Name, field.FieldName())) return plan;
  plan.sourceNo = no;
  // Same data type and size, no BLOB: then the stored bytes may be copied as they are.
  const bool sameValue = a.DataType == b.DataType && a.DataSize == b.DataSize && !IsBLOBDataType(a.DataType);
  Integer tableFieldNo = -1;
  const TSQLMemFieldDef* stored = source.StoredFieldDef(no, tableFieldNo);
  plan.asIs = sameValue && stored != nullptr && destination.StoresAsIs(destinationNo, *stored);
  return plan;
}

void CopyValue(const FieldPair& pair, TSQLMemDataSet* engineSource, TSQLMemDataSet* engineDestination,
               TSQLMemVariant& value) {
  if (pair.sourceNo >= 0) {
    engineSource->GetFieldValue(value, pair.sourceNo);
    engineDestination->SetFieldValue(value, pair.destinationNo);
    return;
  }
  TField& from = *pair.source;
  TField& to = *pair.destination;
  if (from.IsNull())
    to.Clear();
  else if (to.DataType() == ftLargeint)
    to.SetAsLargeInt(from.AsLargeInt());
  else if (to.DataType() == ftBytes)
    to.SetAsString(from.AsString());
  else
    to.Assign(&from);
}

void TrackSequence(FieldPair& pair) {
  const TField& from = *pair.source;
  if (from.IsNull()) return;  // the destination numbers such a record itself
  const Int64 value = from.DataType() == ftLargeint ? from.AsLargeInt() : from.AsInteger();
  if (!pair.seen) {
    pair.seen = true;
    pair.minimum = pair.maximum = value;
  } else if (pair.increment < 0) {
    pair.minimum = std::min(pair.minimum, value);
  } else {
    pair.maximum = std::max(pair.maximum, value);
  }
}

// The values of one record on their way from an engine source straight into an engine destination:
// a field stored as it is goes as the source record's bytes, any other as an engine value.
struct DirectRow {
  explicit DirectRow(const std::vector<FieldPair>& pairs) : values(pairs.size()), stored(pairs.size()) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      pointers.push_back(&values[i]);
      fieldNos.push_back(pairs[i].destinationNo);
      anyAsIs = anyAsIs || pairs[i].asIs;
    }
  }
  std::vector<TSQLMemVariant> values;
  std::vector<const TSQLMemVariant*> pointers;
  std::vector<Integer> fieldNos;
  std::vector<TSQLMemStoredField> stored;
  bool anyAsIs = false;
};

void ReportFieldError(AnsiString& errorText, Int64 recordNo, const FieldPair& pair, const Exception& e) {
  errorText += Format("Error copying table. Record #%d, field '%s' was copied with Null value due to error: %s\r\n",
                      {recordNo, pair.destination->FieldName(), e.Message()});
}

void ReportRecordError(AnsiString& errorText, Int64 recordNo, const Exception& e) {
  errorText += Format("Error copying table. Record #%d was not imported due to error: %s\r\n", {recordNo, e.Message()});
}

// Writes the source's current record into the destination through its insert state and fields.
void WriteRecordThroughDataSet(std::vector<FieldPair>& pairs, TDataSet& destination, TSQLMemDataSet* engineSource,
                               TSQLMemDataSet* engineDestination, TSQLMemVariant& value, Int64 recordNo,
                               AnsiString& errorText) {
  destination.Insert();
  for (FieldPair& pair : pairs) {
    try {
      CopyValue(pair, engineSource, engineDestination, value);
    } catch (const Exception& e) {
      ReportFieldError(errorText, recordNo, pair, e);
      try {
        pair.destination->Clear();
      } catch (const Exception&) {  // the field keeps what the failed copy left
      }
    }
    if (pair.sequenceFieldNo >= 0) {
      try {
        TrackSequence(pair);
      } catch (const Exception&) {  // a value that is no number does not move the sequence
      }
    }
  }
  try {
    destination.Post();
  } catch (const Exception& e) {
    ReportRecordError(errorText, recordNo, e);
    // The record is left out; without the cancel the next insert would try to post it again.
    destination.Cancel();
  }
}

// Writes the source's current record straight through the destination's cursor: every field is an
// engine value the destination's cursor converts as every write does, so nothing needs the
// destination's fields, its insert state or its data events. The same records are written and the same
// errors reported as above. False, and nothing written, when the destination's records must go through
// its insert state after all (an insert handler).
bool WriteRecordDirect(const std::vector<FieldPair>& pairs, TSQLMemDataSet& source, TSQLMemDataSet& destination,
                       DirectRow& row, Int64 recordNo, AnsiString& errorText) {
  if (!destination.AppendsDirect()) return false;
  const Byte* record = row.anyAsIs ? source.RecordForRead() : nullptr;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const FieldPair& pair = pairs[i];
    if (pair.asIs && record != nullptr) {
      row.stored[i] = {record, pair.sourceField, pair.sourceTableFieldNo};
      continue;
    }
    row.stored[i].record = nullptr;
    try {
      source.GetFieldValue(row.values[i], pair.sourceNo);
      // Converted here, so that a value the column refuses leaves the field NULL, as the insert state does.
      const TSQLMemFieldDef& to = destination.Cursor()->ProjectedFieldDefs().GetFieldDef(pair.destinationNo);
      ConvertForColumnNamed(row.values[i], to.DataType, to.Name);
    } catch (const Exception& e) {
      ReportFieldError(errorText, recordNo, pair, e);
      row.values[i].SetNull();
    }
  }
  try {
    return destination.AppendStoredRecord(row.pointers.data(), static_cast<Integer>(row.pointers.size()),
                                          row.stored.data(), row.fieldNos.data());
  } catch (const Exception& e) {
    ReportRecordError(errorText, recordNo, e);
  }
  return true;
}

}  // namespace

void BatchMoveRecords(TDataSet& source, TDataSet& destination, const TSQLMemBatchMoveOptions& options,
                      AnsiString& errorText) {
  errorText.clear();
  Int64 recordNo = 1;
  source.CheckBrowseMode();
  const Int64 total = source.RecordCount();
  const auto progress = [&](double percent) { return options.Progress ? options.Progress(percent) : false; };
  if (progress(0)) {
    errorText = kOperationAborted;
    return;
  }
  TBookmark start = source.GetBookmark();
  auto* engineDestination = dynamic_cast<TSQLMemDataSet*>(&destination);
  auto* engineSource = dynamic_cast<TSQLMemDataSet*>(&source);
  const bool engineCopy = options.CopyEngineValues && engineSource != nullptr && engineSource->Cursor() != nullptr &&
                          engineDestination != nullptr && engineDestination->Cursor() != nullptr;
  TSQLMemVariant value;
  const bool tracking =
      options.TrackSequences && engineDestination != nullptr && engineDestination->Cursor() != nullptr;

  // The destination's store grows once for the whole source instead of step by step.
  if (engineDestination != nullptr && engineDestination->Cursor() != nullptr)
    engineDestination->Cursor()->ReserveRecords(total);

  source.First();
  std::vector<FieldPair> pairs;
  const bool byPosition = !options.DestinationFields.empty();
  for (int i = 0; i < source.Fields().Count(); ++i) {
    TField* from = source.Fields()[i];
    if (byPosition && static_cast<std::size_t>(i) >= options.DestinationFields.size()) break;
    const AnsiString& name = byPosition ? options.DestinationFields[static_cast<std::size_t>(i)] : from->FieldName();
    const int defIndex = destination.FieldDefs().IndexOf(name);
    if (defIndex < 0) continue;
    TField* to = destination.FindField(name);
    if (to == nullptr) continue;
    FieldPair pair{from, to};
    if (engineCopy) {
      const EngineCopyPlan plan = PlanEngineCopy(*engineSource, *from, *engineDestination, defIndex);
      if (plan.sourceNo >= 0) {
        pair.sourceNo = plan.sourceNo;
        pair.destinationNo = defIndex;
        pair.asIs = plan.asIs;
        if (pair.asIs) pair.sourceField = engineSource->StoredFieldDef(pair.sourceNo, pair.sourceTableFieldNo);
      }
    }
    if (tracking) {
      // The destination's definitions as its cursor reports them, one per field position.
      const TSQLMemFieldDefs& engineDefs = engineDestination->Cursor()->ProjectedFieldDefs();
      if (defIndex < engineDefs.GetCount()) {
        const TSQLMemFieldDef& def = engineDefs.GetFieldDef(defIndex);
        if (IsAutoIncFieldType(def.FieldType)) {
          // The sequence belongs to the table's field that this position shows.
          pair.sequenceFieldNo = def.TableFieldNo >= 0 ? def.TableFieldNo : defIndex;
          pair.increment = def.Increment;
        }
      }
    }
    pairs.push_back(pair);
  }

  // Straight through the cursor where every field is an engine copy and no sequence is tracked.
  const bool direct = engineCopy && !tracking && !pairs.empty() &&
                      std::all_of(pairs.begin(), pairs.end(), [](const FieldPair& p) { return p.sourceNo >= 0; });
  std::unique_ptr<DirectRow> row = direct ? std::make_unique<DirectRow>(pairs) : nullptr;
  Int64 lastPercent = 0;
  while (!source.Eof()) {
    if (!direct || !WriteRecordDirect(pairs, *engineSource, *engineDestination, *row, recordNo, errorText))
      WriteRecordThroughDataSet(pairs, destination, engineSource, engineDestination, value, recordNo, errorText);
    ++recordNo;
    try {
      source.Next();
    } catch (const Exception&) {
      errorText += "\r\n";
      errorText += Format("Cannot retieve record #%d, operation aborted. %d records were successfully copied\r\n",
                          {recordNo, recordNo - 1});
      return;
    }
    if (total > 0) {
      const double percent = static_cast<double>(recordNo) * 100.0 / static_cast<double>(total);
      if (static_cast<Int64>(std::floor(percent)) > lastPercent) {
        if (progress(percent)) {
          errorText += "\r\n";
          errorText += kOperationAborted;
          break;
        }
        lastPercent = static_cast<Int64>(std::floor(percent));
      }
    }
  }

  if (tracking) {
    // Only fields that received values: a sequence nothing was copied into keeps counting on its own.
    TSQLMemCursor& cursor = *engineDestination->Cursor();
    for (const FieldPair& pair : pairs) {
      if (pair.sequenceFieldNo < 0 || !pair.seen) continue;
      const Int64 kept = pair.increment < 0 ? pair.minimum : pair.maximum;
      cursor.SetLastAutoincValue(pair.sequenceFieldNo, kept);
      // The session's last value alone would let the next record take an id that was copied: the
      // table's sequence continues after the kept value too.
      if (auto* local = dynamic_cast<TSQLMemLocalCursor*>(&cursor))
        if (auto* table = dynamic_cast<TSQLMemMemoryTableData*>(local->TableData()))
          table->SetFieldSequenceValue(pair.sequenceFieldNo, kept);
    }
  }
  if (!start.IsNull()) source.GotoBookmark(start);
  source.FreeBookmark(start);
  progress(100);
}
