/*
 * Control of the scripted joystick back end (link joystick_scripted): tests plug devices in at
 * chosen ids, change their readings, make them fail and unplug them, and set the counter so
 * that time stamps are exact. Single-threaded, like the code under test.
 */
#ifndef TROV_JOYSTICK_SCRIPT_H
#define TROV_JOYSTICK_SCRIPT_H

#include "joystick/joystick.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Ids that can hold a scripted device. */
#define JOY_SCRIPT_MAX_IDS 32u

/* Everything unplugged, no scripted failures, 16 ids to probe, counter 0 with a step of 0
 * and a frequency of 1000000 counts per second. */
void joyScriptReset(void);

/* What joyGetNumDevs returns (at most JOY_SCRIPT_MAX_IDS). */
void joyScriptSetNumDevs(uint32_t count);

/* Plugs a device in at joyId with these capabilities and first reading (null: all zero with
 * the hat centred). Replaces whatever was there and clears its scripted failures. */
void joyScriptPlug(uint32_t joyId, const JOYCAPSW* caps, const JOYINFOEX* reading);

/* The live reading of a plugged device, to change between polls; null when nothing is there.
 * dwSize and dwFlags are the caller's own and are never copied out. */
JOYINFOEX* joyScriptReading(uint32_t joyId);

/* Makes the next calls fail with these results (JOYERR_NOERROR: succeed again) while the
 * device stays plugged. */
void joyScriptFail(uint32_t joyId, uint32_t posResult, uint32_t capsResult);

/* From now on the id reads JOYERR_UNPLUGGED. */
void joyScriptUnplug(uint32_t joyId);

/* Each QueryPerformanceCounter call returns the counter and then adds step to it, so that
 * successive time stamps can be told apart. */
void joyScriptSetCounter(int64_t count, int64_t step);
void joyScriptSetFrequency(int64_t frequency);

#ifdef __cplusplus
}
#endif

#endif
