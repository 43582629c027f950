#include "stats.h"

#include "kit/app.h"
#include "kit/font.h"
#include "kit/resources.h"

using namespace kit;

const char* const gGameStateNames[7] = {"TITLE", "RULES", "READY", "PLAYING", "P1_WINS", "P2_WINS", "CREDITS"};

Stats::Stats() {
    // The font needs the window's GL context; a record made without a window (for counting only)
    // has no overlay.
    if (!app::getWindow()) return;
    Font face(app::loadResource("../resources/ProggySquare.ttf", 129, "CI_FONT"), 24.0f);
    font = gl::TextureFont::create(
        face,
        gl::TextureFont::Format().textureWidth(1024).textureHeight(1024).premultiply(false).enableMipmapping(false),
        gl::TextureFont::defaultChars());
    // Laid out once against the start-up window; a later switch to full screen keeps this box.
    textBox =
        Rectf(40, float(double(face.getAscent()) + 20.0), float(app::getWindowWidth()), float(app::getWindowHeight()));
}
