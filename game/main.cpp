// The program's entry: the application and its renderer, handed to the kit's launch.
#include <memory>

#include "app.h"

int main() {
    auto* application = new trov::App();
    auto renderer = std::make_shared<kit::app::RendererGl>(kit::app::RendererGl::AA_MSAA_16);
    // The launch deletes the application when it is done.
    return kit::app::AppBasic::executeLaunch(application, renderer, "trov::App");
}
