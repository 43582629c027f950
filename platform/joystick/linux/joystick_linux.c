/*
 * Linux joystick back end: joystick id N is /dev/input/jsN, opened without blocking on first use
 * and kept open while it reads. Every reading drains the events queued since the last one, so
 * a reading is the device's latest state. The counter is the monotonic clock in nanoseconds.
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

/* What /dev/input looked like: a node coming or going changes its modification time. */
typedef struct DirStamp {
    bool exists;
    struct timespec mtime;
} DirStamp;

typedef struct Slot {
    bool open;
    int fd;
    JsMap map;
    JsState state;
    JOYCAPSW caps;
    bool missing;         /* no node at the last probe ... */
    DirStamp missingSeen; /* ... while the directory looked like this */
} Slot;

static Slot slots[MAX_IDS];

/*
 * A failed open per absent id adds up when all ids are probed every few milliseconds. An id
 * found missing is therefore not probed again while the directory is unchanged. The directory
 * is looked at once per sweep over the ids (a call for an id no higher than the previous one
 * starts a new sweep). Its time stamps are coarse, so a node made just after the look could
 * share the stamp: a directory changed within the last second is not trusted.
 */
static DirStamp dirNow;
static bool dirTrusted;
static bool dirLooked;
static uint32_t lastId;

static void lookAtDir(uint32_t joyId)
{
    if (dirLooked && joyId > lastId) {
        lastId = joyId;
        return;
    }
    dirLooked = true;
    lastId = joyId;
    struct stat st;
    struct timespec now;
    dirNow.exists = stat(DEVICE_DIR, &st) == 0;
    dirNow.mtime = dirNow.exists ? st.st_mtim : (struct timespec){0, 0};
    dirTrusted = !dirNow.exists || (clock_gettime(CLOCK_REALTIME, &now) == 0 &&
                                    now.tv_sec - dirNow.mtime.tv_sec > 1);
}

static bool sameDir(const DirStamp *a, const DirStamp *b)
{
    return a->exists == b->exists && a->mtime.tv_sec == b->mtime.tv_sec &&
           a->mtime.tv_nsec == b->mtime.tv_nsec;
}

static ssize_t readDevice(void *context, void *buffer, size_t size)
{
    return read(*(const int *)context, buffer, size);
}

/* Vendor and product ids are not part of the joystick interface; sysfs has them. */
static uint16_t readSysfsId(uint32_t joyId, const char *field)
{
    char path[96];
    snprintf(path, sizeof path, "/sys/class/input/js%u/device/id/%s", joyId, field);
    FILE *f = fopen(path, "re");
    if (!f)
        return 0;
    char text[16] = {0};
    uint16_t id = 0;
    if (fgets(text, sizeof text, f))
        id = (uint16_t)strtoul(text, NULL, 16);
    fclose(f);
    return id;
}

static void closeSlot(Slot *slot)
{
    if (slot->open)
        close(slot->fd);
    slot->open = false;
    slot->fd = -1;
}

static uint32_t openSlot(uint32_t joyId, Slot *slot)
{
    lookAtDir(joyId);
    if (slot->missing && dirTrusted && sameDir(&slot->missingSeen, &dirNow))
        return JOYERR_UNPLUGGED;

    char path[32];
    snprintf(path, sizeof path, DEVICE_DIR "/js%u", joyId);
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        slot->missing = errno == ENOENT;
        slot->missingSeen = dirNow;
        return errno == ENOENT || errno == ENODEV || errno == ENXIO ? JOYERR_UNPLUGGED
                                                                    : JOYERR_NOCANDO;
    }
    slot->missing = false;

    uint8_t axes = 0, buttons = 0;
    uint8_t axmap[JS_MAX_AXES] = {0};
    uint16_t btnmap[JS_MAX_BUTTONS] = {0};
    char name[sizeof slot->caps.szPname] = {0};
    if (ioctl(fd, JSIOCGAXES, &axes) < 0 || ioctl(fd, JSIOCGBUTTONS, &buttons) < 0 ||
        ioctl(fd, JSIOCGAXMAP, axmap) < 0 || ioctl(fd, JSIOCGBTNMAP, btnmap) < 0) {
        /* Not a joystick device after all. */
        uint32_t result = errno == ENODEV ? JOYERR_UNPLUGGED : JOYERR_NOCANDO;
        close(fd);
        return result;
    }
    if (ioctl(fd, JSIOCGNAME(sizeof name - 1), name) < 0)
        name[0] = '\0';

    memset(slot, 0, sizeof *slot);
    slot->open = true;
    slot->fd = fd;
    jsMapBuild(&slot->map, axes, axmap, buttons, btnmap);
    jsMapCaps(&slot->map, &slot->caps);
    memcpy(slot->caps.szPname, name, sizeof name);
    slot->caps.wMid = readSysfsId(joyId, "vendor");
    slot->caps.wPid = readSysfsId(joyId, "product");
    jsStateReset(&slot->state);
    return JOYERR_NOERROR;
}

/* Opens the device if needed and brings its state up to date. */
static uint32_t refresh(uint32_t joyId)
{
    Slot *slot = &slots[joyId];
    if (!slot->open) {
        uint32_t result = openSlot(joyId, slot);
        if (result != JOYERR_NOERROR)
            return result;
    }
    uint32_t result = jsDrain(&slot->map, &slot->state, readDevice, &slot->fd);
    if (result == JOYERR_UNPLUGGED)
        closeSlot(slot); /* a device plugged in later at this id starts afresh */
    return result;
}

uint32_t joyGetNumDevs(void)
{
    return MAX_IDS;
}

uint32_t joyGetPosEx(uint32_t joyId, JOYINFOEX *info)
{
    if (joyId >= MAX_IDS || !info || info->dwSize != sizeof(JOYINFOEX))
        return JOYERR_PARMS;
    uint32_t result = refresh(joyId);
    if (result != JOYERR_NOERROR)
        return result;
    jsStateReading(&slots[joyId].state, info);
    return JOYERR_NOERROR;
}

uint32_t joyGetDevCapsW(uint32_t joyId, JOYCAPSW *caps, uint32_t size)
{
    if (joyId >= MAX_IDS || !caps || size != sizeof(JOYCAPSW))
        return JOYERR_PARMS;
    if (!slots[joyId].open) {
        uint32_t result = openSlot(joyId, &slots[joyId]);
        if (result != JOYERR_NOERROR)
            return result;
    }
    *caps = slots[joyId].caps;
    return JOYERR_NOERROR;
}

bool QueryPerformanceCounter(int64_t *count)
{
    struct timespec now;
    if (!count || clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    *count = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
    return true;
}

bool QueryPerformanceFrequency(int64_t *frequency)
{
    if (!frequency)
        return false;
    *frequency = 1000000000;
    return true;
}
