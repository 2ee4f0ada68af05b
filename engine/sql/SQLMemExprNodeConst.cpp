/*
 * Holds a constant's value and, for a statement parameter, its name and name hash. Parameter
 * builds the parameter form, and SetValue swaps in each execution's value. Every value gets a
 * fresh generation number from one process-wide counter, so work prepared from a value can compare
 * numbers to tell when it is stale. CopyNode goes through the constructor, so a copy gets a new
 * number as well.
 */
#include "engine/sql/SQLMemExprNodeConst.h"

#include <atomic>

#include "engine/foundation/SQLMemTypes.h"

namespace {

// Pre-increment from zero hands out 1, 2, 3 and so on, so no value carries 0, and the atomic keeps
// the numbers distinct when several threads take them.
std::uint64_t NextValueGeneration() {
  static std::atomic<std::uint64_t> generation{0};
  return ++generation;
}

// A parameter given as NULL without a type is a NULL integer, as the NULL literal is, so that the column
// it makes in a select list has a type.
void TypeUntypedNull(TSQLMemVariant& value) {
  if (value.IsNull() && value.DataType() == edtNone) value.Clear(edtInteger);
}

}  // namespace

TSQLMemExprNodeConst::TSQLMemExprNodeConst(const TSQLMemVariant& value)
    : TSQLMemExprNode(0, true, false), valueGeneration_(NextValueGeneration()) {
  value_.Assign(value, true);
}

std::unique_ptr<TSQLMemExprNodeConst> TSQLMemExprNodeConst::Parameter(std::string_view name,
                                                                      const TSQLMemVariant& value) {
  auto node = std::make_unique<TSQLMemExprNodeConst>(value);
  node->isParameter_ = true;
  // Only the parameter form gets its untyped NULL typed; the constructor alone leaves a literal's
  // value as given.
  TypeUntypedNull(node->value_);
  node->paramNameHash_ = NameHash(name, true);
  node->paramName_ = AnsiString(name);
  return node;
}

std::unique_ptr<TSQLMemExprNode> TSQLMemExprNodeConst::CopyNode() const {
  auto copy = std::make_unique<TSQLMemExprNodeConst>(value_);
  copy->CaseInsensitive = CaseInsensitive;
  copy->PartialCompare = PartialCompare;
  copy->isParameter_ = isParameter_;
  copy->paramNameHash_ = paramNameHash_;
  copy->paramName_ = paramName_;
  return copy;
}

Integer TSQLMemExprNodeConst::GetResultType() const { return DataTypeToFieldType(value_.DataType()); }

Integer TSQLMemExprNodeConst::GetResultSize() const {
  // Example: a Varchar of 4 bytes ("abc" and its zero) gives 3; a memo's size is returned as it
  // is.
  if (value_.IsNull() || !value_.IsText()) return 0;
  switch (value_.DataType()) {
    case edtChar:
    case edtVarchar: return value_.DataSize() - 1;
    case edtWideChar:
    case edtWideVarchar: return value_.DataSize() - 2;
    default: return value_.DataSize();
  }
}

void TSQLMemExprNodeConst::CollectParameters(std::vector<TSQLMemExprNodeConst*>& list) {
  if (isParameter_) list.push_back(this);
}

void TSQLMemExprNodeConst::SetValue(const TSQLMemVariant& value) {
  value_.Assign(value, true);
  if (isParameter_) TypeUntypedNull(value_);
  // The generation is renewed even when the new value equals the old one, so work prepared from
  // the old value is redone after any SetValue.
  valueGeneration_ = NextValueGeneration();
}
