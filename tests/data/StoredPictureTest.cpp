// The stored picture format of graphic fields: class name, the bitmap header, the file data.
#include "data/picture/StoredPicture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

QImage Sample() {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    return image;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

} // namespace

TEST(StoredPicture, BitmapsCarryTheGraphicHeaderOthersStartAfterTheName) {
    std::string bmp = Encoded(Sample(), "BMP");
    std::string stored = StoredPicture::Write({"TBitmap", bmp});
    std::uint32_t n = static_cast<std::uint32_t>(bmp.size());
    EXPECT_EQ(stored.substr(0, 16),
              "\x07TBitmap" + Bytes({1, 0, 0, 1, int(n & 0xFF), int((n >> 8) & 0xFF),
                                     int((n >> 16) & 0xFF), int(n >> 24)}));
    EXPECT_EQ(stored.substr(16), bmp);
    auto back = StoredPicture::Read(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ClassName, "TBitmap");
    EXPECT_EQ(back->Data, bmp);
    EXPECT_EQ(StoredPicture::Decode(stored).size(), QSize(12, 8));

    std::string jpeg = Encoded(Sample(), "JPEG");
    std::string storedJpeg = StoredPicture::Write({"TJPEGImage", jpeg});
    EXPECT_EQ(storedJpeg, "\x0ATJPEGImage" + jpeg);
    EXPECT_EQ(StoredPicture::Decode(storedJpeg).size(), QSize(12, 8));
}

TEST(StoredPicture, ReaderRulesForNamesAndHeaders) {
    std::string bmp = Encoded(Sample(), "BMP");
    struct Case {
        const char* what;
        std::string blob;
        bool picture;
        std::string className, data;
    };
    std::string header = Bytes({1, 0, 0, 1, 0, 0, 0, 0});
    const Case cases[] = {
        {"empty field", "", false, "", ""},
        {"name longer than 63", std::string(1, char(64)) + std::string(64, 'T'), false, "", ""},
        {"unknown class", "\x0ATPNGObject" + bmp, false, "", ""},
        {"class in other case", "\x07tbitmap" + bmp, true, "TBitmap", bmp},
        {"bitmap without header", "\x07TBitmap" + bmp, true, "TBitmap", bmp},
        {"header with a wrong length is data", "\x07TBitmap" + header + bmp, true, "TBitmap",
         header + bmp},
        {"fewer than 8 bytes after the name", "\x07TBitmap" + std::string("abc"), true, "TBitmap",
         "abc"},
        {"GIF", "\x09TGIFImage" + std::string("GIF89a..."), true, "TGIFImage", "GIF89a..."},
    };
    for (const Case& c : cases) {
        auto read = StoredPicture::Read(c.blob);
        EXPECT_EQ(read.has_value(), c.picture) << c.what;
        if (read && c.picture) {
            EXPECT_EQ(read->ClassName, c.className) << c.what;
            EXPECT_EQ(read->Data, c.data) << c.what;
        }
    }
    EXPECT_TRUE(StoredPicture::Decode("\x07TBitmap" + std::string("broken")).isNull());
}

TEST(StoredPicture, KindsByClassNameAndFilesByContent) {
    EXPECT_EQ(StoredPicture::KindOf("TJPEGImage"), TPictureKind::Jpeg);
    EXPECT_EQ(StoredPicture::KindOf("TGIFImage"), TPictureKind::Gif);
    EXPECT_EQ(StoredPicture::KindOf("tbitmap"), TPictureKind::Bitmap);
    EXPECT_EQ(StoredPicture::KindOf("TMetafile"), TPictureKind::Other);

    std::string jpeg = Encoded(Sample(), "JPEG");
    EXPECT_EQ(*StoredPicture::FromFileBytes(jpeg), StoredPicture::Write({"TJPEGImage", jpeg}))
        << "a JPEG file is kept byte for byte";
    std::string png = Encoded(Sample(), "PNG");
    auto asBitmap = StoredPicture::Read(*StoredPicture::FromFileBytes(png, TPictureKind::Bitmap));
    ASSERT_TRUE(asBitmap);
    EXPECT_EQ(asBitmap->ClassName, "TBitmap");
    EXPECT_EQ(StoredPicture::SniffKind(asBitmap->Data), TPictureKind::Bitmap);
    auto asJpeg = StoredPicture::Read(*StoredPicture::FromFileBytes(png, TPictureKind::Jpeg));
    EXPECT_EQ(asJpeg->ClassName, "TJPEGImage");
    EXPECT_FALSE(StoredPicture::FromFileBytes(png, TPictureKind::Gif)) << "GIF is not written";
    EXPECT_FALSE(StoredPicture::FromFileBytes("no picture"));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) // also when tests are listed
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // picture format plugins
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
