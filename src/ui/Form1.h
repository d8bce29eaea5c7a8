#pragma once

#include "archive/Document.h"
#include "host/FileChannels.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;

namespace dat {

class EditHistory;
class Form2;
class LoadSave;
class PictureSurface;

// The editor's main window: it owns the document tables and the file channels, lays
// out the controls, and its procedures read the controls, call the core and write the
// controls back. Command handlers are where a core error becomes a message box.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    Document& document() { return doc_; }
    const Document& document() const { return doc_; }
    FileChannels& channels() { return channels_; }

    // --- Seams for tests: when set, they replace the modal or final step. ---
    // Receives every message box text instead of a modal QMessageBox.
    static inline std::function<void(const QString& title, const QString& text)> messageBoxHook;
    // Drives the file chooser (shown, not exec'd) instead of the user; it clicks Load or Cancel.
    static inline std::function<void(LoadSave& dialog)> chooserHook;
    // Called in place of ending the application when "Exit" is chosen.
    static inline std::function<void()> exitHook;

    // A message box with the program's title and an OK button.
    void showMessage(const QString& text);
    void showError(const std::exception& error);

    // Shows the file chooser modally for FileFilterExt; the answer is left in ChosenPath.
    void ShowChooser();

    // Opens path as "Open DAT file" does after its chooser. The menu command stays silent
    // for an empty or refused name; the command line asks for a message (reportRefusal).
    bool OpenArchive(const std::string& path, bool reportRefusal = false);
    static bool IsAcceptedArchiveName(std::string_view path);

    // Navigation and drawing.
    void ShowPrimaryImage();
    void ShowSecondaryImage();
    void IndexInfo(int entry);
    void DecodePrimary(int32_t offset, int32_t length);
    void DecodeSecondary(int32_t offset, int32_t length);

    // Controls, named as the window's layout names them.
    QMenu* File_file = nullptr;
    QAction* open_dat_file = nullptr;
    QAction* open_bitmap_file = nullptr;
    QAction* File_exit = nullptr;
    QMenu* edit = nullptr;
    QAction* edit_image = nullptr;

    PictureSurface* Picture1 = nullptr; // primary view, inside Picture5
    PictureSurface* Picture2 = nullptr; // secondary view
    PictureSurface* Picture3 = nullptr; // colour swatch
    PictureSurface* Picture4 = nullptr; // palette grid
    PictureSurface* Picture5 = nullptr; // viewport of the primary view
    QWidget* Picture5Client = nullptr;  // Picture5's inner area, the parent of Picture1
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QListWidget* List1 = nullptr; // palette list, inside Picture4
    QListWidget* List2 = nullptr; // entry list
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    std::array<QLineEdit*, 10> HeaderBoxes{}; // Text5..Text14
    QLineEdit* Text15 = nullptr;
    QLineEdit* Text16 = nullptr;
    QLineEdit* Text17 = nullptr;
    QPushButton* Command1 = nullptr;  // load image
    QPushButton* Command2 = nullptr;  // previous (secondary)
    QPushButton* Command3 = nullptr;  // previous (primary)
    QPushButton* Command4 = nullptr;  // next (primary)
    QPushButton* Command5 = nullptr;  // Replace Image with bmp
    QPushButton* Command6 = nullptr;  // flip image
    QPushButton* Command7 = nullptr;  // Zoom in
    QPushButton* Command8 = nullptr;  // 100%
    QPushButton* Command9 = nullptr;  // next (secondary)
    QPushButton* Command10 = nullptr; // load 2nd image
    QPushButton* Command11 = nullptr; // Pen point
    QPushButton* Command12 = nullptr; // Replace Color
    QPushButton* Command13 = nullptr; // Save Image
    QPushButton* Command14 = nullptr; // Change
    QPushButton* Command15 = nullptr; // Store as Bitmap
    QPushButton* Command16 = nullptr; // Append to Collage
    QPushButton* Command17 = nullptr; // Save all as bitmaps
    std::array<QLabel*, 3> Label12{};
    std::array<QLabel*, 3> Label13{};
    QLabel* Label10 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;

    // --- Editing state (pen, replacement, bitmaps, collage) ---
    bool PenMode = false;
    bool ReplaceMode = false;
    std::filesystem::path BitmapPath;
    int CollageKntr = 0;
    QPointer<Form2> CollageWindow;        // created on first use by "Append to Collage", gone when closed
    std::shared_ptr<EditHistory> History; // undo history of the secondary view

public slots:
    // Menu.
    void onOpenDatFileClick();
    void onFileExitClick();
    void onEditImageClick();

    // Navigation.
    void onCommand1Click();  // load image
    void onCommand10Click(); // load 2nd image
    void onCommand3Click();  // previous, primary
    void onCommand4Click();  // next, primary
    void onCommand2Click();  // previous, secondary
    void onCommand9Click();  // next, secondary
    void onCommand7Click();  // Zoom in
    void onCommand8Click();  // 100%
    void onHScroll1Change(int value);
    void onVScroll1Change(int value);

    // Colour picking.
    void onPicture1Press(int buttons, double x, double y);
    void onPicture4Press(int buttons, double x, double y);

    // ===== Editing commands: defined in Form1Editing.cpp, Form1Writing.cpp and
    // Form1Bitmaps.cpp (connected in Form1Layout.cpp). =====
    void onCommand11Click(); // Pen point
    void onCommand12Click(); // Replace Color
    void onPicture2Press(int buttons, double x, double y);
    void onPicture2Move(int buttons, double x, double y);
    void onCommand14Click(); // Change: shows the palette list
    void onList1Click(int row);
    void onList2Click(int row);
    void onCommand13Click(); // Save Image
    void onCommand6Click();  // flip image
    void onCommand5Click();  // Replace Image with bmp
    void onOpenBitmapFileClick();
    void onCommand15Click(); // Store as Bitmap
    void onCommand17Click(); // Save all as bitmaps
    void onCommand16Click(); // Append to Collage
    void RedrawSecondary();
    void undo(); // Ctrl+Z
    void redo(); // Ctrl+Y, Ctrl+Shift+Z
    // ===== End of editing commands. =====

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildMenu();
    void connectControls();
    void startUp();

    // One press of "previous" (-1) or "next" (+1) of a view: its entry number, name box and show.
    void stepView(int step, int& entryNumber, QLineEdit* nameBox, void (Form1::*showImage)());
    int findImageEntry(const QString& typed) const;
    void fillEntryLists();
    void showHeaderBoxes(const std::array<std::string, 10>& texts);
    void showPickedColour(int colourIndex);
    void drawPaletteGrid();

    Document doc_;
    FileChannels channels_;
};

} // namespace dat
