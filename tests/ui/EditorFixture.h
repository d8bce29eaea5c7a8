#pragma once

// A main window over a small archive in a temporary program folder, with its message
// boxes caught, and the mouse actions the editing tests drive it with.

#include "archive/Document.h"
#include "host/qt/PictureSurface.h"
#include "image/RowEncoder.h"
#include "support/ArchiveBuilder.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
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

// The colour RampPalette gives index c, as the surfaces hold it.
inline QRgb RampColour(int c) {
    return qRgb(c, 255 - c, c / 2);
}

class EditorTest : public ::testing::Test {
protected:
    EditorTest() {
        TestApplication();
        Form1::messageBoxHook = [this](const QString&, const QString& text) { messages.push_back(text); };
    }
    ~EditorTest() override {
        form.reset();
        Form1::messageBoxHook = nullptr;
    }

    // Writes ART.DAT into the program folder and opens it in a new main window.
    void open(const ArchiveBuilder& archive) {
        archivePath = folder / "ART.DAT";
        archive.writeTo(archivePath);
        form = std::make_unique<Form1>();
        ASSERT_TRUE(form->OpenArchive(archivePath.string()));
    }

    Document& doc() { return form->document(); }

    void loadSecondary(const QString& name) {
        form->Text2->setText(name);
        QTest::mouseClick(form->Command10, Qt::LeftButton);
    }
    void loadPrimary(const QString& name) {
        form->Text1->setText(name);
        QTest::mouseClick(form->Command1, Qt::LeftButton);
    }

    // Mouse actions at picture coordinates of a surface (its border added).
    static QPoint at(const PictureSurface* surface, int x, int y) {
        return {x + surface->borderWidth(), y + surface->borderWidth()};
    }
    void press(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(form->Picture2, button, {}, at(form->Picture2, x, y));
    }
    void release(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(form->Picture2, button, {}, at(form->Picture2, x, y));
    }
    void moveWith(Qt::MouseButtons buttons, int x, int y) {
        const QPointF position = at(form->Picture2, x, y);
        QMouseEvent event(QEvent::MouseMove, position, form->Picture2->mapToGlobal(position), Qt::NoButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(form->Picture2, &event);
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

    QRgb secondaryPixel(int x, int y) const { return form->Picture2->image().pixel(x, y); }

    TempFolder folder;
    std::filesystem::path archivePath;
    std::unique_ptr<Form1> form;
    std::vector<QString> messages;
};

} // namespace dat::test
