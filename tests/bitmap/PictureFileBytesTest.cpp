/*
 * Checks that ReadPictureFileBytes returns only the picture when other bytes follow a BMP or PNG,
 * reads an unknown format whole, and throws a DatError for a path that is no regular file. Each
 * test builds its files in its own temporary folder and compares whole byte strings, so a single
 * byte too many or too few fails.
 */
#include "bitmap/PictureFileBytes.h"

#include "BmpFixture.h"
#include "host/DatError.h"
#include "support/ArchiveBuilder.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace dat {
namespace {

using test::TempFolder;

std::string PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

TEST(PictureFileBytes, PaddingAfterThePictureIsNotRead) {
    TempFolder temp;
    QImage image(3, 2, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(256, qRgb(1, 2, 3)));
    image.fill(7);
    const std::string bmp = test::MakeBmp({3, 2}, std::vector<Rgb>(6, Rgb{1, 2, 3}));
    const std::string png = PngOf(image);
    // Eight MiB is far more than either picture holds, so a result that ran on into the padding
    // could not equal the picture.
    const std::string padding(8 << 20, 'p');
    struct Case {
        const char* what;
        std::string picture;
    };
    for (const Case& c : {Case{"bmp", bmp}, Case{"png", png}, Case{"other", std::string("GIF89a....")}}) {
        SCOPED_TRACE(c.what);
        test::WriteWholeFile(temp / "padded", c.picture + padding);
        const std::string read = ReadPictureFileBytes(temp / "padded");
        if (std::string(c.what) == "other") {
            EXPECT_EQ(read.size(), c.picture.size() + padding.size())
                << "a format it does not know is read whole";
        } else {
            EXPECT_EQ(read, c.picture);
        }
    }
}

TEST(PictureFileBytes, RefusesWhatIsNoOrdinaryFile) {
    TempFolder temp;
    ASSERT_EQ(::mkfifo((temp / "pipe.bmp").c_str(), 0600), 0);
    std::filesystem::create_directory(temp / "folder.bmp");
    // missing.bmp is never created, so the loop covers a pipe, a folder and a path that leads
    // nowhere.
    for (const char* name : {"pipe.bmp", "folder.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        try {
            ReadPictureFileBytes(temp / name); // a FIFO opened for reading would block here
            FAIL() << "read";
        } catch (const DatError& error) {
            // rfind from position 0 can match only at the start, so the message has to begin with
            // the bare file name, not the full path.
            EXPECT_EQ(std::string(error.what()).rfind(name, 0), 0u) << error.what();
        }
    }
}

} // namespace
} // namespace dat
