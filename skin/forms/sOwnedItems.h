// A collection of one item class under an owner of one class, with typed access to both: the title
// buttons of a skin provider, the items of a title bar.
#pragma once
#include "vcl/rtl/Collection.h"

template <class Item, class Owner>
class TskOwnedItems : public TOwnedCollection {
 public:
  explicit TskOwnedItems(Owner* owner) : TOwnedCollection(owner, TCollectionItemClass::Of<Item>()), owner_(owner) {}
  Item* Items(int index) const { return static_cast<Item*>(TCollection::Items(index)); }

 protected:
  Owner* OwnerOfItems() const { return owner_; }

 private:
  Owner* owner_;
};
