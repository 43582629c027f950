// The Linux back end: kernel axis and button maps to slots, event sequences as the joystick
// driver delivers them to readings, and the read loop's handling of the driver's answers.
#include "js_translate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <variant>
#include <vector>

namespace {

constexpr int NONE = JS_AXIS_NONE;

// Axis and button maps that drivers report through JSIOCGAXMAP and JSIOCGBTNMAP.
struct Device {
    // Label that SCOPED_TRACE and the failure messages print, so a failing case names its device.
    const char* name;
    // Position in the vector is the axis number that js_event.number carries, and the value is the
    // ABS_ code the driver reports for it. The buttons vector works the same way with key codes.
    std::vector<uint8_t> axes;
    std::vector<uint16_t> buttons;
    const char* driver = "";  // the kernel driver behind it, as sysfs names it; empty: unknown
};

// The expectations below send its ABS_RX and ABS_RY to U and R and its triggers to Z and V. Its
// guide button, kernel button 8, goes to slot 10, after the two stick clicks.
const Device xbox360{
    "Xbox 360 pad (xpad)",
    {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
    {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR},
    "xpad",
};
const Device dualSense{
    "DualSense (hid-playstation)",
    {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
    {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_TL2, BTN_TR2, BTN_SELECT, BTN_START, BTN_MODE,
     BTN_THUMBL, BTN_THUMBR},
    "playstation",
};
// The expectations below give this pad HASZ even though it has no Z slot, because its ABS_Z and
// ABS_RZ go to U and R.
const Device genericPad{
    "generic HID pad, right stick on Z and RZ",
    {ABS_X, ABS_Y, ABS_Z, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
    {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP, BTN_TOP2, BTN_PINKIE, BTN_BASE, BTN_BASE2, BTN_BASE3, BTN_BASE4},
    "hid-generic",
};
// With no driver named, the layout comes from the codes alone. The expectations put the twist
// (ABS_RZ) on Z and the throttle on R.
const Device flightStick{
    "flight stick with twist and throttle",
    {ABS_X, ABS_Y, ABS_RZ, ABS_THROTTLE, ABS_HAT0X, ABS_HAT0Y},
    {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP, BTN_TOP2, BTN_PINKIE, BTN_BASE, BTN_BASE2, BTN_BASE3, BTN_BASE4,
     BTN_BASE5, BTN_BASE6},
};
// Its four BTN_DPAD_ codes go to the d-pad targets and not to numbered slots, so only 8 of its 12
// buttons are counted.
const Device dpadButtons{
    "pad whose d-pad is buttons",
    {ABS_X, ABS_Y, ABS_RX, ABS_RY},
    {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT, BTN_TL, BTN_TR, BTN_SELECT,
     BTN_START},
};
// Two buttons with one d-pad code (a remap, or a pad with two d-pads).
const Device dpadTwice{
    "pad with two d-pad up buttons",
    {ABS_X, ABS_Y},
    {BTN_A, BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT, BTN_DPAD_UP},
};
// The expectations report 8 buttons even though it has 4, because select and start land in slots 6
// and 7.
const Device nesPad{"two-button pad", {ABS_X, ABS_Y}, {BTN_A, BTN_B, BTN_SELECT, BTN_START}};

// Codes that hid-generic gives report buttons 1 to count: from `first` for the first 16, then from
// BTN_TRIGGER_HAPPY.
std::vector<uint16_t> reportButtons(uint16_t first, uint16_t count) {
    std::vector<uint16_t> codes;
    // Worked example: reportButtons(BTN_JOYSTICK, 36) gives BTN_JOYSTICK to BTN_JOYSTICK + 15,
    // then BTN_TRIGGER_HAPPY to BTN_TRIGGER_HAPPY + 19.
    for (uint16_t n = 0; n < count; ++n)
        codes.push_back(static_cast<uint16_t>(n < 16 ? first + n : BTN_TRIGGER_HAPPY + (n - 16)));
    return codes;
}
const Device genericPadRxRy{
    "generic HID pad, right stick on RX and RY, no Z or RZ",
    {ABS_X, ABS_Y, ABS_RX, ABS_RY, ABS_HAT0X, ABS_HAT0Y},
    reportButtons(BTN_GAMEPAD, 12),
    "hid-generic",
};
const Device genericThrottle{
    "generic HID throttle with 36 buttons",
    {ABS_X, ABS_Y, ABS_RZ, ABS_THROTTLE, ABS_HAT0X, ABS_HAT0Y},
    reportButtons(BTN_JOYSTICK, 36),
    "hid-generic",
};

// 0, 1, ... count − 1, then `dropped` of JS_BUTTON_NONE.
std::vector<int> inOrder(int count, int dropped = 0) {
    std::vector<int> targets;
    for (int i = 0; i < count; ++i) targets.push_back(i);
    // Example: inOrder(32, 4) is 0 to 31 followed by four JS_BUTTON_NONE, one target for each of
    // the throttle's 36 buttons.
    targets.insert(targets.end(), size_t(dropped), JS_BUTTON_NONE);
    return targets;
}

// Forty buttons, eight more than the 32 bits that a reading's button mask holds.
Device manyButtons() {
    Device d{"forty buttons", {ABS_X, ABS_Y}, {}};
    for (uint16_t i = 0; i < 40; ++i) d.buttons.push_back(BTN_TRIGGER_HAPPY1 + i);
    return d;
}

// Builds a map the way the back end would: first jsLayoutOf picks a layout from the driver name
// and the button codes, then jsMapBuild places the axes and buttons using that layout.
JsMap build(const Device& d) {
    JsMap map;
    jsMapBuild(&map, static_cast<uint8_t>(d.axes.size()), d.axes.data(), static_cast<uint16_t>(d.buttons.size()),
               d.buttons.data(), jsLayoutOf(d.driver, static_cast<uint16_t>(d.buttons.size()), d.buttons.data()));
    return map;
}

// Short names for slot targets, so the expectation tables line up with the device lists.
constexpr int X = JS_AXIS_X, Y = JS_AXIS_Y, Z = JS_AXIS_Z, R = JS_AXIS_R, U = JS_AXIS_U, V = JS_AXIS_V,
              HX = JS_AXIS_HAT_X, HY = JS_AXIS_HAT_Y;
constexpr int UP = JS_BUTTON_DPAD_UP, DOWN = JS_BUTTON_DPAD_DOWN, LEFT = JS_BUTTON_DPAD_LEFT,
              RIGHT = JS_BUTTON_DPAD_RIGHT;
constexpr uint32_t HASZ = JOYCAPS_HASZ, HASR = JOYCAPS_HASR, HASU = JOYCAPS_HASU, HASV = JOYCAPS_HASV,
                   HASPOV = JOYCAPS_HASPOV;

// For each device, checks the caps bits, the slot counts and the target of every kernel axis and
// button. It then checks that jsMapCaps copies these into JOYCAPSW along with the raw range.
TEST(JsMap, PlacesAxesAndButtonsAsTheWindowsJoystickInterfaceWould) {
    // numAxes counts slots and not kernel axes. Hat axes feed the point of view and set HASPOV, so
    // the Xbox pad's 8 kernel axes give 6.
    struct Case {
        Device device;
        uint32_t caps, numAxes, numButtons;
        std::vector<int> axisTargets, buttonTargets;
    } cases[] = {
        {xbox360,
         HASZ | HASR | HASU | HASV | HASPOV,
         6,
         11,
         {X, Y, Z, U, R, V, HX, HY},
         {0, 1, 2, 3, 4, 5, 6, 7, 10, 8, 9}},
        {dualSense,
         HASZ | HASR | HASU | HASV | HASPOV,
         6,
         13,
         {X, Y, Z, U, R, V, HX, HY},
         {0, 1, 2, 3, 4, 5, 10, 11, 6, 7, 12, 8, 9}},
        // Z is stated without an axis behind it, so the right stick keeps slots 3 and 4.
        {genericPad, HASZ | HASR | HASU | HASPOV, 5, 10, {X, Y, U, R, HX, HY}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {flightStick, HASZ | HASR | HASPOV, 4, 12, {X, Y, Z, R, HX, HY}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {dpadButtons, HASZ | HASR | HASU | HASPOV, 5, 8, {X, Y, U, R}, {0, 1, 2, 3, UP, DOWN, LEFT, RIGHT, 4, 5, 6, 7}},
        {nesPad, 0, 2, 8, {X, Y}, {0, 1, 6, 7}},
        // Without a Z/RZ pair, hid-generic's RX/RY are the right stick, not triggers.
        {genericPadRxRy, HASZ | HASR | HASU | HASPOV, 5, 12, {X, Y, U, R, HX, HY}, inOrder(12)},
        // Report button n past 16 is BTN_TRIGGER_HAPPY + n − 17, still button n − 1; past 32 none.
        {genericThrottle, HASZ | HASR | HASPOV, 4, 32, {X, Y, Z, R, HX, HY}, inOrder(32, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.name);
        JsMap map = build(c.device);
        EXPECT_EQ(map.caps, c.caps);
        EXPECT_EQ(map.numAxes, c.numAxes);
        EXPECT_EQ(map.numButtons, c.numButtons);
        // Targets are compared over axisCount and buttonCount, the kernel's own counts, and not
        // over the slot counts.
        EXPECT_EQ(std::vector<int>(map.axisTarget, map.axisTarget + map.axisCount), c.axisTargets);
        EXPECT_EQ(std::vector<int>(map.buttonTarget, map.buttonTarget + map.buttonCount), c.buttonTargets);

        // Zero-initialised, so every field the test checks must have been written by jsMapCaps.
        JOYCAPSW caps{};
        jsMapCaps(&map, &caps);
        EXPECT_EQ(caps.wNumAxes, c.numAxes);
        EXPECT_EQ(caps.wNumButtons, c.numButtons);
        EXPECT_EQ(caps.wCaps, c.caps);
        EXPECT_EQ(caps.wRmin, JS_RAW_MIN);
        EXPECT_EQ(caps.wUmax, JS_RAW_MAX);
    }
}

// Buttons 0 to 31 keep their index, 32 to 39 get JS_BUTTON_NONE, and numButtons stops at 32.
TEST(JsMap, ButtonsPastTheReadingsThirtyTwoAreDropped) {
    JsMap map = build(manyButtons());
    EXPECT_EQ(map.numButtons, 32u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(map.buttonTarget[i], i < 32 ? i : JS_BUTTON_NONE) << "button " << i;
}

// The initializer follows js_event's field order: time, value, type, number. Time is always 0
// here.
js_event ev(uint8_t type, uint8_t number, int16_t value) { return js_event{0, value, type, number}; }
js_event axis(uint8_t n, int16_t v) { return ev(JS_EVENT_AXIS, n, v); }
js_event button(uint8_t n, int16_t v) { return ev(JS_EVENT_BUTTON, n, v); }

// What the driver sends first after the device is opened: the state of every button and axis.
std::vector<js_event> initialBurst(size_t buttons, const std::vector<int16_t>& axes) {
    std::vector<js_event> events;
    // Reports buttons first and then axes, each flagged JS_EVENT_INIT. Every button is reported as
    // released.
    for (size_t i = 0; i < buttons; ++i)
        events.push_back(ev(JS_EVENT_BUTTON | JS_EVENT_INIT, static_cast<uint8_t>(i), 0));
    for (size_t i = 0; i < axes.size(); ++i)
        events.push_back(ev(JS_EVENT_AXIS | JS_EVENT_INIT, static_cast<uint8_t>(i), axes[i]));
    return events;
}

// Takes the left operand by value, so appending to a shared burst such as xboxOpen leaves that
// burst unchanged.
std::vector<js_event> operator+(std::vector<js_event> a, const std::vector<js_event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The eight JOYINFOEX fields the tests check, compared all at once through the defaulted ==.
struct Reading {
    uint32_t x, y, z, r, u, v, buttons, pov;
    bool operator==(const Reading&) const = default;
};

// Lets gtest print a Reading when EXPECT_EQ fails, with the button mask in hex.
std::ostream& operator<<(std::ostream& o, const Reading& r) {
    return o << "X " << r.x << " Y " << r.y << " Z " << r.z << " R " << r.r << " U " << r.u << " V " << r.v
             << " buttons 0x" << std::hex << r.buttons << std::dec << " pov " << r.pov;
}

// Each call builds a fresh map and a reset state, so no case sees another's events.
Reading replay(const Device& d, const std::vector<js_event>& events) {
    JsMap map = build(d);
    JsState state;
    jsStateReset(&state);
    for (const js_event& e : events) jsStateApply(&map, &state, &e);
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    jsStateReading(&state, &info);
    EXPECT_EQ(info.dwSize, sizeof info) << "the caller's fields stay";
    // dwButtonNumber must be the number of bits set in dwButtons, that is, the number of buttons
    // held down.
    EXPECT_EQ(info.dwButtonNumber, static_cast<uint32_t>(__builtin_popcount(info.dwButtons)));
    return {info.dwXpos, info.dwYpos, info.dwZpos, info.dwRpos, info.dwUpos, info.dwVpos, info.dwButtons, info.dwPOV};
}

constexpr uint32_t C = JS_RAW_CENTRE;

// The raw values fit raw = value + 32768: -32768 gives 0, -32767 gives 1 and 32767 gives 65535.
// After a reset every axis reads C and the POV reads 65535. Cases with no initial burst therefore
// leave the triggers at C, not 1. The POV is in hundredths of a degree clockwise from up, and a
// negative hat Y means up.
TEST(JsState, EventSequencesGiveReadings) {
    // Triggers rest at the bottom of their range.
    const auto xboxOpen = initialBurst(11, {0, 0, -32767, 0, 0, -32767, 0, 0});
    struct Case {
        const char* what;
        const Device& device;
        std::vector<js_event> events;
        Reading reading;
    } cases[] = {
        {"nothing yet", xbox360, {}, {C, C, C, C, C, C, 0, 65535}},
        {"opened, at rest", xbox360, xboxOpen, {C, C, 1, C, C, 1, 0, 65535}},
        {"opened with A held and the left stick left",
         xbox360,
         xboxOpen + std::vector<js_event>{ev(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1),
                                          ev(JS_EVENT_AXIS | JS_EVENT_INIT, 0, -32767)},
         {1, C, 1, C, C, 1, 0x1, 65535}},
        {"right stick right and up",
         xbox360,
         xboxOpen + std::vector<js_event>{axis(3, 32767), axis(4, -32767)},
         {C, C, 1, 1, 65535, 1, 0, 65535}},
        {"triggers pulled",
         xbox360,
         xboxOpen + std::vector<js_event>{axis(2, 32767), axis(5, 0)},
         {C, C, 65535, C, C, C, 0, 65535}},
        {"start, select, start released",
         xbox360,
         xboxOpen + std::vector<js_event>{button(7, 1), button(6, 1), button(7, 0)},
         {C, C, 1, C, C, 1, 1u << 6, 65535}},
        {"shoulders and guide",
         xbox360,
         xboxOpen + std::vector<js_event>{button(4, 1), button(5, 1), button(8, 1)},
         {C, C, 1, C, C, 1, (1u << 4) | (1u << 5) | (1u << 10), 65535}},
        {"hat up-right",
         xbox360,
         xboxOpen + std::vector<js_event>{axis(6, 32767), axis(7, -32767)},
         {C, C, 1, C, C, 1, 0, 4500}},
        {"hat up-right, then right let go",
         xbox360,
         xboxOpen + std::vector<js_event>{axis(6, 32767), axis(7, -32767), axis(6, 0)},
         {C, C, 1, C, C, 1, 0, 0}},
        {"hat down-left",
         xbox360,
         xboxOpen + std::vector<js_event>{axis(6, -32767), axis(7, 32767)},
         {C, C, 1, C, C, 1, 0, 22500}},
        {"the whole signed range",
         xbox360,
         xboxOpen + std::vector<js_event>{axis(0, -32768), axis(1, 32767)},
         {0, 65535, 1, C, C, 1, 0, 65535}},
        {"numbers past the device's counts and unknown types",
         xbox360,
         xboxOpen + std::vector<js_event>{axis(8, 32767), axis(200, 1), button(11, 1), button(255, 1), ev(0x04, 0, 1)},
         {C, C, 1, C, C, 1, 0, 65535}},
        {"generic pad's right stick",
         genericPad,
         std::vector<js_event>{axis(2, 32767), axis(3, 32767)},
         {C, C, C, 65535, 65535, C, 0, 65535}},
        {"d-pad buttons up and right",
         dpadButtons,
         std::vector<js_event>{button(4, 1), button(7, 1)},
         {C, C, C, C, C, C, 0, 4500}},
        {"d-pad buttons up and down cancel",
         dpadButtons,
         std::vector<js_event>{button(4, 1), button(5, 1)},
         {C, C, C, C, C, C, 0, 65535}},
        {"d-pad buttons up, down and left",
         dpadButtons,
         std::vector<js_event>{button(4, 1), button(5, 1), button(6, 1)},
         {C, C, C, C, C, C, 0, 27000}},
        {"d-pad buttons and start",
         dpadButtons,
         std::vector<js_event>{button(7, 1), button(11, 1), button(7, 0)},
         {C, C, C, C, C, C, 1u << 7, 65535}},
        {"two up buttons, one let go: still up",
         dpadTwice,
         std::vector<js_event>{button(1, 1), button(5, 1), button(1, 0)},
         {C, C, C, C, C, C, 0, 0}},
        {"two up buttons, the other let go: still up",
         dpadTwice,
         std::vector<js_event>{button(1, 1), button(5, 1), button(5, 0)},
         {C, C, C, C, C, C, 0, 0}},
        {"two up buttons, both let go",
         dpadTwice,
         std::vector<js_event>{button(1, 1), button(5, 1), button(5, 0), button(1, 0)},
         {C, C, C, C, C, C, 0, 65535}},
        {"one up button pressed twice, let go once",
         dpadTwice,
         std::vector<js_event>{button(1, 1), button(1, 1), button(1, 0), button(4, 1)},
         {C, C, C, C, C, C, 0, 9000}},
        {"throttle forward",
         flightStick,
         std::vector<js_event>{axis(3, 32767), axis(2, -32767)},
         {C, C, 1, 65535, C, C, 0, 65535}},
        {"buttons past 32",
         manyButtons(),
         std::vector<js_event>{button(31, 1), button(35, 1)},
         {C, C, C, C, C, C, 1u << 31, 65535}},
    };
    // The device name and case description are attached to each failure, because every case runs
    // in one loop.
    for (const Case& c : cases) EXPECT_EQ(replay(c.device, c.events), c.reading) << c.device.name << ": " << c.what;
}

TEST(JsState, HatDirectionsGivePointOfViewValues) {
    // Rows are y from -1 to 1 and columns are x from -1 to 1. The centre gives 65535, and each
    // step clockwise adds 4500. For example, x -1 with y -1 (up-left) gives 31500.
    const uint32_t expected[3][3] = {{31500, 0, 4500}, {27000, 65535, 9000}, {22500, 18000, 13500}};
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) EXPECT_EQ(jsHatToPov(x, y), expected[y + 1][x + 1]) << "x " << x << " y " << y;
}

// A read(2) stand-in that answers with scripted steps: a batch of events or an errno.
struct ScriptedReads {
    // Each step is either a batch of events returned whole in one call, or an errno to fail with.
    std::vector<std::variant<std::vector<js_event>, int>> steps;
    // Index of the next step to answer with.
    size_t next = 0;
    std::vector<size_t> sizes;  // what each call asked for
};

// Records the size each call asks for and answers with the next step. Once the script runs out, it
// fails with EAGAIN, so any further read looks like an empty queue. It checks that each batch fits
// the caller's buffer.
ssize_t scriptedRead(void* context, void* buffer, size_t size) {
    auto* s = static_cast<ScriptedReads*>(context);
    s->sizes.push_back(size);
    if (s->next >= s->steps.size()) {
        errno = EAGAIN;
        return -1;
    }
    const auto& step = s->steps[s->next++];
    if (const int* error = std::get_if<int>(&step)) {
        errno = *error;
        return -1;
    }
    const auto& events = std::get<std::vector<js_event>>(step);
    size_t bytes = events.size() * sizeof(js_event);
    EXPECT_LE(bytes, size);
    memcpy(buffer, events.data(), bytes);
    return static_cast<ssize_t>(bytes);
}

std::vector<js_event> presses(size_t n) {
    std::vector<js_event> events;
    // Cycles through the Xbox pad's 11 buttons, so 32 presses set bits 0 to 10, giving 0x7FF.
    for (size_t i = 0; i < n; ++i) events.push_back(button(static_cast<uint8_t>(i % 11), 1));
    return events;
}

// The cases show the drain reading 32 events at a time. A shorter answer ends the drain, so the
// ENODEV after two presses is never read. A full answer leads to one more read. EINTR is retried
// and counts as a read. ENODEV gives JOYERR_UNPLUGGED and EIO gives JOYERR_NOCANDO, while events
// already applied stay in the state. A flood stops after two full reads.
TEST(JsDrain, TellsNoDataFromGoneAndReadsEverythingPending) {
    using Step = std::variant<std::vector<js_event>, int>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        uint32_t result;
        size_t reads;
        uint32_t buttons;
    } cases[] = {
        {"nothing pending", {EAGAIN}, JOYERR_NOERROR, 1, 0},
        {"a few events: a short read means the queue is empty", {presses(2), ENODEV}, JOYERR_NOERROR, 1, 0x3},
        {"interrupted, then events", {EINTR, presses(1)}, JOYERR_NOERROR, 2, 0x1},
        {"a full buffer, then more", {presses(32), std::vector<js_event>{button(0, 0)}}, JOYERR_NOERROR, 2, 0x7FE},
        {"a full buffer, then nothing", {presses(32), EAGAIN}, JOYERR_NOERROR, 2, 0x7FF},
        {"gone", {ENODEV}, JOYERR_UNPLUGGED, 1, 0},
        {"gone after a full buffer", {presses(32), ENODEV}, JOYERR_UNPLUGGED, 2, 0x7FF},
        // A device whose queue never empties: the drain stops at the kernel's queue length.
        {"a flood", {presses(32), presses(32), presses(32), presses(32)}, JOYERR_NOERROR, 2, 0x7FF},
        {"another failure", {EIO}, JOYERR_NOCANDO, 1, 0},
    };
    // One map serves every case, while each case gets a fresh script and a reset state.
    JsMap map = build(xbox360);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedReads reads{c.steps, 0, {}};
        JsState state;
        jsStateReset(&state);
        EXPECT_EQ(jsDrain(&map, &state, scriptedRead, &reads), c.result);
        EXPECT_EQ(reads.sizes.size(), c.reads);
        EXPECT_EQ(state.buttons, c.buttons);
        for (size_t size : reads.sizes) {
            // Every request must be a whole number of js_event records.
            EXPECT_EQ(size % sizeof(js_event), 0u);
            EXPECT_NE(size, sizeof(JS_DATA_TYPE)) << "that size asks for the driver's old interface";
        }
    }
}

// Checks that each of these fails with JOYERR_PARMS: an index equal to joyGetNumDevs(), a null
// info pointer, a dwSize of 12, and a caps size of 728.
TEST(JoystickLinux, RejectsBadArgumentsAndReportsMissingDevices) {
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    EXPECT_EQ(joyGetPosEx(joyGetNumDevs(), &info), JOYERR_PARMS);
    EXPECT_EQ(joyGetPosEx(0, nullptr), JOYERR_PARMS);
    JOYINFOEX small{};
    small.dwSize = 12;
    EXPECT_EQ(joyGetPosEx(0, &small), JOYERR_PARMS);
    JOYCAPSW caps{};
    EXPECT_EQ(joyGetDevCapsW(0, &caps, 728), JOYERR_PARMS);

    // The highest valid index. A missing device node there must give JOYERR_UNPLUGGED and not
    // JOYERR_PARMS, so the test is skipped where that node exists.
    const uint32_t last = joyGetNumDevs() - 1;
    struct stat st;
    const std::string node = "/dev/input/js" + std::to_string(last);
    if (stat(node.c_str(), &st) == 0) GTEST_SKIP() << node << " exists on this machine";
    EXPECT_EQ(joyGetPosEx(last, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(joyGetDevCapsW(last, &caps, sizeof caps), JOYERR_UNPLUGGED);
}

// A frequency of 10^9 means the counter ticks in nanoseconds. Two reads in a row must never go
// backwards.
TEST(JoystickLinux, CounterIsMonotonicNanoseconds) {
    int64_t frequency = 0, a = 0, b = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 1000000000);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_LE(a, b);
}

}  // namespace
