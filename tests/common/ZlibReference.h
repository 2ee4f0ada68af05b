// Plain zlib as the tests' reference writer: streams compressed by zlib itself, so that a test shows our
// readers take what any zlib writes.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

// A zlib stream of data at the given level (0 = stored blocks, whose size is predictable).
inline std::string ZlibCompress(const std::string& data, int level = 9) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                      static_cast<uLong>(data.size()), level),
            Z_OK);
  out.resize(size);
  return out;
}
