// The buttons of a maximized MDI child on its frame's menu line: minimize, restore and close at the
// line's right end, painted from the skin's small title-button masks, answering the hit-test codes 103,
// 102 and 101 and sending their command to the active child when clicked. Their states are the title
// model's; the frame they lie on is the host's.
#pragma once
#include <span>
#include <vector>

#include "skin/forms/sFrameGeometry.h"
#include "skin/forms/sFramePaintInput.h"
#include "skin/forms/sMessageArgs.h"
#include "skin/forms/sTitleButtonAnim.h"
#include "skin/forms/sTitleModel.h"

class TsSkinManager;

// What the buttons need of the frame that shows them.
class IskMDIButtonsHost {
 public:
  virtual ~IskMDIButtonsHost() = default;
  // The skin's masks; nil without a manager.
  virtual const TsSkinManager* MDIButtonsSkin() const = 0;
  // The frame's active MDI child is maximized (the buttons show only then).
  virtual bool ChildMaximized() const = 0;
  // The maximized child's own system menu lets it run the button's command (minimize or restore; close
  // always does).
  virtual bool ChildAllows(TskHitCode code) const = 0;
  // The host paints the frame (else the system shows its own buttons), and draws it active.
  virtual bool FramePainted() const = 0;
  virtual bool FrameDrawnActive() const = 0;
  // The frame's numbers now, and a screen point in the form's coordinates.
  virtual TskFrameInput ButtonsFrame() const = 0;
  virtual TPoint ButtonsFormPoint(TPoint screen) const = 0;
  // Carries the title model's effects out (a child command goes to the maximized child).
  virtual void RunButtonEffects(const TskTitleEffects& effects) = 0;
  // The frame's picture is made again and painted: the menu line under the buttons changed.
  virtual void RepaintButtonsFrame() = 0;
};

class TskMDIButtons {
 public:
  enum : int { kMinimize = 0, kRestore = 1, kClose = 2 };

  TskMDIButtons(IskMDIButtonsHost& host, TskTitleModel& title) : host_(&host), title_(&title) {}

  // One state of the skin's MDI close mask (16 x 16 without the mask or with no state image in it).
  TPoint ButtonSize() const;
  // The buttons placed at the menu line's right end (its last row), their masks chosen; no rectangles
  // without a manager, a maximized child or a menu line.
  void Place(const TskFrameInput& frame);
  // The placed buttons as the menu line shows them: enabled as the maximized child allows, all dimmed on
  // an inactive frame (none without a maximized child).
  std::vector<TskTitleButtonLook> Looks(const TskFrameInput& frame);
  // 103, 102 or 101 for a point (form coordinates) on the minimize, restore or close button, else 0.
  Integer At(TPoint p) const;
  // The host paints its frame and has a maximized child.
  bool Shown() const;

  // The frame's messages: the hit test of a screen point, the press and the release of a left button.
  // Each answers whether it handled the message (false: the frame's other handlers take it).
  bool OnHitTest(TPoint screen, TskMessageReply& reply);
  bool OnDown(const TskFrameMouse& mouse);
  bool OnUp(const TskFrameMouse& mouse);

  // The button of an MDI button's code while a child is maximized, else nil.
  TskSysButtonData* ButtonOfCode(Integer code);
  const TskSysButtonData& Button(int index) const { return buttons_[index]; }
  // The three records (their fadings and glows go with the host's other buttons').
  std::span<TskSysButtonData> Records() { return buttons_; }

 private:
  IskMDIButtonsHost* host_;
  TskTitleModel* title_;
  TskSysButtonData buttons_[3];
};
