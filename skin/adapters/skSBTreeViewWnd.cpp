#include "skin/adapters/skSBTreeViewWnd.h"

#include <windows.h>
#include <commctrl.h>

#include "skin/adapters/skSBPropPath.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Colors.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/PropertyAccess.h"

namespace {

// Sets the vertical or horizontal bar's position to the thumb's track position without redrawing.
void TakeTrackPosition(HWND window, int bar, int position) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  si.nPos = position;
  SetScrollInfo(window, bar, &si, FALSE);
}

}  // namespace

// ---- system tree views ----

void TskTreeViewWnd::SetSkinParams() {
  SkinParamsApplied = true;
  TColor colour = clWindow;
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (!DialogMode && SkinData != nullptr && SkinManager != nullptr &&
      SkinManager->IsValidSkinIndex(SkinData->SectionIndex)) {
    const Integer state = IsMultiStateSection(SkinData) && SkinData->IsActive() ? 1 : 0;
    colour = static_cast<TColor>(SectionColor(state));
    if (control != nullptr && !SkinData->CustomFont) control->Font().SetColor(static_cast<TColor>(SectionFontColor(state)));
    if (SkinData->CustomColor || (control != nullptr && control->Color() == colour)) return;
  }
  treeColor_ = colour;
  SendMessageW(Window, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(colour)));
}

void TskTreeViewWnd::RestoreStdLook() {
  TskEditWnd::RestoreStdLook();
  if (IsWindowVisible(Window)) SendMessageW(Window, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(clWindow)));
}

// The tree's message table, for a skinned tree; what no row handles goes to TskEditWnd.
void TskTreeViewWnd::AnswerMessage(TskMessageReply& reply) {
  using T = TskTreeViewWnd;
  static constexpr TskRouteEntry<T> kTable[] = {
      {WM_ERASEBKGND, Route<&T::OnEraseBkgnd, UnpackDC>},
      {WM_LBUTTONUP, Inherited<TskEditWnd, AfterDefault<&T::AfterLButtonUp>>},
  };
  RouteOrInherit<TskEditWnd>(kTable, reply, SkinData != nullptr && SkinnedNow());
}

// The component layer has no tree view that erases its own background: the erase is always the
// adapter's (none while the tree's skin state is updating).
void TskTreeViewWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  if (SkinData->UpdatingFlag) return;
  if (!SkinParamsApplied) SetSkinParams();
  RebuildWindowBg(SkinData, Window, DialogMode);
  const TWindowDC dc(Window, erase.DC, TWindowDC::Whole);
  RECT r{};
  GetWindowRect(Window, &r);
  const TColor colour = DialogMode ? clWindow : static_cast<TColor>(SectionColor(0));
  FillDCColor(dc.Handle(), TRect{0, 0, r.right - r.left, r.bottom - r.top}, colour);
  reply.Answer(0);
}

void TskTreeViewWnd::AfterLButtonUp() {
  if (!Detached()) ReleaseCapture();
}

// ---- virtual trees of another vendor ----

const std::array<const char*, 3> TskVirtualTreeViewWnd::TextColorPaths = {
    "VETColors.CompressedTextColor", "VETColors.FileTextColor", "VETColors.FolderTextColor"};

void TskVirtualTreeViewWnd::SaveStdLook() {
  TskEditWnd::SaveStdLook();
  TControl* control = SkinData->HostControl;
  for (size_t i = 0; i < TextColorPaths.size(); ++i) {
    Integer color = -1;
    savedTextColors_[i] = control != nullptr && ReadColorPath(control, TextColorPaths[i], color) ? color : -1;
  }
  TObject* header = control != nullptr ? GetObjPropByName(control, "Header") : nullptr;
  headerOwnerDraw_ = header != nullptr && SetPropHasElement(header, "Options", "hoOwnerDraw");
}

void TskVirtualTreeViewWnd::HookHeaderDraw(TControl* control) {
  // Only a tree that has not drawn its header itself is taken over.
  if (!IsEventPropByName(control, kHeaderDrawEvent) || GetEventPropByName(control, kHeaderDrawEvent).has_value()) return;
  if (!SetEventPropByName(control, kHeaderDrawEvent, TskHeaderPaintEvent(THeaderPainter{self_}))) return;
  if (!GetEventPropByName(control, kHeaderQueryEvent).has_value())
    SetEventPropByName(control, kHeaderQueryEvent, TskHeaderQueryElementsEvent(THeaderQuery{self_}));
  if (TObject* header = GetObjPropByName(control, "Header")) ChangeSetPropByName(header, "Options", "hoOwnerDraw", true);
}

void TskVirtualTreeViewWnd::UnhookHeaderDraw(TControl* control) {
  const std::any painter = GetEventPropByName(control, kHeaderDrawEvent);
  if (const auto* handler = EventHandlerAs<TskHeaderPaintEvent>(painter)) {
    const auto* ours = handler->target<THeaderPainter>();
    if (ours != nullptr && ours->self == self_) SetEventPropByName(control, kHeaderDrawEvent, std::any());
  }
  const std::any query = GetEventPropByName(control, kHeaderQueryEvent);
  if (const auto* handler = EventHandlerAs<TskHeaderQueryElementsEvent>(query)) {
    const auto* ours = handler->target<THeaderQuery>();
    if (ours != nullptr && ours->self == self_) SetEventPropByName(control, kHeaderQueryEvent, std::any());
  }
  if (TObject* header = GetObjPropByName(control, "Header"))
    ChangeSetPropByName(header, "Options", "hoOwnerDraw", headerOwnerDraw_);
}

void TskVirtualTreeViewWnd::RestoreStdLook() {
  TskEditWnd::RestoreStdLook();
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (control == nullptr || control->ComponentState().Contains(csDestroying)) return;
  for (size_t i = 0; i < TextColorPaths.size(); ++i)
    if (savedTextColors_[i] != -1) WriteColorPath(control, TextColorPaths[i], savedTextColors_[i]);
  UnhookHeaderDraw(control);
  if (HasPropByName(control, "PaintInfoColumn")) {
    SetOrdPropByName(control, "Themed", 1);
    WriteColorPath(control, "PaintInfoColumn.Color", clBtnFace);
    WriteColorPath(control, "Header.Color", clBtnFace);
    WriteColorPath(control, "Header.Font.Color", clBtnText);
  }
}

void TskVirtualTreeViewWnd::SetSkinParams() {
  TskEditWnd::SetSkinParams();
  TControl* control = SkinData->HostControl;
  if (Detached() || control == nullptr || SkinManager == nullptr) return;
  const Integer fontColor = SectionFontColor(0);
  for (const char* path : TextColorPaths) WriteColorPath(control, path, fontColor);
  HookHeaderDraw(control);
  if (HasPropByName(control, "PaintInfoColumn")) {
    WriteColorPath(control, "PaintInfoColumn.Color", SkinManager->GetGlobalColor());
    if (TObject* column = GetObjPropByName(control, "PaintInfoColumn")) SetOrdPropByName(column, "Style", 1);
    WriteColorPath(control, "Header.Color", SkinManager->GetWindowColor());
    WriteColorPath(control, "Header.Font.Color", SkinManager->GetGlobalFontColor());
    RedrawWindow(Window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    SetOrdPropByName(control, "Themed", 0);
  }
}

// The tree keeps its header in the non-client area, above the client: the frame strips are as wide as
// the left edge (a strip as deep as the client's top would cover the header), and the tree then draws
// the header itself through its own WM_PRINT.
void TskVirtualTreeViewWnd::NCPaint(TskMessageReply& reply) {
  reply.Answer(0);
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  if (SkinData->UpdatingFlag) return;
  if (SkinData->BackgroundDirty || !SkinData->CacheBitmap) RebuildWindowBg(SkinData, Window, DialogMode);
  FillBorderCorners(SkinData, 0, this);
  const TWindowDC dc(Window, TWindowDC::Whole);
  if (dc.Handle() == nullptr || !SkinData->CacheBitmap) return;
  if (Edges.Left > 0)
    CopyFrameStrips(dc.Handle(), 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, Edges.Left);
  LPARAM noFlags = 0;
  CallOldProc(Window, WM_PRINT, reinterpret_cast<WPARAM>(dc.Handle()), noFlags);
  PaintScrollBars(dc.Handle());
}

// The tree's message table, for a skinned tree; what no row handles goes to TskEditWnd.
void TskVirtualTreeViewWnd::AnswerMessage(TskMessageReply& reply) {
  using T = TskVirtualTreeViewWnd;
  static constexpr TskRouteEntry<T> kTable[] = {
      {WM_ERASEBKGND, AnswerOne<T>},
      {WM_NCPAINT, Route<&T::OnNCPaint>},
      {WM_HSCROLL, Route<&T::OnHScroll, UnpackScroll>},
      {WM_VSCROLL, Route<&T::OnVScroll, UnpackScroll>},
      {WM_PRINT, Route<&T::OnPrint, UnpackDC>},
  };
  // While the window is not skinned the edit family's own handling takes every message.
  RouteOrInherit<TskEditWnd>(kTable, reply, SkinnedNow());
}

bool TskVirtualTreeViewWnd::OnNCPaint(TskMessageReply& reply) {
  if (!IsWindowVisible(Window)) return false;
  NCPaint(reply);
  return true;
}

bool TskVirtualTreeViewWnd::OnHScroll(const TskScroll& scroll) { return TakeThumbTrack(SB_HORZ, scroll); }

bool TskVirtualTreeViewWnd::OnVScroll(const TskScroll& scroll) { return TakeThumbTrack(SB_VERT, scroll); }

// The thumb's track position becomes the bar's before the tree reads it; the message goes on.
bool TskVirtualTreeViewWnd::TakeThumbTrack(int bar, const TskScroll& scroll) {
  if (scroll.Code == SB_THUMBTRACK) TakeTrackPosition(Window, bar, scroll.FullPosition());
  return false;
}

bool TskVirtualTreeViewWnd::OnPrint(const TskDCArgs& print, TskMessageReply& reply) {
  if (print.DC == nullptr) return false;
  Print(print, reply);
  return true;
}

void TskVirtualTreeViewWnd::Print(const TskDCArgs& print, TskMessageReply& reply) {
  const HDC dc = print.DC;
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  SkinData->SetUpdating(false);
  if (!DialogMode && SkinData->BackgroundDirty) RebuildWindowBg(SkinData, Window, false);
  // The tree paints its client area and its header (which it keeps in the non-client area, above the
  // client) itself, from the client area's origin; the frame and the bars come from the skin.
  Integer top = Edges.Left;
  if (TControl* control = SkinData->HostControl)
    if (TObject* header = GetObjPropByName(control, "Header"); header != nullptr && SetPropHasElement(header, "Options", "hoVisible"))
      top += static_cast<Integer>(GetOrdPropByName(header, "Height"));
  POINT origin{};
  OffsetViewportOrgEx(dc, Edges.Left, top, &origin);
  LPARAM flags = print.Detail;
  CallOldProc(Window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
  reply.CallDefault();
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  FillBorderCorners(SkinData, 0, this);
  // Strips as wide as the frame at the left: the header below the top one stays as printed.
  if (SkinData->CacheBitmap && Edges.Left > 0)
    CopyFrameStrips(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, Edges.Left);
  PaintScrollBars(dc);
  reply.Answer(0);
}
