// One whole round, played as a player plays it: key events pushed into the window system, handled by
// the kit's loop between frames, and every screen read back from the frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "input.h"
#include "objects.h"
#include "player.h"
#include "world.h"

#include "kit/opengl.h"

using kit::gl::Texture;
using testing_support::readPixel;
using testing_support::Rgba;

namespace {

constexpr int kW = 1280, kH = 720;
const Rgba kP1Light{163, 45, 168, 255}, kP2Light{85, 170, 174, 255};

using Frame = std::vector<std::uint8_t>;

Frame readFrame() {
    Frame px(std::size_t(kW) * kH * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

const std::uint8_t* at(const Frame& f, int x, int y) { return &f[(std::size_t(kH - 1 - y) * kW + x) * 4]; }

// Whether the two frames differ anywhere between columns fromX and toX.
bool differ(const Frame& a, const Frame& b, int fromX, int toX) {
    for (int y = 0; y < kH; ++y)
        for (int x = fromX; x < toX; ++x)
            if (std::memcmp(at(a, x, y), at(b, x, y), 3) != 0) return true;
    return false;
}

// Pixels of exactly this colour (within 2) between the columns, leaving out the square `skip`.
int count(const Frame& f, const Rgba& c, int fromX, int toX, kit::Area skip = {}) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = fromX; x < toX; ++x) {
            if (x >= skip.x1 && x < skip.x2 && y >= skip.y1 && y < skip.y2) continue;
            const std::uint8_t* p = at(f, x, y);
            if (std::abs(p[0] - c[0]) <= 2 && std::abs(p[1] - c[1]) <= 2 && std::abs(p[2] - c[2]) <= 2) ++n;
        }
    return n;
}

class Round : public GameFixture {
protected:
    void push(Uint32 type, SDL_Keycode sym) {
        ASSERT_TRUE(testing_support::queueKeyEvent(type == SDL_KEYDOWN, sym)) << SDL_GetError();
    }
    // One turn of the kit's loop: a frame of `ms` milliseconds, then the wait in which the window's
    // messages are handled. False once the game has asked to quit.
    bool turn(double ms = 1) {
        const bool go = frame(ms);
        launched->launch().waitForNextFrame();
        return go;
    }
    // A key pressed and let go, both handled by the next turn.
    void tap(SDL_Keycode sym) {
        push(SDL_KEYDOWN, sym);
        push(SDL_KEYUP, sym);
        turn();
    }
    // A key held for `steps` fixed steps of play: the press is handled before the first turn, the
    // release after the last.
    void hold(SDL_Keycode sym, int steps) {
        push(SDL_KEYDOWN, sym);
        launched->launch().dispatchEvents();
        for (; steps > 0; steps -= 16) turn(steps < 16 ? steps : 16);
        push(SDL_KEYUP, sym);
        launched->launch().dispatchEvents();
    }

    // The frame as it stands (drawn again without a step), saved for a look.
    Frame look(const std::string& name) {
        drawFrame(0);
        testing_support::saveFrame("round_" + name + ".png");
        return readFrame();
    }

    // The picture screen in each half by its pixels: the frame drawn with only the expected left and
    // right pictures is the whole frame, and taking away either changes its half.
    void expectPictures(Texture* left, Texture* right, const char* what) {
        Texture* all[] = {&gGame->titleTexture,  &gGame->rulesTexture, &gGame->readyTexture,
                          &gGame->winnerTexture, &gGame->loserTexture, &gGame->creditsTexture};
        auto drawnWith = [&](std::vector<Texture*> keep) {
            Texture stash[6];
            for (int i = 0; i < 6; ++i)
                if (std::find(keep.begin(), keep.end(), all[i]) == keep.end()) std::swap(stash[i], *all[i]);
            drawFrame(0);
            Frame f = readFrame();
            for (int i = 0; i < 6; ++i)
                if (std::find(keep.begin(), keep.end(), all[i]) == keep.end()) std::swap(stash[i], *all[i]);
            return f;
        };
        const Frame full = drawnWith({all, all + 6});
        const Frame none = drawnWith({});
        EXPECT_FALSE(differ(full, drawnWith({left, right}), 0, kW)) << what << ": another picture is showing";
        // One picture over the whole window reaches into both halves.
        const Frame withoutLeft = left == right ? none : drawnWith({right});
        const Frame withoutRight = left == right ? none : drawnWith({left});
        EXPECT_TRUE(differ(full, withoutLeft, 0, kW / 2)) << what << ": the left half lacks its picture";
        EXPECT_TRUE(differ(full, withoutRight, kW / 2, kW)) << what << ": the right half lacks its picture";
    }
};

}  // namespace

TEST_F(Round, FromTheTitleThroughAMatchAndAWinToTheCreditsAndTheEnd) {
    World* world = gGame->world;
    trov::Player* p1 = gGame->player1;
    trov::Player* p2 = gGame->player2;

    turn();
    ASSERT_EQ(gGame->state, TITLE);
    look("title");
    expectPictures(&gGame->titleTexture, &gGame->titleTexture, "title");

    tap(SDLK_SPACE);  // any key
    ASSERT_EQ(gGame->state, RULES);
    look("rules");
    expectPictures(&gGame->rulesTexture, &gGame->rulesTexture, "rules");

    tap(SDLK_x);  // any key, even one the game does not know
    ASSERT_EQ(gGame->state, READY);
    look("ready");
    expectPictures(&gGame->readyTexture, &gGame->readyTexture, "ready");

    tap(SDLK_SPACE);
    ASSERT_EQ(gGame->state, PLAYING);
    // The step on the ready screen, before Space was handled, brought the board back upright from
    // the title's turn.
    Frame f = look("play");
    // Player 1 sees the front: its light row (x 2 to 4, y 4) lower left, player 2's (x 6 to 8) lower
    // right. Player 2 sees the back: the same rows the other way round.
    EXPECT_TRUE(testing_support::near(readPixel(244, 398), kP1Light)) << testing_support::describe(readPixel(244, 398));
    EXPECT_TRUE(testing_support::near(readPixel(396, 398), kP2Light)) << testing_support::describe(readPixel(396, 398));
    EXPECT_TRUE(testing_support::near(readPixel(640 + 396, 398), kP1Light))
        << testing_support::describe(readPixel(1036, 398));
    EXPECT_TRUE(testing_support::near(readPixel(640 + 244, 398), kP2Light))
        << testing_support::describe(readPixel(884, 398));
    // Each cursor in the middle of its half, over the white centre cube's free face.
    EXPECT_TRUE(testing_support::near(readPixel(320, 360), kP1Light)) << testing_support::describe(readPixel(320, 360));
    EXPECT_TRUE(testing_support::near(readPixel(960, 360), kP2Light)) << testing_support::describe(readPixel(960, 360));
    EXPECT_EQ(p1->hitCube, world->grid[5][5][5]);
    EXPECT_EQ(p2->hitCube, world->grid[5][5][5]);

    // Player 1 steers to the +x face of cube (4, 4, 5), seen through the empty cell (5, 4, 5):
    // 44 steps left and 74 down at 0.5 pixels a step.
    hold(SDLK_a, 44);
    hold(SDLK_s, 74);
    EXPECT_EQ(p1->cursorX, 298);
    EXPECT_EQ(p1->cursorY, 397);
    EXPECT_EQ(p1->cursorVelX, 0);
    EXPECT_EQ(p1->cursorVelY, 0);
    EXPECT_EQ(p2->cursorX, 320) << "player 2's cursor never moved";
    look("aim");
    ASSERT_EQ(p1->hitCube, world->grid[4][4][5]);
    EXPECT_EQ(p1->hitNormal, kit::Vec3f(1, 0, 0));

    // Player 1's light cube completes the row of four: all four start fading, and the kick sets the
    // board turning.
    tap(SDLK_1);
    ASSERT_NE(world->grid[5][4][5], nullptr);
    EXPECT_EQ(world->grid[5][4][5]->colorIndex, CUBE_P1_LIGHT);
    for (int x = 2; x <= 5; ++x) {
        ASSERT_NE(world->grid[x][4][5], nullptr) << x;
        EXPECT_FALSE(world->grid[x][4][5]->alive) << x;
    }
    const kit::Area cursor1 = trov::cursorRect(p1->cursorX, p1->cursorY, kW, kH);
    f = look("match");
    EXPECT_GT(count(f, kP1Light, 0, kW / 2, cursor1), 0) << "the fading row shows";
    for (int i = 0; i < 40; ++i) turn(16);  // 0.64 s: the fade is over
    for (int x = 2; x <= 5; ++x) EXPECT_EQ(world->grid[x][4][5], nullptr) << x;
    EXPECT_NE(world->orientation, kit::Quatf()) << "the board turns after the kick";
    f = look("faded");
    const kit::Area cursorNow = trov::cursorRect(p1->cursorX, p1->cursorY, kW, kH);
    EXPECT_EQ(count(f, kP1Light, 0, kW / 2, cursorNow), 0) << "no light cube of player 1 is left";
    EXPECT_EQ(count(f, kP1Light, kW / 2, kW), 0);
    EXPECT_EQ(gGame->state, PLAYING) << "player 1 still has dark cubes";

    // The rest of player 1's cubes taken off the board: player 1 wins in the next step.
    for (int x = 0; x < 11; ++x)
        for (int y = 0; y < 11; ++y)
            for (int z = 0; z < 11; ++z)
                if (world->grid[x][y][z] && world->grid[x][y][z]->colorIndex == CUBE_P1_DARK)
                    world->removeCube(x, y, z);
    turn();
    ASSERT_EQ(gGame->state, P1_WINS);
    look("p1_wins");
    expectPictures(&gGame->winnerTexture, &gGame->loserTexture, "player 1 wins");

    // Space starts the layout again; Escape shows the credits, and two seconds of steps later the
    // game asks the kit to quit.
    tap(SDLK_SPACE);
    ASSERT_EQ(gGame->state, READY);
    EXPECT_NE(world->grid[3][4][5], nullptr) << "the layout is whole again";
    tap(SDLK_ESCAPE);
    ASSERT_EQ(gGame->state, CREDITS);
    look("credits");
    expectPictures(&gGame->creditsTexture, &gGame->creditsTexture, "credits");
    // A turn's frame runs before the messages it then handles, so the credits clock starts with the
    // next turn. Frames of 16 ms run 16 steps each (the most a frame runs), so the 2.0 s come in the
    // 125th frame; the exact step is pinned by the loop's own tests.
    int frames = 0;
    bool going = true;
    while (going && frames < 500) {
        going = turn(16);
        ++frames;
    }
    EXPECT_FALSE(going);
    EXPECT_EQ(frames, 125);
}
