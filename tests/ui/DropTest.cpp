// Files dropped on the main window: an archive opens as "Open DAT file" would open it, a
// picture dropped on the secondary view is taken as "Open Bitmap" takes one.
#include "MainWindowFixture.h"

#include "bitmap/BitmapWriter.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace dat::test {
namespace {

class DropTest : public MainWindowTest {
protected:
    DropTest() {
        archive.palette("pal0", RampPalette()).image("u000", "pal0", 3, 2, SolidRows(3, 2, 7));
        archive.writeTo(folder / "ART.DAT");
        const std::vector<uint32_t> pixels(4 * 3, RampColour(40));
        WriteBitmap24(folder / "pic.bmp", 4, 3, pixels.data(), 4);
    }

    // Drags data over the middle of target and drops it there; whether both were taken.
    bool dropOn(QWidget* target, const QMimeData& data) {
        const QPoint at = target->mapTo(form.get(), target->rect().center());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        QCoreApplication::processEvents(); // the file is taken once the drop is over
        return enter.isAccepted() && drop.isAccepted();
    }
    bool dropFile(QWidget* target, const std::filesystem::path& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        return dropOn(target, data);
    }

    ArchiveBuilder archive;
};

TEST_F(DropTest, AnArchiveDroppedAnywhereOpens) {
    ASSERT_TRUE(dropFile(form->controls().primaryView, folder / "ART.DAT"));
    ASSERT_TRUE(archiveOpen());
    EXPECT_EQ(doc().ArchivePath, folder / "ART.DAT");
    EXPECT_EQ(text("primaryNameBox"), "u000RLEi");

    archive.writeTo(folder / "OTHER.DAT");
    ASSERT_TRUE(dropFile(form->controls().secondaryView, folder / "OTHER.DAT"));
    EXPECT_EQ(doc().ArchivePath, folder / "OTHER.DAT");
    EXPECT_EQ(chooserShowings, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DropTest, APictureDroppedOnTheSecondaryViewIsTakenAsOpenBitmapTakesIt) {
    ASSERT_TRUE(dropFile(form->controls().secondaryView, folder / "pic.bmp"));
    EXPECT_EQ(form->bitmapPath, folder / "pic.bmp");
    ASSERT_TRUE(form->controls().secondaryView->hasBackgroundPicture());
    EXPECT_EQ(form->controls().secondaryView->image().pixel(1, 1), RampColour(40));
    EXPECT_TRUE(messages.empty());

    // Elsewhere it is taken for an archive, and refused as one.
    ASSERT_TRUE(dropFile(form->controls().primaryView, folder / "pic.bmp"));
    EXPECT_FALSE(archiveOpen());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("pic.bmp")) << messages[0].toStdString();
}

TEST_F(DropTest, ADragWithoutALocalFileIsNotTaken) {
    QMimeData text;
    text.setText("ART.DAT");
    EXPECT_FALSE(dropOn(form->controls().primaryView, text));
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/ART.DAT")});
    EXPECT_FALSE(dropOn(form->controls().primaryView, remote));
    EXPECT_FALSE(archiveOpen());
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace dat::test
