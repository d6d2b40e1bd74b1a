#include "data/picture/StoredPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <array>
#include <cstdint>
#include <strings.h>

namespace {

constexpr size_t kMaxNameLength = 63;
constexpr size_t kBitmapHeader = 8;
constexpr std::array<const char*, 3> kClasses = {"TJPEGImage", "TGIFImage", "TBitmap"};
// By TPictureKind: Other, Jpeg, Gif, Bitmap.
constexpr const char* kClassOf[] = {"", "TJPEGImage", "TGIFImage", "TBitmap"};
constexpr const char* kExtensionOf[] = {"", ".jpg", ".gif", ".bmp"};

std::uint32_t readLE(const std::string& s, size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

void writeLE(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool isBitmapClass(const std::string& name) {
    return strcasecmp(name.c_str(), "TBitmap") == 0;
}

QByteArray toBytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

namespace StoredPicture {

std::optional<TStoredPicture> Read(const std::string& blob) {
    if (blob.empty())
        return std::nullopt;
    size_t n = static_cast<unsigned char>(blob[0]);
    if (n > kMaxNameLength || blob.size() < 1 + n)
        return std::nullopt;
    std::string name = blob.substr(1, n);
    const char* registered = nullptr;
    for (const char* c : kClasses)
        if (strcasecmp(c, name.c_str()) == 0)
            registered = c;
    if (!registered)
        return std::nullopt;
    size_t start = 1 + n;
    if (isBitmapClass(name) && blob.size() - start >= kBitmapHeader &&
        readLE(blob, start, 2) == 1 && readLE(blob, start + 2, 2) == 0x0100 &&
        readLE(blob, start + 4, 4) == blob.size() - start - kBitmapHeader)
        start += kBitmapHeader;
    return TStoredPicture{registered, blob.substr(start)};
}

std::string Write(const TStoredPicture& picture) {
    std::string name = picture.ClassName.substr(0, kMaxNameLength);
    std::string out(1, static_cast<char>(name.size()));
    out += name;
    if (isBitmapClass(name)) {
        writeLE(out, 1, 2);
        writeLE(out, 0x0100, 2);
        writeLE(out, static_cast<std::uint32_t>(picture.Data.size()), 4);
    }
    return out + picture.Data;
}

TPictureKind KindOf(const std::string& className) {
    QString upper = QString::fromStdString(className).toUpper();
    if (upper.contains("JPEG"))
        return TPictureKind::Jpeg;
    if (upper.contains("GIF"))
        return TPictureKind::Gif;
    if (upper.contains("BITMAP"))
        return TPictureKind::Bitmap;
    return TPictureKind::Other;
}

std::string ClassNameOf(TPictureKind kind) {
    return kind == TPictureKind::Other ? std::string() : kClassOf[static_cast<int>(kind)];
}

std::string ExtensionOf(TPictureKind kind) {
    return kind == TPictureKind::Other ? std::string() : kExtensionOf[static_cast<int>(kind)];
}

QImage Decode(const std::string& blob) {
    std::optional<TStoredPicture> picture = Read(blob);
    if (!picture)
        return {};
    static const char* formats[] = {nullptr, "JPEG", "GIF", "BMP"};
    const char* format = formats[static_cast<int>(KindOf(picture->ClassName))];
    QImage image;
    image.loadFromData(toBytes(picture->Data), format);
    return image;
}

TPictureKind SniffKind(const std::string& bytes) {
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0)
        return TPictureKind::Jpeg;
    if (bytes.rfind("GIF87a", 0) == 0 || bytes.rfind("GIF89a", 0) == 0)
        return TPictureKind::Gif;
    if (bytes.rfind("BM", 0) == 0 && bytes.size() > 14)
        return TPictureKind::Bitmap;
    return TPictureKind::Other;
}

std::optional<std::string> FromFileBytes(const std::string& bytes, TPictureKind convertTo) {
    QByteArray data = toBytes(bytes);
    QImage image;
    if (!image.loadFromData(data))
        return std::nullopt;
    TPictureKind kind = SniffKind(bytes);
    if (kind != TPictureKind::Other)
        return Write({ClassNameOf(kind), bytes});
    if (convertTo != TPictureKind::Jpeg && convertTo != TPictureKind::Bitmap)
        return std::nullopt;
    QByteArray converted;
    QBuffer buffer(&converted);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, convertTo == TPictureKind::Jpeg ? "JPEG" : "BMP");
    if (convertTo == TPictureKind::Jpeg) {
        writer.setQuality(90);
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(image))
        return std::nullopt;
    return Write({ClassNameOf(convertTo), converted.toStdString()});
}

} // namespace StoredPicture
