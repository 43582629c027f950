// The application object and its fixed-step loop.
#pragma once

#include "globals.h"
#include "kit/app.h"

namespace trov {

class App : public kit::app::AppBasic {
public:
    void setup() override;
    void shutdown() override;
    void update() override;
    void draw() override;
    void resize() override;
    void prepareSettings(Settings* settings) override;
};

}  // namespace trov
