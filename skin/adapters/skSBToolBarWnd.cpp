/*
 * Paints a system tool bar from the skin cache. The cached bar is copied into a 32-bit work
 * picture, and each button is drawn onto it at its item rect shifted by the border offset. The
 * client part of that picture is then copied to the paint DC. On a bar with a client edge, the
 * border is copied from the same cache into the window DC. A resize marks the background dirty, so
 * the next UpdateCache rebuilds it and derives the offset again; while the bar or its parent
 * updates, painting waits for the parent's scParentUpdated.
 */
#include "skin/adapters/skSBToolBarWnd.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "skin/adapters/skSBBarGeometry.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSkinText.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"
#include "vcl/rtl/TextConv.h"

namespace {

// A button's caption (TB_GETBUTTONTEXTW, read in code page 1250); empty when it has none.
AnsiString ButtonText(HWND bar, int command) {
  // With no buffer the message returns the caption's length in characters without the terminator,
  // and -1 for a command the bar does not know, so this test covers both that case and an empty
  // caption.
  const LRESULT length = SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(command), 0);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(bar, TB_GETBUTTONTEXTW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return Utf16ToCp1250(text);
}

}  // namespace

// The parent is asked first, through a skin command whose answer 1 means it is updating; a bar
// with no parent goes by its own data's state.
bool TskToolBarWnd::IsUpdating() const {
  const HWND parent = GetParent(Window);
  return (parent != nullptr && SendSkinCommand(parent, scIsUpdating) == 1) || SkinData->IsUpdating();
}

// The bar's message table, for a skinned bar; what no row handles goes to TskMainWnd.
void TskToolBarWnd::AnswerMessage(TskMessageReply& reply) {
  using T = TskToolBarWnd;
  // Erasing is answered with 1, so nothing is erased under the full-client copy of the paint. Both
  // size messages run TskMainWnd's handling through OnResized. WM_PRINT draws the buttons into the
  // message's DC but not the border.
  static constexpr TskRouteEntry<T> kTable[] = {
      {WM_PAINT, Route<&T::OnPaint, UnpackDC>},
      {WM_ERASEBKGND, AnswerOne<T>},
      {WM_NCPAINT, Route<&T::OnNCPaint>},
      {WM_SIZE, Inherited<TskMainWnd, Route<&T::OnResized>>},
      {WM_WINDOWPOSCHANGED, Inherited<TskMainWnd, Route<&T::OnResized>>},
      {WM_PRINT, Route<&T::PaintButtons, UnpackDC>},
      {SkinCommandMessage, Route<&T::OnSkinCommand, UnpackSkinRequest>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, !SkinOff());
}

// A hidden bar paints as it would unskinned; while the bar or its parent updates, the paint is only
// validated.
bool TskToolBarWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  if (!IsWindowVisible(Window)) return false;
  const TPaintScope scope(Window);
  if (!IsUpdating()) PaintButtons(paint);
  reply.Answer(0);
  return true;
}

void TskToolBarWnd::OnNCPaint(TskMessageReply& reply) {
  // The border is drawn from the cache and the message is answered, so the default frame is not
  // drawn over it.
  PaintBorder();
  reply.Answer(0);
}

// The bar's border follows its new size from a new picture.
void TskToolBarWnd::OnResized(TskMessageReply& inherited) {
  // The dirty mark makes the NC paint sent below rebuild the cache at the new size. The default
  // runs first so that the new size is already in place.
  SkinData->BackgroundDirty = true;
  inherited.CallDefault();
  SendMessageW(Window, WM_NCPAINT, 0, 0);
}

// The end of the parent's update paints a bar that waited for it.
bool TskToolBarWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  if (request.Command != scParentUpdated) return false;
  // Only a bar whose updating flag is set is redrawn, and the flag is cleared first. RDW_FRAME
  // with RDW_UPDATENOW repaints the border and the client at once, children included.
  if (SkinData->UpdatingFlag) {
    SkinData->UpdatingFlag = false;
    RedrawWindow(Window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
  }
  reply.Answer(0);
  return true;
}

void TskToolBarWnd::UpdateCache() {
  // The geometry is refreshed on every call, even when the cache is kept, because PaintBorder
  // reads WndSize.
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  if (!SkinData->BackgroundDirty && SkinData->CacheBitmap != nullptr) return;
  RECT client{};
  GetClientRect(Window, &client);
  RebuildWindowBg(SkinData, Window, false);
  // The border on each side is half the height the window has beyond its client: a window 30
  // pixels high with a client 26 high gives 2.
  borderOffset_ = (WndSize.Y - client.bottom) / 2;
}

void TskToolBarWnd::PaintButtons(const TskDCArgs& paint) {
  UpdateCache();
  if (SkinData->CacheBitmap == nullptr || SkinData->CacheBitmap->Empty()) return;
  TBitmap& cache = *SkinData->CacheBitmap;
  // The work copy keeps the cache as the bare bar, for the next paint and for each button's
  // background.
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(cache.Width(), cache.Height());
  BitBlt(bitmap.Canvas().Handle(), 0, 0, cache.Width(), cache.Height(), cache.Canvas().Handle(), 0, 0, SRCCOPY);
  const auto count = static_cast<Integer>(SendMessageW(Window, TB_BUTTONCOUNT, 0, 0));
  for (Integer i = 0; i < count; ++i) {
    RECT r{};
    if (SendMessageW(Window, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) == 0) continue;
    // Item rects are in client coordinates and the cache covers the whole window, so each rect is
    // shifted by the border: with offset 2, a rect (0,0)-(23,22) becomes (2,2)-(25,24).
    DrawToolButton(i, TRect{r.left + borderOffset_, r.top + borderOffset_, r.right + borderOffset_, r.bottom + borderOffset_},
                   bitmap);
  }
  const TWindowDC windowDC(Window, paint.DC, TWindowDC::Client);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  // Only the client part goes out: a cache 104 wide with offset 2 gives 100 columns, taken from
  // column 2 and placed at the client's origin.
  BitBlt(dc, 0, 0, cache.Width() - 2 * borderOffset_, cache.Height() - 2 * borderOffset_, bitmap.Canvas().Handle(),
         borderOffset_, borderOffset_, SRCCOPY);
}

void TskToolBarWnd::DrawToolButton(Integer index, const TRect& rect, TBitmap& target) {
  TBBUTTON button{};
  if (SendMessageW(Window, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)) == 0) return;
  const Integer w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  const TsSkinManager& manager = *SkinManager;
  TBitmap& cache = *SkinData->CacheBitmap;
  TsBgPixels background;
  background.Bitmap = PixelViewOf(cache);
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(w, h);
  const TsPixelView view = PixelViewOf(bitmap);
  BitBlt(bitmap.Canvas().Handle(), 0, 0, w, h, cache.Canvas().Handle(), rect.Left, rect.Top, SRCCOPY);

  if ((button.fsStyle & TBSTYLE_SEP) != 0) {
    const Integer divider = manager.GetSkinIndex("DIVIDER");
    // Without a usable DIVIDER section, the separator stays as the plain bar that is already in
    // the target.
    if (!manager.IsValidSkinIndex(divider) || !manager.IsValidMaskIndex(manager.gd[static_cast<size_t>(divider)].BorderMask))
      return;
    const TRect place = SeparatorDividerRect(w, h);
    PaintSectionInState(manager, divider, "DIVIDER", view, place, background,
                        TPoint{rect.Left + place.Left, rect.Top + place.Top}, 0);
    BitBlt(target.Canvas().Handle(), rect.Left, rect.Top, w, h, bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
    return;
  }

  const bool enabled = (button.fsState & TBSTATE_ENABLED) != 0;
  const bool pressed = (button.fsState & TBSTATE_PRESSED) != 0;
  POINT cursor{};
  GetCursorPos(&cursor);
  // The hot test is made in screen coordinates at paint time. The rect is moved back from cache to
  // client coordinates and then to the screen, and its right and bottom edges are excluded.
  POINT origin{rect.Left - borderOffset_, rect.Top - borderOffset_};
  ClientToScreen(Window, &origin);
  const bool hot = cursor.x >= origin.x && cursor.x < origin.x + w && cursor.y >= origin.y && cursor.y < origin.y + h;
  const Integer state = SystemToolButtonState(enabled, pressed, hot);
  const Integer section = manager.GetSkinIndex("TOOLBUTTON");
  PaintSectionInState(manager, section, "TOOLBUTTON", view, TRect{0, 0, w, h}, background, TPoint{rect.Left, rect.Top},
                      state);

  Integer iconHeight = 0;
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(Window, TB_GETIMAGELIST, 0, 0));
  // Image 0 stands for "no image" on these bars.
  if (button.iBitmap != 0 && images != nullptr) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    ImageList_SetBkColor(images, CLR_NONE);
    const Integer arrowMask = manager.ConstData.ScrollButtons[sbBottom].GlyphMask;
    const TPoint arrow = SkinGlyphSize(manager, arrowMask);
    // The drop-down arrow is the bottom scroll button's glyph. It is drawn only for a
    // whole-drop-down button whose glyph has a size, and only inside this image branch.
    const bool withArrow = (button.fsStyle & BTNS_WHOLEDROPDOWN) != 0 && arrow.X > 0 && arrow.Y > 0;
    const TskToolGlyphPlaces places = SystemToolGlyphPlaces(w, h, cx, pressed, withArrow, arrow.X, arrow.Y);
    if (withArrow) PaintSkinGlyph(manager, arrowMask, view, places.Arrow, state);
    ImageList_Draw(images, button.iBitmap, bitmap.Canvas().Handle(), places.Image.X, places.Image.Y, ILD_TRANSPARENT);
    iconHeight = cy;
  }

  const AnsiString text = ButtonText(Window, button.idCommand);
  if (!text.empty()) {
    const Integer p = pressed ? 1 : 0;
    // A pressed caption moves one pixel right and down. For example, a button not pressed with w
    // 24, h 40 and an icon 16 high gives the rect (2,20)-(22,38); the same button pressed gives
    // (3,21)-(23,39).
    const Integer top = p + 2 + (iconHeight > 0 ? iconHeight + 2 : 0);
    DrawCaption(bitmap, text, TRect{p + 2, top, w + p - 2, p + h - 2}, state);
  }
  if (!enabled) {
    // Faded towards the bar: 40 percent of the button over 60 percent of what lies behind it.
    BlendBitmapRectKeyed(view, 0, 0, clKeyColor, 0.4, TRect{rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1},
                         PixelViewOf(cache));
  }
  BitBlt(target.Canvas().Handle(), rect.Left, rect.Top, w, h, bitmap.Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskToolBarWnd::DrawCaption(TBitmap& bitmap, const AnsiString& text, const TRect& rect, Integer state) {
  TCanvas& canvas = bitmap.Canvas();
  AssignWindowFont(canvas, Window);
  canvas.Brush().SetStyle(bsClear);
  const HDC dc = canvas.Handle();
  // A button at rest shows its caption in the bar's own font colours where the bar's section gives
  // its font to what lies on it; hot and pressed buttons in the button's.
  Integer section = SkinManager->GetSkinIndex("TOOLBUTTON");
  if (state == 0 && SkinManager->IsValidSkinIndex(SkinData->SectionIndex) &&
      SkinManager->gd[static_cast<size_t>(SkinData->SectionIndex)].GiveOwnFont)
    section = SkinData->SectionIndex;
  // Text colours have only two states, so a pressed button (state 2) takes the hot colours.
  const Integer textState = state != 0 ? 1 : 0;
  const TskCaptionLines lines = SplitToolCaption(text, rect.Width(), [dc](const std::string& s) {
    return TextExtentStr(dc, s).X;
  });
  if (lines.Second.empty()) {
    DrawSectionText(canvas, text, true, SkinManager, textState, section, DT_END_ELLIPSIS | DT_WORDBREAK | DT_VCENTER | DT_CENTER,
                    rect);
    return;
  }
  // The line height is measured from a string with a tall letter and a descending one. The second
  // line takes the rest of the rect and ends in an ellipsis when it is still too long.
  const Integer lineHeight = TextExtentStr(dc, "Wg").Y;
  DrawSectionText(canvas, lines.First, true, SkinManager, textState, section, DT_CENTER,
                  TRect{rect.Left, rect.Top, rect.Right, rect.Top + lineHeight});
  DrawSectionText(canvas, lines.Second, true, SkinManager, textState, section, DT_CENTER | DT_END_ELLIPSIS,
                  TRect{rect.Left, rect.Top + lineHeight, rect.Right, rect.Bottom});
}

void TskToolBarWnd::PaintBorder() {
  // A bar without a client edge has no border to paint, and none is painted while the bar or its
  // parent updates.
  if ((GetWindowLongPtrW(Window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0 || IsUpdating()) return;
  UpdateCache();
  if (SkinData->CacheBitmap == nullptr) return;
  RECT client{};
  GetClientRect(Window, &client);
  const TWindowDC windowDC(Window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  // The strip width is half the width the window has beyond its client: a window 104 wide over a
  // client of 100 gives 2.
  CopyFrameStrips(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0,
                  (WndSize.X - client.right) / 2);
  RestoreDC(dc, saved);
}
