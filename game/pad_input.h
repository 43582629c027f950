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

#include <cstdint>
#include <map>

namespace trov {
class Input;
}

// Which input a controller (by PadDevice::id) steers. An unplugged controller's entry is erased, so
// its player is free for the next controller attached (player 1 first); a plugged-in one always
// comes with a new id. The listeners look ids up with the subscript, so a refused controller gains
// an entry with a null input and stays ignored.
extern std::map<std::uint32_t, trov::Input*> gPadInputs;
// When set, the listeners write a line for every event; the game never sets it.
extern bool gVerboseInput;
// Calls of Input::pollGamepads left until the next rescan for controllers; shared by both inputs,
// so with both present the library rescans every fifth step.
extern std::int32_t gPadPollCountdown;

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
