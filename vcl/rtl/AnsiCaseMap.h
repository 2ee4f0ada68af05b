// The locale's lower and upper case of each Windows-1250 byte, as AnsiLowerCase and AnsiUpperCase map
// it. The tables are made once per thread and text locale, so case mapping costs a look-up per byte; the
// SQL functions LOWER and UPPER and the diary's search map through them.
#pragma once
#include <array>
#include <cstddef>

void LowerCaseBytes(char* text, std::size_t n);
void UpperCaseBytes(char* text, std::size_t n);
// The table those map through: entry b is the mapping of byte b.
const std::array<char, 256>& CaseMapTable(bool upper);
// Whether the table maps only NUL to NUL, so that a mapped text ends where the text ends.
bool CaseMapKeepsEnd(bool upper);
