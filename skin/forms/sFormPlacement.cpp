/*
 * Answers where a form may lie on the screen and tells the skin editor about the previewed form.
 * Monitor areas come from the replaceable source when one is set, else from the system. A form's
 * work area is then the monitor's bounds or its work area, chosen by the form's style.
 * NotifySkinEditor reads and ends the forms session's preview marks before it sends its notices.
 */
#include "skin/forms/sFormPlacement.h"
#include "skin/forms/sBorderForm.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sFormsSession.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/Geometry.h"

namespace {

constexpr UINT kSkinEditorMessage = 0xA400;
constexpr WPARAM kPreviewShown = 3;
constexpr int kSkinEditorTries = 101;

TskMonitorAreas SystemMonitorAreas(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  // Without a monitor or its information, the primary screen's size and the system's work area are
  // used instead.
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TskMonitorAreas{screen, FromRECT(work)};
  }
  // The border window's snapping and stretching ask the same work area (and tests replace it there).
  return TskMonitorAreas{FromRECT(info.rcMonitor), BorderWorkAreaSource ? BorderWorkAreaSource(window) : FromRECT(info.rcWork)};
}

// Empty until SetMonitorSource fills it; while it is empty, MonitorAreasOf asks the system.
TskMonitorSource& MonitorSource() {
  static TskMonitorSource source;
  return source;
}

}  // namespace

TskMonitorSource SetMonitorSource(TskMonitorSource source) {
  // The replaced source is handed back so that a caller can put it back afterwards.
  TskMonitorSource previous = std::move(MonitorSource());
  MonitorSource() = std::move(source);
  return previous;
}

TskMonitorAreas MonitorAreasOf(HWND window) {
  return MonitorSource() ? MonitorSource()(window) : SystemMonitorAreas(window);
}

TRect FormWorkArea(TCustomForm* form) {
  const HWND window = form != nullptr && form->HandleAllocated() ? form->Handle() : nullptr;
  const TskMonitorAreas areas = MonitorAreasOf(window);
  return form != nullptr && form->FormStyle() == fsStayOnTop ? areas.Bounds : areas.WorkArea;
}

void NotifySkinEditor(HWND window) {
  // Runs once per preview: the flag is cleared and the window noted before the editor is looked
  // up, so a missing editor also ends it.
  if (!FormsSession().PreviewFlag() || FormsSession().PreviewedWindow() != nullptr || window == nullptr) return;
  if (TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr) {
    if (!main->HandleAllocated() || main->Handle() != window) return;
  }
  FormsSession().SetPreviewedWindow(window);
  FormsSession().SetPreviewFlag(false);
  for (int i = 0; i < kSkinEditorTries; ++i) {
    const HWND editor = FindWindowW(nullptr, kSkinEditorTitle);
    if (editor == nullptr) return;
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(editor, kSkinEditorMessage, kPreviewShown, reinterpret_cast<LPARAM>(window),
                                             SMTO_ABORTIFHUNG | SMTO_BLOCK, kSkinEditorTimeoutMs, &answer);
    // A failed or timed-out send, or an answer of 1, ends the tries; each try looks the editor's
    // window up again.
    if (sent == 0 || answer == 1) return;
  }
}
