#include "render_data.h"

#include "globals.h"
#include "kit/gl.h"
#include "kit/opengl.h"
#include "stats.h"

using namespace kit;

namespace trov {

RenderData::RenderData(const DataSourceRef& meshSource, const ColorA& color_, const DataSourceRef& textureSource)
    : color(color_) {
    ObjLoader loader(meshSource, true);
    loader.load(&mesh);
    if (textureSource) {
        texture = gl::Texture(loadImage(textureSource));
        texture.setMinFilter(GL_NEAREST);
        texture.setMagFilter(GL_NEAREST);
    }
    gStats->vertexCount += vertexCount();
    gStats->triangleCount += triangleCount();
}

// The mesh never changes after construction, so this takes back exactly what the constructor added.
RenderData::~RenderData() {
    gStats->vertexCount -= vertexCount();
    gStats->triangleCount -= triangleCount();
}

std::int32_t RenderData::vertexCount() const { return std::int32_t(mesh.getNumVertices()); }

std::int32_t RenderData::triangleCount() const { return std::int32_t(mesh.getNumIndices() / 3); }

void RenderData::update(float dt) {
    if (!spriteSheet) return;
    animTime = animTime + dt;
    auto period = [this] { return float(lastFrame - firstFrame + 1) * frameDuration; };
    // A period that is not positive cannot wrap the clock; without this test it would never end.
    while (period() > 0 && animTime > period()) animTime = animTime - period();
}

}  // namespace trov

Vec2f spriteFrameSize(SpriteSheet* sheet) {
    return Vec2f(float(double(sheet->frameWidth) / double(sheet->texture.getWidth())),
                 float(double(sheet->frameHeight) / double(sheet->texture.getHeight())));
}

namespace {

void drawSprite(trov::RenderData* data, const Vec3f& position, const Quatf& rotation, const Vec3f& scale) {
    SpriteSheet* sheet = data->spriteSheet;
    gl::pushMatrices();
    glColor4f(1, 1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    gl::translate(position);
    gl::rotate(rotation);
    gl::scale(scale);
    glEnable(GL_TEXTURE_2D);
    data->texture.enableAndBind();

    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    // Straight GL calls: the kit's scale and translate work on the model-view matrix, and here the
    // texture matrix is current.
    const Vec2f size = spriteFrameSize(sheet);
    glScalef(size.x, size.y, 1);
    const std::uint32_t frame = std::uint32_t(std::int32_t(data->animTime / data->frameDuration) + data->firstFrame);
    const std::uint32_t column = frame % sheet->columns, row = frame / sheet->columns;
    glTranslatef(float(column), float(row), 0);

    gl::draw(data->mesh);

    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    data->texture.disable();
    data->texture.unbind(0);
    glMatrixMode(GL_MODELVIEW);
    gl::popMatrices();
}

}  // namespace

void drawRenderData(trov::RenderData* data, const Vec3f& position, const Quatf& rotation, const Vec3f& scale) {
    if (data->spriteSheet)
        drawSprite(data, position, rotation, scale);
    else
        trov::drawMeshPasses(data, nullptr, position, rotation, scale);
}

namespace trov {

void drawMeshPasses(RenderData* data, const Quatf* boardTurn, const Vec3f& position, const Quatf& rotation,
                    const Vec3f& scale) {
    auto place = [&](const Vec3f& s) {
        if (boardTurn) gl::rotate(*boardTurn);
        gl::translate(position);
        gl::rotate(rotation);
        gl::scale(s);
    };
    // Only the model-view matrix changes in here, so only it is saved: pushing and popping the
    // projection as well would leave the same matrices but make the driver take up the projection
    // again for every draw.
    gl::pushModelView();
    // Both passes cull back faces, so that only arrays change from draw to draw; the shell shows its
    // far side by being wound the other way.
    glCullFace(GL_BACK);
    if (data->outline > 0) {
        // Only the inner side shows: a black shell behind the coloured mesh.
        gl::pushModelView();
        place(scale);
        gl::drawInColour(data->mesh, ColorA(0, 0, 0, 1), gl::Faces::Back);
        gl::popModelView();
    }
    const float inner = 1 - data->outline;
    place(Vec3f(scale.x * inner, scale.y * inner, scale.z * inner));
    drawMesh(data, 1.0f);
    gl::popModelView();
}

void drawMesh(RenderData* data, float textureBrightness) {
    // A texture on a mesh without texture coordinates would only paint one texel over it: not bound.
    const bool textured = data->texture && data->mesh.hasTexCoords();
    if (!textured) {
        gl::drawInColour(data->mesh, data->color, gl::Faces::Front);
        return;
    }
    glColor4f(textureBrightness, textureBrightness, textureBrightness, 1);
    glEnable(GL_TEXTURE_2D);
    data->texture.enableAndBind();
    gl::draw(data->mesh);
    data->texture.disable();
    data->texture.unbind(0);
}

}  // namespace trov
