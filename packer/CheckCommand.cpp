#include "CheckCommand.h"

#include "AssetPaths.h"
#include "CheckReport.h"
#include "Console.h"
#include "FileSystem.h"
#include "PatchCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char kUsage[] = "usage: ostrak --check [--json] [--renumber] <asset file>...\n";

struct CheckOptions {
    bool json = false;
    bool renumber = false;
    std::vector<const char*> files;
};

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
    for (const Rename& rename : PlanRenames(result)) {
        if (RenameFile(result.folder + rename.from, result.folder + rename.to) == 0)
            PrintRename(options, "renamed " + rename.from + " to " + rename.to);
        else
            PrintRename(options, "not renamed " + rename.from + " to " + rename.to + ": " + std::strerror(errno));
    }
}

// Each line ended as the platform ends the program's lines (CR LF on Windows).
void PrintText(const std::string& text) {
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
        for (const CheckFinding& other : result.findings) givenTo += other.suggest == finding.suggest ? 1 : 0;
        if (givenTo == 1) renames.push_back(Rename{finding.file, finding.suggest});
    }
    return renames;
}

int RunCheckCommand(int argc, char* argv[]) {
    CheckOptions options;
    if (!ParseCheckOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return kCheckMisused;
    }
    std::vector<CheckResult> results;
    bool anyError = false;
    for (const char* file : options.files) {
        const CStringA folder = DeriveAssetPaths(file).unpakFolder;
        CheckResult result = PatchCheck(file, folder).Run();
        if (options.renumber && !PlanRenames(result).empty()) {
            RenumberFiles(options, result);
            result = PatchCheck(file, folder).Run();
        }
        anyError = anyError || result.Count(CheckStatus::Error) > 0;
        if (!options.json) PrintText(FormatCheckText(result));
        results.push_back(result);
    }
    if (options.json) PrintText(FormatCheckJson(results));
    return anyError ? kCheckFoundErrors : kCheckClean;
}
