/*
 * Checks the app layer over SDL: a Recorder app is launched in a window, SDL events are queued and
 * dispatched, and the test watches the app's hooks, the window's signals and the window's size.
 * Recorder counts setup, resize and shutdown calls and keeps the codes its own keyDown receives,
 * so the lifecycle order and where a handled event stops can both be seen. Further tests swap the
 * app clock and the console, and keep a window reference past the app's end.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "gl_window.h"
#include "kit/app.h"
#include "kit/signals.h"

using namespace kit::app;

namespace {

// prepareSettings asks for a 400x300 window, the size the launch and fullscreen tests expect back.
struct Recorder : AppBasic {
    std::vector<int> ownKeys;
    int setups = 0, resizes = 0, shutdowns = 0;
    void prepareSettings(Settings* s) override { s->setWindowSize(400, 300); }
    void setup() override { ++setups; }
    void resize() override { ++resizes; }
    void shutdown() override { ++shutdowns; }
    void keyDown(KeyEvent e) override { ownKeys.push_back(e.getCode()); }
};

}  // namespace

TEST(Launch, RunsSettingsSetupAndOneResizeThenShutdownOnce) {
    auto* app = new Recorder();
    testing_support::LaunchedApp launched(app);
    EXPECT_EQ(app->setups, 1);
    EXPECT_EQ(app->resizes, 1);
    EXPECT_EQ(getWindowWidth(), 400);
    EXPECT_EQ(getWindowHeight(), 300);
    EXPECT_FLOAT_EQ(getWindow()->getContentScale(), 1.0f);
    EXPECT_TRUE(launched.launch().frame());
    launched.finish();
    EXPECT_EQ(app->shutdowns, 1);
}

// Letters give their lowercase code whatever shift or caps lock says, so 'a' with shift is 97.
// Digits, brackets, tab, escape and space keep their ASCII codes, while the arrows and F1 map to
// 273..276 and 282.
TEST(Launch, KeysArriveWithTheKitsCodes) {
    auto* app = new Recorder();
    testing_support::LaunchedApp launched(app);
    std::vector<int> codes;
    getWindow()->connectKeyDown([&](KeyEvent& e) { codes.push_back(e.getCode()); });
    struct Row {
        SDL_Keycode sym;
        Uint16 mod;
        int code;
    } rows[] = {{SDLK_a, KMOD_NONE, 97},
                {SDLK_a, KMOD_LSHIFT, 97},
                {SDLK_w, KMOD_CAPS, 119},
                {SDLK_1, KMOD_NONE, 49},
                {SDLK_2, KMOD_NONE, 50},
                {SDLK_LEFTBRACKET, KMOD_NONE, 91},
                {SDLK_RIGHTBRACKET, KMOD_NONE, 93},
                {SDLK_TAB, KMOD_NONE, 9},
                {SDLK_ESCAPE, KMOD_NONE, 27},
                {SDLK_SPACE, KMOD_NONE, 32},
                {SDLK_UP, KMOD_NONE, 273},
                {SDLK_DOWN, KMOD_NONE, 274},
                {SDLK_RIGHT, KMOD_NONE, 275},
                {SDLK_LEFT, KMOD_NONE, 276},
                {SDLK_F1, KMOD_NONE, 282}};
    for (const Row& r : rows) testing_support::queueKeyEvent(true, r.sym, r.mod);
    launched.launch().dispatchEvents();
    ASSERT_EQ(codes.size(), std::size(rows));
    for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], rows[i].code) << "row " << i;
}

// Handlers run in connection order. When the second marks 'x' handled, the third handler and the
// app's own keyDown are skipped, so only 'y' reaches ownKeys.
TEST(Launch, SignalsRunInOrderUntilAnEventIsHandledThenTheAppsOwnHandler) {
    auto* app = new Recorder();
    testing_support::LaunchedApp launched(app);
    std::vector<std::string> calls;
    getWindow()->connectKeyDown([&](KeyEvent&) { calls.push_back("first"); });
    getWindow()->connectKeyDown([&](KeyEvent& e) {
        calls.push_back("second");
        if (e.getCode() == 'x') e.setHandled();
    });
    getWindow()->connectKeyDown([&](KeyEvent&) { calls.push_back("third"); });
    testing_support::queueKeyEvent(true, SDLK_y);
    testing_support::queueKeyEvent(true, SDLK_x);
    launched.launch().dispatchEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third", "first", "second"}));
    EXPECT_EQ(app->ownKeys, std::vector<int>{'y'});
}

// The close event, addressed to the current GL window, sets the quit request on dispatch. The next
// frame() then returns false.
TEST(Launch, ClosingTheWindowEndsTheLoopAfterTheFrame) {
    auto* app = new Recorder();
    testing_support::LaunchedApp launched(app);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
    launched.launch().dispatchEvents();
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_FALSE(launched.launch().frame());
}

// Asking for the mode already in force does nothing and causes no resize. Twenty alternating
// switches must finish within a second. isFullScreen reports each requested mode at once, and an
// even number of switches ends windowed.
TEST(Launch, FullScreenSwitchesOnlyWhenTheFlagDiffersAndNeverWaits) {
    auto* app = new Recorder();
    testing_support::LaunchedApp launched(app);
    WindowRef w = getWindow();
    int resizesBefore = app->resizes;
    w->setFullScreen(false);
    launched.launch().dispatchEvents();
    EXPECT_FALSE(w->isFullScreen());
    EXPECT_EQ(app->resizes, resizesBefore);
    // Twenty switches, each handed to the window system, come back at once: none waits for its
    // answer.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        w->setFullScreen(i % 2 == 0);
        EXPECT_EQ(w->isFullScreen(), i % 2 == 0) << "the mode asked for, at once";
        launched.launch().dispatchEvents();
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 1.0);
    EXPECT_FALSE(w->isFullScreen());
    // The size is the one the window really has, as the window system reports it: without a window
    // manager (the virtual display) the kit itself places the window over the display.
    w->setFullScreen(true);
    EXPECT_TRUE(w->isFullScreen());
    testing_support::dispatchFor(launched.launch(), 0.3);
    const auto real = testing_support::windowSystemSize();
    EXPECT_EQ(getWindowWidth(), real[0]);
    EXPECT_EQ(getWindowHeight(), real[1]);
    w->setFullScreen(false);
    testing_support::dispatchFor(launched.launch(), 0.3);
    EXPECT_FALSE(w->isFullScreen());
    EXPECT_EQ(getWindowWidth(), 400);
    EXPECT_EQ(getWindowHeight(), 300);
}

// Each size the window system reports is read back and causes exactly one resize, so three sizes
// add three. This holds even though the last size equals the starting 400x300.
TEST(Launch, ANewSizeFromTheWindowSystemIsReadAndReportedOnce) {
    auto* app = new Recorder();
    testing_support::LaunchedApp launched(app);
    const int before = app->resizes;
    for (auto [w, h] : {std::pair{640, 180}, {300, 900}, {400, 300}}) {
        ASSERT_TRUE(testing_support::resizeWindow(launched.launch(), w, h)) << w << "x" << h;
        testing_support::dispatchFor(launched.launch(), 0.1);
        EXPECT_EQ(testing_support::windowSystemSize(), (std::array<int, 2>{w, h}));
    }
    EXPECT_EQ(app->resizes, before + 3);
}

// 16 samples are asked for, and the renderer may settle for fewer, from 0 up to 16.
// samplesForLevel turns level 5 into 16 and level 2 into 4.
TEST(Launch, AntialiasingFallsBackToWhatTheDriverOffers) {
    auto renderer = std::make_shared<RendererGl>(RendererGl::AA_MSAA_16);
    Launch launch(new Recorder(), renderer, "test::App");
    EXPECT_LE(renderer->getSamples(), 16);
    EXPECT_GE(renderer->getSamples(), 0);
    launch.finish();
    EXPECT_EQ(RendererGl::samplesForLevel(5), 16);
    EXPECT_EQ(RendererGl::samplesForLevel(2), 4);
}

// Elapsed time is measured from the app's construction using the installed clock: 100 at
// construction and 100.25 later gives 0.25. Passing nullptr goes back to the real clock, which
// reads near zero for a new app.
TEST(App, ElapsedSecondsComeFromTheReplaceableClock) {
    double now = 100.0;
    App::setClock([&] { return now; });
    auto* app = new Recorder();
    now = 100.25;
    EXPECT_DOUBLE_EQ(app->getElapsedSeconds(), 0.25);
    delete app;
    App::setClock(nullptr);
    auto* real = new Recorder();
    double a = real->getElapsedSeconds(), b = real->getElapsedSeconds();
    EXPECT_GE(b, a);
    EXPECT_LT(a, 1.0);
    delete real;
}

// console() writes to the stream set by setConsole until nullptr is set again.
TEST(App, ConsoleCanBeCaptured) {
    std::ostringstream out;
    setConsole(&out);
    console() << "Only 2 players are supported!" << std::endl;
    setConsole(nullptr);
    EXPECT_EQ(out.str(), "Only 2 players are supported!\n");
}

// The WindowRef outlives the launched app. Any later use of it throws ExcInvalidWindow with the
// message "Invalid Window".
TEST(Window, GoneWindowRefusesWork) {
    WindowRef kept;
    {
        testing_support::LaunchedApp launched(new Recorder());
        kept = getWindow();
    }
    try {
        kept->setFullScreen(true);
        ADD_FAILURE() << "no exception";
    } catch (const ExcInvalidWindow& e) {
        EXPECT_STREQ(e.what(), "Invalid Window");
    }
}
