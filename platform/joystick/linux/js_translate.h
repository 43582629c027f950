/*
 * Translation from the kernel's joystick events (linux/joystick.h) to readings of joystick.h.
 * Pure: no device and no system call, so it can be driven by recorded event sequences.
 *
 * The map places the kernel's axes and buttons where a controller sits on the classic Windows
 * joystick interface: left stick on X/Y, right stick on U (horizontal) and R (vertical), left
 * and right trigger on Z and V, the hat (or a d-pad made of buttons) on the point-of-view hat,
 * and A, B, X, Y, left and right shoulder, select, start, left and right stick press on buttons
 * 0 to 9 where the driver names its buttons by function (where it gives them by position, report
 * button n goes on n − 1). Raw positions are the kernel's signed 16-bit value plus 32768, within
 * 1 to 65535.
 */
#ifndef TROV_JS_TRANSLATE_H
#define TROV_JS_TRANSLATE_H

#include "joystick/joystick.h"

#include <linux/joystick.h>
#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define JS_MAX_AXES ABS_CNT
#define JS_MAX_BUTTONS (KEY_MAX - BTN_MISC + 1)

/* Where a kernel axis goes. */
enum {
    JS_AXIS_NONE = -1,
    JS_AXIS_X = 0,
    JS_AXIS_Y,
    JS_AXIS_Z,
    JS_AXIS_R,
    JS_AXIS_U,
    JS_AXIS_V,
    JS_AXIS_HAT_X,
    JS_AXIS_HAT_Y
};

/* Where a kernel button goes: 0 to 31 is a bit of the reading's buttons, or one of these. */
enum {
    JS_BUTTON_NONE = -1,
    JS_BUTTON_DPAD_UP = -2,
    JS_BUTTON_DPAD_DOWN = -3,
    JS_BUTTON_DPAD_LEFT = -4,
    JS_BUTTON_DPAD_RIGHT = -5
};

/* Raw position range of every axis, and the value of a centred axis. */
#define JS_RAW_MIN 1u
#define JS_RAW_MAX 65535u
#define JS_RAW_CENTRE 32768u

/* Most d-pad buttons a map follows; a pad has four. */
#define JS_MAX_DPAD_BUTTONS 16

/* What a device's button codes mean. */
typedef enum JsLayout {
    JS_LAYOUT_FUNCTIONAL, /* BTN_TL is the left shoulder, BTN_START is Start, ... */
    JS_LAYOUT_POSITIONAL  /* BTN_GAMEPAD + n − 1 is only report button n */
} JsLayout;

typedef struct JsMap {
    uint8_t axisCount;    /* the kernel's axes */
    uint16_t buttonCount; /* the kernel's buttons */
    int8_t axisTarget[JS_MAX_AXES];
    int8_t buttonTarget[JS_MAX_BUTTONS];
    int8_t dpadEntry[JS_MAX_BUTTONS];     /* d-pad button's entry below, or −1 */
    uint8_t dpadDir[JS_MAX_DPAD_BUTTONS]; /* direction bit of each d-pad button */
    uint8_t dpadCount;
    uint32_t caps;       /* JOYCAPS_ bits */
    uint32_t numAxes;    /* JOYCAPSW::wNumAxes */
    uint32_t numButtons; /* JOYCAPSW::wNumButtons */
} JsMap;

/* What the events so far say about the device. */
typedef struct JsState {
    uint32_t axes[6];  /* raw positions of X, Y, Z, R, U, V */
    int8_t hatX, hatY; /* −1, 0, +1 from hat axes; y −1 is up */
    uint16_t dpadHeld; /* d-pad buttons held, one bit per entry of the map's d-pad list */
    uint8_t dpad;      /* directions they hold, one bit per direction */
    uint32_t buttons;
} JsState;

/* True when the buttons make the device a game controller: at least one in the joystick or
 * gamepad ranges (BTN_JOYSTICK to BTN_THUMBR and the one after). Motion sensors, touchpads and
 * anything else joydev happens to take have none. */
bool jsIsController(uint16_t buttonCount, const uint16_t* btnmap);

/* The layout of a device by the kernel driver behind it (its name in sysfs, e.g. "xpad" or
 * "hid-generic"; null or empty when unknown) and, when the driver does not tell, by its codes:
 * positional codes run on through BTN_C and the joystick range, which pad drivers never use. */
JsLayout jsLayoutOf(const char* driver, uint16_t buttonCount, const uint16_t* btnmap);

/* Builds the map from the counts and maps that the device reports (JSIOCGAXES, JSIOCGAXMAP,
 * JSIOCGBUTTONS, JSIOCGBTNMAP). */
void jsMapBuild(JsMap* map, uint8_t axisCount, const uint8_t* axmap, uint16_t buttonCount, const uint16_t* btnmap,
                JsLayout layout);

/* Fills counts, ranges and capability bits; leaves ids and name alone. */
void jsMapCaps(const JsMap* map, JOYCAPSW* caps);

/* Everything centred and released, as before the first event. */
void jsStateReset(JsState* state);

/* Applies one event; events the map does not place are ignored. The kernel's initial-state
 * events are applied like any other, which also recovers from its buffer overruns. */
void jsStateApply(const JsMap* map, JsState* state, const struct js_event* event);

/* Fills the reading fields (not dwSize and dwFlags). */
void jsStateReading(const JsState* state, JOYINFOEX* info);

/* Point-of-view value of a hat direction (x −1 left, y −1 up). */
uint32_t jsHatToPov(int x, int y);

/* Reads like read(2): bytes or −1 with errno set. */
typedef ssize_t (*JsReadFn)(void* context, void* buffer, size_t size);

/* Most events one drain takes: joydev's queue for one reader holds 64. */
#define JS_DRAIN_MAX_EVENTS 64

/* Reads and applies the pending events, at most JS_DRAIN_MAX_EVENTS, so that a device whose
 * queue never empties cannot hold the caller; the rest waits for the next drain.
 * JOYERR_NOERROR once nothing more is pending (EAGAIN) or the limit is reached,
 * JOYERR_UNPLUGGED when the device has gone (ENODEV), JOYERR_NOCANDO on any other failure. */
uint32_t jsDrain(const JsMap* map, JsState* state, JsReadFn read, void* context);

#ifdef __cplusplus
}
#endif

#endif
