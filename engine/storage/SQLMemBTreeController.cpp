// The leaf and node operations of B-tree pages and the structural steps under them: split (the root
// stays in place and the tree grows a level) and merge into a sibling (the root never merges).
#include <cstring>
#include <vector>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/storage/SQLMemBTreePage.h"

namespace {

// A key-sized scratch buffer.
std::vector<Byte> KeyBuffer(const TSQLMemBTreePage& page) { return std::vector<Byte>(static_cast<std::size_t>(page.KeyRef().KeySize()), 0); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Leaf controller

void TSQLMemBTreeLeafController::InsertKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) {
  Integer pos;
  // pos comes out as the insertion point whether or not an equal key is there, so the outcome is
  // not read; among equal keys any place will do.
  page_.FindPosition(key, 0, fmAnyEqual, pos);
  InsertAt(session, key, path, reference, pos);
}

void TSQLMemBTreeLeafController::InsertAt(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference,
                                          Integer pos) {
  page_.InsertItem(key, reference, pos);
  // Split marks the pages it writes dirty itself, so only a page that kept all its items is marked
  // here.
  if (page_.IsOverflow()) {
    page_.Split(session, path);
  } else {
    page_.SetDirty();
  }
}

bool TSQLMemBTreeLeafController::DeleteKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) {
  Integer pos;
  if (!page_.FindItem(key, reference, pos)) return false;
  page_.DeleteItem(pos);
  // A successful Merge has moved this page's items into a sibling and freed the page, so only a
  // page that stays (no underflow, or no sibling with room) is marked dirty.
  if (!(page_.IsUnderflow() && page_.Merge(session, path))) page_.SetDirty();
  return true;
}

void TSQLMemBTreeLeafController::FreePages(Integer session) {
  page_.FreeKeyChains();
  page_.Tree().FreePageNo(session, page_.PageNo());
}

void TSQLMemBTreeLeafController::Validate(Integer, TSQLMemKeyPath&) {
  std::vector<Byte> key = KeyBuffer(page_);
  // Equal neighbours pass; only item i above item i+1 raises, naming the page and i. A page of 0
  // or 1 items checks nothing.
  for (Integer i = 0; i + 1 < page_.Count(); ++i) {
    page_.CopyItemKey(i, key.data());
    if (page_.KeyRef().Compare(key.data(), page_.ItemKey(i + 1)) > 0)
      SQLMemError(SQLMemCode::BTreeLeafControllerValidateIndexIntegrityViolated, SQLMemIndexIntegrityViolated,
                  {page_.PageNo(), i});
  }
}

bool TSQLMemBTreeLeafController::FindKey(Integer, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) {
  Integer pos;
  if (!page_.FindItem(key, reference, pos)) return false;
  path.AddLevel(page_.PageNo(), pos, page_.Count());
  return true;
}

bool TSQLMemBTreeLeafController::First(Integer, TSQLMemKeyPath& path) {
  if (page_.Count() == 0) return false;
  path.AddLevel(page_.PageNo(), 0, page_.Count());
  return true;
}

bool TSQLMemBTreeLeafController::Last(Integer, TSQLMemKeyPath& path) {
  if (page_.Count() == 0) return false;
  path.AddLevel(page_.PageNo(), page_.Count() - 1, page_.Count());
  return true;
}

bool TSQLMemBTreeLeafController::FindByCondition(Integer, bool forward, TSQLMemKeyPath& path, Byte kind, const Byte* key) {
  const Integer n = page_.Count();
  // An empty leaf matches nothing, so the walk in the node above asks its next child.
  if (n == 0) return false;
  Integer p = 0;
  bool found = false;
  // p ends as the item the scan starts from. With keys 10 20 20 30 and key 20: ckLess finds the
  // first 20 at 1, so the last smaller key is item 0, where a backward scan starts, and a forward
  // one starts at item 0 too; ckGreater finds the last 20 at 2, so a forward scan starts at 3, and
  // a backward one at n-1.
  switch (kind) {
    case ckEqual:
      found = page_.FindPosition(key, 0, forward ? fmFirstEqual : fmLastEqual, p) == foFound;
      break;
    case ckLess:
      page_.FindPosition(key, 0, fmFirstEqual, p);
      --p;
      found = p >= 0;
      if (forward) p = 0;
      break;
    case ckGreater:
      if (page_.FindPosition(key, 0, fmLastEqual, p) == foFound) ++p;
      found = p < n;
      if (!forward) p = n - 1;
      break;
    case ckLessOrEqual:
      // Key 25 in 10 20 20 30 is not found; its insertion point 3 steps back to 2, the last key
      // not above it. Key 5 gives -1 and nothing is found.
      if (page_.FindPosition(key, 0, forward ? fmFirstEqual : fmLastEqual, p) != foFound) --p;
      found = p >= 0;
      if (forward) p = 0;
      break;
    case ckGreaterOrEqual:
      page_.FindPosition(key, 0, forward ? fmFirstEqual : fmAnyEqual, p);
      found = p < n;
      if (!forward) p = n - 1;
      break;
    default:
      // A kind without a bound takes the whole page, from its end in the scan's direction.
      p = forward ? 0 : n - 1;
      found = true;
      break;
  }
  if (found) path.AddLevel(page_.PageNo(), p, n);
  return found;
}

void TSQLMemBTreeLeafController::GetFirstKey(Integer, Byte* dest) {
  if (page_.Count() > 0) page_.CopyItemKey(0, dest);
}

void TSQLMemBTreeLeafController::GetLastKey(Integer, Byte* dest) {
  if (page_.Count() > 0) page_.CopyItemKey(page_.Count() - 1, dest);
}

// ---------------------------------------------------------------------------------------------
// Node controller

namespace {
// Takes child i of a node for the length of one step.
struct Child : TSQLMemBTreePage {
  Child(TSQLMemBTreePage& node, Integer session, Integer i)
      : TSQLMemBTreePage(node.Tree(), node.Tree().TakePage(session, node.ChildPageNo(i))) {}
};

// Asks the children of the node that can hold keys matching key by kind (its ChildRange lo..hi) in
// turn (hi down to lo backward) until one succeeds; each child's level is on the path while it is
// asked and stays there when it succeeds.
template <class Step>
bool WalkChildren(const TSQLMemBTreeNodeController& controller, TSQLMemBTreePage& node, Integer session, const Byte* key,
                  Byte kind, bool forward, TSQLMemKeyPath& path, Step step) {
  Integer lo;
  Integer hi;
  controller.ChildRange(key, kind, lo, hi);
  // k counts the children in range: lo 1, hi 3 asks 1, 2, 3 forward and 3, 2, 1 backward; hi below
  // lo asks none and the walk returns false.
  for (Integer k = 0; k <= hi - lo; ++k) {
    const Integer i = forward ? lo + k : hi - k;
    path.AddLevel(node.PageNo(), i, node.Count());
    Child child(node, session, i);
    if (step(child.Controller())) return true;
    // A failed child leaves no level behind, so the next child's level stands where it stood.
    path.DropLevel();
  }
  return false;
}
}  // namespace

// The searches start at item 1, as item 0's key bounds nothing, and equal keys may end in the
// child before the first equal separator. With separators _ 20 40: ckEqual 20 gives children 0..1,
// 30 gives 1..1, 5 gives 0..0; ckLess 30 gives 0..1; ckGreater 20 gives 1..2; ckGreaterOrEqual 20
// gives 0..2.
void TSQLMemBTreeNodeController::ChildRange(const Byte* key, Byte kind, Integer& lo, Integer& hi) const {
  const Integer count = page_.Count();
  lo = 0;
  hi = count - 1;
  // Without a key the range is every child, 0..count-1, and empty for an empty node.
  if (key == nullptr) return;
  Integer p;
  switch (kind) {
    case ckEqual: {
      const TSQLMemFindOutcome first = page_.FindPosition(key, 1, fmFirstEqual, p);
      lo = first == foEmpty ? 0 : std::max(p - 1, 0);
      if (first == foFound) {
        page_.FindPosition(key, 1, fmLastEqual, p);
        hi = p;
      } else {
        hi = lo;
      }
      break;
    }
    case ckLess:
      page_.FindPosition(key, 1, fmFirstEqual, p);
      hi = p - 1;
      break;
    case ckGreater:
      lo = page_.FindPosition(key, 1, fmLastEqual, p) == foFound ? p : p - 1;
      break;
    case ckLessOrEqual:
      hi = page_.FindPosition(key, 1, fmLastEqual, p) == foFound ? p : p - 1;
      break;
    case ckGreaterOrEqual:
      page_.FindPosition(key, 1, fmFirstEqual, p);
      lo = p - 1;
      break;
    default:
      // No child range belongs to kind 0 with a key: like a search without a key, it covers all.
      break;
  }
}

void TSQLMemBTreeNodeController::InsertKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) {
  Integer p;
  // Not found, p is the insertion point and the child before it is the last whose separator is not
  // above key; found, it is the child starting at that separator. Separators _ 20 40: key 30 and
  // key 20 go to child 1, key 5 to child 0.
  if (page_.FindPosition(key, 1, fmAnyEqual, p) != foFound) --p;
  if (p < 0) p = 0;
  // The level goes on the path before the descent so that a split or merge below can climb back to
  // this node with LevelUp.
  path.AddLevel(page_.PageNo(), p, page_.Count());
  Child child(page_, session, p);
  child.Controller().InsertKey(session, key, path, reference);
}

bool TSQLMemBTreeNodeController::DeleteKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) {
  // Equal keys can straddle children, so every child in the equal range is tried until one holds
  // key with this reference.
  return WalkChildren(*this, page_, session, key, ckEqual, true, path,
                      [&](TSQLMemBTreePageController& child) { return child.DeleteKey(session, key, path, reference); });
}

void TSQLMemBTreeNodeController::FreePages(Integer session) {
  for (Integer i = 0; i < page_.Count(); ++i) {
    Child child(page_, session, i);
    child.Controller().FreePages(session);
  }
  page_.FreeKeyChains();
  page_.Tree().FreePageNo(session, page_.PageNo());
}

void TSQLMemBTreeNodeController::Validate(Integer session, TSQLMemKeyPath& path) {
  const Integer count = page_.Count();
  const Integer pageNo = page_.PageNo();
  for (Integer i = 0; i < count; ++i) {
    // The path holds the pages above this one; finding this page among them means a child link
    // leads back up.
    if (path.ContainsPage(pageNo))
      SQLMemError(SQLMemCode::BTreeNodeControllerValidateIndexCircularLinks, SQLMemIndexCircularLinks, {pageNo, i});
    path.AddLevel(pageNo, i, count);
    Child child(page_, session, i);
    // Each child's sibling links must name the children beside it in this node.
    if (i > 0 && child.PriorPageNo() != page_.ChildPageNo(i - 1))
      SQLMemError(SQLMemCode::BTreeNodeControllerValidateIndexInvalidLeafLink, SQLMemIndexInvalidLeafLink, {pageNo, i});
    if (i < count - 1 && child.NextPageNo() != page_.ChildPageNo(i + 1))
      SQLMemError(SQLMemCode::QueryNoSQLStatementAvailable, SQLMemIndexInvalidLeafLink, {pageNo, i});
    child.Controller().Validate(session, path);
    path.DropLevel();
  }
  // The order checks cover items 1..count-2, so nodes of fewer than three items skip them. For
  // each such i: item i not above item i+1, child i-1's last key not above item i, child i+1's
  // first key not below item i+1.
  if (count < 3) return;
  const TSQLMemBTreeKeyRef& keys = page_.KeyRef();
  std::vector<Byte> edge = KeyBuffer(page_);
  std::vector<Byte> item = KeyBuffer(page_);
  for (Integer i = 1; i <= count - 2; ++i) {
    page_.CopyItemKey(i, item.data());
    if (keys.Compare(item.data(), page_.ItemKey(i + 1)) > 0)
      SQLMemError(SQLMemCode::BTreeNodeControllerValidateIndexIntegrityViolatedItemOrder, SQLMemIndexIntegrityViolated,
                  {pageNo, i});
    {
      // The braces end each child's hold before the next child is taken.
      Child before(page_, session, i - 1);
      before.Controller().GetLastKey(session, edge.data());
    }
    if (keys.Compare(edge.data(), item.data()) > 0)
      SQLMemError(SQLMemCode::BTreeNodeControllerValidateIndexIntegrityViolatedLeftChild, SQLMemIndexIntegrityViolated,
                  {pageNo, i});
    {
      Child after(page_, session, i + 1);
      after.Controller().GetFirstKey(session, edge.data());
    }
    if (keys.Compare(edge.data(), page_.ItemKey(i + 1)) < 0)
      SQLMemError(SQLMemCode::BTreeNodeControllerValidateIndexIntegrityViolatedRightChild, SQLMemIndexIntegrityViolated,
                  {pageNo, i});
  }
}

bool TSQLMemBTreeNodeController::FindKey(Integer session, const Byte* key, TSQLMemKeyPath& path, const Byte* reference) {
  return WalkChildren(*this, page_, session, key, ckEqual, true, path,
                      [&](TSQLMemBTreePageController& child) { return child.FindKey(session, key, path, reference); });
}

bool TSQLMemBTreeNodeController::First(Integer session, TSQLMemKeyPath& path) {
  // Every node level is entry 0, down to the leftmost leaf's first item; Last mirrors it on the
  // rightmost path.
  if (page_.Count() == 0) return false;
  path.AddLevel(page_.PageNo(), 0, page_.Count());
  Child child(page_, session, 0);
  return child.Controller().First(session, path);
}

bool TSQLMemBTreeNodeController::Last(Integer session, TSQLMemKeyPath& path) {
  const Integer count = page_.Count();
  if (count == 0) return false;
  path.AddLevel(page_.PageNo(), count - 1, count);
  Child child(page_, session, count - 1);
  return child.Controller().Last(session, path);
}

bool TSQLMemBTreeNodeController::FindByCondition(Integer session, bool forward, TSQLMemKeyPath& path, Byte kind, const Byte* key) {
  if (page_.Count() == 0) return false;
  return WalkChildren(*this, page_, session, key, kind, forward, path,
                      [&](TSQLMemBTreePageController& child) { return child.FindByCondition(session, forward, path, kind, key); });
}

void TSQLMemBTreeNodeController::GetFirstKey(Integer session, Byte* dest) {
  if (page_.Count() == 0) return;
  Child child(page_, session, 0);
  child.Controller().GetFirstKey(session, dest);
}

void TSQLMemBTreeNodeController::GetLastKey(Integer session, Byte* dest) {
  if (page_.Count() == 0) return;
  Child child(page_, session, page_.Count() - 1);
  child.Controller().GetLastKey(session, dest);
}

// ---------------------------------------------------------------------------------------------
// Structure

void TSQLMemBTreePage::InsertEntry(Integer session, const Byte* key, TSQLMemKeyPath& path, Integer childPageNo) {
  if (IsLeaf()) SQLMemError(SQLMemCode::BTreePageInternalIndexError, SQLMemInternalIndexError);
  const Integer count = Count();
  // The new child goes right after the entry the path followed down, the page that split; with
  // fewer than two items it is appended, which is how a root split places its two children at 0
  // and 1 without reading the path.
  const Integer position = count > 1 ? path.At(path.Current()).EntryNo + 1 : count;
  Byte child[kChildRefSize];
  StoreValue<Integer>(child, childPageNo);
  InsertItem(key, child, position);
  // An overflow splits this node too, so splits can climb to the root.
  if (IsOverflow()) {
    Split(session, path);
  } else {
    SetDirty();
  }
}

void TSQLMemBTreePage::DeleteEntry(Integer session, TSQLMemKeyPath& path, bool intoLeft) {
  if (IsLeaf()) SQLMemError(SQLMemCode::BTreePageDeleteEntryInternalIndexError, SQLMemInternalIndexError);
  // e is the entry of the child being merged away, read from the path's level at this node.
  const Integer e = path.At(path.Current()).EntryNo;
  // The separators above this node follow the change of its first key (merged to the left) or of
  // its right neighbour's first key (merged to the right).
  if (intoLeft && e == 0) {
    // Merged to the left, this node loses child 0 and item 1 becomes its first; the nearest
    // ancestor where this subtree is not entry 0 holds the separator for it and takes item 1's
    // key. Levels where it is entry 0 hold no such separator, so the walk climbs past them.
    for (Integer level = path.Current(); level >= 0 && Count() > 1; --level) {
      const TSQLMemKeyPath::Level& at = path.At(level);
      if (at.EntryNo > 0) {
        TSQLMemBTreePage ancestor(tree_, tree_.TakePage(session, at.PageNo));
        std::vector<Byte> second = KeyBuffer(*this);
        CopyItemKey(1, second.data());
        ancestor.SetItemKey(at.EntryNo, second.data());
        ancestor.SetDirty();
        break;
      }
    }
  } else if (!intoLeft) {
    // The new separator must not exceed the smallest key that moved. Item e's key is such a bound for
    // e > 0; item 0's key is not (a zero key, or a first key that later inserts undercut), so the
    // merged child's own first key is taken there. An empty child moved no keys.
    std::vector<Byte> separator = KeyBuffer(*this);
    bool moved = true;
    if (e == 0) {
      Child merged(*this, session, 0);
      moved = merged.Count() > 0;
      merged.Controller().GetFirstKey(session, separator.data());
    } else {
      CopyItemKey(e, separator.data());
    }
    // The right neighbour's separator sits in the lowest level whose entry is not the last.
    // Separators _ 20 40, child 1 merged into child 2: item 2 becomes 20, and deleting item 1
    // leaves _ 20.
    Integer level = path.Current();
    while (level >= 0 && path.At(level).EntryNo == path.At(level).EntryCount - 1) --level;
    // Level -1 means the path is last at every level, so no separator follows; an empty child
    // moved nothing and changes none.
    if (level >= 0 && moved) {
      const TSQLMemKeyPath::Level& at = path.At(level);
      TSQLMemBTreePage ancestor(tree_, tree_.TakePage(session, at.PageNo));
      ancestor.SetItemKey(at.EntryNo + 1, separator.data());
      ancestor.SetDirty();
    }
  }
  DeleteItem(e);
  if (!(IsUnderflow() && Merge(session, path))) SetDirty();
}

void TSQLMemBTreePage::Split(Integer session, TSQLMemKeyPath& path) {
  const Integer count = Count();
  // h items stay and count-h move: of 9 items, 4 stay and 5 move.
  const Integer h = count / 2;
  // The root keeps its page number: its items move into two new pages and it becomes a node over
  // them, one level higher.
  if (IsRoot()) {
    TSQLMemBTreePage left(tree_, tree_.NewPage(session));
    TSQLMemBTreePage right(tree_, tree_.NewPage(session));
    left.CopyFrom(*this, 0, h);
    right.CopyFrom(*this, h, count - h);
    left.SetRoot(false);
    right.SetRoot(false);
    left.SetNextPageNo(right.PageNo());
    right.SetPriorPageNo(left.PageNo());
    left.SetDirty();
    right.SetDirty();
    // The root turns into a node first, since InsertEntry raises on a leaf, and empties, so the
    // two entries land at 0 and 1.
    SetLeaf(false);
    SetCount(0);
    std::vector<Byte> rightKey = KeyBuffer(*this);
    right.CopyItemKey(0, rightKey.data());
    // Item 0 takes no key, as item 0's key bounds nothing; the right page's first key separates
    // it.
    InsertEntry(session, nullptr, path, left.PageNo());
    InsertEntry(session, rightKey.data(), path, right.PageNo());
    SetDirty();
    return;
  }
  // Otherwise the upper half moves to a new page linked in just after this one, with the old next
  // page's back link moved to it.
  TSQLMemBTreePage added(tree_, tree_.NewPage(session));
  added.CopyFrom(*this, h, count - h);
  const Integer oldNext = NextPageNo();
  added.SetNextPageNo(oldNext);
  added.SetPriorPageNo(PageNo());
  added.SetDirty();
  if (oldNext != -1) {
    TSQLMemBTreePage next(tree_, tree_.TakePage(session, oldNext));
    next.SetPriorPageNo(added.PageNo());
    next.SetDirty();
  }
  SetNextPageNo(added.PageNo());
  SetCount(h);
  SetDirty();
  std::vector<Byte> addedKey = KeyBuffer(*this);
  added.CopyItemKey(0, addedKey.data());
  // The parent is the level above on the path, whose entry is this page, so the new entry goes
  // right after it; LevelDown restores the path for the caller.
  path.LevelUp();
  {
    TSQLMemBTreePage parent(tree_, tree_.TakePage(session, path.CurrentPageNo()));
    parent.InsertEntry(session, addedKey.data(), path, added.PageNo());
  }
  path.LevelDown();
}

bool TSQLMemBTreePage::Merge(Integer session, TSQLMemKeyPath& path) {
  // The root never merges; the prior sibling is tried before the next.
  if (IsRoot()) return false;
  const Integer prior = PriorPageNo();
  if (prior != -1 && MergeInto(session, path, prior, true)) return true;
  const Integer next = NextPageNo();
  return next != -1 && MergeInto(session, path, next, false);
}

void TSQLMemBTreePage::LinkPage(Integer session, Integer pageNo, bool setPrior, Integer target) {
  if (pageNo == -1) return;
  TSQLMemBTreePage page(tree_, tree_.TakePage(session, pageNo));
  if (setPrior) {
    page.SetPriorPageNo(target);
  } else {
    page.SetNextPageNo(target);
  }
  page.SetDirty();
}

bool TSQLMemBTreePage::MergeInto(Integer session, TSQLMemKeyPath& path, Integer siblingPageNo, bool intoLeft) {
  TSQLMemBTreePage sibling(tree_, tree_.TakePage(session, siblingPageNo));
  // A sibling without room for all of this page's items refuses, and Merge tries the other side.
  if (!FitsInto(sibling)) return false;
  std::vector<Byte> firstKey = KeyBuffer(*this);
  if (intoLeft) {
    LinkPage(session, NextPageNo(), true, sibling.PageNo());
    path.LevelUp();
    TSQLMemBTreePage parent(tree_, tree_.TakePage(session, path.CurrentPageNo()));
    // Appended after the sibling's items, this node's item 0 becomes a separator, so it takes its
    // first child's first key in place of a key that bounds nothing.
    if (!IsLeaf()) {
      node_.GetFirstKey(session, firstKey.data());
      SetItemKey(0, firstKey.data());
    }
    sibling.AppendFrom(*this, 0, Count());
    sibling.SetNextPageNo(NextPageNo());
    sibling.SetDirty();
    parent.DeleteEntry(session, path, true);
  } else {
    LinkPage(session, PriorPageNo(), false, sibling.PageNo());
    path.LevelUp();
    TSQLMemBTreePage parent(tree_, tree_.TakePage(session, path.CurrentPageNo()));
    // Prepended, this node's items come before the sibling's old item 0, which turns into a
    // separator and takes its first child's first key.
    if (!IsLeaf()) {
      sibling.node_.GetFirstKey(session, firstKey.data());
      sibling.SetItemKey(0, firstKey.data());
    }
    sibling.PrependFrom(*this, 0, Count());
    sibling.SetPriorPageNo(PriorPageNo());
    sibling.SetDirty();
    parent.DeleteEntry(session, path, false);
  }
  // The path is back down and the page freed: after a true return, callers must not touch this
  // page.
  path.LevelDown();
  tree_.FreePageNo(session, PageNo());
  return true;
}
