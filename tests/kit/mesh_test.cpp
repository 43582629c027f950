#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gl_window.h"
#include "kit/gl.h"
#include "kit/mesh.h"
#include "kit/opengl.h"

using namespace kit;
using testing_support::describe;
using testing_support::near;
using testing_support::readPixel;
using testing_support::Rgba;

namespace {

// OBJ text held for the life of the data source that points into it.
struct ObjText {
    std::string text;
    DataSourceRef source;
    explicit ObjText(std::string t, const std::string& name = "test.obj") : text(std::move(t)) {
        source = std::make_shared<DataSource>(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
};

TriMesh loadMesh(const DataSourceRef& source, bool optimize = true) {
    TriMesh mesh;
    ObjLoader(source).load(&mesh, true, true, optimize);
    return mesh;
}

DataSourceRef cubeObj() { return app::loadResource("../resources/cube.obj", 130, "CI_OBJ"); }
DataSourceRef squareObj() { return app::loadResource("../resources/square.obj", 133, "CI_OBJ"); }

std::tuple<float, float, float> key(const Vec3f& v) { return {v.x, v.y, v.z}; }

}  // namespace

TEST(ObjLoader, CubeHasTwelveOutwardTrianglesOnItsEightCorners) {
    for (bool optimize : {true, false}) {
        SCOPED_TRACE(optimize ? "optimised" : "not optimised");
        const TriMesh cube = loadMesh(cubeObj(), optimize);
        ASSERT_EQ(cube.getNumTriangles(), 12u);
        EXPECT_EQ(cube.getNumIndices(), 36u);
        // Corners merge only where position and normal agree: each face keeps its own four.
        EXPECT_EQ(cube.getNumVertices(), optimize ? 24u : 36u);
        EXPECT_TRUE(cube.hasNormals());
        EXPECT_FALSE(cube.hasTexCoords());
        EXPECT_EQ(cube.getNormals().size(), cube.getNumVertices());

        std::set<std::tuple<float, float, float>> corners;
        for (const Vec3f& v : cube.getVertices()) {
            EXPECT_EQ(std::abs(v.x), 0.5f);
            EXPECT_EQ(std::abs(v.y), 0.5f);
            EXPECT_EQ(std::abs(v.z), 0.5f);
            corners.insert(key(v));
        }
        EXPECT_EQ(corners.size(), 8u);

        for (std::size_t i = 0; i < cube.getNumTriangles(); ++i) {
            Vec3f a, b, c;
            cube.getTriangleVertices(i, &a, &b, &c);
            const Vec3f n = (b - a).cross(c - a);
            const Vec3f centre = (a + b + c) / 3;
            EXPECT_GT(n.dot(centre), 0) << "triangle " << i << " faces inwards";
            // The face's normal from the file agrees with the winding.
            const Vec3f fileNormal = cube.getNormals()[cube.getIndices()[i * 3]];
            EXPECT_EQ(n.normalized(), fileNormal) << "triangle " << i;
        }
    }
}

TEST(ObjLoader, SquareKeepsItsCornersWindingAndTextureCoordinatesInOrder) {
    const TriMesh square = loadMesh(squareObj());
    ASSERT_EQ(square.getNumVertices(), 4u);
    ASSERT_TRUE(square.hasTexCoords());
    ASSERT_TRUE(square.hasNormals());
    const Vec3f corners[4] = {{-0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}};
    const Vec2f coords[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(square.getVertices()[i], corners[i]) << i;
        EXPECT_EQ(square.getTexCoords()[i], coords[i]) << i;
        EXPECT_EQ(square.getNormals()[i], Vec3f(0, 0, 1)) << i;
    }
    // A fan from the first corner: (0, 1, 2) and (0, 2, 3), both counter-clockwise from +z.
    EXPECT_EQ(square.getIndices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));

    TriMesh plain;
    ObjLoader(squareObj(), false).load(&plain);
    EXPECT_FALSE(plain.hasTexCoords());
    ObjLoader(squareObj()).load(&plain, false, false);
    EXPECT_FALSE(plain.hasTexCoords());
    EXPECT_FALSE(plain.hasNormals());
    EXPECT_EQ(plain.getNumVertices(), 4u);
}

TEST(ObjLoader, FacesOfManyCornersFanAndEveryObjectJoinsOneMesh) {
    ObjText obj(
        "o first\n"
        "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\n"
        "vn 0 0 1\n"
        "f 1//1 2//1 3//1 4//1 5//1\n"
        "o second\n"
        "v 5 5 5\n"
        "f -1 1 2\n");  // relative index: the vertex just above; this face has no normals
    const TriMesh mesh = loadMesh(obj.source);
    EXPECT_EQ(mesh.getIndices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 5, 0, 1}));
    EXPECT_EQ(mesh.getNumVertices(), 6u);
    EXPECT_EQ(mesh.getVertices()[5], Vec3f(5, 5, 5));
    EXPECT_FALSE(mesh.hasNormals()) << "normals are kept only when every corner has one";

    // Corners written twice with the same values are one vertex in the optimising load.
    ObjText twice("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 0\nf 1 2 3\nf 4 3 2\n");
    EXPECT_EQ(loadMesh(twice.source).getNumVertices(), 3u);
    EXPECT_EQ(loadMesh(twice.source, false).getNumVertices(), 6u);
}

TEST(ObjLoader, MalformedDataIsRefusedWithTheReason) {
    std::string huge = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf";
    for (int i = 0; i < 256; ++i) {
        huge += ' ';
        huge += char('1' + i % 3);
    }
    huge += "\nf 1 2 3\n";
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
    struct Row {
        std::string text, reason;
    } rows[] = {
        {"", "no faces"},
        {png, "no faces"},
        {"v 0 0 0\nv 1 0 0\n", "no faces"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "no faces"},
        {"f 1 2 3\n", "vertex that does not exist"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "vertex that does not exist"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 -1 -2\n", "vertex that does not exist"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "f' line"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//2 3//1\n", "normal that does not exist"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/3\n", "texture coordinate that does not exist"},
        {huge, "more than 255 corners"},
    };
    for (const Row& r : rows) {
        ObjText obj(r.text, "../resources/broken.obj");
        SCOPED_TRACE(r.reason);
        try {
            ObjLoader loader(obj.source);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("\"../resources/broken.obj\""), std::string::npos) << what;
            EXPECT_NE(what.find(r.reason), std::string::npos) << what;
        }
    }
    EXPECT_THROW(ObjLoader{DataSourceRef()}, ObjLoadExc);
}

namespace {

// A grey 320 x 240 view of the origin from 5 units down +z, depth-tested, back faces culled.
void setUpView() {
    gl::setViewport(Area(0, 0, 320, 240));
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::enableDepthRead();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    CameraPersp camera;
    camera.setPerspective(60, 320.0f / 240.0f, 1, 100);
    camera.lookAt(Vec3f(0, 0, 5), Vec3f(0, 0, 0));
    gl::setMatrices(camera);
}

}  // namespace

class MeshDrawTest : public ::testing::Test {
protected:
    testing_support::GlWindow window{320, 240};

    void SetUp() override { setUpView(); }

    // One triangle across the middle of the view, wound to face the camera.
    static TriMesh triangle() {
        TriMesh mesh;
        mesh.appendVertex({-1, -1, 0});
        mesh.appendVertex({1, -1, 0});
        mesh.appendVertex({0, 1, 0});
        mesh.appendTriangle(0, 1, 2);
        return mesh;
    }
};

// The square as the game draws it: seen from +z, its texture upright, the image's top-left pixel on
// the square's upper-left corner.
TEST_F(MeshDrawTest, TexturedSquareShowsTheImageUpright) {
    // Red, green on the top row; blue, white below.
    std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    gl::Texture::Format f;
    f.setMinFilter(GL_NEAREST);
    f.setMagFilter(GL_NEAREST);
    gl::Texture tex(std::make_shared<ImageSource>(2, 2, px), f);

    const TriMesh square = loadMesh(squareObj());
    gl::scale(Vec3f(2, 2, 1));  // 83 pixels wide, centred on (160, 120)
    glColor4f(1, 1, 1, 1);
    tex.enableAndBind();
    gl::draw(square);
    tex.disable();
    tex.unbind();

    struct Row {
        int x, y;
        Rgba want;
    } rows[] = {{140, 100, {255, 0, 0, 0}},
                {180, 100, {0, 255, 0, 0}},
                {140, 140, {0, 0, 255, 0}},
                {180, 140, {255, 255, 255, 0}},
                {100, 120, {128, 128, 128, 0}}};
    for (const Row& r : rows)
        EXPECT_TRUE(near(readPixel(r.x, r.y), r.want)) << r.x << "," << r.y << " " << describe(readPixel(r.x, r.y));
}

TEST_F(MeshDrawTest, UntexturedMeshTakesTheColourAndBrokenIndicesDrawNothing) {
    TriMesh mesh = triangle();
    glColor4f(1, 0, 0, 1);
    gl::draw(mesh);
    EXPECT_TRUE(near(readPixel(160, 120), {255, 0, 0, 0})) << describe(readPixel(160, 120));

    mesh.appendTriangle(0, 2, 3);  // vertex 3 does not exist
    EXPECT_FALSE(mesh.indicesInRange());
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::draw(mesh);
    EXPECT_TRUE(near(readPixel(160, 120), {128, 128, 128, 0})) << describe(readPixel(160, 120));
}

namespace {

std::vector<std::uint8_t> readFrame(int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The mesh's arrays sent from memory with every call, as a mesh was drawn before it kept buffers.
void drawFromMemory(const TriMesh& mesh) {
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.getVertices().data());
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, mesh.getNormals().data());
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.getNumIndices()), GL_UNSIGNED_INT, mesh.getIndices().data());
    glPopClientAttrib();
}

// Turned cubes, each in two passes: a black shell drawn with front faces culled, then a smaller
// coloured cube with back faces culled.
template <class Draw>
std::vector<std::uint8_t> cubesFrame(const TriMesh& cube, Draw draw) {
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    for (int i = 0; i < 5; ++i) {
        gl::pushModelView();
        gl::rotate(Quatf(0.3f * float(i), 0.7f + 0.2f * float(i), 0.1f));
        gl::translate(Vec3f(-1.6f + 0.8f * float(i), 0.4f * float(i % 2), -0.3f * float(i)));
        glCullFace(GL_FRONT);
        glColor4f(0, 0, 0, 1);
        draw(cube);
        glCullFace(GL_BACK);
        glColor4f(0.2f * float(i), 0.6f, 0.9f, 1);
        gl::scale(Vec3f(0.8f, 0.8f, 0.8f));
        draw(cube);
        gl::popModelView();
    }
    return readFrame(320, 240);
}

}  // namespace

// Drawing from buffer objects made once must not change a single pixel, nor the state others rely on.
TEST_F(MeshDrawTest, BufferedDrawsGiveTheSamePixelsAsArraysSentFromMemory) {
    const TriMesh cube = loadMesh(cubeObj());
    const std::vector<std::uint8_t> sent = cubesFrame(cube, drawFromMemory);
    const std::vector<std::uint8_t> buffered = cubesFrame(cube, [](const TriMesh& m) { gl::draw(m); });
    const std::vector<std::uint8_t> again = cubesFrame(cube, [](const TriMesh& m) { gl::draw(m); });
    EXPECT_TRUE(sent == buffered) << "the first, buffer-making draws differ from arrays sent from memory";
    EXPECT_TRUE(sent == again) << "later draws from the buffers differ from arrays sent from memory";
    // A copy draws the same.
    const TriMesh copy = cube;
    EXPECT_TRUE(sent == cubesFrame(copy, [](const TriMesh& m) { gl::draw(m); }));

    // The client arrays, the bound array buffer and the vertex array are left as they were found.
    GLint vertexArray = -1, arrayBuffer = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    EXPECT_EQ(vertexArray, 0);
    EXPECT_EQ(arrayBuffer, 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(MeshDrawTest, AMeshChangedAfterItsFirstDrawDrawsItsNewShape) {
    TriMesh mesh = triangle();
    glColor4f(1, 0, 0, 1);
    gl::draw(mesh);
    // Grown by a triangle far to the left: both show.
    mesh.appendVertex({-3, -1, 0});
    mesh.appendVertex({-2, -1, 0});
    mesh.appendVertex({-2.5f, 0, 0});
    mesh.appendTriangle(3, 4, 5);
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::draw(mesh);
    EXPECT_TRUE(near(readPixel(160, 130), {255, 0, 0, 0})) << describe(readPixel(160, 130));
    const int x = 160 - int(2.5 * 120 / std::tan(3.14159265 / 6) / 5 + 0.5);  // the new triangle's middle
    EXPECT_TRUE(near(readPixel(x, 141), {255, 0, 0, 0})) << x << " " << describe(readPixel(x, 141));

    mesh.clear();
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::draw(mesh);
    EXPECT_TRUE(near(readPixel(160, 130), {128, 128, 128, 0})) << describe(readPixel(160, 130));
}

namespace {

// Four of the board's colours, the near-black one among them, whose 25.5 in bytes sits on a rounding
// edge, and a blue.
const ColorA kColours[] = {{1, 1, 1, 1},
                           {0.1f, 0.1f, 0.1f, 1},
                           {163 / 255.0f, 45 / 255.0f, 168 / 255.0f, 1},
                           {85 / 255.0f, 170 / 255.0f, 174 / 255.0f, 1},
                           {0.2f, 0.6f, 0.9f, 1}};

// Overlapping turned cubes, each a black shell showing its far side behind a smaller coloured cube,
// drawn the plain way (current colour, culled side switched) or the coloured way.
std::vector<std::uint8_t> shellsFrame(const TriMesh& cube, bool coloured, int width, int height) {
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    if (coloured) glShadeModel(GL_FLAT);
    for (int i = 0; i < 24; ++i) {
        const ColorA& c = kColours[i % 5];
        gl::pushModelView();
        gl::rotate(Quatf(0.37f * float(i), 0.9f + 0.53f * float(i), 0.21f * float(i % 7)));
        gl::translate(Vec3f(-2.2f + 0.19f * float(i), 1.1f * std::sin(float(i)), -0.4f * float(i % 4)));
        if (coloured) {
            gl::drawInColour(cube, ColorA(0, 0, 0, 1), gl::Faces::Back);
        } else {
            glCullFace(GL_FRONT);
            glColor4f(0, 0, 0, 1);
            gl::draw(cube);
            glCullFace(GL_BACK);
        }
        gl::scale(Vec3f(0.8f, 0.8f, 0.8f));
        if (coloured) {
            gl::drawInColour(cube, c, gl::Faces::Front);
        } else {
            glColor4f(c.r, c.g, c.b, c.a);
            gl::draw(cube);
        }
        gl::popModelView();
    }
    glShadeModel(GL_SMOOTH);
    return readFrame(width, height);
}

}  // namespace

// Drawn in one colour with its winding reversed for the far side, the board's two passes give the
// very pixels of the current colour with the culled side switched: with and without multisampling.
TEST(MeshColouredDraw, GivesThePixelsOfTheCurrentColourWithTheCulledSideSwitched) {
    for (int samples : {int(app::RendererGl::AA_NONE), int(app::RendererGl::AA_MSAA_4)}) {
        testing_support::GlWindow window(320, 240, samples);
        setUpView();

        const TriMesh cube = loadMesh(cubeObj());
        const std::vector<std::uint8_t> plain = shellsFrame(cube, false, 320, 240);
        const std::vector<std::uint8_t> coloured = shellsFrame(cube, true, 320, 240);
        const std::vector<std::uint8_t> again = shellsFrame(cube, true, 320, 240);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) differing += plain[i] != coloured[i];
        EXPECT_EQ(differing, 0u) << "samples level " << samples;
        EXPECT_TRUE(plain == again) << "samples level " << samples << ": later draws from the made arrays";
        // Not all one colour: the frame shows shells and cubes.
        EXPECT_TRUE(std::set<std::uint8_t>(plain.begin(), plain.end()).size() > 8);

        // The current colour is the last one drawn; arrays, bindings and the culled side as found.
        GLfloat current[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, current);
        const ColorA& last = kColours[23 % 5];
        EXPECT_EQ(current[0], last.r);
        EXPECT_EQ(current[1], last.g);
        EXPECT_EQ(current[2], last.b);
        GLint vertexArray = -1, arrayBuffer = -1, elementBuffer = -1, culled = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        glGetIntegerv(GL_CULL_FACE_MODE, &culled);
        EXPECT_EQ(vertexArray, 0);
        EXPECT_EQ(arrayBuffer, 0);
        EXPECT_EQ(elementBuffer, 0);
        EXPECT_EQ(culled, GL_BACK);
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    }
}

TEST_F(MeshDrawTest, ColouredDrawsShowTheSideAskedForInEveryColourAsked) {
    glShadeModel(GL_FLAT);
    TriMesh mesh = triangle();  // facing the camera
    gl::drawInColour(mesh, ColorA(1, 0, 0, 1), gl::Faces::Back);
    EXPECT_TRUE(near(readPixel(160, 130), {128, 128, 128, 0})) << "its far side is culled";

    // Twelve colours on each side, all the fronts and then all the backs, are more pairs than a mesh
    // keeps arrays for, so the oldest are refilled, some with the other side; then all again. Each draw
    // shows its own colour, and only on its own side: the copy on the left faces the camera, the one on
    // the right is turned away. Both sides have the same colours, so only the side tells such pairs apart.
    const int left = 160 - int(1.5 * 120 / std::tan(3.14159265 / 6) / 5 + 0.5), right = 320 - left;
    for (int round = 0; round < 2; ++round) {
        for (gl::Faces faces : {gl::Faces::Front, gl::Faces::Back}) {
            const bool back = faces == gl::Faces::Back;
            for (int i = 0; i < 12; ++i) {
                const int v = 20 * i + 10;
                gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
                for (bool turned : {false, true}) {
                    gl::pushModelView();
                    gl::translate(Vec3f(turned ? 1.5f : -1.5f, 0, 0));
                    if (turned) gl::rotate(Quatf(0, 3.1415927f, 0));
                    gl::drawInColour(mesh, ColorA(float(v) / 255.0f, 0, 1, 1), faces);
                    gl::popModelView();
                }
                const Rgba seen = readPixel(back ? right : left, 130), hidden = readPixel(back ? left : right, 130);
                EXPECT_TRUE(near(seen, {v, 0, 255, 0}, 0))
                    << round << (back ? " back " : " front ") << i << ": " << describe(seen);
                EXPECT_TRUE(near(hidden, {128, 128, 128, 0}))
                    << round << (back ? " back " : " front ") << i << ", the other side: " << describe(hidden);

                // Between them a black far side, as the board draws round every cube: a pair asked for
                // between all the others, so once its slot is refilled it is asked for again at once.
                gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
                gl::pushModelView();
                gl::rotate(Quatf(0, 3.1415927f, 0));
                gl::drawInColour(mesh, ColorA(0, 0, 0, 1), gl::Faces::Back);
                gl::popModelView();
                EXPECT_TRUE(near(readPixel(160, 130), {0, 0, 0, 0}, 0))
                    << round << (back ? " back " : " front ") << i << ", black: " << describe(readPixel(160, 130));
            }
        }
    }

    // Turned away, the triangle shows only as a far side.
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::rotate(Quatf(0, 3.1415927f, 0));
    gl::drawInColour(mesh, ColorA(0, 1, 0, 1), gl::Faces::Front);
    EXPECT_TRUE(near(readPixel(160, 130), {128, 128, 128, 0})) << describe(readPixel(160, 130));
    gl::drawInColour(mesh, ColorA(0, 1, 0, 1), gl::Faces::Back);
    EXPECT_TRUE(near(readPixel(160, 130), {0, 255, 0, 0})) << describe(readPixel(160, 130));

    // Grown after its coloured draws, the mesh draws its new shape; broken, nothing.
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::rotate(Quatf(0, 3.1415927f, 0));
    mesh.appendVertex({-3, -1, 0});
    mesh.appendVertex({-2, -1, 0});
    mesh.appendVertex({-2.5f, 0, 0});
    mesh.appendTriangle(3, 4, 5);
    gl::drawInColour(mesh, ColorA(1, 0, 0, 1), gl::Faces::Front);
    const int x = 160 - int(2.5 * 120 / std::tan(3.14159265 / 6) / 5 + 0.5);
    EXPECT_TRUE(near(readPixel(x, 141), {255, 0, 0, 0})) << x << " " << describe(readPixel(x, 141));
    mesh.appendTriangle(0, 2, 9);
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::drawInColour(mesh, ColorA(1, 0, 0, 1), gl::Faces::Front);
    EXPECT_TRUE(near(readPixel(160, 130), {128, 128, 128, 0})) << describe(readPixel(160, 130));
    glShadeModel(GL_SMOOTH);
}

// Meshes made apart with the same arrays draw from the same objects; a change to one is its own.
TEST_F(MeshDrawTest, MeshesOfTheSameArraysShareTheirDrawingAndChangeApart) {
    glShadeModel(GL_FLAT);
    TriMesh first = triangle(), second = triangle();
    gl::drawInColour(first, ColorA(1, 0, 0, 1), gl::Faces::Front);
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::drawInColour(second, ColorA(0, 0, 1, 1), gl::Faces::Front);
    EXPECT_TRUE(near(readPixel(160, 130), {0, 0, 255, 0})) << describe(readPixel(160, 130));

    // The second, grown by a triangle to the left; the first keeps its one triangle.
    second.appendVertex({-3, -1, 0});
    second.appendVertex({-2, -1, 0});
    second.appendVertex({-2.5f, 0, 0});
    second.appendTriangle(3, 4, 5);
    const int x = 160 - int(2.5 * 120 / std::tan(3.14159265 / 6) / 5 + 0.5);
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::drawInColour(first, ColorA(1, 0, 0, 1), gl::Faces::Front);
    EXPECT_TRUE(near(readPixel(x, 141), {128, 128, 128, 0})) << describe(readPixel(x, 141));
    gl::drawInColour(second, ColorA(0, 1, 0, 1), gl::Faces::Front);
    EXPECT_TRUE(near(readPixel(x, 141), {0, 255, 0, 0})) << describe(readPixel(x, 141));

    // Dropped, the first leaves the second drawing; a third like the first makes its own again.
    first = TriMesh();
    TriMesh third = triangle();
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::drawInColour(second, ColorA(0, 1, 0, 1), gl::Faces::Front);
    EXPECT_TRUE(near(readPixel(x, 141), {0, 255, 0, 0})) << describe(readPixel(x, 141));
    gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
    gl::drawInColour(third, ColorA(1, 1, 0, 1), gl::Faces::Front);
    EXPECT_TRUE(near(readPixel(160, 130), {255, 255, 0, 0})) << describe(readPixel(160, 130));
    EXPECT_TRUE(near(readPixel(x, 141), {128, 128, 128, 0})) << describe(readPixel(x, 141));

    // Of the same four corners, one mesh has the triangle left of the middle and the other the one
    // right of it: the same vertices do not make them share, and each draws its own.
    TriMesh leftHalf, rightHalf;
    for (TriMesh* m : {&leftHalf, &rightHalf})
        for (const Vec3f& v : {Vec3f(-2, -1, 0), Vec3f(0, -1, 0), Vec3f(2, -1, 0), Vec3f(0, 1, 0)}) m->appendVertex(v);
    leftHalf.appendTriangle(0, 1, 3);
    rightHalf.appendTriangle(1, 2, 3);
    const int off = int(0.75 * 120 / std::tan(3.14159265 / 6) / 5 + 0.5);  // each triangle's middle at y 141
    for (const TriMesh* m : {&leftHalf, &rightHalf}) {
        const bool isLeft = m == &leftHalf;
        gl::clear(ColorA(0.5f, 0.5f, 0.5f, 1), true);
        gl::drawInColour(*m, ColorA(1, 0, 1, 1), gl::Faces::Front);
        const Rgba own = readPixel(isLeft ? 160 - off : 160 + off, 141);
        const Rgba other = readPixel(isLeft ? 160 + off : 160 - off, 141);
        EXPECT_TRUE(near(own, {255, 0, 255, 0})) << (isLeft ? "left: " : "right: ") << describe(own);
        EXPECT_TRUE(near(other, {128, 128, 128, 0}))
            << (isLeft ? "left" : "right") << ", the other's place: " << describe(other);
    }
    glShadeModel(GL_SMOOTH);
}
