// Where the picture screens go in a window of a given size.
#pragma once

#include "kit/math.h"

// The half of the window that player `index` (0 left, 1 right) sees; for an odd width the right
// half is a pixel wider.
kit::Area playerViewport(int index, int width, int height);
// The title, rules, ready and credits pictures: about 1.4 x the window's shorter side wide and half
// that high, centred.
kit::Area fullWindowPictureRect(int width, int height);
// The winner and loser pictures: one square, drawn with whole-window matrices into each half.
kit::Area winPictureRect(int width, int height);
