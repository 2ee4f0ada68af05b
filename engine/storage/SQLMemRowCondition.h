// The row condition: what storage asks of a condition over a cursor's records (text filters, Locate,
// foreign-key look-ups, a statement's WHERE bound to its table), the index lookups a table scan takes
// out of it included. It is the one hook between storage and the SQL layer, whose expression is the one
// implementation: the SQL layer registers the factory that makes them when the engine starts.
#pragma once
#include <memory>
#include "engine/storage/SQLMemScanConditions.h"
#include "vcl/rtl/SysTypes.h"

class Variant;
class TSQLMemCursor;
class TSQLMemExprNode;
class TSQLMemIndexDef;
class TSQLMemConstraintDefForeignKeyAction;
struct TSQLMemFilterOptions;

class TSQLMemRowCondition {
 public:
  virtual ~TSQLMemRowCondition() = default;

  // ---- making the condition (the empty condition lets every record pass) ----
  // A filter text over cursor's fields; a blank text raises
  // SQLMemCode::ExpressionParseTextBlankSQLCommand.
  virtual void ParseText(TSQLMemCursor* cursor, const AnsiString& text, const TSQLMemFilterOptions& options) = 0;
  // Each of the ";"-separated fieldNames equals its key value (NULL equals NULL);
  // SQLMemCode::ExpressionBuildLocateConditionFieldNamesKeyValuesCount on a count mismatch.
  virtual void BuildLocateCondition(TSQLMemCursor* cursor, const AnsiString& fieldNames, const Variant& keyValues,
                                    bool caseInsensitive, bool partialKey) = 0;
  // The referenced side of a foreign key: the parent record (cursor) that the child's current values
  // (otherCursor) point at. All-NULL keys leave the condition empty.
  virtual void BuildForeignKeyCondition(TSQLMemCursor* cursor, TSQLMemCursor* otherCursor,
                                        const TSQLMemIndexDef& primaryIndex,
                                        const TSQLMemConstraintDefForeignKeyAction& foreignKey) = 0;
  // The referencing side: the child records (cursor) of the parent's current values (otherCursor).
  virtual void BuildReferencingKeyCondition(TSQLMemCursor* cursor, TSQLMemCursor* otherCursor,
                                            const TSQLMemIndexDef& primaryIndex,
                                            const TSQLMemConstraintDefForeignKeyAction& foreignKey) = 0;
  virtual bool IsEmpty() const = 0;

  // ---- evaluating it ----
  // Binds the condition's fields to cursor's fields (a missing one raises
  // SQLMemCode::ExprNodeFieldFieldNotFound).
  virtual void BindCursor(TSQLMemCursor* cursor) = 0;
  // The fields read from recordBuffer from now on.
  virtual void SetRecordBuffer(Byte* recordBuffer) = 0;
  // The truth on the current buffers; an empty condition is true, a NULL result false.
  virtual bool GetBooleanValue() = 0;
  // True when the condition holds an equality that no record can meet.
  virtual bool HasImpossibleTextEquality() const = 0;
  // For a comparison this condition gave out as a scan condition: true when it follows the SQL rule
  // for NULL (an index matches NULL like a value, the comparison does not), with the compared field's
  // column and whether the constant is NULL.
  virtual bool ScanComparisonRejectsNull(const TSQLMemExprNode* comparison, Integer& fieldColumn,
                                         bool& constantIsNull) const = 0;

  // ---- index lookups for a table scan (TSQLMemScanSearchConditionArray) ----
  // Appends to conditions every comparison of this condition that an index of indexDefs can serve, and
  // takes each one it appends out of the condition into pending.
  virtual void ExtractScanConditions(const TSQLMemIndexDefs& indexDefs, TSQLMemScanSearchConditionArray& conditions,
                                     TSQLMemScanPendingList& pending) = 0;
  // Takes back (and owns) a comparison node given out by ExtractScanConditions: appended to a root
  // AND's operands, or the root.
  virtual void AddCondition(TSQLMemExprNode* node) = 0;
};

using TSQLMemRowConditionFactory = std::unique_ptr<TSQLMemRowCondition> (*)();

// Installs the factory of row conditions and returns the one in place before (nullptr removes it). The
// SQL layer sets it when the engine starts.
TSQLMemRowConditionFactory SetRowConditionFactory(TSQLMemRowConditionFactory factory) noexcept;
// A new empty row condition; without a factory (the engine not started) raises
// SQLMemCode::ArraysNotImplementedYet "Not implemented yet".
std::unique_ptr<TSQLMemRowCondition> NewRowCondition();
