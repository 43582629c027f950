// Which cube face a ray meets, and the ray under a player's cursor.
#include "picking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/mesh.h"
#include "kit/opengl.h"
#include "objects.h"
#include "render_data.h"
#include "view.h"
#include "world.h"

using namespace kit;

namespace trov {

namespace {

// Whether the line of the ray can meet a cube's mesh nearer than the best meeting so far. The ray is
// taken into board space once (a point at distance t along it stays at t there), where a live
// cube's box is just its mesh's box moved to the cube's position; the box is widened a little
// against rounding. A cube that fails cannot hold a nearer triangle, so skipping it changes no pick.
// Meetings behind the origin count, as in the triangle test.
class BoxTest {
public:
    BoxTest(const Ray& ray, const Matrix44f& board) {
        // The inverse by cofactors, not the transpose: it undoes the very matrix that the triangle
        // test turns the meshes by, orthonormal or not (rounding leaves it nearly so, and a
        // quaternion written to the board need not be of unit length).
        float m[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = board.at(i, j);
        const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                          m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                          m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        usable_ = std::isfinite(det) && std::fabs(det) > 1e-3f;
        if (!usable_) return;  // no rejection at all: every cube goes to the triangle test
        float inv[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
                inv[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
            }
        const float o[3] = {ray.origin.x - board.at(0, 3), ray.origin.y - board.at(1, 3),
                            ray.origin.z - board.at(2, 3)};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        for (int i = 0; i < 3; ++i) {
            origin_[i] = inv[i][0] * o[0] + inv[i][1] * o[1] + inv[i][2] * o[2];
            const float along = inv[i][0] * d[0] + inv[i][1] * d[1] + inv[i][2] * d[2];
            along_[i] = along != 0;
            inverse_[i] = along_[i] ? 1.0f / along : 0.0f;
        }
    }

    bool mayMeetNearer(const WorldCube& cube, float best) const {
        if (!usable_) return true;
        const TriMesh& mesh = cube.renderData->mesh;
        const Vec3f& lo = mesh.getBoundsMin();
        const Vec3f& hi = mesh.getBoundsMax();
        float low[3], high[3];
        if (cube.rotation == Quatf() && cube.scale == Vec3f(1, 1, 1)) {
            const Vec3f& p = cube.position;
            low[0] = p.x + lo.x, low[1] = p.y + lo.y, low[2] = p.z + lo.z;
            high[0] = p.x + hi.x, high[1] = p.y + hi.y, high[2] = p.z + hi.z;
        } else {
            // A turned or scaled cube: the box in board axes around its placed box.
            const Matrix44f model = Matrix44f::createTranslation(cube.position) * cube.rotation.toMatrix44() *
                                    Matrix44f::createScale(cube.scale);
            const Vec3f c = model.transformPoint((lo + hi) * 0.5f), half = (hi - lo) * 0.5f;
            const float centre[3] = {c.x, c.y, c.z};
            for (int i = 0; i < 3; ++i) {
                const float e = std::fabs(model.at(i, 0)) * half.x + std::fabs(model.at(i, 1)) * half.y +
                                std::fabs(model.at(i, 2)) * half.z;
                low[i] = centre[i] - e;
                high[i] = centre[i] + e;
            }
        }
        const float margin = 1e-3f;
        float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 3; ++i) {
            const float a = low[i] - margin - origin_[i], b = high[i] + margin - origin_[i];
            if (!along_[i]) {
                if (a > 0 || b < 0) return false;
                continue;
            }
            const float t1 = a * inverse_[i], t2 = b * inverse_[i];
            enter = std::max(enter, std::min(t1, t2));
            leave = std::min(leave, std::max(t1, t2));
        }
        return enter <= leave && enter < best;
    }

private:
    bool usable_ = false;
    float origin_[3] = {}, inverse_[3] = {};
    bool along_[3] = {};  // whether the ray moves along that board axis
};

}  // namespace

Ray cursorRay(const CameraPersp& camera, float cursorX, float cursorY, int width, int height) {
    // The roundings to float are where they are so that the centre of a 1280 x 720 half gives
    // exactly 0.5, 0.5, with the camera's aspect.
    const float aspect = halfWindowAspect(width, height);
    const float u = float(double(cursorX) / double(width / 2));
    const float v = float(1.0 - double(cursorY) / double(height));  // the cursor's y grows downwards
    return camera.generateRay(u, v, aspect);
}

bool nearestFace(const World& world, const Ray& ray, WorldCube*& cube, Vec3f& normal) {
    float best = 1000.0f;
    bool found = false;
    const Matrix44f board = world.orientation.toMatrix44();
    const BoxTest box(ray, board);
    // Locals, since the results written through `cube` and `normal` could otherwise be the board.
    const std::int32_t n = world.size;
    for (std::int32_t x = 0; x < n; ++x)
        for (std::int32_t y = 0; y < n; ++y) {
            WorldCube* const* row = world.grid[x][y].data();
            for (std::int32_t z = 0; z < n; ++z) {
                WorldCube* c = row[z];
                // A fading cube can neither be picked nor hide what lies behind it.
                if (!c || !c->alive || !box.mayMeetNearer(*c, best)) continue;
                const Matrix44f model = Matrix44f::createTranslation(c->position) * c->rotation.toMatrix44() *
                                        Matrix44f::createScale(c->scale);
                const Matrix44f full = board * model;
                const TriMesh& mesh = c->renderData->mesh;
                const std::size_t triangles = mesh.getNumIndices() / 3;
                for (std::size_t i = 0; i < triangles; ++i) {
                    Vec3f a, b, t;
                    mesh.getTriangleVertices(i, &a, &b, &t);
                    float d = 0;
                    if (!ray.calcTriangleIntersection(full.transformPoint(a), full.transformPoint(b),
                                                      full.transformPoint(t), &d) ||
                        !(d < best))
                        continue;
                    best = d;
                    found = true;
                    cube = c;
                    // Without the board's turn: the normal names a grid direction whatever the spin.
                    const Vec3f ma = model.transformPoint(a);
                    const Vec3f nn = (model.transformPoint(b) - ma).cross(model.transformPoint(t) - ma);
                    normal = nn / nn.length();
                }
            }
        }
    return found;
}

}  // namespace trov
