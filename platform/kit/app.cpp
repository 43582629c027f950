#include "kit/app.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif
#include <epoxy/gl.h>
#include <signal.h>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>

namespace kit::app {

namespace {

Clock& clockOverride() {
    static Clock clock;
    return clock;
}

std::ostream* gConsole = nullptr;

SDL_Window* sdl(void* w) { return static_cast<SDL_Window*>(w); }

// The program's name for messages: the part of the application's name before any "::", so
// "trov::App" gives "trov". The window title capitalises it.
std::string shortName(const char* name) {
    std::string s = name ? name : "";
    if (auto colons = s.find("::"); colons != std::string::npos) s.resize(colons);
    if (s.empty()) s = "app";
    return s;
}

int kitKeyCode(SDL_Keycode k) {
    if (k >= 'A' && k <= 'Z') return k - 'A' + 'a';
    if (k > 0 && k < 128) return int(k);  // SDL's codes for printable keys are their ASCII characters
    switch (k) {
        case SDLK_UP: return KeyEvent::KEY_UP;
        case SDLK_DOWN: return KeyEvent::KEY_DOWN;
        case SDLK_RIGHT: return KeyEvent::KEY_RIGHT;
        case SDLK_LEFT: return KeyEvent::KEY_LEFT;
        case SDLK_INSERT: return KeyEvent::KEY_INSERT;
        case SDLK_HOME: return KeyEvent::KEY_HOME;
        case SDLK_END: return KeyEvent::KEY_END;
        case SDLK_PAGEUP: return KeyEvent::KEY_PAGEUP;
        case SDLK_PAGEDOWN: return KeyEvent::KEY_PAGEDOWN;
        case SDLK_RSHIFT: return KeyEvent::KEY_RSHIFT;
        case SDLK_LSHIFT: return KeyEvent::KEY_LSHIFT;
        case SDLK_RCTRL: return KeyEvent::KEY_RCTRL;
        case SDLK_LCTRL: return KeyEvent::KEY_LCTRL;
        case SDLK_RALT: return KeyEvent::KEY_RALT;
        case SDLK_LALT: return KeyEvent::KEY_LALT;
        default: break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyEvent::KEY_F1 + int(k - SDLK_F1);
    return KeyEvent::KEY_UNKNOWN;
}

KeyEvent makeKeyEvent(const SDL_KeyboardEvent& e) {
    int code = kitKeyCode(e.keysym.sym);
    unsigned mods = 0;
    if (e.keysym.mod & KMOD_SHIFT) mods |= KeyEvent::SHIFT_DOWN;
    if (e.keysym.mod & KMOD_ALT) mods |= KeyEvent::ALT_DOWN;
    if (e.keysym.mod & KMOD_CTRL) mods |= KeyEvent::CTRL_DOWN;
    char ch = 0;
    if (code >= 32 && code < 127) {
        ch = char(code);
        bool upper = bool(mods & KeyEvent::SHIFT_DOWN) != bool(e.keysym.mod & KMOD_CAPS);
        if (upper && ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    } else if (code == KeyEvent::KEY_TAB || code == KeyEvent::KEY_RETURN || code == KeyEvent::KEY_ESCAPE ||
               code == KeyEvent::KEY_BACKSPACE) {
        ch = char(code);
    }
    return KeyEvent(code, ch, mods, e.repeat != 0);
}

unsigned mouseButtonBit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseEvent::LEFT_DOWN;
        case SDL_BUTTON_MIDDLE: return MouseEvent::MIDDLE_DOWN;
        case SDL_BUTTON_RIGHT: return MouseEvent::RIGHT_DOWN;
        default: return 0;
    }
}

unsigned mouseButtonsDown(Uint32 state) {
    unsigned b = 0;
    if (state & SDL_BUTTON_LMASK) b |= MouseEvent::LEFT_DOWN;
    if (state & SDL_BUTTON_MMASK) b |= MouseEvent::MIDDLE_DOWN;
    if (state & SDL_BUTTON_RMASK) b |= MouseEvent::RIGHT_DOWN;
    return b;
}

}  // namespace

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---- window

Window::~Window() = default;

int Window::getWidth() const {
    if (!sdlWindow_) throw ExcInvalidWindow();
    return width_;
}

int Window::getHeight() const {
    if (!sdlWindow_) throw ExcInvalidWindow();
    return height_;
}

float Window::getContentScale() const {
    if (!sdlWindow_) throw ExcInvalidWindow();
    // On X11 the drawable is the window itself, one pixel per point.
    if (x11Window_) return 1.0f;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(sdl(sdlWindow_), &w, &h);
    SDL_GL_GetDrawableSize(sdl(sdlWindow_), &pw, &ph);
    return w > 0 && pw > 0 ? float(pw) / float(w) : 1.0f;
}

void Window::takeSize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    resized_ = true;
}

void Window::refreshSize() {
    // On X11 the size comes only from the window system's own reports of the window's shape:
    // SDL's figure there is what it asked for, which is not always what the window got.
    if (x11Window_) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl(sdlWindow_), &w, &h);
    takeSize(w, h);
}

bool Window::isFullScreen() const {
    if (!sdlWindow_) throw ExcInvalidWindow();
    return switchPending_ ? wantFullScreen_ : shownFullScreen();
}

bool Window::shownFullScreen() const {
    return coversDisplay_ || (SDL_GetWindowFlags(sdl(sdlWindow_)) & SDL_WINDOW_FULLSCREEN);
}

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Whether a window manager runs on the X display: it names its own check window on the root
// window, and that window names itself.
bool hasWindowManager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    auto named = [&](::Window on, ::Window& out) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                     &data) == Success &&
                  type == XA_WINDOW && format == 32 && count == 1 && data;
        if (ok) out = *reinterpret_cast<::Window*>(data);
        if (data) XFree(data);
        return ok;
    };
    ::Window wm = 0, self = 0;
    // A stale property of a window manager that has gone points at no window; asking about it must
    // not end the program.
    auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool found = named(DefaultRootWindow(display), wm) && named(wm, self) && self == wm;
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}
#endif

}  // namespace

void Window::setFullScreen(bool fullScreen, const FullScreenOptions&) {
    if (!sdlWindow_) throw ExcInvalidWindow();
    if (fullScreen == isFullScreen()) return;
    // Taken up once the waiting window messages have been handled, so a burst of switches (a held
    // key's repeats) costs the window system one switch, or none.
    wantFullScreen_ = fullScreen;
    switchPending_ = fullScreen != shownFullScreen();
}

void Window::applyFullScreen() {
    if (!switchPending_ || !sdlWindow_) return;
    switchPending_ = false;
    const bool fullScreen = wantFullScreen_;
    if (fullScreen == shownFullScreen()) return;
    // The switch does not wait for the new size: it arrives with the window system's report, and
    // the application hears of it through resize().
    SDL_Window* window = sdl(sdlWindow_);
    SDL_Rect screen{};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen);
    // A switch back and forth before the window system has answered leaves the full-screen size
    // showing; the size to return to is then still the one kept before.
    const bool sizeOfDisplay = width_ == screen.w && height_ == screen.h;
    if (fullScreen && (!sizeOfDisplay || windowedWidth_ == 0)) {
        windowedWidth_ = width_;
        windowedHeight_ = height_;
        SDL_GetWindowPosition(window, &windowedX_, &windowedY_);
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    // Without a window manager nobody answers SDL's full-screen request, and SDL waits for the
    // answer on every switch; there the window simply takes the whole display, and gives it back.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (x11Window_ && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        (coversDisplay_ || !hasWindowManager(info.info.x11.display))) {
        Display* display = info.info.x11.display;
        const SDL_Rect bounds = fullScreen ? screen : SDL_Rect{windowedX_, windowedY_, windowedWidth_, windowedHeight_};
        XMoveResizeWindow(display, x11Window_, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
        if (fullScreen) XRaiseWindow(display, x11Window_);
        XFlush(display);
        coversDisplay_ = fullScreen;
        return;
    }
#endif
    // Desktop full screen keeps the display's mode, so switching is quick and never leaves the
    // display in an odd resolution.
    SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullScreen && windowedWidth_ > 0) SDL_SetWindowSize(window, windowedWidth_, windowedHeight_);
}

void Window::setTitle(const std::string& title) {
    if (!sdlWindow_) throw ExcInvalidWindow();
    SDL_SetWindowTitle(sdl(sdlWindow_), title.c_str());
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
    return keyDown_.connect(untilHandled(f));
}
boost::signals2::connection Window::connectKeyUp(const std::function<void(KeyEvent&)>& f) {
    return keyUp_.connect(untilHandled(f));
}
boost::signals2::connection Window::connectMouseDown(const std::function<void(MouseEvent&)>& f) {
    return mouseDown_.connect(untilHandled(f));
}
boost::signals2::connection Window::connectMouseUp(const std::function<void(MouseEvent&)>& f) {
    return mouseUp_.connect(untilHandled(f));
}
boost::signals2::connection Window::connectMouseDrag(const std::function<void(MouseEvent&)>& f) {
    return mouseDrag_.connect(untilHandled(f));
}
boost::signals2::connection Window::connectMouseMove(const std::function<void(MouseEvent&)>& f) {
    return mouseMove_.connect(untilHandled(f));
}

void Window::emitKeyDown(KeyEvent& e) { deliver(keyDown_, e, app_, &App::keyDown); }
void Window::emitKeyUp(KeyEvent& e) { deliver(keyUp_, e, app_, &App::keyUp); }
void Window::emitMouseDown(MouseEvent& e) { deliver(mouseDown_, e, app_, &App::mouseDown); }
void Window::emitMouseUp(MouseEvent& e) { deliver(mouseUp_, e, app_, &App::mouseUp); }
void Window::emitMouseDrag(MouseEvent& e) { deliver(mouseDrag_, e, app_, &App::mouseDrag); }
void Window::emitMouseMove(MouseEvent& e) { deliver(mouseMove_, e, app_, &App::mouseMove); }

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

namespace {

// Opens the window with the renderer's multisampling, stepping down through the lower levels until
// the driver accepts one.
void openWindow(const AppBasic::Settings& settings, const std::string& title, RendererGl* gl,
                SDL_Window*& window, SDL_GLContext& context) {
    int level = gl ? gl->getAntiAliasing() : RendererGl::AA_NONE;
    std::string lastError;
    for (; level >= 0; --level) {
        int samples = RendererGl::samplesForLevel(level);
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.getWidth(), settings.getHeight(),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            lastError = SDL_GetError();
            continue;
        }
        context = SDL_GL_CreateContext(window);
        if (context) {
            int granted = 0;
            if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &granted) != 0) granted = samples;
            if (gl) gl->setSamples(granted);
            return;
        }
        lastError = SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    throw Exception("Could not open an OpenGL window: " + lastError);
}

}  // namespace

// The window system's reports of the window's size. X11 reports every change of the window's
// shape to it; SDL's own size events cover the other window systems.
void Launch::dispatch(const SDL_Event& e) {
    App& app = *app_;
    Window& window = *app_->window_;
    switch (e.type) {
        case SDL_QUIT: app.quit(); break;
        case SDL_SYSWMEVENT: {
#if defined(SDL_VIDEO_DRIVER_X11)
            const SDL_SysWMmsg* msg = e.syswm.msg;
            if (msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == ConfigureNotify &&
                msg->msg.x11.event.xconfigure.window == window.x11Window_)
                window.takeSize(msg->msg.x11.event.xconfigure.width, msg->msg.x11.event.xconfigure.height);
#endif
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) app.quit();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window.refreshSize();
            break;
        case SDL_KEYDOWN: {
            KeyEvent k = makeKeyEvent(e.key);
            window.emitKeyDown(k);
            break;
        }
        case SDL_KEYUP: {
            KeyEvent k = makeKeyEvent(e.key);
            window.emitKeyUp(k);
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            MouseEvent m(e.button.x, e.button.y, mouseButtonBit(e.button.button), mouseButtonsDown(SDL_GetMouseState(nullptr, nullptr)));
            window.emitMouseDown(m);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            MouseEvent m(e.button.x, e.button.y, mouseButtonBit(e.button.button), mouseButtonsDown(SDL_GetMouseState(nullptr, nullptr)));
            window.emitMouseUp(m);
            break;
        }
        case SDL_MOUSEMOTION: {
            unsigned held = mouseButtonsDown(e.motion.state);
            MouseEvent m(e.motion.x, e.motion.y, held, held);
            if (held)
                window.emitMouseDrag(m);
            else
                window.emitMouseMove(m);
            break;
        }
        default: break;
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

// Names the display that was asked for, so a dead or misspelt one can be told from none at all.
std::string noDisplayMessage(const char* x11, const char* wayland) {
    std::string asked;
    if (x11 && *x11) asked = std::string("the X11 display \"") + x11 + "\"";
    if (wayland && *wayland) asked += (asked.empty() ? "" : " nor ") + std::string("the Wayland display \"") + wayland + "\"";
    if (asked.empty()) return "Could not open a display: no X11 or Wayland display found";
    return "Could not open " + asked;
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
        const char* x11 = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        if (!SDL_getenv("SDL_VIDEODRIVER") && !(x11 && *x11) && !(wayland && *wayland))
            throw Exception("Could not open a display: no X11 or Wayland display found");
        // Only X11 was named: SDL would go on to try a Wayland display nobody asked for, whose
        // library then adds its own complaint to the message below.
        if (!SDL_getenv("SDL_VIDEODRIVER") && x11 && *x11 && !(wayland && *wayland))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            if (!SDL_getenv("SDL_VIDEODRIVER")) throw Exception(noDisplayMessage(x11, wayland));
            throw Exception(std::string("Could not open a display: ") + SDL_GetError());
        }
        videoUp_ = true;
        // Without a display SDL falls back to drivers that draw nowhere; a desktop game must not
        // run unseen, so those count only when asked for by name.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (!SDL_getenv("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy" || driver == "evdev"))
            throw Exception(noDisplayMessage(x11, wayland));
        std::string title = app->settings_.getTitle();
        if (title.empty()) {
            title = program_;
            title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
        }
        SDL_Window* window = nullptr;
        SDL_GLContext context = nullptr;
        openWindow(app->settings_, title, dynamic_cast<RendererGl*>(renderer.get()), window, context);
        window_ = window;
        context_ = context;
        app->window_ = WindowRef(new Window(window, app));
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        app->window_->takeSize(w, h);
        app->window_->resized_ = false;  // the launch reports the first size itself, after setup
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            app->window_->x11Window_ = info.info.x11.window;
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        }
#endif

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
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(sdl(window_));
    context_ = nullptr;
    window_ = nullptr;
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
    releaseHangUp();
}

bool Launch::frame() {
    if (gHangUp) app_->quit();
    app_->update();
    app_->draw();
    SDL_GL_SwapWindow(sdl(window_));
    return !app_->quitRequested_;
}

void Launch::dispatchEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) dispatch(e);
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
    SDL_Event e;
    while (now < nextFrame_ && !app_->quitRequested_) {
        int ms = int((nextFrame_ - now) * 1000.0);
        if (ms >= 1) {
            if (SDL_WaitEventTimeout(&e, ms)) dispatch(e);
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
