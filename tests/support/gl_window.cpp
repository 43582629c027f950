#include "gl_window.h"

#include <epoxy/gl.h>
#include <png.h>

#include <cstdlib>
#include <sstream>
#include <vector>

// The graphics and windowing drivers unload each other when a window closes; what they leak then
// shows in leak reports as "unknown module", which no suppression can name. Keeping every library
// loaded until the process ends lets the reports name the driver, and the suppressions apply.
extern "C" int dlclose(void*) { return 0; }

namespace testing_support {

Rgba readPixel(int x, int y) {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    int height = kit::app::getWindowHeight();
    std::uint8_t p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

bool near(const Rgba& a, const Rgba& b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string describe(const Rgba& p) {
    std::ostringstream out;
    out << '(' << p[0] << ", " << p[1] << ", " << p[2] << ')';
    return out.str();
}

void saveFrame(const std::string& path) {
    int w = kit::app::getWindowWidth(), h = kit::app::getWindowHeight();
    std::vector<std::uint8_t> rows(std::size_t(w) * h * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(w);
    image.height = unsigned(h);
    image.format = PNG_FORMAT_RGBA;
    // GL rows run from the bottom; a negative stride tells libpng the buffer is bottom-up.
    png_image_write_to_file(&image, path.c_str(), 0, rows.data(), -w * 4, nullptr);
}

LaunchedApp::LaunchedApp(kit::app::AppBasic* app, int antiAliasing, const char* name)
    : launch_(std::make_unique<kit::app::Launch>(app, std::make_shared<kit::app::RendererGl>(antiAliasing), name)) {}

LaunchedApp::~LaunchedApp() {
    finish();
    launch_.reset();
}

void LaunchedApp::finish() {
    if (finished_) return;
    finished_ = true;
    launch_->finish();
}

namespace {

class BareApp : public kit::app::AppBasic {
public:
    BareApp(int w, int h) : w_(w), h_(h) {}
    void prepareSettings(Settings* s) override { s->setWindowSize(w_, h_); }

private:
    int w_, h_;
};

}  // namespace

GlWindow::GlWindow(int width, int height) : launched_(new BareApp(width, height)) {}

}  // namespace testing_support
