// OpenGL state helpers, matrices, textured quads, frame buffers and shader programs. The GL entry
// points themselves are in kit/opengl.h, for the files that call OpenGL directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kit/math.h"
#include "kit/resources.h"
#include "kit/texture.h"

namespace kit::gl {

// Polygon mode GL_LINE / GL_FILL for both faces.
void enableWireframe();
void disableWireframe();
// Swap interval 1 or 0; ignored where the driver cannot pace swaps.
void enableVerticalSync(bool enable = true);
void enableAlphaBlending(bool premultiplied = false);
void disableAlphaBlending();
void enableDepthRead();
void disableDepthRead();
void enableDepthWrite();
void disableDepthWrite();
// Sets the clear colour and clears the colour buffer, and (with depth) switches depth writes on and
// clears the depth buffer.
void clear(const ColorA& color = ColorA(0, 0, 0, 1), bool clearDepthBuffer = true);
void color(const ColorA& c);
void color(float r, float g, float b, float a = 1);

// Pushes / pops both the projection and the model-view matrix.
void pushMatrices();
void popMatrices();
void pushModelView();
void popModelView();
void setMatrices(const Camera& camera);
// Orthographic window matrices: one unit a pixel, origin at the upper-left corner when asked.
void setMatricesWindow(int width, int height, bool originUpperLeft = true);
// A viewport at (x1, y1), counted from the window's bottom edge, width x2 - x1, height y2 - y1.
void setViewport(const Area& area);
Area getViewport();

void translate(const Vec2f& v);
void translate(const Vec3f& v);
void rotate(const Quatf& q);
void scale(const Vec3f& s);
void multModelView(const Matrix44f& m);

// The whole texture stretched over the rectangle, modulated by the current colour: a triangle strip
// through (x2, y1), (x1, y1), (x2, y2), (x1, y2), counter-clockwise on a window with the origin at
// the upper left. The image's top row lies along y1.
void draw(const Texture& texture, const Rectf& rect);

class ExcFboUnsupported : public Exception {
public:
    using Exception::Exception;
};

// A shared handle to a frame buffer with a colour texture and a depth buffer, multisampled on request.
// Its storage is made when it is first bound or its texture first asked for; that is where a format
// the driver cannot take throws ExcFboUnsupported.
class Fbo {
public:
    struct Format {
        int samples = 0;
        bool depthBuffer = true;
        Texture::Format colorFormat;
        void setSamples(int s) { samples = s; }
        int getSamples() const { return samples; }
    };

    Fbo() = default;
    Fbo(int width, int height);
    Fbo(int width, int height, const Format& format);

    explicit operator bool() const { return bool(obj_); }
    void reset() { obj_.reset(); }
    int getWidth() const;
    int getHeight() const;
    // The sample count asked for, capped at the driver's most (GL_MAX_SAMPLES); the driver may grant more.
    int getSamples() const;
    const Format& getFormat() const;

    void bindFramebuffer();
    void unbindFramebuffer();
    // The colour texture, resolved from the multisampled buffer first when there is one.
    Texture getTexture();

    struct Obj;  // the GL objects behind the handle

private:
    void make();
    std::shared_ptr<Obj> obj_;
};

class GlslProgCompileExc : public Exception {
public:
    using Exception::Exception;
};

// A shared handle to a linked shader program.
class GlslProg {
public:
    GlslProg() = default;
    // Compiles and links; throws GlslProgCompileExc with the driver's log on failure.
    GlslProg(const DataSourceRef& vertexSource, const DataSourceRef& fragmentSource);
    GlslProg(const std::string& vertexSource, const std::string& fragmentSource);

    explicit operator bool() const { return bool(obj_); }
    void reset() { obj_.reset(); }
    std::uint32_t getHandle() const;
    void bind() const;
    static void unbind();
    int getUniformLocation(const std::string& name) const;
    void uniform(const std::string& name, int value);
    void uniform(const std::string& name, float value);
    void uniform(const std::string& name, const Vec2f& value);

    struct Obj;

private:
    std::shared_ptr<Obj> obj_;
};

}  // namespace kit::gl
