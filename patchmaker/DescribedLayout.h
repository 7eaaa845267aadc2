#pragma once
// The payload of a patch folder with a description (patch.ini at its root):
// the description in its plain form first, then every folder and file of the
// patch folder in name order, then the hidden repacker beside the first asset
// file. Each [rebuild] file's replacement folder "<file>_unpak/" and its files
// are hidden; every other file is a plain file, extracted to its own place in
// the game folder. Left out: patch.ini, the background picture (it replaces
// the window's bitmap) and the files that file managers leave in folders.
#include "PatchDescription.h"
#include "PayloadLayout.h"

// Reads and checks the patch folder's patch.ini into description. Refuses,
// with patch.ini, the line and the reason, what ReadPatchDescription refuses.
bool ReadPatchFolderDescription(const std::filesystem::path& patchFolder, PatchDescription& description,
                                std::string& error);

// Whether the patch folder carries a description.
bool IsDescribedPatchFolder(const std::filesystem::path& patchFolder);

// Plans the payload of a described patch folder. Refuses, besides what
// ReadPatchFolderDescription refuses: a [rebuild] file without its
// replacement folder, a "_unpak" folder that no [rebuild] line names, a
// folder inside the folder of a bundle's inner file (the one level of folders
// inside a replacement folder that a bundle of several serialized files has),
// an asset file or the repacker among the plain files, a name that the
// repacker or the installer keeps for a file of its own (KeptNames.h), a
// missing background, and what the built-in layout refuses of
// any file (names, twins, sizes).
bool PlanDescribedPayload(const PayloadSources& sources, std::vector<PayloadEntry>& entries, std::string& error,
                          std::vector<std::string>* notes);

// Shared by both layouts.
bool CheckPatchFileSize(const std::filesystem::path& path, std::string& error);
bool CheckRepackerFile(const std::filesystem::path& repacker, std::string& error);
bool CheckEntriesApart(const std::filesystem::path& folder, const std::vector<PayloadEntry>& entries,
                       std::string& error);
void NoteLeftOut(const std::filesystem::path& file, std::vector<std::string>* notes);
