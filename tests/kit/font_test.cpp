/*
 * Checks gl::TextureFont text drawing on a real GL window: fixture tests draw into a 400x300 back
 * buffer with drawStringWrapped and read it back through Frame, whose rows run from the top like
 * the window matrices. Most checks look at the bounding box of non-black pixels, or compare two
 * whole frames byte for byte. FontTest builds its window, a 24-pixel face and a texture font in
 * member order, so the GL context exists before glyphs are uploaded. blank() resets viewport,
 * matrices, clear colour, blending and colour before each draw, so frames from separate draws are
 * comparable. Stand-alone tests cover format defaults, atlas packing, font metrics and load
 * failures.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gl_window.h"
#include "kit/font.h"
#include "kit/gl.h"
#include "kit/opengl.h"

using namespace kit;

namespace {

// Shared by the window, the viewport, the window matrices and Frame's buffer size, so all four
// always agree.
constexpr int kWidth = 400, kHeight = 300;

DataSourceRef proggy() { return app::loadResource("ProggyTiny.ttf", 1, "FONT"); }

// The back buffer, rows from the top.
struct Frame {
    std::vector<std::uint8_t> rgba;

    // glReadPixels returns the bottom row first, so the copy loop flips it: window row y = 0 is
    // taken from buffer row kHeight - 1 = 299. Pack alignment 1 keeps rows tightly packed, so the
    // buffer size computed here is exact whatever alignment was set earlier.
    static Frame read() {
        Frame f;
        std::vector<std::uint8_t> up(std::size_t(kWidth) * kHeight * 4);
        // The frame is never swapped, so what was just drawn is still in the back buffer.
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        f.rgba.resize(up.size());
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(&up[std::size_t(kHeight - 1 - y) * kWidth * 4], kWidth * 4,
                        &f.rgba[std::size_t(y) * kWidth * 4]);
        return f;
    }
    // No bounds check: x must lie in [0, kWidth) and y in [0, kHeight).
    const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * kWidth + x) * 4]; }
    // Any non-zero colour channel counts as ink; alpha is ignored because blank() clears alpha to
    // 1 everywhere.
    bool ink(int x, int y) const { return at(x, y)[0] || at(x, y)[1] || at(x, y)[2]; }
    // Byte-exact comparison of the whole frame, so even a one-level difference in a single channel
    // makes two frames unequal.
    bool operator==(const Frame&) const = default;

    struct Box {
        // Starts inverted so that the first inked pixel sets all four sides; when nothing is
        // inked, x2 stays at -1, which is below x1 = kWidth.
        int x1 = kWidth, y1 = kHeight, x2 = -1, y2 = -1;  // inclusive; empty while x2 < x1
        bool empty() const { return x2 < x1; }
    };
    // The smallest box around the ink inside rows [top, bottom).
    Box inkBox(int top = 0, int bottom = kHeight) const {
        Box b;
        // Callers must keep top >= 0 and bottom <= kHeight, because at() does not check its
        // arguments.
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (ink(x, y))
                    b.x1 = std::min(b.x1, x), b.x2 = std::max(b.x2, x), b.y1 = std::min(b.y1, y),
                    b.y2 = std::max(b.y2, y);
        return b;
    }
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { blank(); }
    void TearDown() override { font.reset(); }  // textures go while the context is still there

    // Black frame, window matrices, white, blending as text is drawn.
    void blank() {
        // The tests rely on window matrices that put y = 0 at the top, matching Frame's row order,
        // so box coordinates and pixel rows line up.
        gl::setViewport(Area(0, 0, kWidth, kHeight));
        gl::setMatricesWindow(kWidth, kHeight, true);
        gl::clear(ColorA(0, 0, 0, 1), true);
        // Depth reads are turned off so that leftover depth state cannot reject glyph quads.
        gl::disableDepthRead();
        // false selects straight-alpha blending (source alpha, one minus source alpha); the
        // premultiplied test switches to true after calling blank().
        gl::enableAlphaBlending(false);
        // White, so the solid centre of each glyph reads 255 in every channel.
        glColor4f(1, 1, 1, 1);
    }
    // Every call starts from a fresh blank frame, so two calls that should draw the same text
    // produce equal Frames.
    Frame draw(const std::string& text, const Rectf& box, Vec2f offset = Vec2f(),
               gl::TextureFont::DrawOptions options = gl::TextureFont::DrawOptions()) {
        blank();
        font->drawStringWrapped(text, box, offset, options);
        return Frame::read();
    }

    // Declaration order matters: the window, and with it the GL context, must exist before the
    // face and texture font are built from it.
    testing_support::GlWindow window{kWidth, kHeight};
    Font face{proggy(), 24};
    gl::TextureFontRef font = gl::TextureFont::create(face);
};

}  // namespace

TEST(FontDefaults, FormatOptionsAndDefaultGlyphSet) {
    gl::TextureFont::Format f;
    EXPECT_EQ(f.getTextureWidth(), 1024);
    EXPECT_EQ(f.getTextureHeight(), 1024);
    EXPECT_FALSE(f.getPremultiply());
    EXPECT_FALSE(f.hasMipmapping());
    gl::TextureFont::DrawOptions o;
    EXPECT_TRUE(o.getPixelSnap());
    EXPECT_FALSE(o.getLigate());
    EXPECT_EQ(o.getScale(), 1.0f);
    EXPECT_TRUE(o.getClipHorizontal());
    EXPECT_TRUE(o.getClipVertical());

    // Multi-byte UTF-8 characters are searched for as substrings, which is why the punctuation
    // list below uses strings and not chars.
    const std::string chars = gl::TextureFont::defaultChars();
    for (char c = 'A'; c <= 'Z'; ++c) EXPECT_NE(chars.find(c), std::string::npos) << c;
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_NE(chars.find(c), std::string::npos) << c;
    for (char c = '0'; c <= '9'; ++c) EXPECT_NE(chars.find(c), std::string::npos) << c;
    for (const char* p : {" ", ".", ",", ":", "!", "?", "(", ")", "-", "\u00e9", "\u00e8", "\u00e0", "\u00fc"})
        EXPECT_NE(chars.find(p), std::string::npos) << p;
}

// Shelves fill left to right, a new shelf starts under the tallest of the last, a new page when
// a shelf would run past the bottom; empty or oversized rectangles stay off the pages.
TEST(FontAtlasPacking, ShelvesThenPagesWithABorderAroundEach) {
    // One packing case: the input sizes, the expected page count and the expected page and
    // position of each rectangle.
    struct Row {
        const char* what;
        std::vector<gl::AtlasSize> sizes;
        int pageCount;
        std::vector<gl::AtlasPlace> places;
    };
    // Each rectangle keeps a 1-pixel border on every side. In "one shelf", {3,4} sits at x = 1,
    // and the next starts at 1 + 3 + 1 + 1 = 6. The shelf is 6 tall, so the next shelf starts at y
    // = 1 + 6 + 1 + 1 = 9. {12,2} would start at 6 + 2 + 2 = 10 and end past 20, so it wraps to
    // (1, 9). On a 20-pixel page, {19,1} needs 21 pixels and is skipped, while {18,18} needs
    // exactly 20 and fits.
    const std::vector<Row> rows = {
        {"nothing", {}, 0, {}},
        {"one shelf", {{3, 4}, {2, 6}}, 1, {{0, 1, 1}, {0, 6, 1}}},
        {"the third wraps under the taller", {{3, 4}, {2, 6}, {12, 2}}, 1, {{0, 1, 1}, {0, 6, 1}, {0, 1, 9}}},
        {"a full page starts the next",
         {{8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}},
         2,
         {{0, 1, 1}, {0, 11, 1}, {0, 1, 11}, {0, 11, 11}, {1, 1, 1}}},
        {"empty and oversized skipped",
         {{0, 5}, {19, 1}, {5, 0}, {18, 18}},
         1,
         {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {0, 1, 1}}},
    };
    for (const Row& row : rows) {
        // Packs onto pages 20 wide and 20 tall.
        const gl::AtlasPacking p = gl::packAtlas(row.sizes, 20, 20);
        EXPECT_EQ(p.pageCount, row.pageCount) << row.what;
        ASSERT_EQ(p.places.size(), row.places.size()) << row.what;
        for (std::size_t i = 0; i < p.places.size(); ++i) {
            EXPECT_EQ(p.places[i].page, row.places[i].page) << row.what << " #" << i;
            EXPECT_EQ(p.places[i].x, row.places[i].x) << row.what << " #" << i;
            EXPECT_EQ(p.places[i].y, row.places[i].y) << row.what << " #" << i;
        }
    }
}

TEST(FontLoad, MetricsAreWholePixelsThatGrowWithTheSize) {
    Font small(proggy(), 12), large(proggy(), 24);
    EXPECT_EQ(large.getSize(), 24);
    EXPECT_FALSE(large.getName().empty());
    for (const Font* f : {&small, &large}) {
        SCOPED_TRACE(f->getSize());
        EXPECT_GE(f->getAscent(), f->getSize() * 0.4f);
        EXPECT_LE(f->getAscent(), f->getSize() * 1.5f);
        // Casting through int drops any fraction, so equality means the metric is already a whole
        // number of pixels.
        EXPECT_EQ(f->getAscent(), float(int(f->getAscent())));
        EXPECT_GE(f->getDescent(), 0);
        EXPECT_EQ(f->getDescent(), float(int(f->getDescent())));
        EXPECT_GE(f->getLeading(), 0);
        EXPECT_GE(f->getLineHeight(), f->getAscent() + f->getDescent());
    }
    // Twice the point size should give about twice the ascent; 2 pixels of slack absorbs the
    // rounding to whole pixels.
    EXPECT_NEAR(large.getAscent(), 2 * small.getAscent(), 2);
}

TEST(FontLoad, BadDataThrowsAKitExceptionNamingTheSource) {
    // Each row keeps its string alive through the loop, so the pointer handed to DataSource stays
    // valid while the Font reads it.
    auto bytes = [](std::string s) { return std::make_shared<std::string>(std::move(s)); };
    const DataSourceRef real = proggy();
    struct Row {
        const char* what;
        std::shared_ptr<std::string> data;
        float size;
    } rows[] = {
        {"text", bytes("this is not a font at all, only words"), 24},
        {"empty", bytes(""), 24},
        {"truncated header", bytes(std::string(reinterpret_cast<const char*>(real->data()), 12)), 24},
        {"zero size", bytes(std::string(reinterpret_cast<const char*>(real->data()), real->size())), 0},
        {"negative size", bytes(std::string(reinterpret_cast<const char*>(real->data()), real->size())), -3},
    };
    for (const Row& r : rows) {
        // Every row uses the same source name, which the error message is expected to carry.
        auto src = std::make_shared<DataSource>("broken.ttf", reinterpret_cast<const std::uint8_t*>(r.data->data()),
                                                r.data->size());
        try {
            Font f(src, r.size);
            // Reaching this line means the constructor accepted the bad input without throwing.
            ADD_FAILURE() << r.what << ": no exception";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("Failed to load font broken.ttf: "), std::string::npos)
                << r.what << ": " << e.what();
        }
    }
    // A null data source, and a texture font built from a default-constructed Font, must both fail
    // with FontLoadExc.
    EXPECT_THROW(Font(nullptr, 24), FontLoadExc);
    EXPECT_THROW(gl::TextureFont::create(Font()), FontLoadExc);
}

TEST_F(FontTest, AtlasHoldsTheDefaultSetInOnePageOfTheFormatSize) {
    ASSERT_EQ(font->getTextures().size(), 1u);
    EXPECT_EQ(font->getTextures()[0].getWidth(), 1024);
    EXPECT_EQ(font->getTextures()[0].getHeight(), 1024);
    // Samples the set: the letter and digit range ends, punctuation and the four accented letters.
    for (char32_t c : std::u32string(U"AZaz09 .,:;!?()\u00e0\u00e8\u00e9\u00fc"))
        EXPECT_TRUE(font->hasGlyph(c)) << std::uint32_t(c);
    EXPECT_FALSE(font->hasGlyph(U'\u20ac'));  // the euro sign is not in the set
    EXPECT_FALSE(font->hasGlyph(U'\t'));

    // Only the set asked for goes in, and a page too small for all of it takes more pages.
    auto two = gl::TextureFont::create(face, gl::TextureFont::Format(), "AB");
    EXPECT_EQ(two->getNumGlyphs(), 2u);
    EXPECT_FALSE(two->hasGlyph(U'C'));
    // 64x64 pages cannot hold the whole default set, so packing has to spread the glyphs over
    // several pages.
    auto tiny = gl::TextureFont::create(face, gl::TextureFont::Format().textureWidth(64).textureHeight(64),
                                        gl::TextureFont::defaultChars());
    EXPECT_GT(tiny->getTextures().size(), 1u);
    EXPECT_EQ(tiny->getNumGlyphs(), font->getNumGlyphs());
    Frame onePage = draw("Hello", Rectf(10, 10, 390, 290));
    // After the swap, draw() renders with the multi-page font, and the frame must equal the
    // one-page frame byte for byte.
    font.swap(tiny);
    EXPECT_EQ(draw("Hello", Rectf(10, 10, 390, 290)), onePage) << "the same text, whatever the page size";
    // After the swap, tiny holds the original font; resetting it frees its textures while the
    // window is still alive.
    tiny.reset();
}

TEST_F(FontTest, FirstLineHangsOneAscentBelowTheBoxTopInTheCurrentColour) {
    const Rectf box(20, 30, 380, 290);
    Frame f = draw("Hello World", box);
    Frame::Box ink = f.inkBox();
    ASSERT_FALSE(ink.empty());
    // The box top plus the ascent, truncated to a whole row; with an ascent of 19, the baseline
    // would be row 49.
    const int baseline = 30 + int(face.getAscent());
    EXPECT_GE(ink.x1, 20);
    EXPECT_LE(ink.x1, 24) << "text starts at the box's left edge";
    EXPECT_GE(ink.y1, 30);
    EXPECT_LT(ink.y1, baseline) << "capitals rise above the baseline";
    EXPECT_LE(ink.y2, baseline + int(face.getDescent())) << "nothing below the descent";
    // Every row below the descent must be free of ink.
    EXPECT_TRUE(f.inkBox(baseline + int(face.getDescent()) + 1).empty());
    // Glyph cores are the full colour: white here.
    int white = 0;
    // Counts pure white pixels inside the ink box; antialiased edges are grey, so more than 20
    // means the glyphs have solid centres.
    for (int y = ink.y1; y <= ink.y2; ++y)
        for (int x = ink.x1; x <= ink.x2; ++x)
            white += f.at(x, y)[0] == 255 && f.at(x, y)[1] == 255 && f.at(x, y)[2] == 255;
    EXPECT_GT(white, 20);

    // Drawn without draw(), because draw() calls blank(), which resets the colour to white.
    blank();
    glColor4f(1, 0, 0, 1);
    font->drawStringWrapped("Hello World", box);
    Frame red = Frame::read();
    bool fullRed = false, otherColour = false;
    for (int y = ink.y1; y <= ink.y2; ++y)
        for (int x = ink.x1; x <= ink.x2; ++x) {
            const std::uint8_t* p = red.at(x, y);
            fullRed |= p[0] == 255;
            // Any green or blue would mean the glyph colour is not the current red alone.
            otherColour |= p[1] != 0 || p[2] != 0;
        }
    EXPECT_TRUE(fullRed);
    EXPECT_FALSE(otherColour);
}

TEST_F(FontTest, OffsetMovesTheTextByWholePixelsAndSnappingKeepsItOnThem) {
    const Rectf box(20, 30, 380, 290);
    // A whole-pixel offset must move all four sides of the ink box by exactly that offset.
    Frame::Box at = draw("Offset", box).inkBox();
    Frame::Box moved = draw("Offset", box, Vec2f(7, 11)).inkBox();
    EXPECT_EQ(moved.x1, at.x1 + 7);
    EXPECT_EQ(moved.y1, at.y1 + 11);
    EXPECT_EQ(moved.x2, at.x2 + 7);
    EXPECT_EQ(moved.y2, at.y2 + 11);
    // Not clipped: text offset past the box's corner still shows.
    EXPECT_FALSE(draw("Offset", Rectf(20, 30, 60, 60), Vec2f(-15, 0)).inkBox().empty());
    EXPECT_LT(draw("Offset", Rectf(20, 30, 60, 60), Vec2f(-15, 0)).inkBox().x1, 20);

    // With pixel snapping on, a 0.3 offset lands on the same pixels as no offset.
    EXPECT_EQ(draw("Snap", box, Vec2f(0.3f, 0.3f)), draw("Snap", box)) << "snapped to the same pixels";
    EXPECT_NE(draw("Snap", box, Vec2f(0.5f, 0.5f), gl::TextureFont::DrawOptions().pixelSnap(false)), draw("Snap", box))
        << "without snapping the glyphs land between pixels";
}

TEST_F(FontTest, LinesBreakAtNewlinesAndWrapBetweenWordsAtTheBoxWidth) {
    const int lineHeight = int(face.getLineHeight());
    const int top = 10;
    // The ink of line i lies in the band of rows [top + i * lineHeight, top + (i + 1) * lineHeight).
    auto linesWithInk = [&](const Frame& f) {
        int n = 0;
        for (int i = 0; i * lineHeight + top < kHeight; ++i)
            if (!f.inkBox(top + i * lineHeight, std::min(kHeight, top + (i + 1) * lineHeight)).empty()) n = i + 1;
        return n;
    };
    struct Row {
        const char* text;
        float width;
        int lines;
    } rows[] = {
        {"one line of words", 380, 1},
        {"first\nsecond\n\nfourth", 380, 4},
        {"a long line of words that cannot stay on one line in a narrow box", 380, 2},
        {"wrap wrap wrap wrap", 60, 4},
        {"wrap wrap wrap wrap", 120, 2},
        {"Supercalifragilistic", 60, 4},  // a word wider than the box breaks inside
        {"trailing newline\n", 380, 1},
    };
    for (const Row& r : rows) {
        Frame f = draw(r.text, Rectf(10, float(top), 10 + r.width, 290));
        EXPECT_EQ(linesWithInk(f), r.lines) << r.text;
        Frame::Box ink = f.inkBox();
        // Ink must not pass the box's right edge, whether lines wrap between words or a long word
        // breaks inside.
        EXPECT_LE(ink.x2, int(10 + r.width)) << r.text << ": ink beyond the box's right edge";
    }
    // The wrapped words start again at the left edge.
    Frame f = draw("wrap wrap wrap wrap", Rectf(10, float(top), 130, 290));
    EXPECT_EQ(f.inkBox(top, top + lineHeight).x1, f.inkBox(top + lineHeight, top + 2 * lineHeight).x1);

    // Lines that would start at or below the box's bottom are left out; the first always shows.
    EXPECT_EQ(linesWithInk(draw("1\n2\n3\n4", Rectf(10, float(top), 390, top + 1.5f * lineHeight))), 2);
    // Even a box of zero height shows its first line.
    EXPECT_EQ(linesWithInk(draw("1\n2", Rectf(10, float(top), 390, float(top)))), 1);
}

TEST_F(FontTest, CharactersOutsideTheSetAndBrokenUtf8AreSkipped) {
    const Rectf box(20, 30, 380, 290);
    Frame plain = draw("AB", box);
    // Each string is A and B plus bytes that are outside the glyph set or not valid UTF-8. The
    // literals are split before "B" because a hex escape takes every hex digit that follows it,
    // and B is a hex digit.
    for (const char* s : {"A\u20acB", "A\tB",
                          "A\xff\xfe"
                          "B",
                          "A\xe2\x82"
                          "B",
                          "A\xf0\x9f\x98\x80"
                          "B",
                          "\x01"
                          "AB\x7f",
                          "A\xed\xa0\x80"
                          "B",
                          "A\xc0\xaf"
                          "B"})
        EXPECT_EQ(draw(s, box), plain) << "text with " << ::testing::PrintToString(std::string(s));
    // Empty text, and text made only of characters outside the set, draws nothing at all.
    EXPECT_TRUE(draw("", box).inkBox().empty());
    EXPECT_TRUE(draw("\u20ac\u20ac", box).inkBox().empty());
}

TEST_F(FontTest, ScaleEnlargesGlyphsAboutTheOrigin) {
    const Rectf box(20, 30, 380, 290);
    Frame::Box one = draw("Big", box).inkBox();
    Frame::Box two = draw("Big", box, Vec2f(), gl::TextureFont::DrawOptions().scale(2)).inkBox();
    // Sizes are inclusive pixel counts (x2 - x1 + 1); 3 pixels of slack absorbs rounding at the
    // scaled glyph edges.
    EXPECT_NEAR(two.x2 - two.x1 + 1, 2 * (one.x2 - one.x1 + 1), 3);
    EXPECT_NEAR(two.y2 - two.y1 + 1, 2 * (one.y2 - one.y1 + 1), 3);
}

TEST_F(FontTest, DrawingLeavesTheCallersStateAlone) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // would cull the glyphs if culling stayed on
    // Texturing is off beforehand, so the drawing must turn it on and then restore it.
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    font->drawStringWrapped("State", Rectf(20, 30, 380, 290));
    EXPECT_FALSE(Frame::read().inkBox().empty());
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Blending was turned on by blank(), and drawing must leave it on.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // A binding of 0 means no 2D texture is left bound after drawing.
    EXPECT_EQ(bound, 0);
    // Returns culling to GL's initial state: back faces, disabled.
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
}

TEST_F(FontTest, PremultipliedAndMipmappedAtlasesDrawTheSameGlyphs) {
    Frame plain = draw("Same", Rectf(20, 30, 380, 290));
    // Assigning the new font releases the previous one's textures.
    font = gl::TextureFont::create(face, gl::TextureFont::Format().premultiply().enableMipmapping(),
                                   gl::TextureFont::defaultChars());
    blank();
    // true selects the blending that matches the premultiplied atlas.
    gl::enableAlphaBlending(true);
    font->drawStringWrapped("Same", Rectf(20, 30, 380, 290));
    Frame premultiplied = Frame::read();
    EXPECT_EQ(premultiplied.inkBox().x1, plain.inkBox().x1);
    EXPECT_EQ(premultiplied.inkBox().y2, plain.inkBox().y2);
    int differing = 0;
    // Counts channel bytes, alpha included, that differ by more than 2 levels between the two
    // frames.
    for (std::size_t i = 0; i < plain.rgba.size(); ++i)
        differing += std::abs(plain.rgba[i] - premultiplied.rgba[i]) > 2;
    EXPECT_EQ(differing, 0);
}
