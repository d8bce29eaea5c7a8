#pragma once

#include "ui/EditorDocument.h"
#include "ui/tools/SelectionTool.h"
#include "ui/tools/ToolContext.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QStatusBar;

namespace dat {

class CurrentColour;
class PictureSelection;
class PictureView;
class SelectionDisplay;
class ToolManager;

// What the window lends its selection commands.
struct SelectionSite {
    EditorDocument& document;
    ToolManager& tools; // the selection tool and the selections, the background index
    CurrentColour& colour;
    QMenu& editMenu; // the commands go at its end
    QStatusBar& statusBar;
    PictureView& primary;
    PictureView& secondary;
    // The view Copy and Select all act on: the one with the keyboard focus, else the one the
    // pointer was over last.
    std::function<EditorDocument::View()> focusedView;
    std::function<void(const QString& text)> showStatus;
    std::function<void(const QString& text)> showMessage;
};

// Edit > "Cut", "Copy", "Paste", "Paste keeping indexes", "Delete", "Select all" and
// "Deselect" with the system clipboard, the selection tool's letter, the selection tool in
// the primary view (which only selects there: its picture is read-only), and the keys of the
// secondary view's selection: the arrows nudge its cells by one, Enter places what floats and
// Escape drops it. Copy takes either view's cells; the others edit the secondary picture,
// each as one undo step. Floating cells are placed by any other command: a press anywhere
// but on them or on a scroll bar, any shortcut, Enter.
class SelectionCommands : public QObject {
    Q_OBJECT
public:
    explicit SelectionCommands(SelectionSite site, QObject* parent = nullptr);
    ~SelectionCommands() override;

    void cut();
    void copy();
    // keepIndexes: a palette image keeps its indexes, whatever its colours.
    void paste(bool keepIndexes);
    void deleteSelected();
    void selectAll();
    void deselect();
    // Moves the secondary view's selected or floating cells by one step.
    void nudge(QPoint step);
    // Whether a press in the primary view selects there (the selection tool is on).
    bool selectsInPrimary() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PictureSelection& selection() const;
    uint8_t background() const;
    void place();
    // The secondary view's selection, or nothing after a status line that says so.
    std::optional<QRect> editedSelection();
    bool secondaryKey(QEvent* event);
    bool placesFloating(QObject* watched, const QEvent& event) const;
    QPoint visibleTopLeft() const;
    void buildActions();
    void connectPrimaryView();

    SelectionSite site_;
    ToolContext primaryContext_;
    SelectionTool primaryTool_{primaryContext_};
    SelectionDisplay* display_;
};

} // namespace dat
