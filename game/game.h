// The game record, its states and the free functions that drive it. Only forward declarations of
// the game's other types: the board and the players reach the record through this header.
#pragma once

#include <cstdint>
#include <vector>

#include "globals.h"
#include "kit/gl.h"

namespace trov {
class ObjectData;
class Player;
}  // namespace trov

struct World;

enum GameState : std::int32_t {
    TITLE = 0,
    RULES = 1,
    READY = 2,
    PLAYING = 3,
    P1_WINS = 4,
    P2_WINS = 5,
    CREDITS = 6,
};

struct Game {
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    std::int32_t state = TITLE;
    bool gravityOn = false;
    bool showDebugOverlay = false;
    bool fullScreen = false;
    bool wireframe = false;
    // Updated every step and drawn in both halves every frame; the record deletes them.
    std::vector<trov::ObjectData*> objects;
    trov::Player* player1 = nullptr;  // left half
    trov::Player* player2 = nullptr;  // right half
    World* world = nullptr;           // the board
    kit::gl::Fbo fbo;
    kit::gl::Fbo::Format fboFormat;
    kit::gl::Texture titleTexture;
    kit::gl::Texture rulesTexture;
    kit::gl::Texture readyTexture;
    kit::gl::Texture winnerTexture;
    kit::gl::Texture loserTexture;
    kit::gl::Texture creditsTexture;
    double creditsTime = 0.0;
    kit::gl::GlslProg shader;
    // The window size that the cameras, the cursors and the frame buffer were last fitted to.
    int viewWidth = 0;
    int viewHeight = 0;
};

namespace trov {

// A frame buffer of the window's current size in pixels (times its content scale), with `format`.
kit::gl::Fbo windowFbo(const kit::gl::Fbo::Format& format);
// After the window has changed size: both cameras take the new half window's aspect and field of
// view, so that what is drawn and what is picked agree, cubes stay square and every layout stays
// whole; each cursor keeps its place relative to its half; the frame buffer takes the new size.
// Nothing when the size is the one fitted to.
void fitToWindow();
// A new frame buffer of the window's size, unless the one there already has it: building one is
// costly, and a held key may ask for it many times a second.
void fitFrameBuffer();

}  // namespace trov

// A fresh copy of the current layout and back to the ready screen.
void newRound();
// The game's part of one fixed step of dt seconds.
void stepGame(float dt);
