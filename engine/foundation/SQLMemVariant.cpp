/*
 * Holds one typed engine value in a block that the value either owns or borrows (notOwned_), with
 * a null mark kept apart from the block. The typed setters all lead into SetValue, which adopts
 * the incoming type when the value is untyped or a BLOB and otherwise converts into its own type:
 * through ConvertValueOnStack when the result has a fixed size, through ConvertValueBuffer
 * otherwise. The getters read through ViewAs, which hands back the stored bytes or a converted
 * copy held by a TView. The value's own block is released in Clear, which wipes it first when
 * EngineWipeMemory is set. Besides the setters and getters, the value has a stream form (type
 * byte, null mark, 4-byte size, bytes), exchanges itself with Variant, compares through
 * CompareValues and gives a hash.
 */
#include "engine/foundation/SQLMemVariant.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemDateFormat.h"
#include "engine/foundation/SQLMemDecUtil.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemMemory.h"
#include "engine/foundation/SQLMemSettings.h"
#include "engine/foundation/SQLMemValueBytes.h"
#include "engine/foundation/SQLMemValueConvert.h"
#include "vcl/rtl/CheckedInt.h"
#include "vcl/rtl/Stream.h"

namespace {

// Starting value of the CRC in GetHash.
constexpr Cardinal kHashSeed = 0xDE3C6A08;
// The hash of every null value, whatever its type.
constexpr Cardinal kNullHash = 0x73B58EAF;

// Types whose storage form has a fixed size (ValueBufferSize(type, 0)).
bool IsFixedSizeType(Integer t) { return (t >= edtShortInt && t <= edtTimeStamp) || t == edtBoolean || t == edtCurrency; }

// Used together with IsBLOBDataType to pick out an 8-bit text BLOB, whose bytes carry no
// terminator.
bool IsAnsiTextType(Integer t) { return IsTextDataType(t) && !IsWideDataType(t); }

// Bytes of a value given to SetValue in sourceType's storage form.
Integer SourceSize(const void* buffer, Integer sourceType, Integer length) {
  // Narrow text is measured with strlen and wide text by scanning for a zero 16-bit unit, so text
  // inputs must be terminated. BLOB-family types have no terminator and take the caller's length.
  // Every other type has a fixed size, and length is ignored for it.
  switch (sourceType) {
    case edtChar:
    case edtVarchar: return ValueBufferSize(sourceType, CheckedCast<Integer>(std::strlen(static_cast<const char*>(buffer))));
    case edtWideChar:
    case edtWideVarchar: {
      const auto* p = static_cast<const Byte*>(buffer);
      Integer units = 0;
      while (p[2 * units] != 0 || p[2 * units + 1] != 0) ++units;
      return ValueBufferSize(sourceType, units);
    }
    case edtBLOB:
    case edtMemo:
    case edtWideMemo:
    case edtBytes:
    case edtVarBytes: return length;
    default: return ValueBufferSize(sourceType, 0);
  }
}

// Wraps the buffer and size filled in by CopyValueToBuffer in a TSQLMemBlock, so the copy has a
// single owner until TakeBlock adopts it.
TSQLMemBlock CopyToBlock(Integer dataType, const void* source, Integer length) {
  void* buffer = nullptr;
  Integer size = 0;
  CopyValueToBuffer(dataType, source, buffer, size, length);
  return TSQLMemBlock(buffer, size);
}

// The checked transfers of the stream form: a short read or write raises the caller's native code.
void ReadChecked(TStream& stream, void* buffer, Integer count, TSQLMemErrorCode code) {
  // The position is taken before reading, so the error reports where the block began rather than
  // where reading stopped.
  const Int64 position = stream.Position();
  Integer done = 0;
  while (done < count) {
    const Integer n = stream.Read(static_cast<Byte*>(buffer) + done, count - done);
    // A read that returns 0 or less ends the loop, so an exhausted stream gives a short count,
    // reported below, instead of a loop that never ends.
    if (n <= 0) break;
    done += n;
  }
  // The arguments are the start position, the stream size, the count wanted and the count read.
  if (done != count) SQLMemError(code, SQLMemCannotReadBlockFromStream, {position, stream.Size(), count, done});
}

void WriteChecked(TStream& stream, const void* buffer, Integer count, TSQLMemErrorCode code) {
  const Int64 position = stream.Position();
  // A count of 0 makes no call to Write and always passes the check.
  const Integer done = count > 0 ? stream.Write(buffer, count) : 0;
  if (done != count) SQLMemError(code, SQLMemCannotWriteBlockToStream, {position, stream.Size(), count, done});
}

// Snapshot in the form CompareValues reads: DataSize bounds the text, so a missing terminator
// never leads to a read past the block.
TSQLMemValueRef RefOf(const TSQLMemVariant& v) {
  return TSQLMemValueRef{v.Data(), v.DataSize(), v.DataType(), v.IsNull()};
}

}  // namespace

// A value's bytes in a wanted type's storage form: its own block, or a converted copy that the view owns.
class TSQLMemVariant::TView {
 public:
  // Borrows bytes that stay with their owner; the view frees nothing.
  TView(const void* data, Integer size) : data_(data), size_(size) {}
  // Relies on data_ and size_ being declared before owned_: they are read from block before the
  // block is moved into owned_.
  explicit TView(TSQLMemBlock block) : data_(block.Data()), size_(block.Size()), owned_(std::move(block)) {}
  // A value converted on the stack: its bytes live in the view.
  TView() = default;
  // The buffer that ConvertValueOnStack writes into.
  Byte* Local() { return local_; }
  // A null data_ with a nonzero size tells Data() to answer local_. The address is not stored,
  // because local_ moves whenever the view is copied or returned.
  void UseLocal(Integer size) {
    data_ = nullptr;
    size_ = size;
  }
  // A null data_ with size 0 is an empty view and gives null, which the getters turn into a range
  // error.
  const void* Data() const { return data_ != nullptr || size_ == 0 ? data_ : local_; }
  Integer Size() const { return size_; }

 private:
  const void* data_ = nullptr;
  Integer size_ = 0;
  TSQLMemBlock owned_;
  // Holds 16 bytes, the most that ConvertValueOnStack writes.
  Byte local_[16] = {};
};

TSQLMemVariant::TSQLMemVariant(Integer dataType) : dataType_(static_cast<Byte>(dataType)) {}

TSQLMemVariant::~TSQLMemVariant() {
  try {
    Clear(edtNone);
  } catch (...) {
    // A damaged block was released all the same; nothing escapes a destructor.
  }
}

// ---- state ----

void TSQLMemVariant::Clear(Integer newType) {
  // A borrowed block is left to its owner; only an owned block is wiped and freed.
  void* block = notOwned_ ? nullptr : data_;
  // For BLOB types the whole allocated block is wiped, since Assign copies an owned BLOB's full
  // block size, which can exceed dataSize_. Other types wipe dataSize_ bytes, capped at the block
  // size.
  const bool wipeWhole = IsBLOBDataType(dataType_);
  const Integer size = dataSize_;
  // The fields are reset before the block is touched, so if wiping or FreeMem raises, the value is
  // already a null of newType and the destructor does not free the block a second time.
  data_ = nullptr;
  dataType_ = static_cast<Byte>(newType);
  dataSize_ = 0;
  notOwned_ = false;
  nullMark_ = kNullMark;
  if (block == nullptr) return;
  TSQLMemMemoryManager& mm = MemoryManager();
  if (EngineWipeMemory) {
    const Int64 blockSize = mm.GetBlockSize(block);
    const Int64 n = wipeWhole ? blockSize : std::min<Int64>(size, blockSize);
    if (n > 0) std::memset(block, 0, static_cast<std::size_t>(n));
  }
  mm.FreeMem(block);
}

void TSQLMemVariant::CheckNotNull() const {
  if (IsNull()) SQLMemError(SQLMemCode::VariantCheckNotNullValueIsNull, SQLMemValueIsNull);
}

// Adopts block as owned without freeing the old one, so the caller must have cleared first. A null
// block leaves the value null with size 0, whatever size says.
void TSQLMemVariant::TakeBlock(void* block, Integer size) noexcept {
  data_ = block;
  dataSize_ = block ? size : 0;
  notOwned_ = false;
  nullMark_ = block ? 0 : kNullMark;
}

// Resizes the value and keeps its first min(old, new) bytes. A size of 0 makes it null, and a
// negative size raises a range error.
void TSQLMemVariant::SetDataSize(Integer n) {
  if (n < 0) RaiseRangeError();
  if (n == 0) {
    SetNull();
    return;
  }
  TSQLMemMemoryManager& mm = MemoryManager();
  if (data_ != nullptr && !notOwned_) {
    mm.ReallocMem(data_, false, n);
  } else {
    // A borrowed block is left to its owner: the kept bytes move into a block of our own.
    void* block = mm.GetMem(n);
    // For example, a borrowed 10-byte block resized to 4 gives an owned block holding the first 4
    // bytes; the borrowed block is not changed.
    if (data_ != nullptr) std::memcpy(block, data_, static_cast<std::size_t>(std::min(n, dataSize_)));
    data_ = block;
    notOwned_ = false;
  }
  dataSize_ = n;
  nullMark_ = 0;
}

// Takes ownership of block and keeps the current type. A null block or a length of 0 or less
// clears the value to null.
void TSQLMemVariant::AttachData(void* block, Integer length) {
  if (block == nullptr || length <= 0) {
    Clear(dataType_);
    return;
  }
  // A block that is already held is not cleared first, because Clear would free it before
  // TakeBlock adopts it. A borrowed block attached this way becomes owned.
  if (block != data_) Clear(dataType_);
  TakeBlock(block, length);
}

// copy duplicates the bytes into an owned block. Otherwise buffer is borrowed, or adopted when
// takeOwnership is set. A null buffer or a length of 0 or less clears the value to a null of
// dataType.
void TSQLMemVariant::SetData(void* buffer, Integer length, Integer dataType, bool copy, bool takeOwnership) {
  if (buffer == nullptr || length <= 0) {
    Clear(dataType);
    return;
  }
  if (copy) {
    // An owned block of the same size is reused; memmove allows buffer to overlap it.
    if (data_ != nullptr && !notOwned_ && dataSize_ == length) {
      std::memmove(data_, buffer, static_cast<std::size_t>(length));
    } else {
      // Copied before the old block goes, in case buffer lies inside it.
      TSQLMemBlock block = TSQLMemBlock::Allocate(length, false);
      std::memcpy(block.Data(), buffer, static_cast<std::size_t>(length));
      Clear(dataType);
      TakeBlock(block.Release(), length);
    }
    notOwned_ = false;
  } else if (buffer == data_) {
    // Setting the current block again can turn a borrowed block into an owned one, but never turns
    // an owned block back into a borrowed one.
    notOwned_ = notOwned_ && !takeOwnership;
  } else {
    Clear(dataType);
    data_ = buffer;
    notOwned_ = !takeOwnership;
  }
  // The in-place branch and the same-buffer branch skip Clear, so the type, size and mark are set
  // here for all three branches.
  dataType_ = static_cast<Byte>(dataType);
  dataSize_ = length;
  nullMark_ = 0;
}

// Returns false for a null value and leaves buffer untouched. A maxLength of -1 copies everything;
// a smaller one truncates. For example, with 8 bytes held, maxLength 3 copies 3 bytes and
// maxLength -5 copies none.
bool TSQLMemVariant::CopyDataTo(void* buffer, Integer maxLength) const {
  if (IsNull()) return false;
  Integer n = dataSize_;
  if (maxLength != -1 && maxLength < n) n = std::max(maxLength, 0);
  if (n > 0) std::memcpy(buffer, data_, static_cast<std::size_t>(n));
  return true;
}

void TSQLMemVariant::Assign(const TSQLMemVariant& source, bool copyData) {
  if (&source == this) return;
  // The copy is made before this value lets go of its block, which the source may be borrowing.
  TSQLMemBlock copy;
  if (!source.IsNull() && copyData) {
    Integer n = source.dataSize_;
    // An owned BLOB is copied with its whole allocated block, so bytes past dataSize_ carry over
    // as well.
    if (IsBLOBDataType(source.dataType_) && source.OwnsData()) {
      n = CheckedCast<Integer>(MemoryManager().GetBlockSize(source.data_));
    }
    if (n > 0) {
      copy = TSQLMemBlock::Allocate(n, false);
      std::memcpy(copy.Data(), source.data_, static_cast<std::size_t>(n));
    }
  }
  Clear(source.dataType_);
  // A null source leaves this value null with the source's type; the source's dataSize_ is carried
  // over as it is.
  if (source.IsNull()) {
    dataSize_ = source.dataSize_;
    return;  // null mark and no block
  }
  if (copyData) {
    data_ = copy.Release();
  } else {
    // Without copyData this value borrows the source's block, and the block is usable only while
    // the source keeps it.
    data_ = source.data_;
    notOwned_ = true;
  }
  dataSize_ = source.dataSize_;
  // A copy of zero bytes leaves data_ null, so the value becomes null.
  nullMark_ = data_ ? 0 : kNullMark;
}

// Unlike ConvertTo, a failed conversion does not raise here: the value becomes a null of type t.
void TSQLMemVariant::SetDataType(Integer t) {
  if (IsNull()) {
    Clear(t);
    return;
  }
  try {
    ConvertTo(t);
  } catch (...) {
    Clear(t);
  }
}

void TSQLMemVariant::ConvertTo(Integer t) {
  if (dataType_ == t) return;
  if (IsNull()) {
    Clear(t);
    return;
  }
  // Char and Varchar share one storage form, as do WideChar and WideVarchar, so only the type byte
  // changes.
  const bool sameAnsi = (dataType_ == edtChar || dataType_ == edtVarchar) && (t == edtChar || t == edtVarchar);
  const bool sameWide =
      (dataType_ == edtWideChar || dataType_ == edtWideVarchar) && (t == edtWideChar || t == edtWideVarchar);
  if (sameAnsi || sameWide) {
    dataType_ = static_cast<Byte>(t);
    return;
  }
  // The conversion runs before Clear, so if it raises, the value keeps its old type and data.
  TSQLMemBlock converted = ConvertValueBuffer(data_, dataSize_, dataType_, t);
  Clear(t);
  const Integer size = converted.Size();
  TakeBlock(converted.Release(), size);
}

// ---- stream form ----

void TSQLMemVariant::LoadFromStream(TStream& stream) {
  // Cleared first, so when a read fails the value is left null, with the type byte if that was
  // already read.
  Clear(edtNone);
  Byte type = 0;
  ReadChecked(stream, &type, 1, SQLMemCode::VariantLoadFromStreamReadDataType);
  dataType_ = type;
  Byte mark = 0;
  ReadChecked(stream, &mark, 1, SQLMemCode::VariantLoadFromStreamReadNullFlag);
  // Any nonzero mark reads as null; SaveToStream writes kNullMark.
  if (mark != 0) return;  // null: nothing follows
  Byte sizeBytes[4];
  ReadChecked(stream, sizeBytes, 4, SQLMemCode::VariantLoadFromStreamReadSize);
  const Integer size = LoadValue<Integer>(sizeBytes);
  // A size of 0 under a zero mark gives a null value, since no block follows.
  if (size == 0) return;
  const Int64 position = stream.Position();
  const Int64 streamSize = stream.Size();
  // A damaged size is refused before anything is allocated for it.
  if (size < 0 || size > streamSize - position) {
    SQLMemError(SQLMemCode::VariantLoadFromStreamCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                {position, streamSize, size, 0});
  }
  TSQLMemBlock block = TSQLMemBlock::Allocate(size, false);
  ReadChecked(stream, block.Data(), size, SQLMemCode::VariantLoadFromStreamCannotReadBlockFromStream);
  TakeBlock(block.Release(), size);
}

// Writes what LoadFromStream reads: the type byte, the mark, then, for a value that is not null,
// the 4-byte size and dataSize_ bytes.
void TSQLMemVariant::SaveToStream(TStream& stream) const {
  WriteChecked(stream, &dataType_, 1, SQLMemCode::VariantSaveToStreamWriteDataType);
  const Byte mark = IsNull() ? kNullMark : 0;
  WriteChecked(stream, &mark, 1, SQLMemCode::VariantSaveToStreamWriteMark);
  if (mark != 0) return;
  Byte sizeBytes[4];
  StoreValue(sizeBytes, dataSize_);
  WriteChecked(stream, sizeBytes, 4, SQLMemCode::VariantSaveToStreamWriteSizeBytes);
  WriteChecked(stream, data_, dataSize_, SQLMemCode::VariantSaveToStreamWriteDataSize);
}

// ---- the setter and getter engines ----

void TSQLMemVariant::SetValue(const void* buffer, Integer sourceType, Integer length) {
  // The same fixed-size type in an owned block of the right size: overwritten in place.
  if (dataType_ == sourceType && data_ != nullptr && !notOwned_ && IsFixedSizeType(sourceType) &&
      dataSize_ == ValueBufferSize(sourceType, 0)) {
    // memmove allows buffer to lie inside this value's own block.
    std::memmove(data_, buffer, static_cast<std::size_t>(dataSize_));
    nullMark_ = 0;
    return;
  }
  // A BLOB-typed value takes the incoming type; a typed value converts the input into its own type.
  // The new block is made before the old one goes, so a failure leaves the value as it was.
  const Integer target = (dataType_ == edtNone || IsBLOBDataType(dataType_)) ? sourceType : dataType_;
  Byte converted[16];
  if (target != sourceType && IsFixedSizeType(target) &&
      ConvertValueOnStack(buffer, SourceSize(buffer, sourceType, length), sourceType, target, converted)) {
    // The inner call has target equal to sourceType, so it overwrites in place or copies through
    // CopyToBlock and never recurses again.
    SetValue(converted, target);  // now the same type: in place when the block fits
    return;
  }
  // length matters only for BLOB-family sources; SourceSize measures text and fixed-size inputs
  // itself.
  TSQLMemBlock block = target == sourceType
                           ? CopyToBlock(sourceType, buffer, length)
                           : ConvertValueBuffer(buffer, SourceSize(buffer, sourceType, length), sourceType, target);
  Clear(target);
  const Integer size = block.Size();
  TakeBlock(block.Release(), size);
}

TSQLMemVariant::TView TSQLMemVariant::ViewAs(Integer wantedType) const {
  // Every getter that reads through a view raises for a null value here.
  CheckNotNull();
  // A direct view needs the same type, or two text types of the same width; the bytes are then
  // used as stored, without conversion.
  const bool direct = dataType_ == wantedType || (IsTextDataType(dataType_) && IsTextDataType(wantedType) &&
                                                   IsWideDataType(dataType_) == IsWideDataType(wantedType));
  if (direct) return TView(data_, dataSize_);
  if (IsFixedSizeType(wantedType)) {
    TView view;
    // Fixed-size targets try the stack conversion first; when it returns false, the block
    // conversion below serves them.
    if (ConvertValueOnStack(data_, dataSize_, dataType_, wantedType, view.Local())) {
      view.UseLocal(ValueBufferSize(wantedType, 0));
      return view;
    }
  }
  return TView(ConvertValueBuffer(data_, dataSize_, dataType_, wantedType));
}

void TSQLMemVariant::GetValue(void* out, Integer wantedType) const {
  // Only fixed-size types are accepted; any other type raises a range error.
  if (!IsFixedSizeType(wantedType)) RaiseRangeError();
  const Integer n = ValueBufferSize(wantedType, 0);
  const TView view = ViewAs(wantedType);
  // A view shorter than the type's storage form raises rather than reading past it.
  if (view.Data() == nullptr || view.Size() < n) RaiseRangeError();
  std::memcpy(out, view.Data(), static_cast<std::size_t>(n));
}

template <class T>
T TSQLMemVariant::GetFixed(Integer wantedType) const {
  const TView view = ViewAs(wantedType);
  // The size check keeps LoadValue within the view's bytes.
  if (view.Data() == nullptr || view.Size() < static_cast<Integer>(sizeof(T))) RaiseRangeError();
  return LoadValue<T>(view.Data());
}

template <class T>
void TSQLMemVariant::SetFixed(Integer sourceType, T v) {
  SetValue(&v, sourceType);
}

void TSQLMemVariant::SetAsShortInt(ShortInt v) { SetFixed(edtShortInt, v); }
ShortInt TSQLMemVariant::GetAsShortInt() const { return GetFixed<ShortInt>(edtShortInt); }
void TSQLMemVariant::SetAsSmallInt(SmallInt v) { SetFixed(edtSmallInt, v); }
SmallInt TSQLMemVariant::GetAsSmallInt() const { return GetFixed<SmallInt>(edtSmallInt); }
void TSQLMemVariant::SetAsInteger(Integer v) { SetFixed(edtInteger, v); }
Integer TSQLMemVariant::GetAsInteger() const { return GetFixed<Integer>(edtInteger); }
void TSQLMemVariant::SetAsLargeInt(Int64 v) { SetFixed(edtLargeInt, v); }
Int64 TSQLMemVariant::GetAsLargeInt() const { return GetFixed<Int64>(edtLargeInt); }
void TSQLMemVariant::SetAsByte(Byte v) { SetFixed(edtByte, v); }
Byte TSQLMemVariant::GetAsByte() const { return GetFixed<Byte>(edtByte); }
void TSQLMemVariant::SetAsWord(Word v) { SetFixed(edtWord, v); }
Word TSQLMemVariant::GetAsWord() const { return GetFixed<Word>(edtWord); }
void TSQLMemVariant::SetAsCardinal(Cardinal v) { SetFixed(edtCardinal, v); }
Cardinal TSQLMemVariant::GetAsCardinal() const { return GetFixed<Cardinal>(edtCardinal); }
void TSQLMemVariant::SetAsSingle(float v) { SetFixed(edtSingle, v); }
float TSQLMemVariant::GetAsSingle() const { return GetFixed<float>(edtSingle); }
void TSQLMemVariant::SetAsDouble(double v) { SetFixed(edtDouble, v); }
double TSQLMemVariant::GetAsDouble() const { return GetFixed<double>(edtDouble); }

void TSQLMemVariant::SetAsExtended(long double v) {
  Byte bytes[kExtendedBytes];
  // Stored through StoreExtended in kExtendedBytes bytes, not as the raw long double, whose layout
  // the language leaves to the platform.
  StoreExtended(bytes, v);
  SetValue(bytes, edtExtended);
}

long double TSQLMemVariant::GetAsExtended() const {
  const TView view = ViewAs(edtExtended);
  if (view.Data() == nullptr || view.Size() < kExtendedBytes) RaiseRangeError();
  return LoadExtended(view.Data());
}

// Date values are day numbers; the TDateTime forms convert through DateTimeToDate and
// DateToDateTime.
void TSQLMemVariant::SetAsDateValue(Integer dayNumber) { SetFixed(edtDate, dayNumber); }
Integer TSQLMemVariant::GetAsDateValue() const { return GetFixed<Integer>(edtDate); }
void TSQLMemVariant::SetAsDate(TDateTime v) { SetAsDateValue(DateTimeToDate(v)); }
TDateTime TSQLMemVariant::GetAsDate() const { return DateToDateTime(GetAsDateValue()); }
void TSQLMemVariant::SetAsTimeValue(Integer msecs) { SetFixed(edtTime, msecs); }
Integer TSQLMemVariant::GetAsTimeValue() const { return GetFixed<Integer>(edtTime); }
void TSQLMemVariant::SetAsTime(TDateTime v) { SetAsTimeValue(DateTimeToTime(v)); }
TDateTime TSQLMemVariant::GetAsTime() const { return TimeToDateTime(GetAsTimeValue()); }

void TSQLMemVariant::SetAsTimeStampValue(const TSQLMemTimeStamp& v) {
  // A TimeStamp's storage form is the date as an Integer at offset 0 and the time in milliseconds
  // as an Integer at offset 4.
  Byte bytes[8];
  StoreValue(bytes, v.date);
  StoreValue(bytes + 4, v.time);
  SetValue(bytes, edtTimeStamp);
}

TSQLMemTimeStamp TSQLMemVariant::GetAsTimeStampValue() const {
  const TView view = ViewAs(edtTimeStamp);
  if (view.Data() == nullptr || view.Size() < 8) RaiseRangeError();
  TSQLMemTimeStamp ts;
  ts.date = LoadValue<Integer>(view.Data());
  ts.time = LoadValue<Integer>(static_cast<const Byte*>(view.Data()) + 4);
  return ts;
}

void TSQLMemVariant::SetAsDateTime(TDateTime v) {
  TSQLMemTimeStamp ts;
  DateTimeToTimeStamp(v, ts);
  SetAsTimeStampValue(ts);
}

TDateTime TSQLMemVariant::GetAsDateTime() const { return TimeStampToDateTime(GetAsTimeStampValue()); }

// True is stored as SmallInt -1 and false as 0; GetAsBoolean reads any nonzero value as true.
void TSQLMemVariant::SetAsBoolean(bool v) { SetFixed(edtBoolean, static_cast<SmallInt>(v ? -1 : 0)); }
bool TSQLMemVariant::GetAsBoolean() const { return GetFixed<SmallInt>(edtBoolean) != 0; }
void TSQLMemVariant::SetAsCurrency(double amount) { SetFixed(edtCurrency, amount); }
double TSQLMemVariant::GetAsCurrency() const { return GetFixed<double>(edtCurrency); }

// c_str is read up to its first zero byte, because SourceSize uses strlen, so text after an
// embedded zero is dropped.
void TSQLMemVariant::SetAsString(const AnsiString& v) { SetValue(v.c_str(), edtVarchar); }

AnsiString TSQLMemVariant::GetAsString() const {
  if (IsNull()) return AnsiString();
  AnsiString text;
  // Integer types give their text here without building a block; it is the text ConvertValueBuffer
  // would give.
  if (IntegerValueText(data_, dataSize_, dataType_, text)) return text;
  const TView view = ViewAs(edtVarchar);
  const auto* p = static_cast<const char*>(view.Data());
  if (p == nullptr) return AnsiString();
  // A Memo holds exactly its bytes; other text ends at its terminator.
  if (IsBLOBDataType(dataType_) && IsAnsiTextType(dataType_)) return AnsiString(p, static_cast<std::size_t>(view.Size()));
  // Other text drops the terminator and stops at the first zero byte. For example, a Varchar block
  // "ab\0" of size 3 gives n = 2 and the text "ab".
  const std::size_t n = static_cast<std::size_t>(std::max(view.Size() - 1, 0));
  const void* zero = std::memchr(p, 0, n);
  return AnsiString(p, zero ? static_cast<const char*>(zero) - p : n);
}

void TSQLMemVariant::SetAsWideString(const WideString& v) { SetValue(v.c_str(), edtWideVarchar); }

WideString TSQLMemVariant::GetAsWideString() const {
  if (IsNull()) return WideString();
  const TView view = ViewAs(edtWideVarchar);
  const auto* p = static_cast<const Byte*>(view.Data());
  if (p == nullptr) return WideString();
  Integer bytes = view.Size();
  // A wide-text BLOB keeps all its bytes; other wide text stops at its terminator. Bytes are
  // turned into 16-bit units by halving, so an odd trailing byte is dropped.
  if (!(IsBLOBDataType(dataType_) && IsWideDataType(dataType_))) {
    bytes = std::min(bytes, BufferTextLength(p, view.Size(), sftWideVarchar));
  }
  WideString w(static_cast<std::size_t>(bytes / 2), u'\0');
  if (!w.empty()) std::memcpy(w.data(), p, w.size() * 2);
  return w;
}

// ---- type tests ----

Integer TSQLMemVariant::GetTextLength() const {
  // A BLOB reports its byte count, which is 0 when it is null. Types that are not text give -1,
  // and wide text counts 16-bit units.
  if (IsBLOBDataType(dataType_)) return dataSize_;
  if (IsNull() || !IsTextDataType(dataType_)) return -1;
  const Integer bytes = BufferTextLength(data_, dataSize_, DataTypeToFieldType(dataType_));
  return IsWideDataType(dataType_) ? bytes / 2 : bytes;
}

// ---- exchange with Variant ----

void TSQLMemVariant::SetAsVariant(const Variant& v) {
  const TVarType code = v.VarType();
  switch (code) {
    case varNull: SetNull(); return;
    case varSmallint: SetAsSmallInt(v.AsSmallInt()); return;
    case varInteger: SetAsInteger(v.AsInteger()); return;
    case varSingle: SetAsSingle(v.AsSingle()); return;
    case varDouble: SetAsDouble(v.AsDouble()); return;
    // A Currency Variant enters as a double amount.
    case varCurrency: SetAsCurrency(v.AsCurrency().ToDouble()); return;
    case varDate: SetAsDateTime(v.AsDateTime()); return;
    case varOleStr: SetAsWideString(v.AsWideString()); return;
    case varBoolean: SetAsBoolean(v.AsBoolean()); return;
    case varShortInt: SetAsShortInt(v.AsShortInt()); return;
    case varByte: SetAsByte(v.AsByte()); return;
    case varWord: SetAsWord(v.AsWord()); return;
    case varLongWord: SetAsCardinal(v.AsLongWord()); return;
    case varInt64: SetAsLargeInt(v.AsInt64()); return;
    case varStrArg:
    case varString:
    case varAny: SetAsString(v.AsString()); return;
    // A Variant array of bytes becomes a Bytes value of the array's length.
    case varArray | varByte: {
      const std::span<const Byte> bytes = VarArrayBytes(v);
      SetValue(bytes.data(), edtBytes, CheckedCast<Integer>(bytes.size()));
      return;
    }
    default:
      // Codes from 272 to 2047 are read as text through AsString; any other code raises with its
      // number.
      if (code >= 272 && code <= 2047) {
        SetAsString(v.AsString());
        return;
      }
      SQLMemError(SQLMemCode::VariantSetAsVariantUnsupportedVariantType, SQLMemUnsupportedVariantType,
                  {IntToStr(code)});
  }
}

Variant TSQLMemVariant::GetAsVariant() const {
  // Dispatches on the type, not on the null mark. For a null value the text cases give an empty
  // string, the fixed-size getters raise through ViewAs, Bytes gives Unassigned and the remaining
  // types give Null.
  switch (dataType_) {
    case edtChar:
    case edtVarchar:
    case edtBLOB: return Variant(GetAsString());
    case edtWideChar:
    case edtWideVarchar: return Variant(GetAsWideString());
    case edtShortInt: return Variant(GetAsShortInt());
    case edtSmallInt: return Variant(GetAsSmallInt());
    case edtInteger: return Variant(GetAsInteger());
    case edtLargeInt: return Variant(GetAsLargeInt());
    case edtByte: return Variant(GetAsByte());
    case edtWord: return Variant(GetAsWord());
    case edtCardinal: return Variant(GetAsCardinal());
    // Single and Extended leave as double.
    case edtSingle: return Variant(static_cast<double>(GetAsSingle()));
    case edtDouble: return Variant(GetAsDouble());
    case edtExtended: return Variant(static_cast<double>(GetAsExtended()));
    case edtCurrency: return Variant(GetAsCurrency());
    case edtDate: return Variant(GetAsDate());
    case edtTime: return Variant(GetAsTime());
    case edtTimeStamp: return VarFromDateTime(GetAsDateTime());
    case edtBoolean: return Variant(GetAsBoolean());
    case edtBytes: {
      if (IsNull()) return Unassigned();
      return VarArrayOfBytes(std::span<const Byte>(static_cast<const Byte*>(data_), static_cast<std::size_t>(dataSize_)));
    }
    default:
      if (IsNull()) return Null();
      SQLMemError(SQLMemCode::VariantGetAsVariantUnsupportedVariantType, SQLMemUnsupportedVariantType,
                  {EngineDataTypeName(dataType_)});
  }
}

// ---- comparison and hash ----

Integer TSQLMemVariant::Compare(const TSQLMemVariant& other, bool rawCodes, bool partial, bool caseInsensitive) const {
  Integer code = 0;
  const bool thisBLOB = IsBLOB();
  const TSQLMemVariant& blob = thisBLOB ? *this : other;
  const TSQLMemVariant& text = thisBLOB ? other : *this;
  // The BLOB path runs only when exactly one side is a BLOB, neither side is null, and the other
  // side is text.
  if (thisBLOB != other.IsBLOB() && !IsNull() && !other.IsNull() && text.IsText()) {
    // The BLOB's bytes, terminated, as text: a Memo as 8-bit text, a WideMemo as wide text, a BLOB as
    // text of the text side's type. CompareValues then widens whichever side needs it.
    Integer asType = text.dataType_;
    if (blob.dataType_ == edtMemo) asType = edtVarchar;
    if (blob.dataType_ == edtWideMemo) asType = edtWideVarchar;
    const Integer terminator = IsWideDataType(asType) ? 2 : 1;
    TSQLMemBlock copy = TSQLMemBlock::Allocate(CheckedAdd(blob.dataSize_, terminator), true);
    std::memcpy(copy.Data(), blob.data_, static_cast<std::size_t>(blob.dataSize_));
    const TSQLMemValueRef blobRef{copy.Data(), copy.Size(), asType, false};
    const TSQLMemValueRef textRef = RefOf(text);
    // partial compares only as many characters as the text side holds.
    const Integer length = partial ? text.GetTextLength() : -1;
    code = thisBLOB ? CompareValues(blobRef, textRef, caseInsensitive, length)
                    : CompareValues(textRef, blobRef, caseInsensitive, length);
  } else {
    // In the plain path partial takes its length from other. For example, "abcdef" compared with
    // other "abc" compares 3 characters and gives ccEqual.
    code = CompareValues(RefOf(*this), RefOf(other), caseInsensitive, partial ? other.GetTextLength() : -1);
  }
  // Without rawCodes, null sorts first: a null first value gives ccLess, a null second value gives
  // ccGreater, and two nulls give ccEqual.
  if (!rawCodes) {
    if (code == ccFirstNull) return ccLess;
    if (code == ccSecondNull) return ccGreater;
    if (code == ccBothNull) return ccEqual;
  }
  return code;
}

Cardinal TSQLMemVariant::GetHash() const {
  if (IsNull()) return kNullHash;
  Integer n = dataSize_;
  // Text that is not a BLOB is hashed only up to its terminator, so equal texts in blocks of
  // different sizes hash alike. The wide length is doubled to give bytes.
  if (!IsBLOB() && IsText()) n = IsWide() ? 2 * GetTextLength() : GetTextLength();
  Cardinal h = Crc32Update(kHashSeed, data_, n);
  // Values of 10 bytes or fewer also get the sum of their bytes added to the CRC.
  if (n <= 10) {
    const auto* p = static_cast<const Byte*>(data_);
    for (Integer i = 0; i < n; ++i) h += p[i];  // unsigned: wraps modulo 2^32
  }
  return h;
}
