/*
 * Runs a game scene by scene and frame by frame. A frame advances the clocks, then runs queued
 * starts, fixed steps with physics, updates, waiting sequences and late updates, and ends with the
 * work put off until then: destruction, closing gaps in the lists and a requested scene change.
 * Activation feeds this loop: wake leads to enable, which queues a behaviour for its start, and a
 * started one joins the frame lists. Those lists hold raw pointers and each behaviour keeps its
 * slot numbers, so removal leaves a null to squeeze out later. Hooks may call back into the
 * runtime, so wake, enable and disable set their flags first.
 */
#include "host/runtime.hpp"
#include "host/core/codec.hpp"

#include <algorithm>
#include <cmath>

#include "host/platform/physics.hpp"
#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"
#include "host/files/scenefile.hpp"
#include "host/services.hpp"
#include "host/platform/store.hpp"

namespace dread {

namespace {
// Waits compare game times that are sums of frame steps; the tolerance keeps a
// wait of exactly N frames from slipping a frame through rounding.
constexpr double kTimeEpsilon = 1e-6;
// Indices into lists_, listHoles_ and a behaviour's listSlot_. The hooks array in addToLists must
// keep the same order.
enum { kFixed = 0, kFrame = 1, kLate = 2 };
}  // namespace

// The base is initialised before the members, so the seed is read before `rs` is moved into
// `settings`.
Runtime::Runtime(Content& c, Store& s, RunSettings rs)
    : RunContext(rs.seed), store(s), content(c), settings(std::move(rs)) {
  resetRunStatics();
  time.fixedDeltaTime = settings.fixedTime;
  screen.size = settings.screen;
  screen.safeInsets = settings.safeInsets;
  input_.setTouchSupported(settings.touch);
  current_ = this;
  // Room for the waits of a level's sequences, so that a frame never grows the list.
  waiting_.reserve(1024);
}

// The run is made current first because unloading calls onDisable and onDestroy hooks. The store
// is committed after them, so what they write is included.
Runtime::~Runtime() {
  current_ = this;
  unloadScene();
  store.commit();
  if (current_ == this) current_ = nullptr;
}

// ---- scenes -----------------------------------------------------------------

void Runtime::requestScene(std::string_view name) {
  auto idx = content.indexOf(name);
  if (!idx) {
    warn("Scene '" + std::string(name) + "' is not in the build manifest; it is not loaded" + didYouMean(name, content.scenes()));
    return;
  }
  // Only noted here; endOfFrame does the load, so hooks still running keep their scene. A second
  // request before then replaces the first.
  pendingScene_ = *idx;
  if (timeline.enabled()) timeline.emit("load", std::string(name), "requested", *idx);
}

void Runtime::requestScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(content.scenes().size())) {
    warn("Scene build index " + std::to_string(buildIndex) + " is not in the build manifest; it is not loaded");
    return;
  }
  pendingScene_ = buildIndex;
  if (timeline.enabled()) timeline.emit("load", content.scenes()[buildIndex], "requested", buildIndex);
}

// Returns false with the reasons in `diags` and the old scene still running when the index or the
// file is bad. On success the old scene's hooks have run, and the store is committed, before the
// new scene becomes current.
bool Runtime::loadSceneNow(int buildIndex, Diagnostics& diags) {
  current_ = this;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(content.scenes().size())) {
    diags.push_back({"", 0, 0, "no scene with build index " + std::to_string(buildIndex)});
    return false;
  }
  // The new scene is read and checked whole before the old one goes, so a bad
  // file never leaves a half-loaded scene.
  std::unique_ptr<Scene> next =
      loadSceneFile(content.sceneFile(buildIndex), content.scenes()[buildIndex], buildIndex, content, diags);
  if (!next) return false;
  unloadScene();
  store.commit();
  scene_ = std::move(next);
  time.levelLoadTime = time.time;
  if (timeline.enabled()) timeline.emit("scene", scene_->name(), "loaded (build index " + std::to_string(buildIndex) + ")", buildIndex);
  activateScene();
  return true;
}

// Takes ownership of a scene built by the caller, which must not be null. Unlike loadSceneNow it
// does not commit the store.
void Runtime::startScene(std::unique_ptr<Scene> next) {
  current_ = this;
  unloadScene();
  scene_ = std::move(next);
  time.levelLoadTime = time.time;
  if (timeline.enabled()) timeline.emit("scene", scene_->name(), "started", scene_->buildIndex());
  activateScene();
}

void Runtime::activateScene() {
  // The physics world fills Bullet's pools when it is made: here, not in the first frame that asks.
  scene_->physics();
  // Room for every object on the list of moved objects (and its swapped twin) and for every
  // behaviour on the frame lists, so that a frame in which more of them move or wake than ever
  // before grows none of them.
  size_t objects = 0, behaviours = 0;
  // A lambda cannot name itself, so it is handed itself as `self` to recurse into the children.
  const auto count = [&](const auto& self, const GameObject& o) -> void {
    ++objects;
    behaviours += o.components().size();
    for (const auto& c : o.children()) self(self, *c);
  };
  for (const auto& root : scene_->roots_) count(count, *root);
  scene_->moved_.reserve(objects);
  scene_->movedTaken_.reserve(objects);
  // An upper bound: a list takes only behaviours whose type has its hook, but counting them all is
  // enough for any mix.
  for (auto& list : lists_) list.reserve(list.size() + behaviours);
  pendingStarts_.reserve(pendingStarts_.size() + behaviours);
  scene_->live_ = true;
  // Walked by index with the size read each time: a hook run by activation may call instantiate,
  // which appends to roots_ and can move its storage.
  for (size_t i = 0; i < scene_->roots_.size(); ++i) scene_->roots_[i]->refreshActive(true);
}

// The order matters. Hooks run while the whole scene still exists, then the lists drop their raw
// pointers, and only then is the scene freed.
void Runtime::unloadScene() {
  if (!scene_) return;
  for (size_t i = 0; i < scene_->roots_.size(); ++i) disableSubtree(*scene_->roots_[i], true);
  for (int l = 0; l < 3; ++l) lists_[l].clear();
  pendingStarts_.clear();
  scene_->live_ = false;
  scene_.reset();
  waiting_.clear();
  waitingHoles_ = 0;
}

// ---- the frame ----------------------------------------------------------------

void Runtime::frame() {
  current_ = this;
  ++time.frame;
  time.unscaledDeltaTime = static_cast<float>(settings.frameTime);
  time.unscaledTime += settings.frameTime;
  time.deltaTime = static_cast<float>(settings.frameTime * time.timeScale);
  // Adds the rounded float that behaviours see as deltaTime, so their own sums agree with the
  // clock. With a frame time of 0.02 and a time scale of 0.5, time grows by 0.01 and unscaledTime
  // by 0.02.
  time.time += static_cast<double>(time.deltaTime);
  timeline.setClock(time.unscaledTime, time.frame);
  if (!scene_) return;

  runStarts();
  // Physics steps while the scaled clock allows; none at time scale 0.
  time.inFixedStep = true;
  const double step = time.fixedDeltaTime;
  // Time left over carries to the next frame. With a step of 0.02 and frames of 0.05, the first
  // frame runs two steps (to 0.04) and the second three (to 0.10). A step of zero or less would
  // never end the loop, hence the first test.
  while (step > 0.0 && time.fixedTime + step <= time.time + kTimeEpsilon) {
    time.fixedTime += step;
    runList(kFixed, kHookFixedUpdate, "physics step");
    scene_->physics().step(*this, time.fixedDeltaTime);
  }
  time.inFixedStep = false;
  runStarts();  // objects switched on by trigger reports start before their first frame
  runList(kFrame, kHookUpdate, "frame");
  runSequences();
  // Entries that become null are skipped and erased only after the loop, so indices hold while
  // afterSequences runs.
  for (size_t i = 0; i < participants_.size(); ++i)
    if (participants_[i]) participants_[i]->afterSequences();
  std::erase(participants_, nullptr);
  runList(kLate, kHookLateUpdate, "after frame");
  endOfFrame();
}

// The size is read on each pass, so a behaviour that another's start() switches on is started in
// this same run.
void Runtime::runStarts() {
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Behaviour* b = pendingStarts_[i];
    // Cleared before the checks: a behaviour disabled while it waited is skipped here, and its
    // next enable must be able to queue it again.
    b->startQueued_ = false;
    if (b->destroyed_ || b->started_ || !b->enabledCalled_) continue;
    // Set before start() runs, so that a start which disables and re-enables its own behaviour
    // goes straight to the lists instead of being queued again.
    b->started_ = true;
    if (b->type().has(kHookStart)) guarded(*b, "before first frame", [b] { b->start(); });
    if (b->enabledCalled_ && !b->destroyed_) addToLists(*b);
  }
  pendingStarts_.clear();
}

void Runtime::runList(int list, Hook hook, const char* where) {
  auto& v = lists_[list];
  // Behaviours added during the pass lie beyond `n` and first run in the next pass. Ones removed
  // during it have become null. An exception is reported and the rest of the list still runs.
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = v[i];
    if (!b) continue;
    try {
      switch (hook) {
        case kHookFixedUpdate: b->fixedUpdate(); break;
        case kHookUpdate: b->update(); break;
        default: b->lateUpdate(); break;
      }
    } catch (const MissingReference& m) {
      reportMissing(*b, m.field, where);
    } catch (const std::exception& e) {
      reportFault(*b, e.what(), where);
    }
  }
}

void Runtime::runSequences() {
  const size_t n = waiting_.size();
  for (size_t i = 0; i < n; ++i) {
    Waiting& w = waiting_[i];
    // The frame test keeps a sequence from resuming in the frame in which it began to wait: one
    // scheduled in frame 10 resumes in frame 11 at the earliest, even if its wake time has passed.
    if (!w.p || w.frame >= time.frame || time.time + kTimeEpsilon < w.wake) continue;
    SequencePromise* p = w.p;
    // The entry is emptied before resuming because the sequence may wait again, which appends to
    // waiting_ and can leave `w` dangling. From here on only `p` is used.
    w.p = nullptr;
    p->schedSlot = UINT32_MAX;
    ++waitingHoles_;
    SequencePromise::resume(std::coroutine_handle<SequencePromise>::from_promise(*p));
  }
  // Closes the holes in place and keeps the order, so sequences due together resume in the order
  // they began waiting. From A, null, B, the entry B moves to slot 1 and its schedSlot follows; a
  // stale slot would make unschedule miss it.
  if (waitingHoles_ > 0) {
    size_t out = 0;
    for (size_t i = 0; i < waiting_.size(); ++i)
      if (waiting_[i].p) {
        waiting_[out] = waiting_[i];
        waiting_[out].p->schedSlot = static_cast<uint32_t>(out);
        ++out;
      }
    waiting_.resize(out);
    waitingHoles_ = 0;
  }
}

void Runtime::endOfFrame() {
  if (scene_) {
    // Taken out of the scene first: an onDestroy hook may call destroy, which then appends to the
    // scene's own queue, handled at the next frame's end, and not to the one being walked.
    auto queue = std::move(scene_->destroyQueue_);
    scene_->destroyQueue_.clear();
    for (auto& ref : queue)
      if (GameObject* o = ref.get()) destroyNow(*o);
  }
  // Gaps are closed here because no list is being run, and moving entries under runList would skip
  // some. Every moved behaviour gets its new slot number.
  for (int l = 0; l < 3; ++l) {
    if (!listHoles_[l]) continue;
    auto& v = lists_[l];
    size_t out = 0;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i]) {
        v[out] = v[i];
        v[out]->listSlot_[l] = static_cast<uint32_t>(out);
        ++out;
      }
    v.resize(out);
    listHoles_[l] = false;
  }
  store.handOff();
  input_.endFrame();
  if (pendingScene_) {
    int next = *pendingScene_;
    // Cleared before loading, so that a request made by a hook during the load survives until the
    // end of the next frame.
    pendingScene_.reset();
    Diagnostics diags;
    if (!loadSceneNow(next, diags))
      for (auto& d : diags) warn(d.format());
  }
}

// Sets a flag and saves; the frame under way still runs to its end.
void Runtime::quit() {
  quit_ = true;
  if (timeline.enabled()) timeline.emit("quit", "", "quit requested");
  store.commit();
}

// ---- objects ------------------------------------------------------------------

void Runtime::destroy(GameObject& o) {
  // Destruction waits for endOfFrame, so the object stays usable for the rest of the frame. The
  // flag keeps it from being queued twice; templates and objects in no scene are ignored.
  if (o.destroyRequested_ || o.isTemplate() || !o.scene()) return;
  o.destroyRequested_ = true;
  o.scene()->destroyQueue_.push_back(Ref<GameObject>(&o));
}

// Hooks run while the object is still in its tree and can reach its parent. detach then hands over
// ownership, and the reset frees the object.
void Runtime::destroyNow(GameObject& o) {
  if (timeline.enabled()) timeline.emit("destroy", o.path(), "destroyed");
  disableSubtree(o, true);
  Scene* s = o.scene();
  std::unique_ptr<GameObject> owned = s->detach(o);
  owned.reset();
}

// Goes from parent to children. An object's behaviours all get onDisable before the first of them
// gets onDestroy. Without `destroying` the subtree is only switched off.
void Runtime::disableSubtree(GameObject& o, bool destroying) {
  if (o.activeInHierarchy_) {
    o.activeInHierarchy_ = false;
    if (o.scene_) o.scene_->indexTag(o, false);
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Behaviour& b = *o.components_[i];
      b.stopAllSequences();
      if (b.enabledCalled_) disable(b);
    }
  }
  if (destroying) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Behaviour& b = *o.components_[i];
      // Stopped again, since an inactive object skipped the block above and an onDisable hook may
      // have begun new sequences.
      b.stopAllSequences();
      // A behaviour that never had its awake gets no onDestroy either.
      if (b.awoken_ && !b.destroyed_ && b.type().has(kHookOnDestroy)) guarded(b, "destroyed", [&b] { b.onDestroy(); });
      b.destroyed_ = true;
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i) disableSubtree(*o.children_[i], destroying);
}

// Copies the tree without attaching it to a scene, so no hook runs yet. `map` pairs the handle of
// each copied object and behaviour with its copy's, and `made` lists the new behaviours;
// instantiate needs both to redirect references.
std::unique_ptr<GameObject> Runtime::cloneTree(const GameObject& src, std::vector<std::pair<Handle, Handle>>& map,
                                              std::vector<Behaviour*>& made) {
  auto o = std::make_unique<GameObject>(src.name());
  map.emplace_back(src.handle(), o->handle());
  o->tag_ = src.tag_;
  o->layer_ = src.layer_;
  o->activeSelf_ = src.activeSelf_;
  o->localPosition_ = src.localPosition_;
  o->localRotation_ = src.localRotation_;
  o->localScale_ = src.localScale_;
  for (auto& c : src.components_) {
    const TypeInfo& t = c->type();
    if (!t.clone) {
      warn("Copy of '" + src.path() + "' leaves out its " + t.name + ", which cannot be copied");
      continue;
    }
    std::unique_ptr<Behaviour> copy = t.clone(*c);
    map.emplace_back(c->handle(), copy->handle());
    made.push_back(copy.get());
    o->addComponent(std::move(copy));
  }
  for (auto& ch : src.children_) {
    auto child = cloneTree(*ch, map, made);
    child->parent_ = o.get();
    o->children_.push_back(std::move(child));
  }
  return o;
}

// Without a parent the copy becomes a root, which needs a loaded scene.
GameObject& Runtime::instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation, GameObject* parent) {
  std::vector<std::pair<Handle, Handle>> map;
  std::vector<Behaviour*> made;
  std::unique_ptr<GameObject> copy = cloneTree(original, map, made);
  Remap remap;
  // References inside the copied tree move to the copies, and others stay. If a lamp refers to its
  // own bulb and to a door elsewhere, the copied lamp refers to the copied bulb and the same door.
  remap.map = [&map](Handle h) {
    for (auto& [from, to] : map)
      if (from == h) return to;
    return h;
  };
  for (Behaviour* b : made)
    for (auto& f : b->type().fields.fields)
      f.remap(b->type().self(*b), remap);
  // Stays valid below: moving the unique_ptr into a list does not move the object itself.
  GameObject& ref = *copy;
  ref.attach(scene_.get(), false);
  ref.parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(copy));
  else
    scene_->roots_.push_back(std::move(copy));
  ref.setPosition(position);
  ref.setRotation(rotation);
  if (timeline.enabled()) timeline.emit("copy", ref.path(), "made from " + original.name());
  // Activation comes last so that awake and onEnable find references redirected and the position
  // set.
  ref.refreshActive(parent ? parent->activeInHierarchy() : true);
  return ref;
}

// ---- lifecycle ----------------------------------------------------------------

// Awake once, then onEnable while the behaviour is enabled and its object
// still active (its own awake may have switched either off).
void Runtime::wake(Behaviour& b) {
  if (!b.awoken_) {
    // Set before the hook, so an awake that switches its object off and on does not run twice.
    b.awoken_ = true;
    if (b.type().has(kHookAwake)) guarded(b, "created", [&b] { b.awake(); });
  }
  if (b.enabled_ && !b.enabledCalled_ && !b.destroyed_ && b.gameObject().activeInHierarchy_) enable(b);
}

void Runtime::objectActivated(GameObject& o) {
  // By index, as a hook may add components. One added here is woken by componentAdded, and waking
  // it again when the loop reaches it changes nothing.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    if (!o.activeInHierarchy_) return;  // a hook switched it off again
    Behaviour& b = *o.components_[i];
    if (!b.destroyed_) wake(b);
  }
}

void Runtime::objectDeactivated(GameObject& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Behaviour& b = *o.components_[i];
    b.stopAllSequences();  // sequences end with their object's activation
    if (b.enabledCalled_) disable(b);
  }
}

void Runtime::componentAdded(Behaviour& b) {
  GameObject& o = b.gameObject();
  // On an inactive object nothing happens yet; objectActivated wakes the behaviour later.
  if (!o.activeInHierarchy_ || b.destroyed_) return;
  wake(b);
}

// enabled_ is what was asked for, enabledCalled_ what the behaviour was last told. Acting only
// when they differ makes repeated switching to the same state harmless.
void Runtime::behaviourEnabledChanged(Behaviour& b) {
  if (b.destroyed_ || !b.gameObject().activeInHierarchy_) return;
  if (b.enabled_ && !b.enabledCalled_) {
    wake(b);
  } else if (!b.enabled_ && b.enabledCalled_) {
    disable(b);
  }
}

void Runtime::enable(Behaviour& b) {
  b.enabledCalled_ = true;
  if (b.type().has(kHookOnEnable)) guarded(b, "enabled", [&b] { b.onEnable(); });
  if (!b.enabledCalled_) return;  // its own hook disabled it
  if (!b.started_) {
    // The flag stays set when a queued behaviour is disabled, so enabling it again before its
    // start does not queue it twice.
    if (!b.startQueued_) {
      b.startQueued_ = true;
      pendingStarts_.push_back(&b);
    }
  } else {
    addToLists(b);
  }
}

void Runtime::disable(Behaviour& b) {
  b.enabledCalled_ = false;
  // Removed before the hook runs, so an onDisable that enables the behaviour again gets fresh
  // slots that are not then taken away.
  removeFromLists(b);
  if (b.type().has(kHookOnDisable)) guarded(b, "disabled", [&b] { b.onDisable(); });
}

void Runtime::addToLists(Behaviour& b) {
  static constexpr Hook hooks[3] = {kHookFixedUpdate, kHookUpdate, kHookLateUpdate};
  for (int l = 0; l < 3; ++l)
    if (b.type().has(hooks[l]) && b.listSlot_[l] == UINT32_MAX) {
      b.listSlot_[l] = static_cast<uint32_t>(lists_[l].size());
      lists_[l].push_back(&b);
    }
}

// Leaves a null instead of erasing, so other behaviours' slot numbers stay right and a runList in
// progress keeps its place.
void Runtime::removeFromLists(Behaviour& b) {
  for (int l = 0; l < 3; ++l)
    if (b.listSlot_[l] != UINT32_MAX) {
      lists_[l][b.listSlot_[l]] = nullptr;
      b.listSlot_[l] = UINT32_MAX;
      listHoles_[l] = true;
    }
}

void Runtime::dispatchTrigger(Behaviour& b, Hook kind, GameObject& other) {
  if (b.destroyed_ || !(b.type().hooks & kind)) return;
  switch (kind) {
    case kHookTriggerEnter: guarded(b, "trigger enter", [&] { b.onTriggerEnter(other); }); break;
    case kHookTriggerStay: guarded(b, "trigger stay", [&] { b.onTriggerStay(other); }); break;
    default: guarded(b, "trigger leave", [&] { b.onTriggerExit(other); }); break;
  }
}

void Runtime::invoke(Behaviour& b, const OpInfo& op, const OpArg& arg) {
  guarded(b, op.name.c_str(), [&] { op.call(b, arg); });
}

void Runtime::reportMissing(const Behaviour& b, const char* field, const char* where) {
  std::string obj = b.gameObject_ ? b.gameObject_->path() : std::string("?");
  if (field)
    warn("Missing reference: " + b.typeName() + "." + field + " is not set or was destroyed (object '" + obj +
         "', in " + where + ")");
  else
    warn("Missing reference in " + b.typeName() + " (object '" + obj + "', in " + where + ")");
}

void Runtime::reportFault(const Behaviour& b, const char* what, const char* where) {
  std::string obj = b.gameObject_ ? b.gameObject_->path() : std::string("?");
  warn(b.typeName() + " failed on object '" + obj + "' in " + where + ": " + what);
}

// ---- scheduler ----------------------------------------------------------------

void Runtime::schedule(SequencePromise& p, double wakeTime) {
  // The slot lets unschedule find the entry without a search.
  p.schedSlot = static_cast<uint32_t>(waiting_.size());
  waiting_.push_back({&p, wakeTime, time.frame});
}

// Minus infinity is always due, so only the frame test holds the sequence back. It resumes next
// frame even at time scale 0, when a timed wait would not advance.
void Runtime::scheduleNextFrame(SequencePromise& p) { schedule(p, -INFINITY); }

void Runtime::unschedule(SequencePromise& p) {
  if (p.schedSlot == UINT32_MAX) return;
  // The entry must still be this promise's own before it is emptied, or another sequence would
  // lose its wait.
  if (p.schedSlot < waiting_.size() && waiting_[p.schedSlot].p == &p) {
    waiting_[p.schedSlot].p = nullptr;
    ++waitingHoles_;
  }
  p.schedSlot = UINT32_MAX;
}

size_t Runtime::waitingSequences() const { return waiting_.size() - waitingHoles_; }

// ---- services -----------------------------------------------------------------

void Runtime::setTimeScale(float s) {
  // Negative scales become 0, where game time and physics stand still while update hooks go on.
  // frame() reads the scale at its start, so a change shows in deltaTime from the next frame.
  if (s < 0.0f) s = 0.0f;
  if (s == time.timeScale) return;
  time.timeScale = s;
  if (timeline.enabled()) timeline.emit("timescale", "", formatFloat(s), s);
}

void Runtime::setListenerVolume(float v) {
  // Clamped before comparing, so asking for 1.5 when the volume is already 1 reports no change.
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == listenerVolume_) return;
  listenerVolume_ = v;
  if (timeline.enabled()) timeline.emit("volume", "", formatFloat(v), v);
}

bool Runtime::queriesHitTriggers() const { return content.queriesHitTriggers; }

}  // namespace dread
