/*
 * Tests the split-screen player: the cursor-rectangle helper, the starting cursor, camera and
 * selection face, cursor movement held inside the player's half of the window, reset, the camera
 * orbit about the board's centre, and act, which places or removes cubes beside the face picked in
 * the last drawn frame. The Players fixture builds on GameFixture and reaches both players through
 * gGame. A drawn frame fills each player's pick, so tests that act draw a frame first. The last
 * test reads pixels back from the drawn frame to check the cursors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.h"
#include "objects.h"
#include "player.h"
#include "render_data.h"
#include "world.h"

#include "kit/opengl.h"

using kit::Area;
using kit::Quatf;
using kit::Vec3f;
using testing_support::readPixel;
using testing_support::Rgba;

// The side is the half window's shorter side over 20, and the edges are the cursor plus or minus
// half of it. At 1280 x 720 the half window is 640 x 720, giving 32 and edges 320 ± 16. At x =
// 10.5 the edges -5.5 and 26.5 truncate toward zero to -5 and 26, which is why that rect is 31
// wide. For the tall window the side is 300 / 20 = 15, and the expected edges sit 7 from the
// centre.
TEST(CursorRect, IsATwentiethOfTheHalfWindowsShorterSideTruncatedTowardZero) {
    struct Row {
        const char* name;
        float x, y;
        int w, h;
        Area rect;
    } rows[] = {
        {"1280 x 720 at the start", 320, 360, 1280, 720, {304, 344, 336, 376}},
        {"1920 x 1080 at the start", 480, 540, 1920, 1080, {456, 516, 504, 564}},
        {"odd width, as 1280", 320, 360, 1281, 720, {304, 344, 336, 376}},
        {"near the left edge one pixel narrower", 10.5f, 360, 1280, 720, {-5, 344, 26, 376}},
        {"a little further in, whole again", 20.5f, 360, 1280, 720, {4, 344, 36, 376}},
        // The half window's width is the shorter side here.
        {"tall window", 100, 100, 600, 900, {93, 93, 107, 107}},
    };
    // The row name is streamed into the failure message so that a failing case can be told apart
    // from the others.
    for (const Row& r : rows) EXPECT_EQ(trov::cursorRect(r.x, r.y, r.w, r.h), r.rect) << r.name;
}

namespace {

class Players : public GameFixture {
protected:
    // Copies the two player pointers after the base set-up, so each test can use them as p1 and
    // p2.
    void SetUp() override {
        GameFixture::SetUp();
        p1 = gGame->player1;
        p2 = gGame->player2;
    }
    // Each call is one update of 0.001; the movement rows below show the cursor moving by its
    // whole velocity per step, with 0.5 over 640 steps taking x from 320 to 640.
    void steps(trov::Player* p, int n) {
        for (int i = 0; i < n; ++i) p->update(0.001f);
    }
    trov::Player* p1 = nullptr;
    trov::Player* p2 = nullptr;
};

// Reads a parameter of whatever is bound to GL_TEXTURE_2D while t is bound, then unbinds, so the
// texture must be a 2D texture and a GL context must be current.
GLint textureParameter(const kit::gl::Texture& t, GLenum name) {
    GLint v = 0;
    t.bind();
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    t.unbind();
    return v;
}

}  // namespace

TEST_F(Players, StartInTheMiddleOfTheirHalvesLookingAtTheBoardsCentre) {
    for (trov::Player* p : {p1, p2}) {
        EXPECT_EQ(p->cursorX, 320);
        EXPECT_EQ(p->cursorY, 360);
        EXPECT_EQ(p->cursorVelX, 0);
        EXPECT_EQ(p->cursorVelY, 0);
        EXPECT_EQ(p->hitCube, nullptr);
        EXPECT_EQ(p->hitNormal, Vec3f(0, 0, 0));
        const kit::CameraPersp& c = p->cam.camera;
        // Each player sees half of the 1280-wide window, so the aspect is 640 / 720.
        EXPECT_EQ(c.getAspectRatio(), float(float(1280.0 / 720.0) * 0.5)) << "8/9 in single precision";
        EXPECT_EQ(c.getFov(), 60);
        EXPECT_EQ(c.getNearClip(), 1);
        EXPECT_EQ(c.getFarClip(), 1000);
        // The centre of interest is the eye's distance to the origin, matching the eye at z = ±20.
        EXPECT_EQ(c.getCenterOfInterest(), 20);
        EXPECT_EQ(c.getCenterOfInterestPoint(), Vec3f(0, 0, 0));
        // The live camera starts equal to initialCamera, which is what reset and the orbit tests
        // expect to return to.
        EXPECT_EQ(c.getEyePoint(), p->cam.initialCamera.getEyePoint());
        EXPECT_EQ(c.getOrientation(), p->cam.initialCamera.getOrientation());
        EXPECT_EQ(p->cam.yawSpeed, 0);
        EXPECT_EQ(p->cam.pitchSpeed, 0);
        // The cursor image is blown up in sharp blocks; the selection face is a white square under a
        // texture of 16 texels across.
        EXPECT_EQ(p->cursorTexture.getWidth(), 16);
        EXPECT_EQ(textureParameter(p->cursorTexture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(textureParameter(p->cursorTexture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        ASSERT_NE(p->selectFace, nullptr);
        EXPECT_EQ(p->selectFace->color, kit::ColorA(1, 1, 1, 1));
        EXPECT_EQ(p->selectFace->mesh.getNumTriangles(), 2u);
        EXPECT_TRUE(p->selectFace->mesh.hasTexCoords());
        EXPECT_EQ(p->selectFace->texture.getWidth(), 16);
    }
    EXPECT_EQ(p1->index, 0);
    EXPECT_EQ(p2->index, 1);
    // Player 2 faces the board from the opposite side, so its pick lands on the back of the cube
    // that player 1 sees from the front.
    EXPECT_EQ(p1->cam.camera.getEyePoint(), Vec3f(0, 0, 20));
    EXPECT_EQ(p1->cam.camera.getViewDirection(), Vec3f(0, 0, -1));
    EXPECT_EQ(p2->cam.camera.getEyePoint(), Vec3f(0, 0, -20));
    EXPECT_EQ(p2->cam.camera.getViewDirection(), Vec3f(0, 0, 1));
}

// The half window spans 0..640 across and 0..720 down. For example, 0.5 × 800 steps moves y by
// 400, from 360 to 760, which the test expects to end at 720.
TEST_F(Players, TheCursorMovesByItsVelocityAndStaysInsideTheHalfWindow) {
    struct Row {
        const char* name;
        float velX, velY;
        int steps;
        float x, y;
    } rows[] = {
        {"right, to the edge at 640 steps", 0.5f, 0, 640, 640, 360},
        {"right, resting on the edge", 0.5f, 0, 700, 640, 360},
        {"left, to 0", -0.5f, 0, 700, 0, 360},
        {"down, to the bottom", 0, 0.5f, 800, 320, 720},
        {"up, to the top", 0, -0.5f, 800, 320, 0},
        {"slowly up and left", -0.15f, -0.15f, 100, 305, 345},
    };
    for (const Row& r : rows) {
        // Reset keeps the velocity, so each row sets both velocity components again after
        // returning the cursor to 320, 360.
        p1->reset();
        p1->cursorVelX = r.velX;
        p1->cursorVelY = r.velY;
        steps(p1, r.steps);
        EXPECT_NEAR(p1->cursorX, r.x, 1e-3) << r.name;
        EXPECT_NEAR(p1->cursorY, r.y, 1e-3) << r.name;
    }
    // The edge is exact: 320 + 640 halves.
    p1->reset();
    p1->cursorVelX = 0.5f;
    // Halves are exact in float, so after 639 steps x is exactly 639.5 and the last step lands on
    // 640 without overshoot.
    steps(p1, 639);
    EXPECT_EQ(p1->cursorX, 639.5f);
    steps(p1, 1);
    EXPECT_EQ(p1->cursorX, 640.0f);
}

TEST_F(Players, ResetPutsTheCursorBackAndEmptiesThePickButKeepsTheVelocity) {
    // In PLAYING state the drawn frame gives player 1 a picked cube, so reset has a pick to empty.
    gGame->state = PLAYING;
    drawFrame();
    ASSERT_NE(p1->hitCube, nullptr);
    p1->cursorX = 12;
    p1->cursorY = 700;
    p1->cursorVelX = 0.5f;
    p1->cursorVelY = -0.5f;
    p1->cam.yawSpeed = 1;
    p1->reset();
    EXPECT_EQ(p1->cursorX, 320);
    EXPECT_EQ(p1->cursorY, 360);
    EXPECT_EQ(p1->hitCube, nullptr);
    EXPECT_EQ(p1->hitNormal, Vec3f(0, 0, 0));
    EXPECT_EQ(p1->cam.yawSpeed, 0);
    EXPECT_EQ(p1->cursorVelX, 0.5f);
    EXPECT_EQ(p1->cursorVelY, -0.5f);
    // One step from 320, 360 with velocity (0.5, -0.5) checks that the kept velocity still drives
    // the cursor.
    steps(p1, 1);
    EXPECT_EQ(p1->cursorX, 320.5f);
    EXPECT_EQ(p1->cursorY, 359.5f);
}

TEST_F(Players, WithoutSpeedTheCamerasNeverMove) {
    // Two thousand updates at zero speed must leave the camera bit-for-bit unchanged, so an update
    // with zero speed adds no drift.
    for (int i = 0; i < 2000; ++i) {
        p1->update(0.001f);
        p2->update(0.001f);
    }
    EXPECT_EQ(p1->cam.camera.getEyePoint(), Vec3f(0, 0, 20));
    EXPECT_EQ(p1->cam.camera.getOrientation(), Quatf());
    EXPECT_EQ(p1->cam.camera.getViewDirection(), Vec3f(0, 0, -1));
    EXPECT_EQ(p2->cam.camera.getEyePoint(), Vec3f(0, 0, -20));
    EXPECT_EQ(p2->cam.camera.getCenterOfInterestPoint(), Vec3f(0, 0, 0));
}

// One thousand steps of 0.001 make one second, so a speed of 1 turns the eye by 1 radian. The 5e-3
// tolerance absorbs float error gathered over the steps.
TEST_F(Players, TheOrbitTurnsTheEyeAboutTheCentreAndKeepsLookingAtIt) {
    struct Row {
        const char* name;
        float yaw, pitch;
        Vec3f eye;  // after one second
    } rows[] = {
        {"yaw about +y", 1, 0, {20 * std::sin(1.0f), 0, 20 * std::cos(1.0f)}},
        // The right axis is (0, 1, 0) x view, -x for player 1: a positive pitch lifts the eye.
        {"pitch about the right axis", 0, 0.5f, {0, 20 * std::sin(0.5f), 20 * std::cos(0.5f)}},
    };
    for (const Row& r : rows) {
        p1->cam.yawSpeed = r.yaw;
        p1->cam.pitchSpeed = r.pitch;
        steps(p1, 1000);
        const kit::CameraPersp& c = p1->cam.camera;
        for (int i = 0; i < 3; ++i) {
            const float got[3] = {c.getEyePoint().x, c.getEyePoint().y, c.getEyePoint().z};
            const float want[3] = {r.eye.x, r.eye.y, r.eye.z};
            EXPECT_NEAR(got[i], want[i], 5e-3) << r.name << " eye " << c.getEyePoint();
        }
        const Vec3f toCentre = (Vec3f(0, 0, 0) - c.getEyePoint()).normalized();
        EXPECT_NEAR(toCentre.dot(c.getViewDirection()), 1.0f, 1e-5) << r.name;
        // Rotating (0, 1, 0) by the orientation gives a y of cos 0 = 1 for pure yaw and cos 0.5 ≈
        // 0.878 for a pitch of 0.5.
        EXPECT_NEAR((c.getOrientation() * Vec3f(0, 1, 0)).y, std::cos(r.pitch), 1e-4) << r.name << ": up stays up";
        // Reset between rows is needed because the second row's expected eye assumes a start from
        // (0, 0, 20).
        p1->reset();
        EXPECT_EQ(p1->cam.camera.getEyePoint(), Vec3f(0, 0, 20)) << r.name;
        EXPECT_EQ(p1->cam.camera.getOrientation(), Quatf()) << r.name;
    }
}

TEST_F(Players, ACameraLookingStraightDownStaysPut) {
    // Looking along -y makes the cross product (0, 1, 0) x view zero. The test expects a yaw speed
    // to leave this camera exactly as it was.
    p1->cam.camera.lookAt(Vec3f(0, 20, 0), Vec3f(0, 0, 0));
    const Vec3f eye = p1->cam.camera.getEyePoint();
    const Quatf orientation = p1->cam.camera.getOrientation();
    p1->cam.yawSpeed = 1;
    steps(p1, 10);
    EXPECT_EQ(p1->cam.camera.getEyePoint(), eye);
    EXPECT_EQ(p1->cam.camera.getOrientation(), orientation);
}

TEST_F(Players, ActPlacesThePlayersColourBesideThePickedFace) {
    struct Row {
        int player;
        int kind;
        int colour;
    } rows[] = {{0, 0, CUBE_P1_DARK}, {0, 1, CUBE_P1_LIGHT}, {0, 2, CUBE_NEAR_BLACK}, {0, 7, CUBE_NEAR_BLACK},
                {1, 0, CUBE_P2_DARK}, {1, 1, CUBE_P2_LIGHT}, {1, 2, CUBE_NEAR_BLACK}};
    for (const Row& r : rows) {
        // A new round before each row gives a board with the centre cube at (5, 5, 5) and free
        // cells on either side of it.
        newRound();
        drawFrame();  // the pick: the centre cube's front for player 1, its back for player 2
        trov::Player* p = r.player == 0 ? p1 : p2;
        // The placed cube goes one cell along the picked face's normal: z = 6 in front of the
        // centre cube for player 1, and z = 4 behind it for player 2.
        const int z = r.player == 0 ? 6 : 4;
        p->act(r.kind);
        trov::WorldCube* placed = gGame->world->grid[5][5][z];
        ASSERT_NE(placed, nullptr) << "player " << r.player + 1 << " kind " << r.kind;
        EXPECT_EQ(placed->colorIndex, r.colour) << "player " << r.player + 1 << " kind " << r.kind;
    }
}

// act only does anything with a pick from the latest drawn frame. Reset clears that pick, and a
// placed cube fills the cell that a second act with the same pick would use.
TEST_F(Players, ActNeedsAPickOfTheLatestFrame) {
    const int start = cubeCount();
    p1->act(1);  // no frame drawn yet
    EXPECT_EQ(cubeCount(), start);
    drawFrame();
    p1->reset();
    p1->act(1);  // reset since the frame
    EXPECT_EQ(cubeCount(), start);
    drawFrame();
    p1->act(1);
    EXPECT_EQ(cubeCount(), start + 1);
    // The pick is not refreshed until the next frame: the cell beside the face is now taken.
    p1->act(1);
    EXPECT_EQ(cubeCount(), start + 1);
}

TEST_F(Players, KindThreeRemovesThePickedCubeAndDropsThePick) {
    drawFrame();
    ASSERT_NE(gGame->world->grid[5][5][5], nullptr);
    const int start = cubeCount();
    p1->act(3);
    EXPECT_EQ(gGame->world->grid[5][5][5], nullptr);
    EXPECT_EQ(p1->hitCube, nullptr);
    // Only the cube pointer is cleared. Because act(1) then adds nothing, a missing cube is enough
    // to stop a placement.
    EXPECT_EQ(p1->hitNormal, Vec3f(0, 0, 1)) << "the normal and the ray stay";
    EXPECT_EQ(cubeCount(), start - 1);
    p1->act(1);
    EXPECT_EQ(cubeCount(), start - 1);
}

TEST_F(Players, ACubeRemovedByOnePlayerLeavesNeitherPlayerPickingIt) {
    drawFrame();  // both players pick the centre cube, player 1 its front, player 2 its back
    ASSERT_EQ(p1->hitCube, gGame->world->grid[5][5][5]);
    ASSERT_EQ(p2->hitCube, p1->hitCube);
    const int start = cubeCount();
    p1->act(3);
    // Removing the cube also clears player 2's pointer to it, so neither player is left holding a
    // deleted cube.
    EXPECT_EQ(p2->hitCube, nullptr);
    EXPECT_EQ(p2->hitNormal, Vec3f(0, 0, -1)) << "the rest of player 2's pick stays";
    p2->act(1);  // must not reach the deleted cube
    EXPECT_EQ(cubeCount(), start - 1);
    EXPECT_EQ(gGame->world->grid[5][5][4], nullptr);
}

TEST_F(Players, WithoutABoardActDoesNothing) {
    drawFrame();
    World* world = gGame->world;
    // The board is put back before the check so that the fixture still owns and tears down the
    // same world.
    gGame->world = nullptr;
    p1->act(1);
    gGame->world = world;
    EXPECT_EQ(world->grid[5][5][6], nullptr);
}

// The cursor in its own colours over a face that takes a cube, darkened over one that does not.
TEST_F(Players, CursorsAreDrawnOnlyInPlayAndTintedByTheFaceUnderThem) {
    // Player 1's cursor is centred at (320, 360) and player 2's at 640 + 320 = 960 on the same
    // row.
    const Rgba p1Light{163, 45, 168, 255}, p2Light{85, 170, 174, 255};
    gGame->state = PLAYING;
    drawFrame();
    testing_support::saveFrame("cursors_playing.png");
    // The plus sign's centre, and its black rim at texels 3 and 12 of the middle row: two pixels a
    // texel, 6 and 25 pixels in from the square's left edge.
    EXPECT_TRUE(testing_support::near(readPixel(320, 360), p1Light)) << testing_support::describe(readPixel(320, 360));
    EXPECT_TRUE(testing_support::near(readPixel(960, 360), p2Light)) << testing_support::describe(readPixel(960, 360));
    EXPECT_TRUE(testing_support::near(readPixel(304 + 6, 360), Rgba{0, 0, 0, 255}))
        << testing_support::describe(readPixel(310, 360));
    EXPECT_TRUE(testing_support::near(readPixel(304 + 25, 360), Rgba{0, 0, 0, 255}))
        << testing_support::describe(readPixel(329, 360));

    // Over the front of a cube in layer 10 nothing can go: the cursor is drawn at 0.2.
    for (int x = 0; x < 11; ++x)
        for (int y = 0; y < 11; ++y)
            for (int z = 0; z < 11; ++z) gGame->world->removeCube(x, y, z);
    gGame->world->addCube(Cell{5, 5, 10}, CUBE_WHITE);
    drawFrame();
    // Each channel of the own colour is scaled by 0.2 and rounded, for example 163 × 0.2 = 32.6,
    // which rounds to 33, and 45 × 0.2 = 9, which stays 9.
    const Rgba dim{int(163 * 0.2f + 0.5f), int(45 * 0.2f + 0.5f), int(168 * 0.2f + 0.5f), 255};
    EXPECT_TRUE(testing_support::near(readPixel(320, 360), dim)) << testing_support::describe(readPixel(320, 360));

    // Outside play no cursor: the white cube shows through the middle of the selection face.
    gGame->state = P1_WINS;
    drawFrame();
    testing_support::saveFrame("no_cursor.png");
    EXPECT_TRUE(testing_support::near(readPixel(320, 360), Rgba{255, 255, 255, 255}))
        << testing_support::describe(readPixel(320, 360));
}
