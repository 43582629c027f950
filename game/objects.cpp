/*
 * Ties a scene object's pose to its look and, optionally, to a Bullet rigid body: the constructor
 * builds the body at the object's pose with the object as owner, update copies the simulated pose
 * back each step, and setRotation pushes a new rotation into the body. The board's cubes carry no
 * body, and their update drives a matched cube's tumble and shrink.
 */
#include "objects.h"

#include <btBulletDynamicsCommon.h>

#include "body.h"
#include "render_data.h"
#include "world.h"

using namespace kit;

namespace {

btVector3 toBullet(const Vec3f& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion toBullet(const Quatf& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

}  // namespace

namespace trov {

ObjectData::ObjectData(RenderData* renderData_, PhysicsBody* body_, const Vec3f& position_, const Quatf& rotation_,
                       const Vec3f& scale_)
    : renderData(renderData_), body(body_), position(position_), rotation(rotation_), scale(scale_) {
    // Bullet needs its own vector and quaternion types, and `this` is the owner that
    // onContactProcessed later reads back from the collision object.
    if (body) createRigidBody(body, toBullet(position), toBullet(rotation), this);
}

ObjectData::~ObjectData() {
    delete renderData;
    if (body) destroyPhysicsBody(body);
}

void ObjectData::draw() {
    if (renderData) drawRenderData(renderData, position, rotation, scale);
}

void ObjectData::update(float dt) {
    if (renderData) renderData->update(dt);
    if (body) {
        btTransform transform;
        // With a body, the simulation owns the pose, so a position written straight to the object
        // is replaced here on the next update.
        body->motionState->getWorldTransform(transform);
        const btVector3& origin = transform.getOrigin();
        position = Vec3f(origin.x(), origin.y(), origin.z());
        btQuaternion q;
        transform.getBasis().getRotation(q);
        rotation = Quatf::fromXyzw(q.x(), q.y(), q.z(), q.w());
    }
}

void ObjectData::onCollision(ObjectData*) {}

void ObjectData::setRotation(Quatf rotation_) {
    rotation = rotation_;
    // The member is assigned first because it is the value converted, and the current position
    // goes along so that only the turn changes.
    if (body) resetRigidBody(body, toBullet(position), toBullet(rotation));
}

WorldCube::WorldCube(RenderData* renderData_, const Vec3f& position_, std::int32_t gridX_, std::int32_t gridY_,
                     std::int32_t gridZ_, std::int32_t colorIndex_)
    : ObjectData(renderData_, nullptr, position_, Quatf(0, 0, 0), Vec3f(1, 1, 1)),
      gridX(gridX_),
      gridY(gridY_),
      gridZ(gridZ_),
      colorIndex(colorIndex_) {}

WorldCube::~WorldCube() = default;

void WorldCube::draw() { drawUnder(boardOrientation()); }

void WorldCube::drawUnder(const Quatf& orientation) {
    // The board's turn goes before the cube's own placement: the cube sits in its cell relative to
    // the board's centre and turns with the whole board.
    drawMeshPasses(renderData, &orientation, position, rotation, scale);
}

void WorldCube::update(float dt) {
    if (alive) return;
    const float t = dyingTime + dt;
    dyingTime = t;
    // Built from the angles every step rather than turned on from the last rotation.
    setRotation(Quatf(t, t, t));
    // For example, dyingTime 0.1 of 0.5 gives f = (0.5 - 0.1) / 0.5 = 0.8, so the cube is drawn at
    // four fifths of its size, reaching 0 at 0.5.
    const float f = (dyingDuration - dyingTime) / dyingDuration;
    scale = Vec3f(f, f, f);
}

}  // namespace trov
