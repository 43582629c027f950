#include "draw.h"

#include "game.h"
#include "kit/app.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "objects.h"
#include "overlay.h"
#include "player.h"
#include "world.h"

using namespace kit;
using trov::fullWindowPictureRect;
using trov::playerViewport;
using trov::winPictureRect;

namespace {

void drawPicture(const gl::Texture& texture, const Area& viewport, const Area& rect, int width, int height) {
    gl::setViewport(viewport);
    gl::setMatricesWindow(width, height, true);
    gl::draw(texture, Rectf(rect));
}

}  // namespace

void drawGame() {
    if (gGame->wireframe)
        gl::enableWireframe();
    else
        gl::disableWireframe();
    gl::enableVerticalSync(true);
    gl::enableAlphaBlending(false);
    gl::enableDepthRead();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const float grey = 178.0f / 255.0f;
    gl::clear(ColorA(grey, grey, grey, 1), true);

    const int w = app::getWindowWidth(), h = app::getWindowHeight();
    const Area halves[2] = {playerViewport(0, w, h), playerViewport(1, w, h)};
    trov::Player* const players[2] = {gGame->player1, gGame->player2};
    // Each draw here is in one colour, and the board's colours go with their vertices: flat shading
    // gives them exactly, as the current colour would.
    glShadeModel(GL_FLAT);
    for (int i = 0; i < 2; ++i) {
        gl::pushMatrices();
        gl::setViewport(halves[i]);
        gl::setMatrices(players[i]->cam.camera);
        for (trov::ObjectData* object : gGame->objects) object->draw();
        if (gGame->world) gGame->world->draw();
        // In every state, so the last pick is always the latest frame's, under the pictures too.
        players[i]->pick();
        if (gGame->state == PLAYING) players[i]->drawCursor();
        gl::popMatrices();
        // A software renderer starts on the left half while the right one is being sent.
        if (i == 0) glFlush();
    }
    glShadeModel(GL_SMOOTH);

    glColor4f(1, 1, 1, 1);
    const Area whole(0, 0, w, h);
    switch (gGame->state) {
        case TITLE: drawPicture(gGame->titleTexture, whole, fullWindowPictureRect(w, h), w, h); break;
        case RULES: drawPicture(gGame->rulesTexture, whole, fullWindowPictureRect(w, h), w, h); break;
        case READY: drawPicture(gGame->readyTexture, whole, fullWindowPictureRect(w, h), w, h); break;
        case CREDITS: drawPicture(gGame->creditsTexture, whole, fullWindowPictureRect(w, h), w, h); break;
        case P1_WINS:
        case P2_WINS: {
            const Area rect = winPictureRect(w, h);
            const bool p1 = gGame->state == P1_WINS;
            drawPicture(p1 ? gGame->winnerTexture : gGame->loserTexture, halves[0], rect, w, h);
            drawPicture(p1 ? gGame->loserTexture : gGame->winnerTexture, halves[1], rect, w, h);
            break;
        }
        default: break;
    }
    gl::disableWireframe();
    if (gGame->showDebugOverlay) drawDebugOverlay();
}
