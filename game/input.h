// The input of one player: its held direction keys and the player it steers. The window's key and
// mouse signals reach the handlers of gInput1 only; one handler pair serves both players' keys and
// the game's screens, reaching the held flags through gInput1 (w, a, s, d) and gInput2 (arrows).
#pragma once

#include <cstdint>

#include "globals.h"
#include "kit/app.h"

namespace trov {

class Player;

// The two axes of a cursor.
enum CursorAxis : int { ACROSS = 0, DOWN = 1 };

// Whose velocity an axis of the cursor holds: one owner at a time, so that whatever is let go,
// rests or goes hands the axis to a direction key still held, or in play to a stick still pushed,
// and nothing else moves or stops the cursor.
enum class AxisOwner : std::uint8_t {
    NONE,       // the cursor stands still along the axis
    MINUS_KEY,  // left or up
    PLUS_KEY,   // right or down
    STICK,      // the controller's stick, at its output
};

// One axis of the cursor as the player steers it.
struct AxisControl {
    AxisOwner owner = AxisOwner::NONE;
    // The stick's velocity after the dead zone (0 inside it), noted in every state; 0 with no pad.
    float stick = 0;
    // The direction key of the axis pressed last, -1 or +1: it takes over from a stick let go while
    // both keys are held.
    int lastKey = 0;
};

class Input {
public:
    // Stores the player (not owned) and clears the held flags.
    explicit Input(Player* player);
    virtual ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // TITLE: on to RULES. RULES: newRound. Other states: the action of the key. True in TITLE and
    // RULES and for the keys the game knows, also where they do nothing in this state; false otherwise.
    bool keyDown(kit::app::KeyEvent event);
    // A direction key released: its flag cleared and its axis handed on (directionReleased). True for
    // the eight direction keys, false otherwise.
    bool keyUp(kit::app::KeyEvent event);
    // The mouse plays no part: these do nothing.
    bool mouseDown(kit::app::MouseEvent event);
    bool mouseDrag(kit::app::MouseEvent event);

    // Controllers: rescans now and then and polls them (the listeners of pad_input.h map them).
    void pollGamepads();

    // What hands an axis of this input's cursor from one owner to another; sign is -1 for left or
    // up, +1 for right or down. A key pressed in play takes its axis; outside play it is only noted.
    void directionPressed(CursorAxis axis, int sign);
    // The axis goes to the opposite key if held, else in play to a pushed stick, else to none;
    // unless the stick has it.
    void directionReleased(CursorAxis axis, int sign);
    // A reading of the stick, as its output after the dead zone: one that changes it to a push
    // takes the axis in play (a push outside play is only noted, and takes the axis at the stick's
    // next movement in play or from a direction key let go there); one that lets go, in any state,
    // hands the stick's axis to a held key.
    void stickMoved(CursorAxis axis, float output);
    // The pad gone: its stick lets go of both axes.
    void stickGone();

    bool upHeld = false;
    bool downHeld = false;
    bool leftHeld = false;
    bool rightHeld = false;
    Player* player;
    AxisControl axes[2];  // by CursorAxis

private:
    bool& held(CursorAxis axis, int sign);
    // The owner, and the velocity it gives: a key's speed, the stick's output, or 0.
    void give(CursorAxis axis, AxisOwner owner);
    // To the held key of the axis (the one pressed last if both are), else to none.
    void giveToHeldKey(CursorAxis axis);
};

}  // namespace trov
