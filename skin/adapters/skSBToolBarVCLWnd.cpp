/*
 * Skins a class-library tool bar by hooking its advanced custom-draw events and answering its
 * window messages. The background and the frame both come from one cache bitmap of the whole
 * window, which PrepareCache rebuilds only when it is dirty or its size differs from the window's.
 * Each button is drawn off screen: its part of the cache is copied, the TOOLBUTTON section,
 * caption, glyph and drop-down arrow go over it, and the result is copied to the bar. hotIndex_
 * tracks the hovered button on bars that are not flat, and droppedButton_ holds the button whose
 * menu is open. TBarWatch clears both bar pointers when the bar is freed.
 */
#include "skin/adapters/skSBToolBarVCLWnd.h"

#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include "skin/adapters/skSBBarGeometry.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sControlPaint.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/sSkinSession.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/ImageList.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

// Receives the bar's free notification, so the adapter never reaches a freed bar through toolBar_
// or droppedButton_.
class TskToolBarVCLWnd::TBarWatch : public TComponent {
 public:
  explicit TBarWatch(TskToolBarVCLWnd* adapter) : TComponent(nullptr), adapter_(adapter) {}
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // Only the removal of the watched bar matters. Other components and other operations are
    // passed to the base class and ignored.
    if (operation != opRemove || component != adapter_->toolBar_) return;
    adapter_->toolBar_ = nullptr;
    adapter_->droppedButton_ = nullptr;
  }

 private:
  TskToolBarVCLWnd* adapter_;
};

// TOOLBAR becomes the default section only when the host control is a TToolBar. Other hosts keep
// the section exactly as given.
TskToolBarVCLWnd::TskToolBarVCLWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                                   TsCommonData* data)
    : TskMainWnd(window, repaint,
                 data != nullptr && dynamic_cast<TToolBar*>(data->HostControl) != nullptr ? SectionOrDefault(section, "TOOLBAR")
                                                                                         : section,
                 manager, data) {
  if (SkinData != nullptr) toolBar_ = dynamic_cast<TToolBar*>(SkinData->HostControl);
  if (toolBar_ != nullptr) {
    // The watch is owned by the adapter and has no owner component, so the unique_ptr is what
    // frees it.
    barWatch_ = std::make_unique<TBarWatch>(this);
    toolBar_->FreeNotification(barWatch_.get());
  }
  AssignEvents(true);
}

TskToolBarVCLWnd::~TskToolBarVCLWnd() {
  // The notification is unregistered only while the bar is alive. Once TBarWatch has cleared
  // toolBar_, there is nothing to unregister from.
  if (toolBar_ != nullptr && barWatch_) toolBar_->RemoveFreeNotification(barWatch_.get());
}

void TskToolBarVCLWnd::BeforeDestruction() {
  // The events point at this adapter.
  AssignEvents(false);
  TskMainWnd::BeforeDestruction();
}

// Installs or clears both custom-draw events. The lambdas capture this, so they must be cleared
// before the adapter goes away. Does nothing once the bar is gone.
void TskToolBarVCLWnd::AssignEvents(bool skinned) {
  if (toolBar_ == nullptr) return;
  if (!skinned) {
    toolBar_->OnAdvancedCustomDraw = nullptr;
    toolBar_->OnAdvancedCustomDrawButton = nullptr;
    return;
  }
  toolBar_->OnAdvancedCustomDraw = [this](TToolBar* sender, const TRect& rect, TCustomDrawStage stage,
                                          bool& defaultDraw) { DrawToolBarBg(sender, rect, stage, defaultDraw); };
  toolBar_->OnAdvancedCustomDrawButton = [this](TToolBar* sender, TToolButton* button, TCustomDrawState state,
                                                TCustomDrawStage stage, Cardinal& flags, bool& defaultDraw) {
    DrawToolBarButton(sender, button, state, stage, flags, defaultDraw);
  };
}

// The bar's message table, for a skinned bar; what no row handles goes to the bar's skin state first
// (moves, sizes, focus, showing), then to TskMainWnd.
void TskToolBarVCLWnd::AnswerMessage(TskMessageReply& reply) {
  using T = TskToolBarVCLWnd;
  // Rows wrapped in Inherited fall back to TskMainWnd's handling when the handler calls the
  // default. WM_ERASEBKGND is answered with 1 so that no erase happens, because the custom-draw
  // background covers the client area.
  static constexpr TskRouteEntry<T> kTable[] = {
      {SkinCommandMessage, Inherited<TskMainWnd, Route<&T::OnSkinCommand, UnpackSkinRequest>>},
      {WM_ERASEBKGND, AnswerOne<T>},
      {WM_PAINT, Inherited<TskMainWnd, Route<&T::OnPaint>>},
      {WM_NCPAINT, Route<&T::OnNCPaint>},
      {WM_PRINT, Route<&T::OnPrint, UnpackDC>},
      {WM_SIZE, Inherited<TskMainWnd, AfterDefault<&T::AfterSize>>},
      {WM_MOUSEMOVE, Inherited<TskMainWnd, AfterDefault<&T::AfterMouseMove, UnpackClientMouse>>},
      {CN_NOTIFY, Inherited<TskMainWnd, Route<&T::OnNotify, UnpackNotify>>},
      {CN_DROPDOWNCLOSED, Inherited<TskMainWnd, Route<&T::OnDropDownClosed>>},
      {CM_MOUSELEAVE, Inherited<TskMainWnd, Route<&T::OnMouseLeave, UnpackMouseControl>>},
  };
  // If the skin is off, the bar is gone or the skin data is not skinned, the table is bypassed and
  // every message goes straight to TskMainWnd.
  const bool skinned = !SkinOff() && toolBar_ != nullptr && SkinData->Skinned();
  // The bar's skin state sees the control's own messages first (moves, sizes, focus, showing).
  if (skinned && (RouteFirst(kTable, reply) || HandleControlMessage(UnpackControlEvent(reply.Message()), SkinData)))
    return;
  TskMainWnd::AnswerMessage(reply);
}

// Every skin command is the row's: what the bar does not answer goes on to the inherited handling.
void TskToolBarVCLWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& inherited) {
  // Only four commands get their own handling here; every other command reaches CallDefault
  // unchanged.
  const Word command = request.Command;
  if (command == scFillBgRequest) {
    // The bar's children ask in client coordinates; the cache is the whole window's.
    TskBgRequest* bg = request.BgRequest();
    // A request from another thread, or one without a payload, is left unanswered and does not
    // reach the default either.
    if (bg == nullptr || SentFromOtherThread()) return;
    GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    SkinData->FillBgRequest(*bg, 0, Window);
    const TRect client = ClientRectInWindow(Window);
    // For example, with a client area starting at (2,2) in the window, a child's offsets are moved
    // by 2 pixels each way into window coordinates of the cache.
    bg->OffsetX += client.Left;
    bg->OffsetY += client.Top;
    inherited.Answer(1);
    return;
  }
  const bool own = request.SentBy(SkinManager);
  // scNewSkin re-hooks the events whoever sent it. The removal and refresh below act only when
  // this adapter's own manager sent them.
  if (command == scNewSkin) AssignEvents(true);
  // A refresh or a skin removal forgets the open drop-down, so no button stays drawn pressed
  // afterwards.
  if (own && (command == scRemoveSkin || command == scRefresh)) droppedButton_ = nullptr;
  if (own && command == scRemoveSkin) AssignEvents(false);
  // The end of the parent's update is the bar's own skin state's to handle first.
  if (command == scParentUpdated && AnswerSkinCommand(request, inherited, SkinData)) return;
  inherited.CallDefault();
}

// While the bar's skin state is updating, the paint is only validated; otherwise the bar paints itself.
void TskToolBarVCLWnd::OnPaint(TskMessageReply& inherited) {
  if (!SkinData->IsUpdating()) {
    inherited.CallDefault();
    return;
  }
  {
    // The scope is opened and closed at once. This validates the update region without drawing
    // anything.
    const TPaintScope scope(Window);
  }
  inherited.Answer(0);
}

void TskToolBarVCLWnd::OnNCPaint(TskMessageReply& reply) {
  // The answer is 0 in either case, so the system's nonclient drawing never runs, even during an
  // animation.
  if (!SkinSession().InAnimationProcess()) PaintToolBarFrame(nullptr);
  reply.Answer(0);
}

void TskToolBarVCLWnd::OnPrint(const TskDCArgs& print, TskMessageReply& reply) {
  Print(print.DC);
  reply.Answer(0);
}

// Runs after the default size handling. The whole client area is invalidated so the background is
// repainted at the new size.
void TskToolBarVCLWnd::AfterSize() {
  if (SkinData->IsUpdating()) return;
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE);
  // The bar draws its edges at the new size itself, without a frame message.
  if (!SkinSession().InAnimationProcess()) PaintToolBarFrame(nullptr);
}

void TskToolBarVCLWnd::AfterMouseMove(const TskClientMouse& mouse) {
  // On flat bars the hot state is left to the control itself.
  if (toolBar_->Flat()) return;
  const Integer index = ButtonAtPoint(mouse.Client);
  // A disabled button never becomes hot, and hotIndex_ keeps its previous value until the mouse
  // reaches an enabled button or leaves every button.
  if (index == hotIndex_ || (index >= 0 && !toolBar_->Buttons(index)->Enabled())) return;
  const Integer old = hotIndex_;
  hotIndex_ = index;
  // A button removed since it was hot has no place left to repaint.
  for (const Integer i : {old, index})
    if (i >= 0 && i < toolBar_->ButtonCount() && !toolBar_->Buttons(i)->Down()) RepaintButton(i);
}

void TskToolBarVCLWnd::OnNotify(const NMHDR* header, TskMessageReply& inherited) {
  Notify(header);
  inherited.CallDefault();
}

// hotIndex_ is reset because the mouse may be elsewhere once the menu closes. The button is
// repainted so its drop-down part is no longer drawn pressed.
void TskToolBarVCLWnd::OnDropDownClosed(TskMessageReply& inherited) {
  if (droppedButton_ != nullptr) {
    hotIndex_ = -1;
    // The button may have gone while its menu was open: it is looked for among the bar's.
    const TToolButton* dropped = droppedButton_;
    droppedButton_ = nullptr;
    for (int i = 0; i < toolBar_->ButtonCount(); ++i)
      if (toolBar_->Buttons(i) == dropped) RepaintButton(i);
  }
  inherited.CallDefault();
}

// A button's own leave passed up to the bar (the button in lParam) leaves the bar's hot place alone.
void TskToolBarVCLWnd::OnMouseLeave(TControl* control, TskMessageReply& inherited) {
  // The default runs first. A leave carrying a control comes from a child button and changes
  // nothing here.
  inherited.CallDefault();
  if (control != nullptr) return;
  const Integer old = hotIndex_;
  hotIndex_ = -1;
  if (old >= 0 && old < toolBar_->ButtonCount() && !toolBar_->Buttons(old)->Down()) RepaintButton(old);
}

void TskToolBarVCLWnd::Notify(const NMHDR* header) {
  if (header != nullptr && header->code == TBN_DROPDOWN) {
    // The button whose menu opens shows its drop-down part pressed until the bar says it closed.
    const int command = reinterpret_cast<const NMTOOLBARW*>(header)->iItem;
    // The notification names the button by command id, which TB_COMMANDTOINDEX turns into a
    // position. A result of -1 means no such button, and nothing happens.
    const auto index = static_cast<Integer>(SendMessageW(Window, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0));
    TBBUTTON native{};
    if (index >= 0 && SendMessageW(Window, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&native)) != 0) {
      // The button's dwData holds its TToolButton. It is accepted only when that button belongs to
      // this bar.
      if (auto* button = reinterpret_cast<TToolButton*>(native.dwData);
          button != nullptr && button->ToolBar() == toolBar_) {
        droppedButton_ = button;
        RepaintButton(button->Index());
      }
    }
  } else if (header != nullptr && header->code == TBN_DELETINGBUTTON) {
    // A deletion that leaves hotIndex_ at or past the end of the buttons drops the hot state.
    if (hotIndex_ >= toolBar_->ButtonCount()) hotIndex_ = -1;
  }
}

// Returns the index of the first button whose item rect holds p, in client coordinates. A hit on a
// separator, or on any style from tbsSeparator on, gives -1 without looking at later buttons.
Integer TskToolBarVCLWnd::ButtonAtPoint(TPoint p) const {
  for (int i = 0; i < toolBar_->ButtonCount(); ++i) {
    RECT r{};
    SendMessageW(Window, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    if (TRect{r.left, r.top, r.right, r.bottom}.Contains(p)) return toolBar_->Buttons(i)->Style() < tbsSeparator ? i : -1;
  }
  return -1;
}

void TskToolBarVCLWnd::PrepareCache() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  // The cache is reused only when it exists, is not marked dirty and matches the window's current
  // size. Otherwise it is marked dirty and rebuilt.
  if (SkinData->CacheBitmap != nullptr && !SkinData->BackgroundDirty && SkinData->CacheBitmap->Width() == WndSize.X &&
      SkinData->CacheBitmap->Height() == WndSize.Y)
    return;
  SkinData->BackgroundDirty = true;
  RebuildWindowBg(SkinData, Window, false);
}

void TskToolBarVCLWnd::DrawToolBarBg(TToolBar* sender, const TRect& rect, TCustomDrawStage stage, bool& defaultDraw) {
  if (!SkinData->Skinned(true)) {
    defaultDraw = true;
    return;
  }
  // Only the pre-paint stage draws. Later stages just suppress the default drawing.
  if (stage != cdPrePaint) {
    defaultDraw = false;
    return;
  }
  // While updating, defaultDraw is left as the caller passed it.
  if (SkinData->IsUpdating()) return;
  PrepareCache();
  if (SkinData->CacheBitmap == nullptr) return;
  const TRect client = ClientRectInWindow(Window);
  const HDC dc = sender->Canvas().Handle();
  PaintToolBarBg(sender, client, dc, rect);
  // The bar's graphic children (its buttons draw nothing here) over the background, then the
  // windowed ones told that the bar has painted.
  PaintControlImage(dc, sender, true, TPoint{0, 0});
  EndChildrenUpdate(sender);
  // When the client area is smaller than the window, the bar has a border, and the frame is
  // repainted after the background.
  if (client != TRect{0, 0, sender->Width(), sender->Height()}) SendMessageW(Window, WM_NCPAINT, 1, 0);
}

void TskToolBarVCLWnd::PaintToolBarBg(TToolBar* bar, const TRect& client, HDC dc, const TRect& rect) {
  // What shows through the corners of the bar's border mask: its parent's background, all four.
  PaintParentBackground(*SkinData, 0, 15);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  // Children that paint themselves over the bar keep their places. The buttons are left in: their
  // own drawing covers them, and a separator has none.
  const bool designing = bar->ComponentState().Contains(csDesigning);
  // Children are removed from the clip so the cache copy does not paint over them. At design time
  // every visible non-button child is excluded.
  for (int i = 0; i < bar->ControlCount(); ++i) {
    TControl* child = bar->Controls(i);
    if (!child->Visible() || dynamic_cast<TToolButton*>(child) != nullptr) continue;
    const bool graphic = dynamic_cast<TWinControl*>(child) == nullptr;
    if (!designing && !graphic && !child->ControlStyle().Contains(csOpaque)) continue;
    const TRect r = child->BoundsRect();
    if (r.Right > rect.Left && r.Left < rect.Right && r.Bottom > rect.Top && r.Top < rect.Bottom)
      ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  }
  // rect is in client coordinates and the cache covers the whole window, so the source is shifted
  // by the client's offset.
  BitBlt(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), SkinData->CacheBitmap->Canvas().Handle(),
         client.Left + rect.Left, client.Top + rect.Top, SRCCOPY);
  RestoreDC(dc, saved);
}

void TskToolBarVCLWnd::DrawToolBarButton(TToolBar* sender, TToolButton* button, TCustomDrawState state,
                                         TCustomDrawStage stage, Cardinal& flags, bool& defaultDraw) {
  if (!SkinData->Skinned(true)) {
    defaultDraw = true;
    return;
  }
  // Once skinned, the default button drawing is off at every stage. Only pre-paint with a button
  // draws anything.
  defaultDraw = false;
  if (stage != cdPrePaint || button == nullptr) return;
  // The hot state comes from hotIndex_ rather than from the system, and only on bars that are not
  // flat.
  if (!sender->Flat() && button->Index() == hotIndex_) state |= kCdsHot;
  flags |= TBCDRF_NOEDGES | TBCDRF_NOETCHEDEFFECT;
  RECT r{};
  SendMessageW(Window, TB_GETITEMRECT, static_cast<WPARAM>(button->Index()), reinterpret_cast<LPARAM>(&r));
  const Integer w = std::max<Integer>(r.right - r.left, 0), h = std::max<Integer>(r.bottom - r.top, 0);
  // A button with an empty item rect, such as a hidden one, is skipped.
  if (w == 0 || h == 0) return;
  PrepareCache();
  if (SkinData->CacheBitmap == nullptr) return;
  const TsSkinManager& manager = *SkinManager;
  const TRect client = ClientRectInWindow(Window);
  TBitmap& cache = *SkinData->CacheBitmap;
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(w, h);
  const TsPixelView view = PixelViewOf(bitmap);
  TsBgPixels background;
  background.Bitmap = PixelViewOf(cache);
  // at is the button's place in the cache (window coordinates). The skin section uses it to read
  // the background behind the button.
  const TPoint at{client.Left + r.left, client.Top + r.top};
  BitBlt(bitmap.Canvas().Handle(), 0, 0, w, h, cache.Canvas().Handle(), at.X, at.Y, SRCCOPY);
  const Integer section = manager.GetSkinIndex("TOOLBUTTON");
  const Integer index = ToolButtonStateIndex(state, button->Marked(), button->Indeterminate());
  PaintSectionInState(manager, section, "TOOLBUTTON", view, TRect{0, 0, w, h}, background, at, index);

  const Integer arrowMask = manager.ConstData.ScrollButtons[sbBottom].GlyphMask;
  const TPoint arrow = SkinGlyphSize(manager, arrowMask);
  // The drop-down strip's width depends on the button's style. It is 0 when the skin has no arrow
  // glyph, and then nothing of the drop-down part is drawn.
  const Integer a = arrow.X > 0 && arrow.Y > 0 ? DropDownArrowWidth(button->Style(), GetSystemMetrics(SM_CXVSCROLL)) : 0;
  // The caption is centred in the width left after the drop-down strip.
  if (sender->ShowCaptions()) DrawCaption(sender, button, bitmap, section, index, w - a, h);
  if (TCustomImageList* images = sender->Images();
      images != nullptr && button->ImageIndex() >= 0 && button->ImageIndex() < images->Count()) {
    // The glyph gets the selected flag exactly when the state index is 2, and loses it otherwise.
    DrawToolButtonGlyph(*sender, *button, index == 2 ? (state | kCdsSelected) : (state & ~kCdsSelected), bitmap);
  }
  if (a > 0) {
    // The drop-down part is drawn pressed only while this button's menu is open, which Notify
    // records on TBN_DROPDOWN.
    const Integer dropState =
        DropDownStateIndex(state, droppedButton_ == button && button->DropdownMenu() != nullptr, button->Down());
    const TRect strip{w - a, 0, w, h};
    PaintSectionInState(manager, section, "TOOLBUTTON", view, strip, background, TPoint{at.X + strip.Left, at.Y}, dropState);
    PaintSkinGlyph(manager, arrowMask, view, DropDownArrowOrigin(a, w, sender->ButtonHeight(), arrow.X, arrow.Y),
                   dropState);
  }
  // A disabled or indeterminate button is blended with the background behind it, which gives it a
  // faded look.
  if ((state & kCdsDisabled) != 0 || button->Indeterminate()) {
    TsBgPixels behind = background;
    behind.OffsetX = at.X;
    behind.OffsetY = at.Y;
    BlendWithBackground(view, bwBlend, 0, 0, behind, 0);
  }
  BitBlt(sender->Canvas().Handle(), r.left, r.top, w, h, bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskToolBarVCLWnd::PaintToolBarFrame(HDC given) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TRect client = ClientRectInWindow(Window);
  // Returns when the client area fills the window, because then there is no frame to paint.
  if (client == TRect{0, 0, WndSize.X, WndSize.Y}) return;
  PrepareCache();
  if (SkinData->CacheBitmap == nullptr) return;
  // Uses the given DC when there is one, otherwise the window's own whole-window DC.
  const TWindowDC windowDC(Window, given, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
  CopyFrameParts(dc, client);
  RestoreDC(dc, saved);
}

void TskToolBarVCLWnd::CopyFrameParts(HDC dc, const TRect& client) {
  // Top, left, bottom and right of the client area, each from the same place of the cache.
  const HDC cache = SkinData->CacheBitmap->Canvas().Handle();
  // For example, in a 100x30 window with client {2,2,98,28}, the strips are {0,0,100,2},
  // {0,2,2,28}, {0,28,100,30} and {98,2,100,28}. Empty strips are skipped.
  const TRect strips[4] = {
      {0, 0, WndSize.X, client.Top},
      {0, client.Top, client.Left, client.Bottom},
      {0, client.Bottom, WndSize.X, WndSize.Y},
      {client.Right, client.Top, WndSize.X, client.Bottom},
  };
  for (const TRect& r : strips)
    if (!r.IsEmpty()) BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), cache, r.Left, r.Top, SRCCOPY);
}

void TskToolBarVCLWnd::Print(HDC dc) {
  if (dc == nullptr) return;
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  const TRect client = ClientRectInWindow(Window);
  PrepareCache();
  if (SkinData->CacheBitmap == nullptr) return;
  const int saved = SaveDC(dc);
  CopyFrameParts(dc, client);
  // The bar paints its client area (through the custom-draw events) at the client's place.
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  SetViewportOrgEx(dc, origin.x + client.Left, origin.y + client.Top, nullptr);
  IntersectClipRect(dc, 0, 0, client.Width(), client.Height());
  // WM_PAINT gets the DC in wParam, so the custom-draw events paint into it. RestoreDC then brings
  // back the caller's origin and clip.
  SendMessageW(Window, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  RestoreDC(dc, saved);
}

void TskToolBarVCLWnd::DrawCaption(TToolBar* bar, TToolButton* button, TBitmap& bitmap, Integer section,
                                   Integer stateIndex, Integer width, Integer height) {
  const AnsiString caption = button->Caption();
  if (caption.empty()) return;
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font().Assign(&bar->Font());
  canvas.Brush().SetStyle(bsClear);
  TskToolCaptionInput in;
  in.ButtonWidth = width;
  in.ButtonHeight = height;
  in.List = bar->List();
  if (TCustomImageList* images = bar->Images(); images != nullptr && button->ImageIndex() >= 0) {
    in.HasImage = true;
    in.ImageWidth = images->Width();
    in.ImageHeight = images->Height();
  }
  in.TextWidth = canvas.TextWidth(caption);
  in.LineHeight = canvas.TextHeight("A");
  in.StateIndex = stateIndex;
  // The caption colours come from the parent's section for this state. The text is drawn in the
  // hot style for any state index above 0.
  const Integer colours = ParentSectionIndex(button, section, *SkinManager, stateIndex);
  DrawSectionText(canvas, caption, true, SkinManager, stateIndex > 0 ? 1 : 0, colours,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER, ToolButtonCaptionRect(in));
}

void TskToolBarVCLWnd::RepaintButton(Integer index) {
  // Out-of-range and hidden buttons are ignored, so callers can pass a stale index.
  if (index < 0 || index >= toolBar_->ButtonCount() || !toolBar_->Buttons(index)->Visible()) return;
  const TWindowDC windowDC(Window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  const TRect client = ClientRectInWindow(Window);
  // Item rects are in client coordinates, so the origin is moved to the client's corner within the
  // whole-window DC.
  SetViewportOrgEx(dc, client.Left, client.Top, nullptr);
  // The bar's canvas borrows the DC only for this one draw and is detached afterwards, so it never
  // keeps a DC that is about to be released.
  toolBar_->Canvas().SetHandle(dc);
  Cardinal flags = TBCDRF_NOEDGES | TBCDRF_NOETCHEDEFFECT;
  bool defaultDraw = true;
  DrawToolBarButton(toolBar_, toolBar_->Buttons(index), 0, cdPrePaint, flags, defaultDraw);
  toolBar_->Canvas().SetHandle(nullptr);
  RestoreDC(dc, saved);
}
