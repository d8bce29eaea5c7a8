// The editor's archive writes as a user makes them, for bench/compare_commands.py: the
// editor's document (linked as dat-editor links it) opens ARCHIVE, then each STEP runs in
// turn and its seconds are printed, one "STEP SECONDS" line each, followed by the resident
// memory after the open and at the end ("resident_after_open_kib N", "resident_at_end_kib N").
//
//     editor_steps_driver ARCHIVE NAME STEP...   (STEP: save, undo or redo)
//
// A save paints the first rows of NAME's picture anew, in a pattern of its own for each
// save, as one stroke (untimed), and saves it ("Save Image"); undo and redo are those of
// the editor's undo stack.
#include "archive/EntryLookup.h"
#include "ui/EditorDocument.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// A stroke over the first rows, in a pattern that changes the coding's length.
void PaintRows(dat::EditorDocument& document, int round) {
    constexpr int Rows = 8;
    const dat::PixelGrid& grid = document.picture(dat::EditorDocument::View::Secondary);
    std::vector<dat::EditorDocument::CellChange> cells;
    for (int y = 1; y <= std::min(Rows, grid.height()); ++y)
        for (int x = 1; x <= grid.width(); ++x)
            cells.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), grid.at(x, y),
                             static_cast<uint8_t>(((x + round) / (round % 3 + 1) + y) % 250)});
    document.beginStroke();
    document.paintCells(cells, "Pen point");
    document.endStroke();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: editor_steps_driver ARCHIVE NAME STEP...\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    dat::EditorDocument document;
    QObject::connect(&document, &dat::EditorDocument::writeFailed, [](const QString& message) {
        std::fprintf(stderr, "editor_steps_driver: %s\n", message.toLocal8Bit().constData());
        std::exit(1);
    });
    try {
        document.open(argv[1]);
        const int entry = dat::FindFirstEntry(document.tables(), dat::CompleteEntryName(argv[2]));
        if (entry < 0)
            throw std::runtime_error(std::string("no entry ") + argv[2]);
        document.showEntry(dat::EditorDocument::View::Secondary, entry, 1);
        const long afterOpen = ResidentKilobytes();
        int saves = 0;
        for (int i = 3; i < argc; ++i) {
            const std::string step = argv[i];
            if (step == "save")
                PaintRows(document, saves++);
            const auto start = std::chrono::steady_clock::now();
            if (step == "save") {
                document.saveSecondaryPicture(entry);
            } else if (step == "undo") {
                document.undo();
            } else if (step == "redo") {
                document.redo();
            } else {
                throw std::runtime_error("unknown step " + step);
            }
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
            std::printf("%s %.6f\n", step.c_str(), seconds.count());
        }
        std::printf("resident_after_open_kib %ld\nresident_at_end_kib %ld\n", afterOpen, ResidentKilobytes());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "editor_steps_driver: %s\n", error.what());
        return 1;
    }
    return 0;
}
