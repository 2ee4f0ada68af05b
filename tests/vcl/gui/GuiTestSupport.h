// Helpers of the GUI tests: pumping the message queue, running code from inside a modal loop, faking
// the keyboard's modifier state, a private Application for tests that end the message loop, pixel
// and window text reads, and forms read from a definition text.
#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "vcl/gui/Application.h"
#include "vcl/gui/Button.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/GuiClasses.h"
#include "vcl/gui/UtilWindow.h"
#include "vcl/rtl/FormResource.h"
#include "vcl/rtl/PropertyTable.h"

namespace guitest {

inline void Pump() { Application->ProcessMessages(); }

// A 75 x 25 button of the form at (left, top) that counts its clicks in `clicks`: the form's default
// button (Enter) or its cancel button (Esc).
enum class TButtonRole { Default, Cancel };
inline TButton* AddCountingButton(TForm* form, int left, int top, TButtonRole role, int& clicks) {
  TButton* button = New<TButton>(form);
  button->SetBounds(left, top, 75, 25);
  if (role == TButtonRole::Default)
    button->SetDefault(true);
  else
    button->SetCancel(true);
  button->SetParent(form);
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  return button;
}

// Pumps messages (waiting for them in between) until the condition holds or about `ms` (two seconds
// unless told) have passed; false on the time-out.
template <class F>
bool PumpUntil(F done, DWORD ms = 2000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Application->ProcessMessages();
  }
  return true;
}

// Pumps messages for about that many milliseconds.
inline void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Application->ProcessMessages();
  }
}

// Runs an action once the message loop (ProcessMessages, ShowModal...) gets to it.
inline void RunLater(std::function<void()> action) {
  struct Runner {
    HWND window = nullptr;
    std::function<void()> action;
  };
  auto* runner = new Runner{nullptr, std::move(action)};
  runner->window = AllocateHWnd(TWndMethod::FromFunction([runner](TMessage& m) {
    if (m.Msg == WM_USER + 1) {
      HWND window = runner->window;
      std::function<void()> act = std::move(runner->action);
      delete runner;
      DeallocateHWnd(window);
      act();
      return;
    }
    m.Result = DefWindowProcW(runner->window, m.Msg, m.WParam, m.LParam);
  }));
  PostMessageW(runner->window, WM_USER + 1, 0, 0);
}

// Whether the window's thread has its caret in that window (the window made one and kept it).
inline bool CaretIn(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) != FALSE && info.hwndCaret == window;
}

// Posts a key press (down and up) to a window, as the keyboard would.
inline void PostKey(HWND window, WORD key) {
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  PostMessageW(window, WM_KEYDOWN, key, 1 | (scan << 16));
  PostMessageW(window, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

// Holds the given keys down in this thread's keyboard state; everything is released at the end.
class KeysDown {
 public:
  explicit KeysDown(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int k : keys) state[k] = 0x80;
    SetKeyboardState(state);
  }
  ~KeysDown() {
    BYTE state[256] = {};
    SetKeyboardState(state);
  }
  KeysDown(const KeysDown&) = delete;
  KeysDown& operator=(const KeysDown&) = delete;
};

// Types one character into the window and lets it handle it.
inline void TypeInto(HWND window, char16_t c) {
  PostMessageW(window, WM_CHAR, c, 1);
  Pump();
}

// Presses the key in the window with the modifier keys `down` held, and lets the window handle it.
inline void PressIn(HWND window, WORD key, std::initializer_list<int> down = {}) {
  KeysDown keys(down);
  PostKey(window, key);
  Pump();
}

// A private Application for the test's lifetime (main form, Terminate and WM_QUIT stay with it).
class FreshApplication {
 public:
  FreshApplication() : app_(new TApplication(nullptr)), saved_(Application) {
    Application = app_.get();
    app_->Initialize();
  }
  ~FreshApplication() {
    app_->ProcessMessages();
    app_.reset();
    Application = saved_;
  }
  TApplication* operator->() const { return app_.get(); }
  FreshApplication(const FreshApplication&) = delete;
  FreshApplication& operator=(const FreshApplication&) = delete;

 private:
  std::unique_ptr<TApplication> app_;
  TApplication* saved_;
};

// The colour of a window's client pixel as painted on screen (CLR_INVALID when not visible).
inline COLORREF ClientPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// Registers a window class of this process's module with the window procedure. A class of that name
// registered before stays as it was.
inline void RegisterWindowClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = proc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = name;
  RegisterClassW(&cls);
}

// The window's text as the window holds it (UTF-16).
inline std::u16string WindowText(HWND window) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()))));
  return text;
}

// A component name as a template argument.
template <std::size_t N>
struct TFieldName {
  constexpr TFieldName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: implicit on purpose
  char text[N];
};

// A form whose definition holds one control of class C under the component name `name`.
template <class C, TFieldName name>
class TOneControlForm : public TForm {
 public:
  using TForm::TForm;
  C* control = nullptr;
  void DefineFields(TFieldTable& fields) override { fields.Add(name.text, control); }
};

// A form of class F read from a definition text: F is registered under className (with the GUI
// classes), and the text only for as long as the form is being made.
template <class F>
std::unique_ptr<F> FormFromDefinition(const char* className, std::string text) {
  RegisterGuiClasses();
  RegisterStreamedClass<F, TForm>(className);
  RegisterDefinitionText(className, std::move(text));
  struct Unregister {
    const char* name;
    ~Unregister() { UnregisterDefinitionText(name); }
  } unregister{className};
  return std::unique_ptr<F>(New<F>(nullptr));
}

inline std::wstring WindowClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return name;
}

}  // namespace guitest
