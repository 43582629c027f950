#include "kit/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <ostream>

#include "kit/app.h"

namespace kit::audio {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// 1024 frames, about 23 ms: short enough that a sound follows its key press at once, long enough
// that a busy frame does not starve the device.
constexpr int kBufferFrames = 1024;
constexpr int kFirstMixChannels = 16;
constexpr int kMostMixChannels = 64;

class Device {
public:
    ~Device() { close(); }

    // Opens the device on first use; false while sound is off.
    bool on() {
        if (state_ == State::Untried) open();
        return state_ == State::On;
    }

    int rate() const { return rate_; }
    int channels() const { return channels_; }

    bool isOn() const { return state_ == State::On; }

    int start(const SourceRef& source, Mix_Chunk* chunk) {
        int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel < 0 && int(playing_.size()) < kMostMixChannels) {
            allocate(std::min(2 * int(playing_.size()), kMostMixChannels));
            channel = Mix_PlayChannel(-1, chunk, 0);
        }
        if (channel < 0) {
            // By our own count of plays: the mixer's start times are whole milliseconds, too coarse
            // to tell apart sounds started in one frame.
            int oldest = -1;
            for (int c = 0; c < int(plays_.size()); ++c)
                if (Mix_Playing(c) && (oldest < 0 || plays_[c] < plays_[oldest])) oldest = c;
            if (oldest >= 0) {
                Mix_HaltChannel(oldest);
                channel = Mix_PlayChannel(oldest, chunk, 0);
            }
        }
        if (channel < 0 || channel >= int(playing_.size())) return -1;
        // Replacing the source last started on this channel may free it; its chunk no longer plays
        // here, and a channel still playing it holds a reference of its own.
        playing_[channel] = source;
        plays_[channel] = ++lastPlay_;
        return channel;
    }

    std::uint64_t playOn(int channel) const { return plays_[channel]; }

    void capture(bool on) {
        std::lock_guard lock(captureMutex_);
        captured_.clear();
        capturing_ = on;
    }

    MixedFrames takeCaptured() {
        MixedFrames frames;
        frames.rate = isOn() ? rate_ : 0;
        frames.channels = isOn() ? channels_ : 0;
        std::lock_guard lock(captureMutex_);
        frames.samples.swap(captured_);
        return frames;
    }

private:
    enum class State { Untried, On, Off };

    void open() {
        state_ = State::Off;
        bool failed = true;
        std::string reason;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = SDL_GetError();
        } else if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, kBufferFrames) != 0) {
            reason = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            failed = false;
        }
        if (failed) {
            app::console() << "Sound is off: " << (reason.empty() ? "no audio device" : reason) << std::endl;
            return;
        }
        Uint16 format = 0;
        Mix_QuerySpec(&rate_, &format, &channels_);
        allocate(kFirstMixChannels);
        Mix_SetPostMix(&Device::postMix, this);
        state_ = State::On;
    }

    void close() {
        if (state_ != State::On) return;
        state_ = State::Off;
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        playing_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void allocate(int count) {
        Mix_AllocateChannels(count);
        playing_.resize(std::size_t(count));
        plays_.resize(std::size_t(count), 0);
    }

    // On the device's thread, after every mix.
    static void SDLCALL postMix(void* self, Uint8* stream, int length) {
        auto* device = static_cast<Device*>(self);
        std::lock_guard lock(device->captureMutex_);
        if (!device->capturing_) return;
        std::size_t n = std::size_t(length) / sizeof(std::int16_t);
        std::size_t at = device->captured_.size();
        device->captured_.resize(at + n);
        std::memcpy(device->captured_.data() + at, stream, n * sizeof(std::int16_t));
    }

    State state_ = State::Untried;
    int rate_ = 0;
    int channels_ = 0;
    std::vector<SourceRef> playing_;    // by channel: the source last started there
    std::vector<std::uint64_t> plays_;  // by channel: the play that holds it
    std::uint64_t lastPlay_ = 0;

    std::mutex captureMutex_;
    bool capturing_ = false;
    std::vector<std::int16_t> captured_;
};

Device& device() {
    static Device d;
    return d;
}

[[noreturn]] void failLoad(const std::string& name, const std::string& reason) {
    throw IoExceptionFailedLoad("Failed to load sound \"" + name + "\": " + reason);
}

}  // namespace

Source::~Source() {
    // Safe after the device has closed too: the mixer then only frees the buffer.
    if (chunk_) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
}

SourceRef load(const DataSourceRef& source, const std::string& /*extension*/) {
    const std::string name = source ? source->getName() : std::string();
    auto fail = [&name](const std::string& reason) { failLoad(name, reason); };
    Device& out = device();
    const bool soundOn = out.on();
    if (!source) fail("no data");
    const std::uint8_t* data = source->data();
    // Checked here so that sound on and sound off take the same data: both go to SDL's WAV reader.
    if (!data || source->size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        fail("not a WAV file");
    if (source->size() > std::size_t(INT_MAX)) fail("too large");
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(source->size()));
    if (!rw) fail(SDL_GetError());

    if (soundOn) {
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
        if (!chunk) fail(Mix_GetError());
        const double frameBytes = double(out.channels()) * sizeof(std::int16_t);
        return SourceRef(new Source(chunk, chunk->alen / frameBytes / out.rate()));
    }
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) fail(SDL_GetError());
    SDL_FreeWAV(samples);
    const double frameBytes = double(spec.channels) * (SDL_AUDIO_BITSIZE(spec.format) / 8);
    if (frameBytes <= 0 || spec.freq <= 0) fail("no sample layout");
    return SourceRef(new Source(nullptr, length / frameBytes / spec.freq));
}

bool Track::isPlaying() const {
    Device& out = device();
    if (channel_ < 0 || !out.isOn()) return false;
    return out.playOn(channel_) == play_ && Mix_Playing(channel_);
}

TrackRef Output::play(const SourceRef& source) {
    Device& out = device();
    int channel = -1;
    if (source && source->chunk_ && out.on()) channel = out.start(source, static_cast<Mix_Chunk*>(source->chunk_));
    return TrackRef(new Track(channel, channel >= 0 ? out.playOn(channel) : 0));
}

void captureMixedOutput(bool on) { device().capture(on); }

MixedFrames takeCapturedFrames() { return device().takeCaptured(); }

}  // namespace kit::audio
