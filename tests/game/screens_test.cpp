#include <gtest/gtest.h>

#include <climits>

#include "draw.h"
#include "game_fixture.h"

using testing_support::readPixel;
using testing_support::Rgba;

TEST(PictureRects, FollowTheWindowSize) {
    struct Row {
        int w, h;
        kit::Area full, win, left, right;
    } rows[] = {
        {1280, 720, {136, 108, 1144, 612}, {287, 7, 993, 713}, {0, 0, 640, 720}, {640, 0, 1280, 720}},
        {1920, 1080, {204, 162, 1716, 918}, {431, 11, 1489, 1069}, {0, 0, 960, 1080}, {960, 0, 1920, 1080}},
        // Narrower than the picture: it overhangs both sides (x1 truncated toward zero, not floored).
        {800, 720, {-103, 108, 903, 612}, {47, 7, 753, 713}, {0, 0, 400, 720}, {400, 0, 800, 720}},
        {1281, 720, {137, 108, 1144, 612}, {288, 7, 993, 713}, {0, 0, 640, 720}, {640, 0, 1281, 720}},
    };
    for (const Row& r : rows) {
        std::string size = std::to_string(r.w) + "x" + std::to_string(r.h);
        EXPECT_EQ(fullWindowPictureRect(r.w, r.h), r.full) << size;
        EXPECT_EQ(winPictureRect(r.w, r.h), r.win) << size;
        EXPECT_EQ(playerViewport(0, r.w, r.h), r.left) << size;
        EXPECT_EQ(playerViewport(1, r.w, r.h), r.right) << size;
    }
}

namespace {

const Rgba kGrey{178, 178, 178, 0};

// The bounds of every pixel that differs from the background grey, in window coordinates.
struct Bounds {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    bool empty() const { return x1 > x2; }
};

Bounds paintedBounds(int fromX, int toX, int width, int height) {
    std::vector<std::uint8_t> px(std::size_t(width) * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Bounds b;
    for (int y = 0; y < height; ++y)
        for (int x = fromX; x < toX; ++x) {
            const std::uint8_t* p = &px[(std::size_t(height - 1 - y) * width + x) * 4];
            if (std::abs(p[0] - 178) > 2 || std::abs(p[1] - 178) > 2 || std::abs(p[2] - 178) > 2) {
                b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
                b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
            }
        }
    return b;
}

class Screens : public GameFixture {};

}  // namespace

TEST_F(Screens, FullWindowPicturesLieInTheirRectangleOverTheGreyClear) {
    for (std::int32_t state : {TITLE, RULES, READY, CREDITS}) {
        gGame->state = state;
        drawFrame();
        for (auto [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 719}, {1279, 719}})
            EXPECT_TRUE(testing_support::near(readPixel(x, y), kGrey)) << "state " << state << " corner " << x << "," << y;
        Bounds b = paintedBounds(0, 1280, 1280, 720);
        ASSERT_FALSE(b.empty()) << "state " << state << " drew no lettering";
        EXPECT_GE(b.x1, 136) << "state " << state;
        EXPECT_GE(b.y1, 108) << "state " << state;
        EXPECT_LT(b.x2, 1144) << "state " << state;
        EXPECT_LT(b.y2, 612) << "state " << state;
        // The lettering is black.
        if (state == TITLE) testing_support::saveFrame("title_frame.png");
    }
}

TEST_F(Screens, WinnerAndLoserShareTheSquareSqueezedIntoEachHalf) {
    for (std::int32_t state : {P1_WINS, P2_WINS}) {
        gGame->state = state;
        drawFrame();
        // The 706-wide square is drawn with whole-window matrices into a half: x halves.
        Bounds left = paintedBounds(0, 640, 1280, 720), right = paintedBounds(640, 1280, 1280, 720);
        ASSERT_FALSE(left.empty());
        ASSERT_FALSE(right.empty());
        EXPECT_GE(left.x1, 287 / 2);
        EXPECT_LE(left.x2, 993 / 2 + 1);
        EXPECT_GE(right.x1, 640 + 287 / 2);
        EXPECT_LE(right.x2, 640 + 993 / 2 + 1);
        for (const Bounds& b : {left, right}) {
            EXPECT_GE(b.y1, 7);
            EXPECT_LT(b.y2, 713);
        }
        // "Winner" is the longer word: its half holds the wider lettering.
        int leftWidth = left.x2 - left.x1, rightWidth = right.x2 - right.x1;
        if (state == P1_WINS)
            EXPECT_GT(leftWidth, rightWidth);
        else
            EXPECT_LT(leftWidth, rightWidth);
    }
}

TEST_F(Screens, PlayingDrawsNoPicture) {
    gGame->state = PLAYING;
    drawFrame();
    EXPECT_TRUE(paintedBounds(0, 1280, 1280, 720).empty());
}
