// A fresh folder under the system's temporary folder for one test, removed with everything in it at
// the end. Paths are built with the platform's delimiter.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "vcl/rtl/OsSeam.h"
#include "vcl/rtl/TextConv.h"

class TempDir {
 public:
  TempDir() {
    // The reserved unique file stays until the end, so that no test program running beside this one is
    // given the same name; the folder beside it carries the name plus ".d". (Deleting the file to make a
    // folder of its name let a parallel program take the name in between.) A folder of that name may
    // be left over from a program that could not remove it (a file still open in it): the name is
    // then kept reserved too, and the next one is tried.
    std::vector<WideString> leftOver;
    for (int tries = 0; tries < 16 && path_.empty(); ++tries) {
      reserved_ = os::CreateTempFileName(os::TempFolder(), u"QNT");
      if (reserved_.empty()) break;
      if (os::CreateDir(reserved_ + u".d")) {
        path_ = reserved_ + u".d";
      } else {
        leftOver.push_back(std::exchange(reserved_, WideString()));
      }
    }
    const Cardinal error = os::LastError();
    for (const WideString& name : leftOver) os::DeleteFile(name);
    if (path_.empty()) {
      ADD_FAILURE() << "cannot make a test folder, error " << error;
      path_ = reserved_ + u".d";
    }
    path_ += os::PathDelimiter();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path_), ec);
    // A folder that stays keeps its name reserved, so that no later test is given it.
    if (!reserved_.empty() && !os::DirectoryExists(path_)) os::DeleteFile(reserved_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending in a delimiter.
  const WideString& Path() const { return path_; }
  // A name inside the folder; "/" in relative separates folders on both platforms.
  WideString operator/(std::u16string_view relative) const {
    WideString r = path_;
    for (char16_t c : relative) r += c == u'/' ? os::PathDelimiter() : c;
    return r;
  }
  AnsiString Ansi(std::u16string_view relative) const { return Utf16ToCp1250(*this / relative); }

 private:
  WideString reserved_;
  WideString path_;
};
