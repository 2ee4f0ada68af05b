// The frame of a skinned form painted into its cache: the form section with its border, the
// size grip, the title section with the icon and the title bar mask, the caption text (on the skin's
// "CAPTION" section when it has one, followed by the added title), the system buttons, and what the
// form's OnPaint draws, so that one picture serves the screen, the animations and the thumbnails.
#include "skin/forms/sFramePainter.h"

#include <algorithm>
#include <cstdlib>

#include "skin/forms/sBitmapRoutines.h"
#include "skin/forms/sSectionPaint.h"
#include "skin/forms/sShadowBand.h"
#include "skin/forms/sCommonData.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/manager/sAlphaPaint.h"
#include "skin/manager/sControlPaint.h"
#include "skin/manager/sMessages.h"
#include "skin/manager/sPixelRoutines.h"
#include "skin/manager/sSkinLookups.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/skntSystem.h"
#include "vcl/gui/Application.h"
#include "vcl/gui/Bitmap.h"
#include "vcl/gui/Canvas.h"
#include "vcl/gui/Form.h"
#include "vcl/rtl/TextConv.h"
#include "vcl/rtl/TryFinally.h"

namespace {

constexpr UINT kCaptionFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

// The system's caption font, read once for the process.
const LOGFONTW& CaptionFont() {
  static const LOGFONTW font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics.lfCaptionFont;
  }();
  return font;
}

void UseCaptionFont(TCanvas& canvas) {
  const LOGFONTW& lf = CaptionFont();
  const std::u16string_view face(reinterpret_cast<const char16_t*>(lf.lfFaceName));
  canvas.Font().SetName(Utf16ToCp1250(face.substr(0, face.find(u'\0'))));
  canvas.Font().SetHeight(lf.lfHeight);
  canvas.Font().SetStyle(lf.lfWeight >= FW_BOLD ? TFontStyles{fsBold} : TFontStyles{});
}

// The whole text's size in the canvas's font (measured without the ellipsis, which would cut the text
// to the empty rectangle the measure starts from, and without vertical centring, which moves the
// measured line's top into the empty rectangle).
// The canvas's font is selected for the measure: the DC may still hold another (the one it was made
// with), which measured the text too narrow and cut it short.
TPoint TextExtent(TCanvas& canvas, const AnsiString& text, UINT flags) {
  if (text.empty()) return TPoint{0, 0};
  const WideString wide = Cp1250ToUtf16(text);
  RECT r{0, 0, 0, 0};
  const HDC dc = canvas.Handle();
  const HGDIOBJ previous = SelectObject(dc, canvas.Font().Handle());
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<int>(wide.size()), &r,
            (flags & ~static_cast<UINT>(DT_END_ELLIPSIS | DT_VCENTER)) | DT_CALCRECT);
  SelectObject(dc, previous);
  return TPoint{r.right - r.left, r.bottom - r.top};
}

// The skin's border mode 1: an extended border window's image carries the title too.
bool BorderModeOne(const TsSkinManager& manager, const TskFrameInput& frame) {
  return frame.BorderWindow && manager.SkinData.BorderMode == 1;
}

}  // namespace

TskFramePainter::TskFramePainter(TsCommonData& skinData, IskFramePainterHost& host) : skinData_(skinData), host_(host) {}

TskFramePainter::~TskFramePainter() = default;

void TskFramePainter::KeepPictures() {
  titleBg_ = std::make_unique<TBitmap>();
  menuBar_ = std::make_unique<TBitmap>();
  menuBar_->SetPixelFormat(pf32bit);
}

void TskFramePainter::DropCaptionGlow() {
  captionGlow_[0].reset();
  captionGlow_[1].reset();
}

void TskFramePainter::PaintExtBorderImage(const TskFramePaintInput& in, const TskTitlePaintInput& title, Integer state) {
  const TskFrameInput& frame = in.Frame;
  TsSkinManager* manager = in.Manager;
  TBitmap* cache = Picture();
  if (manager == nullptr || cache == nullptr || !frame.BorderWindow) return;
  const TskShadowOwner owner{skinData_.SectionIndex, skinData_.SkinSection(), skinData_.BorderMaskIndex,
                             in.TitleSection, in.DrawnActive};
  const TskShadowImage from = PaintShadowBand(*manager, frame, owner, *cache);
  if (from.Empty()) return;
  const TsPixelView to = PixelViewOf(*cache);
  if (BorderModeOne(*manager, frame)) {
    PaintTitle(in, title, state);
    PaintCaptionText(in, title, state);
  } else {
    TakeFrameCornersFromShadow(*manager, frame, owner, to, from);
  }
  if (Wow64WithoutComposition() && manager->SkinData.Version < 7.51) CorrectShadowAlpha(to);
}

bool TskFramePainter::PaintFormFrame() {
  const TskFramePaintInput in = host_.FramePaintInput();
  TsSkinManager* manager = in.Manager;
  TCustomForm* form = in.Form;
  if (form == nullptr || manager == nullptr || !form->HandleAllocated()) return false;
  if (form->ControlState().Contains(csCreating) || in.Animating || skinData_.SectionIndex < 0) return false;
  const TskFrameInput& frame = in.Frame;
  const Integer width = FrameCacheWidth(frame);
  const Integer height = FrameCacheHeight(frame);
  if (width <= 0 || height <= 0) return false;
  const TsGeneralData& section = manager->gd[static_cast<size_t>(skinData_.SectionIndex)];
  const Integer state = std::min<Integer>(in.DrawnActive ? 1 : 0, section.States - 1);
  if (!HasPicture()) {
    MakePicture(width, height);
    skinData_.UpdateSkinState(false);
    if (!form->ComponentState().Contains(csLoading)) {
      TMessage repaint{SkinCommandMessage, SkinCommandWParam(scGetSkinState), 1, 0};
      BroadcastToChildControls(form, repaint);
    }
  }
  // A maximized child coming up changes the frame's menu bar (its icon and buttons) once it shows: the
  // picture waits for that bar rather than painting the one going away.
  if (in.WaitsForMaximizedChild) return false;
  if (!skinData_.BackgroundDirty) return true;

  TBitmap& cache = *Picture();
  const TskTitlePaintInput title = host_.LayOutTitle();
  host_.FramePaintBegins();
  const TRect frameRect = FrameRect(frame);
  const Integer stateBits = skinData_.StateBits;
  // A picture that is painted whole below (cleared around a border window's frame, or the section
  // over all of it) keeps nothing of its last size: each size step of a drag would copy it for nothing.
  const bool paintedWhole = frame.BorderWindow || ((stateBits & ssPlainBackground) == 0 && frameRect.Left == 0 &&
                                                   frameRect.Top == 0 && frameRect.Right == width &&
                                                   frameRect.Bottom == height);
  if (paintedWhole) {
    cache.SetSizeUnkept(width, height);
  } else {
    cache.SetSize(width, height);
  }
  // Behind the frame: what the parent shows (a form inside another control), else nothing.
  TskBgInfo background{};
  if (form->Parent() != nullptr) {
    TskBgRequest request;
    GetParentBgFromControl(request, form->Parent(), false);
    if (request.AnswerKind == bgColorKey) {
      skinData_.SetUpdating(true);  // the parent cannot tell yet: the next painting tries again
      return false;
    }
    background = BgInfoFromReply(request);
  }
  if (frame.BorderWindow) {
    // Around the frame only the shadow shows: it starts out clear.
    GdiFlush();
    const TsPixelView view = PixelViewOf(cache);
    for (Integer y = 0; y < view.Height; ++y) std::fill_n(view.Row(y), view.Width, 0u);
  }
  const bool modeOne = BorderModeOne(*manager, frame);
  if ((stateBits & ssPlainBackground) != 0) {
    bool border = true;
    if (frame.BorderWindow) {
      GdiFlush();
      FillBitmapRectArgb(PixelViewOf(cache), frameRect, static_cast<Integer>(ColorToRGB(form->Color())), 255);
      border = !modeOne && manager->IsValidMaskIndex(skinData_.BorderMaskIndex);
    } else {
      const Integer strip = frame.CaptionHeightExt + FrameSysBorderWidth(frame, true) + frame.BorderWidth +
                            frame.MenuLines * frame.MenuLineHeight + 1;
      cache.Canvas().Brush().SetColor(form->Color());
      cache.Canvas().FillRect(TRect{0, 0, width, strip});
    }
    if (border) {
      TRect inner;
      PaintControlBorder(cache.Canvas().Handle(), frameRect, 0, inner, state, skinData_);
    }
  } else if (in.Bordered || (form->Parent() != nullptr && !modeOne)) {
    skinData_.PaintOwnSection(background, true, cache, TPoint{form->Left(), form->Top()}, frameRect, state);
  } else {
    GdiFlush();
    const TsPixelView view = PixelViewOf(cache);
    PaintSectionFill(SectionSkinOf(*manager), skinData_.SectionIndex, skinData_.SkinSection(), BgPixelsOf(background),
                     clKeyColor, -1, -1, view, 0, 0, frameRect, state);
  }
  GdiFlush();
  // The size grip in the client area's bottom-right corner.
  // A plain frame is "active" when drawn active: the provider's skin data has no control whose focus
  // or mouse would tell.
  const bool clearOrActive = (stateBits & ssPlainBackground) == 0 || in.DrawnActive;
  if (in.GripVisible && clearOrActive && manager->IsValidMaskIndex(manager->ConstData.GripImage)) {
    const TsMaskData& grip = manager->ma[static_cast<size_t>(manager->ConstData.GripImage)];
    const TsPixelView view = PixelViewOf(cache);
    TsBgPixels bg;
    bg.Bitmap = view;
    PaintMaskGlyph(view, in.GripAt.X, in.GripAt.Y, 0, bg, grip, SkinPixelsOf(*manager).ImageOf(grip), 1);
  }
  if (!modeOne) PaintTitle(in, title, state);
  if (in.PaintsMenuLine) PaintMenuLine(in, host_.LayOutMenuLine(frame), state);
  if (frame.BorderWindow && !modeOne) PaintCaptionText(in, title, state);
  PaintMDIArea(in);
  PaintExtBorderImage(in, title, state);  // in border mode 1 the title and caption follow the image
  if (!frame.BorderWindow) PaintCaptionText(in, title, state);
  if (frame.CaptionHeightExt > 0 && in.DrawNonClientArea) {
    SaveButtonsArea(true, title.Title);
    PaintTitleButtons(in, title);
  }
  host_.FramePaintEnds();
  skinData_.BackgroundDirty = false;
  // What the form paints itself lands in the picture at the client area's place.
  if (form->OnPaint && clearOrActive) {
    TCanvas& canvas = form->Canvas();
    const HDC saved = canvas.HandleAllocated() ? canvas.Handle() : nullptr;
    const HDC dc = cache.Canvas().Handle();
    const int savedState = SaveDC(dc);
    SetWindowOrgEx(dc, -FrameClientOffsetX(frame), -FrameClientOffsetY(frame), nullptr);
    canvas.SetHandle(dc);
    TryFinally([&] { form->OnPaint(form); },
               [&] {
                 canvas.SetHandle(saved);
                 RestoreDC(dc, savedState);
               });
  }
  FirstInitialized = true;
  skinData_.SetUpdating(false);
  return true;
}

void TskFramePainter::PaintTitle(const TskFramePaintInput& in, const TskTitlePaintInput& titleIn, Integer state) {
  const TskFrameInput& frame = in.Frame;
  TsSkinManager* manager = in.Manager;
  TBitmap* cache = Picture();
  if (manager == nullptr || cache == nullptr || frame.CaptionHeightExt <= 0 || !in.DrawNonClientArea) return;
  const Integer title = in.TitleSection;
  const TRect frameRect = FrameRect(frame);
  if (manager->IsValidSkinIndex(title) && !BorderModeOne(*manager, frame)) {
    TRect r{frameRect.Left, frameRect.Top, frameRect.Right, FrameTitleBottom(frame)};
    if (frame.Iconic && !frame.MainForm) r = frameRect;
    GdiFlush();
    const TsPixelView view = PixelViewOf(*cache);
    TsBgPixels bg;
    bg.Bitmap = view;
    PaintSectionItem(SectionSkinOf(*manager), title, manager->gd[static_cast<size_t>(title)].ClassName, bg, -1, -1, view,
                     r.Left, r.Top, r, state, true);
  }
  PaintTitleIcon(titleIn);
  // The title bar mask behind the buttons, a state width wider than them on both sides.
  if (titleIn.VisibleSysButtons > 0) {
    const Integer bar = manager->GetMaskIndex(skinData_.SectionIndex, skinData_.SkinSection(), "TITLEBAR");
    if (manager->IsValidMaskIndex(bar)) {
      const TsMaskData& mask = manager->ma[static_cast<size_t>(bar)];
      const Integer stripWidth = 2 * MaskStateWidth(mask) + titleIn.ButtonsWidth;
      const Integer cacheWidth = FrameCacheWidth(frame);
      GdiFlush();
      const TsPixelView view = PixelViewOf(*cache);
      TsBgPixels bg;
      bg.Bitmap = view;
      PaintMaskImage(view, TRect{cacheWidth - stripWidth, 0, cacheWidth, frame.CaptionHeightExt + FrameSysBorderWidthNoExt(frame)},
                     state, mask, SkinPixelsOf(*manager).ImageOf(mask), bg);
    }
  }
}

void TskFramePainter::PaintCaptionText(const TskFramePaintInput& frameIn, const TskTitlePaintInput& titleIn, Integer state) {
  const TskFrameInput& frame = frameIn.Frame;
  CaptionTextBounds = TRect{};
  TsSkinManager* manager = frameIn.Manager;
  TBitmap* cache = Picture();
  if (manager == nullptr || cache == nullptr || frame.CaptionHeightExt <= 0 || !frameIn.DrawNonClientArea) return;
  const bool active = frameIn.DrawnActive;
  TCanvas& canvas = cache->Canvas();
  UseCaptionFont(canvas);
  const AnsiString caption = titleIn.ShowCaption ? frameIn.Form->Caption() : AnsiString();
  const UINT flags = kCaptionFlags;  // the forms read left to right (DT_RTLREADING otherwise)
  const TPoint captionSize = TextExtent(canvas, caption, flags);
  TskCaptionInput in;
  in.IconWidth = titleIn.IconVisible ? titleIn.CaptionIcon.Width() : 0;
  in.BILeft = manager->SkinData.BILeftMargin;
  in.CaptionSection = manager->IsValidSkinIndex(titleIn.CaptionSection);
  in.ButtonsWidth = titleIn.ButtonsWidth;
  {
    const TskTitleInput& title = titleIn.Title;
    in.Centre = TitleCentre(title);
    in.TitleHeight = title.TitleHeight;
    in.MaxHeight = title.MaxHeight != 0 ? title.MaxHeight : title.TitleHeight;
    in.CenterOffset = title.CenterOffset;
  }
  // The caption's line height as measured in the caption font (the font's LOGFONT height is negative:
  // a character height, not a line).
  in.TextHeight = captionSize.Y > 0 ? captionSize.Y : std::abs(GetCaptionFontHeight());
  in.CaptionWidth = captionSize.X;
  TPoint addedSize{0, 0};
  const AnsiString& added = titleIn.AddedText;
  if (!added.empty()) {
    TBitmap measure;
    measure.Canvas().SetFont(*titleIn.AddedFont);
    addedSize = TextExtent(measure.Canvas(), added, flags);
    in.AddedWidth = addedSize.X;
  }
  in.Alignment = titleIn.CaptionAlignment;
  if (titleIn.TitleBar) {
    in.TitleBar = true;
    in.BarLeft = titleIn.BarLeft;
    in.BarRight = titleIn.BarRight;
    in.BarLeftWidth = titleIn.BarLeftWidth;
    in.BarRightWidth = titleIn.BarRightWidth;
  }
  TRect r = CaptionTextRect(frame, in);
  if (r.IsEmpty()) return;
  const Integer title = frameIn.TitleSection;
  Integer textSection = title;
  if (!caption.empty()) {
    TRect text = r;
    text.Right = std::min(r.Right, r.Left + captionSize.X);
    text.Bottom = std::min(r.Bottom, r.Top + std::max(captionSize.Y, in.TextHeight));
    if (in.CaptionSection) {
      // The caption's own section under the text, over the title as it is painted.
      const TRect under{text.Left - 4, text.Top - 2, text.Right + 4, text.Bottom + 2};
      GdiFlush();
      const TsPixelView view = PixelViewOf(*cache);
      TsBgPixels bg;
      bg.Bitmap = view;
      PaintSectionItem(SectionSkinOf(*manager), titleIn.CaptionSection, "CAPTION", bg, -1, -1, view, under.Left, under.Top,
                       under, state, true);
      textSection = titleIn.CaptionSection;
    }
    DrawCaptionGlow(*cache, *manager, textSection, active, Cp1250ToUtf16(caption), text, captionGlow_[active ? 1 : 0], flags);
    canvas.Brush().SetStyle(bsClear);
    if (frame.BorderWindow) {
      // The border window shows the picture's alpha: the text's pixels must come out opaque.
      DrawSkinText(*cache, Cp1250ToUtf16(caption), true, manager, active, textSection, flags, text);
    } else {
      DrawSectionText(canvas, caption, frameIn.Form->Enabled(), manager, active ? 1 : 0, textSection, flags, text);
    }
    CaptionTextBounds = text;
    r.Left = text.Right;
  }
  // The added title after the caption, in its own font.
  if (!added.empty()) {
    r.Left += 4;
    r.Right = r.Left + addedSize.X + 4;
    if (r.Left + 8 >= r.Right) return;
    canvas.SetFont(*titleIn.AddedFont);
    const Integer titleNormal = manager->IsValidSkinIndex(title) ? manager->gd[static_cast<size_t>(title)].Props[0].TextColor : -1;
    const Integer titleActive = manager->IsValidSkinIndex(title) ? manager->gd[static_cast<size_t>(title)].Props[1].TextColor : -1;
    const TColor fontColor = titleIn.AddedFont->Color();
    const bool own = fontColor != clNone && fontColor != clWindowText;
    const auto color = static_cast<TColor>(AddedTitleColor(own, static_cast<Integer>(own ? ColorToRGB(fontColor) : fontColor),
                                                           active, titleNormal, titleActive));
    canvas.Font().SetColor(color);
    canvas.Brush().SetStyle(bsClear);
    if (frame.BorderWindow) {
      DrawSkinText(*cache, Cp1250ToUtf16(added), false, manager, false, -1, flags, r);
      return;
    }
    const WideString wide = Cp1250ToUtf16(added);
    RECT out{r.Left, r.Top, r.Right, r.Bottom};
    SetBkMode(canvas.Handle(), TRANSPARENT);
    SetTextColor(canvas.Handle(), static_cast<COLORREF>(ColorToRGB(color)));
    DrawTextW(canvas.Handle(), reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<int>(wide.size()), &out, flags);
  }
}

void TskFramePainter::SaveButtonsArea(bool whole) { SaveButtonsArea(whole, host_.TitlePaintInput().Title); }

void TskFramePainter::SaveButtonsArea(bool whole, const TskTitleInput& in) {
  TBitmap* cache = Picture();
  if (cache == nullptr || titleBg_ == nullptr) return;
  const Integer width = std::min<Integer>(in.SysBorderWidth + ::ButtonsWidth(in) + 10, cache->Width() - 1);
  const Integer height = std::min<Integer>(in.SysBorderWidthNoExt + in.CaptionHeight + in.FrameWidth, cache->Height());
  if (width <= 0 || height <= 0) return;
  titleBg_->SetPixelFormat(cache->PixelFormat());
  titleBg_->SetSize(width, height);
  savedTitleRows_ = whole ? height : std::min<Integer>(height, in.SysBorderWidthNoExt + in.CaptionHeight);
  BitBlt(titleBg_->Canvas().Handle(), 0, 0, width, savedTitleRows_, cache->Canvas().Handle(),
         cache->Width() - width - 1, 0, SRCCOPY);
}

// Only the rows that were saved go back: the rest of the bitmap holds nothing of this cache.
void TskFramePainter::RestoreButtonsArea() {
  TBitmap* cache = Picture();
  if (cache == nullptr || titleBg_ == nullptr || titleBg_->Empty() || savedTitleRows_ <= 0) return;
  BitBlt(cache->Canvas().Handle(), cache->Width() - titleBg_->Width() - 1, 0, titleBg_->Width(), savedTitleRows_,
         titleBg_->Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskFramePainter::RestoreButtonBackground(const TRect& r) {
  TBitmap* cache = Picture();
  if (cache == nullptr || titleBg_ == nullptr || titleBg_->Empty()) return;
  const Integer stripLeft = cache->Width() - titleBg_->Width() - 1;
  BitBlt(cache->Canvas().Handle(), r.Left, r.Top, r.Width(), r.Height(), titleBg_->Canvas().Handle(), r.Left - stripLeft,
         r.Top, SRCCOPY);
}

void TskFramePainter::KeepMenuBar(Integer width, Integer height, TPoint from) {
  TBitmap* cache = Picture();
  if (cache == nullptr) return;
  if (!menuBar_) {
    menuBar_ = std::make_unique<TBitmap>();
    menuBar_->SetPixelFormat(pf32bit);
  }
  menuBar_->SetSize(width, height);
  BitBlt(menuBar_->Canvas().Handle(), 0, 0, width, height, cache->Canvas().Handle(), from.X, from.Y, SRCCOPY);
}
