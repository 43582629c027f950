/*
 * Simulates Linux joystick nodes for tests. It stands in at link time for open, close, read,
 * ioctl, stat, fopen, readlink and clock_gettime: each __wrap_ function handles the paths and
 * descriptors of fake nodes and hands everything else to its __real_ counterpart. Tests drive it
 * through the fakejoy functions. plug and unplug make and remove nodes from presets, axis and
 * button change a node's state and queue joydev events, and permissions, failing and flood make
 * opens, ioctls or reads fail or overrun. Opened nodes are backed by real /dev/null descriptors.
 * Stat times come either from a shifted real-time clock or from a counter, so that code which
 * watches stat times and clocks can be steered.
 */
#include "fake_joydev.h"

#include <linux/input.h>
#include <linux/joystick.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
ssize_t __real_read(int fd, void* buffer, size_t size);
int __real_ioctl(int fd, unsigned long request, ...);
int __real_stat(const char* path, struct stat* st);
FILE* __real_fopen(const char* path, const char* mode);
ssize_t __real_readlink(const char* path, char* buffer, size_t size);
int __real_clock_gettime(clockid_t clock, struct timespec* time);
}

namespace fakejoy {
namespace {

long wallAhead = 0;       // seconds the real-time clock is put forward (negative: back) ...
long monotonicAhead = 0;  // ... and the monotonic clock
// When set, stampNow takes the shifted real-time clock; otherwise it takes a counter-based time
// long past. freshStamps sets it, and reset turns it off.
bool fresh = false;
// Counts every stamp taken, which gives each long-past stamp its own second.
long changes = 0;
// Stat calls on the fake directory and node paths; stats() returns it.
long statCount = 0;

// The real-time clock as the code under test sees it: the true time plus wallAhead seconds, which
// later and stepClock move.
void realtime(timespec* t) {
    __real_clock_gettime(CLOCK_REALTIME, t);
    t->tv_sec += wallAhead;
}

// A status-change time as stat shows it, stamped by a change: the real-time clock's time, or one long past.
timespec stampNow() {
    timespec t{};
    ++changes;
    // While fresh is off, the third stamp taken is 1000003 seconds after the epoch. It differs
    // from every other stamp and lies far before now.
    if (fresh)
        realtime(&t);
    else
        t.tv_sec = 1000000 + changes;  // long settled
    return t;
}

// One plugged node: its preset, its current axis and button values in preset order, and the
// switches that make it fail. Every File opened on it shares it, so once it is unplugged (gone),
// those descriptors fail with ENODEV rather than reach a later device on the same number.
struct Device {
    Preset preset;
    std::vector<std::int16_t> axes;
    std::vector<std::int16_t> buttons;
    bool gone = false;
    bool flood = false;
    int openErrno = 0;
    int ioctlErrno = 0;
    // Making a Device takes a stamp, so it counts as a change. Members are set up in declaration
    // order, so changedAt copies the madeAt just stamped.
    timespec madeAt = stampNow();  // the node's modification time, from its making ...
    timespec changedAt = madeAt;   // ... and its status-change time, which a chmod moves too
};

// One open descriptor: its node number, the device it was opened on, and the events it has not
// read yet.
struct File {
    int node;
    std::shared_ptr<Device> device;
    std::deque<js_event> queue;
};

std::map<int, std::shared_ptr<Device>> nodes;
std::map<int, File> files;
// Counts every open of a node path, including opens that fail or find no node.
std::map<int, int> openCount;
// Counts reads on fake descriptors, including failed ones.
std::map<int, long> readCount;
// The time that stat on /dev/input reports as both mtime and ctime; changed() restamps it.
timespec dirChangedAt{};
// Texts handed out through fmemopen; they must outlive the stream, so they are kept.
std::deque<std::string> texts;

const char kDir[] = "/dev/input";

// The node number of "/dev/input/jsN" or "/sys/class/input/jsN/<rest>", or −1.
int nodeOf(const char* path, const char* prefix, std::string* rest = nullptr) {
    const size_t n = std::strlen(prefix);
    // With prefix "/dev/input/js", "/dev/input/js12" gives 12, while "/dev/input/js" and
    // "/dev/input/jsx" give −1. Without rest, trailing text as in "/dev/input/js1a" gives −1. With
    // rest, "/sys/class/input/js3/device/id/vendor" gives 3 and the rest "/device/id/vendor".
    if (std::strncmp(path, prefix, n) != 0) return -1;
    const char* p = path + n;
    if (*p < '0' || *p > '9') return -1;
    int node = 0;
    while (*p >= '0' && *p <= '9') node = node * 10 + (*p++ - '0');
    if (rest)
        *rest = p;
    else if (*p)
        return -1;
    return node;
}

// Matches by device object and not by node number, so descriptors opened on an earlier device of
// the same number get nothing.
void queueTo(const std::shared_ptr<Device>& device, js_event event) {
    for (auto& [fd, file] : files)
        if (file.device == device) file.queue.push_back(event);
}

void changed() { dirChangedAt = stampNow(); }

// Marks the device gone before dropping it, so descriptors still holding it fail. An unknown node
// is ignored. It does not restamp the directory; its callers do that.
void unplugNode(int node) {
    auto it = nodes.find(node);
    if (it == nodes.end()) return;
    it->second->gone = true;
    nodes.erase(it);
}

}  // namespace

// Each preset gives a label, the name JSIOCGNAME returns, vendor and product ids, a driver name
// for the sysfs link, and the axis and button codes in the order their events are numbered. The
// variants below copy a preset and change only the label, name and product id.
Preset xbox360() {
    return {"xpad: Xbox 360 pad",
            "Microsoft X-Box 360 pad",
            0x045e,
            0x028e,
            "xpad",
            {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
            {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR}};
}
Preset xboxOne() {
    Preset p = xbox360();
    p.follows = "xpad: Xbox One pad";
    p.name = "Microsoft X-Box One pad";
    p.product = 0x02d1;
    return p;
}
Preset dualSense() {
    return {"hid-playstation: DualSense",
            "Sony Interactive Entertainment DualSense Wireless Controller",
            0x054c,
            0x0ce6,
            "playstation",
            {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
            {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_TL2, BTN_TR2, BTN_SELECT, BTN_START,
             BTN_MODE, BTN_THUMBL, BTN_THUMBR}};
}
Preset dualSenseSensors() {
    Preset p{"hid-playstation: DualSense motion sensors",
             "Sony Interactive Entertainment DualSense Wireless Controller Motion Sensors",
             0x054c,
             0x0ce6,
             "playstation",
             {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ},
             {}};
    p.accelerometer = true;
    return p;
}
Preset dualShock4() {
    Preset p = dualSense();
    p.follows = "hid-playstation: DualShock 4";
    p.name = "Sony Interactive Entertainment Wireless Controller";
    p.product = 0x09cc;
    return p;
}
Preset dualShock4Sensors() {
    Preset p = dualSenseSensors();
    p.follows = "hid-playstation: DualShock 4 motion sensors";
    p.name = "Sony Interactive Entertainment Wireless Controller Motion Sensors";
    p.product = 0x09cc;
    return p;
}
// hid-generic: the report's buttons 1 to 14 (square, cross, circle, triangle, L1, R1, L2, R2, share,
// options, L3, R3, PS, touchpad) as BTN_GAMEPAD + n − 1; right stick on Z/RZ, L2/R2 on RX/RY.
Preset dualShock4Generic() {
    Preset p{"hid-generic: DualShock 4",
             "Sony Interactive Entertainment Wireless Controller",
             0x054c,
             0x09cc,
             "hid-generic",
             {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
             {}};
    // Fourteen buttons, BTN_GAMEPAD to BTN_GAMEPAD + 13.
    for (std::uint16_t n = 0; n < 14; ++n) p.buttons.push_back(BTN_GAMEPAD + n);
    return p;
}
// The same with a fifteenth button, mute.
Preset dualSenseGeneric() {
    Preset p = dualShock4Generic();
    p.follows = "hid-generic: DualSense";
    p.name = "Sony Interactive Entertainment DualSense Wireless Controller";
    p.product = 0x0ce6;
    p.buttons.push_back(BTN_GAMEPAD + 14);
    return p;
}
Preset switchPro() {
    return {"hid-nintendo: Switch Pro pad",
            "Nintendo Switch Pro Controller",
            0x057e,
            0x2009,
            "nintendo",
            {ABS_X, ABS_Y, ABS_RX, ABS_RY, ABS_HAT0X, ABS_HAT0Y},
            {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_Z, BTN_TL, BTN_TR, BTN_TL2, BTN_TR2, BTN_SELECT, BTN_START,
             BTN_MODE, BTN_THUMBL, BTN_THUMBR}};
}
Preset switchProImu() {
    Preset p{"hid-nintendo: Switch Pro pad motion sensors",
             "Nintendo Switch Pro Controller (IMU)",
             0x057e,
             0x2009,
             "nintendo",
             {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ},
             {}};
    p.accelerometer = true;
    return p;
}
// A SNES-style pad whose report declares "Gamepad": A, B, X, Y, L, R, select, start.
Preset usbGamepad() {
    Preset p{"hid-generic: USB \"Gamepad\"", "USB Gamepad ", 0x0583, 0x2060, "hid-generic", {ABS_X, ABS_Y}, {}};
    for (std::uint16_t n = 0; n < 8; ++n) p.buttons.push_back(BTN_GAMEPAD + n);
    return p;
}
// A twin-stick pad whose report declares "Joystick": 12 buttons, right stick on Z/RZ, and an RX.
Preset usbJoystick() {
    Preset p{"hid-generic: USB \"Joystick\"",
             "DragonRise Inc.   Generic   USB  Joystick  ",
             0x0079,
             0x0006,
             "hid-generic",
             {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
             {}};
    // Twelve buttons from BTN_JOYSTICK.
    for (std::uint16_t n = 0; n < 12; ++n) p.buttons.push_back(BTN_JOYSTICK + n);
    return p;
}

// Marks every device gone, so descriptors left open by an earlier test fail, then clears the nodes
// and the counters and restamps the directory. Open descriptors stay in files. later(60) adds to
// the clock offsets rather than zeroing them, so time keeps moving forward from one reset to the
// next.
void reset() {
    for (auto& [node, device] : nodes) device->gone = true;
    nodes.clear();
    openCount.clear();
    readCount.clear();
    statCount = 0;
    fresh = false;
    changed();
    later(60);
}

void freshStamps(bool on) { fresh = on; }

// Replaces any device on the node, so the old one turns gone. It starts every axis and button at 0
// and restamps the directory, after the stamp the new Device took itself.
void plug(int node, const Preset& preset) {
    unplugNode(node);
    auto device = std::make_shared<Device>();
    device->preset = preset;
    device->axes.assign(preset.axes.size(), 0);
    device->buttons.assign(preset.buttons.size(), 0);
    nodes[node] = device;
    changed();
}

void unplug(int node) {
    unplugNode(node);
    changed();
}

// A node with an empty preset whose open and ioctl fail with the given errno values; a zero leaves
// that call working. With no driver name, readlink on it gives ENOENT.
void plugFailing(int node, int openErrno, int ioctlErrno) {
    plug(node, Preset{"a failing node", "", 0, 0, "", {}, {}});
    nodes[node]->openErrno = openErrno;
    nodes[node]->ioctlErrno = ioctlErrno;
}

// Moves only the status-change time, as a chmod would. With sameTick the stamp stays as it was, so
// stat shows no change. nodes.at throws std::out_of_range for a node that is not plugged.
void permissions(int node, int openErrno, bool sameTick) {
    const auto& device = nodes.at(node);
    device->openErrno = openErrno;
    if (!sameTick) device->changedAt = stampNow();
}

// Unlike permissions, this changes no time stamp.
void failing(int node, int openErrno, int ioctlErrno) {
    const auto& device = nodes.at(node);
    device->openErrno = openErrno;
    device->ioctlErrno = ioctlErrno;
}

// Moves both clocks, as time passing would; stepClock moves only the real-time clock, as setting
// the system time would.
void later(int seconds) {
    wallAhead += seconds;
    monotonicAhead += seconds;
}

void stepClock(int seconds) { wallAhead += seconds; }

// While on, every read fills the whole buffer with made-up axis events and never runs dry.
void flood(int node, bool on) { nodes.at(node)->flood = on; }

// The event's number is the code's index in the preset, the order joydev numbers axes in. A code
// the preset lacks aborts the test.
void axis(int node, std::uint8_t code, std::int16_t value) {
    const auto& device = nodes.at(node);
    for (size_t i = 0; i < device->preset.axes.size(); ++i)
        if (device->preset.axes[i] == code) {
            device->axes[i] = value;
            queueTo(device, js_event{0, value, JS_EVENT_AXIS, static_cast<std::uint8_t>(i)});
            return;
        }
    std::fprintf(stderr, "fake_joydev: node %d has no such code\n", node);
    std::abort();
}

void button(int node, std::uint16_t code, bool down) {
    const auto& device = nodes.at(node);
    for (size_t i = 0; i < device->preset.buttons.size(); ++i)
        if (device->preset.buttons[i] == code) {
            device->buttons[i] = down;
            queueTo(device, js_event{0, std::int16_t(down), JS_EVENT_BUTTON, static_cast<std::uint8_t>(i)});
            return;
        }
    std::fprintf(stderr, "fake_joydev: node %d has no such code\n", node);
    std::abort();
}

// A node never seen reads as 0, because operator[] adds the entry.
int opens(int node) { return openCount[node]; }
long reads(int node) { return readCount[node]; }
long stats() { return statCount; }

}  // namespace fakejoy

using namespace fakejoy;

extern "C" {

// The mode is fetched only when the flags say one was passed, as open itself does. Paths of fake
// nodes are counted first, then fail with ENOENT if nothing is plugged there, or with the node's
// openErrno.
int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const int node = nodeOf(path, "/dev/input/js");
    if (node < 0) return __real_open(path, flags, mode);
    openCount[node] += 1;
    auto it = nodes.find(node);
    if (it == nodes.end()) {
        errno = ENOENT;
        return -1;
    }
    if (it->second->openErrno) {
        errno = it->second->openErrno;
        return -1;
    }
    // A real /dev/null descriptor gives a unique number that the wrapped close can release. If
    // that open fails, its −1 and errno are passed on.
    const int fd = __real_open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fd;
    File file{node, it->second, {}};
    // joydev's start-up: every button's, then every axis' state, marked as initial.
    const Device& d = *it->second;
    for (size_t i = 0; i < d.buttons.size(); ++i)
        file.queue.push_back(js_event{0, d.buttons[i], JS_EVENT_BUTTON | JS_EVENT_INIT, std::uint8_t(i)});
    for (size_t i = 0; i < d.axes.size(); ++i)
        file.queue.push_back(js_event{0, d.axes[i], JS_EVENT_AXIS | JS_EVENT_INIT, std::uint8_t(i)});
    // Descriptor numbers come back after close; close has already erased the old entry.
    files[fd] = std::move(file);
    return fd;
}

// Erasing a descriptor that is not fake does nothing.
int __wrap_close(int fd) {
    files.erase(fd);
    return __real_close(fd);
}

// Checks run in a fixed order: a gone device gives ENODEV, then a buffer smaller than one event
// gives EINVAL, then flood, then an empty queue. With 8-byte events, a 20-byte buffer has room for
// 2 and gets at most 16 bytes.
ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    auto it = files.find(fd);
    if (it == files.end()) return __real_read(fd, buffer, size);
    File& file = it->second;
    readCount[file.node] += 1;
    if (file.device->gone) {
        errno = ENODEV;
        return -1;
    }
    if (size < sizeof(js_event)) {
        errno = EINVAL;
        return -1;
    }
    auto* events = static_cast<js_event*>(buffer);
    const size_t room = size / sizeof(js_event);
    if (file.device->flood) {
        // Alternates −1000 and 1000 on axis 0 and leaves the queue untouched.
        for (size_t i = 0; i < room; ++i) events[i] = js_event{0, std::int16_t(i % 2 ? 1000 : -1000), JS_EVENT_AXIS, 0};
        return ssize_t(room * sizeof(js_event));
    }
    // EAGAIN comes whatever flags the descriptor was opened with.
    if (file.queue.empty()) {
        errno = EAGAIN;
        return -1;
    }
    size_t n = 0;
    for (; n < room && !file.queue.empty(); ++n) {
        events[n] = file.queue.front();
        file.queue.pop_front();
    }
    return ssize_t(n * sizeof(js_event));
}

// The argument is always fetched as a pointer. Only gone devices and ioctlErrno are checked before
// the request is looked at.
int __wrap_ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    auto it = files.find(fd);
    if (it == files.end()) return __real_ioctl(fd, request, arg);
    const Device& d = *it->second.device;
    if (d.gone) {
        errno = ENODEV;
        return -1;
    }
    if (d.ioctlErrno) {
        errno = d.ioctlErrno;
        return -1;
    }
    if (request == JSIOCGAXES) {
        *static_cast<std::uint8_t*>(arg) = std::uint8_t(d.preset.axes.size());
        return 0;
    }
    if (request == JSIOCGBUTTONS) {
        *static_cast<std::uint8_t*>(arg) = std::uint8_t(d.preset.buttons.size());
        return 0;
    }
    if (request == JSIOCGAXMAP) {
        // The buffer must hold ABS_CNT bytes. Axis i's code goes to byte i, and the rest are
        // zeros.
        std::memset(arg, 0, ABS_CNT);
        if (!d.preset.axes.empty()) std::memcpy(arg, d.preset.axes.data(), d.preset.axes.size());
        return 0;
    }
    if (request == JSIOCGBTNMAP) {
        // The buffer must hold KEY_MAX − BTN_MISC + 1 sixteen-bit entries; button i's code goes to
        // entry i.
        std::memset(arg, 0, sizeof(std::uint16_t) * (KEY_MAX - BTN_MISC + 1));
        if (!d.preset.buttons.empty())
            std::memcpy(arg, d.preset.buttons.data(), d.preset.buttons.size() * sizeof(std::uint16_t));
        return 0;
    }
    // JSIOCGNAME carries the buffer length inside the request number, so it is matched by type and
    // number and not by equality.
    if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == 0x13) {  // JSIOCGNAME(len)
        const size_t len = _IOC_SIZE(request);
        // Copies the name and its terminating zero, cut to the buffer's length. A 12-character
        // name gives 13 bytes for a 128-byte buffer, and 5 bytes with no zero for a 5-byte buffer.
        // The count copied is returned.
        const size_t n = std::min(len, d.preset.name.size() + 1);
        std::memcpy(arg, d.preset.name.c_str(), n);
        return int(n);
    }
    // Any other request is refused with EINVAL.
    errno = EINVAL;
    return -1;
}

int __wrap_stat(const char* path, struct stat* st) {
    const int node = nodeOf(path, "/dev/input/js");
    // Only /dev/input itself and its jsN paths are faked.
    if (node < 0 && std::strcmp(path, kDir) != 0) return __real_stat(path, st);
    ++statCount;
    std::memset(st, 0, sizeof *st);
    if (node < 0) {
        // A node made or removed changes both of the directory's times.
        st->st_mode = S_IFDIR | 0755;
        st->st_mtim = st->st_ctim = dirChangedAt;
        return 0;
    }
    auto it = nodes.find(node);
    if (it == nodes.end()) {
        errno = ENOENT;
        return -1;
    }
    // A character device whose times are the node's own stamps.
    st->st_mode = S_IFCHR | 0660;
    st->st_mtim = it->second->madeAt;
    st->st_ctim = it->second->changedAt;
    return 0;
}

int __wrap_clock_gettime(clockid_t clock, struct timespec* time) {
    if (clock == CLOCK_REALTIME) {
        realtime(time);
        return 0;
    }
    const int result = __real_clock_gettime(clock, time);
    // Only the monotonic clock is shifted besides the real-time one, and only when the real call
    // succeeds; other clocks are passed through unchanged.
    if (result == 0 && clock == CLOCK_MONOTONIC) time->tv_sec += monotonicAhead;
    return result;
}

FILE* __wrap_fopen(const char* path, const char* mode) {
    std::string rest;
    const int node = nodeOf(path, "/sys/class/input/js", &rest);
    // Only three sysfs files exist for a node. A node that is missing or set to fail gives ENOENT
    // for all of them.
    if (node < 0) return __real_fopen(path, mode);
    auto it = nodes.find(node);
    const Preset* p =
        it == nodes.end() || it->second->openErrno || it->second->ioctlErrno ? nullptr : &it->second->preset;
    char text[32];
    // Ids are printed as four lower-case hex digits and a newline, for example 0x0583 as "0583\n".
    if (p && rest == "/device/id/vendor")
        std::snprintf(text, sizeof text, "%04x\n", p->vendor);
    else if (p && rest == "/device/id/product")
        std::snprintf(text, sizeof text, "%04x\n", p->product);
    else if (p && rest == "/device/properties")
        std::snprintf(text, sizeof text, "%x\n", p->accelerometer ? 0x40 : 0);
    else {
        errno = ENOENT;
        return nullptr;
    }
    // A deque keeps earlier elements in place when it grows, so the buffers of streams already
    // handed out stay valid.
    texts.emplace_back(text);
    return fmemopen(texts.back().data(), texts.back().size(), "r");
}

ssize_t __wrap_readlink(const char* path, char* buffer, size_t size) {
    std::string rest;
    const int node = nodeOf(path, "/sys/class/input/js", &rest);
    if (node < 0) return __real_readlink(path, buffer, size);
    auto it = nodes.find(node);
    // Only the driver link of a known node with a driver name resolves.
    if (it == nodes.end() || rest != "/device/device/driver" || it->second->preset.driver.empty()) {
        errno = ENOENT;
        return -1;
    }
    const Preset& p = it->second->preset;
    // For example, driver "nintendo" gives "../../../../../../bus/hid/drivers/nintendo"; only the
    // xpad driver is placed under usb.
    const std::string bus = p.driver == "xpad" ? "usb" : "hid";
    const std::string target = "../../../../../../bus/" + bus + "/drivers/" + p.driver;
    // Like readlink, this adds no terminating zero and cuts the text to the buffer's size.
    const size_t n = std::min(size, target.size());
    std::memcpy(buffer, target.data(), n);
    return ssize_t(n);
}

}  // extern "C"
