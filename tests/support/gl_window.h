// A real window with an OpenGL context for tests, opened through the kit's own launch, and frame
// read-back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/app.h"

namespace testing_support {

using Rgba = std::array<int, 4>;

// Reads the pixel at (x, y) of the frame being drawn (the back buffer), y counted from the top.
Rgba readPixel(int x, int y);
// Whether every colour channel of a (alpha is not compared) lies within tolerance of b.
bool near(const Rgba& a, const Rgba& b, int tolerance = 2);
std::string describe(const Rgba& p);

// Writes the back buffer to a PNG file, for looking at a failing frame. A bare name goes into the
// temporary folder ($TMPDIR, TMP, TEMP or TEMPDIR, else /tmp); a full path stays as it is.
void saveFrame(const std::string& name);

// The size that the window system gives the application's window, asked of the system itself: of the
// X server on X11, of SDL's own window on a driver without a server (offscreen).
std::array<int, 2> windowSystemSize();
// Whether a resized window is drawn at its new size: not on SDL's offscreen driver, which keeps drawing
// into a surface of the window's first size.
bool drawsAtResizedSize();
// Resizes the window from outside, as a window manager or the player would, and handles window
// messages until the kit reports the new size (false if it has not within two seconds).
bool resizeWindow(kit::app::Launch& launch, int width, int height);
// Handles window messages for the given time.
void dispatchFor(kit::app::Launch& launch, double seconds);
// Waits (two seconds at most) until the window system's report that the window has this size is
// waiting among the window messages, and leaves it there, unhandled: whatever is queued after it is
// handled in the same batch, as when the player acts right as the window changes.
bool awaitSizeReport(int width, int height);
// Resizes the window from outside, as resizeWindow does, but only waits for the report to be queued.
bool resizeWindowUnhandled(int width, int height);
// Queues a key event (an SDL key code, SDL modifier bits) after the waiting window messages, as the
// window system would deliver it; false if SDL refused it.
bool queueKeyEvent(bool down, int sdlKey, unsigned sdlModifiers = 0, bool repeat = false);
// Queues a press and a release of the key.
void queueKey(int sdlKey);

// Runs an application through kit::app::Launch for the life of the object: settings, window,
// setup and first resize on construction; shutdown (unless already finished) and deletion at the end.
class LaunchedApp {
public:
    explicit LaunchedApp(kit::app::AppBasic* app, int antiAliasing = kit::app::RendererGl::AA_NONE,
                         const char* name = "test::App");
    ~LaunchedApp();
    kit::app::Launch& launch() { return *launch_; }
    kit::app::AppBasic* app() { return launch_->app(); }
    // Runs shutdown now (once).
    void finish();

private:
    std::unique_ptr<kit::app::Launch> launch_;
    bool finished_ = false;
};

// A bare application that only opens a window of the given size (and samples): for kit tests that draw.
class GlWindow {
public:
    explicit GlWindow(int width = 320, int height = 240, int antiAliasing = kit::app::RendererGl::AA_NONE);
    kit::app::AppBasic* app() { return launched_.app(); }

private:
    LaunchedApp launched_;
};

}  // namespace testing_support
