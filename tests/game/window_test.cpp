// The game in a window that changes shape: the cameras follow it, so what is drawn and what is
// picked agree, cubes stay square, every layout stays whole in each half and the cursors stay in
// their halves.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "draw.h"
#include "game_fixture.h"
#include "objects.h"
#include "player.h"
#include "world.h"

#include "kit/opengl.h"

#include <SDL.h>

namespace {

struct Box {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    bool empty() const { return x1 > x2; }
    double width() const { return x2 - x1 + 1; }
    double height() const { return y2 - y1 + 1; }
    double centreX() const { return (x1 + x2 + 1) / 2.0; }
    double centreY() const { return (y1 + y2 + 1) / 2.0; }
};

class WindowShape : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        gGame->state = PLAYING;  // no picture over the board
    }
    void TearDown() override {
        gGame->world->orientation = kit::Quatf();
        GameFixture::TearDown();
    }

    // Moves both cursors to these places in one step, as a push of the stick or a key would.
    void moveCursors(float x1, float y1, float x2, float y2) {
        trov::Player* p1 = gGame->player1;
        trov::Player* p2 = gGame->player2;
        p1->cursorVelX = x1 - p1->cursorX, p1->cursorVelY = y1 - p1->cursorY;
        p2->cursorVelX = x2 - p2->cursorX, p2->cursorVelY = y2 - p2->cursorY;
        update(1);
        p1->cursorVelX = p1->cursorVelY = p2->cursorVelX = p2->cursorVelY = 0;
    }

    // Where the board was drawn in columns [fromX, toX) of the frame just drawn: every pixel that is
    // not the grey clear, in window coordinates.
    static Box boardBox(int fromX, int toX) {
        const int w = kit::app::getWindowWidth(), h = kit::app::getWindowHeight();
        std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        Box b;
        for (int y = 0; y < h; ++y)
            for (int x = fromX; x < toX; ++x) {
                const std::uint8_t* p = &px[(std::size_t(h - 1 - y) * w + x) * 4];
                if (std::abs(p[0] - 178) > 12 || std::abs(p[1] - 178) > 12 || std::abs(p[2] - 178) > 12) {
                    b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
                    b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
                }
            }
        return b;
    }

    // Where a board-space point is drawn in a player's half, in pixels from the half's upper left.
    static kit::Vec2f onScreen(const trov::Player* player, const kit::Vec3f& p) {
        const int w = kit::app::getWindowWidth(), h = kit::app::getWindowHeight();
        const kit::CameraPersp& cam = player->cam.camera;
        const kit::Vec3f ndc = (cam.getProjectionMatrix() * cam.getModelViewMatrix()).transformPoint(p);
        return kit::Vec2f(float((ndc.x + 1) / 2 * (w / 2)), float((1 - ndc.y) / 2 * h));
    }

    // The picked face, as drawn: the box of its four corners on the screen.
    static Box pickedFace(const trov::Player* player) {
        const trov::WorldCube* c = player->hitCube;
        const kit::Vec3f centre((c->gridX - 5) * 1.2f, (c->gridY - 5) * 1.2f, (c->gridZ - 5) * 1.2f);
        const kit::Vec3f n = player->hitNormal;
        // The two axes across the face.
        const kit::Vec3f a = std::abs(n.x) > 0.5f ? kit::Vec3f(0, 1, 0) : kit::Vec3f(1, 0, 0);
        const kit::Vec3f b = std::abs(n.z) > 0.5f ? kit::Vec3f(0, 1, 0) : kit::Vec3f(0, 0, 1);
        Box box;
        for (float s : {-0.5f, 0.5f})
            for (float t : {-0.5f, 0.5f}) {
                const kit::Vec2f q = onScreen(player, centre + n * 0.5f + a * s + b * t);
                box.x1 = std::min(box.x1, int(std::floor(q.x))), box.x2 = std::max(box.x2, int(std::ceil(q.x)));
                box.y1 = std::min(box.y1, int(std::floor(q.y))), box.y2 = std::max(box.y2, int(std::ceil(q.y)));
            }
        return box;
    }
};

}  // namespace

TEST_F(WindowShape, TheCamerasFollowTheWindowSoPickAndPictureAgreeAndCubesStaySquare) {
    if (!testing_support::drawsAtResizedSize()) GTEST_SKIP() << "this video driver draws at the window's first size";
    drawFrame();
    const Box start = boardBox(0, 640);
    ASSERT_FALSE(start.empty());
    const double shape = start.width() / start.height();

    // Wide and low, the old television shape, a display of another size, and back.
    for (auto [w, h] : {std::pair{1280, 360}, {640, 480}, {1600, 900}, {1280, 720}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), w, h));
        frame(0);  // the driver takes the drawable's new size at a buffer swap
        drawFrame();
        trov::Player* players[] = {gGame->player1, gGame->player2};
        for (int i = 0; i < 2; ++i) {
            trov::Player* p = players[i];
            EXPECT_EQ(p->cam.camera.getAspectRatio(), trov::halfWindowAspect(w, h));
            EXPECT_EQ(p->cam.initialCamera.getAspectRatio(), trov::halfWindowAspect(w, h)) << "and so after a reset";
            // The board keeps its shape and sits in the middle of each half.
            const kit::Area half = trov::playerViewport(i, w, h);
            const Box board = boardBox(half.x1, half.x2);
            ASSERT_FALSE(board.empty());
            EXPECT_NEAR(board.width() / board.height(), shape, shape * 0.05) << "player " << i + 1;
            EXPECT_NEAR(board.centreX(), (half.x1 + half.x2) / 2.0, 3) << "player " << i + 1;
            EXPECT_NEAR(board.centreY(), h / 2.0, 3) << "player " << i + 1;
        }
    }

    // The pick under each cursor is the face drawn under it, wherever the cursor is: in a wide window
    // and in a narrow one, whose cameras see more above and below.
    // (The narrow window's board is drawn smaller, so fewer of the cursors are over it.)
    for (auto [w, h, least] : {std::tuple{1280, 360, 6}, {640, 720, 4}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), w, h)) << size;
        frame(0);
        int hits = 0;
        for (auto [fx, fy] : {std::pair{0.5f, 0.5f}, {0.47f, 0.53f}, {0.54f, 0.47f}, {0.42f, 0.56f}}) {
            for (trov::Player* p : {gGame->player1, gGame->player2}) {
                p->cursorX = fx * float(w / 2);
                p->cursorY = fy * float(h);
            }
            drawFrame();
            for (trov::Player* p : {gGame->player1, gGame->player2}) {
                if (!p->hitCube) continue;
                ++hits;
                const Box face = pickedFace(p);
                EXPECT_GE(p->cursorX, face.x1 - 1) << size << " at " << fx << "," << fy;
                EXPECT_LE(p->cursorX, face.x2 + 1) << size << " at " << fx << "," << fy;
                EXPECT_GE(p->cursorY, face.y1 - 1) << size << " at " << fx << "," << fy;
                EXPECT_LE(p->cursorY, face.y2 + 1) << size << " at " << fx << "," << fy;
            }
        }
        EXPECT_GE(hits, least) << size << ": cursors over the board";
    }
}

TEST_F(WindowShape, EveryLayoutStaysWholeInAHalfNarrowerThanSixteenByNine) {
    if (!testing_support::drawsAtResizedSize()) GTEST_SKIP() << "this video driver draws at the window's first size";
    // How much of its half each layout spans across at 1280 x 720, where every layout fits.
    const int layouts = 5;
    auto drawLayout = [this](int level) {
        gGame->world->level = level;
        gGame->world->reset();
        drawFrame();
    };
    std::vector<double> spans;
    for (int level = 0; level < layouts; ++level) {
        drawLayout(level);
        spans.push_back(boardBox(0, 640).width() / 640);
    }
    const float fov = gGame->player1->cam.camera.getFov();
    EXPECT_EQ(fov, 60.0f);

    // A monitor of 5:4 full screen, the old 4:3, a half of 4:9; then wider than 16:9 again.
    for (auto [w, h] : {std::pair{1280, 1024}, {800, 600}, {640, 720}, {1600, 600}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), w, h)) << size;
        frame(0);
        const kit::CameraPersp& camera = gGame->player2->cam.camera;
        if (camera.getAspectRatio() >= trov::halfWindowAspect(1280, 720)) {
            EXPECT_EQ(camera.getFov(), 60.0f) << size;
        } else {
            EXPECT_GT(camera.getFov(), 60.0f) << size;
        }
        EXPECT_EQ(gGame->player1->cam.initialCamera.getFov(), camera.getFov()) << size << ": and so after a reset";
        for (int level = 0; level < layouts; ++level) {
            drawLayout(level);
            for (int i = 0; i < 2; ++i) {
                const std::string what =
                    size + ", layout " + std::to_string(level) + ", player " + std::to_string(i + 1);
                const kit::Area half = trov::playerViewport(i, w, h);
                const Box board = boardBox(half.x1, half.x2);
                ASSERT_FALSE(board.empty()) << what;
                EXPECT_GT(board.x1, half.x1) << what << ": cut at the left";
                EXPECT_LT(board.x2, half.x2 - 1) << what << ": cut at the right";
                EXPECT_GT(board.y1, 0) << what << ": cut at the top";
                EXPECT_LT(board.y2, h - 1) << what << ": cut at the bottom";
                if (9 * w < 16 * h) {
                    EXPECT_NEAR(board.width() / (w / 2), spans[std::size_t(level)], 0.02) << what << ": as wide a view";
                }
            }
        }
    }
    gGame->world->level = 0;
}

TEST_F(WindowShape, TheCursorsKeepTheirPlaceInTheirHalvesWhenTheWindowShrinks) {
    moveCursors(600, 700, 160, 90);
    ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), 640, 360));
    EXPECT_FLOAT_EQ(gGame->player1->cursorX, 300);
    EXPECT_FLOAT_EQ(gGame->player1->cursorY, 350);
    EXPECT_FLOAT_EQ(gGame->player2->cursorX, 80);
    EXPECT_FLOAT_EQ(gGame->player2->cursorY, 45);
    EXPECT_EQ(gGame->fbo.getWidth(), 640);
    EXPECT_EQ(gGame->fbo.getHeight(), 360);
}

// R handled in the same batch as a new size, before the game has taken the size up: the new round
// still puts each cursor at the centre of its half of the new window.
TEST_F(WindowShape, ANewRoundRightAfterAResizeStartsTheCursorsAtTheNewCentres) {
    for (auto [w, h] : {std::pair{1920, 1080}, {1280, 720}, {640, 360}, {1280, 720}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        gGame->player1->cursorX = 17, gGame->player2->cursorY = 5;
        ASSERT_TRUE(testing_support::resizeWindowUnhandled(w, h)) << size;
        testing_support::queueKey(SDLK_r);
        launched->launch().dispatchEvents();
        ASSERT_EQ(kit::app::getWindowWidth(), w) << size;
        ASSERT_EQ(gGame->state, READY) << size;
        frame(2);
        for (trov::Player* p : {gGame->player1, gGame->player2}) {
            EXPECT_EQ(p->cursorX, float(w / 4)) << size << ", player " << p->index + 1;
            EXPECT_EQ(p->cursorY, float(h / 2)) << size << ", player " << p->index + 1;
        }
    }
}

TEST_F(WindowShape, TwoQuickSwitchesOfTheScreenModeLeaveTheCursorsAtTheirCentres) {
    if (!testing_support::drawsAtResizedSize()) GTEST_SKIP() << "this video driver draws at the window's first size";
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    if (display.w == 1280 && display.h == 720) GTEST_SKIP() << "the display has the window's size";
    for (int tries = 0; tries < 3; ++tries) {
        gGame->player1->cursorX = 600, gGame->player2->cursorY = 700;
        testing_support::queueKey(SDLK_f);
        launched->launch().dispatchEvents();  // the switch is asked for
        // Without a window manager the kit makes the window the display's size itself.
        ASSERT_TRUE(testing_support::awaitSizeReport(display.w, display.h));
        testing_support::queueKey(SDLK_f);  // and back, before the new size has been handled
        launched->launch().dispatchEvents();
        ASSERT_FALSE(gGame->fullScreen);
        testing_support::dispatchFor(launched->launch(), 0.3);
        ASSERT_EQ(kit::app::getWindowWidth(), 1280);
        ASSERT_EQ(kit::app::getWindowHeight(), 720);
        frame(2);
        for (trov::Player* p : {gGame->player1, gGame->player2}) {
            EXPECT_EQ(p->cursorX, 320) << "try " << tries << ", player " << p->index + 1;
            EXPECT_EQ(p->cursorY, 360) << "try " << tries << ", player " << p->index + 1;
        }
    }
}

TEST_F(WindowShape, AHalfOfNoWidthGivesTheCursorsBackTheirPlaces) {
    for (auto [w, h] : {std::pair{1, 720}, {1, 1}, {3, 2}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        moveCursors(160, 540, 480, 90);
        ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), w, h)) << size;
        for (int i = 0; i < 3; ++i) frame(2);  // steps, which hold the cursors in the half
        EXPECT_LE(gGame->player1->cursorX, float(w / 2)) << size;
        ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), 1280, 720)) << size;
        frame(2);
        EXPECT_FLOAT_EQ(gGame->player1->cursorX, 160) << size;
        EXPECT_FLOAT_EQ(gGame->player1->cursorY, 540) << size;
        EXPECT_FLOAT_EQ(gGame->player2->cursorX, 480) << size;
        EXPECT_FLOAT_EQ(gGame->player2->cursorY, 90) << size;
    }

    // A new round in such a window starts at the centres, there and after.
    ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), 1, 720));
    newRound();
    frame(2);
    ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), 1280, 720));
    frame(2);
    for (trov::Player* p : {gGame->player1, gGame->player2}) {
        EXPECT_EQ(p->cursorX, 320) << "player " << p->index + 1;
        EXPECT_EQ(p->cursorY, 360) << "player " << p->index + 1;
    }
}

// Each cursor keeps its place as a share of its half through any sizes; a new round or F puts it at
// its half's centre, in a window of any size, so that it is there when the window grows back. Each
// row starts on the ready screen at 1280 x 720 with player 1's cursor at (160, 540) and player 2's at
// (480, 90); then:
//   W x H            the window resized to that size, and a few frames there
//   R, Space, F      the key (F: and the screen mode's switch settled)
//   D+, D-, S+, S-   player 1's right or down key pressed, released; wait: 80 ms of frames
TEST_F(WindowShape, CursorsKeepTheirSharesOfTheirHalvesAndANewRoundCentresThemInAnySize) {
    struct Share {
        double x, y;
    };
    constexpr Share kCentre{0.5, 0.5}, kPlaced1{0.25, 0.75}, kPlaced2{0.75, 0.125};
    struct Row {
        const char* steps;
        Share p1, p2;  // at the size the row ends in
        bool switches = false;  // needs the window system to switch the screen mode
    } rows[] = {
        {"2x2 1280x720", kPlaced1, kPlaced2},
        {"1x720 3x2 1280x1 1280x720", kPlaced1, kPlaced2},
        {"2x2 R 1280x720", kCentre, kCentre},
        {"3x720 R 1280x720", kCentre, kCentre},
        {"6x720 R 1280x720", kCentre, kCentre},
        {"7x720 R 1920x1080", kCentre, kCentre},
        {"1280x1 R 1280x720", kCentre, kCentre},
        {"1280x3 R 640x360", kCentre, kCentre},
        {"2x2 R 6x720 1280x1 1280x720", kCentre, kCentre},
        {"3x2 Space 1280x720", kCentre, kCentre},
        {"6x720 F", kCentre, kCentre, true},
        {"2x720 F F 1280x720", kCentre, kCentre, true},
        {"Space 6x720 D+ wait D- 1280x720", {1.0, 0.5}, kCentre},
        {"Space 1280x720 D+ wait D- 6x720 1280x720", {360.0 / 640, 0.5}, kCentre},
        // A step keeps the share of the axis the cursor did not move along: 3 pixels high, the
        // centre is y = 1 of 3, and in a half 3 wide x = 1 of 3, neither of them a half.
        {"1280x3 Space D+ wait D- 1280x720", {360.0 / 640, 0.5}, kCentre},
        {"6x720 Space S+ wait S- 1280x720", {0.5, 400.0 / 720}, kCentre},
    };
    const bool switches = testing_support::drawsAtResizedSize();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.steps);
        if (r.switches && !switches) continue;  // this video driver keeps its first size
        if (gGame->fullScreen) {
            testing_support::queueKey(SDLK_f);
            testing_support::dispatchFor(launched->launch(), 0.3);
        }
        ASSERT_FALSE(gGame->fullScreen);
        ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), 1280, 720));
        testing_support::queueKey(SDLK_r);
        launched->launch().dispatchEvents();
        ASSERT_EQ(gGame->state, READY);
        frame(2);
        moveCursors(160, 540, 480, 90);
        std::istringstream steps(r.steps);
        for (std::string step; steps >> step;) {
            int w = 0, h = 0;
            if (std::sscanf(step.c_str(), "%dx%d", &w, &h) == 2) {
                ASSERT_TRUE(testing_support::resizeWindow(launched->launch(), w, h)) << step;
                for (int i = 0; i < 3; ++i) frame(2);
            } else if (step == "wait") {
                for (int i = 0; i < 5; ++i) frame(16);
            } else if (step == "D+" || step == "D-" || step == "S+" || step == "S-") {
                testing_support::queueKeyEvent(step[1] == '+', step[0] == 'D' ? SDLK_d : SDLK_s);
                launched->launch().dispatchEvents();
            } else {
                testing_support::queueKey(step == "R" ? SDLK_r : step == "F" ? SDLK_f : SDLK_SPACE);
                launched->launch().dispatchEvents();
                if (step == "F") testing_support::dispatchFor(launched->launch(), 0.3);
            }
        }
        frame(2);
        const int w = kit::app::getWindowWidth(), h = kit::app::getWindowHeight();
        for (auto [p, share] : {std::pair{gGame->player1, r.p1}, {gGame->player2, r.p2}}) {
            EXPECT_FLOAT_EQ(p->cursorX, float(share.x * (w / 2))) << "player " << p->index + 1 << " at " << w << "x" << h;
            EXPECT_FLOAT_EQ(p->cursorY, float(share.y * h)) << "player " << p->index + 1 << " at " << w << "x" << h;
        }
    }
}
