// The board's hot paths on the real game: one step of the largest layout, a placement that
// matches four, and rebuilding the largest layout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app.h"
#include "game.h"
#include "kit/app.h"
#include "objects.h"
#include "world.h"

namespace {

World& world() { return *gGame->world; }

void levelFour() {
    world().level = 4;
    world().reset();
}

// Every step of play visits all 1331 cells; nothing fades here, so nothing is freed.
void BM_UpdateLevel4(benchmark::State& state) {
    levelFour();
    gGame->state = PLAYING;
    for (auto _ : state) world().update(0.001f);
    if (gGame->state != PLAYING) state.SkipWithError("the step ended the round");
    gGame->state = READY;
}
BENCHMARK(BM_UpdateLevel4);

// A light cube at the end of a row of three of its colour: the add, the kick, the flood fill over
// four and the sound. The row is laid and cleared outside the timing.
void BM_PlacementMatchingFour(benchmark::State& state) {
    levelFour();
    gGame->state = READY;
    // Cells of level 4 that are empty along x 4 to 7 at y 10.
    const kit::Ray ray(kit::Vec3f(0, 0, 20), kit::Vec3f(0, 0, -1));
    for (auto _ : state) {
        state.PauseTiming();
        for (int x = 4; x < 7; ++x) world().addCube(Cell{x, 10, 5}, CUBE_P1_LIGHT);
        trov::WorldCube* hit = world().grid[6][10][5];
        state.ResumeTiming();
        world().placeCube(kit::Vec3f(1, 0, 0), hit, CUBE_P1_LIGHT, ray);
        state.PauseTiming();
        if (!world().grid[7][10][5] || world().grid[7][10][5]->alive) state.SkipWithError("no match");
        for (int x = 4; x < 8; ++x) world().removeCube(x, 10, 5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlacementMatchingFour);

// All 129 cubes deleted and built again, each parsing its own mesh.
void BM_ResetLevel4(benchmark::State& state) {
    levelFour();
    for (auto _ : state) world().reset();
}
BENCHMARK(BM_ResetLevel4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Placements play sounds: into SDL's silent dummy device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<kit::app::Launch> launch;
    try {
        launch = std::make_unique<kit::app::Launch>(
            new trov::App(), std::make_shared<kit::app::RendererGl>(kit::app::RendererGl::AA_NONE), "trov::App");
    } catch (const std::exception& e) {
        std::cerr << "The board needs the game's window (run under xvfb-run): " << e.what() << std::endl;
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    launch->finish();
    return 0;
}
