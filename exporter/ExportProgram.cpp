#include "ExportProgram.h"

#include "AssetPaths.h"
#include "CommandLine.h"
#include "FileApi.h"
#include "FileSystem.h"
#include "FolderSink.h"
#include "Listing.h"
#include "WholeFile.h"

#include <cstdio>
#include <vector>

namespace {
int Failure(const char* what, const CStringA& reason) {
    std::fprintf(stderr, "ostrak-export: %s: %s\n", what, reason.GetString());
    return 1;
}

int List(const ExportCommand& command, const Bytes& image) {
    std::vector<ObjectPlan> plans;
    CStringA error;
    if (PlanImage(image.data(), image.size(), plans, error) != 0) return Failure(command.assetFile, error);
    std::string text = command.json ? FormatListingJson(plans, command.options)
                                    : FormatListingText(plans, command.options);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The folder must exist before the first file goes in; it is never the asset
// file or its backup.
bool PrepareFolder(const CStringA& folder, const CStringA& assetFile, const CStringA& backup, CStringA& error) {
    if (SameLocation(folder, assetFile) || SameLocation(folder, backup)) {
        error = "the output folder would be the asset file or its backup";
        return false;
    }
    if (FolderExists(folder)) return true;
    if (PathExists(folder)) {
        error = "it exists and is not a folder";
        return false;
    }
    if (CreateFolder(folder)) return true;
    error = "the folder cannot be created";
    return false;
}

void PrintReport(const ExportReport& report, const CStringA& folder) {
    for (const CStringA& note : report.notes) std::printf("%s\n", note.GetString());
    std::printf("wrote %u file(s) to %s\n", static_cast<unsigned>(report.written), folder.GetString());
    if (report.kept > 0)
        std::printf("kept %u existing file(s); --overwrite replaces them\n", static_cast<unsigned>(report.kept));
    std::fflush(stdout);
}

int Export(const ExportCommand& command, const Bytes& image) {
    std::vector<ObjectPlan> plans;
    CStringA error;
    // A damaged file is refused before any folder is made for it.
    if (PlanImage(image.data(), image.size(), plans, error) != 0) return Failure(command.assetFile, error);

    // The repacker's own paths: its replacement folder and the backup it keeps.
    CStringA folder = command.folder.IsEmpty() ? DeriveAssetPaths(command.assetFile).unpakFolder : command.folder;
    CStringA backup = BackupPathOf(command.assetFile);
    if (!PrepareFolder(folder, command.assetFile, backup, error)) return Failure(folder, error);
    FolderSink sink(folder, command.overwrite);
    sink.Guard(command.assetFile);
    sink.Guard(backup);
    ExportReport report;
    int result = ExportAll(image.data(), image.size(), command.options, sink, report);
    PrintReport(report, sink.Folder());
    return result == 0 ? 0 : Failure(command.assetFile, report.error);
}
}  // namespace

int RunExportProgram(int argc, const char* const argv[]) {
    ExportCommand command;
    CStringA error;
    if (!ParseCommandLine(argc, argv, command, error)) {
        std::fprintf(stderr, "ostrak-export: %s\n%s", error.GetString(), kUsage);
        return 2;
    }
    if (command.mode == ExportCommand::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Bytes image;
    if (!ReadWholeFile(command.assetFile, image, error)) return Failure(command.assetFile, error);
    return command.mode == ExportCommand::List ? List(command, image) : Export(command, image);
}
