// Chapter progress: the load of a class counter from the store, the unlock
// rule, the separate counters of classes that share a key, and the level-end
// trigger that fires in every frame. Store writes are counted through the
// store's observer, which also sees a write of the value already stored.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flow/level_end.hpp"
#include "flow/outcome.hpp"
#include "flow/progress.hpp"
#include "host/platform/animation.hpp"
#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "tests/support/param_names.hpp"

using namespace dread;
using namespace dread::game;

namespace {

// One call of the store's observer. A write of the number already stored also makes a record, with
// changed false, so the count of records is the count of writes and not of changes.
struct Write {
  std::string key;
  int32_t value;
  bool changed;
};

// A new run: every class counter is back at its default.
struct Harness : test::World {
  // Holds just the writes made since the last call of stored, which empties it. A test that checks
  // for no writes has to do its setup through that method.
  std::vector<Write> writes;
  std::vector<std::string> warnings;
  Harness() {
    // The observer reads every value as an integer. std::get throws on a variant that holds
    // another type, so a test on this harness may write integer keys only.
    store.observeWrites([this](std::string_view key, const PrefValue& v, bool changed) {
      writes.push_back({std::string(key), std::get<int32_t>(v), changed});
    });
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "warning") warnings.push_back(e.detail);
    });
  }
  // Sets up what an earlier run left behind. With no value the key is left as it is, so on a new
  // harness it stays absent. Calls can follow one another for several keys, and none of these
  // setup writes is counted.
  void stored(std::string_view key, std::optional<int32_t> v) {
    if (v) store.SetInt(key, *v);
    writes.clear();
  }
  // Asks for the key first, so that an absent key gives nullopt and can't be mistaken for a stored
  // number.
  std::optional<int32_t> read(std::string_view key) const {
    if (!store.HasKey(key)) return std::nullopt;
    return store.GetInt(key);
  }
};

// The first counter and stored fields are the state before the unlock, and the three last fields
// the state after it. The two sides are kept apart because the rule looks at one and writes both.
struct UnlockCase {
  const char* what;
  int32_t counter;
  std::optional<int32_t> stored;
  int32_t released;
  int32_t counterAfter;
  std::optional<int32_t> storedAfter;
  size_t writes;
};
// GoogleTest finds this overload by argument type and prints the case's sentence when a test
// fails, where it would otherwise dump the bytes of the struct.
void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.what; }

class UnlockRule : public testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockRule, ComparesWithTheClassCounter) {
  const UnlockCase& c = GetParam();
  Harness h;
  h.stored(progress::kLevel, c.stored);
  // A reference to the class's own static, so that unlock raises the very counter the class uses.
  // A plain integer copy would leave the static as it was.
  RunStatic<int32_t>& counter = EnterUnlockLevel::releasedLevelStatic;
  // Set after the harness is built, since a new run puts the counters back at their defaults and
  // would undo an earlier assignment.
  counter = c.counter;
  // The released level is compared with the counter alone, and equality counts as reached. With
  // counter 2, store 9 and released 3, the counter becomes 3 and the store drops from 9 to 3. With
  // counter 6, store 2 and released 4, neither changes.
  progress::unlock(counter, progress::kLevel, c.released);
  EXPECT_EQ(counter, c.counterAfter) << c.what;
  EXPECT_EQ(h.read(progress::kLevel), c.storedAfter) << c.what;
  // The count is what proves the cases without a write, because the loop below has nothing to
  // check when the list is empty.
  ASSERT_EQ(h.writes.size(), c.writes) << c.what;
  for (const Write& w : h.writes) EXPECT_EQ(w.value, c.released) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnlockRule,
    testing::Values(UnlockCase{"a higher level raises the counter and is written", 1, std::nullopt, 3, 3, 3, 1},
                    UnlockCase{"an equal level is written again", 4, 4, 4, 4, 4, 1},
                    UnlockCase{"a lower level changes nothing", 5, 5, 2, 5, 5, 0},
                    UnlockCase{"the store is not consulted: an older counter lowers it", 2, 9, 3, 3, 3, 1},
                    UnlockCase{"below the counter though above the store: nothing", 6, 2, 4, 6, 2, 0}),
    [](const auto& p) { return test::caseName(p.param.what); });

TEST(UnlockRule, AnEqualWriteReachesTheStoreUnchanged) {
  Harness h;
  h.stored(progress::kLevelNew, 12);
  // Counter, stored value and released level are all 12. The rule lets the equal level through, so
  // one write arrives and the observer reports it as no change.
  ButtonSettings1::releasedLevelStatic1 = 12;
  progress::unlock(ButtonSettings1::releasedLevelStatic1, progress::kLevelNew, 12);
  ASSERT_EQ(h.writes.size(), 1u);
  // The key is spelled out here instead of taken from the constant, so a changed constant fails
  // the test. Players' stored progress is found by this text.
  EXPECT_EQ(h.writes[0].key, "LevelNew");
  EXPECT_FALSE(h.writes[0].changed);
}

struct LoadCase {
  const char* what;
  std::optional<int32_t> earlier;  // a value this class took earlier in the run
  std::optional<int32_t> stored;
  int32_t counterAfter;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class LoadRule : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadRule, StoredValueReplacesTheCounter) {
  const LoadCase& c = GetParam();
  Harness h;
  h.stored(progress::kLevelNew, c.stored);
  // Has to come after the harness, which resets the counter, and before the scene starts, which
  // loads it.
  if (c.earlier) ButtonSettings1::releasedLevelStatic1 = *c.earlier;
  auto s = std::make_unique<Scene>("menu", 0);
  s->createObject("Back").add<ButtonSettings1>();  // its creation loads the counter
  // The load happens in this call. Until then the counter holds the default or the earlier value.
  h.rt.startScene(std::move(s));
  EXPECT_EQ(ButtonSettings1::releasedLevelStatic1, c.counterAfter) << c.what;
  EXPECT_TRUE(h.writes.empty()) << "loading never writes";
}

// A load takes the stored value as it is and not the larger of the two: 14 in the counter and 12
// in the store give 12. Without a key the load leaves the counter alone, so 14 stays 14 and
// doesn't fall back to 11.
INSTANTIATE_TEST_SUITE_P(Table, LoadRule,
                         testing::Values(LoadCase{"first run, no key: the chapter default", std::nullopt, std::nullopt, 11},
                                         LoadCase{"a stored value below the default replaces it", std::nullopt, 5, 5},
                                         LoadCase{"a stored value above the default replaces it", std::nullopt, 30, 30},
                                         LoadCase{"no key: the value of earlier in the run stays", 14, std::nullopt, 14},
                                         LoadCase{"a stored value replaces a higher one of earlier", 14, 12, 12}),
                         [](const auto& p) { return test::caseName(p.param.what); });

TEST(Counters, ClassesThatShareAKeyKeepSeparateCounters) {
  Harness h;
  h.stored(progress::kLevel, 7);
  auto s = std::make_unique<Scene>("menu", 0);
  s->createObject("Back").add<ButtonSettings>();
  h.rt.startScene(std::move(s));
  // Only ButtonSettings is in the scene, so it alone takes the 7. The next three use the same key
  // but were never created in this run and still hold their default of 1.
  EXPECT_EQ(ButtonSettings::releasedLevelStatic, 7);
  EXPECT_EQ(EndUnlockLevel::releasedLevelStatic, 1);
  EXPECT_EQ(EnterUnlockLevel::releasedLevelStatic, 1);
  EXPECT_EQ(LevelEndNextMM::releasedLevelStatic, 1);
  EXPECT_EQ(ButtonSettings1::releasedLevelStatic1, 11);
  EXPECT_EQ(ButtonSettings2::releasedLevelStatic2, 21);
  // A class that has not loaded since compares with its own, older counter.
  progress::unlock(EndUnlockLevel::releasedLevelStatic, progress::kLevel, 3);
  // The unlock compared 3 with the default 1, not with the stored 7, so the store went down to 3.
  // The counter of ButtonSettings doesn't follow and keeps its 7.
  EXPECT_EQ(h.read(progress::kLevel), 3);
  EXPECT_EQ(ButtonSettings::releasedLevelStatic, 7);
}

// Every class that writes a key loads its own counter from its own key when
// one of its behaviours is created, whatever the other chapters hold.
struct CreatedCase {
  // The name under which the class is registered. It is looked up at run time, so one test body
  // serves all the classes.
  const char* type;
  // Points at the static of the class in the same row. A row that paired a class with another's
  // counter would check the wrong one.
  RunStatic<int32_t>* counter;
  int32_t expected;
};
void PrintTo(const CreatedCase& c, std::ostream* os) { *os << c.type; }

class CountingClassCreated : public testing::TestWithParam<CreatedCase> {};

TEST_P(CountingClassCreated, LoadsItsOwnKey) {
  const CreatedCase& c = GetParam();
  Harness h;
  // The three keys get different numbers, and none equals a default of 1, 11 or 21. A class that
  // loaded a wrong key would therefore show a wrong number.
  h.stored(progress::kLevel, 7);
  h.stored(progress::kLevelNew, 15);
  h.stored(progress::kLevelNew2, 27);
  const TypeInfo* t = Registry::get().find(c.type);
  ASSERT_NE(t, nullptr) << c.type;
  auto s = std::make_unique<Scene>("level", 0);
  s->createObject("Thing").addComponent(t->create());
  // Checked after the component is added and before the scene starts, which also shows that adding
  // it to an object doesn't load yet.
  ASSERT_NE(*c.counter, c.expected) << c.type << ": the default must differ for the case to show anything";
  h.rt.startScene(std::move(s));
  EXPECT_EQ(*c.counter, c.expected) << c.type;
  EXPECT_TRUE(h.writes.empty()) << c.type << ": loading never writes";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountingClassCreated,
    testing::Values(CreatedCase{"ButtonSettings", &ButtonSettings::releasedLevelStatic, 7},
                    CreatedCase{"ButtonSettings1", &ButtonSettings1::releasedLevelStatic1, 15},
                    CreatedCase{"ButtonSettings2", &ButtonSettings2::releasedLevelStatic2, 27},
                    CreatedCase{"EndAutoUnlockLevel", &EndAutoUnlockLevel::releasedLevelStatic, 7},
                    CreatedCase{"EndUnlockLevel", &EndUnlockLevel::releasedLevelStatic, 7},
                    CreatedCase{"EnterUnlockLevel", &EnterUnlockLevel::releasedLevelStatic, 7},
                    CreatedCase{"LevelEndNextMM", &LevelEndNextMM::releasedLevelStatic, 7},
                    CreatedCase{"LevelEndNextMM1", &LevelEndNextMM1::releasedLevelStatic1, 15},
                    CreatedCase{"LevelEndNextMM2", &LevelEndNextMM2::releasedLevelStatic2, 27}),
    [](const auto& p) { return std::string(p.param.type); });

// A level end that fires in every enabled frame: a fade screen animator and the
// trigger's object, switched off until the test switches it on.
struct AutoEnd {
  // Declared first, so the world is built before the constructor body makes the scene and outlives
  // the pointers below, which own nothing.
  Harness h;
  GameObject* end = nullptr;
  Animator* fader = nullptr;
  EndAutoUnlockLevel* trigger = nullptr;
  explicit AutoEnd(int32_t released, bool wired = true) {
    auto s = std::make_unique<Scene>("level", 0);
    GameObject& screen = s->createObject("FadeScreen");
    fader = &screen.add<Animator>();
    fader->clips.push_back({"FadeOut", 1.0f, false, {}});
    fader->triggers.push_back({"FadeOut", "FadeOut"});
    end = &s->createObject("LevelEnd");
    // Switched off before the trigger is added, so starting the scene doesn't create the trigger's
    // behaviour. A test can then still fill the store, and the load sees that value at the moment
    // the object is switched on.
    end->SetActive(false);
    trigger = &end->add<EndAutoUnlockLevel>();
    trigger->releasedLevel = released;
    if (wired) trigger->animator = fader;
    // Only the owning pointer moves. The scene stays where it is in memory, so end, fader and
    // trigger remain valid.
    h.rt.startScene(std::move(s));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.rt.frame();
  }
};

TEST(EndAutoUnlockLevel, WritesInEveryFrameWhileOnAndNothingWhileOff) {
  AutoEnd a(4);
  a.h.stored(progress::kLevel, 2);
  a.frames(3);
  EXPECT_TRUE(a.h.writes.empty());
  EXPECT_TRUE(a.fader->state.empty());
  a.end->SetActive(true);  // created now: loads 2 from the store
  EXPECT_EQ(EndAutoUnlockLevel::releasedLevelStatic, 2);
  a.frames(5);
  ASSERT_EQ(a.h.writes.size(), 5u);
  for (size_t i = 0; i < a.h.writes.size(); ++i) {
    EXPECT_EQ(a.h.writes[i].key, "Level");
    EXPECT_EQ(a.h.writes[i].value, 4);
    // Only the first write changes the store, from 2 to 4. The four that follow find the counter
    // at 4, pass as equal and write 4 again.
    EXPECT_EQ(a.h.writes[i].changed, i == 0) << "frame " << i;
  }
  EXPECT_EQ(a.fader->state, "FadeOut");
  // Here the behaviour is disabled while its object stays active, which stops the writes just as
  // an inactive object does.
  a.trigger->setEnabled(false);
  a.frames(2);
  EXPECT_EQ(a.h.writes.size(), 5u);
}

TEST(EndAutoUnlockLevel, BelowTheCounterItFadesButNeverWrites) {
  AutoEnd a(4);
  a.h.stored(progress::kLevel, 6);
  a.end->SetActive(true);
  a.frames(3);
  EXPECT_TRUE(a.h.writes.empty());
  // The fade doesn't depend on the unlock rule: 4 is below the loaded 6, so nothing is written,
  // yet the animator has started its clip.
  EXPECT_EQ(a.fader->state, "FadeOut");
  EXPECT_EQ(a.h.read(progress::kLevel), 6);
}

TEST(EndAutoUnlockLevel, WithoutItsAnimatorEachFrameStopsBeforeTheUnlock) {
  AutoEnd a(4, /*wired=*/false);
  a.end->SetActive(true);
  a.frames(2);
  // The counter is at its default of 1, so the rule alone would let level 4 through. The missing
  // write shows that the step stopped at the animator, which comes before the unlock.
  EXPECT_TRUE(a.h.writes.empty());
  // Two frames give two warnings: the fault is reported each time and does not switch the
  // behaviour off.
  ASSERT_EQ(a.h.warnings.size(), 2u);
  EXPECT_NE(a.h.warnings[0].find("EndAutoUnlockLevel"), std::string::npos) << a.h.warnings[0];
}

}  // namespace
