#include <gtest/gtest.h>

#include <climits>
#include <cstring>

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

struct Bounds {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    bool empty() const { return x1 > x2; }
    int width() const { return x2 - x1; }
};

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
        gGame->state = state;
        drawFrame();
        with_ = wholeFrame();
        kit::gl::Texture* pictures[] = {&gGame->titleTexture,  &gGame->rulesTexture, &gGame->readyTexture,
                                        &gGame->winnerTexture, &gGame->loserTexture, &gGame->creditsTexture};
        kit::gl::Texture kept[6];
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
        drawFrame();
        for (auto [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 719}, {1279, 719}})
            EXPECT_TRUE(testing_support::near(readPixel(x, y), kGrey)) << "state " << state << " corner " << x << "," << y;
        Bounds b = pictureBounds(0, 1280);
        ASSERT_FALSE(b.empty()) << "state " << state << " drew no lettering";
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
        EXPECT_EQ(pictureBounds(0, 1280).empty(), state == PLAYING) << "state " << state;
    }
}
