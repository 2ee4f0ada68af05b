/*
 * Forwards reads, seeks and size queries straight to the compressed stream. Writes and size
 * changes first check the open mode, then set Modified.
 */
#include "engine/storage/SQLMemLocalBLOBStream.h"

#include "engine/foundation/SQLMemConst.h"
#include "engine/foundation/SQLMemErrorCodes.h"
#include "engine/foundation/SQLMemExcept.h"

TSQLMemLocalBLOBStream::TSQLMemLocalBLOBStream(std::unique_ptr<TSQLMemCompressedBLOBStream> blobStream,
                                               std::unique_ptr<TStream> baseStream, Integer fieldNo, Byte mode,
                                               TSQLMemCursor* recordContext)
    : blobStream_(std::move(blobStream)),
      baseStream_(std::move(baseStream)),
      fieldNo_(fieldNo),
      mode_(mode),
      recordContext_(recordContext) {}

// The compressed stream is reset before the members are destroyed, so it never outlives the base
// stream it works over.
TSQLMemLocalBLOBStream::~TSQLMemLocalBLOBStream() {
  // The compressed stream refers to the base stream, so it goes first.
  blobStream_.reset();
  // release() gives up ownership without deleting, so the other owner's base stream stays alive.
  if (KeepBaseStream) (void)baseStream_.release();
}

void TSQLMemLocalBLOBStream::CheckWritable(TSQLMemErrorCode code) const {
  // Each caller passes its own error code, so the raised error tells a write apart from a size
  // change.
  if (mode_ == bomRead) SQLMemError(code, SQLMemCannotWriteReadOnlyStream);
}

Integer TSQLMemLocalBLOBStream::Read(void* buffer, Integer count) { return blobStream_->Read(buffer, count); }

Integer TSQLMemLocalBLOBStream::Write(const void* buffer, Integer count) {
  CheckWritable(SQLMemCode::LocalBLOBFieldAlreadyOpened);
  const Integer written = blobStream_->Write(buffer, count);
  // A write that moves no bytes leaves Modified as it was.
  if (written > 0) Modified = true;
  return written;
}

Int64 TSQLMemLocalBLOBStream::Seek(Int64 offset, TSeekOrigin origin) { return blobStream_->Seek(offset, origin); }

void TSQLMemLocalBLOBStream::SetSize(Int64 newSize) {
  CheckWritable(SQLMemCode::LocalBLOBStreamSetSizeCheckWritable);
  blobStream_->SetSize(newSize);
  // The size is compared after the call, not with the old size. So SetSize(10) on a 10-byte value
  // also sets Modified.
  if (blobStream_->GetSize() == newSize) Modified = true;
}

Int64 TSQLMemLocalBLOBStream::GetSize() { return blobStream_->GetSize(); }
