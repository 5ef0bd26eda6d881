/*
 * Checks that an encoded strip is cut into cells of equal width, that one colour becomes
 * transparent, and that bad input leaves nothing behind. Strip paints a picture whose pixels are
 * known, Png encodes it in memory, and ImageList::Create decodes and cuts it, after which single
 * pixels of the cells are compared. The bad-input rows name their data by an enum, and the test
 * turns that name into bytes.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ImageList.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

std::vector<std::uint8_t> Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into the byte array, and has to be open before the encoder can
    // use it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// Three 4x3 cells (red, green, blue) with a white pixel in each, and a 2-pixel
// rest at the right that makes no cell.
QImage Strip() {
    // 14 pixels are three cells of 4 and a rest of 2.
    QImage image(14, 3, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // The cells are painted over this grey, so it stays only in the last two columns and would
    // give away a cell cut from the rest.
    image.fill(qRgb(9, 9, 9));
    for (int cell = 0; cell < 3; ++cell) {
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                image.setPixel(cell * 4 + x, y, colours[cell]);
        // Set after the cell is filled, or the fill would cover it.
        image.setPixel(cell * 4 + 1, 1, qRgb(255, 255, 255));
    }
    return image;
}

TEST(ImageList, CutsTheStripIntoCellsAndMasksTheKeyColour) {
    ImageList list;
    ASSERT_TRUE(list.Create(Png(Strip()), 4, Rgb(255, 255, 255)));
    // 14 / 4 rounds down to 3: the rest is dropped, not padded to a fourth cell.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.CellWidth(), 4);
    EXPECT_EQ(list.CellHeight(), 3);

    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int cell = 0; cell < 3; ++cell) {
        const ArgbImage image = list.Image(cell);
        ASSERT_EQ(image.width, 4) << cell;
        ASSERT_EQ(image.height, 3) << cell;
        ASSERT_EQ(image.pixels.size(), 12u) << cell;
        // qRgb colours have full alpha, so this also shows that pixels outside the mask stay
        // opaque.
        EXPECT_EQ(image.Pixel(0, 0), colours[cell]) << cell;
        // The far corner of the cell; a cut off by one column would show the neighbour's colour
        // here.
        EXPECT_EQ(image.Pixel(3, 2), colours[cell]) << cell;
        EXPECT_EQ(AlphaOf(image.Pixel(1, 1)), 0) << "the mask colour is transparent";
    }
    // Indices run from 0 to 2; one past the end and a negative one both give a null image.
    EXPECT_TRUE(list.Image(3).IsNull());
    EXPECT_TRUE(list.Image(-1).IsNull());
}

TEST(ImageList, MaskColourIsGivenAsColorRef) {
    // 0x00BBGGRR: blue is the high byte.
    ImageList list;
    // Read as 0x00BBGGRR this is pure blue, so the third cell turns transparent and the red first
    // one stays. With the bytes taken the other way round it would be the reverse.
    ASSERT_TRUE(list.Create(Png(Strip()), 4, 0xFF0000));
    EXPECT_EQ(AlphaOf(list.Image(2).Pixel(0, 0)), 0);
    EXPECT_EQ(AlphaOf(list.Image(0).Pixel(0, 0)), 255);
}

// The bytes a row hands over, named: they are made in the test, not before
// main, since Qt encodes the strip.
enum class BadData { kNone, kGarbage, kTruncated, kStrip };

struct BadInputCase {
    const char* what;
    BadData data;
    int cellWidth;
};

// The strip is 14 pixels wide, so a width of 15 yields not even one cell.
constexpr BadInputCase kBadInputCases[] = {
    {"no data", BadData::kNone, 4},
    {"not an image", BadData::kGarbage, 4},
    {"truncated image", BadData::kTruncated, 4},
    {"zero cell width", BadData::kStrip, 0},
    {"negative cell width", BadData::kStrip, -4},
    {"cell wider than the bitmap", BadData::kStrip, 15},
};

class ImageListBadInputTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ImageListBadInputTest, BadInputLeavesTheListEmpty) {
    const BadInputCase& c = kBadInputCases[GetParam()];
    const std::vector<std::uint8_t> png = Png(Strip());
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'};
    const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    ImageList list;
    // The list is filled first, so the failing call has to clear the old images and not merely add
    // none.
    ASSERT_TRUE(list.Create(png, 4, 0xFFFFFF));
    // Only a view: the vectors above own the bytes and outlive the call. Left as it is, it stands
    // for no data.
    std::span<const std::uint8_t> data;
    switch (c.data) {
        case BadData::kNone:
            break;
        case BadData::kGarbage:
            data = garbage;
            break;
        case BadData::kTruncated:
            data = truncated;
            break;
        case BadData::kStrip:
            data = png;
            break;
    }
    EXPECT_FALSE(list.Create(data, c.cellWidth, 0xFFFFFF)) << c.what;
    EXPECT_TRUE(list.IsEmpty()) << c.what;
    EXPECT_EQ(list.CellWidth(), 0) << c.what;
    EXPECT_TRUE(list.Image(0).IsNull()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Inputs, ImageListBadInputTest, test::Rows(kBadInputCases),
                         test::RowNames(kBadInputCases,
                                        [](const BadInputCase& c) { return std::string(c.what); }));

}  // namespace
}  // namespace tq
