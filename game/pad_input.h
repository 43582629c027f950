// Game controllers steering the players. The gamepad library reports controllers and their changes
// as named events; these listeners map a controller attached to the first free player, player 1
// (gInput1) before player 2 (gInput2), and refuse one while both have a controller. A mapped
// controller leaves the title, rules and winner screens with any button; on the ready screen only
// button 7 (start play) and button 6 (the next layout) act. While playing it places light and dark
// cubes with buttons 4 and 5 and moves the cursor with axes 4 (across) and 3 (down).
//
// Everything runs on the main thread, inside the library's scan and poll calls: the first scan in
// initGamepads during set-up, the later ones in Input::pollGamepads during the fixed step.
#pragma once

// The controller globals (gPadInputs, gVerboseInput, gPadPollCountdown) are in globals.h.
#include "globals.h"

// Listeners of the library's shared hub: a controller attached (payload PadDevice*) or removed.
bool onPadAttached(void* sender, const char* eventName, void* payload, void* context);
bool onPadRemoved(void* sender, const char* eventName, void* payload, void* context);
// Listeners of a controller's own hub, added by onPadAttached: payload PadButtonEvent* for the
// buttons, PadAxisEvent* for the axes. All five return true.
bool onPadButtonDown(void* sender, const char* eventName, void* payload, void* context);
bool onPadButtonUp(void* sender, const char* eventName, void* payload, void* context);
bool onPadAxisMoved(void* sender, const char* eventName, void* payload, void* context);

// Adds the attach and removal listeners to the shared hub and starts the library, whose first scan
// attaches the controllers already plugged in. gInput1 and gInput2 must exist.
void initGamepads();
