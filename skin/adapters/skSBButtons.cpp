/*
 * Skins Win32 buttons, glyph buttons, check boxes, radio buttons and group boxes by painting each
 * into the skin data's cache bitmap and copying that bitmap to a DC. Each adapter's AnswerMessage
 * looks the message up in a static table of handlers. Paint refreshes the window geometry,
 * PrepareCache renders the section, caption, glyph and disabled fade into the cache, then BitBlt
 * shows it. A state change runs the window's own procedure with redraw off, marks BackgroundDirty
 * and repaints from the skin. The hot look is shared through the default manager's ActiveWindow
 * and the SkinData flags MouseInside and FocusFlag.
 */
#include "skin/adapters/skSBButtons.h"

#include <windows.h>

#include <algorithm>

#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skSBButtonLayout.h"
#include "skin/adapters/skSBUtils.h"
#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/skGlow.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/BitBtn.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/PaintScope.h"
#include "vcl/gui/WindowDC.h"

namespace {

// The check box's table routes this message, like BM_SETCHECK, to OnLookChanged.
constexpr UINT CM_TEXTCHANGED_MSG = 0xB012;
constexpr double kDisabledFade = 0.4;

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
bool RightToLeftReading(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0; }
// The BM_GETSTATE bits (BST_PUSHED, BST_FOCUS, the check state) that the adapters read on each
// paint.
Integer ButtonStateBits(HWND window) { return static_cast<Integer>(SendMessageW(window, BM_GETSTATE, 0, 0)); }
// A window is hot when the default manager names it as its ActiveWindow; with no default manager,
// no window is hot.
bool IsHotWindow(HWND window) {
  const TsSkinManager* manager = TsSkinManager::DefaultManager();
  return manager != nullptr && manager->ActiveWindow() == window;
}

// A disabled button's look: the image kept at 0.4 of itself over the parent's background (its bitmap
// behind the window's place, or its colour).
void FadeTowardsParent(TBitmap& cache, const TskBgInfo& background, TPoint position) {
  const TsPixelView view = PixelViewOf(cache);
  // An empty cache has nothing to fade.
  if (view.IsEmpty()) return;
  if (background.IsBitmap && background.Bitmap != nullptr) {
    // The parent bitmap is read at the window's place shifted by the background's offset. For
    // example, a window at (10,5) with offset (2,3) and an 80x24 cache reads from (12,8) onwards.
    const Integer x = position.X + background.OffsetX, y = position.Y + background.OffsetY;
    BlendBitmapRectKeyed(view, 0, 0, kKeyPixel, kDisabledFade, TRect{x, y, x + view.Width - 1, y + view.Height - 1},
                         PixelViewOf(*background.Bitmap));
  } else {
    MixBitmapWithColor(view, background.Color, kDisabledFade);
  }
}

// Runs a change of the window's own procedure without letting it paint, then repaints from the skin.
template <typename Change>
void WithoutRedraw(HWND window, Change change) {
  // Redraw is off only while change runs; each caller repaints afterwards, through RedrawNow,
  // Repaint or RedrawWindow.
  SendMessageW(window, WM_SETREDRAW, 0, 0);
  change();
  SendMessageW(window, WM_SETREDRAW, 1, 0);
}

// RDW_UPDATENOW sends WM_PAINT before returning, so the new state is on screen as soon as this
// call ends.
void RedrawNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// The state the section shows for a raw window: focused, the mouse over it, or the manager's hot one.
bool WindowIsActive(const TsCommonData& data, HWND window) {
  // A disabled window is never active, whatever its flags say.
  if (!IsWindowEnabled(window)) return false;
  // With a host control, that control's IsActive decides; a raw window uses the focus and mouse
  // flags and the real focus.
  if (data.HostControl != nullptr) return data.IsActive() || IsHotWindow(window);
  return data.FocusFlag || data.MouseInside || GetFocus() == window || IsHotWindow(window);
}

}  // namespace

// ---- push buttons ----

TskBtnWnd::TskBtnWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager, TsCommonData* data)
    : TskMainWnd(window, repaint, section.empty() ? AnsiString("BUTTON") : section, manager, data) {}

bool TskBtnWnd::IsPressed() const { return (ButtonStateBits(Window) & BST_PUSHED) != 0; }

void TskBtnWnd::Repaint() { RedrawNow(Window); }

bool TskBtnWnd::Multiline() const { return (StyleOf(Window) & BS_MULTILINE) != 0; }

Integer TskBtnWnd::ButtonState() {
  // Pressed is checked before enabled, so a pushed button reports 2 even while disabled. Every
  // call also closes the glow, and PrepareCache reaches this method several times through
  // CaptionRect and DrawCaptionText.
  if (IsPressed()) {
    // A pressed button shows no glow.
    if (SkinData != nullptr) SkinData->CloseGlow();
    CloseAllGlowEffects(false);
    // State 2 is pressed, 1 is active (focused, hot or default button) and 0 is normal or
    // disabled.
    return 2;
  }
  if (!IsWindowEnabled(Window)) return 0;
  if (GetFocus() == Window || IsHotWindow(Window)) return 1;
  const LONG_PTR style = StyleOf(Window);
  // For a hooked control, only BS_DEFPUSHBUTTON in the low four style bits gives the active look.
  if (HookedControl() != nullptr) return (style & 0xF) == BS_DEFPUSHBUTTON ? 1 : 0;
  // Otherwise bit 0 of the style alone decides.
  return (style & 1) != 0 ? 1 : 0;
}

void TskBtnWnd::TakeFont() {
  TCanvas& canvas = SkinData->CacheBitmap->Canvas();
  // The host control's font when there is one; otherwise AssignSystemFont with its argument 5.
  if (TControl* owner = SkinData->HostControl) {
    canvas.Font().Assign(&owner->Font());
  } else {
    AssignSystemFont(canvas, 5);
  }
}

void TskBtnWnd::Paint(HDC given) {
  if (SkinData == nullptr) return;
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  // The skin parameters are applied once, on the first paint that needs them.
  if (!SkinParamsApplied) SetSkinParams();
  // While the skin data is updating, only a caller's DC is painted; the window's own DC is left
  // alone.
  if (SkinData->IsUpdating() && given == nullptr) return;
  const TWindowDC windowDC(Window, given, TWindowDC::Client);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  // Marked dirty before PrepareCache, which clears the flag again once the cache is rebuilt.
  SkinData->BackgroundDirty = true;
  PrepareCache();
  // The whole cache goes to the DC at (0,0), so the cache has to match WndSize; CacheOfSize in
  // PrepareCache makes sure of that.
  BitBlt(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskBtnWnd::PrepareCache() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  // One background is fetched and used for both the section and the disabled fade, so the two
  // agree.
  const TskBgInfo background = GetParentBgOfWnd(Window);
  TBitmap& cache = CacheOfSize(*SkinData, WndSize.X, WndSize.Y);
  const Integer state = ButtonState();
  SkinData->PaintOwnSection(background, true, cache, WndPos, TRect{0, 0, WndSize.X, WndSize.Y}, state);
  DrawCaption();
  DrawGlyph();
  // The fade comes last so it covers the section, caption and glyph alike.
  if (!IsWindowEnabled(Window)) FadeTowardsParent(cache, background, WndPos);
  SkinData->BackgroundDirty = false;
}

void TskBtnWnd::DrawCaption() {
  TCanvas& canvas = SkinData->CacheBitmap->Canvas();
  TakeFont();
  TRect rect = CaptionRect();
  SetBkMode(canvas.Handle(), TRANSPARENT);
  UINT flags = DT_EXPANDTABS | DT_CENTER;
  // The word-break flag depends on the BS_MULTILINE test, and CaptionSize measures with the same
  // rule, so drawing and measuring agree.
  if (!Multiline()) flags |= DT_WORDBREAK;
  if (RightToLeftReading(Window)) flags |= DT_RTLREADING;
  DrawCaptionText(rect, flags);
  const TsSkinManager* manager = SkinData->GetSkinManager();
  // ShowFocus comes from the section's general data; with no manager or an invalid section index,
  // no focus frame is drawn.
  const bool showFocus = manager != nullptr && manager->IsValidSkinIndex(SkinData->SectionIndex) &&
                         manager->gd[static_cast<size_t>(SkinData->SectionIndex)].ShowFocus;
  // The dotted frame needs all four: enabled, BST_FOCUS set, non-empty text, and a section that
  // shows focus.
  if (IsWindowEnabled(Window) && (ButtonStateBits(Window) & BST_FOCUS) != 0 && !WindowText.empty() && showFocus) {
    // The frame is one pixel outside the text on each side; for example {10,4,50,20} becomes
    // {9,3,51,21}.
    rect = TRect{rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1};
    DrawDottedFrame(canvas, rect, clBtnFace, clBlack);
  }
}

void TskBtnWnd::DrawCaptionText(const TRect& rect, UINT flags) {
  // A non-zero ButtonState selects the active text colours, so a disabled button's caption is
  // drawn as inactive.
  DrawControlText(SkinData->CacheBitmap->Canvas(), WindowText, true, ButtonState() != 0, *SkinData, flags, rect);
}

TPoint TskBtnWnd::CaptionSize() {
  // Empty text measures 0 x 0 without touching the canvas.
  if (WindowText.empty()) return TPoint{0, 0};
  TakeFont();
  // The width is capped at MaxCaptionWidth plus 2 and the height starts at 0; DT_CALCRECT grows
  // the height to fit the wrapped text.
  TRect rect{0, 0, MaxCaptionWidth() + 2, 0};
  UINT flags = DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS | DT_CENTER;
  if (!Multiline()) flags |= DT_WORDBREAK;
  DrawTextStr(SkinData->CacheBitmap->Canvas().Handle(), WindowText, rect, flags);
  return TPoint{rect.Width(), rect.Height()};
}

TRect TskBtnWnd::CaptionRect() {
  const TPoint size = CaptionSize();
  // The pressed flag lets ButtonCaptionRect place a pushed button's caption differently from a
  // raised one.
  return ButtonCaptionRect(WndSize.X, WndSize.Y, size.X, size.Y, ButtonState() == 2);
}

// The limit depends on whether there is text, the window's width and the glyph width that this
// adapter's GlyphSize reports.
Integer TskBtnWnd::MaxCaptionWidth() { return ButtonMaxCaptionWidth(!WindowText.empty(), WndSize.X, GlyphSize().X); }

// The push button's message table; what no row handles, and every message without a skin state, goes
// to TskMainWnd.
void TskBtnWnd::AnswerMessage(TskMessageReply& reply) {
  using B = TskBtnWnd;
  // The table is built once, as a static. WM_SETFOCUS and WM_KILLFOCUS share a handler
  // instantiated per focus value. BM_SETSTATE, unlike WM_ENABLE and WM_SETTEXT, has no Inherited
  // wrapper.
  static constexpr TskRouteEntry<B> kTable[] = {
      {WM_PAINT, Route<&B::OnPaint, UnpackDC>},
      {WM_PRINT, Route<&B::OnPrint, UnpackDC>},
      {WM_ERASEBKGND, AnswerOne<B>},
      {WM_NCPAINT, AnswerOne<B>},
      {WM_UPDATEUISTATE, AnswerOne<B>},
      {WM_SETFOCUS, Inherited<TskMainWnd, Route<&B::OnFocusChanged<true>>>},
      {WM_KILLFOCUS, Inherited<TskMainWnd, Route<&B::OnFocusChanged<false>>>},
      {WM_ENABLE, Inherited<TskMainWnd, Route<&B::OnLookChanged>>},
      {WM_SETTEXT, Inherited<TskMainWnd, Route<&B::OnLookChanged>>},
      {BM_SETSTATE, Route<&B::OnLookChanged>},  // the button's own procedure changes the state
      {WM_MOVE, Inherited<TskMainWnd, AfterDefault<&B::AfterMove>>},
      {WM_MOUSEHOVER, Route<&B::OnMouseHover>},
      {WM_MOUSELEAVE, Route<&B::OnMouseLeave>},
      {WM_MOUSEMOVE, Inherited<TskMainWnd, AfterDefault<&B::AfterMouseMove>>},
      {SkinCommandMessage, Route<&B::OnSkinCommand, UnpackSkinRequest>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, SkinData != nullptr);
}

bool TskBtnWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  // Returning false when the window is hidden and not printing leaves the paint to other handlers.
  if (!IsWindowVisible(Window) && (SkinData->StateBits & ssPrinting) == 0) return false;
  const TPaintScope scope(Window);
  Paint(scope.Or(paint.DC));
  // Answering 0 marks WM_PAINT as handled.
  reply.Answer(0);
  return true;
}

// WM_PRINT always passes its own DC, so Paint's updating check does not stop it.
void TskBtnWnd::OnPrint(const TskDCArgs& print) { Paint(print.DC); }

template <bool Focused>
bool TskBtnWnd::OnFocusChanged(TskMessageReply& inherited) {
  // A disabled button is not handled here.
  if (!IsWindowEnabled(Window)) return false;
  // The default procedure records the focus change but cannot draw its own focus look while redraw
  // is off.
  WithoutRedraw(Window, [&] { inherited.CallDefault(); });
  SkinData->FocusFlag = Focused;
  SkinData->BackgroundDirty = true;
  // RDW_FRAME also invalidates the non-client area, so the whole button is repainted with its new
  // FocusFlag.
  RedrawWindow(Window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return true;
}

bool TskBtnWnd::OnLookChanged(TskMessageReply& reply) {
  // A hidden window's message is left unhandled, so its default procedure runs normally.
  if (!IsWindowVisible(Window)) return false;
  // The state or text changes through the default procedure first, so the repaint that follows
  // reads the new state.
  WithoutRedraw(Window, [&] { reply.CallDefault(); });
  SkinData->BackgroundDirty = true;
  Repaint();
  return true;
}

void TskBtnWnd::AfterMove() {
  const TsSkinManager* own = SkinData->GetSkinManager();
  if (own == nullptr || !own->IsValidSkinIndex(SkinData->SectionIndex)) return;
  const TsGeneralData& section = own->gd[static_cast<size_t>(SkinData->SectionIndex)];
  // Props[0] is the normal look and Props[1] the active one. When the look in use is see-through,
  // the parent's background behind the moved window has changed, so the cache is rebuilt. With
  // only Props[1] transparent, an inactive button is not repainted.
  if (section.Props[0].Transparency > 0 || (section.Props[1].Transparency > 0 && WindowIsActive(*SkinData, Window))) {
    SkinData->BackgroundDirty = true;
    Repaint();
  }
}

bool TskBtnWnd::OnMouseHover() {
  // The button posts scMouseEnter to itself, with the default manager as LPARAM; OnSkinCommand
  // handles it. Returning false lets the hover go on.
  SendSkinCommand(Window, scMouseEnter, reinterpret_cast<LPARAM>(TsSkinManager::DefaultManager()));
  return false;
}

bool TskBtnWnd::OnMouseLeave() {
  // The active control is cleared only when this window holds it, so a leave never takes hotness
  // from another control.
  if (TsSkinManager* manager = TsSkinManager::DefaultManager(); manager != nullptr && manager->ActiveWindow() == Window)
    manager->SetActiveControl(static_cast<HWND>(nullptr));
  return false;
}

// The button stays hot while the cursor is over it and gives it up once it is not.
void TskBtnWnd::AfterMouseMove() {
  TsSkinManager* manager = TsSkinManager::DefaultManager();
  POINT cursor{};
  if (manager != nullptr && GetCursorPos(&cursor)) {
    RECT rect{};
    // GetCursorPos and GetWindowRect both give screen coordinates, so PtInRect compares like with
    // like.
    GetWindowRect(Window, &rect);
    if (!PtInRect(&rect, cursor) && manager->ActiveWindow() == Window) manager->SetActiveControl(static_cast<HWND>(nullptr));
  }
}

// The hot look comes and goes with the mouse; the commands go on to TskMainWnd afterwards.
bool TskBtnWnd::OnSkinCommand(const TskSkinRequest& request) {
  switch (request.Command) {
    case scMouseEnter: {
      // A second enter is ignored, and so is an enter while another window is hot.
      if (SkinData->MouseInside || !IsHotWindow(Window)) return false;
      POINT cursor{};
      RECT rect{};
      GetWindowRect(Window, &rect);
      // The cursor must still be inside the window's rect, since the command can arrive after the
      // mouse has moved away.
      if (!GetCursorPos(&cursor) || !PtInRect(&rect, cursor)) return false;
      SkinData->MouseInside = true;
      SkinData->BackgroundDirty = true;
      SkinData->UpdatingFlag = false;
      Repaint();
      // The glow is shown after the repaint, so it sits over the new hot look.
      SkinData->ShowGlow(false, Window);
      return false;
    }
    case scMouseLeave:
      // A leave without a matching enter does nothing.
      if (!SkinData->MouseInside) return false;
      // The glow is closed before the repaint, so no glow is left over the normal look.
      SkinData->CloseGlow();
      CloseAllGlowEffects(false);
      SkinData->MouseInside = false;
      SkinData->UpdatingFlag = false;
      SkinData->BackgroundDirty = true;
      Repaint();
      return false;
    default:
      return false;
  }
}

// ---- glyph buttons ----

TBitBtn* TskBitBtnWnd::Owner() const { return dynamic_cast<TBitBtn*>(SkinData != nullptr ? SkinData->HostControl : nullptr); }

HBITMAP TskBitBtnWnd::ForeignBitmap() const {
  // The bitmap handle a foreign button holds through BM_GETIMAGE; it is null when the button has
  // none.
  return reinterpret_cast<HBITMAP>(SendMessageW(Window, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

TPoint TskBitBtnWnd::GlyphSize() {
  if (TBitBtn* owner = Owner()) {
    if (owner->Glyph().Empty()) return TPoint{0, 0};
    // The glyph strip holds NumGlyphs images side by side, with at least 1 used as the divisor.
    // For example, a 64x16 glyph with 4 images gives 16x16.
    return TPoint{owner->Glyph().Width() / std::max<Integer>(1, owner->NumGlyphs()), owner->Glyph().Height()};
  }
  // The bitmap's own size: its physical dimension (GetBitmapDimensionEx) is 0 x 0 unless set.
  BITMAP info{};
  // Only a complete BITMAP answer is used; any other result gives 0 x 0.
  if (const HBITMAP bitmap = ForeignBitmap(); bitmap != nullptr && GetObjectW(bitmap, sizeof info, &info) == sizeof info)
    return TPoint{info.bmWidth, info.bmHeight};
  return TPoint{0, 0};
}

namespace {

TsBitBtnLayout LayoutOf(TBitBtn& owner, TPoint size, TPoint glyph, TPoint text, bool pressed) {
  // The margin is clamped to at least 0. Whether there is a caption comes from the owner's
  // Caption, not from WindowText.
  return TsBitBtnLayout{size.X,  size.Y, glyph.X, glyph.Y, text.X, text.Y, static_cast<Integer>(owner.Layout()),
                        owner.Spacing(), std::max<Integer>(0, owner.Margin()), !owner.Caption().empty(), pressed};
}

}  // namespace

TRect TskBitBtnWnd::GlyphRect() {
  const TPoint glyph = GlyphSize();
  if (TBitBtn* owner = Owner())
    return BitBtnGlyphRect(LayoutOf(*owner, WndSize, glyph, CaptionSize(), ButtonState() == 2));
  // A foreign button's glyph is placed from the left edge of the inherited caption rect and the
  // window's height.
  return ForeignGlyphRect(TRect{CaptionRect().Left, 0, 0, 0}, WndSize.Y, glyph.X, glyph.Y, ButtonState() == 2);
}

TRect TskBitBtnWnd::CaptionRect() {
  const TPoint glyph = GlyphSize();
  if (TBitBtn* owner = Owner())
    return BitBtnCaptionRect(LayoutOf(*owner, WndSize, glyph, CaptionSize(), ButtonState() == 2));
  const TRect inherited = TskBtnWnd::CaptionRect();
  return ForeignGlyphCaptionRect(inherited, glyph.X);
}

Integer TskBitBtnWnd::MaxCaptionWidth() {
  if (TBitBtn* owner = Owner())
    return BitBtnMaxCaptionWidth(LayoutOf(*owner, TPoint{owner->Width(), WndSize.Y}, GlyphSize(), TPoint{0, 0}, false));
  return TskBtnWnd::MaxCaptionWidth();
}

void TskBitBtnWnd::DrawGlyph() {
  TBitmap& cache = *SkinData->CacheBitmap;
  const TRect rect = GlyphRect();
  // An empty rect means there is no glyph to draw.
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  if (TBitBtn* owner = Owner()) {
    // The owner's glyph is drawn with the button's state and enabled look, choosing among its
    // NumGlyphs images, with at least 1 used.
    DrawGlyphWithEffects(owner->Glyph(), cache, rect, ButtonState(), 0, gkPlain, 0, owner->Enabled(),
                         std::max<Integer>(1, owner->NumGlyphs()));
    return;
  }
  // A foreign button's bitmap is copied as it is.
  const HBITMAP bitmap = ForeignBitmap();
  // A memory DC compatible with the screen holds the foreign bitmap while it is copied.
  const HDC source = CreateCompatibleDC(nullptr);
  if (source == nullptr) return;
  const HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(cache.Canvas().Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, SRCCOPY);
  // The old object is selected back before DeleteDC, so the DC is never deleted with the button's
  // bitmap still selected in it.
  SelectObject(source, old);
  DeleteDC(source);
}

// ---- check boxes and radio buttons ----

TskCheckBoxWnd::TskCheckBoxWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                               TsCommonData* data)
    : TskMainWnd(window, repaint, section.empty() ? AnsiString("CHECKBOX") : section, manager, data),
      OwnerDrawn(((StyleOf(window) & 0xF) & 0xB) == 0xB) {}

// The mask follows the window's current style and check state.
Integer TskCheckBoxWnd::CheckMaskIndex() const { return MaskIndexOfStyle(StyleOf(Window)); }

Integer TskCheckBoxWnd::MaskIndexOfStyle(LONG_PTR style) const {
  const TsSkinManager* manager = SkinData != nullptr ? SkinData->GetSkinManager() : nullptr;
  // -1 means no mask; callers stop on any negative index.
  if (manager == nullptr) return -1;
  // The low four style bits choose between the radio and check mask names.
  const bool radio = IsRadioType(static_cast<Integer>(style & 0xF));
  const std::string_view name = CheckMaskName(radio, CheckStateOf(ButtonStateBits(Window)));
  // Masks are looked up under GLOBALINFO of the manager's common skin section.
  return manager->GetMaskIndex(manager->CommonSkinIndex, "GLOBALINFO", AnsiString(name));
}

namespace {

TsGlyphSize GlyphSizeOfMask(const TsSkinManager& manager, Integer index) {
  // An invalid index gives an empty size, so no glyph rect is made.
  if (!manager.IsValidMaskIndex(index)) return TsGlyphSize{};
  const TsMaskData& mask = manager.ma[static_cast<size_t>(index)];
  // A mask without an image passes 0 x 0 to CheckGlyphSize.
  return CheckGlyphSize(mask, mask.Image ? mask.Image->Width() : 0, mask.Image ? mask.Image->Height() : 0);
}

}  // namespace

TRect TskCheckBoxWnd::CheckGlyphRect() const { return GlyphRectOfMask(CheckMaskIndex()); }

TRect TskCheckBoxWnd::GlyphRectOfMask(Integer index) const {
  const TsSkinManager* manager = SkinData != nullptr ? SkinData->GetSkinManager() : nullptr;
  if (manager == nullptr) return TRect{};
  const TsGlyphSize size = GlyphSizeOfMask(*manager, index);
  // An empty rect tells DrawCheckGlyph to draw nothing.
  if (size.Width <= 0 || size.Height <= 0) return TRect{};
  // The box is centred vertically; for example, WndSize.Y 20 and height 13 give top 3.
  const Integer top = (WndSize.Y - size.Height) / 2;
  // BS_LEFTTEXT puts the box at the right edge; for example, width 120 and glyph 13 give left 107.
  const Integer left = (StyleOf(Window) & BS_LEFTTEXT) != 0 ? WndSize.X - size.Width : 0;
  return TRect{left, top, left + size.Width, top + size.Height};
}

void TskCheckBoxWnd::PrepareCache() {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  TBitmap& cache = CacheOfSize(*SkinData, WndSize.X, WndSize.Y);
  // An owner-drawn box only gets a cache of the right size; its look comes from OnEraseBkgnd and
  // the owner.
  if (OwnerDrawn) return;
  AssignSystemFont(cache.Canvas(), 5);
  const TskBgInfo background = GetParentBgOfWnd(Window);
  // The active state is used only when the section has more than one state; otherwise state 0 is
  // always drawn.
  const Integer state = WindowIsActive(*SkinData, Window) && IsMultiStateSection(SkinData) ? 1 : 0;
  SkinData->PaintOwnSection(background, true, cache, WndPos, TRect{0, 0, WndSize.X, WndSize.Y}, state);
  // The caption leaves room for the checked box (16 x 16 without that mask).
  Integer boxWidth = 16;
  if (const TsSkinManager* manager = SkinData->GetSkinManager()) {
    const TsGlyphSize box =
        GlyphSizeOfMask(*manager, manager->GetMaskIndex(manager->CommonSkinIndex, "GLOBALINFO", "BOXCHECKED"));
    if (box.Width > 0 && box.Height > 0) boxWidth = box.Width;
  }
  DrawCaption(boxWidth);
  // The glyph is chosen by the style of the window being painted, noted for the adapters' session.
  AdaptersSession().SetCurrentWindowStyle(static_cast<Integer>(StyleOf(Window)));
  DrawCheckGlyph();
  if (!IsWindowEnabled(Window)) FadeTowardsParent(cache, background, WndPos);
  SkinData->BackgroundDirty = false;
}

void TskCheckBoxWnd::DrawCaption(Integer boxWidth) {
  if (WindowText.empty()) return;
  TCanvas& canvas = SkinData->CacheBitmap->Canvas();
  if (TControl* owner = SkinData->HostControl) canvas.Font().Assign(&owner->Font());
  const LONG_PTR style = StyleOf(Window);
  const bool multiline = (style & BS_MULTILINE) != 0;
  // The text may use the width left after the box and 2 pixels; for example, 120 - 16 - 2 = 102.
  const Integer limit = WndSize.X - boxWidth - 2;
  TRect measured{0, 0, limit, 0};
  DrawTextStr(canvas.Handle(), WindowText, measured, DT_CALCRECT | (multiline ? DT_WORDBREAK : DT_SINGLELINE));
  const Integer textWidth = measured.Width();
  // The text is centred vertically, with top clamped at 0, and the same margin is left at the
  // bottom.
  const Integer top = std::max<Integer>(0, (WndSize.Y - measured.Height()) / 2);
  const Integer bottom = WndSize.Y - top;
  TRect rect;
  UINT flags = 0;
  if ((style & BS_LEFTTEXT) == 0) {
    // Text to the right of the box starts 4 pixels past it and is raised 1 pixel. Multiline text
    // moves 1 pixel left. For example, with box 16 and text width 60 on one line, the rect is {20,
    // top-1, 80, bottom-1}.
    const Integer x = boxWidth + 4;
    rect = TRect{x - (multiline ? 1 : 0), top - 1, x + textWidth - (multiline ? 1 : 0), bottom - 1};
  } else if (RightToLeftReading(Window)) {
    // Right-to-left text on the left side ends 6 pixels before the box.
    const Integer right = WndSize.X - boxWidth - 6;
    rect = TRect{right - textWidth, top, right, bottom};
    flags = DT_RTLREADING | (multiline ? 0u : static_cast<UINT>(DT_RIGHT));
  } else {
    // Left-side text in reading order starts at x 2.
    rect = TRect{2, top, textWidth + 2, bottom};
  }
  SetBkMode(canvas.Handle(), TRANSPARENT);
  DrawControlText(canvas, WindowText, true, WindowIsActive(*SkinData, Window), *SkinData,
                  flags | (multiline ? DT_WORDBREAK : DT_SINGLELINE), rect);
  // The focus frame is widened by 1 pixel horizontally only.
  if ((ButtonStateBits(Window) & BST_FOCUS) != 0)
    DrawDottedFrame(canvas, TRect{rect.Left - 1, rect.Top, rect.Right + 1, rect.Bottom}, clBtnFace, clBlack);
}

void TskCheckBoxWnd::DrawCheckGlyph() {
  TsSkinManager* manager = SkinData->GetSkinManager();
  TBitmap& cache = *SkinData->CacheBitmap;
  const Integer index = MaskIndexOfStyle(AdaptersSession().CurrentWindowStyle());
  const TRect rect = GlyphRectOfMask(index);
  // Drawing stops with no manager, an empty cache, no mask or an empty rect.
  if (manager == nullptr || cache.Width() == 0 || index < 0 || rect.Width() <= 0) return;
  const TsMaskData& mask = manager->ma[static_cast<size_t>(index)];
  // A mask without its own image draws from the manager's MasterBitmap.
  TBitmap* image = mask.Image ? mask.Image.get() : manager->MasterBitmap.get();
  if (image == nullptr) return;
  const Integer bits = ButtonStateBits(Window);
  // The glyph state is 2 when pushed and 1 when focused or hot. This differs from the section's
  // state in PrepareCache, which also needs a multi-state section.
  const Integer state = (bits & BST_PUSHED) != 0 ? 2 : ((bits & BST_FOCUS) != 0 || IsHotWindow(Window)) ? 1 : 0;
  // The background handed to the glyph is the cache itself at (0,0), so the glyph blends over what
  // is already painted there.
  PaintMaskGlyph(PixelViewOf(cache), rect.Left, rect.Top, state, BgPixelsOf(MakeBgInfoFromBitmap(&cache, 0, 0)), mask,
                 PixelViewOf(*image), 1);
}

void TskCheckBoxWnd::Paint(HDC given) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  if (SkinData->IsUpdating() && given == nullptr) return;
  // An owner-drawn box is never painted here, and a hidden one is painted only into a given DC.
  if (OwnerDrawn || (!IsWindowVisible(Window) && given == nullptr)) return;
  const TWindowDC windowDC(Window, given, TWindowDC::Client);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  PrepareCache();
  BitBlt(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
}

// The check box's message table; what no row handles, and every message without a skin state, goes to
// TskMainWnd.
void TskCheckBoxWnd::AnswerMessage(TskMessageReply& reply) {
  using K = TskCheckBoxWnd;
  // WM_NCPAINT is consumed, so the box has no default non-client painting. The key rows pass the
  // virtual key to AfterKey after the default procedure.
  static constexpr TskRouteEntry<K> kTable[] = {
      {WM_PAINT, Route<&K::OnPaint, UnpackDC>},
      {WM_ERASEBKGND, Route<&K::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, Consume<K>},
      {WM_SETFOCUS, Inherited<TskMainWnd, AfterDefault<&K::AfterFocusChanged<true>>>},
      {WM_KILLFOCUS, Inherited<TskMainWnd, AfterDefault<&K::AfterFocusChanged<false>>>},
      {WM_ENABLE, Inherited<TskMainWnd, Route<&K::OnLookChanged>>},
      {BM_SETSTATE, Inherited<TskMainWnd, Route<&K::OnLookChanged>>},
      {BM_SETCHECK, Inherited<TskMainWnd, Route<&K::OnLookChanged>>},
      {CM_TEXTCHANGED_MSG, Inherited<TskMainWnd, Route<&K::OnLookChanged>>},
      {WM_NCHITTEST, Inherited<TskMainWnd, AfterDefault<&K::AfterHitTest>>},
      {WM_KEYDOWN, Inherited<TskMainWnd, AfterDefault<&K::AfterKey, UnpackVirtualKey>>},
      {WM_KEYUP, Inherited<TskMainWnd, AfterDefault<&K::AfterKey, UnpackVirtualKey>>},
      {SkinCommandMessage, Route<&K::OnSkinCommand, UnpackSkinRequest>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, SkinData != nullptr);
}

void TskCheckBoxWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  const TPaintScope scope(Window);
  Paint(scope.Or(paint.DC));
  // Answering 0 marks WM_PAINT as handled; Paint itself decides whether anything is drawn.
  reply.Answer(0);
}

// An owner-drawn box shows its parent's background; any other paints all of itself.
void TskCheckBoxWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  if (OwnerDrawn) {
    GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    const TskBgInfo background = GetParentBgOfWnd(Window);
    const HDC dc = erase.DC;
    if (background.IsBitmap && background.Bitmap != nullptr) {
      // The parent's bitmap is copied from the window's place shifted by the background's offset.
      BitBlt(dc, 0, 0, WndSize.X, WndSize.Y, background.Bitmap->Canvas().Handle(), WndPos.X + background.OffsetX,
             WndPos.Y + background.OffsetY, SRCCOPY);
    } else {
      FillDCColor(dc, TRect{0, 0, WndSize.X, WndSize.Y}, background.Color);
    }
  }
  // 1 is answered in both cases, telling Windows the background is erased, so the default erase
  // does not paint over the skin.
  reply.Answer(1);
}

template <bool Focused>
void TskCheckBoxWnd::AfterFocusChanged() {
  SkinData->FocusFlag = Focused;
  // This runs after the default procedure, so FocusFlag and the redraw follow the focus change
  // itself.
  RedrawNow(Window);
}

bool TskCheckBoxWnd::OnLookChanged(TskMessageReply& inherited) {
  if (!IsWindowVisible(Window)) return false;
  // Unlike the push button, BackgroundDirty is not set; the check box's PrepareCache rebuilds
  // everything on each paint.
  WithoutRedraw(Window, [&] { inherited.CallDefault(); });
  RedrawNow(Window);
  return true;
}

void TskCheckBoxWnd::AfterHitTest() {
  // Hit-testing makes an enabled box the manager's active control, which gives it the hot look as
  // soon as the mouse is over it.
  if (TsSkinManager* manager = TsSkinManager::DefaultManager();
      manager != nullptr && IsWindowEnabled(Window) && manager->ActiveWindow() != Window)
    manager->SetActiveControl(Window);
}

// The space bar presses and lets go of the box.
void TskCheckBoxWnd::AfterKey(WPARAM key) {
  // Other keys change nothing the skin draws, so only the space bar repaints.
  if (key == VK_SPACE) RedrawNow(Window);
}

// The hot look comes and goes with the mouse; the commands go on to TskMainWnd afterwards.
bool TskCheckBoxWnd::OnSkinCommand(const TskSkinRequest& request) {
  if (request.Command == scMouseEnter || request.Command == scMouseLeave) {
    // Enter sets MouseInside and leave clears it; the repaint then shows the matching look.
    SkinData->MouseInside = request.Command == scMouseEnter;
    SkinData->UpdatingFlag = false;
    RedrawNow(Window);
  }
  return false;
}

// ---- group boxes ----

TskGroupBoxWnd::TskGroupBoxWnd(HWND window, bool repaint, const AnsiString& section, TsSkinManager* manager,
                               TsCommonData* data)
    : TskMainWnd(window, repaint, section.empty() ? AnsiString("GROUPBOX") : section, manager, data) {}

TRect TskGroupBoxWnd::CaptionRect() {
  // Geometry is refreshed before the text check, so PrepareCache can rely on WndSize and WndPos
  // being current even for a box without text.
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  if (WindowText.empty() || SkinData == nullptr) return TRect{};
  TCanvas& canvas = CacheOfSize(*SkinData, WndSize.X, WndSize.Y).Canvas();
  if (TControl* owner = SkinData->HostControl) {
    canvas.Font().Assign(&owner->Font());
  } else {
    AssignSystemFont(canvas, 5);
  }
  TRect measured{0, 0, 0, 0};
  // Measured from a 0-width rect: DT_CALCRECT widens it to the single line's width and height.
  DrawTextStr(canvas.Handle(), WindowText, measured, DT_CALCRECT | DT_CENTER);
  return GroupBoxCaptionRect(WndSize.X, measured.Width(), measured.Height(), RightToLeftReading(Window));
}

void TskGroupBoxWnd::PrepareCache() {
  const TRect caption = CaptionRect();
  TBitmap& cache = CacheOfSize(*SkinData, WndSize.X, WndSize.Y);
  TCanvas& canvas = cache.Canvas();
  TskBgRequest request;
  // Without a parent, the request keeps its default answer.
  if (ParentWnd != nullptr) GetParentBgFromWindow(request, ParentWnd, false);
  const Integer captionHeight = caption.Height();
  // The parent's background behind a strip of the box's width and the caption's height.
  const auto fillFromParent = [&](const TRect& rect) {
    if (request.AnswerKind == bgBitmap && request.Bitmap != nullptr) {
      BitBlt(canvas.Handle(), rect.Left, rect.Top, rect.Width(), rect.Height(), request.Bitmap->Canvas().Handle(),
             WndPos.X + request.OffsetX + rect.Left, WndPos.Y + request.OffsetY + rect.Top, SRCCOPY);
    } else {
      FillDCColor(canvas.Handle(), rect, static_cast<Integer>(ColorToRGB(static_cast<TColor>(request.Color))));
    }
  };
  // The strip above the frame, as tall as the caption, shows the parent's background; the height
  // is clamped at 0.
  fillFromParent(TRect{0, 0, WndSize.X, std::max<Integer>(captionHeight, 0)});
  // The section starts half-way down the caption, so the frame's top edge runs through the
  // caption's middle. For example, a caption 15 high gives half 7 and a section from y 7.
  const Integer half = captionHeight / 2;
  SkinData->PaintOwnSection(BgInfoFromReply(request), true, cache, TPoint{WndPos.X, WndPos.Y + half},
                            TRect{0, half, WndSize.X, WndSize.Y}, 0);
  if (!WindowText.empty()) {
    // The caption's rect is refilled from the parent, so the frame line does not show behind the
    // text.
    fillFromParent(caption);
    canvas.Brush().SetStyle(bsClear);
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    if (RightToLeftReading(Window)) flags |= DT_RTLREADING;
    DrawControlText(canvas, WindowText, true, false, *SkinData, flags, caption);
  }
  SkinData->BackgroundDirty = false;
}

void TskGroupBoxWnd::ExcludeSiblingsInside(HDC dc) const {
  // The controls of a dialog's group box are its siblings, lying over it: the box's own DC is not
  // clipped by them, and the box fills its inside, so it leaves their places alone.
  if (ParentWnd == nullptr) return;
  // The loop walks the parent's children in Z order, skipping the box itself and hidden ones.
  for (HWND sibling = GetWindow(ParentWnd, GW_CHILD); sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == Window || !IsWindowVisible(sibling)) continue;
    RECT r{};
    GetWindowRect(sibling, &r);
    RECT overlap{};
    const RECT own{WndRect.Left, WndRect.Top, WndRect.Right, WndRect.Bottom};
    if (!IntersectRect(&overlap, &r, &own)) continue;
    // The overlap is turned into the box's own coordinates; for example, window left 100 and
    // overlap left 120 give 20.
    ExcludeClipRect(dc, overlap.left - own.left, overlap.top - own.top, overlap.right - own.left, overlap.bottom - own.top);
  }
}

void TskGroupBoxWnd::Paint(HDC given, bool useGiven) {
  GetWindowGeometry(Window, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
  // While updating, only a caller's DC is painted.
  if (SkinData->IsUpdating() && !useGiven) return;
  // The whole window's DC is used, so the frame is painted over the non-client area too.
  const TWindowDC windowDC(Window, useGiven ? given : nullptr, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  PrepareCache();
  // The DC is saved so that the clip exclusions below are undone by RestoreDC.
  const int saved = SaveDC(dc);
  if (DialogMode) {
    const TsSkinManager* manager = SkinData->GetSkinManager();
    if (manager != nullptr) {
      const Integer mask = SkinData->BorderMaskIndex;
      // In dialog mode the inside of the frame is excluded: from the mask's left width and the
      // caption height to the right and bottom mask widths. Only the frame and the caption strip
      // come from the cache there.
      ExcludeClipRect(dc, manager->MaskLeftWidth(mask), CaptionRect().Height(), WndSize.X - manager->MaskRightWidth(mask),
                      WndSize.Y - manager->MaskBottomHeight(mask));
    }
  }
  // Siblings are excluded only from the window's own DC, never from a caller's.
  if (dc != given) ExcludeSiblingsInside(dc);
  const TRect whole{0, 0, WndSize.X, WndSize.Y};
  CopyGroupBoxCache(Window, *SkinData, whole, 0, 0, false, dc, whole);
  // A host WinControl's own image is painted on top of the copied cache.
  if (auto* owner = dynamic_cast<TWinControl*>(SkinData->HostControl)) PaintControlImage(dc, owner, true, TPoint{0, 0});
  RestoreDC(dc, saved);
  EndChildWindowsUpdate(Window);
}

// The group box's message table; what no row handles, and every message without a skin state, goes to
// TskMainWnd.
void TskGroupBoxWnd::AnswerMessage(TskMessageReply& reply) {
  using G = TskGroupBoxWnd;
  static constexpr TskRouteEntry<G> kTable[] = {
      {WM_PAINT, Route<&G::OnPaint, UnpackDC>},
      {WM_PRINT, Route<&G::OnPrint, UnpackDC>},
      {WM_ERASEBKGND, Route<&G::OnEraseBkgnd, UnpackDC>},
      {WM_NCPAINT, Route<&G::OnNCPaint>},
      {WM_SETFOCUS, Inherited<TskMainWnd, Route<&G::OnFocusChanged>>},
      {WM_KILLFOCUS, Inherited<TskMainWnd, Route<&G::OnFocusChanged>>},
      {WM_SETTEXT, Inherited<TskMainWnd, AfterDefault<&G::RepaintWhole>>},
      {WM_PARENTNOTIFY, Inherited<TskMainWnd, AfterDefault<&G::AfterParentNotify, UnpackParentNotify>>},
      {SkinCommandMessage, Route<&G::OnSkinCommand, UnpackSkinRequest>},
  };
  RouteOrInherit<TskMainWnd>(kTable, reply, SkinData != nullptr);
}

// In dialog mode the box's own procedure paints it, and the adapter paints over it at WM_NCPAINT.
bool TskGroupBoxWnd::OnPaint(const TskDCArgs& paint, TskMessageReply& reply) {
  // Returning false leaves the box's own procedure to paint it in dialog mode.
  if (DialogMode) return false;
  const TPaintScope scope(Window);
  // The given DC is used only when Detail is 1; otherwise the window's whole DC is used.
  Paint(paint.DC, paint.Detail == 1);
  reply.Answer(0);
  return true;
}

void TskGroupBoxWnd::OnPrint(const TskDCArgs& print) {
  // The cache is marked dirty before being painted into the print DC.
  SkinData->BackgroundDirty = true;
  Paint(print.DC, true);
}

bool TskGroupBoxWnd::OnEraseBkgnd(const TskDCArgs& erase, TskMessageReply& reply) {
  // In dialog mode erasing is left to the box's own procedure.
  if (DialogMode) return false;
  if (erase.AskedByChild()) {
    // A child asks for its background.
    const HDC dc = erase.DC;
    // The cache is rebuilt only when dirty, then copied to the child's DC, or the window's
    // background colour is filled when the skin state does not allow the copy.
    if (SkinData->BackgroundDirty) PrepareCache();
    if (SkinData->StateClearOrActive() && SkinData->CacheBitmap) {
      BitBlt(dc, 0, 0, WndSize.X, WndSize.Y, SkinData->CacheBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
    } else {
      FillDCColor(dc, TRect{0, 0, WndSize.X, WndSize.Y}, WindowBackgroundColor(Window));
    }
  }
  // 1 is answered even when nothing was drawn, so the default erase never paints over the skinned
  // box.
  reply.Answer(1);
  return true;
}

bool TskGroupBoxWnd::OnNCPaint(TskMessageReply& reply) {
  // WM_NCPAINT is painted here only in dialog mode; otherwise it goes on.
  if (!DialogMode) return false;
  Paint(nullptr, false);
  reply.Answer(1);
  return true;
}

void TskGroupBoxWnd::OnFocusChanged(TskMessageReply& inherited) {
  // WM_SETFOCUS and WM_KILLFOCUS share this handler; the focus change is followed by a full
  // repaint.
  WithoutRedraw(Window, [&] { inherited.CallDefault(); });
  RepaintWhole();
}

void TskGroupBoxWnd::RepaintWhole() {
  SkinData->BackgroundDirty = true;
  // RDW_ERASE and the dirty flag make children that ask for their background get a rebuilt cache.
  RedrawWindow(Window, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
}

void TskGroupBoxWnd::AfterParentNotify(const TskParentNotify& notify) {
  // When a child is created, the host control's parent form is notified.
  if (notify.Event == WM_CREATE && SkinData->HostControl != nullptr) NotifyParentForm(SkinData->HostControl);
}

bool TskGroupBoxWnd::OnSkinCommand(const TskSkinRequest& request, TskMessageReply& reply) {
  switch (request.Command) {
    case scGroupBoxCaptionHeight:
      // The caption height is answered directly, and the command goes no further.
      reply.Answer(CaptionRect().Height());
      return true;
    case scRemoveSkin:
      if (TControl* owner = SkinData->HostControl) {
        // Removing the skin clears csOpaque from the host control; returning false lets TskMainWnd
        // handle the removal too.
        TControlStyle style = owner->ControlStyle();
        style.Exclude(csOpaque);
        owner->SetControlStyle(style);
      }
      return false;
    default:
      return false;
  }
}
