#include "world.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "body.h"
#include "game.h"
#include "kit/resources.h"
#include "levels.h"
#include "objects.h"
#include "picking.h"
#include "render_data.h"
#include "stats.h"

using namespace kit;

namespace {

audio::SourceRef loadSound(const char* name, int id) { return audio::load(app::loadResource(name, id, "CI_AUDIO")); }

}  // namespace

namespace trov {

ColorA cubeColor(std::int32_t colorIndex) {
    switch (colorIndex) {
        case CUBE_WHITE: return ColorA(1.0f, 1.0f, 1.0f, 1.0f);
        case CUBE_NEAR_BLACK: return ColorA(0.1f, 0.1f, 0.1f, 1.0f);
        case CUBE_P1_LIGHT: return ColorA(163 / 255.0f, 45 / 255.0f, 168 / 255.0f, 1.0f);
        case CUBE_P2_LIGHT: return ColorA(85 / 255.0f, 170 / 255.0f, 174 / 255.0f, 1.0f);
        case CUBE_P1_DARK: return ColorA(74 / 255.0f, 19 / 255.0f, 85 / 255.0f, 1.0f);
        case CUBE_P2_DARK: return ColorA(32 / 255.0f, 83 / 255.0f, 102 / 255.0f, 1.0f);
        default: return ColorA(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

Quatf boardOrientation() { return gGame && gGame->world ? gGame->world->orientation : Quatf(); }

}  // namespace trov

World::World() {
    PhysicsBody* body = new PhysicsBody();
    body->shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    body->mass = 10.0f;
    body->group = 0;  // with mask 0 no contact pair ever forms with it
    body->mask = 0;
    gStats->rigidBodies += 1;
    spinBody = new trov::ObjectData(nullptr, body, Vec3f(0, 0, 0), Quatf(), Vec3f(1, 1, 1));
    body->rigidBody->setDamping(0.0f, 0.5f);

    grid.assign(std::size_t(size), std::vector<std::vector<trov::WorldCube*>>(
                                       std::size_t(size), std::vector<trov::WorldCube*>(std::size_t(size), nullptr)));
    // A layout or a sound that cannot be loaded leaves the constructor; what stands goes with it.
    try {
        buildLevel();
        placeSound = loadSound("../resources/sfx1.wav", 160);
        matchSound = loadSound("../resources/sfx2.wav", 161);
        spareSound = loadSound("../resources/sfx3.wav", 162);
    } catch (...) {
        release();
        throw;
    }
}

World::~World() { release(); }

void World::release() {
    delete spinBody;
    spinBody = nullptr;
    deleteCubes();
    spareSound.reset();
    matchSound.reset();
    placeSound.reset();
    matchList.clear();
    matchList.shrink_to_fit();
    grid.clear();
    grid.shrink_to_fit();
}

void World::deleteCubes() {
    for (auto& plane : grid)
        for (auto& row : plane)
            for (trov::WorldCube*& cube : row) {
                delete cube;
                cube = nullptr;
            }
}

void World::addCube(const Cell& cell, CubeColor colour) {
    const std::int32_t half = size / 2;
    // Taken in double and stored as float, so cell 3 lands on the float nearest -2.4.
    const Vec3f position(float(double((origin.x - float(half)) + float(cell.x)) * 1.2),
                         float(double((origin.y - float(half)) + float(cell.y)) * 1.2),
                         float(double((origin.z - float(half)) + float(cell.z)) * 1.2));
    auto* look = new trov::RenderData(app::loadResource("../resources/cube.obj", 130, "CI_OBJ"),
                                      trov::cubeColor(colour), DataSourceRef());
    auto* cube = new trov::WorldCube(look, position, cell.x, cell.y, cell.z, colour);
    look->outline = 0.2f;
    grid[cell.x][cell.y][cell.z] = cube;
}

bool World::target(const Vec3f& normal, const Cell& cell, Cell* out) const {
    // Each component rounds to the nearest whole cell, a half going up (0.5 to 1, -0.5 to 0). The
    // sums are tested while still in double, so no normal can push an index out of range.
    const double t[3] = {cell.x + std::floor(double(normal.x) + 0.5), cell.y + std::floor(double(normal.y) + 0.5),
                         cell.z + std::floor(double(normal.z) + 0.5)};
    for (double v : t)
        if (!(v >= 0 && v < double(size))) return false;
    const Cell c{std::int32_t(t[0]), std::int32_t(t[1]), std::int32_t(t[2])};
    if (grid[c.x][c.y][c.z]) return false;
    *out = c;
    return true;
}

bool World::isFree(const Vec3f& normal, const Cell& cell) const {
    Cell unused;
    return target(normal, cell, &unused);
}

void World::placeCube(const Vec3f& normal, trov::WorldCube* hitCube, CubeColor colour, const Ray& ray) {
    // The hit cube may already be fading: its face still takes a placement.
    Cell cell;
    if (!target(normal, Cell{hitCube->gridX, hitCube->gridY, hitCube->gridZ}, &cell)) return;
    addCube(cell, colour);
    spinKick(ray, cell);
    const bool matched = resolveMatch(colour, cell);
    audio::Output::play(matched ? matchSound : placeSound);
}

void World::removeCube(std::int32_t x, std::int32_t y, std::int32_t z) {
    trov::WorldCube*& cube = grid[x][y][z];
    delete cube;
    cube = nullptr;
}

bool World::resolveMatch(CubeColor colour, const Cell& cell) {
    floodFill(cell, colour);
    const bool matched = matchList.size() >= 4;
    if (matched)
        for (trov::WorldCube* cube : matchList) grid[cube->gridX][cube->gridY][cube->gridZ]->alive = false;
    matchList.clear();
    return matched;
}

void World::floodFill(const Cell& cell, CubeColor colour) {
    trov::WorldCube* cube = grid[cell.x][cell.y][cell.z];
    // A fading cube neither counts nor connects.
    if (!cube || !cube->alive || cube->colorIndex != colour) return;
    for (const trov::WorldCube* member : matchList)
        if (member->gridX == cell.x && member->gridY == cell.y && member->gridZ == cell.z) return;
    matchList.push_back(cube);
    const std::int32_t x = cell.x, y = cell.y, z = cell.z;
    if (x - 1 >= 0) floodFill(Cell{x - 1, y, z}, colour);
    if (x + 1 < size) floodFill(Cell{x + 1, y, z}, colour);
    if (y - 1 >= 0) floodFill(Cell{x, y - 1, z}, colour);
    if (y + 1 < size) floodFill(Cell{x, y + 1, z}, colour);
    if (z - 1 >= 0) floodFill(Cell{x, y, z - 1}, colour);
    if (z + 1 < size) floodFill(Cell{x, y, z + 1}, colour);
}

void World::spinKick(const Ray& ray, const Cell& cell) {
    const std::int32_t half = size / 2;
    const float n = float(size);
    Vec3f r(float(cell.x - half) / n, float(cell.y - half) / n, float(cell.z - half) / n);
    // The offset is taken in world axes: turned by the board's orientation unless that is exactly
    // the identity.
    // Rounding can leave w a hair past ±1: clamp it, or the kick would be NaN and freeze the board
    // for good. A whole turn (w = ±1) changes nothing.
    const float w = std::clamp(orientation.w, -1.0f, 1.0f);
    const float theta = 2.0f * std::acos(w);
    if (theta != 0.0f && 1.0f - w * w > 0.0f) {
        const float inverse = 1.0f / std::sqrt(1.0f - w * w);
        const Vec3f a(orientation.x * inverse, orientation.y * inverse, orientation.z * inverse);
        const float c = std::cos(theta), s = std::sin(theta);
        r = r * c + a.cross(r) * s + a * (a.dot(r) * (1.0f - c));
    }
    const Vec3f impulse = ray.getDirection().normalized() * 15.0f;
    spinBody->body->rigidBody->applyImpulse(btVector3(impulse.x, impulse.y, impulse.z), btVector3(r.x, r.y, r.z));
}

void World::update(float dt) {
    const std::int32_t state = gGame->state;
    if (state == TITLE || state == RULES) {
        // The turn goes on the left, about the world's +y. Renormalised every step: the rounding of
        // millions of steps would otherwise grow the quaternion, and the board would swell as it turns.
        const float c = std::cos(dt / 2), s = std::sin(dt / 2);
        const Quatf q = orientation;
        orientation =
            Quatf::fromXyzw(c * q.x + s * q.z, c * q.y + s * q.w, c * q.z - s * q.x, c * q.w - s * q.y).normalized();
        return;
    }

    spinBody->update(dt);
    btTransform transform;
    spinBody->body->motionState->getWorldTransform(transform);
    btQuaternion rotation;
    transform.getBasis().getRotation(rotation);
    orientation = Quatf::fromXyzw(rotation.x(), rotation.y(), rotation.z(), rotation.w());

    // A cube counts for its owner in every step in which it is present, the one that deletes it too.
    bool player1 = false, player2 = false;
    for (auto& plane : grid)
        for (auto& row : plane)
            for (trov::WorldCube*& cube : row) {
                if (!cube) continue;
                const std::int32_t colour = cube->colorIndex;
                if (colour == CUBE_P1_LIGHT || colour == CUBE_P1_DARK) player1 = true;
                if (colour == CUBE_P2_LIGHT || colour == CUBE_P2_DARK) player2 = true;
                cube->update(dt);
                if (!cube->alive && !(cube->dyingTime < cube->dyingDuration)) {
                    delete cube;
                    cube = nullptr;
                }
            }

    if (state == PLAYING) {
        if (!player1)
            gGame->state = P1_WINS;
        else if (!player2)
            gGame->state = P2_WINS;
    }
}

void World::buildLevel() {
    for (const trov::LevelEntry& entry : trov::levelLayout(level)) addCube(entry.cell, entry.colour);
}

bool World::pickFace(const Ray& ray, trov::WorldCube*& cube, Vec3f& normal) {
    return trov::nearestFace(*this, ray, cube, normal);
}

void World::reset() {
    deleteCubes();
    buildLevel();
    spinBody->setRotation(Quatf());
}

void World::nextLevel() {
    level += 1;
    if (level >= levelCount) level = 0;
    reset();
}

void World::draw() {
    for (auto& plane : grid)
        for (auto& row : plane)
            for (trov::WorldCube* cube : row)
                if (cube) cube->draw();
}
