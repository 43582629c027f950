/* Scripted joystick back end: devices and a counter that tests control through joystick_script.h. */
#include "joystick/joystick_script.h"

#include <string.h>

/* One slot per id: whether a device is plugged, the results its position and capability calls
   return instead of the stored data, and the capabilities and reading handed out. The memset in
   joyScriptPlug and joyScriptReset zeroes all of these together. */
typedef struct ScriptedDevice {
    bool plugged;
    uint32_t posResult;
    uint32_t capsResult;
    JOYCAPSW caps;
    JOYINFOEX reading;
} ScriptedDevice;

static ScriptedDevice devices[JOY_SCRIPT_MAX_IDS];
static uint32_t numDevs = 16;
static int64_t counter;
static int64_t counterStep;
static int64_t frequency = 1000000;

/* Ids past the table give null, so every entry point either ignores them or reports JOYERR_PARMS. */
static ScriptedDevice* deviceAt(uint32_t joyId) { return joyId < JOY_SCRIPT_MAX_IDS ? &devices[joyId] : NULL; }

void joyScriptReset(void) {
    memset(devices, 0, sizeof devices);
    numDevs = 16;
    counter = 0;
    counterStep = 0;
    frequency = 1000000;
}

void joyScriptSetNumDevs(uint32_t count) { numDevs = count < JOY_SCRIPT_MAX_IDS ? count : JOY_SCRIPT_MAX_IDS; }

void joyScriptPlug(uint32_t joyId, const JOYCAPSW* caps, const JOYINFOEX* reading) {
    ScriptedDevice* d = deviceAt(joyId);
    if (!d) return;
    /* Wiping the whole slot also clears posResult and capsResult, so a fresh plug succeeds even
       after joyScriptFail. */
    memset(d, 0, sizeof *d);
    d->plugged = true;
    if (caps) d->caps = *caps;
    if (reading)
        d->reading = *reading;
    else
        d->reading.dwPOV = JOY_POVCENTERED;
}

JOYINFOEX* joyScriptReading(uint32_t joyId) {
    ScriptedDevice* d = deviceAt(joyId);
    return d && d->plugged ? &d->reading : NULL;
}

void joyScriptFail(uint32_t joyId, uint32_t posResult, uint32_t capsResult) {
    ScriptedDevice* d = deviceAt(joyId);
    if (!d) return;
    d->posResult = posResult;
    d->capsResult = capsResult;
}

void joyScriptUnplug(uint32_t joyId) {
    ScriptedDevice* d = deviceAt(joyId);
    if (d) d->plugged = false;
}

void joyScriptSetCounter(int64_t count, int64_t step) {
    counter = count;
    counterStep = step;
}

void joyScriptSetFrequency(int64_t f) { frequency = f; }

uint32_t joyGetNumDevs(void) { return numDevs; }

uint32_t joyGetPosEx(uint32_t joyId, JOYINFOEX* info) {
    ScriptedDevice* d = deviceAt(joyId);
    /* An id at or past numDevs reads as bad parameters even when a device is plugged there. Bad
       parameters are checked first, then unplugged, then any scripted failure. */
    if (!d || joyId >= numDevs || !info || info->dwSize != sizeof(JOYINFOEX)) return JOYERR_PARMS;
    if (!d->plugged) return JOYERR_UNPLUGGED;
    if (d->posResult != JOYERR_NOERROR) return d->posResult;
    /* The struct copy would overwrite the caller's dwSize and dwFlags with the stored reading's,
       so both are saved and put back. */
    uint32_t size = info->dwSize, flags = info->dwFlags;
    *info = d->reading;
    info->dwSize = size;
    info->dwFlags = flags;
    return JOYERR_NOERROR;
}

uint32_t joyGetDevCapsW(uint32_t joyId, JOYCAPSW* caps, uint32_t size) {
    ScriptedDevice* d = deviceAt(joyId);
    if (!d || joyId >= numDevs || !caps || size != sizeof(JOYCAPSW)) return JOYERR_PARMS;
    if (!d->plugged) return JOYERR_UNPLUGGED;
    if (d->capsResult != JOYERR_NOERROR) return d->capsResult;
    *caps = d->caps;
    return JOYERR_NOERROR;
}

bool QueryPerformanceCounter(int64_t* count) {
    if (!count) return false;
    *count = counter;
    /* The step is added after the value is handed out, so the first call returns the set count
       exactly: joyScriptSetCounter(100, 5) gives 100, 105, 110. */
    counter += counterStep;
    return true;
}

bool QueryPerformanceFrequency(int64_t* f) {
    if (!f) return false;
    *f = frequency;
    /* A frequency of zero is still written out, but the call reports failure. */
    return frequency != 0;
}
