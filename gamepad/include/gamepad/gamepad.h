/*
 * Gamepad library: finds game controllers through the joystick interface (joystick/joystick.h),
 * polls them, and reports every change as a named event on an event hub.
 *
 * Nothing runs by itself: the caller starts the library once, then calls scanPads to find
 * controllers plugged in since and pollPads to read the listed ones. Every event is fired
 * synchronously from inside those calls, on the caller's thread; the library is single-threaded
 * and takes no locks. Link one joystick back end (joystick_linux or joystick_scripted) with it.
 *
 * Events, names compared exactly (byte for byte, case-sensitive):
 *   shared hub  "GAMEPAD_EVENT_DEVICE_ATTACHED"  payload PadDevice*       from scanPads
 *               "GAMEPAD_EVENT_DEVICE_REMOVED"   payload PadDevice*       from pollPads
 *   device hub  "GAMEPAD_EVENT_BUTTON_DOWN"      payload PadButtonEvent*  from pollPads
 *               "GAMEPAD_EVENT_BUTTON_UP"        payload PadButtonEvent*
 *               "GAMEPAD_EVENT_AXIS_MOVED"       payload PadAxisEvent*
 * Payloads live only during the call. A device record stays valid until the removed event's
 * listeners have returned; it is freed right after.
 *
 * scanPads and pollPads called from a listener of an event that a scan or poll is firing return at
 * once and do nothing: a device is never freed under the event that is reporting it. Events fired
 * by a direct call of the update functions below have no such guard.
 */
#ifndef TROV_GAMEPAD_H
#define TROV_GAMEPAD_H

#include "joystick/joystick.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GAMEPAD_EVENT_DEVICE_ATTACHED "GAMEPAD_EVENT_DEVICE_ATTACHED"
#define GAMEPAD_EVENT_DEVICE_REMOVED "GAMEPAD_EVENT_DEVICE_REMOVED"
#define GAMEPAD_EVENT_BUTTON_DOWN "GAMEPAD_EVENT_BUTTON_DOWN"
#define GAMEPAD_EVENT_BUTTON_UP "GAMEPAD_EVENT_BUTTON_UP"
#define GAMEPAD_EVENT_AXIS_MOVED "GAMEPAD_EVENT_AXIS_MOVED"

/* ---- Event hub --------------------------------------------------------------------------- */

/* A listener. sender is the hub's owner (null on the shared hub, the PadDevice on a device
 * hub); eventName is the firer's own string. The result only decides fireEvent's result. */
typedef bool (*PadEventCallback)(void* sender, const char* eventName, void* payload, void* context);

typedef struct PadListener {
    char* eventName; /* the hub's own copy */
    PadEventCallback callback;
    void* context; /* not owned */
} PadListener;

/* A named-event dispatcher. Its operations are fields so that a hub is used the same way
 * wherever it comes from: always call them through the hub, with the hub first. */
typedef struct PadEventHub PadEventHub;
struct PadEventHub {
    void* owner;
    int32_t count;    /* listeners in use, in the order they were added */
    int32_t capacity; /* slots in listeners: 1, then doubled when full, never shrunk */
    PadListener* listeners;

    /* Frees the listeners and their names, not the hub record itself. */
    void (*releaseListeners)(PadEventHub* hub);
    /* Appends a listener; adding the same one twice gets it called twice. */
    void (*addListener)(PadEventHub* hub, const char* eventName, PadEventCallback callback, void* context);
    /* Removes the first listener with this name and callback (the context is not compared).
     * Safe from inside a callback of the same hub: a listener removed during a firing is not
     * called for the rest of it. */
    void (*removeListener)(PadEventHub* hub, const char* eventName, PadEventCallback callback);
    /* Calls, in the order of adding, every listener of eventName; true when any returned
     * true. Works on a snapshot taken at the start, so listeners added by a callback are first
     * called by the next firing. */
    bool (*fireEvent)(PadEventHub* hub, const char* eventName, void* payload);
};

/* The hub of the attached and removed events; made on first call and never freed. Add its
 * listeners before startPads so they hear about the controllers already plugged in. */
PadEventHub* sharedPadHub(void);

/* ---- Devices ----------------------------------------------------------------------------- */

/* Smallest and largest raw reading of one axis, as the controller states them. */
typedef struct PadAxisRange {
    uint32_t min;
    uint32_t max;
} PadAxisRange;

/* The joystick-interface side of a device: which axis slot each raw axis feeds (−1 when the
 * controller lacks it) and the previous reading that the next poll is compared with. */
typedef struct PadDeviceBackend {
    uint32_t joyId;
    JOYINFOEX previous;
    int32_t slotX, slotY, slotZ, slotR, slotU, slotV;
    int32_t slotHatX, slotHatY;
    PadAxisRange* ranges; /* one per slot below the hat's */
} PadDeviceBackend;

/* One attached controller. Axis slots count X and Y, then each of Z, R, U, V present, then the
 * hat's x and y: a typical two-stick pad has the right stick on slots 3 (vertical) and 4. */
typedef struct PadDevice {
    uint32_t id; /* 0 for the first controller of the run, then counting up; never reused */
    char* label; /* null by design: the library gives no label, though the back end reads the name */
    int32_t vendor;
    int32_t product;
    uint32_t axisCount;
    uint32_t buttonCount;
    float* axisValues;   /* latest value per slot, 0 at attach; already updated when its event fires */
    bool* buttonPressed; /* latest state per button, all up at attach */
    PadEventHub* hub;    /* this controller's button and axis events; owner is the device */
    PadDeviceBackend* backend;
} PadDevice;

typedef struct PadButtonEvent {
    PadDevice* device;
    double time; /* seconds on the performance counter, taken for this very event */
    uint32_t button;
    bool pressed;
} PadButtonEvent;

/* value: −1 to +1 across the stated range (outside it the value goes past ±1: no clamp and no
 * dead zone); −1, 0 or +1 on the hat's slots (x −1 left, y −1 up). */
typedef struct PadAxisEvent {
    PadDevice* device;
    double time;
    uint32_t axis;
    float value;
} PadAxisEvent;

/* Starts the library once and scans at once; later calls do nothing. Until then scanPads and
 * pollPads do nothing. */
void startPads(void);

/* Attaches every readable controller not yet listed, in joystick-id order. A state already held
 * at attach (a pressed button, a stick off-centre) is reported only once it changes. */
void scanPads(void);

/* Reads every listed controller and fires what changed since its previous reading: axes X, Y,
 * Z, R, U, V, then the hat's x and y, then buttons from low to high. A controller that reads
 * unplugged is removed and freed, and the pass ends there; the next poll reads the rest. */
void pollPads(void);

/* Used by pollPads; exposed for tests and callers that feed readings of their own. */
void updatePadAxis(int32_t slot, PadDevice* device, uint32_t raw);
void updatePadButtons(PadDevice* device, uint32_t oldButtons, uint32_t newButtons);
/* Hat direction of a point-of-view value: x −1 left / +1 right, y −1 up / +1 down. */
void hatToAxes(uint32_t pov, int32_t* x, int32_t* y);
void updatePadHat(PadDevice* device, uint32_t oldPov, uint32_t newPov);

/* ---- Library state (all zero at program start) -------------------------------------------- */

extern PadEventHub* padHub;    /* the shared hub, once made */
extern PadDevice** padDevices; /* listed controllers in the order they were attached */
extern uint32_t padDeviceCount;
extern uint32_t nextPadId;
extern bool padsStarted;
extern int64_t perfFrequency; /* counter ticks per second, fetched on first use */

#ifdef __cplusplus
}
#endif

#endif
