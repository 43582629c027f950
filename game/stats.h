// The statistics record: frame and step rates, live mesh and body counts, and the font and box of
// the debug overlay (overlay.h) that prints them over the frame.
#pragma once

#include <cstdint>

#include "kit/font.h"
#include "kit/math.h"

struct Stats {
    // Loads the overlay font and lays out its text box against the start-up window; without a
    // window the record only counts.
    Stats();

    float framesPerSecond = 0;
    float updatesPerSecond = 0;
    kit::gl::TextureFontRef font;
    kit::Rectf textBox;
    float msPerFrame = 0;
    std::int32_t triangleCount = 0;
    std::int32_t vertexCount = 0;
    std::int32_t rigidBodies = 0;
};

// The names of the game states, indexed by state, as the overlay shows them.
extern const char* const gGameStateNames[7];
