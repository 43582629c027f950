// The statistics record: frame and step rates, and live mesh and body counts.
#pragma once

#include <cstdint>

#include "kit/math.h"

struct Stats {
    Stats();

    float framesPerSecond = 0;
    float updatesPerSecond = 0;
    kit::Rectf textBox;
    float msPerFrame = 0;
    std::int32_t triangleCount = 0;
    std::int32_t vertexCount = 0;
    std::int32_t rigidBodies = 0;
};

// The names of the game states, indexed by state, as the overlay shows them.
extern const char* const gGameStateNames[7];
