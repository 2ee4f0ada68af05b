// The groups of a GROUP BY gathered in one pass over rows that come in any order: a row's key values
// find its group, numbered in the order groups first appear. Keys are equal when the engine's value
// compare finds them equal (in the user's locale, by case, NULL equal to NULL), the compare a sort
// index on the grouping columns uses, so that two texts it holds equal are one group. The exact bytes
// of a key seen before find its group through a hash; only a key of new bytes is looked up by that
// compare. The groups come out in key order: the order in which a walk over the rows sorted by their
// keys meets them.
#pragma once
#include <cstddef>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/SQLMemVariant.h"

class TSQLMemGroupTable {
 public:
  explicit TSQLMemGroupTable(std::size_t keyCount);
  ~TSQLMemGroupTable();
  TSQLMemGroupTable(const TSQLMemGroupTable&) = delete;
  TSQLMemGroupTable& operator=(const TSQLMemGroupTable&) = delete;

  // Forgets every group (a new run starts).
  void Clear();
  // The group of these key values (keyCount of them, read only); a key not met before opens group
  // Count(), keeping its own copy of the values.
  std::size_t Find(std::span<const std::unique_ptr<TSQLMemVariant>> keys);
  std::size_t Count() const { return keyCount_ == 0 ? 0 : keys_.size() / keyCount_; }
  // The group numbers, ascending by key (NULL first).
  std::vector<std::size_t> InKeyOrder() const;

 private:
  struct KeyOrder {
    const TSQLMemGroupTable* table;
    bool operator()(std::size_t a, std::size_t b) const;
  };

  std::size_t keyCount_;
  std::vector<std::unique_ptr<TSQLMemVariant>> keys_;  // group g's key k at g * keyCount_ + k
  std::unordered_map<std::string, std::size_t> byBytes_;
  std::set<std::size_t, KeyOrder> byKey_;
  std::string bytes_;  // the key being looked up, as byBytes_ holds keys
};
