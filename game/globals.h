// The application-wide globals, with forward declarations only: a file that uses one includes this
// and the header of the one type it needs, not the application, the window or the physics engine.
#pragma once

#include <cstdint>
#include <map>

class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;
struct btDbvtBroadphase;

namespace kit::app {
struct FullScreenOptions;
}  // namespace kit::app

namespace trov {
class App;
class Input;
}  // namespace trov

struct Game;
struct Stats;

// Set in trov::App::setup; gGame and gStats deleted in its shutdown.
extern trov::App* gApp;
extern Game* gGame;
extern Stats* gStats;

// Switches the window between windowed and full-screen mode; defined with the application, declared
// here so that the game and its keys can switch without knowing the application's class.
void setAppFullScreen(bool fullScreen, const kit::app::FullScreenOptions& options);

// Timing of the fixed-step loop: every step is 1 ms of game time, at most 16 a frame.
extern std::int32_t gLastTimeMs;
extern std::uint32_t gPendingSteps;
extern float gFrameCount;
extern float gFrameClock;
extern float gUpdateCount;
extern float gUpdateClock;

// Player 1's and player 2's input, made in trov::App::setup and deleted in its shutdown.
extern trov::Input* gInput1;
extern trov::Input* gInput2;

// The physics world and the four objects it is built from; set by initPhysics, deleted by
// destroyPhysics.
extern btDbvtBroadphase* gBroadphase;
extern btDefaultCollisionConfiguration* gCollisionConfig;
extern btCollisionDispatcher* gDispatcher;
extern btSequentialImpulseConstraintSolver* gSolver;
extern btDiscreteDynamicsWorld* gPhysicsWorld;

// Which input a controller (by PadDevice::id) steers. An unplugged controller's entry is erased, so
// its player is free for the next controller attached (player 1 first); a plugged-in one always
// comes with a new id. The listeners look ids up with the subscript, so a refused controller gains
// an entry with a null input and stays ignored.
extern std::map<std::uint32_t, trov::Input*> gPadInputs;
// When set, the controller listeners write a line for every event; the game never sets it.
extern bool gVerboseInput;
// Calls of Input::pollGamepads left until the next rescan for controllers; shared by both inputs,
// so with both present the library rescans every fifth step.
extern std::int32_t gPadPollCountdown;
