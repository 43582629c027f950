// The kit's platform over SDL and SDL_mixer: the only kit source that includes them.
#include "platform.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <climits>

namespace kit::platform {

using app::KeyEvent;
using app::MouseEvent;
using app::RendererGl;

namespace {

// The header keeps SDL out of its signatures by passing windows as void*; this turns one back into
// the SDL_Window it always is here, with no check.
SDL_Window* sdl(void* w) { return static_cast<SDL_Window*>(w); }

// Names the display that was asked for, so a dead or misspelt one can be told from none at all.
std::string noDisplayMessage(const char* x11, const char* wayland) {
    // An unset and an empty variable count alike. With DISPLAY ":1" and WAYLAND_DISPLAY
    // "wayland-0" the result is: Could not open the X11 display ":1" nor the Wayland display
    // "wayland-0".
    std::string asked;
    if (x11 && *x11) asked = std::string("the X11 display \"") + x11 + "\"";
    if (wayland && *wayland)
        asked += (asked.empty() ? "" : " nor ") + std::string("the Wayland display \"") + wayland + "\"";
    if (asked.empty()) return "Could not open a display: no X11 or Wayland display found";
    return "Could not open " + asked;
}

// Letters fold to lower case, so SDL's 'A' would give 'a'. Other codes from 1 to 127 pass through
// unchanged, then the named keys are matched, and everything else is KEY_UNKNOWN.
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
    // Relies on SDLK_F1 to SDLK_F12 being consecutive codes, so SDLK_F5 gives KEY_F1 + 4.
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
    // Only codes 32 to 126 get a printable character. Shift and Caps Lock cancel out: either one
    // alone makes 'a' into 'A', and both together leave 'a'. Keys that are not letters, such as
    // '1' with Shift, keep their code as the character.
    if (code >= 32 && code < 127) {
        ch = char(code);
        bool upper = bool(mods & KeyEvent::SHIFT_DOWN) != bool(e.keysym.mod & KMOD_CAPS);
        if (upper && ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    } else if (code == KeyEvent::KEY_TAB || code == KeyEvent::KEY_RETURN || code == KeyEvent::KEY_ESCAPE ||
               code == KeyEvent::KEY_BACKSPACE) {
        // These four keys also carry their kit code as the character; every other key gets 0.
        ch = char(code);
    }
    // A non-zero e.repeat marks a press the system repeats because the key is held down.
    return KeyEvent(code, ch, mods, e.repeat != 0);
}

// The one button that changed in a press or release; buttons other than left, middle and right map
// to 0.
unsigned mouseButtonBit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseEvent::LEFT_DOWN;
        case SDL_BUTTON_MIDDLE: return MouseEvent::MIDDLE_DOWN;
        case SDL_BUTTON_RIGHT: return MouseEvent::RIGHT_DOWN;
        default: return 0;
    }
}

// Turns SDL's mask of held buttons into the kit's bits, leaving out any other buttons.
unsigned mouseButtonsDown(Uint32 state) {
    unsigned b = 0;
    if (state & SDL_BUTTON_LMASK) b |= MouseEvent::LEFT_DOWN;
    if (state & SDL_BUTTON_MMASK) b |= MouseEvent::MIDDLE_DOWN;
    if (state & SDL_BUTTON_RMASK) b |= MouseEvent::RIGHT_DOWN;
    return b;
}

}  // namespace

// ---- display and window

void startVideo() {
    // When the player sets SDL_VIDEODRIVER, every display check below is bypassed; without it, a
    // display must be named.
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (!SDL_getenv("SDL_VIDEODRIVER") && !(x11 && *x11) && !(wayland && *wayland))
        throw Exception("Could not open a display: no X11 or Wayland display found");
    // Only X11 was named: SDL would go on to try a Wayland display nobody asked for, whose
    // library then adds its own complaint to the message below.
    if (!SDL_getenv("SDL_VIDEODRIVER") && x11 && *x11 && !(wayland && *wayland))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // On failure the message names the display that was asked for, unless a driver was forced by
    // name, where SDL's own error is the only clue.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (!SDL_getenv("SDL_VIDEODRIVER")) throw Exception(noDisplayMessage(x11, wayland));
        throw Exception(std::string("Could not open a display: ") + SDL_GetError());
    }
    // Without a display SDL falls back to drivers that draw nowhere; a desktop game must not
    // run unseen, so those count only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!SDL_getenv("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
        // Undoes the subsystem start above, so the failed start leaves nothing running behind the
        // exception.
        stopVideo();
        throw Exception(noDisplayMessage(x11, wayland));
    }
}

void stopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

GlWindow openGlWindow(const std::string& title, int width, int height, int level) {
    std::string lastError;
    // Tries `level` first, then each lower level down to 0. A negative `level` runs no pass and
    // throws with an empty reason.
    for (; level >= 0; --level) {
        int samples = RendererGl::samplesForLevel(level);
        // Clears the attributes of the previous pass, so each try asks only for what this pass
        // sets.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // A sample count of 0 turns multisampling off rather than asking for a buffer with no
        // samples.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        SDL_Window* window =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        // A window refused with these attributes moves on to the next lower level, keeping SDL's
        // error for the final message.
        if (!window) {
            lastError = SDL_GetError();
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (context) {
            int granted = 0;
            // The driver may grant a different count than the one asked for; when the count cannot
            // be queried, the requested count is taken as granted.
            if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &granted) != 0) granted = samples;
            return GlWindow{window, context, granted};
        }
        lastError = SDL_GetError();
        // The window that got no context is destroyed before the next pass makes a new one.
        SDL_DestroyWindow(window);
    }
    // Reached only after every level down to 0 has failed; lastError holds the reason from the
    // last pass.
    throw Exception("Could not open an OpenGL window: " + lastError);
}

// Deletes the context before its window and skips fields already null. The reset makes a second
// call do nothing.
void closeGlWindow(GlWindow& w) {
    if (w.context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(w.context));
    if (w.window) SDL_DestroyWindow(sdl(w.window));
    w = GlWindow{};
}

void swapBuffers(void* window) { SDL_GL_SwapWindow(sdl(window)); }

void* currentGlContext() { return SDL_GL_GetCurrentContext(); }

void setSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void getWindowSize(void* window, int& width, int& height) { SDL_GetWindowSize(sdl(window), &width, &height); }
void getDrawableSize(void* window, int& width, int& height) { SDL_GL_GetDrawableSize(sdl(window), &width, &height); }
void getWindowPosition(void* window, int& x, int& y) { SDL_GetWindowPosition(sdl(window), &x, &y); }
void setWindowSize(void* window, int width, int height) { SDL_SetWindowSize(sdl(window), width, height); }
void setWindowTitle(void* window, const std::string& title) { SDL_SetWindowTitle(sdl(window), title.c_str()); }

Rect displayBounds(void* window) {
    SDL_Rect screen{};
    // A failed index lookup gives a negative number, so this falls back to display 0. `screen`
    // starts zeroed, so its fields are defined if the bounds query fails too.
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl(window))), &screen);
    return Rect{screen.x, screen.y, screen.w, screen.h};
}

// SDL_WINDOW_FULLSCREEN is also set in desktop full screen, so this is true for either kind of
// full screen.
bool isSystemFullScreen(void* window) { return SDL_GetWindowFlags(sdl(window)) & SDL_WINDOW_FULLSCREEN; }

void setSystemFullScreen(void* window, bool fullScreen) {
    // Desktop mode covers the display at its current resolution instead of changing the video
    // mode; false returns to a window.
    SDL_SetWindowFullscreen(sdl(window), fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL requires info.version to be filled in before the query. Any window system other than X11
// gives null.
Display* x11Display(void* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl(window), &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.display;
    return nullptr;
}

// Whether a window manager runs on the X display: it names its own check window on the root
// window, and that window names itself.
bool hasWindowManager(Display* display) {
    // Passing True looks the atom up without creating it. None therefore means no client on this
    // display has ever named it.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    // Reads the first 32-bit item of the window-typed check property on `on` into `out`. Any other
    // type, format or count counts as absent.
    auto named = [&](::Window on, ::Window& out) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                                     &data) == Success &&
                  type == XA_WINDOW && format == 32 && count == 1 && data;
        if (ok) out = *reinterpret_cast<::Window*>(data);
        // Xlib can hand back data even when the checks above reject it, so the data is freed in
        // both cases.
        if (data) XFree(data);
        return ok;
    };
    ::Window wm = 0, self = 0;
    // A stale property of a window manager that has gone points at no window; asking about it must
    // not end the program.
    auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // The root window must name the manager's window, and that window must name itself; && stops
    // at the first failed read.
    const bool found = named(DefaultRootWindow(display), wm) && named(wm, self) && self == wm;
    // X errors arrive asynchronously. The sync makes any error from the reads above reach the
    // silent handler before the previous handler is restored.
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}
#endif

}  // namespace

unsigned long takeX11Window(void* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl(window), &info) && info.subsystem == SDL_SYSWM_X11) {
        // Turns on SDL's raw window-system events, which translate reads for this window's
        // ConfigureNotify. Every other raw event becomes Event::OTHER.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return info.info.x11.window;
    }
#endif
    (void)window;
    // On other window systems this returns 0, and the raw events are never turned on.
    return 0;
}

bool hasWindowManager(void* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Display* display = x11Display(window)) return hasWindowManager(display);
#endif
    (void)window;
    // Off X11 there is no check to make, so a manager counts as present.
    return true;
}

bool placeX11Window(void* window, unsigned long x11Window, const Rect& bounds, bool raise) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Display* display = x11Display(window)) {
        XMoveResizeWindow(display, x11Window, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
        if (raise) XRaiseWindow(display, x11Window);
        // Sends the requests at once instead of leaving them in Xlib's queue until some later call
        // flushes it.
        XFlush(display);
        return true;
    }
#else
    (void)window, (void)x11Window, (void)bounds, (void)raise;
#endif
    // Also the answer on builds without X11 support.
    return false;
}

namespace {

// The window system's reports of the window's size. X11 reports every change of the window's
// shape to it; SDL's own size events cover the other window systems.
void translate(const SDL_Event& e, Event& out, unsigned long x11Window) {
    // Starts from a blank event so no field of an earlier message carries over. Anything not
    // matched below stays OTHER.
    out = Event{};
    switch (e.type) {
        case SDL_QUIT: out.type = Event::QUIT; break;
        case SDL_SYSWMEVENT: {
#if defined(SDL_VIDEO_DRIVER_X11)
            const SDL_SysWMmsg* msg = e.syswm.msg;
            // Only a ConfigureNotify for the window from takeX11Window becomes SHAPE; one for any
            // other window stays OTHER.
            if (msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == ConfigureNotify &&
                msg->msg.x11.event.xconfigure.window == x11Window) {
                out.type = Event::SHAPE;
                out.width = msg->msg.x11.event.xconfigure.width;
                out.height = msg->msg.x11.event.xconfigure.height;
            }
#else
            (void)x11Window;
#endif
            break;
        }
        case SDL_WINDOWEVENT:
            // Closing the window is reported as a quit; other window events stay OTHER.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.type = Event::QUIT;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) out.type = Event::SIZE_CHANGED;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.type = e.type == SDL_KEYDOWN ? Event::KEY_DOWN : Event::KEY_UP;
            out.key = makeKeyEvent(e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? Event::MOUSE_DOWN : Event::MOUSE_UP;
            // The first bits are the button that changed. The held set comes from SDL's mouse
            // state at the moment of translation, not from the event itself.
            out.mouse = MouseEvent(e.button.x, e.button.y, mouseButtonBit(e.button.button),
                                   mouseButtonsDown(SDL_GetMouseState(nullptr, nullptr)));
            break;
        case SDL_MOUSEMOTION: {
            unsigned held = mouseButtonsDown(e.motion.state);
            out.type = Event::MOUSE_MOTION;
            // Motion has no single changed button, so the held buttons fill both fields.
            out.mouse = MouseEvent(e.motion.x, e.motion.y, held, held);
            break;
        }
        default: break;
    }
}

}  // namespace

bool pollEvent(Event& out, unsigned long x11Window) {
    SDL_Event e;
    // SDL_PollEvent returns at once; 0 means the queue is empty and leaves `out` untouched.
    if (!SDL_PollEvent(&e)) return false;
    translate(e, out, x11Window);
    return true;
}

bool waitEvent(Event& out, int ms, unsigned long x11Window) {
    SDL_Event e;
    // 0 covers both the timeout running out and an SDL error; `out` is left untouched then.
    if (!SDL_WaitEventTimeout(&e, ms)) return false;
    translate(e, out, x11Window);
    return true;
}

// ---- sound device

bool openAudio(const AudioFormat& want, int bufferFrames, AudioFormat& got, std::string& reason) {
    // Each successful start here is matched by the quit in closeAudio.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    // bufferFrames goes to the mixer as its chunk size. Samples are signed 16-bit in the machine's
    // byte order.
    if (Mix_OpenAudio(want.rate, AUDIO_S16SYS, want.channels, bufferFrames) != 0) {
        reason = Mix_GetError();
        // Undoes the subsystem start, so a failed open leaves the count of starts as it was.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    // The format the device took is read and dropped; the caller sees only the rate and channels.
    Mix_QuerySpec(&got.rate, &format, &got.channels);
    return true;
}

void closeAudio() {
    // Closes the mixer before the subsystem it runs on.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// The kit's callback and its user pointer, kept together so the mixer can be handed a single
// pointer.
struct PostMixHook {
    PostMix f = nullptr;
    void* user = nullptr;
};
// The one hook the device's thread reads through postMixThunk; only setPostMix writes it.
PostMixHook gPostMix;

// Adapts the mixer's callback to the kit's PostMix, passing on the user pointer stored with it.
void SDLCALL postMixThunk(void* hook, Uint8* stream, int length) {
    const auto* h = static_cast<const PostMixHook*>(hook);
    h->f(h->user, stream, length);
}

}  // namespace

void setPostMix(PostMix f, void* user) {
    // Clearing unregisters the thunk before blanking the hook, so the thunk never calls a null f.
    if (!f) {
        Mix_SetPostMix(nullptr, nullptr);
        gPostMix = PostMixHook{};
        return;
    }
    // Replaced while no hook is set, so the device's thread never reads it half-written.
    Mix_SetPostMix(nullptr, nullptr);
    gPostMix = PostMixHook{f, user};
    Mix_SetPostMix(&postMixThunk, &gPostMix);
}

void allocateMixChannels(int count) { Mix_AllocateChannels(count); }

// A loop count of 0 plays the sound once; `sound` is a chunk from decodeSound.
int playSound(int channel, void* sound) { return Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(sound), 0); }

// For -1 the mixer counts all playing channels, so the result is true when any channel plays.
bool isChannelPlaying(int channel) { return Mix_Playing(channel) != 0; }

void haltChannel(int channel) { Mix_HaltChannel(channel); }

namespace {

// The data as SDL's readers take it; null with the reason when it cannot be.
SDL_RWops* readerOf(const std::uint8_t* data, std::size_t size, std::string& reason) {
    // SDL sizes memory readers as int, so anything past INT_MAX (2147483647 bytes) is refused
    // before the cast.
    if (size > std::size_t(INT_MAX)) {
        reason = "too large";
        return nullptr;
    }
    // The reader reads the caller's memory in place, so that memory must stay valid until the
    // reader is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) reason = SDL_GetError();
    return rw;
}

}  // namespace

void* decodeSound(const std::uint8_t* data, std::size_t size, std::size_t& bytes, std::string& reason) {
    SDL_RWops* rw = readerOf(data, size, reason);
    if (!rw) return nullptr;
    // With freesrc 1 the mixer closes the reader whether loading succeeds or fails, so no path
    // here closes it.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) {
        reason = Mix_GetError();
        return nullptr;
    }
    // alen counts the sample bytes after conversion to the open device's format.
    bytes = chunk->alen;
    return chunk;
}

void freeSound(void* sound) { Mix_FreeChunk(static_cast<Mix_Chunk*>(sound)); }

bool soundDuration(const std::uint8_t* data, std::size_t size, double& seconds, std::string& reason) {
    SDL_RWops* rw = readerOf(data, size, reason);
    if (!rw) return false;
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    // Here too the loader closes the reader on every outcome.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) {
        reason = SDL_GetError();
        return false;
    }
    // Only the length and the layout are needed, so the samples are freed at once.
    SDL_FreeWAV(samples);
    // Bytes per frame are channels times bytes per sample; for example, 2 channels of 16-bit
    // samples give 4.
    const double frameBytes = double(spec.channels) * (SDL_AUDIO_BITSIZE(spec.format) / 8);
    if (frameBytes <= 0 || spec.freq <= 0) {
        reason = "no sample layout";
        return false;
    }
    // For example, 176400 bytes / 4 / 44100 Hz = 1.0 second.
    seconds = length / frameBytes / spec.freq;
    return true;
}

}  // namespace kit::platform
