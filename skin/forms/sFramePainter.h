// The frame painter of a skinned form: it keeps the pictures the frame is painted from (the form's cache,
// the title strip under the buttons, the menu line, the caption's glow masks), paints the frame into the
// cache, and alone decides how the picture reaches the screen: through the extended border window when
// the form has one, else into the form's own window. It paints from the inputs its owner builds for each
// painting (sFramePaintInput.h) and knows nothing else of the owner; it answers no message.
#pragma once
#include <windows.h>
#include <memory>

#include "skin/forms/sFramePaintInput.h"
#include "skin/forms/sFrameGeometry.h"
#include "vcl/rtl/Types.h"

class TBitmap;
class TCanvas;
class TsCommonData;
class TskTitleBarItem;

// A rectangle of the frame's picture handed out for drawing: the picture's canvas clipped to the
// rectangle (coordinates stay the picture's); the clip the canvas had comes back when the region goes.
// Empty (false) when there is no picture to draw into.
class TskPictureRegion {
 public:
  TskPictureRegion(TBitmap* picture, const TRect& r);
  ~TskPictureRegion();
  TskPictureRegion(const TskPictureRegion&) = delete;
  TskPictureRegion& operator=(const TskPictureRegion&) = delete;
  explicit operator bool() const { return picture_ != nullptr; }
  TCanvas& Canvas() const;
  HDC DC() const;

 private:
  TBitmap* picture_;
  HRGN priorClip_ = nullptr;  // the canvas's clip before the region, nil when it had none
};

class TskFramePainter {
 public:
  TskFramePainter(const TskFramePainter&) = delete;
  TskFramePainter& operator=(const TskFramePainter&) = delete;
  // skinData: the form's skin data, whose cache is the frame's picture; host: the painter's owner.
  TskFramePainter(TsCommonData& skinData, IskFramePainterHost& host);
  ~TskFramePainter();

  // Makes the title strip's and the menu line's pictures (a provider that skins its form; an inert or
  // design-time one keeps none, and nothing is saved or restored for it).
  void KeepPictures();

  // ---- the frame's picture (sFramePainterPicture.cpp) ----
  // The picture is the form's skin data's CacheBitmap. The painter alone makes, sizes, frees and hands
  // it out: the others read it through Picture, draw into a rectangle of it through Region, or have a
  // part of it copied to a DC.
  // The picture as last painted (nil before the first painting and after FreePicture); for reading.
  TBitmap* Picture() const;
  bool HasPicture() const { return Picture() != nullptr; }
  // The picture's rectangle `from` copied to the DC with its top-left corner at `to`; the whole
  // picture at (0, 0). Nothing without a picture.
  void CopyTo(HDC dc, const TRect& from, TPoint to) const;
  void CopyTo(HDC dc) const;
  // The rectangle of the picture to draw into, for the region's lifetime.
  TskPictureRegion Region(const TRect& r) { return TskPictureRegion(Picture(), r); }
  // The picture goes; the next painting makes it anew.
  void FreePicture();
  // The picture stays made at 0 x 0: a hidden form's picture is painted again when it shows.
  void EmptyPicture();
  // The picture's rows from the height on go (a shorter picture only); the rest is painted anew.
  void KeepTopRows(Integer height);
  // An image of the whole form takes the picture's place: the hide animation shows it.
  void ReplacePicture(std::unique_ptr<TBitmap> image);

  // ---- the frame painted into the cache (sFramePainter.cpp) ----
  // Repaints the cache (the form's skin data's CacheBitmap, made and sized here) while the background-
  // changed flag is set; false when nothing could be painted (the form being made, an animation
  // running, no section, or a parent that cannot answer yet).
  bool PaintFormFrame();
  // The title section, the icon and the title bar mask; the caption text.
  void PaintTitle(const TskFramePaintInput& in, const TskTitlePaintInput& title, Integer state);
  void PaintCaptionText(const TskFramePaintInput& in, const TskTitlePaintInput& title, Integer state);
  // The shadow image of the state around the frame rectangle (with border-window inputs only); in the
  // skin's border mode 1 around the client side, the title and caption then painted over it.
  void PaintExtBorderImage(const TskFramePaintInput& in, const TskTitlePaintInput& title, Integer state);
  // The caption's glow masks go: the caption's text, size or look changed.
  void DropCaptionGlow();

  // ---- the title's own pictures (sFramePainterTitle.cpp) ----
  // The caption icon at its place: the title icon's glyph, else the form's icon.
  void PaintTitleIcon();
  // Over the saved title strip: the system buttons that show, then the user buttons and the title bar's
  // items.
  void PaintTitleButtons();
  // The title bar's items into the cache, from the last to the first, each by its own paint handler;
  // tabs that are down after the others (sFramePainterItems.cpp).
  void PaintTitleItems();
  // One button in its state into the picture over the saved title strip, and onto the screen; dimmed:
  // drawn as a disabled or inactive button.
  void ShowButton(const TskTitleButtonLook& button, const TsSkinManager& manager, bool dimmed);

  // ---- the title strip under the buttons (sFramePainter.cpp) ----
  // Keeps (and puts back) the title strip under the buttons; whole: all its rows.
  void SaveButtonsArea(bool whole);
  void RestoreButtonsArea();
  // The title under one button's rectangle (cache coordinates) comes back from the saved strip.
  void RestoreButtonBackground(const TRect& r);

  // ---- the menu line and an MDI frame's client area (sFramePainterMenuLine.cpp) ----
  // The line's section over its rows, the menu bar picture kept, a maximized MDI child's icon, the bar's
  // items by their own owner-draw handlers, the child's buttons.
  void PaintMenuLine(const TskFramePaintInput& in, const TskMenuLinePaintInput& line, Integer state);
  void PaintMDIArea(const TskFramePaintInput& in);

  // ---- the menu line's picture ----
  // The menu line as painted before its items (nil for an inert provider); the skinned menus draw
  // their bar items over it.
  TBitmap* MenuBar() const { return menuBar_.get(); }
  // The menu line's picture becomes width x height of the cache from its point from (made on first use).
  void KeepMenuBar(Integer width, Integer height, TPoint from);

  // ---- the picture on the screen (sFramePainterOutput.cpp) ----
  // WM_NCPAINT's work: the cache brought up to date and its frame copied to the window's device
  // context (with a border window only the strips the form's own window still shows); false when the
  // provider does not paint the non-client area.
  bool NCPaint();
  // The cache (repainted first when marked changed) copied as four frame strips to a window DC.
  void PaintNonClientToDC(HDC dc);
  // With a border window the frame goes to the screen through it: the picture repainted when flagged
  // (the caption's glow made anew), shown again at the alpha. False without a border window (the form's
  // own window shows the frame).
  bool ShowThroughBorderWindow(bool repaint, Byte alpha = 255);
  // One rectangle of the cache shown again: through the border window, or else copied to the same
  // place of the form's window.
  void ShowRect(const TRect& r);
  // One rectangle of the cache inside the form's own window (the menu line), copied to the window at
  // its place there: the picture less the border window's offsets and shadow margins.
  void CopyInnerRectToWindow(const TRect& r);

  // The frame is painted as an extended border window shows it: the cache grows by the window's
  // offsets and shadow margins and carries the skin's shadow image around the frame.
  bool PaintsForBorderWindow = false;
  bool FirstInitialized = false;  // the frame has been painted once
  TRect CaptionTextBounds;  // where the last painting put the caption text (empty: none)

 private:
  // A new 32-bit picture of the size.
  void MakePicture(Integer width, Integer height);
  void PaintNonClientToDC(HDC dc, const TskFramePaintInput& in);
  // The four wide strips of a borderless sizeable form.
  void PaintBorderlessFrame(HDC dc, const TskFramePaintInput& in);
  // The parts of the picture that a form with a border window still shows in its own window: the menu
  // line strip and the form's BorderWidth strips beside and below the client.
  void PaintInnerStripsToDC(HDC dc, const TskFramePaintInput& in);
  void SaveButtonsArea(bool whole, const TskTitleInput& title);
  void PaintTitleIcon(const TskTitlePaintInput& title);
  void PaintTitleButtons(const TskFramePaintInput& in, const TskTitlePaintInput& title);
  void PaintTitleItems(const TskTitlePaintInput& title);
  // The visible user buttons: mask state and glyph.
  void PaintUserButtons(const TskFramePaintInput& in, const TskTitlePaintInput& title);

  TsCommonData& skinData_;
  IskFramePainterHost& host_;
  std::unique_ptr<TBitmap> titleBg_;  // the title strip under the buttons
  Integer savedTitleRows_ = 0;  // rows of titleBg_ that hold the title strip
  std::unique_ptr<TBitmap> menuBar_;
  std::unique_ptr<TBitmap> captionGlow_[2];  // the caption's glow masks, inactive and active
};

// A title button's mask image of its state at its place in the picture; mode 2 draws it dimmed.
void PaintTitleButtonGlyph(TBitmap& cache, const TsSkinManager& manager, const TskTitleButtonLook& button, Integer mode);
// A title-bar item into the target's rectangle in the item's state; a disabled item at half strength
// over what lies under it (sFramePainterItems.cpp).
void PaintTitleItem(const TskTitleItemPaintInput& in, TskTitleBarItem& item, const TRect& rect, TBitmap& target);
// A button in the normal state shows dimmed on an inactive title or while it is disabled.
Integer TitleButtonPaintMode(const TskTitleButtonLook& button, bool drawnActive);
