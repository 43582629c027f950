#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "kit/font.h"
#include "kit/opengl.h"
#include "kit/resources.h"
#include "overlay.h"
#include "stats.h"

namespace {

class Overlay : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The loop's counters are globals; start every case from closed windows.
        gFrameCount = gFrameClock = gUpdateCount = gUpdateClock = 0;
    }

    // The overlay's line n (1 to 7) without its newline.
    static std::string line(int n) {
        const std::string text = trov::debugOverlayText();
        std::size_t start = 0;
        for (int i = 1; i < n; ++i) start = text.find('\n', start) + 1;
        return text.substr(start, text.find('\n', start) - start);
    }

    // The frame's back buffer, rows from the top.
    static std::vector<std::uint8_t> readFrame() {
        const int w = kit::app::getWindowWidth(), h = kit::app::getWindowHeight();
        std::vector<std::uint8_t> up(std::size_t(w) * h * 4), rows(up.size());
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        for (int y = 0; y < h; ++y)
            std::copy_n(&up[std::size_t(h - 1 - y) * w * 4], w * 4, &rows[std::size_t(y) * w * 4]);
        return rows;
    }

    // One drawn frame with the overlay on or off, read back.
    std::vector<std::uint8_t> frameWithOverlay(bool on) {
        gGame->showDebugOverlay = on;
        drawFrame(0);
        return readFrame();
    }
};

}  // namespace

TEST(StatsRecord, StartsAtZeroAndWithoutAWindowOnlyCounts) {
    Stats s;
    EXPECT_FALSE(s.font);
    EXPECT_EQ(s.textBox, kit::Rectf());
    for (float v : {s.framesPerSecond, s.updatesPerSecond, s.msPerFrame}) EXPECT_EQ(v, 0);
    for (std::int32_t v : {s.triangleCount, s.vertexCount, s.rigidBodies}) EXPECT_EQ(v, 0);
}

TEST_F(Overlay, SevenLinesBeforeTheFirstMeasuringWindowsClose) {
    // Counts as the meshes and bodies left them; set here so the text is known to the character.
    const std::int32_t triangles = gStats->triangleCount, vertices = gStats->vertexCount, bodies = gStats->rigidBodies;
    gStats->triangleCount = 1452;
    gStats->vertexCount = 2904;
    gStats->rigidBodies = 1;
    EXPECT_EQ(trov::debugOverlayText(),
              "Frames Per Second: 0.00\n"
              "Updates Per Second: 0.00\n"
              "Ms Per Frame: 0.0000\n"
              "Triangle Count: 1452\n"
              "Vertex Count: 2904\n"
              "Rigid Bodies: 1\n"
              "Game State: TITLE\n");
    gStats->triangleCount = triangles;
    gStats->vertexCount = vertices;
    gStats->rigidBodies = bodies;
}

TEST_F(Overlay, RatesShowTheLastClosedWindows) {
    // 1001 frames of 1 ms: both windows close on their 1001st count.
    for (int i = 0; i < 1001; ++i) update(1);
    EXPECT_EQ(line(1), "Frames Per Second: 1001.00");
    EXPECT_EQ(line(2), "Updates Per Second: 1001.00");
    EXPECT_EQ(line(3), "Ms Per Frame: 0.9990");

    // 60 frames in just over a second; the steps of the next window are still being counted.
    gFrameCount = gFrameClock = 0;
    for (int i = 0; i < 59; ++i) update(16);
    EXPECT_EQ(line(1), "Frames Per Second: 1001.00") << "the window is still open";
    update(60);
    EXPECT_EQ(line(1), "Frames Per Second: 60.00");
    EXPECT_EQ(line(3), "Ms Per Frame: 16.6667");
    EXPECT_EQ(line(2), "Updates Per Second: 1001.00");
}

TEST_F(Overlay, LastLineNamesTheState) {
    const char* names[] = {"TITLE", "RULES", "READY", "PLAYING", "P1_WINS", "P2_WINS", "CREDITS"};
    for (std::int32_t s = TITLE; s <= CREDITS; ++s) {
        gGame->state = s;
        EXPECT_EQ(line(7), std::string("Game State: ") + names[s]);
    }
    gGame->state = TITLE;
}

TEST_F(Overlay, FontAndBoxAreMadeFromTheEmbeddedFontAndTheStartUpWindow) {
    kit::DataSourceRef data = kit::app::loadResource("../resources/ProggySquare.ttf", 129, "CI_FONT");
    const kit::Font face(data, 24);
    ASSERT_TRUE(gStats->font);
    EXPECT_EQ(gStats->font->getAscent(), face.getAscent());
    EXPECT_EQ(gStats->textBox, kit::Rectf(40, face.getAscent() + 20, 1280, 720));
    ASSERT_EQ(gStats->font->getTextures().size(), 1u);
    EXPECT_EQ(gStats->font->getTextures()[0].getWidth(), 1024);
    for (char c : trov::debugOverlayText())
        if (c != '\n') {
            EXPECT_TRUE(gStats->font->hasGlyph(char32_t(c))) << "no glyph for '" << c << "'";
        }
}

TEST_F(Overlay, DrawnInWhiteOverTheTitleScreenOnlyWhenSwitchedOn) {
    const int w = 1280;
    const std::vector<std::uint8_t> off = frameWithOverlay(false);
    const std::vector<std::uint8_t> on = frameWithOverlay(true);
    auto px = [w](const std::vector<std::uint8_t>& f, int x, int y) { return &f[(std::size_t(y) * w + x) * 4]; };
    auto white = [](const std::uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };

    // Left of and above the title picture (136, 108, 1144, 612): the start of the first lines.
    const int top = int(gStats->textBox.y1);
    int whiteOff = 0, whiteOn = 0;
    for (int y = top; y < 108; ++y)
        for (int x = 40; x < 136; ++x) whiteOff += white(px(off, x, y)), whiteOn += white(px(on, x, y));
    EXPECT_EQ(whiteOff, 0);
    EXPECT_GT(whiteOn, 100);

    // Everything the overlay changed lies in its seven lines and is brighter than before.
    const int bottom = top + 7 * int(gStats->font->getFont().getLineHeight());
    int changed = 0, outside = 0, darker = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t *a = px(off, x, y), *b = px(on, x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
            ++changed;
            outside += x < 40 || y < top || y >= bottom;
            darker += b[0] < a[0] || b[1] < a[1] || b[2] < a[2];
        }
    EXPECT_GT(changed, whiteOn);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(darker, 0);

    // The overlay leaves blending off, depth test and writes on and the colour white.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    GLfloat colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
}

TEST_F(Overlay, DuringPlayItIsSqueezedIntoTheRightHalf) {
    gGame->state = PLAYING;
    const std::vector<std::uint8_t> off = frameWithOverlay(false);
    const std::vector<std::uint8_t> on = frameWithOverlay(true);
    int minX = 1280, changed = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const std::size_t i = (std::size_t(y) * 1280 + x) * 4;
            if (off[i] != on[i] || off[i + 1] != on[i + 1] || off[i + 2] != on[i + 2])
                ++changed, minX = std::min(minX, x);
        }
    EXPECT_GT(changed, 0);
    // The frame leaves the right-half viewport; whole-window matrices put x = 40 at 640 + 20.
    EXPECT_GE(minX, 660);
    gGame->state = TITLE;
}
