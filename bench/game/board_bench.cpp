// The game's hot paths on the real game in its own window: one board step of the largest layout, a
// placement that matches four, rebuilding the largest layout, a pick, one whole fixed step with both
// players' picks, and one frame of the largest layout on the window's OpenGL beside a clear-only frame.
// Run under a virtual display with Mesa's software renderer to see what a machine without a GPU gets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app.h"
#include "draw.h"
#include "game.h"
#include "input.h"
#include "kit/app.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "objects.h"
#include "physics.h"
#include "player.h"
#include "world.h"

namespace {

using Clock = std::chrono::steady_clock;

World& world() { return *gGame->world; }

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Level 4, the densest layout, just set up, in PLAYING; each player's pick ray through the centre of
// its half (which meets the board), as the first frame would leave it.
void levelFourPlaying() {
    world().level = 4;
    newRound();
    gGame->state = PLAYING;
    gGame->player1->pick();
    gGame->player2->pick();
}

// World::update alone: every step of play visits all 1331 cells; nothing fades, so nothing is freed.
void BM_UpdateLevel4(benchmark::State& state) {
    levelFourPlaying();
    for (auto _ : state) world().update(0.001f);
    if (gGame->state != PLAYING) state.SkipWithError("the step ended the round");
    gGame->state = READY;
}
BENCHMARK(BM_UpdateLevel4);

// World::placeCube alone: a light cube at the end of a row of three of its colour, so the new cube
// (whose mesh it parses), the kick, the flood fill over four and the sound. Each placement is timed
// by itself; laying the row and clearing it again are outside the timing.
void BM_PlacementMatchingFour(benchmark::State& state) {
    levelFourPlaying();
    gGame->state = READY;
    // Cells of level 4 that are empty along x 4 to 7 at y 10.
    const kit::Ray ray(kit::Vec3f(0, 0, 20), kit::Vec3f(0, 0, -1));
    for (auto _ : state) {
        for (int x = 4; x < 7; ++x) world().addCube(Cell{x, 10, 5}, CUBE_P1_LIGHT);
        trov::WorldCube* hit = world().grid[6][10][5];
        const Clock::time_point start = Clock::now();
        world().placeCube(kit::Vec3f(1, 0, 0), hit, CUBE_P1_LIGHT, ray);
        state.SetIterationTime(secondsSince(start));
        if (!world().grid[7][10][5] || world().grid[7][10][5]->alive) state.SkipWithError("no match");
        for (int x = 4; x < 8; ++x) world().removeCube(x, 10, 5);
    }
}
BENCHMARK(BM_PlacementMatchingFour)->UseManualTime();

// World::reset of level 4: all 129 cubes deleted and built again, each parsing its own mesh.
void BM_ResetLevel4(benchmark::State& state) {
    levelFourPlaying();
    for (auto _ : state) world().reset();
}
BENCHMARK(BM_ResetLevel4)->Unit(benchmark::kMicrosecond);

// World::pickFace alone, with player 1's ray through the middle of level 4, which meets it.
void BM_PickLevel4(benchmark::State& state) {
    levelFourPlaying();
    const kit::Ray ray = gGame->player1->pickRay;
    trov::WorldCube* cube = nullptr;
    kit::Vec3f normal;
    for (auto _ : state) benchmark::DoNotOptimize(world().pickFace(ray, cube, normal));
    if (!cube) state.SkipWithError("the ray missed the board");
}
BENCHMARK(BM_PickLevel4);

// One whole fixed step of play at level 4 as the loop runs it (the game step, both controller
// polls, the physics step), with the picks that each frame adds for both players.
void BM_StepLevel4TwoPicks(benchmark::State& state) {
    levelFourPlaying();
    trov::Player* players[2] = {gGame->player1, gGame->player2};
    for (auto _ : state) {
        stepGame(0.001f);
        gInput1->pollGamepads();
        gInput2->pollGamepads();
        gPhysicsWorld->stepSimulation(0.001f, 1, 0.016f);
        for (trov::Player* p : players)
            benchmark::DoNotOptimize(world().pickFace(p->pickRay, p->hitCube, p->hitNormal));
    }
    gGame->state = READY;
}
BENCHMARK(BM_StepLevel4TwoPicks);

// One drawGame frame of level 4 in PLAYING, rasterised to the end (glFinish), against a frame that
// only clears the same window, timed in turn in every iteration: the time reported is the game's
// frame, "clear_ms" the clear-only frame's, and "ratio" the one over the other.
void BM_DrawGameLevel4VsClear(benchmark::State& state) {
    levelFourPlaying();
    double drawn = 0, cleared = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        drawGame();
        glFinish();
        const double d = secondsSince(start);
        start = Clock::now();
        kit::gl::clear(kit::ColorA(0.698f, 0.698f, 0.698f, 1), true);
        glFinish();
        cleared += secondsSince(start);
        drawn += d;
        state.SetIterationTime(d);
    }
    state.counters["clear_ms"] = benchmark::Counter(cleared * 1000.0 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(cleared > 0 ? drawn / cleared : 0);
    gGame->state = READY;
}
BENCHMARK(BM_DrawGameLevel4VsClear)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Placements play sounds: into SDL's silent dummy device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<kit::app::Launch> launch;
    try {
        // The game's own renderer, so the frame is drawn with the samples the game gets.
        launch = std::make_unique<kit::app::Launch>(
            new trov::App(), std::make_shared<kit::app::RendererGl>(kit::app::RendererGl::AA_MSAA_16), "trov::App");
    } catch (const std::exception& e) {
        std::cerr << "The board needs the game's window (run under xvfb-run): " << e.what() << std::endl;
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    launch->finish();
    return 0;
}
