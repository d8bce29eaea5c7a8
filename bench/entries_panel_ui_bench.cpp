// The entries panel with thumbnails on, over an archive of 5,000 pictures, on Qt's offscreen
// platform: the archive is opened into it, the table is scrolled from top to bottom a page
// every 16 ms, sorted, and a filter is typed a character at a time. A 1 ms heartbeat timer
// records the longest gap between its ticks: the longest the interface thread was held up,
// beside the longest gap of the same heartbeat while the program idles. Also the time until
// the thumbnails in sight are all there after the last page, the thumbnails kept, and the
// peak memory of the process (run it alone: the peak is the whole process's).
//   entries_panel_ui_bench [PICTURES]      (default 5000)
#include "ManyImagesArchive.h"
#include "ui/EditorDocument.h"
#include "ui/entries/EntriesModel.h"
#include "ui/entries/EntriesPanel.h"
#include "ui/entries/ThumbnailLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Longest gap between ticks of a 1 ms timer since the last reset.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setInterval(1);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.nsecsElapsed());
            clock_.restart();
        });
        clock_.start();
        timer_.start();
    }
    void reset() {
        longest_ = 0;
        clock_.restart();
    }
    double longestMs() const { return static_cast<double>(longest_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Runs the event loop for ms milliseconds.
void RunFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Runs steps one after another, every ms milliseconds, in the event loop, as a user's
// actions come: the heartbeat sees each one as one event.
void RunSteps(const std::vector<std::function<void()>>& steps, int ms) {
    for (const auto& step : steps) {
        QTimer::singleShot(0, step);
        RunFor(ms);
    }
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Whether every picture row in sight has its thumbnail.
bool ThumbnailsInSight(QTableView& table) {
    QAbstractItemModel* rows = table.model();
    const int first = table.rowAt(0);
    int last = table.rowAt(table.viewport()->height() - 1);
    if (last < 0)
        last = rows->rowCount() - 1;
    for (int row = std::max(first, 0); row <= last; ++row) {
        const QModelIndex thumbnail = rows->index(row, dat::EntriesModel::ThumbnailColumn);
        const bool picture = rows->index(row, 0).data(dat::EntriesModel::KindRole).toInt() ==
                             static_cast<int>(dat::EntriesModel::Kind::PictureEntry);
        if (picture && !thumbnail.data(Qt::DecorationRole).isValid())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int pictures = argc > 1 ? std::max(1, std::atoi(argv[1])) : ImageCount;

    const fs::path folder = fs::temp_directory_path() / "entries-panel-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        std::ofstream out(folder / "ART.DAT", std::ios::binary);
        out << ManyImagesArchive(pictures, ImageSide);
    }
    const long baseMegabytes = PeakMegabytes();

    dat::EditorDocument document;
    dat::EntriesPanel panel(document);
    panel.resize(700, 900);
    panel.setThumbnailsShown(true);
    panel.show();
    auto* table = panel.findChild<QTableView*>("entriesTable");
    auto* filterBox = panel.findChild<QLineEdit*>("entriesFilterBox");
    Heartbeat heartbeat;
    RunFor(300);

    heartbeat.reset();
    RunFor(500);
    const double idle = heartbeat.longestMs();

    heartbeat.reset();
    RunSteps({[&] { document.open(folder / "ART.DAT"); }}, 300);
    const double opening = heartbeat.longestMs();

    heartbeat.reset();
    QScrollBar* scroll = table->verticalScrollBar();
    std::vector<std::function<void()>> pages;
    for (int value = 0; value < scroll->maximum() + scroll->pageStep(); value += scroll->pageStep())
        pages.emplace_back([scroll, value] { scroll->setValue(value); });
    RunSteps(pages, 16);
    QElapsedTimer settle;
    settle.start();
    while (!ThumbnailsInSight(*table) && settle.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    const double lastThumbnails = static_cast<double>(settle.elapsed());
    const double scrolling = heartbeat.longestMs();

    heartbeat.reset();
    QHeaderView* header = table->horizontalHeader();
    RunSteps({[&] { header->setSortIndicator(dat::EntriesModel::NameColumn, Qt::DescendingOrder); },
              [&] { header->setSortIndicator(dat::EntriesModel::SizeColumn, Qt::AscendingOrder); },
              [&] { header->setSortIndicator(dat::EntriesModel::NumberColumn, Qt::AscendingOrder); }},
             100);
    const double sorting = heartbeat.longestMs();

    heartbeat.reset();
    std::vector<std::function<void()>> typing;
    for (const char* text : {"1", "1*", "12*", "12?9", "12", "", "*9", "*", ""})
        typing.emplace_back([filterBox, text] { filterBox->setText(text); });
    RunSteps(typing, 100);
    const double filtering = heartbeat.longestMs();

    const double worst = std::max({opening, scrolling, sorting, filtering});
    std::printf("pictures: %d, %d pages scrolled\n", pictures, static_cast<int>(pages.size()));
    std::printf("longest stall of the interface thread (ms): idle %.1f (baseline), open %.1f, scroll %.1f, "
                "sort %.1f, filter %.1f\n",
                idle, opening, scrolling, sorting, filtering);
    std::printf("worst stall: %.1f ms, %.1f x the idle baseline; goal under 50 ms: %s\n", worst,
                worst / std::max(idle, 0.001), worst < 50 ? "met" : "missed");
    std::printf("thumbnails in sight complete %.0f ms after the last page; kept: %d (%lld KiB of %lld)\n",
                lastThumbnails, panel.thumbnails().keptCount(),
                static_cast<long long>(panel.thumbnails().keptBytes() / 1024),
                static_cast<long long>(panel.thumbnails().budget() / 1024));
    std::printf("peak memory: %ld MiB (%ld MiB before the panel, archive built in memory included)\n",
                PeakMegabytes(), baseMegabytes);
    fs::remove_all(folder);
    return worst < 50 ? 0 : 1;
}
