// SPDX-License-Identifier: MIT
#include "exestore/branding/Jpeg.h"
#include "testing/JpegBytes.h"
#include "testing/QtTests.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using platform::Bytes;

namespace {

// Quality 90: fine enough for the colour checks below.
Bytes encode(const QImage& image, const char* format = "JPG")
{
    return testkit::encodeImage(image, format, 90);
}

QImage sample()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(0, 0, 20, 20, QColor(200, 30, 30));
    return image;
}

} // namespace

TEST(Jpeg, DecodesWhatWasEncoded)
{
    QImage image = exestore::decodeJpeg(encode(sample()));
    ASSERT_EQ(image.size(), QSize(40, 20));
    QColor left = image.pixelColor(5, 10), right = image.pixelColor(35, 10);
    EXPECT_NEAR(left.red(), 200, 12);
    EXPECT_NEAR(left.green(), 30, 12);
    EXPECT_NEAR(right.blue(), 255, 12);
    EXPECT_TRUE(exestore::looksLikeJpeg(encode(sample())));
}

TEST(Jpeg, BrokenDataIsAnErrorNotTheEndOfTheProcess)
{
    Bytes good = encode(sample());
    const Bytes cases[] = {
        "",
        "not a picture at all",
        good.substr(0, 2),
        good.substr(0, 20),
        encode(sample(), "PNG"),
        Bytes("\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21),
    };
    for (const auto& bytes : cases) {
        try {
            exestore::decodeJpeg(bytes);
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        } catch (const platform::Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("JPEG error: ")) << e.what();
        }
    }
}

TEST(Jpeg, ATruncatedPictureStillDecodesToItsSize)
{
    Bytes good = encode(sample());
    QImage image = exestore::decodeJpeg(good.substr(0, good.size() - 40));
    EXPECT_EQ(image.size(), QSize(40, 20));
}

namespace {

// A picture whose every part differs: a gradient in both directions.
QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 128));
    return image;
}

} // namespace

TEST(Jpeg, ScaledInTheDecoderAsFarAsThePictureStillCoversTheArea)
{
    const Bytes big = encode(gradient({4000, 400}));
    struct Case {
        QSize area, decoded;
    } cases[] = {
        {{393, 57}, {1000, 100}}, // 1/8 would be 500 x 50, too low
        {{400, 40}, {500, 50}},
        {{4000, 400}, {4000, 400}},
        {{5000, 500}, {4000, 400}}, // never scaled up
    };
    for (const auto& c : cases)
        EXPECT_EQ(exestore::decodeJpeg(big, exestore::JpegFit::Cover, c.area).size(), c.decoded) << c.area.width();
    EXPECT_EQ(exestore::jpegSize(big), QSize(4000, 400));
}

TEST(Jpeg, CentredOnlyTheShownPartIsDecodedAndItIsThePictureAsShown)
{
    const QImage picture = gradient({1003, 301});
    const Bytes bytes = encode(picture);
    const QImage whole = exestore::decodeJpeg(bytes);
    const QSize area(536, 57);
    const QImage part = exestore::decodeJpeg(bytes, exestore::JpegFit::Centre, area);
    ASSERT_EQ(part.size(), area);
    // Where a centred picture lands in the area (as a label draws it).
    const QPoint at((area.width() - whole.width()) / 2, (area.height() - whole.height()) / 2);
    int worst = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QRgb a = part.pixel(x, y), b = whole.pixel(x - at.x(), y - at.y());
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2);
    // A picture smaller than the area stays whole.
    EXPECT_EQ(exestore::decodeJpeg(encode(sample()), exestore::JpegFit::Centre, area).size(), QSize(40, 20));
}

TEST(Jpeg, APictureOfTooManyPixelsIsRefusedBeforeItIsDecoded)
{
    const Bytes bomb = testkit::claimingSize(encode(sample()), 8192, 8192);
    EXPECT_EQ(exestore::jpegSize(bomb), QSize(8192, 8192));
    for (auto fit : {exestore::JpegFit::Whole, exestore::JpegFit::Cover, exestore::JpegFit::Centre}) {
        try {
            exestore::decodeJpeg(bomb, fit, QSize(393, 57));
            ADD_FAILURE() << "decoded";
        } catch (const platform::Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "JPEG error: The picture is 8192 x 8192 pixels, more than the 24 megapixels allowed.");
        }
    }
    EXPECT_EQ(exestore::jpegSize("not a picture"), std::nullopt);
}

int main(int argc, char** argv)
{
    return testkit::runQtTests<QGuiApplication>(argc, argv);
}
