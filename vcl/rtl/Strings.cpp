/*
 * Implements the string lists and the string comparison they share. TStrings builds its whole
 * public surface on Get, Count, Insert, Delete, Clear and the object accessors: streams and files,
 * name=value pairs, delimited text and line-broken text. TStringList implements those primitives
 * over items_, a vector of string/object pairs. When sorted_ is set, TStringList keeps items_ in
 * CompareStrings order so that Find can binary-search it. Each edit raises OnChanging before it
 * and OnChange after it while UpdateCount() is zero. Bulk operations run their edits inside
 * WithUpdate, so the handlers see the batch rather than each single edit.
 */
#include "vcl/rtl/Strings.h"

#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/Stream.h"

#include <algorithm>
#include <atomic>

#include "vcl/rtl/Exceptions.h"
#include "vcl/rtl/Format.h"
#include "vcl/rtl/UpdateScope.h"

namespace {

// The comparison behind every StringsCompare call. It is atomic so that SetStringsCompare can swap
// it while other threads compare. It starts as the locale-aware comparison.
std::atomic<TStringsCompare> gCompare{&LocaleStringsCompare};

// Folds only the ASCII letters A to Z to lower case. Bytes above 127 pass through unchanged, so
// accented letters still compare case-sensitively.
unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// Treats every byte up to and including the space as blank: tab, CR, LF and NUL count as blanks
// too.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Reads a quoted item starting at text[pos] (the opening quote); a doubled quote stands for one.
// An item whose closing quote is missing runs to the end of the text.
AnsiString ExtractQuoted(std::string_view text, std::size_t& pos, char quote) {
  AnsiString result;
  // Steps over the opening quote. On return, pos is just past the closing quote. For example, with
  // the double quote as quote, the text "a""b",x yields a"b and leaves pos on the comma.
  ++pos;
  while (pos < text.size()) {
    if (text[pos] == quote) {
      if (pos + 1 < text.size() && text[pos + 1] == quote) {
        result += quote;
        pos += 2;
        continue;
      }
      ++pos;
      return result;
    }
    result += text[pos++];
  }
  return result;
}

AnsiString Quoted(std::string_view s, char quote) {
  // Inverse of ExtractQuoted: wraps s in quotes and doubles each quote inside it, so a"b becomes
  // "a""b".
  AnsiString result(1, quote);
  for (char c : s) {
    result += c;
    if (c == quote) result += quote;
  }
  result += quote;
  return result;
}

}  // namespace

int AsciiStringsCompare(std::string_view a, std::string_view b, bool caseSensitive) {
  // Compares bytes as unsigned values, folding A to Z only when caseSensitive is false. If one
  // string is a prefix of the other, the shorter one sorts first. Examples: "ab" against "abc"
  // gives -1. "a" against "B" gives 1 when case-sensitive (97 > 66) and -1 when not (97 < 98).
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (!caseSensitive) {
      x = FoldAscii(x);
      y = FoldAscii(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int LocaleStringsCompare(std::string_view a, std::string_view b, bool caseSensitive) {
  return caseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

TStringsCompare SetStringsCompare(TStringsCompare compare) {
  // Passing nullptr restores LocaleStringsCompare rather than storing a null pointer. Returns the
  // previous comparison so that a caller can put it back later.
  return gCompare.exchange(compare != nullptr ? compare : &LocaleStringsCompare);
}

int StringsCompare(std::string_view a, std::string_view b, bool caseSensitive) {
  // Loads the pointer on every call, so a replacement applies to the next comparison, including
  // one inside a sort that is already running.
  return gCompare.load()(a, b, caseSensitive);
}

// ---- TStrings ----

void TStrings::LoadFromStream(TStream& stream) {
  // Reads only from the current position to the end of the stream. A position past the end clamps
  // the length to zero, which gives an empty list.
  const Int64 remaining = stream.Size() - stream.Position();
  AnsiString text(static_cast<std::size_t>(std::max<Int64>(remaining, 0)), '\0');
  if (!text.empty()) stream.ReadBuffer64(text.data(), static_cast<Int64>(text.size()));
  SetTextStr(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  // Writes at the stream's current position. An empty list writes nothing at all.
  const AnsiString text = GetTextStr();
  if (!text.empty()) stream.WriteBuffer64(text.data(), static_cast<Int64>(text.size()));
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

// The generic replace: it keeps the item's object by reading it before Delete and passing it back
// through InsertObject.
void TStrings::Put(int index, const AnsiString& s) {
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

// The base class stores no objects. GetObject reports none, and PutObject on the next line drops
// what it is given.
TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const AnsiString& s) {
  // Appends by inserting at Count(), and returns that position.
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& strings) {
  // Count is read once, so adding a list to itself copies its original n items once instead of
  // chasing its growing end.
  const int n = strings.Count();
  WithUpdate([&] {
    for (int i = 0; i < n; ++i) AddObject(strings.Get(i), strings.GetObject(i));
  });
}

void TStrings::Exchange(int index1, int index2) {
  WithUpdate([&] {
    // The string and object at index1 are copied out before the first Put overwrites them.
    const AnsiString s = Get(index1);
    TObject* object = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, object);
  });
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Check both before the string leaves its place, so that a bad target loses nothing.
  if (curIndex < 0 || curIndex >= Count()) Error("List index out of bounds (%d)", curIndex);
  if (newIndex < 0 || newIndex >= Count()) Error("List index out of bounds (%d)", newIndex);
  WithUpdate([&] {
    // Example: with a, b, c, Move(0, 2) deletes a to leave b, c, then inserts a at 2, giving b, c,
    // a. The checks above keep newIndex within the shortened list.
    const AnsiString s = Get(curIndex);
    TObject* object = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, object);
  });
}

int TStrings::IndexOf(std::string_view s) const {
  // A linear search that returns the first match under CompareStrings. That comparison is
  // case-insensitive in this base class.
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(std::string_view name) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const AnsiString s = Get(i);
    // Only the first separator splits the item. For "a=b=c" the name is "a" and the value is
    // "b=c". Items with no separator never match a name.
    const std::size_t sep = s.find(nameValueSeparator_);
    if (sep != AnsiString::npos && CompareStrings(std::string_view(s).substr(0, sep), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

bool TStrings::Equals(const TStrings& strings) const {
  // Compares with exact string equality rather than CompareStrings, so lists differing only in
  // case are unequal. Objects are not compared.
  const int n = Count();
  if (n != strings.Count()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != strings.Get(i)) return false;
  return true;
}

AnsiString TStrings::Names(int index) const {
  const AnsiString s = Get(index);
  const std::size_t sep = s.find(nameValueSeparator_);
  return sep == AnsiString::npos ? AnsiString() : s.substr(0, sep);
}

AnsiString TStrings::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index >= 0 ? ValueFromIndex(index) : AnsiString();
}

void TStrings::SetValues(std::string_view name, std::string_view value) {
  int index = IndexOfName(name);
  // An empty value removes the pair, so Values cannot tell an absent name from an empty value. A
  // new name is appended as an empty item and then filled in by Put.
  if (!value.empty()) {
    if (index < 0) index = Add(AnsiString());
    AnsiString pair(name);
    pair += nameValueSeparator_;
    pair += value;
    Put(index, pair);
  } else if (index >= 0) {
    Delete(index);
  }
}

AnsiString TStrings::ValueFromIndex(int index) const {
  // A negative index gives an empty string, which lets Values pass IndexOfName's -1 straight
  // through.
  if (index < 0) return AnsiString();
  const AnsiString s = Get(index);
  const std::size_t sep = s.find(nameValueSeparator_);
  return sep == AnsiString::npos ? AnsiString() : s.substr(sep + 1);
}

AnsiString TStrings::DelimitedText() const { return DelimitedTextWith(delimiter_, quoteChar_); }

void TStrings::SetDelimitedText(std::string_view text) { SetDelimitedTextWith(text, delimiter_, quoteChar_); }

AnsiString TStrings::CommaText() const { return DelimitedTextWith(',', '"'); }

void TStrings::SetCommaText(std::string_view text) { SetDelimitedTextWith(text, ',', '"'); }

AnsiString TStrings::DelimitedTextWith(char delimiter, char quote) const {
  const int n = Count();
  // A list holding a single empty string is written as two quotes. Otherwise it would produce
  // empty text, which reads back as no items at all.
  if (n == 1 && Get(0).empty()) return AnsiString(2, quote);
  AnsiString result;
  for (int i = 0; i < n; ++i) {
    const AnsiString s = Get(i);
    // An item is quoted if it holds any blank or control byte, the quote or the delimiter. For
    // example, a b and x"y with ',' and '"' become "a b","x""y".
    const bool quoted = std::any_of(s.begin(), s.end(), [&](char c) {
      return IsBlankOrControl(c) || c == quote || c == delimiter;
    });
    if (i > 0) result += delimiter;
    // Blanks around items are skipped when reading, so with a blank delimiter an empty item would
    // vanish: it is written as two quotes.
    result += quoted || (s.empty() && IsBlankOrControl(delimiter)) ? Quoted(s, quote) : s;
  }
  return result;
}

void TStrings::SetDelimitedTextWith(std::string_view text, char delimiter, char quote) {
  // Text after the first NUL byte is ignored.
  text = text.substr(0, text.find('\0'));
  auto skipBlanks = [&](std::size_t& p) {
    while (p < text.size() && IsBlankOrControl(text[p])) ++p;
  };
  WithUpdate([&] {
    Clear();
    std::size_t p = 0;
    skipBlanks(p);
    // Blanks end an unquoted item just as the delimiter does. For example, a b,c gives three
    // items, a, b and c, because the blank after a is skipped and b starts a new item.
    while (p < text.size()) {
      AnsiString item;
      if (text[p] == quote) {
        item = ExtractQuoted(text, p, quote);
      } else {
        const std::size_t start = p;
        while (p < text.size() && !IsBlankOrControl(text[p]) && text[p] != delimiter) ++p;
        item.assign(text.substr(start, p - start));
      }
      Add(item);
      skipBlanks(p);
      if (p < text.size() && text[p] == delimiter) {
        // A delimiter at the very end stands for one more, empty, item. For example, a, gives a
        // and an empty string, and a lone comma gives two empty strings.
        if (p + 1 == text.size()) Add(AnsiString());
        ++p;
        skipBlanks(p);
      }
    }
  });
}

AnsiString TStrings::GetTextStr() const {
  // Each item, the last one included, is followed by kLineBreak. An empty list gives empty text,
  // and a single empty item gives just the break.
  AnsiString result;
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    result += Get(i);
    result += kLineBreak;
  }
  return result;
}

void TStrings::SetTextStr(std::string_view text) {
  WithUpdate([&] {
    Clear();
    std::size_t p = 0;
    // Splits at CR LF, at a lone CR or at a lone LF. A break at the end adds no empty line. For
    // example, a\n\nb gives a, an empty line and b, while \r\r gives two empty lines.
    while (p < text.size()) {
      const std::size_t start = p;
      while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
      Add(AnsiString(text.substr(start, p - start)));
      if (p < text.size() && text[p] == '\r') ++p;
      if (p < text.size() && text[p] == '\n') ++p;
    }
  });
}

void TStrings::Assign(const TPersistent* source) {
  const TStrings* other = SourceToCopy<TPersistent>(*this, source);
  if (other == nullptr) return;  // nil for itself too: clearing first would lose the source
  WithUpdate([&] {
    Clear();
    // The delimiter, quote and separator settings are copied as well as the items, so
    // DelimitedText and Values read the same on both lists.
    delimiter_ = other->delimiter_;
    quoteChar_ = other->quoteChar_;
    nameValueSeparator_ = other->nameValueSeparator_;
    AddStrings(*other);
  });
}

void TStrings::BeginUpdate() {
  // SetUpdateState(true) is called while updateCount_ is still 0, and EndUpdate calls
  // SetUpdateState(false) once the count is back at 0. Nested pairs only move the count.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // An EndUpdate with no matching BeginUpdate is ignored, so the count never goes negative.
  if (updateCount_ == 0) return;
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

// The base comparison always ignores case. TStringList supplies its own version, which follows
// caseSensitive_.
int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return StringsCompare(a, b, false); }

void TStrings::Error(const char* format, int data) const { throw EStringListError(Format(format, {data})); }

void TStrings::Error(const char* message) const { throw EStringListError(message); }

// WhileUpdating closes the update even when body raises, so a failed bulk edit does not leave the
// list stuck in an update.
void TStrings::WithUpdate(const std::function<void()>& body) { WhileUpdating(*this, body); }

// ---- TStringList ----

namespace {
constexpr const char* kSortedListError = "Operation not allowed on sorted list";
constexpr const char* kIndexError = "List index out of bounds (%d)";
}  // namespace

TStringList::~TStringList() {
  // Nobody hears about the strings going away.
  OnChange = nullptr;
  OnChanging = nullptr;
}

std::size_t TStringList::Checked(int index) const {
  // Valid indexes are 0 to Count()-1. Anything else raises EStringListError with the index in the
  // message.
  if (index < 0 || index >= Count()) Error(kIndexError, index);
  return static_cast<std::size_t>(index);
}

AnsiString TStringList::Get(int index) const { return items_[Checked(index)].string; }

void TStringList::Put(int index, const AnsiString& s) {
  // On a sorted list a string may not be replaced in place, because that could break the order
  // that Find relies on.
  if (sorted_) Error(kSortedListError);
  const std::size_t i = Checked(index);
  Changing();
  items_[i].string = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const { return items_[Checked(index)].object; }

void TStringList::PutObject(int index, TObject* object) {
  const std::size_t i = Checked(index);
  Changing();
  items_[i].object = object;
  Changed();
}

void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& s, TObject* object) {
  if (sorted_) Error(kSortedListError);
  // Unlike Checked, this allows index == Count(), which appends.
  if (index < 0 || index > Count()) Error(kIndexError, index);
  InsertItem(index, s, object);
}

void TStringList::Delete(int index) {
  const std::size_t i = Checked(index);
  Changing();
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list raises no change events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const AnsiString& s, TObject* object) {
  int index = Count();
  // Find runs only on a sorted list and sets index to the place that keeps the order. Otherwise
  // index stays Count() and the string is appended. With dupAccept a duplicate is inserted at the
  // position Find returns.
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) Error("String list does not allow duplicates");
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Exchange(int index1, int index2) {
  const std::size_t a = Checked(index1), b = Checked(index2);
  Changing();
  std::swap(items_[a], items_[b]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  // Raises only if the call would actually move something. Moving an item onto itself on a sorted
  // list is allowed.
  if (sorted_ && curIndex != newIndex) Error(kSortedListError);
  TStrings::Move(curIndex, newIndex);
}

int TStringList::IndexOf(std::string_view s) const {
  // A sorted list is searched by binary search, so the comparison obeys caseSensitive_ through
  // CompareStrings.
  if (!sorted_) return TStrings::IndexOf(s);
  int index = 0;
  return Find(s, index) ? index : -1;
}

bool TStringList::Find(std::string_view s, int& index) const {
  bool found = false;
  // On exit index is the first position whose item is not less than s, so inserting s there keeps
  // the order. On an equal item, lo = mid below makes lo pass hi and ends the search at that item.
  // With dupAccept the search continues leftward instead. For example, on b, b, b, Find of b gives
  // 1 normally and 0 with dupAccept.
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(items_[static_cast<std::size_t>(mid)].string, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (duplicates_ != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::CompareItems(const TStringList& list, int index1, int index2) {
  return list.CompareStrings(list.items_[static_cast<std::size_t>(index1)].string,
                             list.items_[static_cast<std::size_t>(index2)].string);
}

// Sorting uses CompareItems, that is, this list's own CompareStrings.
void TStringList::Sort() { CustomSort(&TStringList::CompareItems); }

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // Does nothing on an already sorted list and on lists of fewer than two items.
  if (!sorted_ && Count() > 1) SortBy(compare);
}

void TStringList::SortBy(const TStringListSortCompare& compare) {
  // The comparator sees the list unchanged while the order is worked out on indexes.
  std::vector<int> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  detail::StableSortIndexes(order, [&](int a, int b) { return compare(*this, a, b) < 0; });
  Changing();
  std::vector<Item> sorted;
  // Reserving the old capacity keeps any space set through SetCapacity after the swap.
  sorted.reserve(items_.capacity());
  for (int i : order) sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
  items_.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (sorted_ == value) return;
  // Sort runs while sorted_ is still false, because CustomSort skips sorted lists. The flag is set
  // only afterwards.
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (caseSensitive_ == value) return;
  caseSensitive_ = value;
  // The order changes with the comparison; Find relies on it.
  if (sorted_ && Count() > 1) SortBy(&TStringList::CompareItems);
}

void TStringList::SetCapacity(int value) {
  // Capacity may not drop below Count().
  if (value < Count()) Error("List capacity out of bounds (%d)", value);
  items_.reserve(static_cast<std::size_t>(value));
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return StringsCompare(a, b, caseSensitive_);
}

void TStringList::Changed() {
  // Both event helpers stay silent while UpdateCount() is nonzero.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  // Called at the edges of an update. This produces a single OnChanging when a batch opens and a
  // single OnChange when it closes.
  if (updating)
    Changing();
  else
    Changed();
}

// Performs no index or sorted check of its own. InsertObject and AddObject do those checks before
// calling it.
void TStringList::InsertItem(int index, const AnsiString& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}
