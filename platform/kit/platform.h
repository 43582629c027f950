// The kit's one boundary to the system: the display, the window and its OpenGL context, the window
// system's messages and the sound device, as the kit's other sources use them. platform_sdl.cpp is
// its one implementation, and the only kit source that includes SDL, SDL_mixer or Xlib. Internal
// to the kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/app.h"

namespace kit::platform {

// ---- display and window

// Brings up the window system after the display checks; throws Exception with the message for the
// player when no display can be had (none named, a dead one, or only drivers that draw nowhere,
// unless SDL_VIDEODRIVER names one).
void startVideo();
void stopVideo();

// A window with an OpenGL context, both null when not open.
struct GlWindow {
    void* window = nullptr;
    void* context = nullptr;
    int samples = 0;  // per pixel, as granted
};
// A resizable window centred on the display with the multisampling of `level` (one of
// RendererGl's levels), stepping down through the lower levels until the driver accepts one.
// Throws Exception when no level gives a window with a context.
GlWindow openGlWindow(const std::string& title, int width, int height, int level);
void closeGlWindow(GlWindow& window);
void swapBuffers(void* window);

// The context current on this thread, null when none; identifies it, nothing more.
void* currentGlContext();
// Swap interval 1 or 0 for the current context; ignored where the driver cannot pace swaps.
void setSwapInterval(int interval);

void getWindowSize(void* window, int& width, int& height);
void getDrawableSize(void* window, int& width, int& height);
void getWindowPosition(void* window, int& x, int& y);
void setWindowSize(void* window, int width, int height);
void setWindowTitle(void* window, const std::string& title);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
// The bounds of the display the window is on.
Rect displayBounds(void* window);
// The window system's own full screen (desktop mode), and whether it shows.
bool isSystemFullScreen(void* window);
void setSystemFullScreen(void* window, bool fullScreen);

// The X window behind the window when the window system is X11, else 0. Once asked for, the
// window system's reports of that window's shape come as Event::SHAPE.
unsigned long takeX11Window(void* window);
// Whether a window manager runs on the window's X display (true when it is no X display).
bool hasWindowManager(void* window);
// Moves and sizes the X window directly, raised above the others when asked; false when the
// window is on no X display.
bool placeX11Window(void* window, unsigned long x11Window, const Rect& bounds, bool raise);

// A window system message, in the kit's terms.
struct Event {
    enum Type {
        OTHER,         // nothing the kit acts on
        QUIT,          // quit asked for, or the window's close button
        SHAPE,         // the X window's new size: width, height
        SIZE_CHANGED,  // the window system's size changed; ask it for the size
        KEY_DOWN,
        KEY_UP,
        MOUSE_DOWN,
        MOUSE_UP,
        MOUSE_MOTION,
    };
    Type type = OTHER;
    int width = 0, height = 0;
    app::KeyEvent key;
    app::MouseEvent mouse;
};
// The next waiting message, without waiting; false when none waits. Shape reports count only for
// `x11Window`.
bool pollEvent(Event& e, unsigned long x11Window);
// The next message, waiting up to `ms` milliseconds; false when none came.
bool waitEvent(Event& e, int ms, unsigned long x11Window);

// ---- sound device

struct AudioFormat {
    int rate = 0;
    int channels = 0;
};
// Opens the device for 16-bit samples at the format asked for; false with the reason when there
// is no device to open. `got` is what the device took.
bool openAudio(const AudioFormat& want, int bufferFrames, AudioFormat& got, std::string& reason);
void closeAudio();
// The mix, after every pass, on the device's thread; null stops it.
using PostMix = void (*)(void* user, std::uint8_t* stream, int length);
void setPostMix(PostMix f, void* user);
void allocateMixChannels(int count);
// Starts the sound on `channel`, or on a free one for -1; the channel, or -1 when none is free.
int playSound(int channel, void* sound);
bool isChannelPlaying(int channel);
// -1: all channels.
void haltChannel(int channel);

// A WAV file in the open device's format: the sound and its length in bytes, or null with the reason.
void* decodeSound(const std::uint8_t* data, std::size_t size, std::size_t& bytes, std::string& reason);
// Safe after the device has closed too: then only the buffer is freed.
void freeSound(void* sound);
// Decodes a WAV file only to tell its length in seconds, without a device; false with the reason.
bool soundDuration(const std::uint8_t* data, std::size_t size, double& seconds, std::string& reason);

}  // namespace kit::platform
