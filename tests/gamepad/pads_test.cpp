// Controller scan and polling on the scripted joystick back end.
#include "gamepad/gamepad.h"
#include "joystick/joystick_script.h"

#include "alloc_count.h"
#include "pad_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Capability bits for an ordinary pad: Z, R and U axes plus a hat, with no V. caps() pairs this
// with five axes, which are X and Y plus Z, R and U.
constexpr uint32_t kGamepad = JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASPOV;

// Builds the capabilities that a scripted joystick reports. Every axis spans 0..65535, so rest()'s
// 32768 sits half a step above centre. Tests change the bits, the axis count and the button count
// here, or patch single ranges on the result afterwards.
JOYCAPSW caps(uint32_t bits = kGamepad, uint32_t axes = 5, uint32_t buttons = 10) {
    JOYCAPSW c{};
    c.wMid = 0x045e;
    c.wPid = 0x028e;
    c.wXmax = c.wYmax = c.wZmax = c.wRmax = c.wUmax = c.wVmax = 65535;
    c.wCaps = bits;
    c.wNumAxes = axes;
    c.wNumButtons = buttons;
    return c;
}

// A reading with every axis at 32768, the hat centred and no button down. With caps() ranges this
// is a resting pad, so nothing in it changes when it is polled again.
JOYINFOEX rest() {
    JOYINFOEX r{};
    r.dwXpos = r.dwYpos = r.dwZpos = r.dwRpos = r.dwUpos = r.dwVpos = 32768;
    r.dwPOV = JOY_POVCENTERED;
    return r;
}

// Logs every event as text ("attached 0", "down 0 4", "axis 0 3 -1") and checks, at each
// event, what listeners are promised about the device record.
struct Recorder {
    // Holds the text of each event in the order it arrives. times gets an entry only for button
    // and axis events, because attach and removal carry no time stamp here.
    std::vector<std::string> events;
    std::vector<double> times;
    int broken = 0;  // promises that did not hold

    // Every format receives all three values in order (device id, index, value) and uses as many
    // as it names. The 64-byte buffer truncates longer text.
    void log(const char* format, uint32_t a, uint32_t b = 0, double v = 0) {
        char text[64];
        snprintf(text, sizeof text, format, a, b, v);
        events.push_back(text);
    }
};

// Listener on a device's own hub, subscribed by onShared. The sender must be the device itself,
// and the record must already hold the new state when the listener runs. Each breach adds one to
// broken.
bool onDevice(void* sender, const char* name, void* payload, void* context) {
    auto* r = static_cast<Recorder*>(context);
    if (strcmp(name, GAMEPAD_EVENT_AXIS_MOVED) == 0) {
        auto* e = static_cast<PadAxisEvent*>(payload);
        r->log("axis %u %u %g", e->device->id, e->axis, e->value);
        r->times.push_back(e->time);
        // Exact float comparison: the event must carry the very value stored in axisValues.
        r->broken += sender != e->device || e->device->axisValues[e->axis] != e->value;
    } else {
        auto* e = static_cast<PadButtonEvent*>(payload);
        r->log(e->pressed ? "down %u %u" : "up %u %u", e->device->id, e->button);
        r->times.push_back(e->time);
        // A button event is counted as broken if the stored state differs from the event, or if
        // pressed disagrees with the event's name. A down event must carry true and an up event
        // false.
        r->broken += sender != e->device || e->device->buttonPressed[e->button] != e->pressed ||
                     e->pressed != (strcmp(name, GAMEPAD_EVENT_BUTTON_DOWN) == 0);
    }
    return true;
}

// Linear search of the global list. It lets onShared check that a device is still listed when its
// attach or removal is announced.
bool listedNow(const PadDevice* d) {
    for (uint32_t i = 0; i < padDeviceCount; ++i)
        if (padDevices[i] == d) return true;
    return false;
}

// Listener on the shared hub, which sends with a null sender and the device as payload. On attach
// it subscribes onDevice to all three of the device's own events, so every later button or axis
// change of that device is recorded.
bool onShared(void* sender, const char* name, void* payload, void* context) {
    auto* r = static_cast<Recorder*>(context);
    auto* d = static_cast<PadDevice*>(payload);
    // At attach the device must already be in padDevices. At removal it must still be there.
    r->broken += sender != nullptr || !listedNow(d);
    if (strcmp(name, GAMEPAD_EVENT_DEVICE_ATTACHED) == 0) {
        r->log("attached %u", d->id);
        for (const char* event : {GAMEPAD_EVENT_BUTTON_DOWN, GAMEPAD_EVENT_BUTTON_UP, GAMEPAD_EVENT_AXIS_MOVED})
            d->hub->addListener(d->hub, event, onDevice, r);
    } else {
        r->log("removed %u", d->id);
    }
    return true;
}

using Events = std::vector<std::string>;

// Each test starts with an empty joystick script and onShared registered on the shared hub. Each
// test ends with every scripted id unplugged and the library reset, so device ids start again from
// 0.
class Pads : public ::testing::Test {
protected:
    Recorder rec;

    void SetUp() override {
        joyScriptReset();
        PadEventHub* s = sharedPadHub();
        s->addListener(s, GAMEPAD_EVENT_DEVICE_ATTACHED, onShared, &rec);
        s->addListener(s, GAMEPAD_EVENT_DEVICE_REMOVED, onShared, &rec);
    }

    void TearDown() override {
        // Runs after every test, so any test also fails if a listener saw a device record that
        // broke its promises.
        EXPECT_EQ(rec.broken, 0) << "a listener saw a device record that broke its promises";
        PadEventHub* s = sharedPadHub();
        s->removeListener(s, GAMEPAD_EVENT_DEVICE_ATTACHED, onShared);
        s->removeListener(s, GAMEPAD_EVENT_DEVICE_REMOVED, onShared);
        for (uint32_t id = 0; id < JOY_SCRIPT_MAX_IDS; ++id) joyScriptUnplug(id);
        testing_support::resetPadLibrary();
    }

    // Puts c and r into the script for joyId. The defaults give a resting pad with caps()
    // capabilities.
    static void plug(uint32_t joyId, JOYCAPSW c = caps(), JOYINFOEX r = rest()) { joyScriptPlug(joyId, &c, &r); }
    // A reference into the script's stored reading, so writing a field changes what the next poll
    // reads.
    static JOYINFOEX& reading(uint32_t joyId) { return *joyScriptReading(joyId); }

    // Returns the events recorded so far and empties both logs. The clear after the move leaves
    // rec.events empty.
    Events take() {
        Events e = std::move(rec.events);
        rec.events.clear();
        rec.times.clear();
        return e;
    }
    Events poll() {
        pollPads();
        return take();
    }
    Events scan() {
        scanPads();
        return take();
    }
};

// Before startPads, scan and poll do nothing. startPads attaches what is already plugged, but a
// second startPads does not scan again, so joystick 1 shows up only with an explicit scanPads.
TEST_F(Pads, NothingRunsBeforeStartAndStartScansOnce) {
    plug(0);
    EXPECT_EQ(scan(), Events{});
    EXPECT_EQ(poll(), Events{});
    EXPECT_EQ(padDeviceCount, 0u);

    startPads();
    EXPECT_EQ(take(), Events{"attached 0"});
    plug(1);
    startPads();
    EXPECT_EQ(take(), Events{});
    EXPECT_EQ(scan(), Events{"attached 1"});
}

// At the first scan, ids follow joystick order, so joyId 1 gets id 0 and joyId 3 gets id 1. Later
// joysticks are appended with the next id. A joystick unplugged and plugged again becomes device
// 3, not device 0 again.
TEST_F(Pads, IdsFollowJoystickOrderAndAreNeverReused) {
    plug(3);
    plug(1);
    startPads();
    EXPECT_EQ(take(), (Events{"attached 0", "attached 1"}));
    EXPECT_EQ(padDevices[0]->backend->joyId, 1u);
    EXPECT_EQ(padDevices[1]->backend->joyId, 3u);
    EXPECT_EQ(scan(), Events{}) << "a listed device is not attached again";

    plug(0);
    EXPECT_EQ(scan(), Events{"attached 2"});
    EXPECT_EQ(padDevices[2]->backend->joyId, 0u) << "appended, whatever its joystick id";

    joyScriptUnplug(1);
    EXPECT_EQ(poll(), Events{"removed 0"});
    plug(1);
    EXPECT_EQ(scan(), Events{"attached 3"}) << "plugged in again is a new device";
}

// The held reading has X at 0, buttons 0 and 3 down (0x9) and the hat at 9000. The record still
// starts with every value at zero and every button up, while the backend keeps the reading as its
// previous one.
TEST_F(Pads, DeviceRecordAtAttach) {
    JOYINFOEX held = rest();
    held.dwXpos = 0;       // stick pushed left
    held.dwButtons = 0x9;  // two buttons down
    held.dwPOV = 9000;
    plug(0, caps(kGamepad, 5, 12), held);
    startPads();
    EXPECT_EQ(take(), Events{"attached 0"});

    ASSERT_EQ(padDeviceCount, 1u);
    const PadDevice* d = padDevices[0];
    EXPECT_EQ(d->id, 0u);
    EXPECT_EQ(d->label, nullptr);
    EXPECT_EQ(d->vendor, 0x045e);
    EXPECT_EQ(d->product, 0x028e);
    // Five axes plus a slot each for the hat's x and y gives seven.
    EXPECT_EQ(d->axisCount, 7u) << "five axes and the hat's two";
    EXPECT_EQ(d->buttonCount, 12u);
    for (uint32_t i = 0; i < d->axisCount; ++i) EXPECT_EQ(d->axisValues[i], 0.0f) << "slot " << i;
    for (uint32_t i = 0; i < d->buttonCount; ++i) EXPECT_FALSE(d->buttonPressed[i]) << "button " << i;
    EXPECT_EQ(d->hub->owner, d);
    // Three listeners: the ones onShared added for button down, button up and axis moved.
    EXPECT_EQ(d->hub->count, 3);
    EXPECT_EQ(d->backend->previous.dwButtons, 0x9u);
    EXPECT_EQ(poll(), Events{}) << "what is held at attach is not reported";
}

// Slots are handed out in the order X, Y, Z, R, U, V, hat x, hat y, and an absent capability takes
// no slot (-1). For example, HASR|HASU gives X 0, Y 1, R 2, U 3.
TEST_F(Pads, SlotsFollowTheCapabilityBits) {
    struct Case {
        uint32_t bits;
        int32_t x, y, z, r, u, v, hatX, hatY;
    } cases[] = {
        {JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASPOV, 0, 1, 2, 3, 4, -1, 5, 6},
        {JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASPOV, 0, 1, 2, 3, -1, -1, 4, 5},
        {JOYCAPS_HASR | JOYCAPS_HASU, 0, 1, -1, 2, 3, -1, -1, -1},
        {0, 0, 1, -1, -1, -1, -1, -1, -1},
        {JOYCAPS_HASV | JOYCAPS_HASPOV, 0, 1, -1, -1, -1, 2, 3, 4},
        {0x1F, 0, 1, 2, 3, 4, 5, 6, 7},
    };
    uint32_t joyId = 0;
    for (const Case& c : cases) {
        // The axis count is two plus the number of bits of c.bits set within 0xF.
        JOYCAPSW k = caps(c.bits, 2 + __builtin_popcount(c.bits & 0xF));
        // Each axis gets its own range, so that a range filed under the wrong slot shows.
        k.wXmax = 100, k.wYmax = 200, k.wZmax = 300, k.wRmax = 400, k.wUmax = 500, k.wVmax = 600;
        plug(joyId++, k);
    }
    startPads();
    ASSERT_EQ(padDeviceCount, std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const PadDeviceBackend* b = padDevices[i]->backend;
        SCOPED_TRACE("capability bits 0x" + std::to_string(c.bits));
        EXPECT_EQ(b->slotX, c.x);
        EXPECT_EQ(b->slotY, c.y);
        EXPECT_EQ(b->slotZ, c.z);
        EXPECT_EQ(b->slotR, c.r);
        EXPECT_EQ(b->slotU, c.u);
        EXPECT_EQ(b->slotV, c.v);
        EXPECT_EQ(b->slotHatX, c.hatX);
        EXPECT_EQ(b->slotHatY, c.hatY);
        const int32_t slots[] = {c.x, c.y, c.z, c.r, c.u, c.v};
        for (int a = 0; a < 6; ++a) {
            if (slots[a] >= 0) {
                // Axis a has max 100*(a+1), so X's range reads 100 and V's reads 600. The range
                // found at a slot shows which axis was filed there.
                EXPECT_EQ(b->ranges[slots[a]].max, 100u * (a + 1)) << "axis "
                                                                   << "XYZRUV"[a];
            }
        }
    }
}

// A failed position read or a failed capability read leaves the joystick out of the list without
// any event. Once the failures are cleared, the next scan attaches all four, with ids in joystick
// order.
TEST_F(Pads, ScanSkipsWhatCannotBeReadAndTriesAgainLater) {
    struct Case {
        uint32_t pos, caps;
    } cases[] = {
        {JOYERR_NOCANDO, JOYERR_NOERROR},
        {JOYERR_UNPLUGGED, JOYERR_NOERROR},
        {JOYERR_NOERROR, JOYERR_NOCANDO},
        {JOYERR_NOERROR, JOYERR_PARMS},
    };
    for (uint32_t id = 0; id < std::size(cases); ++id) {
        plug(id);
        joyScriptFail(id, cases[id].pos, cases[id].caps);
    }
    startPads();
    EXPECT_EQ(take(), Events{});
    for (uint32_t id = 0; id < std::size(cases); ++id) joyScriptFail(id, JOYERR_NOERROR, JOYERR_NOERROR);
    EXPECT_EQ(scan(), (Events{"attached 0", "attached 1", "attached 2", "attached 3"}));
}

// Polling ends its pass at the removal, so the button changes on joysticks 1 and 2 wait for the
// next poll. The list closes up and keeps ids 1 and 2.
TEST_F(Pads, UnpluggingTheFirstOfSeveral) {
    plug(0);
    plug(1);
    plug(2);
    startPads();
    take();
    joyScriptUnplug(0);
    reading(1).dwButtons = 0x4;
    reading(2).dwButtons = 0x8;

    EXPECT_EQ(poll(), Events{"removed 0"}) << "the pass ends with the removal";
    ASSERT_EQ(padDeviceCount, 2u);
    EXPECT_EQ(padDevices[0]->id, 1u);
    EXPECT_EQ(padDevices[1]->id, 2u);
    // 0x4 is bit 2 and 0x8 is bit 3, hence buttons 2 and 3.
    EXPECT_EQ(poll(), (Events{"down 1 2", "down 2 3"})) << "the next poll reads the devices that moved up";
}

// After the last device goes, the list pointer stays non-null at count 0. The next device gets id
// 1, because ids are not reused.
TEST_F(Pads, UnpluggingTheOnlyDevice) {
    plug(0);
    startPads();
    take();
    joyScriptUnplug(0);
    EXPECT_EQ(poll(), Events{"removed 0"});
    EXPECT_EQ(padDeviceCount, 0u);
    EXPECT_NE(padDevices, nullptr);
    EXPECT_EQ(poll(), Events{});

    plug(2);
    EXPECT_EQ(scan(), Events{"attached 1"});
    EXPECT_EQ(padDevices[0]->id, 1u);
}

// A read error other than unplugged keeps the device listed but skips it for that pass. Its
// previous reading is left as it was, so button 0 is reported once the reads succeed again.
TEST_F(Pads, OtherReadErrorsSkipTheDeviceForThePass) {
    plug(0);
    plug(1);
    startPads();
    take();
    joyScriptFail(0, JOYERR_NOCANDO, JOYERR_NOERROR);
    reading(0).dwButtons = 0x1;
    reading(1).dwButtons = 0x1;
    EXPECT_EQ(poll(), Events{"down 1 0"});
    EXPECT_EQ(padDeviceCount, 2u);

    joyScriptFail(0, JOYERR_NOERROR, JOYERR_NOERROR);
    EXPECT_EQ(poll(), Events{"down 0 0"}) << "compared with the last reading that succeeded";
}

// Button 3 is down at attach and is taken as the starting state. Only its release produces an
// event.
TEST_F(Pads, ButtonHeldAtAttachReportsOnlyItsRelease) {
    JOYINFOEX held = rest();
    held.dwButtons = 1u << 3;
    plug(0, caps(), held);
    startPads();
    take();
    EXPECT_EQ(poll(), Events{});
    reading(0).dwButtons = 0;
    EXPECT_EQ(poll(), Events{"up 0 3"});
}

// Each event takes a fresh counter reading, one tick later than the last. At 1000 ticks per
// second, 5000 gives 5.0 s and 5001 gives 5.001 s.
TEST_F(Pads, EachEventTakesItsOwnTimeStamp) {
    joyScriptSetFrequency(1000);
    joyScriptSetCounter(5000, 1);
    plug(0);
    startPads();
    take();

    reading(0).dwButtons = (1u << 5) | (1u << 1);
    pollPads();
    // Buttons are reported in ascending index order within one poll.
    EXPECT_EQ(rec.events, (Events{"down 0 1", "down 0 5"})) << "lower button first";
    EXPECT_EQ(rec.times, (std::vector<double>{5.0, 5.001}));
    take();

    // The frequency is fetched once, when first needed.
    joyScriptSetFrequency(2000);
    reading(0).dwXpos = 0;
    pollPads();
    // The next reading, 5002, is still divided by 1000, giving 5.002 and not 2.501.
    EXPECT_EQ(rec.times, std::vector<double>{5.002});
}

// With 40 buttons, button n past 31 follows bit n-32. Bit 1 drives buttons 1 and 33; bit 31 drives
// button 31 only, since 63 is past the count.
TEST_F(Pads, ButtonsPast32ShareTheReadingsBits) {
    plug(0, caps(kGamepad, 5, 40));
    startPads();
    take();
    reading(0).dwButtons = (1u << 1) | (1u << 31);
    EXPECT_EQ(poll(), (Events{"down 0 1", "down 0 31", "down 0 33"}));
    reading(0).dwButtons = 1u << 31;
    EXPECT_EQ(poll(), (Events{"up 0 1", "up 0 33"}));
}

// 65535 is centred, giving (0, 0). Other values are hundredths of a degree clockwise from up (y
// -1): 9000 is right and 18000 is down. Anything strictly between two compass points is a
// diagonal, and 65534 still counts as up-left. x and y start at 7 so that an unset output shows.
TEST(Hat, DirectionOfEachPointOfViewValue) {
    struct Case {
        uint32_t pov;
        int32_t x, y;
    } cases[] = {
        {65535, 0, 0},  {0, 0, -1},     {1, 1, -1},      {4500, 1, -1},   {8999, 1, -1},   {9000, 1, 0},
        {9001, 1, 1},   {13500, 1, 1},  {17999, 1, 1},   {18000, 0, 1},   {18001, -1, 1},  {22500, -1, 1},
        {26999, -1, 1}, {27000, -1, 0}, {27001, -1, -1}, {31500, -1, -1}, {35999, -1, -1}, {65534, -1, -1},
    };
    for (const Case& c : cases) {
        int32_t x = 7, y = 7;
        hatToAxes(c.pov, &x, &y);
        EXPECT_EQ(x, c.x) << "pov " << c.pov;
        EXPECT_EQ(y, c.y) << "pov " << c.pov;
    }
}

// Each case first polls at `from` and drops those events, then moves to `to`. Only the hat slots
// whose sign changes fire, so 4500 to 8999 stays at (1, -1) and fires nothing.
TEST_F(Pads, HatMovesReportOnlyTheSlotsThatChange) {
    struct Case {
        uint32_t from, to;
        Events events;
    } cases[] = {
        {0, 4500, {"axis 0 5 1"}},
        {4500, 65535, {"axis 0 5 0", "axis 0 6 0"}},
        {65535, 0, {"axis 0 6 -1"}},
        {0, 18000, {"axis 0 6 1"}},
        {9000, 27000, {"axis 0 5 -1"}},
        {13500, 31500, {"axis 0 5 -1", "axis 0 6 -1"}},
        {4500, 8999, {}},
        {65535, 65535, {}},
    };
    plug(0);
    startPads();
    take();
    for (const Case& c : cases) {
        reading(0).dwPOV = c.from;
        poll();
        reading(0).dwPOV = c.to;
        EXPECT_EQ(poll(), c.events) << "from " << c.from << " to " << c.to;
    }
}

// With only R and three axes, Z, U, V and the hat are never read, so changing them is silent.
TEST_F(Pads, AbsentAxesAndHatAreIgnored) {
    plug(0, caps(JOYCAPS_HASR, 3));
    startPads();
    take();
    JOYINFOEX& r = reading(0);
    r.dwZpos = r.dwUpos = r.dwVpos = 0;
    r.dwPOV = 0;
    EXPECT_EQ(poll(), Events{});
    r.dwRpos = 65535;
    EXPECT_EQ(poll(), Events{"axis 0 2 1"}) << "R takes the slot after Y";
}

TEST_F(Pads, SlotsPastTheStatedAxisCountAreIgnored) {
    // Controllers whose axis count is smaller than their capability bits announce: the values
    // array has only axisCount entries. U is slot 4, the hat's x and y slots 5 and 6.
    struct Case {
        uint32_t numAxes;
        Events events;
    } cases[] = {
        {5, {"4 1", "5 1", "6 -1"}},
        {4, {"4 1", "5 1"}},
        {3, {"4 1"}},
        {2, {}},
    };
    // Joystick id equals the case index, so device ids follow the cases.
    for (uint32_t id = 0; id < std::size(cases); ++id) plug(id, caps(kGamepad, cases[id].numAxes));
    startPads();
    take();
    for (uint32_t id = 0; id < std::size(cases); ++id) {
        reading(id).dwUpos = 65535;
        reading(id).dwPOV = 4500;
        Events expected;
        for (const std::string& e : cases[id].events) expected.push_back("axis " + std::to_string(id) + " " + e);
        EXPECT_EQ(poll(), expected) << cases[id].numAxes << " axes stated";
    }
}

// The value is (raw - mid) / half, where mid = (min+max)/2. For example, on 100..65535 mid is
// 32817.5 and half is 32717.5, so raw 50 gives -1 - 100/65435. On 0..1000, raw 2000 gives
// (2000-500)/500 = 3.
TEST_F(Pads, AxisValueAcrossTheRange) {
    struct Case {
        uint32_t min, max, raw;
        float value;
    } cases[] = {
        {0, 65535, 0, -1.0f},
        {0, 65535, 65535, 1.0f},
        {0, 65535, 32767, -1.0f / 65535},
        {0, 65535, 32768, 1.0f / 65535},
        {0, 1000, 500, 0.0f},
        {100, 65535, 50, -1.0f - 100.0f / 65435},  // below min: below −1, not far above +1
        {0, 1000, 2000, 3.0f},                     // above max: above +1, no clamp
        {7, 7, 7, 0.0f},                           // a range of one value reads centred
        {7, 7, 70000, 0.0f},
    };
    uint32_t joyId = 0;
    for (const Case& c : cases) {
        JOYCAPSW k = caps();
        k.wXmin = c.min;
        k.wXmax = c.max;
        plug(joyId++, k);
    }
    startPads();
    take();
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        PadDevice* d = padDevices[i];
        // Calling updatePadAxis directly fires even for an unchanged value. Case 0..1000 at 500
        // stores 0 over 0 and still adds an event.
        updatePadAxis(d->backend->slotX, d, c.raw);
        SCOPED_TRACE("range " + std::to_string(c.min) + ".." + std::to_string(c.max) + ", raw " +
                     std::to_string(c.raw));
        EXPECT_FLOAT_EQ(d->axisValues[0], c.value);
        EXPECT_EQ(rec.events.size(), i + 1) << "every update fires";
    }
    EXPECT_LT(padDevices[2]->axisValues[0], 0.0f);
    EXPECT_GT(padDevices[3]->axisValues[0], 0.0f);
}

// Within one poll the order is: axis slots 0..5, hat x (slot 6), hat y (slot 7), then buttons in
// ascending order. 13500 puts the hat at (1, 1).
TEST_F(Pads, OnePollReportsAxesThenHatThenButtons) {
    plug(0, caps(0x1F, 6, 8));
    startPads();
    take();
    JOYINFOEX& r = reading(0);
    r.dwButtons = (1u << 6) | 1u;
    r.dwPOV = 13500;
    r.dwVpos = r.dwUpos = r.dwRpos = r.dwZpos = r.dwYpos = r.dwXpos = 65535;
    EXPECT_EQ(poll(), (Events{"axis 0 0 1", "axis 0 1 1", "axis 0 2 1", "axis 0 3 1", "axis 0 4 1", "axis 0 5 1",
                              "axis 0 6 1", "axis 0 7 1", "down 0 0", "down 0 6"}));
    EXPECT_EQ(poll(), Events{}) << "the reading became the previous one";
}

// The first poll absorbs the two changes. After that, 100 polls of unchanged readings must neither
// allocate, as counted by allocationCount, nor fire.
TEST_F(Pads, PollOfUnchangedDevicesFiresAndAllocatesNothing) {
    plug(0);
    plug(1);
    startPads();
    take();
    reading(0).dwXpos = 0;
    reading(1).dwButtons = 1;
    poll();
    long before = allocationCount();
    for (int i = 0; i < 100; ++i) pollPads();
    EXPECT_EQ(allocationCount(), before);
    EXPECT_EQ(take(), Events{});
}

}  // namespace
