#include "kit/audio.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <ostream>

#include "kit/app.h"
#include "platform.h"

namespace kit::audio {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// 1024 frames, about 23 ms: short enough that a sound follows its key press at once, long enough
// that a busy frame does not starve the device.
constexpr int kBufferFrames = 1024;
constexpr int kFirstMixChannels = 16;
constexpr int kMostMixChannels = 64;

[[noreturn]] void failLoad(const std::string& name, const std::string& reason) {
    throw IoExceptionFailedLoad("Failed to load sound \"" + name + "\": " + reason);
}

// The record of what the device mixed, for tests; written on the device's thread.
struct Capture {
    std::mutex mutex;
    bool on = false;
    std::vector<std::int16_t> samples;
};

// Where sounds go: the sound device, or the null device that plays nothing.
class Device {
public:
    struct Play {
        int channel = -1;  // -1: not started
        std::uint64_t play = 0;
    };

    virtual ~Device() = default;
    // The layout of what it mixes; zero for the null device.
    virtual platform::AudioFormat format() const = 0;
    // Decodes a WAV file (already checked to be one): the sound in the device's format, or none,
    // and the duration in seconds. Throws IoExceptionFailedLoad.
    virtual void* decode(const std::string& name, const std::uint8_t* data, std::size_t size, double& seconds) = 0;
    // Starts a play of the decoded sound; not started when there is none to play.
    virtual Play start(const SourceRef& source, void* sound) = 0;
    virtual bool isPlaying(const Play& play) const = 0;
};

// Plays nothing: the device in place until the first use, and for good where no sound device
// opens. It still decodes, so that sound off takes the same data as sound on.
class NullDevice : public Device {
public:
    platform::AudioFormat format() const override { return {}; }
    void* decode(const std::string& name, const std::uint8_t* data, std::size_t size, double& seconds) override {
        std::string reason;
        if (!platform::soundDuration(data, size, seconds, reason)) failLoad(name, reason);
        return nullptr;
    }
    Play start(const SourceRef&, void*) override { return {}; }
    bool isPlaying(const Play&) const override { return false; }
};

// The sound device, mixing up to kMostMixChannels sounds.
class MixerDevice : public Device {
public:
    MixerDevice(const platform::AudioFormat& format, Capture& capture) : format_(format), capture_(capture) {
        allocate(kFirstMixChannels);
        platform::setPostMix(&MixerDevice::postMix, this);
    }

    ~MixerDevice() override {
        platform::haltChannel(-1);
        platform::setPostMix(nullptr, nullptr);
        playing_.clear();
        platform::closeAudio();
    }

    platform::AudioFormat format() const override { return {format_.rate, format_.channels}; }

    void* decode(const std::string& name, const std::uint8_t* data, std::size_t size, double& seconds) override {
        std::size_t bytes = 0;
        std::string reason;
        void* sound = platform::decodeSound(data, size, bytes, reason);
        if (!sound) failLoad(name, reason);
        const double frameBytes = double(format_.channels) * sizeof(std::int16_t);
        seconds = bytes / frameBytes / format_.rate;
        return sound;
    }

    Play start(const SourceRef& source, void* sound) override {
        if (!sound) return {};
        int channel = platform::playSound(-1, sound);
        if (channel < 0 && int(playing_.size()) < kMostMixChannels) {
            allocate(std::min(2 * int(playing_.size()), kMostMixChannels));
            channel = platform::playSound(-1, sound);
        }
        if (channel < 0) {
            // By our own count of plays: the mixer's start times are whole milliseconds, too coarse
            // to tell apart sounds started in one frame.
            int oldest = -1;
            for (int c = 0; c < int(plays_.size()); ++c)
                if (platform::isChannelPlaying(c) && (oldest < 0 || plays_[c] < plays_[oldest])) oldest = c;
            if (oldest >= 0) {
                platform::haltChannel(oldest);
                channel = platform::playSound(oldest, sound);
            }
        }
        if (channel < 0 || channel >= int(playing_.size())) return {};
        // Replacing the source last started on this channel may free it; its sound no longer plays
        // here, and a channel still playing it holds a reference of its own.
        playing_[channel] = source;
        plays_[channel] = ++lastPlay_;
        return {channel, plays_[channel]};
    }

    bool isPlaying(const Play& play) const override {
        return play.channel >= 0 && plays_[play.channel] == play.play && platform::isChannelPlaying(play.channel);
    }

private:
    void allocate(int count) {
        platform::allocateMixChannels(count);
        playing_.resize(std::size_t(count));
        plays_.resize(std::size_t(count), 0);
    }

    // On the device's thread, after every mix.
    static void postMix(void* self, std::uint8_t* stream, int length) {
        Capture& capture = static_cast<MixerDevice*>(self)->capture_;
        std::lock_guard lock(capture.mutex);
        if (!capture.on) return;
        std::size_t n = std::size_t(length) / sizeof(std::int16_t);
        std::size_t at = capture.samples.size();
        capture.samples.resize(at + n);
        std::memcpy(capture.samples.data() + at, stream, n * sizeof(std::int16_t));
    }

    platform::AudioFormat format_;
    Capture& capture_;
    std::vector<SourceRef> playing_;    // by channel: the source last started there
    std::vector<std::uint64_t> plays_;  // by channel: the play that holds it
    std::uint64_t lastPlay_ = 0;
};

// The device in use: the null device until the first load or play opens the sound device, and for
// good when that fails.
class Outlet {
public:
    // Opens the sound device on first use.
    Device& used() {
        if (!tried_) {
            tried_ = true;
            platform::AudioFormat got;
            std::string reason;
            if (platform::openAudio({kRate, kChannels}, kBufferFrames, got, reason))
                device_ = std::make_unique<MixerDevice>(got, capture_);
            else
                app::console() << "Sound is off: " << (reason.empty() ? "no audio device" : reason) << std::endl;
        }
        return *device_;
    }
    Device& current() { return *device_; }

    void capture(bool on) {
        std::lock_guard lock(capture_.mutex);
        capture_.samples.clear();
        capture_.on = on;
    }

    MixedFrames takeCaptured() {
        MixedFrames frames;
        const platform::AudioFormat format = device_->format();
        frames.rate = format.rate;
        frames.channels = format.channels;
        std::lock_guard lock(capture_.mutex);
        frames.samples.swap(capture_.samples);
        return frames;
    }

private:
    Capture capture_;  // outlives the device, whose mix writes to it
    bool tried_ = false;
    std::unique_ptr<Device> device_ = std::make_unique<NullDevice>();
};

Outlet& outlet() {
    static Outlet o;
    return o;
}

}  // namespace

Source::~Source() {
    if (chunk_) platform::freeSound(chunk_);
}

SourceRef load(const DataSourceRef& source, const std::string& /*extension*/) {
    const std::string name = source ? source->getName() : std::string();
    Device& out = outlet().used();
    if (!source) failLoad(name, "no data");
    const std::uint8_t* data = source->data();
    // Checked here so that sound on and sound off take the same data: both go to the same WAV reader.
    if (!data || source->size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        failLoad(name, "not a WAV file");
    if (source->size() > std::size_t(INT_MAX)) failLoad(name, "too large");
    double seconds = 0;
    void* sound = out.decode(name, data, source->size(), seconds);
    return SourceRef(new Source(sound, seconds));
}

bool Track::isPlaying() const { return outlet().current().isPlaying({channel_, play_}); }

TrackRef Output::play(const SourceRef& source) {
    Device::Play play;
    if (source) play = outlet().used().start(source, source->chunk_);
    return TrackRef(new Track(play.channel, play.play));
}

void captureMixedOutput(bool on) { outlet().capture(on); }

MixedFrames takeCapturedFrames() { return outlet().takeCaptured(); }

}  // namespace kit::audio
