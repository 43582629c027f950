// Runs the real game, trov::App, in a real window through the kit's launch, with a clock that the
// test moves by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app.h"
#include "game.h"
#include "gl_window.h"
#include "kit/app.h"

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::app::App::setClock([this] { return now; });
        launched = std::make_unique<testing_support::LaunchedApp>(new trov::App(), kit::app::RendererGl::AA_NONE,
                                                                  "trov::App");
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

    double now = 0;
    std::unique_ptr<testing_support::LaunchedApp> launched;
};
