/* Named-event hubs: the shared hub and the operations every hub carries. */
#include "gamepad/gamepad.h"
#include "internal.h"

#include <stdlib.h>
#include <string.h>

PadEventHub* padHub;

/* What a firing calls. The name test is made when the snapshot is taken, so a firing never
 * reads a listener's name copy after a callback has run: a callback may remove listeners (and
 * free their names) without the rest of the firing touching freed memory. */
typedef struct SnapshotEntry {
    const char* nameCopy; /* identity only, never read: which listener this entry came from */
    PadEventCallback callback;
    void* context;
} SnapshotEntry;

/* Firings in progress, innermost first, so that a removal can strike the listener from the
 * snapshots it is still waiting in. */
typedef struct Firing {
    PadEventHub* hub;
    SnapshotEntry* entries;
    int32_t count;
    struct Firing* outer;
} Firing;

static Firing* activeFirings;

static void strikeFromFirings(PadEventHub* hub, const char* nameCopy) {
    for (Firing* f = activeFirings; f; f = f->outer) {
        if (f->hub != hub) continue;
        for (int32_t i = 0; i < f->count; ++i)
            if (f->entries[i].nameCopy == nameCopy) f->entries[i].callback = NULL;
    }
}

static void releaseListeners(PadEventHub* hub) {
    for (int32_t i = 0; i < hub->count; ++i) free(hub->listeners[i].eventName);
    free(hub->listeners);
    hub->listeners = NULL;
}

static void addListener(PadEventHub* hub, const char* eventName, PadEventCallback callback, void* context) {
    if (hub->count >= hub->capacity) {
        hub->capacity *= 2;
        hub->listeners = realloc(hub->listeners, (size_t)hub->capacity * sizeof(PadListener));
    }
    size_t size = strlen(eventName) + 1;
    char* copy = malloc(size);
    memcpy(copy, eventName, size);
    hub->listeners[hub->count] = (PadListener){copy, callback, context};
    hub->count += 1;
}

static void removeListener(PadEventHub* hub, const char* eventName, PadEventCallback callback) {
    for (int32_t i = 0; i < hub->count; ++i) {
        PadListener* l = &hub->listeners[i];
        if (l->callback != callback || strcmp(l->eventName, eventName) != 0) continue;
        strikeFromFirings(hub, l->eventName);
        free(l->eventName);
        hub->count -= 1;
        memmove(l, l + 1, (size_t)(hub->count - i) * sizeof(PadListener));
        return;
    }
}

static bool fireEvent(PadEventHub* hub, const char* eventName, void* payload) {
    /* Hubs hold a handful of listeners: the snapshot usually fits on the stack, which keeps
     * a burst of axis events free of heap traffic. */
    SnapshotEntry local[8];
    SnapshotEntry* entries = local;
    if (hub->count > (int32_t)(sizeof local / sizeof local[0]))
        entries = malloc((size_t)hub->count * sizeof(SnapshotEntry));

    int32_t n = 0;
    for (int32_t i = 0; i < hub->count; ++i) {
        const PadListener* l = &hub->listeners[i];
        if (strcmp(l->eventName, eventName) == 0) entries[n++] = (SnapshotEntry){l->eventName, l->callback, l->context};
    }

    Firing firing = {hub, entries, n, activeFirings};
    activeFirings = &firing;
    bool result = false;
    for (int32_t i = 0; i < n; ++i) {
        PadEventCallback callback = entries[i].callback;
        if (callback && callback(hub->owner, eventName, payload, entries[i].context)) result = true;
    }
    activeFirings = firing.outer;

    if (entries != local) free(entries);
    return result;
}

PadEventHub* padMakeHub(void* owner) {
    PadEventHub* hub = malloc(sizeof *hub);
    *hub = (PadEventHub){
        .owner = owner,
        .count = 0,
        .capacity = 1,
        .listeners = malloc(sizeof(PadListener)),
        .releaseListeners = releaseListeners,
        .addListener = addListener,
        .removeListener = removeListener,
        .fireEvent = fireEvent,
    };
    return hub;
}

PadEventHub* sharedPadHub(void) {
    if (!padHub) padHub = padMakeHub(NULL);
    return padHub;
}
