#include "host/physics.hpp"
namespace dread {
PhysicsWorld::PhysicsWorld() = default;
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(Runtime&, float) {}
}  // namespace dread
