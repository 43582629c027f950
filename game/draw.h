// The drawing of a whole frame of the split-screen window.
#pragma once

#include "view.h"

// Draws one whole frame of the split-screen window.
void drawGame();
