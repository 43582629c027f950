// Images decoded from data sources, and OpenGL textures made from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/resources.h"

namespace kit {

class ImageIoExceptionFailedLoad : public Exception {
public:
    using Exception::Exception;
};

// A decoded image: 8-bit RGBA, rows from the top.
class ImageSource {
public:
    struct Options {};

    ImageSource(int width, int height, std::vector<std::uint8_t> rgba)
        : width_(width), height_(height), pixels_(std::move(rgba)) {}
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::uint8_t* getData() const { return pixels_.data(); }
    // The pixel at column x, row y (row 0 at the top), as red, green, blue, alpha.
    const std::uint8_t* pixel(int x, int y) const { return &pixels_[(std::size_t(y) * width_ + x) * 4]; }

private:
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
};
using ImageSourceRef = std::shared_ptr<ImageSource>;

// Decodes the data; the decoder is chosen by `extension` when given, else by the data source's name.
// Throws ImageIoExceptionFailedLoad when no decoder takes the data.
ImageSourceRef loadImage(const DataSourceRef& source, ImageSource::Options options = {},
                         const std::string& extension = "");

namespace gl {

// A shared handle to a 2D texture: copies refer to the same texture, which goes with the last copy.
// Targets, filters and formats are OpenGL's values (GL_TEXTURE_2D, GL_LINEAR, ...: kit/opengl.h
// names them); this header leaves the GL entry points to the files that call OpenGL themselves.
class Texture {
public:
    struct Format {
        std::uint32_t target = 0x0DE1;                         // GL_TEXTURE_2D
        std::uint32_t wrapS = 0x812F, wrapT = 0x812F;          // GL_CLAMP_TO_EDGE
        std::uint32_t minFilter = 0x2601, magFilter = 0x2601;  // GL_LINEAR
        bool mipmapping = false;
        std::int32_t internalFormat = -1;  // -1: GL_RGBA8, the layout of every decoded image

        void setWrap(std::uint32_t s, std::uint32_t t) { wrapS = s, wrapT = t; }
        void setMinFilter(std::uint32_t f) { minFilter = f; }
        void setMagFilter(std::uint32_t f) { magFilter = f; }
        void enableMipmapping(bool on = true) { mipmapping = on; }
    };

    Texture() = default;
    explicit Texture(const ImageSourceRef& image);
    Texture(const ImageSourceRef& image, const Format& format);
    // An empty texture of the given size, for frame buffers and glyph atlases.
    Texture(int width, int height);
    Texture(int width, int height, const Format& format);

    explicit operator bool() const { return bool(obj_); }
    void reset() { obj_.reset(); }

    std::uint32_t getId() const;
    std::uint32_t getTarget() const;
    int getWidth() const;
    int getHeight() const;

    void setMinFilter(std::uint32_t filter);
    void setMagFilter(std::uint32_t filter);

    void bind(std::uint32_t unit = 0) const;
    void unbind(std::uint32_t unit = 0) const;
    // Switches the texture target on and binds the texture on the active unit (unit 0, where the kit
    // leaves it).
    void enableAndBind() const;
    // Switches the texture target off again.
    void disable() const;

    // Replaces a region's pixels: one byte per component in `format` (GL_RGBA, GL_ALPHA, ...), rows
    // from the top.
    void update(int x, int y, int width, int height, std::uint32_t format, const void* pixels);

    struct Obj;  // the GL object behind the handle

private:
    std::shared_ptr<Obj> obj_;
};

}  // namespace gl
}  // namespace kit
