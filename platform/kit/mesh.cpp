#include "kit/mesh.h"

#include "kit/opengl.h"
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <string>

#include "platform.h"

namespace kit {

static_assert(sizeof(Vec3f) == 3 * sizeof(float) && sizeof(Vec2f) == 2 * sizeof(float) &&
                  sizeof(ColorA) == 4 * sizeof(float),
              "mesh arrays are handed to OpenGL as packed floats");

// The GL objects live in the context that was current when they were made; they are deleted only
// while it is current again (after the context is gone, they went with it).
struct TriMesh::Buffers {
    // The mesh's arrays again with a colour array of one colour, and the winding drawn.
    struct Coloured {
        std::array<float, 4> rgba{};
        gl::Faces faces = gl::Faces::Front;
        GLuint vertexArray = 0, colours = 0;
    };
    static constexpr std::size_t maxColoured = 16;

    void* context = nullptr;
    std::string content;  // the mesh's arrays as bytes: meshes with the same share these objects
    GLuint vertexArray = 0, arrays = 0, indices = 0, reversedIndices = 0;
    std::vector<Coloured> coloured;
    std::size_t nextReplaced = 0;  // once all are made, the oldest takes the next new colour

    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
    Buffers() = default;
    ~Buffers() {
        if (!context || platform::currentGlContext() != context) return;
        glDeleteVertexArrays(1, &vertexArray);
        const GLuint names[3] = {arrays, indices, reversedIndices};
        glDeleteBuffers(3, names);
        for (const Coloured& c : coloured) {
            glDeleteVertexArrays(1, &c.vertexArray);
            glDeleteBuffers(1, &c.colours);
        }
    }
};

void TriMesh::clear() {
    vertices_.clear();
    normals_.clear();
    texCoords_.clear();
    indices_.clear();
    maxIndex_ = 0;
    boundsMin_ = boundsMax_ = Vec3f();
    buffers_.reset();
}

void TriMesh::appendVertex(const Vec3f& p) {
    if (vertices_.empty()) {
        boundsMin_ = boundsMax_ = p;
    } else {
        boundsMin_ = Vec3f(std::min(boundsMin_.x, p.x), std::min(boundsMin_.y, p.y), std::min(boundsMin_.z, p.z));
        boundsMax_ = Vec3f(std::max(boundsMax_.x, p.x), std::max(boundsMax_.y, p.y), std::max(boundsMax_.z, p.z));
    }
    vertices_.push_back(p);
    buffers_.reset();
}

void TriMesh::appendTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices_.insert(indices_.end(), {a, b, c});
    maxIndex_ = std::max({maxIndex_, a, b, c});
    buffers_.reset();
}

void TriMesh::getTriangleVertices(std::size_t i, Vec3f* a, Vec3f* b, Vec3f* c) const {
    *a = vertices_[indices_[i * 3]];
    *b = vertices_[indices_[i * 3 + 1]];
    *c = vertices_[indices_[i * 3 + 2]];
}

namespace {

[[noreturn]] void fail(const DataSourceRef& source, const std::string& why) {
    throw ObjLoadExc("Failed to load OBJ data \"" + (source ? source->getName() : std::string()) + "\": " + why);
}

}  // namespace

ObjLoader::ObjLoader(const DataSourceRef& source, bool includeTexCoords) {
    if (!source) fail(source, "no data source");

    tinyobj::ObjReaderConfig config;
    config.triangulate = false;  // the fan below keeps each face's winding; the reader's own split does not
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(std::string(source->text()), std::string(), config)) {
        std::string why = reader.Error();
        while (!why.empty() && (why.back() == '\n' || why.back() == '.' || why.back() == ' ')) why.pop_back();
        fail(source, why.empty() ? "the text does not parse" : why);
    }

    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    for (std::size_t i = 0; i + 2 < attrib.vertices.size(); i += 3)
        positions_.emplace_back(attrib.vertices[i], attrib.vertices[i + 1], attrib.vertices[i + 2]);
    for (std::size_t i = 0; i + 2 < attrib.normals.size(); i += 3)
        normals_.emplace_back(attrib.normals[i], attrib.normals[i + 1], attrib.normals[i + 2]);
    // v as written, unflipped: the kit's textures start at the image's top row, as our OBJ files expect.
    for (std::size_t i = 0; i + 1 < attrib.texcoords.size(); i += 2)
        texCoords_.emplace_back(attrib.texcoords[i], attrib.texcoords[i + 1]);

    auto inRange = [](int index, std::size_t count) { return index >= 0 && std::size_t(index) < count; };
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        const tinyobj::mesh_t& m = shape.mesh;
        std::size_t next = 0;
        for (unsigned char corners : m.num_face_vertices) {
            // The reader keeps corner counts in a byte, so a face of 256 or more corners loses count.
            if (corners < 3 || next + corners > m.indices.size()) fail(source, "a face has more than 255 corners");
            std::vector<Corner> face;
            for (std::size_t k = next; k < next + corners; ++k) {
                const tinyobj::index_t& idx = m.indices[k];
                if (!inRange(idx.vertex_index, positions_.size()))
                    fail(source, "a face names a vertex that does not exist");
                if (idx.normal_index != -1 && !inRange(idx.normal_index, normals_.size()))
                    fail(source, "a face names a normal that does not exist");
                if (idx.texcoord_index != -1 && !inRange(idx.texcoord_index, texCoords_.size()))
                    fail(source, "a face names a texture coordinate that does not exist");
                face.push_back({idx.vertex_index, idx.normal_index, includeTexCoords ? idx.texcoord_index : -1});
                allNormals_ = allNormals_ && idx.normal_index != -1;
                allTexCoords_ = allTexCoords_ && face.back().texCoord != -1;
            }
            next += corners;
            faces_.push_back(std::move(face));
        }
        if (next != m.indices.size()) fail(source, "a face has more than 255 corners");
    }
    if (faces_.empty()) fail(source, "no faces");
}

void ObjLoader::load(TriMesh* mesh, bool loadNormals, bool loadTexCoords, bool optimize) const {
    const bool normals = loadNormals && allNormals_;
    const bool texCoords = loadTexCoords && allTexCoords_;
    mesh->clear();

    // A corner's key is the bits of what it puts into the mesh, so equal corners merge and no NaN
    // can upset the ordering.
    using Key = std::array<std::uint32_t, 8>;
    std::map<Key, std::uint32_t> seen;
    auto vertexOf = [&](const Corner& c) -> std::uint32_t {
        const Vec3f& p = positions_[c.position];
        const Vec3f n = normals ? normals_[c.normal] : Vec3f();
        const Vec2f t = texCoords ? texCoords_[c.texCoord] : Vec2f();
        if (optimize) {
            const Key key{std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
                          std::bit_cast<std::uint32_t>(p.z), std::bit_cast<std::uint32_t>(n.x),
                          std::bit_cast<std::uint32_t>(n.y), std::bit_cast<std::uint32_t>(n.z),
                          std::bit_cast<std::uint32_t>(t.x), std::bit_cast<std::uint32_t>(t.y)};
            auto [it, added] = seen.emplace(key, std::uint32_t(mesh->getNumVertices()));
            if (!added) return it->second;
        }
        mesh->appendVertex(p);
        if (normals) mesh->appendNormal(n);
        if (texCoords) mesh->appendTexCoord(t);
        return std::uint32_t(mesh->getNumVertices() - 1);
    };

    for (const std::vector<Corner>& face : faces_) {
        for (std::size_t k = 1; k + 1 < face.size(); ++k) {
            const std::uint32_t a = vertexOf(face[0]);
            const std::uint32_t b = vertexOf(face[k]);
            const std::uint32_t c = vertexOf(face[k + 1]);
            mesh->appendTriangle(a, b, c);
        }
    }
}

namespace gl {

namespace {

// Points the fixed-function arrays at the mesh's own memory, or (fromBuffer) at offsets into the
// bound buffer, which holds the positions, then the normals, then the texture coordinates.
void pointArrays(const TriMesh& mesh, bool fromBuffer) {
    const std::size_t n = mesh.getNumVertices();
    std::size_t offset = 0;
    auto at = [&](const void* own, std::size_t bytes) {
        const void* p = fromBuffer ? reinterpret_cast<const void*>(offset) : own;
        offset += bytes;
        return p;
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, at(mesh.getVertices().data(), n * sizeof(Vec3f)));
    glDisableClientState(GL_COLOR_ARRAY);
    if (mesh.getNormals().size() == n) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, at(mesh.getNormals().data(), n * sizeof(Vec3f)));
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (mesh.getTexCoords().size() == n) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, at(mesh.getTexCoords().data(), n * sizeof(Vec2f)));
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

bool haveVertexArrays() {
    static void* context = nullptr;
    static bool have = false;
    void* now = platform::currentGlContext();
    if (now != context) {
        context = now;
        have = now && (epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_vertex_array_object"));
    }
    return have;
}

// The same corners with the first two of each triangle swapped: a rasteriser that turns a triangle
// seen from behind round by swapping those two corners gets the very order it had before.
std::vector<std::uint32_t> reversedIndices(const TriMesh& mesh) {
    std::vector<std::uint32_t> r = mesh.getIndices();
    for (std::size_t i = 0; i + 2 < r.size(); i += 3) std::swap(r[i], r[i + 1]);
    return r;
}

// Where the context has no vertex array objects: everything is sent from memory with the call.
void drawFromMemory(const TriMesh& mesh, const ColorA* colour, Faces faces) {
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    pointArrays(mesh, false);
    std::vector<ColorA> colours;
    if (colour) {
        colours.assign(mesh.getNumVertices(), *colour);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colours.data());
    }
    std::vector<std::uint32_t> reversed;
    if (faces == Faces::Back) reversed = reversedIndices(mesh);
    const std::uint32_t* indices = faces == Faces::Back ? reversed.data() : mesh.getIndices().data();
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.getNumIndices()), GL_UNSIGNED_INT, indices);
    glPopClientAttrib();
}

// Sent once: every later draw of the mesh is a bind and a draw call, with no vertex data copied and
// no client state switched.
std::shared_ptr<TriMesh::Buffers> makeBuffers(const TriMesh& mesh, void* context) {
    auto b = std::make_shared<TriMesh::Buffers>();
    b->context = context;
    const std::size_t n = mesh.getNumVertices();
    const std::size_t positions = n * sizeof(Vec3f);
    const std::size_t normals = mesh.getNormals().size() == n ? n * sizeof(Vec3f) : 0;
    const std::size_t texCoords = mesh.getTexCoords().size() == n ? n * sizeof(Vec2f) : 0;
    GLint previousArray = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArray);
    glGenVertexArrays(1, &b->vertexArray);
    glGenBuffers(1, &b->arrays);
    glGenBuffers(1, &b->indices);
    glBindVertexArray(b->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, b->arrays);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions + normals + texCoords), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(positions), mesh.getVertices().data());
    if (normals) glBufferSubData(GL_ARRAY_BUFFER, GLintptr(positions), GLsizeiptr(normals), mesh.getNormals().data());
    if (texCoords)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(positions + normals), GLsizeiptr(texCoords),
                        mesh.getTexCoords().data());
    pointArrays(mesh, true);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.getNumIndices() * sizeof(std::uint32_t)),
                 mesh.getIndices().data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousArray));
    return b;
}

// Every array of the mesh, each after its length, as bytes.
std::string contentOf(const TriMesh& mesh) {
    std::string bytes;
    auto add = [&bytes](const auto& v) {
        const std::size_t n = v.size();
        bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
        bytes.append(reinterpret_cast<const char*>(v.data()), n * sizeof(v[0]));
    };
    add(mesh.getVertices());
    add(mesh.getNormals());
    add(mesh.getTexCoords());
    add(mesh.getIndices());
    return bytes;
}

// Meshes with the same arrays share one set of GL objects in a context: a board of cubes, each with
// a mesh of its own, then draws from one set, and the driver sees the same buffers draw after draw.
std::shared_ptr<TriMesh::Buffers> buffersFor(const TriMesh& mesh, void* context) {
    static std::map<std::pair<void*, std::size_t>, std::vector<std::weak_ptr<TriMesh::Buffers>>> made;
    std::string content = contentOf(mesh);
    std::vector<std::weak_ptr<TriMesh::Buffers>>& same = made[{context, std::hash<std::string>{}(content)}];
    std::erase_if(same, [](const std::weak_ptr<TriMesh::Buffers>& w) { return w.expired(); });
    for (const std::weak_ptr<TriMesh::Buffers>& w : same)
        if (std::shared_ptr<TriMesh::Buffers> b = w.lock(); b && b->content == content) return b;
    std::shared_ptr<TriMesh::Buffers> b = makeBuffers(mesh, context);
    b->content = std::move(content);
    same.push_back(b);
    return b;
}

// The vertex array that draws the mesh in this colour and winding, made (or, with all made, the
// oldest refilled) when the mesh has none.
GLuint colouredArrays(const TriMesh& mesh, TriMesh::Buffers& b, const ColorA& colour, Faces faces) {
    const std::array<float, 4> rgba{colour.r, colour.g, colour.b, colour.a};
    for (const TriMesh::Buffers::Coloured& c : b.coloured)
        if (c.rgba == rgba && c.faces == faces) return c.vertexArray;

    GLint previousArray = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArray);
    TriMesh::Buffers::Coloured* slot = nullptr;
    if (b.coloured.size() < TriMesh::Buffers::maxColoured) {
        slot = &b.coloured.emplace_back();
        glGenVertexArrays(1, &slot->vertexArray);
        glGenBuffers(1, &slot->colours);
        glBindVertexArray(slot->vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, b.arrays);
        pointArrays(mesh, true);
        glEnableClientState(GL_COLOR_ARRAY);
    } else {
        slot = &b.coloured[b.nextReplaced];
        b.nextReplaced = (b.nextReplaced + 1) % TriMesh::Buffers::maxColoured;
        glBindVertexArray(slot->vertexArray);
    }
    const std::vector<ColorA> colours(mesh.getNumVertices(), colour);
    glBindBuffer(GL_ARRAY_BUFFER, slot->colours);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(colours.size() * sizeof(ColorA)), colours.data(), GL_STATIC_DRAW);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    if (faces == Faces::Back && !b.reversedIndices) {
        const std::vector<std::uint32_t> reversed = reversedIndices(mesh);
        glGenBuffers(1, &b.reversedIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.reversedIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(reversed.size() * sizeof(std::uint32_t)), reversed.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, faces == Faces::Back ? b.reversedIndices : b.indices);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousArray));
    slot->rgba = rgba;
    slot->faces = faces;
    return slot->vertexArray;
}

}  // namespace

void draw(const TriMesh& mesh) {
    if (mesh.getNumIndices() == 0 || !mesh.indicesInRange()) return;
    if (!haveVertexArrays()) {
        drawFromMemory(mesh, nullptr, Faces::Front);
        return;
    }
    void* context = platform::currentGlContext();
    if (!mesh.buffers_ || mesh.buffers_->context != context) mesh.buffers_ = buffersFor(mesh, context);
    glBindVertexArray(mesh.buffers_->vertexArray);
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.getNumIndices()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void drawInColour(const TriMesh& mesh, const ColorA& colour, Faces faces) {
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    if (mesh.getNumIndices() == 0 || !mesh.indicesInRange()) return;
    if (!haveVertexArrays()) {
        drawFromMemory(mesh, &colour, faces);
        return;
    }
    void* context = platform::currentGlContext();
    if (!mesh.buffers_ || mesh.buffers_->context != context) mesh.buffers_ = buffersFor(mesh, context);
    glBindVertexArray(colouredArrays(mesh, *mesh.buffers_, colour, faces));
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.getNumIndices()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

}  // namespace gl
}  // namespace kit
