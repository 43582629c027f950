// The picking arithmetic: the ray under a player's cursor and the nearest cube face a ray meets,
// over the board as it stands. World::pickFace and Player::pick are built on it.
#pragma once

#include "kit/math.h"

struct World;

namespace trov {

class WorldCube;

// The ray from `camera` through the cursor at (cursorX, cursorY), in pixels from the top left of a
// player's half of a window of width x height, cast with the half window's aspect.
kit::Ray cursorRay(const kit::CameraPersp& camera, float cursorX, float cursorY, int width, int height);

// The face of a living cube of `world` that the line of `ray` meets first, below 1000 along it (a
// meeting behind the origin comes before one ahead): its cube and outward normal in board space.
// False on a miss, leaving both as they were.
bool nearestFace(const World& world, const kit::Ray& ray, WorldCube*& cube, kit::Vec3f& normal);

}  // namespace trov
