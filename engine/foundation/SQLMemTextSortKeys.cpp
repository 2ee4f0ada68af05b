#include "engine/foundation/SQLMemTextSortKeys.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/TextConv.h"

namespace {

// Hungarian sort keys take about two bytes per letter with case, so a 25-character title takes 50-70.
constexpr std::size_t kMaxKey = 136;
// Sets of two entries: 2 x 4096 entries of 200 bytes, 1.6 MB per thread that compares texts.
constexpr std::size_t kSets = 4096;

// A kept key with the text it belongs to.
struct Entry {
  Byte textLength = 0;
  Byte keyLength = 0;  // 0: no key (too long, or none from the OS)
  Byte text[kMaxSortKeyText];
  Byte key[kMaxKey];
};

// What a set knows of its two ways, apart from the entries themselves so that a look-up that finds
// nothing (most items of a sort are compared once) reads one small block and not the entries.
struct Set {
  UInt64 hash[2] = {0, 0};      // 0: empty
  bool keyed[2] = {false, false};  // false: the text was met once and has no entry yet
  Byte recent = 0;              // the way used last: the other one is replaced first
};

// 64-bit hash of the text and the case mode, never 0.
UInt64 HashOf(std::string_view text, bool caseInsensitive) noexcept {
  UInt64 h = 0x9E3779B97F4A7C15ULL ^ (text.size() << 1) ^ (caseInsensitive ? 1 : 0);
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    UInt64 w = 0;
    std::memcpy(&w, text.data() + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  if (i < text.size()) {
    UInt64 w = 0;
    std::memcpy(&w, text.data() + i, text.size() - i);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
  }
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 32;
  return h | 1;
}

void MakeKey(Entry& e, std::string_view text, bool caseInsensitive) {
  e.textLength = static_cast<Byte>(text.size());
  std::memcpy(e.text, text.data(), text.size());
  e.keyLength = 0;
  std::array<char16_t, kMaxSortKeyText> wide;
  for (std::size_t i = 0; i < text.size(); ++i) wide[i] = Cp1250CharToUtf16(static_cast<unsigned char>(text[i]));
  try {
    const std::size_t n = os::TextSortKey(std::u16string_view(wide.data(), text.size()), caseInsensitive, e.key, kMaxKey);
    if (n > 0 && n <= kMaxKey) e.keyLength = static_cast<Byte>(n);
  } catch (const EOSError&) {
    // No key: the caller's collation reports the failure.
  }
}

class Cache {
 public:
  // The entry of text with its key; nullptr when the cache holds none. A text not held is taken in:
  // with its key when makeKey is set (a search's probe key, compared with every item on its way down),
  // else only as met, and its key is made when it is met again (an item compared once, as a sort's
  // leaves mostly are, costs no key, which takes longer to make than one collation). protect names an
  // entry that must stay: the one found for the other text of a compare.
  const Entry* Find(std::string_view text, bool caseInsensitive, bool makeKey, const Entry* protect) {
    const Cardinal generation = os::TextLocaleGeneration();
    if (generation != generation_) {  // a new locale orders differently: every key goes
      for (Set& set : sets_) set = Set{};
      generation_ = generation;
    }
    const UInt64 hash = HashOf(text, caseInsensitive);
    const std::size_t index = (hash >> 16) & (kSets - 1);
    Set& set = sets_[index];
    Entry* const ways = &entries_[index * 2];
    for (Byte w = 0; w < 2; ++w) {
      if (set.hash[w] != hash) continue;
      Entry& e = ways[w];
      if (set.keyed[w]) {
        if (e.textLength != text.size() || std::memcmp(e.text, text.data(), text.size()) != 0) continue;  // another text
        set.recent = w;
        return e.keyLength > 0 ? &e : nullptr;
      }
      // Met before (or a text of the same hash was): now it earns a key.
      if (&e == protect) break;
      set.keyed[w] = true;
      set.recent = w;
      MakeKey(e, text, caseInsensitive);
      return e.keyLength > 0 ? &e : nullptr;
    }
    Byte victim = set.recent ^ 1;
    if (&ways[victim] == protect) victim ^= 1;
    set.hash[victim] = hash;
    set.keyed[victim] = makeKey;
    if (!makeKey) return nullptr;  // the way used last stays the one to keep
    set.recent = victim;
    MakeKey(ways[victim], text, caseInsensitive);
    return ways[victim].keyLength > 0 ? &ways[victim] : nullptr;
  }

 private:
  std::array<Set, kSets> sets_{};
  std::array<Entry, kSets * 2> entries_{};
  Cardinal generation_ = os::TextLocaleGeneration();
};

Cache& ThreadCache() {
  thread_local std::unique_ptr<Cache> cache;
  if (!cache) cache = std::make_unique<Cache>();
  return *cache;
}

}  // namespace

bool CompareNarrowBySortKeys(std::string_view a, std::string_view b, bool caseInsensitive, int& result) {
  if (a.size() > kMaxSortKeyText || b.size() > kMaxSortKeyText) return false;
  Cache& cache = ThreadCache();
  // The first text is the one a search compares again and again (the B-tree compares its probe key
  // first): its key is made at once.
  const Entry* x = cache.Find(a, caseInsensitive, true, nullptr);
  if (x == nullptr) return false;
  const Entry* y = cache.Find(b, caseInsensitive, false, x);
  if (y == nullptr) return false;
  // Keys order byte by byte; a key that is the other's start orders first.
  const int c = std::memcmp(x->key, y->key, std::min(x->keyLength, y->keyLength));
  result = c != 0 ? (c < 0 ? -1 : 1) : (x->keyLength < y->keyLength ? -1 : (x->keyLength > y->keyLength ? 1 : 0));
  return true;
}
