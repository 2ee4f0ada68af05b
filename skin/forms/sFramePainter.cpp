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
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinText.h"
#include "skin/forms/sVclUtils.h"
#include "skin/forms/skTitleBar.h"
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

TskFramePainter::TskFramePainter(TsSkinProvider& provider) : provider_(provider) {}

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

void TskFramePainter::PaintExtBorderImage(const TskFrameInput& frame, Integer state) {
  TsSkinProvider& p = provider_;
  TsSkinManager* manager = p.Manager();
  TBitmap* cache = p.skinData_->CacheBitmap.get();
  if (manager == nullptr || cache == nullptr || !frame.BorderWindow) return;
  const TskShadowOwner owner{p.skinData_->SectionIndex, p.skinData_->SkinSection(), p.skinData_->BorderMaskIndex,
                             p.titleSectionIndex_, p.drawnActive_};
  const TskShadowImage from = PaintShadowBand(*manager, frame, owner, *cache);
  if (from.Empty()) return;
  const TsPixelView to = PixelViewOf(*cache);
  if (BorderModeOne(*manager, frame)) {
    PaintTitle(frame, state);
    PaintCaptionText(frame, state);
  } else {
    TakeFrameCornersFromShadow(*manager, frame, owner, to, from);
  }
  if (Wow64WithoutComposition() && manager->SkinData.Version < 7.51) CorrectShadowAlpha(to);
}

bool TskFramePainter::PaintFormFrame() {
  TsSkinProvider& p = provider_;
  TsSkinManager* manager = p.Manager();
  if (p.ProviderForm() == nullptr || manager == nullptr || !p.ProviderForm()->HandleAllocated()) return false;
  if (p.ProviderForm()->ControlState().Contains(csCreating) ||
      p.anim_.State.HasAny({TskFormState::BlendMoving, TskFormState::AnimHiding}) || p.skinData_->SectionIndex < 0)
    return false;
  const TskFrameInput frame = p.FrameInput();
  const Integer width = FrameCacheWidth(frame);
  const Integer height = FrameCacheHeight(frame);
  if (width <= 0 || height <= 0) return false;
  const TsGeneralData& section = manager->gd[static_cast<size_t>(p.skinData_->SectionIndex)];
  const Integer state = std::min<Integer>(p.drawnActive_ ? 1 : 0, section.States - 1);
  if (!p.skinData_->CacheBitmap) {
    p.skinData_->CacheBitmap = std::make_unique<TBitmap>();
    p.skinData_->CacheBitmap->SetPixelFormat(pf32bit);
    p.skinData_->CacheBitmap->SetSize(width, height);
    p.skinData_->UpdateSkinState(false);
    if (!p.ProviderForm()->ComponentState().Contains(csLoading)) {
      TMessage repaint{SkinCommandMessage, SkinCommandWParam(scGetSkinState), 1, 0};
      BroadcastToChildControls(p.ProviderForm(), repaint);
    }
  }
  // A maximized child coming up changes the frame's menu bar (its icon and buttons) once it shows: the
  // picture waits for that bar rather than painting the one going away.
  if (p.MenuLineDirty() && p.ProviderForm()->FormStyle() == fsMDIForm) {
    const TCustomForm* child = p.MaximizedMDIChild();
    if (child != nullptr && child->FormState().Contains(fsShowing)) return false;
  }
  if (!p.skinData_->BackgroundDirty) return true;

  TBitmap& cache = *p.skinData_->CacheBitmap;
  p.UpdateTitleLayout();
  p.regionChanged_ = true;
  cache.SetSize(width, height);
  const TRect frameRect = FrameRect(frame);
  // Behind the frame: what the parent shows (a form inside another control), else nothing.
  TskBgInfo background{};
  if (p.ProviderForm()->Parent() != nullptr) {
    TskBgRequest request;
    GetParentBgFromControl(request, p.ProviderForm()->Parent(), false);
    if (request.AnswerKind == bgColorKey) {
      p.skinData_->SetUpdating(true);  // the parent cannot tell yet: the next painting tries again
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
  const Integer stateBits = p.skinData_->StateBits;
  const bool modeOne = BorderModeOne(*manager, frame);
  if ((stateBits & ssPlainBackground) != 0) {
    bool border = true;
    if (frame.BorderWindow) {
      GdiFlush();
      FillBitmapRectArgb(PixelViewOf(cache), frameRect, static_cast<Integer>(ColorToRGB(p.ProviderForm()->Color())), 255);
      border = !modeOne && manager->IsValidMaskIndex(p.skinData_->BorderMaskIndex);
    } else {
      const Integer strip = frame.CaptionHeightExt + FrameSysBorderWidth(frame, true) + frame.BorderWidth +
                            frame.MenuLines * frame.MenuLineHeight + 1;
      cache.Canvas().Brush().SetColor(p.ProviderForm()->Color());
      cache.Canvas().FillRect(TRect{0, 0, width, strip});
    }
    if (border) {
      TRect inner;
      PaintControlBorder(cache.Canvas().Handle(), frameRect, 0, inner, state, *p.skinData_);
    }
  } else if (p.IsBordered() || (p.ProviderForm()->Parent() != nullptr && !modeOne)) {
    p.skinData_->PaintOwnSection(background, true, cache, TPoint{p.ProviderForm()->Left(), p.ProviderForm()->Top()}, frameRect, state);
  } else {
    GdiFlush();
    const TsPixelView view = PixelViewOf(cache);
    PaintSectionFill(SectionSkinOf(*manager), p.skinData_->SectionIndex, p.skinData_->SkinSection(), BgPixelsOf(background),
                     clKeyColor, -1, -1, view, 0, 0, frameRect, state);
  }
  GdiFlush();
  // The size grip in the client area's bottom-right corner.
  // A plain frame is "active" when drawn active: the provider's skin data has no control whose focus
  // or mouse would tell.
  const bool clearOrActive = (stateBits & ssPlainBackground) == 0 || p.drawnActive_;
  if (p.GripVisible() && clearOrActive && manager->IsValidMaskIndex(manager->ConstData.GripImage)) {
    const TsMaskData& grip = manager->ma[static_cast<size_t>(manager->ConstData.GripImage)];
    const TPoint at = p.GripPosition(manager->ConstData.GripImage);
    const TsPixelView view = PixelViewOf(cache);
    TsBgPixels bg;
    bg.Bitmap = view;
    PaintMaskGlyph(view, at.X, at.Y, 0, bg, grip, SkinPixelsOf(*manager).ImageOf(grip), 1);
  }
  if (!modeOne) PaintTitle(frame, state);
  // The menu line and an MDI frame's client area (sSkinProviderMenus.cpp).
  if (p.drawNonClientArea_ && manager->SkinnedPopups() && p.HasMenuLine() && p.MenuPresent())
    p.PaintMenuLine(frame, state);
  if (frame.BorderWindow && !modeOne) PaintCaptionText(frame, state);
  if (p.MDIHelper() != nullptr) p.PaintMDIArea(frame);
  PaintExtBorderImage(frame, state);  // in border mode 1 the title and caption follow the image
  if (!frame.BorderWindow) PaintCaptionText(frame, state);
  if (frame.CaptionHeightExt > 0 && p.drawNonClientArea_) {
    SaveButtonsArea(true);
    p.PaintTitleButtons();
  }
  p.menuLineDirty_ = false;
  p.skinData_->BackgroundDirty = false;
  // What the form paints itself lands in the picture at the client area's place.
  if (p.ProviderForm()->OnPaint && clearOrActive) {
    TCanvas& canvas = p.ProviderForm()->Canvas();
    const HDC saved = canvas.HandleAllocated() ? canvas.Handle() : nullptr;
    const HDC dc = cache.Canvas().Handle();
    const int savedState = SaveDC(dc);
    SetWindowOrgEx(dc, -FrameClientOffsetX(frame), -FrameClientOffsetY(frame), nullptr);
    canvas.SetHandle(dc);
    TryFinally([&] { p.ProviderForm()->OnPaint(p.ProviderForm()); },
               [&] {
                 canvas.SetHandle(saved);
                 RestoreDC(dc, savedState);
               });
  }
  FirstInitialized = true;
  p.skinData_->SetUpdating(false);
  return true;
}

void TskFramePainter::PaintTitle(const TskFrameInput& frame, Integer state) {
  TsSkinProvider& p = provider_;
  TsSkinManager* manager = p.Manager();
  TBitmap* cache = p.skinData_->CacheBitmap.get();
  if (manager == nullptr || cache == nullptr || frame.CaptionHeightExt <= 0 || !p.drawNonClientArea_) return;
  const Integer title = p.TitleSkinIndex();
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
  p.PaintTitleIcon();
  // The title bar mask behind the buttons, a state width wider than them on both sides.
  if (p.VisibleSysButtonCount() > 0) {
    const Integer bar = manager->GetMaskIndex(p.skinData_->SectionIndex, p.skinData_->SkinSection(), "TITLEBAR");
    if (manager->IsValidMaskIndex(bar)) {
      const TsMaskData& mask = manager->ma[static_cast<size_t>(bar)];
      const Integer stripWidth = 2 * MaskStateWidth(mask) + p.ButtonsWidth();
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

void TskFramePainter::PaintCaptionText(const TskFrameInput& frame, Integer state) {
  TsSkinProvider& p = provider_;
  CaptionTextBounds = TRect{};
  TsSkinManager* manager = p.Manager();
  TBitmap* cache = p.skinData_->CacheBitmap.get();
  if (manager == nullptr || cache == nullptr || frame.CaptionHeightExt <= 0 || !p.drawNonClientArea_) return;
  TCanvas& canvas = cache->Canvas();
  UseCaptionFont(canvas);
  const bool showCaption = p.titleBar_ != nullptr ? p.titleBar_->ShowCaption() : p.addedTitle_->ShowMainCaption();
  const AnsiString caption = showCaption ? p.ProviderForm()->Caption() : AnsiString();
  const UINT flags = kCaptionFlags;  // the forms read left to right (DT_RTLREADING otherwise)
  const TPoint captionSize = TextExtent(canvas, caption, flags);
  TskCaptionInput in;
  in.IconWidth = p.IconVisible() ? p.captionIconRect_.Width() : 0;
  in.BILeft = manager->SkinData.BILeftMargin;
  in.CaptionSection = manager->IsValidSkinIndex(p.captionSectionIndex_);
  in.ButtonsWidth = p.ButtonsWidth();
  {
    const TskTitleInput title = p.TitleInput();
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
  if (!p.addedTitle_->Text().empty()) {
    TBitmap measure;
    measure.Canvas().SetFont(p.addedTitle_->Font());
    addedSize = TextExtent(measure.Canvas(), p.addedTitle_->Text(), flags);
    in.AddedWidth = addedSize.X;
  }
  in.Alignment = p.captionAlignment_;
  if (p.titleBar_ != nullptr) {
    in.TitleBar = true;
    in.BarLeft = p.titleBar_->Area.Left;
    in.BarRight = p.titleBar_->Area.Right;
    in.BarLeftWidth = p.titleBar_->AlignedWidth(tbaLeft);
    in.BarRightWidth = p.titleBar_->AlignedWidth(tbaRight);
  }
  TRect r = CaptionTextRect(frame, in);
  if (r.IsEmpty()) return;
  const Integer title = p.TitleSkinIndex();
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
      PaintSectionItem(SectionSkinOf(*manager), p.captionSectionIndex_, "CAPTION", bg, -1, -1, view, under.Left, under.Top,
                       under, state, true);
      textSection = p.captionSectionIndex_;
    }
    DrawCaptionGlow(*cache, *manager, textSection, p.drawnActive_, Cp1250ToUtf16(caption), text,
                    captionGlow_[p.drawnActive_ ? 1 : 0], flags);
    canvas.Brush().SetStyle(bsClear);
    if (frame.BorderWindow) {
      // The border window shows the picture's alpha: the text's pixels must come out opaque.
      DrawSkinText(*cache, Cp1250ToUtf16(caption), true, manager, p.drawnActive_, textSection, flags, text);
    } else {
      DrawSectionText(canvas, caption, p.ProviderForm()->Enabled(), manager, p.drawnActive_ ? 1 : 0, textSection, flags, text);
    }
    CaptionTextBounds = text;
    r.Left = text.Right;
  }
  // The added title after the caption, in its own font.
  if (!p.addedTitle_->Text().empty()) {
    r.Left += 4;
    r.Right = r.Left + addedSize.X + 4;
    if (r.Left + 8 >= r.Right) return;
    canvas.SetFont(p.addedTitle_->Font());
    const Integer titleNormal = manager->IsValidSkinIndex(title) ? manager->gd[static_cast<size_t>(title)].Props[0].TextColor : -1;
    const Integer titleActive = manager->IsValidSkinIndex(title) ? manager->gd[static_cast<size_t>(title)].Props[1].TextColor : -1;
    const TColor fontColor = p.addedTitle_->Font().Color();
    const bool own = fontColor != clNone && fontColor != clWindowText;
    const auto color = static_cast<TColor>(AddedTitleColor(own, static_cast<Integer>(own ? ColorToRGB(fontColor) : fontColor),
                                                           p.drawnActive_, titleNormal, titleActive));
    canvas.Font().SetColor(color);
    canvas.Brush().SetStyle(bsClear);
    if (frame.BorderWindow) {
      DrawSkinText(*cache, Cp1250ToUtf16(p.addedTitle_->Text()), false, manager, false, -1, flags, r);
      return;
    }
    const WideString wide = Cp1250ToUtf16(p.addedTitle_->Text());
    RECT out{r.Left, r.Top, r.Right, r.Bottom};
    SetBkMode(canvas.Handle(), TRANSPARENT);
    SetTextColor(canvas.Handle(), static_cast<COLORREF>(ColorToRGB(color)));
    DrawTextW(canvas.Handle(), reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<int>(wide.size()), &out, flags);
  }
}

void TskFramePainter::SaveButtonsArea(bool whole) {
  TBitmap* cache = provider_.SkinData().CacheBitmap.get();
  if (cache == nullptr || titleBg_ == nullptr) return;
  const TskTitleInput in = provider_.TitleInput();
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
  TBitmap* cache = provider_.SkinData().CacheBitmap.get();
  if (cache == nullptr || titleBg_ == nullptr || titleBg_->Empty() || savedTitleRows_ <= 0) return;
  BitBlt(cache->Canvas().Handle(), cache->Width() - titleBg_->Width() - 1, 0, titleBg_->Width(), savedTitleRows_,
         titleBg_->Canvas().Handle(), 0, 0, SRCCOPY);
}

void TskFramePainter::RestoreButtonBackground(const TRect& r) {
  TBitmap* cache = provider_.SkinData().CacheBitmap.get();
  if (cache == nullptr || titleBg_ == nullptr || titleBg_->Empty()) return;
  const Integer stripLeft = cache->Width() - titleBg_->Width() - 1;
  BitBlt(cache->Canvas().Handle(), r.Left, r.Top, r.Width(), r.Height(), titleBg_->Canvas().Handle(), r.Left - stripLeft,
         r.Top, SRCCOPY);
}

void TskFramePainter::KeepMenuBar(Integer width, Integer height, TPoint from) {
  TBitmap* cache = provider_.SkinData().CacheBitmap.get();
  if (cache == nullptr) return;
  if (!menuBar_) {
    menuBar_ = std::make_unique<TBitmap>();
    menuBar_->SetPixelFormat(pf32bit);
  }
  menuBar_->SetSize(width, height);
  BitBlt(menuBar_->Canvas().Handle(), 0, 0, width, height, cache->Canvas().Handle(), from.X, from.Y, SRCCOPY);
}
