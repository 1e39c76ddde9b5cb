// The nearest known name offered by "unknown ..." messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/nearest.hpp"

using namespace dread;

namespace {

// Checks the suggestion for a mistyped name at three levels: the distance and cost between two
// names, the choice of the nearest known name, and the finished message text. The table of slips
// runs against one shared list of known names, so an added name can change which one wins an
// existing case. An empty expected string means that nothing is offered.
struct Case {
  const char* label;
  std::string name;
  std::string expected;  // "" when nothing is near enough
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// failures then print the label.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

// Some entries compete on purpose: "level12" is one edit from both "level1" and "level11", and the
// table expects "level1".
const std::vector<std::string> kKnown = {"FuseMission", "PlayerController", "BoxCollider", "SphereCollider",
                                         "Camera",      "onClick",          "level1",      "level11",
                                         "DoorScript",  "DrawerScript",     "Drawer"};

class NearestName : public ::testing::TestWithParam<Case> {};

TEST_P(NearestName, OffersTheSlipItWasMeantToBe) {
  EXPECT_EQ(nearestName(GetParam().name, kKnown), GetParam().expected);
}

// The labels become the test name suffixes, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Slips, NearestName,
    ::testing::Values(Case{"letterCase", "fusemission", "FuseMission"}, Case{"oneLetterMissing", "FuseMision", "FuseMission"},
                      Case{"oneLetterExtra", "Cammera", "Camera"}, Case{"neighboursSwapped", "BoxColldier", "BoxCollider"},
                      Case{"oneLetterWrong", "SphereCollidor", "SphereCollider"},
                      Case{"shortNameOneEdit", "onclik", "onClick"}, Case{"nearestOfTwo", "level12", "level1"},
                      Case{"farFromAll", "Ladder", ""}, Case{"empty", "", ""},
                      Case{"tooManyEditsForAShortName", "Cmr", ""},
                      Case{"writtenShort", "Door", "DoorScript"}, Case{"writtenShortLowerCase", "player", "PlayerController"},
                      Case{"nearBeatsShortened", "Drawr", "Drawer"}, Case{"twoLettersAreNoPrefix", "Bo", ""},
                      Case{"writtenWithoutItsPrefix", "Collider", "BoxCollider"},
                      Case{"insideAName", "mission", "FuseMission"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.label); });

TEST(NameDistance, CountsEditsAndHalvesCaseChanges) {
  EXPECT_EQ(nameDistance("abc", "abc"), 0u);
  EXPECT_EQ(nameDistance("abc", "abd"), 1u);
  // A swap of neighbours counts as one edit, where two plain substitutions would give 2.
  EXPECT_EQ(nameDistance("abc", "acb"), 1u);
  EXPECT_EQ(nameDistance("abc", ""), 3u);
  EXPECT_EQ(nameDistance("ABC", "abc"), 2u);  // three case changes cost one and a half edits
  // A case change costs half an edit and k for C a whole one; whole-number distances could hide
  // that difference.
  EXPECT_LT(nameCost("camera", "Camera"), nameCost("kamera", "Camera"));
  // "Kamera" is listed first, so the cheaper case change has to win over list order.
  EXPECT_EQ(nearestName("camera", {"Kamera", "Camera"}), "Camera");
}

TEST(DidYouMean, WrapsTheSuggestionOrSaysNothing) {
  EXPECT_EQ(didYouMean("Camra", kKnown), "; did you mean 'Camera'?");
  EXPECT_EQ(didYouMean("Zzzzzz", kKnown), "");
  EXPECT_EQ(didYouMean("Camera", {}), "");
}

TEST(UnknownName, NamesTheKindListsWhenAskedAndSuggests) {
  EXPECT_EQ(unknownName("component type", "Door", kKnown), "unknown component type 'Door'; did you mean 'DoorScript'?");
  EXPECT_EQ(unknownName("scene key", "objets", {"objects", "templates"}, "keys"),
            "unknown scene key 'objets' (keys: objects, templates); did you mean 'objects'?");
  // With nothing known, the list reads "none" and no suggestion follows.
  EXPECT_EQ(unknownName("check", "zzz", {}, "checks"), "unknown check 'zzz' (checks: none)");
}

}  // namespace
