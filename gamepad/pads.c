/* Controller scan and polling over the joystick interface. */
#include "gamepad/gamepad.h"
#include "internal.h"

#include <stdlib.h>
#include <string.h>

PadDevice** padDevices;
uint32_t padDeviceCount;
uint32_t nextPadId;
bool padsStarted;
int64_t perfFrequency;

/* Set while a scan or poll runs: one called from inside its events returns at once, so that no
 * listener frees a device (or moves the list) under the loop that fired it. */
static bool padsBusy;

/* Seconds on the performance counter; each event takes its own reading. */
static double padTime(void) {
    if (perfFrequency == 0) QueryPerformanceFrequency(&perfFrequency);
    int64_t count = 0;
    QueryPerformanceCounter(&count);
    return perfFrequency != 0 ? (double)count / (double)perfFrequency : 0.0;
}

static uint32_t readPad(uint32_t joyId, JOYINFOEX* info) {
    memset(info, 0, sizeof *info);
    info->dwSize = sizeof(JOYINFOEX);
    info->dwFlags = JOY_RETURNALL;
    return joyGetPosEx(joyId, info);
}

static bool isListed(uint32_t joyId) {
    for (uint32_t i = 0; i < padDeviceCount; ++i)
        if (padDevices[i]->backend->joyId == joyId) return true;
    return false;
}

static PadDeviceBackend* makeBackend(uint32_t joyId, const JOYINFOEX* reading, const JOYCAPSW* caps) {
    PadDeviceBackend* b = malloc(sizeof *b);
    b->joyId = joyId;
    b->previous = *reading;
    b->slotX = 0;
    b->slotY = 1;
    int32_t next = 2;
    b->slotZ = (caps->wCaps & JOYCAPS_HASZ) ? next++ : -1;
    b->slotR = (caps->wCaps & JOYCAPS_HASR) ? next++ : -1;
    b->slotU = (caps->wCaps & JOYCAPS_HASU) ? next++ : -1;
    b->slotV = (caps->wCaps & JOYCAPS_HASV) ? next++ : -1;
    b->ranges = malloc((size_t)next * sizeof(PadAxisRange));
    b->ranges[b->slotX] = (PadAxisRange){caps->wXmin, caps->wXmax};
    b->ranges[b->slotY] = (PadAxisRange){caps->wYmin, caps->wYmax};
    if (b->slotZ >= 0) b->ranges[b->slotZ] = (PadAxisRange){caps->wZmin, caps->wZmax};
    if (b->slotR >= 0) b->ranges[b->slotR] = (PadAxisRange){caps->wRmin, caps->wRmax};
    if (b->slotU >= 0) b->ranges[b->slotU] = (PadAxisRange){caps->wUmin, caps->wUmax};
    if (b->slotV >= 0) b->ranges[b->slotV] = (PadAxisRange){caps->wVmin, caps->wVmax};
    bool hat = (caps->wCaps & JOYCAPS_HASPOV) != 0;
    b->slotHatX = hat ? next : -1;
    b->slotHatY = hat ? next + 1 : -1;
    return b;
}

/* Slots below the hat's, the ones that have a range. */
static int32_t rangeCount(const PadDeviceBackend* b) {
    return 2 + (b->slotZ >= 0) + (b->slotR >= 0) + (b->slotU >= 0) + (b->slotV >= 0);
}

void startPads(void) {
    if (padsStarted) return;
    padsStarted = true;
    scanPads();
}

void scanPads(void) {
    if (!padsStarted || padsBusy) return;
    padsBusy = true;
    uint32_t n = joyGetNumDevs();
    for (uint32_t joyId = 0; joyId < n; ++joyId) {
        /* A listed id is left to the poll: a read here could take the device's last word (its
         * removal) and leave the poll reading whatever is plugged in next as the old device. */
        if (isListed(joyId)) continue;
        JOYINFOEX reading;
        if (readPad(joyId, &reading) != JOYERR_NOERROR) continue;
        JOYCAPSW caps;
        memset(&caps, 0, sizeof caps);
        if (joyGetDevCapsW(joyId, &caps, sizeof caps) != JOYERR_NOERROR) continue;

        PadDevice* device = malloc(sizeof *device);
        device->id = nextPadId++;
        device->label = NULL;
        device->vendor = caps.wMid;
        device->product = caps.wPid;
        device->axisCount = caps.wNumAxes + ((caps.wCaps & JOYCAPS_HASPOV) ? 2u : 0u);
        device->buttonCount = caps.wNumButtons;
        device->axisValues = calloc(device->axisCount, sizeof(float));
        device->buttonPressed = calloc(device->buttonCount, sizeof(bool));
        device->hub = padMakeHub(device);

        padDevices = realloc(padDevices, (padDeviceCount + 1) * sizeof(PadDevice*));
        padDevices[padDeviceCount] = device;
        padDeviceCount += 1;

        device->backend = makeBackend(joyId, &reading, &caps);
        sharedPadHub()->fireEvent(sharedPadHub(), GAMEPAD_EVENT_DEVICE_ATTACHED, device);
    }
    padsBusy = false;
}

static void removePad(uint32_t index) {
    PadDevice* device = padDevices[index];
    PadEventHub* shared = sharedPadHub();
    shared->fireEvent(shared, GAMEPAD_EVENT_DEVICE_REMOVED, device);

    device->hub->releaseListeners(device->hub);
    free(device->backend->ranges);
    free(device->backend);
    free(device->label);
    free(device->axisValues);
    free(device->buttonPressed);
    free(device->hub);
    free(device);

    padDeviceCount -= 1;
    memmove(&padDevices[index], &padDevices[index + 1], (padDeviceCount - index) * sizeof(PadDevice*));
}

void pollPads(void) {
    if (!padsStarted || padsBusy) return;
    padsBusy = true;
    for (uint32_t i = 0; i < padDeviceCount; ++i) {
        PadDevice* device = padDevices[i];
        PadDeviceBackend* b = device->backend;
        JOYINFOEX now;
        uint32_t result = readPad(b->joyId, &now);
        if (result == JOYERR_UNPLUGGED) {
            /* The devices after it move up a place; the next poll reads them. */
            removePad(i);
            break;
        }
        if (result != JOYERR_NOERROR) continue;

        const JOYINFOEX* old = &b->previous;
        if (now.dwXpos != old->dwXpos) updatePadAxis(b->slotX, device, now.dwXpos);
        if (now.dwYpos != old->dwYpos) updatePadAxis(b->slotY, device, now.dwYpos);
        if (now.dwZpos != old->dwZpos) updatePadAxis(b->slotZ, device, now.dwZpos);
        if (now.dwRpos != old->dwRpos) updatePadAxis(b->slotR, device, now.dwRpos);
        if (now.dwUpos != old->dwUpos) updatePadAxis(b->slotU, device, now.dwUpos);
        if (now.dwVpos != old->dwVpos) updatePadAxis(b->slotV, device, now.dwVpos);
        if (now.dwPOV != old->dwPOV) updatePadHat(device, old->dwPOV, now.dwPOV);
        if (now.dwButtons != old->dwButtons) updatePadButtons(device, old->dwButtons, now.dwButtons);
        b->previous = now;
    }
    padsBusy = false;
}

static void fireAxis(PadDevice* device, int32_t slot, float value, double time) {
    device->axisValues[slot] = value;
    PadAxisEvent event = {device, time, (uint32_t)slot, value};
    device->hub->fireEvent(device->hub, GAMEPAD_EVENT_AXIS_MOVED, &event);
}

void updatePadAxis(int32_t slot, PadDevice* device, uint32_t raw) {
    if (slot < 0 || (int64_t)slot >= (int64_t)device->axisCount) return;
    /* The hat's slots have no range; they move through updatePadHat. */
    if (slot >= rangeCount(device->backend)) return;
    double time = padTime();
    PadAxisRange range = device->backend->ranges[slot];
    /* Signed differences: a reading below min must come out below −1, not wrap to far above
     * +1. A range of one value has no extent to measure against and reads as centred. */
    int64_t offset = (int64_t)raw - (int64_t)range.min;
    int64_t span = (int64_t)range.max - (int64_t)range.min;
    float value = span == 0 ? 0.0f : (float)((double)offset / (double)span * 2.0 - 1.0);
    fireAxis(device, slot, value, time);
}

void updatePadButtons(PadDevice* device, uint32_t oldButtons, uint32_t newButtons) {
    uint32_t changed = oldButtons ^ newButtons;
    for (uint32_t i = 0; i < device->buttonCount; ++i) {
        /* A reading has 32 button bits; further buttons share them. */
        uint32_t bit = 1u << (i % 32);
        if (!(changed & bit)) continue;
        PadButtonEvent event = {device, padTime(), i, (newButtons & bit) != 0};
        device->buttonPressed[i] = event.pressed;
        device->hub->fireEvent(device->hub, event.pressed ? GAMEPAD_EVENT_BUTTON_DOWN : GAMEPAD_EVENT_BUTTON_UP,
                               &event);
    }
}

void hatToAxes(uint32_t pov, int32_t* x, int32_t* y) {
    if (pov == JOY_POVCENTERED) {
        *x = 0;
        *y = 0;
        return;
    }
    *x = (pov >= 1 && pov <= 17999) ? 1 : pov > 18000 ? -1 : 0;
    *y = (pov < 9000 || pov > 27000) ? -1 : (pov >= 9001 && pov <= 26999) ? 1 : 0;
}

void updatePadHat(PadDevice* device, uint32_t oldPov, uint32_t newPov) {
    const PadDeviceBackend* b = device->backend;
    if (b->slotHatX == -1 || b->slotHatY == -1) return;
    int32_t oldX, oldY, newX, newY;
    hatToAxes(oldPov, &oldX, &oldY);
    hatToAxes(newPov, &newX, &newY);
    /* A controller may state fewer axes than its capability bits announce: a hat slot past
     * axisCount has no place in axisValues and is neither stored nor reported. */
    if (newX != oldX && (uint32_t)b->slotHatX < device->axisCount)
        fireAxis(device, b->slotHatX, (float)newX, padTime());
    if (newY != oldY && (uint32_t)b->slotHatY < device->axisCount)
        fireAxis(device, b->slotHatY, (float)newY, padTime());
}
