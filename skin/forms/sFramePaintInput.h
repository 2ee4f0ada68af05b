// What the frame painter paints from: a value its owner builds for each painting (the frame's numbers,
// the title laid out, the few marks of the form the picture depends on), and the owner's side of a
// painting (the parts of the title it still paints itself, and the marks a painting changes).
#pragma once
#include <windows.h>

#include <vector>

#include "skin/forms/sFrameGeometry.h"
#include "skin/forms/sTitleGeometry.h"
#include "skin/forms/sTitleModel.h"
#include "vcl/rtl/Alignment.h"
#include "vcl/gui/Menus.h"
#include "vcl/rtl/Types.h"

class TBitmap;
class TCustomForm;
class TFont;
class TMenuItem;
class TskBorderForm;
class TsSkinManager;
class TsTitleBar;

// The frame's inputs of one painting.
struct TskFramePaintInput {
  TsSkinManager* Manager = nullptr;
  TCustomForm* Form = nullptr;
  TskBorderForm* BorderWindow = nullptr;  // the extended border window while the form has one
  TskFrameInput Frame;
  bool DrawnActive = false, DrawNonClientArea = true;
  // A border style, WS_CHILD, or an MDI child.
  bool Bordered = false;
  // The frame waits: a blended move or a hiding animation shows pictures of its own, or a maximized MDI
  // child coming up is about to change an MDI frame's menu line.
  bool Animating = false, WaitsForMaximizedChild = false;
  // The menu line is painted (skinned popups, a menu line with a visible item).
  bool PaintsMenuLine = false;
  // An MDI frame's client area (less its aligned controls) in its section, state 0 (no section: none).
  Integer MDIAreaSection = -1;
  TRect MDIArea;
  // The size grip and its corner in the picture.
  bool GripVisible = false;
  TPoint GripAt;
  Integer TitleSection = -1;  // the title's section, resolved
  // A picture made anew draws the child controls again once the form has been painted the first time
  // (the menu line changed, no picture yet, a one-state border, a new size, a borderless form).
  bool RemadeRepaintsControls = false;
  // An MDI child while a maximized sibling covers it: nothing of it shows.
  bool CoveredByMaximizedSibling = false;
  // Inside the form's own window with a border window: the client's offsets in the picture, the menu
  // line's top in the window, the form's top-left corner on the screen.
  Integer ClientOffsetX = 0, ClientOffsetY = 0, MenuLineTop = 0;
  TPoint ScreenOrigin;
};

// One system button as the title shows it (close, maximize, minimize, help).
struct TskTitleButtonLook {
  bool Shown = false, Enabled = true;
  Integer Mask = -1;
  TRect Rect;
  TskButtonState State = btsNormal;
  // A user button's own glyph, centred over its mask (nil: none).
  TBitmap* Glyph = nullptr;
};

// What one title-bar item is painted with: the skin, the form's picture the item lies in, the title's
// look under it.
struct TskTitleItemPaintInput {
  TsSkinManager* Manager = nullptr;
  TBitmap* Cache = nullptr;
  bool DrawnActive = false;
  Integer TitleSection = -1;
  bool UseDefaultCharset = false;  // item captions in the default character set
};

// The title's inputs of one painting, read after the title has been laid out.
struct TskTitlePaintInput {
  TskTitleInput Title;
  Integer CaptionSection = -1;
  // The caption icon's place; its own picture (empty: the form's icon is drawn).
  TRect CaptionIcon;
  bool IconVisible = false;
  TBitmap* IconGlyph = nullptr;
  HICON FormIcon = nullptr;
  Integer VisibleSysButtons = 0, ButtonsWidth = 0;
  bool PaintsSysButtons = false;  // the buttons are drawn: a bordered form with a system menu
  TskTitleButtonLook SysButtons[4];  // TskSysButton order
  std::vector<TskTitleButtonLook> UserButtons;  // the visible ones, in their order
  // The title bar whose items are painted over the buttons' strip (nil: none).
  TsTitleBar* Bar = nullptr;
  // The caption: whether the form's caption shows, its alignment, the title bar's area and the widths of
  // its items aligned left and right (with a title bar).
  bool ShowCaption = true;
  TAlignment CaptionAlignment = taLeftJustify;
  bool TitleBar = false;
  Integer BarLeft = 0, BarRight = 0, BarLeftWidth = 0, BarRightWidth = 0;
  // The text added after the caption, in its own font.
  AnsiString AddedText;
  const TFont* AddedFont = nullptr;
};

// One item of the menu line, drawn by its own owner-draw handler at its place in the picture.
struct TskMenuLineEntry {
  TMenuItem* Item = nullptr;
  TRect Rect;
  TOwnerDrawState State;
};

// The menu line of one painting, laid out: its section over the line's rows, the picture kept for the
// bar items (its size and its corner in the cache), a maximized MDI child's icon in the first entry, the
// items in the order they are drawn, and the maximized child's buttons at the line's end.
struct TskMenuLinePaintInput {
  bool Shown = false;  // a menu with rows and a picture to paint into
  Integer Section = -1;
  TRect Line;
  Integer KeepWidth = 0, KeepHeight = 0;
  TPoint KeepFrom;
  HICON ChildIcon = nullptr;
  TRect ChildIconRect;
  std::vector<TskMenuLineEntry> Entries;
  std::vector<TskTitleButtonLook> MDIButtons;
};

// The painter's owner: builds the inputs and does its part of a painting.
class IskFramePainterHost {
 public:
  virtual ~IskFramePainterHost() = default;
  virtual TskFramePaintInput FramePaintInput() = 0;
  // The extended border window while the form has one (the picture reaches the screen through it).
  virtual TskBorderForm* BorderWindow() const = 0;
  // Lays the title out (icon, buttons, title bar) and gives its inputs.
  virtual TskTitlePaintInput LayOutTitle() = 0;
  // The title's inputs as it lies now (not laid out again).
  virtual TskTitlePaintInput TitlePaintInput() = 0;
  // Lays the menu line out for a painting of the frame.
  virtual TskMenuLinePaintInput LayOutMenuLine(const TskFrameInput& frame) = 0;
  // A painting of a changed frame begins (the region follows the picture) and ends (the menu line has
  // been painted).
  virtual void FramePaintBegins() = 0;
  virtual void FramePaintEnds() = 0;
  // The child controls are to be drawn again (or not) after the painting.
  virtual void SetControlsChanged(bool value) = 0;
  // WM_NCPAINT's region step: true when its redraw painted the frame already.
  virtual bool UpdateRegionOnPaint() = 0;
  // WM_NCPAINT has painted the frame: the region is no longer changing.
  virtual void NonClientPainted() = 0;
};
