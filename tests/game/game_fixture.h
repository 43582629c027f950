// Runs the real game, trov::App, in a real window through the kit's launch, with a clock that the
// test moves by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app.h"
#include "game.h"
#include "gl_window.h"
#include "kit/app.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "objects.h"
#include "pad_input.h"
#include "pad_library.h"
#include "world.h"

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::app::App::setClock([this] { return now; });
        launched =
            std::make_unique<testing_support::LaunchedApp>(new trov::App(), kit::app::RendererGl::AA_NONE, "trov::App");
        // Half a millisecond in, so that whole-millisecond readings never sit on a rounding edge.
        now += 0.0005;
    }
    void TearDown() override {
        launched.reset();
        kit::app::App::setClock(nullptr);
    }

    // One update after `ms` milliseconds of clock time.
    void update(double ms) {
        now += ms / 1000.0;
        gApp->update();
    }
    // One whole frame as the kit runs it (update, draw, present); false once the game asked to quit.
    bool frame(double ms) {
        now += ms / 1000.0;
        return launched->launch().frame();
    }
    // Updates and draws without presenting, so the test can read the frame back.
    void drawFrame(double ms = 0) {
        update(ms);
        gApp->draw();
    }

    // Makes the whole window one view of the board from player 1's side (eye 20 units in front of
    // its centre, 60 degree field of view), without blending, and clears it to mid grey.
    static void beginWholeWindowView() {
        const int w = kit::app::getWindowWidth(), h = kit::app::getWindowHeight();
        kit::gl::setViewport(kit::Area(0, 0, w, h));
        kit::CameraPersp camera;
        camera.setPerspective(60, float(w) / float(h), 1, 1000);
        camera.lookAt(kit::Vec3f(0, 0, 20), kit::Vec3f(0, 0, 0));
        kit::gl::setMatrices(camera);
        kit::gl::enableDepthRead();
        kit::gl::disableAlphaBlending();
        glEnable(GL_CULL_FACE);
        kit::gl::clear(kit::ColorA(0.5f, 0.5f, 0.5f, 1), true);
    }

    // Cubes on the game's board, alive or fading.
    static int cubeCount() {
        int n = 0;
        for (auto& plane : gGame->world->grid)
            for (auto& row : plane)
                for (trov::WorldCube* c : row) n += c != nullptr;
        return n;
    }

    // The colour of the cube in that cell, or -1 for an empty one.
    static std::int32_t colourAt(std::int32_t x, std::int32_t y, std::int32_t z) {
        trov::WorldCube* cube = gGame->world->grid[x][y][z];
        return cube ? cube->colorIndex : -1;
    }
    // Takes player 1's cubes of the slab at z off the board by hand, so that a round can be won fast.
    static void removePlayerOneCubes(std::int32_t z) {
        for (std::int32_t x = 0; x < 11; ++x)
            for (std::int32_t y = 0; y < 11; ++y) {
                const std::int32_t c = colourAt(x, y, z);
                if (c == CUBE_P1_LIGHT || c == CUBE_P1_DARK) gGame->world->removeCube(x, y, z);
            }
    }

    // The game's controller listeners off the shared hub and its controller map emptied: the library
    // and the map live as long as the process, so each test leaves them as a fresh run finds them.
    static void releaseGamePads() {
        PadEventHub* hub = sharedPadHub();
        while (testing_support::hasListener(hub, onPadAttached))
            hub->removeListener(hub, GAMEPAD_EVENT_DEVICE_ATTACHED, onPadAttached);
        while (testing_support::hasListener(hub, onPadRemoved))
            hub->removeListener(hub, GAMEPAD_EVENT_DEVICE_REMOVED, onPadRemoved);
        gPadInputs.clear();
        gPadPollCountdown = 10;
        gVerboseInput = false;
    }

    double now = 0;
    std::unique_ptr<testing_support::LaunchedApp> launched;
};
