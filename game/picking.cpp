// Which cube face lies under a player's cursor, and the square that marks it.
#include "app.h"
#include "draw.h"
#include "game.h"
#include "kit/app.h"
#include "kit/gl.h"
#include "kit/mesh.h"
#include "objects.h"
#include "player.h"
#include "render_data.h"
#include "world.h"

using namespace kit;

namespace trov {

void Player::pick() {
    World* world = gGame->world;
    if (!world) return;
    const int w = app::getWindowWidth(), h = app::getWindowHeight();
    // The roundings to float are where they are so that the centre of a 1280 x 720 half gives
    // exactly 0.5, 0.5, with the camera's aspect.
    const float aspect = halfWindowAspect(w, h);
    const float u = float(double(cursorX) / double(w / 2));
    const float v = float(1.0 - double(cursorY) / double(h));  // the cursor's y grows downwards
    pickRay = cam.camera.generateRay(u, v, aspect);
    if (world->pickFace(pickRay, hitCube, hitNormal)) {
        const bool placeable = world->isFree(hitNormal, Cell{hitCube->gridX, hitCube->gridY, hitCube->gridZ});
        drawSelectionFace(hitNormal, hitCube, selectFace, placeable);
    } else {
        hitCube = nullptr;
        hitNormal = Vec3f(0, 0, 0);
    }
}

}  // namespace trov

bool World::pickFace(const Ray& ray, trov::WorldCube*& cube, Vec3f& normal) {
    float best = 1000.0f;
    bool found = false;
    const Matrix44f board = orientation.toMatrix44();
    for (std::int32_t x = 0; x < size; ++x)
        for (std::int32_t y = 0; y < size; ++y)
            for (std::int32_t z = 0; z < size; ++z) {
                trov::WorldCube* c = grid[x][y][z];
                // A fading cube can neither be picked nor hide what lies behind it.
                if (!c || !c->alive) continue;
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
                    const Vec3f n = (model.transformPoint(b) - ma).cross(model.transformPoint(t) - ma);
                    normal = n / n.length();
                }
            }
    return found;
}

void drawSelectionFace(const Vec3f& normal, trov::WorldCube* cube, trov::RenderData* face, bool placeable) {
    gl::pushMatrices();
    // The face's centre, pushed a little further out so that it wins the depth test over the face.
    auto out = [&](const Vec3f& p, float by) {
        return Vec3f(float(double(p.x) + double(normal.x) * double(by)),
                     float(double(p.y) + double(normal.y) * double(by)),
                     float(double(p.z) + double(normal.z) * double(by)));
    };
    const Vec3f p = out(out(cube->position, 0.5f), 0.0001f);
    // Turn the square's front (+z) to the normal; the half turn for -z, which the two angles miss.
    const float halfPi = 1.5707964f;
    Quatf r = Quatf(float(-double(normal.y) * double(halfPi)), float(double(normal.x) * double(halfPi)), 0) *
              cube->rotation;
    if (normal.z == -1.0f) r = Quatf(0, 3.1415927f, 0) * r;

    glColor4f(face->color.r, face->color.g, face->color.b, face->color.a);
    gl::rotate(gGame->world->orientation);
    gl::translate(p);
    gl::rotate(r);
    gl::scale(cube->scale);
    drawMesh(face, placeable ? 1.0f : 0.2f);
    gl::popMatrices();
}
