#include "ExportProgram.h"

#include "AssetPaths.h"
#include "AssetSource.h"
#include "CommandLine.h"
#include "FileApi.h"
#include "FileSystem.h"
#include "FolderSink.h"
#include "FontsProgram.h"
#include "ImagesProgram.h"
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

int ListFile(const ExportCommand& command, CFile& assetFile) {
    std::vector<ObjectPlan> plans;
    Failure failure;
    if (PlanAssetFile(assetFile, plans, failure) != 0) return FailInPlanning(failure, command.assetFile);
    ScriptClasses scripts = FindScriptClasses(assetFile, command.assetFile, plans);
    std::string text = command.json ? FormatListingJson(plans, command.options, scripts)
                                    : FormatListingText(plans, command.options, scripts);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// A bundle's listing: each inner file, then the objects of each serialized one.
int ListBundle(const ExportCommand& command, AssetSource& source) {
    const std::vector<BundleEntry>& entries = source.Entries();
    std::printf("bundle with %u file(s)\n", static_cast<unsigned>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        std::printf("%s\t%u\t%s\n", entries[i].name.GetString(), static_cast<unsigned>(entries[i].size),
                    source.IsSerialized(i) ? "serialized" : "other");
    int result = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!source.IsSerialized(i) || (!command.innerFile.IsEmpty() && entries[i].name != command.innerFile)) continue;
        std::printf("\n%s:\n", entries[i].name.GetString());
        std::fflush(stdout);
        BundleEntryFile inner(source.Body(), entries[i]);
        ExportCommand innerCommand = command;
        innerCommand.assetFile = command.assetFile + " (" + entries[i].name + ")";
        if (ListFile(innerCommand, inner) != 0) result = 1;
    }
    return result;
}

int List(const ExportCommand& command, AssetSource& source) {
    return source.IsBundle() ? ListBundle(command, source) : ListFile(command, source.File());
}

void PrintReport(const ExportReport& report, const CStringA& folder) {
    for (const CStringA& note : report.notes) std::printf("%s\n", note.GetString());
    std::printf("wrote %u file(s) to %s\n", static_cast<unsigned>(report.written), folder.GetString());
    if (report.kept > 0)
        std::printf("kept %u existing file(s); --overwrite replaces them\n", static_cast<unsigned>(report.kept));
    std::fflush(stdout);
}

int Export(const ExportCommand& command, AssetSource& source) {
    CFile& assetFile = source.File();
    std::vector<ObjectPlan> plans;
    Failure failure;
    // A damaged file is refused before any folder is made for it.
    if (PlanAssetFile(assetFile, plans, failure) != 0) return FailInPlanning(failure, command.assetFile);

    // The repacker's own paths: its replacement folder and the backup it keeps.
    const CStringA unpak = DeriveAssetPaths(command.assetFile).unpakFolder;
    CStringA folder = command.folder.IsEmpty() ? ForInnerFile(unpak, source, "/") : command.folder;
    CStringA backup = BackupPathOf(command.assetFile);
    // A subfolder for one of several serialized files inside a bundle.
    if (folder != command.folder && folder != unpak && !PrepareExportFolder(unpak, command.assetFile, backup, failure))
        return Fail(failure);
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
    if (command.mode == ExportCommand::ApplyImages) return RunImagesApply(command);
    if (command.mode == ExportCommand::ApplyFonts) return RunFontsApply(command);
    // Held open, and not to be written by others, until the last file is written.
    AssetSource source;
    Failure failure;
    if (!source.Open(command.assetFile, command.innerFile, command.mode != ExportCommand::List, failure))
        return failure.Role() == FileRole::AssetFile ? FailInAssetFile(failure, command.assetFile) : Fail(failure);
    return command.mode == ExportCommand::List ? List(command, source) : Export(command, source);
}
