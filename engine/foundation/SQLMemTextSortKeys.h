// Narrow texts compared by their collation sort keys: each thread remembers the keys of the short texts
// it compared last, so that a text compared again (a search's probe key against every item on its way
// down, the separator keys of a tree's upper pages, the items a sort visits) costs a hash and a byte
// compare instead of a conversion to UTF-16 and a pass of the collator. The keys live in memory only:
// the bytes that indexes store, and so the order in which files hold their keys, do not change.
#pragma once
#include <cstddef>
#include <string_view>

// Texts of up to this many bytes have their keys kept; longer ones are collated as before.
inline constexpr std::size_t kMaxSortKeyText = 56;

// The collation's order of two narrow (code page 1250) texts that hold no NUL, in the text locale with
// or without case: -1, 0 or 1 in result. False when either text is longer than kMaxSortKeyText or its key
// does not fit an entry or the OS gives none: the caller then collates the texts itself.
bool CompareNarrowBySortKeys(std::string_view a, std::string_view b, bool caseInsensitive, int& result);
