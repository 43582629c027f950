// The board's built-in layouts as plain data, which World::buildLevel walks.
#pragma once

#include <cstdint>
#include <span>

#include "cell.h"

namespace trov {

// One cube of a layout.
struct LevelEntry {
    CubeColor colour;
    Cell cell;
};

// The number of built-in layouts (World::levelCount).
constexpr std::int32_t kLevelCount = 5;

// The cubes of layout `level` (0 to kLevelCount - 1) in the order they are added; empty for any
// other number.
std::span<const LevelEntry> levelLayout(std::int32_t level);

}  // namespace trov
