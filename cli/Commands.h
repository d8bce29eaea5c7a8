/*
 * Declares the functions that carry out the tool's commands, and the streams they write to. They
 * share one signature so that the command table in DatTool.cpp can hold each as a plain function
 * pointer. RunCommand parses the arguments, checks how many there are, calls the function and then
 * turns its return or exception into the process's exit status. A command therefore reports its
 * outcome only through exitStatus or by throwing.
 */
#pragma once

#include "Arguments.h"

#include <iosfwd>

namespace dat::cli {

// What a command writes to: its normal output and its warnings.
struct CommandStreams {
    // Held by reference: both streams must outlive this object.
    std::ostream& out;
    std::ostream& err;
    // Counts only when the command returns and its output could be flushed; otherwise the status
    // comes from the failure.
    int exitStatus = 0; // when the command ends without a failure: diff's 1 for "they differ"
};

// The commands. Each gets its arguments already checked against its synopsis and
// throws DatError for a failure (exit 1) or UsageError for arguments it cannot use
// (exit 2). A command that throws has written no file.
void RunInfo(const ParsedArguments& arguments, CommandStreams& streams);
void RunList(const ParsedArguments& arguments, CommandStreams& streams);
void RunPalettes(const ParsedArguments& arguments, CommandStreams& streams);
void RunHeader(const ParsedArguments& arguments, CommandStreams& streams);
void RunExport(const ParsedArguments& arguments, CommandStreams& streams);
void RunExportAll(const ParsedArguments& arguments, CommandStreams& streams);
// Positional arguments from the third on are picture names, and there may be none.
void RunCollage(const ParsedArguments& arguments, CommandStreams& streams);
void RunImport(const ParsedArguments& arguments, CommandStreams& streams);
void RunFlip(const ParsedArguments& arguments, CommandStreams& streams);
void RunSetPalette(const ParsedArguments& arguments, CommandStreams& streams);
void RunPaletteExport(const ParsedArguments& arguments, CommandStreams& streams);
void RunPaletteImport(const ParsedArguments& arguments, CommandStreams& streams);
void RunImportAll(const ParsedArguments& arguments, CommandStreams& streams);
void RunAdd(const ParsedArguments& arguments, CommandStreams& streams);
void RunDelete(const ParsedArguments& arguments, CommandStreams& streams);
void RunRename(const ParsedArguments& arguments, CommandStreams& streams);
void RunPaletteSwap(const ParsedArguments& arguments, CommandStreams& streams);
void RunPaletteMove(const ParsedArguments& arguments, CommandStreams& streams);
// The parser does not insist on --by, so value("--by") can be empty here.
void RunPaletteSort(const ParsedArguments& arguments, CommandStreams& streams);
void RunPaletteMerge(const ParsedArguments& arguments, CommandStreams& streams);
void RunPaletteUsage(const ParsedArguments& arguments, CommandStreams& streams);
void RunPaletteAdd(const ParsedArguments& arguments, CommandStreams& streams);
void RunExtract(const ParsedArguments& arguments, CommandStreams& streams);
void RunExtractAll(const ParsedArguments& arguments, CommandStreams& streams);
void RunReplaceRaw(const ParsedArguments& arguments, CommandStreams& streams);
void RunInsert(const ParsedArguments& arguments, CommandStreams& streams);
void RunDuplicate(const ParsedArguments& arguments, CommandStreams& streams);
void RunMove(const ParsedArguments& arguments, CommandStreams& streams);
void RunSheetExport(const ParsedArguments& arguments, CommandStreams& streams);
// The atlas argument is optional: pathAt(2) throws std::out_of_range when only two positional
// arguments were given.
void RunSheetImport(const ParsedArguments& arguments, CommandStreams& streams);
void RunThumbnail(const ParsedArguments& arguments, CommandStreams& streams);
// A failure of this command exits with 3, as 1 already means that the archives differ.
void RunDiff(const ParsedArguments& arguments, CommandStreams& streams);
void RunPatchExport(const ParsedArguments& arguments, CommandStreams& streams);
void RunPatchApply(const ParsedArguments& arguments, CommandStreams& streams);
void RunTransform(const ParsedArguments& arguments, CommandStreams& streams);
void RunCrop(const ParsedArguments& arguments, CommandStreams& streams);
void RunAutocrop(const ParsedArguments& arguments, CommandStreams& streams);
void RunResize(const ParsedArguments& arguments, CommandStreams& streams);

} // namespace dat::cli
