// Names of fields, definitions and parameters matched regardless of letter case, without the locale's
// collation: every byte is folded to its Windows-1250 upper case, and a hash of the folded bytes lets a
// search pass over the names that cannot match at the cost of comparing two integers.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The upper case of every Windows-1250 byte under the user's locale. A letter whose upper case has no
// byte of its own in the code page (or is more than one character) stays as it is.
const std::array<unsigned char, 256>& Cp1250UpperCaseTable();

// Equal after folding both names to upper case byte by byte.
bool SameNameKey(std::string_view a, std::string_view b);

// A hash of the folded name: names that SameNameKey finds equal have equal hashes.
std::uint32_t NameKeyHash(std::string_view name);
inline constexpr std::uint32_t kEmptyNameKey = 2166136261u;  // NameKeyHash of the empty name
