#include "player.h"

#include <algorithm>

#include "game.h"
#include "kit/app.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "kit/resources.h"
#include "objects.h"
#include "picking.h"
#include "render_data.h"
#include "world.h"

using namespace kit;

namespace {

// A turn of v by theta about the axis a: 2(u.v)u + (2w^2 - 1)v + 2w(u x v), u = a/|a| sin(theta/2),
// w = cos(theta/2). Written out so that a turn by 0 gives v back exactly.
Vec3f turn(const Vec3f& v, const Vec3f& axis, float theta) {
    const Vec3f u = axis / axis.length() * std::sin(theta / 2);
    const float w = std::cos(theta / 2);
    return u * (2 * u.dot(v)) + v * (2 * w * w - 1) + u.cross(v) * (2 * w);
}

CubeColor placementColor(std::int32_t index, int kind) {
    if (kind == trov::ACT_DARK) return index == 0 ? CUBE_P1_DARK : CUBE_P2_DARK;
    if (kind == trov::ACT_LIGHT) return index == 0 ? CUBE_P1_LIGHT : CUBE_P2_LIGHT;
    return CUBE_NEAR_BLACK;
}

}  // namespace

namespace trov {

PlayerCam::PlayerCam() : camera(), initialCamera(camera) {}

PlayerCam::~PlayerCam() = default;

void PlayerCam::update(float dt) {
    float yaw = yawSpeed * dt;
    float pitch = pitchSpeed * dt;
    const Vec3f d = camera.getViewDirection();
    const Vec3f n = d / d.length();
    const Vec3f up = camera.getOrientation() * Vec3f(0, 1, 0);
    Vec3f right(n.z, 0, -n.x);  // (0, 1, 0) x n
    // Looking straight up or down there is no right axis to pitch about; rather than turn the camera
    // into NaNs, such a camera stays where it is.
    if (right.lengthSquared() == 0) return;
    right = right / right.length();
    // Upside down, the turns run the other way round so that the orbit still follows the speeds' sense.
    if (up.y < 0) {
        yaw = -yaw;
        pitch = -pitch;
    }
    const Vec3f eye = camera.getEyePoint();
    const Vec3f c = eye + d * camera.getCenterOfInterest();
    Vec3f o = eye - c;
    o = turn(o, right, pitch);
    o = turn(o, Vec3f(0, 1, 0), yaw);
    camera.setEyePoint(c + o);
    camera.setOrientation(Quatf(Vec3f(0, 1, 0), yaw) * Quatf(right, pitch) * camera.getOrientation());
}

void PlayerCam::reset() {
    camera = initialCamera;
    yawSpeed = 0;
    pitchSpeed = 0;
}

Player::Player(const int& index_) : index(index_) {
    const int w = app::getWindowWidth(), h = app::getWindowHeight();
    cursorX = float(w / 4);
    cursorY = float(h / 2);
    cursorTexture = index == 0 ? gl::Texture(loadImage(app::loadResource("../resources/cursor_p1.png", 148, "CI_TEX")))
                               : gl::Texture(loadImage(app::loadResource("../resources/cursor_p2.png", 149, "CI_TEX")));
    // The 16-pixel image is blown up to the cursor's size in sharp blocks.
    cursorTexture.setMinFilter(GL_NEAREST);
    cursorTexture.setMagFilter(GL_NEAREST);
    DataSourceRef faceTexture = app::loadResource("../resources/select_face.png", 141, "CI_TEX");
    DataSourceRef faceMesh = app::loadResource("../resources/square.obj", 133, "CI_OBJ");
    selectFace = new RenderData(faceMesh, ColorA(1, 1, 1, 1), faceTexture);
}

Player::~Player() {
    delete selectFace;
    cursorTexture.reset();
}

Area cursorRect(float x, float y, int windowWidth, int windowHeight) {
    const int m = std::min(windowHeight, windowWidth / 2);
    const int half = int(float(m) * 0.05f) / 2;
    const float h = float(half);
    return Area(int(x - h), int(y - h), int(x + h), int(y + h));
}

void Player::pick() {
    World* world = gGame->world;
    if (!world) return;
    pickRay = cursorRay(cam.camera, cursorX, cursorY, app::getWindowWidth(), app::getWindowHeight());
    if (world->pickFace(pickRay, hitCube, hitNormal)) {
        const bool placeable = world->isFree(hitNormal, Cell{hitCube->gridX, hitCube->gridY, hitCube->gridZ});
        drawSelectionFace(hitNormal, hitCube, selectFace, placeable);
    } else {
        hitCube = nullptr;
        hitNormal = Vec3f(0, 0, 0);
    }
}

void Player::drawCursor() {
    const int w = app::getWindowWidth(), h = app::getWindowHeight();
    gl::pushMatrices();
    gl::setMatricesWindow(w / 2, h, true);
    gl::draw(cursorTexture, Rectf(cursorRect(cursorX, cursorY, w, h)));
    gl::popMatrices();
}

void Player::update(float dt) {
    const float fromX = cursorX, fromY = cursorY;
    cursorX = cursorX + cursorVelX;
    cursorY = cursorY + cursorVelY;
    if (cursorX < 0) cursorX = 0;
    if (cursorY < 0) cursorY = 0;
    // The window's size is read every step, so a switch of screen mode clamps at the next step.
    const int w = app::getWindowWidth(), h = app::getWindowHeight();
    if (double(cursorX) > double(w / 2)) cursorX = float(w / 2);
    if (double(cursorY) > double(h)) cursorY = float(h);
    // Each share only when the cursor moved along it, so that the centre a reset gave stays the
    // centre across while the cursor moves only down, and the other way round.
    if (w / 2 > 0 && h > 0) {
        if (cursorX != fromX) cursorShareX = double(cursorX) / (w / 2);
        if (cursorY != fromY) cursorShareY = double(cursorY) / h;
    }
    cam.update(dt);
}

void Player::reset() {
    cam.reset();
    // A new size in the same batch of window messages is taken up by the fit that follows, which
    // puts the cursor at these shares of the new half.
    const int w = app::getWindowWidth(), h = app::getWindowHeight();
    cursorX = float(w / 4);
    cursorY = float(h / 2);
    cursorShareX = cursorShareY = 0.5;
    hitCube = nullptr;
    hitNormal = Vec3f(0, 0, 0);
}

void Player::act(const int& kind) {
    World* world = gGame->world;
    if (!world || !hitCube) return;
    if (kind == ACT_REMOVE) {
        // The other player may have picked the same cube (the centre cube, from front and back):
        // its pick must not outlive the cube either.
        for (Player* other : {gGame->player1, gGame->player2})
            if (other && other != this && other->hitCube == hitCube) other->hitCube = nullptr;
        world->removeCube(hitCube->gridX, hitCube->gridY, hitCube->gridZ);
        hitCube = nullptr;
        return;
    }
    world->placeCube(hitNormal, hitCube, placementColor(index, kind), pickRay);
}

void drawSelectionFace(const Vec3f& normal, WorldCube* cube, RenderData* face, bool placeable) {
    gl::pushModelView();  // the projection stays as it is

    // The face's centre, pushed a little further out so that it wins the depth test over the face.
    auto out = [&](const Vec3f& p, float by) {
        return Vec3f(float(double(p.x) + double(normal.x) * double(by)),
                     float(double(p.y) + double(normal.y) * double(by)),
                     float(double(p.z) + double(normal.z) * double(by)));
    };
    const Vec3f p = out(out(cube->position, 0.5f), 0.0001f);
    // Turn the square's front (+z) to the normal; the half turn for -z, which the two angles miss.
    const float halfPi = 1.5707964f;
    Quatf r =
        Quatf(float(-double(normal.y) * double(halfPi)), float(double(normal.x) * double(halfPi)), 0) * cube->rotation;
    if (normal.z == -1.0f) r = Quatf(0, 3.1415927f, 0) * r;

    glColor4f(face->color.r, face->color.g, face->color.b, face->color.a);
    gl::rotate(boardOrientation());
    gl::translate(p);
    gl::rotate(r);
    gl::scale(cube->scale);
    drawMesh(face, placeable ? 1.0f : 0.2f);
    gl::popModelView();
}

}  // namespace trov
