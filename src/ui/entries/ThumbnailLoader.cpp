/*
 * Turns requested entries into small pixmaps without holding up the interface for the decoding.
 * request() fills a queue, startWorker() checks an entry and reads its chunk, a pool thread draws
 * it, and deliver() stores the result and starts the next. Workers use only what their lambda
 * captured and report by a queued call, so the queue, the sets and the counters are touched by one
 * thread and need no lock.
 */
#include "ui/entries/ThumbnailLoader.h"

#include "archive/EntryLookup.h"
#include "archive/Format.h"
#include "image/ImageDecoder.h"
#include "image/ImageHeader.h"
#include "image/ZoomedRender.h"
#include "ui/EditorDocument.h"
#include "ui/entries/ThumbnailPicture.h"

#include <QImage>
#include <QThread>

#include <algorithm>
#include <array>
#include <exception>
#include <span>
#include <string>

namespace dat {

namespace {

// Chunks longer than this get no thumbnail: reading them would hold up the interface.
constexpr int32_t MaxThumbnailChunkBytes = 4 << 20;
// Chunks read ahead of the workers (each at most MaxThumbnailChunkBytes).
constexpr int MaxChunksAtWork = 4;

} // namespace

// The halved core count is clamped to one or two threads: 1 core gives 0 and so 1, 8 cores give 4
// and so 2.
ThumbnailLoader::ThumbnailLoader(EditorDocument& document, QObject* parent)
    : QObject(parent), document_(document), kept_(DefaultBudgetBytes) {
    // Leave the other cores to the interface and the rest of the machine.
    workers_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 2));
    connect(&document_, &EditorDocument::archiveOpened, this, &ThumbnailLoader::dropAll);
    connect(&document_, &EditorDocument::entriesRenumbered, this, &ThumbnailLoader::dropAll);
    connect(&document_, &EditorDocument::archiveWritten, this, &ThumbnailLoader::dropAll);
    connect(&document_, &EditorDocument::paletteColoursChanged, this, &ThumbnailLoader::dropAll);
    // One picture's palette changed: a worker may be drawing it with the old one.
    connect(&document_, &EditorDocument::paletteChanged, this, &ThumbnailLoader::dropAll);
}

ThumbnailLoader::~ThumbnailLoader() {
    // Tasks not yet begun are discarded, then the running ones are waited for, because they still
    // use this object to post their result.
    workers_.clear();
    workers_.waitForDone();
}

void ThumbnailLoader::request(const std::vector<int>& entries) {
    waiting_.clear();
    // Entries already kept, being drawn or known to have no thumbnail are skipped, so asking
    // repeatedly for the same rows costs little.
    for (int entry : entries)
        if (!kept_.contains(entry) && !atWork_.contains(entry) && !unavailable_.contains(entry))
            waiting_.push_back(entry);
    startWork();
}

const QPixmap* ThumbnailLoader::find(int entry) {
    // The cache owns the pixmap: the pointer holds only until an insertion, a smaller budget or
    // dropAll() removes it.
    return kept_.object(entry);
}

void ThumbnailLoader::setTransparentIndex(std::optional<int> index) {
    if (index == transparentIndex_)
        return;
    transparentIndex_ = index;
    dropAll();
}

void ThumbnailLoader::setBudget(qsizetype bytes) {
    kept_.setMaxCost(bytes);
}

void ThumbnailLoader::dropAll() {
    // running_ is deliberately not reset with the rest: workers of the old generation still
    // report, and deliver() counts each of them down.
    ++generation_;
    kept_.clear();
    waiting_.clear();
    atWork_.clear();
    unavailable_.clear();
    emit allDropped();
}

void ThumbnailLoader::startWork() {
    while (running_ < MaxChunksAtWork && !waiting_.empty()) {
        const int entry = waiting_.front();
        waiting_.pop_front();
        // A refused entry takes up no place at work, so the loop goes straight on to the next.
        if (!startWorker(entry))
            unavailable_.insert(entry);
    }
}

bool ThumbnailLoader::startWorker(int entry) {
    const Document& tables = document_.tables();
    if (!document_.isOpen() || entry < 0 || static_cast<size_t>(entry) >= tables.IndexTable.size() ||
        static_cast<size_t>(entry) >= tables.EntryNames.size() ||
        !IsImageEntryName(tables.EntryNames[static_cast<size_t>(entry)]))
        return false;
    const IndexRow& row = tables.IndexTable[static_cast<size_t>(entry)];
    // The lower bound is what lets the header be taken from the first ImageHeaderLength bytes
    // below.
    if (row.length < ImageHeaderLength || row.length > MaxThumbnailChunkBytes)
        return false;
    std::string chunk;
    try {
        chunk = document_.archiveFile().read(int64_t{row.offset} + 1, row.length);
    } catch (const std::exception&) {
        return false; // a read that failed: no thumbnail rather than one of zeros
    }
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
    const ImageHeader header = ParseImageHeader(bytes.first<ImageHeaderLength>());
    // Widened before multiplying so that the product cannot overflow an int. 4096 x 4096 is still
    // accepted, 4096 x 4097 is not.
    const int64_t pixelCount = int64_t{header.width} * header.height;
    if (pixelCount == 0 || pixelCount > MaxThumbnailPixels)
        return false;
    const int16_t palette = SelectPalette(tables, header.palette, document_.carriedPalette());
    // The colours are looked up here and copied into the task, so the worker never reads the
    // document's tables.
    const Palette colours = PaletteColours(tables, palette);

    // Marked only after the last refusal; from here on exactly one deliver() must follow to bring
    // running_ back down.
    atWork_.insert(entry);
    ++running_;
    workers_.start([this, entry, generation = generation_, chunk = std::move(chunk), colours,
                    transparent = transparentIndex_] {
        const auto chunkBytes = std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
        QImage picture;
        try {
            picture = RenderThumbnail(chunkBytes, colours, transparent, Side);
        } catch (const std::exception&) {
            // The null image still has to be delivered: it frees the place at work and marks the
            // entry unavailable.
            picture = QImage(); // a picture that cannot be decoded has none
        }
        // Runs deliver() on the loader's own thread, where the pixmap can be made.
        QMetaObject::invokeMethod(
            this, [this, generation, entry, picture] { deliver(generation, entry, picture); },
            Qt::QueuedConnection);
    });
    return true;
}

void ThumbnailLoader::deliver(int generation, int entry, const QImage& picture) {
    --running_;
    // A late result must not touch atWork_: entry 5 may have been dropped and asked for again, and
    // its mark then belongs to the newer worker.
    if (generation == generation_) {
        atWork_.erase(entry);
        if (picture.isNull()) {
            unavailable_.insert(entry);
        } else {
            const qsizetype cost = picture.sizeInBytes();
            // The cache takes ownership and counts pixel bytes: a 48 x 48 picture at 4 bytes a
            // pixel costs 9216, so the default 32 MiB holds 3640 of them.
            kept_.insert(entry, new QPixmap(QPixmap::fromImage(picture)), cost);
            emit thumbnailReady(entry);
        }
    }
    startWork();
}

} // namespace dat
