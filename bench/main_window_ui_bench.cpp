// The main window's heavy commands through the real widgets on Qt's offscreen platform:
// - "Save all as bitmaps" on an archive of 5,000 small images (every image is decoded
//   into the primary view and stored as a bitmap file in the program's folder), beside
//   the time of writing as many files of the same size with plain stdio;
// - paging with "next" through 512 x 512 images at zoom 4 and 8, in either view (one step
//   must stay well under a frame, 16 ms);
// - painting a stroke across a 512 x 512 picture at zoom 8 in the secondary view, and
//   undoing and redoing such a stroke, each with its repaint, and repainting the view whole;
// - "Save Image" of one painted pixel into a 256 MiB archive and its undo, with the peak
//   memory of the process (run it alone: the peak is the whole process's).
// Two further modes serve bench/compare_commands.py, which times whole processes:
//   main_window_ui_bench --save-all ARCHIVE      opens ARCHIVE in the main window and runs
//                                                "Save all as bitmaps" (into its folder)
//   main_window_ui_bench --write-then-sync FROM TO
//                                                writes the files of FROM into TO plainly and
//                                                flushes TO's file system once (syncfs)
// Each prints the seconds of that work alone, without the start-up.
#include "ManyImagesArchive.h"
#include "host/Folders.h"
#include "ui/EditorSettings.h"
#include "ui/MainWindow.h"
#include "ui/SilentPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const char* name) {
    fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void BM_SaveAllAsBitmaps(benchmark::State& state) {
    const fs::path folder = FreshFolder("save-all-bench");
    {
        std::ofstream out(folder / "ART.DAT", std::ios::binary);
        out << ManyImagesArchive();
    }
    dat::SetProgramFolder(folder);
    dat::SilentPrompts prompts;
    dat::MainWindow form(
        std::make_unique<dat::EditorSettings>(QString::fromStdString((folder / "settings.ini").string())),
        prompts);
    form.show();
    if (!form.openArchive((folder / "ART.DAT").string()))
        state.SkipWithError("the archive did not open");
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& file : fs::directory_iterator(folder))
            if (file.path().extension() == ".bmp")
                fs::remove(file.path());
        state.ResumeTiming();
        form.onSaveAllAsBitmapsClick();
    }
    state.counters["images"] = ImageCount;
    fs::remove_all(folder);
}
BENCHMARK(BM_SaveAllAsBitmaps)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The baseline: the same number of files of the same size written with plain stdio
// (not flushed to disk, unlike the editor's bitmaps, which replace a file only whole).
void BM_WriteSameFilesPlainly(benchmark::State& state) {
    const fs::path folder = FreshFolder("save-all-baseline");
    const size_t fileSize = 54 + ImageSide * ((ImageSide * 3 + 3) / 4 * 4);
    const std::string bytes(fileSize, 'x');
    for (auto _ : state) {
        for (int i = 0; i < ImageCount; ++i) {
            const fs::path path = folder / (std::to_string(i) + ".bmp");
            std::FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fflush(file);
            std::fclose(file);
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_WriteSameFilesPlainly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Arguments: the zoom, and 0 for the primary view or 1 for the secondary one.
void BM_PagingNext512(benchmark::State& state) {
    const fs::path folder = FreshFolder("paging-bench");
    {
        std::ofstream out(folder / "ART.DAT", std::ios::binary);
        out << ManyImagesArchive(40, 512);
    }
    dat::SetProgramFolder(folder);
    dat::SilentPrompts prompts;
    dat::MainWindow form(
        std::make_unique<dat::EditorSettings>(QString::fromStdString((folder / "settings.ini").string())),
        prompts);
    form.show();
    if (!form.openArchive((folder / "ART.DAT").string()))
        state.SkipWithError("the archive did not open");
    const bool secondary = state.range(1) != 0;
    const auto view = secondary ? dat::EditorDocument::View::Secondary : dat::EditorDocument::View::Primary;
    prompts.report = [&state](const QString& text) {
        static std::string message;
        message = text.toStdString();
        state.SkipWithError(message.c_str());
    };
    if (secondary) {
        form.controls().secondaryNameBox->setText("0000");
        form.onLoadSecondImageClick();
    }
    form.setViewZoom(view, static_cast<int>(state.range(0)));
    QApplication::processEvents();
    for (auto _ : state) {
        // next (the index entry and the palette steps included)
        if (secondary)
            form.onSecondaryNextClick();
        else
            form.onPrimaryNextClick();
        QApplication::processEvents(); // the repaint
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_PagingNext512)
    ->Args({4, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The secondary view showing the first 512 x 512 picture at zoom 8, the pen chosen.
struct PaintingWindow {
    fs::path folder;
    dat::SilentPrompts prompts; // outlives form
    std::unique_ptr<dat::MainWindow> form;

    explicit PaintingWindow(benchmark::State& state) : folder(FreshFolder("painting-bench")) {
        {
            std::ofstream out(folder / "ART.DAT", std::ios::binary);
            out << ManyImagesArchive(2, 512);
        }
        dat::SetProgramFolder(folder);
        form = std::make_unique<dat::MainWindow>(
            std::make_unique<dat::EditorSettings>(QString::fromStdString((folder / "settings.ini").string())),
            prompts);
        form->show();
        if (!form->openArchive((folder / "ART.DAT").string()))
            state.SkipWithError("the archive did not open");
        form->controls().secondaryNameBox->setText("0000");
        form->onLoadSecondImageClick();
        form->setViewZoom(dat::EditorDocument::View::Secondary, 8);
        form->controls().penPointButton->click();
        QApplication::processEvents();
    }
    ~PaintingWindow() {
        form.reset();
        fs::remove_all(folder);
    }
    // A mouse event at a point of the secondary view's picture widget.
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at) const {
        auto* view = form->findChild<QWidget*>("secondaryView");
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }
    // A stroke from the top left down across the picture: a press and 64 moves of 8 cells
    // across and 4 down, each one repainted.
    void stroke() const {
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {4, 4});
        for (int step = 1; step <= 64; ++step) {
            send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {4.0 + 64 * step, 4.0 + 32 * step});
            QApplication::processEvents();
        }
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {4.0 + 64 * 64, 4.0 + 32 * 64});
    }
};

void BM_PaintStroke512(benchmark::State& state) {
    PaintingWindow window(state);
    int colour = 0;
    for (auto _ : state) {
        window.form->controls().colourNumberBox->setText(QString::number(1 + colour++ % 200));
        window.stroke();
    }
    if (!window.form->document().undoStack().canUndo())
        state.SkipWithError("nothing was painted");
}
BENCHMARK(BM_PaintStroke512)->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo and redo of such a stroke, each repainted.
void BM_UndoRedoStroke512(benchmark::State& state) {
    PaintingWindow window(state);
    window.form->controls().colourNumberBox->setText("251");
    window.stroke();
    QApplication::processEvents();
    for (auto _ : state) {
        if (!window.form->document().undo() || !window.form->document().redo())
            state.SkipWithError("no step to undo");
        QApplication::processEvents();
    }
}
BENCHMARK(BM_UndoRedoStroke512)->Unit(benchmark::kMillisecond)->UseRealTime();

// The secondary view painted whole, as when it is uncovered.
void BM_RepaintView512(benchmark::State& state) {
    PaintingWindow window(state);
    auto* view = window.form->findChild<QWidget*>("secondaryView");
    for (auto _ : state)
        view->repaint();
}
BENCHMARK(BM_RepaintView512)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveImageIntoLargeArchive(benchmark::State& state) {
    const fs::path folder = FreshFolder("save-large-bench");
    constexpr uint32_t FillerBytes = uint32_t{256} << 20;
    {
        // The small archive's head and chunks, a filler chunk of 256 MiB, then its index.
        const std::string small = ManyImagesArchive(1, 64);
        const size_t indexAt = small.rfind("Indx");
        std::ofstream out(folder / "ART.DAT", std::ios::binary);
        out << small.substr(0, indexAt);
        const std::string filler = "f000DATA";
        out << "DATA" << BigEndian32(FillerBytes);
        const std::string block(1 << 20, '\x5a');
        for (uint32_t written = 0; written < FillerBytes; written += static_cast<uint32_t>(block.size()))
            out << block;
        // The index with the filler's entry added.
        std::string index = small.substr(indexAt);
        const uint32_t entries = (static_cast<uint8_t>(index[8]) << 8 | static_cast<uint8_t>(index[9])) + 1;
        index = "Indx" + BigEndian32(10 + 16 * entries) + BigEndian16(static_cast<uint16_t>(entries)) +
                index.substr(10) + filler + BigEndian32(static_cast<uint32_t>(indexAt)) +
                BigEndian32(FillerBytes + 8);
        out << index;
    }
    dat::SetProgramFolder(folder);
    dat::SilentPrompts prompts;
    dat::MainWindow form(
        std::make_unique<dat::EditorSettings>(QString::fromStdString((folder / "settings.ini").string())),
        prompts);
    if (!form.openArchive((folder / "ART.DAT").string())) {
        state.SkipWithError("the archive did not open");
        return;
    }
    dat::EditorDocument& document = form.document();
    document.showEntry(dat::EditorDocument::View::Secondary, 1, 1);
    rusage opened{};
    ::getrusage(RUSAGE_SELF, &opened);
    state.counters["open_MiB"] = static_cast<double>(opened.ru_maxrss) / 1024.0;
    int colour = 0;
    for (auto _ : state) {
        const uint8_t before = document.picture(dat::EditorDocument::View::Secondary).at(1, 1);
        colour = (colour + 1) % 250;
        document.paintCells({{1, 1, before, static_cast<uint8_t>(colour == before ? colour + 1 : colour)}},
                            "Pen");
        document.saveSecondaryPicture(1);
        rusage saved{};
        ::getrusage(RUSAGE_SELF, &saved);
        state.counters["save_MiB"] = static_cast<double>(saved.ru_maxrss) / 1024.0;
        document.undoStack().undo(); // the save
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    fs::remove_all(folder);
}
BENCHMARK(BM_SaveImageIntoLargeArchive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int SaveAllOnce(const fs::path& archive) {
    const fs::path folder = archive.parent_path();
    dat::SetProgramFolder(folder);
    int messages = 0;
    dat::SilentPrompts prompts;
    prompts.report = [&messages](const QString& text) {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        ++messages;
    };
    dat::MainWindow form(std::make_unique<dat::EditorSettings>(
                             QString::fromStdString((folder / "save-all-settings.ini").string())),
                         prompts);
    form.show();
    if (!form.openArchive(archive.string()))
        return 1;
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    form.onSaveAllAsBitmapsClick();
    std::printf("%.6f\n", SecondsSince(start));
    return messages == 0 ? 0 : 1;
}

// The floor for "Save all": the same files written with plain system calls, then one flush.
int WriteThenSync(const fs::path& from, const fs::path& to) {
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& item : fs::directory_iterator(from)) {
        std::ifstream in(item.path(), std::ios::binary);
        files.emplace_back(to / item.path().filename(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [path, bytes] : files) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return 1;
        ::close(fd);
    }
    const int folder = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::syncfs(folder) != 0)
        return 1;
    ::close(folder);
    std::printf("%.6f\n", SecondsSince(start));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--write-then-sync")
        return WriteThenSync(argv[2], argv[3]);
    QApplication application(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--save-all")
        return SaveAllOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
