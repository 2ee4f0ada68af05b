// The rows of a window adapter's message table: a row decodes its message for the handler, and a row
// wrapped in Inherited gives the handler a reply whose default is the adapter's base class (what the
// adapter passes a message on to), not the procedure the window had before. Each case sends one
// message through a small adapter pair and writes out, in order, what ran and what the handler saw.
// Then the adapters' own tables: a message sent to a skinned window reaches the window's own
// procedure with the parameters it came with (or the ones the adapter means to send on), and the
// adapter's answer or the window's stands.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "AdapterFixture.h"
#include "skin/adapters/skSBBarWnd.h"
#include "skin/adapters/skSBEditWnd.h"
#include "skin/adapters/skSBListViewWnd.h"
#include "skin/adapters/skSBMainWnd.h"
#include "skin/adapters/skSBPictureWnd.h"
#include "skin/adapters/skSBSpinWnd.h"
#include "skin/adapters/skSBStaticWnd.h"
#include "skin/adapters/skSBTabWnd.h"
#include "skin/adapters/skSBTrackWnd.h"
#include "skin/forms/sMessageRoute.h"
#include "skin/manager/sMessages.h"
#include "vcl/rtl/TextConv.h"

namespace {

std::string Pt(TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

// The base class: it answers 7 to whatever reaches it.
class FakeBase {
 public:
  virtual ~FakeBase() = default;
  virtual void AnswerMessage(TskMessageReply& reply) {
    log.push_back("base");
    reply.Answer(7);
  }
  std::vector<std::string> log;
};

// The adapter: its entry, its table and its handlers.
class FakeAdapter : public FakeBase {
 public:
  // The entry of a message: its reply's default is the procedure the window had before (answers 3).
  void WndProc(TMessage& message) {
    auto oldProc = [this](TMessage& m) {
      log.push_back("old");
      m.Result = 3;
    };
    TskMessageReply reply(message, oldProc);
    AnswerMessage(reply);
  }
  void AnswerMessage(TskMessageReply& reply) override {
    using A = FakeAdapter;
    static constexpr TskRouteEntry<A> kTable[] = {
        {WM_SIZE, Inherited<FakeBase, AfterDefault<&A::AfterSize, UnpackSize>>},
        {WM_NCLBUTTONDOWN, Route<&A::OnOldProcClick, UnpackFrameMouse>},
        {WM_NCLBUTTONUP, Inherited<FakeBase, Route<&A::OnInheritedClick, UnpackFrameMouse>>},
        {WM_COMMAND, Inherited<FakeBase, Route<&A::OnCloseUp, UnpackCommand>>},
        {WM_ERASEBKGND, AnswerOne<A>},
        {WM_GETDLGCODE, AnswerZero<A>},
    };
    if (!RouteThroughTable(kTable, *this, reply)) FakeBase::AnswerMessage(reply);
  }

 private:
  void AfterSize(const TskSize& size) {
    log.push_back("size " + std::to_string(size.Kind) + " " + std::to_string(size.Width) + "x" +
                  std::to_string(size.Height));
  }
  void OnOldProcClick(const TskFrameMouse& mouse, TskMessageReply& reply) {
    log.push_back("click " + std::to_string(mouse.Code.Value()) + " " + Pt(mouse.Screen));
    reply.CallDefault();
  }
  void OnInheritedClick(const TskFrameMouse& mouse, TskMessageReply& inherited) {
    log.push_back("click " + std::to_string(mouse.Code.Value()) + " " + Pt(mouse.Screen));
    inherited.CallDefault();
    inherited.Answer(inherited.Result() + 100);
  }
  // Handles only CBN_CLOSEUP; any other code goes on to the base.
  bool OnCloseUp(const TskCommand& command, TskMessageReply& inherited) {
    log.push_back("command " + std::to_string(command.Id) + " " + std::to_string(command.Code));
    if (command.Code != CBN_CLOSEUP) return false;
    inherited.CallDefault();
    log.push_back("closed up");
    return true;
  }
};

struct RowCase {
  const char* row;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::string ran;  // what ran, in order, joined by " | "
  LRESULT result;
};

std::string Joined(const std::vector<std::string>& log) {
  std::string out;
  for (const std::string& entry : log) out += (out.empty() ? "" : " | ") + entry;
  return out;
}

TEST(AdapterRoute, RowsDecodeForTheHandlerAndPassOnToTheDefaultTheyName) {
  const RowCase cases[] = {
      {"after the inherited handling: the base first, then the handler with the decoded size", WM_SIZE,
       SIZE_MAXIMIZED, MAKELPARAM(40000, 768), "base | size 2 40000x768", 7},
      {"a plain row's default is the old procedure", WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(-4, 900),
       "click 7 -4,900 | old", 3},
      {"an inherited row's default is the base, and the handler may change its answer", WM_NCLBUTTONUP,
       HTHSCROLL, MAKELPARAM(12, -30), "click 6 12,-30 | base", 107},
      {"a row that handles its message: the base once, from the handler", WM_COMMAND,
       MAKEWPARAM(1001, CBN_CLOSEUP), 0, "command 1001 8 | base | closed up", 7},
      {"a row that does not: the message goes on to the base after it", WM_COMMAND,
       MAKEWPARAM(1001, CBN_DROPDOWN), 0, "command 1001 7 | base", 7},
      {"the answer 1 without a handler", WM_ERASEBKGND, 0, 0, "", 1},
      {"the answer 0 without a handler", WM_GETDLGCODE, 0, 0, "", 0},
      {"a message of no row goes to the base", WM_SETFOCUS, 0, 0, "base", 7},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.row);
    FakeAdapter adapter;
    TMessage message{c.msg, c.wParam, c.lParam, -1};
    adapter.WndProc(message);
    EXPECT_EQ(Joined(adapter.log), c.ran);
    EXPECT_EQ(message.Result, c.result);
    // The rows decode; none writes the message's parameters.
    EXPECT_EQ(message.WParam, c.wParam);
    EXPECT_EQ(message.LParam, c.lParam);
  }
}

// ---- the adapters' own tables ----

// The window's own procedure, under the adapter: it records the watched message as it arrives and
// answers it with kWindowAnswer (after the window's class has handled it).
constexpr LRESULT kWindowAnswer = 0x5A;
constexpr wchar_t kClassProc[] = L"QnRouteClassProc";
UINT watched = 0;
std::vector<TMessage> arrived;

LRESULT CALLBACK RecordingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto classProc = reinterpret_cast<WNDPROC>(GetPropW(window, kClassProc));
  const LRESULT result = CallWindowProcW(classProc, window, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) RemovePropW(window, kClassProc);
  if (msg != watched) return result;
  arrived.push_back(TMessage{msg, wParam, lParam, result});
  return kWindowAnswer;
}

void Record(HWND window) {
  SetPropW(window, kClassProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc));
}

std::string Described(UINT msg, WPARAM wParam, LPARAM lParam) {
  char text[80];
  snprintf(text, sizeof text, "msg %#x w %#llx l %#llx", msg, static_cast<unsigned long long>(wParam),
           static_cast<unsigned long long>(lParam));
  return text;
}

class AdapterRouteOnWindows : public skintest::AdapterFixture {
 protected:
  skintest::TSkinVariant Variant() const override { return skintest::TSkinVariant(); }
};

struct PassOnCase {
  const char* row;
  const wchar_t* windowClass;
  DWORD style;
  std::function<TskMainWnd*(HWND)> adapt;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  // What the window's own procedure got (watched: the message it arrives as); nothing when 0.
  UINT passedMsg;
  WPARAM passedWParam;
  LPARAM passedLParam;
  LRESULT result;
  // What the adapter holds afterwards (nothing to check when empty).
  std::function<void(TskMainWnd*)> afterwards;
};

TEST_F(AdapterRouteOnWindows, RowsPassTheMessageOnDecodedAsItCame) {
  const HDC printDC = CreateCompatibleDC(nullptr);
  static const wchar_t kText[] = L"Napl\u00F3";
  const auto text = reinterpret_cast<LPARAM>(kText);
  static const wchar_t kLine[] = L"sor";
  const auto line = reinterpret_cast<LPARAM>(kLine);
  const PassOnCase cases[] = {
      {"base: a print is the window's own paint into the DC, with the print flags", L"Static", 0,
       [this](HWND w) { return Adapt<TskMainWnd>(w, "CHECKBOX"); }, WM_PRINT, reinterpret_cast<WPARAM>(printDC),
       PRF_CLIENT, WM_PAINT, reinterpret_cast<WPARAM>(printDC), PRF_CLIENT, kWindowAnswer, {}},
      {"size grip: the window hit-tests the signed point, the grip answers the corner", L"Static", 0,
       [this](HWND w) { return Adapt<TskSizerWnd>(w); }, WM_NCHITTEST, 0, MAKELPARAM(-3, 700), WM_NCHITTEST, 0,
       MAKELPARAM(-3, 700), HTBOTTOMRIGHT, {}},
      {"static text: the new text goes to the window and is read back from it", L"Static", 0,
       [this](HWND w) { return Adapt<TskStaticWnd>(w, "CHECKBOX"); }, WM_SETTEXT, 0, text, WM_SETTEXT, 0, text,
       kWindowAnswer,
       [](TskMainWnd* a) { EXPECT_EQ(a->WindowText, Utf16ToCp1250(u"Napl\u00F3")); }},
      {"link: a move goes to the window before the link paints at its place", L"Static", 0,
       [this](HWND w) { return Adapt<TskLinkWnd>(w, "CHECKBOX"); }, WM_MOVE, 0, MAKELPARAM(10, 20), WM_MOVE, 0,
       MAKELPARAM(10, 20), kWindowAnswer, {}},
      {"edge: the window paints itself before the edge goes over it", L"Static", 0,
       [this](HWND w) { return Adapt<TskEdgeWnd>(w); }, WM_PAINT, 0, 0, WM_PAINT, 0, 0, kWindowAnswer, {}},
      {"up-down: a press goes to the control", UPDOWN_CLASSW, 0, [this](HWND w) { return Adapt<TskSpinWnd>(w, "BUTTON"); },
       WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5), kWindowAnswer,
       [](TskMainWnd*) { ReleaseCapture(); }},
      {"track bar: a press goes on through the base and shows the thumb pressed", TRACKBAR_CLASSW, 0,
       [this](HWND w) { return Adapt<TskTrackWnd>(w); }, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 7),
       WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 7), kWindowAnswer,
       [](TskMainWnd* a) {
         EXPECT_TRUE(static_cast<TskTrackWnd*>(a)->MousePressed);
         ReleaseCapture();
       }},
      {"status bar: a size goes on through the base", STATUSCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN,
       [this](HWND w) { return Adapt<TskStatusBarWnd>(w); }, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 22), WM_SIZE,
       SIZE_RESTORED, MAKELPARAM(300, 22), kWindowAnswer, {}},
      {"tab control: the selection goes to the control", WC_TABCONTROLW, 0,
       [this](HWND w) {
         TCITEMW item{};
         item.mask = TCIF_TEXT;
         item.pszText = const_cast<wchar_t*>(L"Egy");
         SendMessageW(w, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
         item.pszText = const_cast<wchar_t*>(L"Kett\u0151");
         SendMessageW(w, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
         return Adapt<TskTabControlWnd>(w);
       },
       TCM_SETCURSEL, 1, 0, TCM_SETCURSEL, 1, 0, kWindowAnswer,
       [](TskMainWnd* a) { EXPECT_EQ(SendMessageW(a->Window, TCM_GETCURSEL, 0, 0), 1); }},
      {"list view: a thumb position goes on as the code and the 16-bit position, no full position", WC_LISTVIEWW,
       LVS_REPORT, [this](HWND w) { return Adapt<TskListViewWnd>(w); }, WM_VSCROLL,
       MAKEWPARAM(SB_THUMBPOSITION, 77), 300, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 77), 0, kWindowAnswer, {}},
      {"text box: a replaced selection goes to the box", L"Edit", ES_MULTILINE | WS_VSCROLL,
       [this](HWND w) { return Adapt<TskEditWnd>(w); }, EM_REPLACESEL, TRUE, line, EM_REPLACESEL, TRUE, line,
       kWindowAnswer,
       [](TskMainWnd* a) {
         wchar_t got[16] = {};
         GetWindowTextW(a->Window, got, 16);
         EXPECT_STREQ(got, L"sor");
       }},
  };
  for (const PassOnCase& c : cases) {
    SCOPED_TRACE(c.row);
    const HWND window = Child(c.windowClass, L"", c.style, 20, 20, 200, 60);
    ASSERT_NE(window, nullptr);
    Record(window);
    TskMainWnd* adapter = c.adapt(window);
    ASSERT_EQ(FindAdapter(window), adapter);
    watched = c.passedMsg;
    arrived.clear();
    const LRESULT result = SendMessageW(window, c.msg, c.wParam, c.lParam);
    watched = 0;
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(Described(arrived[0].Msg, arrived[0].WParam, arrived[0].LParam),
              Described(c.passedMsg, c.passedWParam, c.passedLParam));
    EXPECT_EQ(result, c.result);
    if (c.afterwards) c.afterwards(adapter);
  }
  DeleteDC(printDC);
}

// The manager's new skin and refresh reach a foreign window's child windows as they came: the command,
// its switch and the manager; another manager's reach none of them.
TEST_F(AdapterRouteOnWindows, SkinCommandsGoOnToTheChildWindowsAsTheyCame) {
  const HWND parent = Child(L"Static", L"", 0, 20, 20, 200, 80);
  ASSERT_NE(parent, nullptr);
  const HWND child = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, parent, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(child, nullptr);
  Record(child);
  TskMainWnd* adapter = Adapt<TskMainWnd>(parent, "CHECKBOX");
  const auto manager = reinterpret_cast<LPARAM>(adapter->SkinManager);
  ASSERT_NE(manager, 0);
  struct BroadcastCase {
    const char* command;
    WPARAM wParam;
    LPARAM lParam;
    bool reachesChild;
  };
  const BroadcastCase cases[] = {
      {"the manager's new skin", SkinCommandWParam(scNewSkin), manager, true},
      {"the manager's refresh", SkinCommandWParam(scRefresh), manager, true},
      {"another manager's new skin", SkinCommandWParam(scNewSkin), manager + 8, false},
  };
  for (const BroadcastCase& c : cases) {
    SCOPED_TRACE(c.command);
    watched = SkinCommandMessage;
    arrived.clear();
    SendMessageW(parent, SkinCommandMessage, c.wParam, c.lParam);
    watched = 0;
    if (!c.reachesChild) {
      EXPECT_TRUE(arrived.empty());
      continue;
    }
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(Described(arrived[0].Msg, arrived[0].WParam, arrived[0].LParam),
              Described(SkinCommandMessage, c.wParam, c.lParam));
  }
}

}  // namespace
