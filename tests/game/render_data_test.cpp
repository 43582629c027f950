// Render data on the game's own meshes and selection image, drawn in a real window and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "gl_window.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "render_data.h"
#include "stats.h"

using namespace kit;
using testing_support::describe;
using testing_support::near;
using testing_support::readPixel;
using testing_support::Rgba;
using trov::RenderData;

namespace {

DataSourceRef cubeObj() { return app::loadResource("../resources/cube.obj", 130, "CI_OBJ"); }
DataSourceRef squareObj() { return app::loadResource("../resources/square.obj", 133, "CI_OBJ"); }
DataSourceRef selectFacePng() { return app::loadResource("../resources/select_face.png", 141, "CI_TEX"); }

const ColorA kRed(1, 0, 0, 1);
const Rgba kBackground{128, 128, 128, 0};
const Rgba kBlack{0, 0, 0, 0};
const Rgba kWhite{255, 255, 255, 0};

// A 320 x 240 window looking from (0, 0, 5) at the origin, in the state the frame drawing sets up:
// depth test, back-face culling, alpha blending. One world unit at z = 0 is 41.6 pixels.
class RenderDataTest : public ::testing::Test {
protected:
    // A member, so the window and its GL context exist before SetUp issues any GL calls.
    testing_support::GlWindow window{320, 240};

    void SetUp() override {
        // RenderData adds to and subtracts from the global counts, so each test needs a Stats
        // object, which is deleted again in TearDown.
        gStats = new Stats();
        gl::setViewport(Area(0, 0, 320, 240));
        gl::enableAlphaBlending(false);
        gl::enableDepthRead();
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        clear();
        CameraPersp camera;
        // With a 60° field of view at distance 5, the visible height is 2 × 5 × tan 30° ≈ 5.77
        // units over 240 pixels, which gives the 41.6 pixels per unit used in the tests below.
        camera.setPerspective(60, 320.0f / 240.0f, 1, 100);
        camera.lookAt(Vec3f(0, 0, 5), Vec3f(0, 0, 0));
        gl::setMatrices(camera);
    }
    void TearDown() override {
        delete gStats;
        gStats = nullptr;
    }
    // The grey of 0.5 reads back as 128, which is the kBackground colour.
    void clear() { gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true); }
};

// Reads the pixel at (x, y) and compares it with want within near's tolerance, reporting the
// colour actually read on failure.
void expectPixel(int x, int y, const Rgba& want, const std::string& what) {
    EXPECT_TRUE(near(readPixel(x, y), want)) << what << " at " << x << "," << y << ": " << describe(readPixel(x, y));
}

}  // namespace

TEST_F(RenderDataTest, CountsGoUpWhileInstancesLiveAndBackDownExactly) {
    // Starting from non-zero counts shows that construction adds to them and destruction subtracts
    // exactly, rather than resetting them.
    gStats->vertexCount = 100;
    gStats->triangleCount = 50;
    auto* cube = new RenderData(cubeObj(), kRed, DataSourceRef());
    // The cube mesh adds 24 vertices and 12 triangles, and the square adds 4 and 2.
    EXPECT_EQ(gStats->vertexCount, 100 + 24);
    EXPECT_EQ(gStats->triangleCount, 50 + 12);
    auto* face = new RenderData(squareObj(), ColorA(1, 1, 1, 1), selectFacePng());
    EXPECT_EQ(gStats->vertexCount, 100 + 24 + 4);
    EXPECT_EQ(gStats->triangleCount, 50 + 12 + 2);
    delete cube;
    EXPECT_EQ(gStats->vertexCount, 100 + 4);
    EXPECT_EQ(gStats->triangleCount, 50 + 2);
    delete face;
    EXPECT_EQ(gStats->vertexCount, 100);
    EXPECT_EQ(gStats->triangleCount, 50);

    // A mesh or image that cannot be read throws the kit's exception and counts nothing.
    const std::string notObj = "f 1 2 3\n", notPng = "not a picture";
    auto source = [](const std::string& text, const char* name) {
        return std::make_shared<DataSource>(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    EXPECT_THROW(RenderData(source(notObj, "bad.obj"), kRed, DataSourceRef()), Exception);
    EXPECT_THROW(RenderData(cubeObj(), kRed, source(notPng, "bad.png")), Exception);
    // Neither failed construction may leave anything in the counts.
    EXPECT_EQ(gStats->vertexCount, 100);
    EXPECT_EQ(gStats->triangleCount, 50);
}

TEST_F(RenderDataTest, ConstructionSetsTheFieldsAndANearestFilteredTexture) {
    RenderData face(squareObj(), ColorA(0.1f, 0.2f, 0.3f, 0.4f), selectFacePng());
    EXPECT_EQ(face.color, ColorA(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(face.mesh.getNumVertices(), 4u);
    EXPECT_TRUE(face.mesh.hasTexCoords());
    EXPECT_EQ(face.spriteSheet, nullptr);
    EXPECT_EQ(face.firstFrame, 0);
    EXPECT_EQ(face.lastFrame, 0);
    EXPECT_EQ(face.frameDuration, 1.0f);
    EXPECT_EQ(face.animTime, 0.0f);
    EXPECT_EQ(face.outline, 0.0f);
    ASSERT_TRUE(face.texture);
    EXPECT_EQ(face.texture.getWidth(), 16);
    EXPECT_EQ(face.texture.getHeight(), 16);
    GLint minFilter = 0, magFilter = 0;
    face.texture.bind();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    face.texture.unbind();
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);

    RenderData cube(cubeObj(), kRed, DataSourceRef());
    // An empty data source leaves the texture empty, which tests false.
    EXPECT_FALSE(cube.texture);
}

// The cube's coloured front face (at 0.8 scale) reaches about 18 pixels from the centre, the black
// shell (full scale) about 23, the whole cube without an outline about 23 as well.
TEST_F(RenderDataTest, OutlinedCubeShowsABlackShellAroundItsColouredCore) {
    struct Row {
        const char* what;
        float outline;
        bool texture;
        Rgba centre, ring;
    } rows[] = {
        {"outline 0.2", 0.2f, false, {255, 0, 0, 0}, kBlack},
        {"no outline: the coloured cube at full scale", 0.0f, false, {255, 0, 0, 0}, {255, 0, 0, 0}},
        {"a texture on a mesh without texture coordinates is not used", 0.2f, true, {255, 0, 0, 0}, kBlack},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        clear();
        RenderData cube(cubeObj(), kRed, r.texture ? selectFacePng() : DataSourceRef());
        cube.outline = r.outline;
        drawRenderData(&cube, Vec3f(0, 0, 0), Quatf(), Vec3f(1, 1, 1));
        expectPixel(160, 120, r.centre, "centre");
        // Ring pixels are 21 pixels from the centre, between the 18-pixel coloured core and the
        // 23-pixel shell. Outside pixels are 30 pixels out, beyond both.
        for (auto [x, y] : {std::pair{181, 120}, {139, 120}, {160, 99}, {160, 141}}) expectPixel(x, y, r.ring, "ring");
        for (auto [x, y] : {std::pair{190, 120}, {160, 90}}) expectPixel(x, y, kBackground, "outside");

        // Drawing must leave the culling, current colour and texture state as the frame drawing
        // expects for the next object.
        GLint cull = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        EXPECT_EQ(cull, GL_BACK) << "back faces are left culled";
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_EQ(current[0], 1.0f);
        EXPECT_EQ(current[1], 0.0f) << "the colour set last stays current";
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST_F(RenderDataTest, PoseIsTranslateThenRotateThenScale) {
    RenderData square(squareObj(), ColorA(0, 1, 0, 1), DataSourceRef());
    // Stretched to 2 x 1 first, then turned a quarter about z to stand 1 x 2, then moved to x = 1.
    drawRenderData(&square, Vec3f(1, 0, 0), Quatf(Vec3f(0, 0, 1), float(M_PI / 2)), Vec3f(2, 1, 1));
    const Rgba green{0, 255, 0, 0};
    expectPixel(201, 87, green, "upper part");
    expectPixel(201, 153, green, "lower part");
    expectPixel(235, 120, kBackground, "right of the standing square");
    expectPixel(160 - 10, 120, kBackground, "left of it");
}

// The selection face as the game makes it: drawn white under select_face.png whatever its colour.
// 16 texels over 83 pixels: texel (i, j) is centred on (121 + 5.2 i, 81 + 5.2 j) from the top left.
TEST_F(RenderDataTest, TexturedSquareIsWhiteUnderItsTexture) {
    RenderData face(squareObj(), kRed, selectFacePng());
    drawRenderData(&face, Vec3f(0, 0, 0), Quatf(), Vec3f(2, 2, 1));
    // The square spans 2 units, or 83.1 pixels, starting at 160 - 41.57 = 118.43, with 5.196
    // pixels per texel. Column 7 is therefore at int(118.43 + 7.5 × 5.196) = 157.
    auto x = [](int column) { return int(118.43 + (column + 0.5) * 5.196); };
    auto y = [](int row) { return int(78.43 + (row + 0.5) * 5.196); };
    struct Row {
        int column, row;
        Rgba want;
        const char* what;
    } rows[] = {
        {1, 1, kWhite, "bracket"},    {3, 1, kWhite, "bracket"},    {1, 3, kWhite, "bracket"},
        {14, 14, kWhite, "bracket"},  {0, 0, kBlack, "outline"},    {2, 2, kBlack, "outline"},
        {5, 1, kBlack, "outline"},    {7, 7, kBackground, "clear"}, {3, 3, kBackground, "clear"},
        {7, 0, kBackground, "clear"}, {14, 1, kWhite, "bracket"},
    };
    for (const Row& r : rows)
        expectPixel(x(r.column), y(r.row), r.want,
                    std::string(r.what) + " texel " + std::to_string(r.column) + "," + std::to_string(r.row));
    // After a textured draw, texturing is switched off and no texture is left bound.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(RenderDataTest, SpriteClockWrapsByTheAnimationPeriod) {
    SpriteSheet sheet;
    struct Row {
        std::int32_t first, last;
        float duration, start, dt, want;
    } rows[] = {
        {0, 2, 1.0f, 2.5f, 1.0f, 0.5f},  // period 3
        {0, 2, 1.0f, 2.5f, 7.0f, 0.5f},  // three reductions
        {0, 2, 1.0f, 2.0f, 1.0f, 3.0f},  // landing exactly on the period stays
        {2, 5, 0.5f, 0.0f, 2.25f, 0.25f},
        {3, 2, 1.0f, 0.0f, 1.0f, 1.0f},  // an empty range cannot wrap: the clock just runs
    };
    RenderData data(squareObj(), kRed, DataSourceRef());
    // The period is (last - first + 1) × duration, and time is reduced by it only while it is
    // strictly greater. With 0..2 at 1.0 the period is 3, so 2.5 + 1 = 3.5 becomes 0.5. With 2..5
    // at 0.5 the period is 2, so 2.25 becomes 0.25. Every value here is an exact binary fraction,
    // so EXPECT_EQ is safe to use.
    for (const Row& r : rows) {
        data.spriteSheet = &sheet;
        data.firstFrame = r.first;
        data.lastFrame = r.last;
        data.frameDuration = r.duration;
        data.animTime = r.start;
        data.update(r.dt);
        EXPECT_EQ(data.animTime, r.want) << r.first << ".." << r.last << " x " << r.duration << ", " << r.start << " + "
                                         << r.dt;
    }
    data.spriteSheet = nullptr;
    data.animTime = 0;
    data.update(5);
    EXPECT_EQ(data.animTime, 0.0f) << "no sheet, no clock";
}

TEST_F(RenderDataTest, SpritePathDrawsTheCurrentFrameOfTheTexture) {
    SpriteSheet sheet;
    sheet.texture = gl::Texture(256, 128);
    sheet.columns = 4;
    sheet.frameWidth = 64;
    sheet.frameHeight = 32;
    // A frame's share of the sheet's texture is 64 / 256 across and 32 / 128 down.
    EXPECT_EQ(spriteFrameSize(&sheet), Vec2f(0.25f, 0.25f));

    // One texel a frame: frame (column c, row r) is coloured (40 c, 40 r, 200).
    std::vector<std::uint8_t> px;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) px.insert(px.end(), {std::uint8_t(40 * c), std::uint8_t(40 * r), 200, 255});
    gl::Texture::Format f;
    f.setMinFilter(GL_NEAREST);
    f.setMagFilter(GL_NEAREST);

    RenderData data(squareObj(), kRed, DataSourceRef());
    // The face draws from this 4 × 4 image, one texel per frame, and nearest filtering makes the
    // whole face that single frame's colour.
    data.texture = gl::Texture(std::make_shared<ImageSource>(4, 4, px), f);
    data.spriteSheet = &sheet;
    data.firstFrame = 2;
    data.lastFrame = 9;
    data.frameDuration = 0.5f;
    data.outline = 0.5f;  // plays no part on the sprite path
    struct Row {
        float animTime;
        Rgba want;
    } rows[] = {{1.2f, {0, 40, 200, 0}},    // frame 4: column 0, row 1
                {0.0f, {80, 0, 200, 0}},    // frame 2: column 2, row 0
                {3.9f, {40, 80, 200, 0}}};  // frame 9: column 1, row 2
    for (const Row& r : rows) {
        clear();
        data.animTime = r.animTime;
        drawRenderData(&data, Vec3f(0, 0, 0), Quatf(), Vec3f(2, 2, 1));
        expectPixel(160, 120, r.want, "frame at " + std::to_string(r.animTime));
        // Pixel (130, 90) lies inside the 2-unit square that spans pixels 118 to 201, so it must
        // show the same frame as the centre.
        expectPixel(130, 90, r.want, "frame at " + std::to_string(r.animTime));
    }
    GLfloat texMatrix[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texMatrix);
    EXPECT_EQ(Matrix44f::identity(), [&] {
        Matrix44f m;
        std::copy(texMatrix, texMatrix + 16, m.m);
        return m;
    }()) << "the texture matrix is restored";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}
