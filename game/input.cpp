#include "input.h"

#include "app.h"
#include "game.h"
#include "kit/gl.h"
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
    // Read after the switch, so the buffer takes the new size.
    const float scale = app::getWindow()->getContentScale();
    gGame->fbo = gl::Fbo(int(scale * float(app::getWindowWidth())), int(scale * float(app::getWindowHeight())),
                         gGame->fboFormat);
}

}  // namespace

trov::Input* gInput1 = nullptr;
trov::Input* gInput2 = nullptr;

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

    Player* p1 = gGame->player1;
    Player* p2 = gGame->player2;
    const bool playing = gGame->state == PLAYING;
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
        case KeyEvent::KEY_1: p1->act(1); return true;
        case KeyEvent::KEY_2: p1->act(0); return true;
        case KeyEvent::KEY_LEFTBRACKET: p2->act(1); return true;
        case KeyEvent::KEY_RIGHTBRACKET: p2->act(0); return true;
        case KeyEvent::KEY_f: toggleFullScreen(); return true;
        case KeyEvent::KEY_g: return true;
        case KeyEvent::KEY_r: newRound(); return true;
        // A direction key always notes that it is held; it moves the cursor only in play.
        case KeyEvent::KEY_a:
            gInput1->leftHeld = true;
            if (playing) p1->cursorVelX = -kKeySpeed;
            return true;
        case KeyEvent::KEY_d:
            gInput1->rightHeld = true;
            if (playing) p1->cursorVelX = kKeySpeed;
            return true;
        case KeyEvent::KEY_s:
            gInput1->downHeld = true;
            if (playing) p1->cursorVelY = kKeySpeed;
            return true;
        case KeyEvent::KEY_w:
            gInput1->upHeld = true;
            if (playing) p1->cursorVelY = -kKeySpeed;
            return true;
        case KeyEvent::KEY_UP:
            gInput2->upHeld = true;
            if (playing) p2->cursorVelY = -kKeySpeed;
            return true;
        case KeyEvent::KEY_DOWN:
            gInput2->downHeld = true;
            if (playing) p2->cursorVelY = kKeySpeed;
            return true;
        case KeyEvent::KEY_RIGHT:
            gInput2->rightHeld = true;
            if (playing) p2->cursorVelX = kKeySpeed;
            return true;
        case KeyEvent::KEY_LEFT:
            gInput2->leftHeld = true;
            if (playing) p2->cursorVelX = -kKeySpeed;
            return true;
        default: return false;
    }
}

bool Input::keyUp(KeyEvent event) {
    // In every state: the released key lets go, and the opposite key of its axis takes over if held.
    Player* p1 = gGame->player1;
    Player* p2 = gGame->player2;
    switch (event.getCode()) {
        case KeyEvent::KEY_a:
            gInput1->leftHeld = false;
            p1->cursorVelX = gInput1->rightHeld ? kKeySpeed : 0;
            return true;
        case KeyEvent::KEY_d:
            gInput1->rightHeld = false;
            p1->cursorVelX = gInput1->leftHeld ? -kKeySpeed : 0;
            return true;
        case KeyEvent::KEY_s:
            gInput1->downHeld = false;
            p1->cursorVelY = gInput1->upHeld ? -kKeySpeed : 0;
            return true;
        case KeyEvent::KEY_w:
            gInput1->upHeld = false;
            p1->cursorVelY = gInput1->downHeld ? kKeySpeed : 0;
            return true;
        case KeyEvent::KEY_UP:
            gInput2->upHeld = false;
            p2->cursorVelY = gInput2->downHeld ? kKeySpeed : 0;
            return true;
        case KeyEvent::KEY_DOWN:
            gInput2->downHeld = false;
            p2->cursorVelY = gInput2->upHeld ? -kKeySpeed : 0;
            return true;
        case KeyEvent::KEY_RIGHT:
            gInput2->rightHeld = false;
            p2->cursorVelX = gInput2->leftHeld ? -kKeySpeed : 0;
            return true;
        case KeyEvent::KEY_LEFT:
            gInput2->leftHeld = false;
            p2->cursorVelX = gInput2->rightHeld ? kKeySpeed : 0;
            return true;
        default: return false;
    }
}

bool Input::mouseDown(app::MouseEvent) { return true; }

bool Input::mouseDrag(app::MouseEvent) { return false; }

}  // namespace trov
