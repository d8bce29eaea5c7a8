#include "bitmap/qt/QtPictureLibrary.h"

#include "archive/Format.h"
#include "bitmap/qt/LibraryMessages.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <cstring>
#include <new>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dat {

namespace {

// Library messages met during a call, after the library's own reason.
std::string WithMessages(const std::string& reason, LibraryMessageCollector& messages) {
    const std::string library = messages.takeJoined();
    return library.empty() ? reason : reason + "; " + library;
}

class QtPicture : public LibraryPicture {
public:
    explicit QtPicture(QImage image) : image_(std::move(image)) {}

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    bool hasColourTable() const override {
        const QImage::Format format = image_.format();
        return format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
               format == QImage::Format_MonoLSB;
    }
    std::vector<uint32_t> colourTable() const override {
        const QList<QRgb> colours = image_.colorTable();
        return {colours.begin(), colours.end()};
    }
    void indexRow(int y, uint8_t* indexes) const override {
        if (image_.format() == QImage::Format_Indexed8) {
            std::memcpy(indexes, image_.constScanLine(y), static_cast<size_t>(image_.width()));
            return;
        }
        for (int x = 0; x < image_.width(); ++x)
            indexes[x] = static_cast<uint8_t>(image_.pixelIndex(x, y));
    }
    const uint32_t* colourRow(int y) override {
        if (colours_.isNull()) {
            colours_ = image_.format() == QImage::Format_ARGB32
                           ? image_
                           : image_.convertToFormat(QImage::Format_ARGB32);
            if (colours_.isNull())
                return nullptr;
        }
        return reinterpret_cast<const uint32_t*>(colours_.constScanLine(y));
    }
    const uint16_t* wideColourRow(int y) override {
        if (wideColours_.isNull()) {
            wideColours_ = image_.format() == QImage::Format_RGBA64
                               ? image_
                               : image_.convertToFormat(QImage::Format_RGBA64);
            if (wideColours_.isNull())
                return nullptr;
        }
        return reinterpret_cast<const uint16_t*>(wideColours_.constScanLine(y));
    }

private:
    QImage image_;
    QImage colours_;     // image_ as 0xAARRGGBB, made on the first colour row asked for
    QImage wideColours_; // image_ at 16 bits a channel, made likewise
};

class QtPictureReader : public LibraryPictureReader {
public:
    explicit QtPictureReader(const std::filesystem::path& path)
        : messages_(LibraryMessageCollector::Scope::CaptureStandardError) {
        const std::string bytes = path.string();
        const QString name = QString::fromStdString(bytes);
#if defined(Q_OS_UNIX)
        // A name that is no UTF-8 does not survive a QString: the file is opened by its own
        // bytes and read as a device, its ending naming the format to try first.
        if (name.toStdString() != bytes) {
            // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer.
            const int fd = ::open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            // Once this succeeds file_ closes the descriptor; after a failure it is closed below.
            if (fd >= 0 && file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                std::string ending = path.extension().string();
                // ".PNG" becomes "png"; without an ending the format stays empty and the reader
                // goes by the content.
                if (!ending.empty())
                    ending.erase(0, 1);
                reader_.setFormat(QByteArray::fromStdString(ending).toLower());
                reader_.setDevice(&file_);
                return;
            }
            if (fd >= 0)
                ::close(fd);
        }
#endif
        // Also reached when the open by bytes failed, so that the failure shows up in read, with a
        // reason.
        reader_.setFileName(name);
    }

    explicit QtPictureReader(const std::string& pngBytes)
        : messages_(LibraryMessageCollector::Scope::CaptureStandardError),
          bytes_(QByteArray::fromStdString(pngBytes)), buffer_(&bytes_) {
        buffer_.open(QIODevice::ReadOnly);
        reader_.setFormat("png");
        reader_.setDevice(&buffer_);
    }

    std::optional<std::pair<int, int>> announcedSize() override {
        const QSize size = reader_.size();
        if (!size.isValid())
            return std::nullopt;
        return std::pair{size.width(), size.height()};
    }

    // The collected messages serve a failure only; after a success they are dropped with the
    // reader.
    std::unique_ptr<LibraryPicture> read(std::string& error) override {
        QImage image = reader_.read();
        if (image.isNull()) {
            error = WithMessages(reader_.errorString().toStdString(), messages_);
            return nullptr;
        }
        return std::make_unique<QtPicture>(std::move(image));
    }

private:
    LibraryMessageCollector messages_; // from the opening to the end of the reading
    QFile file_;                       // the file, where it is read by its own name's bytes
    QByteArray bytes_;                 // or the file's bytes, where they are handed over
    QBuffer buffer_;
    QImageReader reader_;
};

// On success only bytes is set, on failure only error.
bool Save(const QImage& image, LibraryFormat format, std::string& bytes, std::string& error,
          LibraryMessageCollector& messages) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == LibraryFormat::Png ? "png" : "bmp");
    if (!writer.write(image)) {
        error = WithMessages(writer.errorString().toStdString(), messages);
        return false;
    }
    bytes.assign(encoded.constData(), static_cast<size_t>(encoded.size()));
    return true;
}

// Qt refuses pictures over 128 MiB as it decodes them; the program's own limit on a
// picture's pixels decides instead, at the widest pixels Qt decodes a PNG to (16 bits a
// channel). Sizes beyond that limit are refused before Qt reads the pixels.
constexpr int ReadLimitMegabytes = static_cast<int>(MaxSurfacePixels * 8 / (1024 * 1024));

class Library : public PictureLibrary {
public:
    Library() { QImageReader::setAllocationLimit(ReadLimitMegabytes); }

    std::unique_ptr<LibraryPictureReader> open(const std::filesystem::path& path) override {
        return std::make_unique<QtPictureReader>(path);
    }

    std::unique_ptr<LibraryPictureReader> openPng(std::string bytes) override {
        return std::make_unique<QtPictureReader>(bytes);
    }

    bool encodeColour(LibraryFormat format, int width, int height, const uint32_t* rgb, std::string& bytes,
                      std::string& error) override {
        LibraryMessageCollector messages(LibraryMessageCollector::Scope::CaptureStandardError);
        // Wraps the caller's pixels without copying them, so rgb must stay valid until Save
        // returns. RGB32 ignores the top byte of each pixel.
        const QImage image(reinterpret_cast<const uchar*>(rgb), width, height,
                           static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
        return Save(image, format, bytes, error, messages);
    }

    bool encodeIndexed(LibraryFormat format, int width, int height, const uint8_t* indexes,
                       const std::array<uint32_t, 256>& colours, std::string& bytes,
                       std::string& error) override {
        LibraryMessageCollector messages(LibraryMessageCollector::Scope::CaptureStandardError);
        QImage image(width, height, QImage::Format_Indexed8);
        if (image.isNull() && width > 0 && height > 0) {
            error = WithMessages("not enough memory for a " + std::to_string(width) + " x " +
                                     std::to_string(height) + " picture",
                                 messages);
            return false;
        }
        image.setColorTable(QList<QRgb>(colours.begin(), colours.end()));
        // A BMP takes the rows with their padding as the image holds them: zeros, not
        // whatever the memory held before (fill() leaves the padding alone).
        std::memset(image.bits(), 0, static_cast<size_t>(image.sizeInBytes()));
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), indexes + static_cast<size_t>(y) * static_cast<size_t>(width),
                        static_cast<size_t>(width));
        return Save(image, format, bytes, error, messages);
    }

    std::vector<std::string> readableEndings() override {
        std::vector<std::string> endings;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            endings.push_back(format.toLower().toStdString());
        return endings;
    }
};

} // namespace

PictureLibrary& QtPictureLibrary() {
    // Made on the first call and shared by all callers; Library has no fields, so calls leave
    // nothing behind in it.
    static Library library;
    return library;
}

} // namespace dat
