// The application, its one window, the frame loop, key and mouse signals, the renderer, the clock
// and the console.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "kit/math.h"
#include "kit/resources.h"

namespace kit::platform {
struct Event;
}
// The connections the window's signals hand out; kit/signals.h brings the whole type, for the
// files that connect.
namespace boost::signals2 {
class connection;
}

namespace kit::app {

// A key press or release. Codes follow the kit's numbering: printable keys by the ASCII code of
// their unshifted character (letters lower case whatever Shift and Caps Lock say), the arrows and
// function keys above 255.
class KeyEvent {
public:
    enum : int {
        KEY_UNKNOWN = 0,
        KEY_BACKSPACE = 8,
        KEY_TAB = 9,
        KEY_RETURN = 13,
        KEY_ESCAPE = 27,
        KEY_SPACE = 32,
        KEY_QUOTE = 39,
        KEY_COMMA = 44,
        KEY_MINUS = 45,
        KEY_PERIOD = 46,
        KEY_SLASH = 47,
        KEY_0 = 48,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        KEY_SEMICOLON = 59,
        KEY_EQUALS = 61,
        KEY_LEFTBRACKET = 91,
        KEY_BACKSLASH = 92,
        KEY_RIGHTBRACKET = 93,
        KEY_BACKQUOTE = 96,
        KEY_a = 97,
        KEY_b,
        KEY_c,
        KEY_d,
        KEY_e,
        KEY_f,
        KEY_g,
        KEY_h,
        KEY_i,
        KEY_j,
        KEY_k,
        KEY_l,
        KEY_m,
        KEY_n,
        KEY_o,
        KEY_p,
        KEY_q,
        KEY_r,
        KEY_s,
        KEY_t,
        KEY_u,
        KEY_v,
        KEY_w,
        KEY_x,
        KEY_y,
        KEY_z,
        KEY_DELETE = 127,
        KEY_UP = 273,
        KEY_DOWN = 274,
        KEY_RIGHT = 275,
        KEY_LEFT = 276,
        KEY_INSERT = 277,
        KEY_HOME = 278,
        KEY_END = 279,
        KEY_PAGEUP = 280,
        KEY_PAGEDOWN = 281,
        KEY_F1 = 282,
        KEY_F2,
        KEY_F3,
        KEY_F4,
        KEY_F5,
        KEY_F6,
        KEY_F7,
        KEY_F8,
        KEY_F9,
        KEY_F10,
        KEY_F11,
        KEY_F12,
        KEY_RSHIFT = 303,
        KEY_LSHIFT = 304,
        KEY_RCTRL = 305,
        KEY_LCTRL = 306,
        KEY_RALT = 307,
        KEY_LALT = 308,
    };
    enum : unsigned { SHIFT_DOWN = 1, ALT_DOWN = 2, CTRL_DOWN = 4 };

    KeyEvent() = default;
    KeyEvent(int code, char character, unsigned modifiers, bool repeat)
        : code_(code), char_(character), modifiers_(modifiers), repeat_(repeat) {}

    int getCode() const { return code_; }
    char getChar() const { return char_; }
    bool isShiftDown() const { return modifiers_ & SHIFT_DOWN; }
    bool isAltDown() const { return modifiers_ & ALT_DOWN; }
    bool isControlDown() const { return modifiers_ & CTRL_DOWN; }
    bool isRepeat() const { return repeat_; }
    bool isHandled() const { return handled_; }
    void setHandled(bool handled = true) { handled_ = handled; }

private:
    int code_ = KEY_UNKNOWN;
    char char_ = 0;
    unsigned modifiers_ = 0;
    bool repeat_ = false;
    bool handled_ = false;
};

// A mouse button or motion event, in window points from the upper-left corner.
class MouseEvent {
public:
    enum : unsigned { LEFT_DOWN = 1, MIDDLE_DOWN = 2, RIGHT_DOWN = 4 };

    MouseEvent() = default;
    MouseEvent(int x, int y, unsigned initiator, unsigned buttonsDown)
        : x_(x), y_(y), initiator_(initiator), buttons_(buttonsDown) {}

    int getX() const { return x_; }
    int getY() const { return y_; }
    Vec2f getPos() const { return Vec2f(float(x_), float(y_)); }
    bool isLeft() const { return initiator_ & LEFT_DOWN; }
    bool isMiddle() const { return initiator_ & MIDDLE_DOWN; }
    bool isRight() const { return initiator_ & RIGHT_DOWN; }
    bool isLeftDown() const { return buttons_ & LEFT_DOWN; }
    bool isMiddleDown() const { return buttons_ & MIDDLE_DOWN; }
    bool isRightDown() const { return buttons_ & RIGHT_DOWN; }
    bool isHandled() const { return handled_; }
    void setHandled(bool handled = true) { handled_ = handled; }

private:
    int x_ = 0, y_ = 0;
    unsigned initiator_ = 0, buttons_ = 0;
    bool handled_ = false;
};

class App;

class ExcInvalidWindow : public Exception {
public:
    ExcInvalidWindow() : Exception("Invalid Window") {}
};

struct FullScreenOptions {
    // Not used: full screen is always on the display the window is on.
    std::string display;
};

class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size in window points, as the window system last reported it (a full-screen switch or a
    // resize shows here once the report has come in); content scale is pixels per point.
    int getWidth() const;
    int getHeight() const;
    float getContentScale() const;
    bool isFullScreen() const;
    // Switches only when `fullScreen` differs from the current mode. The window system is asked once
    // the waiting window messages have been handled (the last mode asked for wins), and nothing
    // waits for its answer: isFullScreen() tells the mode asked for at once, the size follows with
    // the window system's report.
    void setFullScreen(bool fullScreen, const FullScreenOptions& options = FullScreenOptions());
    void setTitle(const std::string& title);
    bool isValid() const { return platformWindow_ != nullptr; }

    // Handlers are called in connection order until one marks the event handled.
    boost::signals2::connection connectKeyDown(const std::function<void(KeyEvent&)>& f);
    boost::signals2::connection connectKeyUp(const std::function<void(KeyEvent&)>& f);
    boost::signals2::connection connectMouseDown(const std::function<void(MouseEvent&)>& f);
    boost::signals2::connection connectMouseUp(const std::function<void(MouseEvent&)>& f);
    boost::signals2::connection connectMouseDrag(const std::function<void(MouseEvent&)>& f);
    boost::signals2::connection connectMouseMove(const std::function<void(MouseEvent&)>& f);

    // Delivers an event as the window system would: to the signal's handlers in order until one
    // marks it handled, then to the application's own handler unless it was marked.
    void emitKeyDown(KeyEvent& e);
    void emitKeyUp(KeyEvent& e);
    void emitMouseDown(MouseEvent& e);
    void emitMouseUp(MouseEvent& e);
    void emitMouseDrag(MouseEvent& e);
    void emitMouseMove(MouseEvent& e);

private:
    friend class Launch;
    friend class App;
    Window(void* platformWindow, App* app);
    void invalidate() { platformWindow_ = nullptr; }
    // Takes a reported size; a new one is passed on to the application's resize() once the waiting
    // window messages have been handled.
    void takeSize(int width, int height);
    void refreshSize();
    bool shownFullScreen() const;
    void applyFullScreen();
    bool resized_ = false;
    bool wantFullScreen_ = false, switchPending_ = false;
    void* platformWindow_;  // null once the window is gone
    App* app_;
    unsigned long x11Window_ = 0;  // the X window, when the window system is X11
    int width_ = 0, height_ = 0;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to return to from full screen
    int windowedX_ = 0, windowedY_ = 0;
    bool coversDisplay_ = false;  // full screen made by the kit, where no window manager runs
    struct Signals;               // the key and mouse signals, kept out of this header
    std::unique_ptr<Signals> signals_;
};
using WindowRef = std::shared_ptr<Window>;

// The renderer: an OpenGL context for the window with multisampling. Levels 0 to 6 stand for 0, 2,
// 4, 6, 8, 16 and 32 samples; where the driver offers no such pixel format, the highest lower level
// that it offers is taken.
class Renderer {
public:
    virtual ~Renderer() = default;
};

class RendererGl : public Renderer {
public:
    enum : int { AA_NONE = 0, AA_MSAA_2, AA_MSAA_4, AA_MSAA_6, AA_MSAA_8, AA_MSAA_16, AA_MSAA_32 };
    explicit RendererGl(int antiAliasing = AA_MSAA_16) : antiAliasing_(antiAliasing) {}
    int getAntiAliasing() const { return antiAliasing_; }
    static int samplesForLevel(int level);
    // The samples per pixel the window got, once it is open (set by the launch).
    int getSamples() const { return samples_; }
    void setSamples(int samples) { samples_ = samples; }

private:
    int antiAliasing_;
    int samples_ = 0;
};
using RendererRef = std::shared_ptr<Renderer>;

// Seconds from a monotonic high-resolution clock, never decreasing.
using Clock = std::function<double()>;
double steadySeconds();

class App {
public:
    virtual ~App();

    virtual void setup() {}
    virtual void shutdown() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void resize() {}
    virtual void keyDown(KeyEvent) {}
    virtual void keyUp(KeyEvent) {}
    virtual void mouseDown(MouseEvent) {}
    virtual void mouseUp(MouseEvent) {}
    virtual void mouseDrag(MouseEvent) {}
    virtual void mouseMove(MouseEvent) {}

    // The frame loop ends after the current frame; asked for between frames, after the next one.
    void quit() { quitRequested_ = true; }
    bool isQuitRequested() const { return quitRequested_; }
    // Seconds since the application object was made.
    double getElapsedSeconds() const;
    WindowRef getWindow() const;
    int getWindowWidth() const;
    int getWindowHeight() const;

    static App* get() { return current_; }
    // Replaces the clock behind getElapsedSeconds for applications made afterwards; an empty
    // function brings back the steady clock.
    static void setClock(Clock clock);

protected:
    App();

private:
    friend class AppBasic;
    friend class Launch;
    friend class Window;
    static inline App* current_ = nullptr;
    Clock clock_;
    double start_ = 0;
    bool quitRequested_ = false;
    WindowRef window_;
};

class AppBasic : public App {
public:
    class Settings {
    public:
        void setWindowSize(int width, int height) { width_ = width, height_ = height; }
        void setFrameRate(float framesPerSecond) { frameRate_ = framesPerSecond; }
        void disableFrameRate() { frameRateEnabled_ = false; }
        void setTitle(const std::string& title) { title_ = title; }
        int getWidth() const { return width_; }
        int getHeight() const { return height_; }
        float getFrameRate() const { return frameRate_; }
        bool isFrameRateEnabled() const { return frameRateEnabled_; }
        const std::string& getTitle() const { return title_; }

    private:
        int width_ = 640, height_ = 480;
        float frameRate_ = 60;
        bool frameRateEnabled_ = true;
        std::string title_;
    };

    virtual void prepareSettings(Settings*) {}

    // Runs the whole application: settings, window, setup, one resize, the frame loop, shutdown,
    // and deletes the application. Returns 0 after a normal end. A failure (no display, no OpenGL
    // context, an exception out of the application) is written as one line to standard error and
    // gives 1.
    static int executeLaunch(AppBasic* app, RendererRef renderer, const char* name);

    const Settings& getSettings() const { return settings_; }

private:
    friend class Launch;
    Settings settings_;
};

// One run of an application, in steps, for executeLaunch and for tests that drive frames one by
// one. The constructor runs the settings, opens the window and runs setup and the first resize;
// it throws when any of that fails. The destructor closes the window and deletes the application.
class Launch {
public:
    Launch(AppBasic* app, RendererRef renderer, const char* name);
    ~Launch();
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // One frame: update, draw and present. False once the application asked to quit.
    bool frame();
    // Handles the window messages that are waiting, without waiting for more.
    void dispatchEvents();
    // Sleeps until the next frame is due by the frame rate, handling window messages meanwhile.
    void waitForNextFrame();
    // Runs the application's shutdown.
    void finish();
    AppBasic* app() const { return app_; }

private:
    void close();
    void dispatch(const platform::Event& e);
    AppBasic* app_;
    std::string program_;
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool videoUp_ = false;
    double period_ = 0;
    double nextFrame_ = 0;
};

// Free forms that act on the running application.
App* getApp();
WindowRef getWindow();
int getWindowWidth();
int getWindowHeight();
double getElapsedSeconds();

// The stream for the program's messages; standard output unless replaced (tests capture it).
std::ostream& console();
void setConsole(std::ostream* stream);

}  // namespace kit::app
