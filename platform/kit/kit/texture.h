// Images decoded from data sources, and OpenGL textures made from them.
#pragma once

#include <epoxy/gl.h>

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
class Texture {
public:
    struct Format {
        GLenum target = GL_TEXTURE_2D;
        GLenum wrapS = GL_CLAMP_TO_EDGE, wrapT = GL_CLAMP_TO_EDGE;
        GLenum minFilter = GL_LINEAR, magFilter = GL_LINEAR;
        bool mipmapping = false;
        GLint internalFormat = -1;  // -1: GL_RGBA8, the layout of every decoded image

        void setWrap(GLenum s, GLenum t) { wrapS = s, wrapT = t; }
        void setMinFilter(GLenum f) { minFilter = f; }
        void setMagFilter(GLenum f) { magFilter = f; }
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

    GLuint getId() const;
    GLenum getTarget() const;
    int getWidth() const;
    int getHeight() const;

    void setMinFilter(GLenum filter);
    void setMagFilter(GLenum filter);

    void bind(GLuint unit = 0) const;
    void unbind(GLuint unit = 0) const;
    // Switches the texture target on and binds the texture to unit 0.
    void enableAndBind() const;
    // Switches the texture target off again.
    void disable() const;

    // Replaces a region's pixels: one byte per component in `format` (GL_RGBA, GL_ALPHA, ...), rows
    // from the top.
    void update(int x, int y, int width, int height, GLenum format, const void* pixels);

    struct Obj;  // the GL object behind the handle

private:
    std::shared_ptr<Obj> obj_;
};

}  // namespace gl
}  // namespace kit
