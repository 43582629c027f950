/*
 * Checks the resource lookup and the image loader. Embedded resources are found by id and type and
 * keep the name they were asked for, and a miss throws an exception naming both. A DataSource
 * takes its extension from its name, and loadImage decodes PNG bytes built in memory while
 * refusing junk, cut, oversized or wrongly named data. The helpers in the anonymous namespace make
 * those bytes: encodePng writes real RGBA pixels through libpng, and withClaimedSize rewrites such
 * a PNG's header so the size it claims no longer matches its data.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "kit/resources.h"
#include "kit/texture.h"

using namespace kit;

TEST(Resources, FoundByIdAndTypeAndNamedAsAsked) {
    DataSourceRef hello = app::loadResource("whatever/name.TXT", 7, "TEST");
    EXPECT_EQ(hello->text(), "hello, resources\n");
    EXPECT_EQ(hello->getName(), "whatever/name.TXT");
    EXPECT_EQ(hello->extension(), "txt");
    // Embedded data ends in a zero byte past its size, so text can be handed on as it is.
    EXPECT_EQ(hello->data()[hello->size()], 0);
    // Another name with the same id and type gives a resource of the same size, so the lookup goes
    // by id and type and not by the name.
    EXPECT_EQ(app::loadResource("x", 8, "TEST")->size(), hello->size());
}

TEST(Resources, MissingOneThrowsWithIdAndType) {
    // Each row misses in its own way: an unknown id, a known id with another type, and the type in
    // lower case, so types are told apart by case.
    struct Row {
        int id;
        const char* type;
    } rows[] = {{9, "TEST"}, {7, "CI_TEX"}, {7, "test"}};
    for (const Row& r : rows) {
        try {
            app::loadResource("name", r.id, r.type);
            ADD_FAILURE() << r.id << " " << r.type << " loaded";
        } catch (const app::ResourceLoadExc& e) {
            // For the first row the expected message is "Failed to load resource: #9 type: TEST".
            EXPECT_EQ(std::string(e.what()), "Failed to load resource: #" + std::to_string(r.id) + " type: " + r.type);
        }
    }
}

TEST(DataSource, ExtensionIsTheNamesLastOne) {
    // Only the last part of the path counts, so a dot in a directory ("a.b/c") gives no extension.
    // Of several dots only the last counts, and the result is lower-cased ("x.tar.GZ" gives "gz").
    struct Row {
        const char* name;
        const char* ext;
    } rows[] = {{"../resources/title.png", "png"}, {"a.b/c", ""}, {"noext", ""}, {"x.tar.GZ", "gz"}};
    for (const Row& r : rows) EXPECT_EQ(DataSource(r.name, nullptr, 0).extension(), r.ext) << r.name;
}

namespace {

std::vector<std::uint8_t> encodePng(int w, int h, const std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(w);
    image.height = unsigned(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has a null buffer and only asks libpng for the size needed; the second call
    // writes into a buffer of that size. A row stride of 0 means packed rows of width × 4 bytes.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    // Trims the buffer to the size the second write reports.
    out.resize(size);
    return out;
}

// The PNG with its header's size replaced (and the header's checksum made to match).
std::vector<std::uint8_t> withClaimedSize(std::vector<std::uint8_t> png, std::uint32_t w, std::uint32_t h) {
    auto put = [&](std::size_t at, std::uint32_t v) {
        // Writes big-endian, as PNG stores its numbers: 65535 becomes the bytes 00 00 FF FF.
        for (int i = 0; i < 4; ++i) png[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
    };
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, five bytes of fields, checksum.
    put(16, w);
    put(20, h);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right after them at 12 + 17 = 29. crc32(0, nullptr, 0) gives zlib's starting value.
    put(29, std::uint32_t(crc32(crc32(0, nullptr, 0), &png[12], 17)));
    return png;
}

}  // namespace

TEST(LoadImage, DecodesPngRowsFromTheTop) {
    // A 2 × 2 image: a red and a half-transparent green on top, then a fully transparent blue and
    // an arbitrary colour. Getting all 16 bytes back in this order shows that rows come out top
    // first and that colour under zero alpha is kept.
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4};
    auto png = encodePng(2, 2, rgba);
    auto image = loadImage(std::make_shared<DataSource>("pic.png", png.data(), png.size()));
    ASSERT_EQ(image->getWidth(), 2);
    ASSERT_EQ(image->getHeight(), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(image->getData(), image->getData() + 16), rgba);
    // Pixel (1, 0) is the second pixel of the top row, the green with alpha 128.
    EXPECT_EQ(image->pixel(1, 0)[3], 128);
    // The extension argument overrides the name.
    EXPECT_NO_THROW(loadImage(std::make_shared<DataSource>("pic", png.data(), png.size()), {}, "png"));
}

TEST(LoadImage, RefusesWhatItCannotDecode) {
    std::vector<std::uint8_t> junk(64, 7);
    auto png = encodePng(1, 1, {1, 2, 3, 4});
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
    // A header claiming more pixels than any buffer of the decoder can hold, on a few bytes of data.
    std::vector<std::uint8_t> vast = withClaimedSize(png, 65535, 65535);
    // The last two rows hold a valid PNG, so they are refused for their names alone: an extension
    // the loader does not take, and no extension at all.
    struct Row {
        std::string name;
        const std::vector<std::uint8_t>* bytes;
    } rows[] = {{"junk.png", &junk}, {"cut.png", &truncated}, {"vast.png", &vast}, {"pic.bmp", &png}, {"noname", &png}};
    for (const Row& r : rows)
        EXPECT_THROW(loadImage(std::make_shared<DataSource>(r.name, r.bytes->data(), r.bytes->size())),
                     ImageIoExceptionFailedLoad)
            << r.name;
    // The oversized case is loaded again to read its message, which must state the claimed size.
    try {
        loadImage(std::make_shared<DataSource>("vast.png", vast.data(), vast.size()));
    } catch (const ImageIoExceptionFailedLoad& e) {
        EXPECT_NE(std::string(e.what()).find("65535 x 65535 pixels is too large"), std::string::npos) << e.what();
    }
}
