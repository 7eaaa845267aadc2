#pragma once
// The patch description: which game a patch is for and what it changes. The
// translator writes it as patch.ini at the root of the patch folder;
// qimbal-pack reads it, checks it, and writes it into the payload in its
// plain form (WritePatchDescription), which the installer reads back with the
// same reader and the same rules. A payload without it is the built-in patch.
//
// The text is UTF-8 (a byte-order mark is allowed); a line that starts with
// ';' or '#' is a comment, and so is the rest of a line from a ';' or '#'
// that follows a space. Two sections:
//   [patch]    key = value lines: title, version and marker are required;
//              web_page, background, caption and credits are optional.
//   [rebuild]  one asset file per line, rebuilt in the order given; its
//              replacement files are in "<that path>_unpak/" of the patch.
// Paths use '/' or '\' and follow the installer's name rule (EntryName.h).
#include <string>
#include <vector>

// The payload entry that carries the description, and its name in the patch folder.
extern const char kDescriptionName[];

struct PatchDescription {
    struct Line {
        std::string value;  // paths with '/' only
        int line = 0;       // where the text gave it; 0 when not given
        bool Given() const { return line != 0; }
    };
    Line title, version, marker, webPage, background, caption, credits;
    std::vector<Line> rebuild;  // the asset files, in order
    int rebuildSection = 0;     // the line of "[rebuild]"
    int lastLine = 0;           // the number of lines
};

// Reads text into description. False and "line N: why" for anything the
// rules above refuse: an unknown section or key, a key given twice, a line
// outside a section, a path the installer cannot extract (or whose
// replacement folder, or the repacker beside the first, it cannot), an asset
// file named twice, a required key or the [rebuild] lines missing, text that is not UTF-8.
bool ReadPatchDescription(const std::string& text, PatchDescription& description, std::string& error);

// The plain form: the keys given, in a fixed order, then the asset files;
// ReadPatchDescription reads it back to the same values.
std::string WritePatchDescription(const PatchDescription& description);

// The replacement folder of an asset file, with its closing '/'.
std::string ReplacementFolderOf(const std::string& assetFile);

// Where the payload puts the repacker: beside the first asset file.
std::string RepackerEntryName(const PatchDescription& description);
std::string RepackerEntryName(const std::string& firstAssetFile);

// The credits as the success box shows them: "\n" turned into line breaks.
std::string CreditsText(const PatchDescription& description);
