// Loaders against hostile or mistaken input: every file below once aborted,
// hung or reached outside its folder, or was accepted with a silent mistake.
// Each must now get exactly the located errors listed, and nothing else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files/content.hpp"
#include "host/files/scenefile.hpp"
#include "host/files/yamlfile.hpp"

using namespace dread;
namespace fs = std::filesystem;

namespace {

// Loads fixture files through loadSceneFile and Content::load and compares the complete list of
// formatted errors, so an extra, missing or reordered error fails just like a wrong text. The
// helpers turn diagnostics into strings and build the expected prefix from the fixture's path. The
// last test makes its own folder under the temporary directory, because it needs symbolic links
// that lead out of the content folder.
const fs::path kFixtures = fs::path(DREAD_SOURCE_DIR) / "tests/fixtures/loaders";

std::vector<std::string> formatted(const Diagnostics& diags) {
  std::vector<std::string> out;
  for (const auto& d : diags) out.push_back(d.format());
  return out;
}

// Each file is loaded with an empty Content and new diagnostics, so no error of one case can show
// up in another.
std::vector<std::string> sceneErrors(const std::string& file) {
  Content content;
  Diagnostics diags;
  auto scene = loadSceneFile(kFixtures / file, "s", 0, content, diags);
  // A scene must come back exactly when there are no errors: a null scene without a message fails
  // here, and so does a scene returned together with one.
  EXPECT_EQ(scene == nullptr, !diags.empty()) << file;
  return formatted(diags);
}

// The rest begins with the line and column, so "4:28: error: ..." follows the path directly after
// a colon.
std::string at(const std::string& file, const std::string& rest) { return (kFixtures / file).string() + ":" + rest; }

}  // namespace

TEST(Loaders, SceneFilesGetLocatedErrorsNotAborts) {
  const std::string kUnknownKey =
      "error: unknown object key '' (keys: name, tag, layer, active, position, rotation, scale, components, children)";
  struct Case {
    const char* file;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      // The documented map form of a listener, with and without arg, loads.
      {"listener_forms.yaml", {}},
      {"listener_no_call.yaml",
       {at("listener_no_call.yaml", "4:28: error: Button.onClick expects a listener \"Path/Type.Operation\", got a map")}},
      {"cyclic_alias.yaml",
       {at("cyclic_alias.yaml", "1:24: error: an alias here refers to a value that contains it (cyclic aliases are refused)")}},
      {"deep_nesting.yaml", {at("deep_nesting.yaml", "3:76: error: lists and maps are nested deeper than 64 levels")}},
      // Far beyond any reader's own limit: still the same error, at the first list too deep.
      {"very_deep_nesting.yaml", {at("very_deep_nesting.yaml", "2:73: error: lists and maps are nested deeper than 64 levels")}},
      {"duplicate_keys.yaml",
       {at("duplicate_keys.yaml", "4:5: error: key 'name' is given twice in this map"),
        at("duplicate_keys.yaml", "5:5: error: key 'position' is given twice in this map"),
        at("duplicate_keys.yaml", "6:1: error: key 'objects' is given twice in this map")}},
      // A file is one document read to its end: a second document, or text after the first, is an error
      // at its place, never dropped without a word.
      {"second_document.yaml",
       {at("second_document.yaml", "3:1: error: a second YAML document starts here; a file holds one document")}},
      {"after_document_end.yaml", {at("after_document_end.yaml", "3:5: error: did not find expected <document start>")}},
      {"stray_bracket.yaml", {at("stray_bracket.yaml", "1:13: error: did not find expected <document start>")}},
      {"word_after_comment.yaml", {at("word_after_comment.yaml", "2:1: error: did not find expected <document start>")}},
      {"json_stray_brace.yaml", {at("json_stray_brace.yaml", "1:29: error: did not find expected <document start>")}},
      // Keys that are the same value written differently are the same key (the reader's errors come first).
      {"null_keys.yaml",
       {at("null_keys.yaml", "4:5: error: key null is given twice in this map (~, null and an empty key all mean null)"),
        at("null_keys.yaml", "3:5: " + kUnknownKey), at("null_keys.yaml", "4:5: " + kUnknownKey)}},
      {"equal_list_map_keys.yaml",
       {at("equal_list_map_keys.yaml", "4:5: error: this key, a list, equals the key on line 3; a key is given once in a map"),
        at("equal_list_map_keys.yaml", "6:5: error: this key, a map, equals the key on line 5; a key is given once in a map"),
        at("equal_list_map_keys.yaml", "3:5: " + kUnknownKey), at("equal_list_map_keys.yaml", "4:5: " + kUnknownKey),
        at("equal_list_map_keys.yaml", "5:5: " + kUnknownKey), at("equal_list_map_keys.yaml", "6:5: " + kUnknownKey)}},
      // The mirrored scale of the object is legitimate; the volumes are not.
      {"negative_volumes.yaml",
       {at("negative_volumes.yaml", "5:29: error: BoxCollider.size cannot be negative, got a list"),
        at("negative_volumes.yaml", "6:34: error: SphereCollider.radius cannot be negative, got '-0.5'"),
        at("negative_volumes.yaml", "7:48: error: CapsuleCollider.height cannot be negative, got '-1'")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(sceneErrors(c.file), c.errors);
  }
}

// An anchor defined again inside the list or map it names names the later value
// from there on: the alias after it is the inner template.
TEST(Loaders, AnAnchorRedefinedInsideItsOwnMapNamesTheInnerValue) {
  Content content;
  Diagnostics diags;
  auto scene = loadSceneFile(kFixtures / "anchor_redefined.yaml", "s", 0, content, diags);
  ASSERT_NE(scene, nullptr) << (diags.empty() ? "" : diags.front().format());
  ASSERT_EQ(scene->roots().size(), 1u);
  EXPECT_EQ(scene->roots()[0]->name(), "inner");
}

TEST(Loaders, ContentManifestAndAssetsOfTheWrongShapeAreLocatedErrors) {
  {
    Content content;
    Diagnostics diags;
    EXPECT_FALSE(content.load(kFixtures / "build_scalar", diags));
    EXPECT_EQ(formatted(diags),
              std::vector<std::string>{at("build_scalar/build.yaml",
                                          "1:1: error: the build manifest is a map with 'scenes:', a list of scene "
                                          "names in build order, got 'hello'")});
  }
  Content content;
  Diagnostics diags;
  EXPECT_FALSE(content.load(kFixtures / "shapes", diags));
  const std::string f = "shapes/assets.yaml";
  EXPECT_EQ(formatted(diags), (std::vector<std::string>{
                                  // Read in section order: the unranked sections first.
                                  at(f, "1:8: error: clips expects a map of clip names to their sound files (sounds/NAME.ogg)"),
                                  at(f, "6:16: error: a font is named by a text"),
                                  at(f, "3:11: error: texture 'folder': cannot read " + (kFixtures / "shapes/pictures").string() +
                                            ": it is not a regular file"),
                                  at(f, "4:8: error: texture 'nul': the path holds a NUL character"),
                                  at(f, "7:10: error: shaders expects a map of shader names to their property names"),
                                  at(f, "5:10: error: sprites expects a map of picture names to a texture name or {texture, rect, pivot, border}"),
                                  at(f, "8:16: error: material 'm' expects a map: {shader, color, mainTexture, floats, colors, textures}"),
                              }));
}

TEST(Loaders, ContentFilesOutsideTheFolderAreRefused) {
  // The process id in the name keeps test runs that happen at the same time out of each other's
  // folder.
  const fs::path root = fs::path(testing::TempDir()) / ("dread-loaders-" + std::to_string(::getpid()));
  // Leftovers of an earlier run with the same id are removed first, since creating a symbolic link
  // fails when the name is already taken.
  fs::remove_all(root);
  fs::create_directories(root / "content/scenes");
  fs::create_directories(root / "content/pictures");
  // Both files outside really exist, so a refusal must come from where they lie and not from a
  // missing file. This one is also a well-formed scene with no objects. Each temporary stream
  // closes at the end of its statement, so the file is complete before it is used.
  std::ofstream(root / "outside.yaml") << "objects: []\n";
  std::ofstream(root / "outside.png") << "not read";
  std::ofstream(root / "content/build.yaml") << "scenes: [main]\n";
  std::ofstream(root / "content/assets.yaml") << "textures:\n  far: pictures/far.png\n";
  // The links themselves have ordinary paths inside the content folder, and only resolving them
  // shows that they lead outside.
  fs::create_symlink(root / "outside.yaml", root / "content/scenes/main.yaml");
  fs::create_symlink(root / "outside.png", root / "content/pictures/far.png");
  Content content;
  Diagnostics diags;
  // Loading the content reports the texture alone, and the scene's link is reported only when that
  // scene is loaded below.
  EXPECT_FALSE(content.load(root / "content", diags));
  // The temporary directory may itself be reached through a link, so the real path in the message
  // has to be compared with the resolved root, while the first path stays as it was given.
  const std::string real = fs::canonical(root).string();
  EXPECT_EQ(formatted(diags), (std::vector<std::string>{(root / "content/assets.yaml").string() +
                                                   ":2:8: error: texture 'far': cannot read " +
                                                   (root / "content/pictures/far.png").string() +
                                                   ": it lies outside the content folder (its real path is " + real +
                                                   "/outside.png)"}));
  // The texture error is dropped so that the next comparison sees only what loading the scene
  // adds.
  diags.clear();
  // The list of scenes is still usable after the failed load: index 0 is main, the only entry of
  // the manifest.
  EXPECT_EQ(loadSceneFile(content.sceneFile(0), "main", 0, content, diags), nullptr);
  // This error has no line and column because it concerns the file as a whole.
  EXPECT_EQ(formatted(diags), (std::vector<std::string>{(root / "content/scenes/main.yaml").string() +
                                                   ": error: cannot read the scene file: it lies outside the content "
                                                   "folder (its real path is " + real + "/outside.yaml)"}));
  // Removing the tree deletes the links themselves and does not follow them.
  fs::remove_all(root);
}
