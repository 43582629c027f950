#include "view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using kit::Area;

namespace trov {

namespace {

// The size is computed in double from the single-precision constant, then truncated: a 720-pixel
// side gives just below 1008, so 1007. A window narrower than that takes its own width.
int pictureSize(int width, int height) { return std::min(int(double(std::min(width, height)) * double(1.4f)), width); }

constexpr float kFovDegrees = 60.0f;
// Short of a half turn, where the projection would flip over.
constexpr float kWidestFovDegrees = 179.0f;

}  // namespace

Area playerViewport(int index, int width, int height) {
    return index == 0 ? Area(0, 0, width / 2, height) : Area(width / 2, 0, width, height);
}

float halfWindowAspect(int width, int height) { return float(float(double(width) / double(height)) * 0.5); }

float halfWindowFov(float aspect) {
    static const float widest = halfWindowAspect(1280, 720);
    // No window has an aspect of 0, below it or not a number; such a one gets the plain view.
    if (!(aspect > 0) || !(aspect < widest)) return kFovDegrees;
    // The same half width of the view at distance 1: tan(fov / 2) x aspect.
    const double halfTurn = std::numbers::pi / 360.0;
    const double fov = std::atan(std::tan(double(kFovDegrees) * halfTurn) * double(widest) / double(aspect)) / halfTurn;
    return std::min(float(fov), kWidestFovDegrees);
}

Area fullWindowPictureRect(int width, int height) {
    int s = pictureSize(width, height);
    int x1 = (width - s) / 2;
    int y1 = int((height - s * 0.5) * 0.5);
    return Area(x1, y1, width - x1, height - y1);
}

Area winPictureRect(int width, int height) {
    double t = pictureSize(width, height) * double(0.7f);
    int x1 = int((width - t) * 0.5);
    int y1 = int((height - t) * 0.5);
    return Area(x1, y1, width - x1, height - y1);
}

}  // namespace trov
