#pragma once

#include "ui/EditorDocument.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QDockWidget;
class QHBoxLayout;
class QGridLayout;
class QMenu;
class QSplitter;
class QToolBar;
class QWidget;

namespace dat {

class EditorPrompts;
class EditorSettings;
class MainWindow;
class PalettePanel;
class PictureInfoPanel;
class TransparentColour;

// The main window's two arrangements of the same controls. The classic one is the window's
// own client of controls at their places; the workspace moves the two views with their name
// boxes, previous and next buttons and zoom boxes into two panes of a splitter, and adds
// docks (entries, palette, picture) and tool bars around them. A switch moves widgets only:
// the document, the tools, the undo history and the zooms stay where they live.
class WorkspaceLayout : public QObject {
    Q_OBJECT
public:
    using View = EditorDocument::View;
    enum class Arrangement { Classic, Workspace };

    // Builds the docks, tool bars and View menu items, and shows the arrangement the
    // settings remember (the classic one at first).
    WorkspaceLayout(MainWindow& window, EditorSettings& settings, EditorPrompts& prompts);
    ~WorkspaceLayout() override;

    Arrangement arrangement() const { return arrangement_; }
    void showWorkspace();
    void showClassic();

    // The entries dock's content (the dock owns it from then on).
    void setEntriesPanel(QWidget* panel);
    QDockWidget& entriesDock() const { return *entriesDock_; }
    PalettePanel& palettePanel() const { return *palettePanel_; }
    PictureInfoPanel& pictureInfoPanel() const { return *pictureInfo_; }
    bool thumbnailsShown() const;
    std::optional<int> transparentIndex() const;
    // The view whose picture the panels describe: the one with the keyboard focus, else
    // the one the pointer was over last.
    View describedView() const { return describedView_; }

signals:
    // View > "Thumbnails" was turned on or off (thumbnailsShown() tells it at start).
    void thumbnailsToggled(bool shown);
    // The colour index drawn as transparent changed (an archive was opened, or one chosen).
    void transparentIndexChanged(std::optional<int> index);
    void arrangementChanged(dat::WorkspaceLayout::Arrangement arrangement);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A widget of the classic client while the workspace holds it.
    struct Moved {
        QWidget* widget;
        QRect classicGeometry;
        bool classicHidden;
    };
    void buildMenu();
    void buildDocks();
    void buildToolBars();
    void buildPanes();
    QWidget* buildPane(View view, QHBoxLayout*& row, QGridLayout*& area);
    void moveIntoPanes();
    void moveBackToClassic();
    void showDocks(bool shown);
    void saveDockState();
    void followFocus(QWidget* now);
    void setDescribedView(View view);
    void growForWorkspace();

    MainWindow& window_;
    EditorSettings& settings_;
    Arrangement arrangement_ = Arrangement::Classic;
    QWidget* classicClient_;
    QSplitter* splitter_ = nullptr;
    QHBoxLayout* rows_[2]{};
    QGridLayout* areas_[2]{};
    std::vector<QWidget*> classicStacking_; // the client's children, bottom first
    std::vector<Moved> moved_;
    QDockWidget* entriesDock_ = nullptr;
    QDockWidget* paletteDock_ = nullptr;
    QDockWidget* pictureDock_ = nullptr;
    QToolBar* mainToolBar_ = nullptr;
    QToolBar* pictureToolBar_ = nullptr;
    PalettePanel* palettePanel_ = nullptr;
    PictureInfoPanel* pictureInfo_ = nullptr;
    TransparentColour* transparentColour_ = nullptr;
    QAction* workspaceAction_ = nullptr;
    QAction* classicAction_ = nullptr;
    QActionGroup* arrangements_ = nullptr;
    QAction* thumbnailsAction_ = nullptr;
    QMenu* panelsMenu_ = nullptr;
    View describedView_ = View::Primary;
};

} // namespace dat
