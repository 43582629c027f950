// TrueType fonts at a pixel size, and glyph-atlas fonts that draw text in the current GL colour.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kit/math.h"
#include "kit/resources.h"
#include "kit/texture.h"

namespace kit {

namespace gl {
class TextureFont;
}

// Font data that FreeType does not take (not a font, truncated, empty) or a size that is no size.
class FontLoadExc : public Exception {
public:
    using Exception::Exception;
};

// A shared handle to a font face at one size. The size is the em height in pixels; the metrics are
// whole pixels, as the face's hinted metrics give them.
class Font {
public:
    Font() = default;
    // Copies the data, so the source may go. Throws FontLoadExc when the data is no usable font.
    Font(const DataSourceRef& source, float size);

    explicit operator bool() const { return bool(obj_); }
    // The face's family and style names.
    const std::string& getName() const;
    float getSize() const;
    // Pixels from the baseline up to the top of the tallest letters.
    float getAscent() const;
    // Pixels from the baseline down to the bottom of the lowest letters (zero or positive).
    float getDescent() const;
    // Extra pixels the face asks for between one line's descent and the next line's ascent.
    float getLeading() const;
    // Baseline-to-baseline distance: ascent + descent + leading.
    float getLineHeight() const { return getAscent() + getDescent() + getLeading(); }

    struct Obj;  // the FreeType face behind the handle

private:
    friend class gl::TextureFont;
    std::shared_ptr<Obj> obj_;
};

namespace gl {

using TextureFontRef = std::shared_ptr<TextureFont>;

// Shelf packing of an atlas: rectangles laid left to right in shelves as tall as their tallest,
// shelf under shelf, a new page when one is full, with one pixel of empty border around each.
// A rectangle that is empty or, with its border, larger than a page gets page -1. Pure arithmetic,
// no GL.
struct AtlasSize {
    int w, h;
};
struct AtlasPlace {
    int page, x, y;  // x and y of the rectangle's upper-left pixel, inside its border
};
struct AtlasPacking {
    std::vector<AtlasPlace> places;  // one for each size, in order
    int pageCount = 0;
};
AtlasPacking packAtlas(const std::vector<AtlasSize>& sizes, int pageWidth, int pageHeight);

// A font whose glyphs are rasterised once into alpha atlas textures, for fast text drawing. Needs a
// current GL context to build, draw and go.
class TextureFont {
public:
    // The atlas pages.
    class Format {
    public:
        Format& textureWidth(int w) { return textureWidth_ = w, *this; }
        Format& textureHeight(int h) { return textureHeight_ = h, *this; }
        // Whether the atlas holds premultiplied colour (for blending with GL_ONE, GL_ONE_MINUS_SRC_ALPHA).
        Format& premultiply(bool on = true) { return premultiply_ = on, *this; }
        Format& enableMipmapping(bool on = true) { return mipmapping_ = on, *this; }
        int getTextureWidth() const { return textureWidth_; }
        int getTextureHeight() const { return textureHeight_; }
        bool getPremultiply() const { return premultiply_; }
        bool hasMipmapping() const { return mipmapping_; }

    private:
        int textureWidth_ = 1024, textureHeight_ = 1024;
        bool premultiply_ = false;
        bool mipmapping_ = false;
    };

    class DrawOptions {
    public:
        // Clipping to the rectangle; the wrapped layout below never clips, so these only ride along.
        DrawOptions& clipHorizontal(bool on = true) { return clipHorizontal_ = on, *this; }
        DrawOptions& clipVertical(bool on = true) { return clipVertical_ = on, *this; }
        // Glyphs placed on whole pixels, so small text stays crisp.
        DrawOptions& pixelSnap(bool on = true) { return pixelSnap_ = on, *this; }
        // Ligatures are never formed here; the flag is kept for callers that pass it.
        DrawOptions& ligate(bool on = true) { return ligate_ = on, *this; }
        // Glyph sizes and distances multiplied about the drawing origin.
        DrawOptions& scale(float s) { return scale_ = s, *this; }
        bool getClipHorizontal() const { return clipHorizontal_; }
        bool getClipVertical() const { return clipVertical_; }
        bool getPixelSnap() const { return pixelSnap_; }
        bool getLigate() const { return ligate_; }
        float getScale() const { return scale_; }

    private:
        bool clipHorizontal_ = true, clipVertical_ = true;
        bool pixelSnap_ = true;
        bool ligate_ = false;
        float scale_ = 1;
    };

    // The glyph set used when none is given (UTF-8): the 26 capital and 26 small letters, the ten
    // digits, space, common punctuation and four accented small letters.
    static std::string defaultChars();

    // Rasterises every character of `supportedChars` (UTF-8) that the font has. Throws FontLoadExc
    // for an empty font or a page size below one pixel.
    static TextureFontRef create(const Font& font, const Format& format, const std::string& supportedChars);
    // The default format and glyph set.
    static TextureFontRef create(const Font& font);

    // Lays `text` (UTF-8) out in a box of the rectangle's width and height (truncated to whole
    // pixels) and draws it from the rectangle's upper-left corner plus `offset`, in the current GL
    // colour with the atlas as alpha. Lines break at '\n' and wrap at the box's width between words
    // (a word wider than the box is broken where it reaches the edge); the first baseline lies one
    // ascent below the top, the next ones a line height apart; a line that would start at or below
    // the box's bottom is left out, the first line always shows. Nothing is clipped. Characters
    // outside the glyph set (and malformed UTF-8) are skipped. Culling is off while drawing, so the
    // matrices may flip y either way.
    void drawStringWrapped(const std::string& text, const Rectf& fitRect, const Vec2f& offset,
                           const DrawOptions& options) const;
    // No offset, the default options.
    void drawStringWrapped(const std::string& text, const Rectf& fitRect) const;

    const Font& getFont() const { return font_; }
    const Format& getFormat() const { return format_; }
    float getAscent() const { return font_.getAscent(); }
    float getDescent() const { return font_.getDescent(); }
    // Whether the atlas holds the character (a Unicode code point).
    bool hasGlyph(char32_t ch) const;
    std::size_t getNumGlyphs() const { return glyphs_.size(); }
    // The atlas pages, each of the format's size.
    const std::vector<Texture>& getTextures() const { return textures_; }

private:
    struct Glyph {
        char32_t ch;
        unsigned index;  // the face's glyph index, for kerning
        int page;        // atlas page; -1 for glyphs with no pixels (space)
        int x, y, w, h;  // pixel rectangle in the page, rows from the top
        int left, top;   // bitmap origin from the pen: right of it, up from the baseline
        float advance;   // pixels the pen moves on
    };

    TextureFont(const Font& font, const Format& format) : font_(font), format_(format) {}
    const Glyph* find(char32_t ch) const;

    Font font_;
    Format format_;
    std::vector<Glyph> glyphs_;  // sorted by character
    std::vector<Texture> textures_;
};

}  // namespace gl
}  // namespace kit
