#include "ExportProgram.h"

#include "AssetPaths.h"
#include "CommandLine.h"
#include "FileApi.h"
#include "FileSystem.h"
#include "FolderSink.h"
#include "Listing.h"
#include "StringsProgram.h"

#include <cstdio>
#include <vector>

namespace {
int Fail(const Failure& failure) {
    std::fprintf(stderr, "ostrak-export: %s\n", failure.Text().GetString());
    return 1;
}

// A failure found in the asset file's bytes, named by its path.
int FailInAssetFile(Failure failure, const CStringA& assetFile) { return Fail(failure.At(assetFile)); }

// A failure while planning concerns the asset file, or no file when memory ran out.
int FailInPlanning(const Failure& failure, const CStringA& assetFile) {
    return failure.Role() == FileRole::AssetFile ? FailInAssetFile(failure, assetFile) : Fail(failure);
}

int List(const ExportCommand& command, CFile& assetFile) {
    std::vector<ObjectPlan> plans;
    Failure failure;
    if (PlanAssetFile(assetFile, plans, failure) != 0) return FailInPlanning(failure, command.assetFile);
    ScriptClasses scripts = FindScriptClasses(assetFile, command.assetFile, plans);
    std::string text = command.json ? FormatListingJson(plans, command.options, scripts)
                                    : FormatListingText(plans, command.options, scripts);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

void PrintReport(const ExportReport& report, const CStringA& folder) {
    for (const CStringA& note : report.notes) std::printf("%s\n", note.GetString());
    std::printf("wrote %u file(s) to %s\n", static_cast<unsigned>(report.written), folder.GetString());
    if (report.kept > 0)
        std::printf("kept %u existing file(s); --overwrite replaces them\n", static_cast<unsigned>(report.kept));
    std::fflush(stdout);
}

int Export(const ExportCommand& command, CFile& assetFile) {
    std::vector<ObjectPlan> plans;
    Failure failure;
    // A damaged file is refused before any folder is made for it.
    if (PlanAssetFile(assetFile, plans, failure) != 0) return FailInPlanning(failure, command.assetFile);

    // The repacker's own paths: its replacement folder and the backup it keeps.
    CStringA folder = command.folder.IsEmpty() ? DeriveAssetPaths(command.assetFile).unpakFolder : command.folder;
    CStringA backup = BackupPathOf(command.assetFile);
    if (!PrepareExportFolder(folder, command.assetFile, backup, failure)) return Fail(failure);
    FolderSink sink(folder, command.overwrite);
    sink.Guard(command.assetFile);
    sink.Guard(backup);
    ExportReport report;
    int result = ExportPlanned(assetFile, plans, command.options, sink, report);
    PrintReport(report, sink.Folder());
    if (result == 0) return 0;
    // The sink's failures name their file; one in reading the asset file is named here.
    return report.error.Role() == FileRole::AssetFile ? FailInAssetFile(report.error, command.assetFile)
                                                      : Fail(report.error);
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
    if (command.mode == ExportCommand::Strings) return RunStringsExport(command);
    if (command.mode == ExportCommand::ApplyStrings) return RunStringsApply(command);
    // Held open, and not to be written by others, until the last file is written.
    CFile assetFile;
    if (!assetFile.Open(command.assetFile, CFile::modeRead | CFile::shareDenyWrite))
        return FailInAssetFile(Failure(FileRole::AssetFile, "cannot open the file"), command.assetFile);
    return command.mode == ExportCommand::List ? List(command, assetFile) : Export(command, assetFile);
}
