#pragma once
// What the movers share: turning toward a point, headings, and the two family
// helpers (the sine oscillators, the followers). Each mover stays its own class
// with its own fields; a row per class says what differs.
#include <cmath>
#include <concepts>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/family.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

namespace dread::game::motion {

// The rotation whose forward (+z) is `forward`, with its up as near `up` as it can be.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

// Turns `o` a fraction (limited to 0..1) of the way from its rotation to facing `point`.
void turnToward(GameObject& o, glm::vec3 point, float fraction);

// The rotation about the vertical axis in degrees, 0 along +z, 90 along +x.
float heading(const GameObject& o);

// ---- sine oscillators ------------------------------------------------------------

template <class C>
concept Oscillator = std::derived_from<C, Behaviour>;

// S: the type of the class's speed (an int for UpDown, a float for LeftRight).
template <class C, class S>
struct OscillatorRow {
  Member<C, S> speed;            // set to 3 before the first frame, whatever the scene gives
  Member<C, glm::vec3> start;    // the world position recorded before the first frame
  int axis;                      // the world axis that swings: 1 height, 2 z
};

template <Oscillator C, class S>
void startOscillating(C& self, const OscillatorRow<C, S>& row) {
  self.*row.speed.ptr = 3;
  self.*row.start.ptr = self.gameObject().position();
}

// Each frame: the axis swings one unit about its start by sin(game time × speed); the others stay.
template <Oscillator C, class S>
void oscillate(C& self, const OscillatorRow<C, S>& row) {
  GameObject& o = self.gameObject();
  glm::vec3 p = o.position();
  const double speed = static_cast<double>(self.*row.speed.ptr);
  p[row.axis] = (self.*row.start.ptr)[row.axis] + static_cast<float>(std::sin(Time::time() * speed));
  o.setPosition(p);
}

template <Oscillator C, class S>
void describeOscillator(Reflect<C>& r, const OscillatorRow<C, S>& row) {
  r.field(row.speed).state(row.start);
}

// ---- followers ---------------------------------------------------------------------

template <class C>
concept Follower = requires(C& c, GameObject& target) {
  { c.gameObject() } -> std::same_as<GameObject&>;
  c.placeBy(target);
};

template <class C>
struct FollowerRow {
  Member<C, Ref<GameObject>> target;
  bool onlyWhenSet;  // an empty target is no fault of the content: nothing to follow
};

// After every frame's updates, the follower places itself by its target.
template <Follower C>
void follow(C& self, const FollowerRow<C>& row) {
  const Ref<GameObject>& target = self.*row.target.ptr;
  if (row.onlyWhenSet && !target) return;
  self.placeBy(*target);
}

}  // namespace dread::game::motion
