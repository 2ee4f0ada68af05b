/*
 * Skins a window's standard scroll bars. While the window computes its non-client area, the scroll
 * styles are taken away, so its procedure lays out the client without the bars and the adapter
 * reserves their space itself. Each bar is painted into an off-screen 32-bit bitmap over the
 * parent's background and copied into the window DC. The adapter's own mouse tracking sends
 * WM_HSCROLL and WM_VSCROLL codes, each wrapped in scScrollBegin and scScrollEnd skin commands.
 * One process-wide record holds the pressed, hot and dragging state for whichever window owns it.
 * Timers drive hover repaints, click auto-repeat and the hand-over of that record.
 */
#include "skin/adapters/skSBScrollWnd.h"

#include <windows.h>

#include <algorithm>

#include "skin/adapters/skSBBarGeometry.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/ComboBox.h"
#include "vcl/gui/Messages.h"
#include "vcl/gui/WindowDC.h"

// Each is resolved once at start-up and stays nullptr when the export is missing.
// IsScrollBarEnabled falls back to the style bits when GetScrollBarInfoProc is null.
TGetScrollBarInfo GetScrollBarInfoProc = nullptr;
TFlatSB InitializeFlatSBProc = nullptr;
TFlatSB UninitializeFlatSBProc = nullptr;

namespace {

// The run-time bindings, made when the library starts.
[[maybe_unused]] const bool kBound = [] {
  // The lambda runs during the library's static initialisation, before any adapter uses the
  // pointers.
  if (const HMODULE user = GetModuleHandleW(L"user32.dll"))
    GetScrollBarInfoProc =
        reinterpret_cast<TGetScrollBarInfo>(reinterpret_cast<void*>(GetProcAddress(user, "GetScrollBarInfo")));
  if (const HMODULE comctl = LoadLibraryW(L"comctl32.dll")) {
    InitializeFlatSBProc = reinterpret_cast<TFlatSB>(reinterpret_cast<void*>(GetProcAddress(comctl, "InitializeFlatSB")));
    UninitializeFlatSBProc =
        reinterpret_cast<TFlatSB>(reinterpret_cast<void*>(GetProcAddress(comctl, "UninitializeFlatSB")));
  }
  return true;
}();

// The process-wide tracking state: one mouse, one GUI thread.
struct TskScrollTracking {
  // The window that owns the record; nullptr when no window does. Every other field counts only
  // while this matches the asking window.
  HWND Window = nullptr;
  // A part value from HitTestBar; spNone when nothing is pressed.
  Integer Pressed = spNone;       // the part pressed
  Integer ShownPressed = spNone;  // the part shown pressed (the pressed one while the mouse is over it)
  // The bar the press or drag belongs to (0 horizontal, 1 vertical).
  Word Kind = 0;
  // WM_HSCROLL or WM_VSCROLL, chosen at the press.
  UINT ScrollMsg = 0;
  bool Repeating = false;
  // A thumb drag.
  Integer ThumbLength = 0;
  // In screen coordinates, like BarRect, which is kept from the press so that a drag measures
  // against one rect.
  Integer ThumbStart = 0;
  TRect BarRect;
  // The mouse's distance from the thumb's start at the press.
  Integer Grab = 0;
  // The last position sent, so a drag sends only changes. SB_THUMBPOSITION sends it again at
  // release.
  Integer LastPos = 0;
  // Hover: the bar under the mouse and its part.
  Integer HotKind = -1;
  Integer HotPart = spNone;
};
TskScrollTracking Tracking;

// Clears every field, Window included, but kills no timers; callers stop their own.
void ResetTracking() { Tracking = TskScrollTracking{}; }

// Gives the tracking state to window. A hot part belongs to the bar under the mouse: the bars of the
// window that held the state before are painted again without it (the mouse went straight from its bar
// to another window's, before that window's hover timer saw it leave).
void TakeTracking(HWND window) {
  const HWND previous = Tracking.Window;
  Tracking.Window = window;
  // Nothing is repainted when no window held the record, when the same window takes it back, or
  // when the old window is gone.
  if (previous == nullptr || previous == window || !IsWindow(previous)) return;
  // Stops the old window's hover polling, which would otherwise find its record taken.
  KillTimer(previous, kScrollHoverTimer);
  if (auto* adapter = dynamic_cast<TskScrollWnd*>(FindAdapter(previous)); adapter != nullptr && !adapter->Detached())
    adapter->PaintScrollBars(nullptr);
}

TRect ToTs(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A failed GetWindowRect leaves the zero-initialised rect.
TRect WindowRectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return ToTs(r);
}

TRect Moved(const TRect& r, Integer dx, Integer dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

// The arrow sections by bar kind (first, second) and the track and thumb sections.
const char* FirstArrowSection(Word kind) { return kind == 0 ? "SCROLLBTNLEFT" : "SCROLLBTNTOP"; }
const char* SecondArrowSection(Word kind) { return kind == 0 ? "SCROLLBTNRIGHT" : "SCROLLBTNBOTTOM"; }
const char* TrackBeforeSection(Word kind) { return kind == 0 ? "SCROLLBAR1H" : "SCROLLBAR1V"; }
const char* TrackAfterSection(Word kind) { return kind == 0 ? "SCROLLBAR2H" : "SCROLLBAR2V"; }
const char* ThumbSection(Word kind) { return kind == 0 ? "SCROLLSLIDERH" : "SCROLLSLIDERV"; }

// One part: the section with its border mask and patterns, then its glyph centred over glyphRect.
void PaintPart(TsSkinManager& manager, const TsSectionSkin& skin, const char* name, const TsPixelView& view,
               const TRect& rect, const TRect& glyphRect, Integer state, const TsBgPixels& background) {
  const Integer section = manager.GetSkinIndex(name);
  // A skin without this section, or an empty rect, draws nothing.
  if (!manager.IsValidSkinIndex(section) || rect.IsEmpty()) return;
  const Integer border = manager.GetMaskIndex(section, name, "BORDERSMASK");
  const Integer texture = manager.GetTextureIndex(section, name, "PATTERN");
  const Integer hotTexture = manager.GetTextureIndex(section, name, "HOTPATTERN");
  PaintSectionWithMask(skin, section, border, texture, hotTexture, view, 0, 0, rect, state, true, background);
  const Integer glyph = manager.GetMaskIndex(section, name, "GLYPHMASK");
  if (!manager.IsValidMaskIndex(glyph)) return;
  const TsMaskData& mask = manager.ma[static_cast<size_t>(glyph)];
  // Masks without images or rows have no glyph size: nothing is drawn.
  const Integer w = MaskStateWidth(mask);
  const Integer h = MaskStateHeight(mask);
  if (w <= 0 || h <= 0) return;
  const Integer x = glyphRect.Left + (glyphRect.Width() - w) / 2;
  const Integer y = glyphRect.Top + (glyphRect.Height() - h) / 2;
  // The state picks the glyph's image, capped at the mask's last one. State 2 on a mask with two
  // images draws image 1, and a mask with no images draws image 0.
  PaintMaskGlyph(view, x, y, std::min<Integer>(state, std::max<Integer>(mask.ImageCount, 1) - 1), background, mask,
                 skin.Pixels.ImageOf(mask), 1);
}

}  // namespace

HWND ScrollTrackingWindow() { return Tracking.Window; }

// System metrics are read on every call, so a change of system settings is picked up at the next
// layout or paint.
TskScrollMetrics CurrentScrollMetrics(TsSkinManager* manager) {
  TskScrollMetrics m;
  m.HorzBarHeight = GetSystemMetrics(SM_CYHSCROLL);
  m.VertBarWidth = GetSystemMetrics(SM_CXVSCROLL);
  m.ArrowLength = GetSystemMetrics(SM_CXHSCROLL);
  if (manager == nullptr) return m;
  const Integer left = manager->GetSkinIndex("SCROLLBTNLEFT");
  // The skin's arrow sizes count only when SCROLLBTNLEFT exists and its gd entry has
  // ReservedBoolean set; otherwise both stay -1.
  if (!manager->IsValidSkinIndex(left) || !manager->gd[static_cast<size_t>(left)].ReservedBoolean) return m;
  const Integer leftMask = manager->GetMaskIndex(left, "SCROLLBTNLEFT", "BORDERSMASK");
  const Integer top = manager->GetSkinIndex("SCROLLBTNTOP");
  const Integer topMask = manager->GetMaskIndex(top, "SCROLLBTNTOP", "BORDERSMASK");
  if (manager->IsValidMaskIndex(leftMask)) m.SkinArrowHorz = MaskStateWidth(manager->ma[static_cast<size_t>(leftMask)]);
  if (manager->IsValidMaskIndex(topMask)) m.SkinArrowVert = MaskStateHeight(manager->ma[static_cast<size_t>(topMask)]);
  return m;
}

TskScrollBar::TskScrollBar(TskScrollWnd* owner, Word kind) : Owner(owner) {
  State.Kind = kind;
  // -1 means once the system size, in each direction.
  State.ButtonLength = -1;
  State.Thickness = -1;
  State.MinThumb = 10;
}

TskScrollWnd::~TskScrollWnd() {
  // A destroyed adapter must not leave the shared record pointing at its window.
  if (Tracking.Window == Window) ResetTracking();
}

void TskScrollWnd::SaveStdLook() {
  // The bars are made once: a later SaveStdLook (a new skin) keeps them.
  if (!horz_) horz_ = std::make_unique<TskScrollBar>(this, 0);
  if (!vert_) vert_ = std::make_unique<TskScrollBar>(this, 1);
  ThumbTracking = false;
  PreventStyleChange = false;
  // Read again at each new skin; OnStyleChanged keeps it current afterwards.
  LeftScrollBar = (GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  // The style bit replaces every other flag, the disabled-arrow flags included.
  horz_->State.StyleFlags = (style & WS_HSCROLL) ? sbfHasStyle : 0;
  vert_->State.StyleFlags = (style & WS_VSCROLL) ? sbfHasStyle : 0;
  ReadScrollInfo(*horz_);
  ReadScrollInfo(*vert_);
}

void TskScrollWnd::ReadScrollInfo(TskScrollBar& bar) const {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  // A bar the window has no scroll info for reads as all zeros.
  if (!GetScrollInfo(Window, bar.State.Kind == 0 ? SB_HORZ : SB_VERT, &si)) si = SCROLLINFO{};
  bar.State.Info = {si.nMin, si.nMax, si.nPage, si.nPos, si.nTrackPos};
}

TskBarLayout TskScrollWnd::Layout() const {
  TskBarLayout layout;
  // A bar not yet made keeps the header's defaults, which have Shown false.
  if (horz_) layout.Horz = horz_->State;
  if (vert_) layout.Vert = vert_->State;
  layout.Edges = Edges;
  layout.LeftScrollBar = LeftScrollBar;
  layout.Metrics = CurrentScrollMetrics(SkinManager);
  return layout;
}

bool TskScrollWnd::BarRect(Integer kind, TRect& rect) const {
  // Other kinds leave rect untouched.
  if (kind != 0 && kind != 1) return false;
  const TskBarLayout layout = Layout();
  const TRect window = WindowRectOf(Window);
  rect = kind == 0 ? HorzBarRect(layout, window) : VertBarRect(layout, window);
  return true;
}

bool TskScrollWnd::IsScrollBarEnabled(const TskScrollBar& bar) const {
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  // Without GetScrollBarInfo, having the style is the only test.
  if (GetScrollBarInfoProc == nullptr) return (style & (bar.State.Kind == 0 ? WS_HSCROLL : WS_VSCROLL)) != 0;
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  const LONG object = bar.State.Kind == 0 ? OBJID_HSCROLL : bar.State.Kind == 1 ? OBJID_VSCROLL : OBJID_CLIENT;
  if (!GetScrollBarInfoProc(Window, object, &info)) return false;
  const Word flags = bar.State.StyleFlags;
  if ((flags & sbfFirstArrowDisabled) && (flags & sbfSecondArrowDisabled)) return false;
  const TskScrollInfo& si = bar.State.Info;
  // Min 0, Max 50 and Page 60 fail because Max is below Page. Min 0 and Max 0 fail as well.
  if ((flags & sbfNeedsUsableRange) &&
      !(si.Max >= static_cast<Integer>(si.Page) && si.Min < si.Max && si.Max != 0))
    return false;
  // Element 0 of rgstate describes the bar as a whole.
  return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
}

void TskScrollWnd::UpdateScrollInfo(bool repaint) {
  // Windows that are hidden, bars not yet made and skin data in the middle of an update are all
  // skipped.
  if (!IsWindowVisible(Window) || !horz_ || !vert_ || (SkinData != nullptr && SkinData->IsUpdating())) return;
  ReadScrollInfo(*horz_);
  ReadScrollInfo(*vert_);
  // A form animation shows pictures of its windows: the bars are painted once it is over.
  if (repaint && !SkinSession().InAnimationProcess()) PaintScrollBars(nullptr);
}

void SendScrollMsg(HWND window, UINT msg, Integer code, Integer pos) {
  // The low word carries the scroll code and the high word the message, so scScrollBegin and
  // scScrollEnd tell the window which bar and which action they bracket.
  const LPARAM command = MAKELPARAM(code, msg);
  // A window that answers 1 takes the full 32-bit position in lParam. For other windows a
  // thumb-track position is first stored in the scroll info, since wParam holds only 16 bits of
  // it.
  const bool posInLParam = SendSkinCommand(window, scScrollBegin, command) == 1;
  if (!posInLParam && code == SB_THUMBTRACK) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    // FALSE keeps the system from redrawing its own bar over the skinned one.
    SetScrollInfo(window, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &si, FALSE);
  }
  // A position of 70000 goes out as 65535; negative positions go out as 0.
  const WPARAM wParam = MAKEWPARAM(code, std::clamp<Integer>(pos, 0, 0xFFFF));
  SendMessageW(window, msg, wParam, posInLParam ? static_cast<LPARAM>(pos) : 0);
  SendSkinCommand(window, scScrollEnd, command);
}

// ---- painting ----

void TskScrollWnd::PaintScrollBars(HDC dc, Integer thumbPos) {
  // Without both bars or an active skin manager, nothing is painted.
  if (!horz_ || !vert_ || SkinManager == nullptr || !SkinManager->Active()) return;
  if (SkinData != nullptr) {
    if (SkinData->IsUpdating()) return;
    if (!IsWindowVisible(Window)) return;
  }
  // The DC covers the whole window, so every paint offsets by the window's screen origin.
  const TWindowDC targetDC(Window, dc, TWindowDC::Whole);
  const HDC target = targetDC.Handle();
  if (target == nullptr) return;
  const TRect window = WindowRectOf(Window);
  if (horz_->State.Shown) PaintBar(target, *horz_, window, thumbPos);
  if (vert_->State.Shown) PaintBar(target, *vert_, window, thumbPos);
  // Empty unless both bars are shown.
  const TRect corner = CornerRect(Layout(), window);
  if (!corner.IsEmpty()) PaintCorner(target, corner, window);
}

bool TskScrollWnd::IsAtParentCorner() const {
  const HWND root = GetAncestor(Window, GA_ROOT);
  // Only a child of a sizable, non-maximised top-level window can have its corner serve as the
  // parent's grip.
  if (root == nullptr || root == Window || IsZoomed(root) || (GetWindowLongPtrW(root, GWL_STYLE) & WS_THICKFRAME) == 0)
    return false;
  RECT client{};
  if (!GetClientRect(root, &client)) return false;
  // The parent's client rect is mapped to screen coordinates to compare with the window rect.
  MapWindowPoints(root, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return ::IsAtParentCorner(WindowRectOf(Window), ToTs(client), LeftScrollBar);
}

// The square between the bars: the window's own background (its pixels when it answers with a bitmap),
// and the skin's grip where the square is the top-level parent's sizing corner.
void TskScrollWnd::PaintCorner(HDC dc, const TRect& corner, const TRect& windowRect) {
  // window-relative: the corner's place in the whole-window DC.
  const TRect local = Moved(corner, -windowRect.Left, -windowRect.Top);
  TBitmap square;
  square.SetPixelFormat(pf32bit);
  square.SetSize(local.Width(), local.Height());
  const TsPixelView view = PixelViewOf(square);
  TskBgRequest request;
  GetParentBgFromWindow(request, Window, false);
  TsBgPixels behind = BgPixelsOf(BgInfoFromReply(request));
  // Shifting the background by the corner's place makes its pixels line up with the window's.
  behind.OffsetX += local.Left;
  behind.OffsetY += local.Top;
  FillWithBackground(view, behind);
  if (IsAtParentCorner()) {
    const Integer grip = SkinManager->ConstData.GripImage;
    const TPoint size = SkinGlyphSize(*SkinManager, grip);
    PaintSkinGlyph(*SkinManager, grip, view, GripOrigin(local.Width(), local.Height(), size.X, size.Y), 0);
  }
  BitBlt(dc, local.Left, local.Top, local.Width(), local.Height(), square.Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskScrollWnd::PaintBar(HDC dc, const TskScrollBar& bar, const TRect& windowRect, Integer thumbPos) {
  TRect rect;
  // BarRect gives screen coordinates; windowRect turns them into DC ones when the bitmap is
  // copied.
  BarRect(bar.State.Kind, rect);
  const Word kind = bar.State.Kind;
  const Integer length = kind == 0 ? rect.Width() : rect.Height();
  const Integer across = kind == 0 ? rect.Height() : rect.Width();
  // A bar of one pixel or less, a zero thickness, or a skin without the track section is not
  // painted.
  if (length <= 1 || across <= 0 || SkinManager->GetSkinIndex(TrackBeforeSection(kind)) < 0) return;
  TskScrollBar& mutableBar = kind == 0 ? *horz_ : *vert_;
  // Read into the owned bar, which is the same one bar refers to, so the painted state is current.
  ReadScrollInfo(mutableBar);
  const TskBarState& state = mutableBar.State;
  const TskScrollMetrics metrics = CurrentScrollMetrics(SkinManager);
  // useSkin true: arrows are painted at the skin's size.
  const Integer b = ScrollBarPartSize(&state, false, true, metrics);
  bool enabled = IsScrollBarEnabled(bar);
  if (TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr) enabled = enabled && control->Enabled();

  const bool tracked = Tracking.Window == Window && Tracking.Kind == kind;
  const Integer pressed = tracked ? Tracking.ShownPressed : spNone;
  const Integer hot = Tracking.Window == Window && Tracking.HotKind == kind && enabled ? Tracking.HotPart : spNone;
  // 2 pressed, 1 hot, 0 normal. The two track halves never show hot.
  auto stateOf = [&](Integer part) {
    if (pressed == part) return 2;
    return hot == part && part != spTrackBefore && part != spTrackAfter ? 1 : 0;
  };

  // The background behind the bar: the window's own answer, a colour or its pixels at the bar's place.
  TskBgRequest request;
  GetParentBgFromWindow(request, Window, false);
  const TskBgInfo bgInfo = BgInfoFromReply(request);
  const Integer bgColor = bgInfo.Color;
  TsBgPixels background = BgPixelsOf(bgInfo);
  // Aligns the background pixels with the bar's place in the window.
  background.OffsetX += rect.Left - windowRect.Left;
  background.OffsetY += rect.Top - windowRect.Top;

  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(rect.Width(), rect.Height());
  const TsPixelView view = PixelViewOf(bitmap);
  FillWithBackground(view, background);
  const TsSectionSkin skin = SectionSkinOf(*SkinManager);

  // Rects along the bar in bitmap coordinates.
  auto along = [&](Integer from, Integer to) {
    // Horizontal bars run along x in the bitmap, vertical ones along y.
    return kind == 0 ? TRect{from, 0, to, across} : TRect{0, from, across, to};
  };
  const Integer arrowSquare = metrics.ArrowLength;
  if (2 * b < length) {
    const TRect local = Moved(rect, -rect.Left, -rect.Top);
    TskThumb thumb = ThumbGeometry(state, local, metrics);
    // During a drag, the caller's absolute thumb start overrides the computed one; it is made
    // bitmap-relative here.
    if (thumbPos >= 0 && tracked) thumb.Start = thumbPos - (kind == 0 ? rect.Left : rect.Top);
    const bool thumbShown = enabled && ThumbFits(state, local, metrics);
    // The two track sections meet under the thumb's centre: a thumb at 40 with length 20 splits
    // them at 50. With no thumb they meet at the bar's middle.
    const Integer centre = thumbShown ? thumb.Start + thumb.Length / 2 : length / 2;
    PaintPart(*SkinManager, skin, TrackBeforeSection(kind), view, along(b, centre), along(b, centre),
              stateOf(spTrackBefore), background);
    PaintPart(*SkinManager, skin, TrackAfterSection(kind), view, along(centre, length - b), along(centre, length - b),
              stateOf(spTrackAfter), background);
    // The glyph is centred within a square at most the system arrow's length, even when the
    // painted arrow is longer.
    PaintPart(*SkinManager, skin, FirstArrowSection(kind), view, along(0, b), along(0, std::min(b, arrowSquare)),
              stateOf(spFirstArrow), background);
    PaintPart(*SkinManager, skin, SecondArrowSection(kind), view, along(length - b, length),
              along(length - std::min(b, arrowSquare), length), stateOf(spSecondArrow), background);
    if (thumbShown) {
      const TRect t = along(thumb.Start, thumb.Start + thumb.Length);
      PaintPart(*SkinManager, skin, ThumbSection(kind), view, t, t, stateOf(spThumb), background);
    }
  } else {
    // Too short for two full arrows, so each arrow covers half of the bar over its track half, and
    // the track halves never show a state.
    const Integer half = length / 2;
    PaintPart(*SkinManager, skin, TrackBeforeSection(kind), view, along(0, half), along(0, half), 0, background);
    PaintPart(*SkinManager, skin, TrackAfterSection(kind), view, along(half, length), along(half, length), 0,
              background);
    PaintPart(*SkinManager, skin, FirstArrowSection(kind), view, along(0, half), along(0, half),
              stateOf(spFirstArrow), background);
    PaintPart(*SkinManager, skin, SecondArrowSection(kind), view, along(half, length), along(half, length),
              stateOf(spSecondArrow), background);
  }
  // A disabled bar shows 40 percent of itself over the background: over its pixels (the key colour's
  // left as the bar has them) or over its colour.
  if (!enabled) {
    if (background.HasBitmap()) {
      BlendWithBackground(view, bwBlend, 0, 0, background, bgColor);
    } else {
      MixBitmapWithColor(view, bgColor, 0.4);
    }
  }
  // Copies the bitmap to the bar's place in the whole-window DC.
  BitBlt(dc, rect.Left - windowRect.Left, rect.Top - windowRect.Top, rect.Width(), rect.Height(),
         bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
}

// ---- messages ----

namespace {

// True only for the two scroll-bar hit codes.
bool IsBarCode(TskHitCode code) { return code.Value() == HTHSCROLL || code.Value() == HTVSCROLL; }

}  // namespace

void TskScrollWnd::NCCalcSize(const TskNCCalcSize& calc, TskMessageReply& reply) {
  RECT& rect = *calc.Rect;  // the valid-rects form and the plain one begin with the proposed rectangle
  const TRect proposed = ToTs(rect);
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  const bool hasHorz = (style & WS_HSCROLL) != 0;
  const bool hasVert = (style & WS_VSCROLL) != 0;
  if (hasHorz || hasVert) {
    // The window's own calculation runs without the bars, which the adapter lays out itself.
    PreventStyleChange = true;
    SetWindowLongPtrW(Window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_HSCROLL | WS_VSCROLL));
    reply.CallDefault();
    SetWindowLongPtrW(Window, GWL_STYLE, style);
    PreventStyleChange = false;
  } else {
    reply.CallDefault();
  }
  // The layout read here holds the bars' current style flags and metrics; ScrollNCCalcSize
  // replaces the edges and Shown.
  TskBarLayout layout = Layout();
  TRect client = ToTs(rect);
  ScrollNCCalcSize(layout, proposed, client, hasHorz, hasVert);
  rect = RECT{client.Left, client.Top, client.Right, client.Bottom};
  Edges = layout.Edges;
  // Only the sbfHasStyle bit is replaced; the disabled and range flags stay.
  horz_->State.StyleFlags = static_cast<Word>((horz_->State.StyleFlags & ~sbfHasStyle) | layout.Horz.StyleFlags);
  vert_->State.StyleFlags = static_cast<Word>((vert_->State.StyleFlags & ~sbfHasStyle) | layout.Vert.StyleFlags);
  horz_->State.Shown = layout.Horz.Shown;
  vert_->State.Shown = layout.Vert.Shown;
}

void TskScrollWnd::NCHitTest(TPoint screen, TskMessageReply& reply) {
  const Integer x = screen.X;
  const Integer y = screen.Y;
  const TskBarLayout layout = Layout();
  const TRect window = WindowRectOf(Window);
  auto inside = [&](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; };
  if (horz_->State.Shown && inside(HorzBarRect(layout, window))) {
    ReadScrollInfo(*horz_);
    // A disabled bar answers HTNOWHERE, so no bar press or hover starts.
    reply.Answer(IsScrollBarEnabled(*horz_) ? HTHSCROLL : HTNOWHERE);
    return;
  }
  if (vert_->State.Shown && inside(VertBarRect(layout, window))) {
    ReadScrollInfo(*vert_);
    reply.Answer(IsScrollBarEnabled(*vert_) ? HTVSCROLL : HTNOWHERE);
    return;
  }
  // The corner answers HTBOTTOMRIGHT for the left scroll bar too; SizeParentFromCorner picks the
  // edge.
  if (const TRect corner = CornerRect(layout, window); !corner.IsEmpty() && inside(corner) && IsAtParentCorner()) {
    reply.Answer(HTBOTTOMRIGHT);
    return;
  }
  reply.CallDefault();
}

LRESULT TskScrollWnd::NCHitTestAt(TPoint screen) {
  // A synthetic WM_NCHITTEST; its Result holds the answer the reply gives.
  TMessage hit{WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y), 0};
  TskMessageReply reply = ReplyTo(hit);
  NCHitTest(screen, reply);
  return hit.Result;
}

void TskScrollWnd::SizeParentFromCorner(TPoint screen, TskMessageReply& reply) {
  // The window itself is not sized (the system would size a child from its own corner): the grip is
  // the top-level parent's, which sizes from the corner the square stands at.
  const HWND root = GetAncestor(Window, GA_ROOT);
  const WPARAM edge = LeftScrollBar ? WMSZ_BOTTOMLEFT : WMSZ_BOTTOMRIGHT;
  // The answer comes first because the sizing loop of SC_SIZE runs inside SendMessageW.
  reply.Answer(0);
  SendMessageW(root, WM_SYSCOMMAND, SC_SIZE | edge, MAKELPARAM(screen.X, screen.Y));
}

void TskScrollWnd::NCButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply) {
  TskScrollBar& bar = mouse.Code.Value() == HTHSCROLL ? *horz_ : *vert_;
  const Word kind = bar.State.Kind;
  ReadScrollInfo(bar);
  TRect rect;
  BarRect(kind, rect);
  const TskScrollMetrics metrics = CurrentScrollMetrics(SkinManager);
  const Integer part = HitTestBar(bar.State, rect, mouse.Screen.X, mouse.Screen.Y, metrics);
  // The record is taken before the checks so that the ResetTracking on a miss clears it again.
  TakeTracking(Window);
  Tracking.Kind = kind;
  Tracking.ScrollMsg = kind == 0 ? WM_HSCROLL : WM_VSCROLL;
  Tracking.Pressed = part;
  reply.Answer(0);
  if (part == spNone) {
    ResetTracking();
    return;
  }
  // A disabled arrow or bar leaves the record cleared and the mouse uncaptured.
  if ((part == spFirstArrow && (bar.State.StyleFlags & sbfFirstArrowDisabled)) ||
      (part == spSecondArrow && (bar.State.StyleFlags & sbfSecondArrowDisabled)) || !IsScrollBarEnabled(bar)) {
    ResetTracking();
    return;
  }
  if (part == spThumb) {
    const TskThumb thumb = ThumbGeometry(bar.State, rect, metrics);
    Tracking.ThumbLength = thumb.Length;
    Tracking.ThumbStart = thumb.Start;
    Tracking.BarRect = rect;
    // Mouse 150 over a thumb starting at 140 gives a Grab of 10.
    Tracking.Grab = (kind == 0 ? mouse.Screen.X : mouse.Screen.Y) - thumb.Start;
    Tracking.LastPos = bar.State.Info.Pos;
    Tracking.ShownPressed = spThumb;
    ThumbTracking = true;
    PaintScrollBars(nullptr, thumb.Start);
  } else {
    Tracking.ShownPressed = part;
    PaintScrollBars(nullptr);
    // Scrolling stops the message table's repaint hooks while the scroll message runs;
    // UpdateScrollInfo then repaints once.
    Scrolling = true;
    SendScrollMsg(Window, Tracking.ScrollMsg, part, 0);
    Scrolling = false;
    UpdateScrollInfo(true);
    // One step now. After 300 ms, RepeatTimer switches to 55 ms repeats.
    SetTimer(Window, kScrollRepeatDelayTimer, 300, nullptr);
    Tracking.Repeating = true;
  }
  // With the capture, the drag's WM_MOUSEMOVE and the release's WM_LBUTTONUP reach this window in
  // client coordinates.
  SetCapture(Window);
}

void TskScrollWnd::NCMouseMove(TskHitCode code) {
  const Integer kind = code.Value() == HTHSCROLL ? 0 : 1;
  if (Tracking.Window != Window || Tracking.HotKind != kind) {
    // Another window's press keeps the record until that press ends.
    if (Tracking.Window != nullptr && Tracking.Window != Window && Tracking.Pressed != spNone) return;
    TakeTracking(Window);
    Tracking.HotKind = kind;
    Tracking.HotPart = spNone;
    // No leave message arrives for a bar, so a 20 ms timer polls the cursor.
    SetTimer(Window, kScrollHoverTimer, 20, nullptr);
  }
  HoverTimer();
}

void TskScrollWnd::HoverTimer() {
  if (Tracking.Window != Window || Tracking.HotKind < 0) {
    KillTimer(Window, kScrollHoverTimer);
    return;
  }
  // The hot part is frozen while the thumb is dragged.
  if (ThumbTracking) return;
  TskScrollBar& bar = Tracking.HotKind == 0 ? *horz_ : *vert_;
  TRect rect;
  BarRect(Tracking.HotKind, rect);
  POINT cursor{};
  GetCursorPos(&cursor);
  const bool inside = cursor.x >= rect.Left && cursor.x < rect.Right && cursor.y >= rect.Top && cursor.y < rect.Bottom;
  if (!inside) {
    // The mouse has left the bar: the hot state goes (a pressed part keeps its tracking).
    KillTimer(Window, kScrollHoverTimer);
    Tracking.HotKind = -1;
    Tracking.HotPart = spNone;
    // A press keeps the record for the window until the button comes up.
    if (Tracking.Pressed == spNone) Tracking.Window = nullptr;
    PaintScrollBars(nullptr);
    return;
  }
  const Integer part = HitTestBar(bar.State, rect, cursor.x, cursor.y, CurrentScrollMetrics(SkinManager));
  if (part != Tracking.HotPart) {
    Tracking.HotPart = part;
    PaintScrollBars(nullptr);
  }
}

void TskScrollWnd::RepeatTimer(UINT_PTR id) {
  if (id == kScrollRepeatDelayTimer) {
    // The delay timer fires once and becomes the repeat timer.
    KillTimer(Window, kScrollRepeatDelayTimer);
    SetTimer(Window, kScrollRepeatTimer, 55, nullptr);
  }
  if (Tracking.Window != Window || Tracking.Pressed == spNone || Tracking.Pressed == spThumb) return;
  TskScrollBar& bar = Tracking.Kind == 0 ? *horz_ : *vert_;
  ReadScrollInfo(bar);
  TRect rect;
  BarRect(Tracking.Kind, rect);
  POINT cursor{};
  GetCursorPos(&cursor);
  const Integer part = HitTestBar(bar.State, rect, cursor.x, cursor.y, CurrentScrollMetrics(SkinManager));
  // Repeats only while the cursor is over the pressed part: a page click stops once the thumb
  // reaches the cursor.
  if (part != Tracking.Pressed) return;
  Scrolling = true;
  SendScrollMsg(Window, Tracking.ScrollMsg, part, 0);
  Scrolling = false;
  UpdateScrollInfo(true);
}

void TskScrollWnd::TrackThumb(TPoint client, TskMessageReply& reply) {
  // The mouse comes in client coordinates (negative over a bar left of the client area).
  POINT p{client.X, client.Y};
  ClientToScreen(Window, &p);
  TskScrollBar& bar = Tracking.Kind == 0 ? *horz_ : *vert_;
  // The bar rect is the one kept at the press, so a bar that moves during the drag does not shift
  // the thumb.
  const TskThumbDrag drag = ThumbDragPosition(bar.State, Tracking.BarRect, Tracking.ThumbLength,
                                              Tracking.Kind == 0 ? p.x : p.y, Tracking.Grab,
                                              CurrentScrollMetrics(SkinManager));
  Tracking.ThumbStart = drag.Start;
  PaintScrollBars(nullptr, drag.Start);
  // Equal positions are not sent again.
  if (drag.Position != Tracking.LastPos) {
    Scrolling = true;
    SendScrollMsg(Window, Tracking.ScrollMsg, SB_THUMBTRACK, drag.Position);
    Scrolling = false;
    Tracking.LastPos = drag.Position;
  }
  reply.Answer(0);
}

bool TskScrollWnd::BarPressed() const { return Tracking.Window == Window && Tracking.Pressed != spNone; }

void TskScrollWnd::ButtonUp(TskMessageReply& reply) {
  EndPress(true);
  // Image viewers of another vendor take a button-up without a press of their own as a click.
  if (TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
      control != nullptr && (control->ClassNameIs("TImageEnView") || control->ClassNameIs("TImageEnVect"))) {
    reply.Answer(0);
    return;
  }
  reply.CallDefault();
}

void TskScrollWnd::EndPress(bool releaseCapture) {
  // ButtonUp asks for the release; a caller whose capture is already gone passes false.
  if (releaseCapture) ReleaseCapture();
  const UINT msg = Tracking.ScrollMsg;
  if (Tracking.Pressed == spThumb) {
    ThumbTracking = false;
    // Ends a drag with the last position sent.
    SendScrollMsg(Window, msg, SB_THUMBPOSITION, Tracking.LastPos);
  } else {
    KillTimer(Window, kScrollRepeatDelayTimer);
    KillTimer(Window, kScrollRepeatTimer);
  }
  // Every press ends with SB_ENDSCROLL, drag or not.
  SendScrollMsg(Window, msg, SB_ENDSCROLL, 0);
  ResetTracking();
  // The record is cleared first, so the repaint shows nothing pressed.
  UpdateScrollInfo(true);
}

// The scroll adapter's message table. What no row handles, and every message while the bars are not
// skinned, goes to the inherited handling.
void TskScrollWnd::AnswerMessage(TskMessageReply& reply) {
  using S = TskScrollWnd;
  // Rows that hold whether or not the bars are skinned.
  static constexpr TskRouteEntry<S> kAlways[] = {
      {WM_DESTROY, Inherited<TskMainWnd, Route<&S::OnDestroy>>},
      {WM_NCDESTROY, Inherited<TskMainWnd, Route<&S::OnDestroy>>},
      {CM_RECREATEWND, Route<&S::OnRecreateWnd>},
  };
  // Consulted only while the bars are skinned; otherwise every one of these messages goes to the
  // inherited handling.
  static constexpr TskRouteEntry<S> kSkinned[] = {
      {SkinCommandMessage, Route<&S::OnSkinCommand, UnpackSkinRequest>},
      {CM_MOUSEWHEEL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {CM_FOCUSCHANGED, Inherited<TskMainWnd, AfterDefault<&S::RepaintBars>>},
      {WM_NCCALCSIZE, Route<&S::NCCalcSize, UnpackNCCalcSize>},
      {WM_NCHITTEST, Route<&S::NCHitTest, UnpackScreenPoint>},
      {WM_NCLBUTTONDOWN, Route<&S::OnNCLButtonDown, UnpackFrameMouse>},
      {WM_NCLBUTTONDBLCLK, Route<&S::OnBarPress, UnpackFrameMouse>},
      // Passed on first: the system tracks its own bar's hot parts and paints them over the skinned
      // bar; the skinned one is painted after it.
      {WM_NCMOUSEMOVE, Inherited<TskMainWnd, AfterDefault<&S::OnNCMouseMove, UnpackFrameMouse>>},
      {WM_NCRBUTTONDOWN, Route<&S::OnOtherBarButton, UnpackFrameMouse>},
      {WM_NCRBUTTONUP, Route<&S::OnOtherBarButton, UnpackFrameMouse>},
      {WM_NCMBUTTONDOWN, Route<&S::OnOtherBarButton, UnpackFrameMouse>},
      {WM_NCMBUTTONUP, Route<&S::OnOtherBarButton, UnpackFrameMouse>},
      {WM_SYSCOMMAND, Route<&S::OnSysCommand, UnpackSysCommand>},
      {WM_TIMER, Route<&S::OnTimer, UnpackTimer>},
      {WM_MOUSEMOVE, Route<&S::OnMouseMove, UnpackClientMouse>},
      {WM_LBUTTONUP, Route<&S::OnLButtonUp>},
      {WM_STYLECHANGED, Route<&S::OnStyleChanged, UnpackStyleChange>},
      // The window's own frame first: its procedure would paint the system's bars over the skinned ones.
      {WM_NCPAINT, Inherited<TskMainWnd, AfterDefault<&S::RepaintVisibleBars>>},
      // The window moves its own scroll state here (a new font lays its lines out anew), and the system
      // repaints its own bar over the skinned one when it does: the skinned bar is painted again
      // afterwards.
      {WM_MOUSEWHEEL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {WM_NCMOUSELEAVE, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {WM_KEYDOWN, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {WM_CHAR, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {WM_SETTEXT, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {WM_SETFONT, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {WM_HSCROLL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {WM_VSCROLL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {EM_LINESCROLL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {EM_SCROLL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {EM_SCROLLCARET, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {EM_REPLACESEL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {EM_SETSEL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {LB_SETTOPINDEX, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
      {LB_SETCURSEL, Inherited<TskMainWnd, AfterDefault<&S::RepaintBarsUnlessScrolling>>},
  };
  // These rows are tried first, whatever the skinned state.
  if (RouteFirst(kAlways, reply)) return;
  const bool skinned = !Detached() && horz_ && vert_ && SkinManager != nullptr && SkinManager->Active();
  RouteOrInherit<TskMainWnd>(kSkinned, reply, skinned);
}

// The tracking state never outlives its window.
void TskScrollWnd::OnDestroy(TskMessageReply& inherited) {
  // Cleared before the default handling destroys the window.
  if (Tracking.Window == Window) ResetTracking();
  inherited.CallDefault();
}

// A hidden unnamed combo box (a list made at run time by another control) keeps its window.
bool TskScrollWnd::OnRecreateWnd() {
  // Visible windows and windows without skin data are always recreated.
  if (IsWindowVisible(Window) || SkinData == nullptr) return false;
  auto* combo = dynamic_cast<TCustomComboBox*>(SkinData->HostControl);
  return combo != nullptr && combo->Name().empty();
}

bool TskScrollWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  if (SkinData == nullptr) return false;
  switch (request.Command) {
    case scSetUpdating:
      SkinData->SetUpdating(request.On);
      // false lets the message go on to the default handling as well.
      return false;
    case scFillBgRequest: {
      // The window may answer for itself (a window that paints its own background); the skin's
      // answer only where it does not. The request is an address: taken from this thread only.
      TskBgRequest* bg = request.BgRequest();
      if (bg == nullptr || (InSendMessageEx(nullptr) & ISMEX_SEND) != 0) return false;
      // Marked as unanswered, so that a change after the default handling shows that the window
      // answered.
      bg->AnswerKind = bgNotAnswered;
      reply.CallDefault();
      return bg->AnswerKind != bgNotAnswered;
    }
    default:
      return false;
  }
}

void TskScrollWnd::RepaintBars() { UpdateScrollInfo(true); }

void TskScrollWnd::RepaintBarsUnlessScrolling() {
  // Scrolling is set while this adapter's own scroll message runs; that path repaints once at its
  // end.
  if (!Scrolling) UpdateScrollInfo(true);
}

void TskScrollWnd::RepaintVisibleBars() {
  // Hidden windows are skipped before the scroll info is read.
  if (IsWindowVisible(Window) && !Scrolling) UpdateScrollInfo(true);
}

bool TskScrollWnd::OnBarPress(const TskFrameMouse& mouse, TskMessageReply& reply) {
  // A double click on a bar acts as one more press.
  if (!IsBarCode(mouse.Code)) return false;
  NCButtonDown(mouse, reply);
  return true;
}

bool TskScrollWnd::OnNCLButtonDown(const TskFrameMouse& mouse, TskMessageReply& reply) {
  if (OnBarPress(mouse, reply)) return true;
  // Only the grip square of the parent's corner starts a sizing.
  if (mouse.Code.Value() != HTBOTTOMRIGHT || !IsAtParentCorner()) return false;
  SizeParentFromCorner(mouse.Screen, reply);
  return true;
}

void TskScrollWnd::OnNCMouseMove(const TskFrameMouse& mouse) {
  if (!IsBarCode(mouse.Code)) return;
  NCMouseMove(mouse.Code);
  PaintScrollBars(nullptr);
}

// Right and middle buttons on a bar are answered with 0, so the default handling never sees them.
bool TskScrollWnd::OnOtherBarButton(const TskFrameMouse& mouse, TskMessageReply& reply) {
  if (!IsBarCode(mouse.Code)) return false;
  reply.Answer(0);
  return true;
}

// SC_VSCROLL: the system's own tracking of its bar, which the skinned one replaces.
bool TskScrollWnd::OnSysCommand(const TskSysCommand& command) {
  return command.Command == 0xF070 && (command.Code & 0xF) == 7;
}

// Other timers return false and go on to the inherited handling.
bool TskScrollWnd::OnTimer(UINT_PTR timer) {
  if (timer == kScrollHoverTimer) {
    HoverTimer();
    return true;
  }
  if (timer == kScrollRepeatDelayTimer || timer == kScrollRepeatTimer) {
    RepeatTimer(timer);
    return true;
  }
  return false;
}

bool TskScrollWnd::OnMouseMove(const TskClientMouse& mouse, TskMessageReply& reply) {
  // Moves only count during a thumb drag this window started.
  if (!BarPressed() || Tracking.Pressed != spThumb || !ThumbTracking) return false;
  TrackThumb(mouse.Client, reply);
  return true;
}

bool TskScrollWnd::OnLButtonUp(TskMessageReply& reply) {
  if (!BarPressed()) return false;
  ButtonUp(reply);
  return true;
}

bool TskScrollWnd::OnStyleChanged(const TskStyleChange& change, TskMessageReply& reply) {
  if (PreventStyleChange) {
    reply.Answer(0);
    return true;
  }
  // Keeps the bar side current when an application changes WS_EX_LEFTSCROLLBAR. The false return
  // passes the message on.
  if (change.Which == GWL_EXSTYLE) LeftScrollBar = (change.Styles->styleNew & WS_EX_LEFTSCROLLBAR) != 0;
  return false;
}

// ---- attaching and detaching ----

bool DetachScrollWnd(HWND window, bool free, bool frameChanged, TskMainWnd*& adapter) {
  // The base detaches every adapter that is not detached yet, foreign windows included, and gives a
  // hook back only while it is still on top; the bars go with the adapter (owned once).
  if (adapter != nullptr && ScrollTrackingWindow() == window) ResetTracking();
  // The record is cleared only when an adapter is given and the window owns it.
  return DetachAdapter(window, free, frameChanged, adapter);
}

TskScrollBar* GetScrollBarOf(HWND window, Integer kind) {
  auto* adapter = dynamic_cast<TskScrollWnd*>(FindAdapter(window));
  if (adapter == nullptr) return nullptr;
  // nullptr for windows without a scroll adapter and for kinds other than 0 and 1.
  return kind == 0 ? adapter->HorzBar() : kind == 1 ? adapter->VertBar() : nullptr;
}

bool SetMinThumbSize(HWND window, Integer which, Word size) {
  auto* adapter = dynamic_cast<TskScrollWnd*>(FindAdapter(window));
  if (adapter == nullptr) return false;
  // which 0 sets the horizontal bar, 1 the vertical one and 3 both. Any other value changes
  // nothing but still returns true. The new size counts from the next layout or paint.
  if ((which == 0 || which == 3) && adapter->HorzBar() != nullptr) adapter->HorzBar()->State.MinThumb = size;
  if ((which == 1 || which == 3) && adapter->VertBar() != nullptr) adapter->VertBar()->State.MinThumb = size;
  return true;
}
