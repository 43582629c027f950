// Game controllers steering the players. The gamepad library reports controllers and their changes
// as named events; these listeners map a controller attached to the first free player, player 1
// (gInput1) before player 2 (gInput2), and refuse one while both have a controller. A mapped
// controller leads through the title, rules, ready and winner screens with any button, starts play
// with button 7, takes the next layout with button 6, places light and dark cubes with buttons 4 and
// 5 and moves the cursor with axes 4 (across) and 3 (down) while playing.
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
