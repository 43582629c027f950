#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "game_fixture.h"
#include "kit/mesh.h"
#include "objects.h"
#include "render_data.h"
#include "player.h"
#include "world.h"

using kit::Quatf;
using kit::Ray;
using kit::Vec3f;
using testing_support::readPixel;
using testing_support::Rgba;

namespace {

class Picking : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        world = gGame->world;
        p1 = gGame->player1;
        p2 = gGame->player2;
        // No picture over the board, and no step runs in these tests, so no win test either.
        gGame->state = PLAYING;
    }
    void clearBoard() {
        for (int x = 0; x < world->size; ++x)
            for (int y = 0; y < world->size; ++y)
                for (int z = 0; z < world->size; ++z) world->removeCube(x, y, z);
    }
    trov::WorldCube* cube(int x, int y, int z) { return world->grid[x][y][z]; }

    World* world = nullptr;
    trov::Player* p1 = nullptr;
    trov::Player* p2 = nullptr;
};

std::string cellOf(const trov::WorldCube* c) {
    if (!c) return "none";
    std::ostringstream s;
    s << c->gridX << "," << c->gridY << "," << c->gridZ;
    return s.str();
}

// The upper-left bracket of a selection face centred in a 1280 x 720 half, `distance` from the eye:
// texel (1, 1) of the 16-texel square, whose side spans the face's projected size.
int bracketOffset(float distance) {
    const double half = 0.5 / distance / std::tan(std::numbers::pi / 6) * 360.0;  // pixels
    return int(std::floor(half * 13.0 / 16.0 + 0.5));
}

}  // namespace

TEST_F(Picking, CentreRaysMeetTheCentreCubeFromTheFrontAndFromTheBack) {
    drawFrame();
    // Player 1 from (0, 0, 20) straight down -z, onto the +z face.
    EXPECT_EQ(p1->pickRay.origin, Vec3f(0, 0, 20));
    EXPECT_EQ(p1->pickRay.direction, Vec3f(0, 0, -1));
    EXPECT_EQ(cellOf(p1->hitCube), "5,5,5");
    EXPECT_EQ(p1->hitNormal, Vec3f(0, 0, 1));
    // Player 2 from behind onto the -z face.
    EXPECT_EQ(p2->pickRay.origin, Vec3f(0, 0, -20));
    EXPECT_EQ(p2->pickRay.direction, Vec3f(0, 0, 1));
    EXPECT_EQ(cellOf(p2->hitCube), "5,5,5");
    EXPECT_EQ(p2->hitNormal, Vec3f(0, 0, -1));

    // Both faces are free beyond, so both brackets show white; each in its own half.
    const int off = bracketOffset(19.5f);
    testing_support::saveFrame("picking_centre.png");
    EXPECT_TRUE(testing_support::near(readPixel(320 - off, 360 - off), Rgba{255, 255, 255, 255}))
        << testing_support::describe(readPixel(320 - off, 360 - off));
    EXPECT_TRUE(testing_support::near(readPixel(960 - off, 360 - off), Rgba{255, 255, 255, 255}))
        << testing_support::describe(readPixel(960 - off, 360 - off));
}

TEST_F(Picking, TheDistanceIsTheRayParameterAndStopsShortOfAThousand) {
    clearBoard();
    world->addCube(Cell{5, 5, 5}, CUBE_WHITE);
    trov::WorldCube* hit = nullptr;
    Vec3f normal;
    // The +z face lies at z = 0.5: 999.5 away is taken, 1000.25 away is not.
    EXPECT_TRUE(world->pickFace(Ray(Vec3f(0, 0, 1000), Vec3f(0, 0, -1)), hit, normal));
    EXPECT_EQ(hit, cube(5, 5, 5));
    hit = nullptr;
    normal = Vec3f(7, 7, 7);
    EXPECT_FALSE(world->pickFace(Ray(Vec3f(0, 0, 1000.75f), Vec3f(0, 0, -1)), hit, normal));
    EXPECT_EQ(hit, nullptr) << "a miss leaves the outputs alone";
    EXPECT_EQ(normal, Vec3f(7, 7, 7));
}

TEST_F(Picking, AMissEmptiesThePickButKeepsTheNewRay) {
    drawFrame();
    ASSERT_NE(p1->hitCube, nullptr);
    p1->cursorX = 10;
    p1->cursorY = 10;
    drawFrame();
    EXPECT_EQ(p1->hitCube, nullptr);
    EXPECT_EQ(p1->hitNormal, Vec3f(0, 0, 0));
    EXPECT_EQ(p1->pickRay.origin, Vec3f(0, 0, 20));
    EXPECT_LT(p1->pickRay.direction.x, 0) << "through the upper left of the half";
    EXPECT_GT(p1->pickRay.direction.y, 0);
    EXPECT_NEAR(p1->pickRay.direction.length(), 1.0f, 1e-6f);
}

TEST_F(Picking, AFadingCubeLetsTheRayThrough) {
    clearBoard();
    world->addCube(Cell{5, 5, 5}, CUBE_P1_LIGHT);
    world->addCube(Cell{5, 5, 4}, CUBE_P1_LIGHT);
    cube(5, 5, 5)->alive = false;
    drawFrame();
    EXPECT_EQ(cellOf(p1->hitCube), "5,5,4");
    EXPECT_EQ(p1->hitNormal, Vec3f(0, 0, 1));
    cube(5, 5, 4)->alive = false;
    drawFrame();
    EXPECT_EQ(p1->hitCube, nullptr);
}

TEST_F(Picking, WithoutABoardThePickStaysAsItWas) {
    drawFrame();
    trov::WorldCube* before = p1->hitCube;
    ASSERT_NE(before, nullptr);
    p1->cursorX = 10;
    gGame->world = nullptr;
    p1->pick();
    gGame->world = world;
    EXPECT_EQ(p1->hitCube, before);
    EXPECT_EQ(p1->hitNormal, Vec3f(0, 0, 1));
}

// Each of the six faces turned toward player 1 by the board's orientation: the pick names the face in
// board space, and the square, turned to that normal and then with the board, faces the camera (a
// square turned the wrong way would be culled or seen edge on). Its tint tells whether a cube fits.
TEST_F(Picking, EachFaceIsNamedInBoardSpaceAndMarkedFacingOut) {
    const float pi = std::numbers::pi_v<float>;
    struct Row {
        const char* name;
        Cell cell;
        Quatf orientation;
        Vec3f normal;
        bool placeable;
        float distance;  // from the eye to the face
    } rows[] = {
        {"+z", {5, 5, 5}, Quatf(), {0, 0, 1}, true, 19.5f},
        {"-z", {5, 5, 5}, Quatf(Vec3f(0, 1, 0), pi), {0, 0, -1}, true, 19.5f},
        {"+x", {5, 5, 5}, Quatf(Vec3f(0, 1, 0), -pi / 2), {1, 0, 0}, true, 19.5f},
        {"-x", {5, 5, 5}, Quatf(Vec3f(0, 1, 0), pi / 2), {-1, 0, 0}, true, 19.5f},
        {"+y", {5, 5, 5}, Quatf(Vec3f(1, 0, 0), pi / 2), {0, 1, 0}, true, 19.5f},
        {"-y", {5, 5, 5}, Quatf(Vec3f(1, 0, 0), -pi / 2), {0, -1, 0}, true, 19.5f},
        // The +x face of column 10 has no cell beyond it: dimmed.
        {"+x of column 10", {10, 5, 5}, Quatf(Vec3f(0, 1, 0), -pi / 2), {1, 0, 0}, false, 13.5f},
        // The +z face of layer 10 likewise, with the board unturned.
        {"+z of layer 10", {5, 5, 10}, Quatf(), {0, 0, 1}, false, 13.5f},
    };
    for (const Row& r : rows) {
        clearBoard();
        world->addCube(r.cell, CUBE_WHITE);
        world->orientation = r.orientation;
        drawFrame();
        EXPECT_EQ(p1->hitCube, cube(r.cell.x, r.cell.y, r.cell.z)) << r.name;
        // Exactly a grid direction (a zero may be -0, which compares equal).
        EXPECT_EQ(p1->hitNormal, r.normal) << r.name << ": " << p1->hitNormal;
        const int off = bracketOffset(r.distance);
        const Rgba bracket = readPixel(320 - off, 360 - off);
        const int b = r.placeable ? 255 : 51;
        EXPECT_TRUE(testing_support::near(bracket, Rgba{b, b, b, 255}, 3))
            << r.name << ": bracket " << testing_support::describe(bracket);
        if (!r.placeable) testing_support::saveFrame("picking_dimmed.png");
    }
}

TEST_F(Picking, ATurnedBoardStillGivesGridNormals) {
    clearBoard();
    world->addCube(Cell{5, 5, 5}, CUBE_WHITE);
    world->addCube(Cell{4, 5, 5}, CUBE_P1_LIGHT);
    world->addCube(Cell{5, 6, 5}, CUBE_P2_DARK);
    for (const Quatf& q : {Quatf(0.3f, 0.5f, 0.1f), Quatf(-1.0f, 2.0f, 0.4f), Quatf(2.5f, -0.7f, 1.2f)}) {
        world->orientation = q;
        drawFrame();
        ASSERT_NE(p1->hitCube, nullptr) << q;
        const Vec3f n = p1->hitNormal;
        const float sum = std::abs(n.x) + std::abs(n.y) + std::abs(n.z);
        EXPECT_EQ(sum, 1.0f) << q << ": " << n;
        for (float c : {n.x, n.y, n.z}) EXPECT_TRUE(c == 0 || c == 1 || c == -1) << q << ": " << n;
    }
}

namespace {

// The nearest face as a plain scan finds it: every triangle of every live cube, in the order x, y,
// z, triangle, the first of equal distances kept.
struct Face {
    const trov::WorldCube* cube = nullptr;
    Vec3f normal;
    bool operator==(const Face&) const = default;
};

Face scanAllTriangles(const World& world, const Ray& ray) {
    Face best;
    float nearest = 1000.0f;
    const kit::Matrix44f board = world.orientation.toMatrix44();
    for (int x = 0; x < world.size; ++x)
        for (int y = 0; y < world.size; ++y)
            for (int z = 0; z < world.size; ++z) {
                const trov::WorldCube* c = world.grid[x][y][z];
                if (!c || !c->alive) continue;
                const kit::Matrix44f model = kit::Matrix44f::createTranslation(c->position) * c->rotation.toMatrix44() *
                                             kit::Matrix44f::createScale(c->scale);
                const kit::Matrix44f full = board * model;
                const kit::TriMesh& mesh = c->renderData->mesh;
                for (std::size_t i = 0; i < mesh.getNumTriangles(); ++i) {
                    Vec3f a, b, t;
                    mesh.getTriangleVertices(i, &a, &b, &t);
                    float d = 0;
                    if (!ray.calcTriangleIntersection(full.transformPoint(a), full.transformPoint(b),
                                                      full.transformPoint(t), &d) ||
                        !(d < nearest))
                        continue;
                    nearest = d;
                    const Vec3f ma = model.transformPoint(a);
                    const Vec3f n = (model.transformPoint(b) - ma).cross(model.transformPoint(t) - ma);
                    best = Face{c, n / n.length()};
                }
            }
    return best;
}

}  // namespace

// Cubes that the ray cannot reach are skipped before their triangles; the face, its normal and the
// tie-breaking must stay those of the full scan, whatever the board's turn, for fading, turned and
// shrunken cubes, rays that graze edges and rays that start inside the board.
TEST_F(Picking, SkippingCubesOffTheRayGivesTheFullScansFaceForEveryRay) {
    world->level = 4;
    world->reset();
    // A fading cube, a turned one and a shrunken one among the others.
    int changed = 0;
    for (int x = 0; x < world->size && changed < 3; ++x)
        for (int y = 0; y < world->size && changed < 3; ++y)
            for (int z = 0; z < world->size && changed < 3; ++z)
                if (trov::WorldCube* c = world->grid[x][y][z]; c && (x + y + z) % 4 == 0) {
                    if (changed == 0) c->alive = false;
                    if (changed == 1) c->rotation = Quatf(0.4f, 0.9f, 0.2f);
                    if (changed == 2) c->scale = Vec3f(0.3f, 1.5f, 0.7f);
                    ++changed;
                }
    ASSERT_EQ(changed, 3);

    const Quatf turns[] = {Quatf(), Quatf(0, 0.5f, 0), Quatf(0.3f, -1.1f, 2.0f),
                           // Not of unit length: the box test counts on no length.
                           Quatf::fromXyzw(0.1f, 0.2f, 0.05f, 1.0001f)};
    int hits = 0, rays = 0;
    for (const Quatf& turn : turns) {
        world->orientation = turn;
        for (const Vec3f& eye : {Vec3f(0, 0, 20), Vec3f(0, 0, -20), Vec3f(13, 9, 11), Vec3f(0.3f, 0.2f, 0.1f)})
            for (float u = -0.6f; u <= 0.6f; u += 0.05f)
                for (float v = -0.6f; v <= 0.6f; v += 0.05f) {
                    // Aim at cell corners too, where a ray grazes edges (multiples of 0.6 apart).
                    const Vec3f target(u * 12, v * 12, 0.6f);
                    const Ray ray(eye, (target - eye).normalized());
                    const Face want = scanAllTriangles(*world, ray);
                    trov::WorldCube* cube = nullptr;
                    Vec3f normal;
                    const bool hit = world->pickFace(ray, cube, normal);
                    ++rays;
                    ASSERT_EQ(hit, want.cube != nullptr) << rays;
                    if (!hit) continue;
                    ++hits;
                    ASSERT_EQ((Face{cube, normal}), want)
                        << "ray " << rays << " at " << cellOf(cube) << ", want " << cellOf(want.cube);
                }
    }
    EXPECT_GT(hits, rays / 4);
}
