// The application object, the application-wide globals and the fixed-step loop.
#pragma once

#include <cstdint>

#include "kit/app.h"

namespace trov {

class App : public kit::app::AppBasic {
public:
    void setup() override;
    void shutdown() override;
    void update() override;
    void draw() override;
    void resize() override;
    void prepareSettings(Settings* settings) override;
};

}  // namespace trov

struct Game;
struct Stats;

extern trov::App* gApp;
extern Game* gGame;
extern Stats* gStats;

// Timing of the fixed-step loop: every step is 1 ms of game time, at most 16 a frame.
extern std::int32_t gLastTimeMs;
extern std::uint32_t gPendingSteps;
extern float gFrameCount;
extern float gFrameClock;
extern float gUpdateCount;
extern float gUpdateClock;

// Switches the window between windowed and full-screen mode.
void setAppFullScreen(bool fullScreen, const kit::app::FullScreenOptions& options);
