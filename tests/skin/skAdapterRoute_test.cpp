// The rows of a window adapter's message table: a row decodes its message for the handler, and a row
// wrapped in Inherited gives the handler a reply whose default is the adapter's base class (what the
// adapter passes a message on to), not the procedure the window had before. Each case sends one
// message through a small adapter pair and writes out, in order, what ran and what the handler saw.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "skin/adapters/skSBMainWnd.h"
#include "skin/forms/sMessageRoute.h"

namespace {

std::string Pt(TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

// The base class: it answers 7 to whatever reaches it.
class FakeBase {
 public:
  virtual ~FakeBase() = default;
  virtual void WndProc(TMessage& message) {
    log.push_back("base");
    message.Result = 7;
  }
  std::vector<std::string> log;
};

// The adapter: its table, the procedure the window had before (answers 3) and its handlers.
class FakeAdapter : public FakeBase {
 public:
  void WndProc(TMessage& message) override {
    using A = FakeAdapter;
    static constexpr TskRouteEntry<A> kTable[] = {
        {WM_SIZE, Inherited<FakeBase, AfterDefault<&A::AfterSize, UnpackSize>>},
        {WM_NCLBUTTONDOWN, Route<&A::OnOldProcClick, UnpackFrameMouse>},
        {WM_NCLBUTTONUP, Inherited<FakeBase, Route<&A::OnInheritedClick, UnpackFrameMouse>>},
        {WM_COMMAND, Inherited<FakeBase, Route<&A::OnCloseUp, UnpackCommand>>},
        {WM_ERASEBKGND, AnswerOne<A>},
        {WM_GETDLGCODE, AnswerZero<A>},
    };
    auto oldProc = [this](TMessage& m) {
      log.push_back("old");
      m.Result = 3;
    };
    TskMessageReply reply(message, oldProc);
    if (!RouteThroughTable(kTable, *this, message, reply)) FakeBase::WndProc(message);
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

}  // namespace
