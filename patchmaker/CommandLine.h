#pragma once
// qimbal-pack's command line:
//   qimbal-pack <patch folder> -o <new Qimbal.exe> [--installer <Qimbal.exe>] [--repacker <Ostrak.exe>]
//               [--check-against <game folder> [--accept-warnings]]
//   qimbal-pack --list <Qimbal.exe>
//   qimbal-pack --extract <Qimbal.exe> <folder>
#include <filesystem>
#include <string>
#include <vector>

enum class PackMode { Pack, List, Extract };

struct PackCommandLine {
    PackMode mode = PackMode::Pack;
    std::filesystem::path patchFolder;  // Pack
    std::filesystem::path output;       // Pack: the new installer; Extract: the folder
    std::filesystem::path installer;    // empty: the Qimbal.exe beside the tool
    std::filesystem::path repacker;     // empty: the Ostrak.exe beside the tool
    std::filesystem::path checkAgainst; // Pack: the game folder (or, built-in patch, the asset file) to check against
    bool acceptWarnings = false;        // Pack: build over the check's warnings that otherwise stop it
};

// False and what is wrong with args (the arguments after the program's name).
bool ParsePackCommandLine(const std::vector<std::filesystem::path>& args, PackCommandLine& line, std::string& error);

extern const char kPackUsage[];
