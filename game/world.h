// The board: an 11 x 11 x 11 grid of coloured cubes that turns as a whole, with placing, matching,
// fading, the win test and the five built-in layouts.
#pragma once

#include <cstdint>
#include <vector>

#include "cell.h"
#include "kit/audio.h"
#include "kit/math.h"
#include "levels.h"

namespace trov {

class ObjectData;
class WorldCube;

// The colour a cube of that index is drawn in; opaque.
kit::ColorA cubeColor(std::int32_t colorIndex);

}  // namespace trov

struct World {
    // The empty grid, the spin body in the physics world (counted in gStats), layout 0 and the
    // three sounds. Needs gPhysicsWorld and gStats; a GL context only once the cubes are drawn.
    World();
    // The spin body leaves the physics world, then the cubes and the sounds go.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // One fixed step of dt seconds. On the title and rules screens the board turns about +y at one
    // radian per second and nothing else happens. In every other state the orientation follows the
    // spin body, matched cubes fade and are deleted when faded, and while playing a player with no
    // cube of either of their colours left wins (player 1 tested first).
    void update(float dt);
    // Draws every cube, alive or fading, under the board's orientation.
    void draw();
    // Deletes every cube, builds the current layout again and stops the spin body at the identity.
    void reset();
    // The next of the layouts (after the last the first), then reset.
    void nextLevel();

    // Whether a cube can go beside the face of `cell` with `normal` (in board space): the cell
    // beyond it lies inside the board and is empty.
    bool isFree(const kit::Vec3f& normal, const Cell& cell) const;
    // Places a cube of `colour` beside the face of `hitCube` with `normal`, when that cell is inside
    // and empty: kicks the board along `ray`, starts a match and plays the match or placement sound.
    // Otherwise does nothing.
    void placeCube(const kit::Vec3f& normal, trov::WorldCube* hitCube, CubeColor colour, const kit::Ray& ray);
    // Deletes the cube in that cell, if any. The cell must lie inside the board.
    void removeCube(std::int32_t x, std::int32_t y, std::int32_t z);
    // Adds a living cube of `colour` to an empty cell inside the board.
    void addCube(const Cell& cell, CubeColor colour);
    // Collects the group of living cubes of `colour` face-connected to `cell`; four or more start
    // fading. True when they did.
    bool resolveMatch(CubeColor colour, const Cell& cell);
    // Appends to matchList the living cubes of `colour` face-connected to `cell` not already in it.
    void floodFill(const Cell& cell, CubeColor colour);
    // Gives the spin body an impulse of 15 along `ray` at the offset of `cell` from the centre cell,
    // in cells over the board's size (so inside the spin body's unit box), turned with the board.
    void spinKick(const kit::Ray& ray, const Cell& cell);
    // Adds the cubes of layout `level` (0 to levelCount - 1; any other adds nothing) to an empty grid,
    // in the order the layout lists them.
    void buildLevel();
    // The face of a living cube that the line of `ray` meets first, below 1000 along it (a meeting
    // behind the origin comes before one ahead): its cube and outward normal in board space. False on
    // a miss, leaving both as they were. The arithmetic is picking.h's.
    bool pickFace(const kit::Ray& ray, trov::WorldCube*& cube, kit::Vec3f& normal);

    std::int32_t size = 11;
    kit::Vec3f origin{0, 0, 0};
    kit::Quatf orientation;
    std::int32_t levelCount = trov::kLevelCount;
    std::int32_t level = 0;
    trov::ObjectData* spinBody = nullptr;  // owned; carries the board's spin, never drawn
    // [x][y][z]; null is an empty cell. Owns its cubes.
    std::vector<std::vector<std::vector<trov::WorldCube*>>> grid;
    std::vector<trov::WorldCube*> matchList;  // scratch of floodFill; empty between placements
    kit::audio::SourceRef placeSound;         // a placement without a match
    kit::audio::SourceRef matchSound;         // a placement with a match
    kit::audio::SourceRef spareSound;         // loaded with the others, never played

private:
    // The cell beside the face, or false when it lies outside the board or holds a cube.
    bool target(const kit::Vec3f& normal, const Cell& cell, Cell* out) const;
    void deleteCubes();
    void release();
};

namespace trov {

// The orientation of the board of gGame (World::orientation): the turn of the whole board about the
// world origin, under which every cube draws; the identity while there is no board.
kit::Quatf boardOrientation();

}  // namespace trov
