// Triangle meshes, Wavefront OBJ loading, and drawing a mesh with OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/math.h"
#include "kit/resources.h"

namespace kit {

class TriMesh;
namespace gl {
enum class Faces;
void draw(const TriMesh& mesh);
void drawInColour(const TriMesh& mesh, const ColorA& colour, Faces faces);
}  // namespace gl

// An indexed triangle mesh: vertex positions, optional per-vertex normals and texture coordinates,
// and three indices per triangle.
class TriMesh {
public:
    void clear();

    void appendVertex(const Vec3f& position);
    void appendNormal(const Vec3f& normal) {
        normals_.push_back(normal);
        buffers_.reset();
    }
    void appendTexCoord(const Vec2f& texCoord) {
        texCoords_.push_back(texCoord);
        buffers_.reset();
    }
    void appendTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    std::size_t getNumVertices() const { return vertices_.size(); }
    std::size_t getNumIndices() const { return indices_.size(); }
    std::size_t getNumTriangles() const { return indices_.size() / 3; }
    bool hasNormals() const { return !normals_.empty(); }
    bool hasTexCoords() const { return !texCoords_.empty(); }

    // The positions of triangle i's three corners, in index order. i must be below getNumTriangles().
    void getTriangleVertices(std::size_t i, Vec3f* a, Vec3f* b, Vec3f* c) const;

    const std::vector<Vec3f>& getVertices() const { return vertices_; }
    const std::vector<Vec3f>& getNormals() const { return normals_; }
    const std::vector<Vec2f>& getTexCoords() const { return texCoords_; }
    const std::vector<std::uint32_t>& getIndices() const { return indices_; }

    // Whether every index names a vertex; a mesh that fails this is not drawn.
    bool indicesInRange() const { return indices_.empty() || maxIndex_ < vertices_.size(); }

    // The corners of the box that holds every vertex; both (0, 0, 0) for a mesh without vertices.
    const Vec3f& getBoundsMin() const { return boundsMin_; }
    const Vec3f& getBoundsMax() const { return boundsMax_; }

    // The mesh's copy in OpenGL buffer objects, made by its first draw in a context; copies of the
    // mesh share it until either changes.
    struct Buffers;

private:
    friend void gl::draw(const TriMesh& mesh);
    friend void gl::drawInColour(const TriMesh& mesh, const ColorA& colour, gl::Faces faces);
    std::vector<Vec3f> vertices_;
    std::vector<Vec3f> normals_;
    std::vector<Vec2f> texCoords_;
    std::vector<std::uint32_t> indices_;
    std::uint32_t maxIndex_ = 0;
    Vec3f boundsMin_, boundsMax_;
    mutable std::shared_ptr<Buffers> buffers_;
};

// OBJ data that cannot be made into a mesh; what() names the data source and the fault.
class ObjLoadExc : public Exception {
public:
    using Exception::Exception;
};

// Reads Wavefront OBJ text (positions, texture coordinates, normals, faces of up to 255 corners;
// every group and object into one mesh). Materials, lines and points are ignored.
class ObjLoader {
public:
    // Parses the source's bytes; `includeTexCoords` false leaves texture coordinates out of every
    // load. Throws ObjLoadExc on malformed data, on indices outside the file's lists and on data
    // without a single face.
    explicit ObjLoader(const DataSourceRef& source, bool includeTexCoords = true);

    // Replaces the mesh's contents. Each face becomes a fan of triangles from its first corner, in
    // the face's winding. Normals and texture coordinates are taken when asked for and every corner
    // of the file has one. The optimising load makes one vertex of all corners with the same
    // position, normal and texture coordinate; without it every triangle corner is a vertex of its
    // own. Texture coordinates are taken as written: v = 0 is the image's top row.
    void load(TriMesh* mesh, bool loadNormals = true, bool loadTexCoords = true, bool optimize = true) const;

private:
    struct Corner {
        int position, normal, texCoord;  // indices into the lists below; -1: none
    };
    std::vector<Vec3f> positions_;
    std::vector<Vec3f> normals_;
    std::vector<Vec2f> texCoords_;
    std::vector<std::vector<Corner>> faces_;
    bool allNormals_ = true;
    bool allTexCoords_ = true;
};

namespace gl {

// Draws the mesh's triangles: positions, and normals and texture coordinates where the mesh has one
// for every vertex. The first draw in a context copies the mesh into buffer objects (or takes those of
// a mesh with the same arrays), so later draws send no vertex data; where the context has no vertex
// array objects the arrays are sent each time. A mesh whose indices run past its vertices draws nothing.
void draw(const TriMesh& mesh);

// The side of a closed mesh that a draw shows while back faces are culled.
enum class Faces {
    Front,
    // Every triangle wound the other way (its first two corners swapped): the side facing away.
    Back,
};

// Draws the mesh in one colour, for a caller that culls back faces (it sets no culling itself), and
// leaves the current colour at it. The colour goes in a vertex array of its own: a software
// renderer rebuilds its whole fragment state (tens of kilobytes) for every change of the culled
// side, and of the current colour while that colours the mesh, but not for a change of arrays, nor
// of the current colour while an array colours the mesh. Draw with flat shading to get exactly the
// colour given; smooth shading interpolates even a constant colour, and a software renderer may land
// a rounding step away. Meshes with the same arrays share their GL objects, and keep arrays for up
// to sixteen colours and sides between them.
void drawInColour(const TriMesh& mesh, const ColorA& colour, Faces faces);

}  // namespace gl
}  // namespace kit
