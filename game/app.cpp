#include "app.h"

#include "draw.h"
#include "game.h"
#include "input.h"
#include "pad_input.h"
#include "physics.h"
#include "stats.h"

#include "kit/signals.h"

namespace {

// Whole elapsed milliseconds; the low 32 bits, so the reading wraps rather than overflows.
std::int32_t elapsedMilliseconds() {
    double ms = gApp->getElapsedSeconds() * 1000.0;
    return std::int32_t(std::uint32_t(std::uint64_t(std::int64_t(ms))));
}

}  // namespace

namespace trov {

void App::prepareSettings(Settings* settings) {
    settings->setWindowSize(1280, 720);
    settings->setFrameRate(1000.0f);
}

void App::setup() {
    gApp = this;
    gLastTimeMs = elapsedMilliseconds();
    gPendingSteps = 0;
    initPhysics();
    gStats = new Stats();
    gGame = new Game();
    gInput1 = new Input(gGame->player1);
    gInput2 = new Input(gGame->player2);
    // Controllers already plugged in are attached here, so both inputs must exist by now.
    initGamepads();
    // Last, once everything the handlers touch exists. Each connection holds the gInput1 of now and
    // hands the handler its own copy of the event; the handlers' results are not wanted.
    trov::Input* input = gInput1;
    getWindow()->connectKeyDown([input](kit::app::KeyEvent& e) { input->keyDown(e); });
    getWindow()->connectKeyUp([input](kit::app::KeyEvent& e) { input->keyUp(e); });
    getWindow()->connectMouseDown([input](kit::app::MouseEvent& e) { input->mouseDown(e); });
    getWindow()->connectMouseDrag([input](kit::app::MouseEvent& e) { input->mouseDrag(e); });
}

void App::update() {
    const std::int32_t now = elapsedMilliseconds();
    std::uint32_t delta = std::uint32_t(now) - std::uint32_t(gLastTimeMs);
    gLastTimeMs = now;

    // Frames are measured in real frame time, before the limit below.
    gFrameCount = gFrameCount + 1;
    gFrameClock = float(gFrameClock + float(double(delta) * double(0.001f)));
    if (gFrameClock >= 1.0f) {
        gStats->framesPerSecond = gFrameCount;
        gStats->msPerFrame = 1000.0f / gFrameCount;
        gFrameClock = 0;
        gFrameCount = 0;
    }

    // Long frames lose time rather than run a burst of steps.
    if (delta > 16) delta = 16;
    gPendingSteps += delta;
    while (gPendingSteps >= 1) {
        stepGame(0.001f);
        if (gInput1) gInput1->pollGamepads();
        if (gInput2) gInput2->pollGamepads();
        gPhysicsWorld->stepSimulation(0.001f, 1, 0.016f);
        gUpdateCount = gUpdateCount + 1;
        gUpdateClock = float(double(gUpdateClock) + double(0.001f));
        if (gUpdateClock >= 1.0f) {
            gStats->updatesPerSecond = gUpdateCount;
            gUpdateClock = 0;
            gUpdateCount = 0;
        }
        gPendingSteps -= 1;
    }
}

void App::draw() { drawGame(); }

// The window system has reported a new size (a resize, or a full-screen switch taking effect).
void App::resize() {
    if (gGame) fitToWindow();
}

void App::shutdown() {
    delete gInput1;
    delete gInput2;
    delete gGame;
    if (gStats) {
        gStats->font.reset();  // its atlas textures go while the GL context is still there
        delete gStats;
    }
    destroyPhysics();
}

}  // namespace trov

void setAppFullScreen(bool fullScreen, const kit::app::FullScreenOptions& options) {
    kit::app::WindowRef window = gApp->getWindow();
    window->setFullScreen(fullScreen, options);
}
