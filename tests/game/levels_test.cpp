// The five layouts as the real board builds them: their counts and spans, and the properties that
// make them playable and fair.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "game_fixture.h"
#include "objects.h"
#include "world.h"

using kit::Ray;
using kit::Vec3f;
using trov::WorldCube;

namespace {

using Cells = std::map<std::tuple<int, int, int>, std::int32_t>;  // cell to colour

// Rebuilds the real board at a chosen level and reads it back as a map from cell to colour.
class Layouts : public GameFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp launches the app, so SDL opens its dummy audio driver; the
        // overwrite flag 1 replaces any value already set.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        GameFixture::SetUp();
    }
    World& world() { return *gGame->world; }

    // reset rebuilds the grid from the level that was just set.
    void build(std::int32_t level) {
        world().level = level;
        world().reset();
    }
    // The board as it stands, checking that every cube sits in the cell it names.
    Cells board() {
        Cells cells;
        for (int x = 0; x < 11; ++x)
            for (int y = 0; y < 11; ++y)
                for (int z = 0; z < 11; ++z)
                    if (WorldCube* cube = world().grid[x][y][z]) {
                        // A mismatch is reported, but the scan goes on, so the map is still
                        // complete.
                        EXPECT_EQ(std::make_tuple(cube->gridX, cube->gridY, cube->gridZ), std::make_tuple(x, y, z));
                        cells[{x, y, z}] = cube->colorIndex;
                    }
        return cells;
    }
};

// The six face neighbours; cubes that touch only at edges or corners are not neighbours.
const std::array<std::tuple<int, int, int>, 6> kFaceSteps = {
    {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};

// The cells face-connected to `from`, through cubes of one colour when `sameColour`, else any.
std::set<std::tuple<int, int, int>> reach(const Cells& cells, std::tuple<int, int, int> from, bool sameColour) {
    // Depth-first flood that keeps a stack of cells still to expand. `from` must be a key of
    // cells, because at() throws otherwise. Each cell enters seen once, so the result is every
    // reachable cell, `from` included.
    std::set<std::tuple<int, int, int>> seen{from};
    std::vector<std::tuple<int, int, int>> open{from};
    const std::int32_t colour = cells.at(from);
    while (!open.empty()) {
        auto [x, y, z] = open.back();
        open.pop_back();
        for (auto [dx, dy, dz] : kFaceSteps) {
            const std::tuple<int, int, int> next{x + dx, y + dy, z + dz};
            auto it = cells.find(next);
            if (it == cells.end() || (sameColour && it->second != colour) || seen.count(next)) continue;
            seen.insert(next);
            open.push_back(next);
        }
    }
    return seen;
}

// Swaps player 1 and player 2 colours of the same shade; any other colour, such as white, comes
// back unchanged.
std::int32_t otherPlayers(std::int32_t colour) {
    switch (colour) {
        case CUBE_P1_LIGHT: return CUBE_P2_LIGHT;
        case CUBE_P2_LIGHT: return CUBE_P1_LIGHT;
        case CUBE_P1_DARK: return CUBE_P2_DARK;
        case CUBE_P2_DARK: return CUBE_P1_DARK;
        default: return colour;
    }
}

// The layout moved by `to` with the players' colours exchanged.
Cells swapped(const Cells& cells, std::tuple<int, int, int> (*to)(int, int, int)) {
    // Two cells mapping to one would overwrite each other, but both maps below are one-to-one on
    // 0..10, so no cells merge.
    Cells out;
    for (const auto& [cell, colour] : cells) {
        auto [x, y, z] = cell;
        out[to(x, y, z)] = otherPlayers(colour);
    }
    return out;
}

// Half turn about the vertical axis through x = z = 5: (2,4,5) goes to (8,4,5).
std::tuple<int, int, int> halfTurn(int x, int y, int z) { return {10 - x, y, 10 - z}; }
// Point reflection through the centre (5,5,5): (0,5,2) goes to (10,5,8).
std::tuple<int, int, int> reflection(int x, int y, int z) { return {10 - x, 10 - y, 10 - z}; }

}  // namespace

TEST_F(Layouts, EachLayoutHasItsCountsSpansAndProperties) {
    struct Row {
        int cubes;
        std::array<int, 6> byColour;
        std::array<int, 6> span;  // x, y and z ranges
    } rows[] = {
        {15, {1, 2, 3, 3, 3, 3}, {2, 8, 4, 6, 5, 5}},        {33, {1, 16, 4, 4, 4, 4}, {3, 7, 3, 7, 2, 8}},
        {57, {1, 6, 11, 11, 13, 15}, {0, 10, 4, 6, 4, 6}},   {57, {1, 20, 8, 8, 10, 10}, {0, 10, 2, 8, 1, 9}},
        {129, {1, 42, 22, 22, 21, 21}, {0, 10, 2, 9, 1, 9}},
    };
    // Level 0 is on the board from launch, so it is checked without a rebuild.
    ASSERT_EQ(world().level, 0) << "the board starts on the first layout";
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        if (level > 0) build(level);
        const Row& r = rows[level];
        const Cells cells = board();
        // Fewer cubes than entries would mean two entries on one cell.
        ASSERT_EQ(int(cells.size()), r.cubes);

        std::array<int, 6> byColour{};
        // Each minimum starts at 11 and each maximum at -1, past both ends of 0..10, so the first
        // cube sets both; level 0 ends with x from 2 to 8.
        std::array<int, 6> span{11, -1, 11, -1, 11, -1};
        for (const auto& [cell, colour] : cells) {
            ASSERT_GE(colour, 0);
            ASSERT_LT(colour, 6);
            byColour[colour] += 1;
            const int c[3] = {std::get<0>(cell), std::get<1>(cell), std::get<2>(cell)};
            for (int a = 0; a < 3; ++a) {
                span[2 * a] = std::min(span[2 * a], c[a]);
                span[2 * a + 1] = std::max(span[2 * a + 1], c[a]);
            }
        }
        EXPECT_EQ(byColour, r.byColour);
        EXPECT_EQ(span, r.span);
        EXPECT_EQ(cells.at({5, 5, 5}), CUBE_WHITE) << "the one white cube is in the centre";

        // Every cube is reachable from the centre through face contact, so the layout is one
        // piece.
        EXPECT_EQ(reach(cells, {5, 5, 5}, false).size(), cells.size()) << "one connected body";
        for (const auto& [cell, colour] : cells)
            EXPECT_LE(reach(cells, cell, true).size(), 3u)
                << "group at " << std::get<0>(cell) << "," << std::get<1>(cell) << "," << std::get<2>(cell);
        // And the board's own matching agrees: no group of the layout starts fading.
        for (const auto& [cell, colour] : cells) {
            auto [x, y, z] = cell;
            EXPECT_FALSE(world().resolveMatch(CubeColor(colour), Cell{x, y, z}));
        }

        // A fair layout maps onto itself once it is moved and recoloured: each player 1 cube has a
        // player 2 cube of the same shade in the mapped cell.
        const Cells turned = swapped(cells, halfTurn), reflected = swapped(cells, reflection);
        if (level == 3) {
            EXPECT_EQ(reflected, cells) << "player 2's side is player 1's reflected through the centre";
        } else if (level == 2) {
            // All but player 2's dark cubes at (8,4,5) and (8,6,5), whose partners are missing.
            Cells withoutPair = cells;
            withoutPair.erase({8, 4, 5});
            withoutPair.erase({8, 6, 5});
            EXPECT_EQ(cells.at({8, 4, 5}), CUBE_P2_DARK);
            EXPECT_EQ(cells.at({8, 6, 5}), CUBE_P2_DARK);
            // The missing partners: neither (2,4,5) nor (2,6,5) holds any cube.
            EXPECT_EQ(cells.count({2, 4, 5}) + cells.count({2, 6, 5}), 0u);
            EXPECT_EQ(swapped(withoutPair, halfTurn), withoutPair);
        } else {
            EXPECT_EQ(turned, cells) << "player 2's side is player 1's turned half way about up";
        }
    }
}

TEST_F(Layouts, SpotEntriesOfEachLayout) {
    struct Row {
        int level;
        std::tuple<int, int, int> cell;
        std::int32_t colour;
    } rows[] = {
        {0, {2, 4, 5}, 2}, {0, {4, 5, 5}, 1}, {0, {7, 6, 5}, 5},  {1, {5, 5, 2}, 1}, {1, {3, 5, 4}, 5},
        {1, {5, 6, 6}, 2}, {2, {0, 4, 4}, 4}, {2, {10, 6, 6}, 5}, {2, {3, 5, 5}, 1}, {3, {0, 5, 2}, 1},
        {3, {5, 3, 9}, 2}, {3, {9, 7, 8}, 4}, {3, {4, 6, 1}, 3},  {4, {3, 2, 1}, 1}, {4, {7, 3, 9}, 4},
        {4, {8, 9, 7}, 5}, {4, {2, 8, 3}, 2}, {4, {10, 5, 6}, 3},
    };
    // Each row rebuilds its own level, so the rows can come in any order.
    for (const Row& r : rows) {
        build(r.level);
        const Cells cells = board();
        auto it = cells.find(r.cell);
        ASSERT_NE(it, cells.end()) << "level " << r.level;
        EXPECT_EQ(it->second, r.colour) << "level " << r.level;
    }
}

TEST_F(Layouts, NextLevelCyclesThroughTheFiveAndAnUnknownLevelIsEmpty) {
    // Levels after each step are 1, 2, 3, 4, 0 and 1, so the fifth entry is level 0's 15 cubes.
    const int counts[] = {33, 57, 57, 129, 15, 33};
    for (int i = 0; i < 6; ++i) {
        world().nextLevel();
        EXPECT_EQ(world().level, (i + 1) % 5);
        EXPECT_EQ(int(board().size()), counts[i]) << "after " << i + 1 << " steps";
    }
    // Levels outside 0..4 build an empty board instead of failing.
    for (std::int32_t level : {5, -1, 100}) {
        build(level);
        EXPECT_TRUE(board().empty()) << "level " << level;
    }
}

TEST_F(Layouts, OnTheFirstLayoutALightCubeAtEitherEndOfARowOfThreeMatches) {
    struct Row {
        const char* what;
        std::tuple<int, int, int> hit;
        Vec3f normal;
        CubeColor colour;
        std::set<std::tuple<int, int, int>> fading;
    } rows[] = {
        {"player 1 on the left", {2, 4, 5}, {-1, 0, 0}, CUBE_P1_LIGHT, {{1, 4, 5}, {2, 4, 5}, {3, 4, 5}, {4, 4, 5}}},
        {"player 1 in the middle", {4, 4, 5}, {1, 0, 0}, CUBE_P1_LIGHT, {{2, 4, 5}, {3, 4, 5}, {4, 4, 5}, {5, 4, 5}}},
        {"player 2 on the right", {8, 4, 5}, {1, 0, 0}, CUBE_P2_LIGHT, {{6, 4, 5}, {7, 4, 5}, {8, 4, 5}, {9, 4, 5}}},
        {"player 2 in the middle", {6, 4, 5}, {-1, 0, 0}, CUBE_P2_LIGHT, {{5, 4, 5}, {6, 4, 5}, {7, 4, 5}, {8, 4, 5}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        build(0);
        auto [x, y, z] = r.hit;
        // The new cube goes into the cell beside the hit cube along the face normal: (2,4,5) with
        // normal (-1,0,0) gives (1,4,5), which joins the row of three to make four in a line from
        // x = 1 to 4.
        world().placeCube(r.normal, world().grid[x][y][z], r.colour, Ray(Vec3f(0, 0, 20), Vec3f(0, 0, -1)));
        std::set<std::tuple<int, int, int>> fading;
        // Fading cubes stay in the grid with alive false, so a scan for cubes that are not alive
        // finds them.
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j)
                for (int k = 0; k < 11; ++k)
                    if (WorldCube* cube = world().grid[i][j][k]; cube && !cube->alive) fading.insert({i, j, k});
        EXPECT_EQ(fading, r.fading);
    }
}
