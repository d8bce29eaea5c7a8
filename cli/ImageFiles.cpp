/*
 * Turns pixels in memory into the bytes of a BMP or PNG file, and picks the format from a path's
 * extension. Colour BMPs are encoded by EncodeBitmap24File; the other pictures become a QImage and
 * go through Qt's writer into a memory buffer. Nothing here writes to disk.
 */
#include "ImageFiles.h"

#include "bitmap/BitmapWriter.h"
#include "bitmap/qt/LibraryMessages.h"
#include "host/DatError.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstring>

namespace dat::cli {

namespace {

std::string SaveWithQt(const QImage& image, PictureFormat format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == PictureFormat::Png ? "png" : "bmp");
    // Has to exist before write() runs, so that what the library reports during encoding can be
    // added to the error.
    LibraryMessageCollector messages(LibraryMessageCollector::Scope::CaptureStandardError);
    if (!writer.write(image)) {
        const std::string library = messages.takeJoined();
        throw DatError("cannot encode the picture: " + writer.errorString().toStdString() +
                       (library.empty() ? "" : " (" + library + ")"));
    }
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Folds A to Z only, independent of the locale: ".PNG" becomes ".png".
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".bmp")
        return PictureFormat::Bmp;
    if (extension == ".png")
        return PictureFormat::Png;
    return std::nullopt;
}

std::string_view ExtensionOf(PictureFormat format) {
    return format == PictureFormat::Png ? ".png" : ".bmp";
}

std::string EncodeColourPicture(PictureFormat format, int width, int height,
                                const std::vector<uint32_t>& argb) {
    if (format == PictureFormat::Bmp) // the 24-bit file "Replace Image with bmp" reads back
        return EncodeBitmap24File(width, height, argb.data(), width);
    // The image borrows argb's memory instead of copying it, so argb must outlive the save.
    // Format_RGB32 ignores the alpha byte.
    QImage image(reinterpret_cast<const uchar*>(argb.data()), width, height,
                 static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
    return SaveWithQt(image, format);
}

std::string EncodeIndexedPicture(PictureFormat format, int width, int height,
                                 const std::vector<uint8_t>& indexes, const Palette& palette) {
    QImage image(width, height, QImage::Format_Indexed8);
    // QImage is also null for a zero width or height, which is no lack of memory; that case goes
    // on to SaveWithQt.
    if (image.isNull() && width > 0 && height > 0)
        throw DatError("not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                       " picture");
    QList<QRgb> colours;
    for (const Rgb& colour : palette)
        colours.push_back(qRgb(colour[0], colour[1], colour[2]));
    image.setColorTable(colours);
    // Rows are copied one by one because QImage pads each to a multiple of four bytes: at width 5
    // a row takes 8 bytes there but 5 in indexes, which must hold width * height bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), indexes.data() + static_cast<size_t>(y) * width,
                    static_cast<size_t>(width));
    return SaveWithQt(image, format);
}

} // namespace dat::cli
