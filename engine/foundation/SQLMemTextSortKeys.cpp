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

struct Entry {
  UInt64 hash = 0;  // 0: empty
  Byte textLength = 0;
  Byte keyLength = 0;  // 0: the text has no kept key (too long, or none from the OS)
  Byte text[kMaxSortKeyText];
  Byte key[kMaxKey];
};

struct Set {
  Entry ways[2];
  Byte recent = 0;  // the way used last: the other one is replaced first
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

class Cache {
 public:
  // The entry of text, made (its key computed) when the cache does not hold it. protect names an entry
  // that must stay: the one found for the other text of a compare.
  const Entry& Find(std::string_view text, bool caseInsensitive, const Entry* protect) {
    const Cardinal generation = os::TextLocaleGeneration();
    if (generation != generation_) {  // a new locale orders differently: every key goes
      for (Set& set : sets_) set = Set{};
      generation_ = generation;
    }
    const UInt64 hash = HashOf(text, caseInsensitive);
    Set& set = sets_[(hash >> 16) & (kSets - 1)];
    for (Byte w = 0; w < 2; ++w) {
      const Entry& e = set.ways[w];
      if (e.hash == hash && e.textLength == text.size() && std::memcmp(e.text, text.data(), text.size()) == 0) {
        set.recent = w;
        return e;
      }
    }
    Byte victim = set.recent ^ 1;
    if (&set.ways[victim] == protect) victim ^= 1;
    Entry& e = set.ways[victim];
    set.recent = victim;
    e.hash = hash;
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
    return e;
  }

 private:
  std::array<Set, kSets> sets_{};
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
  const Entry& x = cache.Find(a, caseInsensitive, nullptr);
  if (x.keyLength == 0) return false;
  const Entry& y = cache.Find(b, caseInsensitive, &x);
  if (y.keyLength == 0) return false;
  // Keys order byte by byte; a key that is the other's start orders first.
  const int c = std::memcmp(x.key, y.key, std::min(x.keyLength, y.keyLength));
  result = c != 0 ? (c < 0 ? -1 : 1) : (x.keyLength < y.keyLength ? -1 : (x.keyLength > y.keyLength ? 1 : 0));
  return true;
}
