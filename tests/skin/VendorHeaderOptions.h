// The header options of another vendor's tree as the tests' stand-in trees publish them (a set whose
// hoOwnerDraw hands the header's painting to the tree's events), and the registration of a set member
// that is written and read back by name.
#pragma once
#include "vcl/rtl/PropertyTable.h"
#include "vcl/rtl/Set.h"

namespace skintest {

enum THeaderOption { hoVisible = 0, hoOwnerDraw = 1 };
using THeaderOptions = TSet<THeaderOption, 2>;
inline const TIdents<THeaderOption> kHeaderOptions = {{"hoVisible", hoVisible}, {"hoOwnerDraw", hoOwnerDraw}};

// Publishes the set member `field` as the property `name`, with its getter.
template <class T, class S, class E>
void PublishSetField(TPropertyTableOf<T>& p, const char* name, S T::*field, const TIdents<E>& idents) {
  p.template SetProp<S, E>(name, field, idents);
  p.template SetGetter<S, E>(name, field, idents);
}

}  // namespace skintest
