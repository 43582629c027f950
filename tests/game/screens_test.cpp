/*
 * Checks how the picture screens are placed and drawn: pure rectangle and field-of-view functions
 * are compared against tables, and the Screens fixture finds where a picture landed by drawing a
 * state twice, once with the six picture textures and once with them swapped out for empty ones.
 * The with and without frames share nothing but those textures, so `pictureBounds` sees only the
 * picture's pixels. It reads the frames saved by `drawWithAndWithoutPictures`, so that call must
 * come first for each state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "draw.h"
#include "game_fixture.h"
#include "world.h"

#include "kit/opengl.h"

using testing_support::readPixel;
using testing_support::Rgba;

// Worked row, 1280 x 720: the full picture is 1008 x 504, centred as (1280 - 1008) / 2 = 136 and
// (720 - 504) / 2 = 108, and the winner square is 706 wide from 287. The viewports split at
// integer w / 2, so 1007 splits at 503.
TEST(PictureRects, FollowTheWindowSize) {
    struct Row {
        int w, h;
        kit::Area full, win, left, right;
    } rows[] = {
        {1280, 720, {136, 108, 1144, 612}, {287, 7, 993, 713}, {0, 0, 640, 720}, {640, 0, 1280, 720}},
        {1920, 1080, {204, 162, 1716, 918}, {431, 11, 1489, 1069}, {0, 0, 960, 1080}, {960, 0, 1920, 1080}},
        {1281, 720, {137, 108, 1144, 612}, {288, 7, 993, 713}, {0, 0, 640, 720}, {640, 0, 1281, 720}},
        // Narrower than 1.4 x its height: the pictures take the window's width, and no more.
        {1007, 720, {0, 108, 1007, 612}, {151, 7, 856, 713}, {0, 0, 503, 720}, {503, 0, 1007, 720}},
        {800, 720, {0, 160, 800, 560}, {120, 80, 680, 640}, {0, 0, 400, 720}, {400, 0, 800, 720}},
        {640, 720, {0, 200, 640, 520}, {96, 136, 544, 584}, {0, 0, 320, 720}, {320, 0, 640, 720}},
        {800, 600, {0, 100, 800, 500}, {120, 20, 680, 580}, {0, 0, 400, 600}, {400, 0, 800, 600}},
        {1280, 1024, {0, 192, 1280, 832}, {192, 64, 1088, 960}, {0, 0, 640, 1024}, {640, 0, 1280, 1024}},
    };
    // The size string labels each failure with the row it came from.
    for (const Row& r : rows) {
        std::string size = std::to_string(r.w) + "x" + std::to_string(r.h);
        EXPECT_EQ(trov::fullWindowPictureRect(r.w, r.h), r.full) << size;
        EXPECT_EQ(trov::winPictureRect(r.w, r.h), r.win) << size;
        EXPECT_EQ(trov::playerViewport(0, r.w, r.h), r.left) << size;
        EXPECT_EQ(trov::playerViewport(1, r.w, r.h), r.right) << size;
    }
}

// Halves at least as wide as the half of 1280 x 720 keep 60 degrees. Narrower ones widen the view,
// up to 179. Zero, negative, infinite-negative and NaN aspects fall back to 60.
TEST(HalfWindowFov, IsAViewThatNeverFlipsForEveryAspect) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* what;
        float aspect;
        float fov;
    } rows[] = {
        {"the half of 1280 x 720", trov::halfWindowAspect(1280, 720), 60.0f},
        {"the half of 3000 x 300", trov::halfWindowAspect(3000, 300), 60.0f},
        {"infinitely wide", inf, 60.0f},
        // As far across as the half of 1280 x 720: tan(fov / 2) = 2 tan(30 degrees).
        {"the half of 640 x 720", trov::halfWindowAspect(640, 720), 98.2132f},
        {"the half of 6 x 720", trov::halfWindowAspect(6, 720), 179.0f},
        {"the half of 1 x 720", trov::halfWindowAspect(1, 720), 179.0f},
        {"3e-8", 3e-8f, 179.0f},
        {"the least float above 0", std::numeric_limits<float>::denorm_min(), 179.0f},
        {"0", 0.0f, 60.0f},
        {"-0", -0.0f, 60.0f},
        {"negative", -0.5f, 60.0f},
        {"minus infinity", -inf, 60.0f},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 60.0f},
    };
    for (const Row& r : rows) {
        const float fov = trov::halfWindowFov(r.aspect);
        EXPECT_NEAR(fov, r.fov, 0.001f) << r.what;
        // Bounded strictly inside (0, 180) so the perspective below is defined for every row,
        // including the clamped ones.
        EXPECT_TRUE(std::isfinite(fov) && fov > 0 && fov < 180) << r.what << ": " << fov;
        // A point above the centre of the view is drawn above it.
        kit::CameraPersp camera;
        camera.setPerspective(fov, 1.0f, 1.0f, 1000.0f);
        camera.lookAt(kit::Vec3f(0, 0, 20), kit::Vec3f(0, 0, 0));
        const kit::Vec3f ndc =
            (camera.getProjectionMatrix() * camera.getModelViewMatrix()).transformPoint(kit::Vec3f(0, 1, 0));
        EXPECT_TRUE(std::isfinite(ndc.y) && ndc.y > 0) << r.what << ": " << ndc.y;
    }
}

namespace {

// The clear colour, expected at the window's four corners on every picture screen.
const Rgba kGrey{178, 178, 178, 0};

// Starts inverted so `empty()` holds until the first pixel is added. x2 and y2 are inclusive, so
// `width()` is one less than the pixel span.
struct Bounds {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    bool empty() const { return x1 > x2; }
    int width() const { return x2 - x1; }
};

// Reads the 1280 x 720 back buffer tightly packed (alignment 1), bottom row first, as
// `glReadPixels` returns it.
std::vector<std::uint8_t> wholeFrame() {
    std::vector<std::uint8_t> px(std::size_t(1280) * 720 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1280, 720, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

class Screens : public GameFixture {
protected:
    // Draws the state's frame with its pictures and again with them taken away (no step runs in
    // between, so the board stands still): what differs is what the picture screen drew.
    void drawWithAndWithoutPictures(std::int32_t state) {
        // The state is set directly; no step runs, so the board is the same in both draws.
        gGame->state = state;
        drawFrame();
        with_ = wholeFrame();
        kit::gl::Texture* pictures[] = {&gGame->titleTexture,  &gGame->rulesTexture, &gGame->readyTexture,
                                        &gGame->winnerTexture, &gGame->loserTexture, &gGame->creditsTexture};
        kit::gl::Texture kept[6];
        // Each real texture trades places with an empty one. The second swap loop puts them back,
        // and skipping it would leave later draws without pictures.
        for (int i = 0; i < 6; ++i) std::swap(kept[i], *pictures[i]);
        drawFrame();
        without_ = wholeFrame();
        for (int i = 0; i < 6; ++i) std::swap(kept[i], *pictures[i]);
    }

    // Where the picture changed the frame, between columns fromX and toX, in window coordinates.
    Bounds pictureBounds(int fromX, int toX) const {
        Bounds b;
        for (int y = 0; y < 720; ++y)
            for (int x = fromX; x < toX; ++x) {
                // Window y counts from the top while the read-back rows start at the bottom, so y
                // 0 is row 719.
                std::size_t at = (std::size_t(719 - y) * 1280 + x) * 4;
                if (std::memcmp(&with_[at], &without_[at], 3) != 0) {
                    b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
                    b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
                }
            }
        return b;
    }

    std::vector<std::uint8_t> with_, without_;
};

}  // namespace

TEST_F(Screens, FullWindowPicturesLieInTheirRectangleOverTheGreyClear) {
    for (std::int32_t state : {TITLE, RULES, READY, CREDITS}) {
        drawWithAndWithoutPictures(state);
        // Drawn once more with the textures restored, so `readPixel` sees the frame with its
        // pictures.
        drawFrame();
        for (auto [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 719}, {1279, 719}})
            EXPECT_TRUE(testing_support::near(readPixel(x, y), kGrey))
                << "state " << state << " corner " << x << "," << y;
        Bounds b = pictureBounds(0, 1280);
        ASSERT_FALSE(b.empty()) << "state " << state << " drew no lettering";
        // The limits are the 1280 x 720 full rectangle from the table. x2 and y2 are inclusive,
        // hence less-than.
        EXPECT_GE(b.x1, 136) << "state " << state;
        EXPECT_GE(b.y1, 108) << "state " << state;
        EXPECT_LT(b.x2, 1144) << "state " << state;
        EXPECT_LT(b.y2, 612) << "state " << state;
    }
}

TEST_F(Screens, WinnerAndLoserShareTheSquareSqueezedIntoEachHalf) {
    for (std::int32_t state : {P1_WINS, P2_WINS}) {
        drawWithAndWithoutPictures(state);
        // The 706-wide square is drawn with whole-window matrices into a half: x halves.
        Bounds left = pictureBounds(0, 640), right = pictureBounds(640, 1280);
        ASSERT_FALSE(left.empty());
        ASSERT_FALSE(right.empty());
        // Halving x maps 287..993 to 143..496 in the left half. The + 1 allows one pixel of
        // rounding at the right edge.
        EXPECT_GE(left.x1, 287 / 2);
        EXPECT_LE(left.x2, 993 / 2 + 1);
        EXPECT_GE(right.x1, 640 + 287 / 2);
        EXPECT_LE(right.x2, 640 + 993 / 2 + 1);
        for (const Bounds& b : {left, right}) {
            EXPECT_GE(b.y1, 7);
            EXPECT_LT(b.y2, 713);
        }
        // "Winner" is the longer word: its half holds the wider lettering.
        if (state == P1_WINS)
            EXPECT_GT(left.width(), right.width());
        else
            EXPECT_LT(left.width(), right.width());
    }
}

TEST_F(Screens, OnlyPlayDrawsNoPicture) {
    for (std::int32_t state : {TITLE, RULES, READY, PLAYING, P1_WINS, P2_WINS, CREDITS}) {
        drawWithAndWithoutPictures(state);
        // Only PLAYING may leave the two frames identical.
        EXPECT_EQ(pictureBounds(0, 1280).empty(), state == PLAYING) << "state " << state;
    }
}

TEST_F(Screens, TheLetteringOfRulesReadyAndCreditsReadsOverEveryLayout) {
    // Each screen drawn over the bare clear is what the player should read; over every layout of
    // the board, the letters and the light ground around them must look the same. The board only
    // shows through the soft panels, never between the letters.
    for (std::int32_t state : {RULES, READY, CREDITS}) {
        for (int layout = 0; layout < 5; ++layout) {
            SCOPED_TRACE("state " + std::to_string(state) + ", layout " + std::to_string(layout + 1));
            gGame->state = state;
            World* board = gGame->world;
            // With no world the frame shows only the clear and the picture, the reference for what
            // should be read. The board is put back before the second draw.
            gGame->world = nullptr;
            drawFrame();
            const std::vector<std::uint8_t> bare = wholeFrame();
            gGame->world = board;
            drawFrame();
            const std::vector<std::uint8_t> over = wholeFrame();

            auto at = [](const std::vector<std::uint8_t>& px, int x, int y) {
                return &px[(std::size_t(719 - y) * 1280 + x) * 4];
            };
            auto darkest = [](const std::uint8_t* p) { return std::min({p[0], p[1], p[2]}); };
            long changed = 0, darkenedGround = 0, letters = 0;
            // The 4-pixel margin keeps every ±4 neighbour read below inside the frame.
            for (int y = 4; y < 716; ++y)
                for (int x = 4; x < 1276; ++x) {
                    const std::uint8_t *a = at(bare, x, y), *b = at(over, x, y);
                    // Drawn solidly by the picture (letters or panel): the board may tint it only a little.
                    bool solid = false;
                    // A pixel counts as drawn by the picture when any channel lies 50 or more from
                    // the grey 178. Such pixels may move by at most 45 per channel once the board
                    // is behind them.
                    for (int i = 0; i < 3; ++i) solid |= std::abs(a[i] - 178) >= 50;
                    if (solid)
                        for (int i = 0; i < 3; ++i) changed += std::abs(a[i] - b[i]) > 45;
                    // Any channel below 100 marks a letter pixel.
                    if (darkest(a) >= 100) continue;
                    // A letter: the light ground beside it stays light.
                    ++letters;
                    for (auto [dx, dy] : {std::pair{4, 0}, {-4, 0}, {0, 4}, {0, -4}}) {
                        // A neighbour 4 pixels away that is light (170 or more) on the bare frame
                        // must not fall to 120 or below over the board.
                        if (darkest(at(bare, x + dx, y + dy)) >= 170 && darkest(at(over, x + dx, y + dy)) <= 120)
                            ++darkenedGround;
                    }
                }
            EXPECT_GT(letters, 1000);
            EXPECT_EQ(changed, 0) << "picture pixels that the board changes";
            EXPECT_EQ(darkenedGround, 0) << "ground beside letters darkened by the board";
            if (changed || darkenedGround)
                testing_support::saveFrame(::testing::TempDir() + "legible_" + std::to_string(state) + "_" +
                                           std::to_string(layout + 1) + ".png");
            // Moves the board on to the next of the five layouts for the following pass.
            gGame->world->nextLevel();
            gGame->world->reset();
        }
    }
}
