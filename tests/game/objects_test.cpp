#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app.h"
#include "game_fixture.h"
#include "physics_fixture.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "kit/resources.h"
#include "objects.h"
#include "physics.h"
#include "render_data.h"
#include "stats.h"
#include "world.h"

using kit::Quatf;
using kit::Vec3f;
using trov::ObjectData;
using trov::WorldCube;

namespace {

// An object that writes down what happens to it.
struct Recorder : ObjectData {
    explicit Recorder(PhysicsBody* body = nullptr, std::vector<std::string>* log_ = nullptr)
        : ObjectData(nullptr, body, Vec3f(0, 0, 0), Quatf(), Vec3f(1, 1, 1)), log(log_) {}
    ~Recorder() override {
        if (log) log->push_back("deleted");
    }
    void update(float dt) override {
        if (log) log->push_back("update");
        ObjectData::update(dt);
    }
    void draw() override {
        if (log) log->push_back("draw");
    }
    void onCollision(ObjectData* other) override { hits.push_back(other); }

    std::vector<std::string>* log;
    std::vector<ObjectData*> hits;
};

// The board's spin body as its creator fills it.
PhysicsBody* spinBody() {
    auto* body = new PhysicsBody();
    body->shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    body->mass = 10;
    gStats->rigidBodies += 1;
    return body;
}

btTransform motionPose(const ObjectData& object) {
    btTransform t;
    object.body->motionState->getWorldTransform(t);
    return t;
}

void expectSameTurn(const Quatf& a, const Quatf& b, float tolerance, const std::string& what) {
    // q and -q are the same turn.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::abs(dot), 1, tolerance) << what << ": " << a << " against " << b;
}

trov::RenderData* cubeLook(const kit::ColorA& color, float outline) {
    auto* data = new trov::RenderData(kit::app::loadResource("../resources/cube.obj", 130, "CI_OBJ"), color,
                                      kit::DataSourceRef());
    data->outline = outline;
    return data;
}

class Objects : public PhysicsFixture {};

}  // namespace

TEST_F(Objects, WithoutLookOrBodyTheObjectOnlyHoldsItsPose) {
    const Quatf turn(0.3f, -0.2f, 0.1f);
    ObjectData object(nullptr, nullptr, Vec3f(1, 2, 3), turn, Vec3f(2, 2, 2));
    object.update(0.001f);
    object.draw();
    EXPECT_EQ(object.position, Vec3f(1, 2, 3));
    EXPECT_EQ(object.rotation, turn);
    EXPECT_EQ(object.scale, Vec3f(2, 2, 2));
    const Quatf other(0, 1.5f, 0);
    object.setRotation(other);
    EXPECT_EQ(object.rotation, other);
    EXPECT_EQ(object.position, Vec3f(1, 2, 3));
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 0);
}

TEST_F(Objects, ABodyIsMadeAtThePoseWithTheObjectAsOwnerAndGoesWithIt) {
    const Quatf turn(0.4f, 0.2f, -0.6f);
    auto* object = new ObjectData(nullptr, spinBody(), Vec3f(1, -2, 0.5f), turn, Vec3f(1, 1, 1));
    btRigidBody* rigid = object->body->rigidBody;
    ASSERT_NE(rigid, nullptr);
    EXPECT_EQ(rigid->getUserPointer(), object);
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 1);
    const btTransform pose = motionPose(*object);
    EXPECT_NEAR(pose.getOrigin().distance(btVector3(1, -2, 0.5f)), 0, 1e-6);
    EXPECT_NEAR(pose.getRotation().dot(btQuaternion(turn.x, turn.y, turn.z, turn.w)), 1, 1e-6);

    EXPECT_EQ(gStats->rigidBodies, 1);
    delete object;
    EXPECT_EQ(gStats->rigidBodies, 0);
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 0);
}

TEST_F(Objects, UpdateReadsThePoseBackFromTheMotionStateAndSetRotationStopsTheBodyThere) {
    ObjectData object(nullptr, spinBody(), Vec3f(0, 0, 0), Quatf(), Vec3f(1, 1, 1));
    object.body->rigidBody->setDamping(0, 0.5f);
    object.body->rigidBody->applyImpulse(btVector3(0, 0, -4), btVector3(0.5f, 0.5f, 0));
    for (int i = 0; i < 40; ++i) {
        step(1);
        object.update(0.001f);
        // The pose is the motion state's, step for step, not the body's last internal step.
        const btTransform pose = motionPose(object);
        const btQuaternion q = pose.getRotation();
        EXPECT_NEAR(object.position.distance(Vec3f(pose.getOrigin().x(), pose.getOrigin().y(), pose.getOrigin().z())),
                    0, 1e-6)
            << "step " << i;
        expectSameTurn(object.rotation, Quatf::fromXyzw(q.x(), q.y(), q.z(), q.w()), 1e-6f,
                       "step " + std::to_string(i));
    }
    EXPECT_LT(object.position.z, -0.005f) << "the kick pushed it along -z";
    EXPECT_LT(object.rotation.w, 0.9999f) << "and turned it";
    EXPECT_EQ(object.scale, Vec3f(1, 1, 1));

    // Back to the identity where it stands; mid-way through Bullet's 16 ms interval.
    const Vec3f where = object.position;
    object.setRotation(Quatf());
    for (int i = 0; i < 40; ++i) {
        step(1);
        object.update(0.001f);
        EXPECT_NEAR(object.position.distance(where), 0, 1e-6) << "step " << i;
        expectSameTurn(object.rotation, Quatf(), 1e-6f, "step " + std::to_string(i));
    }

    // Any other turn comes back as the same turn, within rounding.
    const Quatf turn(0.9f, -0.3f, 2.0f);
    object.setRotation(turn);
    step(20);
    object.update(0.001f);
    expectSameTurn(object.rotation, turn, 1e-6f, "after a teleport to a turn");
    EXPECT_NEAR(object.position.distance(where), 0, 1e-6);
}

TEST_F(Objects, TheContactHookTellsBothOwnersAboutEachOther) {
    Recorder a(spinBody()), b(spinBody());
    btManifoldPoint point;
    EXPECT_TRUE(onContactProcessed(point, a.body->rigidBody, b.body->rigidBody));
    ASSERT_EQ(a.hits.size(), 1u);
    ASSERT_EQ(b.hits.size(), 1u);
    EXPECT_EQ(a.hits[0], &b);
    EXPECT_EQ(b.hits[0], &a);

    // And Bullet calls it for a real contact: two overlapping bodies that may collide.
    a.hits.clear();
    b.hits.clear();
    // The teleport takes each body out of the world and puts it back with its group and mask.
    for (PhysicsBody* body : {a.body, b.body}) {
        body->group = 1;
        body->mask = -1;
    }
    a.setRotation(Quatf());
    b.position = Vec3f(0.8f, 0, 0);
    b.setRotation(Quatf());
    step(16);
    EXPECT_FALSE(a.hits.empty());
    EXPECT_FALSE(b.hits.empty());
    for (ObjectData* hit : a.hits) EXPECT_EQ(hit, &b);
    for (ObjectData* hit : b.hits) EXPECT_EQ(hit, &a);
}

TEST_F(Objects, TheGamesOwnBodyInGroupAndMaskZeroNeverTouches) {
    Recorder a(spinBody()), b(spinBody());
    b.position = Vec3f(0.3f, 0, 0);
    b.setRotation(Quatf());
    step(64);
    EXPECT_TRUE(a.hits.empty());
    EXPECT_TRUE(b.hits.empty());
}

TEST_F(Objects, ACubeStartsAliveInItsCellUnturnedAtFullSize) {
    WorldCube cube(cubeLook(kit::ColorA(1, 0, 0, 1), 0), Vec3f(1.2f, -2.4f, 0), 6, 3, 5, 2);
    EXPECT_EQ(cube.gridX, 6);
    EXPECT_EQ(cube.gridY, 3);
    EXPECT_EQ(cube.gridZ, 5);
    EXPECT_EQ(cube.colorIndex, 2);
    EXPECT_TRUE(cube.alive);
    EXPECT_EQ(cube.dyingTime, 0);
    EXPECT_EQ(cube.dyingDuration, 0.5f);
    EXPECT_EQ(cube.body, nullptr);
    EXPECT_NE(cube.renderData, nullptr);
    EXPECT_EQ(cube.position, Vec3f(1.2f, -2.4f, 0));
    EXPECT_EQ(cube.rotation, Quatf::fromXyzw(0, 0, 0, 1));
    EXPECT_EQ(cube.scale, Vec3f(1, 1, 1));

    for (int i = 0; i < 100; ++i) cube.update(0.001f);
    EXPECT_EQ(cube.dyingTime, 0);
    EXPECT_EQ(cube.rotation, Quatf::fromXyzw(0, 0, 0, 1));
    EXPECT_EQ(cube.scale, Vec3f(1, 1, 1));
}

TEST_F(Objects, ACubeTakesItsLookWithIt) {
    const std::int32_t vertices = gStats->vertexCount;
    auto* cube = new WorldCube(cubeLook(kit::ColorA(1, 0, 0, 1), 0.2f), Vec3f(0, 0, 0), 5, 5, 5, 0);
    EXPECT_GT(gStats->vertexCount, vertices);
    delete cube;
    EXPECT_EQ(gStats->vertexCount, vertices);
    EXPECT_EQ(gStats->triangleCount, 0);
}

TEST_F(Objects, AFadingCubeTumblesAndShrinksToNothingInHalfASecond) {
    WorldCube cube(cubeLook(kit::ColorA(0, 0, 1, 1), 0.2f), Vec3f(0, 0, 0), 5, 5, 5, 3);
    cube.alive = false;
    for (int i = 0; i < 250; ++i) cube.update(0.001f);
    EXPECT_NEAR(cube.dyingTime, 0.25f, 1e-5);
    for (float s : {cube.scale.x, cube.scale.y, cube.scale.z}) EXPECT_NEAR(s, 0.5f, 1e-5);
    // The Euler-angle turn of (t, t, t), built afresh: x = z = c s (c + s), y = c s (c - s), w = c^3 - s^3.
    const float t = cube.dyingTime, c = std::cos(t / 2), s = std::sin(t / 2);
    EXPECT_NEAR(cube.rotation.x, c * s * (c + s), 1e-6);
    EXPECT_NEAR(cube.rotation.y, c * s * (c - s), 1e-6);
    EXPECT_NEAR(cube.rotation.z, c * s * (c + s), 1e-6);
    EXPECT_NEAR(cube.rotation.w, c * c * c - s * s * s, 1e-6);
    const Quatf at250(0.25f, 0.25f, 0.25f);
    expectSameTurn(cube.rotation, at250, 1e-5f, "250 steps");

    // The board removes the cube in the step whose update brings dyingTime to dyingDuration; until
    // then every update leaves it a positive size, and that update leaves 0 or just below (by at
    // most one step's share of the fade).
    int steps = 250;
    while (cube.dyingTime < cube.dyingDuration) {
        ASSERT_GT(cube.scale.x, 0) << "after " << steps << " steps";
        cube.update(0.001f);
        ++steps;
        ASSERT_LT(steps, 600);
    }
    EXPECT_GE(steps, 500);
    EXPECT_LE(steps, 501);
    EXPECT_LE(cube.scale.x, 0);
    EXPECT_GE(cube.scale.x, -0.001f / 0.5f - 1e-6f);
    EXPECT_EQ(cube.scale.x, cube.scale.y);
    EXPECT_EQ(cube.scale.x, cube.scale.z);
}

namespace {

namespace gl = kit::gl;
using testing_support::readPixel;
using Rgb = std::array<int, 3>;

constexpr float kPi = std::numbers::pi_v<float>;

// Draws into the real game's window with a camera of the game's own: 20 units in front of the board's
// centre, 60 degree field of view.
class CubeDrawing : public GameFixture {
protected:
    static constexpr int kWidth = 1280, kHeight = 720;

    void beginFrame() {
        beginWholeWindowView();
        // Where a point of the board at world position p lands, in window pixels from the top left.
        pixelsPerUnit = float(kHeight) / 2 / std::tan(kPi / 6);
    }
    // The window pixel of a world point in the plane z = 0.5 (a cube's front face at the board's centre depth).
    std::array<int, 2> pixelOf(const Vec3f& p) const {
        const float scale = pixelsPerUnit / (20 - p.z);
        return {int(std::lround(kWidth / 2 + p.x * scale)), int(std::lround(kHeight / 2 - p.y * scale))};
    }
    // Whether the pixel has the colour, within the rounding of the software renderer.
    static ::testing::AssertionResult shows(const std::array<int, 2>& at, const Rgb& want) {
        const auto p = readPixel(at[0], at[1]);
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - want[i]) > 2)
                return ::testing::AssertionFailure()
                       << "pixel (" << at[0] << ", " << at[1] << ") is " << testing_support::describe(p);
        return ::testing::AssertionSuccess();
    }
    std::vector<std::uint8_t> wholeFrame() const {
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    float pixelsPerUnit = 0;
    const Rgb background{128, 128, 128}, red{255, 0, 0}, black{0, 0, 0};
};

}  // namespace

TEST_F(CubeDrawing, TheBoardsTurnCarriesTheCubeAboutTheBoardsCentre) {
    WorldCube cube(cubeLook(kit::ColorA(1, 0, 0, 1), 0.2f), Vec3f(2.4f, 0, 0), 7, 5, 5, 2);
    // A quarter turn about +z takes the cell at +x to +y: the cube must show above the centre, not
    // to its right, and stay upright (it turns with the board, not about its own centre).
    beginFrame();
    cube.drawUnder(Quatf(Vec3f(0, 0, 1), kPi / 2));
    const auto above = pixelOf(Vec3f(0, 2.4f, 0.5f));
    EXPECT_TRUE(shows(above, red)) << "cube centre above the board's centre";
    EXPECT_TRUE(shows(pixelOf(Vec3f(2.4f, 0, 0.5f)), background)) << "nothing where the unturned cell is";
    EXPECT_TRUE(shows(pixelOf(Vec3f(0, -2.4f, 0.5f)), background)) << "nor where the opposite turn puts it";
    // The black shell shows in the outer fifth of the cube's half width, around the coloured core at 0.8.
    EXPECT_TRUE(shows(pixelOf(Vec3f(0.45f, 2.4f, 0.5f)), black)) << "outline to the right";
    EXPECT_TRUE(shows(pixelOf(Vec3f(0, 2.4f + 0.45f, 0.5f)), black)) << "outline above";
    EXPECT_TRUE(shows(pixelOf(Vec3f(0.3f, 2.4f, 0.5f)), red)) << "coloured core";
    EXPECT_TRUE(shows(pixelOf(Vec3f(0.6f, 2.4f, 0.5f)), background)) << "outside the cube";
    // The culling left behind is that of the coloured pass.
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_BACK);
}

TEST_F(CubeDrawing, DrawTakesTheTurnOfTheGamesBoard) {
    WorldCube cube(cubeLook(kit::ColorA(1, 0, 0, 1), 0.2f), Vec3f(2.4f, 0, 0), 7, 5, 5, 2);
    gGame->world->orientation = Quatf(Vec3f(0, 0, 1), kPi / 2);
    beginFrame();
    cube.draw();
    EXPECT_TRUE(shows(pixelOf(Vec3f(0, 2.4f, 0.5f)), red));
    EXPECT_TRUE(shows(pixelOf(Vec3f(2.4f, 0, 0.5f)), background));
}

TEST_F(CubeDrawing, WithoutOutlineOnlyTheColouredCubeIsDrawnAtFullSize) {
    WorldCube cube(cubeLook(kit::ColorA(1, 0, 0, 1), 0), Vec3f(0, 0, 0), 5, 5, 5, 2);
    beginFrame();
    cube.drawUnder(Quatf());
    EXPECT_TRUE(shows(pixelOf(Vec3f(0.45f, 0, 0.5f)), red));
    EXPECT_TRUE(shows(pixelOf(Vec3f(0, 0, 0.5f)), red));
    EXPECT_TRUE(shows(pixelOf(Vec3f(0.6f, 0, 0.5f)), background));
}

TEST_F(CubeDrawing, UnderTheBoardsOrientationAtRestACubeDrawsAsItsRenderDataWould) {
    WorldCube cube(cubeLook(kit::ColorA(0.2f, 0.8f, 0.3f, 1), 0.2f), Vec3f(-1.2f, 2.4f, 1.2f), 4, 7, 6, 3);
    cube.rotation = Quatf(0.3f, 0.5f, 0.2f);
    cube.scale = Vec3f(0.7f, 0.7f, 0.7f);
    beginFrame();
    cube.draw();
    const std::vector<std::uint8_t> drawn = wholeFrame();
    beginFrame();
    drawRenderData(cube.renderData, cube.position, cube.rotation, cube.scale);
    const std::vector<std::uint8_t> reference = wholeFrame();
    EXPECT_TRUE(drawn == reference);
    beginFrame();
    EXPECT_TRUE(wholeFrame() != reference) << "the frames compared hold a cube";
}

namespace {

class GameObjects : public GameFixture {
protected:
    // Outlives the game record, whose shutdown deletes the recorders.
    std::vector<std::string> log;
};

}  // namespace

TEST_F(GameObjects, EveryStepUpdatesTheObjectsAndEveryFrameDrawsThemInBothHalves) {
    gGame->objects.push_back(new Recorder(nullptr, &log));
    update(3);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "update", "update"}));
    log.clear();
    gApp->draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw", "draw"}));
}

TEST_F(GameObjects, TheRecordDeletesItsObjectsBeforeThePhysicsWorldGoes) {
    const std::int32_t bodies = gStats->rigidBodies;
    auto* body = spinBody();
    gGame->objects.push_back(new Recorder(body, &log));
    gGame->objects.push_back(new Recorder(nullptr, &log));
    update(20);
    ASSERT_EQ(gStats->rigidBodies, bodies + 1);
    log.clear();
    // An empty slot is passed over.
    gGame->objects.insert(gGame->objects.begin() + 1, nullptr);
    launched->finish();
    EXPECT_EQ(log, (std::vector<std::string>{"deleted", "deleted"}));
}
