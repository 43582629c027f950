// picgen: letters a picture screen: lines of black text on a fully transparent field, with the
// glyphs' anti-aliased coverage as alpha, optionally on soft translucent panels that keep the text
// readable over whatever lies behind the picture, written as an 8-bit RGBA PNG.
//
//   picgen --fonts DIRECTORY DESCRIPTION OUTPUT.png
//
// The description:
//   size WIDTH HEIGHT
//   margin PIXELS              no ink may come closer than this to any edge (checked)
//   font NAME FILE             a TrueType font; FILE is taken from DIRECTORY unless absolute
//   style NAME FONT PIXELS [tracking PIXELS] [emphasis STYLE]
//                              PIXELS is the em size; tracking adds space between letters;
//                              *words between stars* in a text take the emphasis style
//   text BASELINE ALIGN X STYLE | WORDS
//                              one line of text on the baseline BASELINE (pixels from the top);
//                              ALIGN is left (pen starts at X), centre (ink centred on X) or
//                              right (ink ends at X)
//   rule TOP LEFT RIGHT THICKNESS
//                              a solid bar from LEFT to RIGHT (exclusive), THICKNESS rows high
//   panel LEFT TOP RIGHT BOTTOM RADIUS OPACITY
//                              a light rounded panel (OPACITY 0 to 1) under what follows; once a
//                              picture has one, its transparent pixels take the panel's colour, so
//                              that filtering draws no dark fringe around it (text then belongs
//                              on a panel)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "description.h"
#include "output.h"

namespace {

using tools::Description;
using tools::Line;
using tools::ToolError;

std::string freetypeMessage(FT_Error error) {
    const char* text = FT_Error_String(error);
    return text ? text : "FreeType error " + std::to_string(error);
}

struct Library {
    FT_Library handle = nullptr;
    Library() {
        if (FT_Error e = FT_Init_FreeType(&handle)) throw ToolError("FreeType: " + freetypeMessage(e));
    }
    ~Library() { FT_Done_FreeType(handle); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

struct Style {
    FacePtr face;  // a face of its own, set to this style's size once
    double tracking = 0;
    std::string emphasis;  // name of the style for *starred* words, or empty
};

// One glyph laid out on a line: pen position x (pixels, fractional) on the line's baseline.
struct Placed {
    FT_Face face;
    FT_UInt glyph;
    double x;
};

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

// Decodes UTF-8; throws on a bad lead or continuation byte or a sequence cut short (overlong forms,
// surrogates and code points past U+10FFFF pass).
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xe  ? 2
                          : (lead >> 3) == 0x1e ? 3
                                                : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) throw ToolError("malformed UTF-8 in text");
        char32_t c = extra == 0 ? lead : lead & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) throw ToolError("malformed UTF-8 in text");
            c = (c << 6) | (next & 0x3f);
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

class Picture {
public:
    Picture(std::string fontDirectory, const Description& d) : fonts_(std::move(fontDirectory)), d_(d) {}

    void run(const std::string& output) {
        for (const Line& line : d_.lines()) command(line);
        if (!image_) throw ToolError(d_.path() + ": no 'size'");
        tools::writePng(output, *image_);
    }

private:
    void command(const Line& line) {
        const std::string& name = line.words.front();
        if (name == "size") {
            d_.expectWords(line, 3);
            if (image_) d_.fail(line, "size given twice");
            image_.emplace(d_.integer(line, 1, 1, 8192), d_.integer(line, 2, 1, 8192));
        } else if (name == "margin") {
            d_.expectWords(line, 2);
            margin_ = d_.integer(line, 1, 0, 4096);
        } else if (name == "font") {
            d_.expectWords(line, 3);
            const std::string& file = line.words[2];
            fontFiles_[line.words[1]] = file.front() == '/' ? file : fonts_ + "/" + file;
        } else if (name == "style") {
            defineStyle(line);
        } else if (name == "text") {
            needImage(line);
            drawText(line);
        } else if (name == "rule") {
            needImage(line);
            drawRule(line);
        } else if (name == "panel") {
            needImage(line);
            drawPanel(line);
        } else {
            d_.fail(line, "unknown command '" + name + "'");
        }
    }

    void needImage(const Line& line) const {
        if (!image_) d_.fail(line, "'" + line.words.front() + "' before 'size'");
    }

    void defineStyle(const Line& line) {
        const std::string& fontName = d_.word(line, 2);
        const auto font = fontFiles_.find(fontName);
        if (font == fontFiles_.end()) d_.fail(line, "no font named '" + fontName + "'");
        const int pixels = d_.integer(line, 3, 4, 2048);
        Style style;
        for (std::size_t i = 4; i < line.words.size(); i += 2) {
            if (line.words[i] == "tracking") {
                style.tracking = d_.number(line, i + 1, -100, 100);
            } else if (line.words[i] == "emphasis") {
                style.emphasis = d_.word(line, i + 1);
                if (!styles_.count(style.emphasis)) d_.fail(line, "no style named '" + style.emphasis + "'");
            } else {
                d_.fail(line, "unknown style option '" + line.words[i] + "'");
            }
        }
        FT_Face face = nullptr;
        if (FT_Error e = FT_New_Face(library_.handle, font->second.c_str(), 0, &face)) {
            d_.fail(line, font->second + ": " + freetypeMessage(e));
        }
        style.face.reset(face);
        if (!FT_IS_SCALABLE(face)) d_.fail(line, font->second + ": not a scalable font");
        if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels))) {
            d_.fail(line, font->second + ": " + freetypeMessage(e));
        }
        styles_[d_.word(line, 1)] = std::move(style);
    }

    const Style& style(const Line& line, const std::string& name) const {
        const auto found = styles_.find(name);
        if (found == styles_.end()) d_.fail(line, "no style named '" + name + "'");
        return found->second;
    }

    FT_GlyphSlot load(const Line& line, FT_Face face, FT_UInt glyph) const {
        if (FT_Error e = FT_Load_Glyph(face, glyph, kLoadFlags)) d_.fail(line, freetypeMessage(e));
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) d_.fail(line, "glyph is not an outline");
        return face->glyph;
    }

    // Lays the text out from pen position 0 and returns its glyphs.
    std::vector<Placed> layout(const Line& line, const Style& plain, const std::string& text) const {
        const Style* current = &plain;
        const Style* emphasis = plain.emphasis.empty() ? nullptr : &style(line, plain.emphasis);
        std::vector<Placed> placed;
        double pen = 0;
        FT_UInt previous = 0;
        FT_Face previousFace = nullptr;
        std::u32string codes;
        try {
            codes = decodeUtf8(text);
        } catch (const ToolError& e) {
            d_.fail(line, e.what());
        }
        for (char32_t c : codes) {
            if (c == U'*') {
                if (!emphasis) d_.fail(line, "'*' in a style without emphasis");
                current = current == &plain ? emphasis : &plain;
                continue;
            }
            FT_Face face = current->face.get();
            const FT_UInt glyph = FT_Get_Char_Index(face, c);
            if (glyph == 0) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                d_.fail(line, std::string("the font has no glyph for ") + code);
            }
            if (previousFace == face && FT_HAS_KERNING(face)) {
                FT_Vector kern{};
                if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNFITTED, &kern) == 0) pen += kern.x / 64.0;
            }
            if (!placed.empty()) pen += current->tracking;
            placed.push_back({face, glyph, pen});
            // The unhinted advance keeps spacing true at every size; hinting only touches heights.
            pen += load(line, face, glyph)->linearHoriAdvance / 65536.0;
            previous = glyph;
            previousFace = face;
        }
        if (current != &plain) d_.fail(line, "unbalanced '*'");
        return placed;
    }

    void drawText(const Line& line) {
        const int baseline = d_.integer(line, 1, 0, image_->height);
        const std::string& align = d_.word(line, 2);
        const double anchor = d_.number(line, 3, 0, image_->width);
        const Style& plain = style(line, d_.word(line, 4));
        if (d_.word(line, 5) != "|") d_.fail(line, "expected '|' before the text");
        std::string text = line.text.substr(line.text.find('|') + 1);
        text.erase(0, text.find_first_not_of(" \t"));
        text.erase(text.find_last_not_of(" \t") + 1);
        if (text.empty()) d_.fail(line, "no text after '|'");

        const std::vector<Placed> glyphs = layout(line, plain, text);
        double inkLeft = std::numeric_limits<double>::max(), inkRight = std::numeric_limits<double>::lowest();
        for (const Placed& g : glyphs) {
            FT_BBox box;
            FT_Outline_Get_CBox(&load(line, g.face, g.glyph)->outline, &box);
            if (box.xMax <= box.xMin) continue;  // a space
            inkLeft = std::min(inkLeft, g.x + box.xMin / 64.0);
            inkRight = std::max(inkRight, g.x + box.xMax / 64.0);
        }
        if (inkRight < inkLeft) d_.fail(line, "the text draws nothing");
        double shift = 0;
        if (align == "left") {
            shift = anchor;
        } else if (align == "centre") {
            shift = anchor - (inkLeft + inkRight) / 2.0;
        } else if (align == "right") {
            shift = anchor - inkRight;
        } else {
            d_.fail(line, "alignment must be left, centre or right, not '" + align + "'");
        }
        for (const Placed& g : glyphs) drawGlyph(line, g, shift, baseline);
    }

    void drawGlyph(const Line& line, const Placed& g, double shift, int baseline) {
        FT_GlyphSlot slot = load(line, g.face, g.glyph);
        const double x = g.x + shift;
        const double origin = std::floor(x);
        FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(std::lround((x - origin) * 64.0)), 0);
        if (FT_Error e = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) d_.fail(line, freetypeMessage(e));
        const FT_Bitmap& bitmap = slot->bitmap;
        const int left = static_cast<int>(origin) + slot->bitmap_left;
        const int top = baseline - slot->bitmap_top;
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            for (unsigned c = 0; c < bitmap.width; ++c) {
                const std::uint8_t coverage = bitmap.buffer[static_cast<std::ptrdiff_t>(r) * bitmap.pitch + c];
                if (coverage) cover(line, left + static_cast<int>(c), top + static_cast<int>(r), coverage);
            }
        }
    }

    void drawRule(const Line& line) {
        d_.expectWords(line, 5);
        const int top = d_.integer(line, 1, 0, image_->height - 1);
        const int left = d_.integer(line, 2, 0, image_->width - 1);
        const int right = d_.integer(line, 3, left + 1, image_->width);
        const int thickness = d_.integer(line, 4, 1, image_->height - top);
        for (int y = top; y < top + thickness; ++y) {
            for (int x = left; x < right; ++x) cover(line, x, y, 255);
        }
    }

    void drawPanel(const Line& line) {
        d_.expectWords(line, 7);
        const int left = d_.integer(line, 1, 0, image_->width - 1);
        const int top = d_.integer(line, 2, 0, image_->height - 1);
        const int right = d_.integer(line, 3, left + 1, image_->width);
        const int bottom = d_.integer(line, 4, top + 1, image_->height);
        const double radius = d_.number(line, 5, 0, std::min(right - left, bottom - top) / 2.0);
        const double opacity = d_.number(line, 6, 0, 1);
        if (!panelled_) {
            for (int y = 0; y < image_->height; ++y)
                for (int x = 0; x < image_->width; ++x)
                    if (image_->at(x, y)[3] == 0) std::fill(image_->at(x, y), image_->at(x, y) + 3, kPanelGrey);
            panelled_ = true;
        }
        // Distance from each pixel's centre to the rounded rectangle, with a soft two-pixel edge.
        constexpr double kSoftEdge = 2.0;
        const double innerLeft = left + radius, innerRight = right - radius;
        const double innerTop = top + radius, innerBottom = bottom - radius;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const double dx = std::max({innerLeft - cx, 0.0, cx - innerRight});
                const double dy = std::max({innerTop - cy, 0.0, cy - innerBottom});
                const double outside = std::hypot(dx, dy) - radius;  // negative inside
                const double coverage = std::clamp(-outside / kSoftEdge, 0.0, 1.0);
                if (coverage > 0) layer(line, x, y, kPanelGrey, opacity * coverage);
            }
        }
    }

    // Adds black coverage to a pixel; ink must keep to the margin.
    void cover(const Line& line, int x, int y, std::uint8_t coverage) { layer(line, x, y, 0, coverage / 255.0); }

    // Lays a layer of grey `value` with opacity `over` on a pixel, as paint over paint.
    void layer(const Line& line, int x, int y, int value, double over) {
        if (x < margin_ || y < margin_ || x >= image_->width - margin_ || y >= image_->height - margin_) {
            d_.fail(line, "ink at (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the margin");
        }
        std::uint8_t* pixel = image_->at(x, y);
        const double under = pixel[3] / 255.0;
        const double alpha = over + under * (1 - over);
        if (alpha <= 0) return;
        for (int i = 0; i < 3; ++i) {
            const double mixed = (value * over + pixel[i] * under * (1 - over)) / alpha;
            pixel[i] = static_cast<std::uint8_t>(std::lround(mixed));
        }
        pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }

    static constexpr std::uint8_t kPanelGrey = 242;
    bool panelled_ = false;

    Library library_;
    std::string fonts_;
    const Description& d_;
    std::optional<tools::Image> image_;
    int margin_ = 0;
    std::map<std::string, std::string> fontFiles_;
    std::map<std::string, Style> styles_;
};

void generate(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "--fonts") {
        throw ToolError("usage: picgen --fonts DIRECTORY DESCRIPTION OUTPUT.png");
    }
    const Description d = Description::load(argv[3]);
    Picture(argv[2], d).run(argv[4]);
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool("picgen", generate, argc, argv); }
