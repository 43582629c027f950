/*
 * Loads a font from memory with FreeType and turns it into glyph atlases drawn with fixed-function
 * OpenGL. Font keeps the face, its bytes and its pixel metrics in a shared Obj.
 * TextureFont::create rasterises the requested characters of that face, places them on pages with
 * packAtlas and uploads each page as a texture. It keeps the glyphs sorted by code point so that
 * find can search them by halves. drawStringWrapped lays UTF-8 text out in lines that wrap at
 * spaces within a box, builds two triangles per visible glyph grouped by page, and draws them with
 * the caller's program and array buffer unbound, then bound again.
 */
#include "kit/font.h"

#include "kit/opengl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kit/gl.h"

namespace kit {

namespace {

// FT_Error_String gives text only when FreeType carries its error strings. Otherwise a few common
// errors get words of their own, and the rest get their number.
std::string describeFtError(FT_Error error) {
    if (const char* s = FT_Error_String(error)) return s;
    switch (error) {
        case FT_Err_Unknown_File_Format: return "not a font file";
        case FT_Err_Invalid_File_Format: return "broken font file";
        case FT_Err_Invalid_Argument: return "invalid argument";
        case FT_Err_Invalid_Pixel_Size: return "no such size";
        case FT_Err_Out_Of_Memory: return "out of memory";
        default: return "FreeType error " + std::to_string(int(error));
    }
}

// Whole pixels from 26.6 fixed point.
float ceilPixels(FT_Pos v) { return float(std::ceil(double(v) / 64.0)); }
// 26.6 fixed point has 64 units to a pixel: an ascender of 700 rounds up to 11 pixels (10.94), and
// a height of 1000 rounds to 16 (15.625).
float roundPixels(FT_Pos v) { return float(std::lround(double(v) / 64.0)); }

}  // namespace

// Copies of a Font share one Obj. The face is released before the library it was made from.
struct Font::Obj {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<std::uint8_t> data;  // FreeType reads the face from here for as long as it lives
    std::string name;
    float size = 0, ascent = 0, descent = 0, leading = 0;

    ~Obj() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Validates the input, copies the bytes into the Obj, sizes the face and derives whole-pixel
// metrics. Any failure throws FontLoadExc naming the source.
Font::Font(const DataSourceRef& source, float size) {
    const std::string what = source ? source->getName() : std::string("(no data)");
    auto fail = [&](const std::string& why) { throw FontLoadExc("Failed to load font " + what + ": " + why); };
    if (!source || !source->data() || source->size() == 0) fail("no data");
    // Written as !(size > 0) so that NaN fails too, as do zero, negatives and infinity.
    if (!(size > 0) || !std::isfinite(size)) fail("size " + std::to_string(size) + " is not a size");

    auto o = std::make_shared<Obj>();
    // The copy is kept because FT_New_Memory_Face reads from this buffer rather than from the
    // caller's source.
    o->data.assign(source->data(), source->data() + source->size());
    o->size = size;
    if (FT_Error e = FT_Init_FreeType(&o->library)) fail(describeFtError(e));
    if (FT_Error e = FT_New_Memory_Face(o->library, o->data.data(), FT_Long(o->data.size()), 0, &o->face))
        fail(describeFtError(e));
    // Most faces come with a Unicode map already selected; a face without one keeps its own map.
    FT_Select_Charmap(o->face, FT_ENCODING_UNICODE);

    FT_Face face = o->face;
    if (FT_IS_SCALABLE(face)) {
        // The size is given in 26.6 points at 72 dpi, so one point is one pixel: a size of 12.5
        // becomes 800.
        if (FT_Error e = FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(double(size) * 64.0)), 72, 72))
            fail(describeFtError(e));
    } else if (face->num_fixed_sizes > 0) {
        // A bitmap-only face: the strike nearest the size asked for.
        int best = 0;
        // Both sides are in 26.6 pixels. With strikes of 12 and 16 pixels (768, 1024) and a size
        // of 13 (832), the 12-pixel strike wins. On a tie, the earlier strike stays.
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::abs(face->available_sizes[i].y_ppem - FT_Pos(size * 64)) <
                std::abs(face->available_sizes[best].y_ppem - FT_Pos(size * 64)))
                best = i;
        if (FT_Error e = FT_Select_Size(face, best)) fail(describeFtError(e));
    } else {
        fail("the face has neither outlines nor bitmaps");
    }

    // These metrics are valid only once a size has been set or selected above.
    const FT_Size_Metrics& m = face->size->metrics;
    o->ascent = ceilPixels(m.ascender);
    // FreeType's descender is negative below the baseline, so it is negated; the result is clamped
    // so it never goes below zero.
    o->descent = std::max(0.0f, ceilPixels(-m.descender));
    // Leading is whatever line height is left beyond ascent and descent: height 16, ascent 11 and
    // descent 3 give 2, and it is never negative.
    o->leading = std::max(0.0f, roundPixels(m.height) - o->ascent - o->descent);
    if (!(o->ascent > 0)) o->ascent = float(std::lround(size));  // a face that states no ascender
    o->name = face->family_name ? face->family_name : "";
    if (face->style_name) {
        if (!o->name.empty()) o->name += ' ';
        o->name += face->style_name;
    }
    // obj_ is set only after every step has succeeded. On a throw, o alone owned the Obj, whose
    // destructor releases the face and library.
    obj_ = std::move(o);
}

// A static empty string lets a Font without an Obj still return a reference.
const std::string& Font::getName() const {
    static const std::string none;
    return obj_ ? obj_->name : none;
}
float Font::getSize() const { return obj_ ? obj_->size : 0; }
float Font::getAscent() const { return obj_ ? obj_->ascent : 0; }
float Font::getDescent() const { return obj_ ? obj_->descent : 0; }
float Font::getLeading() const { return obj_ ? obj_->leading : 0; }

namespace gl {

namespace {

// Code points of UTF-8 text; a malformed sequence gives up its first byte and is skipped.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    // The lead byte fixes how many continuation bytes follow and the least code point that length
    // may encode.
    while (i < n) {
        const unsigned char c = s[i];
        int extra;
        char32_t cp, least;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, least = 0x10000;
        } else {
            // A stray continuation byte, or a lead byte of 0xF8 and above, is dropped on its own.
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            // A sequence cut short by the end of the text, or by a byte that is not 10xxxxxx,
            // fails.
            if (i + std::size_t(k) >= n || (s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // This rejects overlong forms (C0 80 decodes to 0, below 0x80), values beyond Unicode, and
        // surrogates. Only the lead byte is dropped, so the bytes after it are read again: in
        // "\xE2A" the A is kept.
        if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

// A glyph's coverage, one byte a pixel, rows from the top.
struct GlyphImage {
    int w = 0, h = 0;
    std::vector<std::uint8_t> alpha;
};

// Reads FreeType's bitmap (8-bit grey with any number of levels, or 1-bit mono) into coverage;
// an empty image for any other pixel mode.
GlyphImage readBitmap(const FT_Bitmap& bm) {
    const bool gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY, mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    GlyphImage img;
    if (!gray && !mono) return img;
    img.w = int(bm.width);
    img.h = int(bm.rows);
    img.alpha.resize(std::size_t(img.w) * std::size_t(img.h));
    // The pitch is the step from one row down to the next; negative when rows run upwards.
    const unsigned char* top = bm.pitch < 0 ? bm.buffer + std::ptrdiff_t(img.h - 1) * -bm.pitch : bm.buffer;
    for (int r = 0; r < img.h; ++r) {
        const unsigned char* row = top + std::ptrdiff_t(r) * bm.pitch;
        std::uint8_t* dst = &img.alpha[std::size_t(r) * std::size_t(img.w)];
        // Grey levels are stretched to 0..255: with 16 levels, 15 gives 255 and 8 gives 136. A
        // level count of 256, or below 2, is used as it is. In mono, column 0 is the high bit of
        // the row's first byte, so column 10 reads bit 5 of byte 1.
        for (int c = 0; c < img.w; ++c)
            dst[c] = gray ? std::uint8_t(bm.num_grays == 256 || bm.num_grays < 2 ? row[c]
                                                                                 : row[c] * 255 / (bm.num_grays - 1))
                     : ((row[c >> 3] >> (7 - (c & 7))) & 1) ? 255
                                                            : 0;
    }
    return img;
}

}  // namespace

// Shelf packing in the order given: each glyph goes right of the last one on the current shelf,
// which is as tall as its tallest glyph. Widths 5, 5 and 5 on a page 16 wide land at x 1 and 8,
// then the third starts a new shelf. Places keep the order of sizes. Page -1 marks an empty size
// or one that cannot fit a page even alone.
AtlasPacking packAtlas(const std::vector<AtlasSize>& sizes, int pageWidth, int pageHeight) {
    // One pixel of empty border around each glyph, so filtering never bleeds.
    constexpr int kPad = 1;
    AtlasPacking out;
    int shelfY = 0, shelfHeight = 0, x = 0;
    for (const AtlasSize& s : sizes) {
        AtlasPlace place{-1, 0, 0};
        if (s.w > 0 && s.h > 0 && s.w + 2 * kPad <= pageWidth && s.h + 2 * kPad <= pageHeight) {
            // With nothing placeable there are no pages at all; the first glyph that can be placed
            // opens page one.
            if (out.pageCount == 0) out.pageCount = 1;
            if (x + s.w + 2 * kPad > pageWidth) {  // next shelf
                shelfY += shelfHeight;
                shelfHeight = 0;
                x = 0;
            }
            // Checked after any move to a new shelf, so a glyph that would run off the bottom
            // starts the next page at its top left.
            if (shelfY + s.h + 2 * kPad > pageHeight) {  // next page
                ++out.pageCount;
                shelfY = shelfHeight = x = 0;
            }
            place = {out.pageCount - 1, x + kPad, shelfY + kPad};
            x += s.w + 2 * kPad;
            // Each placed glyph, with its padding, can raise the shelf height that the next shelf
            // starts below.
            shelfHeight = std::max(shelfHeight, s.h + 2 * kPad);
        }
        out.places.push_back(place);
    }
    return out;
}

std::string TextureFont::defaultChars() {
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
           "abcdefghijklmnopqrstuvwxyz"
           "0123456789"
           " .,:;!?'\"()[]{}<>+-*/=\\|_@#$%&^~`"
           "\u00e0\u00e8\u00e9\u00fc";  // à è é ü
}

TextureFontRef TextureFont::create(const Font& font, const Format& format, const std::string& supportedChars) {
    if (!font) throw FontLoadExc("Failed to make a texture font: no font");
    const int pw = format.getTextureWidth(), ph = format.getTextureHeight();
    if (pw < 1 || ph < 1)
        throw FontLoadExc("Failed to make a texture font: atlas of " + std::to_string(pw) + " x " + std::to_string(ph) +
                          " pixels");

    TextureFontRef tf(new TextureFont(font, format));
    FT_Face face = font.obj_->face;

    // Sorting and removing duplicates leaves glyphs_ in ascending code point order, each character
    // once, which is the order find's lower_bound relies on.
    std::vector<char32_t> chars = decodeUtf8(supportedChars);
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());

    // Rasterise every glyph the face has...
    std::vector<GlyphImage> images;
    for (char32_t ch : chars) {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(ch));
        // A glyph is skipped with no image either, so glyphs_ and images stay index for index, as
        // the copy loop below needs.
        if (index == 0) continue;  // the face has no such character
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph g{};
        g.ch = ch;
        g.index = index;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        // The horizontal advance in 26.6 becomes fractional pixels, scaled only at draw time.
        g.advance = float(slot->advance.x) / 64.0f;
        tf->glyphs_.push_back(g);
        images.push_back(readBitmap(slot->bitmap));
    }

    // ...place them on the pages...
    std::vector<AtlasSize> sizes;
    for (const GlyphImage& img : images) sizes.push_back({img.w, img.h});
    const AtlasPacking packing = packAtlas(sizes, pw, ph);

    // ...and copy their pixels there. Glyphs without pixels (space), in a pixel mode we cannot use,
    // or too big for a page are kept for their advance only.
    std::vector<std::vector<std::uint8_t>> pages(std::size_t(packing.pageCount));
    // Pages start all zero, so the padding around each glyph stays empty.
    for (auto& page : pages) page.resize(std::size_t(pw) * std::size_t(ph));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const AtlasPlace& place = packing.places[i];
        Glyph& g = tf->glyphs_[i];
        g.page = place.page;
        // Unplaced glyphs keep the zero position and size of Glyph g{}, and drawing skips them by
        // their page.
        if (place.page < 0) continue;
        g.x = place.x;
        g.y = place.y;
        g.w = images[i].w;
        g.h = images[i].h;
        // Row by row, because a page row is pw bytes wide while an image row is the glyph's width.
        for (int r = 0; r < g.h; ++r)
            std::copy_n(&images[i].alpha[std::size_t(r) * std::size_t(g.w)], g.w,
                        &pages[std::size_t(g.page)][std::size_t(g.y + r) * std::size_t(pw) + std::size_t(g.x)]);
    }

    Texture::Format tex;
    tex.internalFormat = format.getPremultiply() ? GL_LUMINANCE8_ALPHA8 : GL_ALPHA8;
    tex.setMinFilter(format.hasMipmapping() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    tex.setMagFilter(GL_LINEAR);
    for (const auto& alpha : pages) {
        Texture t(pw, ph, tex);
        if (format.getPremultiply()) {
            // Luminance = alpha: modulated by the current colour, that is premultiplied colour.
            std::vector<std::uint8_t> la(alpha.size() * 2);
            // Each texel gets its coverage as both luminance and alpha, interleaved in that order.
            for (std::size_t i = 0; i < alpha.size(); ++i) la[2 * i] = la[2 * i + 1] = alpha[i];
            t.update(0, 0, pw, ph, GL_LUMINANCE_ALPHA, la.data());
        } else {
            t.update(0, 0, pw, ph, GL_ALPHA, alpha.data());
        }
        // Mipmaps are built from the level just uploaded, which needs the texture bound. Unbinding
        // afterwards leaves texture unit 0 clear.
        if (format.hasMipmapping()) {
            glBindTexture(t.getTarget(), t.getId());
            glGenerateMipmap(t.getTarget());
            glBindTexture(t.getTarget(), 0);
        }
        tf->textures_.push_back(std::move(t));
    }
    return tf;
}

TextureFontRef TextureFont::create(const Font& font) { return create(font, Format(), defaultChars()); }

// This search relies on glyphs_ being sorted by ch, which create ensures.
const TextureFont::Glyph* TextureFont::find(char32_t ch) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), ch, [](const Glyph& g, char32_t c) { return g.ch < c; });
    return it != glyphs_.end() && it->ch == ch ? &*it : nullptr;
}

bool TextureFont::hasGlyph(char32_t ch) const { return find(ch) != nullptr; }

void TextureFont::drawStringWrapped(const std::string& text, const Rectf& fitRect) const {
    drawStringWrapped(text, fitRect, Vec2f(), DrawOptions());
}

void TextureFont::drawStringWrapped(const std::string& text, const Rectf& fitRect, const Vec2f& offset,
                                    const DrawOptions& options) const {
    struct Item {
        const Glyph* glyph;
        float x;  // pen position from the line's start, in drawn pixels
    };
    const float s = options.getScale();
    // The box is cut to whole pixels, so a width of 99.7 wraps at 99.
    const float boxWidth = float(int(fitRect.getWidth())), boxHeight = float(int(fitRect.getHeight()));
    FT_Face face = font_.obj_->face;
    const bool kerning = FT_HAS_KERNING(face);

    // Layout: lines of placed glyphs.
    std::vector<std::vector<Item>> lines(1);
    std::size_t wordStart = 0;  // first item of the current word on the current line
    float pen = 0;
    const Glyph* previous = nullptr;
    // Characters without a glyph are dropped. They neither move the pen nor break kerning between
    // their neighbours.
    for (char32_t ch : decodeUtf8(text)) {
        if (ch == U'\n') {
            lines.emplace_back();
            // A newline opens a new line, and no kerning carries across it.
            wordStart = 0, pen = 0, previous = nullptr;
            continue;
        }
        const Glyph* g = find(ch);
        if (!g) continue;
        std::vector<Item>* line = &lines.back();
        float kern = 0;
        if (kerning && previous) {
            FT_Vector k;
            // The kerning pair is in 26.6 and scaled like the advances. If FreeType reports an
            // error, the pair adds nothing.
            if (!FT_Get_Kerning(face, previous->index, g->index, FT_KERNING_DEFAULT, &k)) kern = float(k.x) / 64.0f * s;
        }
        previous = g;
        if (ch == U' ') {
            // Spaces never wrap; the next word starts after them.
            line->push_back({g, pen + kern});
            pen += kern + g->advance * s;
            wordStart = line->size();
            continue;
        }
        // A glyph overflows when its advance would pass the box's right edge. The first glyph on a
        // line always stays, however wide.
        if (!line->empty() && pen + kern + g->advance * s > boxWidth) {
            std::vector<Item> next;
            // wordStart > 0 means spaces came before the word on this line, and wordStart < size
            // means the word already has glyphs here. Box 50, advances 10, "ab cde": at e the pen
            // is 50, so c and d move down from 30 and 40 to 0 and 10, the pen becomes 20, and the
            // space stays on the first line.
            if (wordStart > 0 && wordStart < line->size()) {
                // Move the word begun on this line down whole.
                const float shift = (*line)[wordStart].x;
                for (std::size_t i = wordStart; i < line->size(); ++i)
                    next.push_back({(*line)[i].glyph, (*line)[i].x - shift});
                line->resize(wordStart);
                pen -= shift;
            } else {
                // A word wider than the box (or one just after spaces) breaks here.
                pen = 0;
            }
            // No kerning is applied against the glyph that ended the previous line.
            kern = 0;
            lines.push_back(std::move(next));
            line = &lines.back();
            wordStart = 0;
            // The moved word stays on its own line, and the glyph that did not fit starts a
            // further line at pen 0.
            if (!line->empty() && pen + g->advance * s > boxWidth) {
                // The moved word fills the line on its own: break it here after all.
                lines.emplace_back();
                line = &lines.back();
                pen = 0;
            }
        }
        line->push_back({g, pen + kern});
        pen += kern + g->advance * s;
    }

    // Vertices, page by page.
    const float originX = fitRect.x1 + offset.x, originY = fitRect.y1 + offset.y;
    const float ascent = font_.getAscent() * s, lineHeight = font_.getLineHeight() * s;
    const float pw = float(format_.getTextureWidth()), ph = float(format_.getTextureHeight());
    std::vector<std::vector<GLfloat>> verts(textures_.size()), coords(textures_.size());
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float top = float(li) * lineHeight;
        // A line whose top lies at or below the box's height is dropped, with all lines after it.
        // The first line is drawn even when the box is shorter.
        if (li > 0 && top >= boxHeight) break;
        const float baseline = originY + top + ascent;
        for (const Item& it : lines[li]) {
            const Glyph& g = *it.glyph;
            if (g.page < 0) continue;
            // The bitmap's top is measured upwards from the baseline, hence the subtraction, and
            // both offsets scale with the text.
            float x0 = originX + it.x + float(g.left) * s, y0 = baseline - float(g.top) * s;
            // Only the quad's corner is rounded; its size stays the glyph's scaled size.
            if (options.getPixelSnap()) x0 = std::round(x0), y0 = std::round(y0);
            const float x1 = x0 + float(g.w) * s, y1 = y0 + float(g.h) * s;
            // Texture coordinates run 0..1 across the page, from the glyph's place and size there.
            const float u0 = float(g.x) / pw, v0 = float(g.y) / ph;
            const float u1 = float(g.x + g.w) / pw, v1 = float(g.y + g.h) / ph;
            // Two triangles, (x0,y0)(x0,y1)(x1,y1) and (x0,y0)(x1,y1)(x1,y0), with texture corners
            // in the same order.
            const GLfloat quad[] = {x0, y0, x0, y1, x1, y1, x0, y0, x1, y1, x1, y0};
            const GLfloat tex[] = {u0, v0, u0, v1, u1, v1, u0, v0, u1, v1, u1, v0};
            verts[std::size_t(g.page)].insert(verts[std::size_t(g.page)].end(), std::begin(quad), std::end(quad));
            coords[std::size_t(g.page)].insert(coords[std::size_t(g.page)].end(), std::begin(tex), std::end(tex));
        }
    }

    // Fixed-function drawing in the current colour, whatever program or buffer the caller left bound.
    GLint program = 0, arrayBuffer = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    if (program) glUseProgram(0);
    // With array buffer 0 bound, the vertex and texture pointers below address the vectors in
    // client memory.
    if (arrayBuffer) glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The pops below restore the enables, the texture binding and environment, and the client
    // arrays this changes.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (std::size_t p = 0; p < textures_.size(); ++p) {
        if (verts[p].empty()) continue;
        glBindTexture(GL_TEXTURE_2D, textures_[p].getId());
        glVertexPointer(2, GL_FLOAT, 0, verts[p].data());
        glTexCoordPointer(2, GL_FLOAT, 0, coords[p].data());
        // Each vertex takes two floats, so the count is half the floats stored for the page.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts[p].size() / 2));
    }
    glPopClientAttrib();
    glPopAttrib();
    // Rebound in the reverse order of the unbinding, only where something had been bound.
    if (arrayBuffer) glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    if (program) glUseProgram(GLuint(program));
}

}  // namespace gl
}  // namespace kit
