// The runtime's contract with behaviours: lifecycle order, activation,
// destruction at the end of the frame, the tag index, timed sequences,
// missing references, scene requests and template copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/registry.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "host/services.hpp"
#include "tests/support/world.hpp"

using namespace dread;

namespace {

// Drives a whole runtime by hand and compares what its behaviours did. A test makes a Harness,
// gives a scene to startScene and steps frame() as often as it needs, looking at the results in
// between. Probe writes its hook calls into this shared list as "object.hook", so their order can
// be checked as plain strings, while Ticker and Waiter keep counts of their own. take() empties
// the list between stages. The list outlives a test, so the Harness constructor clears it, and a
// test has to make its Harness before it causes any hook call.
std::vector<std::string> journal;

class Probe : public Behaviour {
 public:
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixed"); }
  void update() override {
    note("update");
    // Calling an empty std::function throws, so a Probe without a callback has to skip this.
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  // The object's name goes in, not the behaviour's, so two Probes on one object write the same
  // text; that is why the first lifecycle test expects "B.awake" twice.
  void note(const char* what) { journal.push_back(gameObject().name() + "." + what); }
  std::function<void(Probe&)> onUpdate;
  Ref<GameObject> other;
  int32_t value = 0;
};

// Only frame hooks: the cheap kind most behaviours are.
class Ticker : public Behaviour {
 public:
  void update() override { ++ticks; }
  int ticks = 0;
};

}  // namespace

// The log check for a missing reference expects the name given here, as in "TestProbe.other", not
// the name of the class.
DREAD_REGISTER_AS(Probe, "TestProbe") { r.field(DREAD_NAMED(Probe, other)).field(DREAD_NAMED(Probe, value)); }
DREAD_REGISTER_AS(Ticker, "TestTicker") {}

namespace {

struct Harness : test::World {
  std::vector<std::string> lines;
  // World is built first, so rt exists when the sink is added. The sink holds this, so a Harness
  // must stay where it was made.
  explicit Harness(RunSettings s = {}) : test::World(s) {
    journal.clear();
    rt.timeline.addSink([this](const TimelineEvent& e) {
      if (e.kind == "warning" || e.kind == "log") lines.push_back(e.detail);
    });
  }
  // A scene the test fills and starts itself.
  std::unique_ptr<Scene> fresh() { return std::make_unique<Scene>("test", 0); }
  // A started scene of one object that holds one behaviour.
  template <class B>
  B& startAlone(const char* name) {
    auto s = fresh();
    // The scene is handed over by its unique_ptr, so the Scene itself stays in place and b is
    // still good after the move.
    B& b = s->createObject(name).add<B>();
    rt.startScene(std::move(s));
    return b;
  }
};

std::vector<std::string> take() {
  auto j = journal;
  journal.clear();
  return j;
}

TEST(Lifecycle, SceneStartRunsAwakeAndEnablePerObjectThenStartsBeforeTheFirstFrame) {
  Harness h;
  auto s = h.fresh();
  s->createObject("A").add<Probe>();
  GameObject& b = s->createObject("B");
  b.add<Probe>();
  b.add<Probe>().setEnabled(false);  // created, never enabled
  h.rt.startScene(std::move(s));
  // The second Probe on B wakes although it is disabled, so B.awake appears twice but B.enable
  // once. No start is listed, since that waits for the first frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"A.awake", "A.enable", "B.awake", "B.enable", "B.awake"}));
  h.rt.frame();  // 1/60 s: no physics step yet (0.02 s)
  EXPECT_EQ(take(), (std::vector<std::string>{"A.start", "B.start", "A.update", "B.update", "A.late", "B.late"}));
  h.rt.frame();  // 0.033 s: the first physics step (0.02)
  take();
  // Three frames make 3/60 = 0.05 s, which holds two steps of 0.02. The frame before, at 0.033 s,
  // used the first, so exactly one is left for this frame.
  h.rt.frame();  // 0.05 s: the second
  auto j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "A.fixed"), 1);
  EXPECT_LT(std::find(j.begin(), j.end(), "A.fixed") - j.begin(), std::find(j.begin(), j.end(), "A.update") - j.begin());
}

TEST(Lifecycle, ActivationIsImmediateAndStartWaitsForTheNextFrame) {
  Harness h;
  auto s = h.fresh();
  GameObject& parent = s->createObject("P");
  parent.SetActive(false);
  GameObject& child = s->createObject("C", &parent);
  child.add<Probe>();
  h.rt.startScene(std::move(s));
  h.rt.frame();
  EXPECT_TRUE(take().empty()) << "an inactive parent keeps its children asleep";
  parent.SetActive(true);
  // No frame lies between the switch and this check: awake and enable run inside SetActive itself.
  EXPECT_EQ(take(), (std::vector<std::string>{"C.awake", "C.enable"}));
  EXPECT_TRUE(child.activeInHierarchy());
  h.rt.frame();  // 0.033 s, with the first physics step
  EXPECT_EQ(take(), (std::vector<std::string>{"C.start", "C.fixed", "C.update", "C.late"}));
  parent.SetActive(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"C.disable"}));
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
}

TEST(Lifecycle, ABehaviourEnabledDuringAFrameStartsInTheNextOne) {
  Harness h;
  auto s = h.fresh();
  GameObject& a = s->createObject("A");
  Probe& p = a.add<Probe>();
  p.setEnabled(false);
  GameObject& b = s->createObject("B");
  Probe& q = b.add<Probe>();
  q.onUpdate = [&p](Probe&) { p.setEnabled(true); };
  h.rt.startScene(std::move(s));
  h.rt.frame();
  auto j = take();
  // A was enabled at once, inside B's update, yet gets no update in that frame; its start comes
  // first, at the head of the next one.
  EXPECT_EQ(std::count(j.begin(), j.end(), "A.update"), 0);
  EXPECT_EQ(std::count(j.begin(), j.end(), "A.enable"), 1);
  q.onUpdate = nullptr;
  h.rt.frame();
  j = take();
  EXPECT_EQ(j.front(), "A.start");
  EXPECT_EQ(std::count(j.begin(), j.end(), "A.update"), 1);
}

TEST(Destruction, TakesEffectAtTheEndOfTheFrame) {
  Harness h;
  auto s = h.fresh();
  GameObject& a = s->createObject("A");
  a.setTag("Fuse");
  a.add<Probe>();
  GameObject& watcher = s->createObject("W");
  Probe& w = watcher.add<Probe>();
  w.other = &a;
  size_t seenInFrame = 0;
  bool alive = false;
  w.onUpdate = [&](Probe& self) {
    seenInFrame = self.gameObject().scene()->findWithTag("Fuse").size();
    alive = bool(self.other);
  };
  // Taken now because s is empty after the move; the runtime keeps the scene alive for the check
  // at the end.
  Scene* scene = s.get();
  h.rt.startScene(std::move(s));
  h.rt.frame();
  take();
  // Called between frames, so A still gets the whole next frame: it updates once more, and its
  // disable and destroy close the journal after the late updates.
  h.rt.destroy(a);
  h.rt.frame();
  EXPECT_EQ(seenInFrame, 1u) << "a destroyed object is still found during its last frame";
  EXPECT_TRUE(alive);
  auto j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "A.update"), 1);
  EXPECT_EQ(j[j.size() - 2], "A.disable");
  EXPECT_EQ(j.back(), "A.destroy");
  h.rt.frame();
  EXPECT_EQ(seenInFrame, 0u);
  EXPECT_FALSE(alive);
  EXPECT_EQ(scene->find("A"), nullptr);
}

TEST(TagIndex, ListsActiveObjectsOnlyAndFollowsTagChanges) {
  Harness h;
  auto s = h.fresh();
  GameObject& parent = s->createObject("P");
  GameObject& a = s->createObject("A", &parent);
  GameObject& b = s->createObject("B");
  a.setTag("Objective");
  b.setTag("Objective");
  Scene* scene = s.get();
  h.rt.startScene(std::move(s));
  const TagId t = internTag("Objective");
  EXPECT_EQ(scene->findWithTag(t).size(), 2u);
  // No frame runs in this test, so each change has to reach the index at once. The count goes 2, 1
  // (A hidden by its parent), 0 (B retagged), 1 (A back), 2 (B tagged again).
  parent.SetActive(false);
  EXPECT_EQ(scene->findWithTag(t).size(), 1u) << "a child of an inactive parent is not found";
  b.setTag("Untagged");
  EXPECT_TRUE(scene->findWithTag(t).empty());
  parent.SetActive(true);
  EXPECT_EQ(scene->findWithTag(t), (std::vector<GameObject*>{&a}));
  b.setTag("Objective");
  EXPECT_EQ(scene->findWithTag(t).size(), 2u);
  EXPECT_TRUE(scene->findWithTag("NeverUsed").empty());
}

// ---- timed sequences ---------------------------------------------------------

class Waiter : public Behaviour {
 public:
  // The coroutine keeps its own copy of seconds, so the argument may be a temporary. The body up
  // to the wait runs inside startSequence, the rest when the wait is over.
  Sequence Steps(double seconds) {
    steps.push_back("first@" + std::to_string(Time::time()));
    co_await wait(seconds);
    steps.push_back("second");
    ++resumedAt;
    frameOfResume = rt().time.frame;
  }
  Sequence Forever() {
    for (;;) {
      co_await nextFrame();
      ++frames;
    }
  }
  Sequence StopsItself() {
    co_await nextFrame();
    // Called from inside the running sequence, so its coroutine has to stay usable until it next
    // suspends; it ends at the second nextFrame.
    stopAllSequences();
    ++frames;  // the rest of this step still runs
    co_await nextFrame();
    ++frames;  // never reached
  }
  Sequence TouchesMissing() {
    co_await nextFrame();
    // Nothing sets this reference, so using it ends the sequence here and frames stays 0.
    missing->SetActive(true);
    ++frames;
  }
  std::vector<std::string> steps;
  int resumedAt = 0;
  int64_t frameOfResume = -1;
  int frames = 0;
  Ref<GameObject> missing{"missing"};
};

TEST(Sequences, FirstStepRunsInsideTheStartAndTheWaitCountsScaledTime) {
  RunSettings rs;
  rs.frameTime = 0.1;
  Harness h(rs);
  Waiter& w = h.startAlone<Waiter>("W");
  w.startSequence(w.Steps(0.3));
  ASSERT_EQ(w.steps.size(), 1u) << "the first step runs inside the call that starts it";
  h.rt.frame();  // 0.1
  h.rt.frame();  // 0.2
  EXPECT_EQ(w.resumedAt, 0);
  h.rt.frame();  // 0.3: the wait is over (within rounding)
  EXPECT_EQ(w.resumedAt, 1);
  // Frames count from 0, so the third one is number 2.
  EXPECT_EQ(w.frameOfResume, 2);
  EXPECT_EQ(w.runningSequences(), 0);
}

TEST(Sequences, TimeScaleZeroFreezesWaitsAndAZeroWaitStillWaitsAFrame) {
  RunSettings rs;
  rs.frameTime = 0.1;
  Harness h(rs);
  Waiter& w = h.startAlone<Waiter>("W");
  h.rt.frame();
  w.startSequence(w.Steps(0.0));
  EXPECT_EQ(w.resumedAt, 0) << "never resumes in the frame in which it began waiting";
  h.rt.setTimeScale(0.0f);
  w.startSequence(w.Steps(0.05));
  // Twenty frames of 0.1 s would cover the 0.05 s wait forty times, but at scale 0 the scaled time
  // stands still. Only the zero wait, begun before the freeze, ends here.
  for (int i = 0; i < 20; ++i) h.rt.frame();
  EXPECT_EQ(w.resumedAt, 1) << "the zero wait ends at the next frame; the timed one is frozen";
  h.rt.setTimeScale(1.0f);
  h.rt.frame();
  EXPECT_EQ(w.resumedAt, 2);
}

TEST(Sequences, EndWithDeactivationAndDestructionButNotWithDisabling) {
  Harness h;
  auto s = h.fresh();
  GameObject& o = s->createObject("W");
  Waiter& w = o.add<Waiter>();
  h.rt.startScene(std::move(s));
  w.startSequence(w.Forever());
  // Two copies of one endless sequence, so frames grows by 2 per frame: 2, then 4 after the frame
  // in which the behaviour is disabled.
  w.startSequence(w.Forever());
  h.rt.frame();
  EXPECT_EQ(w.frames, 2);
  w.setEnabled(false);
  h.rt.frame();
  EXPECT_EQ(w.frames, 4) << "a disabled behaviour's sequences go on";
  w.setEnabled(true);
  o.SetActive(false);
  EXPECT_EQ(w.runningSequences(), 0);
  EXPECT_EQ(h.rt.waitingSequences(), 0u);
  o.SetActive(true);
  w.startSequence(w.Forever());
  h.rt.destroy(o);
  h.rt.frame();
  EXPECT_EQ(h.rt.waitingSequences(), 0u);
}

TEST(Sequences, StoppingFromInsideFinishesTheCurrentStepOnly) {
  Harness h;
  Waiter& w = h.startAlone<Waiter>("W");
  w.startSequence(w.StopsItself());
  // Started second, so it is also resumed second: by then StopsItself has stopped it, and frames
  // stays at 1. Resumed first, it would have made 2.
  w.startSequence(w.Forever());
  for (int i = 0; i < 3; ++i) h.rt.frame();
  EXPECT_EQ(w.frames, 1);
  EXPECT_EQ(w.runningSequences(), 0);
}

TEST(Sequences, CannotStartOnAnInactiveObject) {
  Harness h;
  auto s = h.fresh();
  GameObject& o = s->createObject("W");
  Waiter& w = o.add<Waiter>();
  h.rt.startScene(std::move(s));
  o.SetActive(false);
  w.startSequence(w.Steps(1.0));
  // Steps notes its first step inside the starting call, so an empty list shows that the body
  // never began.
  EXPECT_TRUE(w.steps.empty());
  ASSERT_FALSE(h.lines.empty());
  EXPECT_NE(h.lines.back().find("inactive"), std::string::npos);
}

TEST(Sequences, PoolServesSteadyStateStartsWithoutSystemAllocations) {
  Harness h;
  Waiter& w = h.startAlone<Waiter>("W");
  // Warm-up: each sequence ends at the next frame and gives its memory back before another starts.
  // The hundred starts that follow run the same coroutine, so they can reuse that memory and the
  // counter must not move.
  for (int i = 0; i < 4; ++i) {
    w.startSequence(w.Steps(0.0));
    h.rt.frame();
  }
  const size_t before = sequencePoolStats().systemAllocations;
  for (int i = 0; i < 100; ++i) {
    w.startSequence(w.Steps(0.0));
    h.rt.frame();
  }
  EXPECT_EQ(sequencePoolStats().systemAllocations, before);
}

// ---- missing references ----------------------------------------------------

TEST(MissingReferences, StopTheCallAtThatStepLogOnceAndTheGameGoesOn) {
  Harness h;
  auto s = h.fresh();
  GameObject& a = s->createObject("A");
  Probe& p = a.add<Probe>();
  GameObject& gone = s->createObject("Gone");
  p.other = &gone;
  p.onUpdate = [](Probe& self) {
    self.value = 1;                  // before the faulty step: kept
    self.other->SetActive(false);    // the target was destroyed
    self.value = 2;                  // never reached
  };
  GameObject& b = s->createObject("B");
  Ticker& t = b.add<Ticker>();
  Waiter& w = b.add<Waiter>();
  h.rt.startScene(std::move(s));
  h.rt.destroy(gone);
  h.rt.frame();  // Gone leaves at the end of this frame
  h.lines.clear();
  w.startSequence(w.TouchesMissing());
  h.rt.frame();
  // The value tells the two frames apart. In the first, Gone is marked but still there, so the
  // callback runs to its end and leaves 2. In the second it sets 1 and stops at the dead
  // reference, so 1 remains.
  EXPECT_EQ(p.value, 1);
  EXPECT_EQ(t.ticks, 2) << "the next behaviour still runs";
  EXPECT_EQ(w.frames, 0);
  ASSERT_EQ(h.lines.size(), 2u);
  EXPECT_NE(h.lines[0].find("TestProbe.other"), std::string::npos) << h.lines[0];
  EXPECT_NE(h.lines[0].find("'A'"), std::string::npos) << h.lines[0];
  EXPECT_NE(h.lines[1].find("Waiter"), std::string::npos) << h.lines[1];
  EXPECT_NE(h.lines[1].find("missing"), std::string::npos) << h.lines[1];
}

TEST(MissingReferences, AnEventSkipsAGoneListenerAndCallsTheRest) {
  Harness h;
  auto s = h.fresh();
  GameObject& a = s->createObject("A");
  Probe& p = a.add<Probe>();
  GameObject& b = s->createObject("B");
  Probe& q = b.add<Probe>();
  Event e;
  // The cast holds because both targets are Probes. The listeners keep a pointer to op, so it has
  // to be there whenever the event is raised.
  const OpInfo op{"Bump", ArgKind::None, [](const OpInfo&, Behaviour& x, const OpArg&) { static_cast<Probe&>(x).value += 1; }};
  Listener l1, l2;
  l1.target = &p;
  l1.op = &op;
  l1.text = "A/TestProbe.Bump";
  l2.target = &q;
  l2.op = &op;
  l2.text = "B/TestProbe.Bump";
  e.listeners = {l1, l2};
  h.rt.startScene(std::move(s));
  h.rt.destroy(a);
  h.rt.frame();
  e.raise();
  // The gone listener stands first in the list, so 1 here shows that raise() went on past it.
  EXPECT_EQ(q.value, 1);
  EXPECT_NE(h.lines.back().find("A/TestProbe.Bump"), std::string::npos);
}

// ---- copies of templates -----------------------------------------------------

TEST(Instantiate, CopiesRemapReferencesInsideTheCopyAndKeepOutsideOnes) {
  Harness h;
  auto s = h.fresh();
  GameObject& outside = s->createObject("Outside");
  GameObject& tpl = s->createTemplate("Corpse");
  GameObject& chest = s->createObject("Chest", &tpl);
  Probe& root = tpl.add<Probe>();
  // One reference points into the template and one out of it: a copy has to turn the first towards
  // its own Chest and leave the second as it is.
  root.other = &chest;
  Probe& inner = chest.add<Probe>();
  inner.other = &outside;
  Scene* scene = s.get();
  h.rt.startScene(std::move(s));
  take();
  EXPECT_TRUE(scene->findWithTag("Untagged").empty());
  // The quaternion takes w first, so 1, 0, 0, 0 means no rotation.
  GameObject& copy = h.rt.instantiate(tpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  // A copy wakes inside instantiate, parent before child, with no frame needed, and carries the
  // template's names unchanged.
  EXPECT_EQ(take(), (std::vector<std::string>{"Corpse.awake", "Corpse.enable", "Chest.awake", "Chest.enable"}));
  EXPECT_EQ(copy.position(), glm::vec3(1, 2, 3));
  GameObject* copiedChest = copy.child("Chest");
  ASSERT_NE(copiedChest, nullptr);
  EXPECT_EQ(copy.get<Probe>()->other.get(), copiedChest) << "a reference into the template follows the copy";
  EXPECT_EQ(copiedChest->get<Probe>()->other.get(), &outside);
  EXPECT_EQ(root.other.get(), &chest) << "the template is untouched";
  EXPECT_FALSE(tpl.activeInHierarchy());
}

// ---- class-wide counters -----------------------------------------------------

RunStatic<int32_t> counterForTest{7};

TEST(RunStatics, SurviveScenesAndResetWithANewRun) {
  {
    Harness h;
    counterForTest = 12;
    h.rt.startScene(h.fresh());
    h.rt.startScene(h.fresh());
    EXPECT_EQ(counterForTest, 12);
  }
  Harness next;
  // 7 is the value the counter was declared with; the 12 set in the earlier run must not reach
  // this one.
  EXPECT_EQ(counterForTest, 7);
}

}  // namespace
