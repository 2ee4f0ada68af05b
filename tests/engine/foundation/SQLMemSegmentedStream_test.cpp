// The segmented memory stream against a string as the model: random writes (across segment joints,
// past the end), reads, seeks and size changes keep both the same; the copies to and from other
// streams move exactly what the other side takes or gives; segments are never moved or lost.
#include "engine/foundation/SQLMemSegmentedStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include "tests/engine/foundation/EngineTestSupport.h"
#include "vcl/rtl/Stream.h"

namespace {

using SegmentedStream = EngineBlocksTest;

// Reads the whole stream from the start.
std::string Content(TSQLMemSegmentedStream& stream) {
  std::string out(static_cast<std::size_t>(stream.GetSize()), '\0');
  stream.Seek(0, soBeginning);
  if (!out.empty()) {
    EXPECT_EQ(stream.Read(out.data(), static_cast<Integer>(out.size())), static_cast<Integer>(out.size()));
  }
  return out;
}

TEST_F(SegmentedStream, FollowsAStringThroughRandomOperations) {
  const unsigned seed = 20261212;
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  TSQLMemSegmentedStream stream;
  std::string model;
  Int64 position = 0;
  for (int step = 0; step < 1500; ++step) {
    const unsigned what = random() % 10;
    if (what < 5) {  // write up to 40 000 bytes somewhere up to a little past the end
      const auto at = static_cast<Int64>(random() % (model.size() + 100));
      std::string bytes(random() % 40000 + 1, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      stream.Seek(at, soBeginning);
      ASSERT_EQ(stream.Write(bytes.data(), static_cast<Integer>(bytes.size())), static_cast<Integer>(bytes.size()));
      if (static_cast<std::size_t>(at) > model.size()) {
        // The gap's bytes are undefined: the model takes what the stream holds there.
        std::string gap(static_cast<std::size_t>(at) - model.size(), '\0');
        stream.Seek(static_cast<Int64>(model.size()), soBeginning);
        ASSERT_EQ(stream.Read(gap.data(), static_cast<Integer>(gap.size())), static_cast<Integer>(gap.size()));
        model += gap;
      }
      model.replace(static_cast<std::size_t>(at), std::min(bytes.size(), model.size() - static_cast<std::size_t>(at)), bytes);
      position = at + static_cast<Int64>(bytes.size());
      stream.Seek(position, soBeginning);
    } else if (what < 8) {  // read from somewhere, possibly running past the end
      position = static_cast<Int64>(random() % (model.size() + 10));
      stream.Seek(position, soBeginning);
      std::string got(random() % 100000 + 1, '\0');
      const Integer n = stream.Read(got.data(), static_cast<Integer>(got.size()));
      const std::size_t expected =
          static_cast<std::size_t>(position) >= model.size() ? 0 : std::min(got.size(), model.size() - static_cast<std::size_t>(position));
      ASSERT_EQ(static_cast<std::size_t>(n), expected) << "step " << step;
      ASSERT_EQ(got.substr(0, expected), model.substr(std::min(model.size(), static_cast<std::size_t>(position)), expected))
          << "step " << step;
      position += n;
    } else if (what < 9) {  // shrink or grow
      const auto size = static_cast<std::size_t>(random() % (model.size() * 2 + 1000));
      stream.SetSize(static_cast<Int64>(size));
      if (size < model.size()) model.resize(size);
      else model += Content(stream).substr(model.size());
      position = std::min<Int64>(position, static_cast<Int64>(size));
      stream.Seek(position, soBeginning);
    } else if (random() % 20 == 0) {  // now and then, empty it
      stream.SetSize(0);
      model.clear();
      position = 0;
      EXPECT_EQ(stream.Capacity(), 0);
    }
    ASSERT_EQ(stream.GetSize(), static_cast<Int64>(model.size())) << "step " << step;
    ASSERT_GE(stream.Capacity(), stream.GetSize());
  }
  EXPECT_EQ(Content(stream), model);
}

TEST_F(SegmentedStream, CopiesToAndFromStreamsMoveWhatTheOtherSideTakes) {
  std::string text(3 * 1024 * 1024 + 77, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
  TSQLMemSegmentedStream stream;
  stream.WriteBuffer("head", 4);
  TStringStream source(text);
  EXPECT_EQ(stream.WriteFromStream(source, static_cast<Int64>(text.size())), static_cast<Int64>(text.size()));
  EXPECT_EQ(Content(stream), "head" + text);

  // A source that ends early: only what it gave is kept.
  TStringStream shortSource(text.substr(0, 100000));
  stream.Seek(0, soEnd);
  EXPECT_EQ(stream.WriteFromStream(shortSource, 200000), 100000);
  EXPECT_EQ(stream.GetSize(), static_cast<Int64>(4 + text.size() + 100000));

  // Reading out from inside a segment to past the end.
  TStringStream dest;
  stream.Seek(4 + 1000000, soBeginning);
  const Int64 left = stream.GetSize() - stream.GetPosition();
  EXPECT_EQ(stream.ReadToStream(dest, left + 50), left);
  EXPECT_EQ(dest.DataString(), (text + text.substr(0, 100000)).substr(1000000));
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
  EXPECT_EQ(stream.ReadToStream(dest, 10), 0);
}

}  // namespace
