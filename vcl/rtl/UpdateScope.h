// A batch of changes to a string list or a collection: BeginUpdate, the changes, EndUpdate, where the
// update ends also when a change raises (as TryFinally: the change's error goes on), so that the target
// is never left in an update.
#pragma once
#include "vcl/rtl/TryFinally.h"

template <class Target, class Body>
void WhileUpdating(Target& target, Body&& body) {
  target.BeginUpdate();
  TryFinally(body, [&target] { target.EndUpdate(); });
}

// The same for a target that may be absent (an item outside any collection): then body runs alone.
template <class Target, class Body>
void WhileUpdating(Target* target, Body&& body) {
  if (target == nullptr) {
    body();
    return;
  }
  WhileUpdating(*target, body);
}
