#pragma once

// A fresh main window in a temporary program folder, its message boxes, chooser and
// exit caught, and the look-ups the window tests use to reach controls by name.

#include "EditorFixture.h" // TestApplication()
#include "host/qt/PictureSurface.h"
#include "support/ArchiveBuilder.h"
#include "ui/ChooserState.h"
#include "ui/Form1.h"
#include "ui/LoadSave.h"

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
        ChosenPath.clear();
        FileFilterExt.clear();
        Form1::messageBoxHook = [this](const QString&, const QString& text) { messages.push_back(text); };
        Form1::chooserHook = [this](LoadSave& dialog) {
            ++chooserShowings;
            if (chooser)
                chooser(dialog);
            else
                QTest::mouseClick(dialog.Command3, Qt::LeftButton);
        };
        Form1::exitHook = [this] { ++exitRequests; };
        form = std::make_unique<Form1>();
        form->show();
    }
    ~MainWindowTest() override {
        form.reset();
        Form1::messageBoxHook = nullptr;
        Form1::chooserHook = nullptr;
        Form1::exitHook = nullptr;
    }

    template <typename Widget = QWidget> Widget* control(const char* name) const {
        auto* found = form->findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* name) const { return control<QLineEdit>(name)->text(); }
    QString caption(const char* name) const { return control<QLabel>(name)->text(); }
    void click(const char* name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    void setText(const char* name, const QString& value) const { control<QLineEdit>(name)->setText(value); }

    // The chooser's next answer: "Load" with this name typed into its Text1.
    void chooseOnLoad(const std::string& name) {
        chooser = [name](LoadSave& dialog) {
            dialog.Text1->setText(QString::fromStdString(name));
            QTest::mouseClick(dialog.Command1, Qt::LeftButton);
        };
    }
    void chooseCancel() { chooser = nullptr; }

    // "Open DAT file" from the menu, answering the chooser with name.
    void openFromMenu(const std::string& name) {
        chooseOnLoad(name);
        control<QAction>("open_dat_file")->trigger();
    }
    // Writes an archive into the program folder and opens it from the menu.
    void writeAndOpen(const ArchiveBuilder& archive, const std::string& name = "ART.DAT") {
        archive.writeTo(folder / name);
        openFromMenu(name);
    }

    Document& doc() { return form->document(); }
    bool archiveOpen() { return form->channels()[FileChannels::ArchiveChannel].isOpen(); }

    TempFolder folder;
    std::unique_ptr<Form1> form;
    std::vector<QString> messages;
    std::function<void(LoadSave&)> chooser;
    int chooserShowings = 0;
    int exitRequests = 0;
};

// Row records of a width x height image, every pixel index value (one run a row).
inline std::string SolidRows(int width, int height, int value) {
    return EncodedRows(width, height, [value](int, int) { return value; });
}

} // namespace dat::test
