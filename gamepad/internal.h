/* Shared between the library's own sources; not part of its interface. */
#ifndef TROV_GAMEPAD_INTERNAL_H
#define TROV_GAMEPAD_INTERNAL_H

#include "gamepad/gamepad.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A hub with no listeners and room for one. */
PadEventHub* padMakeHub(void* owner);

#ifdef __cplusplus
}
#endif

#endif
