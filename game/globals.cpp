/*
 * Defines the application-wide globals declared in globals.h; every pointer starts null and every
 * timing counter at zero until App::setup and initPhysics fill them.
 */
#include "globals.h"

trov::App* gApp = nullptr;
Game* gGame = nullptr;
Stats* gStats = nullptr;

std::int32_t gLastTimeMs = 0;
// Milliseconds not yet stepped: App::update adds each frame's delta, capped at 16, and runs one 1
// ms step per unit.
std::uint32_t gPendingSteps = 0;
float gFrameCount = 0;
float gFrameClock = 0;
float gUpdateCount = 0;
float gUpdateClock = 0;

trov::Input* gInput1 = nullptr;
trov::Input* gInput2 = nullptr;

btDbvtBroadphase* gBroadphase = nullptr;
btDefaultCollisionConfiguration* gCollisionConfig = nullptr;
btCollisionDispatcher* gDispatcher = nullptr;
btSequentialImpulseConstraintSolver* gSolver = nullptr;
btDiscreteDynamicsWorld* gPhysicsWorld = nullptr;

std::map<std::uint32_t, trov::Input*> gPadInputs;
bool gVerboseInput = false;
std::int32_t gPadPollCountdown = 10;
