#include "game.h"

#include <future>

#include <btBulletDynamicsCommon.h>

#include "kit/app.h"
#include "kit/resources.h"
#include "kit/texture.h"
#include "objects.h"
#include "player.h"
#include "view.h"
#include "world.h"

using namespace kit;

namespace {

// The six pictures are decoded on threads of their own while the board and the frame buffer are
// made; each is uploaded on this thread, in its turn, and its pixels freed right after.
std::future<ImageSourceRef> decodePicture(const char* name, int id) {
    return std::async(std::launch::async, [name, id] { return loadImage(app::loadResource(name, id, "CI_TEX")); });
}

gl::Texture upload(std::future<ImageSourceRef>& decoded) { return gl::Texture(decoded.get(), gl::Texture::Format()); }

}  // namespace

Game::Game() {
    std::future<ImageSourceRef> title = decodePicture("../resources/title.png", 142);
    std::future<ImageSourceRef> rules = decodePicture("../resources/rules.png", 143);
    std::future<ImageSourceRef> ready = decodePicture("../resources/ready.png", 144);
    std::future<ImageSourceRef> winner = decodePicture("../resources/winner.png", 145);
    std::future<ImageSourceRef> loser = decodePicture("../resources/loser.png", 146);
    std::future<ImageSourceRef> credits = decodePicture("../resources/credits.png", 147);

    // A picture, a sound or the shader that cannot be loaded leaves the constructor: the players and
    // the board go with it (the pictures and the frame buffer free themselves).
    try {
        // One perspective for both players, with the aspect of the half window at start (fitToWindow
        // follows the window's later sizes).
        CameraPersp camera;
        const float aspect = trov::halfWindowAspect(app::getWindowWidth(), app::getWindowHeight());
        camera.setPerspective(trov::halfWindowFov(aspect), aspect, 1.0f, 1000.0f);
        // Player 1 looks at the board's front, player 2 at its back, both at its centre.
        player1 = new trov::Player(0);
        camera.lookAt(Vec3f(0, 0, 20), Vec3f(0, 0, 0));
        camera.setCenterOfInterestPoint(Vec3f(0, 0, 0));
        player1->cam.camera = camera;
        player1->cam.initialCamera = player1->cam.camera;
        player2 = new trov::Player(1);
        camera.lookAt(Vec3f(0, 0, -20), Vec3f(0, 0, 0));
        camera.setCenterOfInterestPoint(Vec3f(0, 0, 0));
        player2->cam.camera = camera;
        player2->cam.initialCamera = player2->cam.camera;

        state = TITLE;
        gravityOn = false;
        showDebugOverlay = false;
        fullScreen = false;
        wireframe = false;
        creditsTime = 0.0;
        setAppFullScreen(false, app::FullScreenOptions());
        gPhysicsWorld->setGravity(gravityOn ? btVector3(0, -20, 0) : btVector3(0, 0, 0));
        // After the gravity: the board's spin body must not start with any.
        world = new World();

        fboFormat.setSamples(4);
        fbo = trov::windowFbo(fboFormat);
        viewWidth = app::getWindowWidth();
        viewHeight = app::getWindowHeight();

        titleTexture = upload(title);
        rulesTexture = upload(rules);
        readyTexture = upload(ready);
        winnerTexture = upload(winner);
        loserTexture = upload(loser);
        creditsTexture = upload(credits);

        shader = gl::GlslProg(app::loadResource("../resources/vert.glsl", 190, "CI_SHADER"),
                              app::loadResource("../resources/frag.glsl", 191, "CI_SHADER"));
    } catch (...) {
        delete world;
        world = nullptr;
        delete player2;
        player2 = nullptr;
        delete player1;
        player1 = nullptr;
        throw;
    }
}

Game::~Game() {
    for (trov::ObjectData* object : objects) delete object;
    delete player1;
    delete player2;
    delete world;
    shader.reset();
    creditsTexture.reset();
    loserTexture.reset();
    winnerTexture.reset();
    readyTexture.reset();
    rulesTexture.reset();
    titleTexture.reset();
    fbo.reset();
    objects.clear();
    objects.shrink_to_fit();
}

namespace trov {

gl::Fbo windowFbo(const gl::Fbo::Format& format) {
    const float scale = app::getWindow()->getContentScale();
    return gl::Fbo(int(scale * float(app::getWindowWidth())), int(scale * float(app::getWindowHeight())), format);
}

void fitToWindow() {
    const int w = app::getWindowWidth(), h = app::getWindowHeight();
    if (w <= 0 || h <= 0 || (w == gGame->viewWidth && h == gGame->viewHeight)) return;
    const float aspect = halfWindowAspect(w, h);
    for (trov::Player* player : {gGame->player1, gGame->player2}) {
        for (CameraPersp* camera : {&player->cam.camera, &player->cam.initialCamera})
            camera->setPerspective(halfWindowFov(aspect), aspect, camera->getNearClip(), camera->getFarClip());
        player->cursorX = float(player->cursorShareX * (w / 2));
        player->cursorY = float(player->cursorShareY * h);
    }
    gGame->viewWidth = w;
    gGame->viewHeight = h;
    fitFrameBuffer();
}

void fitFrameBuffer() {
    const float scale = app::getWindow()->getContentScale();
    const int w = int(scale * float(app::getWindowWidth())), h = int(scale * float(app::getWindowHeight()));
    if (!gGame->fbo || gGame->fbo.getWidth() != w || gGame->fbo.getHeight() != h)
        gGame->fbo = windowFbo(gGame->fboFormat);
}

}  // namespace trov

void newRound() {
    gGame->world->reset();
    gGame->player1->reset();
    gGame->player2->reset();
    gGame->state = READY;
}

void stepGame(float dt) {
    for (trov::ObjectData* object : gGame->objects) object->update(dt);
    gGame->player1->update(dt);
    gGame->player2->update(dt);
    if (gGame->world) gGame->world->update(dt);
    if (gGame->state == CREDITS) {
        gGame->creditsTime += double(dt);
        // gApp, reached through the kit so that the round's rules need not know the application's class.
        if (gGame->creditsTime >= 2.0) kit::app::getApp()->quit();
    }
}
