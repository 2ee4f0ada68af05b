/*
 * Keeps an INI file in memory as ordered sections, each an ordered list of key and value pairs.
 * Names are matched exactly or with AnsiSameText, as chosen at construction. The constructor
 * parses an existing file through SetStrings. Reads search the lists in order and fall back to the
 * given default, and writes add missing sections and keys at the end. Nothing reaches the disk
 * until UpdateFile renders the data through GetStrings and saves it. Floats are written with
 * invariant settings and read with them first, so files stay portable across locales.
 */
#include "vcl/rtl/IniFiles.h"

#include <algorithm>

#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumConv.h"
#include "vcl/rtl/StrUtils.h"
#include "vcl/rtl/Strings.h"
#include "vcl/rtl/UpdateScope.h"

namespace {

TFormatSettings InvariantSettings() {
  // English settings with '.' and ',' forced, so float text written by one locale reads back in
  // another.
  TFormatSettings settings = EnglishFormatSettings();
  settings.DecimalSeparator = '.';
  settings.ThousandSeparator = ',';
  return settings;
}

}  // namespace

TMemIniFile::TMemIniFile(const AnsiString& fileName, bool caseSensitive)
    : fileName_(fileName), caseSensitive_(caseSensitive) {
  // An empty name or a missing file leaves the object empty without an error. UpdateFile can still
  // create the file later when the name is not empty.
  if (fileName_.empty() || !FileExists(fileName_)) return;
  TStringList lines;
  lines.LoadFromFile(fileName_);
  SetStrings(lines);
}

bool TMemIniFile::SameName(std::string_view a, std::string_view b) const {
  return caseSensitive_ ? a == b : AnsiSameText(a, b);
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
  // Linear search in which the first matching section wins.
  for (const Section& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

TMemIniFile::Section& TMemIniFile::SectionForWrite(std::string_view name) {
  // Reuses the const lookup, and a missing section is appended at the end with no entries.
  if (const Section* s = FindSection(name)) return const_cast<Section&>(*s);
  sections_.push_back(Section{AnsiString(name), {}});
  return sections_.back();
}

const AnsiString* TMemIniFile::FindValue(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return nullptr;
  // The first matching key wins; a parsed file may hold the same key twice.
  for (const auto& [name, value] : s->entries)
    if (SameName(name, key)) return &value;
  return nullptr;
}

AnsiString TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
  const AnsiString* value = FindValue(section, key);
  return value != nullptr ? *value : AnsiString(defaultValue);
}

Integer TMemIniFile::ReadInteger(std::string_view section, std::string_view key, Integer defaultValue) const {
  const AnsiString* value = FindValue(section, key);
  if (value == nullptr || value->empty()) return defaultValue;
  std::string_view text = *value;
  // A C-style hex prefix is rewritten to '$' for StrToIntDef, so "0x1F" is read as "$1F", which is
  // 31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return StrToIntDef("$" + AnsiString(text.substr(2)), defaultValue);
  return StrToIntDef(text, defaultValue);
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const {
  const AnsiString* value = FindValue(section, key);
  if (value == nullptr || value->empty()) return defaultValue;
  double result = 0;
  // The invariant '.' form is tried first, then the current locale's form, so files written by
  // either read back.
  if (TryStrToFloat(*value, result, InvariantSettings())) return result;
  if (TryStrToFloat(*value, result, FormatSettings())) return result;
  return defaultValue;
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Any non-zero integer reads as true, and the default becomes 1 or 0 when the key is missing or
  // empty.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TMemIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindValue(section, key) != nullptr;
}

void TMemIniFile::ReadSection(std::string_view section, TStrings& keys) const {
  WhileUpdating(keys, [&] {
    // The list is cleared even when the section is missing, so the caller never keeps stale keys.
    keys.Clear();
    if (const Section* s = FindSection(section))
      for (const auto& entry : s->entries) keys.Add(entry.first);
  });
}

void TMemIniFile::ReadSections(TStrings& sections) const {
  WhileUpdating(sections, [&] {
    sections.Clear();
    for (const Section& s : sections_) sections.Add(s.name);
  });
}

void TMemIniFile::ReadSectionValues(std::string_view section, TStrings& values) const {
  WhileUpdating(values, [&] {
    values.Clear();
    if (const Section* s = FindSection(section))
      for (const auto& [name, value] : s->entries) values.Add(name + "=" + value);
  });
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section& s = SectionForWrite(section);
  // An existing key keeps its spelling and position and only its value changes; a new key goes to
  // the end of the section.
  for (auto& [name, old] : s.entries) {
    if (SameName(name, key)) {
      old = AnsiString(value);
      return;
    }
  }
  s.entries.emplace_back(AnsiString(key), AnsiString(value));
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view key, Integer value) {
  WriteString(section, key, IntToStr(value));
}

void TMemIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  // Written with the invariant settings, so ReadFloat's first attempt reads it back.
  WriteString(section, key, FloatToStr(value, InvariantSettings()));
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  // Stored as "1" or "0", which ReadBool reads back through ReadInteger.
  WriteString(section, key, value ? "1" : "0");
}

void TMemIniFile::EraseSection(std::string_view section) {
  // Removes every section with a matching name, not only the first.
  std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); });
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  const Section* found = FindSection(section);
  if (found == nullptr) return;
  auto& entries = const_cast<Section*>(found)->entries;
  auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return SameName(e.first, key); });
  // Only the first matching key is removed.
  if (it != entries.end()) entries.erase(it);
}

void TMemIniFile::Clear() { sections_.clear(); }

void TMemIniFile::GetStrings(TStrings& lines) const {
  WhileUpdating(lines, [&] {
    lines.Clear();
    for (const Section& s : sections_) {
      lines.Add("[" + s.name + "]");
      for (const auto& [name, value] : s.entries) lines.Add(name + "=" + value);
      // A blank line follows each section. Comment lines dropped by SetStrings are not written
      // back.
      lines.Add("");
    }
  });
}

void TMemIniFile::SetStrings(const TStrings& lines) {
  // Sections are built in a local vector and replace the old ones only at the end.
  std::vector<Section> parsed;
  Section* current = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    const AnsiString line = Trim(lines.Strings(i));
    // Lines are trimmed first, and blank lines and lines starting with ';' are dropped.
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      const AnsiString name = Trim(std::string_view(line).substr(1, line.size() - 2));
      current = nullptr;
      for (Section& s : parsed)
        if (SameName(s.name, name)) current = &s;  // a repeated section goes on where the first stopped
      if (current == nullptr) {
        parsed.push_back(Section{name, {}});
        // current is set again after every push_back, so it never points into storage the
        // push_back moved.
        current = &parsed.back();
      }
      continue;
    }
    if (current == nullptr) continue;  // text before the first section belongs to none
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c". A line with no '='
    // becomes a key with an empty value.
    const std::size_t eq = line.find('=');
    if (eq == AnsiString::npos) {
      current->entries.emplace_back(line, AnsiString());
    } else {
      current->entries.emplace_back(Trim(std::string_view(line).substr(0, eq)),
                                    Trim(std::string_view(line).substr(eq + 1)));
    }
  }
  sections_ = std::move(parsed);
}

void TMemIniFile::UpdateFile() const {
  // Without a file name this does nothing; the data stays in memory only.
  if (fileName_.empty()) return;
  TStringList lines;
  GetStrings(lines);
  lines.SaveToFile(fileName_);
}
