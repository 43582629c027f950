// The debug overlay: the statistics and the game state printed over the frame.
#pragma once

#include <string>

namespace trov {

// The overlay's seven lines, each ended by a newline, from gStats and gGame.
std::string debugOverlayText();

}  // namespace trov

// Draws debugOverlayText in white in gStats's text box, over whatever the frame holds.
void drawDebugOverlay();
