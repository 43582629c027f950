// Where the players' halves and the picture screens go in a window of a given size.
#pragma once

#include "kit/math.h"

namespace trov {

// The half of the window that player `index` (0 left, 1 right) sees; for an odd width the right
// half is a pixel wider.
kit::Area playerViewport(int index, int width, int height);
// The aspect ratio of a half window: width / height rounded to float, halved and rounded again, so
// that 1280 x 720 gives exactly the float of 8/9. The cameras are built with it and take it anew
// whenever the window changes size, and the picks cast their rays with it; the two must agree for a
// ray to meet the picture under the cursor.
float halfWindowAspect(int width, int height);
// The cameras' vertical field of view in degrees for a half window of that aspect: 60 for the half of
// a 16:9 window and any wider one; a narrower half sees as far to each side as that one, and more
// above and below, so that no layout is cut off at the split or the edges, up to 179 (a half a few
// pixels wide). An aspect that is not a positive number gives 60.
float halfWindowFov(float aspect);
// The title, rules, ready and credits pictures: about 1.4 x the window's shorter side wide, but never
// wider than the window, and half that high, centred.
kit::Area fullWindowPictureRect(int width, int height);
// The winner and loser pictures: one square, drawn with whole-window matrices into each half.
kit::Area winPictureRect(int width, int height);

}  // namespace trov
