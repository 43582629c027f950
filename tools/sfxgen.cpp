// sfxgen: synthesises a short sound effect from a list of tones and writes it as a WAV file
// (16-bit PCM, stereo, 44 100 Hz).
//
//   sfxgen DESCRIPTION OUTPUT.wav
//
// The description:
//   length SECONDS           the whole sound
//   peak LEVEL               loudest sample after mixing, as a fraction of full scale (0-1)
//   fade SECONDS             raised-cosine fade to silence at the very end
//   tone START FREQUENCY LEVEL ATTACK DECAY [glide FREQUENCY SECONDS] [pan POSITION]
//       a sine starting START seconds in, rising over ATTACK seconds (raised cosine) while it
//       falls exponentially by 60 dB every DECAY seconds from its start; LEVEL is relative to the
//       other tones; glide bends the pitch exponentially to the second frequency over the given time;
//       pan is -1 (left) to +1 (right), equal power, 0 by default.
// Every tone starts from zero and the fade ends on zero, so the sound starts and stops without
// a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "description.h"
#include "output.h"

namespace {

using tools::Description;
using tools::Line;

constexpr int kRate = 44100;
constexpr int kChannels = 2;

struct Tone {
    double start = 0, frequency = 0, level = 0, attack = 0, decay = 0;
    double glideTo = 0, glideTime = 0;  // glideTime 0: steady pitch
    double pan = 0;
};

struct Sound {
    double length = 0, peak = 0, fade = 0;
    std::vector<Tone> tones;
};

Sound read(const Description& d) {
    Sound s;
    bool haveLength = false, havePeak = false, haveFade = false;
    for (const Line& line : d.lines()) {
        const std::string& command = line.words.front();
        if (command == "length") {
            d.expectWords(line, 2);
            s.length = d.number(line, 1, 0.01, 10.0);
            haveLength = true;
        } else if (command == "peak") {
            d.expectWords(line, 2);
            s.peak = d.number(line, 1, 0.01, 1.0);
            havePeak = true;
        } else if (command == "fade") {
            d.expectWords(line, 2);
            s.fade = d.number(line, 1, 0.001, 10.0);
            haveFade = true;
        } else if (command == "tone") {
            Tone t;
            t.start = d.number(line, 1, 0.0, 10.0);
            t.frequency = d.number(line, 2, 20.0, 20000.0);
            t.level = d.number(line, 3, 0.0, 100.0);
            t.attack = d.number(line, 4, 0.0005, 10.0);
            t.decay = d.number(line, 5, 0.001, 100.0);
            for (std::size_t i = 6; i < line.words.size();) {
                if (line.words[i] == "glide") {
                    t.glideTo = d.number(line, i + 1, 20.0, 20000.0);
                    t.glideTime = d.number(line, i + 2, 0.001, 10.0);
                    i += 3;
                } else if (line.words[i] == "pan") {
                    t.pan = d.number(line, i + 1, -1.0, 1.0);
                    i += 2;
                } else {
                    d.fail(line, "unknown tone option '" + line.words[i] + "'");
                }
            }
            s.tones.push_back(t);
        } else {
            d.fail(line, "unknown command '" + command + "'");
        }
    }
    if (!haveLength || !havePeak || !haveFade) {
        throw tools::ToolError(d.path() + ": needs 'length', 'peak' and 'fade'");
    }
    if (s.tones.empty()) throw tools::ToolError(d.path() + ": no tones");
    if (s.fade > s.length) throw tools::ToolError(d.path() + ": the fade is longer than the sound");
    for (const Tone& t : s.tones) {
        if (t.start >= s.length) throw tools::ToolError(d.path() + ": a tone starts after the end");
    }
    return s;
}

// Interleaved left/right samples in floating point.
std::vector<double> synthesise(const Sound& s, const std::string& path) {
    const auto frames = static_cast<std::size_t>(std::lround(s.length * kRate));
    std::vector<double> mix(frames * kChannels, 0.0);
    const double fallPerSecond = std::log(1000.0);  // 60 dB
    for (const Tone& t : s.tones) {
        const double angle = (t.pan + 1.0) * std::numbers::pi / 4.0;
        const double gainL = std::cos(angle) * t.level, gainR = std::sin(angle) * t.level;
        double phase = 0.0;
        for (auto i = static_cast<std::size_t>(std::lround(t.start * kRate)); i < frames; ++i) {
            const double age = static_cast<double>(i) / kRate - t.start;
            double envelope = std::exp(-fallPerSecond * age / t.decay);
            if (age < t.attack) envelope *= 0.5 * (1.0 - std::cos(std::numbers::pi * age / t.attack));
            const double value = std::sin(phase) * envelope;
            mix[i * 2] += value * gainL;
            mix[i * 2 + 1] += value * gainR;
            double frequency = t.frequency;
            if (t.glideTime > 0.0) {
                frequency *= std::pow(t.glideTo / t.frequency, std::min(age / t.glideTime, 1.0));
            }
            phase = std::fmod(phase + 2.0 * std::numbers::pi * frequency / kRate, 2.0 * std::numbers::pi);
        }
    }
    // The fade reaches exactly zero on the last frame.
    const auto fadeFrames = std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(s.fade * kRate)));
    for (std::size_t k = 0; k < fadeFrames && k < frames; ++k) {
        const std::size_t i = frames - 1 - k;
        const double u = static_cast<double>(k) / static_cast<double>(fadeFrames - 1);  // 0 at the end
        const double gain = 0.5 * (1.0 - std::cos(std::numbers::pi * u));
        mix[i * 2] *= gain;
        mix[i * 2 + 1] *= gain;
    }
    double loudest = 0.0;
    for (double v : mix) loudest = std::max(loudest, std::abs(v));
    if (loudest == 0.0) throw tools::ToolError(path + ": the tones add up to silence");
    for (double& v : mix) v *= s.peak / loudest;
    return mix;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
// Byte by byte: GCC 12 misreads a four-byte range insert as an overflow when optimising.
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::vector<std::uint8_t> encodeWav(const std::vector<double>& mix) {
    const auto dataBytes = static_cast<std::uint32_t>(mix.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, kChannels);
    put32(out, kRate);
    put32(out, kRate * kChannels * 2);
    put16(out, kChannels * 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (double v : mix) {
        const long sample = std::clamp(std::lround(v * 32767.0), -32767L, 32767L);
        put16(out, static_cast<unsigned>(static_cast<std::int16_t>(sample)) & 0xffff);
    }
    return out;
}

void generate(int argc, char** argv) {
    if (argc != 3) throw tools::ToolError("usage: sfxgen DESCRIPTION OUTPUT.wav");
    const Description d = Description::load(argv[1]);
    const Sound sound = read(d);
    tools::replaceFile(argv[2], encodeWav(synthesise(sound, d.path())));
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool("sfxgen", generate, argc, argv); }
