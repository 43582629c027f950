#include "overlay.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "game.h"
#include "kit/app.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "stats.h"

using namespace kit;

namespace trov {

std::string debugOverlayText() {
    std::ostringstream s;
    s.imbue(std::locale::classic());  // a decimal point whatever the user's locale
    s << std::fixed << std::setprecision(2);
    s << "Frames Per Second: " << double(gStats->framesPerSecond) << '\n';
    s << "Updates Per Second: " << double(gStats->updatesPerSecond) << '\n';
    s << std::setprecision(4) << "Ms Per Frame: " << double(gStats->msPerFrame) << '\n';
    s << "Triangle Count: " << gStats->triangleCount << '\n';
    s << "Vertex Count: " << gStats->vertexCount << '\n';
    s << "Rigid Bodies: " << gStats->rigidBodies << '\n';
    const std::int32_t state = gGame->state;
    s << "Game State: ";
    if (state >= 0 && state < 7)
        s << gGameStateNames[state];
    else
        s << state;  // never happens in the game; a number beats reading past the table
    s << '\n';
    return s.str();
}

}  // namespace trov

void drawDebugOverlay() {
    const std::string text = trov::debugOverlayText();
    // Whole-window matrices into whatever viewport the frame left: in the right half after play.
    gl::pushMatrices();
    gl::setMatricesWindow(app::getWindowWidth(), app::getWindowHeight(), true);
    gl::disableDepthRead();
    gl::disableDepthWrite();
    gl::enableAlphaBlending(false);
    glColor4f(1, 1, 1, 1);
    if (gStats->font)
        gStats->font->drawStringWrapped(text, gStats->textBox, Vec2f(0, 0), gl::TextureFont::DrawOptions());
    gl::disableAlphaBlending();
    gl::enableDepthRead();
    gl::enableDepthWrite();
    glColor4f(1, 1, 1, 1);
    gl::popMatrices();
}
