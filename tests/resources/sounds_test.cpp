// The three synthesised sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "decode.hpp"

namespace {

using restest::generated;
using restest::readWav;

constexpr int kFullScale = 32767;

TEST(Sounds, AreShortCleanStereoPcm) {
    for (const char* name : {"sfx1.wav", "sfx2.wav", "sfx3.wav"}) {
        SCOPED_TRACE(name);
        const restest::Wav wav = readWav(generated(name));
        EXPECT_EQ(wav.formatTag, 1) << "PCM";
        ASSERT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.blockAlign, 4);
        EXPECT_EQ(wav.byteRate, 44100 * 4);

        // Samples are interleaved, so each frame is a left and a right sample.
        const std::size_t frames = wav.samples.size() / 2;
        ASSERT_EQ(wav.samples.size() % 2, 0u);
        const double seconds = static_cast<double>(frames) / 44100.0;
        // Between 4410 and 44100 frames at 44.1 kHz.
        EXPECT_GE(seconds, 0.1);
        EXPECT_LT(seconds, 1.0);

        int peak = 0;
        for (std::int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // 32767 × 95 / 100 is 31128 in integer arithmetic.
        EXPECT_LT(peak, kFullScale * 95 / 100) << "headroom against clipping";
        // 32767 / 4 is 8191.
        EXPECT_GT(peak, kFullScale / 4) << "loud enough to hear";

        // No clicks: both ends sit at zero, the sound grows from it and fades back into it.
        for (int ch = 0; ch < 2; ++ch) {
            SCOPED_TRACE(ch == 0 ? "left" : "right");
            EXPECT_EQ(wav.samples[ch], 0);
            EXPECT_EQ(wav.samples[(frames - 1) * 2 + ch], 0);
            int start = 0, end = 0;
            // 11 frames at 44.1 kHz are about a quarter of a millisecond; the 88 frames below are
            // about 2 ms.
            for (std::size_t f = 0; f < 11; ++f)
                start = std::max(start, std::abs(static_cast<int>(wav.samples[f * 2 + ch])));
            for (std::size_t f = frames - 88; f < frames; ++f)
                end = std::max(end, std::abs(static_cast<int>(wav.samples[f * 2 + ch])));
            // The bounds come to 3276 for the start and 327 for the end.
            EXPECT_LT(start, kFullScale / 10) << "first quarter millisecond";
            EXPECT_LT(end, kFullScale / 100) << "last two milliseconds";
        }
    }
}

// The match sound is the brighter one: more zero crossings per second than the placement sound.
TEST(Sounds, MatchSoundIsBrighterThanPlacementSound) {
    auto crossingsPerSecond = [](const restest::Wav& wav) {
        long crossings = 0;
        // Steps through the left channel only, comparing each left sample with the one a frame
        // before. A change of sign, with zero counted as positive, is a crossing.
        for (std::size_t i = 2; i < wav.samples.size(); i += 2) {
            crossings += (wav.samples[i] >= 0) != (wav.samples[i - 2] >= 0);
        }
        // Dividing by the length in seconds makes sounds of different lengths comparable.
        return crossings / (static_cast<double>(wav.samples.size() / 2) / 44100.0);
    };
    EXPECT_GT(crossingsPerSecond(readWav(generated("sfx2.wav"))),
              1.5 * crossingsPerSecond(readWav(generated("sfx1.wav"))));
}

}  // namespace
