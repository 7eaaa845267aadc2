#pragma once
// The entries of the installer's payload archive, in archive order: what each
// is called inside the archive, where its bytes come from, and the DOS
// attributes the installer gives it when it extracts it.
#include <cstdint>
#include <string>
#include <vector>

enum class EntrySource {
    Folder,    // no data
    PatchData, // a file under the patch data folder, at the entry's own name
    Repacker,  // the repacker's executable, wherever the build left it
};

struct PayloadEntry {
    const char* name;
    EntrySource source;
    uint32_t dosAttributes;  // low byte of the external attributes
};

enum : uint32_t {
    kDosHidden = 0x02,
    kDosDirectory = 0x10,
    kDosArchive = 0x20,
};

const std::vector<PayloadEntry>& PayloadEntries();

inline bool IsFolderEntry(const PayloadEntry& entry) { return entry.source == EntrySource::Folder; }
