// A live resize of the diary's main window, skinned and shown with its border window: each step puts
// one picture of the frame on the screen and erases no whole client area, and the provider erases the
// client itself (no WM_ERASEBKGND reaches the form's own procedure); a drag in the system's sizing loop
// leaves the window as one resize to its last size does, drawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/uMain.h"
#include "engine/SQLMemStartup.h"
#include "engine/foundation/SQLMemSettings.h"
#include "skin/ResizeCounting.h"
#include "skin/SkinFixture.h"
#include "skin/forms/sBorderForm.h"
#include "skin/forms/sLiveSizing.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/GuiClasses.h"
#include "vcl/gui/GuiTestSupport.h"
#include "vcl/rtl/FileUtils.h"
#include "vcl/rtl/FormResource.h"
#include "vcl/rtl/PropertyTable.h"

namespace {

// The main window read from the main window's definition, counting the erases that reach its own
// procedure: the provider's saved procedure is the form's WndProc, which lands here.
class TCountedMain : public TfrmMain {
 public:
  using TfrmMain::TfrmMain;
  void WndProc(TMessage& message) override {
    ++messagesAtOwnProc;
    if (message.Msg == WM_ERASEBKGND) ++erasesAtOwnProc;
    TfrmMain::WndProc(message);
  }
  int messagesAtOwnProc = 0;
  int erasesAtOwnProc = 0;
};

std::unique_ptr<TCountedMain> MakeCountedMainForm() {
  InitializeEngineFoundation();
  RegisterGuiClasses();
  RegisterMainForm();
  static const bool registered = [] {
    RegisterStreamedClass<TCountedMain, TfrmMain>("TfrmMainCounted");
    std::string text = LoadDefinitionText("TfrmMain");
    const std::string header = "object frmMain: TfrmMain";
    const size_t at = text.find(header);
    if (at != std::string::npos) text.replace(at, header.size(), "object frmMain: TfrmMainCounted");
    RegisterDefinitionText("TfrmMainCounted", std::move(text));
    return true;
  }();
  (void)registered;
  TskSkinMessageHook previous = SetSkinMessageHook([](const AnsiString&, TMsgDlgType) {});
  std::unique_ptr<TCountedMain> form(New<TCountedMain>(nullptr));
  SetSkinMessageHook(std::move(previous));
  RemoveDir(DataFolder);  // made beside this program by the window's creation (empty: nothing saved)
  return form;
}

// The form's client area as the screen shows it (its child windows' pixels included), top row first.
std::vector<Cardinal> ClientPixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC memory = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(memory, picture);
  const HDC screen = GetDC(window);
  BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  ReleaseDC(window, screen);
  GdiFlush();
  const auto* first = static_cast<const Cardinal*>(bits);
  std::vector<Cardinal> pixels(first, first + static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom));
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  for (Cardinal& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// The rectangle of each window inside the form, in the form's client coordinates, by the control's name.
std::map<std::string, RECT> ChildPlaces(TWinControl& form) {
  std::map<std::string, RECT> places;
  std::vector<TWinControl*> open{&form};
  while (!open.empty()) {
    TWinControl* parent = open.back();
    open.pop_back();
    for (Integer i = 0; i < parent->ControlCount(); ++i) {
      auto* child = dynamic_cast<TWinControl*>(parent->Controls(i));
      if (child == nullptr || !child->HandleAllocated()) continue;
      RECT r{};
      GetWindowRect(child->Handle(), &r);
      MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&r), 2);
      places[child->Name().c_str()] = r;
      open.push_back(child);
    }
  }
  return places;
}

}  // namespace

// 30 steps growing and shrinking at both edges, counted per step (the counts go into the test's
// properties): frame pictures put on the border window, WM_NCPAINT, erases, erases of the whole client,
// erases that reach the form's own procedure.
TEST(MainWindowResize, EachStepPaintsOneFramePictureAndErasesNoWholeClient) {
  std::unique_ptr<TCountedMain> form = MakeCountedMainForm();
  TsSkinProvider* provider = form->sSkinProvider1;
  ASSERT_NE(provider, nullptr);
  form->HandleNeeded();
  const HWND window = form->Handle();
  SetWindowPos(window, nullptr, 100, 80, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  guitest::Pump();
  ASSERT_TRUE(provider->ExtBorder()) << "the diary's manager gives the shown window its border window";
  const HWND border = provider->ExtBorder()->BorderHandle();

  skintest::TLayeredRecorder layered;
  int pictures = 0;
  layered.OnCall = [&](const skintest::TLayeredCall& call) { pictures += call.Update && call.Window == border ? 1 : 0; };
  skintest::TResizeCountHook hook(window);
  ASSERT_TRUE(hook.Hooked());
  form->messagesAtOwnProc = 0;
  skintest::TResizeCounts worst;
  for (int step = 0; step < 30; ++step) {
    RECT r{};
    GetWindowRect(window, &r);
    const RECT next = skintest::ResizeStepBounds(r, step);
    hook.counts = skintest::TResizeCounts{};
    pictures = 0;
    form->erasesAtOwnProc = 0;
    SetWindowPos(window, nullptr, next.left, next.top, next.right - next.left, next.bottom - next.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(window);
    guitest::Pump();
    RECT now{};
    GetWindowRect(window, &now);
    EXPECT_TRUE(EqualRect(&now, &next)) << "step " << step;
    hook.counts.pictures = pictures;
    hook.counts.savedErases = form->erasesAtOwnProc;
    worst.TakeWorst(hook.counts);
    RecordProperty("step" + std::to_string(step), hook.counts.Text());
  }
  EXPECT_GT(form->messagesAtOwnProc, 30) << "the sizing messages reach the form's own procedure, where erases are counted";
  skintest::ExpectResizeTargets(worst);
  ShowWindow(window, SW_HIDE);
}

// Drags in the system's sizing loop (out and back, sizes queued faster than the form lays out, with the
// queue running empty now and then) end with the window as one resize to the last size leaves it:
// every control where that resize puts it, the client area's pixels (the controls' frames, bars and
// backgrounds) those of the window drawn whole at that size, and the border window's last picture that
// of the frame drawn whole. A size step leaves its frames to one painting after its layout and makes
// its frame picture without copying the last one: nothing of a size left behind may stay on the screen.
TEST(MainWindowResize, ADragEndsWithTheWindowDrawnWholeAsOneResizeToItsLastSize) {
  std::unique_ptr<TCountedMain> form = MakeCountedMainForm();
  TsSkinProvider* provider = form->sSkinProvider1;
  ASSERT_NE(provider, nullptr);
  form->HandleNeeded();
  const HWND window = form->Handle();
  constexpr int kLeft = 100, kTop = 80, kWidth = 640, kHeight = 480;
  SetWindowPos(window, nullptr, kLeft, kTop, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  form->Show();  // with its controls' windows
  guitest::Pump();
  ASSERT_TRUE(provider->ExtBorder()) << "the diary's manager gives the shown window its border window";
  const HWND border = provider->ExtBorder()->BorderHandle();
  skintest::TLayeredRecorder layered;
  auto lastPicture = [&] {
    for (auto call = layered.calls.rbegin(); call != layered.calls.rend(); ++call)
      if (call->Update && call->Window == border) return call->Pixels;
    return std::vector<Cardinal>{};
  };
  auto size = [&](int width, int height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // The queue running empty in the loop: the form's draw timer comes, and what it left is painted.
  auto queueEmpty = [&] {
    SendMessageW(window, WM_TIMER, TskLiveSizing::kDrawTimer, 0);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  };
  struct TDrag {
    const char* name;
    int dx, dy;  // the last size's offset from the start
  };
  const TDrag drags[] = {{"grown", 37, 23}, {"shrunk", -41, -29}, {"wider, lower", 25, -17}};
  for (const TDrag& drag : drags) {
    SCOPED_TRACE(drag.name);
    size(kWidth, kHeight);
    guitest::Pump();
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    // Out past the last size and back: each step a few pixels, some laid out and drawn, some queued.
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) {
      const int over = i <= kSteps / 2 ? i : kSteps - i + 1;  // 1..6, then back to 1
      size(kWidth + drag.dx + over * 4, kHeight + drag.dy + over * 3);
      if (i % 3 == 0) queueEmpty();
    }
    size(kWidth + drag.dx, kHeight + drag.dy);
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
    guitest::Pump();
    const std::map<std::string, RECT> dragged = ChildPlaces(*form);
    const std::vector<Cardinal> draggedPixels = ClientPixels(window);
    const std::vector<Cardinal> draggedPicture = lastPicture();

    // One resize from the same start to the same last size, outside the loop.
    size(kWidth, kHeight);
    guitest::Pump();
    size(kWidth + drag.dx, kHeight + drag.dy);
    UpdateWindow(window);
    guitest::Pump();
    const std::map<std::string, RECT> once = ChildPlaces(*form);
    ASSERT_GT(once.size(), 5u) << "the tool bar, the status bar, the panels, the grid and the memo";
    for (const auto& [name, r] : once) {
      const auto there = dragged.find(name);
      ASSERT_NE(there, dragged.end()) << name;
      EXPECT_TRUE(EqualRect(&there->second, &r)) << name << " at " << there->second.left << "," << there->second.top
                                                  << " " << there->second.right << "," << there->second.bottom
                                                  << " after the drag, " << r.left << "," << r.top << " " << r.right
                                                  << "," << r.bottom << " after one resize";
    }
    // The window drawn whole at its size: its frame picture made anew, every window painted again.
    provider->RepaintNonClient();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    guitest::Pump();
    const std::vector<Cardinal> wholePixels = ClientPixels(window);
    ASSERT_EQ(draggedPixels.size(), wholePixels.size());
    RECT client{};
    GetClientRect(window, &client);
    size_t differing = 0, first = draggedPixels.size();
    for (size_t i = 0; i < wholePixels.size(); ++i)
      if (draggedPixels[i] != wholePixels[i]) {
        ++differing;
        first = std::min(first, i);
      }
    EXPECT_EQ(differing, 0u) << "client pixels left from another size; the first at (" << first % client.right << ", "
                             << first / client.right << "): " << std::hex << draggedPixels[std::min(first, draggedPixels.size() - 1)]
                             << " instead of " << wholePixels[std::min(first, wholePixels.size() - 1)];
    const std::vector<Cardinal> wholePicture = lastPicture();
    ASSERT_FALSE(draggedPicture.empty());
    EXPECT_TRUE(draggedPicture == wholePicture) << "the border window's last picture of the drag is not the frame drawn whole";
  }
  ShowWindow(window, SW_HIDE);
}
