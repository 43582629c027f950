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

// A direction key: w, a, s, d steer player 1 through gInput1, the arrows player 2 through gInput2.
struct DirectionKey {
    int code;
    bool secondPlayer;
    trov::CursorAxis axis;
    int sign;  // -1 left or up, +1 right or down
};

constexpr DirectionKey kDirectionKeys[] = {
    {KeyEvent::KEY_a, false, trov::ACROSS, -1},    {KeyEvent::KEY_d, false, trov::ACROSS, +1},
    {KeyEvent::KEY_s, false, trov::DOWN, +1},      {KeyEvent::KEY_w, false, trov::DOWN, -1},
    {KeyEvent::KEY_UP, true, trov::DOWN, -1},      {KeyEvent::KEY_DOWN, true, trov::DOWN, +1},
    {KeyEvent::KEY_RIGHT, true, trov::ACROSS, +1}, {KeyEvent::KEY_LEFT, true, trov::ACROSS, -1},
};

// The owner a direction key of that sign makes.
trov::AxisOwner keyOwner(int sign) { return sign < 0 ? trov::AxisOwner::MINUS_KEY : trov::AxisOwner::PLUS_KEY; }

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
        (key->secondPlayer ? gInput2 : gInput1)->directionPressed(key->axis, key->sign);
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
    // In every state: the released key hands its axis on.
    const DirectionKey* key = directionKey(event.getCode());
    if (!key) return false;
    (key->secondPlayer ? gInput2 : gInput1)->directionReleased(key->axis, key->sign);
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

bool& Input::held(CursorAxis axis, int sign) {
    if (axis == ACROSS) return sign < 0 ? leftHeld : rightHeld;
    return sign < 0 ? upHeld : downHeld;
}

void Input::give(CursorAxis axis, AxisOwner owner) {
    axes[axis].owner = owner;
    float velocity = 0;
    if (owner == AxisOwner::MINUS_KEY) velocity = -kKeySpeed;
    if (owner == AxisOwner::PLUS_KEY) velocity = kKeySpeed;
    if (owner == AxisOwner::STICK) velocity = axes[axis].stick;
    (axis == ACROSS ? player->cursorVelX : player->cursorVelY) = velocity;
}

void Input::giveToHeldKey(CursorAxis axis) {
    const bool minus = held(axis, -1), plus = held(axis, +1);
    if (minus || plus)
        give(axis, keyOwner(minus && plus ? axes[axis].lastKey : minus ? -1 : +1));
    else
        give(axis, AxisOwner::NONE);
}

void Input::directionPressed(CursorAxis axis, int sign) {
    held(axis, sign) = true;
    axes[axis].lastKey = sign;
    // A repeat counts as a press: it takes the axis back from a stick pushed meanwhile.
    if (gGame->state == PLAYING) give(axis, keyOwner(sign));
}

void Input::directionReleased(CursorAxis axis, int sign) {
    held(axis, sign) = false;
    if (axes[axis].owner == AxisOwner::STICK) return;
    if (held(axis, -sign))
        give(axis, keyOwner(-sign));
    else if (gGame->state == PLAYING && axes[axis].stick != 0)
        give(axis, AxisOwner::STICK);
    else
        give(axis, AxisOwner::NONE);
}

void Input::stickMoved(CursorAxis axis, float output) {
    AxisControl& control = axes[axis];
    // A reading that leaves the output as it was (a worn stick resting inside its dead zone) changes
    // nothing; outside play a push is only noted, so a stick held still as play starts waits for
    // its next movement, or for a direction key let go in play to hand it the axis.
    if (output == control.stick) return;
    control.stick = output;
    if (output != 0) {
        if (gGame->state == PLAYING) give(axis, AxisOwner::STICK);
    } else if (control.owner == AxisOwner::STICK) {
        giveToHeldKey(axis);
    }
}

void Input::stickGone() {
    stickMoved(ACROSS, 0);
    stickMoved(DOWN, 0);
}

}  // namespace trov
