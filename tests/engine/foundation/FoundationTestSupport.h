// Helpers shared by the foundation tests: the code and message of a raised engine error, a stream's
// bytes, and a memory stream that takes only so many bytes, to make writes fail part way.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/foundation/SQLMemExcept.h"
#include "engine/foundation/SQLMemStreams.h"
#include "vcl/rtl/AnsiStrings.h"
#include "vcl/rtl/Stream.h"

// Runs f, which must raise ESQLMemException, and returns the exception's code and full message.
template <class F>
std::pair<Integer, AnsiString> EngineErrorOf(F&& f) {
  try {
    f();
  } catch (const ESQLMemException& e) {
    return {e.NativeError(), e.Message()};
  }
  ADD_FAILURE() << "no ESQLMemException raised";
  return {0, ""};
}

// The whole of a stream's bytes, read from its start.
inline std::vector<Byte> ReadAll(TStream& s) {
  std::vector<Byte> all(static_cast<size_t>(s.GetSize()));
  s.SetPosition(0);
  s.ReadBuffer64(all.data(), static_cast<Int64>(all.size()));
  return all;
}

// A memory stream (the engine's by default) that takes at most room more bytes: a write past it is
// short.
template <class Base = TSQLMemMemoryStream>
class RoomLimitedStream : public Base {
 public:
  explicit RoomLimitedStream(Int64 room) : room_(room) {}
  using TStream::Seek;
  using TStream::SetSize;
  Integer Write(const void* buffer, Integer count) override {
    const Integer n = static_cast<Integer>(std::clamp<Int64>(room_, 0, count));
    room_ -= n;
    return Base::Write(buffer, n);
  }

 private:
  Int64 room_;
};
