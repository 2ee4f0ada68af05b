// A file read whole into a new buffer, as a program that loads a file at its start reads it: the
// anchors of the load timings read their input this way.
#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot read " + path);
  std::fseek(f, 0, SEEK_END);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  const bool complete = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!complete) throw std::runtime_error("cannot read " + path);
  return bytes;
}

}  // namespace bench
