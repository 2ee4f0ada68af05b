// What a form's title shows besides its caption and system buttons: the user's title buttons and the
// items of a title bar. It lays them out in the title (their rectangles, masks and hit-test codes), gives
// the hit test and the painter their parts, chooses the items' skin sections, and carries out the title
// model's effects on them: hints, an item's enter and leave, an item's fade, the clicks. Their hot and
// pressed states are the title model's; the frame they lie on is the host's.
#pragma once
#include <memory>

#include "skin/forms/sFramePaintInput.h"
#include "skin/forms/sSkinProviderTitle.h"
#include "skin/forms/sTitleGeometry.h"
#include "skin/forms/sTitleModel.h"
#include "vcl/gui/Control.h"

class TBitmap;
class TCustomForm;
class TsSkinManager;
class TsSkinProvider;
class TsTitleBar;
class TskTitleBarItem;

// What the buttons and items need of the form whose title shows them.
class IskTitleExtrasHost {
 public:
  virtual ~IskTitleExtrasHost() = default;
  // The skin's sections and masks; nil without a manager.
  virtual const TsSkinManager* ItemsSkin() const = 0;
  // The form whose work area keeps the buttons' hints.
  virtual TCustomForm* ItemsForm() const = 0;
  // The screen point of the picture's top-left corner the items lie in (the border window's with one).
  virtual TPoint ItemsPictureOrigin() const = 0;
  // What an item is painted with: the skin, the form's picture under it, the title's look.
  virtual TskTitleItemPaintInput ItemPaintInput() = 0;
  // The owner of the items' fadings.
  virtual IskFadeOwner& ItemsFadeOwner() = 0;
  // Carries the title model's effects out.
  virtual void RunItemEffects(const TskTitleEffects& effects) = 0;
  // The frame is painted again (it shows an item's new state itself).
  virtual void RepaintItemsFrame() = 0;
};

class TskTitleExtras {
 public:
  // collectionOwner: the provider that publishes the user buttons (nil: none).
  TskTitleExtras(IskTitleExtrasHost& host, TskTitleModel& title, TsSkinProvider* collectionOwner);
  ~TskTitleExtras();

  TsTitleButtons& Buttons() const { return *buttons_; }
  // The title bar whose items the title shows (nil: none). SetBar only takes it: Init gives its items
  // their skin, Release takes it back.
  TsTitleBar* Bar() const { return bar_; }
  void SetBar(TsTitleBar* bar) { bar_ = bar; }

  // ---- layout and hit test ----
  // The user buttons' widths and states, and the bar's items, as the pure layout and hit test take them.
  void AddTo(TskTitleInput& in) const;
  // The user buttons' rectangles as the hit test takes them (in the order of their codes).
  void AddButtonRects(TskTitleLayout& layout) const;
  // The user buttons' rectangles, masks and codes from the layout; the models' states of those placed.
  void PlaceButtons(const TskTitleLayout& layout);
  // The bar's area from the title's layout (after the caption icon, with a gap when the icon shows),
  // the bar's layout in it, and the items placed.
  void LayOutBar(const TskTitleInput& in, const TskTitleLayout& layout, Integer iconRight, bool iconShown);
  // The visible user buttons as the painter shows them.
  void AddLooks(TskTitlePaintInput& in) const;

  // ---- the buttons and items of codes ----
  // The visible item of a title-bar item's hit-test code; nil otherwise.
  TskTitleBarItem* ItemOfCode(Integer code) const;
  // The visible user button of a user button's code (its code set), else nil.
  TskSysButtonData* ButtonOfCode(Integer code);
  // The glyph of a user button (nil: none or empty).
  TBitmap* Glyph(Integer code) const;

  // ---- the title model's effects and the mouse ----
  void ShowHint(Integer code, bool show);
  // The item of the code hears the mouse come (its enter event, its hint) or go (its leave event, the
  // hint gone).
  void SetItemHot(Integer code, bool hot);
  // The item of the code shows its state: it fades into a hot or pressed state over the picture; back
  // to normal the faded picture goes at once and the frame is painted again when it shows the item
  // otherwise.
  void ShowItemState(Integer code);
  // A tab pressed by its own mouse-down: its faded picture goes.
  void DropTabPicture(Integer code);
  // A user button hears the left button go down or up at a form point; false for a code of none.
  bool ButtonDown(Integer code, TPoint p);
  bool ButtonUp(Integer code, TPoint p);
  // A double-click on an item through the border window: it becomes hot again and clicks.
  void DoubleClick(Integer code);

  // ---- the items' skin ----
  // Every item gets its skin data (section chosen), its painter and the title model.
  void Init();
  // The painter of every item: into the target's rectangle in the item's state.
  void PaintItem(TskTitleBarItem* item, const TRect& rect, TBitmap* target) const;
  // The items keep nothing of the host (its painter, its section handler, its fading, its model).
  void Release();
  void StopFades();
  // The user buttons' fadings and glows go.
  void FreeButtonEffects(void (*free)(TskSysButtonData&));

 private:
  // The item's section: its SkinSection, else by style "TB_BTN", "TB_MENUBTN", "TB_TAB", else
  // "TOOLBUTTON" (buttons) or "TABTOP" (tabs); with a section its border mask.
  void InitSection(int index);
  TsTitleButton* VisibleButton(Integer code) const;

  IskTitleExtrasHost* host_;
  TskTitleModel* title_;
  std::unique_ptr<TsTitleButtons> buttons_;
  TsTitleBar* bar_ = nullptr;
};
