// What the zlib and bzip2 wrappers share to run a library stream over whole buffers: both libraries
// name their stream's input and output fields alike, both wrappers grow the output as the library asks
// for room, and both end an initialised stream on every path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/foundation/SQLMemHeapBlock.h"
#include "vcl/rtl/SysTypes.h"

inline std::int64_t RoundUp256(std::int64_t n) { return (n + 255) / 256 * 256; }

// A cleared stream whose library takes its memory through alloc and free, reading inSize bytes at
// inBuf and writing into the room bytes at out; the libraries' init calls leave these fields as
// they are.
template <class Stream, class Alloc, class Free>
Stream NewCodecStream(Alloc alloc, Free free, const void* inBuf, Integer inSize, Byte* out, std::int64_t room) {
  Stream stream{};
  if constexpr (requires { stream.bzalloc; }) {
    stream.bzalloc = alloc;
    stream.bzfree = free;
  } else {
    stream.zalloc = alloc;
    stream.zfree = free;
  }
  stream.next_in = reinterpret_cast<decltype(stream.next_in)>(const_cast<void*>(inBuf));
  stream.avail_in = static_cast<decltype(stream.avail_in)>(inSize);
  stream.next_out = reinterpret_cast<decltype(stream.next_out)>(out);
  stream.avail_out = static_cast<decltype(stream.avail_out)>(room);
  return stream;
}

// Grows out to capacity bytes; the library's output continues after the produced bytes.
template <class Stream>
void GrowOutput(Stream& stream, THeapBlock& out, std::int64_t produced, std::int64_t capacity) {
  out.Resize(static_cast<std::size_t>(capacity));
  stream.next_out = reinterpret_cast<decltype(stream.next_out)>(out.Data() + produced);
  stream.avail_out = static_cast<decltype(stream.avail_out)>(capacity - produced);
}

// Ends an initialised stream with the library's End call when it goes, also when a step raises.
// Finish is the owner's own end call, whose result counts.
template <class Stream, auto End>
class TCodecStreamEnd {
 public:
  explicit TCodecStreamEnd(Stream& stream) : stream_(&stream) {}
  ~TCodecStreamEnd() {
    if (stream_ != nullptr) End(stream_);
  }
  TCodecStreamEnd(const TCodecStreamEnd&) = delete;
  TCodecStreamEnd& operator=(const TCodecStreamEnd&) = delete;
  int Finish() { return End(std::exchange(stream_, nullptr)); }

 private:
  Stream* stream_;
};
