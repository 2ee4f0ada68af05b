/*
 * Skins an up-down control. Paint works out each half's state from the live cursor and mouseDown_,
 * then PrepareCache draws both halves and their arrow glyphs over the parent's background into the
 * skin data's cache bitmap, and Paint copies that cache to the window. Presses and releases still
 * go to the control's own procedure; mouseDown_ records them, and a redraw follows each. Mouse
 * moves make the control the manager's active one.
 */
#include "skin/adapters/skSBSpinWnd.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "skin/adapters/skSBSmallGeometry.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinLookups.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

bool TskSpinWnd::IsVertical() const { return (GetWindowLongPtrW(Window, GWL_STYLE) & UDS_HORZ) == 0; }

void TskSpinWnd::Redraw() { RedrawWindow(Window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_INVALIDATE); }

void TskSpinWnd::PrepareCache() {
  if (SkinManager == nullptr || SkinData == nullptr) return;
  // A section the skin does not know falls back to "BUTTON", so the halves still paint.
  if (!SkinManager->IsValidSkinIndex(SkinManager->GetSkinIndex(SkinData->SkinSection())))
    SkinData->SetSkinSection("BUTTON");
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  TskBgRequest request;
  if (ParentWnd != nullptr) GetParentBgFromWindow(request, ParentWnd, false);
  const TskBgInfo background = ParentWnd != nullptr ? BgInfoFromReply(request) : DefaultBgInfo;
  SkinData->InitCacheBmp();
  TBitmap& cache = *SkinData->CacheBitmap;
  // The cache is resized only when the window's size has changed.
  if (cache.Width() != WndSize.X || cache.Height() != WndSize.Y) cache.SetSize(WndSize.X, WndSize.Y);
  const bool vertical = IsVertical();
  // The buttons fill the width to the right of LeftOffset, clamped to 0..width. For example, width
  // 30 and offset 10 in the horizontal case give {10,0,20,H} and {20,0,30,H}.
  const Integer left = std::clamp(LeftOffset, 0, WndSize.X);
  TskUpDownRects rects = UpDownButtonRects(WndSize.X - left, WndSize.Y, vertical);
  for (TRect* r : {&rects.First, &rects.Second}) {
    r->Left += left;
    r->Right += left;
  }
  const auto& arrows = SkinManager->ConstData.ScrollButtons;
  // A vertical control uses the skin's top and bottom arrows; a horizontal one uses the left and
  // right arrows.
  const Integer glyphs[2] = {arrows[vertical ? sbTop : sbLeft].GlyphMask, arrows[vertical ? sbBottom : sbRight].GlyphMask};
  const TsPixelView view = PixelViewOf(cache);
  const TsBgPixels bgPixels = BgPixelsOf(background);
  const TRect buttons[2] = {rects.First, rects.Second};
  const Integer states[2] = {firstState_, secondState_};
  for (int i = 0; i < 2; ++i) {
    const TRect& r = buttons[i];
    // The offset passed is the button's place in the parent (WndPos plus the rect), so the
    // parent's background lines up behind it.
    PaintSectionInState(*SkinManager, SkinData->SectionIndex, SkinData->SkinSection(), view, r, bgPixels,
                        TPoint{WndPos.X + r.Left, WndPos.Y + r.Top}, states[i]);
    const TPoint size = SkinGlyphSize(*SkinManager, glyphs[i]);
    PaintSkinGlyph(*SkinManager, glyphs[i], view, CentredGlyphOrigin(r, size.X, size.Y), states[i]);
  }
  SkinData->BackgroundDirty = false;
}

void TskSpinWnd::Paint(const TskDCArgs& paint) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  POINT cursor{};
  GetCursorPos(&cursor);
  // The states go into fields that PrepareCache reads, so they must be set before the cache is
  // drawn.
  const TskUpDownStates states = UpDownStates(WndRect, TPoint{cursor.x, cursor.y}, IsVertical(), mouseDown_);
  firstState_ = states.First;
  secondState_ = states.Second;
  const TPaintScope scope(Window);
  // Nothing is painted while the skin data reports that it is updating.
  SkinData->SetUpdating(SkinData->IsUpdating());
  if (!SkinData->UpdatingFlag) {
    const auto given = paint.DC;
    const TWindowDC windowDC(Window, given, TWindowDC::Client);
    const HDC dc = windowDC.Handle();
    // Marking the background dirty makes every paint rebuild the cache.
    SkinData->BackgroundDirty = true;
    PrepareCache();
    const Integer left = std::clamp(LeftOffset, 0, WndSize.X);
    // Only the columns from LeftOffset onward are copied; the columns to their left are not drawn
    // here.
    BitBlt(dc, left, 0, WndSize.X - left, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), left, 0, SRCCOPY);
  }
}

// The control's message table, for a skinned control; what no row handles goes to TskMainWnd. A
// reply's default is the control's own procedure, which still tracks the mouse and the buttons.
void TskSpinWnd::AnswerMessage(TskMessageReply& reply) {
  using S = TskSpinWnd;
  static constexpr TskRouteEntry<S> kTable[] = {
      {WM_PAINT, Route<&S::OnPaint, UnpackDC>},
      {WM_ERASEBKGND, AnswerZero<S>},
      {WM_NCPAINT, AnswerZero<S>},
      {WM_LBUTTONDOWN, Route<&S::OnPress>},
      {WM_LBUTTONUP, Route<&S::OnRelease>},
      {WM_LBUTTONDBLCLK, Route<&S::OnDoubleClick>},
      {WM_MOUSEMOVE, AfterDefault<&S::AfterMouseMove>},
      {WM_MOUSELEAVE, Route<&S::OnMouseLeave>},
      {SkinCommandMessage, Route<&S::OnSkinCommand, UnpackSkinRequest>},
  };
  // The table applies only while the skin is on.
  RouteOrInherit<TskMainWnd>(kTable, reply, !SkinOff());
}

void TskSpinWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  Paint(paint);
  reply.Answer(0);
}

void TskSpinWnd::OnPress(TskMessageReply& reply) {
  mouseDown_ = true;
  // Redraw uses RDW_UPDATENOW, so the paint runs at once with the new mouseDown_.
  reply.CallDefault();
  Redraw();
}

void TskSpinWnd::OnRelease(TskMessageReply& reply) {
  mouseDown_ = false;
  reply.CallDefault();
  Redraw();
}

// A double click shows the half pressed for one paint.
void TskSpinWnd::OnDoubleClick(TskMessageReply& reply) {
  reply.CallDefault();
  mouseDown_ = true;
  // The paint happens inside Redraw, so the pressed state is drawn before mouseDown_ is cleared.
  Redraw();
  mouseDown_ = false;
}

// The control under the cursor becomes the manager's active one (and is redrawn hot); leaving it
// gives that up.
void TskSpinWnd::AfterMouseMove() {
  TsSkinManager* manager = TsSkinManager::DefaultManager();
  // At design time, with no manager, or while the control is disabled, hovering changes nothing.
  if (manager == nullptr || manager->ComponentState().Contains(csDesigning) || !IsWindowEnabled(Window)) return;
  POINT cursor{};
  RECT r{};
  GetCursorPos(&cursor);
  GetWindowRect(Window, &r);
  if (PtInRect(&r, cursor)) {
    if (manager->ActiveWindow() == Window) {
      Redraw();
    } else {
      manager->SetActiveControl(Window);
    }
  } else if (manager->ActiveWindow() == Window) {
    manager->SetActiveControl(static_cast<HWND>(nullptr));
  }
}

void TskSpinWnd::OnMouseLeave(TskMessageReply& reply) {
  // Passing FALSE skips erasing; the next paint works out the states again, and with the cursor
  // outside both halves come out normal.
  InvalidateRect(Window, nullptr, FALSE);
  reply.CallDefault();
}

bool TskSpinWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  // Any other command returns false.
  if (request.Command != scMouseLeave) return false;
  Redraw();
  reply.CallDefault();
  return true;
}
