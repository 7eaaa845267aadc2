#pragma once
// One batch of the repacker run in this process, as the program runs it: the
// arguments after the program's name, a text for standard input, and what the
// batch printed.
#include "AssetPacker.h"
#include "TestSupport.h"

#include <memory>
#include <string>
#include <vector>

struct PackerRun {
    std::unique_ptr<CAssetPacker> packer;  // kept for its derived paths
    std::string console;
    int exitCode = -1;
};

PackerRun RunPacker(const std::vector<std::string>& args, const std::string& input = "");

// The game's layout in a fresh temporary folder, which is the current folder
// while the object lives: the asset file and, unless told otherwise, its
// replacement folder with the given files.
class GameFolder {
public:
    GameFolder(const Bytes& asset, const Replacements& files, bool makeReplacementFolder = true);
    // The asset file as the installer names it: ".\Brinefall_Data\resources.assets"
    // on Windows, "./Brinefall_Data/resources.assets" elsewhere.
    std::string Argument() const;
    std::string Asset() const;
    std::string Backup() const;
    // Where the pack writes its rebuild before it replaces the asset file.
    std::string Rebuild() const;
    // The record of what the last pack wrote.
    std::string Record() const;
    std::string File(const std::string& relative) const { return m_root.File(relative); }

private:
    TempFolder m_root;
    CurrentFolderGuard m_current;
};

// Checks that the file carries the hidden attribute and no other (Windows);
// on Linux, which has no such attribute, only that the file exists.
void ExpectOnlyHidden(const std::string& path);
bool IsHidden(const std::string& path);
// Replaces the file's attributes (FILE_ATTRIBUTE_*); nothing on Linux.
void SetAttributes(const std::string& path, unsigned long attributes);
