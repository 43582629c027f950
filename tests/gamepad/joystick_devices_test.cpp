// The Linux joystick back end and the controller library against fake kernel joystick devices that
// present what the real drivers present (fake_joydev): which nodes become controllers, how each
// driver's buttons and axes are numbered, and how the back end copes with floods, swaps and nodes
// that cannot be read.
#include "fake_joydev.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "gamepad/gamepad.h"
#include "pad_library.h"

namespace {

// Asks for every field with JOY_RETURNALL and passes the result code out through result. The
// reading is returned even when the call failed.
JOYINFOEX readingOf(uint32_t joyId, uint32_t* result) {
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL;
    *result = joyGetPosEx(joyId, &info);
    return info;
}

// For nodes expected to read cleanly: any error code fails the test, but the reading is still
// returned.
JOYINFOEX reading(uint32_t joyId) {
    uint32_t result = 0;
    JOYINFOEX info = readingOf(joyId, &result);
    EXPECT_EQ(result, JOYERR_NOERROR);
    return info;
}

// Unplugs the node and reads it until the back end has let go of it.
void unplugAndForget(int node) {
    fakejoy::unplug(node);
    uint32_t result = 0;
    // A single read must report the node unplugged, so a preset plugged later at the same id is
    // seen as a new device.
    readingOf(uint32_t(node), &result);
    EXPECT_EQ(result, JOYERR_UNPLUGGED);
}

// Selects one of the four extra axis fields of a reading. FV falls to the default branch.
enum Field { FZ, FR, FU, FV };
uint32_t field(const JOYINFOEX& r, Field f) {
    switch (f) {
        case FZ: return r.dwZpos;
        case FR: return r.dwRpos;
        case FU: return r.dwUpos;
        default: return r.dwVpos;
    }
}

// Short names for the capability bits, used to build each row's expected wCaps mask.
constexpr uint32_t Z = JOYCAPS_HASZ, R = JOYCAPS_HASR, U = JOYCAPS_HASU, V = JOYCAPS_HASV, POV = JOYCAPS_HASPOV;

// Report button n as button n − 1, for every button of the preset.
std::vector<std::pair<uint16_t, int>> inReportOrder(const fakejoy::Preset& p) {
    // Pairs each of the preset's button codes with its position in the preset, so the first code
    // is expected at bit 0.
    std::vector<std::pair<uint16_t, int>> out;
    for (size_t i = 0; i < p.buttons.size(); ++i) out.emplace_back(p.buttons[i], int(i));
    return out;
}

TEST(JoystickDevices, EachDriversButtonsAndAxesLandWhereWindowsPutsThem) {
    using namespace fakejoy;
    // Pad drivers name functions: A B X Y, shoulders 4 and 5, select 6, start 7, stick presses 8 and 9,
    // the rest after. hid-generic names positions, which stay: report button n is button n − 1.
    const std::vector<std::pair<uint16_t, int>> xpadButtons{
        {BTN_A, 0},      {BTN_B, 1},     {BTN_X, 2},      {BTN_Y, 3},      {BTN_TL, 4},    {BTN_TR, 5},
        {BTN_SELECT, 6}, {BTN_START, 7}, {BTN_THUMBL, 8}, {BTN_THUMBR, 9}, {BTN_MODE, 10},
    };
    const std::vector<std::pair<uint16_t, int>> playstationButtons{
        {BTN_SOUTH, 0}, {BTN_EAST, 1},   {BTN_NORTH, 2},  {BTN_WEST, 3}, {BTN_TL, 4},   {BTN_TR, 5},    {BTN_SELECT, 6},
        {BTN_START, 7}, {BTN_THUMBL, 8}, {BTN_THUMBR, 9}, {BTN_TL2, 10}, {BTN_TR2, 11}, {BTN_MODE, 12},
    };
    const std::vector<std::pair<uint16_t, int>> switchButtons{
        {BTN_SOUTH, 0}, {BTN_EAST, 1},   {BTN_NORTH, 2},  {BTN_WEST, 3}, {BTN_TL, 4},   {BTN_TR, 5},   {BTN_SELECT, 6},
        {BTN_START, 7}, {BTN_THUMBL, 8}, {BTN_THUMBR, 9}, {BTN_Z, 10},   {BTN_TL2, 11}, {BTN_TR2, 12}, {BTN_MODE, 13},
    };
    // Kernel axis code -> reading field: right stick on U (across) and R (down), triggers on Z and V.
    const std::vector<std::pair<uint8_t, Field>> padAxes{{ABS_RX, FU}, {ABS_RY, FR}, {ABS_Z, FZ}, {ABS_RZ, FV}};
    // Under hid-generic the right stick arrives as Z and RZ and the triggers as RX and RY. They
    // land in the same fields as the pad drivers' axes.
    const std::vector<std::pair<uint8_t, Field>> genericAxes{{ABS_Z, FU}, {ABS_RZ, FR}, {ABS_RX, FZ}, {ABS_RY, FV}};

    struct Row {
        Preset preset;
        uint32_t caps, numAxes, numButtons;
        std::vector<std::pair<uint16_t, int>> buttons;
        std::vector<std::pair<uint8_t, Field>> axes;
    } rows[] = {
        {xbox360(), Z | R | U | V | POV, 6, 11, xpadButtons, padAxes},
        {xboxOne(), Z | R | U | V | POV, 6, 11, xpadButtons, padAxes},
        {dualSense(), Z | R | U | V | POV, 6, 13, playstationButtons, padAxes},
        {dualShock4(), Z | R | U | V | POV, 6, 13, playstationButtons, padAxes},
        {switchPro(), Z | R | U | POV, 5, 14, switchButtons, {{ABS_RX, FU}, {ABS_RY, FR}}},
        {dualShock4Generic(), Z | R | U | V | POV, 6, 14, inReportOrder(dualShock4Generic()), genericAxes},
        {dualSenseGeneric(), Z | R | U | V | POV, 6, 15, inReportOrder(dualSenseGeneric()), genericAxes},
        {usbGamepad(), 0, 2, 8, inReportOrder(usbGamepad()), {}},
        {usbJoystick(),
         Z | R | U | POV,
         5,
         12,
         inReportOrder(usbJoystick()),
         {{ABS_Z, FU}, {ABS_RZ, FR}, {ABS_RX, FZ}}},
    };
    // For each row: plug at id 3, check the capabilities and identity, press each button alone,
    // drive each listed axis to both test values, then forget the node before the next row reuses
    // id 3.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset.follows);
        plug(3, row.preset);
        JOYCAPSW caps{};
        ASSERT_EQ(joyGetDevCapsW(3, &caps, sizeof caps), JOYERR_NOERROR);
        EXPECT_EQ(caps.wCaps, row.caps);
        EXPECT_EQ(caps.wNumAxes, row.numAxes);
        EXPECT_EQ(caps.wNumButtons, row.numButtons);
        EXPECT_EQ(caps.wMid, row.preset.vendor);
        EXPECT_EQ(caps.wPid, row.preset.product);
        EXPECT_EQ(std::string(caps.szPname), row.preset.name);
        EXPECT_EQ(reading(3).dwButtons, 0u);

        for (auto [code, index] : row.buttons) {
            button(3, code, true);
            // Exactly one bit is set, at the button's index. BTN_TL at index 4, for example, reads
            // as 16.
            EXPECT_EQ(reading(3).dwButtons, 1u << index) << "code 0x" << std::hex << code;
            // The button is released before the next press, so each bit is checked on its own.
            button(3, code, false);
        }
        for (auto [code, f] : row.axes) {
            axis(3, code, 32767);
            // The two points fit an offset of 32768: kernel 32767 reads 65535, and kernel 0 reads
            // 32768 just below it.
            EXPECT_EQ(field(reading(3), f), 65535u) << "axis code " << int(code);
            axis(3, code, 0);
            EXPECT_EQ(field(reading(3), f), 32768u) << "axis code " << int(code);
        }
        unplugAndForget(3);
    }
}

// A node is no controller if it has the accelerometer property, or if it lacks pad buttons. Both
// the reading and the capability query then report JOYERR_UNPLUGGED.
TEST(JoystickDevices, MotionSensorsAndOtherNodesWithoutPadButtonsAreNoControllers) {
    using namespace fakejoy;
    Preset oldKernelSensors = dualSenseSensors();
    oldKernelSensors.follows = "motion sensors on a kernel without the accelerometer property";
    oldKernelSensors.accelerometer = false;
    Preset mouseButtons = usbGamepad();
    mouseButtons.follows = "buttons only in the mouse and misc ranges";
    mouseButtons.buttons = {BTN_LEFT, BTN_RIGHT, BTN_0};
    Preset sensorsWithButtons = dualShock4();
    sensorsWithButtons.follows = "the accelerometer property, whatever the buttons";
    // The property alone is enough to reject the node, even though dualShock4 buttons are present.
    sensorsWithButtons.accelerometer = true;
    for (const Preset& p : {dualSenseSensors(), dualShock4Sensors(), switchProImu(), oldKernelSensors, mouseButtons,
                            sensorsWithButtons}) {
        SCOPED_TRACE(p.follows);
        plug(2, p);
        uint32_t result = 0;
        readingOf(2, &result);
        EXPECT_EQ(result, JOYERR_UNPLUGGED);
        JOYCAPSW caps{};
        EXPECT_EQ(joyGetDevCapsW(2, &caps, sizeof caps), JOYERR_UNPLUGGED);
        unplug(2);
    }
}

// The library on the fake devices, with a log of its events.
class PadsOnDevices : public ::testing::Test {
protected:
    // Handles attach and remove events on the shared hub, whose payload is the PadDevice. It logs
    // the library id, the node and the vendor. On attach it also subscribes onDevice to that
    // device's own hub for buttons and axes.
    static bool onShared(void*, const char* name, void* payload, void* context) {
        auto* self = static_cast<PadsOnDevices*>(context);
        auto* d = static_cast<PadDevice*>(payload);
        // The event name is compared by its characters, not by pointer.
        const bool attached = std::string(name) == GAMEPAD_EVENT_DEVICE_ATTACHED;
        self->log.push_back((attached ? "attached " : "removed ") + std::to_string(d->id) + " js" +
                            std::to_string(d->backend->joyId) + " " + std::to_string(d->vendor));
        if (attached)
            for (const char* event : {GAMEPAD_EVENT_BUTTON_DOWN, GAMEPAD_EVENT_BUTTON_UP, GAMEPAD_EVENT_AXIS_MOVED})
                d->hub->addListener(d->hub, event, onDevice, self);
        return true;
    }
    // Device events come with the PadDevice as sender. Axis events carry a PadAxisEvent payload
    // and the other events a PadButtonEvent.
    static bool onDevice(void* sender, const char* name, void* payload, void* context) {
        auto* self = static_cast<PadsOnDevices*>(context);
        const auto* d = static_cast<const PadDevice*>(sender);
        if (std::string(name) == GAMEPAD_EVENT_AXIS_MOVED)
            self->log.push_back("axis " + std::to_string(static_cast<PadAxisEvent*>(payload)->axis) + " on " +
                                std::to_string(d->id));
        else
            self->log.push_back(std::string(name == std::string(GAMEPAD_EVENT_BUTTON_DOWN) ? "down " : "up ") +
                                std::to_string(static_cast<PadButtonEvent*>(payload)->button) + " on " +
                                std::to_string(d->id));
        return true;
    }

    // Starts from clean fake devices. TearDown must remove both listeners, because the shared hub
    // outlives the fixture and holds this as context.
    void SetUp() override {
        fakejoy::reset();
        PadEventHub* s = sharedPadHub();
        s->addListener(s, GAMEPAD_EVENT_DEVICE_ATTACHED, onShared, this);
        s->addListener(s, GAMEPAD_EVENT_DEVICE_REMOVED, onShared, this);
    }
    void TearDown() override {
        PadEventHub* s = sharedPadHub();
        s->removeListener(s, GAMEPAD_EVENT_DEVICE_ATTACHED, onShared);
        s->removeListener(s, GAMEPAD_EVENT_DEVICE_REMOVED, onShared);
        fakejoy::reset();
        testing_support::resetPadLibrary();
    }
    // Returns the events so far and starts a new, empty log.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(PadsOnDevices, TwoDualSensePadsAreTwoControllersAndTheirSensorsNone) {
    using namespace fakejoy;
    plug(0, dualSense());
    plug(1, dualSenseSensors());
    plug(2, dualSense());
    plug(3, dualSenseSensors());
    startPads();
    // Only the two pad nodes become controllers: js0 gets id 0 and js2 gets id 1, both with vendor
    // 1356.
    EXPECT_EQ(take(), (Log{"attached 0 js0 1356", "attached 1 js2 1356"}));

    // Tilting the pads moves their sensors only; the second pad's shoulder is its own.
    axis(1, ABS_RX, 20000);
    axis(3, ABS_RY, -20000);
    button(2, BTN_TL, true);
    pollPads();
    // Axis motion on the sensor nodes 1 and 3 produces no event. The shoulder on node 2 shows up
    // as button 4 of controller 1.
    EXPECT_EQ(take(), (Log{"down 4 on 1"}));
    for (int i = 0; i < 100; ++i) scanPads();
    EXPECT_EQ(opens(1), 1) << "a sensor node is looked at once while /dev/input is unchanged";
    EXPECT_EQ(opens(3), 1);
    EXPECT_EQ(take(), Log{});
}

TEST_F(PadsOnDevices, AFloodingDeviceDoesNotHoldThePoll) {
    using namespace fakejoy;
    plug(0, xbox360());
    plug(1, dualSense());
    startPads();
    take();
    // From here on, node 0 always has input waiting to be read.
    flood(0, true);
    button(1, BTN_SOUTH, true);
    const long before = reads(0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) pollPads();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Ten polls may read the flooding node at most twenty times in all.
    EXPECT_LE(reads(0) - before, 10 * 2) << "each poll reads at most the kernel's queue length";
    const Log events = take();
    EXPECT_NE(std::find(events.begin(), events.end(), "down 0 on 1"), events.end()) << "the other pad is read";
}

TEST_F(PadsOnDevices, APadSwappedAtItsNodeIsRemovedAndTheNewcomerAttachedWithANewId) {
    using namespace fakejoy;
    plug(0, xbox360());
    startPads();
    // The library ids start at 0. 1118 is the xbox360 preset's vendor.
    EXPECT_EQ(take(), (Log{"attached 0 js0 1118"}));

    // Swapped between two polls, with a scan in between that could see the old device go.
    plug(0, dualSense());
    scanPads();
    pollPads();
    scanPads();
    // The old pad's removal is logged before the newcomer's attach, and the newcomer gets the next
    // id, 1, at the same node.
    EXPECT_EQ(take(), (Log{"removed 0 js0 1118", "attached 1 js0 1356"}));
    button(0, BTN_TL, true);
    pollPads();
    // Events from the node now belong to the newcomer.
    EXPECT_EQ(take(), (Log{"down 4 on 1"}));

    // And without a scan: the poll sees the old one gone, the next scan finds the new one.
    plug(0, xbox360());
    pollPads();
    pollPads();
    scanPads();
    // Ids keep rising: the third device at js0 gets id 2.
    EXPECT_EQ(take(), (Log{"removed 1 js0 1356", "attached 2 js0 1118"}));
}

TEST_F(PadsOnDevices, NodesThatCannotBeReadAreProbedOncePerChangeOfTheDirectoryOrTheNode) {
    using namespace fakejoy;
    // Node 0 fails at open with EACCES, and node 1 opens but fails at the ioctl with ENOTTY.
    plugFailing(0, EACCES, 0);
    plugFailing(1, 0, ENOTTY);
    startPads();
    for (int i = 0; i < 200; ++i) scanPads();
    // With /dev/input unchanged, 200 scans open each failing node only once.
    EXPECT_EQ(opens(0), 1);
    EXPECT_EQ(opens(1), 1);
    EXPECT_EQ(opens(7), 1) << "an absent id";

    // Plugging node 5 changes the directory, so every id that failed or was absent is probed once
    // more.
    plug(5, switchPro());
    for (int i = 0; i < 200; ++i) {
        scanPads();
        pollPads();
    }
    // The switchPro pad at js5 is the first to attach, so it gets id 0.
    EXPECT_EQ(take(), (Log{"attached 0 js5 1406"}));
    EXPECT_EQ(opens(0), 2) << "a change is probed once";
    EXPECT_EQ(opens(1), 2);
    EXPECT_EQ(opens(5), 2) << "absent once, then opened for good";
    EXPECT_EQ(opens(7), 2);

    // Access granted: the next change lets it in.
    plug(0, dualShock4());
    scanPads();
    EXPECT_EQ(take(), (Log{"attached 1 js0 1356"}));

    // A pad whose node is opened up later, by a chmod or udev's group or ACL: only the node changes.
    plug(2, xbox360());
    // Node 2 is present but refused when this first scan sees it, and the count before is taken
    // after that scan.
    permissions(2, EACCES);
    scanPads();
    const int before = opens(2), others = opens(1);
    permissions(2, EACCES);  // a grant that leaves this user out
    for (int i = 0; i < 200; ++i) scanPads();
    EXPECT_EQ(opens(2), before + 1) << "a change of the node is probed once";
    permissions(2, 0);
    scanPads();
    EXPECT_EQ(take(), (Log{"attached 2 js2 1118"}));
    // The three changes of node 2 did not reopen node 1.
    EXPECT_EQ(opens(1), others) << "the other nodes are left alone";
}

TEST_F(PadsOnDevices, AnIdStillAbsentJustAfterAChangeIsNotProbedOnEveryScan) {
    using namespace fakejoy;
    // With fresh stamps the change looks too recent to trust.
    freshStamps(true);  // the stamps are the real-time clock's time, as the kernel's are
    plug(0, xbox360());
    startPads();
    for (int i = 0; i < 200; ++i) scanPads();
    EXPECT_EQ(take(), (Log{"attached 0 js0 1118"}));
    // Id 7 is opened once in 200 scans, not once per scan.
    EXPECT_EQ(opens(7), 1) << "looked at after the change, then left until it has settled";
}

// A grant made within the same tick as the change it follows shows in no stamp. The library probes
// once more only after a second has passed.
TEST_F(PadsOnDevices, AFailureSeenWithinASecondOfAChangeIsProbedOnceMoreWhenThatSecondHasPassed) {
    using namespace fakejoy;
    // Access granted within the tick of the change that was seen shows in no stamp: the kernel's
    // are coarse.
    struct Row {
        const char* what;
        int node;
        void (*change)(int node);
        int wallStep;  // seconds the wall clock is set on right after the grant
    } rows[] = {
        {"a change of /dev/input", 0, [](int) { plug(5, dualSenseSensors()); }, 0},
        {"a change of the node", 1, [](int node) { permissions(node, EACCES); }, 0},
        {"a change of the node, the wall clock set back an hour (NTP)", 2, [](int node) { permissions(node, EACCES); },
         -3600},
    };
    startPads();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        plug(row.node, xbox360());
        permissions(row.node, EACCES);
        scanPads();
        EXPECT_EQ(opens(row.node), 1);

        // The stamps made by the change in the next line are current.
        freshStamps(true);
        row.change(row.node);
        scanPads();
        EXPECT_EQ(opens(row.node), 2) << "the change is probed";
        permissions(row.node, 0, true);  // in the same tick
        // Rows that move the wall clock show that the re-probe does not depend on the wall clock.
        stepClock(row.wallStep);
        for (int i = 0; i < 200; ++i) scanPads();
        EXPECT_EQ(opens(row.node), 2) << "nor probed again on every scan while the second lasts";
        EXPECT_EQ(take(), Log{});

        // Time moves on two seconds, past the second that followed the change.
        later(2);
        // nextPadId is read before the scans, because each row attaches another pad and the ids
        // keep rising.
        const std::string attached =
            "attached " + std::to_string(nextPadId) + " js" + std::to_string(row.node) + " 1118";
        for (int i = 0; i < 200; ++i) scanPads();
        EXPECT_EQ(take(), Log{attached});
        EXPECT_EQ(opens(row.node), 3);
    }
}

// Failures such as EMFILE, EINTR or ENOMEM do not change any stamp. They are retried once, a
// second later, and the pad attaches when the retry succeeds.
TEST_F(PadsOnDevices, AFailureOfTheMomentIsTriedAgainASecondLaterAndThePadAttachesOnceItIsOver) {
    using namespace fakejoy;
    // No stamp moves, so only time can tell: a second on the monotonic clock, which no NTP step moves.
    struct Row {
        const char* what;
        int openErrno, ioctlErrno;
        int wallStep;  // seconds the wall clock is set on right after the failure
    } rows[] = {
        {"open: EMFILE, no file descriptor to spare", EMFILE, 0, 0},
        {"open: ENFILE, none in the system", ENFILE, 0, 0},
        {"open: ENOMEM", ENOMEM, 0, 0},
        {"open: EINTR", EINTR, 0, 0},
        {"open: EAGAIN", EAGAIN, 0, 0},
        {"ioctl: EINTR", 0, EINTR, 0},
        {"ioctl: ENOMEM", 0, ENOMEM, 0},
        {"open: EMFILE, the wall clock set back an hour", EMFILE, 0, -3600},
        {"open: EMFILE, the wall clock set on an hour", EMFILE, 0, 3600},
    };
    startPads();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        plug(2, xbox360());
        failing(2, row.openErrno, row.ioctlErrno);
        scanPads();
        EXPECT_EQ(opens(2), 1);
        stepClock(row.wallStep);
        failing(2, 0, 0);  // the condition is over
        for (int i = 0; i < 200; ++i) scanPads();
        uint32_t result = 0;
        readingOf(2, &result);
        // While the retry waits, the node reads as JOYERR_NOCANDO, not as unplugged.
        EXPECT_EQ(result, JOYERR_NOCANDO);
        EXPECT_EQ(opens(2), 1) << "not probed on every scan while the second lasts";

        later(2);
        const std::string attached = "attached " + std::to_string(nextPadId) + " js2 1118";
        for (int i = 0; i < 200; ++i) scanPads();
        EXPECT_EQ(take(), Log{attached});
        EXPECT_EQ(opens(2), 2);
        // The pad is unplugged and polled away so the next row starts with no attached pad. The
        // removal event is discarded.
        unplug(2);
        pollPads();
        take();
    }
}

// These failures are not retried after 2 or 62 seconds. The reading reports JOYERR_NOCANDO for
// refused or non-joystick nodes, and JOYERR_UNPLUGGED for missing devices and nodes that are no
// controller.
TEST_F(PadsOnDevices, AFailureThatLastsUntilSomethingChangesIsNotTriedAgainAsTimePasses) {
    using namespace fakejoy;
    // Only a change of /dev/input or of the node can end these; the stamps are long settled.
    struct Row {
        const char* what;
        void (*plugIn)(int node);
        uint32_t result;
    } rows[] = {
        {"open: EACCES", [](int node) { plugFailing(node, EACCES, 0); }, JOYERR_NOCANDO},
        {"open: EPERM", [](int node) { plugFailing(node, EPERM, 0); }, JOYERR_NOCANDO},
        {"open: EACCES, stamped just before the wall clock was set back an hour",
         [](int node) {
             // The node is stamped with the current time. The wall clock is then set back an hour,
             // so the stamp lies an hour ahead of it.
             freshStamps(true);
             plugFailing(node, EACCES, 0);
             freshStamps(false);
             stepClock(-3600);
         },
         JOYERR_NOCANDO},
        {"open: ENXIO, no device behind the node", [](int node) { plugFailing(node, ENXIO, 0); }, JOYERR_UNPLUGGED},
        {"ioctl: ENOTTY, not a joystick device", [](int node) { plugFailing(node, 0, ENOTTY); }, JOYERR_NOCANDO},
        {"ioctl: EINVAL, not a joystick device", [](int node) { plugFailing(node, 0, EINVAL); }, JOYERR_NOCANDO},
        {"ioctl: ENODEV, the device gone", [](int node) { plugFailing(node, 0, ENODEV); }, JOYERR_UNPLUGGED},
        {"a motion sensor", [](int node) { plug(node, dualSenseSensors()); }, JOYERR_UNPLUGGED},
        {"no pad buttons",
         [](int node) {
             Preset p = usbGamepad();
             p.buttons = {BTN_LEFT, BTN_RIGHT};
             plug(node, p);
         },
         JOYERR_UNPLUGGED},
    };
    startPads();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        row.plugIn(2);
        scanPads();
        later(2);
        for (int i = 0; i < 200; ++i) scanPads();
        later(60);
        for (int i = 0; i < 200; ++i) scanPads();
        uint32_t result = 0;
        readingOf(2, &result);
        EXPECT_EQ(result, row.result);
        // Each node is opened once, at the scan that first saw it.
        EXPECT_EQ(opens(2), 1);
    }
    // No row attached a controller.
    EXPECT_EQ(take(), Log{});
}

// Opens of every id the back end has, successful or not.
int allOpens() {
    // Sums the opens of ids 0 to 15.
    int n = 0;
    for (int node = 0; node < 16; ++node) n += fakejoy::opens(node);
    return n;
}

// Once the change has been probed, each scan makes one look at the directory, plus one look at
// each node that refused access. Nodes within their retry second and listed pads add no look and
// no open.
TEST_F(PadsOnDevices, AScanOfIdsThatFailedLooksOnceAtTheDirectoryAndAtEachNodeThatIsThere) {
    using namespace fakejoy;
    // The ids in the order the library asks for them: rising, listed pads left out.
    struct Row {
        const char* what;
        void (*plugIn)();
        long statsPerScan;
    } rows[] = {
        {"nothing plugged in: one look at the directory", [] {}, 1},
        {"a node that refuses access", [] { plugFailing(3, EACCES, 0); }, 2},
        {"a node failing for the moment, within its second",
         [] {
             plug(3, xbox360());
             failing(3, EMFILE, 0);
         },
         1},
        {"a listed pad at js0, left to the poll", [] { plug(0, xbox360()); }, 1},
    };
    startPads();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        reset();
        row.plugIn();
        scanPads();  // the change is probed
        const long looks = stats();
        const int opened = allOpens();
        for (int i = 0; i < 10; ++i) scanPads();
        // Ten scans make exactly ten times the row's looks per scan.
        EXPECT_EQ(stats() - looks, 10 * row.statsPerScan);
        // No scan after the first opens anything.
        EXPECT_EQ(allOpens(), opened);
    }
}

// A listener that polls and scans from inside the library's own events, and unplugs the pad first.
bool pollFromInside(void*, const char*, void* payload, void* context) {
    // The context counts the calls. The payload is a button event whose device gives the node to
    // unplug.
    auto* calls = static_cast<int*>(context);
    *calls += 1;
    const auto* event = static_cast<const PadButtonEvent*>(payload);
    // The listener unplugs the pad before polling, so a poll that ran here would see the device
    // gone.
    fakejoy::unplug(int(event->device->backend->joyId));
    pollPads();
    scanPads();
    return true;
}

TEST_F(PadsOnDevices, PollingFromInsideAnEventReturnsAtOnce) {
    using namespace fakejoy;
    plug(0, xbox360());
    startPads();
    take();
    int calls = 0;
    // The only attached device, the pad at js0.
    PadEventHub* hub = padDevices[0]->hub;
    hub->addListener(hub, GAMEPAD_EVENT_BUTTON_DOWN, pollFromInside, &calls);
    // Registered twice, so each button event reaches this listener twice.
    hub->addListener(hub, GAMEPAD_EVENT_BUTTON_DOWN, pollFromInside, &calls);
    button(0, BTN_A, true);
    button(0, BTN_B, true);
    pollPads();
    // Two presses times two listeners gives 4 calls, even though the first call unplugged the pad.
    EXPECT_EQ(calls, 4) << "both buttons reach both listeners: the device outlives its events";
    // onDevice, registered at attach, still logs each button once.
    EXPECT_EQ(take(), (Log{"down 0 on 0", "down 1 on 0"}));
    pollPads();
    // The removal is only seen by the next poll from outside the events, not by the nested polls.
    EXPECT_EQ(take(), (Log{"removed 0 js0 1118"}));
}

}  // namespace
