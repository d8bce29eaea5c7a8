#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QThreadPool>

#include <deque>
#include <optional>
#include <unordered_set>
#include <vector>

class QImage;

namespace dat {

class EditorDocument;

// Thumbnails of the document's pictures, made on request for the entries a list shows.
// The chunk's bytes are read here, on the interface thread (the archive's file belongs to
// the document, which may close or replace it at any moment), and decoded by workers; a
// few chunks at most are read ahead of the workers, so the bytes in memory stay bounded.
// What is kept is bounded too: the least recently shown thumbnails go first past the
// budget. Any change of the archive drops them all; a worker's thumbnail of an archive
// since changed is thrown away when it arrives (each change starts a new generation).
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int Side = 48;
    static constexpr qsizetype DefaultBudgetBytes = qsizetype{32} << 20;

    explicit ThumbnailLoader(EditorDocument& document, QObject* parent = nullptr);
    // Waits for the workers, which report to this object.
    ~ThumbnailLoader() override;

    // The thumbnails of entries (pictures only) not kept yet are made, in that order; what an
    // earlier request asked for and no worker has started is dropped.
    void request(const std::vector<int>& entries);
    // The thumbnail of entry, marked as shown just now; nullptr when none is kept.
    const QPixmap* find(int entry);

    // The palette index drawn as a checkerboard; the thumbnails made before are dropped.
    void setTransparentIndex(std::optional<int> index);
    // Bytes of pixels kept at most; the oldest go first.
    void setBudget(qsizetype bytes);
    qsizetype budget() const { return kept_.maxCost(); }
    qsizetype keptBytes() const { return kept_.totalCost(); }
    int keptCount() const { return static_cast<int>(kept_.count()); }

    // Forgets every thumbnail and every request: the pictures may have changed.
    void dropAll();

signals:
    void thumbnailReady(int entry);
    // Every thumbnail was forgotten; the shown ones are to be asked for again.
    void allDropped();

private:
    // Starts workers on the requested entries while few are at work.
    void startWork();
    // Reads entry's chunk and gives it to a worker; false when entry has no thumbnail.
    bool startWorker(int entry);
    void deliver(int generation, int entry, const QImage& picture);

    EditorDocument& document_;
    QThreadPool workers_;
    QCache<int, QPixmap> kept_;
    std::deque<int> waiting_;
    std::unordered_set<int> atWork_;      // of this generation
    std::unordered_set<int> unavailable_; // no thumbnail to be had: not asked again
    int running_ = 0;                     // workers of any generation not yet reported
    int generation_ = 0;
    std::optional<int> transparentIndex_;
};

} // namespace dat
