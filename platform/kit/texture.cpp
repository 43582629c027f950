/*
 * Turns image files into pixels and pixels into OpenGL textures. loadImage picks a decoder by the
 * extension passed in, or else by the one in the source's name; only PNG has a decoder, which uses
 * libpng's simplified API to produce 8-bit RGBA rows. Texture holds a shared Obj that owns the GL
 * texture name, so copies of a Texture share one texture, which is deleted with the last copy.
 * Creation and the methods that change a texture bind it on the active unit and leave its target
 * unbound afterwards.
 */
#include "kit/texture.h"

#include "kit/opengl.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace kit {

namespace {

ImageSourceRef decodePng(const DataSource& src) {
    png_image image;
    // The simplified API needs a zeroed png_image with only version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads just the header, filling in width, height and the file's own format.
    if (!png_image_begin_read_from_memory(&image, src.data(), src.size()))
        throw ImageIoExceptionFailedLoad("Failed to load image " + src.getName() + ": " + image.message);
    // Asks the decoder to convert to 4 bytes per pixel, whatever the file holds.
    image.format = PNG_FORMAT_RGBA;
    // The decoder refuses an image whose buffer size does not fit 32 bits, but only once it is
    // handed a buffer, whose size its own macro computes in 32 bits and so wraps: refuse first, so
    // that a header claiming a vast image costs no allocation of up to 4 GiB.
    if (std::uint64_t(image.width) * image.height * PNG_IMAGE_PIXEL_SIZE(image.format) > 0xFFFFFFFFu) {
        // The header read left decoder state allocated; it is freed before each throw.
        png_image_free(&image);
        throw ImageIoExceptionFailedLoad("Failed to load image " + src.getName() + ": " + std::to_string(image.width) +
                                         " x " + std::to_string(image.height) + " pixels is too large");
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed with no padding, matching the buffer PNG_IMAGE_SIZE
    // sized. RGBA output needs no background or colormap.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        // The message is copied out of `image` before its decoder state is freed.
        std::string why = image.message;
        png_image_free(&image);
        throw ImageIoExceptionFailedLoad("Failed to load image " + src.getName() + ": " + why);
    }
    return std::make_shared<ImageSource>(int(image.width), int(image.height), std::move(pixels));
}

}  // namespace

ImageSourceRef loadImage(const DataSourceRef& source, ImageSource::Options, const std::string& extension) {
    if (!source) throw ImageIoExceptionFailedLoad("Failed to load image: no data");
    std::string ext = extension.empty() ? source->extension() : extension;
    if (ext == "png") return decodePng(*source);
    throw ImageIoExceptionFailedLoad("Failed to load image " + source->getName() + ": no decoder for '" + ext + "'");
}

namespace gl {

// The GL name and its shape. id 0 means no texture; the destructor deletes a non-zero name in
// whatever context is current at that moment.
struct Texture::Obj {
    GLuint id = 0;
    GLenum target = GL_TEXTURE_2D;
    int width = 0, height = 0;
    ~Obj() {
        if (id) glDeleteTextures(1, &id);
    }
};

static std::shared_ptr<Texture::Obj> makeTexture(int width, int height, const Texture::Format& f, const void* rgba) {
    auto obj = std::make_shared<Texture::Obj>();
    obj->target = f.target;
    obj->width = width;
    obj->height = height;
    glGenTextures(1, &obj->id);
    glBindTexture(f.target, obj->id);
    glTexParameteri(f.target, GL_TEXTURE_WRAP_S, GLint(f.wrapS));
    glTexParameteri(f.target, GL_TEXTURE_WRAP_T, GLint(f.wrapT));
    glTexParameteri(f.target, GL_TEXTURE_MIN_FILTER, GLint(f.minFilter));
    glTexParameteri(f.target, GL_TEXTURE_MAG_FILTER, GLint(f.magFilter));
    // Rows of the pixel data are read with no padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A negative internalFormat stands for the default, GL_RGBA8.
    GLint internal = f.internalFormat >= 0 ? f.internalFormat : GL_RGBA8;
    // With rgba null the storage is allocated but its contents are left undefined, for textures
    // filled later.
    glTexImage2D(f.target, 0, internal, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Mipmap levels are built from the level 0 image just uploaded.
    if (f.mipmapping) glGenerateMipmap(f.target);
    glBindTexture(f.target, 0);
    return obj;
}

Texture::Texture(const ImageSourceRef& image) : Texture(image, Format()) {}
Texture::Texture(int width, int height) : Texture(width, height, Format()) {}

Texture::Texture(const ImageSourceRef& image, const Format& format) {
    if (!image) throw ImageIoExceptionFailedLoad("Failed to make a texture: no image");
    obj_ = makeTexture(image->getWidth(), image->getHeight(), format, image->getData());
}

Texture::Texture(int width, int height, const Format& format) { obj_ = makeTexture(width, height, format, nullptr); }

// Without an Obj, these report an empty texture: id 0, GL_TEXTURE_2D, and size 0 x 0.
GLuint Texture::getId() const { return obj_ ? obj_->id : 0; }
GLenum Texture::getTarget() const { return obj_ ? obj_->target : GL_TEXTURE_2D; }
int Texture::getWidth() const { return obj_ ? obj_->width : 0; }
int Texture::getHeight() const { return obj_ ? obj_->height : 0; }

// Binds on the active unit and ends with 0 bound there, so any texture that unit had bound before
// is no longer bound.
void Texture::setMinFilter(GLenum filter) {
    glBindTexture(getTarget(), getId());
    glTexParameteri(getTarget(), GL_TEXTURE_MIN_FILTER, GLint(filter));
    glBindTexture(getTarget(), 0);
}

void Texture::setMagFilter(GLenum filter) {
    glBindTexture(getTarget(), getId());
    glTexParameteri(getTarget(), GL_TEXTURE_MAG_FILTER, GLint(filter));
    glBindTexture(getTarget(), 0);
}

// Leaves unit 0 active afterwards, whichever unit was active before.
void Texture::bind(GLuint unit) const {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(getTarget(), getId());
    glActiveTexture(GL_TEXTURE0);
}

void Texture::unbind(GLuint unit) const {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(getTarget(), 0);
    glActiveTexture(GL_TEXTURE0);
}

// Enables fixed-function texturing of this target on the active unit; the texture stays bound
// afterwards.
void Texture::enableAndBind() const {
    glEnable(getTarget());
    glBindTexture(getTarget(), getId());
}

void Texture::disable() const { glDisable(getTarget()); }

// Replaces a width x height region at texel (x, y) of level 0 with bytes in `format`. Mipmap
// levels are not rebuilt.
void Texture::update(int x, int y, int width, int height, GLenum format, const void* pixels) {
    glBindTexture(getTarget(), getId());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(getTarget(), 0, x, y, width, height, format, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(getTarget(), 0);
}

}  // namespace gl
}  // namespace kit
