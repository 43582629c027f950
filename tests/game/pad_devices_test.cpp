// The real game on the Linux joystick back end, with fake kernel joystick devices as the real drivers
// present them: two pads (and, for a DualSense, its motion-sensor node) play a whole round.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>

#include "fake_joydev.h"
#include "game_fixture.h"
#include "gamepad/gamepad.h"
#include "input.h"
#include "objects.h"
#include "pad_input.h"
#include "player.h"
#include "world.h"
#include "pad_library.h"

// Last: the kernel's KEY_ names would clash with the kit's.
#include <linux/input-event-codes.h>

namespace {

struct Pair {
    const char* what;
    fakejoy::Preset pad;
    std::optional<fakejoy::Preset> sensors;  // the second node the driver makes for each pad
};

void PrintTo(const Pair& pair, std::ostream* os) { *os << pair.what; }

class PadDevices : public GameFixture, public ::testing::WithParamInterface<Pair> {
protected:
    void SetUp() override {
        fakejoy::reset();
        kit::app::setConsole(&console);
    }
    void TearDown() override {
        if (launched) GameFixture::TearDown();
        kit::app::setConsole(nullptr);
        releaseGamePads();
        fakejoy::reset();
        testing_support::resetPadLibrary();
    }

    // A pad at js<node>, its sensors (if the driver makes them) at the node after.
    void plugPad(int node) {
        fakejoy::plug(node, GetParam().pad);
        if (GetParam().sensors) fakejoy::plug(node + 1, *GetParam().sensors);
    }
    // Pressed for one step, released in the next.
    void press(int node, std::uint16_t code) {
        fakejoy::button(node, code, true);
        update(1);
        fakejoy::button(node, code, false);
        update(1);
    }
    void stick(int node, std::uint8_t code, std::int16_t value) {
        fakejoy::axis(node, code, value);
        update(1);
    }
    void pick() { drawFrame(0); }
    trov::Player* p1() { return gGame->player1; }
    trov::Player* p2() { return gGame->player2; }

    std::ostringstream console;
};

TEST_P(PadDevices, TwoPadsPlayARoundAndAThirdIsRefusedOnce) {
    const int first = 0, second = GetParam().sensors ? 2 : 1;
    plugPad(first);
    plugPad(second);
    GameFixture::SetUp();
    ASSERT_EQ(padDeviceCount, 2u);
    EXPECT_EQ(gPadInputs.at(0), gInput1);
    EXPECT_EQ(gPadInputs.at(1), gInput2);
    EXPECT_EQ(console.str(), "") << "two pads, no refusal";

    press(first, BTN_SOUTH);
    EXPECT_EQ(gGame->state, RULES);
    press(second, BTN_EAST);
    EXPECT_EQ(gGame->state, READY);
    press(second, BTN_START);
    ASSERT_EQ(gGame->state, PLAYING);

    // Tilting the pads moves only their sensors, which steer nobody.
    if (GetParam().sensors) {
        for (int node : {first + 1, second + 1})
            for (std::uint8_t code : {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ}) stick(node, code, 30000);
        EXPECT_EQ(p1()->cursorVelX, 0.0f);
        EXPECT_EQ(p1()->cursorVelY, 0.0f);
        EXPECT_EQ(p2()->cursorVelX, 0.0f);
        EXPECT_EQ(p2()->cursorVelY, 0.0f);
    }
    // Each right stick steers its own player's cursor; the triggers steer nothing.
    stick(second, ABS_RX, 32767);
    EXPECT_EQ(p2()->cursorVelX, 0.5f);
    stick(second, ABS_RX, 0);
    stick(first, ABS_RY, -32767);
    EXPECT_EQ(p1()->cursorVelY, -0.5f);
    stick(first, ABS_RY, 0);
    stick(first, ABS_Z, 32767);
    stick(first, ABS_RZ, 32767);
    EXPECT_EQ(p1()->cursorVelX, 0.0f);
    EXPECT_EQ(p1()->cursorVelY, 0.0f);
    EXPECT_EQ(p1()->cursorX, float(1280 / 4));
    p1()->cursorY = p2()->cursorY = float(720 / 2);  // back over the centre cube after the stick moves

    // Left shoulder places a light cube in the player's colour, right shoulder a dark one.
    for (int i = 0; i < 3; ++i) {
        pick();
        press(first, BTN_TL);
    }
    pick();
    press(second, BTN_TR);
    EXPECT_EQ(colourAt(5, 5, 6), CUBE_P1_LIGHT);
    EXPECT_EQ(colourAt(5, 5, 8), CUBE_P1_LIGHT);
    EXPECT_EQ(colourAt(5, 5, 4), CUBE_P2_DARK);

    // To reach the win fast, player 1's cubes of the layout go by hand; the fourth in the row wins.
    removePlayerOneCubes(5);
    update(1);
    pick();
    press(first, BTN_TL);
    for (int frames = 0; frames < 40 && gGame->state == PLAYING; ++frames) update(16);
    EXPECT_EQ(gGame->state, P1_WINS);

    // A third pad is refused once, and its buttons do nothing.
    plugPad(4);
    update(10);
    EXPECT_EQ(console.str(), "Only 2 players are supported!\n");
    press(4, BTN_SOUTH);
    EXPECT_EQ(gGame->state, P1_WINS);
    update(20);
    EXPECT_EQ(console.str(), "Only 2 players are supported!\n") << "once";

    // The first pad drops out and comes back: player 1 again, and it leads on.
    fakejoy::unplug(first);
    update(10);
    fakejoy::plug(first, GetParam().pad);
    update(10);
    press(first, BTN_SOUTH);
    EXPECT_EQ(gGame->state, READY);
    EXPECT_EQ(console.str(), "Only 2 players are supported!\n");
}

INSTANTIATE_TEST_SUITE_P(Drivers, PadDevices,
                         ::testing::Values(Pair{"DualSense", fakejoy::dualSense(), fakejoy::dualSenseSensors()},
                                           Pair{"Xbox360", fakejoy::xbox360(), std::nullopt}),
                         [](const ::testing::TestParamInfo<Pair>& info) { return info.param.what; });

}  // namespace
