// The rigid bodies that scene objects own, and their way into and out of the physics world.
#pragma once

#include <cstdint>

class btCollisionShape;
class btQuaternion;
class btRigidBody;
class btVector3;
struct btDefaultMotionState;

namespace trov {
class ObjectData;
}

// A rigid body as a scene object owns it. The creator fills shape, mass, group and mask;
// createRigidBody makes the rigid body and the motion state. The record owns all three.
struct PhysicsBody {
    btCollisionShape* shape = nullptr;
    btRigidBody* rigidBody = nullptr;
    float mass = 0;
    std::int16_t group = 0;
    std::int16_t mask = 0;
    btDefaultMotionState* motionState = nullptr;
};

// Makes the body's motion state and rigid body at the given pose and adds it to gPhysicsWorld,
// never deactivating, with `owner` as its user pointer.
void createRigidBody(PhysicsBody* body, const btVector3& position, const btQuaternion& rotation,
                     trov::ObjectData* owner);
// Teleports the body to the given pose and leaves it at rest (velocities and forces cleared).
void resetRigidBody(PhysicsBody* body, const btVector3& position, const btQuaternion& rotation);
// Takes the body out of the world, lowers Stats::rigidBodies and frees the body and its record.
void destroyPhysicsBody(PhysicsBody* body);
