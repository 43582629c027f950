#include "input.h"

#include "game.h"
#include "gamepad/gamepad.h"
#include "player.h"
#include "world.h"

using namespace kit;
using app::KeyEvent;

namespace {

// Cursor speed of a held direction key, in pixels per 1 ms step: 500 pixels per second.
constexpr float kKeySpeed = 0.5f;

void toggleFullScreen() {
    gGame->fullScreen = !gGame->fullScreen;
    setAppFullScreen(gGame->fullScreen, app::FullScreenOptions());
    gGame->player1->reset();
    gGame->player2->reset();
    // After the switch, so the buffer takes the size the window has now; where the switch changes
    // the size, that comes with the window system's report, and the buffer follows it then.
    trov::fitFrameBuffer();
}

// A direction key: w, a, s, d steer player 1 through gInput1's flags, the arrows player 2 through
// gInput2's. Pressed, it notes that it is held (and in play moves its cursor); released, its axis
// turns over to the opposite key if that one is still held.
struct DirectionKey {
    int code;
    bool secondPlayer;
    bool trov::Input::*held;
    bool trov::Input::*opposite;
    float trov::Player::*velocity;
    float sign;  // -1 left or up, +1 right or down
};

constexpr DirectionKey kDirectionKeys[] = {
    {KeyEvent::KEY_a, false, &trov::Input::leftHeld, &trov::Input::rightHeld, &trov::Player::cursorVelX, -1},
    {KeyEvent::KEY_d, false, &trov::Input::rightHeld, &trov::Input::leftHeld, &trov::Player::cursorVelX, +1},
    {KeyEvent::KEY_s, false, &trov::Input::downHeld, &trov::Input::upHeld, &trov::Player::cursorVelY, +1},
    {KeyEvent::KEY_w, false, &trov::Input::upHeld, &trov::Input::downHeld, &trov::Player::cursorVelY, -1},
    {KeyEvent::KEY_UP, true, &trov::Input::upHeld, &trov::Input::downHeld, &trov::Player::cursorVelY, -1},
    {KeyEvent::KEY_DOWN, true, &trov::Input::downHeld, &trov::Input::upHeld, &trov::Player::cursorVelY, +1},
    {KeyEvent::KEY_RIGHT, true, &trov::Input::rightHeld, &trov::Input::leftHeld, &trov::Player::cursorVelX, +1},
    {KeyEvent::KEY_LEFT, true, &trov::Input::leftHeld, &trov::Input::rightHeld, &trov::Player::cursorVelX, -1},
};

const DirectionKey* directionKey(int code) {
    for (const DirectionKey& key : kDirectionKeys)
        if (key.code == code) return &key;
    return nullptr;
}

}  // namespace

namespace trov {

Input::Input(Player* player_) : player(player_) {}

Input::~Input() = default;

bool Input::keyDown(KeyEvent event) {
    // The title and rules screens take any key, before the key is looked at.
    if (gGame->state == TITLE) {
        gGame->state = RULES;
        return true;
    }
    if (gGame->state == RULES) {
        newRound();
        return true;
    }

    // A direction key always notes that it is held; it moves the cursor only in play.
    if (const DirectionKey* key = directionKey(event.getCode())) {
        (key->secondPlayer ? gInput2 : gInput1)->*key->held = true;
        if (gGame->state == PLAYING)
            (key->secondPlayer ? gGame->player2 : gGame->player1)->*key->velocity = key->sign * kKeySpeed;
        return true;
    }

    Player* p1 = gGame->player1;
    Player* p2 = gGame->player2;
    switch (event.getCode()) {
        case KeyEvent::KEY_TAB:
            if (gGame->state == READY) {
                gGame->world->nextLevel();
                newRound();
            }
            return true;
        case KeyEvent::KEY_ESCAPE: gGame->state = CREDITS; return true;
        case KeyEvent::KEY_SPACE:
            if (gGame->state == READY) {
                newRound();
                gGame->state = PLAYING;
            } else if (gGame->state == P1_WINS || gGame->state == P2_WINS) {
                newRound();
            }
            return true;
        case KeyEvent::KEY_1: p1->act(ACT_LIGHT); return true;
        case KeyEvent::KEY_2: p1->act(ACT_DARK); return true;
        case KeyEvent::KEY_LEFTBRACKET: p2->act(ACT_LIGHT); return true;
        case KeyEvent::KEY_RIGHTBRACKET: p2->act(ACT_DARK); return true;
        case KeyEvent::KEY_f: toggleFullScreen(); return true;
        case KeyEvent::KEY_g: return true;
        case KeyEvent::KEY_r: newRound(); return true;
        default: return false;
    }
}

bool Input::keyUp(KeyEvent event) {
    // In every state: the released key lets go, and the opposite key of its axis takes over if held.
    const DirectionKey* key = directionKey(event.getCode());
    if (!key) return false;
    Input* input = key->secondPlayer ? gInput2 : gInput1;
    input->*key->held = false;
    (key->secondPlayer ? gGame->player2 : gGame->player1)->*key->velocity =
        input->*key->opposite ? -key->sign * kKeySpeed : 0;
    return true;
}

bool Input::mouseDown(app::MouseEvent) { return true; }

bool Input::mouseDrag(app::MouseEvent) { return false; }

void Input::pollGamepads() {
    // Looking for new controllers costs more than reading the known ones, so only every tenth call.
    gPadPollCountdown -= 1;
    if (gPadPollCountdown == 0) {
        scanPads();
        gPadPollCountdown = 10;
    }
    pollPads();
}

}  // namespace trov
