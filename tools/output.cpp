/*
 * Turns a generator's result into a file on disk. replaceFile writes the bytes to a sibling
 * ".part" file and renames it over the target, deleting the temporary if writing or renaming
 * fails. writePng encodes an RGBA image in memory with libpng's simplified API and passes the
 * bytes to replaceFile. runTool runs a generator body and turns a std::exception into one stderr
 * line, prefixed by the tool name, with status 1.
 */
#include "output.h"

#include <png.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

#include "description.h"

namespace tools {

void replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw ToolError(temporary + ": cannot be created");
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered data, so a disk-full or similar write failure may only show
        // up in the stream state after this call.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            throw ToolError(temporary + ": write error");
        }
    }
    // This runs after the stream's scope has ended, so the temporary is fully written and closed
    // before it takes the target's name.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw ToolError(path + ": cannot be replaced");
    }
}

void writePng(const std::string& path, const Image& image) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.width);
    info.height = static_cast<png_uint_32>(image.height);
    info.format = PNG_FORMAT_RGBA;
    // A row stride of 0 makes libpng treat the rows as packed, width * 4 bytes each, which matches
    // Image::rgba.
    png_alloc_size_t size = 0;
    // The first call only measures.
    if (!png_image_write_to_memory(&info, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
        throw ToolError(path + ": PNG encoding failed: " + info.message);
    }
    // The buffer is sized from the measuring call, which passed a null buffer.
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&info, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
        throw ToolError(path + ": PNG encoding failed: " + info.message);
    }
    // The second call stores the number of bytes it actually wrote, so this trims any slack left
    // from the measured size.
    bytes.resize(size);
    png_image_free(&info);
    replaceFile(path, bytes);
}

int runTool(const char* name, void (*body)(int argc, char** argv), int argc, char** argv) {
    try {
        body(argc, argv);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << name << ": " << e.what() << '\n';
        return 1;
    }
}

}  // namespace tools
