// Decoding the generated files for the checks: PNG through libpng, WAV by its RIFF chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace restest {

std::string generated(const std::string& name);  // path of a generated file
std::string source(const std::string& name);     // path of a file in resources/

struct Png {
    int width = 0;
    int height = 0;
    bool rgba8 = false;  // the file itself holds 8-bit RGBA (not grey, palette or 16-bit)
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Throws std::runtime_error when the file is missing or no PNG.
Png readPng(const std::string& path);

struct Wav {
    int formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
    int byteRate = 0;
    std::vector<std::int16_t> samples;  // interleaved
};

// Walks the RIFF chunks; throws std::runtime_error on a malformed file.
Wav readWav(const std::string& path);

}  // namespace restest
