#pragma once

#include <QImage>
#include <optional>
#include <string>

// The kinds of picture a graphic field holds, told apart by the picture class name.
enum class TPictureKind { Other, Jpeg, Gif, Bitmap };

// A picture as a graphic field stores it: the picture class ("TJPEGImage", "TGIFImage",
// "TBitmap") and the picture file's bytes (a JPEG, GIF or BMP file).
struct TStoredPicture {
    std::string ClassName;
    std::string Data;
};

// The byte layout of a graphic field: one byte with the length n of the class name (at most 63),
// the n characters of the name, for "TBitmap" an 8-byte header (16-bit count 1, 16-bit type
// 0x0100, 32-bit length of the data; little-endian), then the picture file's data.
namespace StoredPicture {

// Reads a field's bytes. No picture (nullopt) for empty bytes, a name longer than 63 characters
// or a class name that is none of the three picture classes (compared without regard to case).
// The class name comes back as the class spells it.
std::optional<TStoredPicture> Read(const std::string& blob);

// The field bytes of a picture; the class name is cut to 63 characters.
std::string Write(const TStoredPicture& picture);

// The kind by the upper-cased class name: "JPEG" before "GIF" before "BITMAP", else Other.
TPictureKind KindOf(const std::string& className);

// The class name and file extension (".jpg", ".gif", ".bmp") of a kind; empty for Other.
std::string ClassNameOf(TPictureKind kind);
std::string ExtensionOf(TPictureKind kind);

// The decoded picture of a field's bytes; a null image when they hold no readable picture.
QImage Decode(const std::string& blob);

// A picture file's bytes as field bytes. A JPEG, GIF or BMP file (by its content) is kept byte
// for byte under its class; any other picture that Qt reads is converted to `convertTo` (JPEG at
// quality 90 or a BMP file; GIF cannot be written and gives nullopt). nullopt when the bytes are
// no picture.
std::optional<std::string> FromFileBytes(const std::string& bytes,
                                         TPictureKind convertTo = TPictureKind::Jpeg);

// The kind of a picture file's bytes by their signature; Other when none of the three.
TPictureKind SniffKind(const std::string& bytes);

} // namespace StoredPicture
