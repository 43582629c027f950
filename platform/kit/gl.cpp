/*
 * Wraps fixed-function OpenGL state (blending, depth, clearing, the two matrix stacks, the
 * viewport) and draws a textured quad. Fbo keeps its sizes and GL names in an Obj behind a shared
 * pointer, and make() creates the GL objects on the first bindFramebuffer or getTexture call. With
 * samples above zero, drawing goes into a multisample frame buffer, and getTexture blits it into
 * the texture only when bindFramebuffer has been called since the last blit. GlslProg compiles and
 * links two shaders into a program that its Obj deletes, and its uniform setters bind the program
 * only for the duration of the call. Every call needs a current GL context.
 */
#include "kit/gl.h"

#include "kit/opengl.h"

#include <algorithm>
#include <vector>

#include "platform.h"

namespace kit::gl {

void enableWireframe() { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }
void disableWireframe() { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }

void enableVerticalSync(bool enable) {
    // Asked every frame by the game, so only call down when the setting or the context changes.
    static void* context = nullptr;
    // -1 matches neither 0 nor 1, so the first call made while a context exists always sets the
    // interval.
    static int current = -1;
    int want = enable ? 1 : 0;
    void* now = platform::currentGlContext();
    // With no current context nothing is recorded, so a later call still applies the setting; a
    // different context also triggers a call, even when the setting is unchanged.
    if (now && (now != context || want != current)) {
        platform::setSwapInterval(want);
        context = now;
        current = want;
    }
}

void enableAlphaBlending(bool premultiplied) {
    glEnable(GL_BLEND);
    // Premultiplied colours already carry alpha, so the source is weighted by one instead of by
    // its alpha; in both modes the destination is weighted by one minus the source alpha.
    glBlendFunc(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
void disableAlphaBlending() { glDisable(GL_BLEND); }
void enableDepthRead() { glEnable(GL_DEPTH_TEST); }
void disableDepthRead() { glDisable(GL_DEPTH_TEST); }
void enableDepthWrite() { glDepthMask(GL_TRUE); }
void disableDepthWrite() { glDepthMask(GL_FALSE); }

void clear(const ColorA& c, bool clearDepthBuffer) {
    glClearColor(c.r, c.g, c.b, c.a);
    if (clearDepthBuffer) {
        // glClear skips the depth buffer while depth writes are masked off, so writes are enabled
        // first, and they stay enabled afterwards.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void color(const ColorA& c) { glColor4f(c.r, c.g, c.b, c.a); }
void color(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

// Saves both stacks and leaves GL_MODELVIEW as the current mode; each call must be matched by
// popMatrices.
void pushMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void popMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void pushModelView() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void popModelView() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void setMatrices(const Camera& camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(camera.getProjectionMatrix().m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera.getModelViewMatrix().m);
}

void setMatricesWindow(int width, int height, bool originUpperLeft) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Swapping bottom and top makes y grow downward: for 640 x 480, window point (0, 0) maps to
    // the upper-left corner and (0, 480) to the lower-left.
    if (originUpperLeft)
        glOrtho(0, width, height, 0, -1, 1);
    else
        glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setViewport(const Area& a) { glViewport(a.x1, a.y1, a.getWidth(), a.getHeight()); }

Area getViewport() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    // GL reports x, y, width and height, and the Area takes two corners: a viewport of (10, 20,
    // 640, 480) gives Area(10, 20, 650, 500).
    return Area(v[0], v[1], v[0] + v[2], v[1] + v[3]);
}

void translate(const Vec2f& v) {
    // Selecting the mode first keeps the call correct even when the caller left GL_PROJECTION
    // current.
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(v.x, v.y, 0);
}

void translate(const Vec3f& v) {
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(v.x, v.y, v.z);
}

void rotate(const Quatf& q) { multModelView(q.toMatrix44()); }

void scale(const Vec3f& s) {
    glMatrixMode(GL_MODELVIEW);
    glScalef(s.x, s.y, s.z);
}

void multModelView(const Matrix44f& m) {
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixf(m.m);
}

void draw(const Texture& texture, const Rectf& r) {
    if (!texture) return;
    // Four corners in triangle-strip order make two triangles; the y1 edge gets v = 0 and the x2
    // edge gets u = 1.
    const GLfloat verts[] = {r.x2, r.y1, r.x1, r.y1, r.x2, r.y2, r.x1, r.y2};
    const GLfloat coords[] = {1, 0, 0, 0, 1, 1, 0, 1};
    // The attribute pushes save the enable, texture and client-array state, which the matching
    // pops restore after the draw.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    texture.enableAndBind();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    // Both pointers refer to local arrays, which is sufficient because glDrawArrays reads them
    // before it returns.
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPopClientAttrib();
    texture.unbind();
    glPopAttrib();
}

// ---- frame buffers

struct Fbo::Obj {
    int width = 0, height = 0, samples = 0;
    Format format;
    GLuint fbo = 0, msaaFbo = 0, colorBuffer = 0, depthBuffer = 0;
    Texture texture;
    // False once the frame buffer has been bound for drawing and not yet blitted into the texture.
    bool resolved = true;
    // Deletes only the names make() created; the texture member is released by its own destructor.
    ~Obj() {
        if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
        if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
        if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
        if (fbo) glDeleteFramebuffers(1, &fbo);
    }
};

Fbo::Fbo(int width, int height) : Fbo(width, height, Format()) {}

Fbo::Fbo(int width, int height, const Format& format) {
    // Rejects zero or negative sizes before any GL object exists.
    if (width <= 0 || height <= 0)
        throw ExcFboUnsupported("Frame buffer of size " + std::to_string(width) + " x " + std::to_string(height) +
                                " refused");
    auto o = std::make_shared<Obj>();
    o->width = width;
    o->height = height;
    o->format = format;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Clamps to the driver limit: a request for 16 samples with a maximum of 8 gives 8, and a
    // negative request gives 0.
    o->samples = std::clamp(format.samples, 0, int(maxSamples));
    obj_ = std::move(o);
}

// The buffers' storage is made when the frame buffer is first bound or its texture first asked
// for: a software renderer fills every byte of it (some 32 MiB for a 4-sample window-sized one)
// when it is made, which costs a frame buffer that is never drawn into both time and memory.
void Fbo::make() {
    Obj* o = obj_.get();
    // Returns at once after the first call, so every caller can invoke it.
    if (o->fbo) return;
    const int width = o->width, height = o->height;
    // Made on first use, so it leaves the caller's frame buffer and texture bindings as they were.
    GLint previous = 0, previousTexture = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    o->texture = Texture(width, height, o->format.colorFormat);
    // Restores the caller's 2D texture binding after the texture is created.
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    glGenFramebuffers(1, &o->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, o->fbo);
    // This frame buffer owns the texture; it is the drawing target without multisampling and the
    // blit target with it.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o->texture.getId(), 0);
    if (o->samples > 0) {
        glGenFramebuffers(1, &o->msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, o->msaaFbo);
        glGenRenderbuffers(1, &o->colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, o->colorBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, o->samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o->colorBuffer);
    }
    // The depth buffer attaches to whichever frame buffer is bound now, the multisample one when
    // samples > 0, so its sample count matches the colour attachment's.
    if (o->format.depthBuffer) {
        glGenRenderbuffers(1, &o->depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, o->depthBuffer);
        if (o->samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, o->samples, GL_DEPTH_COMPONENT24, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, o->depthBuffer);
    }
    // Checks the frame buffer that was bound last, the multisample one when it exists.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The previous binding is restored before the completeness check can throw.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) throw ExcFboUnsupported("Frame buffer incomplete");
}

// An Fbo without an Obj reports 0 for each size.
int Fbo::getWidth() const { return obj_ ? obj_->width : 0; }
int Fbo::getHeight() const { return obj_ ? obj_->height : 0; }
int Fbo::getSamples() const { return obj_ ? obj_->samples : 0; }
const Fbo::Format& Fbo::getFormat() const {
    // A static default Format keeps the returned reference valid for an Fbo without an Obj.
    static const Format none;
    return obj_ ? obj_->format : none;
}

void Fbo::bindFramebuffer() {
    if (!obj_) return;
    make();
    glBindFramebuffer(GL_FRAMEBUFFER, obj_->msaaFbo ? obj_->msaaFbo : obj_->fbo);
    // Marks the texture stale, so the next getTexture call blits the new drawing into it.
    obj_->resolved = false;
}

// Binds the default frame buffer, not the one that was bound before bindFramebuffer.
void Fbo::unbindFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

Texture Fbo::getTexture() {
    if (!obj_) return {};
    make();
    // Blits only when multisampling and drawn into since the last call; both buffers have the same
    // size, and GL_NEAREST copies them pixel for pixel.
    if (obj_->msaaFbo && !obj_->resolved) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, obj_->msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, obj_->fbo);
        glBlitFramebuffer(0, 0, obj_->width, obj_->height, 0, 0, obj_->width, obj_->height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        // Only the draw binding was read, and it is now restored to both the read and draw
        // targets.
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    obj_->resolved = true;
    return obj_->texture;
}

// ---- shader programs

struct GlslProg::Obj {
    GLuint program = 0;
    ~Obj() {
        if (program) glDeleteProgram(program);
    }
};

namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so the buffer always holds a terminated string, even when the log is
    // empty.
    std::vector<char> log(std::max(length, 1));
    if (isProgram)
        glGetProgramInfoLog(object, GLsizei(log.size()), nullptr, log.data());
    else
        glGetShaderInfoLog(object, GLsizei(log.size()), nullptr, log.data());
    // Trims trailing newlines and spaces and joins the lines, so "0:3: error\n" becomes "0:3:
    // error".
    std::string s(log.data());
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

GLuint compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The log is read before the shader is deleted; any type other than GL_VERTEX_SHADER is
    // labelled "Fragment".
    if (!ok) {
        std::string log = infoLog(shader, false);
        glDeleteShader(shader);
        throw GlslProgCompileExc(std::string(type == GL_VERTEX_SHADER ? "Vertex" : "Fragment") +
                                 " shader did not compile: " + log);
    }
    return shader;
}

}  // namespace

GlslProg::GlslProg(const DataSourceRef& vertexSource, const DataSourceRef& fragmentSource)
    : GlslProg(vertexSource ? std::string(vertexSource->text()) : std::string(),
               fragmentSource ? std::string(fragmentSource->text()) : std::string()) {}

GlslProg::GlslProg(const std::string& vertexSource, const std::string& fragmentSource) {
    auto o = std::make_shared<Obj>();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    o->program = glCreateProgram();
    glAttachShader(o->program, vs);
    glAttachShader(o->program, fs);
    glLinkProgram(o->program);
    // Linked shaders are only flagged for deletion here and are freed with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(o->program, GL_LINK_STATUS, &ok);
    // On a link failure the local Obj is destroyed, its destructor deletes the program, and obj_
    // stays as it was.
    if (!ok) throw GlslProgCompileExc("Shader program did not link: " + infoLog(o->program, true));
    obj_ = std::move(o);
}

// Gives 0 for an empty program, so bind() then selects no program.
GLuint GlslProg::getHandle() const { return obj_ ? obj_->program : 0; }
void GlslProg::bind() const { glUseProgram(getHandle()); }
void GlslProg::unbind() { glUseProgram(0); }
GLint GlslProg::getUniformLocation(const std::string& name) const {
    // An unknown name or an empty program gives -1, and glUniform calls ignore that location.
    return obj_ ? glGetUniformLocation(obj_->program, name.c_str()) : -1;
}
namespace {

// Sets a uniform on the program without leaving it bound.
template <class Set>
void withProgram(GLuint program, Set set) {
    GLint previous = 0;
    // Saves the program that is current, so setting a uniform leaves the caller's program bound.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    set();
    glUseProgram(GLuint(previous));
}

}  // namespace

void GlslProg::uniform(const std::string& name, int value) {
    // The location is looked up by name on every call.
    GLint at = getUniformLocation(name);
    withProgram(getHandle(), [&] { glUniform1i(at, value); });
}
void GlslProg::uniform(const std::string& name, float value) {
    GLint at = getUniformLocation(name);
    withProgram(getHandle(), [&] { glUniform1f(at, value); });
}
void GlslProg::uniform(const std::string& name, const Vec2f& v) {
    GLint at = getUniformLocation(name);
    withProgram(getHandle(), [&] { glUniform2f(at, v.x, v.y); });
}

}  // namespace kit::gl
