// Live field edits through the registry: values go through the same codec as a
// scene file's, and a refused value leaves the field as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/core/field_edit.hpp"
#include "host/core/registry.hpp"
#include "host/platform/ui.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

enum class Mode { Walk, Run };

// One field for each kind of value the codec handles, with defaults that the refusal test relies
// on to see that nothing changed.
struct EditProbe : Behaviour {
  float speed = 1.0f;
  int32_t count = 0;
  bool armed = false;
  Mode mode = Mode::Walk;
  glm::vec4 tint{1.0f};
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  Ref<GameObject> target;
  Ref<Text> label;
  std::string note;
  int32_t seen = 0;
};

}  // namespace

template <>
struct dread::EnumNames<Mode> {
  // Names are matched against this table, and its order is the order in which the refusal message
  // lists them: "Walk, Run".
  static constexpr std::pair<const char*, Mode> values[] = {{"Walk", Mode::Walk}, {"Run", Mode::Run}};
};

namespace {

// What is registered with field() can be edited; "seen" is registered with state(), so an edit of
// it is refused although its type would fit.
DREAD_REGISTER_AS(EditProbe, "EditProbe") {
  r.field(DREAD_NAMED(EditProbe, speed))
      .field(DREAD_NAMED(EditProbe, count))
      .field(DREAD_NAMED(EditProbe, armed))
      .field(DREAD_NAMED(EditProbe, mode))
      .field(DREAD_NAMED(EditProbe, tint))
      .field(DREAD_NAMED(EditProbe, turn))
      .field(DREAD_NAMED(EditProbe, target))
      .field(DREAD_NAMED(EditProbe, label))
      .field(DREAD_NAMED(EditProbe, note))
      .state(DREAD_NAMED(EditProbe, seen));
}

struct FieldEdit : ::testing::Test {
  test::World w;
  EditProbe* probe = nullptr;
  // Both references are filled from the scene file, so a refused edit that cleared one would be
  // noticed.
  void SetUp() override {
    w.load(R"(
objects:
  - name: Probe
    components: [EditProbe: {target: Other, label: HUD/Label}]
  - name: Other
  - name: HUD
    children:
      - name: Label
        components: [Text: {text: "3"}]
)");
    probe = &w.get<EditProbe>("Probe");
  }
  bool set(std::string_view field, const FieldValue& v, std::string* why = nullptr) {
    return setField(*probe, field, v, why);
  }
};

TEST_F(FieldEdit, ValuesOfEachKindTakeEffect) {
  EXPECT_TRUE(set("speed", 2.5f));
  EXPECT_TRUE(set("count", int32_t{7}));
  EXPECT_TRUE(set("armed", true));
  EXPECT_TRUE(set("mode", std::string("Run")));
  EXPECT_TRUE(set("tint", glm::vec3(0.0f, 1.0f, 0.0f)));  // three channels: alpha 1, as in a scene file
  // Three numbers given for a rotation are read as Euler angles in degrees.
  EXPECT_TRUE(set("turn", glm::vec3(0.0f, 90.0f, 0.0f)));
  EXPECT_TRUE(set("note", std::string("hello")));
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->count, 7);
  EXPECT_TRUE(probe->armed);
  EXPECT_EQ(probe->mode, Mode::Run);
  EXPECT_EQ(probe->tint, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
  // A quaternion and its negative describe the same rotation, so the absolute dot product is
  // compared with 1 rather than the components.
  EXPECT_GT(std::abs(glm::dot(probe->turn, eulerDegrees({0.0f, 90.0f, 0.0f}))), 0.9999f);
  EXPECT_EQ(probe->note, "hello");
  // A number given for a float field as an integer reads as the number.
  EXPECT_TRUE(set("speed", int32_t{4}));
  EXPECT_FLOAT_EQ(probe->speed, 4.0f);
}

TEST_F(FieldEdit, ReferencesResolveByPathInTheLiveScene) {
  EXPECT_TRUE(set("target", std::string("HUD")));
  EXPECT_EQ(probe->target.get(), &w.at("HUD"));
  // A single dot means the object that carries the behaviour.
  EXPECT_TRUE(set("target", std::string(".")));
  EXPECT_EQ(probe->target.get(), &w.at("Probe"));
  EXPECT_TRUE(set("label", std::string("HUD/Label")));
  EXPECT_EQ(probe->label.get(), &w.get<Text>("HUD/Label"));
}

TEST_F(FieldEdit, RefusedValuesLeaveTheFieldAsItWas) {
  // Each case pairs a value with a part of the message it should give. 2.5 for an integer field is
  // refused, not cut to 2, and a misspelt field name is reported by that name.
  struct Case {
    const char* field;
    FieldValue value;
    const char* says;
  };
  const Case cases[] = {
      {"count", 2.5f, "expects an integer"},
      {"speed", std::string("fast"), "expects a number"},
      {"armed", std::string("maybe"), "expects true or false"},
      {"mode", std::string("Fly"), "expects one of Walk, Run"},
      {"tint", glm::vec2(1.0f, 0.0f), "expects a colour"},
      {"target", std::string("Nowhere"), "no object at path 'Nowhere'"},
      {"label", std::string("Other"), "'Other' has no Text"},
      {"speeed", 1.0f, "has no field 'speeed'"},
      {"seen", int32_t{3}, "kept by the behaviour itself"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(set(c.field, c.value, &why)) << c.field;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.field << ": " << why;
  }
  // All the cases ran on the same probe, so these checks cover them together: every field still
  // holds its default or its value from the scene.
  EXPECT_EQ(probe->count, 0);
  EXPECT_FLOAT_EQ(probe->speed, 1.0f);
  EXPECT_FALSE(probe->armed);
  EXPECT_EQ(probe->mode, Mode::Walk);
  EXPECT_EQ(probe->tint, glm::vec4(1.0f));
  EXPECT_EQ(probe->target.get(), &w.at("Other"));  // not cleared by the bad path
  EXPECT_EQ(probe->label.get(), &w.get<Text>("HUD/Label"));
  EXPECT_EQ(probe->seen, 0);
}

TEST_F(FieldEdit, AnEditedReferenceThatGoesReportsItsField) {
  ASSERT_TRUE(set("label", std::string("HUD/Label")));
  // Destroying the parent takes the label with it, so the edited reference loses its target by the
  // next frame.
  w.rt.destroy(w.at("HUD"));
  w.frame();
  try {
    (void)probe->label->text();
    FAIL() << "a destroyed reference reads as missing";
  } catch (const MissingReference& m) {
    // Guards the string comparison below against a null name. The name must be there although the
    // reference was set by an edit and not only by loading.
    ASSERT_NE(m.field, nullptr);
    EXPECT_STREQ(m.field, "label");
  }
}

}  // namespace
