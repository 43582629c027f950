// scanPads over the Linux back end's 16 joystick ids with nothing plugged in: the game scans
// every 5 ms, so a scan that finds nothing must stay cheap.
#include "gamepad/gamepad.h"

#include <benchmark/benchmark.h>

static void ScanSixteenEmptyIds(benchmark::State& state) {
    startPads();
    if (padDeviceCount != 0) state.SkipWithError("a joystick is plugged in; unplug it to measure the empty scan");
    for (auto _ : state) scanPads();
    state.counters["ids"] = joyGetNumDevs();
}
BENCHMARK(ScanSixteenEmptyIds)->Unit(benchmark::kMicrosecond);
