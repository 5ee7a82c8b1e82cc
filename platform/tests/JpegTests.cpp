/*
 * Sends a small two-colour picture through Qt's JPEG writer and back through platform::decodeJpeg,
 * then feeds the decoder damaged bytes. The helpers encode() and sample() supply the input. Bytes
 * that hold no usable picture must end in a platform::Error, while a picture cut off near its end
 * must still come back at full size. The Qt application object is made before the tests run.
 */
#include "platform/Jpeg.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using platform::Bytes;

namespace {

Bytes encode(const QImage& image, const char* format = "JPG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes.toStdString();
}

QImage sample()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is returned.
    QPainter(&image).fillRect(0, 0, 20, 20, QColor(200, 30, 30));
    return image;
}

} // namespace

TEST(Jpeg, DecodesWhatWasEncoded)
{
    QImage image = platform::decodeJpeg(encode(sample()));
    ASSERT_EQ(image.size(), QSize(40, 20));
    QColor left = image.pixelColor(5, 10), right = image.pixelColor(35, 10);
    // JPEG is lossy, hence the margin of 12; both sample points lie 15 pixels from the colour edge
    // at x = 20.
    EXPECT_NEAR(left.red(), 200, 12);
    EXPECT_NEAR(left.green(), 30, 12);
    EXPECT_NEAR(right.blue(), 255, 12);
    EXPECT_TRUE(platform::looksLikeJpeg(encode(sample())));
}

TEST(Jpeg, BrokenDataIsAnErrorNotTheEndOfTheProcess)
{
    Bytes good = encode(sample());
    // The last case gives its length because it holds zero bytes, where a plain C string would
    // end.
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
            platform::decodeJpeg(bytes);
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        } catch (const platform::Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("JPEG error: ")) << e.what();
        }
    }
}

TEST(Jpeg, ATruncatedPictureStillDecodesToItsSize)
{
    Bytes good = encode(sample());
    QImage image = platform::decodeJpeg(good.substr(0, good.size() - 40));
    EXPECT_EQ(image.size(), QSize(40, 20));
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
