#include "CommandLine.h"

namespace fs = std::filesystem;

const char kPackUsage[] =
    "usage: qimbal-pack <patch folder> -o <new Qimbal.exe> [--installer <Qimbal.exe>] [--repacker <Ostrak.exe>]\n"
    "                   [--check-against <game folder> [--accept-warnings]]\n"
    "       qimbal-pack --list <Qimbal.exe>\n"
    "       qimbal-pack --extract <Qimbal.exe> <folder>\n"
    "The installer and the repacker default to Qimbal.exe and Ostrak.exe beside qimbal-pack.\n"
    "--check-against checks each replacement folder of the patch against its asset file in the game folder\n"
    "as ostrak --check does, and refuses to pack when it finds an error, or a warning about a file it could\n"
    "not vouch for (a whole object of a class without a type tree, an object the game has changed since its\n"
    "export) unless --accept-warnings is given; for a patch without patch.ini it may name the asset file itself.\n";

namespace {
bool IsOption(const fs::path& arg, const char* name) { return arg.u8string() == name; }

bool ParsePack(const std::vector<fs::path>& args, PackCommandLine& line, std::string& error) {
    line.mode = PackMode::Pack;
    for (size_t i = 0; i < args.size(); ++i) {
        fs::path* value = nullptr;
        if (IsOption(args[i], "-o")) value = &line.output;
        else if (IsOption(args[i], "--installer")) value = &line.installer;
        else if (IsOption(args[i], "--repacker")) value = &line.repacker;
        else if (IsOption(args[i], "--check-against")) value = &line.checkAgainst;
        if (IsOption(args[i], "--accept-warnings")) {
            line.acceptWarnings = true;
            continue;
        }
        if (value) {
            if (i + 1 >= args.size() || !value->empty()) {
                error = args[i].u8string() + " needs one value, given once";
                return false;
            }
            *value = args[++i];
        } else if (args[i].u8string().rfind("-", 0) == 0) {
            error = "unknown option " + args[i].u8string();
            return false;
        } else if (line.patchFolder.empty()) {
            line.patchFolder = args[i];
        } else {
            error = "more than one patch folder: " + line.patchFolder.u8string() + " and " + args[i].u8string();
            return false;
        }
    }
    if (line.patchFolder.empty() || line.output.empty()) {
        error = "a patch folder and -o <new Qimbal.exe> are needed";
        return false;
    }
    if (line.acceptWarnings && line.checkAgainst.empty()) {
        error = "--accept-warnings goes with --check-against";
        return false;
    }
    return true;
}
}  // namespace

bool ParsePackCommandLine(const std::vector<fs::path>& args, PackCommandLine& line, std::string& error) {
    line = PackCommandLine();
    if (!args.empty() && IsOption(args[0], "--list")) {
        line.mode = PackMode::List;
        // The count includes the option itself, so one installer makes two arguments.
        if (args.size() != 2) {
            error = "--list takes one installer";
            return false;
        }
        line.installer = args[1];
        return true;
    }
    if (!args.empty() && IsOption(args[0], "--extract")) {
        line.mode = PackMode::Extract;
        if (args.size() != 3) {
            error = "--extract takes an installer and a folder";
            return false;
        }
        line.installer = args[1];
        line.output = args[2];
        return true;
    }
    return ParsePack(args, line, error);
}
