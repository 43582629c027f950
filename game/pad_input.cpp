#include "pad_input.h"

#include <cstdio>
#include <ostream>

#include "game.h"
#include "gamepad/gamepad.h"
#include "input.h"
#include "kit/app.h"
#include "player.h"
#include "world.h"

namespace {

// A stick this far from the centre (either way, the bound included) moves the cursor; closer in,
// the cursor stands still, so a worn stick does not drift.
constexpr float kDeadZone = 0.3f;
// Pixels per 1 ms step at full deflection is half the axis value: 500 pixels per second, the
// speed of the direction keys.
constexpr float kStickSpeed = 0.5f;

float stickVelocity(float value) { return value <= -kDeadZone || value >= kDeadZone ? value * kStickSpeed : 0.0f; }

// The input the controller steers; a controller without one (refused) gains a null entry.
trov::Input* inputOf(const PadDevice* device) { return gPadInputs[device->id]; }

// `what` is " down " or " up ".
void logButton(const PadButtonEvent* event, const char* what) {
    if (gVerboseInput)
        kit::app::console() << "Button " << event->button << what << event->pressed << " on device "
                            << event->device->id << " at " << event->time << std::endl;
}

}  // namespace

bool onPadAttached(void*, const char*, void* payload, void*) {
    auto* device = static_cast<PadDevice*>(payload);
    if (gVerboseInput)
        kit::app::console() << "Device ID " << device->id << " attached (vendor = " << device->vendor
                            << "; product = " << device->product << ")" << std::endl;

    // Every controller gets the listeners, also one refused below: its events then find no input.
    PadEventHub* hub = device->hub;
    hub->addListener(hub, GAMEPAD_EVENT_BUTTON_DOWN, onPadButtonDown, device);
    hub->addListener(hub, GAMEPAD_EVENT_BUTTON_UP, onPadButtonUp, device);
    hub->addListener(hub, GAMEPAD_EVENT_AXIS_MOVED, onPadAxisMoved, device);

    // A player is free when no listed controller steers it; player 1 is taken first. A pad plugged
    // back in after a drop is a new controller: it takes the first free player, which is the one it
    // left only when that one is the first free.
    bool taken1 = false, taken2 = false;
    for (const auto& entry : gPadInputs) {
        taken1 = taken1 || entry.second == gInput1;
        taken2 = taken2 || entry.second == gInput2;
    }
    if (!taken1)
        gPadInputs[device->id] = gInput1;
    else if (!taken2)
        gPadInputs[device->id] = gInput2;
    else
        kit::app::console() << "Only 2 players are supported!" << std::endl;
    return true;
}

bool onPadRemoved(void*, const char*, void* payload, void*) {
    const auto* device = static_cast<const PadDevice*>(payload);
    if (gVerboseInput) std::printf("Device ID %u removed\n", unsigned(device->id));
    // A controller gone mid-hold lets go of its stick: an axis the stick had goes to a direction key
    // held, else its cursor stops. The player is free for the next controller attached; this id
    // never comes back.
    const auto entry = gPadInputs.find(device->id);
    if (entry == gPadInputs.end()) return true;
    if (trov::Input* input = entry->second) input->stickGone();
    gPadInputs.erase(entry);
    return true;
}

bool onPadButtonDown(void*, const char*, void* payload, void*) {
    const auto* event = static_cast<const PadButtonEvent*>(payload);
    logButton(event, " down ");
    trov::Input* input = inputOf(event->device);
    if (!input) return true;

    // The screens around play take any button, before the button is looked at.
    switch (gGame->state) {
        case TITLE: gGame->state = RULES; return true;
        case RULES:
        case P1_WINS:
        case P2_WINS: newRound(); return true;
        case PLAYING:
            if (event->button == 4) input->player->act(trov::ACT_LIGHT);
            if (event->button == 5) input->player->act(trov::ACT_DARK);
            break;
        default: break;
    }
    if (event->button == 6 && gGame->state == READY) {
        gGame->world->nextLevel();
        newRound();
    }
    if (event->button == 7 && gGame->state == READY) {
        newRound();
        gGame->state = PLAYING;
    }
    return true;
}

bool onPadButtonUp(void*, const char*, void* payload, void*) {
    const auto* event = static_cast<const PadButtonEvent*>(payload);
    logButton(event, " up ");
    inputOf(event->device);  // a release steers nothing; the lookup only notes an unknown controller
    return true;
}

bool onPadAxisMoved(void*, const char*, void* payload, void*) {
    const auto* event = static_cast<const PadAxisEvent*>(payload);
    if (gVerboseInput)
        kit::app::console() << "Axis " << event->axis << " moved to " << event->value << " on device "
                            << event->device->id << " at " << event->time << std::endl;
    trov::Input* input = inputOf(event->device);
    if (!input) return true;
    if (event->axis != 3 && event->axis != 4) return true;
    input->stickMoved(event->axis == 4 ? trov::ACROSS : trov::DOWN, stickVelocity(event->value));
    return true;
}

void initGamepads() {
    PadEventHub* hub = sharedPadHub();
    hub->addListener(hub, GAMEPAD_EVENT_DEVICE_ATTACHED, onPadAttached, nullptr);
    hub->addListener(hub, GAMEPAD_EVENT_DEVICE_REMOVED, onPadRemoved, nullptr);
    startPads();
}
