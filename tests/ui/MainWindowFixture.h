#pragma once

// A fresh main window in a temporary program folder, its message boxes, chooser and
// exit answered by TestPrompts, and the look-ups the window tests use to reach controls by name.

#include "EditorFixture.h" // TestApplication(), TestPrompts
#include "support/ArchiveBuilder.h"
#include "ui/FileChooser.h"
#include "ui/MainWindow.h"
#include "ui/views/PictureCanvas.h"
#include "ui/views/PictureView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dat::test {

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        TestApplication();
        prompts.message = [this](const QString& text) { messages.push_back(text); };
        // Unsaved pixels are asked about; the answer is unsavedAnswer.
        prompts.unsaved = [this](const QString& question) {
            questions.push_back(question);
            return unsavedAnswer;
        };
        prompts.chooser = [this](FileChooser& dialog) {
            ++chooserShowings;
            chooserExtension = dialog.extension();
            if (chooser)
                chooser(dialog);
            else
                QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        };
        prompts.exit = [this] { ++exitRequests; };
        form = std::make_unique<MainWindow>(TestSettings(folder.path()), prompts);
        form->show();
    }
    ~MainWindowTest() override { form.reset(); }

    template <typename Widget = QWidget> Widget* control(const char* name) const {
        auto* found = form->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* name) const { return control<QLineEdit>(name)->text(); }
    QString caption(const char* name) const { return control<QLabel>(name)->text(); }
    void click(const char* name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    void setText(const char* name, const QString& value) const { control<QLineEdit>(name)->setText(value); }

    // The chooser's next answer: "Load" with this name typed into its name box.
    void chooseOnLoad(const std::string& name) {
        chooser = [name](FileChooser& dialog) {
            dialog.fileNameBox->setText(QString::fromStdString(name));
            QTest::mouseClick(dialog.loadButton, Qt::LeftButton);
        };
    }
    void chooseCancel() { chooser = nullptr; }

    // "Open DAT file" from the menu, answering the chooser with name.
    void openFromMenu(const std::string& name) {
        chooseOnLoad(name);
        control<QAction>("openDatFileAction")->trigger();
    }
    // Writes an archive into the program folder and opens it from the menu.
    void writeAndOpen(const ArchiveBuilder& archive, const std::string& name = "ART.DAT") {
        archive.writeTo(folder / name);
        openFromMenu(name);
    }

    const Document& doc() const { return form->document().tables(); }
    const PixelGrid& primaryPixels() const { return form->document().picture(EditorDocument::View::Primary); }
    const PixelGrid& secondaryPixels() const {
        return form->document().picture(EditorDocument::View::Secondary);
    }
    bool archiveOpen() { return form->document().isOpen(); }

    TempFolder folder;
    TestPrompts prompts; // outlives form
    std::unique_ptr<MainWindow> form;
    std::vector<QString> messages;
    std::vector<QString> questions; // about unsaved pixels
    QMessageBox::StandardButton unsavedAnswer = QMessageBox::Discard;
    std::function<void(FileChooser&)> chooser;
    int chooserShowings = 0;
    std::string chooserExtension; // of the chooser shown last
    int exitRequests = 0;
};

// Row records of a width x height image, every pixel index value (one run a row).
inline std::string SolidRows(int width, int height, int value) {
    return EncodedRows(width, height, [value](int, int) { return value; });
}

} // namespace dat::test
