// The game's glue to Bullet Physics: the one dynamics world and the bodies that scene objects own.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>

namespace trov {
class ObjectData;
}

// The world and the four objects it is built from; set by initPhysics, deleted by destroyPhysics.
extern btDbvtBroadphase* gBroadphase;
extern btDefaultCollisionConfiguration* gCollisionConfig;
extern btCollisionDispatcher* gDispatcher;
extern btSequentialImpulseConstraintSolver* gSolver;
extern btDiscreteDynamicsWorld* gPhysicsWorld;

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

// Builds the world with gravity (0, -20, 0) and installs the contact hook.
void initPhysics();
// Deletes the world and its parts, newest first. Every body must be gone by then.
void destroyPhysics();

// Makes the body's motion state and rigid body at the given pose and adds it to the world,
// never deactivating, with `owner` as its user pointer.
void createRigidBody(PhysicsBody* body, const btVector3& position, const btQuaternion& rotation,
                     trov::ObjectData* owner);
// Teleports the body to the given pose and leaves it at rest (velocities and forces cleared).
void resetRigidBody(PhysicsBody* body, const btVector3& position, const btQuaternion& rotation);
// Takes the body out of the world, lowers Stats::rigidBodies and frees the body and its record.
void destroyPhysicsBody(PhysicsBody* body);

// Bullet's contact-processed hook: tells both owning objects about the contact.
bool onContactProcessed(btManifoldPoint& point, void* body0, void* body1);
