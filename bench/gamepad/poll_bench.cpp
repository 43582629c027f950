// pollPads over two listed controllers whose readings do not change: the game does this twice
// per 1 ms step, so it must stay far below a microsecond and touch no heap.
#include "gamepad/gamepad.h"
#include "joystick/joystick_script.h"

#include "alloc_count.h"

#include <benchmark/benchmark.h>

static bool ignore(void*, const char*, void*, void*) { return true; }

static bool listen(void*, const char*, void* payload, void*) {
    // Listeners as the game registers them, so that a change would cost a real firing.
    PadDevice* d = static_cast<PadDevice*>(payload);
    for (const char* event : {GAMEPAD_EVENT_BUTTON_DOWN, GAMEPAD_EVENT_BUTTON_UP, GAMEPAD_EVENT_AXIS_MOVED})
        d->hub->addListener(d->hub, event, ignore, nullptr);
    return true;
}

static void PollTwoUnchangedPads(benchmark::State& state) {
    joyScriptReset();
    JOYCAPSW caps{};
    caps.wXmax = caps.wYmax = caps.wZmax = caps.wRmax = caps.wUmax = 65535;
    caps.wCaps = JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASPOV;
    caps.wNumAxes = 5;
    caps.wNumButtons = 10;
    JOYINFOEX rest{};
    rest.dwXpos = rest.dwYpos = rest.dwZpos = rest.dwRpos = rest.dwUpos = 32768;
    rest.dwPOV = JOY_POVCENTERED;
    joyScriptPlug(0, &caps, &rest);
    joyScriptPlug(1, &caps, &rest);
    PadEventHub* shared = sharedPadHub();
    shared->addListener(shared, GAMEPAD_EVENT_DEVICE_ATTACHED, listen, nullptr);
    startPads();
    if (padDeviceCount != 2) state.SkipWithError("the two controllers were not attached");

    const long before = allocationCount();
    for (auto _ : state) pollPads();
    const long allocated = allocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("pollPads allocated");
}
BENCHMARK(PollTwoUnchangedPads);
