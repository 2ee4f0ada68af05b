// A script of stream steps and the player that runs it against any TStream: each step says what is
// done, with what, and what it must give. The streams of the component library and the engine's own
// follow the same seek, size, read and write rules, so their tests write scripts for one player.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "vcl/rtl/Stream.h"

enum class StreamOp { Write, Read, Seek, Seek32, SetSize, SetSize32, Check };

// Write writes the whole of data and expects result bytes written. Read asks for arg bytes, expects
// result of them and compares them with data. Seek and Seek32 (the 32-bit overload) go to arg from
// origin and expect the position result. SetSize and SetSize32 set the size to arg. Check expects Size
// arg and Position result.
struct StreamStep {
  StreamOp op;
  Int64 arg;
  int origin;
  const char* data;
  Int64 result;
};

// The opening every stream plays first: from empty, "hello" written, read back in a full and a short
// read, and the position moved from the end and from the current position, to 4.
// clang-format off
inline constexpr StreamStep kStreamScriptOpening[] = {
    {StreamOp::Check, 0, 0, nullptr, 0},
    {StreamOp::Read, 4, 0, "", 0},                     // nothing to read in an empty stream
    {StreamOp::Write, 0, 0, "hello", 5},
    {StreamOp::Check, 5, 0, nullptr, 5},
    {StreamOp::Seek, 0, 0, nullptr, 0},
    {StreamOp::Read, 3, 0, "hel", 3},
    {StreamOp::Read, 10, 0, "lo", 2},                  // a short read gives exactly what is left
    {StreamOp::Read, 10, 0, "", 0},
    {StreamOp::Seek, -2, 2, nullptr, 3},               // from the end
    {StreamOp::Seek, 1, 1, nullptr, 4},                // from the current position
};
// clang-format on

inline void PlayStreamScript(TStream& s, std::span<const StreamStep> script) {
  int index = 0;
  for (const StreamStep& step : script) {
    SCOPED_TRACE("step " + std::to_string(index++));
    switch (step.op) {
      case StreamOp::Write: {
        const Integer n = static_cast<Integer>(std::strlen(step.data));
        EXPECT_EQ(s.Write(step.data, n), step.result);
        break;
      }
      case StreamOp::Read: {
        std::string buffer(static_cast<size_t>(step.arg), '\x7F');
        const Integer n = s.Read(buffer.data(), static_cast<Integer>(step.arg));
        ASSERT_EQ(n, step.result);
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(std::max(n, 0))),
                  std::string(step.data, static_cast<size_t>(step.result)));
        break;
      }
      case StreamOp::Seek:
        EXPECT_EQ(s.Seek(step.arg, static_cast<TSeekOrigin>(step.origin)), step.result);
        break;
      case StreamOp::Seek32:
        EXPECT_EQ(s.Seek(static_cast<Integer>(step.arg), static_cast<Word>(step.origin)), step.result);
        break;
      case StreamOp::SetSize: s.SetSize(step.arg); break;
      case StreamOp::SetSize32: s.SetSize(static_cast<Integer>(step.arg)); break;
      case StreamOp::Check:
        EXPECT_EQ(s.GetSize(), step.arg);
        EXPECT_EQ(s.GetPosition(), step.result);
        break;
    }
  }
}
