// pixgen: writes a small RGBA PNG from a character map.
//
//   pixgen DESCRIPTION OUTPUT.png
//
// The description:
//   size WIDTH HEIGHT
//   key CHARACTER RED GREEN BLUE ALPHA    (0-255 each; one line per character used)
//   pixels                                followed by HEIGHT rows of WIDTH characters, top first
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "description.h"
#include "output.h"

namespace {

using tools::Description;
using tools::Line;

void generate(int argc, char** argv) {
    if (argc != 3) throw tools::ToolError("usage: pixgen DESCRIPTION OUTPUT.png");
    const Description d = Description::load(argv[1]);

    std::optional<tools::Image> image;
    // There is one optional colour per byte value, and an empty entry means the character has no
    // key. A later key line for the same character replaces the earlier colour.
    std::array<std::optional<std::array<std::uint8_t, 4>>, 256> keys{};
    int row = -1;  // -1: before "pixels"; then the next row to fill

    for (const Line& line : d.lines()) {
        const std::string& command = line.words.front();
        // Once "pixels" has been seen, every remaining line is read as a row, so all key lines
        // must come before it.
        if (row >= 0) {
            // When row equals the height, every row is already filled.
            if (row == image->height) d.fail(line, "more rows than the size says");
            if (line.words.size() != 1) d.fail(line, "a row is one word of key characters");
            const std::string& pixels = line.words.front();
            if (static_cast<int>(pixels.size()) != image->width) {
                d.fail(line,
                       "row has " + std::to_string(pixels.size()) + " pixels, not " + std::to_string(image->width));
            }
            for (int x = 0; x < image->width; ++x) {
                // The cast to unsigned char makes bytes above 127 index entries 128 to 255 instead
                // of a negative position.
                const auto& colour = keys[static_cast<unsigned char>(pixels[x])];
                if (!colour) d.fail(line, std::string("no key for '") + pixels[x] + "'");
                // The four key bytes are copied in key order, red, green, blue, alpha, which is
                // the pixel layout of Image.
                std::copy(colour->begin(), colour->end(), image->at(x, row));
            }
            ++row;
        } else if (command == "size") {
            d.expectWords(line, 3);
            if (image) d.fail(line, "size given twice");
            image.emplace(d.integer(line, 1, 1, 4096), d.integer(line, 2, 1, 4096));
        } else if (command == "key") {
            d.expectWords(line, 6);
            if (line.words[1].size() != 1) d.fail(line, "a key is one character");
            std::array<std::uint8_t, 4> colour{};
            for (int i = 0; i < 4; ++i) colour[i] = static_cast<std::uint8_t>(d.integer(line, 2 + i, 0, 255));
            keys[static_cast<unsigned char>(line.words[1][0])] = colour;
        } else if (command == "pixels") {
            d.expectWords(line, 1);
            if (!image) d.fail(line, "'pixels' before 'size'");
            // From here on, even a second "pixels" line is taken as a row.
            row = 0;
        } else {
            d.fail(line, "unknown command '" + command + "'");
        }
    }
    if (!image) throw tools::ToolError(d.path() + ": no 'size'");
    if (row != image->height) {
        // max keeps a file with no "pixels" line from reporting -1. For example, with size 4 3 and
        // two rows given, row is 2 and the message reads "2 rows, not 3".
        throw tools::ToolError(d.path() + ": " + std::to_string(std::max(row, 0)) + " rows, not " +
                               std::to_string(image->height));
    }
    tools::writePng(argv[2], *image);
}

}  // namespace

int main(int argc, char** argv) { return tools::runTool("pixgen", generate, argc, argv); }
