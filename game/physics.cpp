/*
 * Sets up and tears down the single Bullet dynamics world from global parts, and routes each
 * processed contact to the scene objects that own the two bodies.
 */
#include "physics.h"

#include "objects.h"

void initPhysics() {
    gBroadphase = new btDbvtBroadphase();
    btDefaultCollisionConstructionInfo info;
    gCollisionConfig = new btDefaultCollisionConfiguration(info);
    gDispatcher = new btCollisionDispatcher(gCollisionConfig);
    gSolver = new btSequentialImpulseConstraintSolver();
    // The dispatcher needs the configuration and the world needs all four parts, so they are made
    // in this order and deleted in reverse.
    gPhysicsWorld = new btDiscreteDynamicsWorld(gDispatcher, gBroadphase, gSolver, gCollisionConfig);
    gPhysicsWorld->setGravity(btVector3(0, -20, 0));
    gContactProcessedCallback = onContactProcessed;
}

void destroyPhysics() {
    delete gPhysicsWorld;
    delete gSolver;
    delete gDispatcher;
    delete gCollisionConfig;
    delete gBroadphase;
}

bool onContactProcessed(btManifoldPoint&, void* body0, void* body1) {
    auto* a = static_cast<trov::ObjectData*>(static_cast<btCollisionObject*>(body0)->getUserPointer());
    auto* b = static_cast<trov::ObjectData*>(static_cast<btCollisionObject*>(body1)->getUserPointer());
    // A collision object that no scene object owns has no one to tell.
    if (a) a->onCollision(b);
    if (b) b->onCollision(a);
    return true;
}
