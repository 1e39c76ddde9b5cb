// Registration through DREAD_NAMED: the scene's name, the notes a field carries
// for editors, and operations reached by name, also members of a base class.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/core/codec.hpp"
#include "host/core/registry.hpp"

using namespace dread;

namespace {

// A base before Behaviour: its fields are reached through the registered class.
struct Part {
  // The default is not zero, so a read at a wrong offset is unlikely to give the 3 that the
  // "parts" check expects.
  int32_t parts = 3;
};
struct Counting : Behaviour {
  int32_t bumps = 0;
  void Bump() { ++bumps; }
};

// With two non-empty bases, at least one lies at a non-zero offset in the object, so a pointer to
// one cannot stand in for the other without adjustment. That is why fields are read through
// t->self(p), not from the object's bare address.
struct NotedProbe : Part, Counting {
  float speed = 2.5f;
  bool rotationFrozen = false;
  std::string mode = "Walk";
  std::string label;
  void setLabel(const std::string& s) { label = s; }
};

// Static storage keeps the array and its literals alive for the whole run, so a field record that
// merely points at them stays valid.
constexpr const char* kModes[] = {"Walk", "Run"};

}  // namespace

// A last string in DREAD_NAMED replaces the member's name; without it the member's own spelling is
// used. The members parts and Bump are inherited but are still named through Self.
DREAD_REGISTER_AS(NotedProbe, "NotedProbe") {
  r.fields(DREAD_NAMED(Self, speed).help("metres per second").required(),
           DREAD_NAMED(Self, rotationFrozen, "freezeRotation"),
           DREAD_NAMED(Self, mode).oneOf(kModes).required("when the probe moves"))
      .state(DREAD_NAMED(Self, parts))
      .ops(DREAD_NAMED(Self, setLabel, "SetLabel"), DREAD_NAMED(Self, Bump));
}

TEST(Registration, AFieldGoesByTheScenesNameWhenItDiffersFromTheMembers) {
  const TypeInfo* t = Registry::get().find("NotedProbe");
  ASSERT_NE(t, nullptr);
  // The replacement name takes the member's place and is not a second alias.
  EXPECT_EQ(t->fields.find("rotationFrozen"), nullptr);
  const FieldInfo* f = t->fields.find("freezeRotation");
  ASSERT_NE(f, nullptr);
  NotedProbe p;
  p.rotationFrozen = true;
  EXPECT_EQ(fieldJson(*f, t->self(p)), nlohmann::json(true));
  EXPECT_EQ(std::string_view(f->label()), "true or false");
  // A member passed to state() is found in the same fields table as those passed to fields().
  EXPECT_EQ(fieldJson(*t->fields.find("parts"), t->self(p)), nlohmann::json(3));
}

TEST(Registration, NotesWrittenOnTheNameReachTheFieldRecord) {
  const TypeInfo* t = Registry::get().find("NotedProbe");
  ASSERT_NE(t, nullptr);
  struct Case {
    const char* field;
    const char* help;
    bool required;
    const char* when;
    size_t choices;
  };
  for (const Case& c : {Case{"speed", "metres per second", true, nullptr, 0},
                        Case{"freezeRotation", nullptr, false, nullptr, 0},
                        Case{"mode", nullptr, true, "when the probe moves", 2}}) {
    SCOPED_TRACE(c.field);
    const FieldInfo* f = t->fields.find(c.field);
    ASSERT_NE(f, nullptr);
    // Comparing two const char* with EXPECT_EQ would compare addresses, so both sides become
    // strings, and a null note counts as "".
    EXPECT_EQ(f->notes.help ? std::string(f->notes.help) : "", c.help ? std::string(c.help) : "");
    EXPECT_EQ(f->notes.required, c.required);
    EXPECT_EQ(f->notes.requiredWhen ? std::string(f->notes.requiredWhen) : "", c.when ? std::string(c.when) : "");
    // ASSERT ends the whole test on a mismatch, so the index 1 read after the loop is within the
    // two choices of "mode".
    ASSERT_EQ(f->notes.choices.size(), c.choices);
  }
  EXPECT_STREQ(t->fields.find("mode")->notes.choices[1], "Run");
}

TEST(Registration, OperationsAreCalledByTheScenesNameOnTheClassAndItsBase) {
  const TypeInfo* t = Registry::get().find("NotedProbe");
  ASSERT_NE(t, nullptr);
  NotedProbe p;
  OpArg text;
  text.s = "hello";
  ASSERT_NE(t->op("SetLabel", ArgKind::String), nullptr);
  // Lookup is case-sensitive, and the member's own spelling is not registered.
  EXPECT_EQ(t->op("setLabel"), nullptr);
  t->op("SetLabel", ArgKind::String)->call(p, text);
  EXPECT_EQ(p.label, "hello");
  // Bump is defined in Counting but is called with the NotedProbe itself; two calls on the same
  // object must leave 2.
  t->op("Bump", ArgKind::None)->call(p, OpArg{});
  t->op("Bump", ArgKind::None)->call(p, OpArg{});
  EXPECT_EQ(p.bumps, 2);
}
