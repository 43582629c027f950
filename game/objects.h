// Scene objects: a placed thing with an optional look and an optional physics body, and the board's
// cube, which draws itself under the board's orientation and fades when matched.
#pragma once

#include <cstdint>

#include "kit/math.h"

struct PhysicsBody;

namespace trov {

class RenderData;

class ObjectData {
public:
    // Takes ownership of both pointers (either may be null). With a body, the body's rigid body is
    // made at the given pose and added to the physics world, this object as its owner.
    ObjectData(RenderData* renderData, PhysicsBody* body, const kit::Vec3f& position, const kit::Quatf& rotation,
               const kit::Vec3f& scale);
    // Deletes the render data, then destroys the body (out of the world, off the statistics).
    virtual ~ObjectData();
    ObjectData(const ObjectData&) = delete;
    ObjectData& operator=(const ObjectData&) = delete;

    // Draws the render data at the object's pose; without render data nothing.
    virtual void draw();
    // Runs the render data's clock and, with a body, reads the pose back from its motion state.
    virtual void update(float dt);
    // Called by the physics contact hook with the other object; does nothing here.
    virtual void onCollision(ObjectData* other);

    // Stores the rotation; with a body, also teleports the body to rest at the object's position
    // with that rotation.
    void setRotation(kit::Quatf rotation);

    RenderData* renderData;
    PhysicsBody* body;
    kit::Vec3f position;
    kit::Quatf rotation;
    kit::Vec3f scale;
};

// One cube of the board, in cell (gridX, gridY, gridZ), of a CubeColor. Always has render data and
// never a body; its position is relative to the board's centre.
class WorldCube : public ObjectData {
public:
    WorldCube(RenderData* renderData, const kit::Vec3f& position, std::int32_t gridX, std::int32_t gridY,
              std::int32_t gridZ, std::int32_t colorIndex);
    ~WorldCube() override;

    // Draws the cube under the board's orientation (boardOrientation, with the board).
    void draw() override;
    // Draws the cube turned with the whole board by `orientation` about the world origin: a black
    // shell at full size when the render data has an outline, the coloured cube inside it.
    void drawUnder(const kit::Quatf& orientation);
    // Advances the fade of a matched cube: it tumbles at one radian per second about all three axes
    // and shrinks linearly to nothing over dyingDuration. A living cube does nothing.
    void update(float dt) override;

    std::int32_t gridX;
    std::int32_t gridY;
    std::int32_t gridZ;
    std::int32_t colorIndex;
    bool alive = true;
    float dyingTime = 0;
    float dyingDuration = 0.5f;
};

}  // namespace trov
