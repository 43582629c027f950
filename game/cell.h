// The board's plain values: the colour of a cube and a cell of the grid, shared by the layouts, the
// board and the players.
#pragma once

#include <cstdint>

// The colour index of a cube (WorldCube::colorIndex). Player 1 owns the two P1 colours, player 2
// the two P2 colours; white and near-black belong to nobody. Any other value is a black cube.
enum CubeColor : std::int32_t {
    CUBE_WHITE = 0,
    CUBE_NEAR_BLACK = 1,
    CUBE_P1_LIGHT = 2,
    CUBE_P2_LIGHT = 3,
    CUBE_P1_DARK = 4,
    CUBE_P2_DARK = 5,
};

// A cell of the board: grid indices, each from 0 to World::size - 1 inside the board.
struct Cell {
    std::int32_t x = 0, y = 0, z = 0;
    constexpr bool operator==(const Cell&) const = default;
};
