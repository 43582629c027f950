// The hand-written meshes, read with tinyobjloader, the library under the game's OBJ loader.
#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "decode.hpp"

namespace {

using Vec = std::array<double, 3>;

// A right-handed cross product, so for a triangle wound counter-clockwise as seen from outside,
// the result points outwards.
Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Holds a file's only shape together with the flat arrays its indices point into, three numbers
// for each vertex or normal. vertex and normal turn one index into those three numbers.
struct Mesh {
    tinyobj::attrib_t attrib;
    tinyobj::shape_t shape;

    Vec vertex(const tinyobj::index_t& i) const {
        const auto& v = attrib.vertices;
        return {v[3 * i.vertex_index], v[3 * i.vertex_index + 1], v[3 * i.vertex_index + 2]};
    }
    // Valid only when the index has a normal (normal_index ≥ 0); the callers check this first.
    Vec normal(const tinyobj::index_t& i) const {
        const auto& n = attrib.normals;
        return {n[3 * i.normal_index], n[3 * i.normal_index + 1], n[3 * i.normal_index + 2]};
    }
};

// Failures are reported through EXPECT, so a test goes on and fails at its own assertions. A file
// with no shape gives an empty shape. With triangulate set, tinyobjloader splits each polygon into
// triangles.
Mesh load(const std::string& name, bool triangulate) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = triangulate;
    tinyobj::ObjReader reader;
    const bool ok = reader.ParseFromFile(restest::source(name), config);
    EXPECT_TRUE(ok) << reader.Error();
    // Any warning fails, for example one about a material file that cannot be found.
    EXPECT_EQ(reader.Warning(), "");
    Mesh mesh;
    mesh.attrib = reader.GetAttrib();
    EXPECT_EQ(reader.GetShapes().size(), 1u);
    if (!reader.GetShapes().empty()) mesh.shape = reader.GetShapes().front();
    return mesh;
}

// A unit cube on the origin: 8 corners at ±0.5, six four-cornered faces, each counter-clockwise
// seen from outside, as quads and as the triangles a loader makes of them.
TEST(CubeMesh, IsAUnitCubeWoundOutwards) {
    for (bool triangulate : {false, true}) {
        SCOPED_TRACE(triangulate ? "triangulated" : "as written");
        const Mesh cube = load("cube.obj", triangulate);
        // Eight vertices with three coordinates each.
        ASSERT_EQ(cube.attrib.vertices.size(), 8u * 3);
        std::set<Vec> corners;
        for (std::size_t i = 0; i < 8; ++i) {
            const Vec v{cube.attrib.vertices[3 * i], cube.attrib.vertices[3 * i + 1], cube.attrib.vertices[3 * i + 2]};
            // Each coordinate is ±0.5; together with eight distinct vertices, that makes them
            // exactly the cube's corners.
            for (double c : v) EXPECT_EQ(std::abs(c), 0.5);
            corners.insert(v);
        }
        EXPECT_EQ(corners.size(), 8u) << "every corner once";

        const std::size_t cornersPerFace = triangulate ? 3 : 4;
        const auto& faces = cube.shape.mesh.num_face_vertices;
        // Triangulated, the six quads become twelve triangles.
        ASSERT_EQ(faces.size(), triangulate ? 12u : 6u);
        std::set<Vec> outwards;
        std::size_t first = 0;
        // first moves on by each face's corner count to where the next face's indices start: 0, 4,
        // 8 and so on for quads.
        for (std::size_t f = 0; f < faces.size(); first += faces[f], ++f) {
            SCOPED_TRACE("face " + std::to_string(f));
            ASSERT_EQ(faces[f], cornersPerFace);
            const auto* idx = &cube.shape.mesh.indices[first];
            Vec centre{0, 0, 0};
            for (std::size_t k = 0; k < cornersPerFace; ++k) {
                // The face's centre is the mean of its corners. On a cube centred at the origin it
                // lies along the face's outward direction, so a positive dot product with it means
                // the triangle faces out.
                for (int a = 0; a < 3; ++a) centre[a] += cube.vertex(idx[k])[a] / cornersPerFace;
            }
            // Every fan triangle of the face, (b − a) × (c − a), points away from the cube's centre.
            for (std::size_t k = 1; k + 1 < cornersPerFace; ++k) {
                const Vec a = cube.vertex(idx[0]),
                          n = cross(sub(cube.vertex(idx[k]), a), sub(cube.vertex(idx[k + 1]), a));
                EXPECT_GT(dot(n, centre), 0.0) << "wound inwards";
                // The cross product's length is twice the triangle's area, and a fan triangle of a
                // unit square has area 0.5, so the length is 1.
                EXPECT_NEAR(std::sqrt(dot(n, n)), 1.0, 1e-9) << "half of a unit face";
                // Rounding gives axis vectors such as (0, 0, 1). The two triangles of a quad give
                // the same vector, so six distinct ones mean that each side of the cube is
                // covered.
                outwards.insert({std::round(n[0]), std::round(n[1]), std::round(n[2])});
                if (!cube.attrib.normals.empty()) {
                    for (std::size_t c = 0; c < cornersPerFace; ++c) {
                        // The stated normal at every corner of the face must equal the one the
                        // winding gives.
                        EXPECT_EQ(cube.normal(idx[c]), (Vec{std::round(n[0]), std::round(n[1]), std::round(n[2])}))
                            << "stated normal against the winding";
                    }
                }
            }
        }
        EXPECT_EQ(outwards.size(), 6u) << "one face for each side";
    }
}

// The selection face's square: corners and texture coordinates in the given order, in the plane
// z = 0, counter-clockwise seen from +z.
TEST(SquareMesh, IsTheTexturedSquareFacingPlusZ) {
    const Mesh square = load("square.obj", false);
    ASSERT_EQ(square.shape.mesh.num_face_vertices.size(), 1u);
    ASSERT_EQ(square.shape.mesh.num_face_vertices[0], 4u);
    // The top-left corner (−0.5, 0.5) takes texture coordinate (0, 0), so v grows downwards across
    // the square.
    const Vec corners[4] = {{-0.5, 0.5, 0}, {-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}};
    const double uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const auto& idx = square.shape.mesh.indices;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("corner " + std::to_string(k));
        EXPECT_EQ(square.vertex(idx[k]), corners[k]);
        ASSERT_GE(idx[k].texcoord_index, 0);
        EXPECT_EQ(square.attrib.texcoords[2 * idx[k].texcoord_index], uv[k][0]);
        EXPECT_EQ(square.attrib.texcoords[2 * idx[k].texcoord_index + 1], uv[k][1]);
        // Normals are optional in this file; when they are given, they must point along +z.
        if (idx[k].normal_index >= 0) {
            EXPECT_EQ(square.normal(idx[k]), (Vec{0, 0, 1}));
        }
    }
    // k = 1 and k = 2 are the two fan triangles of the quad.
    for (int k = 1; k < 3; ++k) {
        const Vec a = square.vertex(idx[0]);
        const Vec n = cross(sub(square.vertex(idx[k]), a), sub(square.vertex(idx[k + 1]), a));
        EXPECT_GT(n[2], 0.0) << "front side faces +z";
    }
}

}  // namespace
