/*
 * Joystick interface and high-resolution counter, shaped like the classic Windows joystick API
 * so the gamepad library can stay a thin, portable layer above it.
 *
 * Two back ends implement this header and the executable picks one at link time:
 *   joystick_linux     the kernel's joystick devices (/dev/input/js0 and up) and the monotonic clock
 *   joystick_scripted  devices and a counter that tests plug in and steer (joystick_script.h)
 *
 * Every reading returns all of its fields; a device that has gone away reads JOYERR_UNPLUGGED.
 */
#ifndef TROV_JOYSTICK_H
#define TROV_JOYSTICK_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results of joyGetPosEx and joyGetDevCapsW. */
#define JOYERR_NOERROR 0u
#define JOYERR_PARMS 165u     /* bad joystick id or record size */
#define JOYERR_NOCANDO 166u   /* the device is there but cannot be read now (e.g. no permission) */
#define JOYERR_UNPLUGGED 167u /* no device at this id, or it has been removed */

/* JOYINFOEX::dwFlags: request every field of a reading. */
#define JOY_RETURNALL 0xFFu

/* JOYCAPSW::wCaps: which optional axes and the point-of-view hat exist. */
#define JOYCAPS_HASZ 0x01u
#define JOYCAPS_HASR 0x02u
#define JOYCAPS_HASU 0x04u
#define JOYCAPS_HASV 0x08u
#define JOYCAPS_HASPOV 0x10u

/* JOYINFOEX::dwPOV when the hat rests; otherwise hundredths of a degree clockwise from up. */
#define JOY_POVCENTERED 65535u

/* One reading of a device. The caller sets dwSize to sizeof(JOYINFOEX) and dwFlags to
 * JOY_RETURNALL; the back end fills the rest. Raw axis positions lie within the ranges that
 * the device's capabilities state. */
typedef struct JOYINFOEX {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwXpos;
    uint32_t dwYpos;
    uint32_t dwZpos;
    uint32_t dwRpos;
    uint32_t dwUpos;
    uint32_t dwVpos;
    uint32_t dwButtons;      /* bit i set while button i is down */
    uint32_t dwButtonNumber; /* how many buttons are down */
    uint32_t dwPOV;
    uint32_t dwReserved1;
    uint32_t dwReserved2;
} JOYINFOEX;

/* What a device offers. Ranges are inclusive raw positions; an axis whose capability bit is
 * clear has no meaningful range. */
typedef struct JOYCAPSW {
    uint16_t wMid;     /* vendor id */
    uint16_t wPid;     /* product id */
    char szPname[128]; /* the device's own name, UTF-8, zero-terminated; may be empty */
    uint32_t wXmin, wXmax;
    uint32_t wYmin, wYmax;
    uint32_t wZmin, wZmax;
    uint32_t wNumButtons; /* a reading carries 32 button bits; the Linux back end states at most 32 */
    uint32_t wRmin, wRmax;
    uint32_t wUmin, wUmax;
    uint32_t wVmin, wVmax;
    uint32_t wCaps;
    uint32_t wNumAxes; /* X and Y plus each of Z, R, U, V present; the hat is not counted */
} JOYCAPSW;

/* How many joystick ids are worth probing (ids 0 to the result − 1). */
uint32_t joyGetNumDevs(void);

/* Takes the current reading of a device. */
uint32_t joyGetPosEx(uint32_t joyId, JOYINFOEX* info);

/* Fills the capabilities of a device; size is sizeof(JOYCAPSW). */
uint32_t joyGetDevCapsW(uint32_t joyId, JOYCAPSW* caps, uint32_t size);

/* Counter for event time stamps: counts since an arbitrary start, and counts per second.
 * Both return true on success. */
bool QueryPerformanceCounter(int64_t* count);
bool QueryPerformanceFrequency(int64_t* frequency);

#ifdef __cplusplus
}
#endif

#endif
