/*
 * Plays named clips as a timer that fires events, with one current state per animator. Play,
 * SetTrigger and SetBool choose the state; while enabled, the animator is a runtime participant,
 * and afterSequences moves the state's time on by the frame's delta and calls the operations whose
 * event times were passed. An event may itself change the state, so the frame step checks for that
 * after each call.
 */
#include "host/animation.hpp"

#include "host/registry.hpp"
#include "host/services.hpp"

namespace dread {

void AnimationEventSpec::reflect(RecordReflect<AnimationEventSpec>& r) {
  r.field("time", &AnimationEventSpec::time).field("call", &AnimationEventSpec::call).field("arg", &AnimationEventSpec::arg);
}
void AnimationClipSpec::reflect(RecordReflect<AnimationClipSpec>& r) {
  r.field("name", &AnimationClipSpec::name)
      .field("length", &AnimationClipSpec::length)
      .field("loop", &AnimationClipSpec::loop)
      .field("events", &AnimationClipSpec::events);
}
// Either clip name may be empty: SetBool then leaves the current state alone for that value.
void BoolBinding::reflect(RecordReflect<BoolBinding>& r) {
  r.field("name", &BoolBinding::name).field("onTrue", &BoolBinding::onTrue).field("onFalse", &BoolBinding::onFalse);
}
void TriggerBinding::reflect(RecordReflect<TriggerBinding>& r) {
  r.field("name", &TriggerBinding::name).field("clip", &TriggerBinding::clip);
}

Animator::~Animator() {
  // The runtime may already be gone at destruction, hence currentOrNull instead of rt().
  if (registered_)
    if (Runtime* r = Runtime::currentOrNull()) r->removeParticipant(this);
}

void Animator::onEnable() {
  if (!registered_) {
    rt().addParticipant(this);
    registered_ = true;
  }
  // Entry plays only while no state was ever set, so an animator enabled again goes on from where
  // it stopped.
  if (state.empty() && !entry.empty()) Play(entry);
}

void Animator::onDisable() {
  if (registered_) {
    rt().removeParticipant(this);
    registered_ = false;
  }
}

const AnimationClipSpec* Animator::clip(const std::string& name) const {
  for (auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

void Animator::Play(const std::string& name) {
  if (!clip(name)) {
    rt().warn("Animator on '" + gameObject().path() + "' has no clip '" + name + "'");
    return;
  }
  state = name;
  stateTime = 0.0f;
  // Marks the first step of the clip, so events at time 0 are not missed. Playing the current clip
  // again restarts it.
  fresh_ = true;
  Runtime& r = rt();
  if (r.timeline.enabled()) r.timeline.emit("anim", gameObject().path(), "plays " + name, name);
}

void Animator::SetTrigger(const std::string& name) {
  for (auto& t : triggers)
    if (t.name == name) {
      // A trigger set while its own clip is the current state starts nothing new.
      if (state != t.clip) Play(t.clip);
      return;
    }
  rt().warn("Animator on '" + gameObject().path() + "' has no trigger '" + name + "'");
}

void Animator::SetBool(const std::string& name, bool value) {
  auto it = boolValues.find(name);
  // The first set counts as a change even when the value is false, so it can start the onFalse
  // clip.
  bool changed = it == boolValues.end() || it->second != value;
  boolValues[name] = value;
  if (!changed) return;
  for (auto& b : bools)
    if (b.name == name) {
      const std::string& target = value ? b.onTrue : b.onFalse;
      if (!target.empty() && state != target) Play(target);
      return;
    }
}

bool Animator::GetBool(const std::string& name) const {
  auto it = boolValues.find(name);
  return it != boolValues.end() && it->second;
}

void Animator::afterSequences() {
  if (state.empty() || !isActiveAndEnabled()) return;
  const AnimationClipSpec* c = clip(state);
  if (!c) return;
  const float before = stateTime;
  const bool fresh = fresh_;
  // Cleared before any event fires, so a Play made by an event can set it again for the next
  // frame.
  fresh_ = false;
  if (!c->loop && before >= c->length && !fresh) return;  // holds its last frame
  const float after = before + Time::deltaTime();
  // A copy, because an event's Play overwrites state while the loop still needs the old name.
  const std::string playing = state;
  for (auto& e : c->events) {
    // The window excludes its start and includes its end, so an event on a frame boundary fires
    // once. From 0.2 to 0.3, an event at 0.3 fires now and not in the next step.
    bool due = (fresh && e.time <= 0.0f) || (e.time > before && e.time <= after);
    // A wrap also takes in the start of the next round: with length 1.0, going from 0.9 to 1.1
    // fires events up to 0.1, and the time becomes 0.1.
    if (c->loop && c->length > 0.0f && after > c->length) due = due || (e.time <= after - c->length);
    if (due) {
      fire(e);
      // Returning here keeps the zero time that Play set for the new state; the line after the
      // loop would overwrite it.
      if (state != playing || !isActiveAndEnabled()) return;  // an event changed the state
    }
  }
  stateTime = c->loop && c->length > 0.0f && after > c->length ? after - c->length : after;
}

void Animator::fire(const AnimationEventSpec& e) {
  Runtime& r = rt();
  bool received = false;
  GameObject& o = gameObject();
  // Goes by index and reads the size each round, since an invoked operation may change the
  // component list.
  for (size_t i = 0; i < o.components().size(); ++i) {
    Behaviour& b = *o.components()[i];
    // An empty arg selects the operation without a parameter, so a string operation cannot be
    // called with an empty string.
    const OpInfo* op = e.arg.empty() ? b.type().op(e.call, ArgKind::None) : b.type().op(e.call, ArgKind::String);
    if (!op) continue;
    received = true;
    OpArg a;
    a.s = e.arg;
    r.invoke(b, *op, a);
  }
  if (!received) r.warn("Animation event '" + e.call + "' of '" + o.path() + "' has no receiver");
}

DREAD_REGISTER(Animator) {
  r.field("clips", &Animator::clips)
      .field("triggers", &Animator::triggers)
      .field("bools", &Animator::bools)
      .field("entry", &Animator::entry)
      .state("state", &Animator::state)
      .state("stateTime", &Animator::stateTime)
      .op("SetTrigger", &Animator::SetTrigger)
      .op("Play", &Animator::Play);
}

}  // namespace dread
