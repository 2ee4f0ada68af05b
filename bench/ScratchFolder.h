// A folder in the system's temporary directory for one benchmark process's files, removed with it.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "vcl/rtl/AnsiStrings.h"

namespace bench {

class ScratchFolder {
 public:
  // The folder is named prefix followed by the process id.
  explicit ScratchFolder(const char* prefix)
      : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The path of the file `name` in the folder.
  AnsiString File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace bench
