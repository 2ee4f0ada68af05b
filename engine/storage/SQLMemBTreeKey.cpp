/*
 * Turns records into index keys and compares them, and tracks positions in the tree as key paths.
 * Each key column becomes a segment of one flag byte, 1 for NULL, followed by the field's bytes,
 * and the segments lie back to back in column order. Build finds each index column among the
 * table's fields, and MakeKey copies the record's fields into those segments. Compare then reads
 * the segments column by column. A key path holds one level per page from the root down: its page,
 * the entry in it and that page's entry count.
 */
#include "engine/storage/SQLMemBTreeKey.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemArrays.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemTypes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "engine/storage/SQLMemSchema.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/CheckedInt.h"

// ---------------------------------------------------------------------------------------------
// TSQLMemBTreeKeyRef

namespace {

// Two segments of a 32- or 64-bit integer column, compared in place: both keys of an index hold the
// column in one type, so the value comparison's type resolution has nothing to decide. NULL orders
// first, as there. False for any other column type.
bool CompareIntegerSegments(const TSQLMemKeyColumn& column, const Byte* a, const Byte* b, int& result) noexcept {
  // A NULL flag byte plus at least four value bytes means a full 32-bit integer segment.
  if (column.DataType == edtInteger && column.SegmentSize >= 5) {
    result = TSQLMemBTreeKeyRef::CompareInteger(a, b, 0, false);
    return true;
  }
  Int64 x = 0, y = 0;
  // A LargeInt segment needs the flag byte plus eight value bytes; the value is copied out because
  // the segment may be unaligned.
  if (column.DataType == edtLargeInt && column.SegmentSize >= 9) {
    std::memcpy(&x, a + 1, sizeof x);
    std::memcpy(&y, b + 1, sizeof y);
  } else {
    return false;
  }
  // NULL sorts first: NULL against a value gives 0 - 1 = -1, and two NULLs give 0.
  if (a[0] == 1 || b[0] == 1) result = (a[0] == 1 ? 0 : 1) - (b[0] == 1 ? 0 : 1);
  else result = x < y ? -1 : (x > y ? 1 : 0);
  return true;
}

}  // namespace

void TSQLMemBTreeKeyRef::AddColumn(Integer recordOffset, Integer fieldNo, Integer dataSize, Byte dataType,
                                   bool descending, bool caseInsensitive) {
  // The segment size adds one flag byte, so a negative size cannot form a valid segment.
  if (dataSize < 0) RaiseRangeError();
  TSQLMemKeyColumn column;
  // The new column starts where the key ended; with earlier segments of 5 and 9 bytes, it starts
  // at offset 14.
  column.KeyOffset = keySize_;
  column.RecordOffset = recordOffset;
  column.FieldNo = fieldNo;
  column.SegmentSize = CheckedAdd(dataSize, 1);
  column.DataType = dataType;
  column.Descending = descending;
  column.CaseInsensitive = caseInsensitive;
  // The total is checked for overflow before the column is stored, so a failing add leaves the key
  // reference unchanged.
  const Integer keySize = CheckedAdd(keySize_, column.SegmentSize);
  // Only the first column decides integerLead_.
  if (columns_.empty()) integerLead_ = column.DataType == edtInteger && column.SegmentSize >= 5;
  columns_.push_back(column);
  keySize_ = keySize;
  // Adding a column puts every column back in use, which ends any earlier prefix limit from
  // SetColumnsInUse.
  columnsInUse_ = ColumnCount();
}

void CheckIndexColumnField(const TSQLMemIndexDef& indexDef, const TSQLMemFieldDef& field) {
  if (IsBLOBDataType(field.DataType))
    SQLMemError(SQLMemCode::CheckIndexColumnField, "Field '%s' is a BLOB field and cannot be used in index '%s'",
                {field.Name, indexDef.Name});
}

// Columns are gathered in a separate key reference and moved in only at the end. A missing field
// or a BLOB field raises an error first and leaves this key as it was.
void TSQLMemBTreeKeyRef::Build(const TSQLMemIndexDef& indexDef, const TSQLMemKeyFieldSource* table) {
  if (table == nullptr) SQLMemError(SQLMemCode::BTreeKeyRefBuildNilTable, "Pointer is nil");
  const TSQLMemFieldDefs* fields = table->KeyFieldDefs();
  if (fields == nullptr) SQLMemError(SQLMemCode::BTreeKeyRefBuildNilFieldDefs, "Pointer is nil");
  TSQLMemBTreeKeyRef built;
  built.referenceSize_ = referenceSize_;
  for (Integer i = 0; i < indexDef.GetColumnCount(); ++i) {
    const TSQLMemIndexColumn& column = indexDef.GetColumn(i);
    Integer fieldNo = -1;
    // Field names match regardless of case, and the first match wins.
    for (Integer f = 0; f < fields->GetCount() && fieldNo < 0; ++f)
      if (AnsiSameText(fields->GetFieldDef(f).Name, column.Name)) fieldNo = f;
    if (fieldNo < 0)
      SQLMemError(SQLMemCode::BTreeKeyRefBuildFieldNotFound, "Cannot find index field '%s'", {column.Name});
    const TSQLMemFieldDef& field = fields->GetFieldDef(fieldNo);
    CheckIndexColumnField(indexDef, field);
    built.AddColumn(field.RecordOffset, fieldNo, field.DataSize, field.DataType, column.Descending != 0,
                    column.CaseInsensitive != 0);
  }
  columns_ = std::move(built.columns_);
  keySize_ = built.keySize_;
  integerLead_ = built.integerLead_;
  columnsInUse_ = ColumnCount();
}

const TSQLMemKeyColumn& TSQLMemBTreeKeyRef::Column(Integer i) const {
  CheckIndex(i, columns_.size());
  return columns_[static_cast<std::size_t>(i)];
}

void TSQLMemBTreeKeyRef::SetColumnsInUse(Integer n) {
  if (n < 0 || n > ColumnCount()) RaiseRangeError();
  columnsInUse_ = n;
}

// At least one byte is allocated, even for a key with no columns.
Byte* TSQLMemBTreeKeyRef::AllocKey() const { return static_cast<Byte*>(MemoryManager().AllocMem(keySize_ > 0 ? keySize_ : 1)); }

void TSQLMemBTreeKeyRef::FreeKey(Byte*& key) const noexcept {
  // The caller's pointer is cleared before the free, so it is null even if the free fails.
  void* p = key;
  key = nullptr;
  try {
    MemoryManager().FreeMem(p);
  } catch (...) {
    // A damaged key block is released all the same; there is no caller to tell.
  }
}

void TSQLMemBTreeKeyRef::MakeKey(const Byte* recordBuffer, Byte* key) const {
  for (const TSQLMemKeyColumn& column : columns_) {
    Byte* segment = key + column.KeyOffset;
    // For a NULL field only the flag is written and the value bytes stay as they were. Compare
    // looks at the flags before the value bytes.
    if (::GetBit(column.FieldNo, recordBuffer)) {
      segment[0] = 1;
    } else {
      segment[0] = 0;
      std::memcpy(segment + 1, recordBuffer + column.RecordOffset, static_cast<std::size_t>(column.SegmentSize - 1));
    }
  }
}

// Only the first columnsInUse_ columns count, so a prefix limit makes keys equal when their
// leading columns match.
int TSQLMemBTreeKeyRef::Compare(const Byte* key1, const Byte* key2) const {
  for (Integer i = 0; i < columnsInUse_; ++i) {
    const TSQLMemKeyColumn& column = columns_[static_cast<std::size_t>(i)];
    const Byte* a = key1 + column.KeyOffset;
    const Byte* b = key2 + column.KeyOffset;
    int result = 0;
    // Text columns that are both non-NULL compare directly. A NULL on either side goes to the
    // general comparison, which receives the NULL flags.
    if ((column.DataType == edtChar || column.DataType == edtVarchar) && a[0] == 0 && b[0] == 0) {
      result = CompareValuesSign(CompareTextKeys(a + 1, column.SegmentSize - 1, b + 1, column.SegmentSize - 1,
                                                 column.CaseInsensitive));
    } else if (!CompareIntegerSegments(column, a, b, result)) {
      const TSQLMemValueRef first{a + 1, column.SegmentSize - 1, column.DataType, a[0] == 1};
      const TSQLMemValueRef second{b + 1, column.SegmentSize - 1, column.DataType, b[0] == 1};
      result = CompareValuesSign(CompareValues(first, second, column.CaseInsensitive, -1));
    }
    // Negating after the comparison makes NULL sort last in a descending column.
    if (column.Descending) result = -result;
    if (result != 0) return result;
  }
  return 0;
}


bool TSQLMemBTreeKeyRef::ReferencesEqual(const Byte* ref1, const Byte* ref2, Integer size) noexcept {
  return std::memcmp(ref1, ref2, static_cast<std::size_t>(size)) == 0;
}

// ---------------------------------------------------------------------------------------------
// TSQLMemKeyPath

void TSQLMemKeyPath::AddLevel(Integer pageNo, Integer entryNo, Integer entryCount) {
  // The next level must fit in the fixed array. Both the current level and the depth grow by one.
  if (current_ < 0 || current_ >= kMaxLevels)
    SQLMemError(SQLMemCode::KeyPathAddLevelKeyPathInvalidItemNo, SQLMemKeyPathInvalidItemNo,
                {current_, pageNo, entryNo, entryCount});
  levels_[static_cast<std::size_t>(current_)] = Level{pageNo, entryNo, entryCount};
  ++current_;
  ++count_;
}

TSQLMemKeyPath::Level& TSQLMemKeyPath::At(Integer level) {
  CheckIndex(level, kMaxLevels);
  return levels_[static_cast<std::size_t>(level)];
}

const TSQLMemKeyPath::Level& TSQLMemKeyPath::At(Integer level) const {
  CheckIndex(level, kMaxLevels);
  return levels_[static_cast<std::size_t>(level)];
}

bool TSQLMemKeyPath::ContainsPage(Integer pageNo) const noexcept {
  for (Integer i = 0; i < count_ && i < kMaxLevels; ++i)
    if (levels_[static_cast<std::size_t>(i)].PageNo == pageNo) return true;
  return false;
}

void TSQLMemKeyPath::Assign(const TSQLMemKeyPath& other) noexcept {
  // Paths are copied at every navigation step: only the levels in use (those up to Count and the
  // Current one) carry anything, not the whole 32.
  const Integer used = std::clamp(std::max(other.count_, other.current_ + 1), 0, kMaxLevels);
  // Levels up to the depth and up to the current one are copied. With a depth of 3 and current
  // level 1, three levels are copied.
  std::copy_n(other.levels_.begin(), used, levels_.begin());
  count_ = other.count_;
  current_ = other.current_;
}

// Paths compare only within the same tree shape: a different depth or a different page at some
// level raises an error. The first differing entry number decides.
int TSQLMemKeyPath::Compare(const TSQLMemKeyPath& a, const TSQLMemKeyPath& b) {
  if (a.count_ != b.count_) SQLMemError(SQLMemCode::KeyPathCompareInvalidIndexKeyPathDepth, SQLMemInvalidIndexKeyPath);
  for (Integer i = 0; i < a.count_; ++i) {
    const Level& x = a.At(i);
    const Level& y = b.At(i);
    if (x.PageNo != y.PageNo) SQLMemError(SQLMemCode::KeyPathCompareInvalidIndexKeyPathPage, SQLMemInvalidIndexKeyPath);
    if (x.EntryNo != y.EntryNo) return x.EntryNo < y.EntryNo ? -1 : 1;
  }
  return 0;
}

// The path's position as a fraction of the tree.
double TSQLMemKeyPath::Fraction() const noexcept {
  if (count_ <= 0) return 0;
  Int64 c = 0;
  Int64 d = 1;
  // Reads the entries as digits of a mixed radix from the leaf up. Root entry 1 of 4 and leaf
  // entry 2 of 10 give c = 12, d = 40, so 0.3.
  for (Integer i = std::min(count_, kMaxLevels) - 1; i >= 0; --i) {
    const Level& level = levels_[static_cast<std::size_t>(i)];
    c += Int64{level.EntryNo} * d;
    d *= level.EntryCount;
  }
  // An empty page anywhere on the path makes d zero, and the result is then 0.
  return d == 0 ? 0 : static_cast<double>(c) / static_cast<double>(d);
}
