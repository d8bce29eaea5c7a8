# Without Qt (the Windows build): the tests of the core and of dat-tool's command library
# whose files need nothing but the standard library, and the tests of the system calls
# that differ by system (host/SystemFileTest.cpp). Run under Wine (the toolchain names it as the emulator) by scripts/test-windows.sh.
# Files that use POSIX processes, signals or permission bits, sparse files, or Qt's pictures.
set(DAT_TESTS_NEEDING_POSIX_OR_QT
  host/BackgroundFlushTest.cpp host/FileChangeTest.cpp host/FileChannelTest.cpp
  host/OutputFilesTest.cpp host/RollbackJournalTest.cpp host/SharedBlocksTest.cpp
  archive/IndexLoaderTest.cpp archive/PaletteRewriteTest.cpp
  image/ArchiveRewriteTest.cpp image/InPlaceEditTest.cpp image/SaveFaultTest.cpp image/WriteSafetyTest.cpp
  cli/ConcurrentWritersTest.cpp cli/DatToolErrorsTest.cpp cli/EditCommandsTest.cpp cli/EndToEndTest.cpp
  cli/ExportCommandsTest.cpp cli/ImportAllCommandTest.cpp cli/ImportCommandsTest.cpp
  cli/JournalRecoveryTest.cpp cli/NonAsciiPathsTest.cpp cli/PictureImportTest.cpp
  cli/SheetCommandsTest.cpp cli/ThumbnailCommandTest.cpp exchange/ImageFilesTest.cpp
  exchange/ChunkFilesTest.cpp)

function(dat_core_test_program name folder)
  file(GLOB SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  list(REMOVE_ITEM SOURCES ${DAT_TESTS_NEEDING_POSIX_OR_QT})
  add_executable(${name} ${SOURCES})
  target_link_libraries(${name} PRIVATE test_support GTest::gtest_main dat_warnings ${ARGN})
  target_compile_definitions(${name} PRIVATE
    DAT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" DAT_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  add_test(NAME ${name} COMMAND ${name} ${DAT_CORE_TEST_FILTER_${name}})
endfunction()

# Tests that write PNG files, which need a picture library.
# (a mod folder holds its pictures as PNG files).
set(DAT_CORE_TEST_FILTER_cli_tests
    "--gtest_filter=-ReadFaults.ABadBlockElsewhereLeavesTheCommandsThatDoNotNeedIt:PatchCommands.ExportThenApply*:PatchCommands.APatchOnto*:PatchCommands.RefusesPatchFileNames*")

dat_core_test_program(host_tests host host_core)
dat_core_test_program(archive_tests archive archive)
dat_core_test_program(image_tests image image)
dat_core_test_program(cli_tests cli dat_tool_lib)
dat_core_test_program(exchange_tests exchange exchange)
