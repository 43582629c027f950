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
#include <time.h>
#include <unistd.h>

#define MAX_IDS 16u

typedef struct Slot {
    bool open;
    int fd;
    JsMap map;
    JsState state;
    JOYCAPSW caps;
} Slot;

static Slot slots[MAX_IDS];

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
    char path[32];
    snprintf(path, sizeof path, "/dev/input/js%u", joyId);
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENODEV || errno == ENXIO ? JOYERR_UNPLUGGED
                                                                    : JOYERR_NOCANDO;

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
