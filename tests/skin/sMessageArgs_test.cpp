// The message decoders: one row per family, each with parameters as the system packs them, the decoded
// arguments written out field by field. Points are signed (a screen left of or above the primary one),
// words unsigned, pointers whole (above 4 GB on a 64-bit system).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "skin/forms/sCommonData.h"
#include "skin/forms/sMessageArgs.h"
#include "skin/forms/sSkinCommandArgs.h"
#include "skin/manager/sSkinMenuEngine.h"

namespace {

// A pointer value above 4 GB: a decoder that passed it through 32 bits would lose its high part.
constexpr LPARAM kHighPointer = static_cast<LPARAM>(0x0000'7FF1'2345'6780LL);
// The same bits typed as WPARAM, for the rows whose pointer travels in WParam.
constexpr WPARAM kHighPointerW = static_cast<WPARAM>(kHighPointer);

// Prints an address as bare lowercase hex with no prefix or padding, so kHighPointer gives
// "7ff123456780"; expected strings come from the same helper, so rows compare whole bit patterns.
std::string Hex(const void* p) {
  std::ostringstream out;
  out << std::hex << reinterpret_cast<std::uintptr_t>(p);
  return out.str();
}
// Coordinates print signed, so a decoder that did not sign-extend a word would show 65531 instead
// of -5.
std::string Pt(TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }
// The skin command's decoded command and switch, as "command switch".
std::string CommandAndSwitch(const TMessage& m) {
  // The command comes from WParam's high word and the switch from its low word:
  // SkinCommandWParam(scSetUpdating, 1) reads back as "8 1", while a switch of 0x101 reads as 0
  // because only exactly 1 counts as on.
  const TskSkinRequest r = UnpackSkinRequest(m);
  return std::to_string(r.Command) + " " + std::to_string(r.On);
}
// Whether the command names the manager at the given address as its sender.
std::string SentBy(const TMessage& m, LPARAM manager) {
  // The row that masks kHighPointer to 0x23456780 differs from LParam only above bit 31, so a
  // comparison made in 32 bits would wrongly report a match; LParam 0 with a null manager counts
  // as a match.
  return std::to_string(UnpackSkinRequest(m).SentBy(reinterpret_cast<const TsSkinManager*>(manager)));
}
// What the common control reaction reads, as "message shown child-event".
std::string ControlEvent(const TMessage& m) {
  // For WM_PARENTNOTIFY with MAKEWPARAM(WM_LBUTTONDOWN, 7), the rows expect Msg 528, Shown 0 and
  // ChildEvent 513; Shown is 1 only for CM_VISIBLECHANGED with a non-zero WParam.
  const TskControlEvent e = UnpackControlEvent(m);
  return std::to_string(e.Msg) + " " + std::to_string(e.Shown) + " " + std::to_string(e.ChildEvent);
}

// One table row: the raw message as the system packs it, a decoder that renders the decoded fields
// as text, and the text expected; family labels a failing row.
struct DecoderCase {
  const char* family;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::function<std::string(const TMessage&)> decode;
  std::string expected;
};

TEST(MessageArgs, EveryFamilyDecodesItsParametersOnce) {
  // Computed once; every row that decodes a pointer expects all of its bits back.
  const std::string high = Hex(reinterpret_cast<const void*>(kHighPointer));
  const DecoderCase cases[] = {
      {"screen point, left of and above the primary screen", WM_NCHITTEST, 0, MAKELPARAM(-5, -300),
       [](const TMessage& m) { return Pt(UnpackScreenPoint(m)); }, "-5,-300"},
      {"frame mouse: the code and the point", WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(1900, -2),
       [](const TMessage& m) {
         // HTCLOSE is 20, so the expected code is "20"; the point's -2 comes from a high word of
         // 0xFFFE read as signed.
         const TskFrameMouse f = UnpackFrameMouse(m);
         return std::to_string(f.Code.Value()) + " " + Pt(f.Screen);
       },
       "20 1900,-2"},
      {"frame mouse: the client's release carries keys, not a code", WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(3, 4),
       [](const TMessage& m) {
         // WM_LBUTTONUP is a client message, so the MK_SHIFT (4) in WParam must not be read as a
         // hit code; the row expects 0.
         const TskFrameMouse f = UnpackFrameMouse(m);
         return std::to_string(f.Code.Value()) + " " + Pt(f.Screen);
       },
       "0 3,4"},
      {"client mouse", WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(-1, 65),
       [](const TMessage& m) {
         // Keys is MK_LBUTTON (1) | MK_CONTROL (8) = 9; the x of -1 arrives as the low word
         // 0xFFFF.
         const TskClientMouse c = UnpackClientMouse(m);
         return std::to_string(c.Keys) + " " + Pt(c.Client);
       },
       "9 -1,65"},
      {"size: unsigned words", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(40000, 768),
       [](const TMessage& m) {
         // The width 40000 is above 32767, so it reads as 40000 only as an unsigned word; a signed
         // read would give -25536.
         const TskSize s = UnpackSize(m);
         return std::to_string(s.Kind) + " " + std::to_string(s.Width) + "x" + std::to_string(s.Height);
       },
       "2 40000x768"},
      {"activate: state, minimized, the other window", WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), kHighPointer,
       [](const TMessage& m) {
         // MAKEWPARAM(WA_CLICKACTIVE, 1) puts state 2 in the low word and the minimized flag 1 in
         // the high word; the other window is the whole LParam.
         const TskActivate a = UnpackActivate(m);
         return std::to_string(a.State) + " " + std::to_string(a.Minimized) + " " + Hex(a.Other);
       },
       "2 1 " + high},
      {"switch: any non-zero value is on", WM_NCACTIVATE, 0x100, 0,
       [](const TMessage& m) { return std::to_string(UnpackSwitch(m)); }, "1"},
      {"switch off", WM_SETREDRAW, 0, 0, [](const TMessage& m) { return std::to_string(UnpackSwitch(m)); }, "0"},
      {"show window: shown by the owner's reopening", WM_SHOWWINDOW, TRUE, SW_PARENTOPENING,
       [](const TMessage& m) {
         // Show is WParam TRUE; Status is SW_PARENTOPENING, which is 3.
         const TskShowWindow s = UnpackShowWindow(m);
         return std::to_string(s.Show) + " " + std::to_string(s.Status);
       },
       "1 3"},
      {"DC and its detail (WM_PRINT's flags)", WM_PRINT, kHighPointerW, PRF_CLIENT | PRF_NONCLIENT,
       [](const TMessage& m) {
         // The DC is the whole WParam; Detail is LParam, PRF_CLIENT (4) | PRF_NONCLIENT (2) = 6.
         const TskDCArgs d = UnpackDC(m);
         return Hex(d.DC) + " " + std::to_string(d.Detail);
       },
       high + " 6"},
      {"window position", WM_WINDOWPOSCHANGED, 0, kHighPointer,
       [](const TMessage& m) { return Hex(UnpackWindowPos(m)); }, high},
      {"min-max info", WM_GETMINMAXINFO, 0, kHighPointer,
       [](const TMessage& m) { return Hex(UnpackMinMaxInfo(m)); }, high},
      {"non-client size: the valid-rects form", WM_NCCALCSIZE, TRUE, kHighPointer,
       [](const TMessage& m) {
         // WParam TRUE selects the valid-rects form, so ValidRects reads 1 and the rectangle
         // pointer is the whole LParam.
         const TskNCCalcSize c = UnpackNCCalcSize(m);
         return std::to_string(c.ValidRects) + " " + Hex(c.Rect);
       },
       "1 " + high},
      {"set icon", WM_SETICON, ICON_BIG, kHighPointer,
       [](const TMessage& m) {
         // ICON_BIG is 1.
         const TskSetIcon i = UnpackSetIcon(m);
         return std::to_string(i.Kind) + " " + Hex(i.Icon);
       },
       "1 " + high},
      {"setting change", WM_SETTINGCHANGE, SPI_SETWORKAREA, 0,
       [](const TMessage& m) { return std::to_string(UnpackSettingChange(m)); }, "47"},
      {"thumbnail: the width in the high word", 0x323, 0, MAKELPARAM(120, 200),
       [](const TMessage& m) {
         // LParam holds 120 in its low word and 200 in its high word; the expected "200x120" shows
         // the width taken from the high word and the height from the low.
         const TskThumbnailSize t = UnpackThumbnailSize(m);
         return std::to_string(t.Width) + "x" + std::to_string(t.Height);
       },
       "200x120"},
      {"copy data", WM_COPYDATA, kHighPointerW, kHighPointer,
       [](const TMessage& m) {
         // The sender comes whole from WParam and the data pointer whole from LParam.
         const TskCopyData c = UnpackCopyData(m);
         return Hex(c.Sender) + " " + Hex(c.Data);
       },
       high + " " + high},
      {"style change: GWL_EXSTYLE is negative", WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE), kHighPointer,
       [](const TMessage& m) {
         // GWL_EXSTYLE (-20) cast to WPARAM fills every bit, so Which must be read back at full
         // width as signed to give -20.
         const TskStyleChange c = UnpackStyleChange(m);
         return std::to_string(c.Which) + " " + Hex(c.Styles);
       },
       "-20 " + high},
      {"sizing", WM_SIZING, WMSZ_BOTTOMRIGHT, kHighPointer,
       [](const TMessage& m) {
         // WMSZ_BOTTOMRIGHT is 8; the rectangle is the whole LParam.
         const TskSizing s = UnpackSizing(m);
         return std::to_string(s.Edge) + " " + Hex(s.Rect);
       },
       "8 " + high},
      {"mouse enter: the control", CM_MOUSEENTER, 0, kHighPointer,
       [](const TMessage& m) { return Hex(UnpackMouseControl(m)); }, high},
      {"control list change: the control in WParam", CM_CONTROLLISTCHANGE, kHighPointerW, 1,
       [](const TMessage& m) {
         // Here the control sits in WParam rather than LParam, and Inserting reads LParam's 1.
         const TskControlListChange c = UnpackControlListChange(m);
         return Hex(c.Control) + " " + std::to_string(c.Inserting);
       },
       high + " 1"},
      {"init menu popup: the system menu", WM_INITMENUPOPUP, kHighPointerW, MAKELPARAM(3, TRUE),
       [](const TMessage& m) {
         // The menu handle is the whole WParam; MAKELPARAM(3, TRUE) gives Position 3 from the low
         // word and SystemMenu 1 from the high word.
         const TskInitMenuPopup p = UnpackInitMenuPopup(m);
         return Hex(p.Menu) + " " + std::to_string(p.Position) + " " + std::to_string(p.SystemMenu);
       },
       high + " 3 1"},
      {"measure item", WM_MEASUREITEM, 0, kHighPointer, [](const TMessage& m) { return Hex(UnpackMeasureItem(m)); }, high},
      {"draw item", WM_DRAWITEM, 0, kHighPointer, [](const TMessage& m) { return Hex(UnpackDrawItem(m)); }, high},
      {"notify", WM_NOTIFY, 7, kHighPointer, [](const TMessage& m) { return Hex(UnpackNotify(m)); }, high},
      {"system command: the drag move keeps its low bits, the key menu its character", WM_SYSCOMMAND, 0xF012, VK_SPACE,
       [](const TMessage& m) {
         // 0xF012 is 61458; Command drops the low four bits, leaving 0xF010, 61456; Detail is
         // LParam's VK_SPACE, 32.
         const TskSysCommand s = UnpackSysCommand(m);
         return std::to_string(s.Code) + " " + std::to_string(s.Command) + " " + std::to_string(s.Detail);
       },
       "61458 61456 32"},
      {"parent notify", WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 1001), kHighPointer,
       [](const TMessage& m) {
         // MAKEWPARAM(WM_CREATE, 1001) gives Event 1 from the low word and ChildId 1001 from the
         // high word; LParam is not read.
         const TskParentNotify p = UnpackParentNotify(m);
         return std::to_string(p.Event) + " " + std::to_string(p.ChildId);
       },
       "1 1001"},
      {"command: id, code, control", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), kHighPointer,
       [](const TMessage& m) {
         // IDCANCEL is 2 and BN_CLICKED is 0; the control is the whole LParam.
         const TskCommand c = UnpackCommand(m);
         return std::to_string(c.Id) + " " + std::to_string(c.Code) + " " + Hex(c.Control);
       },
       "2 0 " + high},
      {"erase asked by a child: the DC in both parameters", WM_ERASEBKGND, kHighPointerW, kHighPointer,
       [](const TMessage& m) { return std::to_string(UnpackDC(m).AskedByChild()); }, "1"},
      {"erase by the system: LParam is not the DC", WM_ERASEBKGND, kHighPointerW, 0,
       [](const TMessage& m) { return std::to_string(UnpackDC(m).AskedByChild()); }, "0"},
      {"menu item border: the item's command and its menu", WM_SKINMENUITEMBORDER, 0xE102, kHighPointer,
       [](const TMessage& m) {
         // 0xE102 is 57602; Command() reads WParam and Menu reads LParam.
         const TskMenuBorder b = UnpackMenuBorder(m);
         return std::to_string(b.Command()) + " " + Hex(b.Menu);
       },
       "57602 " + high},
      {"menu window border: the popup window", WM_SKINMENUWINDOWBORDER, kHighPointerW, 0,
       [](const TMessage& m) { return Hex(UnpackMenuBorder(m).Window()); }, high},
      {"skin command: the command in the high word, its switch in the low", SkinCommandMessage,
       SkinCommandWParam(scSetUpdating, 1), 0, CommandAndSwitch, "8 1"},
      {"skin command: a switch other than 1 is off", SkinCommandMessage, SkinCommandWParam(scUpdateChildren, 0x101), 0,
       CommandAndSwitch, "20 0"},
      {"skin command from the manager named in LParam", SkinCommandMessage, SkinCommandWParam(scRefresh), kHighPointer,
       [](const TMessage& m) { return SentBy(m, kHighPointer); }, "1"},
      {"skin command from another manager: the high half differs", SkinCommandMessage, SkinCommandWParam(scRefresh),
       kHighPointer, [](const TMessage& m) { return SentBy(m, kHighPointer & 0xFFFF'FFFF); }, "0"},
      {"skin command naming no manager is a manager-less receiver's", SkinCommandMessage, SkinCommandWParam(scNewSkin), 0,
       [](const TMessage& m) { return SentBy(m, 0); }, "1"},
      {"skin command's section record", SkinCommandMessage, SkinCommandWParam(scGetSkinIndex), kHighPointer,
       [](const TMessage& m) { return Hex(UnpackSkinRequest(m).Section()); }, high},
      {"skin command's background request", SkinCommandMessage, SkinCommandWParam(scFillBgRequest), kHighPointer,
       [](const TMessage& m) { return Hex(UnpackSkinRequest(m).BgRequest()); }, high},
      {"skin command's print target", SkinCommandMessage, SkinCommandWParam(scPrintMode), kHighPointer,
       [](const TMessage& m) { return Hex(UnpackSkinRequest(m).PrintTarget()); }, high},
      {"skin command's added control", SkinCommandMessage, SkinCommandWParam(scControlAdded), kHighPointer,
       [](const TMessage& m) { return Hex(UnpackSkinRequest(m).Address()); }, high},
      {"skin command's flag is exactly 1", SkinCommandMessage, SkinCommandWParam(scTitleChanged), 1,
       [](const TMessage& m) { return std::to_string(UnpackSkinRequest(m).Flag()); }, "1"},
      {"skin command's flag: 0x10001 is not 1", SkinCommandMessage, SkinCommandWParam(scGetSkinState), 0x10001,
       [](const TMessage& m) { return std::to_string(UnpackSkinRequest(m).Flag()); }, "0"},
      {"skin command's scroll code beside the scroll message", SkinCommandMessage, SkinCommandWParam(scScrollBegin),
       MAKELPARAM(SB_THUMBTRACK, WM_VSCROLL), [](const TMessage& m) { return std::to_string(UnpackSkinRequest(m).ScrollCode()); },
       "5"},
      {"a scroll message sent on: the code and the 16-bit position, not the full one beside them", WM_VSCROLL,
       MAKEWPARAM(SB_THUMBPOSITION, 0xFFFF), 70000,
       [](const TMessage& m) {
         // SB_THUMBPOSITION (4) in WParam's low word and 0xFFFF in its high word come back packed
         // as "ffff0004"; the 70000 in LParam does not appear in the packed value.
         std::ostringstream out;
         out << std::hex << PackScroll(UnpackScroll(m));
         return out.str();
       },
       "ffff0004"},
      {"key: the virtual key, not the repeat count and scan code beside it", WM_KEYUP, VK_SPACE,
       static_cast<LPARAM>(0xC0390001u), [](const TMessage& m) { return std::to_string(UnpackVirtualKey(m)); }, "32"},
      {"the skin editor's request", 0xA400, 2, 0, [](const TMessage& m) { return std::to_string(UnpackRequest(m)); },
       "2"},
      {"set cursor: the window, a negative hit code and the mouse message that asks", WM_SETCURSOR, kHighPointerW,
       MAKELPARAM(static_cast<WORD>(HTERROR), WM_LBUTTONDOWN),
       [](const TMessage& m) {
         // HTERROR (-2) stored as the word 0xFFFE must come back as -2, so HitCode is
         // sign-extended; WM_LBUTTONDOWN is 513.
         const TskSetCursor c = UnpackSetCursor(m);
         return Hex(c.Window) + " " + std::to_string(c.HitCode) + " " + std::to_string(c.MouseMessage);
       },
       high + " -2 513"},
      {"control event: a host shown", CM_VISIBLECHANGED, 1, 0, ControlEvent, std::to_string(CM_VISIBLECHANGED) + " 1 0"},
      {"control event: a host hidden", CM_VISIBLECHANGED, 0, kHighPointer, ControlEvent,
       std::to_string(CM_VISIBLECHANGED) + " 0 0"},
      {"control event: a child's press, its id in the high word", WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 7),
       MAKELPARAM(3, 4), ControlEvent, "528 0 513"},
      {"control event: only the visible change reads the switch", WM_SETFOCUS, kHighPointerW, 0, ControlEvent, "7 0 0"},
      {"a skin command sent on decodes as it came", SkinCommandMessage, SkinCommandWParam(scSetUpdating, 1), kHighPointer,
       [](const TMessage& m) {
         // Repacking the decoded request must give back the same message number, command word and
         // whole LParam.
         const TMessage again = PackSkinRequest(UnpackSkinRequest(m));
         return std::to_string(again.Msg == SkinCommandMessage) + " " + CommandAndSwitch(again) + " " +
                Hex(reinterpret_cast<const void*>(again.LParam));
       },
       "1 8 1 " + high},
      {"a screen point sent on is packed as the system packs it", WM_NCLBUTTONDOWN, 0, MAKELPARAM(-5, -300),
       [](const TMessage& m) {
         // -5 and -300 pack as the low word 0xFFFB and the high word 0xFED4, so the packed value
         // prints "fed4fffb".
         std::ostringstream out;
         out << std::hex << PackScreenPoint(UnpackScreenPoint(m));
         return out.str();
       },
       "fed4fffb"},
  };
  // Each row gets a fresh message with Result 0; EXPECT rather than ASSERT lets every row run, and
  // the failure text names the row's family.
  for (const DecoderCase& c : cases) {
    const TMessage message{c.msg, c.wParam, c.lParam, 0};
    EXPECT_EQ(c.decode(message), c.expected) << c.family;
  }
}

// The reply answers through the message and runs the previous procedure with the message as it came:
// that procedure's answer stands until the handler changes it.
TEST(MessageArgs, ReplyRunsTheDefaultWithTheMessageAndKeepsItsAnswer) {
  // WParam and LParam are set only to show that the message is handed on unchanged.
  TMessage message{WM_NCHITTEST, 5, MAKELPARAM(10, 20), 0};
  int calls = 0;
  // The default procedure must receive the caller's own message object, and it overwrites Result
  // with HTCAPTION (2).
  auto callDefault = [&](TMessage& m) {
    ++calls;
    EXPECT_EQ(&m, &message);
    m.Result = HTCAPTION;
  };
  TskMessageReply reply(message, callDefault);
  // Answer writes HTCLOSE (20) into the message's Result at once.
  reply.Answer(HTCLOSE);
  EXPECT_EQ(message.Result, HTCLOSE);
  // Running the default after Answer lets its HTCAPTION replace the earlier HTCLOSE, and Result()
  // reads that value back.
  reply.CallDefault();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reply.Result(), HTCAPTION);
  // The reply refers to the caller's message rather than to a copy.
  EXPECT_EQ(&reply.Message(), &message);
}

}  // namespace
