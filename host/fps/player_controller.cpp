/*
 * Drives the player from input, physics triggers and damage. Each frame update ends slow motion
 * when due, then walks and falls, then handles a use press. Climbing runs from the trigger
 * callback instead and tells update about it through `lastClimbTime` and `verticalSpeed`, so that
 * gravity does not pull against the climb. Damage leads to Die, which sets `dead`; that flag shuts
 * off movement, use, climbing and further damage while the screen fades out.
 */
#include "host/core/names.hpp"
#include "host/fps/player_controller.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/fps/edge_climb.hpp"
#include "host/fps/fade_screen.hpp"
#include "host/core/gameobject.hpp"
#include "host/platform/physics.hpp"
#include "host/core/registry.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"
#include "host/platform/input.hpp"
#include "host/platform/ui.hpp"

namespace dread {

namespace {
constexpr glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
// Finds the first component that is a FadeScreen or derives from it. A failed cast leaves `f`
// null, so it is still null after the loop when none matched, and the call throws.
FadeScreen& fadeScreenOf(GameObject& o) {
  FadeScreen* f = nullptr;
  for (auto& c : o.components())
    if ((f = dynamic_cast<FadeScreen*>(c.get()))) break;
  if (!f) throw MissingReference{"levelLoadFadeObj (its fade screen behaviour)"};
  return *f;
}

// Horizontal direction of `v` at unit length. A vector that points straight up or down has nothing
// left after `y` is dropped and gives zero, where dividing by its length would give NaN.
glm::vec3 flat(glm::vec3 v) {
  v.y = 0.0f;
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : glm::vec3(0.0f);
}

// Calls operation `name` with `user` on every behaviour of `o` and of its
// parents that has it: the scene-object variant first, else a no-argument one.
// The targets are taken before the first call, so a call that adds or removes
// components does not disturb the walk.
void callUpwards(GameObject& o, const char* name, GameObject& user) {
  struct Target {
    Ref<Behaviour> b;
    const OpInfo* op = nullptr;
  };
  // A use press allocates nothing: the targets of an object and its parents fit in place.
  constexpr size_t kInPlace = 16;
  Target near[kInPlace];
  size_t count = 0;
  std::vector<Target> more;
  for (GameObject* g = &o; g; g = g->parent())
    for (auto& c : g->components()) {
      const TypeInfo& t = c->type();
      const OpInfo* op = t.op(name, ArgKind::Object);
      if (!op) op = t.op(name, ArgKind::None);
      if (!op) continue;
      if (count < kInPlace)
        near[count++] = {Ref<Behaviour>(c.get()), op};
      else
        more.push_back({Ref<Behaviour>(c.get()), op});
    }
  OpArg arg;
  arg.object = &user;
  const auto call = [&](const Target& t) {
    // An earlier call may have destroyed this target; its handle then reads null and it is
    // skipped.
    if (Behaviour* b = t.b.get()) RunContext::current().invoke(*b, *t.op, arg);
  };
  // The in-place targets were filled first, so this order runs from the object itself up to its
  // topmost parent.
  for (size_t i = 0; i < count; ++i) call(near[i]);
  for (const Target& t : more) call(t);
}
}  // namespace

void PlayerController::start() {
  showHitPoints();
  GameObject& screen = *levelLoadFadeObj;
  FadeScreen& fade = fadeScreenOf(screen);
  // The fade is given its screen object and image before the first fade starts.
  fade.attachScreen(screen, screen.get<Image>());
  fade.FadeAndLoadLevel(kBlack, 1.5f, true);
}

void PlayerController::update() {
  // Comes before the `dead` test so that slow motion still ends after the player has died.
  endSlowMotionIfDue();
  if (dead) return;
  const float dt = RunContext::current().time.delta();
  if (CharacterController* body = bodyCapsule(); body && dt > 0.0f) {
    const float h = RunContext::current().input().getAxis(names::kHorizontal);
    const float v = RunContext::current().input().getAxis(names::kVertical);
    glm::vec3 move = flat(gameObject().right()) * h + flat(gameObject().forward()) * v;
    // Both axes at 1 give a length of about 1.41, which is cut to 1. Shorter input is kept, so an
    // axis at 0.5 walks at half speed.
    if (glm::length(move) > 1.0f) move = glm::normalize(move);  // diagonals are not faster
    // On the ground the fall starts again from rest each frame, which keeps the
    // mover pressed to the floor without building up speed.
    if (body->isGrounded() && verticalSpeed < 0.0f) verticalSpeed = 0.0f;
    // While a climb holds the player at the edge, it does not fall.
    if (RunContext::current().time.now() - lastClimbTime <= RunContext::current().time.fixedDeltaTime + 1e-6)
      verticalSpeed = 0.0f;
    else
      verticalSpeed -= gravity * dt;
    // `verticalSpeed` already holds this frame's gravity, so it is multiplied by the time step a
    // second time here to turn speed into distance.
    const glm::vec3 delta = move * (walkSpeed * dt) + glm::vec3(0.0f, verticalSpeed * dt, 0.0f);
    if (delta != glm::vec3(0.0f)) body->Move(delta);
  }
  // No use while the game is paused.
  if (RunContext::current().input().getButtonDown(names::kUse) && RunContext::current().time.timeScale > 0.0f) UseAction();
}

void PlayerController::onTriggerStay(GameObject& other) {
  EdgeClimb* edge = other.get<EdgeClimb>();
  BoxCollider* box = other.get<BoxCollider>();
  CharacterController* body = bodyCapsule();
  if (!edge || !box || !box->enabled() || !body || dead) return;
  // The climb goes on while use is held or the forward axis is pushed; with neither, update lets
  // the player fall.
  if (!RunContext::current().input().getButton(names::kUse) && !(RunContext::current().input().getAxis(names::kVertical) > 0.0f)) return;
  // Update holds off gravity for one fixed step after this time. Frames can fall between two
  // physics steps, and without the time stamp the player would sink in them.
  lastClimbTime = RunContext::current().time.now();
  verticalSpeed = 0.0f;
  // World height of the box's upper face. With the object at 2, a centre of 0.5, a size of 1 and a
  // scale of 2 it is 2 + (0.5 + 0.5) * 2 = 4.
  const float top = other.position().y + (box->center.y + box->size.y * 0.5f) * other.lossyScale().y;
  // The capsule's lowest point: its centre less half its height.
  const float feet = gameObject().position().y + body->center.y - body->height * 0.5f;
  const float rise = edge->climbSpeed * RunContext::current().time.delta();
  // Still below the edge after this step: rise and wait for the next call. The last step is not
  // taken in full but cut to the distance left.
  if (feet + rise < top) {
    body->Move({0.0f, rise, 0.0f});
    return;
  }
  // Over the edge: feet just above the top, then forward by the body's width.
  body->Move({0.0f, top - feet + body->skinWidth, 0.0f});
  // With a radius of 0.4 this is 0.9 forward, a full body width and a little more, so that the
  // player stands on the ledge and does not drop back.
  body->Move(flat(gameObject().forward()) * (body->radius * 2.0f + 0.1f));
}

CharacterController* PlayerController::bodyCapsule() const { return gameObject().get<CharacterController>(); }

void PlayerController::UseAction() {
  GameObject& eye = *view;
  RaycastHit hit;
  if (!Physics::Raycast(eye.position(), eye.forward(), hit, useDistance)) return;
  // The object that carries the collider is preferred; the hit's own object stands in when there
  // is none. The tag is tested on that object only, not on its parents.
  Ref<GameObject> used = hit.colliderObject ? hit.colliderObject : hit.object;
  if (!used || !used->compareTag(usableTag())) return;
  callUpwards(*used, names::kPickUpItem, gameObject());
  // The pick-up may have destroyed the object, so the handle is tested again before the second
  // call.
  if (used) callUpwards(*used, names::kActivateObject, gameObject());
}

void PlayerController::ApplyDamage(float damage) {
  if (dead) return;
  hitPoints -= damage;
  // Clamped to 0 before Die, so the label refreshed below shows 0 and not a negative number.
  if (hitPoints <= 0.0f) {
    hitPoints = 0.0f;
    Die();
  }
  showHitPoints();
}

// The `dead` test is repeated here so that a blow after death does not replace the attacker
// credited with the fatal one.
void PlayerController::ApplyDamage(const Hit& hit) {
  if (dead) return;
  lastAttacker = hit.attacker;
  ApplyDamage(hit.damage);
}

void PlayerController::showHitPoints() {
  Text* label = hitPointsLabel.get();
  if (!label) return;
  // Rounded up so that a living player never reads 0: 0.2 hit points show as 1. The text is set
  // only when it changes.
  const std::string shown = std::to_string(static_cast<int>(std::ceil(hitPoints)));
  if (label->text() != shown) label->setText(shown);
}

void PlayerController::Die() {
  dead = true;
  FadeScreen& fade = fadeScreenOf(*levelLoadFadeObj);
  // Stops a fade still under way, such as the one from start, before the fade-out begins.
  fade.stopFades();
  fade.FadeAndLoadLevel(kBlack, 1.2f, false);
}

void PlayerController::RestartLevel() {
  // Undoes a pause or slow motion. If slow motion was on, its flag stays set until its end time,
  // when endSlowMotionIfDue finds another scale and leaves it alone.
  RunContext::current().setTimeScale(1.0f);
  FadeScreen& fade = fadeScreenOf(*levelLoadFadeObj);
  fade.stopFades();
  fade.FadeAndLoadLevel(kBlack, 1.2f, false);
}

bool PlayerController::HasKey(const std::string& name) const {
  return std::find(keys.begin(), keys.end(), name) != keys.end();
}

void PlayerController::AddKey(const std::string& name) {
  if (!HasKey(name)) keys.push_back(name);
}

// Game time runs at slowMotionScale for `seconds` of real (unscaled) time; a
// second call while it runs extends it. A pause that set another time scale
// meanwhile is left alone when it ends.
void PlayerController::SlowMotion(float seconds) {
  // Written as a negated test so that NaN is rejected along with zero and negative times.
  if (!(seconds > 0.0f)) return;
  const double now = RunContext::current().time.unscaledTime;
  if (!slowMotionActive) {
    slowMotionActive = true;
    RunContext::current().setTimeScale(slowMotionScale);
  }
  // The later end wins and times do not add up: with the end at 10 and now at 7, a call for 2
  // seconds changes nothing and one for 5 moves the end to 12.
  slowMotionEnd = std::max(slowMotionEnd, now + seconds);
  RunContext::current().log("Slow motion for " + formatFloat(seconds) + " s");
}

void PlayerController::endSlowMotionIfDue() {
  if (!slowMotionActive || RunContext::current().time.unscaledTime + 1e-6 < slowMotionEnd) return;
  slowMotionActive = false;
  if (RunContext::current().time.timeScale == slowMotionScale) RunContext::current().setTimeScale(1.0f);
}

// ApplyDamage is overloaded, so the cast picks the version that takes a number; the one that takes
// a Hit is not registered as an operation.
DREAD_REGISTER(PlayerController) {
  r.field(DREAD_NAMED(Self, levelLoadFadeObj).help("the fade screen object, with its FadeScreen and Image: faded in at start, out on death and restart").required("the level is to fade in at start and out on death or restart"))
      .field(DREAD_NAMED(Self, hitPoints).help("hit points now; at 0 or below the player dies"))
      .field(DREAD_NAMED(Self, maximumHitPoints).help("hit points at full health"))
      .field(DREAD_NAMED(Self, hasHammer).help("whether the player carries the hammer"))
      .field(DREAD_NAMED(Self, hasBattery).help("whether the player carries the battery"))
      .field(DREAD_NAMED(Self, hasKey).help("whether the player carries the exit's key, as a SimplePickup that gives \"Key\" sets it (the EndDoor asks for it; a KeyPickup puts its key on the key ring, `keys`, instead)"))
      .field(DREAD_NAMED(Self, keys).help("the names of the keys on the key ring, matched against DoorScript.doorName"))
      .field(DREAD_NAMED(Self, view).help("the eye object: the use ray starts there, along its forward"))
      .field(DREAD_NAMED(Self, walkSpeed).help("walking speed in units per second at full axis"))
      .field(DREAD_NAMED(Self, useDistance).help("reach of the use ray in units"))
      .field(DREAD_NAMED(Self, gravity).help("downward acceleration in units per second squared while off the ground"))
      .field(DREAD_NAMED(Self, slowMotionScale).help("time scale while slow motion lasts (1 is normal speed)"))
      .state(DREAD_NAMED(Self, dead).help("whether the player has died"))
      .state(DREAD_NAMED(Self, slowMotionActive).help("whether slow motion is on"))
      .state(DREAD_NAMED(Self, verticalSpeed).help("falling speed in units per second (negative is down)"))
      .field(DREAD_NAMED(Self, hitPointsLabel).help("the text that shows the hit points, rounded up; none: not shown"))
      .state(DREAD_NAMED(Self, lastAttacker).help("the object credited with the last blow the player took"))
      .op(::dread::member<Self>("ApplyDamage", static_cast<void (PlayerController::*)(float)>(&PlayerController::ApplyDamage)))
      .op(DREAD_NAMED(Self, Die))
      .op(DREAD_NAMED(Self, RestartLevel))
      .op(DREAD_NAMED(Self, AddKey))
      .op(DREAD_NAMED(Self, UseAction))
      .op(DREAD_NAMED(Self, SlowMotion));
}
DREAD_DESCRIBE(PlayerController, "The player: walking, the use ray, the key ring and item flags, damage and death, fades and slow motion.")

}  // namespace dread
