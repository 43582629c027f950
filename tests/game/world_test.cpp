// The board on the real game record: construction, targets, placing and matching, the kick, the
// step (turn, fade, win test), reset, removal, destruction, drawing, and the sounds as mixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "game_fixture.h"
#include "kit/audio.h"
#include "kit/gl.h"
#include "kit/resources.h"
#include "objects.h"
#include "physics.h"
#include "render_data.h"
#include "stats.h"
#include "world.h"

using kit::ColorA;
using kit::Quatf;
using kit::Ray;
using kit::Vec3f;
using trov::WorldCube;

// Prints a cell as "(x, y, z)", so failure messages and traces such as "no cube placed at" name
// the cell in a readable form.
std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << "(" << c.x << ", " << c.y << ", " << c.z << ")";
}
// For sets of cells; found by argument lookup, so beside Cell.
bool operator<(const Cell& a, const Cell& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); }

namespace {

// A float pi, so that the turns below stay in float: a quarter turn is kPi / 2, a half turn is
// kPi, and tan(kPi / 6) is half of the 60 degree field of view.
constexpr float kPi = std::numbers::pi_v<float>;

// One cube for put(): its cell, its colour index, and whether it should already be fading. A
// fading cube is added alive and is only then marked not alive, so it fades without ever having
// been matched.
struct Placed {
    Cell cell;
    std::int32_t colour;
    bool fading = false;
};

// Helpers over the game's own world: empty the board, add cubes directly, list them, place through
// the game's rule, and step in 1 ms slices.
class Board : public GameFixture {
protected:
    // The audio driver variable is set before the base setup runs, and it overwrites any value
    // already in the environment.
    void SetUp() override {
        // Placements play sounds: into SDL's silent dummy device, never out loud.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        GameFixture::SetUp();
    }

    World& world() { return *gGame->world; }
    // The grid is indexed [x][y][z] with no bounds check, so cells must lie in 0..10. An empty
    // cell gives null.
    WorldCube* at(const Cell& c) { return world().grid[c.x][c.y][c.z]; }
    // The rigid body behind the spin body. The kick, damping and reset tests read its velocities.
    btRigidBody* body() { return world().spinBody->body->rigidBody; }

    // Removes the cube at every cell of the 11 x 11 x 11 grid. Removing at an empty cell does
    // nothing, as RemoveCubeDeletesTheCubeOfThatCellOnly checks.
    void clearBoard() {
        for (int x = 0; x < 11; ++x)
            for (int y = 0; y < 11; ++y)
                for (int z = 0; z < 11; ++z) world().removeCube(x, y, z);
    }
    // Adds cubes with addCube, which is not placeCube: no match test, no kick and no sound. This
    // lets a row set up any board, even one that would already have matched.
    void put(std::initializer_list<Placed> cubes) {
        for (const Placed& p : cubes) {
            world().addCube(p.cell, CubeColor(p.colour));
            if (p.fading) at(p.cell)->alive = false;
        }
    }
    // Gathers every non-null grid entry, walking x, then y, then z.
    std::vector<WorldCube*> cubes() {
        std::vector<WorldCube*> all;
        for (auto& plane : world().grid)
            for (auto& row : plane)
                for (WorldCube* cube : row)
                    if (cube) all.push_back(cube);
        return all;
    }
    // Collects the cells whose cube is no longer alive. As a set, it compares equal to a row's
    // expected cells in any order.
    std::set<Cell> fadingCells() {
        std::set<Cell> cells;
        for (WorldCube* cube : cubes())
            if (!cube->alive) cells.insert(Cell{cube->gridX, cube->gridY, cube->gridZ});
        return cells;
    }
    // A placement on the face of the cube in `hit` that `normal` points out of, aimed along -z.
    void place(const Cell& hit, const Vec3f& normal, std::int32_t colour) {
        // An ASSERT inside a void helper returns only from the helper. The calling test goes on,
        // and its own checks then fail.
        ASSERT_NE(at(hit), nullptr) << "no cube to place against at " << hit;
        // The ray starts at z 20 and points along -z. placeCube takes the ray's direction for the
        // kick, as the kick test works out, so every kick from this helper is along -z.
        world().placeCube(normal, at(hit), CubeColor(colour), Ray(Vec3f(0, 0, 20), Vec3f(0, 0, -1)));
    }
    // Each step is a 0.001 s world update, so 1000 steps are one second. This makes the 500-step
    // fade below match the 0.5 s fade duration.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world().update(0.001f);
    }
};

// For unit quaternions, |dot| is 1 exactly when both give the same rotation. Taking the absolute
// value accepts a sign flip, which a drifting step can produce.
void expectSameTurn(const Quatf& got, const Quatf& want, float tolerance, const std::string& what) {
    // q and -q are the same turn.
    const float dot = got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w;
    EXPECT_NEAR(std::abs(dot), 1, tolerance) << what << ": " << got << " against " << want;
}

// Compares a Bullet vector with a kit vector one component at a time, each within the tolerance.
void expectNear(const btVector3& got, const Vec3f& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x(), want.x, tolerance) << what;
    EXPECT_NEAR(got.y(), want.y, tolerance) << what;
    EXPECT_NEAR(got.z(), want.z, tolerance) << what;
}

}  // namespace

// Indices 0 to 5 have table colours, and anything else, negative or huge, is opaque black.
TEST(CubeColor, EachIndexHasItsColourAndEveryOtherIsBlack) {
    // The divisions are done in double and rounded once to float, which is the float the table's
    // entries are expected to hold.
    auto f = [](double v) { return float(v); };
    struct Row {
        std::int32_t index;
        ColorA colour;
    } rows[] = {
        {0, {1, 1, 1, 1}},
        {1, {f(0.1), f(0.1), f(0.1), 1}},
        {2, {f(163 / 255.0), f(45 / 255.0), f(168 / 255.0), 1}},
        {3, {f(85 / 255.0), f(170 / 255.0), f(174 / 255.0), 1}},
        {4, {f(74 / 255.0), f(19 / 255.0), f(85 / 255.0), 1}},
        {5, {f(32 / 255.0), f(83 / 255.0), f(0.4), 1}},
        {6, {0, 0, 0, 1}},
        {-1, {0, 0, 0, 1}},
        {std::numeric_limits<std::int32_t>::max(), {0, 0, 0, 1}},
    };
    for (const Row& r : rows) EXPECT_EQ(trov::cubeColor(r.index), r.colour) << "index " << r.index;
}

TEST_F(Board, StartsWithTheFirstLayoutAndTheSpinBodyInTheWorld) {
    World& w = world();
    EXPECT_EQ(w.size, 11);
    EXPECT_EQ(w.origin, Vec3f(0, 0, 0));
    EXPECT_EQ(w.orientation, Quatf());
    EXPECT_EQ(w.levelCount, 5);
    EXPECT_EQ(w.level, 0);
    EXPECT_TRUE(w.matchList.empty());
    // The first layout holds 15 cubes. Several later tests count against this number.
    ASSERT_EQ(cubes().size(), 15u);

    // Each sound from its own resource: they differ in length.
    ASSERT_TRUE(w.placeSound && w.matchSound && w.spareSound);
    // The three lengths differ, so each check confirms the sound was loaded from its own resource
    // rather than a shared one.
    EXPECT_NEAR(w.placeSound->getDuration(), 0.22, 0.01);
    EXPECT_NEAR(w.matchSound->getDuration(), 0.72, 0.01);
    EXPECT_NEAR(w.spareSound->getDuration(), 0.20, 0.01);

    // Only one rigid body exists: the spin body. The cubes have none, as the per-cube check of
    // body shows.
    EXPECT_EQ(gStats->rigidBodies, 1);
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 1);
    btRigidBody* rigid = body();
    EXPECT_EQ(gPhysicsWorld->getCollisionObjectArray()[0], rigid);
    EXPECT_EQ(rigid->getUserPointer(), w.spinBody);
    // An inverse mass of 0.1 is a mass of 10, which the kick test uses to work out velocities.
    EXPECT_FLOAT_EQ(rigid->getInvMass(), 0.1f);
    EXPECT_EQ(rigid->getLinearDamping(), 0.0f);
    EXPECT_EQ(rigid->getAngularDamping(), 0.5f);
    // DISABLE_DEACTIVATION keeps Bullet from putting the body to sleep while it spins slowly.
    EXPECT_EQ(rigid->getActivationState(), DISABLE_DEACTIVATION);
    // A collision group and mask of 0 let the body collide with nothing. Together with zero
    // gravity, only kicks and damping move it.
    EXPECT_EQ(rigid->getBroadphaseHandle()->m_collisionFilterGroup, 0);
    EXPECT_EQ(rigid->getBroadphaseHandle()->m_collisionFilterMask, 0);
    EXPECT_EQ(rigid->getGravity(), btVector3(0, 0, 0));
    // A unit box (half extent 0.5), which gives the inertia of 10 / 6 that the kick test relies
    // on.
    ASSERT_EQ(rigid->getCollisionShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
    EXPECT_EQ(static_cast<btBoxShape*>(rigid->getCollisionShape())->getHalfExtentsWithMargin(),
              btVector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(w.spinBody->renderData, nullptr);

    for (WorldCube* cube : cubes()) {
        const Cell c{cube->gridX, cube->gridY, cube->gridZ};
        SCOPED_TRACE(::testing::Message() << "cube at " << c);
        // Cell 3 lands on the float nearest -2.4, not on 3 * 1.2f - 5 * 1.2f.
        EXPECT_EQ(cube->position, Vec3f(float((c.x - 5) * 1.2), float((c.y - 5) * 1.2), float((c.z - 5) * 1.2)));
        EXPECT_EQ(cube->rotation, Quatf());
        EXPECT_EQ(cube->scale, Vec3f(1, 1, 1));
        EXPECT_EQ(cube->body, nullptr);
        EXPECT_TRUE(cube->alive);
        EXPECT_EQ(cube->dyingTime, 0.0f);
        EXPECT_EQ(cube->dyingDuration, 0.5f);
        ASSERT_NE(cube->renderData, nullptr);
        EXPECT_EQ(cube->renderData->color, trov::cubeColor(cube->colorIndex));
        EXPECT_EQ(cube->renderData->outline, 0.2f);
        EXPECT_FALSE(cube->renderData->texture);
        EXPECT_EQ(cube->renderData->mesh.getNumTriangles(), 12u);
    }
    EXPECT_EQ(at({2, 4, 5})->position, Vec3f(-3.6f, -1.2f, 0));
    EXPECT_EQ(at({5, 5, 5})->position, Vec3f(0, 0, 0));
}

// The target is the cell plus the normal rounded to whole numbers. Halves round up, so 0.5 gives 1
// and -0.5 gives 0, while -0.51 gives -1. A target is free only if each coordinate is in 0..10 and
// no cube is there. The board here holds the centre cube plus cubes at x 10, x 0, y 10 and z 10.
TEST_F(Board, TargetsRoundTheNormalToWholeCellsAndStayInsideAndEmpty) {
    clearBoard();
    put({{{5, 5, 5}, 2}, {{10, 5, 5}, 2}, {{0, 5, 5}, 2}, {{5, 10, 5}, 2}, {{5, 5, 10}, 2}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        Vec3f normal;
        Cell cell;
        bool free;
        const char* what;
    } rows[] = {
        {{1, 0, 0}, {5, 5, 5}, true, "+x beside the centre"},
        {{-1, 0, 0}, {5, 5, 5}, true, "-x beside the centre"},
        {{0, 0, -1}, {5, 5, 5}, true, "-z beside the centre"},
        {{-0.0f, 1, -0.0f}, {5, 5, 5}, true, "negative zeros are no offset"},
        {{1, 0, 0}, {4, 5, 5}, false, "the target holds a cube"},
        {{0, 0.5f, 0}, {5, 5, 5}, true, "0.5 goes up to 1: the free cell above"},
        {{0, -0.5f, 0}, {5, 5, 5}, false, "-0.5 goes to 0: the cube's own cell"},
        {{0, -0.5f, 0}, {5, 4, 5}, true, "-0.5 goes to 0: an empty cell is its own target"},
        {{0.49f, 0, 0}, {4, 5, 5}, true, "0.49 is no offset"},
        {{0, -0.51f, 0}, {5, 6, 5}, false, "-0.51 goes to -1, onto the centre cube"},
        {{1, 0, 0}, {10, 5, 5}, false, "x 11 is outside"},
        {{-1, 0, 0}, {10, 5, 5}, true, "inward from column 10"},
        {{-1, 0, 0}, {0, 5, 5}, false, "x -1 is outside"},
        {{0, 1, 0}, {5, 10, 5}, false, "y 11 is outside"},
        {{0, 0, 1}, {5, 5, 10}, false, "z 11 is outside"},
        {{nan, 0, 0}, {5, 5, 5}, false, "a normal that is no number names no cell"},
    };
    for (const Row& r : rows) EXPECT_EQ(world().isFree(r.normal, r.cell), r.free) << r.what;
}

// Two placements are refused: one from column 10 outward, and one onto (6, 5, 5), which already
// holds a colour 3 cube.
TEST_F(Board, ARefusedPlacementAddsNothingAndDoesNotKick) {
    clearBoard();
    put({{{10, 5, 5}, 2}, {{5, 5, 5}, 2}, {{6, 5, 5}, 3}});
    place({10, 5, 5}, Vec3f(1, 0, 0), 2);  // column 10, aiming at x 11
    place({5, 5, 5}, Vec3f(1, 0, 0), 2);   // occupied
    EXPECT_EQ(cubes().size(), 3u);
    // The refused placement left the occupant's colour as it was.
    EXPECT_EQ(at({6, 5, 5})->colorIndex, 3);
    // Both velocities staying exactly zero shows that a refused placement skips the kick entirely.
    EXPECT_EQ(body()->getAngularVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(body()->getLinearVelocity(), btVector3(0, 0, 0));
}

TEST_F(Board, FourOrMoreFaceConnectedLivingCubesOfTheNewCubesColourStartFading) {
    // L and D are player 1's two colours, P2 is one of player 2's, and Odd is outside the colour
    // table.
    constexpr std::int32_t L = 2, D = 4, P2 = 3, Odd = 6;
    struct Row {
        const char* what;
        std::vector<Placed> before;
        Cell hit;
        Vec3f normal;
        std::int32_t colour;
        std::set<Cell> fading;  // after the placement, the cubes faded before included
    } rows[] = {
        {"three in a row", {{{3, 5, 5}, L}, {{4, 5, 5}, L}}, {4, 5, 5}, {1, 0, 0}, L, {}},
        {"four in a row",
         {{{3, 5, 5}, L}, {{4, 5, 5}, L}, {{5, 5, 5}, L}},
         {5, 5, 5},
         {1, 0, 0},
         L,
         {{3, 5, 5}, {4, 5, 5}, {5, 5, 5}, {6, 5, 5}}},
        {"the fourth beside the middle one",
         {{{3, 5, 5}, L}, {{4, 5, 5}, L}, {{5, 5, 5}, L}},
         {4, 5, 5},
         {0, 1, 0},
         L,
         {{3, 5, 5}, {4, 5, 5}, {5, 5, 5}, {4, 6, 5}}},
        {"across y and z",
         {{{5, 4, 5}, L}, {{5, 5, 5}, L}, {{5, 5, 6}, L}},
         {5, 5, 6},
         {0, 1, 0},
         L,
         {{5, 4, 5}, {5, 5, 5}, {5, 5, 6}, {5, 6, 6}}},
        {"an edge contact is no group", {{{3, 5, 5}, L}, {{4, 5, 5}, L}, {{6, 6, 5}, L}}, {4, 5, 5}, {1, 0, 0}, L, {}},
        {"a corner contact is no group", {{{3, 5, 5}, L}, {{4, 5, 5}, L}, {{6, 6, 6}, L}}, {4, 5, 5}, {1, 0, 0}, L, {}},
        // Placed against the fading cube itself: its face still takes the cube.
        {"a fading cube neither counts nor connects",
         {{{2, 5, 5}, L}, {{3, 5, 5}, L}, {{4, 5, 5}, L, true}, {{6, 5, 5}, L}, {{7, 5, 5}, L}},
         {4, 5, 5},
         {1, 0, 0},
         L,
         {{4, 5, 5}}},
        {"one cube joins two groups",
         {{{2, 5, 5}, L}, {{3, 5, 5}, L}, {{5, 5, 5}, L}, {{6, 5, 5}, L}},
         {3, 5, 5},
         {1, 0, 0},
         L,
         {{2, 5, 5}, {3, 5, 5}, {4, 5, 5}, {5, 5, 5}, {6, 5, 5}}},
        {"the player's other colour and the other player's never count",
         {{{3, 5, 5}, L}, {{4, 5, 5}, L}, {{6, 5, 5}, D}, {{7, 5, 5}, D}, {{5, 6, 5}, P2}, {{5, 4, 5}, P2}},
         {4, 5, 5},
         {1, 0, 0},
         L,
         {}},
        {"in the corner at 0",
         {{{0, 0, 0}, L}, {{1, 0, 0}, L}, {{0, 1, 0}, L}},
         {0, 1, 0},
         {0, 0, 1},
         L,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}}},
        {"in the corner at 10",
         {{{10, 10, 10}, L}, {{10, 9, 10}, L}, {{9, 10, 10}, L}},
         {10, 9, 10},
         {0, 0, -1},
         L,
         {{10, 10, 10}, {10, 9, 10}, {9, 10, 10}, {10, 9, 9}}},
        {"an index outside the table groups with its own index only",
         {{{3, 5, 5}, Odd}, {{4, 5, 5}, Odd}, {{5, 5, 5}, Odd}, {{7, 5, 5}, -1}},
         {5, 5, 5},
         {1, 0, 0},
         Odd,
         {{3, 5, 5}, {4, 5, 5}, {5, 5, 5}, {6, 5, 5}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clearBoard();
        // Each cube is added on its own, so a fading one is marked before the next is added.
        for (const Placed& p : r.before) put({p});
        place(r.hit, r.normal, r.colour);
        // The normals in the rows are whole unit vectors, so truncating them with int gives the
        // same target cell as the game's rounding.
        const Cell target{r.hit.x + int(r.normal.x), r.hit.y + int(r.normal.y), r.hit.z + int(r.normal.z)};
        ASSERT_NE(at(target), nullptr) << "no cube placed at " << target;
        EXPECT_EQ(at(target)->colorIndex, r.colour);
        // The expected set holds both the new group and any cube faded beforehand, such as the
        // single fading cube in its row.
        EXPECT_EQ(fadingCells(), r.fading);
        EXPECT_TRUE(world().matchList.empty());
        // The count rises by exactly one, because matched cubes stay in the grid while they fade.
        EXPECT_EQ(cubes().size(), r.before.size() + 1);
    }
}

// resolveMatch gives true only when it started a group fading. Asking about a group of three, or
// about the wrong colour, gives false. Once (5, 6, 5) makes four, the first call fades them. A
// second call finds only cubes that are not alive, which neither count nor connect, so it gives
// false.
TEST_F(Board, ResolveMatchTellsWhetherTheGroupStartedFading) {
    clearBoard();
    put({{{3, 5, 5}, 2}, {{4, 5, 5}, 2}, {{5, 5, 5}, 2}});
    EXPECT_FALSE(world().resolveMatch(CUBE_P1_LIGHT, {4, 5, 5}));
    EXPECT_FALSE(world().resolveMatch(CUBE_P1_DARK, {4, 5, 5})) << "asked for another colour";
    put({{{5, 6, 5}, 2}});
    EXPECT_TRUE(world().resolveMatch(CUBE_P1_LIGHT, {3, 5, 5}));
    EXPECT_EQ(fadingCells().size(), 4u);
    EXPECT_FALSE(world().resolveMatch(CUBE_P1_LIGHT, {3, 5, 5})) << "a group already fading matches no more";
    EXPECT_TRUE(world().matchList.empty());
}

TEST_F(Board, TheKickTurnsTheSpinBodyAboutItsCentreInWorldAxes) {
    struct Row {
        const char* what;
        Quatf orientation;
        Cell target;
        Vec3f direction;
    } rows[] = {
        {"identity: the offset as it is", Quatf(), {7, 5, 5}, {0, 0, -3}},
        // Unturned, the offset (2/11, 0, 0) and an impulse along +x would give no turn at all.
        {"a quarter turn about y carries the offset to -z", Quatf(Vec3f(0, 1, 0), kPi / 2), {7, 5, 5}, {1, 0, 0}},
        {"a turn about a slanted axis", Quatf(Vec3f(1, 2, 3), 0.7f), {2, 9, 6}, {0.3f, -1, 2}},
        {"a half turn about x", Quatf::fromXyzw(1, 0, 0, 0), {5, 8, 1}, {0, 1, 1}},
        // A quaternion a hair past unit length can have w just past 1; a whole turn has w = -1.
        {"w drifted just past one", Quatf::fromXyzw(0, 0, 0, 1.0000001f), {7, 5, 5}, {0, 0, -3}},
        {"a whole turn", Quatf::fromXyzw(0, 0, 0, -1), {7, 5, 5}, {0, 0, -3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clearBoard();
        // Clears any spin left from the previous row, so the velocities checked come from this
        // row's kick alone.
        world().spinBody->setRotation(Quatf());  // at rest
        // The hit cube beside the target, on its -x side.
        put({{{r.target.x - 1, r.target.y, r.target.z}, 1}});
        world().orientation = r.orientation;
        // A +x normal on the cube west of the target puts the new cube on the target, and the
        // ray's direction chooses the impulse.
        world().placeCube(Vec3f(1, 0, 0), at({r.target.x - 1, r.target.y, r.target.z}), CUBE_P2_LIGHT,
                          Ray(Vec3f(0, 0, 20), r.direction));
        ASSERT_NE(at(r.target), nullptr);

        // The impulse acts at the target's offset from the centre, scaled by 1 / 11 and turned by
        // the board's orientation into world axes.
        const Vec3f offset =
            r.orientation * (Vec3f(float(r.target.x - 5), float(r.target.y - 5), float(r.target.z - 5)) / 11.0f);
        // The impulse has magnitude 15 along the ray. For example, (0, 0, -3) gives (0, 0, -15).
        const Vec3f impulse = r.direction.normalized() * 15.0f;
        // A solid box of mass 10 and side 1: inertia 10 / 6 about every axis, whatever its turn.
        const Vec3f spin = offset.cross(impulse) * 0.6f;
        expectNear(body()->getAngularVelocity(), spin, 2e-5f, "angular velocity");
        // Linear velocity is the impulse times the inverse mass 0.1, for example (0, 0, -1.5).
        expectNear(body()->getLinearVelocity(), impulse * 0.1f, 1e-6f, "linear velocity");
    }
}

TEST_F(Board, OffThePictureScreensTheBoardFollowsTheSpinBodyWhichDampingSlows) {
    newRound();
    ASSERT_EQ(gGame->state, READY);
    clearBoard();
    put({{{5, 5, 5}, 0}});
    // The cube goes on top of the centre cube, and the ray along +x gives a kick that spins the
    // body.
    world().placeCube(Vec3f(0, 1, 0), at({5, 5, 5}), CUBE_P1_LIGHT, Ray(Vec3f(0, 0, 20), Vec3f(1, 0, 0)));
    const float startSpeed = body()->getAngularVelocity().length();
    ASSERT_GT(startSpeed, 0.5f);
    // 50 frames of 16 ms make 0.8 s of the game loop, which runs the physics world.
    for (int frame = 0; frame < 50; ++frame) update(16);  // 0.8 s of the game's own loop

    // The step reads the pose that the physics world's last call left.
    step();
    btTransform pose;
    world().spinBody->body->motionState->getWorldTransform(pose);
    const btQuaternion q = pose.getRotation();
    // The orientation equals the motion state's rotation exactly, which shows it was copied from
    // the body's pose.
    EXPECT_EQ(world().orientation, Quatf::fromXyzw(q.x(), q.y(), q.z(), q.w()));
    EXPECT_LT(world().orientation.w, 0.99f) << "the board has turned";
    // Angular damping 0.5 leaves (1 - 0.5)^t of the speed after t seconds.
    EXPECT_NEAR(body()->getAngularVelocity().length(), startSpeed * std::pow(0.5f, 0.8f), 0.05f * startSpeed);
}

TEST_F(Board, OnTheTitleAndRulesScreensTheBoardTurnsAboutUpAtOneRadianASecond) {
    ASSERT_EQ(gGame->state, TITLE);
    // Neither may the body's turn move the board here, nor a fading cube's clock run.
    world().spinBody->setRotation(Quatf(Vec3f(1, 0, 0), 1.0f));
    at({5, 5, 5})->alive = false;
    at({5, 5, 5})->dyingTime = 0.1f;

    // 1000 steps of 1 ms at 1 rad/s make 1 radian about y, and that quaternion's y component is
    // sin(0.5).
    step(1000);
    expectSameTurn(world().orientation, Quatf(Vec3f(0, 1, 0), 1.0f), 1e-6f, "after 1000 steps on the title");
    EXPECT_NEAR(world().orientation.y, std::sin(0.5f), 1e-4f);
    gGame->state = RULES;
    step(1000);
    EXPECT_NEAR(world().orientation.y, std::sin(1.0f), 1e-4f) << "2 radians in all";
    EXPECT_NEAR(world().orientation.w, std::cos(1.0f), 1e-4f);
    // The fading cube's clock did not move and the cube is still in the grid, so fades wait off
    // play on these screens.
    EXPECT_EQ(at({5, 5, 5})->dyingTime, 0.1f);
    EXPECT_EQ(cubes().size(), 15u);

    // The turn goes on the left: about the world's up, whatever the board's turn so far.
    const Quatf tilted = Quatf(Vec3f(1, 0, 0), kPi / 2);
    world().orientation = tilted;
    step();
    // One step turns 0.001 rad, which is a half-angle of 0.0005. The step's turn multiplies on the
    // left of the tilted orientation.
    const Quatf want = Quatf::fromXyzw(0, std::sin(0.0005f), 0, std::cos(0.0005f)) * tilted;
    EXPECT_NEAR(world().orientation.x, want.x, 1e-7f);
    EXPECT_NEAR(world().orientation.y, want.y, 1e-7f);
    EXPECT_NEAR(world().orientation.z, want.z, 1e-7f);
    EXPECT_NEAR(world().orientation.w, want.w, 1e-7f);

    // Leaving the rules rebuilds the board; the first step on the ready screen reads the identity back.
    newRound();
    // newRound alone leaves the orientation untouched. Only the next step reads the body's
    // identity pose back into it.
    EXPECT_EQ(world().orientation, want) << "nothing changes before the step";
    step();
    EXPECT_EQ(world().orientation, Quatf());
    // The rebuilt board brings the centre cube back alive.
    EXPECT_TRUE(at({5, 5, 5})->alive);
}

TEST_F(Board, TheGameLoopTurnsTheBoardOnTheTitleScreen) {
    // A single 16 ms frame on the title turns 0.016 rad about up, giving y = sin(0.008). x and z
    // stay exactly 0.
    update(16);
    EXPECT_NEAR(world().orientation.y, std::sin(0.008f), 1e-6f);
    EXPECT_EQ(world().orientation.x, 0.0f);
    EXPECT_EQ(world().orientation.z, 0.0f);
}

TEST_F(Board, AMatchedCubeGoesWhenFadedAndTheWinComesOneStepLater) {
    gGame->state = PLAYING;
    clearBoard();
    // Four of player 1's light colour are about to match. The colour 5 cube leaves player 2 with a
    // cube, so once the four go, only player 1 has none.
    put({{{3, 5, 5}, 2}, {{4, 5, 5}, 2}, {{5, 5, 5}, 2}, {{5, 8, 5}, 5}});
    place({5, 5, 5}, Vec3f(1, 0, 0), 2);
    ASSERT_EQ(fadingCells().size(), 4u);

    int steps = 0;
    // The cap of 1000 steps stops the loop if the cube never goes.
    while (at({3, 5, 5}) && steps < 1000) {
        step();
        ++steps;
        EXPECT_EQ(gGame->state, PLAYING) << "step " << steps << ": the cubes still count";
        // Each fading cube shrinks but keeps a positive scale until the step that removes it.
        for (WorldCube* cube : cubes()) ASSERT_GT(cube->scale.x, 0.0f) << "no cube is left at scale 0";
    }
    // 0.5 s of dying time at 1 ms a step is 500 steps.
    EXPECT_NEAR(steps, 500, 1) << "0.5 s of fading";
    EXPECT_EQ(cubes().size(), 1u) << "the four went in one step";
    step();
    // The win test runs in the step after the removal: the player with no cubes left wins, here
    // player 1.
    EXPECT_EQ(gGame->state, P1_WINS);
}

// Colours 2 and 4 are player 1's and 3 and 5 are player 2's, while 0, 1 and 6 belong to nobody. A
// player with no cubes wins, and player 1 is tested first, so an empty board or a board with only
// neutral cubes goes to player 1.
TEST_F(Board, TheWinTestRunsOnlyWhilePlayingAndTestsPlayerOneFirst) {
    struct Row {
        const char* what;
        std::int32_t state;
        std::vector<Placed> cubes;
        std::int32_t after;
    } rows[] = {
        {"player 1 has no cube", PLAYING, {{{5, 5, 5}, 0}, {{6, 5, 5}, 3}}, P1_WINS},
        {"player 2 has no cube", PLAYING, {{{5, 5, 5}, 1}, {{6, 5, 5}, 4}}, P2_WINS},
        {"nobody has a cube", PLAYING, {{{5, 5, 5}, 0}, {{6, 5, 5}, 1}}, P1_WINS},
        {"light and dark colours both count", PLAYING, {{{5, 5, 5}, 4}, {{6, 5, 5}, 3}}, PLAYING},
        {"both count", PLAYING, {{{5, 5, 5}, 2}, {{6, 5, 5}, 5}}, PLAYING},
        {"a fading cube still counts", PLAYING, {{{5, 5, 5}, 2, true}, {{6, 5, 5}, 5, true}}, PLAYING},
        {"an index outside the table is nobody's", PLAYING, {{{5, 5, 5}, 6}, {{6, 5, 5}, 3}}, P1_WINS},
        {"no test on the ready screen", READY, {}, READY},
        {"no test on a win screen", P2_WINS, {{{6, 5, 5}, 3}}, P2_WINS},
        {"nor on the other", P1_WINS, {{{6, 5, 5}, 2}}, P1_WINS},
        {"nor on the credits", CREDITS, {}, CREDITS},
    };
    // Each row sets its board and state, then makes one step.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clearBoard();
        for (const Placed& p : r.cubes) put({p});
        gGame->state = r.state;
        step();
        EXPECT_EQ(gGame->state, r.after);
    }
}

TEST_F(Board, WhenBothPlayersLastCubesGoInOneStepPlayerOneWins) {
    struct Row {
        const char* what;
        std::vector<Placed> cubes;
        std::int32_t after;
    } rows[] = {
        {"both go", {{{5, 5, 5}, 4, true}, {{6, 5, 5}, 3, true}}, P1_WINS},
        {"only player 2's go", {{{5, 5, 5}, 4}, {{6, 5, 5}, 5, true}}, P2_WINS},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clearBoard();
        for (const Placed& p : r.cubes) {
            put({p});
            // The next step adds 0.001 s, bringing 0.4995 to 0.5005, past the 0.5 s duration, so
            // the fade ends in that step.
            at(p.cell)->dyingTime = 0.4995f;  // the next step's update ends the fade
        }
        gGame->state = PLAYING;
        step();
        EXPECT_EQ(at({6, 5, 5}), nullptr) << "the faded cube went";
        // The win test in the same step still saw the cube, so it did not decide the win until the
        // following step.
        EXPECT_EQ(gGame->state, PLAYING) << "in the step that deleted it, it still counted";
        step();
        EXPECT_EQ(gGame->state, r.after);
    }
}

TEST_F(Board, OffPlayCubesStillFadeAndGo) {
    newRound();
    step();  // the first ready step reads the body back
    clearBoard();
    put({{{5, 5, 5}, 2, true}});
    // 600 ms is longer than the 0.5 s fade.
    step(600);
    EXPECT_TRUE(cubes().empty());
    // The state stays READY because no win test runs off play, even though the board is now empty.
    EXPECT_EQ(gGame->state, READY);
}

TEST_F(Board, ResetRebuildsTheLayoutAndStopsTheBodyAtTheIdentity) {
    std::set<std::tuple<int, int, int, int>> layout;
    for (WorldCube* cube : cubes()) layout.insert({cube->gridX, cube->gridY, cube->gridZ, cube->colorIndex});
    // levelCount is 5, so five nextLevel calls wrap back to level 0. This layout then rebuilds the
    // same set recorded above.
    world().nextLevel();
    world().nextLevel();
    world().nextLevel();
    world().nextLevel();
    world().nextLevel();
    ASSERT_EQ(world().level, 0);

    newRound();
    // Two accepted placements and a removal change the board and kick the body. The following
    // frames turn it.
    place({8, 4, 5}, Vec3f(1, 0, 0), 3);
    place({2, 4, 5}, Vec3f(-1, 0, 0), 2);
    world().removeCube(5, 5, 5);
    for (int frame = 0; frame < 10; ++frame) update(16);
    const Quatf turned = world().orientation;
    ASSERT_LT(turned.w, 0.9999f);

    world().reset();
    std::set<std::tuple<int, int, int, int>> rebuilt;
    for (WorldCube* cube : cubes()) {
        rebuilt.insert({cube->gridX, cube->gridY, cube->gridZ, cube->colorIndex});
        EXPECT_TRUE(cube->alive);
    }
    EXPECT_EQ(rebuilt, layout);
    EXPECT_EQ(world().level, 0);
    EXPECT_EQ(body()->getAngularVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(body()->getLinearVelocity(), btVector3(0, 0, 0));
    // reset stops the body but leaves the orientation until the next update reads the pose back.
    EXPECT_EQ(world().orientation, turned) << "the board reads the body back in the next step";
    update(16);
    EXPECT_EQ(world().orientation, Quatf());
}

TEST_F(Board, RemoveCubeDeletesTheCubeOfThatCellOnly) {
    // The vertex count drops by one cube's vertices, and only the first removal at a cell changes
    // anything.
    const std::int32_t vertices = gStats->vertexCount;
    const std::int32_t perCube = std::int32_t(at({5, 5, 5})->renderData->mesh.getNumVertices());
    world().removeCube(5, 5, 5);
    EXPECT_EQ(at({5, 5, 5}), nullptr);
    EXPECT_EQ(cubes().size(), 14u);
    EXPECT_EQ(gStats->vertexCount, vertices - perCube);
    world().removeCube(5, 5, 5);
    // (0, 0, 0) holds no cube in the first layout, so removing there leaves the count at 14.
    world().removeCube(0, 0, 0);
    EXPECT_EQ(cubes().size(), 14u);
}

TEST_F(Board, DeletingTheBoardTakesItsBodyOutOfTheWorldAndItsCubesOffTheCounts) {
    const std::int32_t vertices = gStats->vertexCount, triangles = gStats->triangleCount;
    const std::int32_t cubeVertices = std::int32_t(at({5, 5, 5})->renderData->mesh.getNumVertices());
    delete gGame->world;
    gGame->world = nullptr;
    EXPECT_EQ(gStats->rigidBodies, 0);
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 0);
    // All 15 cubes come off the counts: each cube's vertices and 12 triangles.
    EXPECT_EQ(gStats->vertexCount, vertices - 15 * cubeVertices);
    EXPECT_EQ(gStats->triangleCount, triangles - 15 * 12);
    // A game without a board steps and draws all the same.
    drawFrame(16);
}

namespace {

namespace gl = kit::gl;
using testing_support::readPixel;

// The board drawn in the whole window with the camera of player 1, placed by hand.
class BoardDrawing : public Board {
protected:
    // pixelOf assumes this window size.
    static constexpr int kWidth = 1280, kHeight = 720;

    void drawBoard() {
        beginWholeWindowView();
        world().draw();
    }
    // The window pixel of the centre of a cube's front face at board position p, unturned.
    static std::array<int, 2> pixelOf(const Vec3f& p) {
        // With a 60 degree vertical view, half the height spans tan(30 degrees) per unit of depth:
        // 360 / 0.577, about 623.5 pixels per unit at distance 1.
        const float pixelsPerUnit = float(kHeight) / 2 / std::tan(kPi / 6);
        // The camera sits at z 20, and the face is taken 0.4 in front of the cube's centre. At the
        // centre that is about 623.5 / 19.6, or 31.8 pixels per unit, so x -3.6 lands near column
        // 525.
        const float scale = pixelsPerUnit / (20 - (p.z + 0.4f));
        // Window rows grow downward, so y is subtracted.
        return {int(std::lround(kWidth / 2 + p.x * scale)), int(std::lround(kHeight / 2 - p.y * scale))};
    }
    // Each channel must be within 2 of the colour scaled to 0..255. Alpha is not checked.
    static ::testing::AssertionResult shows(const std::array<int, 2>& at, std::int32_t colour) {
        const ColorA c = trov::cubeColor(colour);
        const int want[3] = {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
        const auto p = readPixel(at[0], at[1]);
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - want[i]) > 2)
                return ::testing::AssertionFailure() << "pixel (" << at[0] << ", " << at[1] << ") is "
                                                     << testing_support::describe(p) << ", not colour " << colour;
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST_F(BoardDrawing, EveryCubeIsDrawnInItsColourUnderTheBoardsOrientation) {
    // The first layout is one slab in the plane z = 5: the front faces all show.
    drawBoard();
    // Saves the frame so a failure can be looked at.
    testing_support::saveFrame("board_level0.png");
    for (WorldCube* cube : cubes())
        EXPECT_TRUE(shows(pixelOf(cube->position), cube->colorIndex)) << "cube " << cube->gridX << "," << cube->gridY;

    // A half turn about up swaps left and right: player 2's side comes to the front.
    world().orientation = Quatf(Vec3f(0, 1, 0), kPi);
    drawBoard();
    for (WorldCube* cube : cubes()) {
        const Vec3f p = cube->position;
        EXPECT_TRUE(shows(pixelOf(Vec3f(-p.x, p.y, -p.z)), cube->colorIndex)) << "turned cube " << cube->gridX;
    }

    // A fading cube is still drawn, shrunk.
    world().orientation = Quatf();
    at({3, 5, 5})->alive = false;
    at({3, 5, 5})->scale = Vec3f(0.5f, 0.5f, 0.5f);
    drawBoard();
    // The shrunk cube still covers the pixel at its face's centre, in the colour 4 that this cell
    // has in the first layout.
    EXPECT_TRUE(shows(pixelOf(at({3, 5, 5})->position), 4));
}

namespace {

// The samples of an embedded 16-bit WAV, interleaved.
std::vector<std::int16_t> wavSamples(const char* name, int id) {
    // The chunk walk starts at 12, after the RIFF header and the WAVE tag.
    kit::DataSourceRef data = kit::app::loadResource(name, id, "CI_AUDIO");
    const std::uint8_t* p = data->data();
    const std::size_t size = data->size();
    // Reads a little-endian 32-bit value.
    auto u32 = [p](std::size_t at) {
        return std::uint32_t(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | p[at + 3] << 24);
    };
    std::size_t at = 12;
    while (at + 8 <= size) {
        // Each chunk is a 4-byte tag, then a 4-byte length, then its body.
        const std::uint32_t length = u32(at + 4);
        if (std::memcmp(p + at, "fmt ", 4) == 0) {
            // Within fmt: the format code is at 8 and 1 means PCM; then the channels, the rate at
            // 12, and the bits per sample at 22.
            EXPECT_EQ(p[at + 8] | p[at + 9] << 8, 1) << name << " is PCM";
            EXPECT_EQ(p[at + 10] | p[at + 11] << 8, 2) << name << " is stereo";
            EXPECT_EQ(u32(at + 12), 44100u) << name;
            EXPECT_EQ(p[at + 22] | p[at + 23] << 8, 16) << name << " has 16-bit samples";
        }
        if (std::memcmp(p + at, "data", 4) == 0) {
            // The sample count is limited to the bytes actually left, so a length that claims too
            // much reads no further than the data.
            std::vector<std::int16_t> samples(std::min<std::size_t>(length, size - at - 8) / 2);
            std::memcpy(samples.data(), p + at + 8, samples.size() * 2);
            return samples;
        }
        // Chunk bodies are padded to an even length, so an odd length skips one byte more.
        at += 8 + length + (length & 1);
    }
    // A file with no data chunk fails the test and gives no samples.
    ADD_FAILURE() << name << " holds no samples";
    return {};
}

// Gives the index of the first nonzero sample, or the size if all are zero. That size is how the
// tests spot silence.
std::size_t firstSound(const std::vector<std::int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0) return i;
    return samples.size();
}

// What the output mixes in the next `seconds` of its own time; should 5 s of real time pass first,
// a failure and what it has so far.
std::vector<std::int16_t> record(double seconds) {
    std::vector<std::int16_t> all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // Takes what the output has mixed since the last call.
        kit::audio::MixedFrames frames = kit::audio::takeCapturedFrames();
        EXPECT_GT(frames.rate, 0) << "no sound device: SDL's dummy driver is needed";
        // A rate of 0 means no device is capturing, so it returns at once rather than waiting.
        if (frames.rate == 0) return all;
        all.insert(all.end(), frames.samples.begin(), frames.samples.end());
        // The target is seconds x rate x channels interleaved samples, for example 0.2 s at 44100
        // Hz in stereo is 17640.
        if (all.size() >= std::size_t(seconds * frames.rate * frames.channels)) return all;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the output mixed only " << all.size() << " samples";
            return all;
        }
        // Gives the mixer time to produce more before polling again.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Whether the mix, from its first sound on, is the sound's own samples.
::testing::AssertionResult mixStartsWith(const std::vector<std::int16_t>& mix, const std::vector<std::int16_t>& sound,
                                         std::size_t count) {
    // Both sides are aligned at their first sound, so any silence before the mix starts does not
    // matter.
    const std::size_t m = firstSound(mix), s = firstSound(sound);
    // Both need count samples after their first sound, or the comparison would read past the end.
    if (m + count > mix.size() || s + count > sound.size())
        return ::testing::AssertionFailure() << "too little sound: the mix has " << mix.size() - std::min(m, mix.size())
                                             << " samples from its first sound";
    for (std::size_t i = 0; i < count; ++i)
        if (std::abs(mix[m + i] - sound[s + i]) > 1)
            return ::testing::AssertionFailure() << "sample " << i << " is " << mix[m + i] << ", not " << sound[s + i];
    return ::testing::AssertionSuccess();
}

class BoardSounds : public Board {
protected:
    void SetUp() override {
        Board::SetUp();
        clearBoard();
        // A row of three in colour 2 along x. Placing colour 2 at (8, 5, 5) makes four, and
        // anything else makes no match.
        put({{{5, 5, 5}, 2}, {{6, 5, 5}, 2}, {{7, 5, 5}, 2}});
        // Whatever an earlier test started has ended before anything is recorded.
        kit::audio::captureMixedOutput(true);
        // Keeps draining in 0.05 s pieces until one is silent, up to 100 tries.
        for (int i = 0; i < 100; ++i) {
            std::vector<std::int16_t> quiet = record(0.05);
            if (firstSound(quiet) == quiet.size()) break;
        }
    }
    void TearDown() override {
        kit::audio::captureMixedOutput(false);
        Board::TearDown();
    }
    // These member initialisers run when the fixture is built, before SetUp.
    const std::vector<std::int16_t> placeSamples = wavSamples("../resources/sfx1.wav", 160);
    const std::vector<std::int16_t> matchSamples = wavSamples("../resources/sfx2.wav", 161);
    // 0.1 s x 44100 Hz x 2 channels = 8820 samples.
    static constexpr std::size_t kCompared = 8820;  // 0.1 s of stereo at 44.1 kHz
};

}  // namespace

TEST_F(BoardSounds, APlacementWithoutAMatchPlaysThePlacementSound) {
    place({7, 5, 5}, Vec3f(0, 1, 0), 4);  // the player's dark colour beside the light row: no match
    ASSERT_TRUE(fadingCells().empty());
    const std::vector<std::int16_t> mix = record(0.2);
    EXPECT_TRUE(mixStartsWith(mix, placeSamples, kCompared));
    // The match sound must not be what starts the mix.
    EXPECT_FALSE(mixStartsWith(mix, matchSamples, kCompared));
}

TEST_F(BoardSounds, APlacementWithAMatchPlaysTheMatchSound) {
    // Colour 2 at (8, 5, 5) completes four in a row.
    place({7, 5, 5}, Vec3f(1, 0, 0), 2);
    ASSERT_EQ(fadingCells().size(), 4u);
    const std::vector<std::int16_t> mix = record(0.2);
    EXPECT_TRUE(mixStartsWith(mix, matchSamples, kCompared));
    EXPECT_FALSE(mixStartsWith(mix, placeSamples, kCompared));
}

TEST_F(BoardSounds, ARefusedPlacementIsSilent) {
    place({7, 5, 5}, Vec3f(-1, 0, 0), 2);  // onto (6, 5, 5)
    // The cube in column 10 is added with put, and the silence check below covers this too.
    put({{{10, 5, 5}, 3}});
    place({10, 5, 5}, Vec3f(1, 0, 0), 3);  // outside
    const std::vector<std::int16_t> mix = record(0.15);
    // Only the refused placements happened before recording, so the whole mix must be zero.
    EXPECT_EQ(firstSound(mix), mix.size()) << "something played";
}

namespace {

// The columns of the middle row that the board covers: from its leftmost to its rightmost pixel
// that is not the grey background.
int drawnWidth(int width, int height) {
    // Any pixel of the middle row more than 3 from the grey background is counted as board. Zero
    // means none was found.
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
        if (!testing_support::near(readPixel(x, height / 2), {128, 128, 128, 255}, 3)) {
            if (first < 0) first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

TEST_F(BoardDrawing, TenHoursOnTheTitleScreenStillTurnTheBoardWithoutResizingIt) {
    ASSERT_EQ(gGame->state, TITLE);
    // 36,000,000 steps of 1 ms make ten hours, and the number still fits in an int.
    constexpr long kSteps = 10L * 3600 * 1000;
    step(int(kSteps));
    const Quatf q = world().orientation;
    // The length stays near 1. A quaternion that drifted from unit length would draw a board of
    // another size.
    EXPECT_NEAR(q.length(), 1.0f, 1e-5f) << "after ten hours of 1 ms steps";
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.z, 0.0f);

    // Drawn as wide as a fresh turn of the same angle about up.
    drawBoard();
    const int turned = drawnWidth(kWidth, kHeight);
    // The angle is recovered as 2 atan2(y, w) and rebuilt as a fresh unit turn about up.
    world().orientation = Quatf(Vec3f(0, 1, 0), 2 * std::atan2(q.y, q.w));
    drawBoard();
    const int fresh = drawnWidth(kWidth, kHeight);
    EXPECT_GT(fresh, 0);
    // The long-run board must span within a pixel of the fresh one.
    EXPECT_NEAR(turned, fresh, 1) << "pixels across the board's middle row";
}
