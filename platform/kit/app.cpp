#include "kit/app.h"

#include <boost/signals2/signal.hpp>

#include <signal.h>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform.h"

namespace kit::app {

namespace {

Clock& clockOverride() {
    static Clock clock;
    return clock;
}

std::ostream* gConsole = nullptr;

// The program's name for messages: the part of the application's name before any "::", so
// "trov::App" gives "trov". A window given no title takes it capitalised.
std::string shortName(const char* name) {
    std::string s = name ? name : "";
    if (auto colons = s.find("::"); colons != std::string::npos) s.resize(colons);
    if (s.empty()) s = "app";
    return s;
}

}  // namespace

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- window

struct Window::Signals {
    using KeySignal = boost::signals2::signal<void(KeyEvent&)>;
    using MouseSignal = boost::signals2::signal<void(MouseEvent&)>;
    KeySignal keyDown, keyUp;
    MouseSignal mouseDown, mouseUp, mouseDrag, mouseMove;
};

Window::Window(void* platformWindow, App* app)
    : platformWindow_(platformWindow), app_(app), signals_(std::make_unique<Signals>()) {}

Window::~Window() = default;

int Window::getWidth() const {
    if (!platformWindow_) throw ExcInvalidWindow();
    return width_;
}

int Window::getHeight() const {
    if (!platformWindow_) throw ExcInvalidWindow();
    return height_;
}

float Window::getContentScale() const {
    if (!platformWindow_) throw ExcInvalidWindow();
    // On X11 the drawable is the window itself, one pixel per point.
    if (x11Window_) return 1.0f;
    int w = 0, h = 0, pw = 0, ph = 0;
    platform::getWindowSize(platformWindow_, w, h);
    platform::getDrawableSize(platformWindow_, pw, ph);
    return w > 0 && pw > 0 ? float(pw) / float(w) : 1.0f;
}

void Window::takeSize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    resized_ = true;
}

void Window::refreshSize() {
    // On X11 a new size comes only from the window system's own reports of the window's shape:
    // the platform's own figure there is what it asked for, which is not always what the window got.
    if (x11Window_) return;
    int w = 0, h = 0;
    platform::getWindowSize(platformWindow_, w, h);
    takeSize(w, h);
}

bool Window::isFullScreen() const {
    if (!platformWindow_) throw ExcInvalidWindow();
    return switchPending_ ? wantFullScreen_ : shownFullScreen();
}

bool Window::shownFullScreen() const { return coversDisplay_ || platform::isSystemFullScreen(platformWindow_); }

void Window::setFullScreen(bool fullScreen, const FullScreenOptions&) {
    if (!platformWindow_) throw ExcInvalidWindow();
    if (fullScreen == isFullScreen()) return;
    // Taken up once the waiting window messages have been handled, so a burst of switches (a held
    // key's repeats) costs the window system one switch, or none.
    wantFullScreen_ = fullScreen;
    switchPending_ = fullScreen != shownFullScreen();
}

void Window::applyFullScreen() {
    if (!switchPending_ || !platformWindow_) return;
    switchPending_ = false;
    const bool fullScreen = wantFullScreen_;
    if (fullScreen == shownFullScreen()) return;
    // The switch does not wait for the new size: it arrives with the window system's report, and
    // the application hears of it through resize().
    const platform::Rect screen = platform::displayBounds(platformWindow_);
    // A switch back and forth before the window system has answered leaves the full-screen size
    // showing; the size to return to is then still the one kept before.
    const bool sizeOfDisplay = width_ == screen.w && height_ == screen.h;
    if (fullScreen && (!sizeOfDisplay || windowedWidth_ == 0)) {
        windowedWidth_ = width_;
        windowedHeight_ = height_;
        platform::getWindowPosition(platformWindow_, windowedX_, windowedY_);
    }
    // Without a window manager nobody answers the platform's full-screen request, and it waits for the
    // answer on every switch; there the window simply takes the whole display, and gives it back.
    if (x11Window_ && (coversDisplay_ || !platform::hasWindowManager(platformWindow_)) &&
        platform::placeX11Window(
            platformWindow_, x11Window_,
            fullScreen ? screen : platform::Rect{windowedX_, windowedY_, windowedWidth_, windowedHeight_},
            fullScreen)) {
        coversDisplay_ = fullScreen;
        return;
    }
    // Desktop full screen keeps the display's mode, so switching is quick and never leaves the
    // display in an odd resolution.
    platform::setSystemFullScreen(platformWindow_, fullScreen);
    if (!fullScreen && windowedWidth_ > 0) platform::setWindowSize(platformWindow_, windowedWidth_, windowedHeight_);
}

void Window::setTitle(const std::string& title) {
    if (!platformWindow_) throw ExcInvalidWindow();
    platform::setWindowTitle(platformWindow_, title);
}

namespace {

// Each handler is skipped once an earlier one has marked the event handled.
template <class Event>
std::function<void(Event&)> untilHandled(const std::function<void(Event&)>& f) {
    return [f](Event& e) {
        if (!e.isHandled()) f(e);
    };
}

// The signal's handlers first; the application's own handler only if none of them handled it.
template <class Signal, class Event>
void deliver(Signal& signal, Event& e, App* app, void (App::*handler)(Event)) {
    signal(e);
    if (!e.isHandled() && app) (app->*handler)(e);
}

}  // namespace

boost::signals2::connection Window::connectKeyDown(const std::function<void(KeyEvent&)>& f) {
    return signals_->keyDown.connect(untilHandled(f));
}
boost::signals2::connection Window::connectKeyUp(const std::function<void(KeyEvent&)>& f) {
    return signals_->keyUp.connect(untilHandled(f));
}
boost::signals2::connection Window::connectMouseDown(const std::function<void(MouseEvent&)>& f) {
    return signals_->mouseDown.connect(untilHandled(f));
}
boost::signals2::connection Window::connectMouseUp(const std::function<void(MouseEvent&)>& f) {
    return signals_->mouseUp.connect(untilHandled(f));
}
boost::signals2::connection Window::connectMouseDrag(const std::function<void(MouseEvent&)>& f) {
    return signals_->mouseDrag.connect(untilHandled(f));
}
boost::signals2::connection Window::connectMouseMove(const std::function<void(MouseEvent&)>& f) {
    return signals_->mouseMove.connect(untilHandled(f));
}

void Window::emitKeyDown(KeyEvent& e) { deliver(signals_->keyDown, e, app_, &App::keyDown); }
void Window::emitKeyUp(KeyEvent& e) { deliver(signals_->keyUp, e, app_, &App::keyUp); }
void Window::emitMouseDown(MouseEvent& e) { deliver(signals_->mouseDown, e, app_, &App::mouseDown); }
void Window::emitMouseUp(MouseEvent& e) { deliver(signals_->mouseUp, e, app_, &App::mouseUp); }
void Window::emitMouseDrag(MouseEvent& e) { deliver(signals_->mouseDrag, e, app_, &App::mouseDrag); }
void Window::emitMouseMove(MouseEvent& e) { deliver(signals_->mouseMove, e, app_, &App::mouseMove); }

// ---- renderer

int RendererGl::samplesForLevel(int level) {
    static const int samples[] = {0, 2, 4, 6, 8, 16, 32};
    if (level < 0) return 0;
    if (level > 6) return 32;
    return samples[level];
}

// ---- application

App::App() {
    clock_ = clockOverride() ? clockOverride() : Clock(steadySeconds);
    start_ = clock_();
    current_ = this;
}

App::~App() {
    if (window_) window_->app_ = nullptr;
    if (current_ == this) current_ = nullptr;
}

void App::setClock(Clock clock) { clockOverride() = std::move(clock); }

double App::getElapsedSeconds() const { return clock_() - start_; }
WindowRef App::getWindow() const { return window_; }
int App::getWindowWidth() const { return window_ ? window_->getWidth() : 0; }
int App::getWindowHeight() const { return window_ ? window_->getHeight() : 0; }

void Launch::dispatch(const platform::Event& e) {
    App& app = *app_;
    Window& window = *app_->window_;
    switch (e.type) {
        case platform::Event::QUIT: app.quit(); break;
        case platform::Event::SHAPE: window.takeSize(e.width, e.height); break;
        case platform::Event::SIZE_CHANGED: window.refreshSize(); break;
        case platform::Event::KEY_DOWN: {
            KeyEvent k = e.key;
            window.emitKeyDown(k);
            break;
        }
        case platform::Event::KEY_UP: {
            KeyEvent k = e.key;
            window.emitKeyUp(k);
            break;
        }
        case platform::Event::MOUSE_DOWN: {
            MouseEvent m = e.mouse;
            window.emitMouseDown(m);
            break;
        }
        case platform::Event::MOUSE_UP: {
            MouseEvent m = e.mouse;
            window.emitMouseUp(m);
            break;
        }
        case platform::Event::MOUSE_MOTION: {
            MouseEvent m = e.mouse;
            if (m.isLeftDown() || m.isMiddleDown() || m.isRightDown())
                window.emitMouseDrag(m);
            else
                window.emitMouseMove(m);
            break;
        }
        case platform::Event::OTHER: break;
    }
}

namespace {

volatile sig_atomic_t gHangUp = 0;
struct sigaction gOldHangUp;
bool gHangUpCaught = false;

void onHangUp(int) { gHangUp = 1; }

// A closed terminal ends the game like any other request to quit, through its shutdown. A hang-up
// that was set to be ignored (nohup) stays ignored.
void catchHangUp() {
    struct sigaction old {};
    if (sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = onHangUp;
    sigemptyset(&action.sa_mask);
    gHangUp = 0;
    if (sigaction(SIGHUP, &action, &gOldHangUp) == 0) gHangUpCaught = true;
}

void releaseHangUp() {
    if (gHangUpCaught) sigaction(SIGHUP, &gOldHangUp, nullptr);
    gHangUpCaught = false;
}

}  // namespace

namespace {

// Mesa's software renderer takes a 64 KiB block for every draw call and frees them all when the
// frame is done, some 35 MiB a frame at the largest layout. With glibc's default heap trimming that
// memory went back to the system every frame and was faulted in again, block by block, in the next:
// over a thousand page faults a frame. The heap now keeps up to 128 MiB of freed memory at its top
// (it is used again every frame, so it costs no more than the peak), while buffers of a MiB or
// more (pictures, frame buffers) still go straight back to the system when freed.
void keepHeapForDrawing() {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

}  // namespace

Launch::Launch(AppBasic* app, RendererRef renderer, const char* name) : app_(app), program_(shortName(name)) {
    keepHeapForDrawing();
    try {
        if (!app) throw Exception("no application to run");
        // From the start: a hang-up while the window opens still ends the run through its shutdown.
        catchHangUp();
        app->prepareSettings(&app->settings_);
        platform::startVideo();
        videoUp_ = true;
        std::string title = app->settings_.getTitle();
        if (title.empty()) {
            title = program_;
            title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
        }
        RendererGl* gl = dynamic_cast<RendererGl*>(renderer.get());
        platform::GlWindow opened = platform::openGlWindow(title, app->settings_.getWidth(), app->settings_.getHeight(),
                                                           gl ? gl->getAntiAliasing() : RendererGl::AA_NONE);
        if (gl) gl->setSamples(opened.samples);
        window_ = opened.window;
        context_ = opened.context;
        app->window_ = WindowRef(new Window(opened.window, app));
        int w = 0, h = 0;
        platform::getWindowSize(opened.window, w, h);
        app->window_->takeSize(w, h);
        app->window_->resized_ = false;  // the launch reports the first size itself, after setup
        app->window_->x11Window_ = platform::takeX11Window(opened.window);

        const bool paced = app->settings_.isFrameRateEnabled() && app->settings_.getFrameRate() > 0;
        period_ = paced ? 1.0 / app->settings_.getFrameRate() : 0.0;
        app->setup();
        app->resize();
        nextFrame_ = steadySeconds();
    } catch (...) {
        close();
        throw;
    }
}

Launch::~Launch() { close(); }

void Launch::close() {
    if (app_ && app_->window_) app_->window_->invalidate();
    delete app_;
    app_ = nullptr;
    platform::GlWindow opened{window_, context_};
    platform::closeGlWindow(opened);
    context_ = nullptr;
    window_ = nullptr;
    if (videoUp_) platform::stopVideo();
    videoUp_ = false;
    releaseHangUp();
}

bool Launch::frame() {
    if (gHangUp) app_->quit();
    app_->update();
    app_->draw();
    platform::swapBuffers(window_);
    return !app_->quitRequested_;
}

void Launch::dispatchEvents() {
    platform::Event e;
    while (platform::pollEvent(e, app_->window_->x11Window_)) dispatch(e);
    app_->window_->applyFullScreen();
    // Once for all the size reports that were waiting: a burst of them costs one resize.
    if (app_->window_->resized_) {
        app_->window_->resized_ = false;
        app_->resize();
    }
}

void Launch::waitForNextFrame() {
    nextFrame_ += period_;
    double now = steadySeconds();
    if (nextFrame_ < now) nextFrame_ = now;  // running late: start afresh rather than rush to catch up
    // Wait for the next frame time, handling window messages as they come; sleep, never spin.
    platform::Event e;
    while (now < nextFrame_ && !app_->quitRequested_) {
        int ms = int((nextFrame_ - now) * 1000.0);
        if (ms >= 1) {
            if (platform::waitEvent(e, ms, app_->window_->x11Window_)) dispatch(e);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(nextFrame_ - now));
        }
        now = steadySeconds();
    }
    dispatchEvents();
}

void Launch::finish() { app_->shutdown(); }

int AppBasic::executeLaunch(AppBasic* app, RendererRef renderer, const char* name) {
    try {
        Launch launch(app, std::move(renderer), name);
        while (launch.frame()) launch.waitForNextFrame();
        launch.finish();
        return 0;
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "%s: %s\n", shortName(name).c_str(), ex.what());
        std::fflush(stderr);
        return 1;
    }
}

// ---- free forms

App* getApp() { return App::get(); }
WindowRef getWindow() { return App::get() ? App::get()->getWindow() : nullptr; }
int getWindowWidth() { return App::get() ? App::get()->getWindowWidth() : 0; }
int getWindowHeight() { return App::get() ? App::get()->getWindowHeight() : 0; }
double getElapsedSeconds() { return App::get() ? App::get()->getElapsedSeconds() : 0.0; }

std::ostream& console() { return gConsole ? *gConsole : std::cout; }
void setConsole(std::ostream* stream) { gConsole = stream; }

}  // namespace kit::app
