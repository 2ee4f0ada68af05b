// The table operators a kept SELECT block holds from one run to the next, one per FROM entry (the
// tables and sub-queries of its FROM clause numbered left to right, the entries of its joins
// included). An operator that its block marked (HoldIn) comes here when the operator above it lets go
// of it during the run, or at the run's end when it is the root: it ends its run (its result goes, its
// source closes, so it is in no other statement's way) and waits, closed, for the block's next run,
// which takes it back by its entry and restores it. Whatever else the tree held is freed as before.
#pragma once
#include <memory>
#include <vector>

#include "vcl/rtl/SysTypes.h"

class TSQLMemAO;

class TSQLMemHeldOperators {
 public:
  TSQLMemHeldOperators();
  ~TSQLMemHeldOperators();
  TSQLMemHeldOperators(const TSQLMemHeldOperators&) = delete;
  TSQLMemHeldOperators& operator=(const TSQLMemHeldOperators&) = delete;

  // Takes op over when it was marked for this keeper and can be held (its state saved), after its
  // EndRun; any other operator is freed. An operator already held for the entry is freed. Never raises.
  void Hold(std::unique_ptr<TSQLMemAO> op) noexcept;
  // The operator held for the FROM entry (nullptr: none); the keeper keeps no more of it.
  std::unique_ptr<TSQLMemAO> Take(Integer entry);
  // The operator held for the FROM entry, left in place (nullptr: none).
  const TSQLMemAO* Peek(Integer entry) const;
  Integer Count() const;
  void Clear() noexcept;

 private:
  std::vector<std::unique_ptr<TSQLMemAO>> held_;  // by FROM entry
};
