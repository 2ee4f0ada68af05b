// A fuzz target's entry point run over its seed inputs as a GoogleTest test: the ordinary trees build
// every target with this main instead of libFuzzer's, so each keeps compiling and its seeds keep
// running clean under the sanitizers. The files and folders to replay are the program's arguments
// (after GoogleTest's own); a folder gives every file in it, in name order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/CrashNote.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// A target with a custom mutator refers to libFuzzer's own; a replay never mutates.
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerMutate(std::uint8_t*, std::size_t, std::size_t) {
  std::fprintf(stderr, "LLVMFuzzerMutate called during a replay\n");
  std::abort();
}

namespace {

std::vector<std::filesystem::path>& Seeds() {
  static std::vector<std::filesystem::path> seeds;
  return seeds;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzReplay, EverySeedRunsClean) {
  ASSERT_FALSE(Seeds().empty()) << "no seed inputs were named";
  for (const std::filesystem::path& seed : Seeds()) {
    SCOPED_TRACE(seed.string());
    const std::vector<std::uint8_t> bytes = ReadFile(seed);
    SetCrashNote("seed input " + seed.string());
    // libFuzzer hands a target a valid pointer even for an empty input.
    const std::uint8_t none = 0;
    EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size()), 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  InstallCrashNote();
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      if (files.empty()) {
        std::fprintf(stderr, "replay: %s holds no seed inputs\n", argv[i]);
        return 2;
      }
      Seeds().insert(Seeds().end(), files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(path)) {
      Seeds().push_back(path);
    } else {
      std::fprintf(stderr, "replay: no such seed input %s\n", argv[i]);
      return 2;
    }
  }
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  return RUN_ALL_TESTS();
}
