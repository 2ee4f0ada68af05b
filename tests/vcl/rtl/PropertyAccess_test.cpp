// Properties read and written by name through the registered tables: ordinals, strings, objects, sets in
// their text form, events, an unregistered derived class using its ancestor's table, and missing
// properties skipped.
#include "vcl/rtl/PropertyAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "vcl/rtl/PropertyTable.h"

namespace propaccess {

// The gap between shDark (1) and shDeep (5) leaves ordinals such as 3 that name no shade, which
// the ordinal test uses to show an unnamed value being ignored; shDeep also reads back by name as
// 5, its value, not its place in the list.
enum TShade { shLight = 0, shDark = 1, shDeep = 5 };
enum TEdge { edLeft = 0, edTop = 1, edRight = 2 };
using TEdges = TSet<TEdge, 3>;

// These name tables are handed to the enum and set registrations; set elements are looked up in
// kEdges by name, ignoring case, so a name absent from it, such as edBottom, is left out.
const TIdents<TShade> kShades = {{"shLight", shLight}, {"shDark", shDark}, {"shDeep", shDeep}};
const TIdents<TEdge> kEdges = {{"edLeft", edLeft}, {"edTop", edTop}, {"edRight", edRight}};

// A persistent with no registered table: it serves as the Font sub-object, read back by address,
// and as an object on which a lookup by name finds nothing.
class TProbeFont : public TPersistent {};

// Registered on its own, without properties, as a base class may be: its table must not hide the
// derived class's.
class TProbeBase : public TComponent {
 public:
  using TComponent::TComponent;
};

using TProbeDrawEvent = std::function<void(TObject* sender, Integer& value)>;

// Each property is a getter and setter pair, or a public field for two events, and the table
// registers the two sides by separate calls, so a name may be writable without being readable.
class TProbeControl : public TProbeBase {
 public:
  using TProbeBase::TProbeBase;
  TProbeDrawEvent OnDraw;  // registered with its member
  TNotifyEvent OnHidden;   // registered with a setter only: written by name, not read
  void SetOnLate(TNotifyEvent e) { late_ = std::move(e); }
  const TNotifyEvent& OnLate() const { return late_; }  // registered with a setter and a getter
  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  Integer Color() const { return color_; }
  void SetColor(Integer v) { color_ = v; }
  bool Flat() const { return flat_; }
  void SetFlat(bool v) { flat_ = v; }
  TShade Shade() const { return shade_; }
  void SetShade(TShade v) { shade_ = v; }
  TEdges Edges() const { return edges_; }
  void SetEdges(TEdges v) { edges_ = v; }
  TProbeFont& Font() { return font_; }
  TComponent* Buddy() const { return buddy_; }
  void SetBuddy(TComponent* v) { buddy_ = v; }
  void SetWriteOnly(Integer v) { writeOnly_ = v; }
  // Public so the test can see a write that no registered getter can read back.
  Integer writeOnly_ = 0;

 private:
  Integer color_ = 0;
  bool flat_ = false;
  TShade shade_ = shLight;
  TEdges edges_;
  TProbeFont font_;
  TComponent* buddy_ = nullptr;
  TNotifyEvent late_;
  AnsiString caption_;
};

class TProbeDerived : public TProbeControl {  // not registered: reads go through TProbeControl's table
 public:
  using TProbeControl::TProbeControl;
};

// Every fixture's SetUp calls this, and the static flag lets the tables be registered only on the
// first call in the process.
void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterStreamedClass<TProbeBase>("TProbeBase");
  // Setter and getter for a name are separate entries: WriteOnly and OnHidden get only a setter,
  // so reading them gives -1 or an empty any, while Font and OnDraw use one entry for both
  // directions.
  RegisterStreamedClass<TProbeControl>("TProbeControl", [](TPropertyTableOf<TProbeControl>& p) {
    p.IntegerProp("Color", &TProbeControl::SetColor);
    p.OrdGetter("Color", &TProbeControl::Color);
    p.BoolProp("Flat", &TProbeControl::SetFlat);
    p.OrdGetter("Flat", &TProbeControl::Flat);
    p.EnumProp("Shade", &TProbeControl::SetShade, kShades);
    p.OrdGetter("Shade", &TProbeControl::Shade);
    p.SetProp<TEdges>("Edges", &TProbeControl::SetEdges, kEdges);
    p.SetGetter<TEdges>("Edges", &TProbeControl::Edges, kEdges);
    p.ObjectProp("Font", &TProbeControl::Font);
    p.ComponentProp("Buddy", &TProbeControl::SetBuddy);
    p.ComponentGetter("Buddy", &TProbeControl::Buddy);
    p.IntegerProp("WriteOnly", &TProbeControl::SetWriteOnly);
    p.StringProp("Caption", &TProbeControl::SetCaption);
    p.StrGetter("Caption", &TProbeControl::Caption);
    p.EventProp("OnDraw", &TProbeControl::OnDraw);
    // OnHidden is a plain field, so a lambda assigns it in place of a setter method.
    p.EventProp<TNotifyEvent>("OnHidden", [](TProbeControl& c, TNotifyEvent e) { c.OnHidden = std::move(e); });
    p.EventProp<TNotifyEvent>("OnLate", &TProbeControl::SetOnLate);
    p.EventGetter("OnLate", &TProbeControl::OnLate);
  });
}

// The control is built with no owner when the fixture is constructed, before SetUp runs; each test
// gets a fresh one, freed by the unique_ptr, and its lookups by name happen in the test body once
// the tables are registered.
struct PropertyAccess : ::testing::Test {
  void SetUp() override { Register(); }
  std::unique_ptr<TProbeDerived> control{New<TProbeDerived>(nullptr)};
};

TEST_F(PropertyAccess, OrdinalsAreReadAndWrittenByName) {
  control->SetColor(0x123456);
  control->SetShade(shDeep);
  EXPECT_TRUE(HasPropByName(control.get(), "color"));  // names ignore case
  EXPECT_EQ(GetOrdPropByName(control.get(), "Color"), 0x123456);
  EXPECT_EQ(GetOrdPropByName(control.get(), "Shade"), 5);
  EXPECT_EQ(GetOrdPropByName(control.get(), "Flat"), 0);

  SetOrdPropByName(control.get(), "Flat", 1);
  SetOrdPropByName(control.get(), "Color", 0xFF);
  SetOrdPropByName(control.get(), "Shade", 1);
  EXPECT_TRUE(control->Flat());
  EXPECT_EQ(control->Color(), 0xFF);
  EXPECT_EQ(control->Shade(), shDark);
  SetOrdPropByName(control.get(), "Shade", 3);  // no such value: ignored
  EXPECT_EQ(control->Shade(), shDark);
  // An ordinal too large for Color's Integer raises ERangeError instead of being stored.
  EXPECT_THROW(SetOrdPropByName(control.get(), "Color", Int64{1} << 40), ERangeError);

  SetOrdPropByName(control.get(), "WriteOnly", 7);
  EXPECT_EQ(control->writeOnly_, 7);
  // This is the same -1 a missing property gives, so this read alone does not tell a write-only
  // property from an absent one.
  EXPECT_EQ(GetOrdPropByName(control.get(), "WriteOnly"), -1);  // no getter
}

// A missing name on a registered object and a name on a null object give the same empty results:
// false, -1, nullptr and no set element.
TEST_F(PropertyAccess, MissingPropertiesAndObjectsAreSkipped) {
  struct Case {
    const TObject* obj;
    const char* name;
  } cases[] = {{control.get(), "Missing"}, {nullptr, "Color"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(HasPropByName(c.obj, c.name));
    EXPECT_EQ(GetOrdPropByName(c.obj, c.name), -1);
    EXPECT_EQ(GetObjPropByName(c.obj, c.name), nullptr);
    EXPECT_FALSE(SetPropHasElement(c.obj, c.name, "edTop"));
  }
  // Writes to a missing name return nothing to check; the test only needs them not to raise.
  SetOrdPropByName(control.get(), "Missing", 1);
  ChangeSetPropByName(control.get(), "Missing", "edTop", true);
  TProbeFont unregistered;
  EXPECT_FALSE(HasPropByName(&unregistered, "Color"));
}

// Font comes back as the address of the control's own member, and Buddy as the pointer last set.
TEST_F(PropertyAccess, ObjectPropertiesAreReadByName) {
  std::unique_ptr<TComponent> buddy(new TComponent(nullptr));
  control->SetBuddy(buddy.get());
  EXPECT_EQ(GetObjPropByName(control.get(), "Font"), &control->Font());
  EXPECT_EQ(GetObjPropByName(control.get(), "Buddy"), buddy.get());
  EXPECT_EQ(GetObjPropByName(control.get(), "Color"), nullptr);  // not an object
}

// Element names are matched against kEdges ignoring case, as EDLEFT shows.
TEST_F(PropertyAccess, SetElementsAreTestedAddedAndRemovedByName) {
  control->SetEdges({edLeft, edRight});
  EXPECT_TRUE(SetPropHasElement(control.get(), "Edges", "edRight"));
  EXPECT_TRUE(SetPropHasElement(control.get(), "Edges", "EDLEFT"));
  EXPECT_FALSE(SetPropHasElement(control.get(), "Edges", "edTop"));

  ChangeSetPropByName(control.get(), "Edges", "edTop", true);
  EXPECT_EQ(control->Edges(), (TEdges{edLeft, edTop, edRight}));
  ChangeSetPropByName(control.get(), "Edges", "edTop", true);  // already there: unchanged
  EXPECT_EQ(control->Edges(), (TEdges{edLeft, edTop, edRight}));
  ChangeSetPropByName(control.get(), "Edges", "edLeft", false);
  // Removing an element already gone leaves the set as it is.
  ChangeSetPropByName(control.get(), "Edges", "edLeft", false);
  EXPECT_EQ(control->Edges(), (TEdges{edTop, edRight}));
  ChangeSetPropByName(control.get(), "Edges", "edBottom", true);  // unknown element: left out
  EXPECT_EQ(control->Edges(), (TEdges{edTop, edRight}));
}

// Names ignore case here too; a property with no string getter and a missing one both give the
// empty string, so this read cannot tell them apart.
TEST_F(PropertyAccess, StringsAreReadByName) {
  control->SetCaption("Day one");
  EXPECT_EQ(GetStrPropByName(control.get(), "caption"), "Day one");
  EXPECT_EQ(GetStrPropByName(control.get(), "Color"), "") << "no string getter";
  EXPECT_EQ(GetStrPropByName(control.get(), "Missing"), "");
}

// A handler read by name is the one assigned: calling it reaches the assigned code, and a handler
// written by name is the one the control calls.
TEST_F(PropertyAccess, EventsAreTestedReadWrittenAndClearedByName) {
  // Only names registered as events qualify, matched ignoring case.
  EXPECT_TRUE(IsEventPropByName(control.get(), "OnDraw"));
  EXPECT_TRUE(IsEventPropByName(control.get(), "onhidden"));
  EXPECT_FALSE(IsEventPropByName(control.get(), "Color"));
  EXPECT_FALSE(IsEventPropByName(control.get(), "OnMissing"));
  EXPECT_FALSE(GetEventPropByName(control.get(), "OnDraw").has_value()) << "unassigned";

  Integer calls = 0;
  // The handler adds the running call count to its argument: the first call makes calls 1, so
  // value goes from 10 to 11, and the call through the read-back copy makes it 2.
  ASSERT_TRUE(SetEventPropByName(control.get(), "OnDraw", TProbeDrawEvent([&](TObject*, Integer& v) { v += ++calls; })));
  ASSERT_TRUE(control->OnDraw);
  Integer value = 10;
  control->OnDraw(control.get(), value);
  EXPECT_EQ(value, 11);
  // The read gives a std::any holding the handler; EventHandlerAs yields a pointer to it only when
  // the requested type matches the stored one, else nullptr.
  const std::any read = GetEventPropByName(control.get(), "OnDraw");
  const TProbeDrawEvent* handler = EventHandlerAs<TProbeDrawEvent>(read);
  ASSERT_NE(handler, nullptr);
  (*handler)(control.get(), value);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(EventHandlerAs<TNotifyEvent>(read), nullptr) << "another event type";

  // A handler of another type is refused and leaves the event as it was.
  EXPECT_FALSE(SetEventPropByName(control.get(), "OnDraw", TNotifyEvent([](TObject*) {})));
  // A value that is no handler at all is refused the same way.
  EXPECT_FALSE(SetEventPropByName(control.get(), "OnDraw", 5));
  EXPECT_TRUE(control->OnDraw);
  EXPECT_TRUE(SetEventPropByName(control.get(), "OnDraw", std::any()));
  EXPECT_FALSE(control->OnDraw) << "cleared";

  // With a setter only the event is written, not read; with a getter as well, both.
  EXPECT_TRUE(SetEventPropByName(control.get(), "OnHidden", TNotifyEvent([](TObject*) {})));
  EXPECT_TRUE(control->OnHidden);
  EXPECT_FALSE(GetEventPropByName(control.get(), "OnHidden").has_value());
  // OnLate goes in through its setter and comes back through its getter, so the handler read is
  // the one written, and its call lifts calls to 3.
  EXPECT_TRUE(SetEventPropByName(control.get(), "OnLate", TNotifyEvent([&](TObject*) { ++calls; })));
  const std::any late = GetEventPropByName(control.get(), "OnLate");
  ASSERT_NE(EventHandlerAs<TNotifyEvent>(late), nullptr);
  (*EventHandlerAs<TNotifyEvent>(late))(nullptr);
  EXPECT_EQ(calls, 3);

  // Writes to a missing event, to a non-event property and to a null object are each refused with
  // false.
  EXPECT_FALSE(SetEventPropByName(control.get(), "OnMissing", TNotifyEvent([](TObject*) {})));
  EXPECT_FALSE(SetEventPropByName(control.get(), "Color", std::any()));
  EXPECT_FALSE(SetEventPropByName(nullptr, "OnDraw", std::any()));
}

}  // namespace propaccess
