/*
 * Derives a skinned form's frame numbers from one TskFrameInput: the cache picture's size, the
 * title height, the client area's offsets in the picture and the caption text's rectangle. With a
 * border window, the picture grows by the extended border and the shadow, and offsets count from
 * the picture's corner. Without one, they come from the window's and the client's sizes. Each
 * function only computes from its inputs.
 */
#include "skin/forms/sFrameGeometry.h"

#include <algorithm>

#include "skin/manager/sPixelRoutines.h"

namespace {
constexpr Integer kCaptionGap = 4;   // between the icon and the caption
constexpr Integer kButtonsGap = 12;  // between the caption and the buttons
constexpr Integer kTitleBarTextGap = 8;  // between a title bar's left or right items and the caption
}  // namespace

Integer FrameSysBorderWidth(const TskFrameInput& in, bool withExt) {
  // The extended width counts only when it is asked for, the form has a border window and that
  // width is nonzero; otherwise the plain frame is used.
  if (withExt && in.BorderWindow && in.ExtBorderWidth != 0) return in.ExtBorderWidth;
  return in.PlainFrame;
}

Integer FrameSysBorderWidthNoExt(const TskFrameInput& in) { return in.BorderWindow ? 0 : FrameSysBorderWidth(in, true); }

Integer BorderFormSideOffset(const TskFrameInput& in) {
  // Example: extended width 8 and plain frame 4 give a side offset of 4.
  return in.BorderWindow ? FrameSysBorderWidth(in, true) - in.PlainFrame : 0;
}

Integer BorderFormTopOffset(const TskFrameInput& in) {
  return in.BorderWindow ? in.CaptionHeightExt - in.CaptionHeight - in.PlainFrame : 0;
}

Integer FrameCacheWidth(const TskFrameInput& in) {
  // Example: form width 400, side offset 4 and shadow 10 left and 10 right give 400 + 8 + 20 =
  // 428.
  Integer width = in.Iconic && !in.MainForm ? in.WindowWidth : in.FormWidth + 2 * BorderFormSideOffset(in);
  return width + in.Shadow.Left + in.Shadow.Right;
}

Integer FrameCacheHeight(const TskFrameInput& in) {
  Integer height = in.Iconic && !in.MainForm ? FrameSysBorderWidthNoExt(in) + in.CaptionHeightExt + 2 : in.FormHeight;
  if (in.BorderWindow) {
    height += BorderFormSideOffset(in) + BorderFormTopOffset(in) + in.Shadow.Top + in.Shadow.Bottom;
    // One extra row goes under a menu line; for example, form height 300, offsets 4 and 4, shadow
    // 10 and 14 and a menu line give 333.
    if (in.MenuLineHeight != 0) ++height;
  }
  return height;
}

Integer FrameTitleAreaHeight(const TskFrameInput& in) {
  const Integer noExt = FrameSysBorderWidthNoExt(in);
  Integer height;
  if (in.BorderWindow) {
    height = noExt + in.CaptionHeightExt;
  } else {
    const Integer bottom = in.CaptionHeight > 0 || in.HasBorder ? noExt + in.BorderWidth : 0;
    // Clamped at zero when there are fewer non-client rows than the bottom border counts.
    height = std::max<Integer>(in.WindowHeight - in.ClientHeight - bottom, 0);
  }
  if (in.Iconic) height += noExt;
  return height - in.HScrollHeight;
}

Integer FrameClientOffsetX(const TskFrameInput& in) {
  if (in.BorderWindow) return FrameSysBorderWidth(in, true) + in.BorderWidth + in.Shadow.Left;
  // Both sides are taken as equal: window 416, client 400 and no scroll bar give 8.
  return (in.WindowWidth - in.ClientWidth - in.VScrollWidth) / 2;
}

Integer FrameClientOffsetY(const TskFrameInput& in) {
  if (in.BorderWindow) {
    return in.CaptionHeightExt + in.MenuLines * in.MenuLineHeight + in.BorderWidth + in.Shadow.Top +
           (in.MenuLineHeight != 0 ? 1 : 0);
  }
  const Integer bottom = in.HasBorder ? FrameSysBorderWidth(in, true) + in.BorderWidth : 0;
  return in.WindowHeight - in.ClientHeight - bottom - in.HScrollHeight;
}

Integer FrameTitleBottom(const TskFrameInput& in) {
  return FrameSysBorderWidthNoExt(in) + in.CaptionHeightExt + in.Shadow.Top;
}

TRect FrameRect(const TskFrameInput& in) {
  return TRect{in.Shadow.Left, in.Shadow.Top, FrameCacheWidth(in) - in.Shadow.Right,
               FrameCacheHeight(in) - in.Shadow.Bottom};
}

TRect CaptionTextRect(const TskFrameInput& frame, const TskCaptionInput& in) {
  TRect r;
  r.Left = FrameSysBorderWidth(frame, true) + in.IconWidth + in.BILeft + frame.Shadow.Left +
           (in.CaptionSection ? 2 : 0) + kCaptionGap;
  r.Right = FrameCacheWidth(frame) - in.ButtonsWidth - frame.Shadow.Right - kButtonsGap;
  if (in.TitleBar) {
    r.Left = in.BarLeft + in.BarLeftWidth + kTitleBarTextGap;
    r.Right = in.BarRight - in.BarRightWidth - kTitleBarTextGap;
  }
  r.Bottom = FrameTitleBottom(frame);
  if (frame.BorderWindow) {
    Integer down = in.CenterOffset;
    if (frame.Maximized && in.MaxHeight != in.TitleHeight) down += (in.TitleHeight - in.MaxHeight) / 2;
    r.Bottom += down;
  }
  // The text's top sits on the title's centre (which already holds a border window's centre offset).
  r.Top = in.Centre - in.TextHeight / 2;
  TAlignment alignment = in.Alignment;
  if (in.RightToLeft && alignment != taCenter) alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  // The 4 pixels of slack count in the alignment. For a 200-wide rectangle at 30 and a 100-wide
  // caption, right-justified text moves its left edge to 126; centred text moves the left edge to
  // 78 and the right edge to 178.
  const Integer needed = in.CaptionWidth + in.AddedWidth + 4;
  if (alignment == taRightJustify) {
    // A caption at least as wide as the rectangle stays at its left edge.
    if (needed < r.Width()) r.Left = r.Right - needed;
  } else if (alignment == taCenter) {
    r.Left = std::max(r.Left, r.Left + (r.Width() - needed) / 2);
    r.Right = std::min(r.Left + in.CaptionWidth, r.Right);
  }
  return r;
}

Integer AddedTitleColor(bool ownColor, Integer fontColor, bool active, Integer titleNormal, Integer titleActive) {
  const Integer title = active ? titleActive : titleNormal;
  // A negative colour means the title section gives none; an own colour on an inactive title is
  // blended half and half with the section's normal text colour.
  if (!ownColor) return title >= 0 ? title : fontColor;
  return active || titleNormal < 0 ? fontColor : BlendColors(fontColor, titleNormal, 0.5);
}
