/*
 * Tests the bzip2 buffer wrappers. Streams from BZCompressBuf are checked against the library's
 * own one-shot decompressor. BZDecompressBuf is driven with good, cut, damaged and foreign input,
 * and with right, wrong or missing size estimates. Compressed and Decompressed pass each call
 * through CodedBytes, which hands the coder an output block and a size and returns the bytes it
 * produced. Bad input must raise EBZCompressionError or EBZDecompressionError with "error" and the
 * library's negative code. The last test forces an internal library failure and expects
 * EBZip2Error.
 */
#include "engine/foundation/SQLMemBZip2D.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include "tests/engine/foundation/CompressionSamples.h"
#include "tests/engine/foundation/CodecTestSupport.h"

namespace {

// blockSize100k is handed on as given, so the range test below can pass values the library
// refuses.
std::string Compressed(const std::string& data, Integer blockSize100k) {
  return CodedBytes([&](THeapBlock& out, Integer& size) {
    BZCompressBuf(data.data(), static_cast<Integer>(data.size()), out, size, blockSize100k);
  });
}

std::string Decompressed(const std::string& bz, Integer estimate) {
  return CodedBytes([&](THeapBlock& out, Integer& size) {
    BZDecompressBuf(bz.data(), static_cast<Integer>(bz.size()), estimate, out, size);
  });
}

TEST(BZip2Wrapper, EveryBlockSizeWritesAStreamTheLibraryReads) {
  const std::string data = samples::RecordBinary(150000);
  for (Integer blockSize = 1; blockSize <= 9; ++blockSize) {
    SCOPED_TRACE(blockSize);
    const std::string bz = Compressed(data, blockSize);
    // The stream header is "BZh" followed by the block size as one ASCII digit, so block size 3
    // gives "BZh3".
    ASSERT_EQ(bz.substr(0, 3), "BZh");
    EXPECT_EQ(bz[3], static_cast<char>('0' + blockSize));
    std::string back(data.size(), '\0');
    unsigned backSize = static_cast<unsigned>(back.size());
    // The library decompresses into a buffer exactly the original size; the two zeros select its
    // normal memory mode and no verbosity.
    ASSERT_EQ(BZ2_bzBuffToBuffDecompress(back.data(), &backSize, const_cast<char*>(bz.data()),
                                         static_cast<unsigned>(bz.size()), 0, 0),
              BZ_OK);
    EXPECT_EQ(back, data);
    // Estimate 0 leaves the wrapper to size its output itself.
    EXPECT_EQ(Decompressed(bz, 0), data);
  }
}

TEST(BZip2Wrapper, ABlockSizeOutsideOneToNineRaises) {
  for (Integer blockSize : {0, 10, -1}) {
    SCOPED_TRACE(blockSize);
    ExpectCoderRaises<EBZCompressionError>(
        [&](THeapBlock& out, Integer& size) { BZCompressBuf("abc", 3, out, size, blockSize); }, "error -2");
  }
}

TEST(BZip2Wrapper, OutputGrowsPastAMissingOrWrongEstimate) {
  const std::string data = samples::EnglishText(3 * 1024 * 1024);
  const std::string bz = Compressed(data, 9);
  // Estimates of nothing, one byte and the exact size must all return the whole 3 MiB text, so the
  // output block has to grow past a wrong guess.
  for (Integer estimate : {0, 1, static_cast<Integer>(data.size())}) EXPECT_EQ(Decompressed(bz, estimate), data);
}

TEST(BZip2Wrapper, TruncatedOrDamagedStreamsRaiseAndNeverLoop) {
  // Several 100 000-byte blocks, so that a cut stream has already produced output when its input
  // runs out: the library then keeps answering "fine" without moving.
  const std::string data = samples::EnglishText(600000);
  const std::string bz = Compressed(data, 1);
  std::string flipped = bz;
  // XOR with 0x04 flips one bit about a third of the way into the stream.
  flipped[bz.size() / 3] ^= 0x04;
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"cut at 70 %", bz.substr(0, bz.size() * 7 / 10)},
      {"cut at 20 %", bz.substr(0, bz.size() / 5)},
      {"last byte missing", bz.substr(0, bz.size() - 1)},
      {"flipped bit", flipped},
      {"not bzip2", samples::RandomBytes(5000)},
  };
  const std::regex message("error -[0-9]+");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each damaged input is run without and with an exact estimate, so it must fail the same way
    // whether or not the output was sized up front.
    for (Integer estimate : {0, static_cast<Integer>(data.size())}) {
      THeapBlock out;
      Integer size = -1;
      try {
        BZDecompressBuf(c.input.data(), static_cast<Integer>(c.input.size()), estimate, out, size);
        FAIL();
      } catch (const EBZDecompressionError& e) {
        EXPECT_TRUE(std::regex_match(e.Message(), message)) << e.Message();
      }
      // After a failure the output block must be left empty, not half filled.
      EXPECT_TRUE(out.Empty());
    }
  }
  // The input running out before the end of the stream is the library's "unexpected end".
  THeapBlock out;
  Integer size = -1;
  const std::string cut = bz.substr(0, bz.size() * 7 / 10);
  // The inner try checks the exact code and rethrows, so EXPECT_THROW still sees the exception
  // type.
  EXPECT_THROW(
      try { BZDecompressBuf(cut.data(), static_cast<Integer>(cut.size()), 0, out, size); } catch (const EBZDecompressionError& e) {
        EXPECT_EQ(e.Message(), "error -7");
        throw;
      },
      EBZDecompressionError);
}

}  // namespace

// The library's internal consistency failures raise instead of ending the process. A decompressor whose
// private state names no state of its machine runs into one (4001).
TEST(BZip2Wrapper, AnInternalFailureOfTheLibraryRaises) {
  // Zero-initialised, so the allocator fields are null and the library uses its default
  // allocation.
  bz_stream s{};
  ASSERT_EQ(BZ2_bzDecompressInit(&s, 0, 0), BZ_OK);
  // The library's state record starts with the stream's address, then the machine's state number.
  const std::int32_t noSuchState = 999;
  // Writes the invalid state number into the library's private record, just after the stream
  // pointer stored at its start.
  std::memcpy(static_cast<char*>(s.state) + sizeof(bz_stream*), &noSuchState, sizeof noSuchState);
  char in[4] = {'B', 'Z', 'h', '9'};
  char out[16];
  s.next_in = in;
  s.avail_in = sizeof in;
  s.next_out = out;
  s.avail_out = sizeof out;
  try {
    // The decompressor cannot dispatch this state, and the library's report of that must surface
    // as an exception rather than end the process.
    BZ2_bzDecompress(&s);
    ADD_FAILURE() << "no error raised";
  } catch (const EBZip2Error& e) {
    EXPECT_EQ(e.Message(), "Compression Error 4001");
  }
  // The stream must still end normally after the exception, so the library's state is released.
  EXPECT_EQ(BZ2_bzDecompressEnd(&s), BZ_OK);
}
