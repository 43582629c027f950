#include "js_translate.h"

#include <errno.h>
#include <string.h>

enum { DPAD_UP = 1, DPAD_DOWN = 2, DPAD_LEFT = 4, DPAD_RIGHT = 8 };

/* The buttons of a gamepad in the order a Windows joystick shows an Xbox-style controller, so
 * that shoulders, select and start keep their numbers 4 to 7 whatever else the pad has. */
static const uint16_t gamepadOrder[] = {
    BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_THUMBL, BTN_THUMBR,
};

static int gamepadIndex(uint16_t code) {
    for (int k = 0; k < (int)(sizeof gamepadOrder / sizeof gamepadOrder[0]); ++k)
        if (gamepadOrder[k] == code) return k;
    return -1;
}

static int dpadTarget(uint16_t code) {
    switch (code) {
        case BTN_DPAD_UP: return JS_BUTTON_DPAD_UP;
        case BTN_DPAD_DOWN: return JS_BUTTON_DPAD_DOWN;
        case BTN_DPAD_LEFT: return JS_BUTTON_DPAD_LEFT;
        case BTN_DPAD_RIGHT: return JS_BUTTON_DPAD_RIGHT;
        default: return JS_BUTTON_NONE;
    }
}

static void mapAxes(JsMap* map, const uint8_t* axmap, bool present[6], JsLayout layout) {
    int index[JS_MAX_AXES]; /* kernel axis of each code, first one only */
    for (int c = 0; c < JS_MAX_AXES; ++c) index[c] = -1;
    for (int i = 0; i < map->axisCount; ++i)
        if (axmap[i] < JS_MAX_AXES && index[axmap[i]] < 0) index[axmap[i]] = i;

#define PLACE(code, target)                                      \
    do {                                                         \
        if (index[code] >= 0) {                                  \
            map->axisTarget[index[code]] = (target);             \
            if ((target) <= JS_AXIS_V) present[(target)] = true; \
        }                                                        \
    } while (0)

    PLACE(ABS_X, JS_AXIS_X);
    PLACE(ABS_Y, JS_AXIS_Y);
    PLACE(ABS_HAT0X, JS_AXIS_HAT_X);
    PLACE(ABS_HAT0Y, JS_AXIS_HAT_Y);
    bool zStick = index[ABS_Z] >= 0 && index[ABS_RZ] >= 0;
    bool rStick = index[ABS_RX] >= 0 && index[ABS_RY] >= 0;
    bool rightStick = false;
    if (rStick && !(layout == JS_LAYOUT_POSITIONAL && zStick)) {
        /* The kernel's gamepad layout: the triggers are Z and RZ. */
        PLACE(ABS_RX, JS_AXIS_U);
        PLACE(ABS_RY, JS_AXIS_R);
        PLACE(ABS_Z, JS_AXIS_Z);
        PLACE(ABS_RZ, JS_AXIS_V);
        rightStick = true;
    } else if (zStick) {
        /* Generic HID pads report the right stick as Z and RZ, and analogue triggers (if any)
         * as RX and RY. */
        PLACE(ABS_Z, JS_AXIS_U);
        PLACE(ABS_RZ, JS_AXIS_R);
        PLACE(ABS_RX, JS_AXIS_Z);
        PLACE(ABS_RY, JS_AXIS_V);
        rightStick = true;
    }
#undef PLACE

    /* A two-stick pad always has Z, so that R and U keep their slots 3 and 4 as on Windows. */
    if (rightStick) present[JS_AXIS_Z] = true;

    /* Whatever is left (throttle, rudder, a lone Z) takes the free ones of Z, R, U, V. */
    for (int i = 0; i < map->axisCount; ++i) {
        if (map->axisTarget[i] != JS_AXIS_NONE || axmap[i] == ABS_HAT0X || axmap[i] == ABS_HAT0Y) continue;
        for (int t = JS_AXIS_Z; t <= JS_AXIS_V; ++t) {
            if (!present[t]) {
                map->axisTarget[i] = (int8_t)t;
                present[t] = true;
                break;
            }
        }
    }
}

/* Report button n − 1 of a code that hid-input gave by position, or −1: the first 16 buttons
 * start at BTN_MISC, BTN_JOYSTICK or BTN_GAMEPAD by the report's kind, later ones at
 * BTN_TRIGGER_HAPPY. */
static int reportIndex(uint16_t code) {
    if (code >= BTN_MISC && code < BTN_MISC + 16) return code - BTN_MISC;
    if (code >= BTN_JOYSTICK && code < BTN_JOYSTICK + 16) return code - BTN_JOYSTICK;
    if (code >= BTN_GAMEPAD && code < BTN_GAMEPAD + 16) return code - BTN_GAMEPAD;
    if (code >= BTN_TRIGGER_HAPPY && code <= BTN_TRIGGER_HAPPY40) return 16 + (code - BTN_TRIGGER_HAPPY);
    return -1;
}

bool jsIsController(uint16_t buttonCount, const uint16_t* btnmap) {
    if (buttonCount > JS_MAX_BUTTONS) buttonCount = JS_MAX_BUTTONS;
    for (int i = 0; i < buttonCount; ++i)
        if (btnmap[i] >= BTN_JOYSTICK && btnmap[i] < BTN_GAMEPAD + 16) return true;
    return false;
}

JsLayout jsLayoutOf(const char* driver, uint16_t buttonCount, const uint16_t* btnmap) {
    /* Drivers that name every button by its function. */
    static const char* const functional[] = {"xpad", "xone", "xpadneo", "playstation", "sony", "nintendo"};
    if (driver && *driver) {
        if (strcmp(driver, "hid-generic") == 0) return JS_LAYOUT_POSITIONAL;
        for (size_t k = 0; k < sizeof functional / sizeof functional[0]; ++k)
            if (strcmp(driver, functional[k]) == 0) return JS_LAYOUT_FUNCTIONAL;
    }
    if (buttonCount > JS_MAX_BUTTONS) buttonCount = JS_MAX_BUTTONS;
    for (int i = 0; i < buttonCount; ++i)
        if (btnmap[i] == BTN_C || (btnmap[i] >= BTN_JOYSTICK && btnmap[i] < BTN_GAMEPAD)) return JS_LAYOUT_POSITIONAL;
    return JS_LAYOUT_FUNCTIONAL;
}

static bool mapButtons(JsMap* map, const uint16_t* btnmap, bool hatFromAxes, JsLayout layout) {
    bool gamepad = false, dpad = false;
    for (int i = 0; i < map->buttonCount; ++i) {
        if (gamepadIndex(btnmap[i]) >= 0) gamepad = true;
        if (dpadTarget(btnmap[i]) != JS_BUTTON_NONE) dpad = true;
    }
    bool dpadAsHat = dpad && !hatFromAxes;

    int next = 0;
    if (layout == JS_LAYOUT_POSITIONAL) {
        bool taken[32] = {false};
        for (int i = 0; i < map->buttonCount; ++i) {
            int k = reportIndex(btnmap[i]);
            if (k >= 0 && k < 32 && !taken[k]) {
                taken[k] = true;
                map->buttonTarget[i] = (int8_t)k;
                if (k + 1 > next) next = k + 1;
            }
        }
    } else if (gamepad) {
        bool taken[sizeof gamepadOrder / sizeof gamepadOrder[0]] = {false};
        for (int i = 0; i < map->buttonCount; ++i) {
            int k = gamepadIndex(btnmap[i]);
            if (k >= 0 && !taken[k]) {
                taken[k] = true;
                map->buttonTarget[i] = (int8_t)k;
                if (k + 1 > next) next = k + 1;
            }
        }
    }
    for (int i = 0; i < map->buttonCount; ++i) {
        if (map->buttonTarget[i] != JS_BUTTON_NONE) continue;
        if (dpadAsHat && dpadTarget(btnmap[i]) != JS_BUTTON_NONE) {
            if (map->dpadCount < JS_MAX_DPAD_BUTTONS) {
                static const uint8_t dirs[] = {DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT};
                map->buttonTarget[i] = (int8_t)dpadTarget(btnmap[i]);
                map->dpadEntry[i] = (int8_t)map->dpadCount;
                map->dpadDir[map->dpadCount++] = dirs[JS_BUTTON_DPAD_UP - dpadTarget(btnmap[i])];
            }
        } else if (next < 32) { /* a reading holds 32 buttons; the rest cannot be reported */
            map->buttonTarget[i] = (int8_t)next++;
        }
    }
    map->numButtons = (uint32_t)next;
    return dpadAsHat;
}

void jsMapBuild(JsMap* map, uint8_t axisCount, const uint8_t* axmap, uint16_t buttonCount, const uint16_t* btnmap,
                JsLayout layout) {
    memset(map, 0, sizeof *map);
    map->axisCount = axisCount;
    map->buttonCount = buttonCount < JS_MAX_BUTTONS ? buttonCount : JS_MAX_BUTTONS;
    memset(map->axisTarget, JS_AXIS_NONE, sizeof map->axisTarget);
    memset(map->buttonTarget, JS_BUTTON_NONE, sizeof map->buttonTarget);
    memset(map->dpadEntry, -1, sizeof map->dpadEntry);
    if (map->axisCount > JS_MAX_AXES) map->axisCount = JS_MAX_AXES;

    bool present[6] = {true, true, false, false, false, false};
    mapAxes(map, axmap, present, layout);

    bool hatFromAxes = false;
    for (int i = 0; i < map->axisCount; ++i)
        if (map->axisTarget[i] == JS_AXIS_HAT_X || map->axisTarget[i] == JS_AXIS_HAT_Y) hatFromAxes = true;
    bool dpadAsHat = mapButtons(map, btnmap, hatFromAxes, layout);

    static const uint32_t bits[6] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
    map->numAxes = 2;
    for (int t = JS_AXIS_Z; t <= JS_AXIS_V; ++t) {
        if (present[t]) {
            map->caps |= bits[t];
            map->numAxes += 1;
        }
    }
    if (hatFromAxes || dpadAsHat) map->caps |= JOYCAPS_HASPOV;
}

void jsMapCaps(const JsMap* map, JOYCAPSW* caps) {
    caps->wXmin = caps->wYmin = caps->wZmin = caps->wRmin = caps->wUmin = caps->wVmin = JS_RAW_MIN;
    caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = caps->wUmax = caps->wVmax = JS_RAW_MAX;
    caps->wNumAxes = map->numAxes;
    caps->wNumButtons = map->numButtons;
    caps->wCaps = map->caps;
}

void jsStateReset(JsState* state) {
    memset(state, 0, sizeof *state);
    for (int t = 0; t < 6; ++t) state->axes[t] = JS_RAW_CENTRE;
}

static int8_t hatDirection(int16_t value) {
    /* The kernel scales a hat's −1..+1 to the full axis range; half way is decisive. */
    return value < -16384 ? -1 : value > 16384 ? 1 : 0;
}

void jsStateApply(const JsMap* map, JsState* state, const struct js_event* event) {
    uint8_t type = event->type & (uint8_t)~JS_EVENT_INIT;
    if (type == JS_EVENT_AXIS) {
        if (event->number >= map->axisCount) return;
        int target = map->axisTarget[event->number];
        if (target >= JS_AXIS_X && target <= JS_AXIS_V)
            state->axes[target] = (uint32_t)((int32_t)event->value + 32768);
        else if (target == JS_AXIS_HAT_X)
            state->hatX = hatDirection(event->value);
        else if (target == JS_AXIS_HAT_Y)
            state->hatY = hatDirection(event->value);
    } else if (type == JS_EVENT_BUTTON) {
        if (event->number >= map->buttonCount) return;
        int target = map->buttonTarget[event->number];
        if (target == JS_BUTTON_NONE) return;
        if (target < 0) {
            /* Each d-pad button is held on its own, so that of two with one direction the
             * other still holds it when one is let go. */
            uint16_t bit = (uint16_t)(1u << map->dpadEntry[event->number]);
            state->dpadHeld = event->value ? (uint16_t)(state->dpadHeld | bit) : (uint16_t)(state->dpadHeld & ~bit);
            state->dpad = 0;
            for (int e = 0; e < map->dpadCount; ++e)
                if (state->dpadHeld & (1u << e)) state->dpad |= map->dpadDir[e];
            return;
        }
        uint32_t bit = 1u << target;
        if (event->value)
            state->buttons |= bit;
        else
            state->buttons &= ~bit;
    }
}

uint32_t jsHatToPov(int x, int y) {
    static const uint32_t pov[3][3] = {
        /* y = −1: up-left, up, up-right */
        {31500, 0, 4500},
        /* y = 0 */
        {27000, JOY_POVCENTERED, 9000},
        /* y = +1: down-left, down, down-right */
        {22500, 18000, 13500},
    };
    return pov[y + 1][x + 1];
}

static int clampUnit(int v) { return v < -1 ? -1 : v > 1 ? 1 : v; }

void jsStateReading(const JsState* state, JOYINFOEX* info) {
    info->dwXpos = state->axes[JS_AXIS_X];
    info->dwYpos = state->axes[JS_AXIS_Y];
    info->dwZpos = state->axes[JS_AXIS_Z];
    info->dwRpos = state->axes[JS_AXIS_R];
    info->dwUpos = state->axes[JS_AXIS_U];
    info->dwVpos = state->axes[JS_AXIS_V];
    info->dwButtons = state->buttons;
    uint32_t held = 0;
    for (uint32_t b = state->buttons; b; b &= b - 1) ++held;
    info->dwButtonNumber = held;
    /* Opposite d-pad directions held together cancel out. */
    int x = state->hatX + ((state->dpad & DPAD_RIGHT) ? 1 : 0) - ((state->dpad & DPAD_LEFT) ? 1 : 0);
    int y = state->hatY + ((state->dpad & DPAD_DOWN) ? 1 : 0) - ((state->dpad & DPAD_UP) ? 1 : 0);
    info->dwPOV = jsHatToPov(clampUnit(x), clampUnit(y));
    info->dwReserved1 = 0;
    info->dwReserved2 = 0;
}

uint32_t jsDrain(const JsMap* map, JsState* state, JsReadFn read, void* context) {
    /* Never exactly 12 bytes: the driver takes a read of that size for its old 0.x interface. */
    struct js_event events[32];
    for (size_t taken = 0; taken < JS_DRAIN_MAX_EVENTS; taken += sizeof events / sizeof events[0]) {
        ssize_t n = read(context, events, sizeof events);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return JOYERR_NOERROR;
            if (errno == ENODEV) return JOYERR_UNPLUGGED;
            return JOYERR_NOCANDO;
        }
        size_t count = (size_t)n / sizeof events[0];
        for (size_t i = 0; i < count; ++i) jsStateApply(map, state, &events[i]);
        /* A short read means the driver's queue is empty. */
        if ((size_t)n < sizeof events) return JOYERR_NOERROR;
    }
    return JOYERR_NOERROR;
}
