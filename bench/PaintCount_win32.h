// What the Windows timing programs print beside their times: the paints (WM_PAINT, WM_NCPAINT) each
// window class of this thread received while a count ran, sent or through the queue, and the pixels
// of their update rectangles; and every message by window class, for where a key's work goes. Each
// message counted can also be passed on in its order (OnMessage), as a test that orders paints wants.
#pragma once
#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace bench {

class PaintCount {
 public:
  PaintCount() = default;
  ~PaintCount() { Stop(); }
  PaintCount(const PaintCount&) = delete;
  PaintCount& operator=(const PaintCount&) = delete;

  // Counts (adding to what it counted before) from Start until Stop; one count at a time.
  void Start() {
    if (active_ != nullptr) return;
    active_ = this;
    sent_ = SetWindowsHookExW(WH_CALLWNDPROC, Sent, nullptr, GetCurrentThreadId());
    queued_ = SetWindowsHookExW(WH_GETMESSAGE, Queued, nullptr, GetCurrentThreadId());
  }
  void Stop() {
    if (active_ != this) return;
    active_ = nullptr;
    UnhookWindowsHookEx(queued_);
    UnhookWindowsHookEx(sent_);
  }

  // Called with every message counted (sent or taken from the queue), in the order they came.
  std::function<void(HWND window, UINT message)> OnMessage;

  const std::map<std::wstring, int>& Paints() const { return paints_; }
  // " CLASS 0xMSG N.N;" per `per` for each window class and message that came at least once per `per`.
  void PrintMessages(int per) const {
    for (const auto& [key, count] : messages_)
      if (count >= per) std::printf(" %ls 0x%04X %.1f;", key.first.c_str(), key.second, double(count) / per);
    std::printf("\n");
  }
  // " CLASS N; ..." of the paints, then a line of the pixels each class painted divided by `per`
  // ("pixels per `unit`:").
  void Print(const char* unit, int per) const {
    for (const auto& [name, count] : paints_) std::printf(" %ls %d;", name.c_str(), count);
    std::printf("\n  pixels per %s:", unit);
    for (const auto& [name, area] : area_) std::printf(" %ls %lld;", name.c_str(), area / per);
    std::printf("\n");
  }

 private:
  void Count(HWND window, UINT message) {
    if (OnMessage) OnMessage(window, message);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    ++messages_[{name, message}];
    if (message != WM_PAINT && message != WM_NCPAINT) return;
    ++paints_[std::wstring(name) + (message == WM_NCPAINT ? L" (frame)" : L"")];
    RECT r{};
    if (message == WM_PAINT && GetUpdateRect(window, &r, FALSE))
      area_[name] += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  }
  static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code >= 0 && active_ != nullptr) active_->Count(call->hwnd, call->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK Queued(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && active_ != nullptr) active_->Count(msg->hwnd, msg->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline PaintCount* active_ = nullptr;
  HHOOK sent_ = nullptr;
  HHOOK queued_ = nullptr;
  std::map<std::wstring, int> paints_;
  std::map<std::wstring, long long> area_;
  std::map<std::pair<std::wstring, UINT>, int> messages_;
};

}  // namespace bench
