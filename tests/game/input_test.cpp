/*
 * Drives the game's keyboard and mouse handling through gInput1 on a launched game and checks what
 * each key does in each screen state. The tests cover which keys are claimed, how keys move the
 * game between states, rebuild the board or change the layout, and how direction keys set held
 * flags and cursor velocities. They also cover where placement keys put cubes, how time on the
 * credits adds up to a quit, and how F switches the screen mode. Each test reaches the screen it
 * needs by setting gGame->state directly instead of playing through the earlier screens.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>

#include <string>

#include "draw.h"
#include "game_fixture.h"
#include "input.h"
#include "objects.h"
#include "player.h"
#include "stats.h"
#include "world.h"

using kit::app::KeyEvent;
using kit::app::MouseEvent;

namespace {

// down and up send every key through gInput1, yet the arrow keys set gInput2's flags and move
// player 2, so this one handler serves both players' keys.
class Keys : public GameFixture {
protected:
    // The players are read only after the base SetUp has launched the app.
    void SetUp() override {
        GameFixture::SetUp();
        p1 = gGame->player1;
        p2 = gGame->player2;
    }
    // Returns whether the game claimed the key; the tests treat false as the key being ignored.
    bool down(int code) { return gInput1->keyDown(KeyEvent(code, 0, 0, false)); }
    bool up(int code) { return gInput1->keyUp(KeyEvent(code, 0, 0, false)); }
    // Runs n fixed steps, as whole frames of up to 16 ms.
    void steps(int n) {
        // For example, steps(10) is one update of 10 ms, and steps(1500) is 93 updates of 16 ms
        // and one of 12, so exactly n one-millisecond steps run.
        for (; n > 0; n -= 16) update(n < 16 ? n : 16);
    }
    // True if either input still records a held direction, which would mean a key left a flag set
    // behind it.
    bool anyHeld() {
        for (trov::Input* in : {gInput1, gInput2})
            if (in->upHeld || in->downHeld || in->leftHeld || in->rightHeld) return true;
        return false;
    }
    trov::Player* p1 = nullptr;
    trov::Player* p2 = nullptr;
};

// States outside 0..6 give "?", so a failure message never indexes past the seven names.
const char* stateName(std::int32_t s) { return s >= 0 && s < 7 ? gGameStateNames[s] : "?"; }

// Every key the game knows after the rules screen but F, whose switch of the screen mode has tests
// of its own; the direction keys last.
const int kTableKeys[] = {KeyEvent::KEY_TAB,
                          KeyEvent::KEY_ESCAPE,
                          KeyEvent::KEY_SPACE,
                          KeyEvent::KEY_1,
                          KeyEvent::KEY_2,
                          KeyEvent::KEY_LEFTBRACKET,
                          KeyEvent::KEY_RIGHTBRACKET,
                          KeyEvent::KEY_g,
                          KeyEvent::KEY_r,
                          KeyEvent::KEY_a,
                          KeyEvent::KEY_d,
                          KeyEvent::KEY_s,
                          KeyEvent::KEY_w,
                          KeyEvent::KEY_UP,
                          KeyEvent::KEY_DOWN,
                          KeyEvent::KEY_RIGHT,
                          KeyEvent::KEY_LEFT};
// Keys the game ignores in every state past the rules; KEY_UNKNOWN stands for a code with no
// mapping at all.
const int kOtherKeys[] = {KeyEvent::KEY_x,      KeyEvent::KEY_q,  KeyEvent::KEY_0,      KeyEvent::KEY_3,
                          KeyEvent::KEY_RETURN, KeyEvent::KEY_F1, KeyEvent::KEY_LSHIFT, KeyEvent::KEY_UNKNOWN};
// The five states after the title and rules screens, the ones where the key table applies.
const std::int32_t kPastRules[] = {READY, PLAYING, P1_WINS, P2_WINS, CREDITS};

}  // namespace

TEST_F(Keys, TheTitleAndRulesScreensTakeAnyKeyAndNothingElse) {
    const int keys[] = {KeyEvent::KEY_ESCAPE, KeyEvent::KEY_f, KeyEvent::KEY_a, KeyEvent::KEY_LEFT,
                        KeyEvent::KEY_1,      KeyEvent::KEY_r, KeyEvent::KEY_x, KeyEvent::KEY_F1};
    for (int key : keys) {
        // Back on the title for each key, so both presses are checked from the first screen.
        gGame->state = TITLE;
        drawFrame();  // a pick, so that a placement key could act
        const int start = cubeCount();
        EXPECT_TRUE(down(key)) << key;
        EXPECT_EQ(gGame->state, RULES) << key;
        // An off-start cursor that only a new round puts back; 320 is a quarter of the 1280-wide
        // window.
        p1->cursorX = 5;
        EXPECT_TRUE(down(key)) << key;
        EXPECT_EQ(gGame->state, READY) << key;
        EXPECT_EQ(p1->cursorX, 320) << key << ": leaving the rules starts a round";
        EXPECT_FALSE(anyHeld()) << key;
        EXPECT_FALSE(gGame->fullScreen) << key;
        EXPECT_EQ(cubeCount(), start) << key;
    }
}

TEST_F(Keys, KeysOfTheTableReturnTrueInEveryStatePastTheRulesAndOthersFalse) {
    for (std::int32_t s : kPastRules) {
        for (int key : kTableKeys) {
            gGame->state = s;
            EXPECT_TRUE(down(key)) << stateName(s) << " key " << key;
            // Each table key is released after its press, so a held direction does not carry into
            // the next key or state.
            up(key);
        }
        for (int key : kOtherKeys) {
            gGame->state = s;
            // Cursor moved off its start, so a stray movement or round reset would show.
            p1->cursorX = 100;
            EXPECT_FALSE(down(key)) << stateName(s) << " key " << key;
            EXPECT_EQ(gGame->state, s) << stateName(s) << " key " << key;
            EXPECT_EQ(p1->cursorX, 100) << stateName(s) << " key " << key;
            EXPECT_FALSE(anyHeld()) << stateName(s) << " key " << key;
        }
    }
    // Key-up is claimed for direction keys only; the ignored keys and the other table keys return
    // false on release.
    for (int key : kOtherKeys) EXPECT_FALSE(up(key)) << key;
    for (int key : {KeyEvent::KEY_TAB, KeyEvent::KEY_1, KeyEvent::KEY_ESCAPE, KeyEvent::KEY_f})
        EXPECT_FALSE(up(key)) << key << ": only the direction keys have a release";
}

TEST_F(Keys, StateChangesFollowTheTable) {
    struct Row {
        std::int32_t from;
        int key;
        std::int32_t to;
        bool rebuilt;     // newRound ran
        int levelChange;  // Tab on the ready screen takes the next layout
    } rows[] = {
        {READY, KeyEvent::KEY_SPACE, PLAYING, true, 0},     {PLAYING, KeyEvent::KEY_SPACE, PLAYING, false, 0},
        {CREDITS, KeyEvent::KEY_SPACE, CREDITS, false, 0},  {P1_WINS, KeyEvent::KEY_SPACE, READY, true, 0},
        {P2_WINS, KeyEvent::KEY_SPACE, READY, true, 0},     {READY, KeyEvent::KEY_TAB, READY, true, 1},
        {PLAYING, KeyEvent::KEY_TAB, PLAYING, false, 0},    {P1_WINS, KeyEvent::KEY_TAB, P1_WINS, false, 0},
        {CREDITS, KeyEvent::KEY_TAB, CREDITS, false, 0},    {PLAYING, KeyEvent::KEY_g, PLAYING, false, 0},
        {READY, KeyEvent::KEY_r, READY, true, 0},           {PLAYING, KeyEvent::KEY_r, READY, true, 0},
        {P1_WINS, KeyEvent::KEY_r, READY, true, 0},         {P2_WINS, KeyEvent::KEY_r, READY, true, 0},
        {CREDITS, KeyEvent::KEY_r, READY, true, 0},         {READY, KeyEvent::KEY_ESCAPE, CREDITS, false, 0},
        {PLAYING, KeyEvent::KEY_ESCAPE, CREDITS, false, 0}, {P1_WINS, KeyEvent::KEY_ESCAPE, CREDITS, false, 0},
        {P2_WINS, KeyEvent::KEY_ESCAPE, CREDITS, false, 0}, {CREDITS, KeyEvent::KEY_ESCAPE, CREDITS, false, 0},
    };
    // For example, Tab on READY with level 4 rebuilds and expects (4 + 1) % 5 = 0, while Space in
    // PLAYING leaves the centre cell empty because no rebuild ran.
    for (const Row& r : rows) {
        const std::string what = std::string(stateName(r.from)) + " key " + std::to_string(r.key);
        gGame->state = r.from;
        // A mark that only a rebuilt board clears: the centre cube taken away.
        gGame->world->removeCube(5, 5, 5);
        // Read before the key, since earlier rows may already have moved the level.
        const int level = gGame->world->level;
        EXPECT_TRUE(down(r.key)) << what;
        EXPECT_EQ(gGame->state, r.to) << what;
        EXPECT_EQ(gGame->world->grid[5][5][5] != nullptr, r.rebuilt) << what;
        EXPECT_EQ(gGame->world->level, (level + r.levelChange) % 5) << what;
    }
}

// From level 0, five presses on READY give 1, 2, 3, 4 and then 0.
TEST_F(Keys, TabRunsThroughTheFiveLayoutsAndBack) {
    gGame->state = READY;
    for (int i = 1; i <= 5; ++i) {
        down(KeyEvent::KEY_TAB);
        EXPECT_EQ(gGame->world->level, i % 5);
    }
}

TEST_F(Keys, DirectionKeysNoteTheirFlagAlwaysAndMoveTheCursorOnlyInPlay) {
    struct Row {
        int key;
        // Pointer to the Input member the key sets, so one row can name any of the four flags on
        // either input.
        bool trov::Input::*flag;
        bool second;  // gInput2 and player 2
        bool horizontal;
        float velocity;
    } rows[] = {
        {KeyEvent::KEY_a, &trov::Input::leftHeld, false, true, -0.5f},
        {KeyEvent::KEY_d, &trov::Input::rightHeld, false, true, 0.5f},
        {KeyEvent::KEY_w, &trov::Input::upHeld, false, false, -0.5f},
        {KeyEvent::KEY_s, &trov::Input::downHeld, false, false, 0.5f},
        {KeyEvent::KEY_LEFT, &trov::Input::leftHeld, true, true, -0.5f},
        {KeyEvent::KEY_RIGHT, &trov::Input::rightHeld, true, true, 0.5f},
        {KeyEvent::KEY_UP, &trov::Input::upHeld, true, false, -0.5f},
        {KeyEvent::KEY_DOWN, &trov::Input::downHeld, true, false, 0.5f},
    };
    for (const Row& r : rows) {
        trov::Input* in = r.second ? gInput2 : gInput1;
        trov::Player* p = r.second ? p2 : p1;
        trov::Player* other = r.second ? p1 : p2;
        // A reference into the player, so the preset below and the check after the key both touch
        // the real field.
        float& vel = r.horizontal ? p->cursorVelX : p->cursorVelY;
        for (std::int32_t s : kPastRules) {
            gGame->state = s;
            vel = 0.25f;  // whatever was there before
            EXPECT_TRUE(down(r.key));
            EXPECT_TRUE(in->*r.flag) << r.key << " in " << stateName(s);
            // Only PLAYING writes the key's velocity; in the other states the 0.25 preset survives
            // the press.
            EXPECT_EQ(vel, s == PLAYING ? r.velocity : 0.25f) << r.key << " in " << stateName(s);
            EXPECT_EQ(other->cursorVelX, 0) << r.key;
            EXPECT_EQ(other->cursorVelY, 0) << r.key;
            // The release acts in every state and leaves 0 with the opposite key up.
            EXPECT_TRUE(up(r.key));
            EXPECT_FALSE(in->*r.flag) << r.key << " in " << stateName(s);
            EXPECT_EQ(vel, 0) << r.key << " in " << stateName(s);
        }
    }
    // Nothing else is steered by the flags: the inputs are those of the two players.
    EXPECT_EQ(gInput1->player, p1);
    // Both inputs are bound to the matching player, so no other object reads these flags.
    EXPECT_EQ(gInput2->player, p2);
}

TEST_F(Keys, TheLaterOfTwoOpposingKeysWinsAndItsReleaseHandsBack) {
    // The rows are built inside the test body after SetUp, so &p1->cursorVelX and &p2->cursorVelY
    // point into the live players.
    struct Row {
        int first, second;
        float* vel;
        float firstVel, secondVel;
    } rows[] = {
        {KeyEvent::KEY_a, KeyEvent::KEY_d, &p1->cursorVelX, -0.5f, 0.5f},
        {KeyEvent::KEY_d, KeyEvent::KEY_a, &p1->cursorVelX, 0.5f, -0.5f},
        {KeyEvent::KEY_w, KeyEvent::KEY_s, &p1->cursorVelY, -0.5f, 0.5f},
        {KeyEvent::KEY_s, KeyEvent::KEY_w, &p1->cursorVelY, 0.5f, -0.5f},
        {KeyEvent::KEY_LEFT, KeyEvent::KEY_RIGHT, &p2->cursorVelX, -0.5f, 0.5f},
        {KeyEvent::KEY_RIGHT, KeyEvent::KEY_LEFT, &p2->cursorVelX, 0.5f, -0.5f},
        {KeyEvent::KEY_UP, KeyEvent::KEY_DOWN, &p2->cursorVelY, -0.5f, 0.5f},
        {KeyEvent::KEY_DOWN, KeyEvent::KEY_UP, &p2->cursorVelY, 0.5f, -0.5f},
    };
    gGame->state = PLAYING;
    // Traced for a then d: a gives -0.5, d overrides it with 0.5, releasing d falls back to a's
    // -0.5, and releasing a leaves 0.
    for (const Row& r : rows) {
        down(r.first);
        EXPECT_EQ(*r.vel, r.firstVel) << r.first;
        down(r.second);
        EXPECT_EQ(*r.vel, r.secondVel) << r.first << " then " << r.second;
        up(r.second);
        EXPECT_EQ(*r.vel, r.firstVel) << r.first << " still held";
        up(r.first);
        EXPECT_EQ(*r.vel, 0) << r.first << " released too";
    }
    // A release outside play still hands the velocity to the key held.
    down(KeyEvent::KEY_a);
    // Switched to READY while a is still held, so d's press only sets its flag.
    gGame->state = READY;
    down(KeyEvent::KEY_d);
    EXPECT_EQ(p1->cursorVelX, -0.5f) << "no velocity outside play";
    up(KeyEvent::KEY_a);
    EXPECT_EQ(p1->cursorVelX, 0.5f) << "the release on the ready screen leaves d's velocity";
}

TEST_F(Keys, AVelocityHeldIntoTheNextRoundKeepsTheCursorMoving) {
    gGame->state = PLAYING;
    down(KeyEvent::KEY_d);
    // r starts a new round: the cursor is recentred to 320, but d's velocity is kept.
    down(KeyEvent::KEY_r);
    EXPECT_EQ(gGame->state, READY);
    EXPECT_EQ(p1->cursorX, 320);
    // One 10 ms update moves the cursor 5, which is 0.5 per one-millisecond step, even on the
    // ready screen.
    steps(10);
    EXPECT_EQ(p1->cursorX, 325);
    // The release sets the velocity to 0, so the next ten steps leave the cursor at 325.
    up(KeyEvent::KEY_d);
    steps(10);
    EXPECT_EQ(p1->cursorX, 325);
}

TEST_F(Keys, PlacementKeysActOnEveryScreenPastTheRules) {
    struct Row {
        int key;
        int z;  // the cell beside the centre cube that the player faces
        int colour;
    } rows[] = {{KeyEvent::KEY_1, 6, CUBE_P1_LIGHT},
                {KeyEvent::KEY_2, 6, CUBE_P1_DARK},
                {KeyEvent::KEY_LEFTBRACKET, 4, CUBE_P2_LIGHT},
                {KeyEvent::KEY_RIGHTBRACKET, 4, CUBE_P2_DARK}};
    for (std::int32_t s : kPastRules)
        for (const Row& r : rows) {
            // A fresh board for each row, so cubes placed by earlier rows are gone.
            newRound();
            gGame->state = s;
            drawFrame();
            EXPECT_TRUE(down(r.key));
            // Player 1's keys fill (5,5,6) and player 2's keys fill (5,5,4), the cells on either z
            // side of the centre cube.
            trov::WorldCube* placed = gGame->world->grid[5][5][r.z];
            ASSERT_NE(placed, nullptr) << stateName(s) << " key " << r.key;
            EXPECT_EQ(placed->colorIndex, r.colour) << stateName(s) << " key " << r.key;
            EXPECT_EQ(gGame->state, s);
        }
}

TEST_F(Keys, TheCreditsClockAddsUpOverEveryVisit) {
    gGame->state = READY;
    down(KeyEvent::KEY_ESCAPE);
    EXPECT_EQ(gGame->state, CREDITS);
    // 1500 ms on the credits, run as 93 updates of 16 ms and one of 12.
    steps(1500);
    down(KeyEvent::KEY_ESCAPE);
    EXPECT_EQ(gGame->state, CREDITS) << "Escape on the credits changes nothing";
    down(KeyEvent::KEY_r);
    EXPECT_EQ(gGame->state, READY);
    // Time on READY does not add to the credits clock.
    steps(1000);
    EXPECT_FALSE(gApp->isQuitRequested());
    down(KeyEvent::KEY_ESCAPE);
    // Back on the credits: 1500 + 499 = 1999 ms is still short of two seconds, and one more step
    // makes 2000.
    steps(499);
    EXPECT_FALSE(gApp->isQuitRequested());
    steps(1);
    EXPECT_TRUE(gApp->isQuitRequested()) << "2.0 s over both visits";
}

TEST_F(Keys, FSwitchesTheScreenModeAndPutsBothPlayersBackOnTheirHalves) {
    gGame->state = PLAYING;
    // Off-start cursors and a live velocity, to show what the switch resets and what it keeps.
    p1->cursorX = 17;
    p2->cursorY = 700;
    p1->cursorVelX = 0.5f;
    EXPECT_TRUE(down(KeyEvent::KEY_f));
    EXPECT_TRUE(gGame->fullScreen);
    EXPECT_TRUE(kit::app::getWindow()->isFullScreen());
    // The game draws into the window as the window system has it; without a window manager (the
    // virtual display) the kit itself places the window over the display.
    testing_support::dispatchFor(launched->launch(), 0.3);
    const int w = kit::app::getWindowWidth(), h = kit::app::getWindowHeight();
    EXPECT_EQ(testing_support::windowSystemSize(), (std::array<int, 2>{w, h}));
    for (trov::Player* p : {p1, p2}) {
        // Each cursor is recentred on its own half of the window: a quarter of the width across
        // and half the height down.
        EXPECT_EQ(p->cursorX, float(w / 4));
        EXPECT_EQ(p->cursorY, float(h / 2));
        EXPECT_EQ(p->cam.camera.getAspectRatio(), trov::halfWindowAspect(w, h));
    }
    EXPECT_EQ(p1->cursorVelX, 0.5f) << "the velocity stays";
    EXPECT_EQ(gGame->fbo.getWidth(), w);
    EXPECT_EQ(gGame->fbo.getHeight(), h);
    // The multisampled framebuffer is remade at the new window size and keeps 4 samples.
    EXPECT_EQ(gGame->fbo.getFormat().getSamples(), 4);

    EXPECT_TRUE(down(KeyEvent::KEY_f));
    EXPECT_FALSE(gGame->fullScreen);
    EXPECT_FALSE(kit::app::getWindow()->isFullScreen());
    testing_support::dispatchFor(launched->launch(), 0.3);
    // Back in the 1280x720 window, where the centres are 1280 / 4 = 320 and 720 / 2 = 360.
    EXPECT_EQ(kit::app::getWindowWidth(), 1280);
    EXPECT_EQ(kit::app::getWindowHeight(), 720);
    EXPECT_EQ(p1->cursorX, 320);
    EXPECT_EQ(p2->cursorY, 360);
}

TEST_F(Keys, AHeldFDoesNotStallTheFrames) {
    gGame->state = READY;
    // Frames run in one second, as the kit runs them, handling the window messages in between.
    auto framesInASecond = [&] {
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
            launched->launch().dispatchEvents();
            frame(1);
            ++frames;
        }
        return frames;
    };
    // Baseline frame count with no key traffic, measured the same way as the burst.
    const int before = framesInASecond();
    // A three-second hold at the usual auto-repeat rate: about ninety repeated key-downs, queued as
    // the window system queues them.
    for (int i = 0; i < 90; ++i) testing_support::queueKeyEvent(true, SDLK_f, 0, i > 0);
    // Counted while the queued key-downs are handled; the last argument of queueKeyEvent is true
    // for all but the first of them.
    const int after = framesInASecond();
    EXPECT_GE(after, before / 2) << "frames in the second after the burst, against the second before";
    EXPECT_FALSE(gGame->fullScreen) << "every repeat switched: an even number of them";
    // Lets the last mode change settle before the window size is read.
    testing_support::dispatchFor(launched->launch(), 0.3);
    EXPECT_EQ(kit::app::getWindowWidth(), 1280);
    EXPECT_EQ(kit::app::getWindowHeight(), 720);
}

TEST_F(Keys, TheMouseChangesNothing) {
    gGame->state = PLAYING;
    MouseEvent e(100, 100, MouseEvent::LEFT_DOWN, MouseEvent::LEFT_DOWN);
    // The press is claimed, yet the state and the cursor stay as they were; a drag is not claimed
    // at all.
    EXPECT_TRUE(gInput1->mouseDown(e));
    EXPECT_FALSE(gInput1->mouseDrag(e));
    EXPECT_EQ(gGame->state, PLAYING);
    EXPECT_EQ(p1->cursorX, 320);
    // Even on the title screen, where any key advances, a click leaves the state alone.
    gGame->state = TITLE;
    gInput1->mouseDown(e);
    EXPECT_EQ(gGame->state, TITLE);
}
