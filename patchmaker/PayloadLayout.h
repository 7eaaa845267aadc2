#pragma once
// The entries of the installer's payload archive, in archive order: what each
// is called inside the archive, where its bytes come from, and the DOS
// attributes the installer gives it when it extracts it.
//
// A patch folder with a description (patch.ini, PatchDescription.h) is laid
// out by DescribedLayout.h. Without one it is the built-in patch: the payload
// holds the game's External and Brinefall_Data folders, the replacement font
// bundle, the hidden replacement folder with its files and the hidden
// repacker. The replacement files are whatever the patch folder's replacement
// folder holds (the four text tables of the shipped patch, and any others a
// later version adds), in byte order of their names. Either way the files
// that file managers leave in folders are left out, each with a note.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class EntrySource {
    Folder,    // no data
    PatchData, // a file under the patch data folder, at the entry's own name
    Repacker,  // the repacker's executable, wherever the build left it
    Text,      // the entry's own text: the description
};

struct PayloadEntry {
    std::string name;
    EntrySource source;
    uint32_t dosAttributes;  // low byte of the external attributes
    std::string text = std::string();  // EntrySource::Text: the bytes
};

enum : uint32_t {
    kDosHidden = 0x02,
    kDosDirectory = 0x10,
    kDosArchive = 0x20,
};

struct PayloadSources {
    std::filesystem::path patchDataFolder;  // holds External/... and Brinefall_Data/... as named in the archive
    std::filesystem::path repackerPath;     // the repacker's executable
};

// The files every patch carries, relative to the patch data folder: the
// installer's extraction and the repacker's run are built around them.
const std::vector<std::string>& RequiredPatchFiles();

// Plans the archive for sources. Refuses, with the file and the reason, a
// required file that is missing, a file the payload has no place for, a name
// the installer cannot extract, two names Windows takes for one file and a
// file of 4 GiB or more (PayloadLimits.h). Each file left out adds a note to
// notes, when given.
bool PlanPayload(const PayloadSources& sources, std::vector<PayloadEntry>& entries, std::string& error,
                 std::vector<std::string>* notes = nullptr);

inline bool IsFolderEntry(const PayloadEntry& entry) { return entry.source == EntrySource::Folder; }

// The replacement folder inside the patch data, "Brinefall_Data/resources.assets_unpak/".
const char* PatchReplacementFolder();

// A path as text for messages.
inline std::string Shown(const std::filesystem::path& path) { return path.u8string(); }
