/*
 * Keeps the single factory of row conditions in a file-local pointer. SetRowConditionFactory swaps
 * it and returns the one before, and NewRowCondition raises while none is set, else asks the
 * factory for each new condition.
 */
#include "engine/storage/SQLMemRowCondition.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"

namespace {

// A plain pointer, constant-initialised: valid before any static constructor runs.
TSQLMemRowConditionFactory gRowConditionFactory = nullptr;

}  // namespace

TSQLMemRowConditionFactory SetRowConditionFactory(TSQLMemRowConditionFactory factory) noexcept {
  TSQLMemRowConditionFactory previous = gRowConditionFactory;
  gRowConditionFactory = factory;
  return previous;
}

std::unique_ptr<TSQLMemRowCondition> NewRowCondition() {
  if (gRowConditionFactory == nullptr) SQLMemError(SQLMemCode::ArraysNotImplementedYet, SQLMemNotImplementedYet);
  return gRowConditionFactory();
}
