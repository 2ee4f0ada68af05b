/*
 * Keeps operators between runs in slots numbered by each one's own entry, so a later run can take
 * one back instead of building it anew. Hold stores only operators naming this keeper with saved
 * state; Take moves one out, while Peek only looks.
 */
#include "engine/sql/SQLMemHeldOperators.h"

#include <algorithm>

#include "engine/sql/SQLMemRelationalAlgebra.h"

TSQLMemHeldOperators::TSQLMemHeldOperators() = default;
TSQLMemHeldOperators::~TSQLMemHeldOperators() = default;

void TSQLMemHeldOperators::Hold(std::unique_ptr<TSQLMemAO> op) noexcept {
  // Any operator refused here is freed as op leaves scope.
  if (op == nullptr || op->KeptIn().Keeper != this || !op->StateSaved() || op->KeptIn().Entry < 0) return;
  const auto entry = static_cast<std::size_t>(op->KeptIn().Entry);
  try {
    if (held_.size() <= entry) held_.resize(entry + 1);
  } catch (...) {
    return;  // no room to note it: it is freed, and the next run makes a new one
  }
  op->EndRun();
  held_[entry] = std::move(op);
}

std::unique_ptr<TSQLMemAO> TSQLMemHeldOperators::Take(Integer entry) {
  if (entry < 0 || static_cast<std::size_t>(entry) >= held_.size()) return nullptr;
  // The emptied slot is null, so Count stops counting it.
  return std::move(held_[static_cast<std::size_t>(entry)]);
}

const TSQLMemAO* TSQLMemHeldOperators::Peek(Integer entry) const {
  if (entry < 0 || static_cast<std::size_t>(entry) >= held_.size()) return nullptr;
  return held_[static_cast<std::size_t>(entry)].get();
}

Integer TSQLMemHeldOperators::Count() const {
  return static_cast<Integer>(std::count_if(held_.begin(), held_.end(), [](const auto& op) { return op != nullptr; }));
}

void TSQLMemHeldOperators::Clear() noexcept { held_.clear(); }
