// dread describe: the reference printed from the registry.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/reference/reference.hpp"
#include "host/core/codec.hpp"
#include "host/core/registry.hpp"
#include "playtest/steps.hpp"

using namespace dread;

namespace {

// With false the reference is printed as plain text; the tests that pass true look for Markdown.
TEST(Describe, OneTypeShowsFieldsStateOperationsAndHooks) {
  std::ostringstream out, err;
  ASSERT_EQ(describeTypes("FuseMission", false, out, err), 0) << err.str();
  const std::string s = out.str();
  EXPECT_NE(s.find("FuseMission: "), std::string::npos) << s;
  // The line break and indentation are part of the search, so textObj must be the first field
  // under its heading.
  EXPECT_NE(s.find("fields (set in scenes):\n    textObj"), std::string::npos) << s;
  EXPECT_NE(s.find("state (kept by the component"), std::string::npos) << s;
  // The spaces between the columns are matched exactly; a change in column width fails here.
  EXPECT_NE(s.find("fuse     integer         default 0"), std::string::npos) << s;
  EXPECT_NE(s.find("GetThoseFuses (no argument)"), std::string::npos) << s;
  EXPECT_NE(s.find("hooks: start, update"), std::string::npos) << s;
  EXPECT_NE(s.find("registered in missions/"), std::string::npos) << s;
}

TEST(Describe, EnumerationsNameTheirValuesAndDefaults) {
  std::ostringstream out, err;
  ASSERT_EQ(describeTypes("SmoothMouse", true, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("| `axes` | one of MouseXAndY, MouseX, MouseY | `MouseXAndY` | yes |"), std::string::npos) << out.str();
}

// Each field's line of help, "required" where a behaviour cannot do without it,
// and the closed set of a text field, in the text and in the generated table.
TEST(Describe, FieldsSayWhatTheyAreForAndWhetherTheyAreRequired) {
  std::ostringstream out, err, md, mdErr;
  ASSERT_EQ(describeTypes("PauseMenu", false, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("-- required; the object that plays the level's sound; switched off while paused"), std::string::npos)
      << out.str();
  ASSERT_EQ(describeTypes("DoorScript", true, md, mdErr), 0) << mdErr.str();
  EXPECT_NE(md.str().find("| yes | required when isLocked is true; the text object shown when the door refuses to open |"),
            std::string::npos)
      << md.str();
  std::ostringstream text, textErr;
  ASSERT_EQ(describeTypes("Text", true, text, textErr), 0) << textErr.str();
  EXPECT_NE(text.str().find("| `alignment` | text, one of UpperLeft, UpperCenter"), std::string::npos) << text.str();
}

// The misspelling differs in case and lacks a letter. The error goes to err alone, so output sent
// to a file stays empty.
TEST(Describe, AnUnknownTypeIsAnErrorNamingTheNearest) {
  std::ostringstream out, err;
  EXPECT_EQ(describeTypes("Fusemision", false, out, err), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("unknown component type 'Fusemision'; did you mean 'FuseMission'?"), std::string::npos)
      << err.str();
}

// "Door" is six letters short of "DoorScript", too far for a plain typing slip, so this covers
// suggestion by a shortened name. The full text is compared to include its final line break.
TEST(Describe, AShortenedTypeNameSuggestsTheWholeOneOnAFinishedLine) {
  std::ostringstream out, err;
  EXPECT_EQ(describeTypes("Door", false, out, err), 2);
  EXPECT_EQ(err.str(),
            "dread describe: error: unknown component type 'Door'; did you mean 'DoorScript'? "
            "(`dread describe` lists every type)\n");
}

// An empty name asks for every type.
TEST(Describe, TheWholeReferenceSeparatesTestDoubles) {
  std::ostringstream out, err;
  ASSERT_EQ(describeTypes("", true, out, err), 0);
  const std::string s = out.str();
  const size_t doubles = s.find("## Test doubles");
  // Has to stop the test: npos is the largest size_t, so the comparison below would hold without
  // any such heading.
  ASSERT_NE(doubles, std::string::npos);
  EXPECT_LT(s.find("### PlayerController"), doubles);
  EXPECT_EQ(s.find("Registered in `/"), std::string::npos) << "paths are relative to the checkout";
}

}  // namespace

// Every type the game or the host registers says what it is for, in one line.
TEST(Describe, EveryRegisteredTypeHasADescription) {
  // Names are collected first, so that one failure lists every type to be described rather than
  // just the first.
  std::vector<std::string> bare;
  for (const TypeInfo* t : Registry::get().all()) {
    if (t->source.find("/tests/") != std::string::npos) continue;  // the unit tests' own doubles
    if (t->description.empty() || t->description.find('\n') != std::string::npos) bare.push_back(t->name);
  }
  EXPECT_TRUE(bare.empty()) << "without a one-line description: " << ::testing::PrintToString(bare);
}

namespace {

bool oneLine(const char* help) { return help && *help && std::string_view(help).find('\n') == std::string_view::npos; }

// The properties below `s` (records in lists, maps of records) that an editor
// would show without a line on hover, as PATH.name.
void bareProperties(const nlohmann::json& s, const std::string& path, std::vector<std::string>& out) {
  if (s.is_array())
    for (const auto& x : s) bareProperties(x, path, out);
  if (!s.is_object()) return;
  for (const auto& [k, v] : s.items()) {
    if (k == "properties" && v.is_object()) {
      for (const auto& [name, p] : v.items()) {
        if (!p.is_object() || !p.contains("description") || p["description"].get<std::string>().empty())
          out.push_back(path + "." + name);
        bareProperties(p, path + "." + name, out);
      }
    } else if (k != "enum" && k != "default") {
      bareProperties(v, path, out);
    }
  }
}

}  // namespace

// Every field the game or the host registers (settable, state or computed, and
// the fields of the records it holds) says in one line what it is for: the
// reference, the schema's hover text and the inspector's tooltip show it.
TEST(Describe, EveryRegisteredFieldSaysWhatItIsFor) {
  std::vector<std::string> bare;
  for (const TypeInfo* t : Registry::get().all()) {
    if (t->source.find("/tests/") != std::string::npos) continue;  // the unit tests' own doubles
    for (const FieldInfo& f : t->fields.fields) {
      if (!oneLine(f.notes.help)) bare.push_back(t->name + "." + f.name);
      bareProperties(fieldSchema(f), t->name + "." + f.name, bare);
    }
  }
  std::string names;
  for (const std::string& n : bare) names += " " + n;
  EXPECT_TRUE(bare.empty()) << "without a one-line help:" << names;
}

// The reference's values of an enemy's state are the ones a playtest's agent
// check accepts (the names the controller writes).
TEST(Describe, AnEnemysStatesAreTheOnesPlaytestsExpect) {
  const TypeInfo* ai = Registry::get().find("AI");
  ASSERT_NE(ai, nullptr);
  const FieldInfo* state = ai->fields.find("state");
  ASSERT_NE(state, nullptr);
  const std::vector<std::string> listed(state->notes.choices.begin(), state->notes.choices.end());
  EXPECT_EQ(listed, enemyStates());
}
