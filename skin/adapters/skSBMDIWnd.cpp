/*
 * Skins an MDI client area by copying into it the part of the form provider's frame picture that
 * lies beneath it, or by filling it with the form colour when the skin has no section for it. The
 * client edge is drawn from the same picture, and the base adapter paints the scroll bars. Thumb
 * tracking is swallowed, and the thumb's release scrolls the children with ScrollWindow and sets
 * the bar position. AnswerMessage answers skin commands whenever the adapter is attached, and the
 * other messages only while the form is skinned and has a handle. Paints and erasures are skipped
 * while the skin session animates.
 */
#include "skin/adapters/skSBMDIWnd.h"

#include <windows.h>

#include <algorithm>

#include "skin/adapters/skDials.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMDIForm.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Form.h"
#include "vcl/gui/WindowDC.h"

namespace {

// The client's scroll state changed (sent by the client to itself when its children move).
constexpr UINT kMDICalcScroll = 0x3F;
// The edge WS_EX_CLIENTEDGE gives the client.
constexpr Integer kClientEdge = 2;

bool HasClientEdge(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0; }

}  // namespace

TskMDIWnd::TskMDIWnd(HWND window, TsSkinProvider* provider)
    : TskBaseWnd(window, false, "MDIAREA", provider != nullptr ? provider->SkinManager() : nullptr,
                 nullptr),
      MDIForm(provider != nullptr ? provider->ProviderForm() : nullptr),
      FormSkinData(provider != nullptr ? provider->OwnerSkinData() : nullptr),
      Provider(provider) {}

// True only while attached, with a provider whose form is skinned and an active skin manager.
bool TskMDIWnd::FormSkinned() const {
  return !Detached() && Provider != nullptr && Provider->FormSkinned() && SkinManager != nullptr &&
         SkinManager->Active();
}

bool TskMDIWnd::ChildMaximized() const {
  const TCustomForm* child = MDIForm != nullptr ? MDIForm->ActiveMDIChild() : nullptr;
  return child != nullptr && IsZoomed(const_cast<TCustomForm*>(child)->Handle());
}

// Maps the client's screen rect into frame-picture coordinates. Example: form at (100,50), client
// at (108,80), side offset 8, top offset 30 and no shadow give dx=-92 and dy=-20, so the area
// starts at (16,60).
TRect TskMDIWnd::AreaInPicture() const {
  RECT client{}, form{};
  GetWindowRect(Window, &client);
  GetWindowRect(MDIForm->Handle(), &form);
  const TskFrameInput frame = Provider->FrameInput();
  const Integer dx = BorderFormSideOffset(frame) + frame.Shadow.Left - form.left;
  const Integer dy = BorderFormTopOffset(frame) + frame.Shadow.Top - form.top;
  return TRect{client.left + dx, client.top + dy, client.right + dx, client.bottom + dy};
}

bool TskMDIWnd::PictureShowsArea() const {
  // The picture shows the area when the form's section is valid or the skin has an "MDIAREA"
  // section.
  return SkinManager->IsValidSkinIndex(FormSkinData->SectionIndex) ||
         SkinManager->IsValidSkinIndex(SkinManager->GetSkinIndex("MDIAREA"));
}

void TskMDIWnd::PaintMDIArea(HDC dc, bool printing) {
  if (!FormSkinned() || MDIForm == nullptr) return;
  const TRect area = AreaInPicture();
  if (!PictureShowsArea()) {
    // The rect starts at 0,0 because the DC is the client's own.
    FillDCColor(dc, TRect{0, 0, area.Width(), area.Height()}, Provider->FormColor());
    return;
  }
  // The picture is rebuilt when it is missing, marked dirty, or when the provider's cache size
  // changed.
  if (Provider->FramePainter().Picture() == nullptr || FormSkinData->BackgroundDirty || Provider->CacheSizeChanged()) {
    Provider->MarkFrameChanged();
    Provider->UpdateFramePicture();
  }
  // An erase DC starts inside the 2-pixel client edge, so the picture is read 2 pixels further in;
  // a printing DC takes no shift.
  const Integer shift = !printing && HasClientEdge(Window) ? kClientEdge : 0;
  Provider->FramePainter().CopyTo(dc, TRect{area.Left + shift, area.Top + shift, area.Right, area.Bottom}, TPoint{0, 0});
}

void TskMDIWnd::PaintClientFrame(HDC dc) {
  if (!FormSkinned() || MDIForm == nullptr) return;
  const TRect area = AreaInPicture();
  const Integer edge = HasClientEdge(Window) ? kClientEdge : 0;
  if (edge == 0) return;
  if (TBitmap* picture = Provider->FramePainter().Picture(); PictureShowsArea() && picture != nullptr) {
    // The edge strips come from the same place in the picture; without a picture the edge is
    // filled with the form colour.
    CopyFrameStrips(dc, 0, 0, area.Width(), area.Height(), picture->Canvas().Handle(), area.Left, area.Top, edge);
  } else {
    const Integer color = Provider->FormColor();
    FillDCBorders(dc, TRect{0, 0, area.Width(), area.Height()}, edge, color, edge, edge, edge);
  }
}

bool TskMDIWnd::HandleSkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  switch (request.Command) {
    case scChildPainted:
      // The notice is forwarded to the MDI form, and its answer is passed back.
      if (MDIForm != nullptr) reply.Answer(SendSkinCommandToControl(MDIForm, scChildPainted, request.Argument));
      return true;
    case scScrollBegin: {
      // The thumb's moves are the adapter's own: the client gets the position and keeps its state.
      const Word code = request.ScrollCode();
      reply.Answer(code == SB_THUMBPOSITION || code == SB_THUMBTRACK ? 1 : 0);
      return true;
    }
    case scScrollEnd:
      // Bar information is refreshed once scrolling ends.
      UpdateScrollInfo(true);
      return true;
    default:
      return false;
  }
}

bool TskMDIWnd::ThumbScroll(int bar, Integer pos) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(Window, bar, &info)) return false;
  // Example: with nMin 0 and nMax 10, a position of 14 becomes 10; the max keeps the range valid
  // when nMax is below nMin.
  const Integer to = std::clamp<Integer>(pos, info.nMin, std::max<Integer>(info.nMin, info.nMax));
  // Moving the position back from 5 to 3 gives a positive shift, which moves the children right or
  // down.
  const Integer shift = kScrollStep * (info.nPos - to);
  if (shift != 0) {
    if (bar == SB_HORZ)
      ScrollWindow(Window, shift, 0, nullptr, nullptr);
    else
      ScrollWindow(Window, 0, shift, nullptr, nullptr);
  }
  info.fMask = SIF_POS;
  info.nPos = to;
  // FALSE skips the system redraw of the bar.
  SetScrollInfo(Window, bar, &info, FALSE);
  return true;
}

void TskMDIWnd::TileOrCascade(TskMessageReply& reply) {
  // The default runs first, so the children are arranged before the provider and frame are
  // refreshed.
  reply.CallDefault();
  Provider->MDIChildrenArranged();
  if (TCustomForm* child = MDIForm->ActiveMDIChild(); child != nullptr && WindowIsSkinned(child->Handle())) {
    const LONG_PTR style = GetWindowLongPtrW(child->Handle(), GWL_STYLE);
    if ((style & WS_SYSMENU) != 0) SetWindowLongPtrW(child->Handle(), GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_SYSMENU));
  }
  if (Provider->MDIHelper() != nullptr) Provider->MDIHelper()->RefreshProviderFrame();
  InvalidateRect(Window, nullptr, TRUE);
  // The client is repainted with erasing, and the form's frame and children are redrawn.
  RedrawWindow(MDIForm->Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
  if (Provider->SkinSysMenu() != nullptr) Provider->SkinSysMenu()->UpdateItems(false);
  reply.Answer(0);
}

// The client's message tables: the skin commands while attached, the rest while the frame is skinned;
// what no row handles goes to TskBaseWnd.
void TskMDIWnd::AnswerMessage(TskMessageReply& reply) {
  using M = TskMDIWnd;
  static constexpr TskRouteEntry<M> kAlways[] = {
      {SkinCommandMessage, Route<&M::OnSkinCommand, UnpackSkinRequest>},
  };
  static constexpr TskRouteEntry<M> kSkinned[] = {
      {WM_PAINT, Route<&M::SkipPaintWhileAnimating>},
      {WM_ERASEBKGND, Route<&M::OnEraseBkgnd, UnpackDC>},
      {WM_WINDOWPOSCHANGING, Route<&M::OnPosChanging>},
      {WM_WINDOWPOSCHANGED, Route<&M::OnPosChanged>},
      {WM_STYLECHANGED, DefaultOnly<M>},
      {WM_NCPAINT, Route<&M::OnNCPaint>},
      {WM_HSCROLL, Route<&M::OnHScroll, UnpackScroll>},
      {WM_VSCROLL, Route<&M::OnVScroll, UnpackScroll>},
      {WM_MDICREATE, Route<&M::OnMDICreate>},
      {WM_MDITILE, Route<&M::TileOrCascade>},
      {WM_MDICASCADE, Route<&M::TileOrCascade>},
      {WM_MDISETMENU, AfterDefault<&M::AfterSetMenu>},
      {WM_PRINT, Route<&M::OnPrint, UnpackDC>},
      {kMDICalcScroll, Inherited<TskBaseWnd, AfterDefault<&M::AfterScrollStyleChange>>},
      {WM_PARENTNOTIFY, Inherited<TskBaseWnd, AfterDefault<&M::AfterScrollStyleChange>>},
      {WM_MDIREFRESHMENU, Inherited<TskBaseWnd, AfterDefault<&M::AfterRefreshMenu>>},
  };
  // Skin commands are answered whether or not the form is skinned.
  if (RouteFirst(kAlways, reply)) return;
  const bool skinned = FormSkinned() && MDIForm != nullptr && MDIForm->HandleAllocated();
  RouteOrInherit<TskBaseWnd>(kSkinned, reply, skinned);
}

bool TskMDIWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  return !Detached() && HandleSkinCommand(request, reply);
}

// The form's animation paints the client: its own paints wait.
bool TskMDIWnd::SkipPaintWhileAnimating() { return SkinSession().InAnimationProcess(); }

bool TskMDIWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  // A maximized child covers the client, which keeps its own background behind it.
  if (erase.DC == nullptr || (!SkinSession().InAnimationProcess() && ChildMaximized())) return false;
  // During animation the erase is answered without painting, so the animation's picture stays.
  if (!SkinSession().InAnimationProcess()) {
    const int saved = SaveDC(erase.DC);
    PaintMDIArea(erase.DC, false);
    RestoreDC(erase.DC, saved);
  }
  reply.Answer(1);
  return true;
}

bool TskMDIWnd::OnPosChanging() {
  // The frame is marked changed before the move, so the picture is rebuilt for the new size.
  Provider->MarkFrameChanged();
  return false;
}

bool TskMDIWnd::OnPosChanged() {
  RedrawWindow(MDIForm->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return false;
}

bool TskMDIWnd::OnNCPaint(TskMessageReply& reply) {
  // With a maximized child, or while animating, the default non-client painting runs.
  if (ChildMaximized() || SkinSession().InAnimationProcess()) return false;
  if (const TWindowDC dc(Window, TWindowDC::Whole); dc.Handle() != nullptr) {
    PaintClientFrame(dc.Handle());
    PaintScrollBars(dc.Handle());
  }
  // Answered so the default non-client painting does not draw over the skinned edge and bars.
  reply.Answer(1);
  return true;
}

bool TskMDIWnd::OnHScroll(const TskScroll& scroll, TskMessageReply& reply) { return OnThumb(SB_HORZ, scroll, reply); }

bool TskMDIWnd::OnVScroll(const TskScroll& scroll, TskMessageReply& reply) { return OnThumb(SB_VERT, scroll, reply); }

// The thumb's track is left alone; its release moves the children. Other codes go on to the client.
bool TskMDIWnd::OnThumb(int bar, const TskScroll& scroll, TskMessageReply& reply) {
  if (scroll.Code == SB_THUMBTRACK) {
    reply.Answer(0);
    return true;
  }
  if (scroll.Code != SB_THUMBPOSITION) return false;
  if (ThumbScroll(bar, scroll.FullPosition())) reply.Answer(0);
  return true;
}

// The new child is skinned as a top-level window.
void TskMDIWnd::OnMDICreate(TskMessageReply& reply) {
  reply.CallDefault();
  // WM_MDICREATE answers the new child's handle; with 0, nothing is skinned.
  if (const auto child = reinterpret_cast<HWND>(reply.Result())) SkinTopLevelWindow(child);
}

void TskMDIWnd::AfterSetMenu() {
  Provider->MarkFrameChanged();
  Provider->MarkMenuLineChanged();
}

bool TskMDIWnd::OnPrint(const TskDCArgs& print, TskMessageReply& reply) {
  if (print.DC == nullptr) return false;
  reply.Answer(0);
  // With a border window or a maximized child, 0 is answered and nothing is printed.
  if (Provider->HasBorderWindow() || ChildMaximized()) return true;
  const int saved = SaveDC(print.DC);
  PaintMDIArea(print.DC, true);
  PaintScrollBars(print.DC);
  RestoreDC(print.DC, saved);
  return true;
}

// The client shows or hides its bars itself: the skinned bars follow its style.
void TskMDIWnd::AfterScrollStyleChange() {
  if (Detached()) return;
  const LONG_PTR style = GetWindowLongPtrW(Window, GWL_STYLE);
  // The skinned bars show or hide as the client's style bits say.
  if (HorzBar() != nullptr) HorzBar()->State.Shown = (style & WS_HSCROLL) != 0;
  if (VertBar() != nullptr) VertBar()->State.Shown = (style & WS_VSCROLL) != 0;
  UpdateScrollInfo(true);
}

void TskMDIWnd::AfterRefreshMenu() {
  if (!Detached()) Provider->RepaintFrame();
}
