#pragma once

// A main window over a small archive in a temporary program folder, with its message
// boxes caught by TestPrompts, and the mouse actions the editing tests drive it with.

#include "TestPrompts.h"
#include "archive/Document.h"
#include "image/RowEncoder.h"
#include "support/ArchiveBuilder.h"
#include "ui/EditorSettings.h"
#include "ui/MainWindow.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dat::test {

// The one QApplication of the test program, made on first use.
inline QApplication& TestApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // also when run outside ctest
    // A window made without settings of its own never meets the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Never destroyed: destroying it among the static objects at exit crashes in Qt.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

// Row records of a width x height image whose pixel (x, y) is pixel(x, y).
template <typename PixelOf> std::string EncodedRows(int width, int height, PixelOf pixel) {
    std::string rows;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int y = 1; y <= height; ++y) {
        for (int x = 1; x <= width; ++x)
            row[static_cast<size_t>(x - 1)] = static_cast<uint8_t>(pixel(x, y));
        rows += EncodeRow(row);
    }
    return rows;
}

// Settings kept in a file of folder, as a test's main window remembers things; the chooser
// was last in folder.
inline std::unique_ptr<EditorSettings> TestSettings(const std::filesystem::path& folder) {
    auto settings =
        std::make_unique<EditorSettings>(QString::fromStdString((folder / ".settings.ini").string()));
    settings->setChooserFolder(QString::fromStdString(folder.string()));
    return settings;
}

// The colour RampPalette gives index c, as the surfaces hold it.
inline QRgb RampColour(int c) {
    return qRgb(c, 255 - c, c / 2);
}

class EditorTest : public ::testing::Test {
protected:
    EditorTest() {
        TestApplication();
        prompts.message = [this](const QString& text) { messages.push_back(text); };
        // Unsaved pixels are asked about; the answer is unsavedAnswer.
        prompts.unsaved = [this](const QString& question) {
            questions.push_back(question);
            return unsavedAnswer;
        };
    }
    ~EditorTest() override { form.reset(); }

    // Writes ART.DAT into the program folder and opens it in a new main window.
    void open(const ArchiveBuilder& archive) {
        archivePath = folder / "ART.DAT";
        archive.writeTo(archivePath);
        form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
        ASSERT_TRUE(form->openArchive(archivePath.string()));
    }

    const Document& doc() const { return form->document().tables(); }
    const PixelGrid& primaryPixels() const { return form->document().picture(EditorDocument::View::Primary); }
    const PixelGrid& secondaryPixels() const {
        return form->document().picture(EditorDocument::View::Secondary);
    }

    void loadSecondary(const QString& name) {
        form->controls().secondaryNameBox->setText(name);
        QTest::mouseClick(form->controls().loadSecondImageButton, Qt::LeftButton);
    }
    void loadPrimary(const QString& name) {
        form->controls().primaryNameBox->setText(name);
        QTest::mouseClick(form->controls().loadImageButton, Qt::LeftButton);
    }

    // Chooses a step (or "Fit", 0) in the secondary view's zoom box, as the user does.
    void setSecondaryZoom(int zoom) {
        QComboBox* box = form->controls().secondaryZoomBox;
        box->setCurrentIndex(box->findData(zoom));
        emit box->activated(box->currentIndex());
    }

    // Mouse actions at picture coordinates of a surface (its border added).
    static QPoint at(const PictureSurface* surface, int x, int y) {
        return {x + surface->borderWidth(), y + surface->borderWidth()};
    }
    // Sent as events: QTest would take the point (0, 0) for the widget's centre.
    void sendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x, int y,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF position = at(form->controls().secondaryView, x, y);
        QMouseEvent event(type, position, form->controls().secondaryView->mapToGlobal(position), button, held,
                          modifiers);
        QApplication::sendEvent(form->controls().secondaryView, &event);
    }
    void press(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        sendMouse(QEvent::MouseButtonPress, button, button, x, y);
    }
    void release(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        sendMouse(QEvent::MouseButtonRelease, button, Qt::NoButton, x, y);
    }
    void moveWith(Qt::MouseButtons buttons, int x, int y) {
        const QPointF position = at(form->controls().secondaryView, x, y);
        QMouseEvent event(QEvent::MouseMove, position, form->controls().secondaryView->mapToGlobal(position),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(form->controls().secondaryView, &event);
    }
    // Press, move over the points with the button held, release at the last one.
    void drag(Qt::MouseButton button, std::initializer_list<QPoint> points) {
        const QPoint first = *points.begin();
        press(first.x(), first.y(), button);
        QPoint last = first;
        for (QPoint point : points) {
            moveWith(button, point.x(), point.y());
            last = point;
        }
        release(last.x(), last.y(), button);
    }

    QRgb secondaryPixel(int x, int y) const { return form->controls().secondaryView->image().pixel(x, y); }

    TempFolder folder;
    std::filesystem::path archivePath;
    TestPrompts prompts; // outlives form
    std::unique_ptr<MainWindow> form;
    std::vector<QString> messages;
    std::vector<QString> questions; // about unsaved pixels
    QMessageBox::StandardButton unsavedAnswer = QMessageBox::Discard;
};

} // namespace dat::test
