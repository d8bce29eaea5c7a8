#pragma once

#include "archive/Archive.h"
#include "image/ArchiveDiff.h"

#include <QObject>
#include <QPointer>

#include <filesystem>

namespace dat {

class CompareWindow;
class EditorPrompts;
class MainWindow;

// File > "Compare with...": what changed from the open archive to another one, listed in
// a window of its own in dat-tool diff's words. Choosing a changed or added picture shows
// the other archive's version (in that archive's colours) in the secondary view, as a
// picture of the open archive's entry of that name that "Save Image" would write there.
// The other archive is read only; the list follows the open archive's writes.
class ArchiveComparison : public QObject {
    Q_OBJECT
public:
    // Adds File > "Compare with..." before "Exit".
    ArchiveComparison(MainWindow& window, EditorPrompts& prompts);
    ~ArchiveComparison() override;

    // Asks for the other archive and compares the open one with it.
    void compareWith();
    // Compares the open archive with the one at path; a file that is refused gets a
    // message and the comparison shown before stays.
    void compareWith(const std::filesystem::path& path);

private:
    // The comparison made again, after the open archive changed.
    void refresh();
    void showList();
    // Row of the list chosen: a changed or added picture's other version into the secondary view.
    void showChange(int row);
    void forgetOther();

    MainWindow& window_;
    EditorPrompts& prompts_;
    Archive other_;
    ArchiveDiff diff_;
    QPointer<CompareWindow> shown_;
};

} // namespace dat
