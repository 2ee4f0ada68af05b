/*
 * Compares and hashes names case-insensitively as CP1250 bytes, through an upper-case table built
 * once from the OS's UTF-16 upper-casing. Both functions fold with the same table, so names that
 * SameNameKey finds equal also hash equal.
 */
#include "vcl/rtl/NameKey.h"

#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/SysTypes.h"
#include "vcl/rtl/TextConv.h"

const std::array<unsigned char, 256>& Cp1250UpperCaseTable() {
  // Built on the first call. Bytes whose upper case is not a single UTF-16 unit, or has no CP1250
  // byte, map to themselves, as does byte 0.
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
      t[c] = static_cast<unsigned char>(c);
      if (c == 0) continue;
      WideString w(1, Cp1250CharToUtf16(static_cast<unsigned char>(c)));
      os::UpperCaseInPlace(w);
      if (w.size() != 1) continue;
      const unsigned char upper = Utf16CharToCp1250(w[0]);
      if (upper != 0) t[c] = upper;
    }
    return t;
  }();
  return table;
}

bool SameNameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& upper = Cp1250UpperCaseTable();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper[static_cast<unsigned char>(a[i])] != upper[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

std::uint32_t NameKeyHash(std::string_view name) {
  // FNV-1a over the folded bytes: names are short, and this needs no table of its own.
  const auto& upper = Cp1250UpperCaseTable();
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= upper[static_cast<unsigned char>(c)];
    hash *= 16777619u;
  }
  return hash;
}
