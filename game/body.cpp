#include "body.h"

#include <btBulletDynamicsCommon.h>

#include "globals.h"
#include "stats.h"

void createRigidBody(PhysicsBody* body, const btVector3& position, const btQuaternion& rotation,
                     trov::ObjectData* owner) {
    const btTransform transform(rotation, position);
    body->motionState = new btDefaultMotionState(transform);
    btVector3 localInertia(0, 0, 0);
    body->shape->calculateLocalInertia(body->mass, localInertia);
    btRigidBody::btRigidBodyConstructionInfo info(body->mass, body->motionState, body->shape, localInertia);
    body->rigidBody = new btRigidBody(info);
    body->rigidBody->setUserPointer(owner);
    body->rigidBody->setActivationState(DISABLE_DEACTIVATION);
    gPhysicsWorld->addRigidBody(body->rigidBody, body->group, body->mask);
}

void resetRigidBody(PhysicsBody* body, const btVector3& position, const btQuaternion& rotation) {
    btRigidBody* rigid = body->rigidBody;
    gPhysicsWorld->removeRigidBody(rigid);
    const btTransform transform(rotation, position);
    // setCenterOfMassTransform takes the velocities of this moment as the ones along which Bullet
    // carries the motion state forward between its internal steps; zero keeps the body at the new pose.
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
    rigid->setCenterOfMassTransform(transform);
    // The next read of the motion state already gives the new pose, before any step.
    body->motionState->setWorldTransform(transform);
    rigid->setActivationState(DISABLE_DEACTIVATION);
    gPhysicsWorld->addRigidBody(rigid, body->group, body->mask);
    rigid->clearForces();
    rigid->activate();
}

void destroyPhysicsBody(PhysicsBody* body) {
    gStats->rigidBodies -= 1;
    if (body->rigidBody) gPhysicsWorld->removeRigidBody(body->rigidBody);
    delete body->motionState;
    delete body->rigidBody;
    delete body->shape;
    delete body;
}
