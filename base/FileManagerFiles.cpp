/*
 * Compares the last component of a path with three fixed names, letter case aside, and holds the
 * note text for such files.
 */
#include "FileManagerFiles.h"

#include <cctype>

const char kFileManagerFileNote[] = "left out: a file that file managers leave in folders, no patch data";

namespace {
bool SameLetters(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    // Both must end together: "Thumbs.db2" leaves a character over and is no match.
    return i == a.size() && !b[i];
}
}  // namespace

bool IsFileManagerFile(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const char* known : {"Thumbs.db", "desktop.ini", ".DS_Store"})
        if (SameLetters(name, known)) return true;
    return false;
}
