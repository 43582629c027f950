// Sounds decoded from data sources, and the output that mixes them.
//
// The output opens the sound device on the first load or play (44.1 kHz, 16-bit, stereo) and
// closes it when the program ends. Where no device can be opened, the program plays on in
// silence: the console says "Sound is off: <reason>" once, and loading and playing keep working
// without a sound. Loading, playing and the tracks are for the main thread; the mixing runs on the
// device's own thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/resources.h"

namespace kit::audio {

// Data that the kit cannot decode as a sound; what() names the data source and the reason.
class IoExceptionFailedLoad : public Exception {
public:
    using Exception::Exception;
};

// A decoded sound, shared by every play of it. While sound is on it is held in the output's format.
class Source {
public:
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Seconds from the first sample to the last.
    double getDuration() const { return duration_; }

private:
    friend class Output;
    friend std::shared_ptr<Source> load(const DataSourceRef&, const std::string&);
    Source(void* chunk, double duration) : chunk_(chunk), duration_(duration) {}
    void* chunk_;  // the mixer's sample buffer; null while sound is off
    double duration_;
};
using SourceRef = std::shared_ptr<Source>;

// Decodes a WAV file (what SDL reads: 8-, 16-, 24- or 32-bit PCM, 32-bit float, A-law, mu-law or
// ADPCM, at any rate, in up to eight channels, or any number while sound is off; converted to the
// output's rate and layout). The data's own header tells its format, so no extension is needed;
// `extension` is accepted for the kit's common form of loaders. Throws IoExceptionFailedLoad when the
// data is no WAV or cannot be decoded, whether sound is on or off.
SourceRef load(const DataSourceRef& source, const std::string& extension = "");

// One play of a source.
class Track {
public:
    // False once the sound has ended or given way to a newer one, and always while sound is off.
    bool isPlaying() const;

private:
    friend class Output;
    Track(int channel, std::uint64_t play) : channel_(channel), play_(play) {}
    int channel_;  // -1: never started
    std::uint64_t play_;
};
using TrackRef = std::shared_ptr<Track>;

class Output {
public:
    // Starts the source from its beginning, mixed with whatever else is playing, so that several
    // plays of one source overlap. Up to 64 sounds play at once; beyond that, the one that started
    // first gives way. The output keeps the source alive while it plays. Never null; while sound
    // is off (or for a null source) the track simply is not playing.
    static TrackRef play(const SourceRef& source);
};

// Read-back of what the output mixed, for tests: the samples handed to the device, in its layout.
struct MixedFrames {
    int rate = 0;                       // frames per second; 0 while sound is off
    int channels = 0;                   // samples per frame
    std::vector<std::int16_t> samples;  // interleaved
};
// Starts or stops recording the output's mix; either way the record is emptied.
void captureMixedOutput(bool on);
// What was recorded since the last call or the start, and empties the record.
MixedFrames takeCapturedFrames();

}  // namespace kit::audio
