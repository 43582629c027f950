/*
 * Reads the files that the resource checks look into, and reports each failure it detects as
 * std::runtime_error with the path in front. readPng has libpng expand any PNG to 8-bit RGBA, and
 * it records whether the file was already stored that way. readWav reads the whole file into
 * memory and walks its RIFF chunks by hand, collecting the format fields and the 16-bit
 * little-endian samples. generated and source join a file name to a directory fixed when the build
 * is set up.
 */
#include "decode.hpp"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace restest {

std::string generated(const std::string& name) { return std::string(TROV_GENERATED_DIR) + "/" + name; }
std::string source(const std::string& name) { return std::string(TROV_RESOURCE_DIR) + "/" + name; }

Png readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error(path + ": " + image.message);
    }
    Png png;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    // This is read before the format is overwritten on the next line, so rgba8 tells what the file
    // holds and not what it is converted to.
    png.rgba8 = image.format == PNG_FORMAT_RGBA;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE is taken after the format is set to RGBA, so it comes to width × height × 4
    // bytes, for example 1024 for 16 × 16.
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr)) {
        throw std::runtime_error(path + ": " + image.message);
    }
    return png;
}

namespace {
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    // Builds the value from the highest byte down, so the bytes 44 AC read with bytes = 2 give
    // 0xAC44, which is 44100.
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
    return v;
}
}  // namespace

Wav readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto tag = [&](std::size_t at, const char* want) {
        return b.size() >= at + 4 && std::memcmp(&b[at], want, 4) == 0;
    };
    if (!tag(0, "RIFF") || !tag(8, "WAVE")) throw std::runtime_error(path + ": not a RIFF WAVE file");
    // The RIFF size counts everything after its first 8 bytes: the tag and the size field itself.
    if (le(b, 4, 4) != b.size() - 8) throw std::runtime_error(path + ": RIFF size does not match the file");
    Wav wav;
    bool haveFormat = false, haveData = false;
    // A chunk needs its 8-byte header; a shorter tail at the end is ignored.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = le(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > b.size()) throw std::runtime_error(path + ": chunk runs past the end");
        if (tag(at, "fmt ")) {
            if (size < 16) throw std::runtime_error(path + ": short fmt chunk");
            wav.formatTag = static_cast<int>(le(b, body, 2));
            wav.channels = static_cast<int>(le(b, body + 2, 2));
            wav.rate = static_cast<int>(le(b, body + 4, 4));
            wav.byteRate = static_cast<int>(le(b, body + 8, 4));
            wav.blockAlign = static_cast<int>(le(b, body + 12, 2));
            wav.bits = static_cast<int>(le(b, body + 14, 2));
            haveFormat = true;
        } else if (tag(at, "data")) {
            // Samples are always read as 16-bit, whatever the fmt chunk's bits say, so a data
            // chunk of odd size is refused.
            if (size % 2) throw std::runtime_error(path + ": odd data size");
            for (std::size_t i = 0; i < size; i += 2) {
                wav.samples.push_back(static_cast<std::int16_t>(le(b, body + i, 2)));
            }
            haveData = true;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    // A second fmt chunk would overwrite the fields, and a second data chunk would add to the
    // samples.
    if (!haveFormat || !haveData) throw std::runtime_error(path + ": no fmt or data chunk");
    return wav;
}

}  // namespace restest
