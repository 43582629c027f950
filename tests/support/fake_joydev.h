// Fake kernel joystick devices for the Linux joystick back end, at the level of its system calls.
// Linking fake_joydev wraps open, close, read, ioctl, stat, fopen, readlink and clock_gettime
// (-Wl,--wrap): the nodes /dev/input/jsN, their and the directory's time stamps, the sysfs files
// under /sys/class/input/jsN and the real-time and monotonic clocks (the system's, moved by later
// and stepClock) are answered from here, everything else goes to the system. Each open node is a
// joydev reader: it first gets the initial-state events, then every change made afterwards.
// Single-threaded.
// Codes are the kernel's (linux/input-event-codes.h), which this header leaves out: their KEY_
// names clash with the kit's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fakejoy {

// What a kernel driver presents for one input device, as joydev passes it on.
struct Preset {
    std::string follows;  // which driver and device this copies
    std::string name;     // JSIOCGNAME
    std::uint16_t vendor, product;
    std::string driver;                  // the driver behind the node in sysfs; empty: no driver link
    std::vector<std::uint8_t> axes;      // JSIOCGAXMAP, in joydev's order (by code)
    std::vector<std::uint16_t> buttons;  // JSIOCGBTNMAP
    bool accelerometer = false;          // INPUT_PROP_ACCELEROMETER in sysfs' properties
};

// The real drivers' devices.
Preset xbox360();            // xpad
Preset xboxOne();            // xpad
Preset dualSense();          // hid-playstation
Preset dualSenseSensors();   // hid-playstation's second device of a DualSense
Preset dualShock4();         // hid-playstation (hid-sony before 6.2 presents the same)
Preset dualShock4Sensors();  // the same, for a DualShock 4
Preset dualShock4Generic();  // a DualShock 4 on hid-generic
Preset dualSenseGeneric();   // a DualSense on hid-generic
Preset switchPro();          // hid-nintendo
Preset switchProImu();       // hid-nintendo's motion sensors of the Pro pad
Preset usbGamepad();         // hid-generic, a report declaring "Gamepad" (SNES-style pad)
Preset usbJoystick();        // hid-generic, a report declaring "Joystick" (DragonRise twin-stick)

// Nothing plugged in, no failures, counters at 0; the directory's stamp moves on and a minute
// passes, so that no failure the back end saw before holds, not even one of the moment.
void reset();
// Puts a device at /dev/input/js<node>; replaces whatever was there (whose open files then read
// ENODEV, as the kernel's do once the device is gone).
void plug(int node, const Preset& preset);
// The node goes away; its open files read ENODEV.
void unplug(int node);
// A node that is there but fails: open with openErrno (e.g. EACCES), or the ioctls with
// ioctlErrno (e.g. ENOTTY, not a joystick device).
void plugFailing(int node, int openErrno, int ioctlErrno);
// From now on the node's open fails with openErrno (0: it opens) and its ioctls with ioctlErrno
// (0: they answer), and no stamp moves: a failure of the moment, such as no file descriptor or
// memory to spare, or an interrupted call.
void failing(int node, int openErrno, int ioctlErrno);
// The node's permissions change (a chmod, a group or ACL grant): from now on its open fails with
// openErrno (0: it opens). The node's status-change time moves, the directory's does not; with
// sameTick neither does the node's, as for a change within a tick of the kernel's coarse clock.
void permissions(int node, int openErrno, bool sameTick = false);
// From now on every read of the node's open files fills the whole buffer: the queue never empties.
void flood(int node, bool on);
// Changes an axis or button of the device (by the kernel code it reports), queued to every open
// file of the node.
void axis(int node, std::uint8_t code, std::int16_t value);
void button(int node, std::uint16_t code, bool down);
// Off (as after reset): each change stamps /dev/input or the node with a time long in the past, so
// it is settled at once. On: each change stamps it with the real-time clock's time, as the kernel does.
void freshStamps(bool on);
// Time passes: the real-time and the monotonic clock move on by this many seconds.
void later(int seconds);
// The real-time clock alone is set this many seconds on (negative: back), as an NTP correction
// steps it; the monotonic clock does not move.
void stepClock(int seconds);
// Calls of open for the node, successful or not.
int opens(int node);
// Calls of stat for /dev/input and for the nodes in it, present or not.
long stats();
// Reads of the node's open files.
long reads(int node);

}  // namespace fakejoy
