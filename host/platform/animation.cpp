/*
 * Advances one current clip per animator by the frame's time and calls the operations that its
 * events name. Control enters through onEnable, SetTrigger, SetBool or a direct call and leads to
 * Play, which sets state, stateTime and fresh_ but fires nothing itself. The events fire later in
 * afterSequences, which reads those three fields and hands due events to fire. An event may itself
 * reach Play, so the advance checks after each one whether its clip is still current.
 */
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"
#include "host/platform/animation.hpp"

#include <algorithm>
#include <cstdlib>

#include "host/core/nearest.hpp"
#include "host/core/registry.hpp"

namespace dread {

void AnimationEvent::reflect(RecordReflect<AnimationEvent>& r) {
  r.field(DREAD_NAMED(AnimationEvent, time).help("seconds into the clip when the operation is called")).field(DREAD_NAMED(AnimationEvent, call).help("the operation called on the animator's object")).field(DREAD_NAMED(AnimationEvent, arg).help("the operation's argument: a text, or a number for an operation that takes one; empty: none"));
}
void AnimationClip::reflect(RecordReflect<AnimationClip>& r) {
  r.field(DREAD_NAMED(AnimationClip, name).help("the clip's name, as states and bindings name it"))
      .field(DREAD_NAMED(AnimationClip, length).help("seconds the clip lasts"))
      .field(DREAD_NAMED(AnimationClip, loop).help("whether the clip starts again at its end"))
      .field(DREAD_NAMED(AnimationClip, next).help("the clip that follows when this one ends (not looping); empty: none"))
      .field(DREAD_NAMED(AnimationClip, events).help("operations called at times of the clip"));
}
void BoolBinding::reflect(RecordReflect<BoolBinding>& r) {
  r.field(DREAD_NAMED(BoolBinding, name).help("the parameter, false until set")).field(DREAD_NAMED(BoolBinding, onTrue).help("the clip started when it becomes true")).field(DREAD_NAMED(BoolBinding, onFalse).help("the clip started when it becomes false"));
}
void TriggerBinding::reflect(RecordReflect<TriggerBinding>& r) {
  r.field(DREAD_NAMED(TriggerBinding, name).help("the trigger, as SetTrigger names it")).field(DREAD_NAMED(TriggerBinding, clip).help("the clip it starts"));
}

// The playing state, boolean values, registered_, fresh_ and warned_ are left at their defaults. A
// copied registered_ would make onEnable skip addParticipant, and the copy would stand still.
Animator::Animator(const Animator& o)
    : Behaviour(o),
      FrameParticipant(),
      clips(o.clips),
      triggers(o.triggers),
      bools(o.bools),
      entry(o.entry),
      speed(o.speed),
      unscaledTime(o.unscaledTime) {}

Animator::~Animator() {
  // The run holds a pointer to this object, so it has to be taken out before the memory goes.
  // There may be no current run by then, hence currentOrNull.
  if (registered_)
    if (RunContext* r = RunContext::currentOrNull()) r->removeParticipant(this);
}

void Animator::onEnable() {
  // Stays a participant until it is destroyed: leaving the list while the frame
  // walks it (an event that disables its own animator) would skip another one.
  if (!registered_) {
    RunContext::current().addParticipant(this);
    registered_ = true;
  }
  // A clip set through Play before the animator came on is kept; entry is used only when there is
  // none.
  if (state.empty() && !entry.empty()) Play(entry);
}

void Animator::onDisable() {
  // The empty state is what makes the next onEnable play entry again. registered_ stays set, so
  // coming back on does not join the frame twice.
  state.clear();
  stateTime = 0.0f;
  fresh_ = false;
  boolValues.clear();
}

void Animator::warnOnce(const std::string& key, const std::string& line) {
  // insert yields true only for a new key, so a fault repeated every frame is logged once per
  // animator. The callers' prefixes keep a clip and a trigger of the same name from silencing each
  // other.
  if (warned_.insert(key).second) RunContext::current().warn(line);
}

// The first clip of that name wins. The pointer leads into clips and is good only until that
// vector changes.
const AnimationClip* Animator::clip(const std::string& name) const {
  for (auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

float Animator::normalizedTime() const {
  const AnimationClip* c = clip(state);
  // A state whose clip is unknown or has no length counts as finished, which also avoids dividing
  // by zero. Otherwise 0.5 s into a 2 s clip gives 0.25.
  if (!c || c->length <= 0.0f) return state.empty() ? 0.0f : 1.0f;
  return std::clamp(stateTime / c->length, 0.0f, 1.0f);
}

void Animator::Play(const std::string& name) {
  // An unknown name leaves the current clip running as it was.
  if (!clip(name)) {
    std::vector<std::string> known;
    for (auto& c : clips) known.push_back(c.name);
    warnOnce("clip:" + name, "Animator on '" + gameObject().path() + "' has no clip '" + name + "'" + didYouMean(name, known));
    return;
  }
  // Naming the current clip restarts it; SetTrigger and SetBool compare first to avoid that.
  state = name;
  stateTime = 0.0f;
  fresh_ = true;
  RunContext& r = RunContext::current();
  if (r.timeline.enabled()) r.timeline.emit("anim", gameObject().path(), "plays " + name, name);
}

void Animator::SetTrigger(const std::string& name) {
  if (!isActiveAndEnabled()) {
    warnOnce("off:" + name, "Animator on '" + gameObject().path() + "' is not playing: trigger '" + name + "' ignored");
    return;
  }
  for (auto& t : triggers)
    if (t.name == name) {
      if (state != t.clip) Play(t.clip);
      return;
    }
  warnOnce("trigger:" + name, "Animator on '" + gameObject().path() + "' has no trigger '" + name + "'");
}

void Animator::ResetTrigger(const std::string&) {
  // Triggers act at once; none is ever left pending.
}

void Animator::SetBool(const std::string& name, bool value) {
  if (!isActiveAndEnabled()) {
    warnOnce("off:" + name, "Animator on '" + gameObject().path() + "' is not playing: boolean '" + name + "' ignored");
    return;
  }
  // GetBool reads an unset name as false, so a first call with false starts no clip, while a first
  // call with true can. The value is stored even if no binding has that name.
  const bool before = GetBool(name);
  boolValues[name] = value;
  if (before == value) return;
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
  const AnimationClip* c = clip(state);
  if (!c) return;
  const float dt = (unscaledTime ? RunContext::current().time.unscaledDeltaTime : RunContext::current().time.delta()) * speed;
  if (dt <= 0.0f) return;  // paused: the clip stands still and fires nothing
  // Copied before any event runs, because an event can replace state. Clearing fresh_ here lets
  // fireWindow recognise a restart of the same clip, which leaves the name unchanged but sets the
  // flag again.
  const std::string playing = state;
  const bool fresh = fresh_;
  fresh_ = false;
  const float len = std::max(0.0f, c->length);
  float from = stateTime;
  // The fresh test lets a clip of length 0 through once, so that its events at 0 fire and its next
  // clip starts.
  if (!c->loop && from >= len && !fresh) return;  // holds its last frame
  float to = from + dt;
  bool includeStart = fresh;
  // Fires the events in (from, to], and at `from` itself when the clip has just begun.
  auto fireWindow = [&](float lo, float hi, bool withLo) {
    for (auto& e : c->events) {
      // The open lower end keeps an event on a frame boundary from firing twice: with (0.1, 0.2]
      // followed by (0.2, 0.3], an event at 0.2 belongs to the first window only.
      const bool due = withLo ? (e.time >= lo && e.time <= hi) : (e.time > lo && e.time <= hi);
      if (!due) continue;
      fire(e);
      // On false the caller returns without writing stateTime, which would otherwise overwrite the
      // 0 set by Play.
      if (state != playing || !isActiveAndEnabled() || fresh_) return false;  // an event changed the state
    }
    return true;
  };
  if (c->loop && len > 0.0f) {
    // With len 1, stateTime 0.9 and a step of 0.25, to is 1.15: the first window is (0.9, 1], then
    // to becomes 0.15 and the second is [0, 0.15]. One frame handles at most four wraps; what
    // remains beyond that is cut to len.
    for (int wraps = 0; to > len && wraps < 4; ++wraps) {
      if (!fireWindow(from, len, includeStart)) return;
      from = 0.0f;
      to -= len;
      includeStart = true;  // the loop begins again
    }
    if (!fireWindow(from, std::min(to, len), includeStart)) return;
    stateTime = std::min(to, len);
    return;
  }
  if (!fireWindow(from, std::min(to, len), includeStart)) return;
  stateTime = std::min(to, len);
  // The hand-over comes after the last window, so events at the clip's very end still fire. Time
  // past the end is not carried over: the next clip begins at 0.
  if (to >= len && !c->next.empty()) Play(c->next);
}

void Animator::fire(const AnimationEvent& e) {
  RunContext& r = RunContext::current();
  bool received = false;
  GameObject& o = gameObject();
  char* end = nullptr;
  const float number = e.arg.empty() ? 0.0f : std::strtof(e.arg.c_str(), &end);
  // The whole text must parse: "2.5" is numeric, "2x" is not.
  const bool numeric = !e.arg.empty() && end && *end == '\0';
  // The size is read again on each pass and components are reached by index, since an invoked
  // operation may add to the list.
  for (size_t i = 0; i < o.components().size(); ++i) {
    Behaviour& b = *o.components()[i];
    OpArg a;
    const OpInfo* op = nullptr;
    // Each behaviour is matched separately, text first, then float, then int. So "2.5" arrives as
    // text where the operation takes text, as 2.5 where it takes a float, and as 2 where it takes
    // an int.
    if (e.arg.empty()) {
      op = b.type().op(e.call, ArgKind::None);
    } else if ((op = b.type().op(e.call, ArgKind::String))) {
      a.s = e.arg;
    } else if (numeric && (op = b.type().op(e.call, ArgKind::Float))) {
      a.f = number;
    } else if (numeric && (op = b.type().op(e.call, ArgKind::Int))) {
      a.i = static_cast<int32_t>(number);
    }
    if (!op) continue;
    received = true;
    r.invoke(b, *op, a);
  }
  if (!received) warnOnce("event:" + e.call, "Animation event '" + e.call + "' of '" + o.path() + "' has no receiver");
}

DREAD_REGISTER(Animator) {
  r.field(DREAD_NAMED(Animator, clips).help("the named clips with their length, next clip and timed events"))
      .field(DREAD_NAMED(Animator, triggers).help("named triggers, each starting a clip"))
      .field(DREAD_NAMED(Animator, bools).help("boolean parameters, each starting a clip when it turns true or false"))
      .field(DREAD_NAMED(Animator, entry).help("clip playing when the animator starts; none if empty"))
      .field(DREAD_NAMED(Animator, speed).help("playback speed (1 is normal)"))
      .field(DREAD_NAMED(Animator, unscaledTime).help("runs on while the game is paused"))
      .state(DREAD_NAMED(Animator, state).help("the clip playing now"))
      .state(DREAD_NAMED(Animator, stateTime).help("seconds into the clip playing now"))
      .op(DREAD_NAMED(Animator, SetTrigger))
      .op(DREAD_NAMED(Animator, ResetTrigger))
      .op(DREAD_NAMED(Animator, Play));
}
DREAD_DESCRIBE(Animator, "A state machine of named clips started by triggers and booleans; clip events call operations on its object.")

}  // namespace dread
