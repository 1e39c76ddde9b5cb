// Inspector edits saved back into a scene file: only the edited values' text
// changes, and the file re-reads as the scene plus the edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/core/codec.hpp"
#include "host/core/registry.hpp"
#include "host/files/scene_edits.hpp"
#include "host/files/scene_patch.hpp"
#include "host/files/scenefile.hpp"
#include "host/platform/render.hpp"
#include "tests/support/world.hpp"

using namespace dread;
namespace fs = std::filesystem;

namespace {

// Checks that edited values reach a scene's YAML text and that nothing else in it moves. Some
// tests give patchSceneText a text and edits directly and compare its whole output; others let
// SceneEdits collect edits made on a live scene and save them to that scene's file. An edit names
// the object's path, a component type, which one of that type counting from 0, the field, and the
// new value as YAML text; an empty type means a key of the object itself. changed() derives
// expected texts from the fixture, and state() flattens a scene so that two can be compared.
std::string fixture() {
  std::ifstream in(fs::path(DREAD_SOURCE_DIR) / "tests/content/scenes/edit_roundtrip.yaml");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fixture with each `from` (found exactly once) replaced by its `to`.
std::string changed(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string text = fixture();
  // Pairs apply in order to the text as changed so far, so a later one has to match what the
  // earlier ones left.
  for (const auto& [from, to] : lines) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Searching on from at + 1 catches a second match. If the first search failed, at is npos and
    // at + 1 wraps to 0, so this looks through the whole text again, finds nothing and adds no
    // second failure.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "more than once: " << from;
    // EXPECT_NE lets the function go on, so a failed search has to be kept out here: replace
    // throws on a position past the end.
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// Every object's path, transform and every field of every component, one line each.
std::string state(const Scene& s) {
  std::ostringstream out;
  // A lambda cannot call itself by name, so it gets itself as the first argument. The written
  // return type is needed because the recursive call comes before one could be deduced.
  const auto walk = [&](const auto& self, const GameObject& o) -> void {
    out << o.path() << " active " << o.activeSelf() << " tag " << o.tag() << " at " << o.localPosition().x << ","
        << o.localPosition().y << "," << o.localPosition().z << "\n";
    for (const auto& c : o.components()) {
      const TypeInfo& t = c->type();
      out << "  " << t.name << " enabled " << c->enabled();
      for (const FieldInfo& f : t.fields.fields) out << " " << f.name << "=" << fieldJson(f, t.self(*c)).dump();
      out << "\n";
    }
    for (const auto& ch : o.children()) self(self, *ch);
  };
  for (const auto& r : s.roots()) walk(walk, *r);
  return out.str();
}

}  // namespace

TEST(ScenePatch, ChangesOnlyTheEditedValuesText) {
  struct Case {
    const char* what;
    std::vector<SceneEdit> edits;
    std::vector<std::pair<std::string, std::string>> lines;  // the fixture's text before and after
  };
  // Values are compared as values, not as text: 6.0 for a written 6 changes nothing. Lists go
  // element by element: [1, 0.9, 0.7, 1.0] over [1, 0.9, 0.8, 1] replaces only the 0.8 and keeps
  // the last 1 as written. 0.8999999761581421 is the float nearest to 0.9, so it counts as 0.9. In
  // the Canvas case the first pair replaces a text by itself, which only makes sure that it is
  // there exactly once.
  const Case cases[] = {
      {"a number in a block map keeps the comment-free line's layout",
       {{"Lamp", "Light", 0, "range", "8"}},
       {{"          range: 6\n", "          range: 8\n"}}},
      {"one channel of a colour changes, the rest and the comment stay",
       {{"Lamp", "Light", 0, "color", "[1, 0.9, 0.7, 1.0]"}},
       {{"color: [1, 0.9, 0.8, 1]    # warm", "color: [1, 0.9, 0.7, 1]    # warm"}}},
      {"a component of a one-line object in a list",
       {{"Wall", "BoxCollider", 0, "size", "[8, 3, 2]"}},
       {{"{BoxCollider: {size: [8, 3, 1]}}", "{BoxCollider: {size: [8, 3, 2]}}"}}},
      {"the second component of a type",
       {{"Lamp", "Light", 1, "intensity", "2.5"}},
       {{"- Light: {type: Spot, intensity: 2}", "- Light: {type: Spot, intensity: 2.5}"}}},
      {"a text keeps its single quotes, which its colon needs",
       {{"Canvas/Label", "Text", 0, "text", "\"Key: under the mat\""}},
       {{"{text: 'Find the key'}", "{text: 'Key: under the mat'}"}}},
      {"a bare text that needs quotes gets them",
       {{"Player/Eye", "", 0, "tag", "\"Main: Camera, left\""}},
       {{"        tag: MainCamera\n", "        tag: \"Main: Camera, left\"\n"}}},
      {"a field not yet written joins a block map at its keys' column, before the blank line",
       {{"Player", "CharacterController", 0, "stepOffset", "0.3"}},
       {{"          height: 1.8\n\n", "          height: 1.8\n          stepOffset: 0.3\n\n"}}},
      {"a field not yet written joins a one-line map, before its comment",
       {{"Player", "PlayerController", 0, "hitPoints", "50"}},
       {{"{view: Player/Eye}   # looks", "{view: Player/Eye, hitPoints: 50}   # looks"}}},
      {"a bare component gets its first field in braces",
       {{"Player/Eye", "Camera", 0, "fieldOfView", "70"}},
       {{"          - Camera\n", "          - Camera: {fieldOfView: 70}\n"}}},
      {"a switched-off component says so in its block",
       {{"Lamp", "Light", 0, "enabled", "false"}},
       {{"          range: 6\n", "          range: 6\n          enabled: false\n"}}},
      {"an object's own keys, block and one-line",
       {{"Player", "", 0, "position", "[2, 1, 3.5]"}, {"Wall", "", 0, "position", "[0, 1.5, 5]"}},
       {{"    position: [0, 1, 0]\n", "    position: [2, 1, 3.5]\n"}, {"position: [0, 1.5, 4]", "position: [0, 1.5, 5]"}}},
      {"an object's key not yet written joins its block",
       {{"Canvas", "", 0, "active", "false"}},
       {{"  - name: Canvas\n    components:", "  - name: Canvas\n    components:"},
        {"          - Text: {text: 'Find the key'}\n", "          - Text: {text: 'Find the key'}\n    active: false\n"}}},
      {"a block list that grows stays a block list",
       {{"Lamp", "MeshRenderer", 0, "materials", "[level_block, level_floor]"}},
       {{"            - level_block\n", "            - level_block\n            - level_floor\n"}}},
      {"a one-line list that grows stays on its line",
       {{"Wall", "MeshRenderer", 0, "materials", "[level_floor, level_block]"}},
       {{"{materials: [level_block]}}]}", "{materials: [level_floor, level_block]}}]}"}}},
      {"the same value however written leaves the file as it is",
       {{"Lamp", "Light", 0, "range", "6.0"},
        {"Lamp", "Light", 0, "color", "[1.0, 0.90, 0.8, 1]"},
        {"Lamp", "Light", 1, "intensity", "2.0000000"},
        {"Lamp", "", 0, "position", "[2, 2.5, 3.0]"}},
       {}},
      {"a float shown in full is the float the file writes",
       {{"Lamp", "Light", 0, "color", "[1, 0.8999999761581421, 0.65, 1]"}},
       {{"color: [1, 0.9, 0.8, 1]", "color: [1, 0.9, 0.65, 1]"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    Diagnostics diags;
    // Each case starts from the unchanged fixture, so no case depends on an earlier one. A refusal
    // ends the whole test here.
    ASSERT_TRUE(patchSceneText(fixture(), "edit.yaml", c.edits, out, diags)) << (diags.empty() ? "" : diags[0].format());
    EXPECT_EQ(out, changed(c.lines));
  }
}

TEST(ScenePatch, FillsWhatAFileLeavesEmpty) {
  struct Case {
    std::string text, expected;
    SceneEdit edit;
  };
  // An empty value counts as no fields yet: "Light:" and "Light: ~" both get a one-line map, and
  // the comment after the tilde keeps its distance. The text that ends in "range: 1" without a
  // line break gets one before the new line and one after it. In the one-line list, AudioSource
  // becomes a key with its map and needs no braces round the pair.
  const Case cases[] = {
      {"objects:\n  - name: A\n    components:\n      - Light:\n  - name: B\n",
       "objects:\n  - name: A\n    components:\n      - Light: {range: 2}\n  - name: B\n", {"A", "Light", 0, "range", "2"}},
      {"objects:\n  - name: A\n    components:\n      - Light: ~   # later\n",
       "objects:\n  - name: A\n    components:\n      - Light: {range: 2}   # later\n", {"A", "Light", 0, "range", "2"}},
      {"objects: [{name: A, components: [Light, AudioSource]}]\n",
       "objects: [{name: A, components: [Light, AudioSource: {volume: 0.5}]}]\n", {"A", "AudioSource", 0, "volume", "0.5"}},
      {"objects:\n  - name: A\n    tag:\n    layer: 1\n", "objects:\n  - name: A\n    tag: Door\n    layer: 1\n",
       {"A", "", 0, "tag", "Door"}},
      {"objects:\n  - name: A\n    components: [{Light: {}}]\n", "objects:\n  - name: A\n    components: [{Light: {range: 2}}]\n",
       {"A", "Light", 0, "range", "2"}},
      {"objects:\n- name: A\n  components:\n  - Light:\n      range: 1", "objects:\n- name: A\n  components:\n  - Light:\n      range: 1\n      type: Spot\n",
       {"A", "Light", 0, "type", "Spot"}},
      // A file of Windows line ends gets lines of the same.
      {"objects:\r\n- name: A\r\n  components:\r\n  - Light:\r\n      range: 1\r\n  - MeshRenderer:\r\n      materials:\r\n      - a\r\n",
       "objects:\r\n- name: A\r\n  components:\r\n  - Light:\r\n      range: 1\r\n      type: Spot\r\n  - MeshRenderer:\r\n      materials:\r\n      - a\r\n",
       {"A", "Light", 0, "type", "Spot"}},
      {"objects:\r\n- name: A\r\n  components:\r\n  - MeshRenderer:\r\n      materials:\r\n      - a\r\n",
       "objects:\r\n- name: A\r\n  components:\r\n  - MeshRenderer:\r\n      materials:\r\n      - a\r\n      - b\r\n",
       {"A", "MeshRenderer", 0, "materials", "[a, b]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    Diagnostics diags;
    ASSERT_TRUE(patchSceneText(c.text, "edit.yaml", {c.edit}, out, diags)) << (diags.empty() ? "" : diags[0].format());
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ScenePatch, RefusesWhatItCannotPlaceAndLeavesTheText) {
  // The second Light is an alias of the first, so one written map serves both objects and a change
  // to it would reach both. That is why edits of A and of B are both refused, and both messages
  // point to 4:16, where &warm stands.
  const std::string aliased = "objects:\n  - name: A\n    components:\n      - Light: &warm {range: 2}\n  - name: B\n"
                              "    components:\n      - Light: *warm\n";
  struct Case {
    std::string text;
    SceneEdit edit;
    std::string message;
  };
  // Occurrences count from 0 in an edit but from 1 in the message, so 2 is reported as number 3.
  // An object that is not in the file gives no line to point to, so that message names the file
  // alone.
  const Case cases[] = {
      {fixture(), {"Ghost", "Light", 0, "range", "2"}, "edit.yaml: error: the object 'Ghost' is not written in this file"},
      {fixture(), {"Lamp", "AudioSource", 0, "volume", "1"}, "edit.yaml:22:5: error: the object 'Lamp' has no AudioSource"},
      {fixture(), {"Lamp", "Light", 2, "range", "1"}, "has no Light written in this file (number 3 of its type)"},
      {fixture(), {"Lamp", "Light", 0, "range", "[1, 2"}, "the new value of Lamp Light.range is not YAML"},
      {aliased, {"B", "Light", 0, "range", "3"}, "edit.yaml:4:16: error: these fields are written with an anchor"},
      {aliased, {"A", "Light", 0, "range", "3"}, "edit.yaml:4:16: error: these fields are written with an anchor"},
      {"objects: [\n", {"A", "", 0, "tag", "x"}, "edit.yaml:2:1: error:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit.object + " " + c.edit.component + "." + c.edit.field);
    // Set beforehand so that the check below can tell whether a refused patch wrote anything to
    // out.
    std::string out = "untouched";
    Diagnostics diags;
    EXPECT_FALSE(patchSceneText(c.text, "edit.yaml", {c.edit}, out, diags));
    EXPECT_EQ(out, "untouched");
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_NE(diags[0].format().find(c.message), std::string::npos) << diags[0].format();
  }
}

TEST(ScenePatch, ValuesShowAsAFileWritesThem) {
  // JSON keeps 0.9f as a double, 0.89999997 and so on; the text has to be the short one that reads
  // back as the same float, 0.9. Minus zero loses its sign. Strings are quoted where bare text
  // would read as something else: a colon and a space would start a map, a comma would split a
  // one-line list, null would be the null value and # would start a comment.
  const std::pair<nlohmann::json, std::string> cases[] = {
      {nlohmann::json::array({0.9f, 0.3f, 1.0f}), "[0.9, 0.3, 1]"},
      {nlohmann::json(0.1), "0.1"},
      {nlohmann::json(-0.0f), "0"},
      {nlohmann::json(12), "12"},
      {nlohmann::json(true), "true"},
      {nlohmann::json(nullptr), "null"},
      {nlohmann::json("Canvas/Hand"), "Canvas/Hand"},
      {nlohmann::json("Key: under the mat"), "\"Key: under the mat\""},
      {nlohmann::json("a, b"), "\"a, b\""},
      {nlohmann::json("null"), "\"null\""},
      {nlohmann::json(""), "\"\""},
      {nlohmann::json("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\""},
      {nlohmann::json::array({"Player/PlayerController.Restart", "# not a comment"}),
       "[Player/PlayerController.Restart, \"# not a comment\"]"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(sceneText(value), text) << value.dump();
}

// The inspector's path: edits made on the live scene, saved, and the file read
// again gives the live scene's state.
TEST(ScenePatch, SavedEditsReadBackAsTheEditedScene) {
  test::World w(test::ContentFiles{{{"edit_roundtrip", fixture()}},
                                   "materials:\n  level_block: {color: [1, 1, 1, 1]}\n  level_floor: {color: [0, 0, 0, 1]}\n"});
  Diagnostics diags;
  // Loaded through the build index, so the live scene has a file in the manifest for save() to
  // find.
  ASSERT_TRUE(w.rt.loadSceneNow(0, diags)) << (diags.empty() ? "" : diags[0].format());
  Scene& s = w.live();
  SceneEdits edits;
  struct Edit {
    const char* object;
    const char* type;
    int occurrence;
    const char* field;
    const char* text;
  };
  const Edit table[] = {
      {"Lamp", "Light", 0, "range", "9.5"},
      {"Lamp", "Light", 0, "color", "[0.2, 0.4, 0.6]"},
      {"Lamp", "Light", 1, "type", "Point"},
      {"Lamp", "Light", 1, "enabled", "false"},
      {"Player", "PlayerController", 0, "hitPoints", "40"},
      {"Player/Eye", "Camera", 0, "fieldOfView", "75"},
      {"Canvas/Label", "Text", 0, "text", "\"Look: behind you\""},
      {"Wall", "MeshRenderer", 0, "materials", "[level_floor]"},
      {"Player/Eye", "CameraController", 0, "playerObj", "Lamp"},
      {"Lamp", "Light", 0, "range", "7"},  // twice: the last one is saved
  };
  for (const Edit& e : table) {
    GameObject& o = w.at(e.object);
    Behaviour* b = nullptr;
    // Counts components of the wanted type only, since the right side of && runs only after the
    // name has matched. For occurrence 1, the first Light compares 0 with 1 and raises seen to 1;
    // the second compares 1 with 1 and is taken.
    int seen = 0;
    for (auto& c : o.components())
      if (c->type().name == e.type && seen++ == e.occurrence) b = c.get();
    ASSERT_NE(b, nullptr) << e.object << " " << e.type;
    std::string error;
    // Changes the live component as well as keeping the edit for save(), which is why the scene
    // read back at the end can be compared with s.
    EXPECT_TRUE(edits.setField(s, w.content.assets(), *b, e.field, e.text, error)) << error;
  }
  // A value the codec refuses changes nothing and is not kept.
  std::string error;
  EXPECT_FALSE(edits.setField(s, w.content.assets(), *w.at("Lamp").get<Light>(), "type", "Sideways", error));
  EXPECT_NE(error, "");
  EXPECT_FALSE(edits.setField(s, w.content.assets(), *w.at("Lamp").get<Light>(), "nothing", "1", error));
  w.at("Player").setLocalPosition({1.25f, 1, -2});
  const glm::vec3 p = w.at("Player").localPosition();
  // The value is handed over as text, made from where the object now stands. The three floats of a
  // glm vector lie side by side, so the address of x serves as an array of 3.
  edits.objectKey(w.at("Player"), "position", sceneVector(&p.x, 3));
  // Ten rows, two of them for the range of the same Light, give 9; the position makes 10. The two
  // refused calls add nothing.
  EXPECT_EQ(edits.size(), 10u);  // the two edits of one value are one

  const fs::path file = w.content.sceneFile(0);
  std::vector<fs::path> written;
  ASSERT_TRUE(edits.save(w.content, diags, &written)) << (diags.empty() ? "" : diags[0].format());
  // Ten edits but one file: it is written and listed once, however many edits go into it.
  EXPECT_EQ(written, std::vector<fs::path>{file});
  EXPECT_TRUE(edits.empty());
  // Read from disk into a second scene beside the live one, so equal state texts show that the
  // edits came through the file.
  std::unique_ptr<Scene> again = loadSceneFile(file, "edit_roundtrip", 0, w.content, diags);
  ASSERT_NE(again, nullptr) << (diags.empty() ? "" : diags[0].format());
  EXPECT_EQ(state(*again), state(s));
  // Comments and the untouched lines are still there.
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("          color: [0.2, 0.4, 0.6]    # warm\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("# The player stands here; a reload keeps them where they walked to.\n"), std::string::npos);
  EXPECT_NE(text.str().find("    position: [1.25, 1, -2]\n"), std::string::npos);
}

// Edits go to the file of the scene they were made in, even after the game moved
// on to another level; a scene without a file keeps its edits and says so.
TEST(ScenePatch, EditsGoToTheirOwnScenesFile) {
  test::World w(test::ContentFiles{{{"a", "objects:\n  - name: A   # first\n    components: [Light]\n"},
                                    {"b", "objects:\n  - name: B\n    components:\n      - Light: {range: 3}\n"}}});
  SceneEdits edits;
  std::string error;
  Diagnostics diags;
  ASSERT_TRUE(w.rt.loadSceneNow(0, diags));
  EXPECT_TRUE(edits.setField(w.live(), w.content.assets(), *w.at("A").get<Light>(), "range", "4", error)) << error;
  // The first scene is replaced here while its edit is still unsaved, so from now on that edit
  // must not need the old live objects.
  ASSERT_TRUE(w.rt.loadSceneNow(1, diags));
  EXPECT_TRUE(edits.setField(w.live(), w.content.assets(), *w.at("B").get<Light>(), "range", "5", error)) << error;
  std::vector<fs::path> written;
  ASSERT_TRUE(edits.save(w.content, diags, &written)) << (diags.empty() ? "" : diags[0].format());
  EXPECT_EQ(written, (std::vector<fs::path>{w.content.sceneFile(0), w.content.sceneFile(1)}));
  const auto text = [](const fs::path& f) {
    std::ifstream in(f);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The bare Light becomes a key with a map and no braces round the pair, which YAML allows for a
  // single pair in a one-line list. The comment behind the name stays.
  EXPECT_EQ(text(w.content.sceneFile(0)), "objects:\n  - name: A   # first\n    components: [Light: {range: 4}]\n");
  EXPECT_EQ(text(w.content.sceneFile(1)), "objects:\n  - name: B\n    components:\n      - Light: {range: 5}\n");

  // A scene made in code is not the manifest's scene of its build index.
  w.load("objects: [{name: C, components: [Light]}]", "made", 0);
  EXPECT_TRUE(edits.setField(w.live(), w.content.assets(), *w.at("C").get<Light>(), "range", "6", error)) << error;
  diags.clear();
  // The made scene has build index 0, the same as a, so a search by index alone would find a's
  // file; the save has to fail instead of writing there.
  EXPECT_FALSE(edits.save(w.content, diags));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].message, "the scene 'made' has no file in the build manifest to save into");
  // The edit is still pending, so a failed save does not lose it.
  EXPECT_EQ(edits.size(), 1u);
  EXPECT_EQ(text(w.content.sceneFile(0)), "objects:\n  - name: A   # first\n    components: [Light: {range: 4}]\n");
}
