/*
 * Builds lower- and upper-case tables for all 256 bytes by running AnsiLowerCase and AnsiUpperCase
 * once over a string holding every byte value. The public functions reach the tables only through
 * CaseTables, which rebuilds them whenever os::TextLocaleGeneration reports a new value, so a
 * locale change takes effect on the next call.
 */
#include "vcl/rtl/AnsiCaseMap.h"

#include <algorithm>

#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/OsSeam.h"

namespace {

struct TCaseTables {
  Cardinal generation = 0;
  bool made = false;
  std::array<char, 256> lower{}, upper{};
  // Whether the table maps only NUL to NUL, so that a mapped text ends where the text ends.
  bool lowerKeepsEnd = false, upperKeepsEnd = false;
};

// Fails as soon as a byte other than 0 maps to 0, or 0 maps to something else; either way a mapped
// text could end early or lose its end.
bool KeepsEnd(const std::array<char, 256>& table) {
  for (std::size_t b = 0; b < table.size(); ++b)
    if ((table[b] == 0) != (b == 0)) return false;
  return true;
}

const TCaseTables& CaseTables() {
  // Each thread builds its own copy, so no locking is needed; the returned reference belongs to
  // the calling thread only.
  thread_local TCaseTables tables;
  const Cardinal generation = os::TextLocaleGeneration();
  // `made` covers the first call, because the initial generation of 0 could equal a real
  // generation.
  if (!tables.made || tables.generation != generation) {
    AnsiString bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    // Each letter maps on its own, so mapping all bytes at once gives each byte's own answer.
    const AnsiString lower = AnsiLowerCase(bytes);
    const AnsiString upper = AnsiUpperCase(bytes);
    std::copy(lower.begin(), lower.end(), tables.lower.begin());
    std::copy(upper.begin(), upper.end(), tables.upper.begin());
    tables.lowerKeepsEnd = KeepsEnd(tables.lower);
    tables.upperKeepsEnd = KeepsEnd(tables.upper);
    tables.generation = generation;
    tables.made = true;
  }
  return tables;
}

}  // namespace

const std::array<char, 256>& CaseMapTable(bool upper) {
  const TCaseTables& tables = CaseTables();
  return upper ? tables.upper : tables.lower;
}

bool CaseMapKeepsEnd(bool upper) {
  const TCaseTables& tables = CaseTables();
  return upper ? tables.upperKeepsEnd : tables.lowerKeepsEnd;
}

void LowerCaseBytes(char* text, std::size_t n) {
  const TCaseTables& tables = CaseTables();
  // The cast to unsigned char makes bytes 0x80..0xFF index 128..255 instead of negative positions.
  for (std::size_t i = 0; i < n; ++i) text[i] = tables.lower[static_cast<unsigned char>(text[i])];
}

void UpperCaseBytes(char* text, std::size_t n) {
  const TCaseTables& tables = CaseTables();
  for (std::size_t i = 0; i < n; ++i) text[i] = tables.upper[static_cast<unsigned char>(text[i])];
}
