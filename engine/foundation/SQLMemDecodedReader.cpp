/*
 * Read copies decoded bytes out of the current room and calls NextRoom whenever that room runs
 * dry; Seek steps back only inside the current room and moves forward by passing bytes, stopping
 * early at the end of the stream.
 */
#include "engine/foundation/SQLMemDecodedReader.h"

#include <algorithm>
#include <cstring>

#include "vcl/rtl/Exceptions.h"

Integer TDecodedReader::Read(void* buffer, Integer count) {
  if (count <= 0) return 0;
  Byte* to = static_cast<Byte*>(buffer);
  Integer done = 0;
  while (done < count) {
    if (RoomLeft() == 0 && !NextRoom()) break;
    const std::size_t n = std::min(RoomLeft(), static_cast<std::size_t>(count - done));
    std::memcpy(to + done, RoomPlace(), n);
    Pass(n);
    done += static_cast<Integer>(n);
  }
  return done;
}

Int64 TDecodedReader::Seek(Int64 offset, TSeekOrigin origin) {
  const Int64 target = SeekTarget(offset, origin, position_, plainSize_);
  if (target < position_) {
    // Only the roomAt_ bytes already read from this room are still held, so a step back past them
    // cannot be served.
    if (position_ - target > static_cast<Int64>(roomAt_)) throw EStreamError(backTooFar_);
    roomAt_ -= static_cast<std::size_t>(position_ - target);
    position_ = target;
  }
  while (position_ < target) {
    if (RoomLeft() == 0 && !NextRoom()) break;
    Pass(static_cast<std::size_t>(std::min<Int64>(target - position_, static_cast<Int64>(RoomLeft()))));
  }
  return position_;
}
