// The skinned form's mouse under Wine with the built-in skin, its points taken from the title layout:
// title-button presses and releases and the system commands they send, double-clicks on the icon and
// the caption, the right click on the caption, the icon's wait on a form that frees itself, the menu
// loop messages, the system commands' own steps, outline sizing, and the fading of a hot button.
#include "skin/forms/sSkinProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "skin/SkinFixture.h"
#include "skin/StillFormFixture.h"
#include "skin/forms/sSystemAnimation.h"
#include "skin/forms/sTitleButtonAnim.h"
#include "skin/forms/sVclUtils.h"
#include "skin/forms/sResizeOutline.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/GuiTestSupport.h"
#include "vcl/gui/Panel.h"
#include "skin/FormProcSpy.h"
#include "skin/SkinTestAccess.h"

using namespace skintest;

namespace {

// The form's procedure before the provider: counts the messages it sees and records system commands.
class TSavedProc : public TFormProcSpy {
 public:
  using TFormProcSpy::TFormProcSpy;
  int Count(UINT msg) const {
    const auto it = counts.find(msg);
    return it == counts.end() ? 0 : it->second;
  }

  std::map<UINT, int> counts;
  std::vector<WPARAM> commands;
  std::function<int()> probe;  // asked at each system command
  std::vector<int> probed;
  bool keepCommands = false;

 private:
  bool Keep(TMessage& message) override {
    ++counts[message.Msg];
    if (message.Msg != WM_SYSCOMMAND) return false;
    commands.push_back(message.WParam & 0xFFF0);
    if (probe) probed.push_back(probe());
    return keepCommands;
  }
};

// Popup menus made while a test runs (a CBT hook sees each window made); a timer ends every menu.
std::vector<std::string>* gCreated = nullptr;
LRESULT CALLBACK CreatedHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && gCreated != nullptr) {
    char name[64] = {};
    GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof(name));
    gCreated->emplace_back(name);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
class TMenuWatch {
 public:
  TMenuWatch() {
    gCreated = &created;
    hook_ = SetWindowsHookExW(WH_CBT, CreatedHook, nullptr, GetCurrentThreadId());
    timer_ = SetTimer(nullptr, 0, 80, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
  }
  ~TMenuWatch() {
    KillTimer(nullptr, timer_);
    UnhookWindowsHookEx(hook_);
    gCreated = nullptr;
  }
  int Menus() const { return static_cast<int>(std::count(created.begin(), created.end(), "#32768")); }
  std::vector<std::string> created;

 private:
  HHOOK hook_ = nullptr;
  UINT_PTR timer_ = 0;
};

// A mouse button or move as the system's input (an absolute move lands on the pixel asked for).
void SendMouse(DWORD flags, POINT at = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if ((flags & MOUSEEVENTF_MOVE) != 0) {
    input.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = (at.x * 65536 + width - 1) / width;
    input.mi.dy = (at.y * 65536 + height - 1) / height;
  }
  SendInput(1, &input, sizeof(INPUT));
}

// The system's dragging with the whole window shown (its sizing loop sizes the window at each move)
// while it lives; the setting as it was afterwards.
class TFullWindowDrag {
 public:
  TFullWindowDrag() {
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &saved_, 0);
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
  }
  ~TFullWindowDrag() { SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, saved_, nullptr, 0); }
  TFullWindowDrag(const TFullWindowDrag&) = delete;
  TFullWindowDrag& operator=(const TFullWindowDrag&) = delete;
  bool On() const {
    BOOL on = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &on, 0);
    return on != FALSE;
  }

 private:
  BOOL saved_ = FALSE;
};

// The system's double-click time while it lives; the time as it was afterwards.
class TDoubleClickTime {
 public:
  explicit TDoubleClickTime(UINT ms) { SetDoubleClickTime(ms); }
  ~TDoubleClickTime() { SetDoubleClickTime(saved_); }
  TDoubleClickTime(const TDoubleClickTime&) = delete;
  TDoubleClickTime& operator=(const TDoubleClickTime&) = delete;

 private:
  UINT saved_ = GetDoubleClickTime();
};

class MouseTest : public StillFormFixture {
 protected:
  void MakeForm(bool extendedBorders = false) {
    manager_->SetExtendedBorders(extendedBorders);
    form_ = New<TForm>(nullptr);
    form_->SetBounds(200, 150, 320, 220);
    form_->SetCaption("Quillnote diary");
    saved_ = std::make_unique<TSavedProc>(form_);
    form_->SetWindowProc(saved_->Method());
    form_->HandleNeeded();
    provider_ = New<TsSkinProvider>(form_);
    form_->Show();
    guitest::Pump();
    provider_->SkinSysMenu()->UpdateItems(false);
    provider_->UpdateTitleLayout();
  }
  HWND Window() const { return form_->Handle(); }
  // The screen point of a title button's centre (its rectangle is in the picture's coordinates: the
  // border window's when there is one).
  POINT ButtonPoint(const TskSysButtonData& button) const {
    RECT r{};
    const HWND picture = provider_->ExtBorder() ? provider_->ExtBorder()->BorderHandle() : Window();
    GetWindowRect(picture, &r);
    return POINT{r.left + (button.Rect.Left + button.Rect.Right) / 2, r.top + (button.Rect.Top + button.Rect.Bottom) / 2};
  }
  POINT CaptionPoint() const {
    RECT r{};
    GetWindowRect(Window(), &r);
    return POINT{r.left + (r.right - r.left) / 3, r.top + provider_->SysBorderWidth() + provider_->SysCaptionHeight() / 2};
  }
  POINT IconPoint() const {
    RECT r{};
    GetWindowRect(Window(), &r);
    return POINT{r.left + provider_->CaptionIconRect().Left + 3, r.top + provider_->CaptionIconRect().Top + 3};
  }
  // The form brought to the front, and its window's rectangle there.
  RECT InFront() {
    SetForegroundWindow(Window());
    guitest::Pump();
    RECT r{};
    GetWindowRect(Window(), &r);
    return r;
  }
  static LPARAM At(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }
  // The code the form answers for a point, and a mouse message there with that code.
  Integer HitCode(POINT p) { return static_cast<Integer>(SendMessageW(Window(), WM_NCHITTEST, 0, At(p))); }
  LRESULT Mouse(UINT msg, POINT p) { return SendMessageW(Window(), msg, static_cast<WPARAM>(HitCode(p)), At(p)); }

  TsSkinProvider* provider_ = nullptr;
  std::unique_ptr<TSavedProc> saved_;
};

// A press and a release at points of the layout: the system commands that reach the form.
TEST_F(MouseTest, TitleButtonsActOnlyWhenPressedAndReleasedOnThemselves) {
  MakeForm();
  ASSERT_EQ(HitCode(ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbClose))), HTCLOSE);
  ASSERT_EQ(HitCode(ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbMax))), HTMAXBUTTON);
  ASSERT_EQ(HitCode(ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbMin))), HTMINBUTTON);
  saved_->keepCommands = true;
  struct Case {
    const char* name;
    TskSysButton press;
    std::function<POINT()> release;
    std::vector<WPARAM> commands;
  };
  const Case cases[] = {
      {"close, released on the caption", sbClose, [&] { return CaptionPoint(); }, {}},
      {"close, released on minimise", sbClose, [&] { return ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbMin)); }, {}},
      {"minimise", sbMin, [&] { return ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbMin)); }, {SC_MINIMIZE}},
      {"maximise", sbMax, [&] { return ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbMax)); }, {SC_MAXIMIZE}},
      {"close", sbClose, [&] { return ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbClose)); }, {SC_CLOSE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saved_->commands.clear();
    Mouse(WM_NCLBUTTONDOWN, ButtonPoint(TskSkinTestAccess::SysButton(*provider_, c.press)));
    EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(kSysButtonCodes[c.press]), 2);
    EXPECT_TRUE(TsSkinProvider::TitleButtonPressFlag());
    Mouse(WM_NCLBUTTONUP, c.release());
    EXPECT_EQ(saved_->commands, c.commands);
    EXPECT_FALSE(TsSkinProvider::TitleButtonPressFlag());
    EXPECT_NE(TskSkinTestAccess::Title(*provider_).State(kSysButtonCodes[c.press]), 2) << "the press ends with the release";
  }
  EXPECT_EQ(saved_->Count(WM_NCLBUTTONDOWN), 0) << "button presses stay with the provider";

  // Carried out: maximise, then the same button restores.
  saved_->keepCommands = false;
  saved_->commands.clear();
  for (int i = 0; i < 2; ++i) {
    const POINT p = ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbMax));
    Mouse(WM_NCLBUTTONDOWN, p);
    Mouse(WM_NCLBUTTONUP, p);
    guitest::Pump();
    EXPECT_EQ(IsZoomed(Window()) != FALSE, i == 0);
    provider_->UpdateTitleLayout();
  }
  EXPECT_EQ(saved_->commands, (std::vector<WPARAM>{SC_MAXIMIZE, SC_RESTORE}));
}

// With a border window its title takes the mouse: it passes a press with the button's code and a
// release with -1, which the provider answers with the border window's own hit test.
TEST_F(MouseTest, TitleButtonsOfABorderWindowActOnPressAndReleaseThere) {
  MakeForm(true);
  const HWND border = provider_->ExtBorder() ? provider_->ExtBorder()->BorderHandle() : nullptr;
  if (border == nullptr) GTEST_SKIP() << "no border window here";
  saved_->keepCommands = true;
  const POINT close = ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbClose));
  RECT r{};
  GetWindowRect(border, &r);
  const POINT title{r.left + (r.right - r.left) / 3, close.y};
  struct Case {
    const char* name;
    POINT release;
    std::vector<WPARAM> commands;
  };
  for (const Case& c : {Case{"released on the title", title, {}}, Case{"released on close", close, {SC_CLOSE}}}) {
    SCOPED_TRACE(c.name);
    saved_->commands.clear();
    SendMessageW(border, WM_NCLBUTTONDOWN, 19, At(close));
    EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(kSysButtonCodes[sbClose]), 2);
    SendMessageW(border, WM_NCLBUTTONUP, 19, At(c.release));
    EXPECT_EQ(saved_->commands, c.commands);
    EXPECT_FALSE(TsSkinProvider::TitleButtonPressFlag());
  }
}

// A press on a border window's sizing edge comes with -1 as well: the saved procedure gets the edge's
// own code, so the system starts sizing there (its size command is kept here, not carried out).
TEST_F(MouseTest, APressOnABorderWindowsSizingEdgeStartsTheSystemsSizing) {
  MakeForm(true);
  const HWND border = provider_->ExtBorder() ? provider_->ExtBorder()->BorderHandle() : nullptr;
  if (border == nullptr) GTEST_SKIP() << "no border window here";
  RECT r{};
  GetWindowRect(Window(), &r);
  const POINT edge{r.right - 1, (r.top + r.bottom) / 2};
  TMessage probe{WM_NCLBUTTONDOWN, static_cast<WPARAM>(-1), At(edge), 0};
  ASSERT_EQ(provider_->ExtBorder()->HitTest(UnpackScreenPoint(probe)), HTRIGHT);
  saved_->keepCommands = true;
  SendMessageW(border, WM_NCLBUTTONDOWN, 19, At(edge));
  EXPECT_EQ(saved_->Count(WM_NCLBUTTONDOWN), 1);
  EXPECT_EQ(saved_->commands, (std::vector<WPARAM>{SC_SIZE}));
}

// Two clicks on a title button in quick succession: the system reports the second press as a
// double-click. It is a press all the same, and its release acts, with a border window or without.
TEST_F(MouseTest, ASecondQuickClickOnATitleButtonActsAsTheFirstDid) {
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "border window" : "own frame");
    const TsFreshSkinSession session;  // each form starts with no press held
    MakeForm(extended);
    const HWND border = provider_->ExtBorder() ? provider_->ExtBorder()->BorderHandle() : nullptr;
    if (extended && border == nullptr) GTEST_SKIP() << "no border window here";
    // The messages as the title's window gets them: the border window's own, or the form's.
    const auto click = [&](UINT press, POINT p) {
      if (border != nullptr) {
        SendMessageW(border, press, 19, At(p));
        SendMessageW(border, WM_NCLBUTTONUP, 19, At(p));
      } else {
        Mouse(press, p);
        Mouse(WM_NCLBUTTONUP, p);
      }
    };
    saved_->keepCommands = true;
    for (const TskSysButton b : {sbMin, sbClose}) {
      saved_->commands.clear();
      const POINT p = ButtonPoint(TskSkinTestAccess::SysButton(*provider_, b));
      click(WM_NCLBUTTONDOWN, p);
      click(WM_NCLBUTTONDBLCLK, p);
      const WPARAM command = b == sbMin ? SC_MINIMIZE : SC_CLOSE;
      EXPECT_EQ(saved_->commands, (std::vector<WPARAM>{command, command}));
      EXPECT_FALSE(TsSkinProvider::TitleButtonPressFlag());
      EXPECT_NE(TskSkinTestAccess::Title(*provider_).State(kSysButtonCodes[b]), 2) << "the button does not stay pressed";
    }
    delete form_;
    form_ = nullptr;
  }
}

// The title's maximise button clicked, and right after it (nothing in between, the pointer where it
// was) the restore button that now stands there: each click reaches the window the system finds at
// the pointer and acts, so the form ends as it began, with a border window or without. The clicks
// as the system sends them, and as the system's own input, the second press within the double-click
// time (reported as a double-click to whichever window lies at the button then).
TEST_F(MouseTest, ARestoreClickedRightAfterAMaximiseRestores) {
  const TDoubleClickTime doubleClick(5000);
  for (const bool input : {false, true})
    for (const bool extended : {false, true}) {
      SCOPED_TRACE(std::string(extended ? "border window" : "own frame") + (input ? ", input" : ", sent"));
      const TsFreshSkinSession session;
      MakeForm(extended);
      if (extended && (provider_->ExtBorder() == nullptr || provider_->ExtBorder()->BorderHandle() == nullptr))
        GTEST_SKIP() << "no border window here";
      SetForegroundWindow(Window());
      guitest::Pump();
      // Sent: a press and a release at the point, to the window at the point, with the code that
      // window answers there.
      const auto send = [&](POINT p) {
        const HWND target = WindowFromPoint(p);
        const auto code = static_cast<WPARAM>(SendMessageW(target, WM_NCHITTEST, 0, At(p)));
        SendMessageW(target, WM_NCMOUSEMOVE, code, At(p));
        SendMessageW(target, WM_NCLBUTTONDOWN, code, At(p));
        SendMessageW(target, WM_NCLBUTTONUP, code, At(p));
        guitest::Pump();
      };
      const auto press = [&](POINT p) {
        SetCursorPos(p.x, p.y);
        SendMouse(MOUSEEVENTF_MOVE, p);
        guitest::PumpFor(30);
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        SendMouse(MOUSEEVENTF_LEFTUP);
        guitest::PumpFor(100);
      };
      const auto click = [&](POINT p) { input ? press(p) : send(p); };
      click(ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbMax)));
      ASSERT_TRUE(IsZoomed(Window())) << "the maximise button did not maximise";
      click(ButtonPoint(TskSkinTestAccess::SysButton(*provider_, sbMax)));
      EXPECT_FALSE(IsZoomed(Window())) << "the restore button left the form maximised";
      delete form_;
      form_ = nullptr;
    }
}

TEST_F(MouseTest, DoubleClicksOnTheCaptionMaximiseAndOnTheIconClose) {
  MakeForm();
  ASSERT_EQ(HitCode(CaptionPoint()), HTCAPTION);
  ASSERT_EQ(HitCode(IconPoint()), HTSYSMENU);
  Mouse(WM_NCLBUTTONDBLCLK, CaptionPoint());
  guitest::Pump();
  EXPECT_NE(IsZoomed(Window()), FALSE);
  Mouse(WM_NCLBUTTONDBLCLK, CaptionPoint());
  guitest::Pump();
  EXPECT_EQ(IsZoomed(Window()), FALSE);
  EXPECT_EQ(saved_->commands, (std::vector<WPARAM>{SC_MAXIMIZE, SC_RESTORE}));
  EXPECT_EQ(saved_->Count(WM_NCLBUTTONDBLCLK), 0);

  // The system's own caption double-click command keeps its low bits: it still counts as maximising
  // (the hot maximise button goes back to normal).
  provider_->UpdateTitleLayout();
  provider_->SetHotButton(HTMAXBUTTON, false);
  ASSERT_EQ(TskSkinTestAccess::Title(*provider_).State(kSysButtonCodes[sbMax]), 1);
  SendMessageW(Window(), WM_SYSCOMMAND, SC_MAXIMIZE | 2, 0);
  guitest::Pump();
  EXPECT_NE(IsZoomed(Window()), FALSE);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(kSysButtonCodes[sbMax]), 0);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).Hot().Value(), -1);

  Mouse(WM_NCLBUTTONDBLCLK, IconPoint());
  guitest::Pump();
  EXPECT_EQ(IsWindowVisible(Window()), FALSE) << "the form closed (hidden)";
}

TEST_F(MouseTest, RightClickOnTheCaptionPopsTheSkinnedSystemMenuOnRelease) {
  MakeForm();
  manager_->SetSkinnedPopups(true);
  TMenuWatch watch;
  EXPECT_EQ(Mouse(WM_NCRBUTTONDOWN, CaptionPoint()), 0);
  EXPECT_EQ(saved_->Count(WM_NCRBUTTONDOWN), 0) << "the press is swallowed";
  EXPECT_EQ(watch.Menus(), 0) << "no menu on the press";
  Mouse(WM_NCRBUTTONUP, CaptionPoint());
  EXPECT_EQ(watch.Menus(), 1);
  EXPECT_EQ(saved_->Count(WM_NCRBUTTONUP), 0);
  // The skin's menu engine drew it: the provider's system menu items carry its handlers.
  TMenuItem* items = provider_->SkinSysMenu()->Items();
  ASSERT_GT(items->Count(), 0);
  EXPECT_TRUE(static_cast<bool>(items->Items(0)->OnMeasureItem));

  // Elsewhere (the client) both go to the form.
  RECT r{};
  GetWindowRect(Window(), &r);
  const POINT client{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  SendMessageW(Window(), WM_NCRBUTTONDOWN, HTCLIENT, At(client));
  SendMessageW(Window(), WM_NCRBUTTONUP, HTCLIENT, At(client));
  EXPECT_EQ(saved_->Count(WM_NCRBUTTONDOWN), 1);
  EXPECT_EQ(watch.Menus(), 1);
}

// Without the skinned popups the icon's press waits for a double-click; the double-click closes a
// form that frees itself, and the press's handler must not go on with the freed provider.
TEST_F(MouseTest, TheIconsWaitEndsQuietlyWhenTheFormIsFreedMeanwhile) {
  MakeForm();
  manager_->SetSkinnedPopups(false);
  form_->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  TskFreeWatch* freed = New<TskFreeWatch>(provider_);
  const POINT icon = IconPoint();
  const Integer code = HitCode(icon);
  ASSERT_EQ(code, HTSYSMENU);
  TMenuWatch menus;
  PostMessageW(Window(), WM_NCLBUTTONDBLCLK, HTSYSMENU, At(icon));
  SendMessageW(Window(), WM_NCLBUTTONDOWN, HTSYSMENU, At(icon));
  EXPECT_TRUE(freed->Gone()) << "the double-click within the wait freed the form";
  EXPECT_EQ(menus.Menus(), 0) << "no system menu for a freed form";
  form_ = nullptr;  // freed by its close
  delete freed;

  // A form that stays gets its menu after the wait.
  MakeForm();
  manager_->SetSkinnedPopups(false);
  TMenuWatch again;
  const DWORD start = GetTickCount();
  Mouse(WM_NCLBUTTONDOWN, IconPoint());
  EXPECT_GE(GetTickCount() - start, 150u) << "it waited for a double-click";
  EXPECT_GE(again.Menus(), 1);
}

TEST_F(MouseTest, MenuLoopMessagesAndTheirAnswers) {
  MakeForm();
  struct Case {
    const char* name;
    UINT msg;
    int savedCalls;
    LRESULT result;
  };
  const Case cases[] = {
      {"WM_INITMENUPOPUP", WM_INITMENUPOPUP, 0, 0},
      {"WM_ENTERIDLE", WM_ENTERIDLE, 0, 0},
      {"WM_ENTERMENULOOP", WM_ENTERMENULOOP, 1, 0},
      {"WM_EXITMENULOOP", WM_EXITMENULOOP, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SendMessageW(Window(), c.msg, 0, 0), c.result);
    EXPECT_EQ(saved_->Count(c.msg), c.savedCalls);
  }
  // Leaving clears the hot button and the press; the form still hears it. A child control that the
  // mouse left (its leave passed up to the form) leaves the title alone.
  struct Leave {
    const char* name;
    UINT msg;
    LPARAM lParam;
    bool clears;
  };
  TForm* child = New<TForm>(form_);
  const Leave leaves[] = {
      {"WM_MOUSELEAVE", WM_MOUSELEAVE, 0, true},
      {"the form's own CM_MOUSELEAVE", CM_MOUSELEAVE, 0, true},
      {"a child's CM_MOUSELEAVE", CM_MOUSELEAVE, reinterpret_cast<LPARAM>(child), false},
  };
  for (const Leave& l : leaves) {
    SCOPED_TRACE(l.name);
    provider_->SetHotButton(HTCLOSE, true);
    const int before = saved_->Count(l.msg);
    SendMessageW(Window(), l.msg, 0, l.lParam);
    EXPECT_EQ(TskSkinTestAccess::Title(*provider_).Hot().Value(), l.clears ? -1 : HTCLOSE);
    EXPECT_EQ(saved_->Count(l.msg), before + 1);
  }
  provider_->SetHotButton(0, true);
  provider_->SetPressedButton(HTMINBUTTON);
  SendMessageW(Window(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(TsSkinProvider::TitleButtonPressFlag());
}

// A secondary form minimised with the skin's minimise animation: the system's own animation is off
// while the form handles the command and on again afterwards (the setting kept here: Wine does not
// store it).
TEST_F(MouseTest, MinimisingSwitchesTheSystemAnimationOffMeanwhile) {
  const TskMinAnimateAccess system = MinAnimateAccess;
  int setting = 1;
  std::vector<int> writes;
  MinAnimateAccess.Get = [&](int& value) {
    value = setting;
    return true;
  };
  MinAnimateAccess.Set = [&](int value) {
    setting = value;
    writes.push_back(value);
  };
  MakeForm();
  ASSERT_TRUE(manager_->AnimEffects().Minimizing->Active);
  saved_->probe = [&] { return setting; };
  SendMessageW(Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  guitest::Pump();
  EXPECT_NE(IsIconic(Window()), FALSE);
  EXPECT_EQ(saved_->probed, std::vector<int>{0}) << "off while the form minimises";
  EXPECT_EQ(setting, 1) << "restored afterwards";
  // Restoring from the animated minimise switches it off for the form's handling as well.
  writes.clear();
  SendMessageW(Window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  guitest::Pump();
  EXPECT_EQ(IsIconic(Window()), FALSE);
  ASSERT_TRUE(guitest::PumpUntil([&] { return (TskSkinTestAccess::Anim(*provider_).State.Bits() & 0x400) == 0; }));
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), 0);
  EXPECT_EQ(setting, 1) << "restored afterwards";
  MinAnimateAccess = system;
}

// ResizeMode rmBorder: a press on the left border, a move and the release size the left edge.
TEST_F(MouseTest, OutlineSizingFromTheLeftBorderMovesTheLeftEdge) {
  const TFullWindowDrag fullDrag;
  MakeForm();
  provider_->ResizeMode = rmBorder;
  RECT r{};
  GetWindowRect(Window(), &r);
  const POINT edge{r.left + 1, (r.top + r.bottom) / 2};
  ASSERT_EQ(HitCode(edge), HTLEFT);
  if (!fullDrag.On()) GTEST_SKIP() << "full-window dragging cannot be switched on here";
  Mouse(WM_NCLBUTTONDOWN, edge);
  EXPECT_TRUE(ResizeOutline().Running());
  EXPECT_EQ(GetCapture(), Window());
  POINT to{edge.x - 40, edge.y + 15};
  POINT client = to;
  ScreenToClient(Window(), &client);
  SendMessageW(Window(), WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
  SendMessageW(Window(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
  guitest::Pump();
  RECT after{};
  GetWindowRect(Window(), &after);
  EXPECT_FALSE(ResizeOutline().Running());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(after.left, to.x);
  EXPECT_EQ(after.right, r.right);
  EXPECT_EQ(after.top, r.top);
  EXPECT_EQ(after.bottom, r.bottom);
}

// ---- sizing drags ----

// The beginnings and ends of the system's sizing loops of one window, seen as they are sent.
class TSizeMoveWatch {
 public:
  explicit TSizeMoveWatch(HWND window) : window_(window) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, Hook, nullptr, GetCurrentThreadId());
  }
  ~TSizeMoveWatch() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  TSizeMoveWatch(const TSizeMoveWatch&) = delete;
  TSizeMoveWatch& operator=(const TSizeMoveWatch&) = delete;

  std::function<void()> OnEnter, OnExit;  // each called once the window has answered the message
  int enters = 0, exits = 0;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && current_ != nullptr && sent->hwnd == current_->window_) {
      if (sent->message == WM_ENTERSIZEMOVE) {
        ++current_->enters;
        if (current_->OnEnter) current_->OnEnter();
      } else if (sent->message == WM_EXITSIZEMOVE) {
        ++current_->exits;
        if (current_->OnExit) current_->OnExit();
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HWND window_;
  HHOOK hook_ = nullptr;
  static inline TSizeMoveWatch* current_ = nullptr;
};

// Presses the left button at a point of the window (through the system's input) and pumps until the
// window's sizing loops have ended that many times. A drag whose release went astray would hold the
// test in the system's loop: the button is let go after a while whatever happens, and at the end in
// any case.
bool PressUntilLoopsEnd(POINT at, const TSizeMoveWatch& watch, int exits) {
  const UINT_PTR rescue = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR, DWORD) { SendMouse(MOUSEEVENTF_LEFTUP); });
  struct TRelease {
    UINT_PTR timer;
    ~TRelease() {
      KillTimer(nullptr, timer);
      if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) SendMouse(MOUSEEVENTF_LEFTUP);
    }
  } release{rescue};
  SetCursorPos(at.x, at.y);
  SendMouse(MOUSEEVENTF_MOVE, at);
  guitest::Pump();
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  return guitest::PumpUntil([&] { return watch.exits >= exits; });
}

// Two drags of the bottom-right corner through the system's sizing loop, with the border window and
// with the form's own frame; each picture the border window shows takes long (as a large one does on a
// busy display). The first drag's sizes come faster than they can be drawn: a dozen of them (out and
// back) wait in the queue at once, as the display's size notices of a fast drag do, followed by the
// release and at once the next press at the corner, which the system reports as a double-click. The
// sizes are taken as they come and only the last is drawn, so the release and the press are not held
// up behind the pictures; the press starts the second drag, and the form ends where its pointer left
// the corner, the border window's picture of that size.
TEST_F(MouseTest, ACornerPressRightAfterASizingDragSizes) {
  const TFullWindowDrag fullDrag;
  // However long the first drag's drawing takes, the next press counts as the second of a double-click.
  const TDoubleClickTime doubleClick(5000);
  if (!fullDrag.On()) GTEST_SKIP() << "full-window dragging cannot be switched on here";
  for (const bool extended : {true, false}) {
    SCOPED_TRACE(extended ? "border window" : "own frame");
    const TsFreshSkinSession session;
    MakeForm(extended);
    const HWND border = provider_->ExtBorder() ? provider_->ExtBorder()->BorderHandle() : nullptr;
    if (extended && border == nullptr) GTEST_SKIP() << "no border window here";
    const RECT start = InFront();
    const POINT corner{start.right - 2, start.bottom - 2};
    ASSERT_EQ(HitCode(corner), HTBOTTOMRIGHT);

    constexpr int kQueuedSizes = 12, kStep = 6;
    constexpr DWORD kSlowPictureMs = 15;
    TLayeredRecorder layered;
    int pictures = 0;
    std::vector<TPoint> pictureSizes;
    layered.OnCall = [&](const TLayeredCall& call) {
      if (!call.Update || call.Window != border) return;
      ++pictures;
      pictureSizes.push_back(call.Size);
      Sleep(kSlowPictureMs);
    };
    TSizeMoveWatch watch(Window());
    int firstDragPictures = -1;
    const POINT last{corner.x + 70, corner.y + 45};
    watch.OnEnter = [&] {
      if (watch.enters == 1) {
        // The first drag: its sizes queued at once, then the release and the next press at the corner.
        // Out and back: the last size is the first one, so that the corner is under the pointer again.
        for (int i = 1; i <= kQueuedSizes; ++i) {
          const int grow = std::min(i, kQueuedSizes - i) * kStep;
          guitest::RunLater([&, grow] {
            SetWindowPos(Window(), nullptr, 0, 0, (start.right - start.left) + grow, (start.bottom - start.top) + grow,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          });
        }
        guitest::RunLater([] {
          SendMouse(MOUSEEVENTF_LEFTUP);
          SendMouse(MOUSEEVENTF_LEFTDOWN);
        });
      } else if (watch.enters == 2) {
        // The second drag: the pointer goes from the corner to its last place and lets go (once the
        // loop holds the mouse: input before that goes to the window under the pointer).
        guitest::RunLater([&] {
          SendMouse(MOUSEEVENTF_MOVE, last);
          SendMouse(MOUSEEVENTF_LEFTUP);
        });
      }
    };
    watch.OnExit = [&] {
      if (watch.exits == 1) firstDragPictures = pictures;
    };
    EXPECT_TRUE(PressUntilLoopsEnd(corner, watch, 2)) << "drags begun " << watch.enters << ", ended " << watch.exits;
    guitest::PumpFor(100);
    EXPECT_EQ(watch.enters, 2) << "the press right after the first drag's release starts the second drag";
    EXPECT_EQ(GetCapture(), nullptr);
    RECT end{};
    GetWindowRect(Window(), &end);
    // The corner keeps its offset from the pointer: the second drag took it where the first left it.
    EXPECT_EQ(end.right, start.right + (last.x - corner.x));
    EXPECT_EQ(end.bottom, start.bottom + (last.y - corner.y));
    EXPECT_EQ(end.left, start.left);
    EXPECT_EQ(end.top, start.top);
    if (extended) {
      EXPECT_LE(firstDragPictures, 2) << "the first drag's queued sizes were each drawn (" << kQueuedSizes << " queued)";
      RECT shown{};
      GetWindowRect(border, &shown);
      ASSERT_FALSE(pictureSizes.empty());
      EXPECT_EQ(pictureSizes.back().X, shown.right - shown.left) << "the last picture is of the border window's size";
      EXPECT_EQ(pictureSizes.back().Y, shown.bottom - shown.top);
      EXPECT_GT(shown.right, end.right) << "the border window lies round the form's last size";
      EXPECT_GT(shown.bottom, end.bottom);
    }
    ASSERT_NE(provider_->SkinData().CacheBitmap, nullptr);
    EXPECT_EQ(provider_->SkinData().CacheBitmap->Width(), provider_->CacheWidth())
        << "the picture follows the form's last size";
    delete form_;
    form_ = nullptr;
  }
}

// A thread timer whose action runs once when the queue holds nothing else (a timer's message comes
// only then): inside the system's sizing loop too, which dispatches it.
class TWhenQueueEmpty {
 public:
  TWhenQueueEmpty(UINT ms, std::function<void()> action) {
    action_ = std::move(action);
    timer_ = SetTimer(nullptr, 0, ms, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      if (action_) std::exchange(action_, nullptr)();
    });
  }
  ~TWhenQueueEmpty() {
    KillTimer(nullptr, timer_);
    action_ = nullptr;
  }
  TWhenQueueEmpty(const TWhenQueueEmpty&) = delete;
  TWhenQueueEmpty& operator=(const TWhenQueueEmpty&) = delete;

 private:
  UINT_PTR timer_ = 0;
  static inline std::function<void()> action_;
};

// A drag whose sizes come faster than the form lays its controls out (a slow OnResize, as a diary's
// window with a grid and a memo is on a busy display): the window takes each size at once, and the
// form's own size handling (its controls' layout and OnResize) runs once for them all when the queue
// runs empty, with the last size; the drag's end lays out what is still due. Each layout of a size
// about to be left would hold the loop back from the pointer, so that the window lags behind it.
TEST_F(MouseTest, SizesComingFasterThanTheFormLaysOutAreLaidOutOnce) {
  const TFullWindowDrag fullDrag;
  if (!fullDrag.On()) GTEST_SKIP() << "full-window dragging cannot be switched on here";
  for (const bool extended : {true, false}) {
    SCOPED_TRACE(extended ? "border window" : "own frame");
    const TsFreshSkinSession session;
    MakeForm(extended);
    auto* panel = New<TPanel>(form_);
    panel->SetParent(form_);
    panel->SetAlign(alClient);
    int layouts = 0;
    form_->OnResize = [&](TObject*) {
      ++layouts;
      Sleep(10);
    };
    const RECT start = InFront();
    const POINT corner{start.right - 2, start.bottom - 2};
    ASSERT_EQ(HitCode(corner), HTBOTTOMRIGHT);
    const int width = start.right - start.left, height = start.bottom - start.top;

    constexpr int kQueuedSizes = 8, kStep = 5;
    // Where the layout stood each time the queue ran empty: the layouts so far, the panel's size and
    // the form's client size then.
    struct TSeen {
      int layouts = -1;
      SIZE panel{}, client{};
    };
    auto look = [&](int since) {
      RECT client{};
      GetClientRect(Window(), &client);
      return TSeen{layouts - since, SIZE{panel->Width(), panel->Height()}, SIZE{client.right, client.bottom}};
    };
    TSeen idle, last;
    std::vector<SIZE> taken;  // the window's size after each queued size
    std::unique_ptr<TWhenQueueEmpty> whenEmpty;
    TSizeMoveWatch watch(Window());
    int enterLayouts = 0;
    watch.OnEnter = [&] {
      enterLayouts = layouts;
      // A first batch of sizes, then a pause (the queue runs empty), then a second batch and the release.
      auto queue = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
          guitest::RunLater([&, i] {
            SetWindowPos(Window(), nullptr, 0, 0, width + i * kStep, height + i * kStep,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            RECT r{};
            GetWindowRect(Window(), &r);
            taken.push_back(SIZE{r.right - r.left, r.bottom - r.top});
          });
        }
      };
      queue(1, kQueuedSizes / 2);
      guitest::RunLater([&] {
        whenEmpty = std::make_unique<TWhenQueueEmpty>(150, [&] {
          idle = look(enterLayouts);
          queue(kQueuedSizes / 2 + 1, kQueuedSizes);
          guitest::RunLater([&] {
            last = look(enterLayouts);
            SendMouse(MOUSEEVENTF_LEFTUP);
          });
        });
      });
    };
    EXPECT_TRUE(PressUntilLoopsEnd(corner, watch, 1)) << "drags begun " << watch.enters;
    guitest::PumpFor(50);
    const TSeen end = look(enterLayouts);

    // The window followed each size at once.
    ASSERT_EQ(taken.size(), static_cast<size_t>(kQueuedSizes));
    for (int i = 0; i < kQueuedSizes; ++i) {
      EXPECT_EQ(taken[i].cx, width + (i + 1) * kStep) << "size " << i + 1;
      EXPECT_EQ(taken[i].cy, height + (i + 1) * kStep) << "size " << i + 1;
    }
    // The first batch was laid out once, when the queue ran empty, at its last size.
    EXPECT_EQ(idle.layouts, 1) << "layouts of the first " << kQueuedSizes / 2 << " sizes";
    EXPECT_EQ(idle.panel.cx, idle.client.cx);
    EXPECT_EQ(idle.panel.cy, idle.client.cy);
    // The second batch waited (the queue never ran empty) and the drag's end laid it out.
    EXPECT_EQ(last.layouts, 1) << "the second batch's sizes were laid out one by one";
    EXPECT_EQ(end.layouts, 2);
    EXPECT_EQ(end.panel.cx, end.client.cx) << "the last size is laid out";
    EXPECT_EQ(end.panel.cy, end.client.cy);
    EXPECT_EQ(form_->Width(), width + kQueuedSizes * kStep);
    EXPECT_EQ(form_->WindowState(), wsNormal);
    delete form_;
    form_ = nullptr;
  }
}

// ---- fading ----

class FadeTest : public MouseTest {
 protected:
  // The recorded frames of one window: its constant alphas.
  static std::vector<int> Alphas(const TLayeredRecorder& recorder, HWND window) {
    std::vector<int> out;
    for (const TLayeredCall& c : recorder.calls)
      if (c.Window == window && c.Update) out.push_back(c.Alpha);
    return out;
  }
  static std::vector<HWND> Windows(const TLayeredRecorder& recorder, HWND except) {
    std::vector<HWND> out;
    for (const TLayeredCall& c : recorder.calls)
      if (c.Window != except && std::find(out.begin(), out.end(), c.Window) == out.end()) out.push_back(c.Window);
    return out;
  }
};

TEST_F(FadeTest, AHotCloseButtonFadesInOverTenTicksAndOutWhenTheMouseLeaves) {
  MakeForm();
  if (!manager_->Effects().AllowGlowing()) GTEST_SKIP() << "no layered windows here";
  TskSysButtonData& close = TskSkinTestAccess::SysButton(*provider_, sbClose);
  const POINT p = ButtonPoint(close);
  SetCursorPos(p.x, p.y);
  TLayeredRecorder recorder;
  Mouse(WM_NCMOUSEMOVE, p);
  ASSERT_NE(close.Anim, nullptr);
  const HWND fade = close.Anim->FadeWindow();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(Windows(recorder, nullptr), std::vector<HWND>{fade}) << "one fading window";
  EXPECT_NE(GetWindowLongPtrW(fade, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  guitest::PumpFor(300);
  // Mouse moves the system makes over the hot button show the full image again.
  std::vector<int> in = Alphas(recorder, fade);
  const auto full = std::find(in.begin(), in.end(), 255);
  ASSERT_NE(full, in.end());
  EXPECT_TRUE(std::all_of(full, in.end(), [](int a) { return a == 255; }));
  in.erase(full + 1, in.end());
  EXPECT_EQ(in, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
  EXPECT_EQ(close.Anim->StepCount, -1) << "the fade-in completed";
  EXPECT_TRUE(close.Anim->Enabled()) << "it watches the mouse";
  const TLayeredCall& last = recorder.calls.back();
  RECT form{};
  GetWindowRect(Window(), &form);
  EXPECT_EQ(last.Position.X, form.left + close.Rect.Left);
  EXPECT_EQ(last.Position.Y, form.top + close.Rect.Top);
  EXPECT_EQ(last.Size.X, close.Rect.Width());
  EXPECT_EQ(saved_->Count(WM_MOUSELEAVE), 0);

  // The mouse leaves for the bare desktop (no window there hears it): the fading's own test tells the
  // form, and the button fades back out until its window goes.
  recorder.calls.clear();
  SetCursorPos(5, 5);
  guitest::PumpFor(300);
  EXPECT_EQ(saved_->Count(WM_MOUSELEAVE), 1);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).Hot().Value(), -1);
  EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(kHitClose), 0);
  const std::vector<int> out = Alphas(recorder, fade);
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(std::is_sorted(out.rbegin(), out.rend())) << "falling";
  EXPECT_FALSE(close.Anim->Enabled()) << "the timer stopped";
  EXPECT_EQ(close.Anim->State, -1);
  EXPECT_EQ(close.Anim->FadeWindow(), nullptr);
  EXPECT_FALSE(IsWindow(fade));
}

// Glowing allowed and the skin has a glow for the close button: the hot button's fading shows the
// glow's own picture, moved left and up by the glow margin.
TEST_F(FadeTest, AHotCloseButtonFadesInTheSkinsGlowAroundIt) {
  LoadVariant(CloseGlowVariant(3, 30, 26, 0x80FF0000u));
  MakeForm();
  if (!manager_->Effects().AllowGlowing()) GTEST_SKIP() << "no layered windows here";
  TskSysButtonData& close = TskSkinTestAccess::SysButton(*provider_, sbClose);
  TLayeredRecorder recorder;
  provider_->SetHotButton(HTCLOSE, true);
  ASSERT_FALSE(recorder.calls.empty());
  const TLayeredCall& first = recorder.calls.front();
  RECT form{};
  GetWindowRect(Window(), &form);
  EXPECT_EQ(first.Position, (TPoint{form.left + close.Rect.Left - 3, form.top + close.Rect.Top - 3}));
  EXPECT_EQ(first.Size, (TPoint{30, 26}));
  EXPECT_EQ(first.PixelAt(15, 13), 0x80FF0000u);
  EXPECT_EQ(close.GlowID, -1) << "no second glow window beside the fading";
}

// One step (or none): the whole image at once, no timer (a count of 0 once divided by zero).
TEST_F(FadeTest, OneStepOrNoneShowsTheWholeImageAtOnce) {
  MakeForm();
  if (!manager_->Effects().AllowGlowing()) GTEST_SKIP() << "no layered windows here";
  for (const Integer steps : {1, 0}) {
    SCOPED_TRACE(steps);
    TskSysButtonData& close = TskSkinTestAccess::SysButton(*provider_, sbClose);
    close.Anim.reset();
    TLayeredRecorder recorder;
    StartTitleButtonAnim(close, 2, steps, &TskSkinTestAccess::FadeOwner(*provider_), true);
    ASSERT_NE(close.Anim, nullptr);
    EXPECT_EQ(Alphas(recorder, close.Anim->FadeWindow()), std::vector<int>{255});
    EXPECT_FALSE(close.Anim->Enabled());
  }
}

// A quick click: the press shows the pressed picture in the window that showed the hot one, and that
// window stays until the release. An X server sends the release to the window the press went to: a
// new window in the old one's place lost it, and the click with it. A hit test at the button answers
// the title's own code through the fading's window.
TEST_F(FadeTest, APressKeepsTheButtonsEffectWindowUntilTheRelease) {
  const std::pair<TskSysButton, WPARAM> buttons[] = {{sbMin, SC_MINIMIZE}, {sbMax, SC_MAXIMIZE}, {sbClose, SC_CLOSE}};
  for (const bool extended : {false, true}) {
    for (const auto& [button, command] : buttons) {
      SCOPED_TRACE(testing::Message() << (extended ? "border window, " : "own frame, ") << "command " << command);
      const TsFreshSkinSession session;  // each form starts with no press held
      MakeForm(extended);
      if (!manager_->Effects().AllowGlowing()) GTEST_SKIP() << "no layered windows here";
      const HWND border = provider_->ExtBorder() ? provider_->ExtBorder()->BorderHandle() : nullptr;
      if (extended && border == nullptr) GTEST_SKIP() << "no border window here";
      // The messages as the title's window gets them: the border window's own, or the form's.
      const auto send = [&](UINT msg, POINT p) {
        if (border != nullptr) SendMessageW(border, msg, 19, At(p));
        else Mouse(msg, p);
      };
      saved_->keepCommands = true;
      TskSysButtonData& data = TskSkinTestAccess::SysButton(*provider_, button);
      const POINT p = ButtonPoint(data);
      SetCursorPos(p.x, p.y);
      send(WM_NCMOUSEMOVE, p);
      ASSERT_NE(data.Anim, nullptr);
      const HWND hot = data.Anim->FadeWindow();
      ASSERT_NE(hot, nullptr);
      TLayeredRecorder recorder;
      send(WM_NCLBUTTONDOWN, p);
      EXPECT_EQ(TskSkinTestAccess::Title(*provider_).State(kSysButtonCodes[button]), 2);
      EXPECT_EQ(data.Anim->FadeWindow(), hot) << "the pressed picture in the same window";
      EXPECT_TRUE(IsWindow(hot));
      EXPECT_EQ(Alphas(recorder, hot), std::vector<int>{255});
      const LRESULT titleCode = SendMessageW(border != nullptr ? border : Window(), WM_NCHITTEST, 0, At(p));
      EXPECT_EQ(SendMessageW(hot, WM_NCHITTEST, 0, At(p)), titleCode) << "the title's code";
      send(WM_NCLBUTTONUP, p);
      EXPECT_EQ(saved_->commands, std::vector<WPARAM>{command});
      delete form_;
      form_ = nullptr;
    }
  }
}

// A window opened under the resting pointer: its button is hot at once, and its fading lies over the
// button. What lies under the fading in the system's window order is not the title's window then: Wine's
// X11 driver moves a window that shows through a corner of the border window (here a disabled window
// standing for the modal window's disabled owner) above it. A real press and release at the button,
// delivered by the system to the window on top there, close the form all the same; with a
// mouse-transparent fading they went to the disabled window and were lost.
TEST_F(FadeTest, APressOnTheFadingButtonActsWhateverLiesUnderTheFadingsWindow) {
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "border window" : "own frame");
    const TsFreshSkinSession session;  // each form starts with no press held
    MakeForm(extended);
    if (!manager_->Effects().AllowGlowing()) GTEST_SKIP() << "no layered windows here";
    const HWND border = provider_->ExtBorder() ? provider_->ExtBorder()->BorderHandle() : nullptr;
    if (extended && border == nullptr) GTEST_SKIP() << "no border window here";
    saved_->keepCommands = true;
    TskSysButtonData& close = TskSkinTestAccess::SysButton(*provider_, sbClose);
    const POINT p = ButtonPoint(close);
    SetCursorPos(p.x, p.y);
    SendMessageW(border != nullptr ? border : Window(), WM_NCMOUSEMOVE, border != nullptr ? 19 : HTCLOSE, At(p));
    ASSERT_NE(close.Anim, nullptr);
    const HWND fade = close.Anim->FadeWindow();
    ASSERT_NE(fade, nullptr);
    const HWND disabled = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_DISABLED,
                                          p.x - 20, p.y - 20, 40, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(disabled, nullptr);
    // The press and the release each land on the fading's window, the disabled one right under it.
    for (const DWORD button : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
      SetWindowPos(disabled, fade, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      ASSERT_EQ(GetWindow(fade, GW_HWNDNEXT), disabled);
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = button;
      SendInput(1, &input, sizeof(INPUT));
      guitest::PumpFor(50);
    }
    EXPECT_EQ(saved_->commands, std::vector<WPARAM>{SC_CLOSE});
    DestroyWindow(disabled);
    delete form_;
    form_ = nullptr;
  }
}

// A user button's glyph of 24 bits over a white background: the white is left out of the image.
TEST_F(FadeTest, AUserButtonsGlyphLeavesItsBackgroundOut) {
  MakeForm();
  if (!manager_->Effects().AllowGlowing()) GTEST_SKIP() << "no layered windows here";
  auto* button = static_cast<TsTitleButton*>(provider_->TitleButtons().Add());
  TBitmap glyph;
  glyph.SetPixelFormat(pf24bit);
  glyph.SetSize(12, 12);
  glyph.Canvas().Brush().SetColor(clWhite);
  glyph.Canvas().FillRect(TRect{0, 0, 12, 12});
  glyph.Canvas().Brush().SetColor(clRed);
  glyph.Canvas().FillRect(TRect{3, 3, 9, 9});
  button->SetGlyph(&glyph);
  button->Data.Rect = TRect{100, 4, 120, 24};
  TskSkinTestAccess::Title(*provider_).Place(TskHitCode(1000), true);
  TskSkinTestAccess::Title(*provider_).Hover(TskHitCode(1000), false);
  TskSysButtonData* data = &button->Data;
  TLayeredRecorder recorder;
  provider_->RepaintButton(1000);
  ASSERT_NE(data->Anim, nullptr);
  ASSERT_FALSE(recorder.calls.empty());
  const TLayeredCall& first = recorder.calls.front();
  ASSERT_EQ(first.Size.X, 20);
  int white = 0, red = 0;
  for (const Cardinal pixel : first.Pixels) {
    if ((pixel & 0x00FFFFFFu) == 0x00FFFFFFu && (pixel >> 24) != 0) ++white;
    if (pixel == 0xFFFF0000u) ++red;
  }
  EXPECT_EQ(white, 0);
  EXPECT_EQ(red, 36) << "the glyph's square, opaque, centred";
  EXPECT_EQ(first.PixelAt(10, 10), 0xFFFF0000u);
}

}  // namespace
