#include "stats.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "app.h"
#include "game.h"
#include "kit/app.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "kit/resources.h"

using namespace kit;

const char* const gGameStateNames[7] = {"TITLE", "RULES", "READY", "PLAYING", "P1_WINS", "P2_WINS", "CREDITS"};

Stats::Stats() {
    // The font needs the window's GL context; a record made without a window (for counting only)
    // has no overlay.
    if (!app::getWindow()) return;
    Font face(app::loadResource("../resources/ProggySquare.ttf", 129, "CI_FONT"), 24.0f);
    font = gl::TextureFont::create(
        face, gl::TextureFont::Format().textureWidth(1024).textureHeight(1024).premultiply(false).enableMipmapping(false),
        gl::TextureFont::defaultChars());
    // Laid out once against the start-up window; a later switch to full screen keeps this box.
    textBox = Rectf(40, float(double(face.getAscent()) + 20.0), float(app::getWindowWidth()),
                    float(app::getWindowHeight()));
}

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

void drawDebugOverlay() {
    const std::string text = debugOverlayText();
    // Whole-window matrices into whatever viewport the frame left: in the right half after play.
    gl::pushMatrices();
    gl::setMatricesWindow(app::getWindowWidth(), app::getWindowHeight(), true);
    gl::disableDepthRead();
    gl::disableDepthWrite();
    gl::enableAlphaBlending(false);
    glColor4f(1, 1, 1, 1);
    if (gStats->font) gStats->font->drawStringWrapped(text, gStats->textBox, Vec2f(0, 0), gl::TextureFont::DrawOptions());
    gl::disableAlphaBlending();
    gl::enableDepthRead();
    gl::enableDepthWrite();
    glColor4f(1, 1, 1, 1);
    gl::popMatrices();
}
