// The two players: each with its camera on the board, its cursor in its half of the window, the
// square that marks the face under the cursor, and its last pick.
#pragma once

#include <cstdint>

#include "kit/math.h"
#include "kit/texture.h"

namespace trov {

class RenderData;
class WorldCube;

// What Player::act does with the last pick; any other kind places a near-black cube.
enum ActKind : int {
    ACT_DARK = 0,    // places the player's dark colour
    ACT_LIGHT = 1,   // places its light colour
    ACT_REMOVE = 3,  // removes the picked cube
};

// A player's camera, with an orbit about its centre of interest at two turning speeds.
class PlayerCam {
public:
    // A default perspective camera and a copy of it; Game::Game sets both up afterwards.
    PlayerCam();
    ~PlayerCam();

    // Orbits the eye about the centre of interest by the speeds times dt seconds.
    virtual void update(float dt);
    // Back to the saved camera, and both speeds 0.
    virtual void reset();

    float yawSpeed = 0;    // radians per second about the world's up axis
    float pitchSpeed = 0;  // radians per second about (0, 1, 0) x view, the camera's left
    kit::CameraPersp camera;
    kit::CameraPersp initialCamera;
};

// Final: players are deleted through a Player pointer and the destructor is not virtual.
class Player final {
public:
    // Index 0: player 1, left half; 1: player 2, right half. Loads the cursor image and the selection
    // face, so the window and its GL context must exist.
    explicit Player(const int& index);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Casts the ray under the cursor, keeps the nearest live cube face it meets as the pick and
    // draws the selection face on it; a miss empties the pick. Runs in the player's half, with the
    // player's camera matrices in force.
    virtual void pick();
    // The cursor image, a square of a twentieth of the half window's shorter side, centred on the
    // cursor, in the colour OpenGL holds.
    virtual void drawCursor();
    // One step: the cursor moves by its velocity and stays inside the half window; the camera's orbit.
    virtual void update(float dt);
    // Camera and cursor back to the start (the centre of its half of the window, in pixels and as
    // shares), pick emptied; the cursor velocity stays.
    virtual void reset();
    // On the last pick, by ActKind: ACT_LIGHT (1) places the player's light colour, ACT_DARK (0) its
    // dark colour, ACT_REMOVE (3) removes the picked cube (and empties both players' picks of it),
    // anything else places near-black. Nothing without a board or a pick.
    virtual void act(const int& kind);

    std::int32_t index;
    PlayerCam cam;
    kit::gl::Texture cursorTexture;
    float cursorX;         // pixels from the left edge of the player's half
    float cursorY;         // pixels from the top edge
    float cursorVelX = 0;  // pixels per 1 ms step
    float cursorVelY = 0;
    // The cursor's place as shares of its half, across and down, which a new size keeps: set by a
    // reset and by a step that moves the cursor, where the half has a width (a half of none holds the
    // cursor at 0 and says nothing of where it was). Pixels of a tiny half are too coarse to carry it.
    double cursorShareX = 0.5;
    double cursorShareY = 0.5;
    RenderData* selectFace = nullptr;  // owned
    WorldCube* hitCube = nullptr;      // in the board's grid; null: no pick
    kit::Vec3f hitNormal;              // board space
    kit::Ray pickRay;
};

// The cursor square for a cursor at (x, y) in a window of the given size: its side a twentieth of
// the half window's shorter side, in whole pixels, each corner truncated toward zero.
kit::Area cursorRect(float x, float y, int windowWidth, int windowHeight);

// Draws the face square over the face of `cube` that `normal` (board space) points out of, turned
// with the board; its brackets white when `placeable`, dark grey otherwise. Leaves that tint as
// OpenGL's current colour.
void drawSelectionFace(const kit::Vec3f& normal, WorldCube* cube, RenderData* face, bool placeable);

}  // namespace trov
