/*
 * Turns the comparisons of a table's filter that an index can answer into key conditions on the
 * table's cursor, each pointing at a key buffer written with the constant's value. Take removes
 * the comparisons it hands over from the filter and records their shapes (conjunct, operator,
 * which child is the column and which the constant) under the table's structure stamp, so a later
 * filter of the same form under the same stamp only has its new values written. Retake hands a
 * wholly seekable filter's values to the cursor while leaving the filter as it is, and Rewrite,
 * valid only after Retake of that same filter, writes the kept constants' current values again.
 * SeekEqual is a one-field equality seek through the same buffers, and cancels a pending Rewrite
 * because it overwrites slot 0.
 */
#include "engine/sql/SQLMemRelationalAlgebraTableSeek.h"

#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemVariant.h"
#include "engine/foundation/SQLMemWorkCounters.h"
#include "engine/sql/SQLMemExprNode.h"
#include "engine/sql/SQLMemExprNodeBoolean.h"
#include "engine/sql/SQLMemExprNodeComparison.h"
#include "engine/sql/SQLMemExprNodeConst.h"
#include "engine/sql/SQLMemExprNodeField.h"
#include "engine/sql/SQLMemExpression.h"
#include "engine/sql/SQLMemKeyHoldsValue.h"
#include "engine/storage/SQLMemCursor.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/rtl/AnsiStrings.h"

namespace {

// Names match exactly or after upper-casing both, so "Id" matches "ID".
bool SameName(const AnsiString& a, const AnsiString& b) { return a == b || AnsiUpperCase(a) == AnsiUpperCase(b); }

// The index led by the field that serves a comparison by op (ignoring case for text or not); an
// equality prefers a unique one of that field alone, which finds at most one record. Null: none.
const TSQLMemIndexDef* IndexLedBy(const TSQLMemCursor& cursor, const TSQLMemFieldDef& fieldDef, Byte op,
                                  bool caseInsensitive) {
  // For a non-equality the first index led by the field wins; an equality keeps looking for a
  // single-column unique or primary one and otherwise keeps the first match. With indexes (ID,
  // NAME) then unique (ID), "ID = 3" picks the second and "ID > 3" the first.
  const TSQLMemIndexDef* chosen = nullptr;
  for (Integer i = 0; i < cursor.IndexDefs->GetCount(); ++i) {
    const TSQLMemIndexDef& def = cursor.IndexDefs->GetItem(i);
    if (def.GetColumnCount() == 0 || !SameName(def.GetColumn(0).Name, fieldDef.Name)) continue;
    // A text field's index serves only a comparison with the same case rule as its leading column.
    if (IsTextDataType(fieldDef.DataType) && (def.GetColumn(0).CaseInsensitive != 0) != caseInsensitive) continue;
    const bool unique = (def.Unique != 0 || def.Primary != 0) && def.GetColumnCount() == 1;
    if (chosen == nullptr || (op == opEqual && unique)) chosen = &def;
    if (op != opEqual || unique) break;
  }
  return chosen;
}

// Whether node has a form that may seek by key: a comparison under the SQL rule for NULL ("=", "<",
// "<=", ">", ">=") of two whole values, or a BETWEEN of three. Which operands are the column and the
// values is for the caller to see.
bool SeeksAsIs(const TSQLMemExprNode& node) {
  const Byte op = node.Operator();
  if (node.PartialCompare) return false;
  if (op == opBetween) return dynamic_cast<const TSQLMemExprNodeBoolean*>(&node) != nullptr && node.ChildCount() == 3;
  // Relies on opGreater to opLessOrEqual being one consecutive range of operators; anything else
  // but equality stays in the filter.
  if (op != opEqual && (op < opGreater || op > opLessOrEqual)) return false;
  const auto* comparison = dynamic_cast<const TSQLMemExprNodeComparison*>(&node);
  return comparison != nullptr && comparison->RawNull && node.ChildCount() == 2;
}

}  // namespace

bool TSQLMemTableKeySeek::Build(const TSQLMemExprNodeField& field, const TSQLMemExprNodeConst& constant, Byte op,
                                bool mirrored, bool caseInsensitive, TSQLMemCursor& cursor,
                                TSQLMemCursorKeyCondition& key) {
  // A column the cursor does not know, a value the key cannot hold exactly, or no index led by the
  // column leaves the comparison in the filter (false).
  const Integer fieldNo = cursor.FieldDefs->IndexOfName(field.FieldName());
  if (fieldNo < 0) return false;
  const TSQLMemFieldDef& fieldDef = cursor.FieldDefs->GetFieldDef(fieldNo);
  if (!KeyHoldsExactly(fieldDef.DataType, fieldDef.Size, constant.Value())) return false;
  const TSQLMemIndexDef* chosen = IndexLedBy(cursor, fieldDef, op, caseInsensitive);
  if (chosen == nullptr) return false;
  // "5 < ID" asks for the keys above 5; a descending index turns the comparison round.
  const bool descending = chosen->GetColumn(0).Descending != 0;
  TSQLMemScanSearchCondition& condition = key.Condition;
  if (op == opEqual) {
    condition.Kind = 1;
  } else {
    const bool strict = op == opGreater || op == opLess;
    const bool greater = (op == opGreater || op == opGreaterOrEqual) != mirrored;
    // "ID >= 7" is not strict and not mirrored, so greater is true: an ascending index gives Kind
    // 5, a descending one Kind 4. "7 > ID" is mirrored and strict, so greater turns false and an
    // ascending index gives Kind 2.
    condition.Kind = greater != descending ? (strict ? 3 : 5) : (strict ? 2 : 4);
  }
  // The slot is the count of conditions so far, so buffers_ and conditions_ stay index for index;
  // a BETWEEN's second bound takes the slot after its first.
  const std::size_t slot = conditions_.size();
  if (!WriteKey(slot, constant.Value(), cursor, fieldNo)) return false;
  condition.KeyBuffer = buffers_[slot].data();
  condition.KeyFieldCount = 1;
  condition.IndexID = chosen->ObjectId;
  condition.Expression = nullptr;
  key.FieldNo = fieldNo;
  return true;
}

bool TSQLMemTableKeySeek::TakeConjunct(const TSQLMemExprNode& node, std::size_t conjunct, TSQLMemCursor& cursor) {
  if (!SeeksAsIs(node)) return false;
  if (node.Operator() == opBetween) {
    // "ID between lo and hi" seeks as "ID >= lo and ID <= hi": by both bounds, or it stays in the filter.
    const auto* field = dynamic_cast<const TSQLMemExprNodeField*>(&node.Child(0));
    if (field == nullptr) return false;
    const std::size_t kept = conditions_.size();  // the shapes go in step with the conditions
    // Both bounds seek or neither: when the second fails, the first bound's condition and shape
    // are dropped again, so a BETWEEN never becomes half a seek.
    for (const Integer bound : {1, 2}) {
      const auto* constant = dynamic_cast<const TSQLMemExprNodeConst*>(&node.Child(bound));
      const Byte op = bound == 1 ? opGreaterOrEqual : opLessOrEqual;
      TSQLMemCursorKeyCondition key;
      if (constant == nullptr || !Build(*field, *constant, op, false, node.CaseInsensitive, cursor, key)) {
        conditions_.resize(kept);
        shapes_.resize(kept);
        return false;
      }
      conditions_.push_back(key);
      shapes_.push_back({conjunct, opBetween, 0, bound, field->FieldName(), key});
    }
    return true;
  }
  const auto& comparison = static_cast<const TSQLMemExprNodeComparison&>(node);
  const TSQLMemExprNodeField* field = comparison.FieldOperand();
  const TSQLMemExprNodeConst* constant = comparison.ConstOperand();
  if (field == nullptr || constant == nullptr) return false;
  // Mirrored means the constant is the left operand, as in "5 < ID"; the shape keeps which child
  // is which, so Reuse finds the new constant in the same place.
  const bool mirrored = &comparison.Child(0) == constant;
  TSQLMemCursorKeyCondition key;
  if (!Build(*field, *constant, comparison.Operator(), mirrored, comparison.CaseInsensitive, cursor, key)) return false;
  conditions_.push_back(key);
  shapes_.push_back({conjunct, comparison.Operator(), mirrored ? 1 : 0, mirrored ? 0 : 1, field->FieldName(), key});
  return true;
}

bool TSQLMemTableKeySeek::WriteKey(std::size_t slot, const TSQLMemVariant& value, TSQLMemCursor& cursor,
                                   Integer fieldNo) {
  // The outer vector grows only as far as the slot; each buffer is sized and initialised as a
  // whole record of the cursor, with only the key field set in it.
  if (buffers_.size() <= slot) buffers_.resize(slot + 1);
  std::vector<Byte>& buffer = buffers_[slot];
  buffer.resize(static_cast<std::size_t>(cursor.RecordBufferSize));
  try {
    cursor.InitRecordBuffer(buffer.data());
    cursor.SetFieldValue(buffer.data(), value, fieldNo, true);
  } catch (...) {
    // A value the column does not take stays a comparison of the filter, which answers it.
    return false;
  }
  return true;
}

bool TSQLMemTableKeySeek::Reuse(const std::vector<TSQLMemExprNode*>& conjuncts, TSQLMemCursor& cursor) {
  // Kept shapes hold only for the same table structure and the same number of conjuncts; a zero
  // stamp never matches.
  if (shapes_.empty() || shapesStamp_ == 0 || shapesStamp_ != cursor.TableStructureStamp() ||
      conjuncts.size() != shapesConjuncts_)
    return false;
  // The operands where the kept shape has them: the constant first or second, the column the other.
  constants_.clear();
  for (const TShape& shape : shapes_) {
    const TSQLMemExprNode& node = *conjuncts[shape.Conjunct];
    // Each conjunct must still have the kept operator, the constant and column in the same
    // children, the same field name (compared with case) and a value the key holds exactly;
    // otherwise the caller falls back.
    if (node.Operator() != shape.Operator || !SeeksAsIs(node)) return false;
    const auto* constant = dynamic_cast<const TSQLMemExprNodeConst*>(&node.Child(shape.ConstantChild));
    const auto* field = dynamic_cast<const TSQLMemExprNodeField*>(&node.Child(shape.FieldChild));
    if (field == nullptr || constant == nullptr || field->FieldName() != shape.FieldName) return false;
    const TSQLMemFieldDef& fieldDef = cursor.FieldDefs->GetFieldDef(shape.Key.FieldNo);
    if (!KeyHoldsExactly(fieldDef.DataType, fieldDef.Size, constant->Value())) return false;
    constants_.push_back(constant);
  }
  conditions_.clear();
  // All values were checked before any buffer is rewritten; a write that still fails empties the
  // conditions, so no partial set of keys is left.
  for (std::size_t slot = 0; slot < shapes_.size(); ++slot) {
    if (!WriteKey(slot, constants_[slot]->Value(), cursor, shapes_[slot].Key.FieldNo)) {
      conditions_.clear();
      return false;
    }
    conditions_.push_back(shapes_[slot].Key);
    conditions_.back().Condition.KeyBuffer = buffers_[slot].data();
  }
  return true;
}

// True when an equality, alone or as one conjunct of a top-level AND, compares a column with a
// constant and the column leads a single-column unique or primary index.
bool TSQLMemTableKeySeek::FindsOneRecordAtMost(const TSQLMemExpression& filter, const TSQLMemCursor& cursor) {
  const TSQLMemExprNode* root = filter.Root();
  if (root == nullptr) return false;
  const bool conjunction = root->Operator() == opAnd;
  for (Integer i = 0; i < (conjunction ? root->ChildCount() : 1); ++i) {
    const TSQLMemExprNode& node = conjunction ? root->Child(i) : *root;
    if (!SeeksAsIs(node) || node.Operator() != opEqual) continue;
    const auto& comparison = static_cast<const TSQLMemExprNodeComparison&>(node);
    const TSQLMemExprNodeField* field = comparison.FieldOperand();
    if (field == nullptr || comparison.ConstOperand() == nullptr) continue;
    const Integer fieldNo = cursor.FieldDefs->IndexOfName(field->FieldName());
    if (fieldNo < 0) continue;
    const TSQLMemIndexDef* index =
        IndexLedBy(cursor, cursor.FieldDefs->GetFieldDef(fieldNo), opEqual, comparison.CaseInsensitive);
    if (index != nullptr && (index->Unique != 0 || index->Primary != 0) && index->GetColumnCount() == 1) return true;
  }
  return false;
}

void TSQLMemTableKeySeek::ListConjuncts(TSQLMemExprNode* root) {
  conjuncts_.clear();
  // Only the top level of an AND splits; a nested AND or an OR counts as one conjunct.
  if (root != nullptr && root->Operator() == opAnd) {
    for (Integer i = 0; i < root->ChildCount(); ++i) conjuncts_.push_back(&root->Child(i));
  } else if (root != nullptr) {
    conjuncts_.push_back(root);
  }
}

bool TSQLMemTableKeySeek::Retake(TSQLMemExpression& filter, TSQLMemCursor& cursor) {
  retakenFrom_ = nullptr;
  ListConjuncts(filter.Root());
  // Every current conjunct must be one the kept shapes took, since the filter is left as it is and
  // only the keys go to the cursor.
  if (conjuncts_.empty() || shapesTaken_ != conjuncts_.size() || !Reuse(conjuncts_, cursor)) return false;
  cursor.SetKeyConditions(conditions_);
  // Remembered so that Rewrite can tell it is reseeking the same filter.
  retakenFrom_ = &filter;
  return true;
}

bool TSQLMemTableKeySeek::Rewrite(const TSQLMemExpression& filter, TSQLMemCursor& cursor) {
  if (retakenFrom_ != &filter || shapesStamp_ != cursor.TableStructureStamp() ||
      constants_.size() != shapes_.size() || conditions_.size() != shapes_.size())
    return false;
  // Each kept constant's value is read as it is now, so a changed value reaches the key without
  // walking the filter again.
  for (std::size_t slot = 0; slot < shapes_.size(); ++slot) {
    const Integer fieldNo = shapes_[slot].Key.FieldNo;
    const TSQLMemFieldDef& fieldDef = cursor.FieldDefs->GetFieldDef(fieldNo);
    const TSQLMemVariant& value = constants_[slot]->Value();
    // A key half written seeks nothing: the caller runs the statement the ordinary way.
    if (!KeyHoldsExactly(fieldDef.DataType, fieldDef.Size, value) || !WriteKey(slot, value, cursor, fieldNo)) {
      // Failing once also cancels later Rewrites until the next Retake.
      retakenFrom_ = nullptr;
      return false;
    }
    conditions_[slot].Condition.KeyBuffer = buffers_[slot].data();
  }
  cursor.SetKeyConditions(conditions_);
  return true;
}

void TSQLMemTableKeySeek::Take(TSQLMemExpression& filter, TSQLMemCursor& cursor) {
  retakenFrom_ = nullptr;
  TSQLMemExprNode* root = filter.Root();
  conditions_.clear();
  ListConjuncts(root);
  std::vector<TSQLMemExprNode*>& conjuncts = conjuncts_;
  std::vector<TSQLMemExprNode*>& taken = taken_;
  taken.clear();
  // Under unchanged shapes the same conjuncts are taken again; shapes of one conjunct lie side by
  // side, so comparing with the last taken node lists a BETWEEN once.
  if (Reuse(conjuncts, cursor)) {
    // A BETWEEN's two bounds come from one conjunct.
    for (const TShape& shape : shapes_)
      if (taken.empty() || taken.back() != conjuncts[shape.Conjunct]) taken.push_back(conjuncts[shape.Conjunct]);
  } else {
    // Otherwise every conjunct is tried afresh, and the counts and stamp are recorded for the next
    // Take or Retake.
    shapes_.clear();
    for (std::size_t i = 0; i < conjuncts.size(); ++i)
      if (TakeConjunct(*conjuncts[i], i, cursor)) taken.push_back(conjuncts[i]);
    shapesConjuncts_ = conjuncts.size();
    shapesTaken_ = taken.size();
    shapesStamp_ = cursor.TableStructureStamp();
  }
  // The taken comparisons are the key conditions now: they leave the filter.
  for (TSQLMemExprNode* node : taken) {
    // A filter that is a single conjunct loses its whole root; otherwise each taken child leaves
    // the AND.
    if (node == root) {
      static_cast<void>(filter.ReleaseRoot());
      break;
    }
    static_cast<void>(root->ReleaseChild(node));
  }
  // An AND left with no children is dropped, so the filter has no root.
  if (filter.Root() != nullptr && filter.Root()->Operator() == opAnd && filter.Root()->ChildCount() == 0)
    static_cast<void>(filter.ReleaseRoot());
  // The cursor gets the list even when it is empty.
  cursor.SetKeyConditions(conditions_);
  if (!taken.empty()) ++WorkCounters().KeysTakenApart;
}

bool TSQLMemTableKeySeek::SeekEqual(TSQLMemCursor& cursor, Integer fieldNo, const TSQLMemVariant& value) {
  retakenFrom_ = nullptr;
  // The index for the field is looked up once per field and structure stamp and cached in equal_
  // (-1: none); for text it must compare case-sensitively.
  const std::uint64_t stamp = cursor.TableStructureStamp();
  const TSQLMemFieldDef& fieldDef = cursor.FieldDefs->GetFieldDef(fieldNo);
  if (equal_.Stamp == 0 || equal_.Stamp != stamp || equal_.FieldNo != fieldNo) {
    const TSQLMemIndexDef* chosen = IndexLedBy(cursor, fieldDef, opEqual, false);
    equal_ = {fieldNo, stamp, chosen != nullptr ? chosen->ObjectId : -1};
  }
  // With no index or a value the key cannot hold, the cursor gets no key conditions and the result
  // is false; otherwise one equality on slot 0.
  conditions_.clear();
  if (equal_.IndexID >= 0 && KeyHoldsExactly(fieldDef.DataType, fieldDef.Size, value) &&
      WriteKey(0, value, cursor, fieldNo)) {
    TSQLMemCursorKeyCondition& key = conditions_.emplace_back();
    key.Condition.Kind = 1;
    key.Condition.KeyBuffer = buffers_[0].data();
    key.Condition.KeyFieldCount = 1;
    key.Condition.IndexID = equal_.IndexID;
    key.FieldNo = fieldNo;
  }
  cursor.SetKeyConditions(conditions_);
  return !conditions_.empty();
}
