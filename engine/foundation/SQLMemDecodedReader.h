// A forward stream over plain bytes that a decoder hands out a room at a time (a zlib stream coded in
// one go, or one in the writer's fixed pieces): Read serves the room being read and asks the decoder
// for the next one at its end; a move forward skips decoded bytes, a move back stays within the room
// being read (EStreamError otherwise, with the reader's own words).
#pragma once
#include <cstddef>

#include "vcl/rtl/Stream.h"
#include "vcl/rtl/SysTypes.h"

class TDecodedReader : public TStream {
 public:
  // The decoded bytes in order; fewer than count only at the end of the stream.
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void*, Integer) override { return 0; }
  using TStream::Seek;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 GetSize() override { return plainSize_; }

 protected:
  // plainSize: the bytes the stream decodes to; backTooFar: the text of a move back out of the room.
  TDecodedReader(Int64 plainSize, const char* backTooFar) : plainSize_(plainSize), backTooFar_(backTooFar) {}

  // Decodes the next room and shows it (ShowRoom); false at the end of the stream.
  virtual bool NextRoom() = 0;
  // The room read from now on, from its first byte.
  void ShowRoom(Byte* bytes, std::size_t size) noexcept {
    room_ = bytes;
    roomSize_ = size;
    roomAt_ = 0;
  }
  // The bytes of the room before the reading place, and those after it (from RoomPlace on).
  std::size_t RoomRead() const noexcept { return roomAt_; }
  std::size_t RoomLeft() const noexcept { return roomSize_ - roomAt_; }
  Byte* RoomPlace() const noexcept { return room_ + roomAt_; }
  // Reads past count bytes of the room (at most RoomLeft) without copying them.
  void Pass(std::size_t count) noexcept {
    roomAt_ += count;
    position_ += static_cast<Int64>(count);
  }

  const Int64 plainSize_;

 private:
  Int64 position_ = 0;
  Byte* room_ = nullptr;
  std::size_t roomSize_ = 0;
  std::size_t roomAt_ = 0;
  const char* backTooFar_;
};
