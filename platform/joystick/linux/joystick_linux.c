/*
 * Linux joystick back end: joystick id N is /dev/input/jsN, opened without blocking on first use
 * and kept open while it reads. Every reading takes the events queued since the last one (up to
 * the kernel's queue length, so a flooding device cannot hold the caller), so a reading is the
 * device's latest state. The counter is the monotonic clock in nanoseconds.
 *
 * Only game controllers are offered: joydev also makes nodes for a pad's motion sensors and
 * other devices without joystick or gamepad buttons, and those read as absent. sysfs tells the
 * driver behind a node, which says whether its button codes name functions or positions.
 */
#include "js_translate.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MAX_IDS 16u
#define DEVICE_DIR "/dev/input"
#define SYSFS_DIR "/sys/class/input"

/* INPUT_PROP_ACCELEROMETER, bit 6 of sysfs' properties: a pad's motion sensors. */
#define PROP_ACCELEROMETER 0x40u

#define NS_PER_S 1000000000

/* What /dev/input or one of its nodes looked like. The status-change time moves when a node comes
 * or goes (the directory's) and when a node's permissions, owner or ACL change (the node's). */
typedef struct Stamp {
    bool exists;
    struct timespec ctime;
} Stamp;

typedef struct Slot {
    bool open;
    int fd;
    JsMap map;
    JsState state;
    JOYCAPSW caps;
    bool failed;         /* the last probe found no controller to read here ... */
    uint32_t failResult; /* ... with this result ... */
    bool failLasts;      /* ... for a reason that lasts until something on disk changes ... */
    int64_t failedAt;    /* ... at this time of the monotonic clock (ns) ... */
    Stamp failDir;       /* ... while the directory ... */
    Stamp failNode;      /* ... and the node looked like this ... */
    bool failTrusted;    /* ... and the failure holds until one of them changes */
} Slot;

static Slot slots[MAX_IDS];

/*
 * A failed open per absent id adds up when all ids are probed every few milliseconds, and so
 * does reopening a node that cannot be read. A failure that lasts until something on disk changes
 * (no permission, no node or no device behind it, not a joystick device, not a controller) is
 * therefore not probed again while the directory and its node are unchanged: a node coming or
 * going changes the directory, and access granted to a node (a chmod, or udev's group or ACL a
 * moment after making it) changes only the node. Any other failure (no file descriptor or memory
 * to spare, an interrupted call) is of the moment, and its end shows in no stamp: it is probed
 * again a second later on the monotonic clock, which no one sets, and not before, whatever the
 * stamps do.
 *
 * The time stamps are coarse, so a change just after the look could share the stamp: a failure
 * seen while the real-time clock is within a second of a stamp, on either side (a clock set back
 * leaves stamps in its future), is not trusted: like one of the moment it is probed again a
 * second later on the monotonic clock (or at once if a stamp moves), until a look can be trusted.
 *
 * The directory and the clocks are looked at once per sweep over the ids, for which the ids must
 * be asked in rising order, as the controller library's scan asks them: a call for an id no
 * higher than the previous one starts a new sweep and looks at them again (asked in falling
 * order, every call would). A node that was there when its probe failed for a lasting reason is
 * looked at on every call for its id; one that was absent can come only with a change of the
 * directory, so it is not, and a scan of ids that all failed absent costs one look at the
 * directory. The two clocks read each sweep cost no system call only where the kernel maps them
 * into the process (the vDSO, on the usual clock sources); elsewhere each is one more.
 */
static Stamp dirNow;
static struct timespec wallNow;
static bool wallKnown;
static int64_t monoNow;
static bool monoKnown;
static bool dirLooked;
static uint32_t lastId;

static Stamp stampOf(const char* path) {
    struct stat st;
    Stamp stamp = {false, {0, 0}};
    if (stat(path, &st) == 0) stamp = (Stamp){true, st.st_ctim};
    return stamp;
}

/* More than a second from the real-time clock: no change made from now on shares the stamp.
 * Absent is settled: whatever comes there changes the stamp. */
static bool isSettled(const Stamp* stamp) {
    if (!stamp->exists) return true;
    if (!wallKnown) return false;
    const struct timespec* t = &stamp->ctime;
    /* Far apart on the seconds alone, so that a stamp of any value cannot overflow the difference. */
    if (t->tv_sec < wallNow.tv_sec - 2 || t->tv_sec > wallNow.tv_sec + 2) return true;
    int64_t apart = (int64_t)(t->tv_sec - wallNow.tv_sec) * NS_PER_S + (t->tv_nsec - wallNow.tv_nsec);
    return apart > NS_PER_S || apart < -NS_PER_S;
}

static bool sameStamp(const Stamp* a, const Stamp* b) {
    return a->exists == b->exists && a->ctime.tv_sec == b->ctime.tv_sec && a->ctime.tv_nsec == b->ctime.tv_nsec;
}

static void lookAtDir(uint32_t joyId) {
    if (dirLooked && joyId > lastId) {
        lastId = joyId;
        return;
    }
    dirLooked = true;
    lastId = joyId;
    dirNow = stampOf(DEVICE_DIR);
    wallKnown = clock_gettime(CLOCK_REALTIME, &wallNow) == 0;
    struct timespec mono;
    monoKnown = clock_gettime(CLOCK_MONOTONIC, &mono) == 0;
    monoNow = monoKnown ? (int64_t)mono.tv_sec * NS_PER_S + mono.tv_nsec : 0;
}

/* No permission, no node or no device behind it, not a joystick device (the joystick ioctls
 * refused): what only a change of the node or the directory can end. */
static bool lasts(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTTY:
        case EINVAL: return true;
        default: return false;
    }
}

/* The last failure still holds with the node looking like this: a lasting one while the directory
 * and the node look as they did, and one not trusted only for a second. Without the monotonic
 * clock one not trusted is probed on every call rather than perhaps never. */
static bool stillFails(const Slot* slot, const Stamp* node) {
    if (!slot->failed) return false;
    if (slot->failLasts && !(sameStamp(&slot->failDir, &dirNow) && sameStamp(&slot->failNode, node))) return false;
    return slot->failTrusted || (monoKnown && monoNow - slot->failedAt < NS_PER_S);
}

static uint32_t fail(Slot* slot, uint32_t result, bool lasting, const Stamp* node) {
    slot->failed = true;
    slot->failResult = result;
    slot->failLasts = lasting;
    slot->failedAt = monoNow;
    slot->failDir = dirNow;
    slot->failNode = *node;
    slot->failTrusted = lasting && isSettled(&dirNow) && isSettled(node);
    return result;
}

static ssize_t readDevice(void* context, void* buffer, size_t size) { return read(*(const int*)context, buffer, size); }

/* First line of a sysfs file of the node, or an empty text. */
static void readSysfs(uint32_t joyId, const char* field, char* text, size_t size) {
    char path[96];
    snprintf(path, sizeof path, SYSFS_DIR "/js%u/device/%s", joyId, field);
    text[0] = '\0';
    FILE* f = fopen(path, "re");
    if (!f) return;
    if (!fgets(text, (int)size, f)) text[0] = '\0';
    fclose(f);
}

/* Vendor and product ids are not part of the joystick interface; sysfs has them. */
static uint16_t readSysfsId(uint32_t joyId, const char* field) {
    char text[16];
    readSysfs(joyId, field, text, sizeof text);
    return (uint16_t)strtoul(text, NULL, 16);
}

/* The properties are a bitmap in hex words, most significant first: the low bits end it. */
static bool isMotionSensor(uint32_t joyId) {
    char text[128];
    readSysfs(joyId, "properties", text, sizeof text);
    const char* last = strrchr(text, ' ');
    return (strtoul(last ? last + 1 : text, NULL, 16) & PROP_ACCELEROMETER) != 0;
}

/* Name of the driver that handles the node's device ("xpad", "hid-generic", ...), or empty. */
static void readDriver(uint32_t joyId, char* name, size_t size) {
    char path[96], target[256];
    snprintf(path, sizeof path, SYSFS_DIR "/js%u/device/device/driver", joyId);
    name[0] = '\0';
    ssize_t n = readlink(path, target, sizeof target - 1);
    if (n <= 0) return;
    target[n] = '\0';
    const char* base = strrchr(target, '/');
    const char* driver = base ? base + 1 : target;
    /* Cut to fit; no driver's name comes near the limit, and a cut one matches none. */
    size_t len = strlen(driver);
    if (len >= size) len = size - 1;
    memcpy(name, driver, len);
    name[len] = '\0';
}

static void closeSlot(Slot* slot) {
    if (slot->open) close(slot->fd);
    slot->open = false;
    slot->fd = -1;
}

static uint32_t openSlot(uint32_t joyId, Slot* slot) {
    lookAtDir(joyId);
    /* Answered without a look at the node: a failure of the moment, or one where no node was. */
    static const Stamp absent = {false, {0, 0}};
    if ((!slot->failLasts || !slot->failNode.exists) && stillFails(slot, &absent)) return slot->failResult;

    char path[32];
    snprintf(path, sizeof path, DEVICE_DIR "/js%u", joyId);
    /* Looked at before the open, so that a change during the probe is a change next time. */
    Stamp node = stampOf(path);
    if (stillFails(slot, &node)) return slot->failResult;

    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        return fail(slot, error == ENOENT || error == ENODEV || error == ENXIO ? JOYERR_UNPLUGGED : JOYERR_NOCANDO,
                    lasts(error), &node);
    }

    uint8_t axes = 0, buttons = 0;
    uint8_t axmap[JS_MAX_AXES] = {0};
    uint16_t btnmap[JS_MAX_BUTTONS] = {0};
    char name[sizeof slot->caps.szPname] = {0};
    if (ioctl(fd, JSIOCGAXES, &axes) < 0 || ioctl(fd, JSIOCGBUTTONS, &buttons) < 0 ||
        ioctl(fd, JSIOCGAXMAP, axmap) < 0 || ioctl(fd, JSIOCGBTNMAP, btnmap) < 0) {
        /* Not a joystick device after all, gone, or a failure of the moment. */
        int error = errno;
        close(fd);
        return fail(slot, error == ENODEV ? JOYERR_UNPLUGGED : JOYERR_NOCANDO, lasts(error), &node);
    }
    if (!jsIsController(buttons, btnmap) || isMotionSensor(joyId)) {
        close(fd);
        return fail(slot, JOYERR_UNPLUGGED, true, &node);
    }
    if (ioctl(fd, JSIOCGNAME(sizeof name - 1), name) < 0) name[0] = '\0';
    char driver[64];
    readDriver(joyId, driver, sizeof driver);

    memset(slot, 0, sizeof *slot);
    slot->open = true;
    slot->fd = fd;
    jsMapBuild(&slot->map, axes, axmap, buttons, btnmap, jsLayoutOf(driver, buttons, btnmap));
    jsMapCaps(&slot->map, &slot->caps);
    memcpy(slot->caps.szPname, name, sizeof name);
    slot->caps.wMid = readSysfsId(joyId, "id/vendor");
    slot->caps.wPid = readSysfsId(joyId, "id/product");
    jsStateReset(&slot->state);
    return JOYERR_NOERROR;
}

/* Opens the device if needed and brings its state up to date. */
static uint32_t refresh(uint32_t joyId) {
    Slot* slot = &slots[joyId];
    if (!slot->open) {
        uint32_t result = openSlot(joyId, slot);
        if (result != JOYERR_NOERROR) return result;
    }
    uint32_t result = jsDrain(&slot->map, &slot->state, readDevice, &slot->fd);
    if (result == JOYERR_UNPLUGGED) closeSlot(slot); /* whatever is at this id next is opened afresh, as a new device */
    return result;
}

uint32_t joyGetNumDevs(void) { return MAX_IDS; }

uint32_t joyGetPosEx(uint32_t joyId, JOYINFOEX* info) {
    if (joyId >= MAX_IDS || !info || info->dwSize != sizeof(JOYINFOEX)) return JOYERR_PARMS;
    uint32_t result = refresh(joyId);
    if (result != JOYERR_NOERROR) return result;
    jsStateReading(&slots[joyId].state, info);
    return JOYERR_NOERROR;
}

uint32_t joyGetDevCapsW(uint32_t joyId, JOYCAPSW* caps, uint32_t size) {
    if (joyId >= MAX_IDS || !caps || size != sizeof(JOYCAPSW)) return JOYERR_PARMS;
    if (!slots[joyId].open) {
        uint32_t result = openSlot(joyId, &slots[joyId]);
        if (result != JOYERR_NOERROR) return result;
    }
    *caps = slots[joyId].caps;
    return JOYERR_NOERROR;
}

bool QueryPerformanceCounter(int64_t* count) {
    struct timespec now;
    if (!count || clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    *count = (int64_t)now.tv_sec * NS_PER_S + now.tv_nsec;
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency) {
    if (!frequency) return false;
    *frequency = NS_PER_S;
    return true;
}
