#pragma once
// Physics of one scene (placeholder until the Bullet world lands).
namespace dread {
class Runtime;
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  // One fixed step: simulate, then report trigger enter / stay / leave.
  void step(Runtime& rt, float dt);
};
}  // namespace dread
