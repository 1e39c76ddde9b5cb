#pragma once
// What the movers share: turning toward a point, headings, and the two family
// helpers (the sine oscillators, the followers). Each mover stays its own class
// with its own fields; a row per class says what differs.
#include <cmath>
#include <concepts>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/services.hpp"

// Registers a member under its own name, so no name is typed twice.
#define MOTION_FIELD(r, Class, member) (r).field(#member, &Class::member)
#define MOTION_STATE(r, Class, member) (r).state(#member, &Class::member)

namespace dread::game::motion {

// The rotation whose forward (+z) is `forward`, with its up as near `up` as it can be.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

// Turns `o` a fraction (limited to 0..1) of the way from its rotation to facing `point`.
void turnToward(GameObject& o, glm::vec3 point, float fraction);

// The rotation about the vertical axis in degrees, 0 along +z, 90 along +x.
float heading(const GameObject& o);

// ---- sine oscillators ------------------------------------------------------------

template <class C>
concept Oscillator = requires(C& c) {
  { c.gameObject() } -> std::same_as<GameObject&>;
  c.maxSpeed;
  { c.startPos } -> std::convertible_to<glm::vec3>;
};

struct OscillatorRow {
  int axis;  // the world axis that swings: 1 height, 2 z
};

// Before the first frame: the speed is set to 3 whatever the scene gave, and the start is recorded.
template <Oscillator C>
void startOscillating(C& self) {
  self.maxSpeed = 3;
  self.startPos = self.gameObject().position();
}

// Each frame: the axis swings one unit about its start by sin(game time × maxSpeed); the others stay.
template <Oscillator C>
void oscillate(C& self, const OscillatorRow& row) {
  GameObject& o = self.gameObject();
  glm::vec3 p = o.position();
  p[row.axis] = self.startPos[row.axis] + static_cast<float>(std::sin(Time::time() * static_cast<double>(self.maxSpeed)));
  o.setPosition(p);
}

// ---- followers ---------------------------------------------------------------------

template <class C>
concept Follower = requires(C& c, GameObject& target) {
  { c.gameObject() } -> std::same_as<GameObject&>;
  c.placeBy(target);
};

template <class C>
struct FollowerRow {
  Ref<GameObject> C::*target;
  bool onlyWhenSet;  // an empty target is no fault of the content: nothing to follow
};

// After every frame's updates, the follower places itself by its target.
template <Follower C>
void follow(C& self, const FollowerRow<C>& row) {
  const Ref<GameObject>& target = self.*row.target;
  if (row.onlyWhenSet && !target) return;
  self.placeBy(*target);
}

}  // namespace dread::game::motion
