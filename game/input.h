// The input of one player: its held direction keys and the player it steers. The window's key and
// mouse signals reach the handlers of gInput1 only; one handler pair serves both players' keys and
// the game's screens, reaching the held flags through gInput1 (w, a, s, d) and gInput2 (arrows).
#pragma once

#include "globals.h"
#include "kit/app.h"

namespace trov {

class Player;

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
    // A direction key released: its flag cleared and its axis's velocity taken from the opposite key
    // still held. True for the eight direction keys, false otherwise.
    bool keyUp(kit::app::KeyEvent event);
    // The mouse plays no part: these do nothing.
    bool mouseDown(kit::app::MouseEvent event);
    bool mouseDrag(kit::app::MouseEvent event);

    // Controllers: rescans now and then and polls them (the listeners of pad_input.h map them).
    void pollGamepads();

    bool upHeld = false;
    bool downHeld = false;
    bool leftHeld = false;
    bool rightHeld = false;
    Player* player;
};

}  // namespace trov
