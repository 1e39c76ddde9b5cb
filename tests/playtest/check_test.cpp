// What `dread check` reports of a content folder beyond each file's own errors,
// and how it words a file whose lines do not line up.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "playtest/check.hpp"

using namespace dread;

namespace {

// The root is absolute, so the tests work from whatever directory they are started in. The
// expected messages begin with this same string, because the checker's output is compared with the
// path as it was passed in.
const std::string kFixtures = (std::filesystem::path(DREAD_SOURCE_DIR) / "tests/fixtures/checker").string();

// The outcome of one check: its exit code and the text of the two streams, kept apart so that a
// test can demand a message on the error stream in particular.
struct Checked {
  int code;
  std::string out, err;
};
// Runs the checker inside the test process with string streams in place of the console. It takes a
// folder or a single file alike, since both kinds of path are handed on to checkPath unchanged.
Checked check(const std::string& path) {
  std::ostringstream out, err;
  int code = checkPath(path, out, err);
  return {code, out.str(), err.str()};
}

// The fixture folder mixes mistakes with correct entries, so the test looks both for the messages
// that must appear and for places that must stay silent.
TEST(CheckContent, ReportsWhatOnlyTheWholeFolderShows) {
  const Checked c = check(kFixtures);
  EXPECT_EQ(c.code, 2);
  // Each entry is a whole output line: path, then line and column where there is a place, then
  // severity and text. The entries are searched for one by one, so their order here need not
  // follow the order of the output.
  const std::vector<std::string> expected = {
           kFixtures + "/scenes/spare.yaml: warning: scene 'spare' is not in the build manifest (build.yaml 'scenes'), "
                       "so the game can never load it",
           kFixtures + "/scenes/menu.yaml:5:33: error: BackButton.nextLevel names scene 'levl1', which the build manifest "
                       "does not list (scenes: menu, level1); did you mean 'level1'?",
           kFixtures + "/scenes/menu.yaml:9:79: error: Button.onClick (LoadZoviMapExplore.LevelSelect) names scene "
                       "'level2', which the build manifest does not list (scenes: menu, level1); did you mean 'level1'?",
           kFixtures + "/scenes/level1.yaml:14:71: error: animation event 'OnFadeComplet' of clip 'FadeOut' has no "
                       "receiver: no component of the animator's object has an operation 'OnFadeComplet' without an "
                       "argument; did you mean 'OnFadeComplete'?",
           kFixtures + "/scenes/level1.yaml:25:49: error: Animator.clips.next names clip 'Idel', which the animator "
                       "does not have (clips: Open, Idle); did you mean 'Idle'?",
           kFixtures + "/scenes/level1.yaml:26:41: error: Animator.triggers.clip names clip 'Opn', which the animator "
                       "does not have (clips: Open, Idle); did you mean 'Open'?",
           kFixtures + "/scenes/level1.yaml:8:9: warning: FuseMission looks for objects tagged 'Fuse', but no object of "
                       "this scene bears that tag; did you mean 'fuse'?",
  };
  // The added newline ties the match to the end of the line: a message that went on with further
  // words after the expected text would fail.
  for (const std::string& line : expected)
    EXPECT_NE(c.err.find(line + "\n"), std::string::npos) << line << "\nnot in:\n" << c.err;
  // What is right stays quiet: the scene named in the manifest, the received event.
  EXPECT_EQ(c.err.find("menu.yaml:12:"), std::string::npos) << c.err;
  EXPECT_EQ(c.err.find("menu.yaml:13:"), std::string::npos) << c.err;
  EXPECT_EQ(c.err.find("level1.yaml:20:"), std::string::npos) << c.err;
  EXPECT_EQ(c.err.find("level1.yaml:27:"), std::string::npos) << c.err;  // its entry is its own
  // The total covers errors and leaves warnings out: two in menu.yaml and three in level1.yaml
  // make 5, while the unlisted scene and the missing 'Fuse' tag are warnings. An entry added to
  // the fixtures as an error must raise this number.
  EXPECT_NE(c.err.find("5 errors in "), std::string::npos) << c.err;
}

// Runs the same checker over the real content folder, so a misspelt scene, clip or event there
// fails the unit tests.
TEST(CheckContent, TheGameItselfNamesOnlyScenesOfItsManifest) {
  const Checked c = check((std::filesystem::path(DREAD_SOURCE_DIR) / "content").string());
  EXPECT_EQ(c.code, 0) << c.err;
  // These three phrases are parts of messages that the test above expects word for word. When the
  // checker's wording changes, change them too, or the searches will pass because they can no
  // longer match.
  EXPECT_EQ(c.err.find("which the build manifest does not list"), std::string::npos) << c.err;
  EXPECT_EQ(c.err.find("has no receiver"), std::string::npos) << c.err;
  EXPECT_EQ(c.err.find("which the animator does not have"), std::string::npos) << c.err;
}

// The number after the prefix is a line of assets.yaml, so inserting a line in that fixture shifts
// the expectations below it.
TEST(CheckContent, ClipFilesAreReadAndTheirUseChecked) {
  const std::string dir = (std::filesystem::path(DREAD_SOURCE_DIR) / "tests/fixtures/checker_sounds").string();
  const Checked c = check(dir);
  EXPECT_EQ(c.code, 2);
  const std::string assets = dir + "/assets.yaml:";
  // Two entries are completed at run time because they hold paths that depend on where the sources
  // lie. The 'outside' entry needs its target to exist, since std::filesystem::canonical throws
  // for a missing file. The 'wide' error stands at the clip's own entry but also names the scene
  // line that plays it positionally.
  const std::vector<std::string> expected = {
      assets + "5:3: warning: clip 'unused' is used by no scene",
      assets + "6:10: error: clip 'empty': the sound file is empty",
      assets + "7:8: error: clip 'cut': truncated: the last Ogg page is cut short",
      assets + "8:9: error: clip 'text': unreadable: neither Ogg Vorbis nor WAV",
      assets + "9:9: error: clip 'gone': missing sound file sounds/gone.ogg",
      assets + "10:12: error: clip 'outside': cannot read ../check_assets/assets.yaml: it lies outside the content "
               "folder (its real path is " +
          std::filesystem::canonical(dir + "/../check_assets/assets.yaml").string() + ")",
      assets + "4:3: error: clip 'wide' is stereo but plays positionally (spatialBlend above 0, " + dir +
          "/scenes/one.yaml:7); a sound placed in the world is mono",
  };
  for (const std::string& line : expected)
    EXPECT_NE(c.err.find(line + "\n"), std::string::npos) << line << "\nnot in:\n" << c.err;
  // The mono clip played positionally and the stereo one played flat are right.
  EXPECT_EQ(c.err.find("'good'"), std::string::npos) << c.err;
  // Six clips are in error: empty, cut, text, gone, outside and wide. The 'unused' clip is a
  // warning and does not count.
  EXPECT_NE(c.err.find("6 errors in "), std::string::npos) << c.err;
}

// One broken file under the indent folder, with the text expected after its path and a colon, so
// the message starts at the line number.
struct IndentCase {
  const char* file;
  std::string message;
};
// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// IndentCase. It makes a failing case show its file name; without it the struct would be printed
// as raw bytes.
void PrintTo(const IndentCase& c, std::ostream* os) { *os << c.file; }

// Holds no state of its own; it exists to give TEST_P its parameter type.
class Indentation : public ::testing::TestWithParam<IndentCase> {};

// Checks a single file instead of a folder and compares the whole error text for equality. A
// second message caused by the same bad line would therefore fail, and the summary must use the
// singular "1 error".
TEST_P(Indentation, IsSaidInWordsWithItsPlace) {
  const std::string file = kFixtures + "/indent/" + GetParam().file;
  const Checked c = check(file);
  EXPECT_EQ(c.code, 2);
  EXPECT_EQ(c.err, file + ":" + GetParam().message + "\n1 error in " + file + "\n");
}

// The place in front and the column in the words can differ. In over.yaml 'tag' starts in column 6
// and the place is column 9, just past its three letters (6 + 3); in under.yaml both are column 4.
INSTANTIATE_TEST_SUITE_P(
    Files, Indentation,
    ::testing::Values(
        IndentCase{"over.yaml",
                   "3:9: error: bad indentation: line 3 ('tag') starts in column 6, which lines up with no key above it: "
                   "'name' (line 2) in column 5, 'objects' (line 1) in column 1; the keys of one map stand in the same "
                   "column, and what belongs to a key stands further in than the key"},
        IndentCase{"under.yaml",
                   "5:4: error: bad indentation: line 5 ('tag') starts in column 4, which lines up with no key above it: "
                   "'Text' (line 4) in column 9, 'components' (line 3) in column 5, 'name' (line 2) in column 5, "
                   "'objects' (line 1) in column 1; the keys of one map stand in the same column, and what belongs to a "
                   "key stands further in than the key"},
        IndentCase{"children.yaml",
                   "5:3: error: bad indentation: line 5 ('children') starts in column 3, which lines up with no key above "
                   "it: 'Text' (line 4) in column 7, 'components' (line 3) in column 5, 'name' (line 2) in column 5, "
                   "'objects' (line 1) in column 1; the keys of one map stand in the same column, and what belongs to a "
                   "key stands further in than the key"},
        IndentCase{"seq.yaml",
                   "5:3: error: bad indentation: the '- ' of line 5 ('Camera') stands in column 3, but the item above it "
                   "(line 4) in column 4; the items of one list stand in the same column"},
        IndentCase{"playtest.yaml",
                   "4:4: error: bad indentation: the '- ' of line 4 ('{at: 1, expect: ...') stands in column 4, but the "
                   "item above it (line 3) in column 3; the items of one list stand in the same column"},
        IndentCase{"bracket.yaml",
                   "4:85: error: line 4 closes 5 brackets ('}' or ']') but opens only 4; remove the stray closing "
                   "bracket"},
        IndentCase{"tab.yaml", "3:1: error: bad indentation: line 3 is indented with a tab; YAML indents with spaces only"},
        IndentCase{"colon.yaml",
                   "5:21: error: line 5 ('text') holds a second ': ' after its key; a text that contains ': ' needs "
                   "quotes"}),
    [](const ::testing::TestParamInfo<IndentCase>& i) {
      // GoogleTest allows letters, digits and underscores in a parameter's name, so the extension
      // goes: "over.yaml" becomes "over". The names must also be unique, so two files here may not
      // share a stem.
      std::string n = i.param.file;
      return n.substr(0, n.find('.'));
    });

}  // namespace

// What a behaviour needs and the closed sets of values: a reference it cannot
// work without is an error at the component, one whose absence stops a step a
// warning; a value outside its set names the nearest; colours are 0..1.
TEST(CheckContent, RequiredReferencesClosedSetsAndColours) {
  // This content has a folder of its own, so its mistakes do not change the totals that the other
  // tests expect.
  const std::string dir = (std::filesystem::path(DREAD_SOURCE_DIR) / "tests/fixtures/required").string();
  const Checked c = check(dir);
  EXPECT_EQ(c.code, 2);
  const std::string house = dir + "/scenes/house.yaml:", lamps = dir + "/scenes/lamps.yaml:";
  // One component can earn several messages: the DoorScript at 18:9 gets a warning for its unset
  // text and an error for the camera it needs.
  const std::vector<std::string> expected = {
      house + "15:9: error: PauseMenu.LevelSound is required and is not set (the object that plays the level's sound; "
              "switched off while paused)",
      house + "18:9: warning: DoorScript.lockedText is not set (the text object shown when the door refuses to open); "
              "it is required when isLocked is true",
      house + "7:9: warning: PlayerController.levelLoadFadeObj is not set",
      house + "31:9: warning: PageMission.ObjTrigger3 is not set (the object switched off when no object tagged 'Page' "
              "is left); it is required when the switching is to go on past it",
      house + "18:9: error: DoorScript needs a CameraController on an object tagged 'MainCamera', and this scene has "
              "one tagged so without a CameraController",
      house + "21:9: error: KeyPickup needs a CameraController on an object tagged 'MainCamera'",
      house + "24:27: error: Text.alignment is 'MiddleCentre', which is not one of UpperLeft, UpperCenter, UpperRight, "
              "MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight; did you mean 'MiddleCenter'?",
      house + "27:30: error: MeshRenderer.mesh is 'Cub', which is not one of Cube, Box, Sphere, Capsule, Cylinder, "
              "Plane, Quad; did you mean 'Cube'?",
      house + "34:31: error: TouchButton.button is 'Fier', which is not one of Use, Fire, Reload, Weapon; did you mean 'Fire'?",
      lamps + "5:24: error: Light.color expects a colour of 3 or 4 numbers from 0 to 1 ([1, 0, 0] is red), got "
              "[255, 0, 0, 200]: divide values of 0..255 by 255",
      lamps + "8:24: error: Light.color expects a colour of 3 or 4 numbers from 0 to 1 ([1, 0, 0] is red), got [1, 0.5, -0.2]\n",
      lamps + "11:27: error: Flashlight.key expects a key name such as M, L or Escape, got 'Escpae'; did you mean 'Escape'?",
  };
  for (const std::string& line : expected) EXPECT_NE(c.err.find(line), std::string::npos) << line << "\nnot in:\n" << c.err;
  // Set references stay quiet: the pause panel, the page mission's other objects.
  EXPECT_EQ(c.err.find("PauseMenu.pauseMenu"), std::string::npos) << c.err;
  EXPECT_EQ(c.err.find("PageMission.ObjTrigger4"), std::string::npos) << c.err;
  // Six errors in house.yaml and three in lamps.yaml make 9; the three warnings about unset
  // references are left out.
  EXPECT_NE(c.err.find("9 errors in "), std::string::npos) << c.err;
}

// A playtest's closed sets (platforms, keys, what an enemy is doing) and typed
// values: each mistake at its place, with the nearest right value where one is near.
TEST(CheckContent, PlaytestValuesOutsideTheirSetsNameTheNearest) {
  // The path names one playtest file, so the checker has to treat it as a playtest and not as a
  // scene or a content folder.
  const std::string path = (std::filesystem::path(DREAD_SOURCE_DIR) / "tests/fixtures/editor/misspelt_values.yaml").string();
  const std::string file = path + ":";
  const Checked c = check(path);
  EXPECT_EQ(c.code, 2);
  // A suggestion is expected for the three near misses, 'Andriod', 'Escpae' and 'investigte'. The
  // speed 'fast' gets the permitted range instead, and the press entry ends after its example with
  // no value quoted.
  const std::vector<std::string> expected = {
      file + "4:11: error: platform is 'Andriod', which is not one of Android, IPhonePlayer; did you mean 'Android'?",
      file + "6:20: error: key expects a key name such as \"Escape\", \"Tab\", \"M\", got 'Escpae'; did you mean 'Escape'?",
      file + "7:51: error: speed (units per second) expects a number from 0.001 to 1000, got 'fast'",
      file + "8:22: error: press expects a button name such as \"Use\"",
      file + "9:48: error: agent: state is 'investigte', which is not one of patrol, investigate, chase, attack, dead; "
             "did you mean 'investigate'?",
  };
  // The newline matters most for the entries without a suggestion: it proves that none was added
  // after them.
  for (const std::string& line : expected) EXPECT_NE(c.err.find(line + "\n"), std::string::npos) << line << "\nnot in:\n" << c.err;
  // All five entries are errors, so the total equals the length of the list.
  EXPECT_NE(c.err.find("5 errors in "), std::string::npos) << c.err;
}
