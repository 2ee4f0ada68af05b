/*
 * Paints container windows from a skin. TskPanelWnd keeps a cached picture of the whole window:
 * the skin section picked by its bevels, plus its caption. It copies the client part of that
 * picture on erase and the frame strips on non-client paint, and does both into the given DC for
 * WM_PRINT. BackgroundDirty is the flag all paths share: text changes and moves of a see-through
 * section set it, and PrepareCache clears it once the picture is rebuilt. TskTransPanelWnd keeps
 * no picture between paints and rebuilds its parent's background on every erase.
 */
#include "skin/adapters/skSBPanelWnd.h"

#include <windows.h>

#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

namespace {

// The panel whose window this is, when the skin state's host is one.
TPanel* PanelOf(const TsCommonData* data) {
  // The cast gives nil both for a missing host and for a host that is not a TPanel.
  return data != nullptr ? dynamic_cast<TPanel*>(data->HostControl) : nullptr;
}

AnsiString InitialSection(const AnsiString& section, const TsCommonData* data) {
  // A given section always wins; otherwise a panel host picks one from its bevels, and a foreign
  // window keeps the empty section it came with.
  if (!section.empty()) return section;
  const TPanel* panel = PanelOf(data);
  // The layer's panels have no border of their own.
  return panel != nullptr ? PanelSectionOfBevels(panel->BevelOuter(), panel->BevelInner(), false) : section;
}

Integer BevelCount(const TPanel& panel) {
  // Counts the bevels that are drawn, 0 to 2; outer raised with inner lowered gives 2.
  return (panel.BevelOuter() != bvNone ? 1 : 0) + (panel.BevelInner() != bvNone ? 1 : 0);
}

}  // namespace

AnsiString PanelSectionOfBevels(TBevelCut outer, TBevelCut inner, bool bordered) {
  switch (outer) {
    case bvLowered: return inner == bvRaised ? "GROUPBOX" : "PANEL_LOW";
    case bvRaised: return inner == bvLowered ? "GROUPBOX" : "PANEL";
    default: return bordered ? "PANEL_LOW" : "CHECKBOX";
  }
}

// ---- the panel ----

TskPanelWnd::TskPanelWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                         TsCommonData* data)
    : TskMainWnd(window, repaint, InitialSection(section, data), manager, data) {}

TPanel* TskPanelWnd::Panel() const { return PanelOf(SkinData); }

bool TskPanelWnd::Handles() const {
  // An unskinned state leaves every message to TskMainWnd.
  if (!StateSkinned()) return false;
  // A foreign panel window has no control to ask: it is a container.
  const TControl* owner = SkinData->HostControl;
  // A host control without csAcceptsControls is not handled here, so its messages fall through to
  // TskMainWnd.
  return owner == nullptr || owner->ControlStyle().Contains(csAcceptsControls);
}

void TskPanelWnd::DrawCaption(const TRect& area) {
  TPanel* panel = Panel();
  // With no text, or with ShowCaption off, the cache keeps only the section.
  if (WindowText.empty() || (panel != nullptr && !panel->ShowCaption())) return;
  TCanvas& canvas = SkinData->CacheBitmap->Canvas();
  if (TControl* owner = SkinData->HostControl) {
    canvas.SetFont(owner->Font());
  } else {
    AssignSystemFont(canvas, 5);
  }
  canvas.Brush().SetStyle(bsClear);
  const Integer h = TextExtentStr(canvas.Handle(), "W").Y;
  TRect rect = area;
  // Centres a band one line high; for an area from 0 to 40 with h = 16, the band is 12 to 28.
  rect.Top = (area.Top + area.Bottom - h) / 2;
  rect.Bottom = rect.Top + h;
  UINT flags = DT_CENTER | DT_VCENTER;
  // A panel's own alignment replaces the centring, and long captions wrap.
  if (panel != nullptr) flags = ControlTextFlags(panel, panel->Alignment()) | DT_WORDBREAK | DT_VCENTER;
  // A foreign window has no Enabled state to read, so its text is always drawn enabled.
  const bool enabled = SkinData->HostControl == nullptr || SkinData->HostControl->Enabled();
  DrawControlText(canvas, WindowText, enabled, false, *SkinData, flags, rect);
}

void TskPanelWnd::PrepareCache() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  TBitmap& cache = CacheOfSize(*SkinData, WndSize.X, WndSize.Y);
  const TControl* owner = SkinData->HostControl;
  const TskBgInfo background = owner != nullptr ? SkinData->GetParentBg() : GetParentBgOfWnd(Window);
  // The background offset is the control's place in its parent when there is one, else the
  // window's position.
  const TPoint at = owner != nullptr ? TPoint{owner->Left(), owner->Top()} : WndPos;
  SkinData->PaintOwnSection(background, true, cache, at, TRect{0, 0, WndSize.X, WndSize.Y}, 0);
  RECT client{};
  GetClientRect(Window, &client);
  TRect text = FromRECT(client);
  if (const TPanel* panel = Panel(); panel != nullptr) {
    // For BevelWidth 1, two bevels and BorderWidth 2 the inset is 4, so a 100x50 client gives the
    // text rect 4,4,96,46.
    const Integer inset = panel->BevelWidth() * BevelCount(*panel) + panel->BorderWidth();
    text = TRect{text.Left + inset, text.Top + inset, text.Right - inset, text.Bottom - inset};
  }
  DrawCaption(text);
  // Cleared only after the caption is in the cache, so a rebuild always includes the text.
  SkinData->BackgroundDirty = false;
}

void TskPanelWnd::PaintPanel(HDC given) {
  TControl* owner = SkinData->HostControl;
  if (owner != nullptr) {
    // Nothing is painted while the control is being destroyed or its parent is still being
    // created.
    if (owner->ComponentState().Contains(csDestroying)) return;
    if (owner->Parent() != nullptr && owner->Parent()->ControlState().Contains(csCreating)) return;
  }
  if (SkinData->IsUpdating()) return;
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TWindowDC windowDC(Window, given, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  bool halfVisible = false;
  // With a parent background in use, a clip box that is not the whole window forces a rebuild of
  // the cache.
  if (SkinData->ParentBgState() != 0) {
    RECT box{};
    GetClipBox(dc, &box);
    halfVisible = box.left != 0 || box.top != 0 || box.right != WndSize.X || box.bottom != WndSize.Y;
  }
  const bool rebuild = halfVisible || SkinData->BackgroundDirty || !SkinData->CacheBitmap;
  if (rebuild) PrepareCache();
  RECT client{};
  GetClientRect(Window, &client);
  // Takes the border as equal on both sides: a window 104 wide with a 100-wide client gives b = 2,
  // so the source starts at 2,2 and lands at 0,0.
  const Integer b = (WndSize.X - client.right) / 2;
  const TRect source{b, b, WndSize.X - b, WndSize.Y - b};
  const TRect clip{0, 0, WndSize.X - 2 * b, WndSize.Y - 2 * b};
  auto* container = dynamic_cast<TWinControl*>(owner);
  if (container != nullptr) {
    // Class-library containers also get their graphic children painted over the copy; foreign
    // windows are copied by window handle.
    CopyControlCache(container, *SkinData, source, 0, 0, true, dc, clip);
    PaintControlImage(dc, container, true, TPoint{0, 0});
  } else {
    CopyGroupBoxCache(Window, *SkinData, source, 0, 0, true, dc, clip);
  }
  // The DC state is restored before children are released from their update.
  RestoreDC(dc, saved);
  if (container != nullptr) {
    EndChildrenUpdate(container);
  } else {
    EndChildWindowsUpdate(Window);
  }
}

void TskPanelWnd::PaintBorder(HDC given) {
  RECT window{};
  RECT client{};
  GetWindowRect(Window, &window);
  GetClientRect(Window, &client);
  const Integer width = window.right - window.left;
  const Integer b = (width - client.right) / 2;
  // A window whose client fills it has no frame to paint.
  if (b <= 0) return;
  if (SkinData->BackgroundDirty || !SkinData->CacheBitmap) PrepareCache();
  const TWindowDC windowDC(Window, given, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  CopyFrameStrips(dc, 0, 0, width, window.bottom - window.top, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, b);
}

// The panel's message table; what no row handles goes to TskMainWnd.
void TskPanelWnd::AnswerMessage(TskMessageReply& reply) {
  using P = TskPanelWnd;
  static constexpr TskRouteEntry<P> kTable[] = {
      {SkinCommandMessage, Inherited<TskMainWnd, Route<&P::OnSkinCommand, UnpackSkinRequest>>},
      {WM_PAINT, Route<&P::OnPaint>},
      {WM_ERASEBKGND, Route<&P::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, Route<&P::OnNCPaint>},
      {WM_PRINT, Route<&P::OnPrint, UnpackDC>},
      {WM_SETTEXT, Inherited<TskMainWnd, Route<&P::OnSetText>>},
      {WM_WINDOWPOSCHANGING, Inherited<TskMainWnd, Route<&P::OnPosChanging>>},
      {WM_WINDOWPOSCHANGED, Inherited<TskMainWnd, Route<&P::OnPosChanged>>},
      {WM_UPDATEUISTATE, AnswerOne<P>},
      {WM_PARENTNOTIFY, Inherited<TskMainWnd, AfterDefault<&P::AfterParentNotify, UnpackParentNotify>>},
      {CM_TEXTCHANGED, Route<&P::OnTextChanged>},
      {CM_SHOWINGCHANGED, Route<&P::OnShowingChanged>},
  };
  // When Handles() is false the whole table is skipped and TskMainWnd answers.
  RouteOrInherit<TskMainWnd>(kTable, reply, Handles());
}

bool TskPanelWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& inherited) {
  switch (request.Command) {
    case scNewSkin:
    case scRefresh:
      // The inherited handling runs first, so children are notified only after this window has
      // taken the new skin.
      inherited.CallDefault();
      NotifyChildren(SkinData->HostControl, Window, request);
      return true;
    case scRemoveSkin:
      // The section index is cleared and csOpaque dropped before the inherited removal runs.
      SkinData->SectionIndex = -1;
      if (TControl* owner = SkinData->HostControl) {
        TControlStyle style = owner->ControlStyle();
        owner->SetControlStyle(style.Exclude(csOpaque));
      }
      inherited.CallDefault();
      return true;
    case scIsSkinned:
      inherited.Answer(1);
      return true;
    case scRebuildCache:
      return true;
    case scGetApplication:
      inherited.Answer(reinterpret_cast<LRESULT>(Application));
      return true;
    default:
      // Returning false hands the command to TskMainWnd's handling.
      return false;
  }
}

void TskPanelWnd::OnPaint(TskMessageReply& reply) {
  PaintOnErase(Window);
  // The panel itself is drawn on erase; WM_PAINT is answered with 0.
  reply.Answer(0);
}

void TskPanelWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  PaintPanel(erase.DC);
  reply.Answer(1);
}

void TskPanelWnd::OnNCPaint(TskMessageReply& reply) {
  PaintBorder(nullptr);
  reply.Answer(0);
}

void TskPanelWnd::OnPrint(const TskDCArgs& print) {
  PaintPanel(print.DC);
  // The client area is drawn first, then the frame strips, both into the same DC.
  PaintBorder(print.DC);
}

// A visible panel takes its new text without painting in between, then paints it from a new picture.
void TskPanelWnd::OnSetText(TskMessageReply& inherited) {
  if (IsWindowVisible(Window) == FALSE) {
    inherited.CallDefault();
    return;
  }
  // Redraw is off while the default handler stores the text, so the old picture is never shown
  // with the new text half-drawn.
  SendMessageW(Window, WM_SETREDRAW, FALSE, 0);
  inherited.CallDefault();
  SendMessageW(Window, WM_SETREDRAW, TRUE, 0);
  SkinData->BackgroundDirty = true;
  // The cache is marked stale before WM_PAINT is sent, so the next erase rebuilds it with the new
  // caption.
  SendMessageW(Window, WM_PAINT, 0, 0);
}

// A panel whose section is see-through shows what is behind it: a move makes its picture stale.
void TskPanelWnd::MarkSeeThroughMoved() {
  const TsSkinManager* manager = SkinData->GetSkinManager();
  // Only the first Props entry of the section is read; any nonzero transparency marks the cache
  // stale.
  if (manager != nullptr && manager->IsValidSkinIndex(SkinData->SectionIndex) &&
      manager->gd[static_cast<size_t>(SkinData->SectionIndex)].Props[0].Transparency != 0)
    SkinData->BackgroundDirty = true;
}

void TskPanelWnd::OnPosChanging(TskMessageReply& inherited) {
  MarkSeeThroughMoved();
  inherited.CallDefault();
  // Sent after the inherited handling so the frame is drawn at the new size.
  SendMessageW(Window, WM_NCPAINT, 0, 0);
}

void TskPanelWnd::OnPosChanged(TskMessageReply& inherited) {
  MarkSeeThroughMoved();
  inherited.CallDefault();
}

void TskPanelWnd::AfterParentNotify(const TskParentNotify& notify) {
  // Only a child's WM_CREATE notifies the form; the event runs after the default handling.
  if (notify.Event == WM_CREATE) NotifyParentForm(SkinData->HostControl);
}

bool TskPanelWnd::OnTextChanged() {
  SkinData->BackgroundDirty = true;
  // Returning false lets the default handling still run after the cache is marked stale.
  return false;
}

// A panel shown again tells its form, and its children take the skin anew.
bool TskPanelWnd::OnShowingChanged() {
  TControl* owner = SkinData->HostControl;
  // A hidden control does nothing here; only a shown one notifies its form and children.
  if (owner != nullptr && owner->Visible()) {
    NotifyParentForm(owner);
    const auto manager = reinterpret_cast<LPARAM>(SkinManager);
    // scNewSkin goes to the children before scRefresh.
    NotifyChildren(owner, Window, TskSkinRequest{scNewSkin, false, manager});
    NotifyChildren(owner, Window, TskSkinRequest{scRefresh, false, manager});
  }
  return false;
}

// ---- the pane with its parent's look ----

void TskTransPanelWnd::Paint(const TskDCArgs& paint) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TPaintScope scope(Window);
  const auto given = paint.DC;
  if (const TWindowDC dc(Window, given, TWindowDC::Whole); dc.Handle() != nullptr) {
    // Forced stale on every paint, so the parent's look is always taken fresh.
    SkinData->BackgroundDirty = true;
    RebuildWindowBg(SkinData, Window, false);
    const TRect whole{0, 0, WndSize.X, WndSize.Y};
    CopyGroupBoxCache(Window, *SkinData, whole, 0, 0, false, dc.Handle(), whole);
  }
}

// The pane's message table, for a skinned pane; what no row handles goes to TskMainWnd.
void TskTransPanelWnd::AnswerMessage(TskMessageReply& reply) {
  using T = TskTransPanelWnd;
  static constexpr TskRouteEntry<T> kTable[] = {
      {WM_ERASEBKGND, Route<&T::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, AnswerZero<T>},
  };
  // An unskinned pane leaves every message to TskMainWnd.
  RouteOrInherit<TskMainWnd>(kTable, reply, StateSkinned());
}

void TskTransPanelWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  Paint(erase);
  reply.Answer(1);
}
