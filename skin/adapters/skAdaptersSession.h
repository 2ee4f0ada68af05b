// The window adapters' process-wide marks: a dialog's title-button press and region change, the style of
// the window being adapted or painted, the popup menus' painting, and the adapters being made or freed
// in bulk. It is one part of the skin's session (manager/sSkinSession.h): a TsFreshSkinSession resets it
// with the others.
#pragma once
#include "vcl/rtl/FlagHold.h"
#include "vcl/rtl/SysTypes.h"

class TskAdaptersSession {
 public:
  // Set while a title button is pressed inside a dialog: only then does a release act on a button. The
  // dialogs' title models hold it by reference and are its only writers.
  bool DialogPressed() const { return dialogPressed_; }
  bool& DialogPress() { return dialogPressed_; }

  // Set while a dialog's region is being set, so that the frame painting it causes does not set it again.
  bool RegionUpdating() const { return regionUpdating_; }
  void SetRegionUpdating(bool on) { regionUpdating_ = on; }

  // The style of the window an adapter is painting: a dialog's while it is taken over, a check box's
  // while it paints (its button type chooses the glyph).
  Integer CurrentWindowStyle() const { return currentWindowStyle_; }
  void SetCurrentWindowStyle(Integer style) { currentWindowStyle_ = style; }

  // Set by the skinned menus whenever they paint, or measure, a popup item; both are cleared when the
  // last popup goes.
  bool SkinnedMenuPainted() const { return skinnedMenuPainted_; }
  void SetSkinnedMenuPainted(bool on) { skinnedMenuPainted_ = on; }
  bool PopupMeasured() const { return popupMeasured_; }
  void SetPopupMeasured(bool on) { popupMeasured_ = on; }

  // Set while a dialog's child windows, or a dialog-mode combo box's drop-down list, get their adapters:
  // adapters made meanwhile take dialog mode.
  bool AdaptingDialogChildren() const { return adaptingDialogChildren_; }
  TValueHold<bool> HoldAdaptingDialogChildren(bool on) { return TValueHold<bool>(adaptingDialogChildren_, on); }

  // Set while the control adapter frees all its adapters at once (their windows go away with the form):
  // the adapters then do not unhook.
  bool CtrlAdapterFreeingAll() const { return ctrlAdapterFreeingAll_; }
  TFlagHold HoldCtrlAdapterFreeingAll() { return TFlagHold(ctrlAdapterFreeingAll_); }

 private:
  bool dialogPressed_ = false;
  bool regionUpdating_ = false;
  Integer currentWindowStyle_ = 0;
  bool skinnedMenuPainted_ = false;
  bool popupMeasured_ = false;
  bool adaptingDialogChildren_ = false;
  bool ctrlAdapterFreeingAll_ = false;
};

// The process's current adapters session.
TskAdaptersSession& AdaptersSession();
