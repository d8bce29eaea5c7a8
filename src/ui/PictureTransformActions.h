#pragma once

#include "image/PictureTransforms.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace dat {

class EditorDocument;
class EditorPrompts;
class PictureView;
struct ToolOptions;

// What the window lends the transforms.
struct PictureTransformSite {
    QWidget& window;            // the canvas size dialog's parent
    QMenu& editMenu;            // the Transform menu goes at its end
    PictureView& secondaryView; // the view whose picture is transformed
    const ToolOptions& options; // the background index crop to content passes over
    QString viewName;           // the secondary view's, as messages name it
    std::function<void(const QString& text)> showStatus;
};

// Edit > Transform: flips, quarter turns, crops and another canvas for the secondary
// view's picture, each one undo step (EditorDocument::transformSecondary), refused with a
// message when the view shows no picture of the archive or the result would be empty or
// too large, as dat-tool refuses it. "Save Image" writes the new size.
class PictureTransformActions : public QObject {
    Q_OBJECT
public:
    PictureTransformActions(EditorDocument& document, EditorPrompts& prompts, PictureTransformSite site);

    // The selection in the secondary view, in its picture's 1-based cells; none: there is
    // none (the default gives none). "Crop to selection" is enabled while it gives one.
    using SelectionProvider = std::function<std::optional<QRect>()>;
    void setSelectionProvider(SelectionProvider provider);
    // Enables "Crop to selection" as the provider says; done whenever the menu opens.
    void updateActions();

    QMenu& menu() const { return *menu_; }

private:
    // The transform on the secondary picture as the step stepName, or the message why not.
    void apply(const QString& stepName, const PictureTransform& transform);
    void cropToSelection();
    void cropToContent();
    void changeCanvasSize();
    // A view draws a picture only at a zoom at which it fits (see EditorDocument::showEntry).
    void keepSecondaryZoomWithinBounds();
    // True when the view shows a picture of the archive; else a message says so.
    bool checkShowsPicture();

    EditorDocument& document_;
    EditorPrompts& prompts_;
    PictureTransformSite site_;
    SelectionProvider selection_;
    QMenu* menu_ = nullptr;
    QAction* cropToSelectionAction_ = nullptr;
};

} // namespace dat
