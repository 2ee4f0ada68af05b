// The extended border and shadow window of a skinned form. A second, layered top-level window, owned by
// the form, lies around it and shows the owner's whole picture (frame, wide border, title and shadow)
// with per-pixel alpha; the form's client area is a hole in its region, so the form shows through.
// The border window does the non-client mouse work of the wide border: hit testing, cursors, the hot
// title button, presses passed to the form, double-click maximise and edge stretch, screen snapping.
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>

#include "skin/forms/sBorderFormGeometry.h"
#include "skin/forms/sMessageArgs.h"
#include "vcl/gui/Messages.h"
#include "vcl/rtl/Types.h"

class TBitmap;
class TForm;
class TsCommonData;

// One step of a form's life that its skinning keeps in the form's state word (a form's provider, a
// skinned dialog). The values are the word's bits as other windows and tests read them; a bit names one
// thing only.
enum class TskFormState : Cardinal {
  BorderReshaping = 0x1,     // the border window takes the region of a shrinking form
  BlendMoving = 0x80,        // blend on moving: the system move loop runs with the form see-through
  Minimizing = 0x100,        // the minimise animation flies the form to the taskbar
  AnimHiding = 0x200,        // a hide animation is prepared or runs (the form's last picture is taken)
  Restoring = 0x400,         // the restore animation brings the form back from the taskbar
  IconicBitmap = 0x800,      // a taskbar thumbnail or live preview is being made
  Animating = 0x1000,        // an animation shows the form's picture in its place
  HeightStretched = 0x2000,  // an edge double-click stretched the height; the next move gives it back
  WidthStretched = 0x4000,   // the same for the width
  NcActivating = 0x8000,     // a non-client activation is being handled
  ScrollSetup = 0x20000,     // the form's scroll adapter is being set up
};

// The form's state word: a set of TskFormState bits.
class TskFormStateFlags {
 public:
  constexpr TskFormStateFlags() = default;
  // One state is a set of one: written where a set is asked for.
  constexpr TskFormStateFlags(TskFormState state) : bits_(static_cast<Cardinal>(state)) {}
  constexpr TskFormStateFlags(std::initializer_list<TskFormState> states) {
    for (TskFormState s : states) bits_ |= static_cast<Cardinal>(s);
  }
  static constexpr TskFormStateFlags FromBits(Cardinal bits) {
    TskFormStateFlags f;
    f.bits_ = bits;
    return f;
  }
  constexpr Cardinal Bits() const { return bits_; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool Has(TskFormState s) const { return (bits_ & static_cast<Cardinal>(s)) != 0; }
  constexpr bool HasAny(TskFormStateFlags states) const { return (bits_ & states.bits_) != 0; }
  constexpr TskFormStateFlags& Include(TskFormStateFlags states) {
    bits_ |= states.bits_;
    return *this;
  }
  constexpr TskFormStateFlags& Exclude(TskFormStateFlags states) {
    bits_ &= ~states.bits_;
    return *this;
  }
  // The states of this set that are also in `states`.
  constexpr TskFormStateFlags Only(TskFormStateFlags states) const { return FromBits(bits_ & states.bits_); }
  friend constexpr bool operator==(TskFormStateFlags, TskFormStateFlags) = default;

 private:
  Cardinal bits_ = 0;
};

// What the border window asks of the form it surrounds (a form's provider, a skinned dialog).
class IskBorderOwner {
 public:
  virtual ~IskBorderOwner() = default;
  // The owner's window; nil while it has none.
  virtual HWND OwnerWindow() const = 0;
  // Paints the owner's whole picture into its cache again.
  virtual void RepaintOwnerFrame() = 0;
  // The hot title button (a hit-test code; anything else clears it).
  virtual void SetOwnerHotButton(Integer code) = 0;
  virtual TskFormStateFlags OwnerStateWord() const = 0;
  virtual void SetOwnerStateWord(TskFormStateFlags value) = 0;
  // The owner's skin state: its manager and its cache picture.
  virtual TsCommonData* OwnerSkinData() const = 0;
  // The picture the border window shows (by default the skin data's cache; nil without one).
  virtual TBitmap* OwnerPicture() const;
  // The picture's geometry in border-window coordinates.
  virtual TskBorderGeometry OwnerGeometry() const = 0;
  // The extended border's offsets outside the form's window: beside it and above it.
  virtual Integer OwnerSideOffset() const = 0;
  virtual Integer OwnerTopOffset() const = 0;
  // The client area's top-left in the picture.
  virtual TPoint OwnerClientOffset() const = 0;
  // The hit-test code of a border-window point (p, at the screen point screen), the owner's whole
  // answer to one question: bhNone while the owner is disabled, else its title's buttons and items,
  // else the frame (BorderFrameHitTest; a sizeable owner's sizing frame where its own hit test puts
  // it: OwnerFrameHitAt).
  virtual Integer OwnerHitAt(TPoint screen, TPoint p) = 0;
  // A double-click on the owner's title-bar item of the code (TitleItemCode of its index).
  virtual void OwnerTitleItemDblClick(Integer /*code*/) {}
  // Frees the title buttons' fading animations.
  virtual void FreeOwnerButtonEffects() = 0;
  // The constant alpha of the owner (its AlphaBlendValue when blending, else alpha).
  virtual Byte OwnerAlpha(Byte alpha) const = 0;
  // The snap distance while moving; 0: no snapping.
  virtual Integer OwnerSnapBuffer() const = 0;
  // The owner hides with its hide animation: its picture becomes the full picture the animation shows
  // (the shadow kept, the form opaque) and true is answered; false when no hide animation runs.
  virtual bool OwnerTakeHidePicture() { return false; }
};

// A border-window point's code as far as sizing goes: the owner window's own hit test decides where its
// sizing frame lies (its edges' depth, its corners' length), so that a press sizes wherever the owner
// says it does. A point on the owner's window, or in the border's sizing band beside it (frameCode, the
// BorderFrameHitTest answer, a sizing code), is asked at its nearest point of the owner's window; its
// sizing answer wins. frameCode elsewhere, where the owner answers no sizing code, and for an owner that
// is zoomed or has no sizing frame.
Integer OwnerFrameHitAt(HWND owner, TPoint screen, Integer frameCode);

// The work area of the monitor a window is on; replaceable so that tests can give one smaller than the
// monitor.
using TskWorkAreaSource = std::function<TRect(HWND)>;
extern TskWorkAreaSource BorderWorkAreaSource;

// The Tag of every window made by the skinning code for itself: no provider or adapter takes it.
inline constexpr Integer kSkinOwnWindowTag = -98;

class TskBorderForm {
 public:
  explicit TskBorderForm(IskBorderOwner* owner);
  ~TskBorderForm();
  TskBorderForm(const TskBorderForm&) = delete;
  TskBorderForm& operator=(const TskBorderForm&) = delete;

  // Repaints (when repaint is set or the owner's picture is out of date) and places the border window,
  // showing it with the alpha when hidden.
  void UpdateExBorders(bool repaint = true, Byte alpha = 255);
  // The hit-test code of the screen point (-1 on a disabled owner and on no part).
  Integer HitTest(TPoint screen);
  // The border window's region (the caller owns it); nil without a border window.
  HRGN FormRegion() const;
  // Sets the region again after a click let through the shadow.
  void RestoreRegion();
  // Sets the region for the owner grown by (dx, dy) (negative: shrunk) before its window changes size,
  // so that a shrinking form's old frame does not stay around it meanwhile.
  void SetRegionForSize(Integer dx, Integer dy);
  // The bounds an edge double-click stretched the owner from (its left and right, its top and bottom).
  const TRect& StretchedBounds() const { return stretchedSaved_; }
  // The border window; nil before the first update.
  TForm* BorderWnd() const { return borderWnd_; }
  HWND BorderHandle() const;
  IskBorderOwner* Owner() const { return owner_; }
  // Hands the border window over (a hide animation keeps it after the form): its owner and window
  // procedure are set back and the border form forgets it. Nil when there is none.
  TForm* ReleaseBorderWnd();
  // The border window made (hidden) when missing, or freed, while the border object stays: the minimise
  // animation flies the picture on it and frees it at the end; the restore brings it back.
  void MakeWindow() { CreateBorderWnd(); }
  void FreeWindow() { FreeBorderWnd(); }
  // Set around repaints that must not reach the border window (animations, timers).
  bool Busy = false;
  // The border window's place after a move loop ((-1, -1) before it).
  TPoint SavedPoint{-1, -1};

 private:
  void CreateBorderWnd();
  void FreeBorderWnd();
  // The border window's procedure: its messages go through a table to the handlers below; what none
  // handles goes to the window's own procedure.
  void WndProc(TMessage& message);
  bool OnHitTest(TPoint screen, TskMessageReply& reply);
  bool OnSetCursor(TskSetCursor cursor, TskMessageReply& reply);
  bool OnNCMouseMove(TPoint screen);
  bool OnNCLButtonDown(TPoint screen);
  // The owner gets the non-client mouse message with the place's hit-test code.
  template <UINT Msg>
  bool PassToOwner(TPoint screen);
  bool OnNCLButtonDblClk(TPoint screen);
  void OnMouseActivate(TskMessageReply& reply);
  bool OnWindowPosChanging(WINDOWPOS* pos, TskMessageReply& reply);
  bool OnWindowPosChanged();
  bool OnShowWindow(TskShowWindow show, TskMessageReply& reply);
  void OnClientMouse(TskClientMouse mouse);
  // A screen point in border-window coordinates, and whether it lies in the shadow.
  TPoint BorderPoint(TPoint screen) const;
  bool InShadow(TPoint screen) const;
  void SetRegion();
  // The form's client shows through a hole in the region, except while animating or moving.
  bool HasClientHole() const;
  // Makes the picture fully clear over the region's hole. The owned border window lies above the form,
  // and not every system clips a layered window's per-pixel-alpha picture by its region (Wine's X11
  // driver shapes such a window by the alpha alone), so an opaque client part would hide the form.
  void ClearPictureOverClient(TBitmap& picture) const;
  // Blur behind the picture's frame when the manager and the skin ask for it, else none.
  void UpdateBlurBehind(TBitmap& picture) const;
  void LetMouseThrough(TPoint p);
  // The picture on the screen at a screen position through the layered-window call, with the owner's
  // alpha; false when the call is not available.
  bool ShowPicture(TBitmap& picture, POINT position, Byte alpha);
  // The main form hiding with its hide animation: the owner's full picture is shown once over the
  // whole window (no client hole) and the border window stays up for the animation.
  void ShowHidePicture();
  // A double-click at the screen point, whose code is given: the caption maximises or restores, the
  // icon closes, an edge stretches the form across the work area and back, a corner presses again.
  void DoubleClick(Integer code, TPoint screen);
  void SnapPosition(WINDOWPOS& pos);

  IskBorderOwner* owner_;
  TForm* borderWnd_ = nullptr;
  TWndMethod savedWindowProc_;
  HWND previousOwner_ = nullptr;
  bool passingThrough_ = false;
  bool restoreRegion_ = false;
  TRect stretchedSaved_;  // the left/width and top/height put back by the next edge double-click
};
