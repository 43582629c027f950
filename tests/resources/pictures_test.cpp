// The lettered picture screens and the small pixel images.
#include <gtest/gtest.h>

#include <string>

#include "decode.hpp"

namespace {

using restest::generated;
using restest::readPng;

struct PictureCase {
    const char* name;
    int width, height;
    int clearFrom, clearTo;  // rows that must stay clear so the board shows (clearFrom == clearTo: none)
    bool panelled;           // the lettering lies on light translucent panels
};

// The landscape screens are shown about 1008 × 504 over the whole window, the winner and loser
// pictures 353 × 706 in one half each.
const PictureCase kPictures[] = {
    {"title.png", 1024, 512, 0, 0, false},      {"rules.png", 1024, 512, 0, 0, true},
    {"ready.png", 1024, 512, 160, 360, true},    // the new layout in the middle stays in view
    {"winner.png", 512, 1024, 200, 860, false},  // the board between the word and the hint
    {"loser.png", 512, 1024, 200, 860, false},  {"credits.png", 1024, 512, 0, 0, true},
};

constexpr int kMargin = 32;

TEST(Pictures, AreBlackLetteringOnATransparentFieldOrOnLightPanels) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.name);
        const restest::Png png = readPng(generated(c.name));
        EXPECT_TRUE(png.rgba8) << "stored as 8-bit RGBA";
        ASSERT_EQ(png.width, c.width);
        ASSERT_EQ(png.height, c.height);

        long inked = 0, edge = 0, offColour = 0, outsideMargin = 0, inClearBand = 0, offPanel = 0, panel = 0;
        for (int y = 0; y < png.height; ++y) {
            for (int x = 0; x < png.width; ++x) {
                const std::uint8_t* p = png.at(x, y);
                // Black also under transparent pixels (grey on a panelled picture): linear filtering blends
                // neighbours' colours, so any other colour there would fringe the letters or the panels.
                if (c.panelled ? (p[0] != p[1] || p[1] != p[2]) : (p[0] || p[1] || p[2])) ++offColour;
                if (!p[3]) continue;
                if (x < kMargin || y < kMargin || x >= png.width - kMargin || y >= png.height - kMargin) {
                    ++outsideMargin;
                }
                if (y >= c.clearFrom && y < c.clearTo) ++inClearBand;
                const bool lettering = !c.panelled || p[0] < 128;
                if (!lettering) {
                    ++panel;
                    continue;
                }
                ++inked;
                if (c.panelled ? p[0] > 0 : p[3] < 255) ++edge;
                // On a panel every letter has the panel's ground under it, whatever lies behind the picture.
                if (c.panelled && p[3] < 204) ++offPanel;
            }
        }
        const double area = static_cast<double>(png.width) * png.height;
        EXPECT_EQ(offColour, 0);
        EXPECT_EQ(outsideMargin, 0) << "ink within " << kMargin << " pixels of an edge";
        EXPECT_EQ(inClearBand, 0) << "ink over rows " << c.clearFrom << " to " << c.clearTo;
        EXPECT_GT(inked / area, 0.005) << "too little lettering";
        EXPECT_LT(inked / area, 0.30) << "so much ink that the board hardly shows";
        // Anti-aliased glyph edges: a good share of the inked pixels is partly covered.
        EXPECT_GT(edge, inked / 20);
        EXPECT_EQ(offPanel, 0) << "letters off their panel";
        if (c.panelled) {
            EXPECT_GT(panel, inked) << "a panel around the lettering";
        }
    }
}

// The cursors: a plus sign over rows and columns 4 to 11 with arms in rows and columns 7 and 8,
// in the player's light colour, and a one-pixel black rim around it (3 to 12).
bool inPlus(int x, int y) {
    const bool across = y >= 7 && y <= 8 && x >= 4 && x <= 11;
    const bool down = x >= 7 && x <= 8 && y >= 4 && y <= 11;
    return across || down;
}

TEST(Cursors, ArePlusSignsInThePlayersColoursWithABlackRim) {
    struct CursorCase {
        const char* name;
        std::uint8_t r, g, b;
    };
    const CursorCase cursors[] = {{"cursor_p1.png", 163, 45, 168}, {"cursor_p2.png", 85, 170, 174}};
    for (const CursorCase& c : cursors) {
        SCOPED_TRACE(c.name);
        const restest::Png png = readPng(generated(c.name));
        EXPECT_TRUE(png.rgba8);
        ASSERT_EQ(png.width, 16);
        ASSERT_EQ(png.height, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                bool rim = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) rim = rim || inPlus(x + dx, y + dy);
                }
                std::uint8_t want[4] = {0, 0, 0, 0};
                if (inPlus(x, y)) {
                    want[0] = c.r, want[1] = c.g, want[2] = c.b, want[3] = 255;
                } else if (rim) {
                    want[3] = 255;
                }
                const std::uint8_t* p = png.at(x, y);
                EXPECT_TRUE(p[0] == want[0] && p[1] == want[1] && p[2] == want[2] && p[3] == want[3])
                    << "pixel (" << x << ", " << y << ") is " << +p[0] << "," << +p[1] << "," << +p[2] << "," << +p[3]
                    << ", expected " << +want[0] << "," << +want[1] << "," << +want[2] << "," << +want[3];
            }
        }
    }
}

// The selection face: in the upper-left 6 × 6 block a white L (row 1 and column 1, from 1 to 4),
// black elsewhere in rows and columns 0 to 2, clear in the rest; mirrored into the other corners.
TEST(SelectFace, IsFourMirroredCornerBrackets) {
    const restest::Png png = readPng(generated("select_face.png"));
    EXPECT_TRUE(png.rgba8);
    ASSERT_EQ(png.width, 16);
    ASSERT_EQ(png.height, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int bx = x < 8 ? x : 15 - x, by = y < 8 ? y : 15 - y;  // folded into the upper left
            enum { kClear, kBlack, kWhite } want = kClear;
            if (bx <= 5 && by <= 5) {
                if ((by == 1 && bx >= 1 && bx <= 4) || (bx == 1 && by >= 1 && by <= 4)) {
                    want = kWhite;
                } else if (bx <= 2 || by <= 2) {
                    want = kBlack;
                }
            }
            const std::uint8_t* p = png.at(x, y);
            const std::uint8_t rgb = want == kWhite ? 255 : 0, alpha = want == kClear ? 0 : 255;
            EXPECT_TRUE(p[0] == rgb && p[1] == rgb && p[2] == rgb && p[3] == alpha)
                << "pixel (" << x << ", " << y << ") is " << +p[0] << "," << +p[1] << "," << +p[2] << "," << +p[3];
        }
    }
}

}  // namespace
