/*
 * Registers the effect option classes with the stream property tables, so that their published
 * properties can be set by name while a skin manager is read, and decides whether glowing may be
 * used. Each registration binds a property name to a setter: booleans, integers narrowed to Word
 * or Byte, enums and sets looked up through identifier tables. TskAnimEffects creates one object
 * per animation kind in its constructor, and the reader reaches them through ObjectProp getters,
 * so a nested block fills that member in place. AllowGlowing combines the stored flag with
 * platform checks each time it is asked.
 */
#include "skin/manager/sSkinEffects.h"

#include "skin/manager/sLayeredWindows.h"
#include "skin/manager/sSkinManager.h"
#include "skin/manager/skntSystem.h"
#include "vcl/rtl/PropertyTable.h"

namespace {

// Registers the three properties every animation type shares. The static identifier table exists
// once per instantiated T. Time is cast to Word, so a streamed value above 65535 wraps.
template <class T>
void RegisterAnimation(const char* name) {
  static const TIdents<TskAnimType> modes = {{"atFading", atFading}, {"atAero", atAero}};
  RegisterStreamedClass<T>(name, [](TPropertyTableOf<T>& p) {
    p.BoolProp("Active", [](T& a, bool v) { a.Active = v; });
    p.IntegerProp("Time", [](T& a, Integer v) { a.Time = static_cast<Word>(v); });
    p.EnumProp("Mode", [](T& a, TskAnimType v) { a.Mode = v; }, modes);
  });
}

}  // namespace

// Glowing needs the stored flag, then layered windows or a manager in design mode, and
// Wow64WithoutComposition must be false. A null manager counts as not designing.
bool TskSkinEffects::AllowGlowing() const {
  if (!allowGlowing_) return false;
  const bool designing = manager_ != nullptr && manager_->ComponentState().Contains(csDesigning);
  return (LayeredWindowsAvailable() || designing) && !Wow64WithoutComposition();
}

// Every sub-object is created here, so the ObjectProp getters below return a live object for any
// constructed TskAnimEffects. DialogHide has the TskFormHide type and reads through that class's
// registration.
TskAnimEffects::TskAnimEffects(TsSkinManager* manager)
    : Manager(manager),
      BlendOnMoving(std::make_unique<TskBlendOnMoving>()),
      Buttons(std::make_unique<TskBtnEffects>(manager)),
      DialogShow(std::make_unique<TskDialogShow>()),
      FormShow(std::make_unique<TskFormShow>()),
      FormHide(std::make_unique<TskFormHide>()),
      DialogHide(std::make_unique<TskFormHide>()),
      Minimizing(std::make_unique<TskMinimizing>()),
      PageChange(std::make_unique<TskPageChange>()),
      SkinChanging(std::make_unique<TskSkinChanging>()) {}

TskAnimEffects::~TskAnimEffects() = default;

void RegisterSkinEffectClasses() {
  RegisterStreamedClass<TskSkinEffects>("TskSkinEffects", [](TPropertyTableOf<TskSkinEffects>& p) {
    // This property goes through the setter instead of a plain field write.
    p.BoolProp("AllowGlowing", &TskSkinEffects::SetAllowGlowing);
    p.BoolProp("AllowAeroBluring", [](TskSkinEffects& e, bool v) { e.AllowAeroBluring = v; });
  });
  RegisterStreamedClass<TskBtnEffects>("TskBtnEffects", [](TPropertyTableOf<TskBtnEffects>& p) {
    static const TIdents<TskBtnEvent> events = {{"beMouseEnter", beMouseEnter},
                                                {"beMouseLeave", beMouseLeave},
                                                {"beMouseDown", beMouseDown},
                                                {"beMouseUp", beMouseUp}};
    // Events is a set property whose member names are resolved through the events table.
    p.SetProp<TskBtnEvents>("Events", [](TskBtnEffects& b, TskBtnEvents v) { b.Events = v; }, events);
  });
  RegisterAnimation<TskFormShow>("TskFormShow");
  RegisterAnimation<TskFormHide>("TskFormHide");
  RegisterAnimation<TskPageChange>("TskPageChange");
  RegisterAnimation<TskDialogShow>("TskDialogShow");
  RegisterAnimation<TskSkinChanging>("TskSkinChanging");
  RegisterAnimation<TskMinimizing>("TskMinimizing");
  // Has the same Active, Time and Mode properties as RegisterAnimation, plus BlendValue, which is
  // cast to Byte so that values above 255 wrap modulo 256.
  RegisterStreamedClass<TskBlendOnMoving>("TskBlendOnMoving", [](TPropertyTableOf<TskBlendOnMoving>& p) {
    static const TIdents<TskAnimType> modes = {{"atFading", atFading}, {"atAero", atAero}};
    p.BoolProp("Active", [](TskBlendOnMoving& a, bool v) { a.Active = v; });
    p.IntegerProp("Time", [](TskBlendOnMoving& a, Integer v) { a.Time = static_cast<Word>(v); });
    p.EnumProp("Mode", [](TskBlendOnMoving& a, TskAnimType v) { a.Mode = v; }, modes);
    p.IntegerProp("BlendValue", [](TskBlendOnMoving& a, Integer v) { a.BlendValue = static_cast<Byte>(v); });
  });
  // Object properties hand the reader the owned member, and the nested block's properties then go
  // to that member.
  RegisterStreamedClass<TskAnimEffects>("TskAnimEffects", [](TPropertyTableOf<TskAnimEffects>& p) {
    p.ObjectProp("BlendOnMoving", [](TskAnimEffects& a) { return a.BlendOnMoving.get(); });
    p.ObjectProp("Buttons", [](TskAnimEffects& a) { return a.Buttons.get(); });
    p.ObjectProp("DialogShow", [](TskAnimEffects& a) { return a.DialogShow.get(); });
    p.ObjectProp("FormShow", [](TskAnimEffects& a) { return a.FormShow.get(); });
    p.ObjectProp("FormHide", [](TskAnimEffects& a) { return a.FormHide.get(); });
    p.ObjectProp("DialogHide", [](TskAnimEffects& a) { return a.DialogHide.get(); });
    p.ObjectProp("Minimizing", [](TskAnimEffects& a) { return a.Minimizing.get(); });
    p.ObjectProp("PageChange", [](TskAnimEffects& a) { return a.PageChange.get(); });
    p.ObjectProp("SkinChanging", [](TskAnimEffects& a) { return a.SkinChanging.get(); });
  });
}
