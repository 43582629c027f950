// The game's glue to Bullet Physics: the one dynamics world (gPhysicsWorld, in globals.h) and its
// contact hook. The bodies that scene objects own are body.h's.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "body.h"
#include "globals.h"

// Builds the world with gravity (0, -20, 0) and installs the contact hook.
void initPhysics();
// Deletes the world and its parts, newest first. Every body must be gone by then.
void destroyPhysics();

// Bullet's contact-processed hook: tells both owning objects about the contact.
bool onContactProcessed(btManifoldPoint& point, void* body0, void* body1);
