#include "engine/sql/SQLMemGroupTable.h"

#include <cstring>
#include <tuple>

#include "engine/foundation/SQLMemValueConvert.h"

TSQLMemGroupTable::TSQLMemGroupTable(std::size_t keyCount) : keyCount_(keyCount), byKey_(KeyOrder{this}) {}

TSQLMemGroupTable::~TSQLMemGroupTable() = default;

void TSQLMemGroupTable::Clear() {
  byKey_.clear();
  byBytes_.clear();
  keys_.clear();
}

bool TSQLMemGroupTable::KeyOrder::operator()(std::size_t a, std::size_t b) const {
  const std::size_t count = table->keyCount_;
  for (std::size_t k = 0; k < count; ++k) {
    const Integer order = table->keys_[a * count + k]->Compare(*table->keys_[b * count + k], false, false, false);
    if (order != ccEqual) return order == ccLess;
  }
  return false;
}

std::size_t TSQLMemGroupTable::Find(std::span<const std::unique_ptr<TSQLMemVariant>> keys) {
  // Each value as type, null mark, size and bytes: two keys of equal bytes are one key.
  bytes_.clear();
  for (const auto& key : keys) {
    bytes_ += static_cast<char>(key->DataType());
    if (key->IsNull()) {
      bytes_ += '\1';
      continue;
    }
    bytes_ += '\0';
    const Integer size = key->DataSize();
    char sizeBytes[sizeof size];
    std::memcpy(sizeBytes, &size, sizeof size);
    bytes_.append(sizeBytes, sizeof size);
    bytes_.append(static_cast<const char*>(key->Data()), static_cast<std::size_t>(size));
  }
  if (const auto known = byBytes_.find(bytes_); known != byBytes_.end()) return known->second;
  // New bytes: a group of a key the compare holds equal, or a new group.
  const std::size_t candidate = Count();
  std::size_t group = candidate;
  auto position = byKey_.end();
  try {
    for (const auto& key : keys) {
      keys_.push_back(std::make_unique<TSQLMemVariant>());
      keys_.back()->Assign(*key, true);
    }
    bool added = false;
    std::tie(position, added) = byKey_.insert(candidate);
    group = *position;
    if (!added) position = byKey_.end();
    byBytes_.emplace(bytes_, group);
  } catch (...) {
    if (position != byKey_.end()) byKey_.erase(position);
    keys_.resize(candidate * keyCount_);
    throw;
  }
  // The key's values stay only with a group of their own.
  if (group != candidate) keys_.resize(candidate * keyCount_);
  return group;
}

std::vector<std::size_t> TSQLMemGroupTable::InKeyOrder() const { return {byKey_.begin(), byKey_.end()}; }
