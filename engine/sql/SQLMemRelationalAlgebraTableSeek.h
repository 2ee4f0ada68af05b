// The key conditions of a table operator: the comparisons of its WHERE part that an index of its table
// serves ("ID = :id", "ID >= :lo and ID < :hi", "ID between :lo and :hi" as its two bounds), taken out
// of the filter and handed to the table's cursor as lookups ready to seek with
// (TSQLMemCursor::KeyConditions). Their values go into key buffers that the operator keeps from run to
// run, so that a rerun seeks by key without taking the comparisons out of an expression again and
// without allocating.
//
// What was found for each comparison (its place among the filter's conjuncts, its column, its index
// and the kind of lookup) is kept with the table's structure stamp: a rerun whose filter has the same
// comparisons in the same places only writes the new values into the key buffers.
//
// Only a comparison whose value the key holds exactly (KeyHoldsExactly) is taken, and a BETWEEN only
// where the key holds both bounds. Every other one (a text against a number, a fraction, a value out of
// range, NULL) stays in the filter, which answers it as a full scan would; so does NOT BETWEEN.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/storage/SQLMemScanConditions.h"
#include "vcl/rtl/SysTypes.h"

class TSQLMemCursor;
class TSQLMemExpression;
class TSQLMemExprNode;
class TSQLMemExprNodeConst;
class TSQLMemExprNodeField;
class TSQLMemVariant;

class TSQLMemTableKeySeek {
 public:
  // Takes the comparisons that can seek out of filter (an AND of them leaves the rest; a filter that was
  // only such a comparison is left empty) and hands them to the cursor, replacing the cursor's key
  // conditions. Nothing is taken where no comparison qualifies; the cursor's key conditions are then
  // cleared.
  void Take(TSQLMemExpression& filter, TSQLMemCursor& cursor);
  // Seeks the records whose field fieldNo equals value, as Take would for "field = value" compared by
  // case: the cursor's key conditions become that one lookup on an index led by the field (a unique
  // index of the field alone preferred). False, with the cursor's key conditions cleared, where no
  // such index exists or its key does not hold the value exactly (NULL, another type, out of range,
  // too long); the caller then compares row by row. Builds no expression and, after the first call,
  // allocates nothing: the index chosen for the field is kept with the table's structure stamp.
  bool SeekEqual(TSQLMemCursor& cursor, Integer fieldNo, const TSQLMemVariant& value);

  // A rerun whose last run took every comparison of the filter: where filter (a kept condition, left as
  // it is) still has those comparisons in those places, with values the keys hold, hands them to the
  // cursor with the new values and answers true. False, with the cursor untouched, otherwise.
  bool Retake(TSQLMemExpression& filter, TSQLMemCursor& cursor);
  // The next run of the same kept condition after a Retake: the comparisons found then, in filter (the
  // same object, which no run changes), hand their constants' values now to the cursor's keys, without
  // looking for them again. False, with the cursor untouched, where the last keys did not come from
  // filter, the table's structure changed or a value does not go into its key.
  bool Rewrite(const TSQLMemExpression& filter, TSQLMemCursor& cursor);
  // Whether the last keys came from filter by Retake, so that Rewrite may serve the next run.
  bool RetakenFrom(const TSQLMemExpression& filter) const { return retakenFrom_ == &filter; }

  // Whether filter finds one record at most by key: one of its AND's terms compares a field with a
  // value for equality, and a unique index of that field alone serves the comparison.
  static bool FindsOneRecordAtMost(const TSQLMemExpression& filter, const TSQLMemCursor& cursor);

 private:
  // One taken comparison as the last run found it: a comparison's, or one of a BETWEEN's two bounds.
  struct TShape {
    std::size_t Conjunct = 0;
    Byte Operator = 0;
    // The operands of the conjunct's node that hold the column and the value.
    Integer FieldChild = 0;
    Integer ConstantChild = 1;
    AnsiString FieldName;
    TSQLMemCursorKeyCondition Key;  // without its key buffer's contents
  };

  // The kept shapes, where the conjuncts still hold those comparisons with values the keys hold: their
  // conditions with the new values; false (nothing changed) otherwise.
  bool Reuse(const std::vector<TSQLMemExprNode*>& conjuncts, TSQLMemCursor& cursor);
  // The AND's terms of root (root alone when it is no AND) into conjuncts_.
  void ListConjuncts(TSQLMemExprNode* root);
  // The key conditions and shapes of node, the conjunct-th of the filter, appended to the kept ones:
  // a comparison's one, a BETWEEN's two (both bounds or none). False, with nothing appended, where
  // the node cannot seek.
  bool TakeConjunct(const TSQLMemExprNode& node, std::size_t conjunct, TSQLMemCursor& cursor);
  // The condition for "field op constant" ("constant op field" when mirrored; text compared ignoring
  // case or not) and its key written into the next kept buffer; false, with nothing kept, where it
  // cannot seek.
  bool Build(const TSQLMemExprNodeField& field, const TSQLMemExprNodeConst& constant, Byte op, bool mirrored,
             bool caseInsensitive, TSQLMemCursor& cursor, TSQLMemCursorKeyCondition& key);
  // Writes the comparison's value into the key buffer of condition slot; false where it does not go in.
  bool WriteKey(std::size_t slot, const TSQLMemVariant& value, TSQLMemCursor& cursor, Integer fieldNo);

  std::vector<std::vector<Byte>> buffers_;  // one per condition, reused by every run
  std::vector<TSQLMemCursorKeyCondition> conditions_;
  std::vector<TShape> shapes_;
  std::size_t shapesConjuncts_ = 0;
  std::size_t shapesTaken_ = 0;  // the conjuncts the shapes come from
  // Scratch lists of a run, kept for their room.
  std::vector<TSQLMemExprNode*> conjuncts_;
  std::vector<TSQLMemExprNode*> taken_;
  std::vector<const TSQLMemExprNodeConst*> constants_;
  std::uint64_t shapesStamp_ = 0;  // 0: nothing kept
  // The kept condition whose comparisons' constants (constants_) the last Retake found; nullptr when the
  // keys came from anywhere else since.
  const TSQLMemExpression* retakenFrom_ = nullptr;

  // SeekEqual's lookup: the field and the index chosen for it under the structure stamp (0: none
  // chosen yet), its key in the first kept buffer.
  struct TEqualSeek {
    Integer FieldNo = -1;
    std::uint64_t Stamp = 0;
    Integer IndexID = -1;  // -1: no index serves the field
  };
  TEqualSeek equal_;
};
