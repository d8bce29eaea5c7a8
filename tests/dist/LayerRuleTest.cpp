// The layer check that CI runs, on small trees with one include each.
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <fstream>

namespace dat::test {
namespace {

// The include is written out with its own quotes or angle brackets, since it goes into the file as
// it stands.
struct IncludeCase {
    const char* file;
    const char* include;
    bool allowed;
};

class LayerRuleTest : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(LayerRuleTest, AnIncludeUpTheLayersOrAQtHeaderBelowTheQtSideFails) {
    const IncludeCase& c = GetParam();
    // The process id keeps test processes running at the same time apart. Cases within one process
    // reuse the name, so the tree is cleared before and after each.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("dat-layer-rule-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories((root / c.file).parent_path());
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the script reads it.
    std::ofstream(root / c.file) << "#pragma once\n#include " << c.include << "\n";

    const ProgramRun run = RunProgram("bash", {DAT_SOURCE_DIR "/scripts/check-layers.sh", root.string()});
    std::filesystem::remove_all(root);
    // A refusal must be exit code 1 exactly: a script that could not be run, which bash reports as
    // 127, does not pass for one.
    EXPECT_EQ(run.exitCode, c.allowed ? 0 : 1) << run.out << run.err;
    if (!c.allowed) {
        EXPECT_NE(run.out.find(c.file), std::string::npos) << run.out;
    }
}

// The included headers are never created, so the verdict has to come from the path and the include
// line. Match.h and QtLibrary.h include the same <QImage> and differ in their folder alone.
INSTANTIATE_TEST_SUITE_P(Includes, LayerRuleTest,
                         ::testing::Values(IncludeCase{"src/image/Row.h", "\"archive/Format.h\"", true},
                                           IncludeCase{"src/archive/Format.h", "\"image/Row.h\"", false},
                                           IncludeCase{"src/host/File.h", "\"bitmap/Picture.h\"", false},
                                           IncludeCase{"src/bitmap/Match.h", "<QImage>", false},
                                           IncludeCase{"src/bitmap/qt/QtLibrary.h", "<QImage>", true},
                                           IncludeCase{"src/ui/View.h", "<QWidget>", true},
                                           IncludeCase{"cli/Command.h", "\"ui/MainWindow.h\"", false},
                                           IncludeCase{"cli/Command.h", "<QString>", false},
                                           IncludeCase{"app/main.cpp", "\"ui/MainWindow.h\"", true}));

} // namespace
} // namespace dat::test
