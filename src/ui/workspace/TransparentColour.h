#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace dat {

class EditorDocument;
class EditorPrompts;
class EditorSettings;
class PictureView;

// View > "Show colour N as transparent...": one colour index of the open archive drawn as a
// checkerboard in both views, remembered for that archive. Only the screen changes: the
// archive, exports and saved files keep the colour.
class TransparentColour : public QObject {
    Q_OBJECT
public:
    TransparentColour(QMenu& viewMenu, EditorDocument& document, EditorSettings& settings,
                      EditorPrompts& prompts, PictureView& primary, PictureView& secondary,
                      std::function<void(const QString&)> showStatus);

    std::optional<int> index() const { return index_; }
    QAction* action() const { return action_; }

signals:
    void indexChanged(std::optional<int> index);

private:
    void ask();
    void show(std::optional<int> index);
    QString archivePath() const;

    EditorDocument& document_;
    EditorSettings& settings_;
    EditorPrompts& prompts_;
    PictureView& primary_;
    PictureView& secondary_;
    std::function<void(const QString&)> showStatus_;
    QAction* action_;
    std::optional<int> index_;
};

} // namespace dat
