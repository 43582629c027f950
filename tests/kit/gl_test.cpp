/*
 * Checks the kit::gl wrappers on a 320x240 GL window: clearing, textured rectangles under window
 * matrices, the state helpers, the matrix stack, GLSL compile errors and multisampled
 * framebuffers. Results are read back with readPixel and compared, usually through near, with
 * expected colours.
 */
#include <gtest/gtest.h>

#include "gl_window.h"
#include "kit/gl.h"
#include "kit/opengl.h"

using namespace kit;
using testing_support::readPixel;
using testing_support::Rgba;

namespace {

class GlTest : public ::testing::Test {
protected:
    // Each test gets its own window, built as a fixture member.
    testing_support::GlWindow window{320, 240};
};

// A 2x2 texture with nearest filtering, so each quarter of the drawn rectangle is one flat colour,
// with no blending between texels.
gl::Texture quadrants() {
    // Red, green on the top row; blue, white below.
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    gl::Texture::Format f;
    f.setMinFilter(GL_NEAREST);
    f.setMagFilter(GL_NEAREST);
    return gl::Texture(std::make_shared<ImageSource>(2, 2, px), f);
}

}  // namespace

TEST_F(GlTest, ClearFillsTheFrameWithTheColour) {
    gl::clear(ColorA(178 / 255.0f, 178 / 255.0f, 178 / 255.0f, 1), true);
    // The expected alpha is copied from the pixel read back, so only the colour channels are
    // compared.
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}, {160, 120}})
        EXPECT_EQ(readPixel(x, y), (Rgba{178, 178, 178, readPixel(x, y)[3]})) << x << "," << y;
}

TEST_F(GlTest, TextureDrawnOnRectangleUprightUnderWindowMatrices) {
    gl::clear(ColorA(0, 0, 0, 1), true);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);  // the quad is front-facing, so culling leaves it alone
    gl::enableDepthRead();
    gl::setViewport(Area(0, 0, 320, 240));
    gl::setMatricesWindow(320, 240, true);
    gl::Texture tex = quadrants();
    EXPECT_EQ(tex.getWidth(), 2);
    glColor4f(1, 1, 1, 1);
    // The rectangle spans x 10 to 110 and y 20 to 120, with quarter boundaries at x = 60 and y =
    // 70. So (30, 40) is red, (90, 100) is white, and (5, 40) and (30, 125), outside the
    // rectangle, stay black.
    gl::draw(tex, Rectf(10, 20, 110, 120));
    struct Row {
        int x, y;
        Rgba want;
    } rows[] = {{30, 40, {255, 0, 0, 0}},      {90, 40, {0, 255, 0, 0}}, {30, 100, {0, 0, 255, 0}},
                {90, 100, {255, 255, 255, 0}}, {5, 40, {0, 0, 0, 0}},    {30, 125, {0, 0, 0, 0}}};
    for (const Row& r : rows)
        EXPECT_TRUE(testing_support::near(readPixel(r.x, r.y), r.want))
            << r.x << "," << r.y << " " << testing_support::describe(readPixel(r.x, r.y));

    // The current colour modulates the picture.
    gl::clear(ColorA(0, 0, 0, 1), true);
    // Half intensity: 0.5 x 255 is about 128 on the white texel.
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    gl::draw(tex, Rectf(10, 20, 110, 120));
    EXPECT_TRUE(testing_support::near(readPixel(90, 100), {128, 128, 128, 0}, 2))
        << testing_support::describe(readPixel(90, 100));
}

TEST_F(GlTest, StateHelpersSetWhatTheySay) {
    GLint mode[2];
    gl::enableWireframe();
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    gl::disableWireframe();
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);

    gl::enableAlphaBlending(false);
    GLint src, dst;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    gl::disableAlphaBlending();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    gl::disableDepthWrite();
    gl::clear(ColorA(0, 0, 0, 1), true);  // clearing depth switches depth writes back on
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);

    // Reading the viewport back must give the same area that was set.
    gl::setViewport(Area(160, 0, 320, 240));
    EXPECT_EQ(gl::getViewport(), Area(160, 0, 320, 240));
}

TEST_F(GlTest, PushAndPopRestoreBothMatrices) {
    gl::setMatricesWindow(320, 240, true);
    GLfloat before[16], after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, before);
    // The matrices pushed here are the window ones; the camera and the translation change both
    // projection and modelview before the pop.
    gl::pushMatrices();
    CameraPersp cam;
    cam.setPerspective(60, 1, 1, 1000);
    cam.lookAt(Vec3f(0, 0, 20), Vec3f(0, 0, 0));
    gl::setMatrices(cam);
    gl::translate(Vec3f(1, 2, 3));
    gl::popMatrices();
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << i;
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // Element 12 is the x translation in GL's column-major layout; it would be 1 if the translate
    // had survived the pop.
    EXPECT_EQ(after[12], 0);
}

TEST_F(GlTest, ShaderProgramsCompileOrSayWhy) {
    const std::string vs = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
    const std::string fs = "#version 120\nuniform float timer;\nvoid main() { gl_FragColor = vec4(timer); }\n";
    gl::GlslProg prog(vs, fs);
    EXPECT_NE(prog.getHandle(), 0u);
    // The fragment shader uses timer, so the compiled program keeps the uniform and its location
    // is non-negative.
    EXPECT_GE(prog.getUniformLocation("timer"), 0);
    try {
        // The fragment shader uses an undeclared name, so compilation must fail with a message
        // naming the fragment stage.
        gl::GlslProg broken(vs, "#version 120\nvoid main() { gl_FragColor = nonsense; }\n");
        ADD_FAILURE() << "a broken shader compiled";
    } catch (const gl::GlslProgCompileExc& e) {
        EXPECT_NE(std::string(e.what()).find("Fragment shader did not compile"), std::string::npos) << e.what();
    }
}

TEST_F(GlTest, FrameBufferWithSamplesResolvesToItsTexture) {
    gl::Fbo::Format format;
    format.setSamples(4);
    gl::Fbo fbo(64, 32, format);
    EXPECT_EQ(fbo.getWidth(), 64);
    EXPECT_EQ(fbo.getHeight(), 32);
    // At most 4 samples, since fewer than requested is accepted.
    EXPECT_LE(fbo.getSamples(), 4);
    fbo.bindFramebuffer();
    gl::setViewport(Area(0, 0, 64, 32));
    gl::clear(ColorA(0, 1, 0, 1), true);
    // The clear went into the framebuffer; the texture is then drawn to the window, and green must
    // appear there.
    fbo.unbindFramebuffer();
    gl::Texture tex = fbo.getTexture();
    EXPECT_EQ(tex.getWidth(), 64);

    gl::setViewport(Area(0, 0, 320, 240));
    gl::clear(ColorA(0, 0, 0, 1), true);
    gl::setMatricesWindow(320, 240, true);
    glColor4f(1, 1, 1, 1);
    gl::draw(tex, Rectf(0, 0, 64, 32));
    EXPECT_TRUE(testing_support::near(readPixel(20, 10), {0, 255, 0, 0}))
        << testing_support::describe(readPixel(20, 10));

    // A framebuffer of zero width must throw ExcFboUnsupported.
    EXPECT_THROW(gl::Fbo(0, 10), gl::ExcFboUnsupported);
}
