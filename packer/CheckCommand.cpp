/*
 * Checks the replacement folders of the asset files on the command line and prints the findings.
 * Each file goes through CheckFile, which runs one PatchCheck for a plain asset file or one for
 * each serialized entry of a bundle, and all results gather in one vector. CheckOne wraps every
 * run, so renaming is done folder by folder and the result kept is the one from after it. Text is
 * printed as each asset file is done, JSON once at the end because it is a single array.
 */
#include "CheckCommand.h"

#include "AssetFileOrigin.h"
#include "AssetPaths.h"
#include "AssetSource.h"
#include "CheckReport.h"
#include "Console.h"
#include "FileApi.h"
#include "FileSystem.h"
#include "PatchCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

const char kCheckUsage[] = "usage: ostrak --check [--json] [--renumber] <asset file>...\n";

namespace {

struct CheckOptions {
    bool json = false;
    bool renumber = false;
    std::vector<const char*> files;
};

// Options may stand before, between or after the files. Any other argument that begins with "--"
// refuses the whole command line, and so does a line without files. The file names are kept as
// pointers into argv, not copied.
bool ParseCheckOptions(int argc, char* argv[], CheckOptions& options) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) options.json = true;
        else if (std::strcmp(argv[i], "--renumber") == 0) options.renumber = true;
        else if (std::strncmp(argv[i], "--", 2) == 0) return false;
        else options.files.push_back(argv[i]);
    }
    return !options.files.empty();
}

// With --json the array alone goes to standard output, the renames to standard error.
void PrintRename(const CheckOptions& options, const CStringA& line) {
    if (options.json) {
        std::fprintf(stderr, "%s\n", line.GetString());
        return;
    }
    ConsoleWriteBytes(line);
    ConsoleEndLine();
}

void RenumberFiles(const CheckOptions& options, const CheckResult& result) {
    // The plan is made once, before the first rename. A rename that fails is reported and the rest
    // still go ahead.
    for (const Rename& rename : PlanRenames(result)) {
        if (RenameFile(result.folder + rename.from, result.folder + rename.to) == 0)
            PrintRename(options, "renamed " + rename.from + " to " + rename.to);
        else
            PrintRename(options, "not renamed " + rename.from + " to " + rename.to + ": " + std::strerror(errno));
    }
}

// Each line ended as the platform ends the program's lines (CR LF on Windows).
void PrintText(const std::string& text) {
    // Only what a newline ends is printed, so text has to end with one: "a\nb\n" gives two lines,
    // while the b of "a\nb" would be dropped.
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        ConsoleWriteBytes(text.substr(start, end - start).c_str());
        ConsoleEndLine();
    }
    ConsoleFlush();
}
}  // namespace

std::vector<Rename> PlanRenames(const CheckResult& result) {
    std::vector<Rename> renames;
    for (const CheckFinding& finding : result.findings) {
        if (finding.suggest.IsEmpty()) continue;
        int givenTo = 0;
        // The count includes the finding itself, so 1 means that no other file has the same
        // suggestion. Two files that share one are both left alone.
        for (const CheckFinding& other : result.findings) givenTo += other.suggest == finding.suggest ? 1 : 0;
        if (givenTo == 1) renames.push_back(Rename{finding.file, finding.suggest});
    }
    return renames;
}

namespace {
// The check run, and with --renumber run again after the renames it suggests.
template <class Check>
CheckResult CheckOne(const CheckOptions& options, const Check& check) {
    // check has to be callable twice and look at the folder anew each time. The second result
    // replaces the first and is not followed by more renames, so this cannot loop.
    CheckResult result = check();
    if (options.renumber && !PlanRenames(result).empty()) {
        RenumberFiles(options, result);
        result = check();
    }
    return result;
}

// Makes a bundle that cannot be opened into an ordinary result with one error, so it is printed
// and counted for the exit code like any other.
CheckResult Refused(const char* file, const CStringA& folder, const CStringA& why) {
    CheckResult result;
    result.assetFile = file;
    result.folder = folder;
    CheckFinding finding;
    finding.Add(CheckStatus::Error, why);
    result.findings.push_back(finding);
    return result;
}

// A bundle: each serialized file inside checked against its own folder, read
// from the bundle's backup where the pack would read it.
void CheckBundle(const CheckOptions& options, const char* file, const CStringA& unpak,
                 std::vector<CheckResult>& results) {
    const CStringA sourcePath = PackSourceOf(file);
    AssetSource source;
    Failure failure;
    if (!source.Open(sourcePath, "", false, failure, CFile::shareDenyNone)) {
        results.push_back(Refused(file, unpak, sourcePath + ": " + failure.Cause()));
        return;
    }
    const std::vector<BundleEntry>& entries = source.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!source.IsSerialized(i)) continue;
        CStringA folder = ForInnerFile(unpak, entries[i].name, source.SerializedCount(), "/");
        if (folder != unpak) folder += OSTRAK_PATH_SEPARATOR;
        const CStringA inner = CStringA(file) + " (" + entries[i].name + ")";
        BundleEntryFile entryFile(source.Body(), entries[i]);
        const CStringA innerSource = sourcePath + " (" + entries[i].name + ")";
        // The lambda builds a new PatchCheck on each call, so a second run carries nothing over
        // from the first.
        results.push_back(CheckOne(options, [&] { return PatchCheck(inner, folder, entryFile, innerSource).Run(); }));
    }
}

// Judged by content, not by extension. A file that cannot be opened counts as no bundle and goes
// on to the plain check.
bool IsBundlePath(const char* file) {
    CFile opened;
    if (!opened.Open(file, CFile::modeRead | CFile::shareDenyNone)) return false;
    bool bundle = ::IsBundleFile(opened);
    opened.Abort();
    return bundle;
}
void CheckFile(const CheckOptions& options, const char* file, const CStringA& folder,
               std::vector<CheckResult>& results) {
    if (IsBundlePath(file)) return CheckBundle(options, file, folder, results);
    results.push_back(CheckOne(options, [&] { return PatchCheck(file, folder).Run(); }));
}
}  // namespace

void CheckAssetFile(const char* file, const CStringA& folder, std::vector<CheckResult>& results) {
    // Default options, so a caller from elsewhere never has its files renamed.
    CheckFile(CheckOptions(), file, folder, results);
}

int RunCheckCommand(int argc, char* argv[]) {
    CheckOptions options;
    if (!ParseCheckOptions(argc, argv, options)) {
        std::fputs(kCheckUsage, stderr);
        return kCheckMisused;
    }
    std::vector<CheckResult> results;
    bool anyError = false;
    for (const char* file : options.files) {
        // One asset file can add several results, or none for a bundle without serialized entries.
        // With 3 results present and a bundle that adds 2, the loop below covers numbers 3 and 4.
        size_t first = results.size();
        CheckFile(options, file, DeriveAssetPaths(file).unpakFolder, results);
        for (size_t i = first; i < results.size(); ++i) {
            anyError = anyError || results[i].Count(CheckStatus::Error) > 0;
            if (!options.json) PrintText(FormatCheckText(results[i]));
        }
    }
    if (options.json) PrintText(FormatCheckJson(results));
    return anyError ? kCheckFoundErrors : kCheckClean;
}
