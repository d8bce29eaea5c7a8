#include "ImageFiles.h"

#include "bitmap/BitmapWriter.h"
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
    if (!writer.write(image))
        throw DatError("cannot encode the picture: " + writer.errorString().toStdString());
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

std::optional<PictureFormat> PictureFormatOf(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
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
    QImage image(reinterpret_cast<const uchar*>(argb.data()), width, height,
                 static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
    return SaveWithQt(image, format);
}

std::string EncodeIndexedPicture(PictureFormat format, int width, int height,
                                 const std::vector<uint8_t>& indexes, const Palette& palette) {
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull() && width > 0 && height > 0)
        throw DatError("not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                       " picture");
    QList<QRgb> colours;
    for (const Rgb& colour : palette)
        colours.push_back(qRgb(colour[0], colour[1], colour[2]));
    image.setColorTable(colours);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), indexes.data() + static_cast<size_t>(y) * width,
                    static_cast<size_t>(width));
    return SaveWithQt(image, format);
}

ReadPicture ReadPictureFile(const std::string& bytes) {
    ReadPicture picture;
    QImage image;
    if (!image.loadFromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))))
        return picture;
    picture.width = image.width();
    picture.height = image.height();
    if (image.format() != QImage::Format_Indexed8)
        return picture;
    picture.indexed = true;
    picture.indexes.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.indexes.data() + static_cast<size_t>(y) * picture.width, image.constScanLine(y),
                    static_cast<size_t>(picture.width));
    return picture;
}

} // namespace dat::cli
