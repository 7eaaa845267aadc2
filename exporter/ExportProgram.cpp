#include "ExportProgram.h"

#include "AssetPaths.h"
#include "AssetSource.h"
#include "CommandLine.h"
#include "FileApi.h"
#include "FileSystem.h"
#include "ExportRecordUpdate.h"
#include "FolderSink.h"
#include "FontsProgram.h"
#include "ImagesProgram.h"
#include "JsonString.h"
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

// The listing of one serialized file; false, the failure said, when it cannot be planned.
bool ListingOf(const ExportCommand& command, CFile& assetFile, SiblingFiles* siblings, std::string& text) {
    std::vector<ObjectPlan> plans;
    Failure failure;
    if (PlanAssetFile(assetFile, plans, failure) != 0) {
        FailInPlanning(failure, command.assetFile);
        return false;
    }
    ScriptClasses scripts = FindScriptClasses(assetFile, command.assetFile, plans, siblings);
    text = command.json ? FormatListingJson(plans, command.options, scripts)
                        : FormatListingText(plans, command.options, scripts);
    return true;
}

int Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int ListFile(const ExportCommand& command, CFile& assetFile) {
    std::string text;
    return ListingOf(command, assetFile, nullptr, text) ? Print(text) : 1;
}

bool ListsInnerFile(const ExportCommand& command, AssetSource& source, size_t i) {
    return source.IsSerialized(i) && (command.innerFile.IsEmpty() || source.Entries()[i].name == command.innerFile);
}

// The listing of a bundle's inner file, named after the bundle and it.
bool ListingOfInnerFile(const ExportCommand& command, AssetSource& source, BundleSiblings& siblings, size_t i,
                        std::string& text) {
    const BundleEntry& entry = source.Entries()[i];
    BundleEntryFile inner(source.Body(), entry);
    ExportCommand innerCommand = command;
    innerCommand.assetFile = command.assetFile + " (" + entry.name + ")";
    return ListingOf(innerCommand, inner, &siblings, text);
}

// A bundle's listing: each inner file, then the objects of each serialized
// one; a script's MonoScript is looked up in the bundle's other inner files too.
int ListBundleText(const ExportCommand& command, AssetSource& source) {
    const std::vector<BundleEntry>& entries = source.Entries();
    BundleSiblings siblings(source);
    std::printf("bundle with %u file(s)\n", static_cast<unsigned>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        std::printf("%s\t%u\t%s\n", entries[i].name.GetString(), static_cast<unsigned>(entries[i].size),
                    source.IsSerialized(i) ? "serialized" : "other");
    int result = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!ListsInnerFile(command, source, i)) continue;
        std::printf("\n%s:\n", entries[i].name.GetString());
        std::fflush(stdout);
        std::string text;
        if (!ListingOfInnerFile(command, source, siblings, i, text) || Print(text) != 0) result = 1;
    }
    return result;
}

// One JSON document: the inner files in the directory's order, each with its
// objects, or null for one that is not listed (no serialized file, another
// than --file names, or one that could not be read, which standard error says).
int ListBundleJson(const ExportCommand& command, AssetSource& source) {
    const std::vector<BundleEntry>& entries = source.Entries();
    BundleSiblings siblings(source);
    std::string out = "{\"files\": [";
    int result = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        char size[32];
        std::snprintf(size, sizeof size, "%u", static_cast<unsigned>(entries[i].size));
        out += std::string(i == 0 ? "\n" : ",\n") + "{\"name\": " + JsonString(entries[i].name) + ", \"size\": " +
               size + ", \"serialized\": " + (source.IsSerialized(i) ? "true" : "false") + ", \"objects\": ";
        std::string objects;
        if (!ListsInnerFile(command, source, i)) objects = "null";
        else if (!ListingOfInnerFile(command, source, siblings, i, objects)) objects = "null", result = 1;
        while (!objects.empty() && objects.back() == '\n') objects.pop_back();
        out += objects + "}";
    }
    out += "\n]}\n";
    return Print(out) != 0 ? 1 : result;
}

int List(const ExportCommand& command, AssetSource& source) {
    if (!source.IsBundle()) return ListFile(command, source.File());
    return command.json ? ListBundleJson(command, source) : ListBundleText(command, source);
}

void PrintReport(const ExportReport& report, const CStringA& folder) {
    for (const CStringA& note : report.notes) std::printf("%s\n", note.GetString());
    std::printf("wrote %u file(s) to %s\n", static_cast<unsigned>(report.written), folder.GetString());
    if (report.kept > 0)
        std::printf("kept %u existing file(s); --overwrite replaces them\n", static_cast<unsigned>(report.kept));
    std::fflush(stdout);
}

// Files whose earlier export was from an object the game has changed since.
void PrintChanged(const std::vector<CStringA>& changed) {
    for (const CStringA& line : changed) std::fprintf(stderr, "ostrak-export: warning: %s\n", line.GetString());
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
    TextureStreams streams(source, command.assetFile);
    ExportOptions options = command.options;
    options.streams = &streams;
    int result = ExportPlanned(assetFile, plans, options, sink, report);
    PrintReport(report, sink.Folder());
    std::vector<CStringA> changed;
    Failure recordFailure;
    const bool recorded = UpdateExportRecord(assetFile, sink, false, changed, recordFailure);
    PrintChanged(changed);
    if (result == 0) return recorded ? 0 : FailInPlanning(recordFailure, command.assetFile);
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
