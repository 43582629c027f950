// Test support for the controller library, whose state lives as long as the process.
#pragma once

#include <cstdint>

#include "gamepad/gamepad.h"

namespace testing_support {

// Whether the hub holds a listener with that callback.
inline bool hasListener(PadEventHub* hub, PadEventCallback callback) {
    for (std::int32_t i = 0; i < hub->count; ++i)
        if (hub->listeners[i].callback == callback) return true;
    return false;
}

// Leaves the library as a fresh run finds it, but for the shared hub, which keeps whatever listeners
// the caller has not removed: every listed controller polled away (the back end must already report
// them all unplugged), ids counted from 0 again, the counter's frequency fetched anew.
inline void resetPadLibrary() {
    padsStarted = true;
    while (padDeviceCount) pollPads();
    padsStarted = false;
    nextPadId = 0;
    perfFrequency = 0;
}

}  // namespace testing_support
