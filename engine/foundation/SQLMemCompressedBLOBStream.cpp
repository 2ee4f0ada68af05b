/*
 * Presents a BLOB stored in a base stream as a seekable stream of its uncompressed bytes. With
 * algorithm 0 the bytes lie plainly from the descriptor's start position, and reads, writes and
 * seeks map straight onto the base stream. Otherwise the data is a chain of blocks, each a header
 * followed by its compressed bytes. LoadBlockHeaders checks the headers and caches them in
 * headers_, and Read decompresses blocks on demand, keeping the last one in keptBlock_. Writing
 * only appends at the end, rewriting a partly filled last block, and size_, position_,
 * compressedSize_ and descriptor_ are kept in step after each change.
 */
#include "engine/foundation/SQLMemCompressedBLOBStream.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/SQLMemCompression.h"
#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemDecUtil.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"
#include "vcl/rtl/CheckedInt.h"

namespace {

constexpr Int64 kHeaderSize = CompressedBlockHeader::kSize;
// Below this many bytes per block, a damaged or careless block size would turn a few writes into
// thousands of blocks, each with a fresh coder.
constexpr Integer kMinBlockSize = 512;

// The header as it lies in the base stream: little-endian, no padding.
void PutLE(Byte* p, UInt64 v, int bytes) {
  // Writes the low bytes of v, least significant first. Bytes above the field width are dropped,
  // so a 4-byte field keeps v modulo 2^32.
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<Byte>(v >> (8 * i));
}

UInt64 GetLE(const Byte* p, int bytes) {
  UInt64 v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<UInt64>(p[i]) << (8 * i);
  return v;
}

// The fields go at offsets 0, 4, 8 and 12, and the next-block offset takes 8 bytes, so an encoded
// header fills 20 bytes.
void EncodeHeader(const CompressedBlockHeader& h, Byte* out) {
  PutLE(out, static_cast<Cardinal>(h.CompressedSize), 4);
  PutLE(out + 4, static_cast<Cardinal>(h.UncompressedSize), 4);
  PutLE(out + 8, h.Crc32, 4);
  PutLE(out + 12, static_cast<UInt64>(h.NextOffset), 8);
}

CompressedBlockHeader DecodeHeader(const Byte* in) {
  CompressedBlockHeader h;
  // The 32-bit stored sizes are read as unsigned and then cast, so a stored size of 2^31 or more
  // comes out negative. The chain check in LoadBlockHeaders refuses a negative CompressedSize, and
  // the range check refuses a negative UncompressedSize.
  h.CompressedSize = static_cast<Integer>(static_cast<Cardinal>(GetLE(in, 4)));
  h.UncompressedSize = static_cast<Integer>(static_cast<Cardinal>(GetLE(in + 4, 4)));
  h.Crc32 = static_cast<Cardinal>(GetLE(in + 8, 4));
  h.NextOffset = static_cast<Int64>(GetLE(in + 12, 8));
  return h;
}

}  // namespace

// Modes fall into four bands: 0, 1 to 3, 4 to 6, and 7 upward. Each band takes its block size from
// one StreamDefaults entry.
Integer BlockSizeForMode(Byte mode) {
  if (mode == 0) return StreamDefaults[4];
  if (mode <= 3) return StreamDefaults[5];
  if (mode <= 6) return StreamDefaults[6];
  return StreamDefaults[7];
}

Cardinal BlockChecksum(Cardinal seed, const void* data, Integer length) {
  // No data or a non-positive length leaves the seed as it is, so an empty buffer checks as 0 when
  // seeded with 0.
  if (data == nullptr || length <= 0) return seed;
  return Crc32Update(seed, data, length);
}

// ---- construction and the header walk ----

TSQLMemCompressedBLOBStream::TSQLMemCompressedBLOBStream(TStream& baseStream, const CompressedBLOBDescriptor& descriptor,
                                                         bool isNew, bool tolerant)
    : tolerant_(tolerant),
      mode_(descriptor.Mode),
      algorithm_(descriptor.Algorithm),
      baseStream_(baseStream),
      descriptor_(descriptor) {
  const Int64 start = descriptor_.StartPosition;
  if (start < 0) {
    SQLMemError(SQLMemCode::CompressedBLOBStreamCreateCannotSeekStartPosition, SQLMemCannotSetStreamPosition,
                {start, baseStream_.GetPosition(), baseStream_.GetSize()});
  }
  StreamSeekChecked(baseStream_, SQLMemCode::CompressedBLOBStreamCreateCannotSeekStartPosition, start);
  blockSize_ = descriptor_.BlockSize;
  baseOffset_ = start;
  if (algorithm_ != 0) {
    if (isNew) {
      // 0 asks for the mode's block size; a negative or tiny size is as unusable as none.
      if (descriptor_.BlockSize < kMinBlockSize) descriptor_.BlockSize = BlockSizeForMode(mode_);
      descriptor_.BlockCount = 0;
    }
    blockSize_ = descriptor_.BlockSize;
    // LoadBlockHeaders expects the base stream at start, which the seek above ensured. It sets
    // size_ and compressedSize_ from the headers and may lower BlockCount for a tolerant stream.
    LoadBlockHeaders();
    // An empty chain without a usable block size takes the mode's, so that appending can start.
    if (headers_.Count() == 0 && blockSize_ < kMinBlockSize) {
      descriptor_.BlockSize = BlockSizeForMode(mode_);
      blockSize_ = descriptor_.BlockSize;
    }
    // The descriptor describes the chain from now on (a new BLOB's old length is gone).
    descriptor_.UncompressedSize = size_;
    currentBlock_ = 0;
    position_ = 0;
  } else {
    // The uncompressed form has no header walk to catch a seek that did not land, so the position
    // is checked here.
    if (baseStream_.GetPosition() != start) {
      SQLMemError(SQLMemCode::CompressedBLOBStreamCreateNotAtStartPosition, SQLMemCannotSetStreamPosition,
                  {start, baseStream_.GetPosition(), baseStream_.GetSize()});
    }
    if (isNew) {
      size_ = 0;
      descriptor_.BlockCount = 0;
    } else {
      size_ = descriptor_.UncompressedSize;
      const Int64 baseSize = baseStream_.GetSize();
      // Tolerance skips only the short-base check; a negative stored size always raises. Example:
      // with start 100, base size 700 and stored size 1000, a strict stream raises, while a
      // tolerant one keeps 600 through the clamp below.
      if (size_ < 0 || (!tolerant_ && baseSize - start < size_)) {
        SQLMemError(SQLMemCode::CompressedBLOBStreamCreateStreamSizeTooSmall, SQLMemStreamSizeTooSmall,
                    {baseSize, CheckedAdd(start, std::max<Int64>(size_, 0))});
      }
      // A tolerant stream keeps what the base holds, as it keeps the whole blocks of a chain.
      size_ = std::clamp<Int64>(baseSize - start, 0, size_);
    }
    descriptor_.UncompressedSize = size_;
  }
  // Recomputes compressedSize_ and the ratio from the headers now loaded.
  UpdateSizes();
}

TSQLMemCompressedBLOBStream::~TSQLMemCompressedBLOBStream() = default;

// Every header is checked before it is used: its compressed bytes must lie inside the base stream and
// the next header right behind them, and its block must hold exactly BlockSize bytes unless it is the
// last, which holds 1 to BlockSize. So reads never leave a block's buffer, the walk always moves
// forward, and nothing is allocated beyond what the base stream holds or a block can hold.
void TSQLMemCompressedBLOBStream::LoadBlockHeaders() {
  // size_ and compressedSize_ are sums over the accepted headers, so they start from zero.
  size_ = 0;
  compressedSize_ = 0;
  const Int64 start = descriptor_.StartPosition;
  if (baseStream_.GetPosition() != start) {
    SQLMemError(SQLMemCode::CompressedBLOBStreamLoadBlockHeadersNotAtStartPosition, SQLMemCannotSetStreamPosition,
                {start, baseStream_.GetPosition(), baseStream_.GetSize()});
  }
  headers_.SetSize(0);
  const Int64 baseSize = baseStream_.GetSize();
  Int64 i = 0;
  bool stoppedEarly = false;
  for (; i < descriptor_.BlockCount; ++i) {
    const Int64 at = baseStream_.GetPosition();
    // When too few bytes are left for a header, a strict stream raises and a tolerant one keeps
    // the blocks read so far.
    if (baseSize - at < kHeaderSize) {
      if (!tolerant_)
        SQLMemError(SQLMemCode::CompressedBLOBStreamLoadBlockHeadersStreamSizeTooSmall, SQLMemStreamSizeTooSmall,
                    {baseSize, CheckedAdd(at, kHeaderSize)});
      stoppedEarly = true;
      break;
    }
    Byte raw[kHeaderSize];
    StreamReadChecked(raw, static_cast<Integer>(kHeaderSize), baseStream_,
                      SQLMemCode::CompressedBLOBStreamLoadBlockHeadersStreamSizeTooSmall);
    const CompressedBlockHeader header = DecodeHeader(raw);

    // A header whose next offset is not exactly its own size plus its compressed bytes raises,
    // even on a tolerant stream. Example: CompressedSize 300 requires NextOffset kHeaderSize +
    // 300, so each step moves forward by at least a header.
    const bool chained = header.CompressedSize >= 0 && header.NextOffset == kHeaderSize + header.CompressedSize;
    if (!chained) {
      SQLMemError(SQLMemCode::CompressedBLOBStreamLoadBlockHeadersCannotSetNextBlockPosition,
                  SQLMemCannotSetStreamPosition,
                  {WrappingAdd(at, header.NextOffset), baseStream_.GetPosition(), baseSize});
    }
    if (header.NextOffset > baseSize - at) {  // the block's bytes run past the end of the base
      if (!tolerant_) {
        SQLMemError(SQLMemCode::CompressedBLOBStreamLoadBlockHeadersCannotSetNextBlockPosition,
                    SQLMemCannotSetStreamPosition, {at + header.NextOffset, baseStream_.GetPosition(), baseSize});
      }
      stoppedEarly = true;
      break;
    }
    // These checks hold for every header, even on a tolerant stream. A chain with blocks needs a
    // block size of at least kMinBlockSize.
    if (blockSize_ < kMinBlockSize || header.UncompressedSize < 1 || header.UncompressedSize > blockSize_) {
      SQLMemError(SQLMemCode::CompressedBLOBStreamDecompressSizeMismatch, SQLMemDecompressSizeMismatch,
                  {blockSize_, header.UncompressedSize});
    }
    // Only the last block may be short, so on reaching block i the one before it must be full.
    if (i > 0) {
      const Integer previous = headers_.GetHeader(i - 1).UncompressedSize;
      if (previous != blockSize_)
        SQLMemError(SQLMemCode::CompressedBLOBStreamDecompressSizeMismatch, SQLMemDecompressSizeMismatch,
                    {blockSize_, previous});
    }
    size_ += header.UncompressedSize;
    compressedSize_ += header.CompressedSize;
    headers_.Append(header, at);
    StreamSeekChecked(baseStream_, SQLMemCode::CompressedBLOBStreamLoadBlockHeadersCannotSetNextBlockPosition,
                      at + header.NextOffset);
  }
  // A tolerant walk that stopped keeps i whole blocks, and the descriptor now counts only those.
  if (stoppedEarly) descriptor_.BlockCount = i;
}

// ---- blocks ----

CompressedBlockHeader TSQLMemCompressedBLOBStream::CompressBlock(const Byte* data, Integer length, THeapBlock& out) {
  Integer outSize = 0;
  // A failed compression raises with the output size so far. The header records the CRC of the
  // uncompressed bytes so DecompressBlock can detect damage.
  if (!CompressBuffer(algorithm_, mode_, data, length, out, outSize)) {
    SQLMemError(SQLMemCode::CompressedBLOBStreamCompressBlockCompressBufferFailed, SQLMemCompressBufferFailed,
                {algorithm_, mode_, length, outSize});
  }
  CompressedBlockHeader header;
  header.CompressedSize = outSize;
  header.UncompressedSize = length;
  header.Crc32 = BlockChecksum(0, data, length);
  // NextOffset is relative to the header's own position, which is what the header walk checks.
  header.NextOffset = kHeaderSize + outSize;
  return header;
}

void TSQLMemCompressedBLOBStream::DecompressBlock(Int64 index, THeapBlock& out) {
  const CompressedBlockHeader header = headers_.GetHeader(index);
  const Int64 at = headers_.GetPosition(index) + kHeaderSize;
  StreamSeekChecked(baseStream_, SQLMemCode::CompressedBLOBStreamCannotReadBlockFromStream, at);
  // The buffer holds at least one byte, so a block stored with no compressed bytes still gets one;
  // its read is then skipped.
  TSQLMemStreamBuffer packed(std::max(header.CompressedSize, 1));
  const Integer got = header.CompressedSize > 0 ? baseStream_.Read(packed.Data(), header.CompressedSize) : 0;
  if (got != header.CompressedSize) {
    SQLMemError(SQLMemCode::CompressedBLOBStreamCannotReadBlockFromStream, SQLMemCannotReadBlockFromStream,
                {at, baseStream_.GetSize(), header.CompressedSize, got});
  }
  Integer outSize = header.UncompressedSize;
  // The block size bounds the output, whatever a damaged block decodes to.
  if (!DecompressBuffer(algorithm_, packed.Data(), header.CompressedSize, outSize, out, blockSize_)) {
    SQLMemError(SQLMemCode::CompressedBLOBStreamDecompressBlockDecompressBufferFailed, SQLMemDecompressBufferFailed,
                {algorithm_, header.CompressedSize, header.UncompressedSize});
  }
  // out is cleared before each raise, so a block of the wrong size or checksum is never left for
  // the caller to use.
  if (outSize != header.UncompressedSize) {
    out.Reset();
    SQLMemError(SQLMemCode::CompressedBLOBStreamDecompressSizeMismatch, SQLMemDecompressSizeMismatch,
                {outSize, header.UncompressedSize});
  }
  const Cardinal crc = BlockChecksum(0, out.Data(), outSize);
  if (crc != header.Crc32) {
    out.Reset();
    SQLMemError(SQLMemCode::CompressedBLOBStreamDecompressBlockDecompressCheckSumMismatch,
                SQLMemDecompressCheckSumMismatch, {crc, header.Crc32});
  }
}

void TSQLMemCompressedBLOBStream::WriteBlockAt(Int64 position, const CompressedBlockHeader& header,
                                               const THeapBlock& data, TSQLMemErrorCode seekCode,
                                               TSQLMemErrorCode headerCode, TSQLMemErrorCode dataCode,
                                               bool plainMessage) {
  StreamSeekChecked(baseStream_, seekCode, position);
  Byte raw[kHeaderSize];
  EncodeHeader(header, raw);
  auto put = [&](const void* bytes, Integer count, TSQLMemErrorCode code) {
    // plainMessage chooses between the checked write's own error and a plain write error raised
    // with headerCode or dataCode. Truncate uses the plain form.
    if (!plainMessage) {
      StreamWriteChecked(bytes, count, baseStream_, code);
    } else if (baseStream_.Write(bytes, count) != count) {
      SQLMemError(code, SQLMemErrorWritingToStream);
    }
  };
  put(raw, static_cast<Integer>(kHeaderSize), headerCode);
  put(data.Data(), header.CompressedSize, dataCode);
}

// ---- reading and writing ----

Integer TSQLMemCompressedBLOBStream::Read(void* buffer, Integer count) {
  // A position at or beyond the end reads nothing, even though Seek may put it there.
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  auto* out = static_cast<Byte*>(buffer);
  if (algorithm_ == 0) {
    StreamSeekChecked(baseStream_, SQLMemCode::CompressedBLOBStreamCannotReadBlockFromStream,
                      CheckedAdd(baseOffset_, position_));
    // count is capped at the bytes left. A short or failed base read advances position_ only by
    // what was read.
    const Integer wanted = static_cast<Integer>(std::min<Int64>(count, size_ - position_));
    const Integer got = std::max(baseStream_.Read(out, wanted), 0);
    position_ += got;
    return got;
  }
  Integer copied = 0;
  // Example: with block size 4096, position 5000, count 4000 and size 10000, block 1 at offset 904
  // gives 3192 bytes, then block 2 at offset 0 gives 808.
  currentBlock_ = position_ / blockSize_;
  while (position_ < size_ && copied < count) {
    const THeapBlock& block = KeptBlock(currentBlock_);
    const Int64 offset = position_ % blockSize_;
    const Int64 n = std::min({blockSize_ - offset, Int64{count - copied}, size_ - position_});
    if (n <= 0) SQLMemError(SQLMemCode::CompressedBLOBStreamReadCannotReadFromStream, SQLMemCannotReadFromStream, {n});
    // A block that decoded shorter than the copy needs would be read past its end; only the last
    // block may be short.
    if (offset + n > static_cast<Int64>(block.Size())) {
      SQLMemError(SQLMemCode::CompressedBLOBStreamDecompressSizeMismatch, SQLMemDecompressSizeMismatch,
                  {static_cast<Int64>(block.Size()), offset + n});
    }
    std::memcpy(out + copied, block.Data() + offset, static_cast<size_t>(n));
    copied += static_cast<Integer>(n);
    position_ += n;
    // currentBlock_ moves on only when more is wanted, so after the call it names the last block
    // read.
    if (copied < count) ++currentBlock_;
  }
  return copied;
}

const THeapBlock& TSQLMemCompressedBLOBStream::KeptBlock(Int64 index) {
  // Only one block is cached. It is decompressed into a local, so a raise leaves keptBlock_ as it
  // was, and keptIndex_ names it again only after the move.
  if (index != keptIndex_) {
    keptIndex_ = -1;
    THeapBlock block;
    DecompressBlock(index, block);
    keptBlock_ = std::move(block);
    keptIndex_ = index;
  }
  return keptBlock_;
}

Integer TSQLMemCompressedBLOBStream::Write(const void* buffer, Integer count) {
  // Any write can change bytes that a cached block holds, so the cache is dropped first.
  keptIndex_ = -1;
  if (count <= 0 || position_ < 0) return 0;
  const auto* in = static_cast<const Byte*>(buffer);
  if (algorithm_ == 0) {
    // A write past the end zero-fills the gap first, so the bytes between the old end and
    // position_ read as zeros.
    if (position_ > size_) ZeroBase(size_, position_);
    StreamSeekChecked(baseStream_, SQLMemCode::CompressedBLOBStreamCannotSetStreamPosition,
                      CheckedAdd(baseOffset_, position_));
    const Integer put = std::max(baseStream_.Write(in, count), 0);
    position_ += put;
    size_ = std::max(size_, position_);
    descriptor_.UncompressedSize = size_;
    UpdateSizes();
    return put;
  }
  if (position_ < size_) return 0;  // data is only ever added at the end
  // Writing past the end first appends zeros up to the position through Extend, which calls back
  // into this method at the end.
  if (position_ > size_) {
    const Int64 target = position_;
    Extend(target);
    if (size_ != target)
      SQLMemError(SQLMemCode::CompressedBLOBStreamWriteInvalidStreamSize, SQLMemInvalidStreamSize, {size_, target});
    if (position_ != target)
      SQLMemError(SQLMemCode::CompressedBLOBStreamCannotSetStreamPosition, SQLMemCannotSetStreamPosition,
                  {target, position_, size_});
  }
  Append(in, count);
  return count;
}

// Called for each block written, so the descriptor and ratio stay true if a later block fails. The
// caller updates compressedSize_ before this.
void TSQLMemCompressedBLOBStream::Advance(Integer count) {
  size_ += count;
  position_ += count;
  descriptor_.BlockCount = headers_.Count();
  descriptor_.UncompressedSize = size_;
  compressionRatio_ = size_ > 0 ? (1.0 - static_cast<double>(compressedSize_) / static_cast<double>(size_)) * 100.0 : 0;
}

void TSQLMemCompressedBLOBStream::Append(const Byte* data, Integer count) {
  Integer done = 0;
  // Example: block size 4096 and size_ 5000 give filled 904, so block 1 is decompressed and up to
  // 3192 new bytes are merged behind its 904.
  const Int64 filled = size_ % blockSize_;
  if (filled > 0) {
    // The last block is partly filled: it is rewritten in place with the new bytes behind its own.
    const Int64 last = headers_.Count() - 1;
    currentBlock_ = last;
    THeapBlock old;
    DecompressBlock(last, old);
    const Integer n = static_cast<Integer>(std::min<Int64>(count, blockSize_ - filled));
    TSQLMemStreamBuffer merged(static_cast<Integer>(filled + n));
    std::memcpy(merged.Data(), old.Data(), static_cast<size_t>(filled));
    std::memcpy(merged.Data() + filled, data, static_cast<size_t>(n));
    THeapBlock packed;
    const CompressedBlockHeader header = CompressBlock(merged.Data(), static_cast<Integer>(filled + n), packed);
    const CompressedBlockHeader before = headers_.GetHeader(last);
    // The merged block is the last in the chain, so rewriting it at its own position moves nothing
    // behind it, even when its compressed size changes.
    WriteBlockAt(headers_.GetPosition(last), header, packed, SQLMemCode::CompressedBLOBStreamAppendWriteSeek,
                 SQLMemCode::CompressedBLOBStreamAppendWriteHeader, SQLMemCode::CompressedBLOBStreamAppendWriteBlock,
                 false);
    headers_.SetHeader(last, header);
    compressedSize_ += Int64{header.CompressedSize} - before.CompressedSize;
    Advance(n);
    done = n;
  }
  if (done < count) {
    const Int64 blocks = headers_.Count();
    // New blocks start right after the last block's compressed bytes, or at the start position
    // when the chain is empty.
    Int64 at = blocks > 0 ? headers_.GetPosition(blocks - 1) + headers_.GetHeader(blocks - 1).NextOffset
                          : descriptor_.StartPosition;
    StreamSeekChecked(baseStream_, SQLMemCode::CompressedBLOBStreamAppendSeek, at);
    while (done < count) {
      // Every block but the last one written is full, keeping the rule that the header walk
      // checks.
      const Integer n = std::min<Integer>(blockSize_, count - done);
      THeapBlock packed;
      const CompressedBlockHeader header = CompressBlock(data + done, n, packed);
      WriteBlockAt(at, header, packed, SQLMemCode::CompressedBLOBStreamAppendWriteSeek,
                   SQLMemCode::CompressedBLOBStreamAppendWriteHeader, SQLMemCode::CompressedBLOBStreamAppendWriteBlock,
                   false);
      headers_.Append(header, at);
      at += header.NextOffset;
      compressedSize_ += header.CompressedSize;
      Advance(n);
      done += n;
    }
  }
  currentBlock_ = position_ / blockSize_;
}

Int64 TSQLMemCompressedBLOBStream::Seek(Int64 offset, TSeekOrigin origin) {
  // Positions past the end are allowed; Write and SetSize fill the gap with zeros.
  const Int64 target = SeekTarget(offset, origin, position_, size_);
  if (algorithm_ == 0) {
    // The uncompressed form lets the base stream decide and reports the position it actually
    // reached.
    baseStream_.Seek(CheckedAdd(baseOffset_, target), soBeginning);
    position_ = baseStream_.GetPosition() - baseOffset_;
    return position_;
  }
  if (target <= 0) {
    position_ = 0;
    currentBlock_ = 0;
  } else {
    position_ = target;
    currentBlock_ = size_ == 0 ? 0 : position_ / blockSize_;
  }
  return position_;
}

// ---- size changes ----

void TSQLMemCompressedBLOBStream::SetSize(Int64 newSize) {
  keptIndex_ = -1;
  if (newSize < 0) RaiseRangeError();
  if (algorithm_ != 0) {
    // The compressed form grows by appending zero blocks and shrinks by cutting the chain. The raw
    // form sizes the base stream and zeroes the bytes it adds.
    if (newSize > size_) {
      Extend(newSize);
    } else if (newSize < size_) {
      Truncate(newSize);
    }
  } else {
    baseStream_.SetSize(CheckedAdd(baseOffset_, newSize));
    if (newSize > size_) ZeroBase(size_, newSize);
  }
  size_ = newSize;
  descriptor_.UncompressedSize = newSize;
  if (algorithm_ != 0) descriptor_.BlockCount = headers_.Count();
  UpdateSizes();
  if (position_ > size_) position_ = size_;
}

// Zero bytes are appended block by block; the position ends at the new end.
void TSQLMemCompressedBLOBStream::Extend(Int64 newSize) {
  // Example: with size_ 5000, new size 15000 and block size 4096, a 4096-byte zero buffer is
  // written in pieces of 4096, 4096 and 1808. The first piece tops up the partly filled last block
  // through Append.
  const Int64 extension = newSize - size_;
  if (extension <= 0)
    SQLMemError(SQLMemCode::CompressedBLOBStreamExtendInvalidExtensionSize, SQLMemInvalidExtensionSize,
                {newSize, size_, extension});
  position_ = size_;
  TSQLMemStreamBuffer zeros(static_cast<Integer>(std::min<Int64>(blockSize_, extension)), true);
  for (Int64 left = extension; left > 0;) {
    const Integer piece = static_cast<Integer>(std::min<Int64>(zeros.Size(), left));
    const Int64 before = position_;
    const Integer put = Write(zeros.Data(), piece);
    // A short write raises, since the loop would otherwise count bytes that were never appended.
    if (put != piece)
      SQLMemError(SQLMemCode::CompressedBLOBStreamCannotWriteBlockToStream, SQLMemCannotWriteBlockToStream,
                  {before, size_, piece, put});
    left -= piece;
  }
}

// The blocks below the new end stay; the part of the block the end falls into is compressed anew and
// written behind them, and the base stream is cut there. Nothing changes before that block has been
// read and compressed.
void TSQLMemCompressedBLOBStream::Truncate(Int64 newSize) {
  // Example: with block size 4096 and new size 5000, kept is 1 and rest is 904. As newSize is
  // below size_, block kept always exists, so its position is where the chain is cut. A new size
  // of 0 cuts at block 0 and leaves no blocks.
  const Int64 kept = newSize / blockSize_;
  const Int64 rest = newSize % blockSize_;
  const Int64 at = headers_.GetPosition(kept);
  if (rest > 0) {
    THeapBlock old;
    DecompressBlock(kept, old);
    THeapBlock packed;
    const CompressedBlockHeader header = CompressBlock(old.Data(), static_cast<Integer>(rest), packed);
    // The cut drops block kept's old bytes and all later blocks. The shortened block is then
    // written at the same position, ending the base stream right behind it.
    baseStream_.SetSize(at);
    if (baseStream_.GetSize() != at)
      SQLMemError(SQLMemCode::CompressedBLOBStreamTruncateInvalidStreamSize, SQLMemInvalidStreamSize,
                  {baseStream_.GetSize(), at});
    WriteBlockAt(at, header, packed, SQLMemCode::CompressedBLOBStreamTruncateWriteSeek,
                 SQLMemCode::CompressedBLOBStreamTruncateWriteHeader,
                 SQLMemCode::CompressedBLOBStreamTruncateWriteBlock, true);
    headers_.SetHeader(kept, header);
    headers_.SetPosition(kept, at);
    headers_.SetSize(kept + 1);
  } else {
    // Whole blocks only: the chain ends at block kept, whose bytes are no longer needed.
    baseStream_.SetSize(at);
    if (baseStream_.GetSize() != at)
      SQLMemError(SQLMemCode::CompressedBLOBStreamTruncateInvalidStreamSize, SQLMemInvalidStreamSize,
                  {baseStream_.GetSize(), at});
    headers_.SetSize(kept);
  }
}

// The base stream grows without clearing what it adds; a BLOB's new bytes read as zeros.
void TSQLMemCompressedBLOBStream::ZeroBase(Int64 from, Int64 to) {
  StreamSeekChecked(baseStream_, SQLMemCode::CompressedBLOBStreamCannotSetStreamPosition,
                    CheckedAdd(baseOffset_, from));
  // One zero buffer of at most 65536 bytes is reused for the whole range.
  const TSQLMemStreamBuffer zeros(static_cast<Integer>(std::min<Int64>(to - from, 1 << 16)), true);
  for (Int64 left = to - from; left > 0;) {
    const Integer piece = static_cast<Integer>(std::min<Int64>(zeros.Size(), left));
    StreamWriteChecked(zeros.Data(), piece, baseStream_, SQLMemCode::CompressedBLOBStreamCannotWriteBlockToStream);
    left -= piece;
  }
}

void TSQLMemCompressedBLOBStream::UpdateSizes() {
  // compressedSize_ is summed from every header, and the ratio is the percentage saved: 10000
  // bytes stored in 2500 give 75. An empty or uncompressed stream counts its size as stored, with
  // ratio 0.
  if (algorithm_ != 0 && size_ > 0) {
    Int64 total = 0;
    for (Int64 i = 0; i < headers_.Count(); ++i) total += headers_.GetHeader(i).CompressedSize;
    compressedSize_ = total;
    compressionRatio_ = (1.0 - static_cast<double>(compressedSize_) / static_cast<double>(size_)) * 100.0;
  } else {
    compressedSize_ = size_;
    compressionRatio_ = 0;
  }
}

// The size of the whole base stream, not only the bytes of this BLOB.
Int64 TSQLMemCompressedBLOBStream::GetBaseStreamSize() { return baseStream_.GetSize(); }
