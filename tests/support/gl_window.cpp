/*
 * Helpers that drive a real kit window in tests: reading back single pixels and whole frames from
 * the back buffer, resizing the window from outside, and pushing synthetic key events. Each helper
 * works on SDL's current GL window, so a LaunchedApp or GlWindow must have opened one first.
 * resizeWindow dispatches through the Launch until the kit's own size matches, while
 * resizeWindowUnhandled only peeks at SDL's queue for the size report and leaves it pending.
 */
#include "gl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <png.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <cstdlib>
#include <sstream>
#include <vector>

// The graphics and windowing drivers unload each other when a window closes; what they leak then
// shows in leak reports as "unknown module", which no suppression can name. Keeping every library
// loaded until the process ends lets the reports name the driver, and the suppressions apply.
extern "C" int dlclose(void*) { return 0; }

namespace testing_support {

// GL counts rows from the bottom, so y is flipped against the kit's window height: in a 240-high
// window, y = 0 reads GL row 239, and pack alignment 1 keeps the one RGBA pixel tightly packed
// into p.
Rgba readPixel(int x, int y) {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    int height = kit::app::getWindowHeight();
    std::uint8_t p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

std::array<int, 2> windowSystemSize() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return {0, 0};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // On X11 the X server itself is asked for the size; on any other subsystem, or when SDL cannot
    // describe the window, SDL's own window size is used instead.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {w, h};
    }
    XWindowAttributes a{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return {0, 0};
    return {a.width, a.height};
}

bool drawsAtResizedSize() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::string(driver) != "offscreen";
}

void dispatchFor(kit::app::Launch& launch, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Runs by steady-clock time rather than a count of turns, sleeping 5 ms between dispatches;
    // seconds of 0 or less dispatches nothing.
    while (std::chrono::steady_clock::now() < end) {
        launch.dispatchEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {

void placeAndSize(int width, int height) {
    // At the display's corner, so that all of the window is on the display and drawn.
    SDL_SetWindowPosition(SDL_GL_GetCurrentWindow(), 0, 0);
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), width, height);
}

}  // namespace

bool resizeWindow(kit::app::Launch& launch, int width, int height) {
    placeAndSize(width, height);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        launch.dispatchEvents();
        // The size is checked after each dispatch, since dispatching is what lets the kit see the
        // resize; width and height must both match before it returns.
        if (kit::app::getWindowWidth() == width && kit::app::getWindowHeight() == height) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool near(const Rgba& a, const Rgba& b, int tolerance) {
    // Only red, green and blue are compared; with tolerance 2, (100, 50, 0) is near (102, 48, 1),
    // since no channel differs by more than 2.
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string describe(const Rgba& p) {
    std::ostringstream out;
    out << '(' << p[0] << ", " << p[1] << ", " << p[2] << ')';
    return out.str();
}

void saveFrame(const std::string& name) {
    // Into the test's temporary folder, never the working directory (a source tree, often).
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    int w = kit::app::getWindowWidth(), h = kit::app::getWindowHeight();
    // Pack alignment 1 makes rows exactly w * 4 bytes apart, matching the stride given to libpng;
    // a 320 by 240 window needs 307200 bytes.
    std::vector<std::uint8_t> rows(std::size_t(w) * h * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(w);
    image.height = unsigned(h);
    image.format = PNG_FORMAT_RGBA;
    // GL rows run from the bottom; a negative stride tells libpng the buffer is bottom-up.
    png_image_write_to_file(&image, path.c_str(), 0, rows.data(), -w * 4, nullptr);
}

bool awaitSizeReport(int width, int height) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
    // On X11 the kit takes the size from the server's own ConfigureNotify, elsewhere from SDL's event.
    auto reports = [&](const SDL_Event& e) {
        if (x11)
            return e.type == SDL_SYSWMEVENT && e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                   e.syswm.msg->msg.x11.event.type == ConfigureNotify &&
                   e.syswm.msg->msg.x11.event.xconfigure.window == info.info.x11.window &&
                   e.syswm.msg->msg.x11.event.xconfigure.width == width &&
                   e.syswm.msg->msg.x11.event.xconfigure.height == height;
        return e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && e.window.data1 == width &&
               e.window.data2 == height;
    };
    std::vector<SDL_Event> queued(1024);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        SDL_PumpEvents();
        // Peeking copies up to 1024 queued events without removing them, so the report stays
        // queued for the kit; SDL_PumpEvents first moves new window-system events into SDL's
        // queue.
        const int n = SDL_PeepEvents(queued.data(), int(queued.size()), SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < n; ++i)
            if (reports(queued[std::size_t(i)])) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool resizeWindowUnhandled(int width, int height) {
    placeAndSize(width, height);
    return awaitSizeReport(width, height);
}

bool queueKeyEvent(bool down, int sdlKey, unsigned sdlModifiers, bool repeat) {
    SDL_Event e{};
    e.type = e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = SDL_Keycode(sdlKey);
    // The scancode is derived from the key code, so the two fields of the event agree.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(SDL_Keycode(sdlKey));
    e.key.keysym.mod = Uint16(sdlModifiers);
    // SDL_PushEvent gives 1 when the event is queued, 0 when a filter drops it and a negative
    // value on error.
    return SDL_PushEvent(&e) == 1;
}

void queueKey(int sdlKey) {
    queueKeyEvent(true, sdlKey);
    queueKeyEvent(false, sdlKey);
}

LaunchedApp::LaunchedApp(kit::app::AppBasic* app, int antiAliasing, const char* name)
    : launch_(std::make_unique<kit::app::Launch>(app, std::make_shared<kit::app::RendererGl>(antiAliasing), name)) {}

LaunchedApp::~LaunchedApp() {
    // finish needs the Launch alive, so it runs before launch_.reset(); finished_ keeps a shutdown
    // the test already ran from running again.
    finish();
    launch_.reset();
}

void LaunchedApp::finish() {
    if (finished_) return;
    finished_ = true;
    launch_->finish();
}

namespace {

class BareApp : public kit::app::AppBasic {
public:
    BareApp(int w, int h) : w_(w), h_(h) {}
    void prepareSettings(Settings* s) override { s->setWindowSize(w_, h_); }

private:
    int w_, h_;
};

}  // namespace

GlWindow::GlWindow(int width, int height, int antiAliasing) : launched_(new BareApp(width, height), antiAliasing) {}

}  // namespace testing_support
