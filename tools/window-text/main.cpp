// Prints the text of a running program's window, as UTF-8 and byte for byte: the first visible
// top-level window of the class named, or its first child of the child class named (WM_GETTEXT, so
// an edit box of another process gives its whole text). tools/typing-check reads back with it what
// Wine's notepad received of the text it typed.
//
//   window_text CLASS [CHILD_CLASS]   (exit 0: printed; 1: no such window)
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Wide(const char* text) {
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: window_text CLASS [CHILD_CLASS]\n");
    return 2;
  }
  HWND window = FindWindowW(Wide(argv[1]).c_str(), nullptr);
  if (window != nullptr && argc > 2) window = FindWindowExW(window, nullptr, Wide(argv[2]).c_str(), nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "window_text: no window %s%s%s\n", argv[1], argc > 2 ? " / " : "", argc > 2 ? argv[2] : "");
    return 1;
  }
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(got));
  const std::string utf8 = Utf8(text);
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  return 0;
}
