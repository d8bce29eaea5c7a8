#pragma once

#include <array>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;
class QWidget;

namespace dat {

class PictureCanvas;
class PictureSurface;
class PictureView;

// The main window's controls, named by what they are; MainWindowLayout.cpp makes them
// from its table and gives each the object name of its member.
struct MainWindowControls {
    // Menus.
    QMenu* fileMenu = nullptr;
    QAction* openDatFileAction = nullptr;
    QAction* openBitmapAction = nullptr;
    QAction* exportPaletteAction = nullptr; // the primary picture's palette as a palette file
    QAction* importPaletteAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* saveImageAction = nullptr; // Ctrl+S, as the "Save Image" button
    QMenu* editMenu = nullptr;
    QAction* undoAction = nullptr; // Ctrl+Z
    QAction* redoAction = nullptr; // Ctrl+Y or Ctrl+Shift+Z
    QAction* entryListAction = nullptr;
    QMenu* viewMenu = nullptr;            // zoom steps of the view the pointer was over last
    QAction* zoomStepInAction = nullptr;  // Ctrl+=
    QAction* zoomStepOutAction = nullptr; // Ctrl+-
    QAction* fitAction = nullptr;
    QAction* pixelGridAction = nullptr;    // G: lines between pixels from zoom 4 up
    QAction* pagePreviousAction = nullptr; // PageUp: "previous" of the focused view
    QAction* pageNextAction = nullptr;     // PageDown
    QMenu* toolsMenu = nullptr;            // the tool manager's actions, with their letters

    // The primary view and its row of commands.
    QLabel* primaryViewLabel = nullptr;
    QPushButton* primaryPreviousButton = nullptr;
    QLineEdit* primaryNameBox = nullptr;
    QPushButton* primaryNextButton = nullptr;
    PictureView* primaryViewport = nullptr;   // the framed view that scrolls the picture
    QWidget* primaryViewportClient = nullptr; // its inner area, parent of the canvas
    PictureCanvas* primaryView = nullptr;     // the canvas the picture is drawn on
    QScrollBar* primaryVerticalBar = nullptr;
    QScrollBar* primaryHorizontalBar = nullptr;
    QPushButton* loadImageButton = nullptr;
    QPushButton* flipImageButton = nullptr;
    QPushButton* zoomInButton = nullptr;
    QPushButton* actualSizeButton = nullptr; // "100%"
    QPushButton* appendToCollageButton = nullptr;
    QPushButton* storeAsBitmapButton = nullptr;
    QPushButton* saveAllAsBitmapsButton = nullptr;
    QComboBox* primaryZoomBox = nullptr; // the zoom steps and "Fit"

    // The current colour and the palette.
    PictureSurface* colourSwatch = nullptr;
    QLabel* colourNumberLabel = nullptr;
    QLineEdit* colourNumberBox = nullptr;
    PictureSurface* paletteGrid = nullptr;
    QListWidget* paletteList = nullptr; // inside the palette grid, shown by "Change"
    QLineEdit* redBox = nullptr;
    QLineEdit* greenBox = nullptr;
    QLineEdit* blueBox = nullptr;
    QLabel* rgbLabel = nullptr;
    QPushButton* replaceWithBitmapButton = nullptr;
    QPushButton* changePaletteButton = nullptr;

    // The secondary view, where pictures are edited.
    QLabel* secondaryViewLabel = nullptr;
    QPushButton* secondaryPreviousButton = nullptr;
    QLineEdit* secondaryNameBox = nullptr;
    QPushButton* secondaryNextButton = nullptr;
    PictureView* secondaryViewport = nullptr;
    QWidget* secondaryViewportClient = nullptr;
    PictureCanvas* secondaryView = nullptr;
    QScrollBar* secondaryVerticalBar = nullptr;
    QScrollBar* secondaryHorizontalBar = nullptr; // over the viewport's bottom edge
    QComboBox* secondaryZoomBox = nullptr;
    QPushButton* loadSecondImageButton = nullptr;
    QPushButton* saveImageButton = nullptr;
    QPushButton* penPointButton = nullptr;
    QPushButton* replaceColourButton = nullptr;
    QPushButton* fillButton = nullptr; // fills the area of one colour under the pointer
    QLabel* penColourLabel = nullptr;
    QLineEdit* penColourBox = nullptr; // the colour under the pointer

    // The header row: tag, size, name, palette, flag 1..4, width, height.
    std::array<QLabel*, 10> headerLabels{};
    std::array<QLineEdit*, 10> headerBoxes{};
    QLabel* headerViewLabel = nullptr; // which view's picture the header row describes now

    // Index information: name, offset and length of the primary view's entry.
    QLabel* indexInfoLabel = nullptr;
    std::array<QLabel*, 3> indexHeadingLabels{};
    std::array<QLabel*, 3> indexValueLabels{};

    QListWidget* entryList = nullptr; // over the primary view when shown
    QMenu* entryListMenu = nullptr;   // its context menu
    QAction* addPictureAction = nullptr;
    QAction* renameEntryAction = nullptr;
    QAction* deleteEntryAction = nullptr;
};

} // namespace dat
