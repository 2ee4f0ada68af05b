// The dialog adapter's picture: the frame with the title, icon, caption text and title buttons in the
// cache, the window region from the border masks, and one title button painted again in its state.
#include <algorithm>

#include "skin/adapters/skAdaptersSession.h"
#include "skin/adapters/skDialogWnd.h"
#include "skin/forms/sBorderForm.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/forms/sShadowBand.h"
#include "skin/forms/sSkinText.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sSkinManager.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/WindowDC.h"

namespace {

// Caption text is drawn on one line, vertically centred, with an ellipsis when it is too long, and
// with "&" shown as written; the right-to-left set adds right-to-left reading and right alignment.
constexpr UINT kCaptionFlags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
constexpr UINT kRtlCaptionFlags = kCaptionFlags | DT_RTLREADING | DT_RIGHT;

// Only the bitmap is set, so section painting blends over whatever the cache already holds at each
// spot.
TsBgPixels Behind(const TsPixelView& view) {
  TsBgPixels bg;
  bg.Bitmap = view;
  return bg;
}

// GDI leaves the alpha byte of what it draws at 0: the rect becomes opaque again.
void MakeOpaque(const TsPixelView& view, const TRect& rect) {
  // Only pixels inside both the rect and the bitmap are touched; for example, a rect with Left -3
  // on a 100-wide view is walked from x 0 to 99.
  for (Integer y = std::max<Integer>(rect.Top, 0); y < std::min(rect.Bottom, view.Height); ++y) {
    Cardinal* row = view.Row(y);
    for (Integer x = std::max<Integer>(rect.Left, 0); x < std::min(rect.Right, view.Width); ++x) row[x] |= 0xFF000000u;
  }
}

}  // namespace

// Rebuilds the frame cache only when it is resized or marked dirty, in a fixed order: the section
// background, the title and caption text, the alpha fix, the shadow band, the title's clean copy,
// and then the buttons. Nothing is painted while a blended move runs; StopBlendOnMoving marks the
// background dirty and asks for a redraw afterwards.
void TskDialogWnd::PaintNonClient() {
  if (MoveState.Has(TskFormState::BlendMoving) || SkinData == nullptr || SkinManager == nullptr) return;
  RefreshGeometry();
  TsSkinManager& manager = *SkinManager;
  const TskFrameInput frame = FrameInput();
  const Integer width = FrameCacheWidth(frame), height = FrameCacheHeight(frame);
  // A zero or negative size returns before the cache is created or resized, and the dirty flag
  // stays set for the next call.
  if (width <= 0 || height <= 0) return;
  if (!SkinData->CacheBitmap) {
    SkinData->CacheBitmap = std::make_unique<TBitmap>();
    SkinData->CacheBitmap->SetPixelFormat(pf32bit);
  }
  TBitmap& cache = *SkinData->CacheBitmap;
  // A resized bitmap has lost its picture, so a full repaint is forced even if the background was
  // marked clean.
  if (cache.Width() != width || cache.Height() != height) {
    cache.SetSize(width, height);
    SkinData->BackgroundDirty = true;
  }
  // A clean cache of the right size is kept as it is; callers such as RepaintOwnerFrame set
  // BackgroundDirty to force a rebuild.
  if (!SkinData->BackgroundDirty) return;
  RegionChanged = true;
  // Pending GDI drawing must reach the bitmap's memory before its pixels are read or written
  // directly.
  GdiFlush();
  const TsPixelView view = PixelViewOf(cache);
  if (frame.BorderWindow)
    for (Integer y = 0; y < view.Height; ++y) std::fill_n(view.Row(y), view.Width, 0u);  // the margins start clear
  const Integer section = SkinData->SectionIndex;
  const TRect frameRect = FrameRect(frame);
  const bool extDrawMode = frame.BorderWindow && manager.SkinData.BorderMode == 1;
  // 1 is the active state and 0 the inactive one, clamped to the section's state count; for
  // example, a section with States 1 always paints state 0, even when the dialog is active.
  Integer state = FormActive ? 1 : 0;
  if (manager.IsValidSkinIndex(section)) {
    state = std::min<Integer>(state, manager.gd[static_cast<size_t>(section)].States - 1);
    if (extDrawMode)
      PaintSectionFill(SectionSkinOf(manager), section, SkinData->SkinSection(), Behind(view), clKeyColor, -1, -1, view, 0,
                       0, frameRect, state);
    else
      SkinData->PaintOwnSection(DefaultBgInfo, true, cache, TPoint{0, 0}, frameRect, state);
  }
  // In the border mode 1 case the title and text wait until the shadow image is drawn (below), so
  // that they lie over it.
  if (!extDrawMode) {
    PaintTitle(frame, state);
    PaintCaptionText(frame, state);
  }
  // This comes after the title and caption text so that their GDI pixels inside the frame become
  // opaque too; the margins outside frameRect keep the alpha the shadow band gives them.
  MakeOpaque(view, frameRect);
  if (frame.BorderWindow) {
    // The shadow around the frame and through its corners; in the skin's border mode 1 the shadow
    // image draws the frame too, and the title goes over it.
    const TskShadowOwner owner{section, SkinData->SkinSection(), SkinData->BorderMaskIndex, TitleIndex, FormActive};
    const TskShadowImage shadow = PaintShadowBand(manager, frame, owner, cache);
    if (extDrawMode) {
      PaintTitle(frame, state);
      PaintCaptionText(frame, state);
    } else if (!shadow.Empty()) {
      // Otherwise the frame's corners are taken from the shadow image, but only when the shadow
      // image is not empty.
      TakeFrameCornersFromShadow(manager, frame, owner, view, shadow);
    }
  }
  // The copy is taken before the buttons are drawn, so RepaintTitleButton can put back a button's
  // plain title background before drawing the button in another state.
  SaveTitleBackground();
  if (CaptionHeight() != 0) PaintTitleButtons();
  // This is cleared only at the end; an early return above leaves the flag set, so the next call
  // paints again.
  SkinData->BackgroundDirty = false;
}

// Expects the cache bitmap to exist; PaintNonClient creates it before calling. Paints the title
// section over the strip from the frame's top down to FrameTitleBottom, then the icon glyph.
void TskDialogWnd::PaintTitle(const TskFrameInput& frame, Integer state) {
  TsSkinManager& manager = *SkinManager;
  TBitmap& cache = *SkinData->CacheBitmap;
  if (frame.CaptionHeightExt <= 0) return;
  const TRect frameRect = FrameRect(frame);
  GdiFlush();
  const TsPixelView view = PixelViewOf(cache);
  if (manager.IsValidSkinIndex(TitleIndex)) {
    const TRect strip{frameRect.Left, frameRect.Top, frameRect.Right, FrameTitleBottom(frame)};
    const TsGeneralData& title = manager.gd[static_cast<size_t>(TitleIndex)];
    PaintSectionItem(SectionSkinOf(manager), TitleIndex, title.ClassName, Behind(view), -1, -1, view, strip.Left, strip.Top,
                     strip, std::min<Integer>(state, title.States - 1), true);
  }
  // There is no glyph when LoadTitleIcon found no icon for the window.
  if (TitleIcon == nullptr || !TitleGlyph) return;
  // The icon's glyph, its key colour left out.
  const TRect r = TitleIconRect();
  // The section paint above may have drawn through GDI, so the pixels are flushed again before
  // they are copied.
  GdiFlush();
  const TsPixelView glyph = PixelViewOf(*TitleGlyph);
  // Rows that fall above or below the cache are skipped, and columns are cut at both edges; each
  // copied pixel gets full alpha.
  for (Integer y = 0; y < glyph.Height; ++y) {
    if (r.Top + y < 0 || r.Top + y >= view.Height) continue;
    const Cardinal* from = glyph.Row(y);
    Cardinal* to = view.Row(r.Top + y);
    for (Integer x = 0; x < glyph.Width && r.Left + x < view.Width; ++x)
      if ((from[x] & 0xFFFFFF) != 0xFF00FF && r.Left + x >= 0) to[r.Left + x] = from[x] | 0xFF000000u;
  }
}

// Reads the window's current text on each paint. A changed text drops both cached glows, the
// inactive one at [0] and the active one at [1], so the next glow is built for the new text.
void TskDialogWnd::PaintCaptionText(const TskFrameInput& frame, Integer state) {
  TsSkinManager& manager = *SkinManager;
  TBitmap& cache = *SkinData->CacheBitmap;
  if (frame.CaptionHeightExt <= 0) return;
  std::u16string text16 = ::ReadWindowText(Window);
  if (text16 != CaptionText) {
    CaptionGlow[0].reset();
    CaptionGlow[1].reset();
  }
  CaptionText = std::move(text16);
  const TskDialogTitleLayout layout = LayoutDialogButtons(TitleInput());
  TRect r;
  // The left edge is past the border, the icon (when there is one), the skin's left margin and the
  // shadow, plus 4; for example, border 3, icon 16, margin 2 and shadow 0 give 25.
  r.Left = SysBorderWidth() + (TitleIcon != nullptr ? GetSystemMetrics(SM_CXSMICON) : 0) + manager.SkinData.BILeftMargin +
           frame.Shadow.Left + 4;
  r.Top = frame.Shadow.Top + 2;
  // The right edge stops before the laid-out buttons and the right shadow, with 6 pixels to spare.
  r.Right = cache.Width() - layout.ButtonsWidth - frame.Shadow.Right - 6;
  r.Bottom = frame.Shadow.Top + CaptionBottom();
  // CaptionText is already updated when an empty rect or an empty text stops the drawing here.
  if (r.IsEmpty() || CaptionText.empty()) return;
  // Either the right-to-left reading style or the right-to-left layout style right-aligns the
  // text.
  const bool rtl = (SavedExStyle & (WS_EX_RTLREADING | WS_EX_LAYOUTRTL)) != 0;
  const UINT flags = rtl ? kRtlCaptionFlags : kCaptionFlags;
  // The glow's mask is drawn in the canvas's font: the caption's.
  if (TitleFont != nullptr) cache.Canvas().Font().SetHandle(TitleFont);
  const HDC dc = cache.Canvas().Handle();
  // The font is also selected into the DC itself for DrawTextW; it is put back after the text is
  // drawn.
  const HGDIOBJ oldFont = TitleFont != nullptr ? SelectObject(dc, TitleFont) : nullptr;
  const auto* text = reinterpret_cast<LPCWSTR>(CaptionText.c_str());
  const int length = static_cast<int>(CaptionText.size());
  Integer textSection = TitleIndex;
  if (manager.IsValidSkinIndex(CaptionIndex)) {
    // The caption's plate under the measured text, over the title.
    RECT measured{r.Left, r.Top, r.Right, r.Bottom};
    // The text is measured without the ellipsis, so its full width is found; the width is then
    // clamped to the rect's width.
    DrawTextW(dc, text, length, &measured, (flags & ~static_cast<UINT>(DT_END_ELLIPSIS)) | DT_CALCRECT);
    const Integer textWidth = std::min<Integer>(measured.right - measured.left, r.Width());
    const Integer textHeight = measured.bottom - measured.top;
    const Integer left = rtl ? r.Right - textWidth : r.Left;
    // The plate is centred vertically and grows by 4 pixels on each side and 2 above and below;
    // for example, text of 80x14 in a rect at left 25, top 2 and height 20 gives top 5 and the
    // plate {21, 3, 109, 21}.
    const Integer top = r.Top + (r.Height() - textHeight) / 2;
    const TRect plate{left - 4, top - 2, left + textWidth + 4, top + textHeight + 2};
    GdiFlush();
    const TsPixelView view = PixelViewOf(cache);
    PaintSectionItem(SectionSkinOf(manager), CaptionIndex, "CAPTION", Behind(view), -1, -1, view, plate.Left, plate.Top,
                     plate, std::min<Integer>(state, manager.gd[static_cast<size_t>(CaptionIndex)].States - 1), true);
    // When a caption plate is drawn, the text takes its colour from the caption section instead of
    // the title.
    textSection = CaptionIndex;
  }
  // The colour stays 0 when neither section is valid in the skin.
  Integer color = 0;
  if (manager.IsValidSkinIndex(textSection))
    color = SectionTextColors(manager.gd[static_cast<size_t>(textSection)], state > 0).Text;
  // The glow is drawn before the text so that the text lies over it; the active or inactive cached
  // glow slot is chosen by FormActive.
  DrawCaptionGlow(cache, manager, textSection, FormActive, CaptionText, r, CaptionGlow[FormActive ? 1 : 0], flags);
  SetBkMode(dc, TRANSPARENT);
  // Only the low 24 bits, the RGB part, go to GDI.
  SetTextColor(dc, static_cast<COLORREF>(color & 0xFFFFFF));
  RECT target{r.Left, r.Top, r.Right, r.Bottom};
  DrawTextW(dc, text, length, &target, flags);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  GdiFlush();
}

// Copies the top rows of the cache, down to the title's bottom and at most the cache's height,
// into TitleBackground. When there are no rows, the earlier copy is kept.
void TskDialogWnd::SaveTitleBackground() {
  TBitmap& cache = *SkinData->CacheBitmap;
  const Integer rows = std::min<Integer>(FrameTitleBottom(FrameInput()), cache.Height());
  if (rows <= 0) return;
  if (!TitleBackground) TitleBackground = std::make_unique<TBitmap>();
  TitleBackground->SetPixelFormat(pf32bit);
  TitleBackground->SetSize(cache.Width(), rows);
  BitBlt(TitleBackground->Canvas().Handle(), 0, 0, cache.Width(), rows, cache.Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskDialogWnd::PaintButtonGlyph(const TskDialogTitleButton& button, TskButtonState state, bool enabled) {
  TsSkinManager& manager = *SkinManager;
  if (!manager.IsValidMaskIndex(button.MaskIndex) || !SkinData->CacheBitmap) return;
  // A disabled button, or a normal button on an inactive dialog, is painted with the inactive
  // variant; the state is clamped to 0 or more.
  const bool inactive = !enabled || (state == btsNormal && !FormActive);
  GdiFlush();
  const TsPixelView view = PixelViewOf(*SkinData->CacheBitmap);
  const TsMaskData& mask = manager.ma[static_cast<size_t>(button.MaskIndex)];
  PaintMaskGlyph(view, button.Rect.Left, button.Rect.Top, std::max<Integer>(state, 0), Behind(view), mask,
                 SkinPixelsOf(manager).ImageOf(mask), inactive ? 2 : 1);
}

namespace {
// The glyph of a maximize or minimize button for the dialog's state: a zoomed maximize and an iconic
// minimize show the restore glyph.
Integer StateGlyph(const TsSkinManager& manager, TskDialogButton which, bool zoomed, bool iconic, Integer mask) {
  // The restore glyph is used only if the skin has that mask; otherwise the button keeps its own
  // mask.
  if ((which == dbMax && zoomed) || (which == dbMin && iconic)) {
    const Integer restore = manager.GetMaskIndexByNames(kGlobalInfo, "BICONNORM");
    if (manager.IsValidMaskIndex(restore)) return restore;
  }
  return mask;
}
}  // namespace

// Records every button's rect from the current layout, hidden ones included, before deciding
// whether to paint it, so that hit tests and single-button repaints see the current rects. The
// enabled flags follow the button index order; the last flag, for help, is always on. A copy is
// painted, so a swapped restore glyph never changes the stored mask.
void TskDialogWnd::PaintTitleButtons() {
  const TskDialogTitleInput in = TitleInput();
  const TskDialogTitleLayout layout = LayoutDialogButtons(in);
  const TskDialogButtonRules rules = DialogButtonRules(in.State);
  const bool enabled[] = {rules.Close, rules.Maximize || rules.Restore, rules.Minimize, true};
  for (int i = 0; i < kDialogButtonCount; ++i) {
    TskDialogTitleButton& b = Buttons[static_cast<size_t>(i)];
    const TskTitleRect& r = layout.Buttons[static_cast<size_t>(i)];
    b.Rect = TRect{r.Left, r.Top, r.Right, r.Bottom};
    if (!layout.Shown[static_cast<size_t>(i)]) continue;
    TskDialogTitleButton drawn = b;
    drawn.MaskIndex = StateGlyph(*SkinManager, static_cast<TskDialogButton>(i), in.State.Zoomed, in.State.Iconic, b.MaskIndex);
    PaintButtonGlyph(drawn, title_.State(kSysButtonCodes[i]), enabled[i]);
  }
}

HWND TskDialogWnd::FadeBorderWindow() const { return BorderForm ? BorderForm->BorderHandle() : nullptr; }

// The change of a button's state fades in a small window over it, as the model's fade says (10 steps
// towards hot or normal, a press at once).
bool TskDialogWnd::StartTitleButtonFade(Integer hitCode, const TskTitleEffect& effect) {
  TskDialogTitleButton* button = ButtonOfCode(hitCode);
  if (button == nullptr || button->Rect.IsEmpty()) return false;
  TskSysButtonData& fade = FadeButtons[static_cast<size_t>(button - Buttons.data())];
  fade.ImageIndex = button->MaskIndex;
  fade.Rect = button->Rect;
  fade.Big = button->Large;
  fade.HitCode = hitCode;
  StartTitleButtonAnim(fade, effect.State, effect.Steps, this, effect.FadingIn);
  return true;
}

// Needs the cache and the saved title background. A fade, when it starts, does the drawing;
// otherwise the button's rect is restored from TitleBackground and its glyph is drawn for the
// current state. The border window then redraws from the cache, or, without one, only the button's
// rect is copied to the window's DC.
void TskDialogWnd::RepaintTitleButton(Integer hitCode, const TskTitleEffect* fade) {
  TskDialogTitleButton* button = ButtonOfCode(hitCode);
  if (button == nullptr || SkinManager == nullptr || SkinData == nullptr || !SkinData->CacheBitmap || !TitleBackground) return;
  if (fade != nullptr && StartTitleButtonFade(hitCode, *fade)) return;
  // A rect that starts at or left of the icon's zone (border plus small icon width) is not drawn.
  if (button->Rect.Left <= SysBorderWidth() + GetSystemMetrics(SM_CXSMICON) || button->Rect.IsEmpty()) return;
  TBitmap& cache = *SkinData->CacheBitmap;
  const TRect& r = button->Rect;
  BitBlt(cache.Canvas().Handle(), r.Left, r.Top, r.Width(), r.Height(), TitleBackground->Canvas().Handle(), r.Left, r.Top,
         SRCCOPY);
  const TskDialogState s = DialogState();
  const TskDialogButtonRules rules = DialogButtonRules(s);
  TskDialogTitleButton drawn = *button;
  bool enabled = true;
  if (hitCode == HTMAXBUTTON) {
    enabled = rules.Maximize || rules.Restore;
    if (s.Zoomed) drawn.MaskIndex = StateGlyph(*SkinManager, dbMax, true, false, drawn.MaskIndex);
  } else if (hitCode == HTMINBUTTON) {
    // Minimize also stays enabled while the dialog is iconic, because it then shows the restore
    // glyph.
    enabled = rules.Minimize || s.Iconic;
    drawn.MaskIndex = StateGlyph(*SkinManager, dbMin, false, s.Iconic, drawn.MaskIndex);
  } else if (hitCode == HTCLOSE) {
    enabled = rules.Close;
  }
  PaintButtonGlyph(drawn, title_.State(TskHitCode(hitCode)), enabled);
  if (BorderForm) {
    BorderForm->UpdateExBorders(false);
    return;
  }
  const TWindowDC windowDC(Window, TWindowDC::Whole);
  const HDC dc = windowDC.Handle();
  if (dc == nullptr) return;
  // The layout is reset so the copy is not mirrored on a right-to-left window DC.
  SetLayout(dc, 0);
  BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), cache.Canvas().Handle(), r.Left, r.Top, SRCCOPY);
}

// Without a manager or skin data the shape is cleared; otherwise it is rebuilt from the border
// mask and the title section for the current window size.
void TskDialogWnd::UpdateRegionRects() {
  if (SkinManager == nullptr || SkinData == nullptr) {
    Shape.Clear();
    return;
  }
  Shape.Update(*SkinManager, SkinData->BorderMaskIndex, TitleIndex, WindowSize.X, WindowSize.Y);
}

void TskDialogWnd::UpdateRegion(bool redraw) {
  // A dialog with no border keeps its region unless it is iconic.
  if (BorderKind == dbNone && !IsIconic(Window)) return;
  // A window that handles its region itself says so.
  if (static_cast<WPARAM>(SendMessageW(Window, kKeepRegionQuestion, kKeepRegionAnswer, 0)) == kKeepRegionAnswer) return;
  // The session is marked as updating a region for the length of the SetWindowRgn call.
  AdaptersSession().SetRegionUpdating(true);
  HRGN region;
  if (BorderForm) {
    const Integer side = SysBorderWidth(false);
    // With a border window, the dialog keeps only the part below the caption and inside the side
    // borders; for example, side 4, top border 3, caption 22 and a 300x200 window give (4, 29,
    // 296, 196).
    region = CreateRectRgn(side, SysBorderWidthNoExt() + CaptionHeight() + side, WindowSize.X - side, WindowSize.Y - side);
  } else {
    region = Shape.Region(0, 0, WindowSize.X, WindowSize.Y);
  }
  // On success the system owns the region; it is deleted here only when SetWindowRgn fails.
  if (SetWindowRgn(Window, region, redraw ? TRUE : FALSE) == 0) DeleteObject(region);
  AdaptersSession().SetRegionUpdating(false);
}
