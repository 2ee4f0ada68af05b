// The engine's one-shot buffer coders fill a heap block and report its size; these run one inside a
// test and check that contract, so that each codec's tests speak only of their own bytes and errors.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "engine/foundation/SQLMemHeapBlock.h"
#include "engine/foundation/SQLMemTypes.h"

// Runs code(out, size) and returns the block as text; the size it reports must be the block's.
template <typename Code>
std::string CodedBytes(Code code) {
  THeapBlock out;
  Integer size = -1;
  code(out, size);
  EXPECT_EQ(out.Size(), static_cast<std::size_t>(size));
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// Runs code(out, size), which must raise E with that message and leave an empty block of size 0.
template <typename E, typename Code>
void ExpectCoderRaises(Code code, const std::string& message) {
  THeapBlock out;
  Integer size = -1;
  try {
    code(out, size);
    ADD_FAILURE() << "no exception";
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(size, 0);
}
