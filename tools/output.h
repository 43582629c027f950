// Writing the generators' outputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Writes bytes to path through a temporary file and a rename, so that a failed run never leaves a
// half-written output that the build would take as up to date. Throws ToolError.
void replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// An 8-bit RGBA image, rows from the top, not premultiplied.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Encodes the image as an 8-bit RGBA PNG and writes it with replaceFile.
void writePng(const std::string& path, const Image& image);

// Runs a generator's main body: prints a ToolError (or any other exception) and returns 1.
int runTool(const char* name, void (*body)(int argc, char** argv), int argc, char** argv);

}  // namespace tools
