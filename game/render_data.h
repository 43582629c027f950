// The look of a drawable thing: its mesh, colour, optional texture, outline and sprite clock.
#pragma once

#include <cstdint>

#include "kit/math.h"
#include "kit/mesh.h"
#include "kit/resources.h"
#include "kit/texture.h"

// A sheet of equally sized animation frames, numbered row by row from 0 at the origin of the
// texture coordinates. Whoever attaches one keeps columns at least 1.
struct SpriteSheet {
    kit::gl::Texture texture;  // gives the sheet's size in pixels
    std::uint32_t columns = 1;
    std::uint32_t frameWidth = 0;
    std::uint32_t frameHeight = 0;
};

namespace trov {

class RenderData {
public:
    // Parses the OBJ mesh source and, when the texture source is not empty, decodes and uploads its
    // image (so a GL context must be current), then adds the mesh's vertex and triangle counts to
    // gStats. Throws the kit's exception for a mesh or image that cannot be read; nothing has been
    // counted then.
    RenderData(const kit::DataSourceRef& meshSource, const kit::ColorA& color, const kit::DataSourceRef& textureSource);
    // Takes the counts back from gStats.
    virtual ~RenderData();
    RenderData(const RenderData&) = delete;
    RenderData& operator=(const RenderData&) = delete;

    // Advances the sprite clock by dt seconds, wrapping it by the animation's period; only while a
    // sprite sheet is attached.
    void update(float dt);

    kit::TriMesh mesh;
    kit::ColorA color;
    kit::gl::Texture texture;
    SpriteSheet* spriteSheet = nullptr;  // not owned
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
    float frameDuration = 1.0f;  // seconds a frame
    float animTime = 0.0f;       // seconds
    // Above 0: a black outline is drawn at the full scale and the coloured mesh at (1 - outline) of it.
    float outline = 0.0f;

private:
    // What the mesh adds to gStats while the instance lives.
    std::int32_t vertexCount() const;
    std::int32_t triangleCount() const;
};

}  // namespace trov

// Draws the render data (not null) at the pose, translate then rotate then scale, with the current
// camera matrices. Without a sprite sheet: the black outline pass when outline is above 0, the mesh
// wound the other way so that only its far side shows, then the coloured pass in the colour, or in
// white under the texture when there is one and the mesh has texture coordinates; both passes cull
// back faces. With a sprite sheet: the current frame of the texture, in white. Leaves the colour it
// set last current.
void drawRenderData(trov::RenderData* data, const kit::Vec3f& position, const kit::Quatf& rotation,
                    const kit::Vec3f& scale);

namespace trov {

// The outline and coloured passes of drawRenderData without a sprite sheet. With `boardTurn` (may be
// null) applied first in both passes, so a board cube placed relative to the board's centre turns
// with the whole board about the world origin.
void drawMeshPasses(RenderData* data, const kit::Quatf* boardTurn, const kit::Vec3f& position,
                    const kit::Quatf& rotation, const kit::Vec3f& scale);

// Draws the mesh with the current matrices in its own colour; with a texture and texture
// coordinates, under the texture in the grey `textureBrightness` instead (1 is white). Leaves the
// colour it drew in current.
void drawMesh(RenderData* data, float textureBrightness);

}  // namespace trov

// The size of one frame of the sheet in texture coordinates.
kit::Vec2f spriteFrameSize(SpriteSheet* sheet);
