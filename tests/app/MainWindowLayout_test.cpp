// One layout of the diary's main window at a new size, skinned and shown: every control inside is
// sized once (the left panel's share of the width is part of the same layout, not a second one after
// it) and nothing inside is painted while the layout runs; the controls paint once afterwards, from
// the queue, and end where a layout from scratch puts them.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "app/uMain.h"
#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemSettings.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/GuiClasses.h"
#include "vcl/gui/GuiTestSupport.h"
#include "vcl/rtl/FileUtils.h"
#include "tests/app/QuietMainForm.h"

namespace {

// What the windows inside the form are sent while the hook lives: sizes and paints per window. A
// thread hook of sent messages sees UpdateWindow's and RedrawWindow's synchronous paints, not the
// ones the queue dispatches later.
class TLayoutCountHook {
 public:
  explicit TLayoutCountHook(HWND form) : form_(form) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
  }
  ~TLayoutCountHook() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  TLayoutCountHook(const TLayoutCountHook&) = delete;
  TLayoutCountHook& operator=(const TLayoutCountHook&) = delete;

  bool Hooked() const { return hook_ != nullptr; }

  std::map<HWND, int> sizes;
  std::map<HWND, int> paints;  // WM_PAINT, WM_NCPAINT, WM_ERASEBKGND

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && current_ != nullptr && IsChild(current_->form_, sent->hwnd)) {
      if (sent->message == WM_SIZE) ++current_->sizes[sent->hwnd];
      if (sent->message == WM_PAINT || sent->message == WM_NCPAINT || sent->message == WM_ERASEBKGND)
        ++current_->paints[sent->hwnd];
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  inline static TLayoutCountHook* current_ = nullptr;
  HWND form_;
  HHOOK hook_ = nullptr;
};

std::string NameOf(TfrmMain& form, HWND window) {
  TWinControl* control = FindControl(window);
  if (control != nullptr && control->Owner() == &form) return control->Name().c_str();
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  std::string text;
  for (const wchar_t* c = name; *c != 0; ++c) text += static_cast<char>(*c);
  return "(" + text + ")";
}

struct TSizeStep {
  const char* what;
  int width;
  int height;
};

}  // namespace

TEST(MainWindowLayout, OneSizeLaysEachControlOutOnceWithoutPaintingInside) {
  std::unique_ptr<TfrmMain> form = apptest::MakeQuietMainForm();
  form->HandleNeeded();
  const HWND window = form->Handle();
  SetWindowPos(window, nullptr, 100, 80, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  guitest::Pump();

  const TSizeStep steps[] = {
      {"wider and taller", 700, 530},
      {"narrower and shorter", 660, 500},
      {"wider only", 760, 500},
      {"taller only", 760, 560},
      {"back to the smallest", 640, 480},
  };
  // The controls' windows, as the program's showing of the form makes them.
  form->Memo1->HandleNeeded();
  form->DBG1->HandleNeeded();
  guitest::Pump();
  TLayoutCountHook hook(window);
  ASSERT_TRUE(hook.Hooked());
  for (const TSizeStep& step : steps) {
    SCOPED_TRACE(step.what);
    hook.sizes.clear();
    hook.paints.clear();
    SetWindowPos(window, nullptr, 0, 0, step.width, step.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const std::map<HWND, int> sizes = hook.sizes;
    const std::map<HWND, int> paints = hook.paints;
    guitest::Pump();  // the controls paint from the queue

    EXPECT_FALSE(sizes.empty()) << "the controls inside are laid out at the new size";
    for (const auto& [child, count] : sizes) EXPECT_EQ(count, 1) << NameOf(*form, child) << " sized more than once";
    for (const auto& [child, count] : paints) EXPECT_EQ(count, 0) << NameOf(*form, child) << " painted during the layout";

    // Where a layout ends: the left panel holds a third of the main panel, the splitter and the right
    // panel follow it, and the day list's one column fills the grid beside its scroll bar.
    EXPECT_EQ(form->PanelLeft->Width(), form->PanelMain->Width() / 3);
    EXPECT_EQ(form->Splitter1->Left(), form->PanelLeft->Left() + form->PanelLeft->Width());
    EXPECT_EQ(form->PanelRight->Left(), form->Splitter1->Left() + form->Splitter1->Width());
    EXPECT_EQ(form->PanelRight->Left() + form->PanelRight->Width(), form->PanelMain->ClientWidth());
    EXPECT_EQ(form->PanelLeft->Height(), form->PanelMain->ClientHeight());
    ASSERT_GT(form->DBG1->Columns().Count(), 0);
    EXPECT_EQ(form->DBG1->Columns()[0]->Width(), form->DBG1->Width() - GetSystemMetrics(SM_CXVSCROLL) - 1);
    RECT memo{};
    GetWindowRect(form->Memo1->Handle(), &memo);
    EXPECT_EQ(memo.right - memo.left, form->Memo1->Width()) << "the memo's window is where the control says";
  }
  ShowWindow(window, SW_HIDE);
}
