// Game controllers steering the real game: scripted joystick devices, the real gamepad library and
// the real trov::App in a real window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "gamepad/gamepad.h"
#include "input.h"
#include "joystick/joystick_script.h"
#include "objects.h"
#include "pad_input.h"
#include "player.h"
#include "world.h"
#include "pad_library.h"

namespace {

// A two-stick pad: X, Y, Z, R, U and a hat, so the right stick sits on axis slots 3 and 4. Every
// axis spans 0 to 2000, which lets a test ask for values such as exactly 0.3.
JOYCAPSW padCaps() {
    JOYCAPSW c{};
    c.wMid = 0x045e;
    c.wPid = 0x028e;
    c.wXmax = c.wYmax = c.wZmax = c.wRmax = c.wUmax = c.wVmax = 2000;
    c.wCaps = JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASPOV;
    c.wNumAxes = 5;
    c.wNumButtons = 12;
    return c;
}

constexpr std::uint32_t kCentre = 1000;

JOYINFOEX atRest() {
    JOYINFOEX r{};
    r.dwXpos = r.dwYpos = r.dwZpos = r.dwRpos = r.dwUpos = r.dwVpos = kCentre;
    r.dwPOV = JOY_POVCENTERED;
    return r;
}

int cubesOf(std::int32_t colour) {
    int n = 0;
    for (auto& plane : gGame->world->grid)
        for (auto& row : plane)
            for (trov::WorldCube* cube : row) n += cube && cube->colorIndex == colour;
    return n;
}

// The game launches only when the test says so, so that controllers can be plugged in first.
class PadInput : public GameFixture {
protected:
    void SetUp() override {
        joyScriptReset();
        kit::app::setConsole(&console);
    }

    void TearDown() override {
        if (launched) GameFixture::TearDown();
        kit::app::setConsole(nullptr);
        releaseGamePads();
        for (std::uint32_t id = 0; id < JOY_SCRIPT_MAX_IDS; ++id) joyScriptUnplug(id);
        testing_support::resetPadLibrary();
    }

    void start() { GameFixture::SetUp(); }

    static void plug(std::uint32_t joyId) {
        const JOYCAPSW caps = padCaps();
        const JOYINFOEX rest = atRest();
        joyScriptPlug(joyId, &caps, &rest);
    }
    static JOYINFOEX& pad(std::uint32_t joyId) { return *joyScriptReading(joyId); }

    // Pressed for one step, released in the next.
    void press(std::uint32_t joyId, std::uint32_t button) {
        pad(joyId).dwButtons |= 1u << button;
        update(1);
        pad(joyId).dwButtons &= ~(1u << button);
        update(1);
    }
    // Moves an axis slot of the pad (X, Y, Z, R, U: 0 to 4) to a raw reading, and runs one step.
    void tilt(std::uint32_t joyId, std::uint32_t slot, std::uint32_t raw) {
        std::uint32_t* field[] = {&pad(joyId).dwXpos, &pad(joyId).dwYpos, &pad(joyId).dwZpos, &pad(joyId).dwRpos,
                                  &pad(joyId).dwUpos};
        *field[slot] = raw;
        update(1);
    }
    // Draws a frame without time passing, so that both players pick what lies under their cursors.
    void pick() { drawFrame(0); }
    // A key event as the window system delivers it, handled at once.
    void key(bool down, SDL_Keycode sym, bool repeat = false) {
        ASSERT_TRUE(testing_support::queueKeyEvent(down, sym, 0, repeat)) << SDL_GetError();
        launched->launch().dispatchEvents();
    }

    trov::Player* p1() { return gGame->player1; }
    trov::Player* p2() { return gGame->player2; }

    std::ostringstream console;
};

}  // namespace

TEST_F(PadInput, ControllersPresentAtStartSteerPlayerOneThenTwoAndAThirdIsRefusedOnce) {
    plug(4);
    plug(1);
    plug(2);
    pad(2).dwButtons = 1u << 3;  // held at attach: only its release will be seen
    start();

    // Attached during set-up, before any frame, in joystick-id order: joy 1 is id 0 and steers player 1.
    ASSERT_EQ(gPadInputs.size(), 2u);
    EXPECT_EQ(gPadInputs.at(0), gInput1);
    EXPECT_EQ(gPadInputs.at(1), gInput2);
    EXPECT_EQ(padDevices[2]->backend->joyId, 4u);
    EXPECT_EQ(console.str(), "Only 2 players are supported!\n");

    // A release without a press changes nothing.
    pad(2).dwButtons = 0;
    update(1);
    EXPECT_EQ(gGame->state, TITLE);

    // The refused controller's events find a null input and do nothing; the lookup notes its id.
    press(4, 0);
    EXPECT_EQ(gGame->state, TITLE);
    ASSERT_EQ(gPadInputs.count(2), 1u);
    EXPECT_EQ(gPadInputs.at(2), nullptr);
    EXPECT_EQ(gPadInputs.size(), 3u);

    newRound();
    gGame->state = PLAYING;
    tilt(4, 4, 2000);
    tilt(4, 3, 0);
    EXPECT_EQ(p1()->cursorVelX, 0.0f);
    EXPECT_EQ(p2()->cursorVelX, 0.0f);
    EXPECT_EQ(p1()->cursorVelY, 0.0f);
    EXPECT_EQ(p2()->cursorVelY, 0.0f);

    // From the first step on, the mapped controllers are polled: each steers its own player.
    tilt(1, 4, 2000);
    tilt(2, 3, 0);
    EXPECT_EQ(p1()->cursorVelX, 0.5f);
    EXPECT_EQ(p2()->cursorVelY, -0.5f);
    EXPECT_EQ(p1()->cursorVelY, 0.0f);
    EXPECT_EQ(p2()->cursorVelX, 0.0f);

    EXPECT_EQ(console.str(), "Only 2 players are supported!\n") << "written at the attach and never again";
}

TEST_F(PadInput, ButtonsActAsTheScreenAllows) {
    plug(0);
    start();
    // Which state a press leads to, and whether the board is rebuilt on the way (newRound).
    struct Expect {
        std::int32_t to;
        bool rebuilt;
    };
    auto expected = [](std::int32_t from, std::uint32_t button) -> Expect {
        switch (from) {
            case TITLE: return {RULES, false};
            case RULES:
            case P1_WINS:
            case P2_WINS: return {READY, true};
            case READY:
                if (button == 7) return {PLAYING, true};
                return {READY, button == 6};
            default: return {from, false};  // PLAYING and CREDITS
        }
    };
    for (std::int32_t from : {TITLE, RULES, READY, PLAYING, P1_WINS, P2_WINS, CREDITS}) {
        for (std::uint32_t button = 0; button < 12; ++button) {
            gGame->state = from;
            gGame->creditsTime = 0;
            const std::int32_t level = gGame->world->level;
            // A hole in the centre shows whether the layout was built again.
            gGame->world->removeCube(5, 5, 5);
            const int cubes = cubesOf(CUBE_P1_LIGHT) + cubesOf(CUBE_P1_DARK);
            press(0, button);
            const Expect e = expected(from, button);
            const std::string row = "from " + std::to_string(from) + ", button " + std::to_string(button);
            EXPECT_EQ(gGame->state, e.to) << row;
            EXPECT_EQ(gGame->world->grid[5][5][5] != nullptr, e.rebuilt) << row;
            const bool nextLevel = from == READY && button == 6;
            EXPECT_EQ(gGame->world->level, nextLevel ? (level + 1) % 5 : level) << row;
            if (!e.rebuilt) {
                EXPECT_EQ(cubesOf(CUBE_P1_LIGHT) + cubesOf(CUBE_P1_DARK), cubes) << row;
            }
        }
    }
    // Button 6 runs through the five layouts and back to the first.
    gGame->world->level = 0;
    gGame->state = READY;
    for (int i = 0; i < 5; ++i) press(0, 6);
    EXPECT_EQ(gGame->world->level, 0);
    EXPECT_EQ(gGame->state, READY);
}

TEST_F(PadInput, ButtonsFourAndFivePlaceCubesOnlyWhilePlaying) {
    plug(0);
    plug(1);
    start();
    press(0, 0);
    press(1, 0);
    ASSERT_EQ(gGame->state, READY);

    // On the ready screen the picks are there, but the place buttons do nothing (unlike the keys).
    pick();
    ASSERT_NE(p1()->hitCube, nullptr);
    ASSERT_NE(p2()->hitCube, nullptr);
    press(0, 4);
    press(1, 5);
    EXPECT_EQ(colourAt(5, 5, 6), -1);
    EXPECT_EQ(colourAt(5, 5, 4), -1);

    press(0, 7);
    ASSERT_EQ(gGame->state, PLAYING);
    EXPECT_EQ(p1()->hitCube, nullptr) << "the new round empties the picks";
    press(0, 4);
    EXPECT_EQ(colourAt(5, 5, 6), -1) << "no pick, no placement";

    // Both cursors start over the white centre cube: player 1 sees its front, player 2 its back.
    pick();
    press(0, 4);
    press(1, 5);
    EXPECT_EQ(colourAt(5, 5, 6), CUBE_P1_LIGHT);
    EXPECT_EQ(colourAt(5, 5, 4), CUBE_P2_DARK);
    pick();
    press(0, 5);
    press(1, 4);
    EXPECT_EQ(colourAt(5, 5, 7), CUBE_P1_DARK);
    EXPECT_EQ(colourAt(5, 5, 3), CUBE_P2_LIGHT);
}

// The keyboard's repeats of a held place key are presses, each placing a cube on the face the last
// frame picked; a held shoulder button is one press.
TEST_F(PadInput, AHeldPlaceKeyPlacesAtEachRepeatAndAHeldButtonOnce) {
    plug(0);
    start();
    for (SDL_Keycode k : {SDLK_x, SDLK_x, SDLK_SPACE}) key(true, k), key(false, k);
    ASSERT_EQ(gGame->state, PLAYING);
    // Frames without time, so the kicks turn nothing: each cube lands in front of the last.
    for (bool repeat : {false, true, true}) {
        pick();
        key(true, SDLK_1, repeat);
    }
    key(false, SDLK_1);
    for (int z : {6, 7, 8}) EXPECT_EQ(colourAt(5, 5, z), CUBE_P1_LIGHT) << "z " << z;
    EXPECT_EQ(colourAt(5, 5, 9), -1);

    const int light = cubesOf(CUBE_P1_LIGHT);
    pad(0).dwButtons |= 1u << 4;
    for (int i = 0; i < 20; ++i) {
        pick();
        update(1);
    }
    pad(0).dwButtons &= ~(1u << 4);
    update(1);
    EXPECT_EQ(cubesOf(CUBE_P1_LIGHT), light + 1);
}

TEST_F(PadInput, SticksSetTheCursorVelocityBeyondTheDeadZoneWhilePlaying) {
    plug(0);
    start();
    newRound();
    gGame->state = PLAYING;
    // Raw readings over 0 to 2000: 1300 gives exactly 0.3 in single precision, 1290 gives 0.29.
    struct Row {
        std::uint32_t slot, raw;
        bool moves;  // false: the velocity is left as it was
        float velocity;
    } rows[] = {
        {4, 1290, true, 0.0f},  {4, 1300, true, 0.15f}, {4, 2000, true, 0.5f},  {4, 0, true, -0.5f},
        {4, 700, true, -0.15f}, {4, 710, true, 0.0f},   {3, 1290, true, 0.0f},  {3, 1300, true, 0.15f},
        {3, 0, true, -0.5f},    {3, 2000, true, 0.5f},  {0, 2000, false, 0.0f}, {1, 0, false, 0.0f},
        {2, 2000, false, 0.0f},
    };
    for (const Row& r : rows) {
        const std::string row = "slot " + std::to_string(r.slot) + ", raw " + std::to_string(r.raw);
        // Both axes pushed first, the one under test the other way, so that every reading of the
        // table changes the stick's output and the other axis shows that it is left alone.
        tilt(0, 4, r.slot == 4 && r.raw >= kCentre ? 0 : 2000);
        tilt(0, 3, r.slot == 3 && r.raw >= kCentre ? 0 : 2000);
        float& changed = r.slot == 4 ? p1()->cursorVelX : p1()->cursorVelY;
        float& other = r.slot == 4 ? p1()->cursorVelY : p1()->cursorVelX;
        const float changedBefore = changed, otherBefore = other;
        tilt(0, r.slot, r.raw);
        EXPECT_EQ(changed, r.moves ? r.velocity : changedBefore) << row;
        EXPECT_EQ(other, otherBefore) << row;
        tilt(0, 4, kCentre);
        tilt(0, 3, kCentre);
    }

    // The velocity moves the cursor step by step: ten steps at full deflection are five pixels.
    p1()->reset();
    tilt(0, 4, 2000);
    tilt(0, 3, 0);
    const float x = p1()->cursorX, y = p1()->cursorY;
    update(10);
    EXPECT_FLOAT_EQ(p1()->cursorX, x + 5.0f);
    EXPECT_FLOAT_EQ(p1()->cursorY, y - 5.0f);
}

TEST_F(PadInput, SticksDoNothingOutsidePlay) {
    plug(0);
    start();
    for (std::int32_t state : {TITLE, RULES, READY, P1_WINS, P2_WINS, CREDITS}) {
        gGame->state = state;
        gGame->creditsTime = 0;
        tilt(0, 4, 2000);
        tilt(0, 3, 0);
        EXPECT_EQ(p1()->cursorVelX, 0.0f) << "state " << state;
        EXPECT_EQ(p1()->cursorVelY, 0.0f) << "state " << state;
        tilt(0, 4, kCentre);
        tilt(0, 3, kCentre);
    }

    // A stick held still as play starts leaves the cursor until its reading changes.
    newRound();
    tilt(0, 4, 2000);
    press(0, 7);
    ASSERT_EQ(gGame->state, PLAYING);
    const float x = p1()->cursorX;
    update(10);
    EXPECT_EQ(p1()->cursorX, x);
    tilt(0, 4, 1999);
    EXPECT_GT(p1()->cursorVelX, 0.49f);
    update(10);
    EXPECT_GT(p1()->cursorX, x + 4.9f);
}

TEST_F(PadInput, AStickLetGoStopsItsCursorInEveryState) {
    plug(0);
    start();
    // A velocity left over from play, with the stick still held: a reading that is still outside
    // the dead zone leaves it, one inside (the stick let go, or nearly) stops it. The other axis,
    // pushed as well, keeps its velocity. (With a direction key held, see the table of hand-overs.)
    struct Row {
        std::uint32_t raw;
        float velocity;
    } rows[] = {{1800, 0.5f}, {0, 0.5f}, {1290, 0.0f}, {kCentre, 0.0f}};
    for (std::int32_t state : {TITLE, RULES, READY, P1_WINS, P2_WINS, CREDITS})
        for (std::uint32_t slot : {3u, 4u})
            for (const Row& r : rows) {
                gGame->state = PLAYING;
                tilt(0, 4, 2000);
                tilt(0, 3, 2000);
                gGame->state = state;
                gGame->creditsTime = 0;
                tilt(0, slot, r.raw);
                const std::string row =
                    "state " + std::to_string(state) + ", slot " + std::to_string(slot) + ", raw " + std::to_string(r.raw);
                EXPECT_EQ(slot == 4 ? p1()->cursorVelX : p1()->cursorVelY, r.velocity) << row;
                EXPECT_EQ(slot == 4 ? p1()->cursorVelY : p1()->cursorVelX, 0.5f) << row << ": the other axis";
                tilt(0, 4, kCentre);
                tilt(0, 3, kCentre);
            }

    // Held in play, newRound back to the ready screen, the stick centred there, Start: the cursor stays.
    newRound();
    gGame->state = PLAYING;
    tilt(0, 4, 2000);
    tilt(0, 3, 0);
    newRound();
    tilt(0, 4, kCentre);
    tilt(0, 3, kCentre);
    press(0, 7);
    ASSERT_EQ(gGame->state, PLAYING);
    const float x = p1()->cursorX, y = p1()->cursorY;
    for (int i = 0; i < 50; ++i) update(10);
    EXPECT_EQ(p1()->cursorX, x) << "half a second of play later";
    EXPECT_EQ(p1()->cursorY, y);
}

// Each axis of a cursor has one owner, a direction key, the stick or none, and whatever is let go,
// rests or goes hands it on to what is still held. Each row is a sequence of real input from the
// ready screen, the velocity and owner of both axes after it, and the cursor moving by them:
//   Space, R         the keys
//   Start            the pad's button 7
//   A+ A- Ar         a key pressed, released, repeated (also D, W, S)
//   X+ X- X0         the right stick full right, full left, at rest (Y: down, up, at rest)
//   Xw Xv            the stick at rest but worn: 9 % and 8 % of its travel, inside the dead zone
//   Xs               the stick partly left, 80 % of its travel
//   gone             the pad unplugged
TEST_F(PadInput, KeysAndTheStickHandEachAxisToEachOther) {
    using trov::AxisOwner;
    constexpr AxisOwner NONE = AxisOwner::NONE, MINUS = AxisOwner::MINUS_KEY, PLUS = AxisOwner::PLUS_KEY,
                        STICK = AxisOwner::STICK;
    struct Row {
        const char* what;
        const char* steps;
        float velX;
        AxisOwner ownerX;
        float velY = 0;
        AxisOwner ownerY = AxisOwner::NONE;
    } rows[] = {
        // Keys alone, as ever.
        {"a key in play", "Space D+", 0.5f, PLUS},
        {"a key held into the ready screen", "Space D+ R", 0.5f, PLUS},
        {"a key on the ready screen is only noted", "D+", 0, NONE},
        {"... until a repeat in play", "D+ Space Dr", 0.5f, PLUS},
        {"the later of two keys, and back to the first", "Space A+ D+ D-", -0.5f, MINUS},
        {"a release on the ready screen hands to the opposite key", "Space A+ R D+ A-", 0.5f, PLUS},
        {"a key let go", "Space D+ D-", 0, NONE},
        {"both keys down", "Space W+ S+", 0, NONE, 0.5f, PLUS},
        // A stick alone, as ever.
        {"a stick in play", "Space X-", -0.5f, STICK},
        {"a stick on the ready screen starts nothing", "X-", 0, NONE},
        {"a stick held as play starts waits for its next reading", "X- Start", 0, NONE},
        {"... which takes the axis", "X- Start Xs", -0.4f, STICK},
        {"... or takes it from a key let go in play", "X- Space D+ D-", -0.5f, STICK},
        {"a stick let go in play", "Space X- X0", 0, NONE},
        {"a stick held into the ready screen and let go there", "Space X- R X0", 0, NONE},
        {"a stick pushed less far on the ready screen keeps its velocity", "Space X- R Xs", -0.5f, STICK},
        {"a worn stick at rest", "Space Xw Xv Xw", 0, NONE},
        {"a pad gone in play", "Space X- Y+ gone", 0, NONE},
        {"a pad gone after r", "Space X- R gone", 0, NONE},
        // Both: the faults the owners mend.
        {"a key held on the ready screen takes over from the stick let go there", "Space X+ R A+ X0 Start", -0.5f,
         MINUS},
        {"a pad gone with the stick over a held key", "Space D+ X- gone", 0.5f, PLUS},
        {"a worn stick at rest leaves a held key alone", "Space D+ Xw Xv Xw", 0.5f, PLUS},
        {"a stick let go over a held key", "Space D+ X- X0", 0.5f, PLUS},
        {"a key tapped over a pushed stick", "Space X- D+ D-", -0.5f, STICK},
        // Both: who holds the axis otherwise.
        {"a key over a pushed stick", "Space X- D+", 0.5f, PLUS},
        {"a key's repeat takes back the axis", "Space D+ X- Dr", 0.5f, PLUS},
        {"a key let go under the stick", "Space D+ X- D-", -0.5f, STICK},
        {"a stick let go under a key", "Space X- D+ X0", 0.5f, PLUS},
        {"a stick let go over both keys: the later, d", "Space A+ D+ X- X0", 0.5f, PLUS},
        {"a stick let go over both keys: the later, w", "Space S+ W+ Y+ Y0", 0, NONE, -0.5f, MINUS},
        {"a key of the other axis takes nothing let go", "Space X- S+ X0", 0, NONE, 0.5f, PLUS},
        {"a key let go on the ready screen gives no stick the axis", "Space X- D+ R D- Space", 0, NONE},
        {"a pad gone under a key, in play", "Space X- D+ gone", 0.5f, PLUS},
        {"a pad gone under a key, after r", "Space D+ X- Dr R gone", 0.5f, PLUS},
        {"a pad gone over a key, after r", "Space X- R D+ gone", 0.5f, PLUS},
        {"a pad gone over a key, after r, then play", "Space X- R D+ gone Space", 0.5f, PLUS},
    };
    plug(0);
    start();
    for (SDL_Keycode any : {SDLK_x, SDLK_x}) key(true, any), key(false, any);  // past the title and rules
    ASSERT_EQ(gGame->state, READY);
    const std::pair<char, SDL_Keycode> letters[] = {{'A', SDLK_a}, {'D', SDLK_d}, {'W', SDLK_w}, {'S', SDLK_s}};
    // Raw readings over 0 to 2000, the centre 1000.
    const std::pair<const char*, std::uint32_t> readings[] = {{"+", 2000}, {"-", 0},   {"0", kCentre},
                                                              {"w", 1090}, {"v", 1080}, {"s", 200}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.what) + ": " + r.steps);
        std::istringstream steps(r.steps);
        for (std::string step; steps >> step;) {
            if (step == "Space" || step == "R") {
                key(true, step == "R" ? SDLK_r : SDLK_SPACE);
                key(false, step == "R" ? SDLK_r : SDLK_SPACE);
            } else if (step == "Start") {
                press(0, 7);
            } else if (step == "gone") {
                joyScriptUnplug(0);
                update(1);
                ASSERT_TRUE(gPadInputs.empty());
            } else if (step[0] == 'X' || step[0] == 'Y') {
                for (const auto& [name, raw] : readings)
                    if (step.substr(1) == name) tilt(0, step[0] == 'X' ? 4 : 3, raw);
            } else {
                for (const auto& [letter, sym] : letters)
                    if (step[0] == letter) key(step[1] != '-', sym, step[1] == 'r');
            }
        }
        EXPECT_FLOAT_EQ(p1()->cursorVelX, r.velX);
        EXPECT_EQ(gInput1->axes[trov::ACROSS].owner, r.ownerX);
        EXPECT_FLOAT_EQ(p1()->cursorVelY, r.velY);
        EXPECT_EQ(gInput1->axes[trov::DOWN].owner, r.ownerY);
        const float x = p1()->cursorX, y = p1()->cursorY;
        update(10);
        EXPECT_FLOAT_EQ(p1()->cursorX, x + 10 * r.velX) << "the cursor, ten steps later";
        EXPECT_FLOAT_EQ(p1()->cursorY, y + 10 * r.velY);

        // Everything let go, a pad plugged in and back to the ready screen, for the next row.
        if (gPadInputs.empty()) {
            plug(0);
            update(5);
            ASSERT_EQ(gPadInputs.size(), 1u);
        }
        tilt(0, 4, kCentre);
        tilt(0, 3, kCentre);
        for (const auto& [letter, sym] : letters) key(false, sym);
        key(true, SDLK_r);
        key(false, SDLK_r);
        ASSERT_EQ(gGame->state, READY);
        ASSERT_EQ(p1()->cursorVelX, 0.0f);
        ASSERT_EQ(p1()->cursorVelY, 0.0f);
    }
}

TEST_F(PadInput, EveryTenthPollRescansSoControllersArriveWhilePlaying) {
    start();
    EXPECT_EQ(gPadPollCountdown, 10);
    plug(0);
    // Called directly: nine calls only poll, the tenth scans first.
    for (int call = 1; call <= 9; ++call) {
        gInput1->pollGamepads();
        EXPECT_EQ(gPadPollCountdown, 10 - call);
    }
    EXPECT_TRUE(gPadInputs.empty());
    gInput2->pollGamepads();
    EXPECT_EQ(gPadPollCountdown, 10);
    ASSERT_EQ(gPadInputs.size(), 1u);
    EXPECT_EQ(gPadInputs.at(0), gInput1) << "the first to arrive steers player 1, whoever polled";

    // In the loop every step polls for both players, so a rescan comes every fifth step.
    plug(1);
    update(4);
    EXPECT_EQ(gPadInputs.size(), 1u);
    EXPECT_EQ(gPadPollCountdown, 2);
    update(1);
    ASSERT_EQ(gPadInputs.size(), 2u);
    EXPECT_EQ(gPadInputs.at(1), gInput2);

    press(1, 0);
    EXPECT_EQ(gGame->state, RULES) << "the newcomer steers at once";
}

TEST_F(PadInput, AnUnpluggedControllerFreesItsPlayerForTheNextOne) {
    plug(0);
    plug(1);
    start();
    newRound();
    gGame->state = PLAYING;
    tilt(0, 4, 2000);
    ASSERT_EQ(p1()->cursorVelX, 0.5f);

    testing::internal::CaptureStdout();
    joyScriptUnplug(0);
    update(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "quiet unless verbose";
    EXPECT_EQ(padDeviceCount, 1u);
    EXPECT_EQ(gGame->state, PLAYING);
    EXPECT_EQ(gPadInputs.count(0), 0u) << "player 1 is free";
    // Unplugged mid-hold: the cursor stops where it is, through a new round too.
    float x = p1()->cursorX;
    for (int i = 0; i < 10; ++i) update(10);
    EXPECT_EQ(p1()->cursorX, x) << "the cursor ran on without its controller";
    newRound();
    gGame->state = PLAYING;
    x = p1()->cursorX;
    for (int i = 0; i < 10; ++i) update(10);
    EXPECT_EQ(p1()->cursorX, x) << "and on into the next round";

    // The other controller still steers its player.
    tilt(1, 3, 2000);
    EXPECT_EQ(p2()->cursorVelY, 0.5f);

    // Back again (a flat battery, a Bluetooth drop): a new id, and player 1 again.
    plug(0);
    update(5);
    ASSERT_EQ(padDeviceCount, 2u);
    EXPECT_EQ(padDevices[1]->id, 2u);
    EXPECT_EQ(gPadInputs.at(2), gInput1);
    tilt(0, 4, 0);
    EXPECT_EQ(p1()->cursorVelX, -0.5f);
    EXPECT_EQ(console.str(), "");

    // A third is still refused while both players have one.
    plug(2);
    update(5);
    EXPECT_EQ(console.str(), "Only 2 players are supported!\n");
    gGame->state = TITLE;
    press(2, 0);
    EXPECT_EQ(gGame->state, TITLE);
}

TEST_F(PadInput, AHeldDirectionKeyKeepsItsCursorMovingWhenThePadGoes) {
    using kit::app::KeyEvent;
    start();
    // The pad drives both axes up and to the left; a key held in play drives one of them instead.
    struct Row {
        const char* what;
        int key;
        float velX, velY;  // after the pad has gone
    } rows[] = {
        {"no key", 0, 0.0f, 0.0f},
        {"s", KeyEvent::KEY_s, 0.0f, 0.5f},
        {"d", KeyEvent::KEY_d, 0.5f, 0.0f},
    };
    for (std::int32_t state : {PLAYING, READY, P1_WINS})
        for (const Row& r : rows) {
            const std::string row = "state " + std::to_string(state) + ", " + r.what + " held";
            plug(0);
            update(5);
            ASSERT_EQ(gPadInputs.size(), 1u) << row;
            newRound();
            gGame->state = PLAYING;
            tilt(0, 4, 0);
            tilt(0, 3, 0);
            if (r.key) gInput1->keyDown(KeyEvent(r.key, 0, 0, false));
            gGame->state = state;

            joyScriptUnplug(0);
            update(1);
            ASSERT_TRUE(gPadInputs.empty()) << row;
            EXPECT_EQ(p1()->cursorVelX, r.velX) << row;
            EXPECT_EQ(p1()->cursorVelY, r.velY) << row;
            const float x = p1()->cursorX, y = p1()->cursorY;
            update(10);
            EXPECT_FLOAT_EQ(p1()->cursorX, x + 10 * r.velX) << row << ": the cursor after the pad went";
            EXPECT_FLOAT_EQ(p1()->cursorY, y + 10 * r.velY) << row;
            if (r.key) gInput1->keyUp(KeyEvent(r.key, 0, 0, false));
        }
}

TEST_F(PadInput, AfterBothDroppedTheReturningControllersArePlayerOneThenTwo) {
    plug(0);
    plug(1);
    start();
    joyScriptUnplug(1);
    update(1);
    joyScriptUnplug(0);
    update(1);
    update(1);
    EXPECT_TRUE(gPadInputs.empty());
    plug(3);
    update(5);
    plug(2);
    update(5);
    EXPECT_EQ(gPadInputs.at(2), gInput1) << "the first back (joy 3) takes player 1";
    EXPECT_EQ(gPadInputs.at(3), gInput2);
    newRound();
    gGame->state = PLAYING;
    tilt(3, 4, 0);
    tilt(2, 3, 2000);
    EXPECT_EQ(p1()->cursorVelX, -0.5f);
    EXPECT_EQ(p2()->cursorVelY, 0.5f);
    EXPECT_EQ(console.str(), "");
}

TEST_F(PadInput, VerboseLinesNameEveryEvent) {
    gVerboseInput = true;
    plug(0);
    start();
    EXPECT_EQ(console.str(), "Device ID 0 attached (vendor = 1118; product = 654)\n");
    console.str("");

    joyScriptSetCounter(12345678, 0);  // 12.345678 s: written with six significant digits
    press(0, 4);
    EXPECT_EQ(gGame->state, RULES) << "verbose or not, the button acts";
    tilt(0, 4, 1300);
    tilt(0, 3, 0);
    joyScriptSetCounter(2500000, 0);
    pad(0).dwPOV = 0;  // the hat's slots come after the sticks'
    update(1);
    EXPECT_EQ(console.str(),
              "Button 4 down 1 on device 0 at 12.3457\n"
              "Button 4 up 0 on device 0 at 12.3457\n"
              "Axis 4 moved to 0.3 on device 0 at 12.3457\n"
              "Axis 3 moved to -1 on device 0 at 12.3457\n"
              "Axis 6 moved to -1 on device 0 at 2.5\n");

    // The removal goes to standard output, not the console stream.
    console.str("");
    testing::internal::CaptureStdout();
    joyScriptUnplug(0);
    update(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Device ID 0 removed\n");
    EXPECT_EQ(console.str(), "");

    // A refused controller is announced like any other, then refused.
    plug(1);
    plug(2);
    plug(3);
    update(5);
    EXPECT_EQ(console.str(),
              "Device ID 1 attached (vendor = 1118; product = 654)\n"
              "Device ID 2 attached (vendor = 1118; product = 654)\n"
              "Device ID 3 attached (vendor = 1118; product = 654)\n"
              "Only 2 players are supported!\n");
}

TEST_F(PadInput, TwoControllersPlayARoundFromTheTitleToAWin) {
    plug(0);
    plug(1);
    start();

    press(0, 3);
    EXPECT_EQ(gGame->state, RULES);
    press(1, 9);
    EXPECT_EQ(gGame->state, READY);
    // Through the other four layouts and back to the first, from either controller.
    for (std::uint32_t joy : {0u, 1u, 0u, 1u, 0u}) press(joy, 6);
    EXPECT_EQ(gGame->world->level, 0);
    press(0, 7);
    ASSERT_EQ(gGame->state, PLAYING);

    // Player 2 steers its cursor off and back with the stick: 4 pixels right, then 4 left.
    const float x2 = p2()->cursorX;
    tilt(1, 4, 2000);
    update(7);
    tilt(1, 4, 0);
    update(7);
    tilt(1, 4, kCentre);
    EXPECT_FLOAT_EQ(p2()->cursorX, x2);
    EXPECT_EQ(p1()->cursorX, float(1280 / 4)) << "player 1's cursor is not player 2's";

    // Player 1 stacks light cubes out of the white centre cube towards its camera, player 2 a dark
    // one on the far side.
    for (int i = 0; i < 3; ++i) {
        pick();
        press(0, 4);
    }
    pick();
    press(1, 5);
    EXPECT_EQ(colourAt(5, 5, 6), CUBE_P1_LIGHT);
    EXPECT_EQ(colourAt(5, 5, 7), CUBE_P1_LIGHT);
    EXPECT_EQ(colourAt(5, 5, 8), CUBE_P1_LIGHT);
    EXPECT_EQ(colourAt(5, 5, 4), CUBE_P2_DARK);

    // To reach the win fast, the test takes player 1's cubes of the layout off the board by hand.
    removePlayerOneCubes(5);
    update(1);
    ASSERT_EQ(gGame->state, PLAYING);

    // The fourth in the row completes a group: it fades for half a second, and then player 1 wins.
    pick();
    press(0, 4);
    ASSERT_EQ(colourAt(5, 5, 9), CUBE_P1_LIGHT);
    EXPECT_FALSE(gGame->world->grid[5][5][9]->alive);
    for (int frames = 0; frames < 40 && gGame->state == PLAYING; ++frames) update(16);
    EXPECT_EQ(gGame->state, P1_WINS);
    EXPECT_EQ(cubesOf(CUBE_P1_LIGHT) + cubesOf(CUBE_P1_DARK), 0);
    EXPECT_GT(cubesOf(CUBE_P2_LIGHT) + cubesOf(CUBE_P2_DARK), 0);

    // Any button of either controller leaves the win screen for a fresh board of the same layout.
    press(1, 7);
    EXPECT_EQ(gGame->state, READY);
    EXPECT_EQ(gGame->world->level, 0);
    EXPECT_EQ(colourAt(5, 5, 6), -1);
}
