/*
 * Checks the game loop's timing against the fixture's hand-moved clock. Each frame turns the whole
 * milliseconds that passed into one-millisecond steps, at most sixteen per frame, while the frame
 * clock and the per-second statistics count the full frame time. Steps are counted through the
 * credits clock, which advances only in CREDITS, and the same clock drives the two-second quit
 * from the credits screen. Other tests cover the wrap of the 32-bit millisecond reading and the
 * state of a fresh launch.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game_fixture.h"
#include "stats.h"

namespace {

class Loop : public GameFixture {
protected:
    // Steps run so far, counted on the credits clock, which advances by one step's time per step.
    long stepsOnCredits() const { return std::lround(gGame->creditsTime / double(0.001f)); }
};

}  // namespace

TEST_F(Loop, FramesRunTheirWholeMillisecondsInStepsUpToSixteen) {
    gGame->state = CREDITS;
    gGame->creditsTime = 0;
    struct Row {
        double ms;
        long steps;
    } rows[] = {{0, 0}, {1, 1}, {5, 5}, {16, 16}, {17, 16}, {100, 16}, {0, 0}, {0.4, 0}, {0.6, 1}};
    long total = 0;
    for (const Row& r : rows) {
        float framesBefore = gFrameCount;
        update(r.ms);
        total += r.steps;
        EXPECT_EQ(stepsOnCredits(), total) << "frame of " << r.ms << " ms";
        // Zero pending steps after 17 ms and 100 ms frames means the steps past sixteen are
        // dropped, not carried into the next frame.
        EXPECT_EQ(gPendingSteps, 0u);
        EXPECT_EQ(gFrameCount, framesBefore + 1) << "every frame counts, even without steps";
    }
}

TEST_F(Loop, FrameClockKeepsTheTimeThatTheStepLimitDrops) {
    gFrameClock = 0;
    gFrameCount = 0;
    update(100);
    // All 100 ms count toward the frame clock, though only 16 steps ran.
    EXPECT_FLOAT_EQ(gFrameClock, float(100 * double(0.001f)));
    update(17);
    EXPECT_FLOAT_EQ(gFrameClock, float(100 * double(0.001f)) + float(17 * double(0.001f)));
}

TEST_F(Loop, EveryStepWindowHoldsAThousandAndOneSteps) {
    EXPECT_EQ(gStats->updatesPerSecond, 0);
    EXPECT_EQ(gStats->framesPerSecond, 0);
    gUpdateClock = gUpdateCount = gFrameClock = gFrameCount = 0;
    for (int i = 0; i < 1000; ++i) update(1);
    EXPECT_EQ(gStats->updatesPerSecond, 0) << "the first window is still open";
    // The 1001st step closes the window, reports 1001 and resets the step count to zero.
    update(1);
    EXPECT_EQ(gStats->updatesPerSecond, 1001);
    EXPECT_EQ(gStats->framesPerSecond, 1001);
    EXPECT_EQ(gUpdateCount, 0);
    // Slow frames make no difference to the step window: it counts game time.
    for (int i = 0; i < 1001 / 16 + 1; ++i) update(50);
    EXPECT_EQ(gStats->updatesPerSecond, 1001);
}

TEST_F(Loop, SteadyFrameRatesCloseTheirWindowOnTheFirstSumAtOrAboveOneSecond) {
    struct Row {
        double ms;
        int frames;
    } rows[] = {{16, 63}, {17, 59}};
    for (const Row& r : rows) {
        gFrameClock = gFrameCount = 0;
        gStats->framesPerSecond = 0;
        // At 16 ms, 62 frames sum to 992 ms and the 63rd reaches 1008; at 17 ms, 58 frames sum to
        // 986 and the 59th reaches 1003.
        for (int i = 1; i < r.frames; ++i) update(r.ms);
        EXPECT_EQ(gStats->framesPerSecond, 0) << r.ms << " ms: still open after " << r.frames - 1;
        update(r.ms);
        EXPECT_EQ(gStats->framesPerSecond, float(r.frames)) << r.ms << " ms";
        EXPECT_EQ(gStats->msPerFrame, 1000.0f / float(r.frames));
        EXPECT_EQ(gFrameClock, 0);
    }
}

TEST_F(Loop, MillisecondReadingWrapsWithoutLosingTheDelta) {
    gGame->state = CREDITS;
    // Six milliseconds below a boundary, then ten more: across the sign of the 32-bit reading
    // (24.8 days) and across its wrap (49.7 days).
    struct Row {
        double seconds;
        std::int32_t before, after;
    } rows[] = {
        {2147483.6425, 2147483642, -2147483644},
        {4294967.2905, -6, 4},
    };
    for (const Row& r : rows) {
        // 2147483.6425 s is 2147483642.5 ms, read as 2147483642, six below 2^31, and ten more wrap
        // to -2147483644; 4294967.2905 s reads 4294967290, which is -6 as 32 bits, and ten more
        // give 4.
        now = r.seconds;
        gApp->update();
        EXPECT_EQ(gLastTimeMs, r.before) << r.seconds << " s";
        double before = gGame->creditsTime;
        // Cleared so the frame clock shows only the 10 ms frame and not the jump made by the
        // update above.
        gFrameClock = 0;
        update(10);
        EXPECT_EQ(gLastTimeMs, r.after) << r.seconds << " s";
        EXPECT_EQ(std::lround((gGame->creditsTime - before) / double(0.001f)), 10) << r.seconds << " s: steps run";
        EXPECT_NEAR(gFrameClock, 0.01f, 1e-6f) << r.seconds << " s: frame time counted";
        gGame->creditsTime = 0;
    }
}

TEST_F(Loop, QuitAskedMidFrameLetsTheFrameFinish) {
    gGame->state = CREDITS;
    // Three and a half steps short of two seconds: the fourth step reaches it.
    gGame->creditsTime = 2.0 - 3.5 * double(0.001f);
    double before = gGame->creditsTime;
    // The frame reports false because the quit was asked during its steps.
    EXPECT_FALSE(frame(16));
    EXPECT_TRUE(gApp->isQuitRequested());
    EXPECT_EQ(std::lround((gGame->creditsTime - before) / double(0.001f)), 16) << "steps 5 to 16 still ran";
}

TEST_F(Loop, CreditsQuitInTheTwoThousandthStepSummedOverVisits) {
    gGame->state = CREDITS;
    for (int i = 0; i < 1500; ++i) update(1);
    EXPECT_FALSE(gApp->isQuitRequested());
    gGame->state = READY;  // as r does
    for (int i = 0; i < 300; ++i) update(1);
    EXPECT_NEAR(gGame->creditsTime, 1.5, 1e-6);
    gGame->state = CREDITS;
    for (int i = 0; i < 499; ++i) update(1);
    EXPECT_FALSE(gApp->isQuitRequested()) << "1999 steps on the credits";
    update(1);
    EXPECT_TRUE(gApp->isQuitRequested()) << "the 2000th";
}

TEST_F(Loop, RecordStartsOnTheTitleScreenInAWindowedWindow) {
    EXPECT_EQ(gGame->state, TITLE);
    EXPECT_FALSE(gGame->fullScreen);
    EXPECT_FALSE(gGame->showDebugOverlay);
    EXPECT_FALSE(gGame->wireframe);
    EXPECT_FALSE(gApp->getWindow()->isFullScreen());
    // The framebuffer matches the 1280x720 window and has 4 samples from launch.
    EXPECT_EQ(gGame->fbo.getWidth(), 1280);
    EXPECT_EQ(gGame->fbo.getHeight(), 720);
    EXPECT_EQ(gGame->fboFormat.getSamples(), 4);
    EXPECT_TRUE(gGame->shader);
    EXPECT_EQ(gGame->titleTexture.getWidth(), 1024);
    EXPECT_EQ(gGame->titleTexture.getHeight(), 512);
    EXPECT_EQ(gGame->winnerTexture.getWidth(), 512);
    EXPECT_EQ(gGame->winnerTexture.getHeight(), 1024);
}
